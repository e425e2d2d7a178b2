// The level editor's screen: state, tick, keys, mouse and drawing.
#include "game/editor/Editor.h"

#include <algorithm>

#include "core/Event.h"
#include "game/editor/EditorDraw.h"
#include "game/editor/EditorParam.h"
#include "core/StringTable.h"
#include "ui/WindowAppLink.h"
#include "graphics/DrawContext.h"
#include "platform/Keys.h"
#include "ui/WindowManager.h"

ORVELLE_WINDOW_RECORD(TEditor)

namespace
{

const char* const kPassNet1 = "images/common/pass_net_1";
const char* const kPassNet2 = "images/common/pass_net_2";
const char* const kUnpass = "images/common/unpass_image";
const char* const kEntry = "images/common/entry_image";
const char* const kEntry2 = "images/common/entry_image_2";
const char* const kSlotPicture = "images/editor/slot";
// The three dialog scripts OpenDialog runs: options on Escape, the element's or the slot's on a
// right click in edit mode.
const char* const kOptionsScript = "scripts/editor/editor_options.lua";
const char* const kElementScript = "scripts/editor/editor_options_le.lua";
const char* const kSlotScript = "scripts/editor/editor_options_s.lua";
// The empty level's hint: at level 0 how to choose one, at any other number
// how to load or start it.
const char* const kHintChoose = "editor_hint_choose";
const char* const kHintEmpty = "editor_hint_empty";
// The hint area; the hint text is sized from it, 720 - 80 = 640 wide and 360 - 240 = 120 high.
const TRect kHintBox(80, 240, 720, 360);

constexpr int8_t kF(int n)
{
    // Relies on consecutive F-key codes: kF(1) is kVkF1 and kF(10) is kVkF1 + 9.
    return static_cast<int8_t>(platform::kVkF1 + n - 1);
}

// Stable by depth, so that equal depths keep their order.
template <class List>
void SortByDepth(List& list)
{
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->depth < b->depth; });
}

}  // namespace

TEditor::TEditor() : TGameScreen(TGameScreen::kTickMs)
{
    // The red numeral font used by DrawEntries to number the entry cells.
    entryLabel_ = TTextGraphic::Create(TString(), 20, 10, 5, "fonts/comic_sans.mvec", 10, TFloatVector4(1, 0, 0, 1));
    hintText_ = TTextGraphic::Create(TString(), kHintBox.right - kHintBox.left, kHintBox.bottom - kHintBox.top, 5,
                                     "fonts/default.mvec", 18, TFloatVector4(0.23f, 0.16f, 0.29f, 1.0f));
    slotPictureName_ = kSlotPicture;
}

TEditor::~TEditor()
{
    // The draw list only points into the two owned lists.
    drawList_.clear();
    // The selection pointers point into elements_ and slots_ and are cleared with the draw list
    // before those lists are destroyed.
    selectedElement_ = nullptr;
    selectedSlot_ = nullptr;
}

std::vector<TString> TEditor::WantedGroups()
{
    std::vector<TString> groups;
    // Three groups per location: location 0 gives "location_0", "location_0_break_slot" and
    // "location_0_fun_slot", 15 groups for the 5 locations.
    for (int32_t l = 0; l < kLocations; ++l)
    {
        groups.push_back(TString::Format("location_%d", l));
        groups.push_back(TString::Format("location_%d_break_slot", l));
        groups.push_back(TString::Format("location_%d_fun_slot", l));
    }
    return groups;
}

