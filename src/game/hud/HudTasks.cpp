// The level's tasks: groups of conditions added by the level loader, shown
// one group at a time in the task window, counted every frame, flagged done
// or undone, and the level won when the last group is met. Also the kill
// tally that monster-kill conditions sum, and the drafts paid in the level.
#include <algorithm>

#include "core/Log.h"
#include "core/Saturate.h"
#include "game/app/MySprite.h"
#include "game/app/TextFormat.h"
#include "game/hud/Hud.h"
#include "game/level/Economic.h"
#include "game/level/GameLogic.h"
#include "graphics/TextGraphic.h"

namespace
{

const char* const kTaskWindow = "hud:images/game_logic/hud/task_window_%d";
const char* const kTaskStar = "hud:images/game_logic/hud/task_star";
const char* const kIconUndone = "hud:images/game_logic/hud/ico/ico_task_0";
const char* const kIconDone = "hud:images/game_logic/hud/ico/ico_task_1";
const char* const kTaskComplete = "game_logic_audio:audio/sound/game_logic/task_complete";
// A walker's picture about its feet (the walkers' pictures are 40 x 48), and
// how much of the Tasks panel is drawn while one stands under it.
constexpr int32_t kWalkerHalfWidth = 20;
constexpr int32_t kWalkerHeight = 48;
constexpr float kSeeThroughAlpha = 0.3f;
// The line of a plan to buy: "%s plan" of the stall's name.
const char* const kTaskPlanLabel = "hud_task_plan";

// The five texts of a task line.
enum LineText : size_t
{
    kLabel = 0,
    kProgress = 1,
    kSeparator = 2,
    kTarget = 3,
    kUnder = 4,
    kLineTextCount = 5,
};

// Upgrade levels a kTaskStallsAtLevel condition can ask for, shown as stars.
constexpr int32_t kMaxStars = 3;
// The intro card has four rows.
constexpr size_t kSummaryRows = 4;

// The statistics word a kind reads, -1 for kinds that read none.
int32_t CounterOf(int32_t kind)
{
    switch (kind)
    {
        case kTaskRepairs:
            return kCountRepaired;
        case kTaskSales:
            return kCountSold;
        case kTaskPurchases:
            return kCountPurchased;
        default:
            return -1;
    }
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A new text laid out as the layout's template.
std::unique_ptr<HudText> CopyText(const HudText& from)
{
    auto text = std::make_unique<HudText>();
    text->text = from.text;
    text->flags = from.flags;
    text->centreX = from.centreX;
    text->centreY = from.centreY;
    text->width = from.width;
    text->height = from.height;
    text->color = from.color;
    text->color2 = from.color2;
    text->fontSize = from.fontSize;
    text->font = from.font;
    text->Create();
    return text;
}

int32_t StarCount(const HUD::STaskCondition& c)
{
    return c.kind == kTaskStallsAtLevel ? std::clamp(c.level, 0, kMaxStars) : 0;
}

}  // namespace

// --- Adding and ordering ---

void HUD::AddTaskCondition(int32_t kind, int32_t value, const TString& key, int32_t a, int32_t b, int32_t c)
{
    // "T-C": the task's digit, a separator, the condition's digit. Anything
    // else reads task 0, condition 0.
    const char* k = key.CStr();
    int32_t number = 0;
    int32_t index = 0;
    if (key.Length() >= 3 && IsDigit(k[0]) && IsDigit(k[2]))
    {
        number = k[0] - '0';
        index = k[2] - '0';
    }
    auto group = std::find_if(taskGroups_.begin(), taskGroups_.end(),
                              [number](const STaskGroup& g) { return g.number == number; });
    if (group == taskGroups_.end())
    {
        taskGroups_.push_back(STaskGroup());
        group = taskGroups_.end() - 1;
        group->number = number;
    }
    STaskCondition cond;
    cond.kind = (kind == kTaskStallsAtLevel && (c == 0 || c == -1)) ? kTaskStalls : kind;
    cond.stallKind = a;
    cond.description = b;
    cond.level = c;
    cond.target = value;
    cond.index = index;
    group->conditions.push_back(cond);
}

void HUD::VisitTaskConditions(const TConditionVisitor& visit)
{
    for (STaskGroup& g : taskGroups_)
        for (STaskCondition& c : g.conditions) visit(c.kind, c.stallKind, c.description);
}

void HUD::SortTasks()
{
    std::stable_sort(taskGroups_.begin(), taskGroups_.end(),
                     [](const STaskGroup& x, const STaskGroup& y) { return x.number < y.number; });
    for (STaskGroup& g : taskGroups_)
        std::stable_sort(g.conditions.begin(), g.conditions.end(),
                         [](const STaskCondition& x, const STaskCondition& y) { return x.index < y.index; });
    shownGroup_ = 0;
    BuildTaskWindow();
}

// --- Counting ---

namespace
{

// A condition names its description by the description's place in the
// game's offering order, which is its place in the level's list only when
// the level offers every description before it in that order: a level that
// offers the second of the order alone holds it first.
const SStallDesc* DescOf(TGameLogic& level, const HUD::STaskCondition& c)
{
    if (c.description < 0) return nullptr;
    for (const auto& desc : level.GetDescriptions(c.stallKind))
        if (desc && desc->id == c.description) return desc.get();
    return nullptr;
}

}  // namespace

void HUD::EvaluateTasks()
{
    if (shownGroup_ < 0 || static_cast<size_t>(shownGroup_) >= taskGroups_.size()) return;
    auto& conditions = taskGroups_[static_cast<size_t>(shownGroup_)].conditions;
    for (size_t i = 0; i < conditions.size(); ++i)
    {
        STaskCondition& c = conditions[i];
        const bool stalls = c.kind == kTaskStalls || c.kind == kTaskStallsAtLevel;
        if (!stalls && CounterOf(c.kind) < 0) continue;
        int64_t n = 0;
        if (stalls)
        {
            for (int32_t s = 0; s < owner_.GetStallCount(); ++s)
            {
                const TLevelStall* stall = owner_.GetStallAt(s);
                if (stall == nullptr) continue;
                const bool counts = c.kind == kTaskStalls ? stall->IsKind(c.stallKind, c.description)
                                                : stall->IsKindLevel(c.stallKind, c.description, c.level);
                n += counts ? 1 : 0;
            }
        }
        else
        {
            const auto& records = owner_.GetCounters(c.stallKind);
            if (c.description >= 0 && static_cast<size_t>(c.description) < records.size())
                n = records[static_cast<size_t>(c.description)][static_cast<size_t>(CounterOf(c.kind))];
        }
        c.progress = ClampToInt32(n);
        UpdateTaskConditionText(i);
    }
}

void HUD::EvaluateTaskValues()
{
    if (shownGroup_ < 0 || static_cast<size_t>(shownGroup_) >= taskGroups_.size()) return;
    auto& conditions = taskGroups_[static_cast<size_t>(shownGroup_)].conditions;
    Economic& eco = owner_.GetEconomic();
    for (size_t i = 0; i < conditions.size(); ++i)
    {
        STaskCondition& c = conditions[i];
        switch (c.kind)
        {
            case kTaskMoney:
                c.progress = eco.GetMoney();
                break;
            case kTaskIncome:
                c.progress = eco.GetIncome();
                break;
            case kTaskGoodsSold:
                c.progress = owner_.GetGoodsSold();
                break;
            case kTaskWorkersBought:
                c.progress = ClampToInt32(int64_t{eco.GetWorkers()} - eco.GetBaseWorkers());
                break;
            case kTaskLandBought:
                c.progress = owner_.GetSlotsBought();
                break;
            case kTaskDraftBought:
            {
                const SStallDesc* desc = DescOf(owner_, c);
                c.progress = desc != nullptr && !desc->draft ? 1 : 0;
                break;
            }
            case kTaskCoverage:
                c.progress = eco.GetCoverage();
                break;
            case kTaskMonsterKills:
            {
                int64_t kills = 0;
                for (int32_t n : monsterCounters_) kills += n;
                c.progress = ClampToInt32(kills);
                break;
            }
            case kTaskStalls:
            case kTaskStallsAtLevel:
            case kTaskRepairs:
            case kTaskSales:
            case kTaskPurchases:
                // Counted by EvaluateTasks.
                break;
            default:
                // A kind the game does not know counts nothing.
                c.progress = 0;
                break;
        }
        UpdateTaskConditionText(i);
    }
}

void HUD::UpdateTaskConditionText(size_t i)
{
    if (i >= taskLines_.size() || shownGroup_ < 0 || static_cast<size_t>(shownGroup_) >= taskGroups_.size()) return;
    const auto& conditions = taskGroups_[static_cast<size_t>(shownGroup_)].conditions;
    if (i >= conditions.size() || taskLines_[i].texts.size() <= kProgress) return;
    const STaskCondition& c = conditions[i];
    HudText& text = *taskLines_[i].texts[kProgress];
    // A line without a value text shows no progress.
    if (text.text.IsEmpty()) return;
    if (text.value == c.progress && text.graphic) return;
    text.value = c.progress;
    text.SetFittedText(FormatThousands(c.progress, text.text));
    LayoutTaskRow(taskLines_[i]);
}

void HUD::LayoutTaskRow(STaskLine& line)
{
    // From the label on, each text's measured left edge at the previous
    // one's measured right edge plus the spacing.
    if (line.texts.size() <= kTarget) return;
    const int64_t nearer[] = {0, 0, 2, 3};
    int64_t right = int64_t{line.texts[kLabel]->rect.left} + line.texts[kLabel]->bounds.right;
    for (size_t k = kProgress; k <= kTarget; ++k)
    {
        HudText& t = *line.texts[k];
        const int64_t left = right + kTaskRowSpacing - nearer[k];
        t.MoveLeftTo(left - t.bounds.left);
        right = int64_t{t.rect.left} + t.bounds.right;
    }
}

// --- Done, undone, the next task ---

void HUD::SetTaskLineDone(size_t i, bool done)
{
    if (i >= taskLines_.size()) return;
    STaskLine& line = taskLines_[i];
    if (line.icon) line.icon->Load(done ? kIconDone : kIconUndone, true);
    for (auto& text : line.texts) text->UseColour(done);
}

void HUD::RefreshTasks(bool force)
{
    if (shownGroup_ < 0 || static_cast<size_t>(shownGroup_) >= taskGroups_.size()) return;
    auto& conditions = taskGroups_[static_cast<size_t>(shownGroup_)].conditions;
    doneConditions_ = 0;
    bool allMet = true;
    bool anyNew = false;
    for (size_t i = 0; i < conditions.size(); ++i)
    {
        STaskCondition& c = conditions[i];
        if (c.progress < c.target)
        {
            allMet = false;
            if (!c.done && !force) continue;
            c.done = false;
            SetTaskLineDone(i, false);
            continue;
        }
        ++doneConditions_;
        if (!c.done) anyNew = true;
        if (c.done && !force) continue;
        c.done = true;
        SetTaskLineDone(i, true);
    }
    // However many conditions were met at once, one sound.
    if (anyNew) PlaySound(kTaskComplete);
    // The window's own refresh only paints; the frame's moves on. The level
    // is won once.
    if (force || !allMet || levelFinished_ || owner_.IsWinSequenceRunning()) return;
    ++tasksCompleted_;
    ++shownGroup_;
    if (static_cast<size_t>(shownGroup_) < taskGroups_.size())
    {
        BuildTaskWindow();
        return;
    }
    shownGroup_ = static_cast<int32_t>(taskGroups_.size()) - 1;
    levelFinished_ = true;
    owner_.FinishLevel(true);
}

// --- A resumed level ---

void HUD::ResumeTasks(int32_t leftAt)
{
    resumed_ = true;
    if (taskGroups_.empty()) return;
    // The tasks before the one that was shown were met: they stay passed,
    // whatever the level holds now (a trade stall sold out, coins spent).
    const int32_t last = static_cast<int32_t>(taskGroups_.size()) - 1;
    if (leftAt < 0 || leftAt > last)
    {
        LogPrintf("HUD: a saved level left at task %d of %d; its tasks are counted from the first", leftAt,
                  last + 1);
        leftAt = 0;
    }
    if (leftAt > shownGroup_)
    {
        tasksCompleted_ += leftAt - shownGroup_;
        shownGroup_ = leftAt;
        BuildTaskWindow();
    }
    // Tasks met before the level was left were heard then: they are passed
    // over now, silently. The last one is left for the running level to
    // win, as it would be.
    for (;;)
    {
        EvaluateTasks();
        EvaluateTaskValues();
        const auto& conditions = taskGroups_[static_cast<size_t>(shownGroup_)].conditions;
        const bool allMet = std::all_of(conditions.begin(), conditions.end(),
                                        [](const STaskCondition& c) { return c.progress >= c.target; });
        if (!allMet || static_cast<size_t>(shownGroup_) + 1 >= taskGroups_.size()) break;
        ++tasksCompleted_;
        ++shownGroup_;
        BuildTaskWindow();
    }
    // The shown task's conditions as they stand, the met ones without the
    // sound of a new one.
    auto& conditions = taskGroups_[static_cast<size_t>(shownGroup_)].conditions;
    doneConditions_ = 0;
    const TString done = taskHint_ ? taskHint_->completePattern : TString();
    for (size_t i = 0; i < conditions.size(); ++i)
    {
        STaskCondition& c = conditions[i];
        c.done = c.progress >= c.target;
        doneConditions_ += c.done ? 1 : 0;
        SetTaskLineDone(i, c.done);
        if (i < taskSummary_.size()) taskSummary_[i].third = c.done ? done : TString();
    }
}

TString HUD::GetIntroTextLabel() const
{
    const bool last = shownGroup_ < 0 || static_cast<size_t>(shownGroup_) + 1 >= taskGroups_.size();
    if (resumed_) return last ? "intro_text_resumed_last" : "intro_text_resumed";
    return last ? "intro_text_last" : "intro_text";
}

// --- The task window ---

TString HUD::TaskLabel(const STaskCondition& c) const
{
    if (TaskNamesStall(c.kind))
    {
        const SStallDesc* desc = DescOf(owner_, c);
        if (desc == nullptr) return TString();
        // Met by buying the plan alone: the line says it is the plan, not a
        // stall that has to run.
        if (c.kind == kTaskDraftBought) return FormatDataText(LookUpLabel(kTaskPlanLabel), {desc->name});
        return desc->name;
    }
    if (c.kind == kTaskMonsterKills) return TextAt(taskPatterns_[1], c.kind);
    if ((c.kind >= kTaskMoney && c.kind <= kTaskLandBought) || c.kind == kTaskCoverage)
        return TextAt(taskPatterns_[0], c.kind);
    return TString();
}

void HUD::BuildTaskWindow()
{
    taskLines_.clear();
    taskStars_.clear();
    taskSummary_.clear();
    taskWindow_.reset();
    taskListOpen_ = false;
    if (shownGroup_ < 0 || static_cast<size_t>(shownGroup_) >= taskGroups_.size()) return;
    auto& conditions = taskGroups_[static_cast<size_t>(shownGroup_)].conditions;
    taskWindow_ = std::make_unique<TMySprite>(FormatDataText(kTaskWindow, {static_cast<int32_t>(conditions.size())}), true);
    // The window hangs from its top centre, so that it grows downward with
    // its lines.
    int32_t w = 0;
    int32_t h = 0;
    taskWindow_->GetSize(&w, &h);
    taskWindow_->SetOriginEnabled(true);
    taskWindow_->SetOrigin(w / 2, 0);
    taskWindow_->MoveTo(static_cast<float>(layout_.taskWindow.x), static_cast<float>(layout_.taskWindow.y));
    for (size_t i = 0; i < conditions.size(); ++i)
    {
        STaskCondition& c = conditions[i];
        c.firstStar = -1;
        const TString label = TaskLabel(c);
        TString target;
        // A line for each condition the layout has a line for.
        if (i < taskTextGroups_.size() && taskTextGroups_[i].size() >= kLineTextCount)
        {
            STaskLine line;
            for (const auto& tmpl : taskTextGroups_[i]) line.texts.push_back(CopyText(*tmpl));
            line.texts[kLabel]->SetText(label);
            HudText& t = *line.texts[kTarget];
            target = FormatThousands(c.target, t.text);
            t.SetFittedText(target);
            if (i < taskIconNames_.size())
            {
                line.icon = std::make_unique<TMySprite>(taskIconNames_[i], true);
                line.icon->MoveTo(static_cast<float>(taskIconPoints_[i].x), static_cast<float>(taskIconPoints_[i].y));
            }
            // Stars for the upgrade level asked, along the line under the label.
            const int32_t stars = StarCount(c);
            if (stars > 0) c.firstStar = static_cast<int32_t>(taskStars_.size());
            const HudText& row = *line.texts[kUnder];
            for (int32_t k = 0; k < stars; ++k)
            {
                auto star = std::make_unique<TMySprite>(kTaskStar, true);
                int32_t sw = 0;
                int32_t sh = 0;
                star->GetSize(&sw, &sh);
                const int64_t x = int64_t{row.rect.left} + int64_t{k} * sw;
                const int64_t y = int64_t{row.rect.top} + static_cast<int64_t>((int64_t{row.rect.bottom} - row.rect.top) * 0.5);
                star->MoveTo(static_cast<float>(ClampToInt32(x)), static_cast<float>(ClampToInt32(y)));
                taskStars_.push_back(std::move(star));
            }
            taskLines_.push_back(std::move(line));
        }
        else
        {
            target = FormatThousands(c.target, "%d");
        }
        if (taskSummary_.size() < kSummaryRows) taskSummary_.push_back({label, target, TString(), StarCount(c)});
    }
    for (size_t i = 0; i < taskLines_.size(); ++i)
    {
        taskLines_[i].texts[kProgress]->value = -1;
        UpdateTaskConditionText(i);
    }
    taskListOpen_ = true;
    RefreshTasks(true);
}

TRect HUD::TaskPanelBox() const
{
    if (!taskListOpen_ || !taskWindow_) return TRect();
    int32_t w = 0;
    int32_t h = 0;
    taskWindow_->GetSize(&w, &h);
    const TPoint origin = taskWindow_->GetOrigin();
    const TFloatPoint at = taskWindow_->GetPosition();
    const int32_t left = static_cast<int32_t>(at.x) - origin.x;
    const int32_t top = static_cast<int32_t>(at.y) - origin.y;
    return TRect(left, top, left + w, top + h);
}

bool HUD::IsWalkerUnderTaskPanel() const
{
    const TRect panel = TaskPanelBox();
    if (panel.right <= panel.left || panel.bottom <= panel.top) return false;
    const auto under = [&](const TLevelWalker* w) {
        if (w == nullptr || w->IsDying() || w->IsHidden()) return false;
        // A walker's picture stands on its feet, about its middle.
        const TFloatPoint at = w->GetPosition();
        const int32_t x = static_cast<int32_t>(at.x);
        const int32_t y = static_cast<int32_t>(at.y);
        return x - kWalkerHalfWidth < panel.right && x + kWalkerHalfWidth > panel.left &&
               y - kWalkerHeight < panel.bottom && y > panel.top;
    };
    for (int32_t i = 0; i < owner_.GetMonsterCount(); ++i)
        if (under(owner_.GetMonsterAt(i))) return true;
    for (int32_t i = 0; i < owner_.GetCourierCount(); ++i)
        if (under(owner_.GetCourierAt(i))) return true;
    return false;
}

void HUD::DrawTaskWindow()
{
    if (!taskListOpen_) return;
    // The walkers' paths may pass under the panel (it stands over the map):
    // a monster there shows through it.
    const float alpha = IsWalkerUnderTaskPanel() ? kSeeThroughAlpha : 1.0f;
    if (taskWindow_)
    {
        taskWindow_->SetAlpha(alpha);
        taskWindow_->Draw();
    }
    for (const STaskLine& line : taskLines_)
    {
        if (line.icon)
        {
            line.icon->SetAlpha(alpha);
            line.icon->Draw();
        }
        for (const auto& text : line.texts) text->Draw(alpha);
    }
    for (const auto& star : taskStars_)
    {
        star->SetAlpha(alpha);
        star->Draw();
    }
}

// --- The task hint ---

void HUD::ShowTaskCondition(int32_t i, const TString& text)
{
    if (!taskHint_) return;
    HudTaskHint& hint = *taskHint_;
    SetTaskSelected(hint.conditionId, false);
    hint.conditionId = i;
    if (shownGroup_ < 0 || static_cast<size_t>(shownGroup_) >= taskGroups_.size()) return;
    const auto& conditions = taskGroups_[static_cast<size_t>(shownGroup_)].conditions;
    if (i < 0 || static_cast<size_t>(i) >= conditions.size()) return;
    const STaskCondition& c = conditions[static_cast<size_t>(i)];
    TString shown;
    if (c.done)
    {
        shown = text;
    }
    else
    {
        // Formats come from the layout: only through the safe formatter.
        const TString& main = TextAt(hint.patterns, c.kind * 2);
        const TString& rest = TextAt(hint.patterns, c.kind * 2 + 1);
        if (TaskNamesStall(c.kind))
        {
            const SStallDesc* desc = DescOf(owner_, c);
            const TString name = desc != nullptr ? desc->name : TString();
            if (c.kind == kTaskStallsAtLevel)
                shown = FormatDataText(main, {c.target, name, c.level, TextAt(taskPrefixes_, c.level - 1)});
            else if (c.kind == kTaskDraftBought)
                shown = FormatDataText(main, {name});
            else
                shown = FormatDataText(main, {c.target, name});
        }
        else if (c.kind == kTaskMonsterKills)
        {
            shown = FormatDataText(main, {c.target, TextAt(monsterNames_, c.index)});
        }
        else
        {
            shown = FormatThousands(c.target, main);
        }
        if (c.kind != kTaskDraftBought && c.target != 1 && c.progress != 0 && c.progress < c.target)
        {
            const int32_t left = ClampToInt32(int64_t{c.target} - c.progress);
            shown += " ";
            shown += FormatThousands(left, rest);
        }
    }
    if (hint.text) hint.text->SetText(shown);
    hint.StartShowDelay();
}

void HUD::SetTaskSelected(int32_t i, bool selected)
{
    if (!taskHint_ || i < 0 || static_cast<size_t>(i) >= taskLines_.size()) return;
    if (shownGroup_ < 0 || static_cast<size_t>(shownGroup_) >= taskGroups_.size()) return;
    const auto& conditions = taskGroups_[static_cast<size_t>(shownGroup_)].conditions;
    const bool done = static_cast<size_t>(i) < conditions.size() && conditions[static_cast<size_t>(i)].done;
    auto& texts = taskLines_[static_cast<size_t>(i)].texts;
    for (size_t k = 0; k < texts.size(); ++k)
    {
        HudText& t = *texts[k];
        if (selected)
            t.SetColour(k == 1 || k == 2 ? taskHint_->selectColor2 : taskHint_->selectColor);
        else
            t.UseColour(done);
    }
}

// --- The kill tally and the drafts paid ---

void HUD::AddMonsterKill(int32_t monsterType)
{
    if (monsterType < 0 || static_cast<size_t>(monsterType) >= monsterCounters_.size())
    {
        LogPrintf("HUD: a kill of monster type %d, which the monster-name list (%zu) lacks; not counted", monsterType,
                  monsterCounters_.size());
        return;
    }
    int32_t& n = monsterCounters_[static_cast<size_t>(monsterType)];
    n = ClampToInt32(int64_t{n} + 1);
}

void HUD::SetMonsterKills(const std::vector<int32_t>& kills)
{
    if (kills.size() > monsterCounters_.size())
        LogPrintf("HUD: %zu kill counts for %zu monster types; the rest not kept", kills.size(),
                  monsterCounters_.size());
    for (size_t i = 0; i < monsterCounters_.size(); ++i) monsterCounters_[i] = i < kills.size() ? std::max(0, kills[i]) : 0;
}
