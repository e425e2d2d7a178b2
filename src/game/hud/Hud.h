// HUD: the in-level head-up display. The strip of tabs along the bottom of
// the level picture, the buttons of the open tab, the read-outs, the level
// clock, the profit bar and the info windows. One per level: the level logic
// makes it through the maker the game's wiring installs, drives it every
// frame (update, draw, mouse) through ILevelHud and deletes it with the level.
// Every position, size, colour and label comes from the layout script
// "scripts/game_logic/hud.lua" (HudLayout.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "core/ValueTypes.h"
#include "game/hud/HudButton.h"
#include "game/hud/HudText.h"
#include "game/hud/HudWindows.h"
#include "game/level/LevelHud.h"

class TGameLogic;
class THudLayoutTable;
class TLevelStall;
class TLuaTable;
class TMyAnimSprite;
class TMySprite;
class TMySpritePattern;
class TTextGraphic;
struct SStallDesc;

class HUD : public ILevelHud
{
public:
    // The open tab when none is open.
    static constexpr uint32_t kNoTab = 0xFFFFFFFFu;
    static constexpr uint32_t kTabCount = kHudTabCount;
    // The gap between the texts of a task line (value, separator, target),
    // laid out after each new value; the separator sits 2 pixels nearer,
    // the target 3.
    static constexpr int32_t kTaskRowSpacing = 4;

    // What HUD::Pay pays for.
    enum PurchaseKind : int32_t
    {
        kPurchaseMana = 0,
        kPurchaseWorkers = 1,
        kPurchaseDraft = 2,  // a draft of a build list
    };

    // The read-out texts, in the layout's order.
    enum ReadOut : int32_t
    {
        kMoney = 0,
        kProfit,
        kMana,
        kWorker,
        kWorker2,
        kWorkerDop,
        kGood,
        kFunCustomer,
        kFunCustomer2,
        kFunCustomerDop,
        kTask,
        kTask2,
        kLevel,
        kTime,
        kReadOutCount
    };

    // The 34 info-window labels, by index.
    static constexpr int32_t kLayoutTextCount = 34;

    struct SPurchase
    {
        int32_t kind = -1;  // the build-list kind (build purchases only)
        int32_t item = -1;  // -1 none
        int32_t start = 0;
        int32_t duration = 0;
    };

    // The layout numbers the HUD keeps.
    struct SLayout
    {
        // gTab
        int32_t tabX = 0;
        int32_t tabY = 0;
        int32_t tabRaise = 0;
        int32_t limitY = 0;
        TPoint menu;
        TPoint help;
        int32_t blinkInterval = 1000;
        float tabTextAcc = 1.5f;
        TPoint taskWindow{600, 0};
        TString paramFunCustomer;
        TString paramNeededGood;
        // gClock
        TFloatPoint clock;
        TFloatPoint handOffset;
        TFloatPoint peaOffset;
        TFloatPoint frameOffset;
        int32_t peaCount = 24;
        int32_t moveTime = 500;
        // gButton
        int32_t buttonY = 515;
        int32_t buttonW = 90;
        int32_t buttonGap = 10;
        // The room the row has between the tray's side wells.
        int32_t rowLeft = 0;
        int32_t rowRight = 800;
        int32_t textDispX = 5;
        int32_t textDispY = 5;
        TFloatVector4 mainColor{0.0f, 0.0f, 0.0f, 1.0f};
        // gDefInfo
        TPoint panel;
        TFloatPoint zlPlace;
        TFloatPoint zgPlace;
        int32_t zlLevel = 0;
        int32_t zgLevel = 0;
        int32_t funCustomerX = 0;
        // gTabInfo
        TString dopPattern;
        TPoint progressBarBack;
        TPoint progressBarLine;
    };

    explicit HUD(TGameLogic& owner);
    ~HUD() override;
    HUD(const HUD&) = delete;
    HUD& operator=(const HUD&) = delete;

    // Reads the layout and builds every sprite, text and button; leaves the
    // mana shop open.
    void CreateSprites();
    void LoadLayout();
    void CreateClockSprites();

