// TMapScreen (window type "MapScreen"): the career map, from which every
// level starts. It shows the checkpoints of one of three modes (the story
// "Career", "SandBox" and "Defender") on a painted map, how well each level
// was finished, which of the five story locations are cleared, plays the
// location-cleared effect once when a location's last level is won, and
// hands the chosen level to the level screen through the profile and the
// script's "play_button". The style table carries the layout (SMapData),
// read once and checked; the map itself is built from that and the profile
// alone (Plan), so it can be tested without drawing. On its first tick it
// loads the front-end groups; a comics due takes over before the map shows.
//
// Failure: lists shorter than the map needs (a Career list shorter than the
// checkpoints to show, SandBox/Defender lists under five places, "locat_place"
// or "clear_locat_place" short of five) are logged when read; the shown
// count is cut to the list and a location or burst without a place is
// skipped. Missing tracked buttons are skipped, and so are key or double
// click presses of a missing button. MapButtonDepress(10) without a held
// saved level, and 11 with nothing shown, do nothing (logged).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "game/app/AnimatedElementList.h"
#include "game/app/screens/GameScreen.h"

class TLuaTable;
class TMyAnimSprite;
class TMyParticle;
class TMySprite;
class TPlayer;
class TTextGraphic;

class TMapScreen : public TGameScreen
{
public:
    static constexpr int32_t kLocationCount = 5;
    static constexpr int32_t kLevelsPerLocation = 10;
    static constexpr int32_t kDoubleClickMs = 200;
    static constexpr int32_t kFadeMs = 2000;
    static constexpr int32_t kBurstDelayMs = 1000;
    static constexpr int32_t kHitAlpha = 200;
    static constexpr const char* kPicturePath = "map:images/core/map_screen/";
    static constexpr const char* kMusic = "core_audio:audio/music/map";
    static constexpr const char* kClick = "core_audio:audio/sound/core/click_map";
    static constexpr const char* kClickLocked = "core_audio:audio/sound/core/click_map_dis";
    static constexpr const char* kScript = "scripts/core/screen/map.lua";
    static constexpr const char* kComicsScript = "scripts/core/screen/comics.lua";
    static constexpr const char* kLoadLevelScript = "scripts/core/load_level.lua";

    enum Mode : int32_t
    {
        kCareer = 0,
        kSandbox = 1,
        kDefender = 2,
        kModeCount = 3
    };

    // A decoration: an animation (name) or a particle system (name: its
    // ".psi" file, image: its picture).
    struct SMapObject
    {
        TString name;
        TString image;
        int32_t x = 0;
        int32_t y = 0;
        int32_t location = -1;  // Career only
        bool active = true;     // switched off by the map's progress, never on again
    };

    // The layout of the three modes as the style gives it.
    struct SMapData
    {
        int32_t mode = kCareer;
        std::array<TString, kModeCount> backgrounds;
        std::array<std::vector<TPoint>, kModeCount> checkpointPlaces;
        std::array<std::vector<SMapObject>, kModeCount> animObjects;
        std::array<std::vector<SMapObject>, kModeCount> particleObjects;
        std::vector<TPoint> locationPlaces;  // Career
        std::array<std::vector<TPoint>, kModeCount> clearPlaces;

        // "Career", "SandBox" and "Defender" of the style; lists shorter
        // than the map needs are logged.
        static SMapData Read(const TLuaTable& style);
    };

    // What the map needs of the profile.
    struct SProgress
    {
        int32_t completedStory = 0;
        int32_t completedSandbox = 0;
        int32_t completedDefender = 0;
        int32_t mapEffectSeen = 0;
        // Finish state by level index (0 "master": finished in time, the
        // silver checkpoint; 1 "expert": finished early, the gold one;
        // other: not finished, or finished after the clock, drawn as not
        // played); missing entries read -1.
        std::vector<int32_t> states;

        static SProgress Of(const TPlayer& player);
        int32_t State(int32_t index) const;
    };

    struct SCheckpoint
    {
        TPoint place;
        bool big = false;
        TString picture;  // under kPicturePath
        bool flash = false;
    };

