// What the HUD's panel buttons cost and whether the level can pay it: the
// needs of a build-list entry, of a stall's services and of a plot of land,
// the cost row a button shows for them, and its colours and hint.
#pragma once

#include <cstdint>
#include <vector>

#include "game/hud/HudButton.h"

class TGameLogic;
class TLevelStall;
class TLevelWalker;
struct SSlot;
struct SStallDesc;

namespace hudneeds
{

// What a cost is paid in; the value is also the Helper hint of a button
// whose need of it is not met.
enum TResource : int32_t
{
    kMoney = 0,
    kMana = 1,
    kWorkers = 2,
    // Coverage left (bonus stalls' lucky need).
    kLucky = 3,
    // Goods sold.
    kGoods = 4,
};

struct SNeed
{
    TResource what = kMoney;
    int32_t amount = 0;
};

// What the level has of each resource.
struct SHave
{
    int64_t amounts[5] = {};
    int64_t Of(TResource what) const { return amounts[what]; }
};

// The bonus type whose stalls lower upgrade prices.
constexpr int32_t kUpgradeDiscountType = 4;

SHave Have(TGameLogic& level);
const char* Icon(TResource what);
// The cost row: the resource's icon and the amount, one per need.
std::vector<HudButton::TCost> Costs(const std::vector<SNeed>& needs);
// Colours cost i by need i (a row shorter than the needs colours what it
// has); returns the hint of the first unmet need, or of the last one with
// lastWins; -1 when every need is met.
int32_t Check(HudButton& button, const std::vector<SNeed>& needs, const SHave& have, bool lastWins);
// Rewrites the amounts that differ; a row of another length is built anew.
void Reprice(HudButton& button, const std::vector<SNeed>& needs);
bool Met(const std::vector<SNeed>& needs, const SHave& have);
// The money a purchase takes besides the costs its row shows: the hint
// given when it is a need's, else kMoney when the money falls short of the
// amount, else -1.
int32_t MoneyHint(int32_t hint, int32_t money, const SHave& have);

// Building entry 0 of a list of that kind (0 attraction, 1 trade, 2 bonus).
std::vector<SNeed> BuildNeeds(const SStallDesc& desc, int32_t kind);
// The money the level takes for building it.
int32_t BuildMoney(const SStallDesc& desc, int32_t kind);
// The money the level takes when the stall enters the state (its repair or
// upgrade).
int32_t WorkMoney(TGameLogic& level, const TLevelStall& stall, int32_t state);
std::vector<SNeed> RepairNeeds(const SStallDesc& desc, int32_t level);
// Raising a stall of that kind from level to level + 1, the discount in
// percent.
std::vector<SNeed> UpgradeNeeds(const SStallDesc& desc, int32_t kind, int32_t level, int32_t discount);
std::vector<SNeed> CrashNeeds(const SStallDesc& desc, int32_t level);
std::vector<SNeed> LandNeeds(const SSlot& slot);
// A trade stall's goods room at its description's goods price.
int32_t DeliveryCost(const TLevelStall& stall);
// The buy panel's risky price: the most a risky purchase of a stall of that
// cost can come to (its price is drawn between half and one and a half
// times the cost, rounded down to the cost's step).
int32_t RiskyCost(int32_t cost);
// The courier bringing the stall its goods; null when none is under way.
const TLevelWalker* CourierUnderWay(TGameLogic& level, const TLevelStall& stall);
// A buyer found and his offer made: the sale panel's accept and reject.
bool BuyerWaiting(const TLevelStall& stall);
// Up for sale and looking for a buyer, whose offer is never 0 (the stall
// draws it from half its sale value up). The sale panel says so for as long
// as it lasts.
bool WaitsForBuyer(const TLevelStall& stall);
// elapsed / duration, 1 for a duration of 0 or less.
float Fraction(int64_t elapsed, int64_t duration);
// A running work's fraction for its button: never 0, which would turn the
// progress off and show the button as usable.
float Running(float fraction);

}  // namespace hudneeds