    // --- ILevelHud ---
    void Update() override;
    void Draw() override;
    bool OnMouseDown(int32_t x, int32_t y) override;
    // Always false: the level keeps its own hover handling.
    bool OnMouseMove(int32_t x, int32_t y) override;
    bool OnMouseUp(int32_t x, int32_t y) override;
    void UpdateButtonHover(int32_t x, int32_t y) override;
    // A tab of 9 or more (or negative) is unknown and does nothing.
    void SelectTab(int32_t tab, bool force) override;
    int32_t GetCurrentTab() const override;
    void ShowStallInfo(int32_t stallId, int32_t x, int32_t y) override;
    int32_t GetShownStallId() const override;
    void ClearStallInfo() override;
    bool IsMiddleInfoShownFor(int32_t kind, int32_t id) const override;
    void ResetMiddleInfo() override;
    void StartClock(int32_t minutes, int32_t seconds) override;
    void SetExpertTime(int32_t minutes, int32_t seconds) override;
    void UpdateClock() override;
    void SetProfitBarComplete(bool complete) override;
    int32_t GetTimeGrade() const override;
    float GetTimeLeftFraction() const override { return fractionLeft_; }
    void OnIntroClosed() override { started_ = true; }

    // --- Read-outs, purchases and the shop buttons ---
    // Refreshes the read-outs: a text is rebuilt only when its value changed;
    // mana and workers every call.
    void UpdateResourceTexts() override;
    // Gives the text room for the icon as leading spaces, shows it and places
    // the icon in that room.
    void PlaceTextIcon(TMySpritePattern& icon, HudText& text, const TString& shown);
    // The coverage row (icon, left, separator, total) round the layout's row x.
    void LayoutCoverageRow(TMySpritePattern* icon, HudText& left, HudText& dop, HudText& total);
    // Starts a purchase: kind 0 mana shop item, 1 worker shop item, 2 the
    // entry of build list listKind (whose money the caller takes).
    void Pay(int32_t kind, int32_t item, int32_t listKind = -1);
    // The shop buttons' callbacks: nothing while a purchase of the shop runs
    // or the money is below the cost.
    void OnManaButton(int32_t item);
    void OnWorkerButton(int32_t item);
    // The shop price of an item after the discount of its stalls, never below
    // 0; 0 for an item the shop does not have.
    int32_t ShopCost(bool mana, int32_t item);
    // What the mana (true) or worker shop's row is to the player now: a
    // button to press, a purchase under way that ends by itself, or greyed
    // for lack of money.
    enum TShopReach : int32_t
    {
        kShopOpen,
        kShopBuying,
        kShopTooDear,
    };
    TShopReach ShopReach(bool mana);
    // Prices, affordability, enabling and hints of the open tab's buttons.
    void RefreshTabButtons();
    // " +amount" of the running mana (true) or worker purchase; empty when
    // none runs.
    TString Coming(bool mana) const;
    // Ends the purchases whose time has passed.
    void CompletePurchases();
    // The draft blink: the labels of build tabs whose kind has a new draft
    // swap with their alternative labels every blink interval until opened.
    void InitDraftCounters() override;
    void StepDraftBlink();
    // Opening build tab 2 to 4 clears its kind's new-draft flag.
    void ClearDraftBlink(int32_t tab);
    bool IsDraftBlinkRunning() const { return blinkRunning_; }
    bool IsNewDraft(int32_t kind) const
    {
        return kind >= 0 && static_cast<size_t>(kind) < newDrafts_.size() && newDrafts_[static_cast<size_t>(kind)] != 0;
    }
    // 0 mana, 1 workers, 2 build list.
    const SPurchase& GetPurchase(int32_t kind) const
    {
        return kind == 0 ? manaPurchase_ : kind == 1 ? workerPurchase_ : buildPurchase_;
    }

