// A reference player for every shipped level: the level logic with the
// game's own factory and the HUD and helper the game's wiring installs, the
// level's pictures on a hidden display (its clicks hit what a player sees),
// 16 ms frames on a stepped clock, and a simple rule-based player that acts
// only through the mouse, on the level, the HUD's tabs and buttons and the
// helper's panel: it closes a tutorial by the helper's button (answering
// yes to the question, as the level screen's dialog does), clicks away a
// hint or message the panel shows, then clicks monsters, repairs, orders
// goods, buys land, workers and drafts, builds and upgrades what the shown
// task asks for (attractions first, to cover a stall that needs coverage,
// or for the luck a task asks). A story level must be won within its clock limit; a
// sandbox or defender level runs its whole time without an error line, but
// for each mode's first level (Sandbox level 1, Defender level 1): a player
// meets it after ten story levels, which have not yet asked them to clear
// land, so the player plays it with what those levels showed (no plot
// cleared) and must win it within its clock limit. The
// money never goes below 0, checked after every frame and every press and
// release. On level 45 the coverage stall works while attractions cover it,
// breaks when they are crashed and works again when they come back.
//
// Each level's case then runs the level's layout checks (the bubbles, the
// badges, clear of the HUD, overlapping stalls, the button rows:
// support/LevelsLayout.h) on starts of their own
// in the same process, which find the pictures the play decoded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/AssetIndex.h"
#include "core/AssetManager.h"
#include "core/StringTable.h"
#include "core/support/FakeClock.h"
#include "core/FileTestSupport.h"
#include "game/app/MySprite.h"
#include "game/app/Res.h"
#include "game/app/Singleton.h"
#include "game/hud/Helper.h"
#include "game/hud/Hud.h"
#include "game/level/Economic.h"
#include "game/level/GameLogic.h"
#include "game/level/LevelFactory.h"
#include "game/level/LevelObjects.h"
#include "game/app/LevelScript.h"
#include "game/wiring/GameWiring.h"
#include "script/LuaTable.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/TextGraphic.h"
#include "graphics/Texture.h"
#include "graphics/support/ImageDisplay.h"
#include "graphics/support/ImageFixtures.h"
#include "game/levels/support/EveryLevel.h"
#include "game/levels/support/LevelsLayout.h"
#include "ui/WindowAppLink.h"

using levelstest::AllLevels;

namespace
{

constexpr uint32_t kFrameMs = 16;
// The player looks at the level every this many frames (a person's pace).
constexpr int kThinkFrames = 12;
// The first level of the sandbox and of the defender mode.
constexpr int kFirstSandboxLevel = 51;
constexpr int kFirstDefenderLevel = 56;

bool IsModesFirstLevel(int n)
{
    return n == kFirstSandboxLevel || n == kFirstDefenderLevel;
}

// A point inside the rectangle around (x, y) where hit answers true;
// nothing when none does.
template <class F>
std::optional<TPoint> FindPoint(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                F hit)
{
    // From the middle outwards, so the point is well inside the picture.
    for (int32_t r = 0; r <= std::max({left, top, right, bottom}); r += 6)
        for (int32_t dy = -std::min(r, top); dy <= std::min(r, bottom); dy += 6)
            for (int32_t dx = -std::min(r, left); dx <= std::min(r, right); dx += 6)
            {
                if (std::max(std::abs(dx), std::abs(dy)) != r && r != 0) continue;
                if (hit(x + dx, y + dy)) return TPoint(x + dx, y + dy);
            }
    return std::nullopt;
}

// Where the tab points one case found are kept for the next: beside the
// test program, so every case of one build shares them and no other build
// sees them.
std::filesystem::path ReferenceKeptTabPoints()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::current_path() : exe.parent_path()) / "kept-tab-points";
}

// The kept points, "x y" a line, tab 0 first; empty when none are kept.
std::vector<TPoint> ReferenceReadTabPoints()
{
    std::vector<TPoint> points;
    std::istringstream in(filetest::ReadAll(ReferenceKeptTabPoints()));
    int32_t x = 0;
    int32_t y = 0;
    while (in >> x >> y) points.emplace_back(x, y);
    return points;
}

// Written whole under a name of this process's and renamed: a case reading
// at the same time sees the old points or the new ones.
void ReferenceKeepTabPoints(const std::vector<TPoint>& points)
{
    std::ostringstream out;
    for (const TPoint& p : points) out << p.x << " " << p.y << "\n";
    const std::filesystem::path kept = ReferenceKeptTabPoints();
    const std::filesystem::path made = kept.string() + "." + std::to_string(getpid());
    filetest::WriteAll(made, out.str());
    std::error_code ec;
    std::filesystem::rename(made, kept, ec);
    if (ec) std::filesystem::remove(made, ec);
}

