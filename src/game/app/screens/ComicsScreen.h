// TComicsScreen (window type "ComicsScreen"): plays one comics, the one the
// profile's comics number names, as the scenes that the style's
// "scene"[number] lists. Each scene ("scripts/comics/comics_%d.lua", scene
// number) is a TComicsScene: a tree of picture objects, subtitles and
// sounds on the scene's own clock, faded in and out through a black
// overlay. A click, Enter or the script's NextScene() skips to the next
// scene; when none is left the screen presses "skip_hide", whose script
// leaves the comics ("gSwapTo" holds the profile's return script). Escape
// presses it at once. While the screen lives the profile holds the scene
// clock, so the quit question and lost focus stop the comics.
//
// TComicsScene is built from its table apart from any window and steps on
// the scene time alone: the screen gives it its clock's reading.
//
// Failure: a scene file that does not run or defines no "comics" table is
// skipped, logged, and the next one is tried; subtitle and sound entries
// that are no tables are skipped, logged. A missing "scene" entry plays
// nothing (logged): the comics ends at the first tick. Missing "skip" and
// "skip_hide" are logged; a press of a missing button does nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "game/app/screens/ComicsObjects.h"
#include "game/app/screens/GameScreen.h"

class TLuaTable;
class TMySprite;
class TTextGraphic;

// One scene: its objects, subtitles and sounds.
class TComicsScene
{
public:
    static constexpr int32_t kDefaultLength = 10000;

    struct SSubtitle
    {
        TString text;  // translated
        int32_t start = 0;
        int32_t end = 0;
        bool showing = false;
        bool done = false;
    };
    struct SSound
    {
        TString name;  // in the comics' own sound group
        int32_t start = 0;
        int32_t stop = -1;
        bool looping = false;  // also: a stop is still due
        bool started = false;
    };

    // The scene script's file name for a scene number.
    static TString FileName(int32_t scene);
    // The sound name as the comics plays it: the part after the first ':'
    // (the whole name without one) in "comics_<comics>_audio".
    static TString SoundName(const TString& name, int32_t comics);

    // Reads a scene's "comics" table: length, objects (animations and
    // particles on clock, not owned), subtitles, sounds for that comics.
    void Build(const TLuaTable& comics, int32_t comicsNumber, TClock* clock);
    // Runs the scene file in a script of its own and builds from its
    // "comics" table; false (logged, the scene left empty) when the file
    // does not run or defines no table.
    bool Load(int32_t scene, int32_t comicsNumber, TClock* clock);
    void Clear();

    // One step at scene time t: objects, subtitles, sounds, draw order.
    void Step(int32_t t);
    // The objects in draw order.
    void DrawObjects();

    int32_t GetLength() const { return length_; }
    const std::vector<std::unique_ptr<SComicsObject>>& GetObjects() const { return objects_; }
    const std::vector<SSubtitle>& GetSubtitles() const { return subtitles_; }
    const std::vector<SSound>& GetSounds() const { return sounds_; }
    // The subtitle current in the last step, -1 none.
    int32_t GetCurrentSubtitle() const { return currentSubtitle_; }
    // The text the subtitle box shows (empty between a subtitle's end and
    // the end of one it overlapped).
    const TString& GetShownText() const { return shownText_; }

private:
    void StepSubtitles(int32_t t);
    void StepSounds(int32_t t);

    int32_t length_ = kDefaultLength;
    std::vector<std::unique_ptr<SComicsObject>> objects_;
    std::vector<SComicsObject*> drawOrder_;
    std::vector<SSubtitle> subtitles_;
    std::vector<SSound> sounds_;
    int32_t currentSubtitle_ = -1;
    TString shownText_;
};

class TComicsScreen : public TGameScreen
{
public:
    static constexpr int32_t kTimerMs = 10;
    static constexpr int32_t kFadeMs = 500;
    static constexpr const char* kMusic = "core_audio:audio/music/comics";
    static constexpr const char* kOverlay = "comics:images/comics/black_background";
    static constexpr const char* kStripe = "comics:images/comics/black_stripe";

    // Publishes "NextScene", sets "gSwapTo" to the profile's return script
    // and gives the profile the scene clock to hold.
    TComicsScreen();
    // Pauses music and effects; the profile lets go of the scene clock
    // unless a newer screen holds its own by now.
    ~TComicsScreen() override;

    ORVELLE_WINDOW_CLASS(TGameScreen);

    // The scene queue for the comics number, the comics noted as seen, the
    // overlay, stripe and subtitle text, and the first scene.
    void PostInit(TWindowStyle& style) override;
    // Objects, the subtitle band and text while one is current, the overlay.
    void Draw() override;
    // Every message is the comics'.
    bool OnMessage(TMessage* message) override;
    // A press of "skip_hide" that PostInit asked for comes with the first
    // tick, once the window is whole.
    bool OnTimer() override;
    // The next scene; false.
    bool OnMouseDown(TPoint point) override;
    // Escape presses "skip_hide", Enter the next scene (both true); other
    // keys false.
    bool OnKeyDown(int8_t key, int32_t modifiers) override;

    // The next scene of the queue; with none left, "skip_hide" is pressed
    // (once: the end of the last scene does not press it again every tick).
    void NextScene();

    TClock& GetSceneClock() { return sceneClock_; }
    const TComicsScene& GetScene() const { return scene_; }
    const std::deque<int32_t>& GetQueue() const { return queue_; }
    // The overlay's alpha and whether it is shown.
    float GetOverlayAlpha() const;
    bool IsOverlayShown() const;
    const TRect& GetSubtitleBox() const { return subtitleBox_; }
    bool HasEnded() const { return ended_; }

protected:
    void Tick() override;

private:
    void PublishBindings();
    void ReadQueue(TWindowStyle& style, int32_t comicsNumber);
    void StartFadeIn(int32_t t);
    void StepFade(int32_t t);
    void PressSkip();

    TComicsScene scene_;
    std::deque<int32_t> queue_;
    int32_t comicsNumber_ = 1;
    TClock sceneClock_;
    std::unique_ptr<TMySprite> overlay_;
    int32_t fadeStart_ = 0;
    bool fadingIn_ = false;
    bool fadingOut_ = false;
    std::unique_ptr<TMySprite> stripe_;
    std::shared_ptr<TTextGraphic> subtitleText_;
    TString textOnGraphic_;
    TRect subtitleBox_;
    bool musicStarted_ = false;
    // PostInit found nothing to play: the press waits for the first tick.
    bool pressPending_ = false;
    bool inPostInit_ = false;
    bool ended_ = false;
};
