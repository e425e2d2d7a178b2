// TradeStall: goods, income and the trade stall's costs.
#include "game/level/TradeStall.h"

#include <algorithm>

#include "game/app/MyAnimSprite.h"
#include "game/app/MySprite.h"
#include "game/level/Economic.h"
#include "game/level/LevelContext.h"
#include "game/level/LevelRecords.h"

namespace
{

// The picture ShowOutOfGoods lays over an emptied stall.
constexpr const char* kNoGoodsImage = "game_logic_common:images/game_logic/stalls/no_goods";

}  // namespace

// trade_ keeps a reference to desc, which must outlive the stall. The qualified Reset call leaves
// stock, capacity and goods state at 0 until CreateSprites fills them.
TradeStall::TradeStall(ILevelContext& level, const STradeStallDesc& desc) : GameObject(level, desc), trade_(desc)
{
    tradeType_ = desc.tradeType;
    TradeStall::Reset();
}

TradeStall::~TradeStall()
{
    incomeCallback = nullptr;
}

void TradeStall::Reset()
{
    GameObject::Reset();
    capacity_ = 0;
    stock_ = 0;
    goodsState_ = 0;
}

int32_t TradeStall::Profit() const
{
    // Reads the entry for the current upgrade level from a per-level list of the description.
    return At(trade_.profit, level, "Money.profit");
}

int32_t TradeStall::Limit() const
{
    return At(trade_.goodLimit, level, "Good.limit");
}

void TradeStall::CreateSprites(int32_t stallId, int32_t px, int32_t py)
{
    GameObject::CreateSprites(stallId, px, py);
    CreateDescSprites();
    // A new stall starts full: capacity and stock are both Good.store of level 0.
    capacity_ = stock_ = At(trade_.goodStore, 0, "Good.store");
}

void TradeStall::SetPosition(int32_t px, int32_t py)
{
    GameObject::SetPosition(px, py);
    PlaceLayers();
}

void TradeStall::BuildServicePlaces()
{
    BuildPlaces(tradeType_ != 0);
}

bool TradeStall::IsServiceable(int32_t need) const
{
    // An empty stall is never serviceable or working, whatever the base reports.
    return GameObject::IsServiceable(need) && stock_ != 0;
}

bool TradeStall::IsWorking() const
{
    return GameObject::IsWorking() && stock_ != 0;
}

void TradeStall::UpdatePrice(bool randomise)
{
    price = DescPrice(randomise);
}

void TradeStall::AddUpgradeLevel()
{
    GameObject::AddUpgradeLevel();
    // Adding an upgrade level refills the stall: stock jumps to the new level's full store.
    capacity_ = stock_ = At(trade_.goodStore, level, "Good.store");
}

void TradeStall::RemoveUpgradeLevel()
{
    // Nothing is removed at level 0. Otherwise the stock is cut to the lower capacity without a
    // refill; 12 against a store of 10 becomes 10.
    if (level <= 0) return;
    GameObject::RemoveUpgradeLevel();
    capacity_ = At(trade_.goodStore, level, "Good.store");
    stock_ = std::min(stock_, capacity_);
}

void TradeStall::PlayAnims()
{
    for (SLayer& layer : layers_)
        if (layer.layerKind == TMySpritePattern::kAnimated)
            static_cast<TMyAnimSprite*>(layer.sprite.get())->Play("DoAnim");
}

void TradeStall::Work(bool enter)
{
    if (enter)
    {
        PlayAnims();
        EnterWork();
        // Repaired out of goods: it stands still, waiting for its goods,
        // as it stood when they ran out.
        if (stock_ == 0 && active) ShowOutOfGoods();
    }
    // Out of goods the stall neither breaks nor runs its lock cycle.
    if (stock_ != 0) WorkStep();
}