void TEditor::OnGroupsLoaded()
{
    // Catalogues need the loaded groups, so they are built here and not in the constructor.
    BuildLandCatalogue();
    grid_ = std::make_unique<WalkGrid>();
    // From here on Tick sorts, and input and Draw are no longer ignored.
    notReady_ = false;
    paintValue_ = 0;
    overlay_ = 0;
    lastPainted_ = {-1, -1};
    passNet1_ = std::make_unique<TMySprite>(kPassNet1, false);
    passNet2_ = std::make_unique<TMySprite>(kPassNet2, false);
    unpass_ = std::make_unique<TMySprite>(kUnpass, false);
    entry_ = std::make_unique<TMySprite>(kEntry, false);
    entry2_ = std::make_unique<TMySprite>(kEntry2, false);
    // A temporary sprite is made only to read the slot picture's size; it is destroyed at the end
    // of the statement.
    TMySprite(slotPictureName_, false).GetSize(&slotWidth_, &slotHeight_);
    passNet1_->MoveTo(400, 300);
    passNet2_->MoveTo(400, 300);
    if (TWindow* parent = GetParent())
    {
        parent->SetPosition(0, 0);
        parent->SetSize(editordraw::kScreenWidth, editordraw::kScreenHeight);
    }
    TakeFocus();
    // Registers the editor with the parameter holder that the option dialogs read and write.
    if (TEditorParam* param = TEditorParam::GetInstance()) param->SetEditor(this);
    LoadStallCatalogue();
}

void TEditor::TakeFocus()
{
    TWindowManager* wm = GetWindowManager();
    if (wm == nullptr) return;
    TWindow* previous = wm->GetFocusWindow();
    wm->SetFocusWindow(this);
    // The previous focus window is passed on so focus-change handling sees what lost it.
    OnFocusChanged(previous);
}

void TEditor::OpenDialog(const char* script)
{
    // The script is wrapped as DoModal("<script>") and run in the editor's window context.
    if (TWindowManager* wm = GetWindowManager())
        wm->RunScriptForWindow(this, TString::Format("DoModal(\"%s\")", script));
}

void TEditor::Tick()
{
    // Sorting waits until the groups are loaded.
    if (!notReady_) SortLists();
}

void TEditor::SortLists()
{
    SortByDepth(elements_);
    SortByDepth(drawList_);
}

void TEditor::GetSlotPictureSize(int32_t* width, int32_t* height) const
{
    *width = slotWidth_;
    *height = slotHeight_;
}

// --- Selection and picking ---------------------------------------------------

TEditor::SLandElement* TEditor::FindElement(int32_t elementId) const
{
    // Linear search by id; null when no element has it.
    for (const auto& e : elements_)
        if (e->elementId == elementId) return e.get();
    return nullptr;
}

TEditor::SSlot* TEditor::FindSlot(int32_t slotId) const
{
    for (const auto& s : slots_)
        if (s->slotId == slotId) return s.get();
    return nullptr;
}

void TEditor::ClearSelection()
{
    // Both flags are cleared before the pointers, so no element or slot stays marked selected.
    if (selectedElement_ != nullptr) selectedElement_->selected = false;
    if (selectedSlot_ != nullptr) selectedSlot_->selected = false;
    selectedElement_ = nullptr;
    selectedSlot_ = nullptr;
}

void TEditor::SelectElement(SLandElement* element)
{
    // The old selection is unmarked first; a null argument only deselects.
    if (selectedElement_ != nullptr) selectedElement_->selected = false;
    selectedElement_ = element;
    if (element != nullptr) element->selected = true;
}

void TEditor::SelectSlot(SSlot* slot)
{
    if (selectedSlot_ != nullptr) selectedSlot_->selected = false;
    selectedSlot_ = slot;
    if (slot != nullptr) slot->selected = true;
}

TEditor::SLandElement* TEditor::PickElement(TPoint point)
{
    // Layers are searched from 2 down to 0 and each list back to front. Elements are sorted by
    // ascending depth, so the deepest matching element of the highest layer is hit first.
    for (int32_t type = 2; type >= 0; --type)
        for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        {
            SLandElement* e = it->get();
            // A locked element can be picked only while Control is held.
            if (e->type != type || (e->lock && !controlHeld_)) continue;
            if (e->HitTest(point.x, point.y)) return e;
        }
    return nullptr;
}

TEditor::SSlot* TEditor::PickSlot(TPoint point)
{
    // While the slot lock is on, no slot can be picked.
    if (slotLock_) return nullptr;
    for (const auto& s : slots_)
        if (s->HitTest(point.x, point.y)) return s.get();
    return nullptr;
}

// --- Mouse -------------------------------------------------------------------

