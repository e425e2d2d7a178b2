// Helper: the game's helper character. A small panel (background, face,
// animated eyes and a text) that shows hints and messages in a level, runs the
// level's tutorial (parts of steps that show a text, point at things and wait
// for a click) and slides onto the career map with a message. Everything it
// shows is described by "scripts/game_logic/helper.lua", read again at every
// level start (HelperScript.cpp); the panel is HelperPanel.cpp, the tutorial
// and hints HelperTutorial.cpp.
//
// One per run (Singleton). The level it runs in is borrowed from BeginLevel
// to ReleaseImages (the level's clear); the destructor never calls the level,
// which may be gone first.
//
// Failure: a missing table of the script reads as empty and is logged; an
// out-of-range hint number, message id, action text, shape index or face
// position is logged and shows nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "game/app/GameHelper.h"
#include "game/app/Singleton.h"
#include "game/level/LevelHud.h"

class HudButton;
class TGameLogic;
class TLuaTable;
class TMyAnimSprite;
class TMyParticle;
class TMySprite;
class TTextGraphic;

// One message of the "text" list: shown by id (a disabled HUD button's hint).
struct HelperMessage
{
    int32_t id = 0;
    TString text;
    int32_t face = 0;  // face-list position
};

// One entry of "Events".
struct HelperHint
{
    int32_t id = 0;
    bool firstOnly = true;
    bool shown = false;
    TString text;
    int32_t face = 0;  // face-list position
    int32_t level = -1;
    // The HUD's time left at or below which a time hint shows; -1 without a
    // time.
    int32_t threshold = -1;
    // Shown in every level with a clock as its time reaches 0 ("day_end").
    bool dayEnd = false;
};

// An arrow: its anchor (kind 1 a stall of kind a and description b, kind 2
// a monster), its place relative to the anchor and its angle in radians.
struct TutorialPointer
{
    int32_t kind = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t x = 0;
    int32_t y = 0;
    float angle = 0.0f;
};

struct TutorialStep
{
    int32_t id = 0;
    int32_t face1 = 0;
    int32_t face2 = 0;
    TString waitText;
    TString text;
    // The highlights: shape index, anchor kind, anchor values (a, b), offset.
    std::vector<int32_t> selectShapes;
    std::vector<int32_t> selectKinds;
    std::vector<TPoint> selectValues;
    std::vector<TPoint> selectOffsets;
    std::vector<TutorialPointer> arrows;
    std::vector<TutorialPointer> waitArrows;
    int32_t waitTime = 1000;
    int32_t showTime = -1;
    int32_t clickType = 0;
    int32_t clickId = 0;
    std::vector<int32_t> clickSlots;
    // Right and bottom excluded.
    TRect clickRect{0, 0, 1, 1};
    bool waiting = true;
};

struct TutorialPart
{
    std::vector<TutorialStep> steps;
    int32_t reason = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
};

// A highlight: a sparkle running round a shape's corners at 0.1 px per ms of
// the tutorial clock.
class SelectMover
{
public:
    // Starts on corner start; the particle on clock. Corners must not be
    // empty.
    SelectMover(std::vector<TPoint> corners, int32_t start, TClock* clock, bool lower);
    ~SelectMover();
    SelectMover(const SelectMover&) = delete;
    SelectMover& operator=(const SelectMover&) = delete;

    void Update();
    void Draw();
    bool IsLower() const { return lower_; }
    int32_t GetCorner() const { return corner_; }
    TFloatPoint GetPosition() const;

private:
    void NextSegment();
    int32_t Now() const { return clock_ != nullptr ? clock_->GetTime() : 0; }

    std::unique_ptr<TMyParticle> particle_;
    std::vector<TPoint> corners_;
    int32_t corner_ = 0;
    TPoint start_;
    TPoint delta_;
    int32_t edgeTime_ = 0;
    int32_t edgeStart_ = 0;
    TClock* clock_ = nullptr;
    bool lower_ = false;
};

class Helper : public Singleton<Helper>
{
public:
    // The look of one text graphic as the script gives it.
    struct STextStyle
    {
        int32_t w = 0;
        int32_t h = 0;
        int32_t flag = 0;
        TString font;
        int32_t size = 0;
        TFloatVector4 color;
        TRect rect;
    };

    // Empty sprites and texts, then the panel settings of the script.
    Helper();
    ~Helper() override;