class ReferencePlayerTest : public levelstest::TLevelsLayoutTest
{
protected:
    // The level started as the level screen starts it, the intro closed,
    // then the tutorial closed by the helper's button.
    void StartLevel(int n)
    {
        playing_ = true;
        levelNumber_ = n;
        // Clearing land is first asked for on story level 12; the modes
        // open after level 10.
        landShown_ = !IsModesFirstLevel(n);
        StartShippedLevel(n, 1234u + static_cast<uint32_t>(n));
        if (HasFatalFailure()) return;
        hud_->InitDraftCounters();
        level_->OnIntroClosed();
        Frames(1);
        FindTabPoints();
        CloseTutorial();
    }
    void OnLevelMade() override
    {
        if (!playing_) return;
        // The close-tutorial question, answered yes at once: what the level
        // screen's dialog does on "yes".
        level_->onAskCloseTutorial = [this] { level_->CloseTutorial(); };
        level_->onResult = [this](const SCompleteLevel&) {
            reported_ = true;
            won_ = level_->GetWinSequence() != nullptr;
        };
    }
    // The level played to its end by the rules, and what it must show then.
    void PlayTheLevel(int n);
    Helper& TheHelper() { return *Helper::GetInstance(); }
    // A level with a tutorial shows its first part at the start: the
    // helper's button asks to close it, and nothing of it comes back.
    void CloseTutorial()
    {
        Helper& helper = TheHelper();
        ASSERT_TRUE(helper.IsActiveInLevel()) << "the wiring installs the game's helper";
        if (helper.GetParts().empty()) return;
        ASSERT_TRUE(helper.IsTutorialShown()) << "level " << levelNumber_ << "'s tutorial starts with the level";
        HudButton* button = helper.GetHelperButton();
        ASSERT_NE(button, nullptr);
        int32_t w = 0;
        int32_t h = 0;
        button->GetSize(&w, &h);
        const TPoint at = button->GetPosition();
        const auto p = FindPoint(at.x, at.y, w, h, w, h, [&](int32_t x, int32_t y) { return button->HitTest(x, y); });
        ASSERT_TRUE(p) << "the helper's button has a point to click";
        Click(*p);
        EXPECT_TRUE(helper.IsTutorialClosed());
        EXPECT_FALSE(helper.IsTutorialShown());
        EXPECT_FALSE(helper.IsPartPending());
        EXPECT_FALSE(level_->IsPaused());
    }

    void Frames(int n)
    {
        for (int i = 0; i < n && !reported_; ++i)
        {
            fake_clock::gNow += kFrameMs;
            level_->Update();
            ++frame_;
            CheckMoney("update");
        }
    }
    // Nothing the player buys takes the money below 0: the first time it
    // is seen, with the level, the frame and what was done.
    void CheckMoney(const char* after)
    {
        const int32_t money = Eco().GetMoney();
        if (money >= 0 || !belowZero_.empty()) return;
        belowZero_ = "level " + std::to_string(levelNumber_) + ", frame " + std::to_string(frame_) + ": money " +
                     std::to_string(money) + " after the " + after;
    }
    // Press, a frame, release: on the level, then the HUD's release.
    void Click(TPoint p)
    {
        level_->OnMouseMove(p.x, p.y);
        level_->OnMouseDown(p.x, p.y);
        CheckMoney("press");
        Frames(1);
        level_->OnHudMouseUp(p.x, p.y);
        level_->OnMouseUp(p.x, p.y, 0);
        CheckMoney("release");
        Frames(1);
        ++clicks_;
    }

