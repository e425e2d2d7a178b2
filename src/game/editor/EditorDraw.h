// Drawing helpers the editor and its dialogs share.
#pragma once

#include "core/String.h"
#include "core/ValueTypes.h"

namespace editordraw
{

inline constexpr int32_t kScreenWidth = 800;
inline constexpr int32_t kScreenHeight = 600;

// rect filled in colour, clipped to the 800 x 600 screen.
void Fill(const TRect& rect, const TFloatVector4& colour);
// A red frame two pixels wide along the inside of rect, clipped likewise.
void Frame(const TRect& rect);
// An icon's asset name ("group:path") as a file name: everything after the
// first ":", the whole name without one.
TString IconFileName(const TString& icon);

}  // namespace editordraw
