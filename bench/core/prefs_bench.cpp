// Reading a damaged profile file costs in proportion to its size, against the
// baseline of a sound file of the same size read in the same run: a file of
// chunk headers every 8 bytes, each claiming the rest of the file, and the
// sound file with one letter of every value chunk's tag changed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Cipher.h"
#include "core/Folders.h"
#include "core/Prefs.h"
#include "core/Settings.h"

namespace
{

constexpr char kBenchKey[] = "benchkey";

void SetUpStore()
{
    // No file: the store starts empty and reads only what it is handed.
    SetUserDataFolder("");
    SetSetting("encryptionkey", kBenchKey);
    SetSetting("installkey", "game");
}

void PutChunk(std::string& out, const char* tag, const std::string& payload)
{
    out.append(tag, 4);
    const uint32_t length = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(length >> (8 * i)));
    out += payload;
}

std::string Enciphered(const StringCipher& cipher, const std::string& plain)
{
    const std::vector<unsigned char> bytes = cipher.EncryptBytes(plain.data(), plain.size());
    return std::string(bytes.begin(), bytes.end());
}

// The head, then headers every 8 bytes, each claiming the rest of the file.
std::string HeaderFile(size_t size)
{
    const StringCipher cipher(kBenchKey);
    std::string file;
    PutChunk(file, "IKEY", Enciphered(cipher, std::string("game", 5)));
    while (file.size() + 8 <= size)
    {
        const uint32_t rest = static_cast<uint32_t>(size - file.size() - 8);
        file += "KVPR";
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(rest >> (8 * i)));
    }
    return file;
}

// A sound file of about that size: players with a few values each (more
// where all the players the store takes would not fill it), as the store
// writes it.
std::string SoundFile(size_t size)
{
    SetUpStore();
    TPrefs prefs(false);
    const TString text(std::string(48, 'v').c_str());
    // A value chunk takes about 80 bytes.
    const int keys = std::max(8, static_cast<int>(size / ((TPrefs::kMaxUserSlot + 1) * 80)));
    for (int slot = 0; slot <= TPrefs::kMaxUserSlot; ++slot)
    {
        if (slot % 16 == 0 && prefs.BuildImage().size() >= size) break;
        prefs.SetValue("name", "player", slot);
        for (int key = 0; key < keys; ++key)
            prefs.SetValue(TString::Format("value_%d", key), text, slot);
    }
    const std::vector<unsigned char> image = prefs.BuildImage();
    return std::string(image.begin(), image.end());
}

// The same file with one letter of every value chunk's tag changed (which
// one goes round): each chunk is still known for what it is.
std::string DamagedTags(std::string file)
{
    size_t pos = 0;
    for (int n = 0; pos + 8 <= file.size(); ++n)
    {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<uint32_t>(static_cast<unsigned char>(file[pos + 4 + i]))
                      << (8 * i);
        if (file.compare(pos, 4, "KVPR") == 0) file[pos + static_cast<size_t>(n) % 4] = 'x';
        pos += 8 + length;
    }
    return file;
}

void Read(benchmark::State& state, const std::string& file)
{
    SetUpStore();
    for (auto _ : state)
    {
        TPrefs prefs(false);
        prefs.ReadChunks(reinterpret_cast<const unsigned char*>(file.data()), file.size(), false);
        benchmark::DoNotOptimize(prefs.GetUserCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void BM_PrefsReadHeaders(benchmark::State& state)
{
    Read(state, HeaderFile(static_cast<size_t>(state.range(0))));
}

void BM_PrefsReadSound(benchmark::State& state)
{
    Read(state, SoundFile(static_cast<size_t>(state.range(0))));
}

void BM_PrefsReadDamagedTags(benchmark::State& state)
{
    Read(state, DamagedTags(SoundFile(static_cast<size_t>(state.range(0)))));
}

}  // namespace

BENCHMARK(BM_PrefsReadSound)
    ->Arg(16 << 10)
    ->Arg(64 << 10)
    ->Arg(512 << 10)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrefsReadHeaders)->Arg(16 << 10)->Arg(64 << 10)->Arg(512 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrefsReadDamagedTags)
    ->Arg(16 << 10)
    ->Arg(512 << 10)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