    // --- The HUD ---
    // A point of the sprite's picture where also answers true; nothing
    // when none is.
    template <class F>
    static std::optional<TPoint> SpritePoint(TMySprite& sprite, F also)
    {
        int32_t w = 0;
        int32_t h = 0;
        sprite.GetSize(&w, &h);
        const TFloatPoint at = sprite.GetPosition();
        // Within the picture's box, placed by its corner or its middle.
        for (const TPoint corner : {TPoint(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)),
                                    TPoint(static_cast<int32_t>(at.x) - w / 2, static_cast<int32_t>(at.y) - h / 2)})
        {
            const auto p = FindPoint(corner.x + w / 2, corner.y + h / 2, w / 2, h / 2, w / 2, h / 2,
                                     [&](int32_t x, int32_t y) {
                                         return sprite.HitTest(x, y, 200, TMySpritePattern::NeutralParent()) &&
                                                also(x, y);
                                     });
            if (p) return p;
        }
        return std::nullopt;
    }
    // No tab before tab i takes (x, y).
    bool NoEarlierTab(uint32_t i, int32_t x, int32_t y)
    {
        for (uint32_t k = 0; k < i; ++k)
            if (hud_->GetTabSprite(k)->HitTest(x, y, 200, TMySpritePattern::NeutralParent())) return false;
        return true;
    }
    // A point of each tab's picture that no earlier tab takes, found once,
    // for the tabs the player opens by their pictures: the shops and the
    // build tabs (the panels after them open by a click on a stall or a
    // plot). Each hit test draws and reads back, and the search for the
    // first two tabs' points tried hundreds of points, some 3 s of a
    // level's case: the points a case found are kept beside the test
    // program (ReferenceKeptTabPoints), and a later case tests each kept
    // point as the search does and searches only for a tab whose kept
    // point fails.
    void FindTabPoints()
    {
        const std::vector<TPoint> kept = ReferenceReadTabPoints();
        tabPoints_.assign(kTabBuildBonus + 1, TPoint(-1, -1));
        bool searched = false;
        for (uint32_t i = 0; i < tabPoints_.size(); ++i)
        {
            if (i < kept.size() && kept[i].x >= 0 &&
                hud_->GetTabSprite(i)->HitTest(kept[i].x, kept[i].y, 200, TMySpritePattern::NeutralParent()) &&
                NoEarlierTab(i, kept[i].x, kept[i].y))
            {
                tabPoints_[i] = kept[i];
                continue;
            }
            searched = true;
            const auto p =
                SpritePoint(*hud_->GetTabSprite(i), [&](int32_t x, int32_t y) { return NoEarlierTab(i, x, y); });
            if (p) tabPoints_[i] = *p;
        }
        if (searched) ReferenceKeepTabPoints(tabPoints_);
    }
    void OpenTab(uint32_t tab)
    {
        if (hud_->GetCurrentTab() == static_cast<int32_t>(tab) || tab >= tabPoints_.size()) return;
        if (tabPoints_[tab].x >= 0) Click(tabPoints_[tab]);
    }
    // Presses button i of the open tab when it is usable.
    bool Press(size_t i)
    {
        const auto& buttons = hud_->GetButtons();
        if (i >= buttons.size() || buttons[i]->GetState() == HudButton::kDisabled) return false;
        Click(buttons[i]->GetPosition());
        return true;
    }

    // --- The level ---
    Economic& Eco() { return level_->GetEconomic(); }
    std::vector<TLevelStall*> Stalls()
    {
        std::vector<TLevelStall*> out;
        for (int32_t i = 0; i < level_->GetStallCount(); ++i)
            if (TLevelStall* s = level_->GetStallAt(i)) out.push_back(s);
        return out;
    }
    // Hit tests read the pictures: the points of stalls and plots, which do
    // not move, are looked for once.
    bool ClickStall(TLevelStall& s)
    {
        auto& cached = stallPoints_[s.id];
        if (!cached)
            cached = FindPoint(s.x, s.y - 30, 40, 60, 40, 20, [&](int32_t x, int32_t y) { return s.HitTest(x, y); });
        const auto p = cached;
        if (!p) return false;
        Click(*p);
        return level_->GetSelectedStallId() == s.id;
    }
    std::optional<TPoint> SlotPoint(SSlot& slot)
    {
        auto& cached = slotPoints_[slot.id];
        if (!cached)
            cached = FindPoint(slot.x, slot.y, 40, 30, 40, 30, [&](int32_t x, int32_t y) { return slot.HitTest(x, y); });
        return cached;
    }
    // A stall of the kind and description stands (in any state) or is
    // under way.
    int32_t CountStalls(int32_t kind, int32_t description, int32_t minLevel = 0)
    {
        int32_t n = 0;
        for (TLevelStall* s : Stalls())
            if (s->active && s->kind == kind && s->descriptionId == description && s->level >= minLevel) ++n;
        return n;
    }
    SSlot* FreeSlot()
    {
        for (int32_t i = 0; i < level_->GetSlotCount(); ++i)
            if (SSlot* slot = level_->GetSlot(i); slot && slot->free && !slot->beingBought) return slot;
        return nullptr;
    }
    SSlot* SlotForSale()
    {
        if (!landShown_) return nullptr;
        for (int32_t i = 0; i < level_->GetSlotCount(); ++i)
            if (SSlot* slot = level_->GetSlot(i); slot && slot->forSale && !slot->beingBought) return slot;
        return nullptr;
    }
    // The plots a stall may still go on: the free ones and, once clearing
    // land has been shown, those for sale.
    int32_t Room()
    {
        int32_t room = 0;
        for (int32_t i = 0; i < level_->GetSlotCount(); ++i)
            if (SSlot* slot = level_->GetSlot(i); slot && (slot->free || (landShown_ && slot->forSale))) ++room;
        return room;
    }
    bool SlotBeingBought()
    {
        for (int32_t i = 0; i < level_->GetSlotCount(); ++i)
            if (SSlot* slot = level_->GetSlot(i); slot && slot->beingBought) return true;
        return false;
    }

    // --- The player's rules, one action a look ---
    // A hint or message on the helper's panel takes the presses that land
    // on it: clicked away on a point of its picture (background or face)
    // that no tab or HUD button takes. One fading out may no longer answer
    // the hit test, and the level takes no clicks while it is being won:
    // there the panel goes by itself.
    bool DismissPanel()
    {
        Helper& helper = TheHelper();
        if (!helper.IsHintShown() || level_->GetWinSequence() != nullptr) return false;
        const auto onNothingElse = [&](int32_t x, int32_t y) {
            for (uint32_t k = 0; k < HUD::kTabCount; ++k)
                if (hud_->GetTabSprite(k)->HitTest(x, y, 200, TMySpritePattern::NeutralParent())) return false;
            for (const auto& b : hud_->GetButtons())
                if (b->HitTest(x, y)) return false;
            return true;
        };
        std::optional<TPoint> p = SpritePoint(helper.GetBackground(), onNothingElse);
        if (!p) p = SpritePoint(helper.GetFace(), onNothingElse);
        if (!p)
        {
            if (helper.GetPanelAlpha() >= 1.0f) ++panelMissed_;
            return false;
        }
        Click(*p);
        // The level may raise a new one in the click's frames; the same
        // panel staying through clicks after clicks holds the player.
        panelStays_ = helper.IsHintShown() ? panelStays_ + 1 : 0;
        mostPanelStays_ = std::max(mostPanelStays_, panelStays_);
        ++dismissed_;
        return true;
    }
    bool ClickMonster()
    {
        for (int32_t i = 0; i < level_->GetMonsterCount(); ++i)
        {
            TLevelWalker* m = level_->GetMonsterAt(i);
            if (m == nullptr || m->IsDying()) continue;
            const TFloatPoint at = m->GetPosition();
            const auto p = FindPoint(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y) - 20, 24, 30, 24, 20,
                                     [&](int32_t x, int32_t y) { return m->HitTest(x, y); });
            if (!p) continue;
            Click(*p);
            return true;
        }
        return false;
    }
    // The stall dragged from a build tab goes onto a free plot.
    bool DropStall()
    {
        if (!level_->IsDragging()) return false;
        SSlot* slot = FreeSlot();
        const std::optional<TPoint> p = slot ? SlotPoint(*slot) : std::nullopt;
        if (!p)
        {
            // Nowhere to put it: a press on the map off every plot lets it
            // go (the right button does not while the helper is in the
            // level).
            if (!offPlots_)
                offPlots_ = FindPoint(400, 220, 390, 210, 390, 220, [&](int32_t x, int32_t y) {
                    for (int32_t i = 0; i < level_->GetSlotCount(); ++i)
                        if (SSlot* s = level_->GetSlot(i); s && s->HitTest(x, y)) return false;
                    return true;
                });
            if (!offPlots_) return false;
            Click(*offPlots_);
            return true;
        }
        level_->OnMouseMove(p->x, p->y);
        Frames(1);
        Click(*p);
        return true;
    }
    // Service i of the stall (0 repair, 1 upgrade, 4 goods).
    bool Service(TLevelStall& s, size_t service)
    {
        if (!ClickStall(s)) return false;
        if (hud_->GetCurrentTab() != kTabServices) return false;
        return Press(service);
    }
    bool Repair()
    {
        for (TLevelStall* s : Stalls())
            if (s->active && s->state == kStateBroken && s->kind != kStallBonus && Service(*s, 0)) return true;
        return false;
    }
    bool OrderGoods()
    {
        for (TLevelStall* s : Stalls())
        {
            if (!s->active || s->kind != kStallTrade || s->state != kStateWorking) continue;
            const int32_t room = s->GetGoodsRoom();
            if (room <= 0 || s->courierId != -1) continue;
            // Order once the store is half empty.
            if (room < s->GetGoods()) continue;
            if (Service(*s, 4)) return true;
        }
        return false;
    }
    // Workers and mana for a purchase that needs them, from the shops.
    bool Supply(int32_t mana, int32_t workers)
    {
        if (Eco().GetFreeWorkers() < workers && BuyWorker()) return true;
        if (Eco().GetMana() < mana)
        {
            OpenTab(0);
            if (hud_->GetCurrentTab() == kTabMana) Press(0);
            return true;
        }
        return Eco().GetFreeWorkers() < workers;
    }
    bool BuyLand()
    {
        if (SlotBeingBought()) return false;
        SSlot* slot = SlotForSale();
        if (slot == nullptr) return false;
        if (Supply(slot->manaCost, slot->workerCost)) return true;
        const std::optional<TPoint> p = SlotPoint(*slot);
        if (!p) return false;
        Click(*p);
        if (hud_->GetCurrentTab() != kTabLand) return false;
        return Press(0);
    }
    bool Build(int32_t kind, int32_t description)
    {
        if (FreeSlot() == nullptr) return BuyLand();
        const auto& list = level_->GetDescriptions(kind);
        if (description < 0 || static_cast<size_t>(description) >= list.size()) return false;
        const SStallDesc& desc = *list[static_cast<size_t>(description)];
        if (desc.draft) return BuyDraft(kind, description);
        if (Supply(kind == kStallBonus ? 0 : LevelValue(desc.mana.build, 0), LevelValue(desc.workers.build, 0)))
            return true;
        OpenTab(static_cast<uint32_t>(2 + kind));
        if (hud_->GetCurrentTab() != kTabBuildAttraction + kind) return false;
        if (!Press(static_cast<size_t>(description))) return false;
        return DropStall();
    }
    bool Upgrade(int32_t kind, int32_t description, int32_t level)
    {
        for (TLevelStall* s : Stalls())
            if (s->active && s->kind == kind && s->descriptionId == description && s->state == kStateWorking &&
                s->level < level && s->level < s->GetMaxLevel())
            {
                const SStallDesc& d = *s->description;
                if (Supply(LevelValue(d.mana.build, s->level + 1), LevelValue(d.workers.build, s->level + 1)))
                    return true;
                return Service(*s, 1);
            }
        return false;
    }
    bool BuyDraft(int32_t kind, int32_t description)
    {
        const auto& list = level_->GetDescriptions(kind);
        if (description < 0 || static_cast<size_t>(description) >= list.size()) return false;
        if (!list[static_cast<size_t>(description)]->draft) return false;
        OpenTab(static_cast<uint32_t>(2 + kind));
        return Press(static_cast<size_t>(description));
    }
    // What a stall of the description needs covered (0: nothing).
    int32_t NeedOf(int32_t kind, int32_t description)
    {
        const auto& list = level_->GetDescriptions(kind);
        if (description < 0 || static_cast<size_t>(description) >= list.size()) return 0;
        const SStallDesc& d = *list[static_cast<size_t>(description)];
        return d.lucky.empty() ? 0 : d.lucky.front();
    }
    // Coverage from attractions: the cheapest the level offers on a plot
    // (one plot kept for the stall that needs it), else an upgrade, else
    // a new plot.
    bool Cover()
    {
        const int32_t room = Room();
        const auto& attr = level_->GetDescriptions(kStallAttraction);
        if (FreeSlot() != nullptr && room > 1)
        {
            int32_t cheapest = -1;
            for (size_t i = 0; i < attr.size(); ++i)
                if (!attr[i]->draft && (cheapest < 0 || LevelValue(attr[i]->money.build, 0) <
                                                            LevelValue(attr[static_cast<size_t>(cheapest)]->money.build, 0)))
                    cheapest = static_cast<int32_t>(i);
            if (cheapest >= 0 && Build(kStallAttraction, cheapest)) return true;
        }
        for (TLevelStall* s : Stalls())
            if (s->active && s->kind == kStallAttraction && s->state == kStateWorking && s->level < s->GetMaxLevel() &&
                Upgrade(kStallAttraction, s->descriptionId, s->level + 1))
                return true;
        return room > 1 && BuyLand();
    }
    // True when a stall of the description would be covered.
    bool Covered(int32_t kind, int32_t description)
    {
        const int32_t need = NeedOf(kind, description);
        return need == 0 || Eco().GetCoverage() >= Eco().GetNeedTotal() + need;
    }
    bool BuyWorker()
    {
        OpenTab(1);
        return hud_->GetCurrentTab() == kTabWorkers && Press(0);
    }
    // The shown task; null when none is.
    const HUD::STaskGroup* ShownTask() const
    {
        const auto& groups = hud_->GetTaskGroups();
        const int32_t shown = hud_->GetShownTaskGroup();
        return shown >= 0 && static_cast<size_t>(shown) < groups.size() ? &groups[static_cast<size_t>(shown)] : nullptr;
    }
    // One unmet condition of the shown task, worked on.
    bool WorkOnTask()
    {
        const HUD::STaskGroup* task = ShownTask();
        if (task == nullptr) return false;
        for (const HUD::STaskCondition& c : task->conditions)
        {
            if (c.progress >= c.target) continue;
            switch (c.kind)
            {
                case 3:
                    if (BuyWorker()) return true;
                    break;
                case 4:
                    if (BuyLand()) return true;
                    break;
                case 5:
                case 6:
                {
                    const int32_t level = c.kind == 6 ? c.level : 0;
                    if (level > 0 && Upgrade(c.stallKind, c.description, level)) return true;
                    if (CountStalls(c.stallKind, c.description) >= c.target) break;
                    // A stall that needs coverage only works where it has it.
                    if (!Covered(c.stallKind, c.description))
                    {
                        if (Cover()) return true;
                        break;
                    }
                    if (Build(c.stallKind, c.description)) return true;
                    break;
                }
                case 8:
                    if (BuyDraft(c.stallKind, c.description)) return true;
                    break;
                case 9:
                    // Luck: Rides, built or upgraded.
                    if (Cover()) return true;
                    break;
                default:
                    break;
            }
        }
        return false;
    }
    // The money target of the shown task, when it asks for money.
    int32_t MoneyTarget()
    {
        const HUD::STaskGroup* task = ShownTask();
        if (task == nullptr) return 0;
        for (const HUD::STaskCondition& c : task->conditions)
            if (c.kind == 0 && c.progress < c.target) return c.target;
        return 0;
    }
    // Otherwise the fair grows: trade stalls on free plots (the dearest
    // the money pays for), new plots, upgrades; saving up once a money
    // target is near.
    bool GrowTheFair()
    {
        const int32_t target = MoneyTarget();
        if (target > 0 && Eco().GetMoney() * 10 >= target * 6) return false;
        // One plot stays for what a later task asks.
        const int32_t room = Room();
        if (room <= 1) return false;
        const auto& trade = level_->GetDescriptions(kStallTrade);
        if (FreeSlot() != nullptr)
        {
            for (size_t i = trade.size(); i-- > 0;)
            {
                const SStallDesc& d = *trade[i];
                if (d.draft || LevelValue(d.money.build, 0) * 2 > Eco().GetMoney()) continue;
                return Build(kStallTrade, static_cast<int32_t>(i));
            }
            return false;
        }
        if (BuyLand()) return true;
        for (TLevelStall* s : Stalls())
            if (s->active && s->kind == kStallTrade && s->state == kStateWorking && s->level < s->GetMaxLevel() &&
                LevelValue(s->description->money.build, s->level + 1) * 2 < Eco().GetMoney())
                return Upgrade(kStallTrade, s->descriptionId, s->level + 1);
        return false;
    }
    void Think()
    {
        if (DismissPanel() || DropStall() || ClickMonster() || Repair() || OrderGoods() || WorkOnTask() ||
            GrowTheFair())
            return;
        // Nothing to do: mana when it runs low.
        if (Eco().GetMana() < 60)
        {
            OpenTab(0);
            if (hud_->GetCurrentTab() == kTabMana) Press(0);
        }
    }

    // Plays until the level reports or the time runs out; frames played.
    int Play(int limitFrames)
    {
        int frames = 0;
        while (!reported_ && frames < limitFrames)
        {
            Think();
            Frames(kThinkFrames);
            frames += kThinkFrames;
        }
        return frames;
    }
    // The level drawn now, saved in the test's folder (and where
    // ORVELLE_KEEP_FRAME names, for a person to look at).
    void SaveFrame(const std::string& name)
    {
        ASSERT_TRUE(display_.DrawFrame([&] { level_->Draw(); }));
        std::vector<uint32_t> frame = display_.Frame();
        for (uint32_t& p : frame) p |= 0xFF000000u;
        const std::filesystem::path saved = tree_.Root() / name;
        std::ofstream(saved, std::ios::binary) << imagefx::PngFromArgb(800, 600, frame);
        if (const char* keep = std::getenv("ORVELLE_KEEP_FRAME"))
            std::filesystem::copy_file(saved, std::string(keep) + name, std::filesystem::copy_options::overwrite_existing);
    }
    std::string UnmetTask()
    {
        std::ostringstream out;
        const HUD::STaskGroup* task = ShownTask();
        if (task == nullptr) return "no task shown";
        out << "task " << task->number << ":";
        for (const HUD::STaskCondition& c : task->conditions)
            if (c.progress < c.target)
                out << " kind " << c.kind << " (" << c.stallKind << ", " << c.description << ", level " << c.level
                    << ") at " << c.progress << " of " << c.target << ";";
        out << " money " << Eco().GetMoney() << ", mana " << Eco().GetMana() << ", workers " << Eco().GetWorkers()
            << ", stalls " << level_->GetStallCount();
        return out.str();
    }

    // The level is started for the player (not for the layout checks).
    bool playing_ = false;
    // The player clears land (buys plots for sale).
    bool landShown_ = true;
    std::vector<TPoint> tabPoints_;
    std::map<int32_t, std::optional<TPoint>> stallPoints_;
    std::map<int32_t, std::optional<TPoint>> slotPoints_;
    std::optional<TPoint> offPlots_;
    bool reported_ = false;
    bool won_ = false;
    int clicks_ = 0;
    // Clicks on the helper's panel; how many in a row it stayed after
    // (now, and the most).
    int dismissed_ = 0;
    int panelStays_ = 0;
    int mostPanelStays_ = 0;
    // Times the panel at full sight had no point to click.
    int panelMissed_ = 0;
    int levelNumber_ = 0;
    int frame_ = 0;
    // Where the money was first seen below 0; empty while it never was.
    std::string belowZero_;
};