    // The map a mode and a profile give.
    struct SPlan
    {
        int32_t levelBase = 0;
        int32_t shownCount = 0;
        int32_t selected = 0;
        std::vector<SCheckpoint> checkpoints;
        // Career: the location pictures and their paper covers.
        bool career = false;
        std::array<bool, kLocationCount> locationShown{};
        std::array<bool, kLocationCount> paperShown{};
        // The location whose cleared effect starts, -1 none.
        int32_t effectLocation = -1;
        bool bird = false;
        // Buttons shown (true) or hidden, in the order they are set.
        std::vector<std::pair<const char*, bool>> buttons;
        // What opens the mode's next level, as the map says it under the
        // path: a string label and its numbers (the level to win and the
        // level it opens, each as its own map numbers it); a label of its
        // own when every level of the mode is open.
        TString nextLabel;
        int32_t nextWin = 0;
        int32_t nextOpens = 0;

        // Whether the named button ends shown (1), hidden (0) or untouched (-1).
        int32_t ButtonState(const char* name) const;
    };

    // The map of data's mode for progress; switches off the Career
    // decorations of cleared locations and of those not yet reached.
    static SPlan Plan(SMapData& data, const SProgress& progress);

    // Publishes "MapButtonDepress", "SetCurentLevelToPlayer" and the
    // questions' words ("GetSavedLevelQuestion", "GetLevelSwitchQuestion");
    // starts the screen and click clocks.
    TMapScreen();
    // Pauses the music.
    ~TMapScreen() override;

    ORVELLE_WINDOW_CLASS(TGameScreen);

    // The layout, the bird, the lens; hides "shell"; finds the buttons the
    // pointer is followed over.
    void PostInit(TWindowStyle& style) override;
    // Nothing while loading; the map of the mode, then the helper's panel.
    void Draw() override;
    // The lens over everything (nothing while loading).
    void DrawOverlay() override;
    bool DrawsCursorTrail() const override { return false; }
    // Selects the checkpoint under the press; a double click (within
    // kDoubleClickMs) presses "play_button".
    bool OnMouseDown(TPoint point) override;
    bool OnMouseUp(TPoint point) override;
    // The lens and the system cursor over the map; the hovered checkpoint's
    // number on the lens. False.
    bool OnMouseMove(TPoint point) override;
    // Enter presses "play_button", Escape "main_menu_button" (true); others
    // false. Also while loading; never while a dialog (the go-on question)
    // lies above the map: its keys are the dialog's.
    bool OnKeyDown(int8_t key, int32_t modifiers) override;

    // 0, 1, 2: the mode (rebuilds on a change); 10: resume the held saved
    // level; 11: the selected checkpoint's level to play.
    void MapButtonDepress(int32_t n);
    // Whether the profile holds a saved level in progress that the game can
    // restore (see SavedLevelToOffer).
    bool SetCurentLevelToPlayer();
    // The held saved level when the game can restore it: a level number from
    // 1 whose info and layout scripts exist. Any other is logged and dropped
    // from the profile's memory (the file keeps it); false then.
    static bool SavedLevelToOffer();
    // The go-on question's words for a saved level: the string label and
    // the number the level has on its map (a sandbox or defender level
    // counts from 1 on its own map, as the lens and the HUD show it).
    struct SSavedLevelWords
    {
        TString label;
        int32_t number = 0;
    };
    static SSavedLevelWords SavedLevelWords(int32_t level);
    // A level's name as its map gives it ("level 5", "Sandbox level 2"):
    // the string label and the number, as SavedLevelWords.
    static SSavedLevelWords LevelNameWords(int32_t level);
    // The go-on question naming the held saved level ("You left level 5
    // unfinished. Go on with it?"); the string table's text for the label
    // and the number, or the label itself without a table.
    TString GetSavedLevelQuestion();
    // The question Play asks before it starts the selected checkpoint's level
    // while another level is held in progress (starting one ends the other),
    // naming both; empty when there is nothing to ask: no held level the game
    // can restore, the held level chosen, or nothing shown to choose.
    TString GetLevelSwitchQuestion();
    // "IsModeOpen": whether mode n (0 Career, 1 SandBox, 2 Defender) is
    // open to the player, as the rebuild shows its button.
    bool IsModeOpen(int32_t n);

