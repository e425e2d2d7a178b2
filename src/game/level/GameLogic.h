// TGameLogic: the level simulation, one object for the whole run of the game.
// It holds what lives on the level map while a level is played (stalls,
// walkers, slots, land and ground elements, effects, the monster spawn
// queue, the economy and the level's HUD), updates it in a fixed order every
// frame, takes the player's input, and books every stall's change of state.
// It is the ILevelContext of every object it makes.
//
// Objects are named by id and looked up each time; a walker or stall removed
// while the level walks a list is kept alive until the walk is over, so a
// removal from inside an object's own call never pulls it from under it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "core/Random.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "game/app/CompleteLevel.h"
#include "game/app/MyParticle.h"
#include "game/app/Singleton.h"
#include "game/level/Economic.h"
#include "game/level/LevelContext.h"
#include "game/level/LevelFactory.h"
#include "game/level/LevelHud.h"
#include "game/level/LevelObjects.h"
#include "game/level/LevelRecords.h"
#include "game/level/ObjectZ.h"
#include "game/level/WalkGrid.h"

class TLevelScript;
class TTextGraphic;
struct SWinSequence;

class TGameLogic : public Singleton<TGameLogic>, public ILevelContext
{
public:
    // The game-wide values of the info script's "gMain" (defaults until the
    // level data reads it).
    struct SGameInfo
    {
        int32_t timeTact = 1000;
        int32_t gofTime = 5000;
        int32_t gotTact = 100;
        int32_t gofAddRadius = 3;
        float gofAddAngle = 0.02f;
        int32_t gofEmiterCnt = 4;
        int32_t gofElementTime = 50;
        int32_t shopMana = 3000;
        int32_t shopMagic = 3000;
        int32_t shopDraft = 3000;
        TFloatVector4 objectColor;
        std::vector<int32_t> attrOrder;
        std::vector<int32_t> tradeOrder;
        std::vector<int32_t> bonusOrder;
        std::vector<int32_t> protectOrder;
    };

    // The level's customers: price, check interval and the type weights.
    struct SCustomerSettings
    {
        int32_t price = 0;
        int32_t interval = 0;
        std::vector<int32_t> weights;
    };

    // Where sounds go: (full name, loop, stop). The game's sound manager
    // unless a test installs its own.
    using TSoundSink = std::function<void(const TString& name, bool loop, bool stop)>;

    // The game's level logic: its own factory, seeded from the clock.
    TGameLogic();
    // A level logic made on its own (tests, tools): its factory (null: one
    // that makes nothing) and random seed.
    TGameLogic(std::unique_ptr<ILevelFactory> factory, uint32_t seed);
    ~TGameLogic() override;

    // --- A level's life ---
    // Clears the level, then starts an empty one: running, an open walk grid,
    // a new economy (its interval the tact, the sale tick bound), the HUD from
    // the installed maker and the lightning manager. The level files fill it.
    void BeginLevel(int32_t levelNumber, int32_t location);
    // Starts level n afresh (LevelStart.cpp): the level begun, its walk grid
    // and scripts loaded, the profile's saved state of this level restored,
    // then the start notification (the intro handler when openIntro is set).
    // False when its scripts failed (LoadLevel): the level is cleared again,
    // not running, and the caller takes the player elsewhere.
    bool StartLevel(int32_t levelNumber);
    // Deletes every level object and resets the level's state.
    void ClearLevel();
    // One simulation step.
    void Update();
    void Draw();
    // Stops or starts the clocks (partial keeps the walkers walking).
    void Pause(bool pause, bool partial);
    bool IsPaused() const { return paused_; }
    bool IsPartialPause() const { return partial_; }
    // A won level plays its win sequence and then reports; a lost one reports
    // at once.
    void FinishLevel(bool won);
    void MakeResult(SCompleteLevel& result) const;
    // The win sequence's state (WinSequence.cpp); null before the first win.
    const SWinSequence* GetWinSequence() const { return level_.win.get(); }
    bool IsWinEffectOn() const { return level_.winEffect; }

    // --- A level in progress, kept in the profile (GameLogicSnapshot.cpp) ---
    // Stores the running level's snapshot in the profile (an invalid one
    // when there is nothing to resume).
    void SaveLevelState();
    // The snapshot as SaveLevelState would store it.
    LevelSnapshot MakeSnapshot() const;
    // Rebuilds the profile's held snapshot over the loaded level, then the
    // profile forgets it. Records naming nothing the level has are skipped.
    void RestoreLevelState();

