// ILevelHud and ILevelHelper: what the level logic calls of the in-level HUD
// and of the helper character, which live in a library above this one. Both
// are wholly abstract, so an implementation that misses a call does not
// compile. The game's wiring installs the real ones (SetLevelHudMaker,
// SetLevelHelper); until then TNoLevelHud and TNoLevelHelper, which do
// nothing and take no clicks, stand in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "game/app/LevelSnapshot.h"
#include "game/app/TextFormat.h"

class TGameLogic;

// The HUD's tabs, in the strip's order: the two shops, the build lists of
// the three stall kinds (BuildTab), then the panels of the selected stall or
// plot. The stall tab opens as one of the three stall panels as the stall
// stands.
enum THudTab : int32_t
{
    kTabMana = 0,
    kTabWorkers = 1,
    kTabBuildAttraction = 2,
    kTabBuildTrade = 3,
    kTabBuildBonus = 4,
    kTabServices = 5,    // the selected stall's services; asked for as the stall tab
    kTabLand = 6,        // the selected plot
    kTabBuyPanel = 7,    // a locked stall on offer
    kTabStallPanel = 8,  // a stall looking for a buyer, or with one waiting
    kHudTabCount = 9,
};

// The helper's messages about a trade stall whose goods a courier is already
// bringing: what its greyed buttons say, and what is said when it runs out
// with its courier on the way (the general "ran out" hint would tell the
// player to send one).
constexpr int32_t kMessageGoodsComing = 23;
constexpr int32_t kMessageGoodsOutComing = 28;

// The words about a broken charm (BrokenCharmWords fills them): the hint as
// it breaks, and the message of its greyed buttons for a charm that needs
// luck and for one that needs none.
constexpr int32_t kHintCharmBroke = 1;
// A monster destroyed a stall: its plot is free again.
constexpr int32_t kHintStallDestroyed = 6;
constexpr int32_t kMessageCharmBroken = 21;
constexpr int32_t kMessageCharmNeedsNoLuck = 32;

// The selected stall's tab, whichever of its panels it shows.
constexpr bool IsStallTab(int32_t tab)
{
    return tab == kTabServices || tab == kTabBuyPanel || tab == kTabStallPanel;
}

// The build tab of a stall kind (0 attraction, 1 trade, 2 bonus).
constexpr int32_t BuildTab(int32_t stallKind)
{
    return kTabBuildAttraction + stallKind;
}
constexpr bool IsBuildTab(int64_t tab)
{
    return tab >= kTabBuildAttraction && tab <= kTabBuildBonus;
}
// The stall kind of a build tab.
constexpr int32_t BuildTabKind(int64_t tab)
{
    return static_cast<int32_t>(tab - kTabBuildAttraction);
}

// What a level task's condition counts, as the level description names it.
enum TTaskKind : int32_t
{
    kTaskMoney = 0,
    kTaskIncome = 1,
    kTaskGoodsSold = 2,
    kTaskWorkersBought = 3,
    kTaskLandBought = 4,
    kTaskStalls = 5,         // working stalls of a description
    kTaskStallsAtLevel = 6,  // as kTaskStalls, upgraded at least to a level
    kTaskRepairs = 7,        // repairs of a description
    kTaskDraftBought = 8,    // the description's draft paid
    kTaskCoverage = 9,
    kTaskSales = 10,         // sales of stalls of a description
    kTaskPurchases = 11,     // purchases of stalls of a description
    kTaskMonsterKills = 12,
};

// The kinds whose condition names a stall description (stall kind and id).
constexpr bool TaskNamesStall(int32_t kind)
{
    return (kind >= kTaskStalls && kind <= kTaskDraftBought) || kind == kTaskSales || kind == kTaskPurchases;
}

class ILevelHud
{
public:
    virtual ~ILevelHud() = default;

    virtual void Update() = 0;
    virtual void Draw() = 0;

    // --- Input: true when the HUD took the event ---
    virtual bool OnMouseDown(int32_t x, int32_t y) = 0;
    // (400, 600) clears the hover.
    virtual bool OnMouseMove(int32_t x, int32_t y) = 0;
    virtual bool OnMouseUp(int32_t x, int32_t y) = 0;
    // The menu and help buttons' hover.
    virtual void UpdateButtonHover(int32_t x, int32_t y) = 0;
    // The pointer left the HUD's buttons for the map: their info window goes.
    virtual void ClearButtonInfo() = 0;
    // The little info window's and the task hint's hover.
    virtual void UpdateInfoHover(int32_t x, int32_t y) = 0;

