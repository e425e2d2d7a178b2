// TGameLogic: the win sequence. Started by the first won FinishLevel, stepped
// by every FinishLevel while it runs (on the effect clock), drawn over the
// level, and cleared when the result goes out or the level is cleared.
#include <algorithm>

#include "core/Log.h"
#include "game/level/GameLogic.h"
#include "game/level/WinSequence.h"

namespace
{

const char kGofParticle[] = "images/game_logic/gof/gof.psi";
const char kGofImage[] = "images/game_logic/gof/sprite";
const char kFlash[] = "effect:images/game_logic/gof/flash";
const char kCaptionBackdrop[] = "game_logic_common:images/game_logic/you_win_fon";
// The gof burst and the flash are both placed at this point.
const TFloatPoint kEffectPoint{400.0f, 250.0f};
// The outline passes: right, left, down, up and the four diagonals.
const TFloatPoint kOutline[] = {{3, 0}, {-3, 0}, {0, 3}, {0, -3}, {3, 3}, {-3, 3}, {3, -3}, {-3, -3}};

// Returns a copy of the colour with only its alpha replaced; the caption colours are kept at alpha
// 0 in the sequence but created with alpha 1, because the alpha used when drawing comes from
// fill.w and outline.w.
TFloatVector4 WithAlpha(TFloatVector4 c, float alpha)
{
    c.w = alpha;
    return c;
}

}  // namespace

// Replacing level_.win destroys any sequence already held, so a second call starts the whole
// sequence over from its first state.
void TGameLogic::StartWinEffect()
{
    // 1.
    level_.winEffect = true;
    // The effect clock is restarted before now is read, so stateStart and lastRemoval use the same
    // clock that StepEffects and StepCaption read later.
    effectClock_.Reset();
    effectClock_.Start();
    level_.win = std::make_unique<SWinSequence>();
    SWinSequence& win = *level_.win;
    const int32_t now = effectClock_.GetTime();

    // 2. One burst of gof particles.
    SGofEffect gof;
    gof.particle = std::make_unique<TMyParticle>(kGofParticle, kGofImage);
    // The particle and flash run on the main clock, but they are only updated through StepEffects,
    // which skips everything while the effect clock is paused.
    gof.particle->SetClock(&mainClock_);
    gof.particle->SetPosition(kEffectPoint.x, kEffectPoint.y);
    gof.particle->Start();
    gof.at = kEffectPoint;
    gof.value = info_.gofAddAngle;
    win.gofs.push_back(std::move(gof));

    // 3. The flash.
    win.flash = std::make_unique<TMyAnimSprite>(kFlash, true);
    win.flash->SetClock(&mainClock_);
    win.flash->SetPosition(kEffectPoint.x, kEffectPoint.y);
    win.flash->UpdateTransform();
    win.flash->Play("DoAnim");

    // 4. No wave is left for after the win.
    level_.spawnQueue.clear();
    // 5.
    win.backgroundFading = true;
    // StepEffects raises this by one per step and sets the background snow's alpha to 1 - step /
    // kBackgroundFadeSteps; with 4 steps the alpha would go 0.75, 0.5, 0.25, 0.
    win.backgroundStep = 0;
    // 6. No stall breaks any more.
    for (auto& s : level_.stalls) s->SetTimerNever();
    // 7. The snow melts.
    for (auto& e : level_.landElems)
        if (!e->FadeDone() && !e->fading) e->StartFade();
    // Elements that have finished fading or are still fading are left alone, so their fade does
    // not restart.
    for (auto& e : level_.groundElems)
        if (!e->FadeDone() && !e->fading) e->StartFade();
    // The crossfade lasts a third of gofElementTime, using integer division: 900 gives 300 and
    // 1000 gives 333.
    for (auto& slot : level_.slots)
        if (slot->mayFade) slot->StartCrossfade(info_.gofElementTime / 3);
    // 8.
    if (!level_.monsters.empty())
    {
        // lastRemoval starts at now, so the first monster dies one kRemovalInterval after the win,
        // not in the next step.
        win.removing = true;
        win.lastRemoval = now;
    }
    // 9.
    for (auto& c : level_.customers) c->BeHappy();

    // 10. The caption, hidden until its first state ends. A time list
    // shorter than the five states gives the missing ones no time.
    for (size_t i = 0; i < win.durations.size(); ++i)
        win.durations[i] = i < level_.timeFlags.size() ? std::max(0, level_.timeFlags[i]) : 0;
    const SGameOverCaption& c = gameOver_;
    // Both colours start transparent; the end of state 0 in StepCaption makes them opaque.
    win.fill = WithAlpha(c.color, 0.0f);
    win.outline = WithAlpha(c.colorStroke, 0.0f);
    win.state = 0;
    win.stateStart = now;
    win.size = c.startSize;
    win.caption = TTextGraphic::Create(c.pattern, c.width, c.height, c.flag, c.font, c.startSize,
                                       WithAlpha(c.color, 1.0f));
    win.captionOutline = TTextGraphic::Create(c.pattern, c.width, c.height, c.flag, c.font, c.startSize,
                                              WithAlpha(c.colorStroke, 1.0f));
    win.backdrop = std::make_unique<TMySprite>(kCaptionBackdrop, true);
    // The backdrop is centred on drawRect, using integer halves: left 100 and right 301 put it at
    // x 200.
    const int32_t left = c.drawRect[0];
    const int32_t top = c.drawRect[1];
    const int32_t right = c.drawRect[2];
    const int32_t bottom = c.drawRect[3];
    win.backdrop->SetPosition(static_cast<float>(left + (right - left) / 2),
                              static_cast<float>(top + (bottom - top) / 2));
    win.backdrop->UpdateTransform();
    // It stays hidden until state 0 ends. StepCaption then shows it at scale 0, and it grows with
    // the caption's size.
    win.backdrop->visible = false;
}

