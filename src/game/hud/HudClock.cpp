// The level clock, the time and profit bars of the HUD.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Saturate.h"
#include "game/app/MySprite.h"
#include "game/app/TextFormat.h"
#include "game/hud/Hud.h"
#include "game/level/GameLogic.h"
#include "graphics/TextGraphic.h"

namespace
{

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr int32_t kClockTextWidth = 100;
constexpr int32_t kClockTextHeight = 20;
constexpr int32_t kClockTextFlags = 5;
constexpr int32_t kClockTextSize = 18;
const char* const kClockFont = "fonts/comic_sans.mvec";
const char* const kRedPea = "hud:images/game_logic/hud/clock/pea_red";
const char* const kProfitComplete = "hud:images/game_logic/hud/profit_bar/layer_1";
const char* const kProfitIncomplete = "hud:images/game_logic/hud/profit_bar/layer_1_dop";

// Widens to 64 bits before multiplying so large minute counts cannot overflow, then clamps into
// int32; 2 minutes 30 seconds gives 150000.
int32_t Millis(int32_t minutes, int32_t seconds)
{
    const int64_t ms = static_cast<int64_t>(minutes) * 60000 + static_cast<int64_t>(seconds) * 1000;
    return ClampToInt32(ms);
}

// "m:s" of a time in ms, no zero padding.
TString MinutesSeconds(int32_t ms)
{
    // 125000 ms gives minutes 2 and seconds (125000 - 120000) / 1000 = 5, shown as "2:5".
    const int32_t minutes = ms / 60000;
    const int32_t seconds = (ms - minutes * 60000) / 1000;
    return FormatDataText("%d:%d", {minutes, seconds});
}

// Shows the left part of the picture: width x fraction (0..1).
void ShowFraction(TMySprite& sprite, float fraction)
{
    // The negated comparison also turns NaN into 0, and a value above 1 is capped, so an overrun
    // timer or a late payout never shows more than the whole picture.
    if (!(fraction >= 0.0f)) fraction = 0.0f;
    fraction = std::min(fraction, 1.0f);
    int32_t w = 0;
    int32_t h = 0;
    sprite.GetSize(&w, &h);
    // The width is truncated: a 200-pixel picture at 0.25 shows 50 columns.
    sprite.SetSourceRect(0, 0, static_cast<int32_t>(static_cast<float>(w) * fraction), h);
}

// The fading alpha of the pea the hand passes: gone after two thirds.
float FadingAlpha(float angle, float step, int32_t k)
{
    // The offset into pea k's segment, as a fraction of a segment, times 1.5: halfway through the
    // segment the alpha is 0.25, and at two thirds it reaches 0.
    const float a = 1.0f - ((angle - step * static_cast<float>(k)) / step) * 1.5f;
    return a < 0.0f ? 0.0f : a;
}

}  // namespace

float HUD::PeaStep() const
{
    // Twelve peas give half 6 and a step of pi/6, so each pea owns one twelfth of the dial. Fewer
    // than two peas give 0, and every caller returns on 0 before dividing by it.
    const int32_t half = static_cast<int32_t>(peas_.size()) / 2;
    return half > 0 ? std::numbers::pi_v<float> / static_cast<float>(half) : 0.0f;
}

void HUD::StartClock(int32_t minutes, int32_t seconds)
{
    clockRunning_ = true;
    slideOut_ = false;
    timeLimit_ = Millis(minutes, seconds);
    const int32_t now = Now();
    // The read-out shows elapsed time, so it is built from now, while timeLeft_ counts down from
    // the limit.
    timeLeft_ = timeLimit_ - now;
    clockText_ = TTextGraphic::Create(MinutesSeconds(now), kClockTextWidth, kClockTextHeight, kClockTextFlags,
                                      kClockFont, kClockTextSize, TFloatVector4(1.0f, 1.0f, 1.0f, 1.0f));
    if (timeLimit_ <= 0)
    {
        // No time at all: out of time at once.
        clockRunning_ = false;
        fractionLeft_ = 0.0f;
        elapsed_ = 1.0f;
    }
}

void HUD::SetExpertTime(int32_t minutes, int32_t seconds)
{
    expertTime_ = Millis(minutes, seconds);
    // With no limit the ratio is 1, which puts the expert hand at angle 0.
    const float ratio =
        timeLimit_ > 0 ? static_cast<float>(expertTime_) / static_cast<float>(timeLimit_) : 1.0f;
    if (timeBar_[1] && timeBar_[2])
    {
        int32_t w = 0;
        int32_t h = 0;
        timeBar_[2]->GetSize(&w, &h);
        const TFloatPoint bar = timeBar_[2]->GetPosition();
        // The marker sits ratio of the bar's width from its left edge, truncated: a 600000 ms
        // limit with 150000 ms expert time and a 200-pixel bar puts it 50 pixels in.
        const float x = bar.x + static_cast<float>(static_cast<int32_t>(ratio * static_cast<float>(w)));
        timeBar_[1]->SetPosition(x, timeBar_[1]->GetPosition().y);
        timeBar_[1]->UpdateTransform();
    }
    // The hand's angle where elapsed time equals 1 - ratio, the moment the time left equals the
    // expert time.
    const float angle = (1.0f - ratio) * kTwoPi;
    if (expertHand_)
    {
        expertHand_->SetRotation(angle);
        expertHand_->UpdateTransform();
    }
    const float step = PeaStep();
    if (step <= 0.0f) return;
    // Only peas whose segment starts past the expert angle turn red. For angle 3pi/2 and step
    // pi/6, angle/step is 9, so peas 10 and 11 turn red.
    const float first = std::trunc(angle / step + 1.0f);
    for (size_t i = first < 0.0f ? 0 : static_cast<size_t>(first); i < peas_.size(); ++i)
        peas_[i]->Load(kRedPea, true);
}