bool TEditor::OnMouseDown(TPoint point)
{
    // Set before the readiness check so OnMouseUp always pairs with it.
    buttonHeld_ = true;
    if (notReady_) return false;
    if (mode_ == kModeEdit)
    {
        if (SLandElement* e = PickElement(point))
        {
            SelectSlot(nullptr);
            SelectElement(e);
            // The offset uses the last pointer position from OnMouseMove, so dragging keeps the
            // grab point under the pointer.
            dragOffset_ = TPoint(e->x - pointer_.x, e->y - pointer_.y);
            return true;
        }
        if (SSlot* s = PickSlot(point))
        {
            SelectElement(nullptr);
            SelectSlot(s);
            dragOffset_ = TPoint(s->x - pointer_.x, s->y - pointer_.y);
            return true;
        }
    }
    else if (mode_ == kModeGrid)
    {
        const TGridCell cell = WalkGrid::PixelToCell(point.x, point.y);
        // 0 becomes -1 and -1 becomes 0.
        const int32_t value = -((grid_->GetCell(cell.column, cell.row) + 1) % 2);
        grid_->SetCell(cell.column, cell.row, value);
        // The value painted on this press is reused by OnMouseMove, so a drag paints every cell it
        // crosses with the same value.
        paintValue_ = value;
        lastPainted_ = cell;
    }
    else if (mode_ == kModeCatalogue)
    {
        for (const auto& picture : catalogue_[location_])
        {
            // A 100-pixel box centred on the picture: a picture at (60, 60) is hit within (10,
            // 10)-(110, 110).
            const TRect box(picture->x - kCatalogueBox / 2, picture->y - kCatalogueBox / 2,
                            picture->x + kCatalogueBox / 2, picture->y + kCatalogueBox / 2);
            if (!box.Contains(point.x, point.y)) continue;
            AddLandElement(*picture);
            // Adding a picture switches back to edit mode with the copy selected.
            mode_ = kModeEdit;
            return true;
        }
    }
    // Any miss clears the selection. A grid paint also reaches here and returns false.
    ClearSelection();
    return false;
}

bool TEditor::OnMouseButton(TPoint point, int32_t button)
{
    // Only a right press is handled, and only once the groups are loaded.
    if (notReady_ || button != kButtonRightDown) return false;
    if (mode_ == kModeEdit)
    {
        TEditorParam* param = TEditorParam::GetInstance();
        if (param == nullptr) return false;
        // The dialog opens only when the click lands on the current selection; a right click never
        // selects.
        if (selectedElement_ != nullptr && selectedElement_->HitTest(point.x, point.y))
        {
            param->SetElement(selectedElement_);
            OpenDialog(kElementScript);
            return true;
        }
        if (selectedSlot_ != nullptr && selectedSlot_->HitTest(point.x, point.y))
        {
            param->SetSlot(selectedSlot_);
            OpenDialog(kSlotScript);
            return true;
        }
        return false;
    }
    if (mode_ == kModeGrid)
    {
        const TGridCell cell = WalkGrid::PixelToCell(point.x, point.y);
        auto customer = std::find(customerEntries_.begin(), customerEntries_.end(), cell);
        auto monster = std::find(monsterEntries_.begin(), monsterEntries_.end(), cell);
        // Each right click cycles the cell: free to customer entry, customer to monster entry,
        // monster back to free.
        if (customer != customerEntries_.end())
        {
            customerEntries_.erase(customer);
            monsterEntries_.push_back(cell);
        }
        else if (monster != monsterEntries_.end())
        {
            monsterEntries_.erase(monster);
        }
        else
        {
            customerEntries_.push_back(cell);
        }
        return true;
    }
    return false;
}

bool TEditor::OnMouseUp(TPoint)
{
    // Ends both dragging and grid painting in OnMouseMove.
    buttonHeld_ = false;
    return false;
}

