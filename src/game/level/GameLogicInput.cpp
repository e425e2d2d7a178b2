// TGameLogic: the player's mouse on the level, selection, dragging a new
// stall onto a slot (built only when the level can pay it then), buying
// stalls and slots.
#include <algorithm>
#include <cstddef>

#include "game/level/GameLogic.h"

namespace
{

// The drag position stays on the map's playing field.
constexpr int32_t kDragLeft = 80;
constexpr int32_t kDragRight = 720;
constexpr int32_t kDragTop = 60;
constexpr int32_t kDragBottom = 460;
// Below this line the pointer is over the HUD's strip.
constexpr int32_t kHudTop = 450;
// Where the HUD's hover is cleared.
constexpr int32_t kNoHoverX = 400;
// Sent to the HUD as a pointer move after a drag is cancelled, in both OnMouseDown and OnMouseUp,
// so the HUD drops the hover it had for the pointer's real position.
constexpr int32_t kNoHoverY = 600;
// The button code that cancels a drag.
constexpr int32_t kCancelButton = 1;

const char kSelectStallSound[] = "game_logic_audio:audio/sound/game_logic/select_game_object";
const char kSelectSlotSound[] = "game_logic_audio:audio/sound/game_logic/select_slot";

// A slot takes clicks and hover info only while it is for sale, free or being bought; any other
// slot is skipped by both OnMouseDown and UpdateHover.
bool Clickable(const SSlot& slot)
{
    return slot.forSale || slot.free || slot.beingBought;
}

}  // namespace

// Returns true when the press is used up. The order of priority is: the win screen, then the
// tutorial's filter or the HUD, then a drop during a drag, then monsters, stalls and slots.
bool TGameLogic::OnMouseDown(int32_t x, int32_t y)
{
    if (level_.winRunning) return true;
    ILevelHelper& helper = GetLevelHelper();
    const bool tutorial = helper.IsTutorialRunning();
    if (tutorial)
    {
        const int32_t clickType = helper.GetClickType();
        // Click types 0 to 2 send the press to the HUD alone and consume it, whatever the HUD
        // answers.
        if (clickType >= 0 && clickType <= 2)
        {
            GetHud().OnMouseDown(x, y);
            return true;
        }
        if (!helper.AllowsClick(x, y)) return true;
    }
    else if (GetHud().OnMouseDown(x, y))
    {
        return true;
    }

    if (level_.dragging)
    {
        // While dragDelay is set (see StartStallDrag), presses are swallowed without dropping or
        // cancelling the drag.
        if (level_.dragDelay) return true;
        // Every slot under the point is tried. An occupied one shows hint 2, and a free one the
        // level cannot pay for shows the message; in both cases the scan goes on. Only a paid drop
        // ends the press early.
        for (size_t i = 0; i < level_.slots.size(); ++i)
        {
            SSlot& slot = *level_.slots[i];
            if (!slot.HitTest(x, y)) continue;
            if (!slot.free)
            {
                ShowHint(2);
                continue;
            }
            // Paid on the drop: what the level had at the drag's start may
            // have gone since.
            const int32_t shortOf = level_.dragged ? ShortOf(EntryCharge(*level_.dragged, kStateBuilding)) : -1;
            // A negative result from ShortOf lets the drop go ahead; any other value is passed to
            // ShowMessage.
            if (shortOf < 0)
            {
                AddGameObject(std::move(level_.dragged), static_cast<int32_t>(i), true);
                return true;
            }
            helper.ShowMessage(shortOf);
        }
        // In the tutorial a failed drop keeps the stall in hand; elsewhere it ends the drag.
        if (!tutorial)
        {
            CancelStallDrag();
            GetHud().OnMouseMove(kNoHoverX, kNoHoverY);
        }
        return true;
    }

    // Monsters are asked from the back of the list, so a later one wins where two overlap.
    for (auto it = level_.monsters.rbegin(); it != level_.monsters.rend(); ++it)
    {
        if (!(*it)->OnClick(x, y)) continue;
        SelectTab(kTabMana, false);
        return true;
    }
    // A stall click first drops any slot selection, so a stall and a slot are never left selected
    // together by this path.
    if (const int32_t i = StallIndexAt(x, y); i >= 0)
    {
        if (SSlot* slot = GetSlot(level_.selectedSlot)) slot->selected = false;
        level_.selectedSlot = -1;
        SelectGameObject(i);
        return true;
    }
    for (size_t i = 0; i < level_.slots.size(); ++i)
    {
        if (!Clickable(*level_.slots[i]) || !level_.slots[i]->HitTest(x, y)) continue;
        ClearSelectedStall();
        SelectSlot(static_cast<int32_t>(i));
        return true;
    }
    return false;
}