void HUD::StepClock()
{
    const int32_t now = Now();
    ShowClockTime(now);

    // The first frame out of time only records the start of the slide, and later frames move the
    // clock. The hand and peas stop turning once slideOut_ is set.
    if (timeLeft_ < 1 && clockRunning_)
    {
        if (!slideOut_)
        {
            slideOut_ = true;
            slideStart_ = now;
        }
        else
        {
            // A slide of no length ends at once.
            const float t = layout_.moveTime > 0
                                ? static_cast<float>(now - slideStart_) / static_cast<float>(layout_.moveTime)
                                : 1.0f;
            // The parts move from clock.y to -clock.y over moveTime. With clock.y 60, halfway
            // gives y 0.
            const float y = layout_.clock.y - 2.0f * layout_.clock.y * std::min(t, 1.0f);
            auto place = [&](TMySprite* s) {
                if (s == nullptr) return;
                s->SetPosition(layout_.clock.x, y);
                s->UpdateTransform();
            };
            place(clockFace_.get());
            place(expertHand_.get());
            place(hand_.get());
            for (auto& pea : peas_) place(pea.get());
            // The slide ends when it has run its full length, and clockRunning_ goes false so the
            // slide is not run again.
            if (t >= 1.0f) clockRunning_ = false;
        }
    }
    if (clockRunning_ && !slideOut_)
    {
        const float angle = elapsed_ * kTwoPi;
        TurnHand(angle);
        FadePeas(angle);
    }
}

void HUD::ShowClockTime(int32_t now)
{
    timeLeft_ = timeLimit_ - now;
    if (readOuts_.size() > static_cast<size_t>(kTime))
    {
        HudText& text = *readOuts_[kTime];
        // The read-out's stored text is a format with a slot for the elapsed "m:s".
        text.SetText(FormatDataText(text.text, {MinutesSeconds(now)}));
    }
    if (timeLimit_ <= 0)
    {
        fractionLeft_ = 0.0f;
        elapsed_ = 1.0f;
        clockRunning_ = false;
    }
    else
    {
        fractionLeft_ = static_cast<float>(timeLeft_) / static_cast<float>(timeLimit_);
        // Past the limit timeLeft_ goes negative and elapsed_ exceeds 1. ShowFraction caps the
        // bar, and FadePeas ignores an index past the last pea.
        elapsed_ = 1.0f - fractionLeft_;
    }
    if (timeBar_[2]) ShowFraction(*timeBar_[2], elapsed_);
}

void HUD::TurnHand(float angle)
{
    if (!hand_) return;
    hand_->SetRotation(angle);
    hand_->UpdateTransform();
}

void HUD::FadePeas(float angle)
{
    const float step = PeaStep();
    if (step <= 0.0f) return;
    const float kf = std::trunc(angle / step);
    // Only the pea the hand is over fades. Earlier peas are assumed already faded by previous
    // steps, or by UpdateClock.
    if (kf < 0.0f || kf >= static_cast<float>(peas_.size())) return;
    const int32_t k = static_cast<int32_t>(kf);
    peas_[static_cast<size_t>(k)]->SetAlpha(FadingAlpha(angle, step, k));
}

void HUD::UpdateClock()
{
    // The dial, the bar and the read-out as the clock stands now: a level
    // restored under its intro card shows its time before the clock runs.
    ShowClockTime(Now());
    if (timeLeft_ <= 0 || timeLimit_ <= 0)
    {
        clockRunning_ = false;
        return;
    }
    const float angle = elapsed_ * kTwoPi;
    TurnHand(angle);
    const float step = PeaStep();
    if (step <= 0.0f) return;
    const float kf = std::trunc(angle / step);
    const size_t k = kf < 0.0f ? 0 : static_cast<size_t>(std::min(kf, static_cast<float>(peas_.size())));
    // After a restore the hand may jump several segments, so every pea it has already passed is
    // cleared at once before the current one is faded.
    for (size_t i = 0; i < k && i < peas_.size(); ++i) peas_[i]->SetAlpha(0.0f);
    FadePeas(angle);
}

int32_t HUD::GetTimeGrade() const
{
    // 2 means out of time, 1 means at least the expert time was left, and 0 means in time but
    // slower. With 150000 ms expert time, 200000 ms left grades 1.
    if (timeLeft_ < 0) return 2;
    return timeLeft_ >= expertTime_ ? 1 : 0;
}

void HUD::StepProfitBar()
{
    if (!profitBar_[1] || !owner_.HasEconomic()) return;
    const Economic& eco = owner_.GetEconomic();
    const int32_t interval = eco.GetPayoutInterval();
    float fraction = 0.0f;
    if (interval > 0)
    {
        const int32_t since = Now() - static_cast<int32_t>(eco.GetLastPayoutTime());
        // The share of the payout interval since the last payout: 15000 ms into a 30000 ms
        // interval shows half the bar. An interval of 0 leaves the bar empty.
        fraction = static_cast<float>(since) / static_cast<float>(interval);
    }
    ShowFraction(*profitBar_[1], fraction);
}

void HUD::SetProfitBarComplete(bool complete)
{
    if (profitBar_[1]) profitBar_[1]->Load(complete ? kProfitComplete : kProfitIncomplete, true);
}