    // --- The script (HelperScript.cpp) ---
    void ReadPanelSettings();
    // Every level start: the panel, hints and tutorial of the level.
    void LoadTutorial();
    void ReadMapSettings();
    // Resets the panel, reads the level's part of the script and queues its
    // time hints. The level is borrowed until ReleaseImages.
    void BeginLevel(TGameLogic& level, int32_t levelNumber);
    // "#Plr#" replaced by the current player's name, every time.
    static TString InsertPlayerName(const TString& text);

    // --- The panel (HelperPanel.cpp) ---
    // The clock hints and step waits run on (the level's main clock); not
    // owned. Also the eyes' clock.
    void SetClock(TClock* clock);
    void SetPanelAlpha(float alpha);
    void ShiftPanel(int32_t k, bool flag);
    bool OnHelperButton(int32_t x, int32_t y);
    bool OnMouseMove(int32_t x, int32_t y);
    void ShowButtonTooltip();
    void DrawInHud();
    // The panel's images go with the level, and so does its tutorial state.
    void ReleaseImages();
    void ShowOnMap(int32_t n);
    void StartMapSlideIn();
    void StartMapSlideOut();
    void UpdateMapSlide();
    void DrawOnMap();

    // --- The tutorial and the hints (HelperTutorial.cpp) ---
    void Update();
    void CheckStartReason();
    void ShowPart();
    void AdvancePart();
    void UpdateTextWait();
    void CloseBubble(bool keep);
    void BuildPointers(bool skipSelect);
    void RebuildBubble();
    bool AllowsClick(int32_t x, int32_t y);
    bool ReleaseFilter(int32_t x, int32_t y);
    void ShowHint(int32_t n);
    void ShowMessage(int32_t id);
    // The same with the text's "%s" and "%d" filled by the words, in order.
    void ShowHint(int32_t n, const std::vector<TDataArg>& words);
    void ShowMessage(int32_t id, const std::vector<TDataArg>& words);
    void DrawLowerLayer();
    void DrawUpperLayer();
    void SetTutorialClosed() { tutorialClosed_ = true; }

    // --- State, for the level logic and tests ---
    bool IsActiveInLevel() const { return level_ != nullptr; }
    bool IsTutorialShown() const { return tutorialShown_; }
    bool IsStepTextShown() const { return stepTextShown_; }
    bool IsTutorialClosed() const { return tutorialClosed_; }
    bool IsPartPending() const { return partPending_; }
    bool IsHintShown() const { return hintShown_; }
    bool IsTooltipShown() const { return tooltipShown_; }
    bool IsMapVisible() const { return mapVisible_; }
    bool IsSlidingIn() const { return slidingIn_; }
    bool IsSlidingOut() const { return slidingOut_; }
    // The current step's click type; -1 without a current step.
    int32_t GetClickType() const;
    int32_t GetPartIndex() const { return part_; }
    int32_t GetStepIndex() const { return step_; }
    const TutorialStep* CurrentStep() const;
    const std::vector<TutorialPart>& GetParts() const { return parts_; }
    const std::vector<HelperHint>& GetHints() const { return hints_; }
    const std::vector<HelperMessage>& GetMessages() const { return messages_; }
    const std::vector<int32_t>& GetTimeQueue() const { return timeQueue_; }
    const std::vector<std::vector<TPoint>>& GetShapes() const { return shapes_; }
    const std::vector<std::unique_ptr<SelectMover>>& GetMovers() const { return movers_; }
    const std::vector<std::unique_ptr<TMySprite>>& GetArrows() const { return arrows_; }
    TMySprite& GetBackground() const { return *background_; }
    TMySprite& GetFace() const { return *face_; }
    TMyAnimSprite& GetEyes() const { return *eyes_; }
    TTextGraphic& GetText() const { return *text_; }
    TTextGraphic* GetActionLine() const { return actionText_.get(); }
    HudButton* GetHelperButton() const { return helperButton_.get(); }
    const TRect& GetTextRect() const { return textRect_; }
    const TRect& GetTooltipRect() const { return tooltipRect_; }
    TClock* GetMapClock() const { return mapClock_.get(); }
    float GetPanelAlpha() const { return alpha_; }

private:
    // Reading (HelperScript.cpp).
    void ReadTimeInfo(const TLuaTable* t, int32_t def);
    void ReadImageInfo(const TLuaTable* t, bool withName, const TString& defName, bool withDisplace);
    void ReadTextInfo(const TLuaTable* t);
    void ReadTutor(const TLuaTable* t);
    void ReadArrow(const TLuaTable* t);
    void ReadActionTextInfo(const TLuaTable* t);
    void ReadBubble(const TLuaTable* t);
    void ReadEvents(const TLuaTable* t);
    void ReadFaces(const TLuaTable* t, const TString& def);
    void ReadPart(const TLuaTable& tutorial, int32_t index);
    void MakeHelperButton();