bool TGameLogic::OnMouseMove(int32_t x, int32_t y)
{
    // Kept for StartStallDrag, which places a newly bought stall where the pointer last was.
    lastMouse_ = {x, y};
    ILevelHelper& helper = GetLevelHelper();
    if (helper.IsActiveInLevel())
    {
        UpdateHover(x, y);
        // When the helper is active, it may stop the move here; hover has already been updated by
        // then.
        if (!helper.OnMouseMove(x, y)) return false;
    }
    ILevelHud& hud = GetHud();
    if (level_.dragging && level_.dragged)
    {
        // During the drag delay there is no snapping to slots; the stall only follows the clamped
        // pointer.
        if (!level_.dragDelay)
        {
            for (auto& slot : level_.slots)
            {
                if (!slot->free || !slot->HitTest(x, y)) continue;
                level_.dragged->SetPosition(slot->x, slot->y);
                level_.dragged->SetSelectImage(false);
                hud.OnMouseMove(x, y);
                return true;
            }
        }
        SetDragPosition(x, y);
        level_.dragged->SetPosition(level_.dragX, level_.dragY);
        level_.dragged->SetSelectImage(true);
        // Once the pointer is past the HUD's top, the HUD gets the move and the button hover below
        // is skipped.
        if (y > kHudTop)
        {
            hud.OnMouseMove(x, y);
            return true;
        }
    }
    else if (!level_.dragging)
    {
        UpdateHover(x, y);
    }
    hud.UpdateButtonHover(x, y);
    // Over the map the buttons' info goes; the stall's, just shown, stays.
    if (y < kHudTop + 1)
        hud.ClearButtonInfo();
    else if (hud.OnMouseMove(x, y))
        return true;
    return false;
}

bool TGameLogic::OnMouseUp(int32_t x, int32_t y, int32_t button)
{
    (void)x, (void)y;
    // A release does nothing but cancel a drag, and only with the cancel button while the helper
    // is inactive; its position is ignored.
    if (GetLevelHelper().IsActiveInLevel() || button != kCancelButton || !level_.dragging) return false;
    if (level_.dragDelay) return true;
    CancelStallDrag();
    GetHud().OnMouseMove(kNoHoverX, kNoHoverY);
    return true;
}

bool TGameLogic::OnHudMouseUp(int32_t x, int32_t y)
{
    return GetHud().OnMouseUp(x, y);
}

void TGameLogic::UpdateHover(int32_t x, int32_t y)
{
    ILevelHud& hud = GetHud();
    hud.UpdateInfoHover(x, y);
    // Stall info is sent again only for a different stall or one whose infoChanged is set, so a
    // still pointer does not redraw it.
    if (TLevelStall* stall = GetStallAt(StallIndexAt(x, y)))
    {
        if (hud.GetShownStallId() != stall->id || stall->infoChanged) ShowStallInfo(*stall);
    }
    else
    {
        hud.ClearStallInfo();
    }

    // For the middle info, slots win over monsters and the first hit ends the scan. The 0 and 1
    // passed to IsMiddleInfoShownFor tell a slot index from a monster id.
    for (size_t i = 0; i < level_.slots.size(); ++i)
    {
        SSlot& slot = *level_.slots[i];
        if (!Clickable(slot) || !slot.HitTest(x, y)) continue;
        if (!hud.IsMiddleInfoShownFor(0, static_cast<int32_t>(i))) hud.ShowSlotInfo(static_cast<int32_t>(i), slot.x, slot.y);
        return;
    }
    for (auto& m : level_.monsters)
    {
        if (!m->HitTest(x, y)) continue;
        if (!hud.IsMiddleInfoShownFor(1, m->id)) hud.ShowMonsterInfo(m->id, x, y);
        return;
    }
    hud.ResetMiddleInfo();
}