    bool IsFirstFrame() const { return firstFrame_; }
    const SMapData& GetMapData() const { return data_; }
    const SPlan& GetPlan() const { return plan_; }
    int32_t GetSelected() const { return selected_; }
    int32_t GetRebuildCount() const { return rebuilds_; }
    bool IsEffectRunning() const { return effectRunning_; }
    int32_t GetEffectLocation() const { return effectLocation_; }
    bool IsComicPending() const { return comicPending_; }
    TClock& GetScreenClock() { return screenClock_; }
    // The checkpoint sprites in path order; the location and paper sprites.
    const std::vector<std::unique_ptr<TMySprite>>& GetCheckpoints() const { return checkpoints_; }
    TMySprite* GetLocation(int32_t i) const;
    TMySprite* GetPaper(int32_t i) const;
    // The lens.
    bool IsLensVisible() const { return lens_.visible; }
    const TString& GetLensText() const { return lens_.textValue; }

    // The bird that flies over SandBox and Defender.
    struct SBird
    {
        std::unique_ptr<TMyAnimSprite> sprite;
        TClock clock;
        std::vector<std::pair<TPoint, TPoint>> ways;
        TPoint start{200, 500};
        TPoint end{600, 100};
        TPoint delta{400, -400};
        int32_t sleepTime = 3000;
        int32_t moveTime = 3000;
        bool enabled = false;
        bool sleeping = false;
        bool flying = false;
    };
    const SBird& GetBird() const { return bird_; }

protected:
    std::vector<TString> WantedGroups() override;
    void OnGroupsLoaded() override;
    void Tick() override;
    // The due comic's screen failed as it opened: the map shows itself
    // (once its groups are in) rather than opening the comic again.
    void OnOpenedScreenFailed(const TString& script) override;

private:
    void PublishBindings();
    void ReadBird(const TLuaTable* style);
    void ReadLens(const TLuaTable* style);
    void Rebuild();
    void ApplyPlan();
    void StepEffect();
    void StepBird();
    void FollowPointerOverButtons();
    void MoveRings(int32_t index);
    TPoint CheckpointCentre(int32_t index) const;
    int32_t CheckpointAt(TPoint point) const;
    TWindow* Child(const char* name);

    struct SLens
    {
        std::unique_ptr<TMySprite> lens;
        std::unique_ptr<TMySprite> textBack;
        std::shared_ptr<TTextGraphic> text;
        TString textValue;
        TRect box;
        TFloatVector4 color{0, 0, 0, 1};
        TString lensFile;
        TString textBackFile;
        TString font;
        int32_t size = 0;
        bool visible = false;
    };

    bool firstFrame_ = true;
    TClock screenClock_;
    std::unique_ptr<TMySprite> cursorMask_;
    SMapData data_;
    SPlan plan_;
    std::unique_ptr<TMySprite> background_;
    std::vector<std::unique_ptr<TMySprite>> checkpoints_;
    std::vector<std::unique_ptr<TMyAnimSprite>> overlays_;
    std::vector<std::unique_ptr<TMyAnimSprite>> anims_;
    std::vector<std::unique_ptr<TMyParticle>> particles_;
    // Which map object each anim and particle sprite shows.
    std::vector<int32_t> animSources_;
    std::vector<int32_t> particleSources_;
    std::array<std::unique_ptr<TMySprite>, kLocationCount> locations_;
    std::array<std::unique_ptr<TMySprite>, kLocationCount> papers_;
    SLens lens_;
    int32_t selected_ = 0;
    TAnimatedElementList smallRing_;
    TAnimatedElementList bigRing_;
    TClock clickClock_;
    bool pressedBefore_ = false;
    bool effectRunning_ = false;
    int32_t effectLocation_ = -1;
    int32_t effectStart_ = 0;
    int32_t burstDelay_ = 0;
    std::unique_ptr<TMyParticle> clearParticle1_;
    std::unique_ptr<TMyParticle> clearParticle2_;
    SBird bird_;
    bool comicPending_ = false;
    int32_t comicNumber_ = -1;
    // The comic's screen failed as it opened: not opened again by this map.
    bool comicFailed_ = false;
    // The comic's swap waits for the map's modal to be on top.
    bool comicSwapDue_ = false;
    bool helperShown_ = false;
    bool built_ = false;
    int32_t rebuilds_ = 0;
    // The buttons the pointer is followed over, by handle (0: missing).
    std::array<uint64_t, 8> tracked_{};
};