void ReferencePlayerTest::PlayTheLevel(int n)
{
    StartLevel(n);
    ASSERT_FALSE(HasFatalFailure());
    // The level as the player first sees it, with its first task, for a
    // person to look at (where ORVELLE_KEEP_FRAME names).
    if (std::getenv("ORVELLE_KEEP_FRAME") != nullptr) SaveFrame("level_" + std::to_string(n) + "_start.png");
    int limitMs = 0;
    {
        TLevelScript info(TString::Format("scripts/levels/level_%d_info.lua", n));
        auto main = info.Table("Main");
        ASSERT_NE(main, nullptr);
        limitMs = (levelscript::Int(*main, "time_min") * 60 + levelscript::Int(*main, "time_sec")) * 1000;
    }
    const int frames = Play(limitMs / static_cast<int>(kFrameMs));
    // And as the player left it, its ground with the stalls built on it.
    if (std::getenv("ORVELLE_KEEP_FRAME") != nullptr) SaveFrame("level_" + std::to_string(n) + "_end.png");
    if (n <= 50 || IsModesFirstLevel(n))
    {
        EXPECT_TRUE(won_) << "level " << n << " not won in " << frames * kFrameMs / 1000 << " s: " << UnmetTask();
    }
    else
    {
        EXPECT_GE(frames * static_cast<int>(kFrameMs), limitMs - static_cast<int>(kThinkFrames * kFrameMs))
            << "level " << n << " ended early, won " << won_ << ": " << UnmetTask();
    }
    EXPECT_EQ(belowZero_, "") << "the money went below 0";
    const std::string log = tree_.Log();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << "level " << n << ":\n" << log.substr(0, 4000);
    EXPECT_GT(clicks_, 0);
    EXPECT_EQ(panelMissed_, 0) << "level " << n << ": the helper's panel had no point to click";
    EXPECT_LT(mostPanelStays_, 3) << "level " << n << ": the helper's panel stayed after " << mostPanelStays_
                                  << " clicks on it in a row";
}

