// The editor's dialogs: what they share, and the options dialog (level
// number, location, load, save, clear and the way out).
#include "game/editor/EditorOptions.h"

#include "core/Event.h"
#include "game/editor/EditorDraw.h"
#include "game/editor/EditorParam.h"
#include "graphics/DrawContext.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"
#include "ui/WindowStyle.h"

ORVELLE_BASE_WINDOW_RECORD(TEditorDialog)
ORVELLE_WINDOW_RECORD(TEditorOptions)

// --- What the dialogs share --------------------------------------------------

bool TEditorDialog::OnTimer()
{
    // This runs every tick: once the subject is gone, the dialog closes itself without giving back
    // the focus. closed_ stops it closing twice.
    if (!closed_ && !HasSubject()) Close(false);
    return TGameScreen::OnTimer();
}

void TEditorDialog::Close(bool giveFocusBack)
{
    // A second call does nothing, even when the first found no window manager.
    if (closed_) return;
    closed_ = true;
    TWindowManager* wm = GetWindowManager();
    if (wm == nullptr) return;
    // The walk goes up from the dialog through its parents and ends the first modal layer it
    // meets, found by its id.
    for (TWindow* w = this; w != nullptr; w = w->GetParent())
        if (w->IsModalLayer())
        {
            wm->PopModal(w->GetIdString());
            break;
        }
    if (!giveFocusBack) return;
    // The focus goes back only when asked for and only while the editor still exists.
    if (TEditor* editor = Editor()) editor->TakeFocus();
}

TEditor* TEditorDialog::Editor() const
{
    // The result is null when TEditorParam has not been made or holds no editor.
    TEditorParam* param = TEditorParam::GetIfMade();
    return param != nullptr ? param->GetEditor() : nullptr;
}

void TEditorDialog::SetToggle(const char* name, bool on)
{
    TWindow* w = FindChild(name, -1);
    // Missing controls and controls of another class are ignored.
    if (w != nullptr && w->IsKindOf(TButton::ClassId())) static_cast<TButton*>(w)->SetToggleState(on);
}

void TEditorDialog::SetText(const char* name, const TString& text)
{
    TWindow* w = FindChild(name, -1);
    if (w != nullptr && w->IsKindOf(TText::ClassId())) static_cast<TText*>(w)->SetText(text);
}

// --- The options dialog --------------------------------------------------------

namespace
{

TRect BoxOf(TWindowStyle& style, const char* prefix)
{
    // The keys are read as the prefix followed by y, h, x and w, so "rect_" reads rect_y, rect_h,
    // rect_x and rect_w. A missing key reads as 0, giving an empty box at the origin.
    const int32_t top = style.GetInt(TString::Format("%sy", prefix).CStr(), 0);
    const int32_t height = style.GetInt(TString::Format("%sh", prefix).CStr(), 0);
    const int32_t left = style.GetInt(TString::Format("%sx", prefix).CStr(), 0);
    const int32_t width = style.GetInt(TString::Format("%sw", prefix).CStr(), 0);
    return TRect(left, top, left + width, top + height);
}

std::unique_ptr<TTextGraphic> BoxText(const TRect& box)
{
    return TTextGraphic::Create(TString(), box.right - box.left, box.bottom - box.top, 5, "fonts/comic_sans.mvec",
                                20, TFloatVector4(1, 1, 1, 1));
}

void DrawIn(TTextGraphic* text, const TRect& box)
{
    if (text != nullptr) text->Draw(TFloatPoint(float(box.left), float(box.top)), box.bottom - box.top, 1.0f);
}

}  // namespace

TEditorOptions::TEditorOptions() : TEditorDialog(10)
{
    PublishBindings();
}

void TEditorOptions::PostInit(TWindowStyle& style)
{
    levelBox_ = BoxOf(style, "rect_");
    locationBox_ = BoxOf(style, "rect_l_");
    levelText_ = BoxText(levelBox_);
    locationText_ = BoxText(locationBox_);
    // The texts are created before Refresh, which writes into them, and everything is set before
    // the base PostInit runs.
    Refresh();
    TEditorDialog::PostInit(style);
}

void TEditorOptions::Refresh()
{
    TEditor* editor = Editor();
    if (editor == nullptr) return;
    levelText_->SetText(TString::Format("%d", editor->GetLevelNumber()));
    // The location is shown counting from 1.
    locationText_->SetText(TString::Format("%d", editor->GetLocation() + 1));
}

void TEditorOptions::Draw()
{
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    TScoped2d block(false);
    // A 2D block is begun only when the context is not already in 2D.
    if (!dc->Is2d()) block.began = dc->Begin2d();
    DrawIn(levelText_.get(), levelBox_);
    DrawIn(locationText_.get(), locationBox_);
}

bool TEditorOptions::OnMouseButton(TPoint point, int32_t button)
{
    TEditor* editor = Editor();
    // Only the wheel is handled here. Any other button returns false.
    if (editor == nullptr || (button != kButtonWheelAway && button != kButtonWheelToward)) return false;
    const int32_t step = button == kButtonWheelAway ? 1 : -1;
    if (levelBox_.Contains(point.x, point.y))
    {
        int32_t level = editor->GetLevelNumber() + step;
        // The level wraps within 1 to 70: 70 + 1 gives 1, and 1 - 1 gives 70.
        if (level > 70) level = 1;
        if (level < 1) level = 70;
        editor->SetLevelNumber(level);
    }
    else if (locationBox_.Contains(point.x, point.y))
    {
        // Adding kLocations keeps the sum non-negative before %, so location 0 stepped back gives
        // kLocations - 1.
        editor->SetLocation((editor->GetLocation() + step + TEditor::kLocations) % TEditor::kLocations);
    }
    else
    {
        return false;
    }
    // The texts are refreshed only after something changed.
    Refresh();
    return true;
}

void TEditorOptions::OnButton(int32_t code)
{
    TEditor* editor = Editor();
    switch (code)
    {
        case 0:
            Close(true);
            return;
        case 1:
            if (editor == nullptr) return;
            // The level is cleared first because LoadLevel appends the entries it reads to the
            // current lists.
            editor->ClearLevel();
            editor->LoadLevel();
            return;
        case 2:
            if (editor != nullptr) editor->SaveLevel();
            return;
        case 3:
            if (editor != nullptr) editor->ClearLevel();
            return;
        case 4:
            // Code 4 closes without giving the focus back to the editor.
            Close(false);
            return;
        default:
            return;
    }
}