    // The start-level callback's answer; -1 when none is bound.
    int32_t RequestStartLevel(int32_t level);
    void OnIntroClosed();
    // The economy's payout notification: stalls at work sell and play coins.
    void OnSaleTick();

    // --- Spawning and removing ---
    void SpawnMonster(SpawnEvent event);
    void SpawnCustomer(int32_t type, int32_t a, int32_t b);
    void SpawnCourier(int32_t courierType, int32_t stallId, int32_t load, int32_t a, int32_t b);
    void RemoveMonster(int32_t walkerId);
    void RemoveCourier(int32_t walkerId);
    void AddSpawnEvent(const SpawnEvent& event) { level_.spawnQueue.push_back(event); }
    const std::vector<SpawnEvent>& GetSpawnQueue() const { return level_.spawnQueue; }

    // --- Stalls and slots ---
    // Puts the stall on the slot; with select, starts building it and
    // selects it. Null does nothing.
    void AddGameObject(std::unique_ptr<TLevelStall> stall, int32_t slotIndex, bool select);
    // Removes and deletes the stall; an unknown id does nothing.
    void DeleteGameObject(int32_t stallId);
    // x, y snap to their cell; the footprint is blocked in the grid.
    SSlot* AddSlot(int32_t x, int32_t y, int32_t manaCost, int32_t workerCost);
    SLandElem* AddLandElement(const TString& picture, int32_t x, int32_t y, int32_t ox, int32_t oy);
    SGroundElem* AddGroundElement(const TString& picture, int32_t x, int32_t y, int32_t ox, int32_t oy);
    // Appends a description to its kind's list with a zeroed counter record.
    void AddDescription(std::unique_ptr<SStallDesc> desc);
    const std::vector<std::unique_ptr<SStallDesc>>& GetDescriptions(int32_t kind) const;
    const std::vector<SStallCounters>& GetCounters(int32_t kind) const;

    // --- Level data (GameInfoLoader.cpp, StallDescLoader.cpp, LevelLoader.cpp,
    // LevelLayout.cpp, LevelResources.cpp) ---
    // Reads the game's info script ("gMain", the common settings, the lucky
    // bubble and the game-over caption); both constructors call it. A table
    // the script lacks (or a script that does not run) is logged and keeps
    // its defaults.
    void LoadGameInfo();
    // Builds the begun level (BeginLevel made its HUD and economy) from its
    // scripts: the game-wide captions again, the stall descriptions that
    // ListLevelResources flagged for it, the level info, the ids' final order
    // and the layout. While restoring, no monster wave and no pre-built stall
    // is made. False, logged, when the level info or the layout did not run
    // or was stopped while it was read: the level cannot be played, and the
    // load stops there.
    bool LoadLevel();
    // Descriptions take their offering index as id and that order; the HUD's
    // task conditions that name a stall follow.
    void ResolveDescriptionIds();
    // Appends the resource groups the level needs and records which
    // description files it uses and its location. False when the level's
    // info or layout failed (TLevelScript::Failed; why gets the file and the
    // error): the level cannot start, and the layout is not read after a
    // failed info.
    bool ListLevelResources(int32_t levelNumber, std::vector<TString>& groups,
                            TString* why = nullptr);
    // Set by the level start when a saved state of this level comes back.
    void SetRestoring(bool on) { level_.restoring = on; }
    bool IsRestoring() const { return level_.restoring; }
    // The use flags of the description files of a kind (0 attraction,
    // 1 trade, 2 bonus), by file number, from the last ListLevelResources.
    const std::vector<int32_t>& GetStallUse(int32_t kind) const;
    // The location the last ListLevelResources found.
    int32_t GetLevelLocation() const { return levelLocation_; }
    const SGameOverCaption& GetGameOverCaption() const { return gameOver_; }
    const std::vector<int32_t>& GetTimeFlags() const { return level_.timeFlags; }
    const SLevelStory& GetStory() const { return level_.story; }
    // Where killed monsters' mana flies, and in what time; read at each level
    // start from the game's info ("gMonsterMana").
    const SMonsterMana& GetMonsterMana() const { return level_.monsterMana; }
    // What each building slot of the layout costs to buy.
    int32_t GetLandWorker() const { return level_.landWorker; }
    int32_t GetLandMana() const { return level_.landMana; }
    int32_t GetGroundElementCount() const { return static_cast<int32_t>(level_.groundElems.size()); }
    SGroundElem* GetGroundElement(int32_t index);
    // The background picture and its snow layer; null until the layout
    // names one.
    TMySprite* GetBackground(bool snow) const { return snow ? level_.backgroundSnow.get() : level_.background.get(); }