    // --- Info windows (HudInfo.cpp) ---
    // Fills the button info window for button i of the open tab by the tab
    // and arms it (on build tabs a draft that cannot be bought clears it).
    void ShowButtonInfo(size_t i);
    // The bubble's words for button b from what it does now; false when it
    // has nothing to tell.
    bool FillButtonInfo(const HudButton& b);
    // The shown button's bubble filled again (once a frame).
    void FollowButtonInfo();
    // Tab 5: the info of the selected stall's service button shown.
    void RefreshButtonInfo() override;
    // The description's name and values at the level.
    // price: the cost line's number (what the button pays, or the stall's
    // own price in its info window).
    void FillDescriptionInfo(int32_t kind, const SStallDesc* desc, HudInfoWindow& window, int32_t level,
                             int32_t price);
    // A plan's button: the plan's price, then what the stall costs to build.
    void FillDraftInfo(int32_t kind, int32_t entry, const SStallDesc& desc, HudInfoWindow& window);
    // The stall's name and values; the window remembers the stall's id.
    void FillStallInfo(TLevelStall& stall, HudInfoWindow& window);
    void FillBrokenCharmInfo(const TLevelStall& stall, HudInfoWindow& window);
    void ShowSlotInfo(int32_t slotIndex, int32_t x, int32_t y) override;
    void ShowMonsterInfo(int32_t walkerId, int32_t x, int32_t y) override;
    void UpdateInfoHover(int32_t x, int32_t y) override;
    // The task hint for condition i of the shown task (text: what a done
    // condition shows).
    void ShowTaskCondition(int32_t i, const TString& text);
    // Colours condition i's line as selected (or as its state says).
    void SetTaskSelected(int32_t i, bool selected);
    // The windows' delayed shows and per-frame refills (from Update); once
    // the level is won every window is closed.
    void StepInfoWindows();
    // The HUD's bubbles; one at most shows at a time.
    enum class Bubble : int32_t
    {
        kNone,
        kButton,
        kLittle,
        kTask,
        kMiddle,
        kStall,
    };
    // The one place that decides, each frame (from Draw), which bubble shows
    // and where: none over a won level; a button's not while the helper's
    // panel is up over the tray; then the first shown in the order of the
    // enum, placed for its thing (a monster where it stands now) clear of
    // the Tasks panel where it can be.
    Bubble ArrangeBubbles();
    Bubble GetShownBubble() const { return shownBubble_; }
    // The level is won: its win sequence runs or has ended.
    bool IsLevelWon() const;
    // Where the Tasks panel is drawn; an empty box while it is closed.
    TRect TaskPanelBox() const;
    // A monster or a courier stands under the open Tasks panel: the panel is
    // drawn see-through so that the walker shows (and can be clicked, as the
    // panel takes no clicks).
    bool IsWalkerUnderTaskPanel() const;
    // The stall the stall info window shows; null (and the window closed)
    // once that stall is gone.
    TLevelStall* ShownStall();
    // The layout text by index; empty for an index the layout lacks.
    const TString& LayoutText(int32_t index) const;
    void ClearButtonInfo() override;
    int32_t GetBadgeThreshold() const override { return layout_.zlLevel; }
    int32_t GetResultRowLow() const override { return layout_.zlLevel; }
    int32_t GetResultRowHigh() const override { return layout_.zgLevel; }

