// The land-element dialog: type, lock and origin of the selected element,
// edited on a preview and applied on code 0.
#include <algorithm>

#include "game/editor/EditorDraw.h"
#include "game/editor/EditorOptions.h"
#include "game/editor/EditorParam.h"
#include "graphics/DrawContext.h"
#include "ui/WindowManager.h"
#include "ui/WindowStyle.h"

// The preview box has side kFit; a picture is scaled down only when both its width and its height
// exceed kFit, and then by the smaller of the two ratios, so the whole picture fits.
ORVELLE_WINDOW_RECORD(TEditorOptionsLE)

namespace
{
constexpr int32_t kFit = 2 * TEditorOptionsLE::kBoxHalf;
// Toggle names indexed by element type, so kLayers[t] is the toggle for type t (0 to 2).
const char* const kLayers[3] = {"layer_1", "layer_2", "layer_3"};
}  // namespace

TEditorOptionsLE::TEditorOptionsLE() : TEditorDialog(TGameScreen::kTickMs)
{
    PublishBindings();
}

bool TEditorOptionsLE::HasSubject() const
{
    TEditor* editor = Editor();
    return editor != nullptr && editor->FindElement(elementId_) != nullptr;
}

void TEditorOptionsLE::PostInit(TWindowStyle& style)
{
    TEditorParam* param = TEditorParam::GetInstance();
    // Without an element, preview_ stays empty, and Draw, OnMouseDown and OnButton then do
    // nothing.
    TEditor::SLandElement* element = param != nullptr ? param->GetElement() : nullptr;
    centre_ = TPoint(style.GetInt("image_x", 0), style.GetInt("image_y", 0));
    box_ = TRect(centre_.x - kBoxHalf, centre_.y - kBoxHalf, centre_.x + kBoxHalf, centre_.y + kBoxHalf);
    if (element != nullptr)
    {
        elementId_ = element->elementId;
        SetText("image_name", element->image);
        for (int32_t t = 0; t < 3; ++t) SetToggle(kLayers[t], element->type == t);
        SetToggle("lock", element->lock);
        // Edits go to this clone until code 0 copies them onto the element; Fit needs the clone,
        // since it reads the clone's size and origin.
        preview_ = element->Clone();
        preview_->type = element->type;
        preview_->lock = element->lock;
        Fit();
    }
    TEditorDialog::PostInit(style);
}

void TEditorOptionsLE::Fit()
{
    const int32_t w = preview_->width, h = preview_->height;
    scale_ = 1.0f;
    // Example: with kFit 100, a 400x200 picture gets min(0.25, 0.5) = 0.25, while a 400x50 picture
    // stays at 1 because its height fits.
    if (w > kFit && h > kFit) scale_ = std::min(float(kFit) / float(w), float(kFit) / float(h));
    preview_->SetScale(scale_);
    // The picture is centred on centre_, so its origin lands at centre_ plus the origin's offset
    // from the picture's middle; the unscaled size is used.
    originPoint_ = TPoint(centre_.x + preview_->originX - w / 2, centre_.y + preview_->originY - h / 2);
    preview_->SetPosition(originPoint_.x, originPoint_.y);
}

bool TEditorOptionsLE::OnMouseDown(TPoint point)
{
    if (!preview_ || !box_.Contains(point.x, point.y)) return false;
    originPoint_ = point;
    // The inverse of Fit's formula, so Fit would place originPoint_ back on the click; e.g. centre
    // (200,150), size 40x20 and a click at (210,150) give origin (30,10).
    preview_->SetOrigin(point.x + preview_->width / 2 - centre_.x, point.y + preview_->height / 2 - centre_.y);
    preview_->SetPosition(point.x, point.y);
    if (TWindowManager* wm = GetWindowManager()) wm->Invalidate();
    return true;
}

void TEditorOptionsLE::Draw()
{
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr || !preview_) return;
    // block records whether this call began 2D drawing, which it does only when the context is not
    // already in 2D.
    TScoped2d block(false);
    if (!dc->Is2d()) block.began = dc->Begin2d();
    editordraw::Fill(box_, TFloatVector4(1, 1, 1, 1));
    preview_->picture->Draw();
    // The crosshair through the origin is drawn only at scale 1.
    if (scale_ != 1.0f) return;
    const TFloatVector4 black(0, 0, 0, 1);
    editordraw::Fill(TRect(box_.left, originPoint_.y - 1, box_.right, originPoint_.y + 2), black);
    editordraw::Fill(TRect(originPoint_.x - 1, box_.top, originPoint_.x + 2, box_.bottom), black);
}

void TEditorOptionsLE::OnButton(int32_t code)
{
    if (!preview_) return;
    // Codes 1 to 3 select type 0 to 2 and switch the other two toggles off, which leaves the
    // pressed toggle as it is.
    if (code >= 1 && code <= 3)
    {
        preview_->type = code - 1;
        for (int32_t t = 0; t < 3; ++t)
            if (t != code - 1) SetToggle(kLayers[t], false);
        return;
    }
    if (code == 4)
    {
        preview_->lock = !preview_->lock;
        return;
    }
    if (code != 0) return;
    TEditor* editor = Editor();
    // The element is looked up again by id; if it is gone, nothing is applied, but the dialog
    // still closes.
    if (TEditor::SLandElement* element = editor != nullptr ? editor->FindElement(elementId_) : nullptr)
    {
        element->type = preview_->type;
        element->lock = preview_->lock;
        // The element stays where it is on the level: its position moves
        // with the origin.
        const int32_t ox = preview_->originX, oy = preview_->originY;
        // Example: x 100 with originX 10, and a new origin of 30, moves x to 120.
        element->SetPosition(element->x + ox - element->originX, element->y + oy - element->originY);
        element->SetOrigin(ox, oy);
    }
    // Dropping the preview before closing makes any later button or mouse call return at once.
    preview_.reset();
    Close(true);
}