    // --- Input (GameLogicInput.cpp) ---
    bool OnMouseDown(int32_t x, int32_t y);
    bool OnMouseMove(int32_t x, int32_t y);
    bool OnMouseUp(int32_t x, int32_t y, int32_t button);
    bool OnHudMouseUp(int32_t x, int32_t y);
    void UpdateHover(int32_t x, int32_t y);
    // The index of the stall a click at (x, y) lands on: of the stalls whose
    // hit test holds the point, the one drawn last (in front); -1 none.
    int32_t StallIndexAt(int32_t x, int32_t y);
    void ShowStallInfo(const TLevelStall& stall);
    void SelectGameObject(int32_t stallIndex);
    void SelectSlot(int32_t slotIndex);
    // The plot selected (and its sound played) without turning the panel:
    // the free plot a stall leaves; null when there is no such plot.
    SSlot* MarkSlotSelected(int32_t slotIndex);
    void ClearSelectedStall();
    // The selected slot (deselected and forgotten), or null.
    SSlot* TakeSelectedSlot();
    void StartStallDrag(bool start, int32_t kind, int32_t descriptionId, int32_t a, int32_t b);
    void SetDragPosition(int32_t x, int32_t y);
    void CancelStallDrag();
    // Makes the stall of the kind for the description id and drags it;
    // false (nothing made) for a kind or id the level lacks.
    bool BuyStall(int32_t kind, int32_t descriptionId);
    void BuySlot(int32_t slotIndex, bool free);
    void OnSlotBought(int32_t slotId);

    // --- Stall actions (StallActions.cpp) ---
    void DoStallAction(int32_t stallId, int32_t finished, int32_t entered, bool pay);
    // What entering a state takes from the level when it is paid: the
    // charges of its row, for a stall of the kind and description at the
    // level, with the upgrade discount in percent and the purchase price.
    struct SCharge
    {
        int32_t money = 0;
        int32_t mana = 0;
        int32_t workers = 0;
        int32_t goods = 0;
    };
    static SCharge EntryCharge(const SStallDesc& desc, int32_t kind, int32_t level, int32_t entered,
                               int32_t discount, int32_t price);
    // The same for the stall as it stands: its level, discount and price.
    SCharge EntryCharge(const TLevelStall& stall, int32_t entered);
    // The Helper message of the first thing the level has too little of
    // to pay the charge (0 money, 1 mana, 2 workers, 4 goods sold); -1
    // when it can pay all of it.
    int32_t ShortOf(const SCharge& charge);