    // --- Tabs (THudTab) ---
    virtual void SelectTab(int32_t tab, bool force) = 0;
    // -1 when none is open.
    virtual int32_t GetCurrentTab() const = 0;
    virtual void RefreshButtonInfo() = 0;

    // --- The stall info window ---
    // Shows the stall's info at (x, y) after its delay.
    virtual void ShowStallInfo(int32_t stallId, int32_t x, int32_t y) = 0;
    // -1 when the window shows no stall.
    virtual int32_t GetShownStallId() const = 0;
    virtual void ClearStallInfo() = 0;

    // --- The middle info window (slots and monsters) ---
    virtual void ShowSlotInfo(int32_t slotIndex, int32_t x, int32_t y) = 0;
    virtual void ShowMonsterInfo(int32_t walkerId, int32_t x, int32_t y) = 0;
    // Whether it shows that slot (kind 0) or monster (kind 1).
    virtual bool IsMiddleInfoShownFor(int32_t kind, int32_t id) const = 0;
    virtual void ResetMiddleInfo() = 0;

    // --- Read-outs and the level clock ---
    // The level's time limit; the clock starts running against the main clock.
    virtual void StartClock(int32_t minutes, int32_t seconds) = 0;
    virtual void SetExpertTime(int32_t minutes, int32_t seconds) = 0;
    // Recomputes the dial at once (after a restored level moved the clock).
    virtual void UpdateClock() = 0;
    // The build tabs' new-draft marks, once the level's offers are read.
    virtual void InitDraftCounters() = 0;
    // Rebuilds the money, mana, worker, goods and coverage read-outs.
    virtual void UpdateResourceTexts() = 0;
    virtual void SetProfitBarComplete(bool complete) = 0;
    // 2 when the time ran out, 1 at least the expert time left, else 0.
    virtual int32_t GetTimeGrade() const = 0;
    // The fraction of the level time left.
    virtual float GetTimeLeftFraction() const = 0;
    // The badge threshold: badges show while it is at most the level's counter.
    virtual int32_t GetBadgeThreshold() const = 0;
    virtual void AddMonsterKill(int32_t monsterType) = 0;
    // The level intro closed: the level clock starts.
    virtual void OnIntroClosed() = 0;

    // --- Level tasks ---
    // One condition of a level task. key is "T-C": the task number, a minus
    // and the condition's index; a is a stall kind (0 attraction, 1 trade,
    // 2 bonus) and b a stall id for the kinds that name a stall.
    virtual void AddTaskCondition(int32_t kind, int32_t value, const TString& key, int32_t a, int32_t b, int32_t c) = 0;
    // Every condition of every task, in order, with its kind, stall kind (a)
    // and stall id (b); the visitor may rewrite the id (the level turns stall
    // ids into description indices once its descriptions are ordered).
    using TConditionVisitor = std::function<void(int32_t kind, int32_t stallKind, int32_t& stallId)>;
    virtual void VisitTaskConditions(const TConditionVisitor& visit) = 0;
    // Orders the conditions by their keys (task, then condition), keeping
    // equal keys in the order they were added.
    virtual void SortTasks() = 0;
    // One row of the intro card per task condition (at most four): its
    // label, its target text, a third text (empty; on a resumed level the
    // done word of a condition already met) and its star count.
    struct TTaskRow
    {
        TString label;
        TString target;
        TString third;
        int32_t stars = 0;
    };
    virtual std::vector<TTaskRow> GetTaskSummary() const = 0;
    // A level resumed from its saved state: its tasks as they stand. The
    // tasks before leftAt (the task shown when the level was left) were met
    // and stay passed; from there the conditions are counted at once, the
    // tasks met now are passed over without a sound, and the intro card's
    // rows mark the conditions already met.
    virtual void ResumeTasks(int32_t leftAt) = 0;
    // The index of the task shown (0 before the tasks are sorted).
    virtual int32_t GetShownTaskGroup() const = 0;
    // The string-table label of the intro card's line under its rows: it
    // tells a resumed level from a new one, and whether tasks follow the
    // shown one.
    virtual TString GetIntroTextLabel() const = 0;
    // The result screen's row thresholds "zl_level" and "zg_level".
    virtual int32_t GetResultRowLow() const = 0;
    virtual int32_t GetResultRowHigh() const = 0;
    // The level's tasks and how many of them are complete.
    virtual int32_t GetTaskCount() const = 0;
    virtual int32_t GetCompletedTaskCount() const = 0;