int32_t TGameLogic::StallIndexAt(int32_t x, int32_t y)
{
    // Stalls that stand close together overlap; the one drawn last (the
    // furthest in the depth order) is the one the player sees at the point.
    int32_t found = -1;
    // Example: stalls 0 and 2 are both hit, at depthList positions 5 and 3; stall 0 is kept
    // because 5 > 3. A stall missing from depthList gets depth -1, and on equal depth the lower
    // index stays.
    std::ptrdiff_t foundDepth = -1;
    for (size_t i = 0; i < level_.stalls.size(); ++i)
    {
        TLevelStall* stall = level_.stalls[i].get();
        if (!stall->HitTest(x, y)) continue;
        const auto at = std::find(level_.depthList.begin(), level_.depthList.end(), stall);
        const std::ptrdiff_t depth = at == level_.depthList.end() ? -1 : at - level_.depthList.begin();
        if (found >= 0 && depth <= foundDepth) continue;
        found = static_cast<int32_t>(i);
        foundDepth = depth;
    }
    return found;
}

void TGameLogic::ShowStallInfo(const TLevelStall& stall)
{
    GetHud().ShowStallInfo(stall.id, stall.x, stall.y);
}

void TGameLogic::SelectGameObject(int32_t stallIndex)
{
    TLevelStall* stall = GetStallAt(stallIndex);
    if (stall == nullptr) return;
    // The open services row belongs to the stall selected before: another
    // stall builds its own (its kind decides the buttons and their costs).
    const bool another = stall->id != level_.selectedStall;
    ClearSelectedStall();
    stall->SetSelected(true);
    level_.selectedStall = stall->id;
    PlaySound(kSelectStallSound, false);
    SelectTab(kTabServices, another);
}

void TGameLogic::SelectSlot(int32_t slotIndex)
{
    // A free slot opens the mana tab and any other slot the land tab; an invalid index selects
    // nothing.
    if (const SSlot* slot = MarkSlotSelected(slotIndex)) SelectTab(slot->free ? kTabMana : kTabLand, false);
}

SSlot* TGameLogic::MarkSlotSelected(int32_t slotIndex)
{
    // The old slot is unmarked even when the new index is invalid, which leaves no slot selected.
    if (SSlot* old = GetSlot(level_.selectedSlot)) old->selected = false;
    SSlot* slot = GetSlot(slotIndex);
    if (slot == nullptr)
    {
        level_.selectedSlot = -1;
        return nullptr;
    }
    level_.selectedSlot = slotIndex;
    slot->selected = true;
    PlaySound(kSelectSlotSound, false);
    return slot;
}

void TGameLogic::ClearSelectedStall()
{
    if (TLevelStall* stall = FindStall(level_.selectedStall)) stall->SetSelected(false);
    level_.selectedStall = -1;
}

// Hands back the slot that was selected, or null, and leaves none selected.
SSlot* TGameLogic::TakeSelectedSlot()
{
    SSlot* slot = GetSlot(level_.selectedSlot);
    if (slot != nullptr) slot->selected = false;
    level_.selectedSlot = -1;
    return slot;
}

