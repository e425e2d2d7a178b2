// A running level for the dialogs' tests: it records what the dialogs ask of
// it, in order, and answers with the values a test sets.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/app/RunningLevel.h"

namespace gameapptest
{

class RecordingLevel : public IRunningLevel
{
public:
    void Pause(bool pause, bool partial) override
    {
        calls.push_back({pause, partial});
        Record(pause ? "pause" : "resume");
    }
    void SaveLevelState() override { Record("save"); }
    int32_t GetLevelNumber() const override { return levelNumber; }
    void ClearLevel() override { Record("clear"); }
    int32_t RequestStartLevel(int32_t level) override
    {
        Record("start " + std::to_string(level));
        return level;
    }
    void OnIntroClosed() override { Record("intro closed"); }
    SLevelStoryTexts GetStoryTexts() const override { return story; }
    std::vector<SIntroTask> GetIntroTasks() const override { return tasks; }
    TString GetIntroTextLabel() const override { return introLabel; }
    SResultRowLevels GetResultRowLevels() const override { return rowLevels; }

    void Record(const std::string& what)
    {
        log.push_back(what);
        if (onRecord) onRecord(what);
    }

    // Pause's arguments, call by call.
    std::vector<std::pair<bool, bool>> calls;
    // Every call, by name ("pause", "resume", "save", "clear", "start N",
    // "intro closed"); tests may add their own marks.
    std::vector<std::string> log;
    // Called after each entry (a test looks at the dialogs at that moment).
    std::function<void(const std::string&)> onRecord;
    int32_t levelNumber = 1;
    SLevelStoryTexts story;
    std::vector<SIntroTask> tasks;
    TString introLabel = "intro_text";
    SResultRowLevels rowLevels;
};

}  // namespace gameapptest