    // --- What a saved level keeps of the HUD ---
    // The (stall kind, description index) pairs whose draft was paid in
    // this level.
    virtual std::vector<LevelSnapshot::PayDraft> GetPayDrafts() const = 0;
    virtual void SetPayDrafts(const std::vector<LevelSnapshot::PayDraft>& drafts) = 0;
    // The monster kills, one count per monster type.
    virtual std::vector<int32_t> GetMonsterKills() const = 0;
    virtual void SetMonsterKills(const std::vector<int32_t>& kills) = 0;
};

// The HUD of a level before the wiring installs the real one: shows nothing,
// takes no event, keeps nothing. Fakes derive from it and answer what their
// test needs.
class TNoLevelHud : public ILevelHud
{
public:
    void Update() override {}
    void Draw() override {}
    bool OnMouseDown(int32_t x, int32_t y) override { return (void)x, (void)y, false; }
    bool OnMouseMove(int32_t x, int32_t y) override { return (void)x, (void)y, false; }
    bool OnMouseUp(int32_t x, int32_t y) override { return (void)x, (void)y, false; }
    void UpdateButtonHover(int32_t x, int32_t y) override { (void)x, (void)y; }
    void ClearButtonInfo() override {}
    void UpdateInfoHover(int32_t x, int32_t y) override { (void)x, (void)y; }
    void SelectTab(int32_t tab, bool force) override { (void)tab, (void)force; }
    int32_t GetCurrentTab() const override { return -1; }
    void RefreshButtonInfo() override {}
    void ShowStallInfo(int32_t stallId, int32_t x, int32_t y) override { (void)stallId, (void)x, (void)y; }
    int32_t GetShownStallId() const override { return -1; }
    void ClearStallInfo() override {}
    void ShowSlotInfo(int32_t slotIndex, int32_t x, int32_t y) override { (void)slotIndex, (void)x, (void)y; }
    void ShowMonsterInfo(int32_t walkerId, int32_t x, int32_t y) override { (void)walkerId, (void)x, (void)y; }
    bool IsMiddleInfoShownFor(int32_t kind, int32_t id) const override { return (void)kind, (void)id, false; }
    void ResetMiddleInfo() override {}
    void StartClock(int32_t minutes, int32_t seconds) override { (void)minutes, (void)seconds; }
    void SetExpertTime(int32_t minutes, int32_t seconds) override { (void)minutes, (void)seconds; }
    void UpdateClock() override {}
    void InitDraftCounters() override {}
    void UpdateResourceTexts() override {}
    void SetProfitBarComplete(bool complete) override { (void)complete; }
    int32_t GetTimeGrade() const override { return 0; }
    float GetTimeLeftFraction() const override { return 1.0f; }
    int32_t GetBadgeThreshold() const override { return 0; }
    void AddMonsterKill(int32_t monsterType) override { (void)monsterType; }
    void OnIntroClosed() override {}
    void AddTaskCondition(int32_t kind, int32_t value, const TString& key, int32_t a, int32_t b, int32_t c) override
    {
        (void)kind, (void)value, (void)key, (void)a, (void)b, (void)c;
    }
    void VisitTaskConditions(const TConditionVisitor& visit) override { (void)visit; }
    void SortTasks() override {}
    std::vector<TTaskRow> GetTaskSummary() const override { return {}; }
    void ResumeTasks(int32_t leftAt) override { (void)leftAt; }
    int32_t GetShownTaskGroup() const override { return 0; }
    TString GetIntroTextLabel() const override { return "intro_text"; }
    int32_t GetResultRowLow() const override { return 0; }
    int32_t GetResultRowHigh() const override { return 0; }
    int32_t GetTaskCount() const override { return 0; }
    int32_t GetCompletedTaskCount() const override { return 0; }
    std::vector<LevelSnapshot::PayDraft> GetPayDrafts() const override { return {}; }
    void SetPayDrafts(const std::vector<LevelSnapshot::PayDraft>& drafts) override { (void)drafts; }
    std::vector<int32_t> GetMonsterKills() const override { return {}; }
    void SetMonsterKills(const std::vector<int32_t>& kills) override { (void)kills; }
};

class ILevelHelper
{
public:
    virtual ~ILevelHelper() = default;