TEST_P(ReferencePlayerTest, PlaysTheLevelAndItsLayoutHolds)
{
    const int n = GetParam();
    {
        SCOPED_TRACE("level " + std::to_string(n) + ": the reference player");
        PlayTheLevel(n);
    }
    // On starts of their own, which find the level's pictures decoded.
    playing_ = false;
    CheckLayout(n);
}

using CoverageStallTest = ReferencePlayerTest;

TEST_F(CoverageStallTest, Level45sCoverageStallWorksWhileAttractionsCoverIt)
{
    StartLevel(45);
    ASSERT_FALSE(HasFatalFailure());
    // Enough of everything: this is about the coverage, not the purse.
    Eco().SetMoney(500000);
    Eco().SetMana(50000);
    Eco().SetWorkers(60, false);
    // Bonus stalls are paid for with goods sold.
    level_->SetGoodsSold(50000);
    const auto& bonus = level_->GetDescriptions(kStallBonus);
    int32_t lucky = -1;
    for (size_t i = 0; i < bonus.size(); ++i)
        if (!bonus[i]->lucky.empty()) lucky = static_cast<int32_t>(i);
    ASSERT_GE(lucky, 0) << "level 45 offers the coverage stall";
    const auto stall = [&]() -> TLevelStall* {
        for (TLevelStall* s : Stalls())
            if (s->active && s->kind == kStallBonus && s->descriptionId == lucky) return s;
        return nullptr;
    };
    const auto state = [&] {
        std::ostringstream out;
        out << "coverage " << Eco().GetCoverage() << ", needed " << Eco().GetNeedTotal() << ", stall state "
            << (stall() ? stall()->state : -1) << ", attractions " << CountStalls(kStallAttraction, 0);
        return out.str();
    };
    // Plays until the stall stands and works: attractions first.
    const auto playUntil = [&](const std::function<bool()>& done, const std::function<bool()>& act) {
        for (int frames = 0; frames < 40000 && !done(); frames += kThinkFrames)
        {
            if (!(DismissPanel() || DropStall() || ClickMonster() || Repair())) act();
            Frames(kThinkFrames);
        }
        return done();
    };
    const bool built = playUntil([&] { return stall() != nullptr && stall()->state == kStateWorking; },
                                 [&] { return Covered(kStallBonus, lucky) ? Build(kStallBonus, lucky) : Cover(); });
    ASSERT_TRUE(built) << state();
    EXPECT_TRUE(Eco().IsNeedSatisfied(stall()->id));
    Frames(60);
    EXPECT_EQ(stall()->state, kStateWorking) << "covered, it keeps working: " << state();
    SaveFrame("coverage_stall_covered.png");

    // The attractions crashed: it breaks, with nothing to repair by hand.
    const bool broke = playUntil([&] { return stall()->state == kStateBroken; },
                                 [&] {
                                     for (TLevelStall* s : Stalls())
                                         if (s->active && s->kind == kStallAttraction && s->state == kStateWorking)
                                             return Service(*s, 2);
                                     return false;
                                 });
    ASSERT_TRUE(broke) << state();
    EXPECT_FALSE(Eco().IsNeedSatisfied(stall()->id));
    SaveFrame("coverage_stall_uncovered.png");

    // Attractions again: it works again by itself.
    const bool back = playUntil([&] { return stall()->state == kStateWorking; }, [&] { return Cover(); });
    EXPECT_TRUE(back) << state();
    EXPECT_EQ(belowZero_, "");
}

