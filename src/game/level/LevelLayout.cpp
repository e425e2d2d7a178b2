// TGameLogic: a level's layout file built into the map: entry points, the
// background, ground and land elements, and building slots with the stalls
// that stand on them from the start.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "game/level/GameLogic.h"
#include "game/level/LevelFiles.h"
#include "game/app/LevelScript.h"
#include "script/LuaTable.h"

namespace
{

using namespace levelscript;

std::unique_ptr<TMySprite> MakeBackground(const TString& name, int32_t x, int32_t y)
{
    auto sprite = std::make_unique<TMySprite>(name, true);
    sprite->SetPosition(static_cast<float>(x), static_cast<float>(y));
    sprite->UpdateTransform();
    return sprite;
}

// How many points lie off the walk grid, with the first of them; empty
// when none does.
TString EntriesOutsideGrid(const std::vector<TPoint>& points)
{
    constexpr int kWidth = WalkGrid::kColumns * WalkGrid::kCellWidth;
    constexpr int kHeight = WalkGrid::kRows * WalkGrid::kCellHeight;
    int outside = 0;
    TPoint first;
    for (const TPoint& point : points)
    {
        if (point.x >= 0 && point.x < kWidth && point.y >= 0 && point.y < kHeight) continue;
        if (outside++ == 0) first = point;
    }
    if (outside == 0) return TString();
    return TString::Format("%d of %d entries outside the %dx%d walk grid (the first at %d, %d); kept", outside,
                           static_cast<int>(points.size()), kWidth, kHeight, int(first.x), int(first.y));
}

}  // namespace

SGroundElem* TGameLogic::GetGroundElement(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= level_.groundElems.size()) return nullptr;
    return level_.groundElems[static_cast<size_t>(index)].get();
}

bool TGameLogic::LoadLayout()
{
    TLevelScript script(LevelLayoutFileName(kShippedLevelFolder, level_.levelNumber));
    if (LevelScriptFailed(script)) return false;
    if (auto entry = script.Table("Entry"))
    {
        if (auto customer = script.Array(*entry, "customer", "Entry"))
            level_.customerEntries = FlatPoints(*customer, "Entry.customer");
        if (auto monster = script.Array(*entry, "monster", "Entry"))
            level_.monsterEntries = FlatPoints(*monster, "Entry.monster");
    }
    // Kept as the file has them (walkers come and go by them as before),
    // but one off the grid is most likely a typo: named once per list.
    for (const auto& [list, name] : {std::pair{&level_.customerEntries, "Entry.customer"},
                                     std::pair{&level_.monsterEntries, "Entry.monster"}})
    {
        const TString outside = EntriesOutsideGrid(*list);
        if (!outside.IsEmpty()) script.Log(TString::Format("%s: %s", name, outside.CStr()));
    }

    std::set<std::string> missing;
    if (auto elements = script.Table("LandElement"))
        for (const TLuaRow& row : TLuaRows(*elements, "LandElement"))
        {
            if (!row.table) continue;
            const TLevelLayout::SLandRow land = ReadLandRow(*row.table);
            switch (land.type)
            {
                case 0:
                    level_.background = MakeBackground(land.image, land.x, land.y);
                    level_.backgroundSnow = MakeBackground(land.image + "_snow", land.x, land.y);
                    // Nothing is drawn for a missing one (the screen is
                    // cleared below it); said once per picture.
                    for (const auto& [back, name] : {std::pair{level_.background.get(), land.image},
                                                     std::pair{level_.backgroundSnow.get(), land.image + "_snow"}})
                        if (!back->GetTexture() && missing.insert(name.CStr()).second)
                            script.Log(TString::Format("no picture %s; the background stays black", name.CStr()));
                    break;
                case 1:
                    AddGroundElement(land.image, land.x, land.y, land.originX, land.originY);
                    break;
                case 2:
                    AddLandElement(land.image, land.x, land.y, land.originX, land.originY);
                    break;
                default:
                    break;
            }
        }

    if (auto slots = script.Table("Slot"))
        for (const TLuaRow& row : TLuaRows(*slots, "Slot"))
        {
            if (!row.table) continue;
            // Read as the reader takes them, but a wrong type in a placed
            // level is a typo worth one line each.
            for (const TString& fault : SlotRowTypeFaults(*row.table, row.index)) script.Log(fault);
            const TLevelLayout::SSlotRow values = ReadSlotRow(*row.table);
            SSlot* slot = AddSlot(values.x, values.y, level_.landMana, level_.landWorker);
            const int32_t slotIndex = static_cast<int32_t>(level_.slots.size()) - 1;
            slot->forSaleName = values.firstImage;
            slot->replacementName = values.secondImage;
            // A slot the level does not open must be bought first.
            slot->forSale = true;
            if (values.access)
            {
                slot->forSale = false;
                slot->free = true;
                slot->beingBought = false;
            }
            if (!level_.restoring && values.hasStall)
                BuildPrebuiltStall(slotIndex, values.stallKind, values.stallNumber, values.stallLevel, values.broken,
                                   values.enemy);
            if (SSlot* built = GetSlot(slotIndex)) built->SwitchPictures();
        }
    if (LevelScriptFailed(script)) return false;
    // Nothing can be built, so no task that asks for stalls is ever met.
    if (level_.slots.empty()) script.Log("no building slots; the level cannot be won");
    return true;
}