    // --- ILevelContext ---
    TClock& GetMainClock() override { return mainClock_; }
    TClock& GetEffectClock() override { return effectClock_; }
    TClock& GetWalkerClock() override { return walkerClock_; }
    int32_t Random() override;
    WalkGrid& GetWalkGrid() override { return *level_.grid; }
    const SGameObjectCommon& GetCommon() const override { return common_; }
    const std::vector<TPoint>& GetCustomerEntries() const override { return level_.customerEntries; }
    const std::vector<TPoint>& GetMonsterEntries() const override { return level_.monsterEntries; }
    int32_t GetLevelNumber() const override { return level_.levelNumber; }
    int32_t GetLocationNumber() const override { return level_.location; }
    int32_t GetSlotCount() const override { return static_cast<int32_t>(level_.slots.size()); }
    TPoint GetSlotPosition(int32_t slotIndex) const override;
    bool IsSlotAt(int32_t x, int32_t y) const override;
    void SetSlotEffectAlpha(int32_t slotIndex, float alpha) override;
    void FreeSlot(int32_t slotIndex) override;
    void ResetSlot(int32_t slotIndex) override;
    int32_t GetStallCount() const override { return static_cast<int32_t>(level_.stalls.size()); }
    TLevelStall* GetStallAt(int32_t index) override;
    TLevelStall* FindStall(int32_t stallId) override;
    int32_t GetSelectedStallId() const override { return level_.selectedStall; }
    int32_t GetMonsterCount() const override { return static_cast<int32_t>(level_.monsters.size()); }
    TLevelWalker* GetMonsterAt(int32_t index) override;
    TLevelWalker* FindMonster(int32_t walkerId) override;
    void RemoveCustomer(int32_t walkerId) override;
    int32_t SumStallsByType(int32_t bonusType, int32_t x, int32_t y) override;
    void DrawCustomerById(int32_t walkerId) override;
    void DrawCourierById(int32_t walkerId) override;
    Economic& GetEconomic() override { return *level_.economic; }
    bool IsWinSequenceRunning() const override { return level_.winRunning; }
    // The win sequence runs or has been reported.
    bool IsWon() const { return level_.winRunning || level_.winReported; }
    // Won (from the start of the win sequence) or lost: nothing counts any
    // more, and what the level counted is what its result says.
    bool IsEnded() const { return level_.ended; }
    std::unique_ptr<IObjectEffect> NewActionEffect() override;
    void SpawnManaDrop(TFloatPoint from, int32_t amount) override;
    void SpawnMonsterClickEffect(int32_t x, int32_t y, int32_t n) override;
    void StrikeLightning(int32_t stallId, int32_t monsterId) override;
    void ShowHint(int32_t hint) override;
    void ShowHintWith(int32_t hint, const std::vector<TDataArg>& words) override;
    void ShowMessage(int32_t id) override;
    void SelectTab(int32_t tab, bool force) override;
    void RefreshButtonInfo() override;
    void SetProfitBarComplete(bool complete) override;
    float GetTimeLeftFraction() const override;
    bool IsBadgeShown() const override;
    void AddMonsterKill(int32_t monsterType) override;
    void PlaySound(const TString& name, bool loop) override;
    void StopSound(const TString& name) override;

    // --- What the HUD, the helper, the level screen and tests read ---
    bool IsRunning() const { return level_.running; }
    // Not running and not being won (a new level screen).
    void ClearRunningFlags()
    {
        level_.running = false;
        level_.winRunning = false;
    }
    bool HasEconomic() const { return level_.economic != nullptr; }
    ILevelHud& GetHud();
    SSlot* GetSlot(int32_t index);
    int32_t GetSelectedSlot() const { return level_.selectedSlot; }
    bool IsDragging() const { return level_.dragging; }
    bool IsDragDelayed() const { return level_.dragDelay; }
    TLevelStall* GetDraggedStall() const { return level_.dragged.get(); }
    TPoint GetDragPosition() const { return {level_.dragX, level_.dragY}; }
    TPoint GetDragValues() const { return {level_.dragA, level_.dragB}; }
    TPoint GetLastMouse() const { return lastMouse_; }
    int32_t GetGoodsSold() const { return level_.goodsSold; }
    void SetGoodsSold(int32_t n) { level_.goodsSold = n; }
    int32_t GetSlotsBought() const { return level_.slotsBought; }
    int32_t GetCustomerCount() const { return static_cast<int32_t>(level_.customers.size()); }
    int32_t GetCourierCount() const { return static_cast<int32_t>(level_.couriers.size()); }
    TLevelWalker* GetCustomerAt(int32_t index);
    TLevelWalker* GetCourierAt(int32_t index);
    int32_t GetManaDropCount() const { return static_cast<int32_t>(level_.manaDrops.size()); }
    int32_t GetLandElementCount() const { return static_cast<int32_t>(level_.landElems.size()); }
    SLandElem* GetLandElement(int32_t index);
    // The depth list in drawing order.
    const std::vector<ObjectZ*>& GetDepthList() const { return level_.depthList; }
    int32_t GetNextObjectId() const { return level_.nextObjectId; }

    SGameInfo& GetGameInfo() { return info_; }
    SCustomerSettings& GetCustomerSettings() { return level_.customerSettings; }

    // --- What the level start set up (LevelStart.cpp) ---
    // The walk grid's overlay picture; null before the first start.
    TMySprite* GetPassNet() const { return level_.passNet.get(); }
    // The "level n" caption; null before the first start.
    TTextGraphic* GetCaption() const { return level_.caption.get(); }
    bool IsDebugGridOn() const { return level_.debugGrid; }
    // The music the last start played ("group:path"); empty when it played
    // none.
    const TString& GetMusic() const { return level_.music; }

