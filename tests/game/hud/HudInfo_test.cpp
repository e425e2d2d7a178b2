// The HUD's bubbles: the arrow at its point and the bubble on the screen, the delay not
// restarted by the same button and cancelled by a clear, the shops' lines,
// a button's bubble held back under the helper's panel, none carried into
// the next level nor drawn once the level is won, the services' lines,
// stall info by kind and state, a stall gone while its window is open, the
// middle window over slots and a monster's name going with the monster, the
// little window's items and bubble classes.
#include <gtest/gtest.h>

#include <string>

#include "game/app/MySprite.h"
#include "game/hud/support/HudTaskScene.h"
#include "game/level/Economic.h"
#include "game/level/LevelRecords.h"
#include "game/level/support/FakeLevel.h"
#include "graphics/TextGraphic.h"

namespace
{

class HudInfoTest : public HudFixture
{
protected:
    HudInfoTest()
    {
        hudtasks::PutPictures(*this);
        PutLayout(hudtasks::Layout());
        PutStrings(hudtasks::Strings());
        loaded_ = LoadPictures();
    }
    void SetUp() override { ASSERT_TRUE(loaded_); }

    // Lines 1 to 7, then the title, joined with "|".
    static std::string Lines(const HudInfoWindow& w)
    {
        std::string out;
        for (int32_t n = 1; n <= HudInfoWindow::kLineCount; ++n) out += std::string(w.GetLine(n).CStr()) + "|";
        return out + w.GetTitle().CStr();
    }
    template <typename Desc>
    Desc& AddDesc(const char* name)
    {
        auto d = std::make_unique<Desc>();
        Desc& ref = *d;
        d->name = name;
        d->money.build = {500, 1500, 2500};
        d->levelCount = 3;
        level_->AddDescription(std::move(d));
        return ref;
    }
    FakeStall& AddStall(int32_t kind, const SStallDesc& desc, int32_t state, int32_t upgrade = 0)
    {
        auto s = std::make_unique<FakeStall>(nextId_++, kind, 300, 300);
        FakeStall& ref = *s;
        s->description = &desc;
        s->descriptionId = 0;
        s->CreateSprites(s->id, 300, 300);
        s->state = state;
        s->level = upgrade;
        level_->AddGameObject(std::move(s), -1, false);
        return ref;
    }

