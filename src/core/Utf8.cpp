// Character steps through UTF-8 text.
#include "core/Utf8.h"

size_t Utf8CharBytesAt(const char* s, size_t size, size_t i)
{
    if (i >= size) return 0;
    const auto lead = static_cast<unsigned char>(s[i]);
    // A lead of 0xF0 or above promises 4 bytes, 0xE0 3, 0xC0 2; ASCII or a stray continuation byte
    // stands alone.
    const size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    size_t n = 1;
    while (n < want && i + n < size && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

TString Utf8Prefix(const TString& text, size_t count)
{
    const size_t size = size_t(text.Length());
    size_t end = 0;
    for (size_t n = 0; n < count && end < size; ++n) end += Utf8CharBytesAt(text.CStr(), size, end);
    // When every byte was taken, the text itself is returned.
    return end == size ? text : TString(text.CStr(), int(end));
}