    // --- Callbacks the level screen binds ---
    std::function<void()> onOpenMenu;
    std::function<void()> onOpenHelp;
    std::function<void(const SCompleteLevel&)> onResult;
    std::function<void()> onIntro;
    std::function<int32_t(int32_t)> onStartLevel;
    std::function<void()> onAskCloseTutorial;
    // The level screen's pause-request handler (the app reaches it through
    // the running level).
    std::function<void()> onPauseRequest;
    // Set by the level screen before it starts a level.
    bool openIntro = false;

    void OpenInGameMenu();
    void OpenHelp();
    void RequestPause();
    // The player's yes to the close-tutorial question: the level runs on,
    // the helper's tutorial is closed and its shown part ended.
    void CloseTutorial();

    void SetSoundSink(TSoundSink sink) { soundSink_ = std::move(sink); }

private:
    struct SWalkGuard;

    // One level's state: its objects, lists, counters, economy, grid, HUD and
    // presentation. Declared so that what asks the level as it goes (walkers,
    // stalls) goes before what they ask (economy, grid, HUD).
    struct SLevel
    {
        SLevel();
        SLevel(SLevel&&) noexcept;
        SLevel& operator=(SLevel&&) noexcept;
        ~SLevel();

        std::unique_ptr<Economic> economic;
        std::unique_ptr<WalkGrid> grid;
        std::unique_ptr<ILevelHud> hud;
        std::unique_ptr<TLevelLightning> lightning;

        int32_t levelNumber = 0;
        int32_t location = 0;
        bool running = false;
        bool restoring = false;
        // The task shown when the restored level was left.
        int32_t resumedTaskGroup = 0;
        std::vector<TPoint> customerEntries;
        std::vector<TPoint> monsterEntries;

        std::vector<std::unique_ptr<SStallDesc>> descriptions[3];
        std::vector<SStallCounters> counters[3];

        int32_t stallsAdded = 0;
        int32_t selectedStall = -1;  // stall id
        int32_t selectedSlot = -1;   // slot index

        bool dragging = false;
        bool dragVisible = false;
        int32_t dragX = 0;
        int32_t dragY = 0;
        bool dragDelay = false;
        int32_t dragDelayCount = 0;
        int32_t dragDelayLimit = 4;
        int32_t dragA = 0;
        int32_t dragB = 0;
        int32_t goodsSold = 0;

        std::vector<SpawnEvent> spawnQueue;
        int32_t monstersSpawned = 0;
        int32_t couriersSpawned = 0;
        int32_t customersSpawned = 0;
        SCustomerSettings customerSettings;
        int32_t nextCustomerCheck = 0;

        int32_t nextSlotId = 0;
        int32_t slotsBought = 0;
        int32_t nextObjectId = 0;

        bool winRunning = false;
        uint32_t winStart = 0;
        bool winEffect = false;
        // The won level's result went out.
        bool winReported = false;
        // Won or lost: set as the win sequence starts or the loss is told;
        // from then on the level counts nothing and sends no one.
        bool ended = false;

        // Level data.
        std::vector<int32_t> timeFlags;
        SLevelStory story;
        SMonsterMana monsterMana;
        int32_t landWorker = 1;
        int32_t landMana = 100;
        std::unique_ptr<TMySprite> background;
        std::unique_ptr<TMySprite> backgroundSnow;

        // The level start's set-up.
        std::unique_ptr<TMySprite> passNet;
        TTextureRef passImage;
        TTextureRef unpassImage;
        bool debugGrid = false;
        std::shared_ptr<TTextGraphic> caption;
        TString music;

        // The objects (these go first).
        std::unique_ptr<SWinSequence> win;
        std::vector<std::unique_ptr<TLevelManaDrop>> manaDrops;
        std::vector<std::unique_ptr<TMyParticle>> effects;
        std::vector<std::unique_ptr<SSlot>> slots;
        std::vector<std::unique_ptr<SLandElem>> landElems;
        std::vector<std::unique_ptr<SGroundElem>> groundElems;
        // Ground elements and slots, drawn before the depth list.
        std::vector<ObjectZ*> groundList;
        std::vector<ObjectZ*> depthList;
        std::unique_ptr<TLevelStall> dragged;
        std::vector<std::unique_ptr<TLevelStall>> stalls;
        std::vector<std::unique_ptr<TLevelWalker>> monsters;
        std::vector<std::unique_ptr<TLevelWalker>> couriers;
        std::vector<std::unique_ptr<TLevelWalker>> customers;
    };