void TGameLogic::StepEffects()
{
    // Nothing runs before StartWinEffect or while the effect clock is paused, so the whole
    // sequence freezes with that clock.
    if (!level_.win || effectClock_.IsPaused()) return;
    SWinSequence& win = *level_.win;
    // 1. Land and ground elements (the level update steps the slots).
    for (auto& e : level_.landElems) e->Update();
    for (auto& e : level_.groundElems) e->Update();
    // 2.
    for (SGofEffect& gof : win.gofs) gof.particle->Update();
    // 3.
    if (win.backgroundFading)
    {
        ++win.backgroundStep;
        if (level_.backgroundSnow)
            level_.backgroundSnow->SetAlpha(1.0f - static_cast<float>(win.backgroundStep) /
                                                 static_cast<float>(SWinSequence::kBackgroundFadeSteps));
        // The fade stops once the step count reaches kBackgroundFadeSteps, which leaves the snow
        // at alpha 0.
        if (win.backgroundStep >= SWinSequence::kBackgroundFadeSteps) win.backgroundFading = false;
    }
    // 4. One monster a removal interval.
    const int32_t now = effectClock_.GetTime();
    // At most one monster dies per step, even if several intervals have passed since the last
    // step.
    if (win.removing && now - win.lastRemoval >= SWinSequence::kRemovalInterval)
    {
        if (level_.monsters.empty())
        {
            // Removal ends only when level_.monsters is empty. While the list holds only dying
            // monsters, each interval kills none but still moves lastRemoval.
            win.removing = false;
        }
        else
        {
            for (auto& m : level_.monsters)
            {
                // Monsters that are already dying are skipped, so each interval takes a new one.
                if (m->IsDying()) continue;
                m->Die(false);
                break;
            }
            win.lastRemoval = now;
        }
    }
    // 5.
    StepCaption();
}

