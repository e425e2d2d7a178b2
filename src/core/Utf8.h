// Steps through UTF-8 text a character at a time, as an edit field and a
// length limit count characters.
#pragma once

#include <cstddef>

#include "core/String.h"

// The bytes of the character at i of the size bytes at s: its lead byte and
// the continuation bytes that follow, as many as the lead promises. A stray
// byte is a character of its own, so no step ever leaves the text or splits
// one. 0 at or past the end.
size_t Utf8CharBytesAt(const char* s, size_t size, size_t i);

// The first count characters of text (as Utf8CharBytesAt steps); the text
// itself when it has no more.
TString Utf8Prefix(const TString& text, size_t count);