    // --- Level tasks (HudTasks.cpp) ---
    struct STaskCondition
    {
        int32_t kind = 0;
        int32_t stallKind = -1;
        int32_t description = -1;
        int32_t level = -1;
        int32_t firstStar = -1;
        int32_t target = 0;
        int32_t progress = 0;
        bool done = false;
        int32_t index = 0;
    };
    struct STaskGroup
    {
        std::vector<STaskCondition> conditions;
        int32_t number = 0;
    };
    // One line of the task window: its icon and five texts (label,
    // progress, separator, target, the line under it).
    struct STaskLine
    {
        std::unique_ptr<TMySprite> icon;
        std::vector<std::unique_ptr<HudText>> texts;
    };
    void AddTaskCondition(int32_t kind, int32_t value, const TString& key, int32_t a, int32_t b, int32_t c) override;
    void VisitTaskConditions(const TConditionVisitor& visit) override;
    void SortTasks() override;
    // Progress of the kinds that count stalls and the statistics records.
    void EvaluateTasks();
    // Progress of the kinds that read the economy and the level's counters.
    void EvaluateTaskValues();
    // Done states, the sound, the next task; the last task won finishes the
    // level (once).
    void RefreshTasks(bool force);
    void BuildTaskWindow();
    // The line's value, separator and target placed after its label.
    void LayoutTaskRow(STaskLine& line);
    // The progress text of line i.
    void UpdateTaskConditionText(size_t i);
    // Line i's icon and colours as done or not.
    void SetTaskLineDone(size_t i, bool done);
    // The label of a condition's line: the layout's pattern of its kind or
    // the name of the stall it names.
    TString TaskLabel(const STaskCondition& c) const;
    void DrawTaskWindow();
    std::vector<TTaskRow> GetTaskSummary() const override { return taskSummary_; }
    void ResumeTasks(int32_t leftAt) override;
    TString GetIntroTextLabel() const override;
    int32_t GetTaskCount() const override { return static_cast<int32_t>(taskGroups_.size()); }
    int32_t GetCompletedTaskCount() const override { return tasksCompleted_; }
    std::vector<LevelSnapshot::PayDraft> GetPayDrafts() const override { return payDrafts_; }
    void SetPayDrafts(const std::vector<LevelSnapshot::PayDraft>& drafts) override { payDrafts_ = drafts; }
    // The kill tally: the monster-name list's counters, by monster type.
    void AddMonsterKill(int32_t monsterType) override;
    std::vector<int32_t> GetMonsterKills() const override { return monsterCounters_; }
    void SetMonsterKills(const std::vector<int32_t>& kills) override;
    const std::vector<STaskGroup>& GetTaskGroups() const { return taskGroups_; }
    int32_t GetShownTaskGroup() const override { return shownGroup_; }
    int32_t GetDoneConditionCount() const { return doneConditions_; }
    const std::vector<STaskLine>& GetTaskLines() const { return taskLines_; }
    const std::vector<std::unique_ptr<TMySprite>>& GetTaskStars() const { return taskStars_; }
    TMySprite* GetTaskWindow() const { return taskWindow_.get(); }
    bool IsTaskListOpen() const { return taskListOpen_; }

    // One frame of the clock (from Update unless the level is stopped).
    void StepClock();
    // The profit bar's fill (from Update).
    void StepProfitBar();