    // A level state with nothing in it but an open walk grid and a new economy.
    SLevel EmptyLevel();
    void Init(std::unique_ptr<ILevelFactory> factory, uint32_t seed);
    void SortDepthList();
    void EraseFromDepthList(const ObjectZ* object);
    // Takes the walker out of its list and the depth list; deleted now, or
    // at the end of the walk under way.
    void RemoveWalker(std::vector<std::unique_ptr<TLevelWalker>>& list, int32_t walkerId);
    void Bury(std::unique_ptr<ObjectZ> object);
    bool IsBuried(const ObjectZ* object) const;
    void AddWalker(std::vector<std::unique_ptr<TLevelWalker>>& list, std::unique_ptr<TLevelWalker> walker,
                   int32_t kind, int32_t& spawned);
    // Updates the walkers of a list until the first one done, which goes.
    void UpdateWalkers(std::vector<std::unique_ptr<TLevelWalker>>& list, void (TGameLogic::*remove)(int32_t));
    void UpdateCustomerTraffic();
    void UpdateEffects();
    void UpdateManaDrops();
    void StartWinEffect();
    // The counts stop where they are (FinishLevel).
    void EndCounting();
    // Goods sold grow or shrink by the amount while the level runs.
    void CountGoodsSold(int64_t amount);
    void StepEffects();
    void StepCaption();
    void DrawWinSequence();
    // Deletes the win particles and the flash; with caption, the rest too.
    void EndWinSequence(bool caption);
    // What became of one stall record.
    enum class TRestored : uint8_t
    {
        kStall,
        kClamped,  // restored with fewer upgrades than the record names
        kNothing,  // names no kind, description or slot of this level
    };
    TRestored RestoreStall(const LevelSnapshot::GameObject& record);
    void BindStall(TLevelStall& stall);
    int32_t IndexOfStall(int32_t stallId) const;
    void Sound(const TString& name, bool loop, bool stop);
    void DeleteDragged();
    // Level data steps.
    void ReadGameCaptions(TLevelScript& script, bool monsterMana);
    void LoadDescriptions();
    void ReadLevelInfo(TLevelScript& script);
    // False when the layout failed (LevelScriptFailed).
    bool LoadLayout();
    // True, logged with the level, the file and the error's place, when the
    // script failed (TLevelScript::Failed).
    bool LevelScriptFailed(const TLevelScript& script) const;
    void BuildPrebuiltStall(int32_t slotIndex, int32_t kind, int32_t stallId, int32_t upgrades, bool broken,
                            bool inactive);
    // A stall the level provides or a saved level brings back, just added:
    // reported built and upgraded as often as asked, unpaid.
    void RaiseProvidedStall(int32_t stallId, int32_t upgrades);
    // Stall actions.
    void ApplyActionRow(TLevelStall& stall, int32_t kind, int32_t state, bool finishedSide, int32_t finished,
                        int32_t entered, bool pay);
    void CountTask(const TLevelStall& stall, int32_t counter);
    int32_t Discount(const TLevelStall& stall);

    TClock mainClock_;
    TClock walkerClock_;
    TClock effectClock_;
    TMersenneTwister random_;
    std::unique_ptr<ILevelFactory> factory_;
    SGameInfo info_;
    SGameObjectCommon common_;
    // Where the pointer last moved.
    TPoint lastMouse_;

    // Everything one level holds; a level start replaces it whole (ClearLevel).
    SLevel level_;

    bool paused_ = false;
    bool partial_ = false;

    // Objects removed while a walk is under way, deleted when it ends.
    int32_t walking_ = 0;
    std::vector<std::unique_ptr<ObjectZ>> buried_;
    TSoundSink soundSink_;

    // What the last ListLevelResources found (asked before the level starts).
    std::array<std::vector<int32_t>, 3> stallUse_;
    int32_t levelLocation_ = 0;
    // The game-wide win caption, read with the game's info.
    SGameOverCaption gameOver_;
};