void TradeStall::Upgrade(bool enter)
{
    GameObject::Upgrade(enter);
    // Entering an upgrade raises only the capacity; the stock stays as it was.
    if (enter) capacity_ = At(trade_.goodStore, level, "Good.store");
}

void TradeStall::PlayEffect(int32_t effectKind)
{
    // Kinds 1 and 2 load the trade goods effect before the base plays it. SellGoods plays 2 when
    // the stall empties.
    if ((effectKind == 1 || effectKind == 2) && effect_) effect_->Load("effect:images/game_logic/effect/good/trade", true);
    GameObject::PlayEffect(effectKind);
}

int32_t TradeStall::GetCost(int32_t costKind, int32_t type, int32_t atLevel) const
{
    return DescCost(costKind, type, atLevel);
}

bool TradeStall::IsKindLevel(int32_t stallKind, int32_t descId, int32_t minLevel) const
{
    return stock_ != 0 && GameObject::IsKindLevel(stallKind, descId, minLevel);
}

bool TradeStall::IsKind(int32_t stallKind, int32_t descId) const
{
    return stock_ != 0 && GameObject::IsKind(stallKind, descId);
}

void TradeStall::UpdateRefund()
{
    refund = ManaRefund();
}

int32_t TradeStall::SellGoods(int32_t amount)
{
    // With stock 5, selling 2 leaves 3 and returns 2. Selling 7 drops the stock to -2, so -2 is
    // returned and the stock is set to 0.
    const bool hadGoods = stock_ > 0;
    stock_ -= amount;
    infoChanged = true;
    if (stock_ > 0) return amount;

    // Said once, as the stall runs out (a stall emptied again, by a
    // monster say, has said it); with its courier already walking there is
    // nothing to send for.
    if (hadGoods && courierId >= 0)
        level_.ShowMessage(kMessageGoodsOutComing);
    else if (hadGoods)
        level_.ShowHint(0);
    const int32_t left = stock_;
    stock_ = 0;
    // The income is removed at the current level's profit; AddGoods hands incomeCallback the same
    // figure when goods return.
    level_.GetEconomic().RemoveIncomeSource(Profit(), id);
    ShowOutOfGoods();
    PlayEffect(2);
    Sound("game_logic_audio:audio/sound/game_logic/game_object/go_good_non");
    if (selected)
    {
        level_.SelectTab(kTabServices, true);
        level_.RefreshButtonInfo();
    }
    return left;
}

void TradeStall::ShowOutOfGoods()
{
    clock.Stop();
    goodsState_ = 2;
    // Out of goods the stall keeps its colours, still and under its own
    // picture: a broken stall is the grey, cracked one.
    SetLayersVisible(true);
    PlayLayerAnims(false);
    OverlayImage(kNoGoodsImage, 1.0f);
    goodsOut_ = true;
    infoChanged = true;
}

void TradeStall::AddGoods(int32_t amount)
{
    bool refresh = false;
    // Only a delivery of at least 1 to an empty stall restores its income and restarts its clock.
    if (stock_ == 0 && amount >= 1)
    {
        if (incomeCallback) incomeCallback(Profit(), id);
        clock.Start();
        PlayAnims();
        refresh = true;
    }
    // Tested on the old stock, so only a stall at or below the limit refreshes. With limit 4,
    // stock 3 plus 5 gives 8 and state 0, while stock 6 plus 2 gives 8 with no refresh.
    if (stock_ > 0) refresh = refresh || Limit() >= stock_;
    stock_ = std::min(stock_ + amount, capacity_);
    if (refresh)
    {
        goodsState_ = Limit() >= stock_ ? 1 : 0;
        clock.Start();
        StopEffect();
        SetLayersVisible(true);
        PlayLayerAnims(true);
        if (overlay_) overlay_->SetAlpha(0.0f);
        infoChanged = true;
        goodsOut_ = false;
    }
    if (selected)
    {
        level_.SelectTab(kTabServices, true);
        level_.RefreshButtonInfo();
    }
}
