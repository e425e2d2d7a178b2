// Mending a damaged profile's nameless players costs in proportion to the
// players: each made-up name is looked up once, not against every player.
// Baseline: the same store with every player named, mended in the same run.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/Folders.h"
#include "core/Prefs.h"
#include "core/Settings.h"
#include "game/app/Player.h"

namespace
{

// players slots, every second one nameless when nameless is set.
std::unique_ptr<TPrefs> Store(int players, bool nameless)
{
    SetUserDataFolder("");
    SetSetting("encryptionkey", "benchkey");
    SetSetting("installkey", "game");
    auto prefs = std::make_unique<TPrefs>(false);
    for (int slot = 0; slot < players; ++slot)
    {
        prefs->SetValue("name", nameless && slot % 2 == 0 ? TString() : TString::Format("name %d", slot), slot);
        prefs->SetInt("is_save_level", 0, slot);
    }
    return prefs;
}

void Mend(benchmark::State& state, bool nameless)
{
    const int players = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<TPrefs> prefs = Store(players, nameless);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RepairProfile(*prefs).renamed.size());
        state.PauseTiming();
        prefs.reset();
        state.ResumeTiming();
    }
}

void BM_RepairNamedPlayers(benchmark::State& state)
{
    Mend(state, false);
}

void BM_RepairHalfNameless(benchmark::State& state)
{
    Mend(state, true);
}

}  // namespace

BENCHMARK(BM_RepairNamedPlayers)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairHalfNameless)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