void TGameLogic::RaiseProvidedStall(int32_t stallId, int32_t upgrades)
{
    DoStallAction(stallId, kStateIdle, kStateBuilding, false);
    DoStallAction(stallId, kStateBuilding, kStateIdle, false);
    for (int32_t i = 0; i < upgrades; ++i)
    {
        DoStallAction(stallId, kStateIdle, kStateUpgrading, false);
        if (TLevelStall* stall = FindStall(stallId)) stall->AddUpgradeLevel();
        DoStallAction(stallId, kStateUpgrading, kStateIdle, false);
    }
    // A locked charm books nothing until it is bought, and buying books the
    // luck it was charged: the luck of the level it stands at.
    TLevelStall* stall = FindStall(stallId);
    if (stall != nullptr && !stall->active && stall->kind == kStallBonus && stall->description != nullptr &&
        !stall->description->lucky.empty())
        stall->coverageNeed = LevelValue(stall->description->lucky, stall->level);
}

void TGameLogic::BuildPrebuiltStall(int32_t slotIndex, int32_t kind, int32_t stallId, int32_t upgrades, bool broken,
                                    bool inactive)
{
    SSlot* slot = GetSlot(slotIndex);
    if (slot == nullptr) return;
    slot->forSale = false;
    slot->free = true;
    slot->beingBought = false;

    const std::vector<int32_t>* orders[3] = {&info_.attrOrder, &info_.tradeOrder, &info_.bonusOrder};
    int32_t index = -1;
    if (kind >= 0 && kind <= 2)
    {
        const std::vector<int32_t>& order = *orders[kind];
        const auto it = std::find(order.begin(), order.end(), stallId);
        if (it != order.end()) index = static_cast<int32_t>(it - order.begin());
    }
    // Nothing made (no such kind or description): the slot stays a plain
    // open one, and no step acts on another stall.
    if (!BuyStall(kind, index))
    {
        LogPrintf("level layout: no stall of kind %d and id %d for slot %d; the slot stays open", kind, stallId,
                  slotIndex);
        return;
    }
    slot->SetPictureAlpha(0.0f);
    AddGameObject(std::move(level_.dragged), slotIndex, false);
    const int32_t id = level_.stalls.back()->id;
    const SStallDesc* desc = level_.stalls.back()->description;
    if (inactive) level_.stalls.back()->SetActive(false, true);

    // A stall has no more upgrades than its description has levels.
    const int32_t most = std::max(0, (desc != nullptr ? desc->levelCount : 0) - 1);
    if (upgrades > most)
    {
        LogPrintf("level layout: %d upgrades asked of the stall on slot %d, which has %d; %d made", upgrades,
                  slotIndex, most, most);
        upgrades = most;
    }
    RaiseProvidedStall(id, upgrades);
    TLevelStall* stall = FindStall(id);
    if (stall == nullptr) return;
    if (!broken)
    {
        stall->state = kStateWorking;
        stall->Work(true);
    }
    else
    {
        stall->Break(true, false);
    }
}