    // --- What the other HUD parts and tests read ---
    TGameLogic& GetOwner() const { return owner_; }
    uint32_t GetOpenTab() const { return openTab_; }
    const SLayout& GetLayout() const { return layout_; }
    HudText& GetReadOut(int32_t which) { return *readOuts_[static_cast<size_t>(which)]; }
    const std::vector<std::unique_ptr<HudText>>& GetTabTexts() const { return tabTexts_; }
    // The selected stall's tab (tabs 5 to 8 stand in one place): its label,
    // the land panel's label, and the words its row shows while no stall is
    // selected ("stall_tab_text", in this order).
    enum EStallTabText : size_t
    {
        kStallTabLabel,
        kLandTabLabel,
        kNoStallWords,
        kStallTabTextCount
    };
    const std::vector<std::unique_ptr<HudText>>& GetStallTabTexts() const { return stallTabTexts_; }
    // What that tab shows now: the land panel's label while it is open, else
    // the stall's; and, while the tab is open with no stall, the words.
    std::vector<const HudText*> ShownStallTabTexts() const;
    const std::vector<std::unique_ptr<HudText>>& GetDefStaticTexts() const { return defStaticTexts_; }
    const std::vector<std::unique_ptr<HudText>>& GetTabStaticTexts() const { return tabStaticTexts_; }
    const std::vector<std::vector<std::unique_ptr<HudText>>>& GetTaskTextGroups() const { return taskTextGroups_; }
    const std::vector<TString>& GetLayoutTexts() const { return layoutTexts_; }
    const std::vector<TString>& GetTaskPrefixTexts() const { return taskPrefixes_; }
    const std::vector<TString>& GetIconNames() const { return iconNames_; }
    const std::vector<TPoint>& GetIconPoints() const { return iconPoints_; }
    const std::vector<TString>& GetTaskIconNames() const { return taskIconNames_; }
    const std::vector<TString>& GetTaskPatterns(int32_t which) const { return taskPatterns_[which != 0 ? 1 : 0]; }
    const std::vector<TString>& GetMonsterNames() const { return monsterNames_; }
    const std::vector<int32_t>& GetMonsterCounters() const { return monsterCounters_; }
    const std::vector<std::pair<int32_t, int32_t>>& GetManaOffers() const { return manaOffers_; }
    const std::vector<std::pair<int32_t, int32_t>>& GetWorkerOffers() const { return workerOffers_; }
    HudButton& GetMenuButton() const { return *menuButton_; }
    HudButton& GetHelpButton() const { return *helpButton_; }
    const std::vector<std::unique_ptr<HudButton>>& GetButtons() const { return buttons_; }
    HudInfoWindow& GetButtonInfo() const { return *buttonInfo_; }
    HudInfoWindow& GetStallInfo() const { return *stallInfo_; }
    HudMiddleInfoWindow& GetMiddleInfo() const { return *middleInfo_; }
    HudLittleInfoWindow& GetLittleInfo() const { return *littleInfo_; }
    HudTaskHint& GetTaskHint() const { return *taskHint_; }
    TMySprite* GetTabSprite(uint32_t tab) const;
    TMySprite& GetPlate(int32_t which) const { return which == 0 ? *plateLev_ : *platePrv_; }
    TMySprite& GetTimeBar(int32_t layer) const { return *timeBar_[layer]; }
    TMySprite& GetProfitBar(int32_t layer) const { return *profitBar_[layer]; }
    TMySprite* GetPanel() const { return panel_.get(); }
    TMySprite* GetClockFace() const { return clockFace_.get(); }
    TMySprite* GetHand() const { return hand_.get(); }
    TMySprite* GetExpertHand() const { return expertHand_.get(); }
    const std::vector<std::unique_ptr<TMySprite>>& GetPeas() const { return peas_; }
    const std::vector<std::unique_ptr<TMySprite>>& GetBackdrops() const { return backdrops_; }
    const std::vector<std::unique_ptr<TMyAnimSprite>>& GetIndicators() const { return indicators_; }
    TTextGraphic* GetClockText() const { return clockText_.get(); }
    bool IsClockRunning() const { return clockRunning_; }
    bool IsSlidingOut() const { return slideOut_; }
    int32_t GetTimeLimit() const { return timeLimit_; }
    int32_t GetTimeLeft() const { return timeLeft_; }
    float GetElapsedFraction() const { return elapsed_; }
    bool IsStarted() const { return started_; }
    // The pea step angle: pi / (count / 2); 0 below two peas.
    float PeaStep() const;

    // --- Tabs 2 to 8: the build lists, the selected stall's panels and the
    // land tab (HudTabs.cpp), and their callbacks (HudCallbacks.cpp). With
    // no stall or slot selected a panel builds no buttons and its callbacks
    // do nothing ---
    // One button per entry of the open build list, its id the entry's index.
    void BuildBuildListTab();
    // Repair, upgrade, crash, sell, and for a trade stall delivery.
    void BuildServiceTab();
    void BuildLandTab();
    // Buy at the price, or at a risky price.
    void BuildBuyPanel();
    // Accept the buyer, reject him, cancel the sale.
    void BuildStallPanel();
    void RefreshBuildListTab();
    void RefreshServiceTab();
    void RefreshLandTab();
    void RefreshBuyPanel();
    void RefreshStallPanel();
    // A draft entry starts its purchase (nothing while a draft purchase runs
    // or the money is short); a stall entry starts dragging a new stall.
    void OnBuildListButton(int32_t kind, int32_t entry);
    void OnServiceButton(int32_t disabled, int32_t service);
    void OnStallPanelButton(int32_t action);
    void OnLandButton();
    void OnBuyPanelButton(int32_t choice);
    int32_t GetDraggedEntry() const { return draggedEntry_; }
    int32_t GetBuyChoice() const { return buyChoice_; }
    // The summed discount of the stalls of a bonus type, as a percentage
    // clamped to 0..100.
    int32_t Discount(int32_t bonusType, int32_t x, int32_t y);
    // amount less amount x discount / 100, truncated, never below 0.
    static int32_t Discounted(int32_t amount, int32_t discount);

