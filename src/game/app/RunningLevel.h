// IRunningLevel: what the game's spine needs of the level simulation, which
// sits in a library above this one. The program entry installs the level
// logic's own implementation; until then (and in tests) a level that never
// runs stands in, whose every operation does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

class TClock;

// The texts of the level's story record, already translated.
struct SLevelStoryTexts
{
    TString start;   // the intro card's story text
    TString finish;  // the result screen's story text
    TString money;   // the caption of the result's money row
};

// One task of the level as the intro card shows it: three texts and the
// stars after the first.
struct SIntroTask
{
    TString first;
    TString second;
    TString third;
    int32_t stars = 0;
};

// The level numbers from which the result screen shows its second (lucky)
// and third (goods) rows.
struct SResultRowLevels
{
    int32_t lucky = 0;
    int32_t goods = 0;
};

class IRunningLevel
{
public:
    virtual ~IRunningLevel() = default;

    // The level-running flag: a level is being played.
    virtual bool IsRunning() const { return false; }
    // Clears the level-running and level-finished flags (start-up).
    virtual void ClearRunningFlags() {}
    // Pauses (true) or resumes (false) the level; partial keeps the parts a
    // dialog over the level still shows moving.
    virtual void Pause(bool pause, bool partial) { (void)pause, (void)partial; }
    // Builds the snapshot of the running level and stores it in the profile
    // (TPlayer::SaveLevelState).
    virtual void SaveLevelState() {}
    // Calls the level screen's pause-request handler when one is bound.
    virtual void RequestPause() {}
    // The level logic's main clock, which the helper character runs on; null
    // when there is none.
    virtual TClock* GetMainClock() { return nullptr; }

    // --- What the level's dialogs read and ask ---
    // The number of the level being played (its "level_%d" files); 0 when
    // there is none.
    virtual int32_t GetLevelNumber() const { return 0; }
    // Deletes every level object (a restart).
    virtual void ClearLevel() {}
    // Asks the level screen to start level n; its answer, -1 when no level
    // screen listens.
    virtual int32_t RequestStartLevel(int32_t level) { return (void)level, -1; }
    // The intro card closed: the level's clock may start.
    virtual void OnIntroClosed() {}
    virtual SLevelStoryTexts GetStoryTexts() const { return {}; }
    // The level's tasks in order (the HUD fills them); the card has rows for
    // four.
    virtual std::vector<SIntroTask> GetIntroTasks() const { return {}; }
    // The string-table label of the card's line under the tasks (a resumed
    // level's card and the card of a level's last task say so).
    virtual TString GetIntroTextLabel() const { return "intro_text"; }
    virtual SResultRowLevels GetResultRowLevels() const { return {}; }
};

// The installed level (never null: the do-nothing one when none is
// installed or after SetRunningLevel(nullptr)). Borrowed: the installer
// keeps it alive until it installs null.
IRunningLevel& GetRunningLevel();
void SetRunningLevel(IRunningLevel* level);
