// Customer: the choice of a stall or a wander, the visit through a service
// place, and leaving.
#include "game/level/Customer.h"

#include <vector>

#include "core/Clock.h"
#include "core/Log.h"
#include "game/app/MyAnimSprite.h"
#include "game/level/LevelContext.h"
#include "script/LuaTable.h"

namespace
{

// The %d takes the customer's type, so each customer type reads its own script file.
const char kCustomerScript[] = "scripts/game_logic/customers/customer_%d.lua";

// Copies each point's x and y into a grid cell, keeping their order; an empty list gives an empty
// path.
std::vector<TGridCell> ToCells(const std::vector<TPoint>& points)
{
    std::vector<TGridCell> cells;
    cells.reserve(points.size());
    for (const TPoint& p : points) cells.push_back({p.x, p.y});
    return cells;
}

}  // namespace

Customer::Customer(ILevelContext& level, int32_t type) : Human(level), type_(type) {}

// Load runs after the base sprites exist and before the walk animation is set, and Start comes
// last, so the customer is placed and given a target only once its script values are in.
void Customer::CreateSprites(int32_t walkerId, int32_t px, int32_t py)
{
    Human::CreateSprites(walkerId, px, py);
    Load();
    SetWalkAnim(direction_);
    Start();
}

void Customer::Load()
{
    // speed_ and baseSpeed_ both take the script's speed, so the current speed starts equal to its
    // base.
    ReadScript(TString::Format(kCustomerScript, type_), [this](const TLuaTable& main) {
        imagePattern_ = main.GetString("image_pattern");
        happyPattern_ = main.GetString("happy_pattern");
        speed_ = baseSpeed_ = main.GetInt("speed");
    });
}

void Customer::Start()
{
    // A customer always starts outside any stall, so the first ChooseTarget takes the kFree
    // branch.
    visitState_ = kFree;
    const std::vector<TPoint>& entries = level_.GetCustomerEntries();
    if (entries.empty())
    {
        LogPrintf("ERROR: customer %d has no entry to come in by; it is gone", id);
        done = true;
        return;
    }
    // Random() is cast to size_t before the modulo; with three entries, a draw of 7 picks
    // entries[1].
    const TPoint at = entries[static_cast<size_t>(Random()) % entries.size()];
    SetPositionInt(at.x, at.y);
    ChooseTarget();
}

bool Customer::WalkToExit()
{
    const std::vector<TPoint>& entries = level_.GetCustomerEntries();
    if (entries.empty())
    {
        LogPrintf("ERROR: customer %d has no entry to leave by; it is gone", id);
        done = true;
        return false;
    }
    // This is the same draw as in Start, so the exit may be a different entry from the one the
    // customer came in by.
    const TPoint at = entries[static_cast<size_t>(Random()) % entries.size()];
    WalkTo(at.x, at.y, false);
    return true;
}

bool Customer::ChooseStall()
{
    // Candidates are stall indices, not ids; the stall last chosen is left out so the same stall
    // is not picked twice running, unless a wander has reset lastStallId_ to -1.
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < level_.GetStallCount(); ++i)
    {
        const TLevelStall* stall = level_.GetStallAt(i);
        if (stall != nullptr && stall->id != lastStallId_ && stall->IsWorking()) candidates.push_back(i);
    }
    const TGridCell here = GetCell();
    // Draws without replacement: each rejected candidate is erased, so the loop makes at most as
    // many draws as there are candidates.
    while (!candidates.empty())
    {
        const size_t k = static_cast<size_t>(Random()) % candidates.size();
        TLevelStall* stall = level_.GetStallAt(candidates[k]);
        // A stall whose place cell is the cell the customer stands on is passed over, as is one
        // that FindFreePlace reports full with -1.
        const bool onOwnCell = stall != nullptr && stall->placeOffsetX == here.column &&
                               stall->placeOffsetY == here.row;
        if (stall != nullptr && !onOwnCell && stall->FindFreePlace() != -1)
        {
            // lastStallId_ lets OnArrive find this stall again on arrival and keeps it out of the
            // next choice.
            targetStallId_ = lastStallId_ = stall->id;
            WalkTo(stall->placeOffsetX, stall->placeOffsetY, true);
            return true;
        }
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return false;
}