bool TEditor::OnMouseMove(TPoint point)
{
    // Stored before any check so OnMouseDown has a current drag offset base.
    pointer_ = point;
    if (!buttonHeld_ || notReady_) return false;
    if (selectedElement_ != nullptr)
    {
        selectedElement_->SetPosition(point.x + dragOffset_.x, point.y + dragOffset_.y);
    }
    else if (selectedSlot_ != nullptr)
    {
        // Slots snap: the dragged point is converted to its cell, then to that cell's corner
        // pixel.
        const TGridCell cell = WalkGrid::PixelToCell(point.x + dragOffset_.x, point.y + dragOffset_.y);
        const TGridPixel corner = WalkGrid::CellToPixel(cell.column, cell.row, false);
        selectedSlot_->SetPosition(corner.x, corner.y);
    }
    if (mode_ == kModeGrid)
    {
        const TGridCell cell = WalkGrid::PixelToCell(point.x, point.y);
        grid_->SetCell(cell.column, cell.row, paintValue_);
        lastPainted_ = cell;
    }
    return false;
}

// --- Keys --------------------------------------------------------------------

bool TEditor::OnKeyDown(int8_t key, int32_t)
{
    // Control, Escape and the mode keys work even before the groups are loaded.
    if (key == platform::kVkControl)
    {
        controlHeld_ = true;
        return true;
    }
    if (key == kKeyEscape)
    {
        OpenDialog(kOptionsScript);
        return true;
    }
    for (int n = 1; n <= 4; ++n)
        if (key == kF(n))
        {
            // F1 to F4 choose modes 0 to 3.
            mode_ = n - 1;
            return true;
        }
    if (notReady_) return false;
    if (mode_ == kModeEdit)
    {
        if (key == kF(5))
        {
            ClearSelection();
            AddSlot();
            return true;
        }
        // F6, F7 and F8 do not return, so the checks below still run for the same key.
        if (key == kF(6)) slotLock_ = !slotLock_;
        if (key == kF(7))
        {
            // The stage cycles 0, 1, 2, 0 and is applied to every slot.
            slotStage_ = (slotStage_ + 1) % 3;
            for (const auto& s : slots_) s->SetImage(slotStage_);
        }
        if (key == kF(8)) snow_ = !snow_;
        if (selectedElement_ != nullptr)
        {
            SLandElement* e = selectedElement_;
            // Arrows move the selected element one pixel.
            if (key == static_cast<int8_t>(kKeyUp)) return e->SetPosition(e->x, e->y - 1), true;
            if (key == static_cast<int8_t>(kKeyDown)) return e->SetPosition(e->x, e->y + 1), true;
            if (key == static_cast<int8_t>(kKeyLeft)) return e->SetPosition(e->x - 1, e->y), true;
            if (key == static_cast<int8_t>(kKeyRight)) return e->SetPosition(e->x + 1, e->y), true;
        }
        // The element is deleted when one is selected, else the slot. Delete returns true even
        // with nothing selected.
        if (key == static_cast<int8_t>(kKeyDelete))
        {
            if (selectedElement_ != nullptr)
                DeleteLandElement(selectedElement_);
            else if (selectedSlot_ != nullptr)
                DeleteSlot(selectedSlot_);
            return true;
        }
    }
    else if (mode_ == kModeCatalogue)
    {
        // Page Up moves every catalogue picture 10 pixels up and Page Down 10 down; any other key
        // moves nothing.
        const int32_t step = key == static_cast<int8_t>(kKeyPageUp)     ? -10
                             : key == static_cast<int8_t>(kKeyPageDown) ? 10
                                                                        : 0;
        if (step != 0)
            for (const auto& picture : catalogue_[location_]) picture->SetPosition(picture->x, picture->y + step);
    }
    else if (mode_ == kModeGrid && key == ' ')
    {
        // The overlay alternates between 0 and 1, choosing the pass net DrawGrid shows.
        overlay_ = (overlay_ + 1) % 2;
        return false;
    }
    // F9 and F10 are reached in every mode.
    if (key == kF(9))
    {
        SaveLevel();
        return true;
    }
    if (key == kF(10))
    {
        LoadLevel();
        return true;
    }
    return false;
}

