// TInGameScreen (window type "InGameScreen"): the menu over a paused level.
// Its buttons call InGameButtonDepress: resume, restart, leave (the level
// is saved first) or start the level that was running when the menu opened.
// "restart_chit" is kept out of sight.
//
// Failure: missing "resume_button" or "restart_chit" are skipped.
#pragma once

#include <cstdint>

#include "game/app/screens/GameScreen.h"

class TInGameScreen : public TGameScreen
{
public:
    static constexpr int32_t kTickMs = 10;
    // Where "restart_chit" is kept.
    static constexpr int32_t kChitX = 400;
    static constexpr int32_t kChitY = -200;

    // Publishes "InGameButtonDepress".
    TInGameScreen();
    ~TInGameScreen() override = default;

    ORVELLE_WINDOW_CLASS(TGameScreen);

    // Holds the running level's number; puts "restart_chit" out of sight.
    void PostInit(TWindowStyle& style) override;
    // Enter and Escape press "resume_button". Always false.
    bool OnKeyDown(int8_t key, int32_t modifiers) override;

    // 0 resume, 2 restart, 4 leave (saving the level), 10 start the held
    // level; each closes the menu. Anything else does nothing.
    void InGameButtonDepress(int32_t n);

    int32_t GetHeldLevel() const { return heldLevel_; }

private:
    void PublishBindings();

    int32_t heldLevel_ = 0;
};