void TGameLogic::StartStallDrag(bool start, int32_t kind, int32_t descriptionId, int32_t a, int32_t b)
{
    if (start)
    {
        level_.dragA = a;
        level_.dragB = b;
        // The delay counts calls to this method. With a limit of 4, the starting call brings the
        // count to 1 and the third call after it brings it to 4, which clears the delay. The delay
        // is set even when BuyStall fails.
        level_.dragDelay = true;
        level_.dragDelayCount = 0;
        level_.dragDelayLimit = 4;
        if (BuyStall(kind, descriptionId))
        {
            // BuyStall created the sprites at the previous drag position, so the stall is moved to
            // the current pointer here.
            SetDragPosition(lastMouse_.x, lastMouse_.y);
            level_.dragged->SetPosition(level_.dragX, level_.dragY);
            level_.dragged->SetSelectImage(true);
            level_.dragVisible = true;
        }
    }
    if (level_.dragDelay && ++level_.dragDelayCount >= level_.dragDelayLimit) level_.dragDelay = false;
}

void TGameLogic::SetDragPosition(int32_t x, int32_t y)
{
    // Example: a pointer at (30, 500) puts the stall at (80, 460).
    level_.dragX = std::clamp(x, kDragLeft, kDragRight);
    level_.dragY = std::clamp(y, kDragTop, kDragBottom);
}

void TGameLogic::DeleteDragged()
{
    // Forgotten with the deletion, so no later path deletes it again.
    level_.dragged.reset();
    level_.dragging = false;
    level_.dragVisible = false;
}

// Unlike DeleteDragged, this leaves the state untouched when no drag is running.
void TGameLogic::CancelStallDrag()
{
    if (level_.dragging) DeleteDragged();
}

bool TGameLogic::BuyStall(int32_t kind, int32_t descriptionId)
{
    // Only kinds 0 to 2 index level_.descriptions.
    if (kind < 0 || kind > 2) return false;
    const auto& list = level_.descriptions[kind];
    int32_t index = -1;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i]->id != descriptionId) continue;
        index = static_cast<int32_t>(i);
        break;
    }
    // An id the kind lacks (a layout's -1) builds nothing.
    if (index < 0) return false;
    const SStallDesc& desc = *list[static_cast<size_t>(index)];
    std::unique_ptr<TLevelStall> stall = factory_->MakeStall(*this, kind, desc);
    if (!stall) return false;
    stall->kind = kind;
    stall->description = &desc;
    // Stores the position in the kind's list, not the id searched for.
    stall->descriptionId = index;
    // The id is taken only after the factory has made a stall, so a failed build uses none.
    const int32_t id = level_.nextObjectId++;
    stall->objectId = id;
    stall->CreateSprites(id, level_.dragX, level_.dragY);
    BindStall(*stall);
    stall->state = kStateIdle;
    // Any stall already in hand is deleted before the new one replaces it.
    DeleteDragged();
    level_.dragged = std::move(stall);
    level_.dragging = true;
    return true;
}

void TGameLogic::BuySlot(int32_t slotIndex, bool free)
{
    SSlot* slot = GetSlot(slotIndex);
    if (slot == nullptr) return;
    // A free purchase makes the slot free at once, with no cost and no purchase phase.
    if (free)
    {
        slot->forSale = false;
        slot->free = true;
        slot->beingBought = false;
        slot->SwitchPictures();
        return;
    }
    // The workers taken here are given back by OnSlotBought once the purchase ends.
    level_.economic->SubMana(slot->manaCost);
    level_.economic->SubFreeWorkers(slot->workerCost);
    slot->StartPurchase();
}

void TGameLogic::OnSlotBought(int32_t slotId)
{
    // The count rises on every call, even when no slot has this id.
    ++level_.slotsBought;
    for (size_t i = 0; i < level_.slots.size(); ++i)
    {
        SSlot& slot = *level_.slots[i];
        if (slot.id != slotId) continue;
        level_.economic->AddWorkers(slot.workerCost, false);
        // The land tab stays open, its button showing the plot cleared: the
        // panel turns only to a tab the player chooses (a tab turned under
        // the pointer takes the next click for one of its own buttons).
        return;
    }
}