bool TEditor::OnKeyUp(int8_t key)
{
    // Only Control is tracked, for picking locked elements.
    if (key != platform::kVkControl) return false;
    controlHeld_ = false;
    return true;
}

// --- Adding and deleting -----------------------------------------------------

TEditor::SLandElement* TEditor::AddLandElement(const SLandElement& picture)
{
    // The catalogue entry is copied, never moved, so the catalogue keeps its picture.
    std::unique_ptr<SLandElement> element = picture.Clone();
    // Every added element starts in layer 1, unlocked, at scale 1, with fresh element and draw
    // ids.
    element->type = 1;
    element->lock = false;
    element->SetScale(1.0f);
    element->elementId = nextElementId_++;
    element->drawId = nextDrawId_++;
    element->SetPosition(400, 300);
    SLandElement* added = element.get();
    SelectElement(added);
    // The owning list takes the element, and the draw list holds the same pointer.
    elements_.push_back(std::move(element));
    drawList_.push_back(added);
    return added;
}

TEditor::SSlot* TEditor::NewSlot()
{
    auto slot = std::make_unique<SSlot>(*this);
    slot->slotId = nextSlotId_++;
    slot->drawId = nextDrawId_++;
    // The pictures follow the current location: location 2 gives
    // "location_2_break_slot:images/game_logic/location_2/slots/breake_slot_0".
    slot->firstImage = TString::Format("location_%d_break_slot:images/game_logic/location_%d/slots/breake_slot_0",
                                       location_, location_);
    slot->secondImage = TString::Format("location_%d_fun_slot:images/game_logic/location_%d/slots/fun_slot_0",
                                        location_, location_);
    SSlot* added = slot.get();
    slots_.push_back(std::move(slot));
    drawList_.push_back(added);
    return added;
}

TEditor::SSlot* TEditor::AddSlot()
{
    SSlot* slot = NewSlot();
    // (100, 100) is snapped to its cell's corner, the same way dragging snaps.
    const TGridCell cell = WalkGrid::PixelToCell(100, 100);
    const TGridPixel corner = WalkGrid::CellToPixel(cell.column, cell.row, false);
    slot->SetPosition(corner.x, corner.y);
    SelectSlot(slot);
    return slot;
}

void TEditor::DeleteLandElement(SLandElement* element)
{
    if (element == nullptr) return;
    // The pointer leaves the draw list and the selection before erase_if destroys the element, so
    // neither keeps a dangling pointer.
    drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), static_cast<ObjectZ*>(element)),
                    drawList_.end());
    if (selectedElement_ == element) selectedElement_ = nullptr;
    std::erase_if(elements_, [element](const auto& e) { return e.get() == element; });
}

void TEditor::DeleteSlot(SSlot* slot)
{
    if (slot == nullptr) return;
    drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), static_cast<ObjectZ*>(slot)), drawList_.end());
    if (selectedSlot_ == slot) selectedSlot_ = nullptr;
    std::erase_if(slots_, [slot](const auto& s) { return s.get() == slot; });
}

void TEditor::ClearLevel()
{
    // The selection is cleared first, while the selected objects still exist.
    ClearSelection();
    drawList_.clear();
    elements_.clear();
    slots_.clear();
    // Ids restart at 0, so a loaded or new level numbers its objects from 0.
    nextElementId_ = 0;
    nextSlotId_ = 0;
    nextDrawId_ = 0;
    customerEntries_.clear();
    monsterEntries_.clear();
    grid_ = std::make_unique<WalkGrid>();
}

// --- Drawing -----------------------------------------------------------------

void TEditor::DrawLayers(bool withSlots)
{
    // Three passes, one per layer. Elements draw in the layer of their type; every other draw-list
    // object (slots) draws only in layer 2 and only when withSlots is true.
    for (int32_t layer = 0; layer <= 2; ++layer)
        for (ObjectZ* object : drawList_)
        {
            if (auto* e = dynamic_cast<SLandElement*>(object))
            {
                if (e->type == layer) e->DrawWithSnow(snow_);
            }
            else if (withSlots && layer == 2)
            {
                object->Draw();
            }
        }
}