    // The panel (HelperPanel.cpp).
    // Text, face, "DoAnim", eyes hidden where listed, full alpha.
    void ShowFaceText(const TString& text, int32_t face);
    void HideEyes();
    void ApplyNormalLayout(int32_t keptShift);
    void ApplyTutorLayout();
    void PlaceMapPanel(int32_t offset);
    void PlaySound(const char* name);
    int32_t Now() const { return levelClock_ != nullptr ? levelClock_->GetTime() : 0; }

    // The tutorial (HelperTutorial.cpp).
    void StepTimeHints();
    void StepFade();
    void StepArrowPulse();
    void DropTutorialState();
    void EndTutorialClock();
    // A stall of that kind and description, a monster of that walker id; null
    // when none (or no level).
    TPoint AnchorOffset(int32_t kind, int32_t stallKind, int32_t stallDesc, int32_t walkerId) const;
    TutorialStep* Step();

    // The level, borrowed from BeginLevel to ReleaseImages.
    TGameLogic* level_ = nullptr;
    int32_t levelNumber_ = 0;

    // Sprites and texts.
    std::unique_ptr<TMySprite> background_;
    std::unique_ptr<TMySprite> face_;
    std::unique_ptr<TMyAnimSprite> eyes_;
    std::shared_ptr<TTextGraphic> text_;
    TRect textRect_{0, 0, 10, 10};
    TFloatVector4 textColor_{0.0f, 0.0f, 0.0f, 1.0f};
    float alpha_ = 1.0f;
    std::unique_ptr<TMySprite> tooltipImage_;
    std::unique_ptr<TMySprite> tooltipArrow_;
    std::shared_ptr<TTextGraphic> tooltipText_;
    TRect tooltipRect_;
    TRect tooltipRel_;
    TPoint bubblePlace_;
    TPoint bubbleArrowPlace_;
    std::shared_ptr<TTextGraphic> actionText_;
    int32_t actionBaseSize_ = 0;
    TRect actionRect_;
    TRect actionRectRead_;
    std::unique_ptr<HudButton> helperButton_;
    TPoint buttonPlace_;

    TClock* levelClock_ = nullptr;
    std::unique_ptr<TClock> mapClock_;
    std::unique_ptr<TClock> tutorClock_;

    // Settings.
    int32_t show_ = 0;
    int32_t down_ = 0;
    TString bgName_;
    TPoint bgPlace_;
    TFloatPoint facePlace_;
    TFloatPoint eyePlace_;
    STextStyle textStyle_;
    TPoint displace_;
    bool lastShiftFlag_ = false;
    TString tutorBgName_;
    TPoint tutorBgPlace_;
    int32_t tutorSize_ = 0;
    int32_t tutorW_ = 0;
    int32_t tutorH_ = 0;
    TRect tutorRect_;
    int32_t arrowTime_ = 0;
    TPoint arrowOff_;
    TFloatPoint arrowScaleLimit_;
    int32_t mapDisplaceX_ = 0;
    int32_t mapDisplaceY_ = 0;
    int32_t mapTimeShow_ = 0;
    int32_t mapTimeVisible_ = 0;
    std::vector<TString> mapTexts_;
    std::vector<int32_t> mapFaces_;

    // Lists.
    std::vector<TString> faces_;
    std::vector<HelperMessage> messages_;
    std::vector<int32_t> noEyes_;
    std::vector<HelperHint> hints_;
    std::vector<int32_t> timeQueue_;
    std::vector<TutorialPart> parts_;
    int32_t part_ = 0;
    int32_t step_ = -1;
    std::vector<std::vector<TPoint>> shapes_;
    std::vector<TString> actionTexts_;

    // State.
    bool tutorialShown_ = false;
    bool partPending_ = false;
    bool tutorialClosed_ = false;
    bool stepTextShown_ = false;
    bool hintShown_ = false;
    bool tooltipShown_ = false;
    bool mapVisible_ = false;
    bool slidingIn_ = false;
    bool slidingOut_ = false;
    int32_t waitStart_ = 0;
    int32_t waitLength_ = 0;
    std::vector<std::unique_ptr<SelectMover>> movers_;
    std::vector<std::unique_ptr<TMySprite>> arrows_;
    int32_t pulseStart_ = 0;
    int32_t pulseDir_ = 1;
    int32_t actionFrames_ = 0;
    int32_t actionPhase_ = 0;
    int32_t shownAt_ = 0;
    int32_t fadeStart_ = 0;
};