    // Where a row of n buttons of the given width stands in the room from
    // roomLeft to roomRight: each button's centre x and the scale all are
    // drawn at. A row too long for the room closes up, then shrinks its
    // buttons until it fits.
    struct SRowPlaces
    {
        std::vector<int32_t> x;
        float scale = 1.0f;
    };
    static SRowPlaces PlaceButtonRow(int32_t n, int32_t width, int32_t gap, int32_t roomLeft, int32_t roomRight);

private:
    void DeleteButtons();
    // The selected stall's tab's labels go up with it as it opens (up) and
    // down as it closes.
    void RaiseStallTabLabels(bool up);
    // n buttons in a row centred in the layout's room, with ids 0 to n - 1.
    void MakeButtonRow(int32_t n);
    // The words a disabled button's hint is filled with (a broken charm's
    // name and luck); none for a hint that names nothing.
    std::vector<TDataArg> HintWords(int32_t hint);
    // A disabled button was pressed: the helper says its hint.
    void TellHint(int32_t hint);
    void BuildShopTab(bool mana);
    // The little window's items that open a tab; true when one took the click.
    bool PressLittleInfoItem(int32_t x, int32_t y);
    bool PressTabStrip(int32_t x, int32_t y);
    // Clears the selected slot unless its land is bought and the open tab
    // is a build list (keep).
    void DropSelectedSlot(bool keepBoughtLand);
    void PlaySound(const char* name);
    void StepPurchaseProgress();
    // The progress of the selected stall's or slot's timed work on its button.
    void StepPanelProgress();
    void RefreshShopTab(bool mana);
    // A greyed button's hint that sends the player to a shop whose row is
    // greyed says instead what brings the row back; one that sends the
    // player to the Rides for luck says, while no Ride can be built,
    // upgraded or mended, that none can.
    void RedirectUnreachableHints();
    // A Ride to be built, upgraded or mended with what the level has now.
    bool RideWithinReach();
    // Shows the value through the text's own format unless it is the value
    // last shown; true when it was rebuilt.
    bool Changed(HudText& text, int32_t value);
    void StepIncomeIndicator();
    // Shows a build tab's label (or, alternative, its second label).
    void ShowDraftLabel(int32_t kind, bool alternative);
    // The width of a space in the text's font and size.
    // The width of a space in the text's font at that size.
    int32_t SpaceWidth(const HudText& text, int32_t size) const;
    int32_t Now() const;
    // The time left, its fractions, the read-out and the time bar at now.
    void ShowClockTime(int32_t now);
    void TurnHand(float angle);
    void FadePeas(float angle);

    // Layout reading (HudLayout.cpp).
    void ReadTab(const THudLayoutTable& t);
    void ReadClock(const THudLayoutTable& t);
    void ReadButton(const THudLayoutTable& t);
    void ReadInfoWindow(const THudLayoutTable& t);
    void ReadMiddleInfoWindow(const THudLayoutTable& t);
    void ReadLittleInfoWindow(const THudLayoutTable& t);
    void ReadTaskInfoWindow(const THudLayoutTable& t);
    void ReadLuckyBar(const THudLayoutTable& t);
    void ReadDefInfo(const THudLayoutTable& t);
    void ReadTabInfo(const THudLayoutTable& t);
    void ReadShop(const THudLayoutTable& t, std::vector<std::pair<int32_t, int32_t>>& offers);

