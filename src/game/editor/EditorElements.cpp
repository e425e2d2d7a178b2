// The editor's land elements and slots.
#include <algorithm>

#include "game/editor/Editor.h"
#include "game/editor/EditorDraw.h"
#include "graphics/DrawContext.h"

// --- Land elements ---------------------------------------------------------

TEditor::SLandElement::SLandElement(int32_t loc, int32_t index, const TString& imageName)
    : location(loc), catalogueIndex(index), image(imageName)
{
    // Both sprites come from the one name, the overlay with "_snow" appended. The setters below
    // keep their position, origin and scale equal.
    picture = std::make_unique<TMySprite>(image, true);
    snowPicture = std::make_unique<TMySprite>(image + "_snow", true);
    picture->SetOriginEnabled(true);
    snowPicture->SetOriginEnabled(true);
    // width and height are the unscaled picture size. The origin defaults to its centre, so 120 x
    // 80 gives (60, 40).
    picture->GetSize(&width, &height);
    SetOrigin(width / 2, height / 2);
    SetScale(1.0f);
}

std::unique_ptr<TEditor::SLandElement> TEditor::SLandElement::Clone() const
{
    // Only the location, index, name and origin are carried over. Scale and position come from the
    // constructor, and the element's other fields are not copied here.
    auto copy = std::make_unique<SLandElement>(location, catalogueIndex, image);
    copy->SetOrigin(originX, originY);
    return copy;
}

void TEditor::SLandElement::SetPosition(int32_t px, int32_t py)
{
    x = px;
    y = py;
    // Depth follows y, so sorting by depth orders elements by their height on the screen.
    depth = py;
    picture->MoveTo(float(px), float(py));
    snowPicture->MoveTo(float(px), float(py));
}

void TEditor::SLandElement::SetOrigin(int32_t ox, int32_t oy)
{
    originX = ox;
    originY = oy;
    picture->SetOrigin(ox, oy);
    snowPicture->SetOrigin(ox, oy);
}

void TEditor::SLandElement::SetScale(float s)
{
    scale = s;
    for (TMySprite* sprite : {picture.get(), snowPicture.get()})
    {
        sprite->SetScale(s, s);
        sprite->UpdateTransform();
    }
}

bool TEditor::SLandElement::HitTest(int32_t px, int32_t py)
{
    // Only the main picture is tested; the snow overlay never counts for a hit.
    return picture->HitTest(px, py, 10, TMySpritePattern::NeutralParent());
}

void TEditor::SLandElement::DrawWithSnow(bool snow)
{
    // The frame uses the unscaled size offset by the origin. It is drawn first, so the picture is
    // drawn over it.
    if (selected) editordraw::Frame(TRect(x - originX, y - originY, x - originX + width, y - originY + height));
    picture->Draw();
    // Snow is drawn after the picture as an overlay on top of it.
    if (snow) snowPicture->Draw();
}

// --- Slots -----------------------------------------------------------------

namespace
{
const char* const kLabelFont = "fonts/comic_sans.mvec";
}

TEditor::SSlot::SSlot(TEditor& owner) : editor(owner)
{
    // The slot starts with the editor's slot picture. icon_ stays empty until SetStall finds an
    // icon.
    shown_ = std::make_unique<TMySprite>(editor.GetSlotPictureName(), false);
    label_ = TTextGraphic::Create(TString(), 60, 50, 5, kLabelFont, 14, TFloatVector4(1, 1, 1, 1));
    // The slot starts at the centre of the 800 x 600 screen.
    SetPosition(400, 300);
}

TRect TEditor::SSlot::GetRect() const
{
    int32_t w = 0, h = 0;
    editor.GetSlotPictureSize(&w, &h);
    // The box is centred on (x, y) using the editor's slot picture size, whatever shown_ holds.
    // Halving truncates, so a width of 51 spans x-25 to x+25.
    return TRect(x - w / 2, y - h / 2, x + w / 2, y + h / 2);
}

bool TEditor::SSlot::HitTest(int32_t px, int32_t py) const
{
    const TRect r = GetRect();
    // The test is half-open: points on the right and bottom edges fall outside.
    return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

void TEditor::SSlot::SetPosition(int32_t px, int32_t py)
{
    x = px;
    y = py;
    depth = py;
    shown_->MoveTo(float(px), float(py));
    // The icon keeps the same offset from the centre, 3 right and 20 up, that SetStall gives it.
    if (icon_) icon_->MoveTo(float(px + 3), float(py - 20));
}

void TEditor::SSlot::SetImage(int32_t kind)
{
    // Kind 1 shows firstImage, kind 2 shows secondImage, and any other kind shows the editor's
    // slot picture. The position is set again after every Load.
    if (kind == 1)
        shown_->Load(firstImage, true);
    else if (kind == 2)
        shown_->Load(secondImage, true);
    else
        shown_->Load(editor.GetSlotPictureName(), false);
    shown_->MoveTo(float(x), float(y));
}

void TEditor::SSlot::SetStall(int32_t kind, int32_t number)
{
    stallKind = kind;
    stallNumber = number;
    // The old icon is dropped first. A kind and number with no entry, or with an empty icon,
    // therefore leave no icon, though both are still stored.
    icon_.reset();
    const SStallEntry* entry = editor.GetStallEntry(kind, number);
    if (entry == nullptr || entry->icon.IsEmpty()) return;
    icon_ = std::make_unique<TMySprite>(editordraw::IconFileName(entry->icon), false);
    icon_->MoveTo(float(x + 3), float(y - 20));
}

TString TEditor::SSlot::GetLabel() const
{
    // The stall state comes first, so level 2 broken reads "Level 2 Break". Next is "Non create"
    // when there is no first image, then "Access" or nothing.
    if (hasStall) return TString::Format("Level %d ", stallLevel) + (broken ? "Break" : "Work");
    if (firstImage.IsEmpty()) return "Non create";
    return access ? "Access" : "";
}

void TEditor::SSlot::Draw()
{
    if (selected) editordraw::Frame(GetRect());
    shown_->Draw();
    // The icon is drawn only while hasStall is set, even if one is loaded.
    if (hasStall && icon_) icon_->Draw();
    const TString text = GetLabel();
    label_->SetText(text);
    // The text is refreshed every frame, and an empty label is skipped. It is drawn 30 left and 10
    // up from the centre.
    if (!text.IsEmpty()) label_->Draw(TFloatPoint(float(x - 30), float(y - 10)), 50, 1.0f);
}