    bool loaded_ = false;
    int32_t nextId_ = 1;
};

// The arrow's tip stays at the point the bubble names, wherever it is: the
// bubble slides along (the arrow under its edge, clear of its round
// corners) to stay on the screen, and goes under the point, its arrow turned
// up, when there is no room above. A bubble kept off the screen's left edge
// once left its arrow 70 pixels from the point.
TEST_F(HudInfoTest, TheArrowEndsAtThePointAndTheBubbleStaysOnTheScreen)
{
    HUD& hud = Start(1);
    HudInfoWindow& w = hud.GetButtonInfo();
    // Bubble 220 x 120, arrow 20 x 14; no x offsets; the bubble 70 over the
    // point, the arrow 10 over it (its tip 3 over it).
    struct Case
    {
        int32_t x;
        int32_t y;
        float bubbleX;
        float bubbleY;
        float arrowX;
        float arrowY;
        bool below;
    };
    const Case cases[] = {
        {400, 300, 400.0f, 230.0f, 400.0f, 290.0f, false},  // in the open
        {100, 300, 110.0f, 230.0f, 100.0f, 290.0f, false},  // the bubble's left edge on the screen's
        {20, 300, 110.0f, 230.0f, 20.0f, 290.0f, false},    // the arrow at the bubble's edge
        {4, 300, 110.0f, 230.0f, 18.0f, 290.0f, false},     // no nearer the edge than the corner lets it
        {790, 300, 690.0f, 230.0f, 782.0f, 290.0f, false},  // and on the right
        {400, 60, 400.0f, 130.0f, 400.0f, 70.0f, true},     // no room above: under the point
        {400, 590, 400.0f, 520.0f, 400.0f, 580.0f, false},  // near the bottom: over it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        w.SetPosition(c.x, c.y);
        EXPECT_FLOAT_EQ(w.bubble->GetPosition().x, c.bubbleX);
        EXPECT_FLOAT_EQ(w.bubble->GetPosition().y, c.bubbleY);
        EXPECT_FLOAT_EQ(w.arrow->GetPosition().x, c.arrowX);
        EXPECT_FLOAT_EQ(w.arrow->GetPosition().y, c.arrowY);
        EXPECT_EQ(w.arrow->GetFlipY(), c.below) << "the arrow turned up under a bubble below";
        // The lines go with the bubble.
        EXPECT_EQ(w.lineRects[0].left, static_cast<int32_t>(c.bubbleX) - 100);
        EXPECT_EQ(w.lineRects[0].top, static_cast<int32_t>(c.bubbleY) - 50);
    }
    EXPECT_EQ(w.titleRect.right - w.titleRect.left, 200) << "the title in line 2's place, its own size";
    // The stall window adds its kind offsets.
    hud.GetStallInfo().SetPosition(400, 300);
    EXPECT_FLOAT_EQ(hud.GetStallInfo().bubble->GetPosition().y, 300.0f - 40.0f - 70.0f);
}

TEST_F(HudInfoTest, TheShopsInfoAndItsDelay)
{
    HUD& hud = Start(1);
    level_->GetEconomic().SetMoney(1500);
    hud.Update();
    HudInfoWindow& w = hud.GetButtonInfo();
    hud.OnMouseMove(360, 560);
    ASSERT_TRUE(w.pending);
    EXPECT_EQ(Lines(w), "i_mana|i_count|250|i_price|2,000|||");
    EXPECT_EQ(w.GetLineColour(5).x, w.colors[4].x) << "more than the money: the short colour";
    Advance(500);
    hud.OnMouseMove(361, 561);
    Advance(300);
    hud.Update();
    EXPECT_TRUE(w.shown) << "hovered again, the delay ran on";
    // The price follows the money every frame.
    level_->GetEconomic().SetMoney(5000);
    hud.Update();
    EXPECT_EQ(w.GetLineColour(5).x, w.colors[3].x);
    hud.SelectTab(kTabWorkers, false);
    hud.OnMouseMove(355, 560);
    EXPECT_EQ(Lines(w), "i_worker|i_count|1|i_price|500|||");
    hud.OnMouseMove(400, 300);
    EXPECT_FALSE(w.IsShown());
}

// The helper's panel stands over the tray, with a tutorial step's text or
// with a hint or message outside a tutorial: the hovered button's bubble is
// kept, but not drawn over the panel's text until the panel goes.
TEST_F(HudInfoTest, AButtonsBubbleIsNotDrawnOverTheHelpersPanel)
{
    struct Case
    {
        const char* what;
        bool tutorial;
        bool panel;
    };
    for (const Case& c : {Case{"nothing from the helper", false, false}, Case{"a tutorial step shown", true, true},
                          Case{"a message shown", false, true}})
    {
        SCOPED_TRACE(c.what);
        HUD& hud = Start(1);
        helper_.tutorial = c.tutorial;
        helper_.panel = c.panel;
        hud.OnMouseMove(360, 560);
        Advance(1000);
        hud.Update();
        HudInfoWindow& w = hud.GetButtonInfo();
        ASSERT_TRUE(w.IsShown());
        const TFloatPoint at = w.bubble->GetPosition();
        // Inside the bubble's edge, clear of its texts.
        const int x = static_cast<int>(at.x) - 100;
        const int y = static_cast<int>(at.y) - 55;
        ASSERT_TRUE(display_->DrawFrame([&] { hud.Draw(); }));
        ReadFrame();
        EXPECT_EQ(RgbNear(display_->Pixel(x, y), 0xF0E0C0, 8), !c.panel) << std::hex << display_->Pixel(x, y);
        // The panel gone, the bubble shows again.
        helper_.tutorial = helper_.panel = false;
        ASSERT_TRUE(display_->DrawFrame([&] { hud.Draw(); }));
        EXPECT_TRUE(RgbNear(display_->Frame()[static_cast<size_t>(y * 800 + x)], 0xF0E0C0, 8));
    }
}

// The pointer's last place over one level says nothing of the next: the
// next level opens its mana shop with no bubble over its buttons until the
// pointer moves there.
TEST_F(HudInfoTest, ABubbleOfOneLevelDoesNotOpenInTheNext)
{
    HUD& first = Start(1);
    level_->OnMouseMove(360, 560);
    ASSERT_TRUE(first.GetButtonInfo().pending) << "over the mana shop's first button";
    level_->BeginLevel(2, 0);
    HUD& next = *hud_;
    ASSERT_EQ(next.GetCurrentTab(), kTabMana);
    Advance(1000);
    next.Update();
    EXPECT_FALSE(next.GetButtonInfo().IsShown());
    level_->OnMouseMove(361, 560);
    EXPECT_TRUE(next.GetButtonInfo().pending) << "the pointer back over the button";
}

// Once the level is won no bubble is drawn: the result card comes over the
// level while it is still drawn beneath, and a bubble left up showed through.
TEST_F(HudInfoTest, NoBubbleIsDrawnOnceTheLevelIsWon)
{
    HUD& hud = Start(1);
    auto& bakery = AddDesc<STradeStallDesc>("Bakery");
    FakeStall& s = AddStall(kStallTrade, bakery, kStateWorking);
    s.goods = 1;
    s.SetPosition(600, 300);
    hud.ShowStallInfo(s.id, 600, 300);
    hud.OnMouseMove(360, 560);
    Advance(1000);
    hud.Update();
    HudInfoWindow& button = hud.GetButtonInfo();
    HudInfoWindow& stall = hud.GetStallInfo();
    ASSERT_TRUE(button.shown);
    ASSERT_TRUE(stall.shown);
    // Inside each bubble's edge, clear of its texts.
    auto inside = [](const HudInfoWindow& w) {
        const TFloatPoint at = w.bubble->GetPosition();
        return TPoint(static_cast<int>(at.x) - 100, static_cast<int>(at.y) - 55);
    };
    const TPoint points[] = {inside(button), inside(stall)};
    auto bubbleAt = [&](const TPoint& p) {
        const std::vector<uint32_t> frame = display_->Frame();
        return RgbNear(frame[static_cast<size_t>(p.y * 800 + p.x)], 0xF0E0C0, 8);
    };
    // One bubble shows at a time: the button's, then, that one down, the
    // stall's.
    ASSERT_TRUE(display_->DrawFrame([&] { hud.Draw(); }));
    ASSERT_TRUE(bubbleAt(points[0]));
    button.shown = false;
    ASSERT_TRUE(display_->DrawFrame([&] { hud.Draw(); }));
    ASSERT_TRUE(bubbleAt(points[1]));
    button.shown = true;
    level_->GetGameInfo().gofTime = 500;
    level_->FinishLevel(true);
    for (const char* when : {"the win sequence", "the win reported"})
    {
        SCOPED_TRACE(when);
        hud.OnMouseMove(361, 560);
        hud.Update();
        ASSERT_TRUE(display_->DrawFrame([&] { hud.Draw(); }));
        for (const TPoint& p : points) EXPECT_FALSE(bubbleAt(p)) << p.x << "," << p.y;
        Advance(1000);
        level_->FinishLevel(true);
    }
}

// Nor is the helper's panel: a hint or message coming as the level is won
// faded in over the result card.
TEST_F(HudInfoTest, TheHelpersPanelIsNotDrawnOnceTheLevelIsWon)
{
    HUD& hud = Start(1);
    helper_.panel = true;
    hud.Draw();
    ASSERT_EQ(helper_.hudDraws, 1) << "drawn while the level runs";
    level_->GetGameInfo().gofTime = 500;
    level_->FinishLevel(true);
    for (const char* when : {"the win sequence", "the win reported"})
    {
        SCOPED_TRACE(when);
        hud.Update();
        hud.Draw();
        EXPECT_EQ(helper_.hudDraws, 1);
        Advance(1000);
        level_->FinishLevel(true);
    }
}

// A monster's name bubble goes with the monster: killed (its death plays
// on where it stood), gone through its portal (hidden while it is away), or
// taken off the level.
TEST_F(HudInfoTest, AMonstersNameBubbleGoesWithTheMonster)
{
    struct Case
    {
        const char* what;
        void (*go)(FakeWalker& monster);
    };
    for (const Case& c : {Case{"killed", [](FakeWalker& m) { m.dying = true; }},
                          Case{"gone through its portal", [](FakeWalker& m) { m.visible = false; }},
                          Case{"taken off the level", [](FakeWalker& m) { m.done = true; }}})
    {
        SCOPED_TRACE(c.what);
        HUD& hud = Start(1);
        SpawnEvent e;
        e.entryIndex = 0;
        level_->SpawnMonster(e);
        ASSERT_EQ(level_->GetMonsterCount(), 1);
        auto& monster = static_cast<FakeWalker&>(*level_->GetMonsterAt(0));
        monster.visible = true;
        monster.position = TFloatPoint(400.0f, 300.0f);
        hud.ShowMonsterInfo(monster.id, 400, 300);
        Advance(1000);
        hud.Update();
        HudMiddleInfoWindow& m = hud.GetMiddleInfo();
        ASSERT_TRUE(m.shown);
        const TFloatPoint at = m.frame->GetPosition();
        const int32_t id = monster.id;
        c.go(monster);
        level_->Update();
        hud.Update();
        EXPECT_FALSE(m.IsShownFor(1, id));
        ASSERT_TRUE(display_->DrawFrame([&] { hud.Draw(); }));
        const size_t centre = static_cast<size_t>(static_cast<int>(at.y) * 800 + static_cast<int>(at.x));
        EXPECT_FALSE(RgbNear(display_->Frame()[centre], 0xF0E0C0, 8)) << "the bubble still drawn";
    }
}

TEST_F(HudInfoTest, TheServicesInfoOfTheSelectedStall)
{
    HUD& hud = Start(1);
    auto& bakery = AddDesc<STradeStallDesc>("Bakery");
    bakery.profit = {10, 20, 30};
    bakery.goodStore = {5, 8, 12};
    bakery.goodCost = {30, 40, 50};
    FakeStall& stall = AddStall(kStallTrade, bakery, kStateWorking, 0);
    stall.goods = 3;
    stall.goodsLimit = 5;
    level_->SelectGameObject(0);
    ASSERT_EQ(hud.GetCurrentTab(), 5);
    HudInfoWindow& w = hud.GetButtonInfo();
    struct Case
    {
        int32_t id;
        int32_t level;
        int32_t goods;
        const char* lines;
    };
    for (const Case& c : {
             Case{0, 0, 3, "i_repair|||||||i_repair_disc"},
             Case{2, 0, 3, "i_crash|||||||i_crash_disc"},
             Case{3, 0, 3, "i_sell|||||||i_sell_disc"},
             Case{1, 0, 3, "i_upgrade|i_profit|20|i_price|1,500|i_store|8|"},
             Case{1, 2, 3, "i_upgrade|||||||i_upgrade_max"},
             // The cart's coins: the two goods wanted at 30 each.
             Case{4, 0, 3, "i_good|i_store|3|i_good_need|2|i_price|60|"},
             Case{4, 0, 5, "i_good|||||||i_good_max"},
         })
    {
        stall.level = c.level;
        stall.goods = c.goods;
        w.shownId = c.id;
        hud.RefreshButtonInfo();
        EXPECT_EQ(Lines(w), c.lines) << c.id;
    }
    // Nothing selected: the window is emptied and nothing read.
    level_->ClearSelectedStall();
    hud.SelectTab(kTabServices, true);
    w.shownId = 1;
    hud.RefreshButtonInfo();
    EXPECT_EQ(Lines(w), "|||||||");
}

TEST_F(HudInfoTest, StallInfoByKindAndState)
{
    HUD& hud = Start(3);
    auto& carousel = AddDesc<SAttrStallDesc>("Carousel");
    carousel.profit = {1200, 2400};
    carousel.customerCount = {4, 6};
    auto& bakery = AddDesc<STradeStallDesc>("Bakery");
    bakery.profit = {10};
    auto& well = AddDesc<SBonusStallDesc>("Well");
    well.bonusName = {"Luck"};
    well.bonusValueName = {"for all"};
    well.lucky = {3400};
    // A charm that needs no luck is never short of it.
    auto& booth = AddDesc<SBonusStallDesc>("Booth");
    struct Case
    {
        int32_t kind;
        const SStallDesc* desc;
        int32_t state;
        int32_t goods;
        int32_t levelNumber;
        const char* lines;
    };
    for (const Case& c : {
             Case{kStallTrade, &bakery, kStateWorking, 0, 1, "Bakery|||||||i_no_good"},
             Case{kStallTrade, &bakery, kStateWorking, 2, 1, "Bakery|i_profit|10|i_price|500|i_store|2|"},
             Case{kStallTrade, &bakery, kStateBroken, 2, 1, "Bakery|||||||i_broken"},
             Case{kStallAttraction, &carousel, kStateWorking, 0, 1, "Carousel|i_profit|1,200|i_price|500|||"},
             Case{kStallAttraction, &carousel, kStateBroken, 0, 1, "Carousel|||||||i_broken"},
             Case{kStallBonus, &well, kStateWorking, 0, 1, "Well|Luck||for all||i_price|3,400|"},
             // Short of luck, what it needs and what the Rides give, each on
             // a row of its own (this fixture has no string table: the labels
             // read "#####"); the title is drawn where the rows stand.
             Case{kStallBonus, &well, kStateBroken, 0, 1, "Well|i_no_lucky||#####|3,400|#####|0|"},
             Case{kStallBonus, &booth, kStateBroken, 0, 1, "Booth|||||||i_broken"},
         })
    {
        FakeStall& s = AddStall(c.kind, *c.desc, c.state);
        s.goods = c.goods;
        s.goodsLimit = 5;
        // A charm that needs luck was charged its level's when it came.
        if (c.kind == kStallBonus && !c.desc->lucky.empty()) s.coverageNeed = c.desc->lucky.front();
        s.infoChanged = true;
        hud.ShowStallInfo(s.id, 300, 300);
        const HudInfoWindow& w = hud.GetStallInfo();
        EXPECT_EQ(Lines(w), c.lines) << c.desc->name.CStr() << " " << c.state;
        // A title is drawn over the rows' place: never both.
        bool rows = false;
        for (int32_t n = 2; n <= HudInfoWindow::kLineCount; ++n) rows = rows || !w.GetLine(n).IsEmpty();
        EXPECT_FALSE(rows && !w.GetTitle().IsEmpty()) << c.desc->name.CStr() << " " << c.state;
        EXPECT_EQ(hud.GetShownStallId(), s.id);
        EXPECT_FALSE(s.infoChanged);
    }
    // The luck row shows from its level on (zl_level 99 here): not yet.
    EXPECT_EQ(hud.GetLayout().zlLevel, 99);
}

TEST_F(HudInfoTest, AStallGoneWhileItsWindowIsOpenClosesIt)
{
    HUD& hud = Start(1);
    auto& bakery = AddDesc<STradeStallDesc>("Bakery");
    FakeStall& s = AddStall(kStallTrade, bakery, kStateWorking);
    s.goods = 1;
    const int32_t id = s.id;
    HudInfoWindow& w = hud.GetStallInfo();
    hud.ShowStallInfo(id, 300, 300);
    EXPECT_TRUE(w.pending);
    // Cleared while pending: it never shows.
    hud.ClearStallInfo();
    Advance(1000);
    hud.Update();
    EXPECT_FALSE(w.IsShown());
    hud.ShowStallInfo(id, 300, 300);
    Advance(1000);
    hud.Update();
    ASSERT_TRUE(w.shown);
    // A change of the stall refills the window the next frame.
    s.goods = 4;
    s.infoChanged = true;
    hud.Update();
    EXPECT_EQ(std::string(w.GetLine(7).CStr()), "4");
    // The stall goes: the next draw finds it gone and draws nothing of it.
    level_->DeleteGameObject(id);
    hud.Draw();
    EXPECT_FALSE(w.IsShown());
    EXPECT_EQ(hud.GetShownStallId(), -1);
    hud.Update();
    // A stall being pulled down closes it too.
    FakeStall& t = AddStall(kStallTrade, bakery, kStateWorking);
    t.goods = 1;
    hud.ShowStallInfo(t.id, 300, 300);
    t.destroyed = true;
    hud.Update();
    EXPECT_FALSE(w.IsShown());
    // The level's hover over a stall on the map shows its window, and the
    // same move clears only the buttons' window.
    FakeStall& u = AddStall(kStallTrade, bakery, kStateWorking);
    u.goods = 2;
    u.SetPosition(600, 200);
    hud.OnMouseMove(360, 560);
    ASSERT_TRUE(hud.GetButtonInfo().pending);
    level_->OnMouseMove(u.x, u.y);
    EXPECT_FALSE(hud.GetButtonInfo().IsShown());
    EXPECT_EQ(hud.GetShownStallId(), u.id);
    Advance(1000);
    hud.Update();
    EXPECT_TRUE(w.shown);
    level_->OnMouseMove(700, 100);
    EXPECT_FALSE(w.IsShown()) << "off the stall";
    // An id the level does not have shows nothing.
    hud.ShowStallInfo(9999, 300, 300);
    EXPECT_FALSE(w.IsShown());
}

TEST_F(HudInfoTest, TheMiddleWindowOverSlots)
{
    HUD& hud = Start(1);
    SSlot* freeSlot = level_->AddSlot(100, 200, 0, 0);
    freeSlot->free = true;
    level_->AddSlot(500, 200, 0, 0)->forSale = true;
    HudMiddleInfoWindow& m = hud.GetMiddleInfo();
    hud.ShowSlotInfo(0, 20, 200);
    EXPECT_TRUE(hud.IsMiddleInfoShownFor(0, 0));
    EXPECT_FALSE(hud.IsMiddleInfoShownFor(0, 1));
    EXPECT_EQ(std::string(m.text->GetText().CStr()), "s_free");
    // The frame (140 wide) on the screen, its centre at 70; the arrow (20
    // wide) at the slot.
    EXPECT_FLOAT_EQ(m.frame->GetPosition().x, 70.0f);
    EXPECT_FLOAT_EQ(m.frame->GetPosition().y, 200.0f - 30.0f - 40.0f);
    EXPECT_FLOAT_EQ(m.arrow->GetPosition().x, 20.0f);
    EXPECT_EQ(m.textRect.left, 70 - 55);
    hud.ShowSlotInfo(1, 760, 200);
    EXPECT_EQ(std::string(m.text->GetText().CStr()), "s_broken");
    EXPECT_FLOAT_EQ(m.frame->GetPosition().x, 800.0f - 70.0f) << "and inside the right edge";
    EXPECT_FLOAT_EQ(m.arrow->GetPosition().x, 760.0f);
    Advance(600);
    hud.Update();
    EXPECT_TRUE(m.shown);
    hud.ResetMiddleInfo();
    EXPECT_FALSE(hud.IsMiddleInfoShownFor(0, 1));
    hud.ShowSlotInfo(7, 10, 10);
    EXPECT_FALSE(m.IsShownFor(0, 7)) << "a slot the level lacks";
    hud.ShowMonsterInfo(42, 10, 10);
    EXPECT_FALSE(m.IsShownFor(1, 42)) << "a monster the level lacks";
    // The free plot is built on while its bubble shows: the bubble goes at
    // the next update, wherever the pointer is.
    hud.ShowSlotInfo(0, 100, 200);
    Advance(600);
    hud.Update();
    ASSERT_TRUE(m.IsShownFor(0, 0));
    freeSlot->free = false;
    hud.Update();
    EXPECT_FALSE(m.IsShownFor(0, 0));
}

TEST_F(HudInfoTest, TheLittleWindowsItemsAndBubbles)
{
    HUD& hud = Start(1);
    HudLittleInfoWindow& l = hud.GetLittleInfo();
    // Item 0 (10..110 x 10..40) only while the level clock runs.
    hud.UpdateInfoHover(20, 20);
    EXPECT_EQ(l.selected, -1);
    EXPECT_FALSE(l.IsShown());
    hud.UpdateInfoHover(20, 60);
    EXPECT_EQ(l.selected, 1);
    EXPECT_TRUE(l.pending);
    hud.StartClock(2, 0);
    hud.UpdateInfoHover(20, 20);
    EXPECT_EQ(l.selected, 0);
    Advance(4000);
    hud.Update();
    EXPECT_TRUE(l.shown);
    hud.UpdateInfoHover(21, 21);
    EXPECT_TRUE(l.shown) << "still inside the item: nothing changes";
    hud.UpdateInfoHover(300, 300);
    EXPECT_FALSE(l.IsShown());

    struct Case
    {
        std::vector<int32_t> widths;
        int32_t text;
        int32_t bubble;
    };
    for (const Case& c : {Case{{80, 110, 140}, 50, 1}, Case{{80, 110, 140}, 110, 2}, Case{{80, 110, 140}, 111, 3},
                          Case{{80, 110, 140}, 500, 3}, Case{{140, 80}, 500, 1}, Case{{}, 10, 0}})
    {
        l.bubbleWidths = c.widths;
        EXPECT_EQ(l.BubbleFor(c.text), c.bubble) << c.text;
    }
    // A text wider than every class takes the widest bubble, stretched to
    // hold the text; a bubble near the left edge keeps whole.
    l.bubbleWidths = {80, 110, 140, 170};
    l.text = TTextGraphic::Create(TString(), 400, 20, 4, "fonts/default.mvec", 14, TFloatVector4(0, 0, 0, 1));
    l.items[1].text = "A text far too long for any bubble class there is";
    l.items[1].point = TPoint(20, 300);
    l.Select(1);
    int32_t w = 0;
    int32_t h = 0;
    l.bubble->GetSize(&w, &h);
    EXPECT_EQ(w, 170);
    const TRect words = l.text->GetTextBounds(1.0f);
    const float stretched = 170.0f * l.bubble->GetScale().x;
    EXPECT_GE(stretched, float(words.right - words.left));
    EXPECT_NEAR(l.bubble->GetPosition().x - stretched / 2.0f, 0.0f, 0.5f);
    l.Select(7);
    EXPECT_EQ(l.selected, 1) << "an item it lacks does nothing";
}

TEST_F(HudInfoTest, ThePanelsInfoByButton)
{
    HUD& hud = Start(1);
    HudInfoWindow& w = hud.GetButtonInfo();
    auto hover = [&](int32_t x) {
        hud.OnMouseMove(10, 10);
        hud.OnMouseMove(x, 560);
        return Lines(w);
    };
    level_->AddSlot(100, 200, 0, 0)->forSale = true;
    level_->SelectSlot(0);
    ASSERT_EQ(hud.GetCurrentTab(), 6);
    EXPECT_EQ(hover(355), "i_land|||||||i_land_disc");

    // A locked stall: its buy panel.
    auto& bakery = AddDesc<STradeStallDesc>("Bakery");
    FakeStall& stall = AddStall(kStallTrade, bakery, kStateIdle);
    stall.active = false;
    level_->SelectGameObject(0);
    ASSERT_EQ(hud.GetCurrentTab(), 7);
    EXPECT_EQ(hover(305), "i_buy|||||||i_buy_disc");
    EXPECT_EQ(hover(405), "i_buy_risk|||||||i_buy_wr_disc");

    // A buyer waits: the sale panel; its offer is shown on "Accept" (a
    // stall's own price is not).
    stall.active = true;
    stall.buyerWaiting = true;
    stall.price = 700;
    level_->ClearSelectedStall();
    level_->SelectGameObject(0);
    ASSERT_EQ(hud.GetCurrentTab(), 8);
    EXPECT_EQ(hover(255), "i_accept|||||||i_accept_disc");
    EXPECT_EQ(hover(355), "i_reject|||||||i_reject_disc");
    EXPECT_EQ(hover(455), "i_cancel|||||||i_cancel_disc");
    EXPECT_EQ(hover(255), "i_accept|||||||i_accept_disc");
    // The offer comes while the window is up: the next frame shows it, and
    // a new one replaces it.
    stall.offer = 850;
    hud.Update();
    EXPECT_EQ(Lines(w), "i_accept|i_sell|850|||||");
    EXPECT_EQ(hover(355), "i_reject|||||||i_reject_disc");
    EXPECT_EQ(hover(255), "i_accept|i_sell|850|||||");
    stall.offer = 910;
    hud.Update();
    EXPECT_EQ(Lines(w), "i_accept|i_sell|910|||||");
}

}  // namespace
