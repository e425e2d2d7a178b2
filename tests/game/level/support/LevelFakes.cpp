/*
 * Makes the fake objects the level asks its factory for, and keeps a raw pointer to each in the
 * factory's lists so a test can reach objects the level owns. FakeHud logs pointer, tab and info
 * calls as text and claims only points at or below hudTop. FakeHelper records each level begun and
 * its restoring flag.
 */
#include "game/level/support/LevelFakes.h"

#include "game/level/GameLogic.h"

std::unique_ptr<TLevelStall> FakeFactory::MakeStall(ILevelContext& level, int32_t kind, const SStallDesc& desc)
{
    (void)level;
    auto stall = std::make_unique<FakeStall>(-1, kind);
    stall->state = kStateIdle;
    stall->rightSide = desc.rightSide;
    // FakeStall's destructor bumps stallDeaths, so a test can tell when the level deleted a stall
    // whose pointer it still holds.
    stall->deaths = &stallDeaths;
    // Trade stalls start full: with tradeStock 5, goods and goodsLimit are 5, so GetGoodsRoom
    // reports 0.
    if (kind == kStallTrade) stall->goods = stall->goodsLimit = tradeStock;
    stalls.push_back(stall.get());
    return stall;
}

std::unique_ptr<TLevelWalker> FakeFactory::MakeWalker(ILevelContext& level, int32_t kind, int32_t type,
                                                      int32_t targetStallId)
{
    (void)level;
    auto walker = std::make_unique<FakeWalker>(kind, type, targetStallId);
    walkers.push_back(walker.get());
    return walker;
}

std::unique_ptr<TLevelManaDrop> FakeFactory::MakeManaDrop(ILevelContext& level)
{
    (void)level;
    auto drop = std::make_unique<FakeManaDrop>();
    drops.push_back(drop.get());
    return drop;
}

std::unique_ptr<TLevelLightning> FakeFactory::MakeLightning(ILevelContext& level)
{
    (void)level;
    auto made = std::make_unique<FakeLightning>();
    // Holds only the most recent lightning made.
    lightning = made.get();
    return made;
}

std::unique_ptr<TLevelWorkerFigure> FakeFactory::MakeWorkerFigure(ILevelContext& level, int32_t x, int32_t y,
                                                                   int32_t workers, TClock& clock)
{
    (void)level, (void)x, (void)y, (void)clock;
    auto figure = std::make_unique<FakeWorkerFigure>();
    figures.push_back(figure.get());
    figureWorkers.push_back(workers);
    return figure;
}

bool FakeHud::OnMouseDown(int32_t x, int32_t y)
{
    calls.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    // True means the HUD takes the event: with hudTop 500, y 520 is taken and y 480 is not.
    return y >= hudTop;
}

bool FakeHud::OnMouseMove(int32_t x, int32_t y)
{
    calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    return y >= hudTop;
}

void FakeHud::SelectTab(int32_t t, bool force)
{
    calls.push_back("tab " + std::to_string(t) + (force ? " force" : " -"));
    tab = t;
}

void FakeHud::ShowStallInfo(int32_t stallId, int32_t, int32_t)
{
    calls.push_back("info " + std::to_string(stallId));
    shownStall = stallId;
}

void FakeHelper::BeginLevel(TGameLogic& level, int32_t levelNumber)
{
    begun.push_back(levelNumber);
    // The flag as the level holds it when it begins.
    begunRestoring.push_back(level.IsRestoring());
}
