// Drawing helpers the editor and its dialogs share.
#include "game/editor/EditorDraw.h"

#include <algorithm>
#include <string>

#include "graphics/DrawContext.h"
#include "graphics/Texture.h"

namespace editordraw
{

void Fill(const TRect& rect, const TFloatVector4& colour)
{
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    // The rectangle is clipped to the screen. For example, (-10, 5, 50, 700) becomes (0, 5, 50,
    // 600).
    const TRect r(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, kScreenWidth),
                  std::min(rect.bottom, kScreenHeight));
    // Nothing is drawn when clipping leaves an empty or inverted rectangle, as happens for a rect
    // lying wholly off screen.
    if (r.right <= r.left || r.bottom <= r.top) return;
    dc->FillRect(r, colour, TTextureRef());
}

void Frame(const TRect& rect)
{
    const TFloatVector4 red(1, 0, 0, 1);
    // The frame is four 2-pixel bands inside rect: top, bottom, left, right. The corners are
    // filled twice.
    Fill(TRect(rect.left, rect.top, rect.right, rect.top + 2), red);
    Fill(TRect(rect.left, rect.bottom - 2, rect.right, rect.bottom), red);
    Fill(TRect(rect.left, rect.top, rect.left + 2, rect.bottom), red);
    Fill(TRect(rect.right - 2, rect.top, rect.right, rect.bottom), red);
}

TString IconFileName(const TString& icon)
{
    const std::string name = icon.CStr();
    const size_t colon = name.find(':');
    // Only the first colon splits the name: "ui:icons/a.png" gives "icons/a.png", and "a:b:c"
    // gives "b:c".
    if (colon == std::string::npos) return icon;
    const std::string rest = name.substr(colon + 1);
    return TString(rest.c_str(), static_cast<int>(rest.size()));
}

}  // namespace editordraw
