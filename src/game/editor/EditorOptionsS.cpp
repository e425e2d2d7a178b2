// The slot dialog: the slot's two pictures, its access and the stall that
// stands on it from the start, changed on the slot at once.
#include "game/app/Res.h"
#include "game/editor/EditorDraw.h"
#include "game/editor/EditorOptions.h"
#include "game/editor/EditorParam.h"
#include "graphics/DrawContext.h"
#include "ui/WindowManager.h"
#include "ui/WindowStyle.h"

ORVELLE_WINDOW_RECORD(TEditorOptionsS)

namespace
{
// Shown and hidden together with "using_stall".
const char* const kStallControls[] = {"type_stall",    "id_stall",      "stall_name",    "stall_level",
                                      "stall_level_0", "stall_level_1", "stall_level_2", "stall_level_3",
                                      "stall_break",   "stall_enemy"};
}  // namespace

TEditorOptionsS::TEditorOptionsS() : TEditorDialog(TGameScreen::kTickMs)
{
    PublishBindings();
}

// The slot is looked up by id on each call and is null once the editor or the slot is gone; every
// method that writes to the slot checks this first.
TEditor::SSlot* TEditorOptionsS::Slot() const
{
    TEditor* editor = Editor();
    return editor != nullptr ? editor->FindSlot(slotId_) : nullptr;
}

void TEditorOptionsS::PostInit(TWindowStyle& style)
{
    lists_[0].centre = TPoint(style.GetInt("slot_image_1_x", 0), style.GetInt("slot_image_1_y", 0));
    lists_[1].centre = TPoint(style.GetInt("slot_image_2_x", 0), style.GetInt("slot_image_2_y", 0));
    iconPosition_ = TPoint(style.GetInt("stall_image_x", 0), style.GetInt("stall_image_y", 0));
    for (SPictureList& list : lists_)
    {
        list.box = TRect(list.centre.x - kBoxHalfWidth, list.centre.y - kBoxHalfHeight, list.centre.x + kBoxHalfWidth,
                         list.centre.y + kBoxHalfHeight);
        // Each list starts with an empty sprite, so SetSlotImage can load into it without a null
        // check.
        list.picture = std::make_unique<TMySprite>(TString(), true);
    }
    TEditorParam* param = TEditorParam::GetInstance();
    TEditor* editor = Editor();
    TEditor::SSlot* slot = param != nullptr ? param->GetSlot() : nullptr;
    // Without both an editor and a slot, the lists stay empty and every slot-editing call does
    // nothing.
    if (editor != nullptr && slot != nullptr)
    {
        slotId_ = slot->slotId;
        TRes* res = TRes::GetInstance();
        const int32_t l = editor->GetLocation();
        if (res != nullptr)
        {
            // Each list holds the asset names of the location's group; without TRes both lists
            // stay empty.
            lists_[0].names = res->ListGroupAssets(TString::Format("location_%d_break_slot", l));
            lists_[1].names = res->ListGroupAssets(TString::Format("location_%d_fun_slot", l));
        }
        for (int32_t n = 0; n < 2; ++n)
        {
            const TString& current = n == 0 ? slot->firstImage : slot->secondImage;
            if (current.IsEmpty())
            {
                // An empty picture name selects the first entry, which also writes that name onto
                // the slot; with an empty list nothing changes.
                SetSlotImage(n, 0);
                continue;
            }
            // A name that is not in the list leaves the index and the slot's picture unchanged.
            for (size_t i = 0; i < lists_[n].names.size(); ++i)
                if (lists_[n].names[i] == current)
                {
                    SetSlotImage(n, int32_t(i));
                    break;
                }
        }
        // ShowStall stores kind_ and number_ before ShowStallControls runs, so showing the
        // controls redraws the same stall and writes it onto the slot.
        const bool hasStall = slot->hasStall;
        if (hasStall)
            ShowStall(slot->stallKind, slot->stallNumber);
        else
            ShowStall(0, 0);
        ShowStallControls(hasStall);
        // controlsShown_ has just been set to hasStall by ShowStallControls.
        SetToggle("using_stall", controlsShown_);
        SetToggle("access_slot", slot->access);
        if (slot->enemy) SetToggle("stall_enemy", true);
    }
    TEditorDialog::PostInit(style);
}

void TEditorOptionsS::SetSlotImage(int32_t n, int32_t i)
{
    SPictureList& list = lists_[n];
    TEditor::SSlot* slot = Slot();
    // An empty list has no picture to step to.
    if (slot == nullptr || i < 0 || i >= int32_t(list.names.size())) return;
    list.index = i;
    list.picture->Load(list.names[i], true);
    list.picture->MoveTo(float(list.centre.x), float(list.centre.y));
    (n == 0 ? slot->firstImage : slot->secondImage) = list.names[i];
}