void Customer::Wander()
{
    const TGridCell here = GetCell();
    // A cell counts as free when it is not the customer's own cell and the walk grid holds 0
    // there.
    auto isFree = [&](int32_t column, int32_t row) {
        return !(column == here.column && row == here.row) && grid_.GetCell(column, row) == 0;
    };
    bool found = false;
    int32_t column = 0;
    int32_t row = 0;
    for (int32_t i = 0; i < kWanderDraws && !found; ++i)
    {
        // Draws a pixel in 800 by 600 and divides by the cell size to get a cell; after
        // kWanderDraws misses, the scan below runs.
        column = (Random() % 800) / WalkGrid::kCellWidth;
        row = (Random() % 600) / WalkGrid::kCellHeight;
        found = isFree(column, row);
    }
    if (!found)
    {
        // Few free cells: look through the whole grid from a drawn cell.
        const int32_t count = WalkGrid::kColumns * WalkGrid::kRows;
        // Stepping from a random start in cell order and wrapping with the modulo visits every
        // cell once; with 10 columns, cell 23 is column 3, row 2.
        const int32_t start = Random() % count;
        for (int32_t i = 0; i < count && !found; ++i)
        {
            const int32_t cell = (start + i) % count;
            column = cell % WalkGrid::kColumns;
            row = cell / WalkGrid::kColumns;
            found = isFree(column, row);
        }
    }
    // A wander clears both ids, so the next stall choice may include the stall just visited.
    targetStallId_ = -1;
    lastStallId_ = -1;
    if (!found)
    {
        // Nowhere to wander to: the customer goes home.
        exiting_ = true;
        WalkToExit();
        return;
    }
    WalkTo(column, row, true);
}

void Customer::WalkPlacePath(bool in)
{
    // A stall that is gone from the level gives an empty path, so the customer arrives at once.
    TLevelStall* stall = level_.FindStall(targetStallId_);
    const std::vector<TPoint> path =
        stall == nullptr ? std::vector<TPoint>() : in ? stall->GetPlacePathIn(place_) : stall->GetPlacePathOut(place_);
    if (!path.empty())
        SetPath(ToCells(path));
    else
        OnArrive();
}

void Customer::ChooseTarget()
{
    if (done) return;
    switch (visitState_)
    {
    case kFree:
        if (leaving_)
        {
            exiting_ = true;
            lastStallId_ = -1;
            WalkToExit();
            return;
        }
        // Six times in ten the customer looks for a stall first.
        if (Random() % 10 > 3 && ChooseStall()) return;
        Wander();
        return;
    case kGoingIn:
        // The place is taken before the walk in begins; it is freed only in OnArrive's kGoingOut
        // branch.
        if (TLevelStall* stall = level_.FindStall(targetStallId_)) stall->OccupyPlace(id, place_);
        WalkPlacePath(true);
        return;
    case kGoingOut: WalkPlacePath(false); return;
    default: return;
    }
}

void Customer::OnArrive()
{
    if (done) return;
    switch (visitState_)
    {
    case kFree:
    {
        // In kFree an exiting customer has reached its exit entry, so this arrival ends it.
        if (exiting_)
        {
            done = true;
            return;
        }
        // The stall is checked again on arrival; if it stopped working or filled up meanwhile,
        // place is -1 and the customer, still kFree, chooses a new target. After a wander,
        // lastStallId_ is -1 and the same happens.
        TLevelStall* stall = lastStallId_ != -1 ? level_.FindStall(lastStallId_) : nullptr;
        const int32_t place = stall != nullptr && stall->IsWorking() ? stall->FindFreePlace() : -1;
        if (place != -1)
        {
            place_ = place;
            // The customer stays hidden for the whole visit and is shown again when the place is
            // freed.
            visible = false;
            targetStallId_ = lastStallId_;
            visitState_ = kGoingIn;
        }
        ChooseTarget();
        return;
    }
    case kGoingIn:
        // Reaching the end of the inward path ends the visit; the outward path of the same place
        // follows.
        visitState_ = kGoingOut;
        ChooseTarget();
        return;
    case kGoingOut:
        // Frees the same place taken on the way in; if the stall is gone, the customer still
        // returns to kFree.
        if (TLevelStall* stall = level_.FindStall(targetStallId_)) stall->FreePlace(id, place_);
        visitState_ = kFree;
        visible = true;
        ChooseTarget();
        return;
    default: return;
    }
}

void Customer::OnPathFailed()
{
    // A customer whose path fails is removed rather than sent somewhere else.
    walking_ = false;
    done = true;
}

void Customer::BeHappy()
{
    // Stops walking and restarts the animation clock from zero before the happy pattern is loaded.
    walking_ = false;
    walkClock.Stop();
    animClock.Reset();
    animClock.Start();
    if (mainSprite_) mainSprite_->Load(happyPattern_, true);
}
