// TIntroScreen (window type "IntroScreen"): the level's task card over the
// paused level: the story text, up to four task rows of three texts (stars
// after a row's first text), the "play" label and the intro text, on a card
// of pictures. Its script gives the layout tables "Info", "Images" and
// "Texts" and the children "dark_fon" and "ok_button". IntroButtonDepress(0)
// starts the close: the card shrinks and flies to its finish place while it
// fades; at the end the level hears that the intro closed, runs again and
// the card's modal is ended.
//
// Failure: a task count past four is cut to four and logged; a "Texts" list
// shorter than its fifteen roles leaves the missing ones out; an "Images"
// parent or a "Texts" anchor that is not an earlier item gives the root
// picture and no anchor; a "time" of 0 or less closes at the first step;
// missing "dark_fon" or "ok_button" are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "core/ValueTypes.h"
#include "game/app/screens/GameScreen.h"
#include "graphics/Texture.h"

class TMySprite;
class TTextGraphic;

class TIntroScreen : public TGameScreen
{
public:
    // The tick of the card.
    static constexpr int32_t kTickMs = 16;
    // The task rows the card has.
    static constexpr int32_t kTaskRows = 4;
    // The "Texts" roles: the story text, four rows of three, "play", the
    // intro text.
    static constexpr int32_t kStoryText = 0;
    static constexpr int32_t kPlayText = 13;
    static constexpr int32_t kIntroText = 14;
    static constexpr int32_t kTextRoles = 15;
    // The space between a task text and its first star.
    static constexpr int32_t kStarGap = 5;
    static constexpr const char* kStarPicture = "hud:images/game_logic/hud/task_star";

    struct SIntroImage
    {
        int32_t parent = -1;  // index of an earlier image; -1 for the root
        std::unique_ptr<TMySprite> sprite;
        TFloatPoint own;       // relative to the parent
        TFloatPoint absolute;  // on the screen
    };

    struct SIntroText
    {
        int32_t parent = 0;   // image index
        int32_t anchor = -1;  // the text this one follows on its line
        std::shared_ptr<TTextGraphic> graphic;
        TFloatPoint own;       // the centre, relative to the parent image
        TFloatPoint absolute;  // the centre on the screen
        int32_t width = 0, height = 0;
        int32_t stars = 0;
        int32_t firstStar = -1;  // index in the image list
        int32_t starsRight = 0;  // how far the stars reach past the text
        bool hidden = false;
        float scale = 1.0f;
        float alpha = 1.0f;
        // The text drawn once, transparent around it, shifted by phase (the
        // fraction of a pixel of its box's resting corner) so that at rest it
        // lands on whole pixels; null: the text is drawn as it is.
        TTextureRef texture;
        TFloatPoint phase;
        uint32_t surface = 0;  // the serial of the texture's surface it was drawn into
    };

    // Publishes "IntroButtonDepress".
    TIntroScreen();
    ~TIntroScreen() override;

    ORVELLE_WINDOW_CLASS(TGameScreen);

    // Reads the layout and lays the card out with the level's texts.
    void PostInit(TWindowStyle& style) override;
    // The pictures, then the texts that are not hidden.
    void Draw() override;
    // Enter and Escape press "ok_button". Always false.
    bool OnKeyDown(int8_t key, int32_t modifiers) override;

    // 0 starts the close; anything else does nothing.
    void IntroButtonDepress(int32_t n);
    // One step of the close (every tick while closing).
    void CloseStep();

    bool IsClosing() const { return closing_; }
    TClock& GetCloseClock() { return closeClock_; }
    int32_t GetTaskCount() const { return taskCount_; }
    float GetFinishY() const { return finish_.y; }
    float GetFinishScale() const { return finishScale_; }
    const std::vector<SIntroImage>& GetImages() const { return images_; }
    const std::vector<SIntroText>& GetTexts() const { return texts_; }
    // The laid-out width and height of a text item's text (0, 0 past the list).
    TPoint GetTextExtent(int32_t index) const;

protected:
    void Tick() override;

private:
    void PublishBindings();
    void ReadInfo(TWindowStyle& style);
    void ReadImages(TWindowStyle& style);
    void ReadTexts(TWindowStyle& style);
    void Layout();
    // The item's text, rendered, placed after its anchor, its stars made.
    void SetItemText(int32_t index, const TString& text, int32_t stars);
    void MakeStars(int32_t index);
    // Moves the item's centre to y (own coordinates) with its stars.
    void SetItemY(int32_t index, float y);
    void PlaceItem(SIntroText& item, float scale);
    // Draws the item's text into a texture of its box, when the display can
    // draw into one now; otherwise the item keeps none.
    void RenderText(SIntroText& item);
    bool HasItsPicture(const SIntroText& item) const;
    void PlaceImage(int32_t index, float scale);
    TFloatPoint ParentPosition(int32_t imageIndex) const;
    SIntroText* Text(int32_t index);

    TClock closeClock_;
    bool closing_ = false;
    int32_t closeTime_ = -1;
    TFloatPoint start_;
    TFloatPoint finish_;
    float openScale_ = 1.0f;
    float finishScale_ = 1.0f;
    float finishYByTasks_[kTaskRows] = {};
    float finishScaleByTasks_[kTaskRows] = {};
    int32_t yAfterStory_ = 0;
    int32_t yAfterTask_ = 0;
    int32_t yCentre_ = 0;
    int32_t taskCount_ = 0;
    bool renderAgain_ = false;  // a text texture lost its picture with the display
    std::vector<SIntroImage> images_;
    std::vector<SIntroText> texts_;
};
