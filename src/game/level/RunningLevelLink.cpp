/*
 * Forwards every IRunningLevel call to the level logic singleton. Each method looks the level up
 * afresh through TGameLogic::GetIfMade, so nothing is cached between calls. When no level exists,
 * a method either does nothing or returns a fallback: false, 0, -1, an empty list or record, or
 * the "intro_text" label. GetMainClock alone goes through GetInstance. Tasks, the intro label and
 * the row levels are read from the level's HUD, and the story texts from its story record.
 */
#include "game/level/RunningLevelLink.h"

#include "game/level/GameLogic.h"

bool TRunningLevelLink::IsRunning() const
{
    const TGameLogic* level = TGameLogic::GetIfMade();
    return level != nullptr && level->IsRunning();
}

void TRunningLevelLink::ClearRunningFlags()
{
    if (TGameLogic* level = TGameLogic::GetIfMade()) level->ClearRunningFlags();
}

void TRunningLevelLink::Pause(bool pause, bool partial)
{
    if (TGameLogic* level = TGameLogic::GetIfMade()) level->Pause(pause, partial);
}

void TRunningLevelLink::SaveLevelState()
{
    if (TGameLogic* level = TGameLogic::GetIfMade()) level->SaveLevelState();
}

void TRunningLevelLink::RequestPause()
{
    if (TGameLogic* level = TGameLogic::GetIfMade()) level->RequestPause();
}

TClock* TRunningLevelLink::GetMainClock()
{
    // Unlike every other method here, this uses GetInstance, which the header describes as making
    // the level logic when there is none yet. The null check covers the case where even that
    // yields none.
    TGameLogic* level = TGameLogic::GetInstance();
    return level != nullptr ? &level->GetMainClock() : nullptr;
}

int32_t TRunningLevelLink::GetLevelNumber() const
{
    const TGameLogic* level = TGameLogic::GetIfMade();
    return level != nullptr ? level->GetLevelNumber() : 0;
}

void TRunningLevelLink::ClearLevel()
{
    if (TGameLogic* level = TGameLogic::GetIfMade()) level->ClearLevel();
}

int32_t TRunningLevelLink::RequestStartLevel(int32_t n)
{
    TGameLogic* level = TGameLogic::GetIfMade();
    // -1 is the answer when there is no level logic to ask. Otherwise the level's own result is
    // passed through unchanged.
    return level != nullptr ? level->RequestStartLevel(n) : -1;
}

void TRunningLevelLink::OnIntroClosed()
{
    if (TGameLogic* level = TGameLogic::GetIfMade()) level->OnIntroClosed();
}

SLevelStoryTexts TRunningLevelLink::GetStoryTexts() const
{
    const TGameLogic* level = TGameLogic::GetIfMade();
    // With no level, the texts come back value-initialised.
    if (level == nullptr) return {};
    const SLevelStory& story = level->GetStory();
    return {story.startText, story.finishText, story.moneyText};
}

std::vector<SIntroTask> TRunningLevelLink::GetIntroTasks() const
{
    TGameLogic* level = TGameLogic::GetIfMade();
    if (level == nullptr) return {};
    std::vector<SIntroTask> tasks;
    // Each HUD task row maps field for field (label, target, third value, stars) into one intro
    // task, in the HUD's row order.
    for (const ILevelHud::TTaskRow& row : level->GetHud().GetTaskSummary())
        tasks.push_back({row.label, row.target, row.third, row.stars});
    return tasks;
}

TString TRunningLevelLink::GetIntroTextLabel() const
{
    TGameLogic* level = TGameLogic::GetIfMade();
    // With no level, falls back to the fixed label "intro_text".
    return level != nullptr ? level->GetHud().GetIntroTextLabel() : TString("intro_text");
}

SResultRowLevels TRunningLevelLink::GetResultRowLevels() const
{
    TGameLogic* level = TGameLogic::GetIfMade();
    if (level == nullptr) return {};
    const ILevelHud& hud = level->GetHud();
    return {hud.GetResultRowLow(), hud.GetResultRowHigh()};
}