    // A level starts: the helper reads its part of the helper script for it
    // and queues the level's time hints. The level is borrowed until the
    // helper's ReleaseImages (the level's clear).
    virtual void BeginLevel(TGameLogic& level, int32_t levelNumber) = 0;
    // The helper is active in this level.
    virtual bool IsActiveInLevel() const = 0;
    // A tutorial part is shown.
    virtual bool IsTutorialRunning() const = 0;
    // The helper's panel is up over the tray: a hint, a message or a
    // tutorial step's text.
    virtual bool IsPanelShown() const = 0;
    // The tutorial holds the game: a resume leaves the simulation stopped.
    virtual bool IsHoldingGame() const = 0;
    // The current tutorial part's click type.
    virtual int32_t GetClickType() const = 0;
    // The tutorial's click filter (a press may end the step).
    virtual bool AllowsClick(int32_t x, int32_t y) = 0;
    virtual void ShowHint(int32_t hint) = 0;
    // A hint whose text names what it is about: its "%s" and "%d" take the
    // words in order (a stall's name, amounts).
    virtual void ShowHintWith(int32_t hint, const std::vector<TDataArg>& words) = 0;
    // False when the point is on the helper's button.
    virtual bool OnMouseMove(int32_t x, int32_t y) = 0;
    virtual void Update() = 0;
    virtual void DrawLowerLayer() = 0;
    virtual void DrawUpperLayer() = 0;
    // The level's pictures go with the level.
    virtual void ReleaseImages() = 0;
    // The player closed the tutorial (its closed flag is set).
    virtual void SetTutorialClosed() = 0;
    // Ends the current tutorial part; keep leaves the panel in its tutorial
    // layout.
    virtual void CloseBubble(bool keep) = 0;

    // --- What the HUD asks of the helper ---
    // The tutorial's release filter: true when the release ended the step.
    virtual bool ReleaseFilter(int32_t x, int32_t y) = 0;
    // A press with no tutorial shown: true when it hit the shown panel.
    virtual bool OnHelperButton(int32_t x, int32_t y) = 0;
    // Moves the panel by k steps (a tab opened or closed).
    virtual void ShiftPanel(int32_t k, bool flag) = 0;
    // The panel, inside the HUD's draw.
    virtual void DrawInHud() = 0;
    // The message of a disabled HUD button that was pressed.
    virtual void ShowMessage(int32_t id) = 0;
    // The same, its text filled with the words as ShowHintWith fills a hint.
    virtual void ShowMessageWith(int32_t id, const std::vector<TDataArg>& words) = 0;
};

// The helper before the wiring installs one: inactive, lets every click
// through, shows nothing. Fakes derive from it.
class TNoLevelHelper : public ILevelHelper
{
public:
    void BeginLevel(TGameLogic& level, int32_t levelNumber) override { (void)level, (void)levelNumber; }
    bool IsActiveInLevel() const override { return false; }
    bool IsTutorialRunning() const override { return false; }
    bool IsPanelShown() const override { return false; }
    bool IsHoldingGame() const override { return false; }
    int32_t GetClickType() const override { return -1; }
    bool AllowsClick(int32_t x, int32_t y) override { return (void)x, (void)y, true; }
    void ShowHint(int32_t hint) override { (void)hint; }
    void ShowHintWith(int32_t hint, const std::vector<TDataArg>& words) override { (void)hint, (void)words; }
    bool OnMouseMove(int32_t x, int32_t y) override { return (void)x, (void)y, true; }
    void Update() override {}
    void DrawLowerLayer() override {}
    void DrawUpperLayer() override {}
    void ReleaseImages() override {}
    void SetTutorialClosed() override {}
    void CloseBubble(bool keep) override { (void)keep; }
    bool ReleaseFilter(int32_t x, int32_t y) override { return (void)x, (void)y, false; }
    bool OnHelperButton(int32_t x, int32_t y) override { return (void)x, (void)y, false; }
    void ShiftPanel(int32_t k, bool flag) override { (void)k, (void)flag; }
    void DrawInHud() override {}
    void ShowMessage(int32_t id) override { (void)id; }
    void ShowMessageWith(int32_t id, const std::vector<TDataArg>& words) override { (void)id, (void)words; }
};

// Makes the HUD of a level for its level logic.
using TLevelHudMaker = std::function<std::unique_ptr<ILevelHud>(TGameLogic& level)>;

// The level start asks the maker for each level's HUD; an empty maker (the
// default) gives the do-nothing HUD.
void SetLevelHudMaker(TLevelHudMaker maker);
// A new HUD: the installed maker's, or the do-nothing one (also when the
// maker answers null). Never null.
std::unique_ptr<ILevelHud> MakeLevelHud(TGameLogic& level);

// The helper the level answers to whenever it needs it; borrowed (the level
// never keeps it: the helper ends before the level logic). Null restores the
// do-nothing helper.
void SetLevelHelper(ILevelHelper* helper);
ILevelHelper& GetLevelHelper();

// Forgets the installed maker and helper (the test entry, before each test).
void ResetGameLevelGlobals();