using NotFreePlotTest = ReferencePlayerTest;

std::string ReferenceLowerCase(const TString& text)
{
    std::string out = text.CStr();
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A plot that is not free to build on (a log plot, for sale) says why when
// the pointer is on it, and the helper names the same reason when a stall
// is put down on it: nothing of the stall's kind or the plot's shape.
TEST_F(NotFreePlotTest, TheHudAndTheHelperNameTheSameReason)
{
    StartLevel(kFirstDefenderLevel);
    ASSERT_FALSE(HasFatalFailure());
    int32_t index = -1;
    for (int32_t i = 0; i < level_->GetSlotCount() && index < 0; ++i)
        if (SSlot* slot = level_->GetSlot(i); slot && slot->forSale) index = i;
    ASSERT_GE(index, 0) << "Defender level 1 has plots for sale";
    SSlot& plot = *level_->GetSlot(index);
    const std::optional<TPoint> p = SlotPoint(plot);
    ASSERT_TRUE(p);

    level_->OnMouseMove(p->x, p->y);
    Frames(1);
    HUD& hud = *hud_;
    ASSERT_TRUE(hud.IsMiddleInfoShownFor(0, index));
    const std::string status = ReferenceLowerCase(hud.GetMiddleInfo().text->GetText());
    EXPECT_EQ(status, ReferenceLowerCase(hud.GetMiddleInfo().textSlotBreake));

    const size_t stalls = Stalls().size();
    // The Lemonade Stand dragged from the Shops tab onto the plot.
    OpenTab(2 + static_cast<uint32_t>(kStallTrade));
    ASSERT_EQ(hud.GetCurrentTab(), static_cast<int32_t>(kTabBuildAttraction) + static_cast<int32_t>(kStallTrade));
    ASSERT_TRUE(Press(0));
    ASSERT_TRUE(level_->IsDragging());
    Frames(6);
    level_->OnMouseMove(p->x, p->y);
    Frames(1);
    Click(*p);
    Helper& helper = TheHelper();
    ASSERT_TRUE(helper.IsHintShown()) << "the helper answers the stall put down on the plot";
    const std::string said = ReferenceLowerCase(helper.GetText().GetText());
    EXPECT_NE(said.find(status), std::string::npos)
        << "the HUD says \"" << status << "\", the helper \"" << said << "\"";
    EXPECT_FALSE(level_->IsDragging());
    EXPECT_EQ(Stalls().size(), stalls) << "nothing was built on the plot";
}

INSTANTIATE_TEST_SUITE_P(Levels, ReferencePlayerTest, ::testing::ValuesIn(AllLevels()),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
