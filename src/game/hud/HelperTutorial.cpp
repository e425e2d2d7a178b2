// The helper while a level runs: the tutorial's parts and steps, its click
// filters, arrows and highlights, and the hints, messages and time hints with
// their fade.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Log.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MyParticle.h"
#include "game/app/MySprite.h"
#include "game/app/TextFormat.h"
#include "game/hud/Helper.h"
#include "game/hud/Hud.h"
#include "game/hud/HudButton.h"
#include "game/level/GameLogic.h"
#include "graphics/TextGraphic.h"

namespace
{

// Hints and tutorial steps use the first sound, and messages use the second.
const char* const kHintSound = "game_logic_audio:audio/sound/game_logic/helper_open";
const char* const kMessageSound = "core_audio:audio/sound/game_logic/helper_open";
const char* const kArrowImage = "helper:images/game_logic/helper/arrow";
const char* const kSelectParticle = "images/game_logic/helper/select.psi";
const char* const kSelectImage = "images/game_logic/helper/select";
constexpr float kMoverSpeed = 0.1f;  // pixels per ms
// Every 30 updates, the action line's font size steps one point up or back down.
constexpr int32_t kActionPulseFrames = 30;

// A sum clamped to the int32 range instead of wrapping.
int32_t Sum(int64_t a, int64_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// The box a pointer's picture (w x h, its tip at the origin o) covers with
// its tip at `at`, turned by angle and scaled by up to scale.
TRect PointerBox(TPoint at, float angle, int32_t w, int32_t h, TPoint o, TFloatPoint scale)
{
    // Scales below 1 count as 1, so the box covers the arrow at both ends of its pulse, which runs
    // between 1 and the limit.
    const float sx = std::max(1.0f, scale.x);
    const float sy = std::max(1.0f, scale.y);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    bool first = true;
    // Each corner is taken relative to the tip, scaled, rotated by angle and placed at `at`; the
    // box bounds the four. Example: 40x20 with the tip at (0, 10), angle 0, scale 1, at (100, 100)
    // gives (100, 90, 140, 110).
    for (const TPoint corner : {TPoint(0, 0), TPoint(w, 0), TPoint(0, h), TPoint(w, h)})
    {
        const float dx = static_cast<float>(corner.x - o.x) * sx;
        const float dy = static_cast<float>(corner.y - o.y) * sy;
        const float x = static_cast<float>(at.x) + dx * c - dy * s;
        const float y = static_cast<float>(at.y) + dx * s + dy * c;
        left = first ? x : std::min(left, x);
        right = first ? x : std::max(right, x);
        top = first ? y : std::min(top, y);
        bottom = first ? y : std::max(bottom, y);
        first = false;
    }
    return TRect(static_cast<int32_t>(std::floor(left)), static_cast<int32_t>(std::floor(top)),
                 static_cast<int32_t>(std::ceil(right)), static_cast<int32_t>(std::ceil(bottom)));
}

bool Meets(const TRect& a, const TRect& b)
{
    // True when both overlap with positive width and overlap in y. Touching edges do not count,
    // and a rectangle whose left is not below its right meets nothing.
    return a.left < a.right && b.left < b.right && a.left < b.right && b.left < a.right && a.top < b.bottom &&
           b.top < a.bottom;
}

// A text without words is shown as written ("%%" and all).
TString Filled(const TString& text, const std::vector<TDataArg>& words)
{
    return words.empty() ? text : FormatDataAmounts(text, words);
}

}  // namespace

// --- SelectMover ---

SelectMover::SelectMover(std::vector<TPoint> corners, int32_t start, TClock* clock, bool lower)
    : particle_(std::make_unique<TMyParticle>(kSelectParticle, kSelectImage)),
      corners_(std::move(corners)),
      clock_(clock),
      lower_(lower)
{
    particle_->SetClock(clock);
    // NextSegment moves on by one: start one corner before.
    const int32_t n = static_cast<int32_t>(corners_.size());
    // Wraps start - 1 into [0, n): start 0 with 4 corners gives 3, and NextSegment then moves to
    // corner 0. corners must not be empty; BuildPointers skips empty shapes.
    corner_ = ((start - 1) % n + n) % n;
    NextSegment();
    particle_->Start();
}

SelectMover::~SelectMover() = default;

TFloatPoint SelectMover::GetPosition() const
{
    return particle_->GetPosition();
}

void SelectMover::NextSegment()
{
    const int32_t n = static_cast<int32_t>(corners_.size());
    // Moves to the next corner and runs toward the one after, wrapping to the first.
    corner_ = (corner_ + 1) % n;
    const TPoint from = corners_[static_cast<size_t>(corner_)];
    const TPoint to = corners_[static_cast<size_t>((corner_ + 1) % n)];
    start_ = from;
    delta_ = {Sum(to.x, -int64_t{from.x}), Sum(to.y, -int64_t{from.y})};
    const double length = std::sqrt(double(delta_.x) * delta_.x + double(delta_.y) * delta_.y);
    // Edge time is length over 0.1 px per ms, capped at INT32_MAX: a 300 px edge takes 3000 ms. A
    // zero-length edge takes 0 and is left at the next Update.
    edgeTime_ = static_cast<int32_t>(std::min(length / kMoverSpeed, 2147483647.0));
    particle_->SetPosition(static_cast<float>(start_.x), static_cast<float>(start_.y));
    edgeStart_ = Now();
}

void SelectMover::Update()
{
    const int32_t elapsed = Now() - edgeStart_;
    // Once the edge's time is spent, the particle jumps to the next edge's start, and this update
    // does not advance it further.
    if (elapsed >= edgeTime_)
    {
        NextSegment();
        return;
    }
    // Reached only with elapsed below edgeTime_: halfway along a 3000 ms edge, f is 0.5.
    const float f = static_cast<float>(elapsed) / static_cast<float>(edgeTime_);
    particle_->SetPosition(static_cast<float>(start_.x) + static_cast<float>(delta_.x) * f,
                           static_cast<float>(start_.y) + static_cast<float>(delta_.y) * f);
    particle_->Update();
}

void SelectMover::Draw()
{
    particle_->Draw();
}

// --- The steps ---

int32_t Helper::GetClickType() const
{
    const TutorialStep* step = CurrentStep();
    // -1 when no step is current, for example before a part starts.
    return step != nullptr ? step->clickType : -1;
}

const TutorialStep* Helper::CurrentStep() const
{
    // null whenever part_ or step_ is out of range, including step_ -1 before a part's first step.
    if (part_ < 0 || static_cast<size_t>(part_) >= parts_.size()) return nullptr;
    const std::vector<TutorialStep>& steps = parts_[static_cast<size_t>(part_)].steps;
    if (step_ < 0 || static_cast<size_t>(step_) >= steps.size()) return nullptr;
    return &steps[static_cast<size_t>(step_)];
}

TutorialStep* Helper::Step()
{
    // A non-const view of the same step, so the wait can be marked over.
    return const_cast<TutorialStep*>(CurrentStep());
}

void Helper::Update()
{
    // A pending part is checked on every update, even while no tutorial part is shown.
    if (partPending_) CheckStartReason();
    if (tutorialShown_)
    {
        UpdateTextWait();
        // With 30 frames, the size is base + 1 at frame 30 and back to base at frame 60.
        if (++actionFrames_ % kActionPulseFrames == 0)
        {
            actionPhase_ = 1 - actionPhase_;
            if (actionText_) actionText_->SetFontSize(actionBaseSize_ + actionPhase_);
        }
        if (!arrows_.empty()) StepArrowPulse();
        // While a tutorial part is shown, time hints and the hint fade wait.
        return;
    }
    StepTimeHints();
    StepFade();
}

void Helper::CheckStartReason()
{
    if (level_ == nullptr || part_ < 0 || static_cast<size_t>(part_) >= parts_.size()) return;
    const TutorialPart& part = parts_[static_cast<size_t>(part_)];
    const int32_t p1 = part.param1;
    const int32_t p2 = part.param2;
    // Finds the first stall of kind p1 and description p2.
    auto findStall = [&]() -> TLevelStall* {
        for (int32_t i = 0; i < level_->GetStallCount(); ++i)
        {
            TLevelStall* s = level_->GetStallAt(i);
            if (s != nullptr && s->kind == p1 && s->descriptionId == p2) return s;
        }
        return nullptr;
    };
    bool met = false;
    switch (part.reason)
    {
        // Reasons 1 and 2: some stall of kind p1 and description p2 is working, or broken.
        case 1:
        case 2:
        {
            const int32_t wanted = part.reason == 1 ? kStateWorking : kStateBroken;
            for (int32_t i = 0; i < level_->GetStallCount() && !met; ++i)
            {
                const TLevelStall* s = level_->GetStallAt(i);
                met = s != nullptr && s->kind == p1 && s->descriptionId == p2 && s->state == wanted;
            }
            break;
        }
        // Reason 3: the first such stall has no goods left.
        case 3:
            if (const TLevelStall* s = findStall())
            {
                if (s->kind != kStallTrade)
                {
                    // No goods to run out of: this part never starts.
                    partPending_ = false;
                    // part_ does not move here, so this method checks no later part either.
                    return;
                }
                met = s->GetGoods() == 0;
            }
            break;
        // Reason 4: the monster with id p1 is present and not hidden.
        case 4:
            for (int32_t i = 0; i < level_->GetMonsterCount() && !met; ++i)
            {
                const TLevelWalker* m = level_->GetMonsterAt(i);
                met = m != nullptr && m->id == p1 && !m->IsHidden();
            }
            break;
        // Reason 5: economic coverage is at least p1.
        case 5:
            met = level_->GetEconomic().GetCoverage() >= p1;
            break;
        // Any other reason is never met, and the part stays pending.
        default:
            break;
    }
    if (!met) return;
    level_->GetHud().SelectTab(kTabMana, true);
    // Cleared before ShowPart, so the reason is not checked again while the part runs.
    partPending_ = false;
    ShowPart();
}

void Helper::ShowPart()
{
    if (level_ != nullptr) level_->CancelStallDrag();
    ApplyTutorLayout();
    // Each part gets its own clock, started here; the eyes, movers and arrow pulse run on it.
    tutorClock_ = std::make_unique<TClock>();
    tutorClock_->Start();
    eyes_->SetClock(tutorClock_.get());
    if (helperButton_) helperButton_->SetPosition(buttonPlace_.x, buttonPlace_.y);
    // The button and the action line return to their read places, undoing any ShiftPanel from an
    // earlier part.
    actionRect_ = actionRectRead_;
    actionFrames_ = 0;
    actionPhase_ = 0;
    tutorialShown_ = true;
    // step_ is -1 here (LoadTutorial or CloseBubble set it), so this opens step 0.
    AdvancePart();
}

void Helper::AdvancePart()
{
    if (part_ < 0 || static_cast<size_t>(part_) >= parts_.size()) return;
    ++step_;
    // Past the last step, the part ends through CloseBubble(false).
    if (static_cast<size_t>(step_) >= parts_[static_cast<size_t>(part_)].steps.size())
    {
        CloseBubble(false);
        return;
    }
    HideEyes();
    stepTextShown_ = false;
    hintShown_ = false;
    if (level_ != nullptr) level_->Pause(false, true);
    const TutorialStep& step = *CurrentStep();
    // The wait is timed from now; UpdateTextWait shows the step text once waitLength_ has passed
    // while the step is waiting.
    waitStart_ = Now();
    waitLength_ = step.waitTime;
    // The wait phase gets only its wait arrows, not the highlights.
    BuildPointers(true);
    // With no wait text, the panel stays hidden during the wait, though the wait arrows still
    // draw.
    if (step.waitText.IsEmpty()) return;
    ShowFaceText(step.waitText, static_cast<int32_t>(int64_t{step.face1} + 1));
    if (actionText_) actionText_->SetText(TString());
    hintShown_ = true;
    SetPanelAlpha(1.0f);
}

void Helper::UpdateTextWait()
{
    // Highlights move on every update, during the wait and after it.
    for (auto& mover : movers_) mover->Update();
    TutorialStep* step = Step();
    // A wait_time of 1000 shows the text 1000 after AdvancePart started the step. Clearing waiting
    // makes this run once per step.
    if (step == nullptr || !step->waiting || Now() - waitStart_ < waitLength_) return;
    step->waiting = false;
    ShowFaceText(step->text, static_cast<int32_t>(int64_t{step->face2} + 1));
    if (actionText_)
    {
        const int32_t type = step->clickType;
        // The action line names what the step's click type asks for; an unknown type logs and
        // leaves the line empty.
        if (type >= 0 && static_cast<size_t>(type) < actionTexts_.size())
        {
            actionText_->SetText(actionTexts_[static_cast<size_t>(type)]);
        }
        else
        {
            LogPrintf("helper: no action text for click type %d; the action line stays empty", type);
            actionText_->SetText(TString());
        }
    }
    stepTextShown_ = true;
    hintShown_ = true;
    SetPanelAlpha(1.0f);
    PlaySound(kHintSound);
    if (level_ != nullptr) level_->Pause(true, true);
    // The step's arrows and highlights now replace the wait arrows.
    BuildPointers(false);
}

void Helper::EndTutorialClock()
{
    // The eyes go back to the level clock only if they were on the tutorial clock, and before that
    // clock is freed, so they never keep a freed pointer.
    if (eyes_->GetClock() == tutorClock_.get()) eyes_->SetClock(levelClock_);
    tutorClock_.reset();
}

void Helper::CloseBubble(bool keep)
{
    if (!keep)
    {
        // If the last shift was flagged, the layout comes back unshifted. Otherwise the text box's
        // offset from its read top is kept: top 140 against 100 keeps 40.
        ApplyNormalLayout(lastShiftFlag_ ? 0 : Sum(textRect_.top, -int64_t{textStyle_.rect.top}));
        tutorialShown_ = false;
    }
    // Movers and arrows go before the tutorial clock they run on.
    movers_.clear();
    arrows_.clear();
    EndTutorialClock();
    // keep true leaves the panel, layout and pause as they are, and drops only the part's pointers
    // and clock.
    if (!keep)
    {
        hintShown_ = false;
        eyes_->SetClock(levelClock_);
        if (level_ != nullptr) level_->Pause(false, true);
    }
    // Once the tutorial has been closed, the part counter stops; otherwise the next part, if any,
    // waits on its reason.
    if (tutorialClosed_) return;
    ++part_;
    if (part_ >= 0 && static_cast<size_t>(part_) < parts_.size())
    {
        partPending_ = true;
        step_ = -1;
    }
}

void Helper::DropTutorialState()
{
    // Clears all per-level state: pointers, the tutorial clock, every shown flag and the time
    // queue.
    movers_.clear();
    arrows_.clear();
    EndTutorialClock();
    tutorialShown_ = false;
    stepTextShown_ = false;
    partPending_ = false;
    tooltipShown_ = false;
    hintShown_ = false;
    timeQueue_.clear();
}

// --- Clicks ---

bool Helper::AllowsClick(int32_t x, int32_t y)
{
    // Returns whether the game may take the click; outside a tutorial part every click passes.
    if (!tutorialShown_) return true;
    // A press on the helper button goes to the button, never to the game.
    if (helperButton_ && helperButton_->OnPress(x, y)) return false;
    TutorialStep* step = Step();
    // No step, or a step still waiting, blocks every click.
    if (step == nullptr || step->waiting) return false;
    bool ends = false;
    bool allow = false;
    switch (step->clickType)
    {
        // Type 0: any click ends the step but reaches nothing.
        case 0:
            ends = true;
            break;
        // Type 1: a click inside clickRect ends the step and reaches the game.
        case 1:
            ends = allow = step->clickRect.Contains(x, y);
            break;
        // Type 2: a click inside the rect is passed on; the step ends on release, in
        // ReleaseFilter.
        case 2:
            allow = step->clickRect.Contains(x, y);
            break;
        // Type 3: a hit slot listed in clickSlots, or with id clickId when that list is empty,
        // ends the step and passes.
        case 3:
            for (int32_t i = 0; level_ != nullptr && i < level_->GetSlotCount() && !ends; ++i)
            {
                SSlot* slot = level_->GetSlot(i);
                if (slot == nullptr || !slot->HitTest(x, y)) continue;
                const std::vector<int32_t>& list = step->clickSlots;
                ends = list.empty() ? slot->id == step->clickId
                                    : std::find(list.begin(), list.end(), slot->id) != list.end();
            }
            allow = ends;
            break;
        // Types 4 and 5: the stall or monster with id clickId must be hit; only the first with
        // that id is tested.
        case 4:
            for (int32_t i = 0; level_ != nullptr && i < level_->GetStallCount(); ++i)
            {
                TLevelStall* s = level_->GetStallAt(i);
                if (s == nullptr || s->id != step->clickId) continue;
                ends = allow = s->HitTest(x, y);
                break;
            }
            break;
        case 5:
            for (int32_t i = 0; level_ != nullptr && i < level_->GetMonsterCount(); ++i)
            {
                const TLevelWalker* m = level_->GetMonsterAt(i);
                if (m == nullptr || m->id != step->clickId) continue;
                ends = allow = m->HitTest(x, y);
                break;
            }
            break;
        // Any other type blocks every click.
        default:
            break;
    }
    // The step advances after the decision, so this click is judged by the step it was made in.
    if (ends) AdvancePart();
    return allow;
}

bool Helper::ReleaseFilter(int32_t x, int32_t y)
{
    // Returns true only when a release ends a type 2 step inside its rect.
    if (!tutorialShown_) return false;
    // A release on the helper button goes to the button, whose callback may run here.
    if (helperButton_ && helperButton_->OnRelease(x, y)) return false;
    // The button's callback may have ended the part.
    const TutorialStep* step = tutorialShown_ ? CurrentStep() : nullptr;
    if (step == nullptr || step->clickType != 2 || step->waiting || !step->clickRect.Contains(x, y)) return false;
    AdvancePart();
    return true;
}

// --- Arrows and highlights ---

TPoint Helper::AnchorOffset(int32_t kind, int32_t stallKind, int32_t stallDesc, int32_t walkerId) const
{
    // Kind 1 anchors at the first stall with the given kind and description, and kind 2 at the
    // monster with walkerId. Other kinds, or no match, give a default point, so the offset is used
    // as it stands.
    if (level_ == nullptr) return {};
    if (kind == 1)
    {
        for (int32_t i = 0; i < level_->GetStallCount(); ++i)
        {
            const TLevelStall* s = level_->GetStallAt(i);
            if (s != nullptr && s->kind == stallKind && s->descriptionId == stallDesc) return {s->x, s->y};
        }
    }
    else if (kind == 2)
    {
        for (int32_t i = 0; i < level_->GetMonsterCount(); ++i)
        {
            const TLevelWalker* m = level_->GetMonsterAt(i);
            if (m == nullptr || m->id != walkerId) continue;
            const TFloatPoint p = m->GetPosition();
            return {static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
        }
    }
    return {};
}

void Helper::BuildPointers(bool skipSelect)
{
    const TutorialStep* step = CurrentStep();
    if (step == nullptr) return;
    // skipSelect false rebuilds the highlights; true is the wait phase and keeps the current
    // movers.
    if (!skipSelect)
    {
        movers_.clear();
        for (size_t t = 0; t < step->selectShapes.size(); ++t)
        {
            const int32_t shape = step->selectShapes[t];
            if (shape < 0 || static_cast<size_t>(shape) >= shapes_.size())
            {
                LogPrintf("helper: no shape %d (%d read); highlight skipped", shape, static_cast<int>(shapes_.size()));
                continue;
            }
            const std::vector<TPoint>& corners = shapes_[static_cast<size_t>(shape)];
            // A shape without corners has no edge to run along.
            if (corners.empty()) continue;
            const int32_t kind = step->selectKinds[t];
            const TPoint value = step->selectValues[t];
            // For a monster anchor (kind 2), the second value is the id.
            const TPoint anchor = AnchorOffset(kind, value.x, value.y, value.y);
            const TPoint offset = step->selectOffsets[t];
            std::vector<TPoint> moved;
            moved.reserve(corners.size());
            for (const TPoint& c : corners)
                moved.push_back({Sum(int64_t{c.x} + offset.x, anchor.x), Sum(int64_t{c.y} + offset.y, anchor.y)});
            // Highlights anchored on stalls (kind 1) go in the lower draw layer; the rest go in
            // the upper.
            const bool lower = kind == 1;
            // Two movers run each shape from opposite corners: with 4 corners they start at 0 and
            // 2.
            const int32_t half = static_cast<int32_t>(moved.size() / 2);
            movers_.push_back(std::make_unique<SelectMover>(moved, 0, tutorClock_.get(), lower));
            movers_.push_back(std::make_unique<SelectMover>(std::move(moved), half, tutorClock_.get(), lower));
        }
    }
    arrows_.clear();
    // The Tasks panel stays readable: a pointer at a stall or a monster that
    // would lie over it points from the other side of its thing instead.
    const HUD* hud = level_ != nullptr ? dynamic_cast<const HUD*>(&level_->GetHud()) : nullptr;
    const TRect panel = hud != nullptr ? hud->TaskPanelBox() : TRect();
    // The wait phase uses arrow_wait, and the text phase uses arrow.
    for (const TutorialPointer& p : skipSelect ? step->waitArrows : step->arrows)
    {
        auto arrow = std::make_unique<TMySprite>(kArrowImage, true);
        arrow->SetOriginEnabled(true);
        arrow->SetOrigin(arrowOff_.x, arrowOff_.y);
        const TPoint anchor = AnchorOffset(p.kind, p.a, p.b, p.a);
        TPoint at(Sum(p.x, anchor.x), Sum(p.y, anchor.y));
        float angle = p.angle;
        int32_t w = 0;
        int32_t h = 0;
        arrow->GetSize(&w, &h);
        // Example: offset (0, -60) on a stall at (200, 300) puts the tip at (200, 240). If its box
        // meets the panel, the mirror at (200, 360), turned by pi, is tried and kept only if it is
        // clear. Unanchored pointers (kind 0) never flip.
        if (p.kind != 0 && Meets(PointerBox(at, angle, w, h, arrowOff_, arrowScaleLimit_), panel))
        {
            const TPoint other(Sum(-int64_t{p.x}, anchor.x), Sum(-int64_t{p.y}, anchor.y));
            const float turned = angle + std::numbers::pi_v<float>;
            if (!Meets(PointerBox(other, turned, w, h, arrowOff_, arrowScaleLimit_), panel))
            {
                at = other;
                angle = turned;
            }
        }
        arrow->SetRotation(angle);
        // Arrows start at the pulse's limit scale, and the pulse restarts here with direction 1.
        arrow->SetScale(arrowScaleLimit_.x, arrowScaleLimit_.y);
        arrow->MoveTo(static_cast<float>(at.x), static_cast<float>(at.y));
        arrows_.push_back(std::move(arrow));
    }
    pulseDir_ = 1;
    pulseStart_ = tutorClock_ ? tutorClock_->GetTime() : 0;
}

void Helper::RebuildBubble()
{
    // Rebuilds the current step's pointers for its phase: only wait arrows while waiting, and
    // arrows plus highlights after.
    if (!tutorialShown_) return;
    const TutorialStep* step = CurrentStep();
    if (step == nullptr) return;
    // Clears the highlights; BuildPointers rebuilds them only when the step is past its wait.
    movers_.clear();
    BuildPointers(step->waiting);
}

void Helper::StepArrowPulse()
{
    // A pulse of no length does not pulse.
    if (arrowTime_ <= 0 || !tutorClock_) return;
    // Every arrowTime_, the direction flips and t restarts at 0.
    const int32_t now = tutorClock_->GetTime();
    float t = static_cast<float>(now - pulseStart_) / static_cast<float>(arrowTime_);
    if (t >= 1.0f)
    {
        pulseStart_ = now;
        pulseDir_ = -pulseDir_;
        t = 0.0f;
    }
    const float lx = arrowScaleLimit_.x;
    const float ly = arrowScaleLimit_.y;
    // Direction 1 takes x from the limit to 1 and y from 1 to the limit; direction -1 runs back.
    // With limit x 1.2 and t 0.5, sx is 1.1.
    const float sx = pulseDir_ > 0 ? lx + t * (1.0f - lx) : lx + (1.0f - t) * (1.0f - lx);
    const float sy = pulseDir_ > 0 ? ly + (1.0f - t) * (1.0f - ly) : ly + t * (1.0f - ly);
    for (auto& arrow : arrows_)
    {
        arrow->SetScale(sx, sy);
        arrow->UpdateTransform();
    }
}

void Helper::DrawLowerLayer()
{
    // Highlights marked lower draw in this call, and the rest in DrawUpperLayer.
    if (!tutorialShown_) return;
    for (auto& mover : movers_)
        if (mover->IsLower()) mover->Draw();
}

void Helper::DrawUpperLayer()
{
    if (!tutorialShown_) return;
    for (auto& mover : movers_)
        if (!mover->IsLower()) mover->Draw();
}

// --- Hints and messages ---

void Helper::ShowHint(int32_t n)
{
    ShowHint(n, {});
}

void Helper::ShowMessage(int32_t id)
{
    ShowMessage(id, {});
}

void Helper::ShowHint(int32_t n, const std::vector<TDataArg>& words)
{
    // With no hints read this returns silently; an index out of range logs.
    if (hints_.empty()) return;
    if (n < 0 || static_cast<size_t>(n) >= hints_.size())
    {
        LogPrintf("helper: no hint %d (%d read); nothing shown", n, static_cast<int>(hints_.size()));
        return;
    }
    HelperHint& hint = hints_[static_cast<size_t>(n)];
    // A first_only hint shows once, until ReadEvents rebuilds the list at the next level start.
    if (hint.firstOnly && hint.shown) return;
    hint.shown = true;
    hintShown_ = true;
    PlaySound(kHintSound);
    ShowFaceText(Filled(hint.text, words), hint.face);
    shownAt_ = Now();
    // The fade starts down_ before show_ ends: with show 5000, down 1000 and shown at 20000, it
    // fades from 24000 and hides at 25000.
    fadeStart_ = Sum(int64_t{shownAt_} + show_, -int64_t{down_});
    SetPanelAlpha(1.0f);
}

void Helper::ShowMessage(int32_t id, const std::vector<TDataArg>& words)
{
    // Messages are found by id, their pair index in the script, and have no first-only rule.
    auto it = std::find_if(messages_.begin(), messages_.end(), [id](const HelperMessage& m) { return m.id == id; });
    if (it == messages_.end())
    {
        LogPrintf("helper: no message %d (%d read); nothing shown", id, static_cast<int>(messages_.size()));
        return;
    }
    hintShown_ = true;
    PlaySound(kMessageSound);
    ShowFaceText(Filled(it->text, words), it->face);
    shownAt_ = Now();
    fadeStart_ = Sum(int64_t{shownAt_} + show_, -int64_t{down_});
    SetPanelAlpha(1.0f);
}

void Helper::StepTimeHints()
{
    if (timeQueue_.empty() || level_ == nullptr) return;
    const HUD* hud = dynamic_cast<const HUD*>(&level_->GetHud());
    if (hud == nullptr) return;
    // At most one hint shows per update: the first queued one whose threshold the time left has
    // reached.
    const int32_t left = hud->GetTimeLeft();
    for (size_t i = 0; i < timeQueue_.size(); ++i)
    {
        const int32_t n = timeQueue_[i];
        if (hints_[static_cast<size_t>(n)].threshold < left) continue;
        // The hint leaves the queue before ShowHint, so a first-only hint already shown is dropped
        // too.
        timeQueue_.erase(timeQueue_.begin() + static_cast<std::ptrdiff_t>(i));
        ShowHint(n);
        return;
    }
}

void Helper::StepFade()
{
    if (!hintShown_) return;
    const int32_t now = Now();
    // d counts from the fade start; before it, the alpha stays as ShowHint set it.
    const int32_t d = now - fadeStart_;
    // A fade of no length keeps full alpha until the hint goes.
    if (d >= 0 && down_ > 0) SetPanelAlpha(std::clamp(1.0f - static_cast<float>(d) / static_cast<float>(down_), 0.0f, 1.0f));
    // After show_, the panel and eyes go; with show_ 0, a hint is gone by the next update.
    if (now - shownAt_ >= show_)
    {
        hintShown_ = false;
        HideEyes();
    }
}