void TEditorOptionsS::ShowStall(int32_t kind, int32_t number)
{
    kind_ = kind;
    number_ = number;
    SetText("type_stall", TString::Format("Type: %d", kind));
    SetText("id_stall", TString::Format("ID: %d", number));
    TEditor* editor = Editor();
    const TEditor::SStallEntry* entry = editor != nullptr ? editor->GetStallEntry(kind, number) : nullptr;
    SetText("stall_name", entry != nullptr ? entry->name : TString());
    icon_.reset();
    if (entry != nullptr && !entry->icon.IsEmpty())
    {
        icon_ = std::make_unique<TMySprite>(editordraw::IconFileName(entry->icon), false);
        icon_->MoveTo(float(iconPosition_.x), float(iconPosition_.y));
    }
    if (TEditor::SSlot* slot = Slot())
    {
        // A negative stored level reads as 0; levels 0 to 3 map to button codes 4 to 7, which set
        // stallLevel and clear the other level toggles.
        const int32_t level = slot->stallLevel < 0 ? 0 : slot->stallLevel;
        OnButton(4 + level);
        SetToggle(TString::Format("stall_level_%d", level).CStr(), true);
        SetToggle("stall_break", slot->broken);
        // The slot's stall changes only while the stall controls are shown.
        if (controlsShown_) slot->SetStall(kind, number);
    }
    if (TWindowManager* wm = GetWindowManager()) wm->Invalidate();
}

void TEditorOptionsS::ShowStallControls(bool show)
{
    controlsShown_ = show;
    // Each control in kStallControls is shown or hidden along with the others.
    for (const char* name : kStallControls) Show(name, show);
    TEditor::SSlot* slot = Slot();
    // The slot's hasStall follows the visibility of the controls.
    if (slot != nullptr) slot->hasStall = show;
    // Showing the controls restores the last kind and number and writes them onto the slot through
    // ShowStall.
    if (show) ShowStall(kind_, number_);
}

bool TEditorOptionsS::OnMouseDown(TPoint point)
{
    for (int32_t n = 0; n < 2; ++n)
    {
        SPictureList& list = lists_[n];
        if (!list.box.Contains(point.x, point.y)) continue;
        // A click steps to the next picture and wraps: index 2 of 3 goes to 0.
        if (!list.names.empty()) SetSlotImage(n, (list.index + 1) % int32_t(list.names.size()));
        if (TWindowManager* wm = GetWindowManager()) wm->Invalidate();
        // A click inside a box is consumed even when its list is empty.
        return true;
    }
    return false;
}

void TEditorOptionsS::Draw()
{
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    TScoped2d block(false);
    if (!dc->Is2d()) block.began = dc->Begin2d();
    for (SPictureList& list : lists_)
    {
        editordraw::Fill(list.box, TFloatVector4(1, 1, 1, 1));
        if (list.picture) list.picture->Draw();
    }
    // The stall icon is drawn only while the stall controls are shown.
    if (controlsShown_ && icon_) icon_->Draw();
}

void TEditorOptionsS::OnButton(int32_t code)
{
    TEditor::SSlot* slot = Slot();
    // Without a slot, every code does nothing, code 0 included, so the dialog stays open.
    if (slot == nullptr) return;
    TEditor* editor = Editor();
    switch (code)
    {
        case 0:
            // As written: the first picture only at stage 0; F7 brings the
            // stage pictures back.
            slot->SetImage(editor != nullptr && editor->GetSlotStage() == 0 ? 1 : 0);
            Close(true);
            return;
        case 1:
            ShowStallControls(!controlsShown_);
            return;
        case 2:
        case 3:
        {
            // A new kind starts at number 0; a new number wraps by the kind's stall count, so
            // number 2 of 3 goes to 0.
            int32_t kind = kind_, number = 0;
            if (code == 2)
            {
                kind = (kind_ + 1) % TEditor::kStallKinds;
            }
            else
            {
                const int32_t count = editor != nullptr ? editor->GetStallCount(kind_) : 0;
                // For a kind with no stalls, the number cannot step, and nothing changes.
                if (count <= 0) return;
                number = (number_ + 1) % count;
            }
            // A newly chosen stall starts at level 0 and not broken; these are set before
            // ShowStall reads them for its toggles.
            slot->stallLevel = 0;
            slot->broken = false;
            ShowStall(kind, number);
            OnButton(4);
            SetToggle("stall_level_0", true);
            SetToggle("stall_break", false);
            return;
        }
        case 4:
        case 5:
        case 6:
        case 7:
            // Codes 4 to 7 set levels 0 to 3 and switch the other three level toggles off.
            slot->stallLevel = code - 4;
            for (int32_t level = 0; level < 4; ++level)
                if (level != code - 4) SetToggle(TString::Format("stall_level_%d", level).CStr(), false);
            return;
        case 8:
            // Codes 8 to 10 flip one slot flag each, matching a toggle button.
            slot->broken = !slot->broken;
            return;
        case 9:
            slot->access = !slot->access;
            return;
        case 10:
            slot->enemy = !slot->enemy;
            return;
        default:
            return;
    }
}