// Caption states 0 to 4, each lasting durations[state] ms on the effect clock: 0 waits hidden, 1
// grows startSize to middleSize, 2 shrinks to finishSize, 3 holds, and 4 fades out.
void TGameLogic::StepCaption()
{
    SWinSequence& win = *level_.win;
    const SGameOverCaption& c = gameOver_;
    const int32_t now = effectClock_.GetTime();
    const auto setSize = [&](int32_t size) {
        win.size = size;
        if (win.caption) win.caption->SetFontSize(size);
        if (win.captionOutline) win.captionOutline->SetFontSize(size);
        // The backdrop's scale follows the caption size relative to finishSize, so it reaches 1 as
        // state 2 ends; startSize 20 with finishSize 40 gives 0.5. A finishSize of 0 keeps the
        // scale at 0.
        const float scale = c.finishSize != 0 ? static_cast<float>(size) / static_cast<float>(c.finishSize) : 0.0f;
        win.backdrop->SetScale(scale, scale);
        win.backdrop->UpdateTransform();
    };
    // A state of 0 ms ends at once, so several may pass in one step.
    while (win.state < SWinSequence::kCaptionDone)
    {
        const int32_t duration = win.durations[static_cast<size_t>(win.state)];
        // p is the fraction of the state that has passed: with a 400 ms state, 100 ms in gives
        // 0.25; in state 1 with sizes 20 and 60 that sets size 30.
        const float p = duration > 0 ? static_cast<float>(now - win.stateStart) / static_cast<float>(duration) : 1.0f;
        // While the state has time left, only the interpolation of states 1, 2 and 4 is applied;
        // state 3 simply waits.
        if (p < 1.0f)
        {
            if (win.state == 1)
                setSize(static_cast<int32_t>(static_cast<float>(c.startSize) +
                                             p * static_cast<float>(c.middleSize - c.startSize)));
            else if (win.state == 2)
                setSize(static_cast<int32_t>(static_cast<float>(c.middleSize) -
                                             p * static_cast<float>(c.middleSize - c.finishSize)));
            else if (win.state == 4)
            {
                win.fill.w = win.outline.w = 1.0f - p;
                win.backdrop->SetAlpha(1.0f - p);
            }
            return;
        }
        // Work done when a state ends: the end of state 0 makes the caption opaque and shows the
        // backdrop at scale 0, and the end of state 4 hides both.
        if (win.state == 0)
        {
            win.fill.w = win.outline.w = 1.0f;
            win.backdrop->visible = true;
            win.backdrop->SetScale(0.0f, 0.0f);
            win.backdrop->UpdateTransform();
        }
        else if (win.state == 4)
        {
            win.fill.w = win.outline.w = 0.0f;
            win.backdrop->visible = false;
        }
        ++win.state;
        // The next state is timed from this step, not from when the previous one ran out, so a
        // late step lengthens the sequence a little.
        win.stateStart = now;
    }
}

void TGameLogic::DrawWinSequence()
{
    if (!level_.win) return;
    SWinSequence& win = *level_.win;
    // The gof particles and the flash are drawn until EndWinSequence clears them; the caption is
    // drawn only until its states are done.
    for (SGofEffect& gof : win.gofs) gof.particle->Draw();
    if (win.flash) win.flash->Draw();
    if (win.state >= SWinSequence::kCaptionDone) return;
    if (win.backdrop) win.backdrop->Draw();
    // The caption is drawn from drawRect's top-left corner with the rect's height; the outline is
    // drawn eight times, shifted 3 pixels around that corner, before the fill goes on top.
    const TFloatPoint at(static_cast<float>(gameOver_.drawRect[0]), static_cast<float>(gameOver_.drawRect[1]));
    const int32_t height = gameOver_.drawRect[3] - gameOver_.drawRect[1];
    if (win.captionOutline)
        for (const TFloatPoint& d : kOutline)
            win.captionOutline->Draw(TFloatPoint(at.x + d.x, at.y + d.y), height, 1.0f, 0.0f, win.outline.w);
    if (win.caption) win.caption->Draw(at, height, 1.0f, 0.0f, win.fill.w);
}

// Without caption, only the particles and flash are dropped and the caption keeps stepping; with
// caption the whole sequence is released, so StepEffects and DrawWinSequence do nothing.
void TGameLogic::EndWinSequence(bool caption)
{
    if (!level_.win) return;
    level_.win->gofs.clear();
    level_.win->flash.reset();
    if (!caption) return;
    level_.win.reset();
}
