// SObjectEffect: loading an effect script and playing its time line.
#include "game/level/ObjectEffect.h"

#include <algorithm>
#include <cstring>

#include "core/Clock.h"
#include "core/FileNames.h"
#include "core/Log.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MyParticle.h"
#include "game/level/LevelContext.h"
#include "script/LuaTable.h"
#include "script/Script.h"

namespace
{

// The worker figure shows at most this many workers.
constexpr int32_t kMaxWorkers = 6;
// Effects are anchored 13 pixels above the point they are given.
constexpr int32_t kEffectRaise = 13;

// "dop_str_" / "dop_point_" followed by exactly one digit: the digit.
int32_t ExtraIndex(const TString& ref, const char* prefix)
{
    // Only an exact match counts: "dop_str_3" gives 3, while "dop_str_12", "dop_str_" and
    // "dop_str_x" give -1.
    const char* text = ref.CStr();
    const size_t len = std::strlen(text);
    const size_t prefixLen = std::strlen(prefix);
    if (len != prefixLen + 1 || std::strncmp(text, prefix, prefixLen) != 0) return -1;
    const char digit = text[prefixLen];
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

// Script times may be anything a script holds: sums saturate.
int32_t Sum(int64_t a, int64_t b)
{
    // The sum is taken in 64 bits and clamped to the int32 range, so a huge script time stays at
    // INT32_MAX instead of wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

float Progress(int32_t now, int32_t start, int32_t end)
{
    // An action that ends where it starts is complete at once.
    if (end == start) return 1.0f;
    // This is worked in double so that now minus start cannot overflow. Start 1000, end 3000 and
    // now 1500 give 0.25. Times before the start clamp to 0 and times after the end clamp to 1.
    const float p = static_cast<float>(static_cast<double>(now) - start) /
                    static_cast<float>(static_cast<double>(end) - start);
    return std::clamp(p, 0.0f, 1.0f);
}

float ActionValue(const SObjectEffect::SAction& a, float p)
{
    // Codes 1, 3 and 11 fall from 1 to 0 as the action runs. Codes 4, 5, 6 and 8 hold value3.
    // Codes 0, 2, 7 and 10 rise from 0 to 1. Any other code gives 0.
    switch (a.code)
    {
    case 1:
    case 3:
    case 11: return 1.0f - p;
    case 4:
    case 5:
    case 6:
    case 8: return a.value3;
    case 0:
    case 2:
    case 7:
    case 10: return p;
    default: return 0.0f;
    }
}

}  // namespace

SObjectEffect::SObjectEffect(ILevelContext& level, ILevelFactory* factory) : level_(level), factory_(factory) {}

SObjectEffect::~SObjectEffect() = default;

// The extras must be set before Start, because ReadAnims looks them up while Start loads the
// script.
void SObjectEffect::SetExtras(std::vector<TString> texts, std::vector<TPoint> points)
{
    extraTexts_ = std::move(texts);
    extraPoints_ = std::move(points);
}

void SObjectEffect::Start(const TString& script, int32_t x, int32_t y, int32_t effectTime, TClock& clock,
                          int32_t workers)
{
    script_ = script;
    x_ = x;
    // Sprites and particles are placed from the raised y, while the worker figure gets the point
    // as given.
    y_ = y - kEffectRaise;
    effectTime_ = effectTime;
    // The clock must be stored before LoadDescription, which hands it to each sprite and particle
    // it makes.
    clock_ = &clock;
    // Without a factory there is no worker figure, and Step and Draw skip it. The worker count is
    // clamped to 0 to kMaxWorkers.
    if (factory_ != nullptr)
        figure_ = factory_->MakeWorkerFigure(level_, x, y, std::clamp(workers, 0, kMaxWorkers), clock);
    LoadDescription(script);
}

void SObjectEffect::LoadDescription(const TString& script)
{
    // Clearing first means a reload plays none of the old steps; nextWorker_ starts over.
    anims_.clear();
    particles_.clear();
    actions_.clear();
    sprites_.clear();
    workerTexts_.clear();
    nextWorker_ = 0;
    TScript env;
    if (!FileExists(script) || !env.RunScript(script))
    {
        LogPrintf("ERROR: effect %s did not load; it shows nothing", script.CStr());
    }
    else
    {
        // Each table is read on its own: one missing leaves the others playing.
        const char* names[] = {"Anim", "Paricle", "Action", "Worker"};
        // Anim is read first because particle ends, action ends and particle anchors look up
        // animation steps.
        for (int i = 0; i < 4; ++i)
        {
            const std::unique_ptr<TLuaTable> table = env.GetGlobalTable(names[i]);
            if (!table)
            {
                LogPrintf("ERROR: effect %s has no table %s", script.CStr(), names[i]);
                continue;
            }
            if (i == 0) ReadAnims(*table);
            if (i == 1) ReadParticles(*table);
            if (i == 2) ReadActions(*table);
            if (i == 3) ReadWorkers(*table);
        }
    }
    // This empty text is appended after the script's texts, so the figure plays it last, even when
    // the script did not load. With effectTime_ 5000, it plays once the clock passes 5010.
    workerTexts_.push_back({Sum(effectTime_, 10), TString()});
    // Sprites are drawn by ascending depth. Equal depths keep their read order, with animation
    // rows before particle rows.
    std::stable_sort(sprites_.begin(), sprites_.end(), [this](TMySpritePattern* a, TMySpritePattern* b) {
        return a->GetUserValue() < b->GetUserValue();
    });
}

int32_t SObjectEffect::StartOf(int32_t fromEnd, int32_t offset) const
{
    // A zero flag counts the offset back from the effect's end: effectTime_ 5000 and offset 1200
    // start at 3800. Any other flag counts the offset from 0.
    return fromEnd == 0 ? Sum(effectTime_, -static_cast<int64_t>(offset)) : offset;
}

int32_t SObjectEffect::AnimStart(int64_t n) const
{
    // An index out of range gives 0.
    if (n < 0 || static_cast<uint64_t>(n) >= anims_.size()) return 0;
    return anims_[static_cast<size_t>(n)].start;
}

bool SObjectEffect::AnchorOf(int32_t n, const TString& name, TPoint* at) const
{
    // There is no anchor when the step does not exist, has no sprite, or reports kNoAnchor for
    // both coordinates. Callers add the point to a base position.
    if (n < 0 || static_cast<size_t>(n) >= anims_.size() || !anims_[static_cast<size_t>(n)].sprite) return false;
    const TPoint p = anims_[static_cast<size_t>(n)].sprite->GetAnchor(name);
    if (p.x == TMySpritePattern::kNoAnchor && p.y == TMySpritePattern::kNoAnchor) return false;
    *at = p;
    return true;
}

void SObjectEffect::ReadAnims(const TLuaTable& table)
{
    for (const TLuaRow& entry : TLuaRows(table, "effect animation steps"))
    {
        const TLuaTable* row = entry.table.get();
        if (row == nullptr) continue;
        SStep step;
        // Row columns: 1 value1, 2 depth, 3 asset, 4 animation name, 5 and 6 start flag and
        // offset, 7 duration, 8 an optional extra reference, 9 and 10 the anchor step and name.
        const TString asset = row->GetStringAt(3);
        auto sprite = std::make_unique<TMyAnimSprite>(asset, true);
        sprite->SetClock(clock_);
        sprite->SetPosition(static_cast<float>(x_), static_cast<float>(y_));
        sprite->UpdateTransform();
        // The sprite stays hidden until Step passes its start.
        sprite->visible = false;
        step.value1 = row->GetIntAt(1);
        step.depth = static_cast<float>(row->GetNumberAt(2, 0));
        sprite->SetUserValue(step.depth);
        step.name = row->GetStringAt(4);
        step.start = StartOf(row->GetIntAt(5), row->GetIntAt(6));
        const int32_t duration = row->GetIntAt(7);
        // A positive duration gives the end now. A zero or negative duration stays as it is until
        // every row has been read.
        step.end = duration > 0 ? Sum(step.start, duration) : duration;
        const int values = row->GetCount();
        // An extra text loads another asset into the sprite, and an extra point moves it to that
        // point. A reference to an extra that was not given is ignored.
        if (values > 7)
        {
            const TString ref = row->GetStringAt(8);
            const int32_t text = ExtraIndex(ref, "dop_str_");
            const int32_t point = ExtraIndex(ref, "dop_point_");
            if (text >= 0 && static_cast<size_t>(text) < extraTexts_.size())
                sprite->Load(extraTexts_[static_cast<size_t>(text)], true);
            if (point >= 0 && static_cast<size_t>(point) < extraPoints_.size())
            {
                const TPoint at = extraPoints_[static_cast<size_t>(point)];
                sprite->SetPosition(static_cast<float>(at.x), static_cast<float>(at.y));
                sprite->UpdateTransform();
            }
        }
        if (values >= 9)
        {
            step.hasAnchor = true;
            step.anchorStep = row->GetIntAt(9, -1);
            step.anchorName = row->GetStringAt(10);
        }
        step.sprite = std::move(sprite);
        sprites_.push_back(step.sprite.get());
        anims_.push_back(std::move(step));
    }
    // An end of -n is animation step n's start (counted from 0).
    for (SStep& step : anims_)
        if (step.end < 0) step.end = AnimStart(-static_cast<int64_t>(step.end));
    // An animation anchor is an offset from the effect's origin, and it overrides an extra point.
    for (SStep& step : anims_)
    {
        TPoint at;
        if (!step.hasAnchor || !AnchorOf(step.anchorStep, step.anchorName, &at)) continue;
        step.sprite->SetPosition(static_cast<float>(at.x + x_), static_cast<float>(at.y + y_));
        step.sprite->UpdateTransform();
    }
}

void SObjectEffect::ReadParticles(const TLuaTable& table)
{
    for (const TLuaRow& entry : TLuaRows(table, "effect particle steps"))
    {
        const TLuaTable* row = entry.table.get();
        if (row == nullptr) continue;
        SStep step;
        auto particle = std::make_unique<TMyParticle>(row->GetStringAt(3), row->GetStringAt(4));
        particle->SetClock(clock_);
        step.value1 = row->GetIntAt(1);
        step.depth = static_cast<float>(row->GetNumberAt(2, 0));
        particle->SetUserValue(step.depth);
        step.start = StartOf(row->GetIntAt(5), row->GetIntAt(6));
        const int32_t duration = row->GetIntAt(7);
        // Unlike animation steps, a duration of 0 here takes step 0's start, and -3 takes step 3's
        // start. An index with no step gives 0.
        step.end = duration >= 1 ? Sum(step.start, duration) : AnimStart(-static_cast<int64_t>(duration));
        TPoint at{x_, y_};
        // A particle anchor is added to the anchor sprite's position, so ReadAnims must run first,
        // as LoadDescription ensures.
        if (row->GetCount() >= 8)
        {
            step.hasAnchor = true;
            step.anchorStep = row->GetIntAt(8, -1);
            step.anchorName = row->GetStringAt(9);
            TPoint anchor;
            if (AnchorOf(step.anchorStep, step.anchorName, &anchor))
            {
                const TFloatPoint base = anims_[static_cast<size_t>(step.anchorStep)].sprite->GetPosition();
                at = {anchor.x + static_cast<int32_t>(base.x), anchor.y + static_cast<int32_t>(base.y)};
            }
        }
        particle->SetPosition(static_cast<float>(at.x), static_cast<float>(at.y));
        step.sprite = std::move(particle);
        sprites_.push_back(step.sprite.get());
        particles_.push_back(std::move(step));
    }
}

void SObjectEffect::ReadActions(const TLuaTable& table)
{
    for (const TLuaRow& entry : TLuaRows(table, "effect actions"))
    {
        const TLuaTable* row = entry.table.get();
        if (row == nullptr) continue;
        SAction action;
        action.code = row->GetIntAt(1);
        action.value2 = row->GetIntAt(2);
        action.value3 = static_cast<float>(row->GetNumberAt(3, 0));
        action.start = StartOf(row->GetIntAt(4), row->GetIntAt(5));
        const int32_t duration = row->GetIntAt(6);
        // Ends follow the same rule as particle ends.
        action.end = duration >= 1 ? Sum(action.start, duration) : AnimStart(-static_cast<int64_t>(duration));
        actions_.push_back(action);
    }
}

void SObjectEffect::ReadWorkers(const TLuaTable& table)
{
    for (const TLuaRow& entry : TLuaRows(table, "effect worker texts"))
    {
        const TLuaTable* row = entry.table.get();
        if (row == nullptr) continue;
        // Worker texts are not sorted. Step plays them in row order, so a row whose time is
        // earlier than the row before it waits for that row.
        workerTexts_.push_back({StartOf(row->GetIntAt(1), row->GetIntAt(2)), row->GetStringAt(3)});
    }
}

void SObjectEffect::Update()
{
    // Nothing plays until Start has set a script name and a clock.
    if (script_.IsEmpty() || clock_ == nullptr) return;
    Step();
}

void SObjectEffect::Step()
{
    const int32_t now = clock_->GetTime();
    for (SStep& step : anims_)
    {
        if (step.done) continue;
        auto& sprite = static_cast<TMyAnimSprite&>(*step.sprite);
        // Starts and ends are strict: a step starting at 1000 shows only once the clock passes
        // 1000.
        if (!step.on && now > step.start)
        {
            step.on = true;
            sprite.visible = true;
            sprite.Play(step.name);
        }
        // An ended step is hidden, its animation is stopped and rewound to frame 0, and it is
        // never shown again.
        if (step.on && now > step.end)
        {
            step.on = false;
            step.done = true;
            sprite.visible = false;
            if (sprite.GetSprite())
            {
                sprite.GetSprite()->StopAnimation();
                sprite.GetSprite()->SetCurrentFrame(0);
            }
            sprite.playing = false;
        }
        TPoint at;
        // An anchored step reads its anchor again on each Step and moves with it.
        if (step.on && step.hasAnchor && AnchorOf(step.anchorStep, step.anchorName, &at))
        {
            sprite.SetPosition(static_cast<float>(at.x + x_), static_cast<float>(at.y + y_));
            sprite.UpdateTransform();
        }
    }
    for (SStep& step : particles_)
    {
        auto& particle = static_cast<TMyParticle&>(*step.sprite);
        if (step.done)
        {
            // A stopped emitter's particles live out their lives.
            if (particle.IsActive()) particle.Update();
            continue;
        }
        if (!step.on && now > step.start)
        {
            step.on = true;
            particle.Start();
        }
        if (!step.on) continue;
        // Stop(false) ends the emission, and the done branch above keeps updating the remaining
        // particles.
        if (now > step.end)
        {
            step.on = false;
            step.done = true;
            particle.Stop(false);
            continue;
        }
        TPoint anchor;
        if (step.hasAnchor && AnchorOf(step.anchorStep, step.anchorName, &anchor))
        {
            const TFloatPoint base = anims_[static_cast<size_t>(step.anchorStep)].sprite->GetPosition();
            particle.SetPosition(static_cast<float>(anchor.x) + base.x, static_cast<float>(anchor.y) + base.y);
        }
        particle.Update();
    }
    for (SAction& action : actions_)
    {
        // An action starts at its start time exactly, unlike the strict starts of the steps above.
        if (action.done || now < action.start) continue;
        // The callback gets a value on each Step until the action is done. Code 1 running from
        // 1000 to 3000 reports 0.75 at 1500, and a last 0 once the clock passes 3000, when
        // Progress clamps to 1.
        const float value = ActionValue(action, Progress(now, action.start, action.end));
        if (callback_) callback_(action.code, value);
        // An end of 0 makes the action fire only once.
        if (action.end == 0 || now > action.end) action.done = true;
    }
    if (figure_) figure_->Update();
    // At most one worker text plays per Step, in list order.
    if (static_cast<size_t>(nextWorker_) < workerTexts_.size() &&
        now > workerTexts_[static_cast<size_t>(nextWorker_)].time)
    {
        if (figure_) figure_->PlayAnim(workerTexts_[static_cast<size_t>(nextWorker_)].text);
        ++nextWorker_;
    }
}

void SObjectEffect::Draw()
{
    if (script_.IsEmpty()) return;
    // sprites_ holds raw pointers owned by the steps in anims_ and particles_, and LoadDescription
    // clears all three together. The worker figure is drawn on top.
    for (TMySpritePattern* sprite : sprites_) sprite->Draw();
    if (figure_) figure_->Draw();
}
