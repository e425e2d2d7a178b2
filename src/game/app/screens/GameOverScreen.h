// TGameOverScreen (window type "GameOverScreen"): the card after a level,
// over the level screen. It fades its texts and pictures in over 1500 ms.
// A lost level shows the lose panel. A won one shows the win panel with a
// title, medal, sparkle and sound by its grade (0 "master": finished in
// time, silver; 1 "expert": finished early, gold, the best; 2 "winner":
// after the clock, bronze), the character, and up to three result rows whose numbers appear
// digit by digit from the right, each digit popping up with a click (a row
// the level does not count is hidden with the picture it lies on). A
// click finishes the fade or the count at once. GameOverButtonDepress runs
// the buttons: replay, close, next level or the map.
//
// Its script gives the style tables "Medal", "Value" and "Character" and the
// children named in the .cpp.
//
// Failure: missing tables read as zeros (logged); missing children or
// children of another kind are skipped; a value format is used only through
// FormatDataAmounts (its number grouped as the digits are); a digit time of 0
// or less shows each digit whole at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "core/ValueTypes.h"
#include "game/app/CompleteLevel.h"
#include "game/app/screens/GameScreen.h"

class TMyAnimSprite;
class TMyParticle;
class TImage;
class TMySprite;
class TText;
class TTextGraphic;

class TGameOverScreen : public TGameScreen
{
public:
    static constexpr int32_t kTickMs = 10;
    static constexpr int32_t kFadeMs = 1500;
    static constexpr int32_t kLabelFadeMs = 1000;
    static constexpr int32_t kRows = 3;
    static constexpr const char* kSparkleFile = "images/core/game_over/particle/blesk.psi";
    static constexpr const char* kSparkleImage = "images/core/game_over/particle/blesk";
    static constexpr const char* kClickSound = "game_logic_audio:audio/sound/core/click_score_counter";

    // One character of a result row.
    struct SDigitCell
    {
        std::shared_ptr<TTextGraphic> graphic;
        TRect box;
        float scale = 1.0f;
        bool visible = false;
    };

    // Publishes "GameOverButtonDepress"; the fade and character clocks run.
    TGameOverScreen();
    ~TGameOverScreen() override;

    ORVELLE_WINDOW_CLASS(TGameScreen);

    void PostInit(TWindowStyle& style) override;
    // The medal and sparkle of a won level, the digits, the character.
    void DrawOverlay() override;
    // Finishes the fade or the count at once. Always false: the click still
    // reaches the buttons.
    bool OnMouseDown(TPoint point) override;
    // Enter: "next_button" (won) or "restart_button_lose"; Escape:
    // "map_button" (won) or "map_button_lose". Always false.
    bool OnKeyDown(int8_t key, int32_t modifiers) override;

    // 0 replay, 1 close (only the "game_over" modal), 2 the next level, or
    // the map after a chapter's last level, in the other modes and when the
    // game has no next level. Anything else does nothing.
    void GameOverButtonDepress(int32_t code);

    bool IsWon() const { return won_; }
    bool IsFadePending() const { return fadePending_; }
    bool IsCounting() const { return counting_; }
    int32_t GetRowCount() const { return rowCount_; }
    int32_t GetCurrentRow() const { return currentRow_; }
    const std::vector<std::vector<SDigitCell>>& GetCells() const { return cells_; }
    TClock& GetFadeClock() { return fadeClock_; }
    TClock& GetDigitClock() { return digitClock_; }
    // The scale of the popping digit after t of digit time T.
    static float DigitScale(int32_t t, int32_t digitTime, float maxScale);
    // Draws the cell's character at its scale, grown about the middle of
    // its character (what it covers at scale 1), not about its box's corner.
    static void DrawDigit(const SDigitCell& cell);
    // A row's text cut into its cells' texts, last character first (a
    // character of several bytes stays whole).
    static std::vector<TString> SplitCharactersBackwards(const TString& text);

protected:
    void Tick() override;

private:
    void PublishBindings();
    void ReadMedal(TWindowStyle& style);
    void ReadValue(TWindowStyle& style);
    void SetUpResults();
    void SetUpRows(const std::vector<int32_t>& values);
    void ReadCharacter(TWindowStyle& style);
    void FadeAll(TWindow* window, float alpha);
    void EndFade(bool skipped);
    void StartRow();
    void StepDigit();
    void ShowAllCells();
    void SetRowAlpha(int32_t row, float alpha);
    void PlayClick();
    TText* ChildText(const char* name);

    TClock fadeClock_;
    TClock digitClock_;
    TClock characterClock_;
    SCompleteLevel result_;
    int32_t level_ = 0;
    bool won_ = false;
    bool fadePending_ = false;
    bool counting_ = false;
    bool digitPhase_ = false;
    int32_t rowCount_ = 0;
    int32_t currentRow_ = 0;
    int32_t currentDigit_ = 0;
    int32_t digitTime_ = 0;
    float maxScale_ = 1.0f;
    int32_t rowStart_ = 0;
    std::vector<TText*> labels_;
    std::vector<TText*> values_;
    std::vector<TImage*> rows_;
    std::unique_ptr<TMyAnimSprite> medal_;
    std::unique_ptr<TMyParticle> sparkle_;
    TPoint places_[kRows];
    int32_t cellWidth_ = 0, cellHeight_ = 0;
    int32_t cellFlags_ = 0;
    int32_t cellFontSize_ = 0;
    TString cellFont_;
    TFloatVector4 cellColor_{0, 0, 0, 0};
    std::vector<std::vector<SDigitCell>> cells_;
    std::unique_ptr<TMySprite> body_;
    std::unique_ptr<TMyAnimSprite> eyes_, ear1_, ear2_;
};