    TGameLogic& owner_;
    uint32_t openTab_ = 0;
    std::vector<std::unique_ptr<TMySprite>> tabSprites_;
    uint32_t tabCount_ = 0;
    SLayout layout_;
    std::unique_ptr<TMySprite> strip_;
    std::unique_ptr<HudButton> menuButton_;
    std::unique_ptr<HudButton> helpButton_;
    std::vector<std::unique_ptr<HudText>> tabTexts_;
    std::vector<std::unique_ptr<HudText>> stallTabTexts_;
    std::unique_ptr<TMySprite> panel_;
    std::unique_ptr<TMySprite> plateLev_;
    std::unique_ptr<TMySprite> platePrv_;
    std::vector<std::unique_ptr<HudText>> readOuts_;
    std::vector<TString> iconNames_;
    std::vector<TPoint> iconPoints_;
    std::vector<std::unique_ptr<TMySprite>> backdrops_;
    std::vector<std::unique_ptr<TMyAnimSprite>> indicators_;
    std::vector<std::unique_ptr<HudText>> defStaticTexts_;
    std::vector<std::unique_ptr<HudText>> tabStaticTexts_;
    // The task list.
    bool taskListOpen_ = false;
    std::vector<std::vector<std::unique_ptr<HudText>>> taskTextGroups_;
    std::vector<TString> taskIconNames_;
    std::vector<TPoint> taskIconPoints_;
    std::vector<std::unique_ptr<TMySprite>> taskIcons_;
    std::vector<TString> taskPatterns_[2];
    std::vector<TString> monsterNames_;
    std::vector<int32_t> monsterCounters_;
    std::vector<TString> taskPrefixes_;
    int32_t buildKind_ = -1;
    int32_t draggedEntry_ = -1;
    std::vector<std::pair<int32_t, int32_t>> manaOffers_;
    std::vector<std::pair<int32_t, int32_t>> workerOffers_;
    int32_t buyChoice_ = -1;
    SPurchase manaPurchase_;
    SPurchase workerPurchase_;
    SPurchase buildPurchase_;
    // The time bar: layer 2 (back), layer 3 (expert indicator), layer 1 (fill).
    std::unique_ptr<TMySprite> timeBar_[3];
    // The profit bar: layer 2, layer 1 (fill).
    std::unique_ptr<TMySprite> profitBar_[2];
    std::vector<std::unique_ptr<HudButton>> buttons_;
    // The clock.
    int32_t timeLimit_ = 0;
    int32_t timeLeft_ = 0;
    int32_t expertTime_ = 0;
    float fractionLeft_ = 1.0f;
    float elapsed_ = 0.0f;
    std::unique_ptr<TTextGraphic> clockText_;
    std::unique_ptr<HudInfoWindow> buttonInfo_;
    std::unique_ptr<HudInfoWindow> stallInfo_;
    std::unique_ptr<HudMiddleInfoWindow> middleInfo_;
    std::unique_ptr<HudLittleInfoWindow> littleInfo_;
    std::unique_ptr<HudTaskHint> taskHint_;
    Bubble shownBubble_ = Bubble::kNone;
    std::unique_ptr<LuckyBar> luckyBar_;
    std::vector<TString> layoutTexts_;
    std::unique_ptr<TMySprite> clockFace_;
    std::unique_ptr<TMySprite> expertHand_;
    std::unique_ptr<TMySprite> hand_;
    std::vector<std::unique_ptr<TMySprite>> peas_;
    bool clockRunning_ = false;
    bool slideOut_ = false;
    int32_t slideStart_ = 0;
    // The draft blink.
    bool blinkRunning_ = false;
    int32_t blinkLast_ = 0;
    bool blinkPhase_ = false;
    std::vector<int32_t> newDrafts_;
    // The level tasks.
    std::vector<STaskGroup> taskGroups_;
    int32_t shownGroup_ = 0;
    int32_t doneConditions_ = 0;
    int32_t tasksCompleted_ = 0;
    bool levelFinished_ = false;
    // The level came back from its saved state (ResumeTasks).
    bool resumed_ = false;
    std::vector<STaskLine> taskLines_;
    std::vector<std::unique_ptr<TMySprite>> taskStars_;
    std::unique_ptr<TMySprite> taskWindow_;
    std::vector<TTaskRow> taskSummary_;
    std::vector<LevelSnapshot::PayDraft> payDrafts_;
    // The level intro closed.
    bool started_ = false;
    // The time read-out is kept current but drawn only under this flag,
    // which nothing sets.
    bool showTimeText_ = false;
};

// The game's HUD maker: a HUD for the level, built.
std::unique_ptr<ILevelHud> MakeGameHud(TGameLogic& level);