void TEditor::DrawEntries(const std::vector<TGridCell>& entries, TMySprite& picture)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Entries are drawn at their cell pixel, numbered from 0 in list order, with the number 10
        // pixels left and 5 up.
        const TGridPixel c = WalkGrid::CellToPixel(entries[i].column, entries[i].row, true);
        picture.MoveTo(float(c.x), float(c.y));
        picture.Draw();
        entryLabel_->SetText(TString::Format("<b>%d</b>", static_cast<int>(i)));
        entryLabel_->Draw(TFloatPoint(float(c.x - 10), float(c.y - 5)), 10, 1.0f);
    }
}

// overlay_ 0 shows the first pass net and 1 the second; every nonzero cell gets the blocked
// picture, then customer and monster entries are drawn on top.
void TEditor::DrawGrid()
{
    (overlay_ == 0 ? passNet1_ : passNet2_)->Draw();
    for (int32_t column = 0; column < WalkGrid::kColumns; ++column)
        for (int32_t row = 0; row < WalkGrid::kRows; ++row)
        {
            if (grid_->GetCell(column, row) == 0) continue;
            const TGridPixel c = WalkGrid::CellToPixel(column, row, true);
            unpass_->MoveTo(float(c.x), float(c.y));
            unpass_->Draw();
        }
    DrawEntries(customerEntries_, *entry_);
    DrawEntries(monsterEntries_, *entry2_);
}

TString TEditor::LabelText(const char* label, int32_t number)
{
    // The number goes to the string table formatted with "%d".
    const TStringTable* strings = GetWindowAppLink().GetStringTable();
    return strings != nullptr ? strings->GetString(label, TString::Format("%d", static_cast<int>(number)))
                              : TString(label);
}

TString TEditor::GetEmptyLevelHint() const
{
    if (!IsLevelEmpty()) return TString();
    // Level 0 gets the choose hint; any other level number gets the empty hint, with the number.
    return LabelText(levelNumber_ == 0 ? kHintChoose : kHintEmpty, levelNumber_);
}

void TEditor::DrawEmptyLevelHint()
{
    const TString hint = GetEmptyLevelHint();
    if (hint.IsEmpty()) return;
    // The text is reset only when the hint changes, not every frame.
    if (!(hintText_->GetText() == hint)) hintText_->SetText(hint);
    editordraw::Fill(kHintBox, TFloatVector4(1.0f, 0.96f, 0.87f, 1.0f));
    hintText_->Draw(TFloatPoint(float(kHintBox.left), float(kHintBox.top)), kHintBox.bottom - kHintBox.top, 1.0f);
}

void TEditor::DrawCatalogue()
{
    editordraw::Fill(TRect(0, 0, editordraw::kScreenWidth, editordraw::kScreenHeight),
                     TFloatVector4(0.23f, 0.62f, 0.93f, 0.7f));
    for (const auto& picture : catalogue_[location_])
    {
        editordraw::Fill(TRect(picture->x - kCatalogueBox / 2, picture->y - kCatalogueBox / 2,
                               picture->x + kCatalogueBox / 2, picture->y + kCatalogueBox / 2),
                         TFloatVector4(0.2f, 0.51f, 0.75f, 0.9f));
        picture->picture->Draw();
    }
}

void TEditor::Draw()
{
    // Nothing is drawn until the groups are loaded.
    if (notReady_) return;
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    TScoped2d block(false);
    if (!dc->Is2d()) block.began = dc->Begin2d();
    // The whole screen is cleared to white before each mode draws.
    editordraw::Fill(TRect(0, 0, editordraw::kScreenWidth, editordraw::kScreenHeight), TFloatVector4(1, 1, 1, 1));
    switch (mode_)
    {
        case kModeEdit:
            DrawLayers(true);
            DrawEmptyLevelHint();
            break;
        case kModeGrid:
            DrawLayers(true);
            DrawGrid();
            DrawEmptyLevelHint();
            break;
        case kModeCatalogue:
            DrawCatalogue();
            break;
        // Preview mode draws the land layers without slots, grid or hint.
        default:
            DrawLayers(false);
            break;
    }
}
