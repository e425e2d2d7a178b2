// The committed content against its sources in art/: every picture rendered
// at the size its SVG declares, every sound description synthesised, and the
// start-up's pictures, sounds and texts where the game looks for them. Needs
// no renderer: it catches a source added, resized or edited without running
// `make content`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "core/FileTestSupport.h"
#include "core/StringTable.h"
#include "core/AssetIndex.h"
#include "graphics/ImageDecoder.h"
#include "levels/LevelWriter.h"
#include "psi/ParticleDescription.h"
#include "sound/OggDataSource.h"
#include "synth/SynthRender.h"
#include "synth/SynthScore.h"

namespace
{

namespace fs = std::filesystem;
using filetest::ReadAll;

const fs::path kRoot = ORVELLE_SOURCE_DIR;

// The framework's literal name of a file of the checkout.
TString Literal(const fs::path& path)
{
    return TString(("::" + path.string()).c_str());
}

// Files under art/<folder> ending in extension, as paths relative to art/.
std::vector<fs::path> Sources(const std::string& folder, const std::string& extension)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / "art" / folder))
    {
        if (entry.is_regular_file() && entry.path().extension() == extension)
            found.push_back(fs::relative(entry.path(), kRoot / "art"));
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The integer value of attribute name in the root <svg> tag; -1 when there
// is none.
int RootAttribute(const std::string& text, const std::string& name)
{
    const size_t start = text.find("<svg");
    const size_t end = text.find('>', start);
    if (start == std::string::npos || end == std::string::npos) return -1;
    const std::string tag = text.substr(start, end - start);
    for (size_t at = tag.find(name + "=\""); at != std::string::npos;
         at = tag.find(name + "=\"", at + 1))
    {
        if (!std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        const size_t first = at + name.size() + 2;
        const size_t quote = tag.find('"', first);
        const std::string digits = tag.substr(first, quote - first);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoi(digits);
    }
    return -1;
}

struct TPicture
{
    bool ok = false;
    int width = 0;
    int height = 0;
    int side = 0;
    int hasAlpha = 0;
    uint8_t* pixels = nullptr;  // blue, green, red, alpha

    explicit TPicture(const fs::path& path)
    {
        uint32_t key = 0;
        ok = LoadPngImage(nullptr, 0, Literal(path), &pixels, &width, &height, &side, &key,
                          &hasAlpha);
    }
    ~TPicture() { FreePngImage(pixels); }
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // 0xRRGGBBAA
    uint32_t At(int x, int y) const
    {
        const uint8_t* p = pixels + (static_cast<size_t>(y) * ImageBlockSide(width) + x) * 4;
        return uint32_t(p[2]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 8 | p[3];
    }
};

class ContentTest : public ::testing::Test
{
protected:
    filetest::TempTree tree_;  // catches the decoders' log lines
};

TEST_F(ContentTest, EveryPictureIsRenderedAtItsDeclaredSize)
{
    const std::vector<fs::path> svgs = Sources("images", ".svg");
    EXPECT_FALSE(svgs.empty());
    for (const fs::path& svg : svgs)
    {
        SCOPED_TRACE(svg.string());
        const std::string text = ReadAll(kRoot / "art" / svg);
        const int width = RootAttribute(text, "width");
        const int height = RootAttribute(text, "height");
        ASSERT_GT(width, 0) << "the root needs an integer width";
        ASSERT_GT(height, 0) << "the root needs an integer height";

        fs::path png = kRoot / "assets" / svg;
        png.replace_extension(".png");
        ASSERT_TRUE(fs::exists(png)) << "not rendered: run make content";
        const TPicture picture(png);
        ASSERT_TRUE(picture.ok);
        EXPECT_EQ(picture.width, width) << "rendered at another size: run make content";
        EXPECT_EQ(picture.height, height) << "rendered at another size: run make content";
        EXPECT_EQ(picture.hasAlpha, 1);
    }
}

TEST_F(ContentTest, EverySoundIsSynthesisedAsItsDescriptionSays)
{
    const std::vector<fs::path> descriptions = Sources("audio", ".txt");
    EXPECT_FALSE(descriptions.empty());
    for (const fs::path& description : descriptions)
    {
        SCOPED_TRACE(description.string());
        TSynthScore score;
        TSynthError error;
        ASSERT_TRUE(ParseSynthScore(ReadAll(kRoot / "art" / description), score, error))
            << error.line << ": " << error.message;

        fs::path ogg = kRoot / "assets" / description;
        ogg.replace_extension(".ogg");
        ASSERT_TRUE(fs::exists(ogg)) << "not synthesised: run make content";
        TOggDataSource sound;
        ASSERT_TRUE(sound.Open(Literal(ogg), false));
        EXPECT_EQ(sound.GetSampleRate(), score.rate);
        EXPECT_EQ(sound.GetChannels(), score.channels);
        const int64_t frames = sound.GetTotalBytes() / (2 * score.channels);
        EXPECT_GT(frames, 0);
        if (score.loopBars > 0)
        {
            EXPECT_EQ(frames, SynthLoopFrames(score));
        }

        std::vector<uint8_t> pcm(static_cast<size_t>(sound.GetTotalBytes()));
        EXPECT_EQ(sound.Read(pcm.data(), 0, static_cast<uint32_t>(pcm.size())), pcm.size());
    }
}

// Every committed sound is mastered near full scale (effects to about
// -3 dBFS, music to about -6), so that the game's volumes alone set how
// loud they play: a file that peaks far below the others stays quiet at
// any setting.
TEST_F(ContentTest, EveryCommittedSoundPeaksNearFullScale)
{
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / "assets"))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".ogg") continue;
        SCOPED_TRACE(fs::relative(entry.path(), kRoot).string());
        ++count;
        TOggDataSource sound;
        ASSERT_TRUE(sound.Open(Literal(entry.path()), false));
        std::vector<int16_t> pcm(static_cast<size_t>(sound.GetTotalBytes()) / 2);
        ASSERT_EQ(sound.Read(pcm.data(), 0, static_cast<uint32_t>(pcm.size() * 2)),
                  pcm.size() * 2);
        int peak = 0;
        for (int16_t sample : pcm) peak = std::max(peak, std::abs(int(sample)));
        ASSERT_GT(peak, 0) << "silent";
        const double dbfs = 20.0 * std::log10(peak / 32768.0);
        EXPECT_GE(dbfs, -9.0);
        EXPECT_LE(dbfs, -1.0);
    }
    EXPECT_GT(count, 0);
}

// orvelle-psi writes every committed particle file again byte for byte.
TEST_F(ContentTest, EveryParticleFileIsWrittenFromItsDescription)
{
    const std::vector<fs::path> descriptions = Sources("particles", ".txt");
    EXPECT_FALSE(descriptions.empty());
    for (const fs::path& description : descriptions)
    {
        SCOPED_TRACE(description.string());
        SParticleFile file;
        TPsiError error;
        ASSERT_TRUE(ParseParticleDescription(ReadAll(kRoot / "art" / description), file, error))
            << error.line << ": " << error.message;
        // Descriptions under particles/images/<path> are written to
        // assets/images/<path>; the top-level ones to the core particles.
        const fs::path rel = fs::relative(description, "particles");
        fs::path psi = *rel.begin() == "images" ? kRoot / "assets" / rel
                                                : kRoot / "assets" / "images" / "core" / "particle" / rel;
        psi.replace_extension(".psi");
        ASSERT_TRUE(fs::exists(psi)) << "not written: run make content";
        const std::vector<uint8_t> bytes = BuildParticleFile(file);
        EXPECT_EQ(ReadAll(psi), std::string(bytes.begin(), bytes.end()))
            << "differs from its description: run make content";
    }
    // The cursor trail's file and picture.
    EXPECT_TRUE(fs::exists(kRoot / "assets/images/core/particle/mouse_move.psi"));
    EXPECT_TRUE(fs::exists(kRoot / "assets/images/core/particle/mouse_move.png"));
}

// The level tool's rules as the shipped scripts give them, read with the
// checkout as the working folder (the caller puts the folder back).
bool ContentReadLevelRules(SLevelRules& rules, std::string& error)
{
    fs::current_path(kRoot);
    ClearAssetIndex();
    ScanAssetFolder("assets", "");
    return LoadLevelRules(rules, error);
}

// orvelle-levels writes every committed level script again byte for byte,
// every description passes the tool's checks, and every level the game
// numbers has its description.
TEST_F(ContentTest, EveryLevelIsWrittenFromItsDescription)
{
    const fs::path before = fs::current_path();
    SLevelRules rules;
    std::string error;
    ASSERT_TRUE(ContentReadLevelRules(rules, error)) << error;
    std::set<std::string> described;
    for (const auto& entry : fs::directory_iterator(kRoot / "art" / "levels"))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
        SCOPED_TRACE(entry.path().filename().string());
        SLevelDescription level;
        TLevelError fault;
        ASSERT_TRUE(ReadLevelDescription(entry.path().string(), (kRoot / "art/levels/templates").string(), level,
                                         fault))
            << fault.Text();
        EXPECT_EQ(entry.path().filename().string(), "level_" + std::to_string(level.level) + ".txt");
        for (const std::string& f : CheckLevel(level, rules)) ADD_FAILURE() << f;
        SLevelTexts texts;
        ASSERT_TRUE(BuildLevelTexts(level, texts));
        const std::pair<const char*, const std::string*> files[] = {
            {"info", &texts.info}, {"gr", &texts.layout}, {"pass", &texts.pass}};
        for (const auto& [part, bytes] : files)
        {
            const fs::path script = LevelOutputName((kRoot / "assets/scripts/levels").string(), level.level, part);
            described.insert(script.filename().string());
            ASSERT_TRUE(fs::exists(script)) << script << " not written: run make content";
            EXPECT_EQ(ReadAll(script), *bytes) << script << " differs from its description: run make content";
        }
    }
    // Story 1-50, sandbox 51-55, defender 56-60.
    for (int n = 1; n <= 60; ++n)
        EXPECT_EQ(described.count("level_" + std::to_string(n) + "_info.lua"), 1u) << "level " << n << " has no description";
    fs::current_path(before);
}

// The story's fifty levels as a player meets them in turn: each asks
// something of its own (levels 32 to 39 had been one level eight times, the
// money target aside); the stalls, charms and monsters come a few at a time,
// level 1 too (it had opened the fair with ten at once), and the level where
// one first comes names it in its start text (the goods thief and the Shell
// Brute struck unnamed) and, after level 1, asks for it in a task; every
// location brings something of its own (the castle square had brought
// nothing); no two of any three levels in a row stand on one ground (every
// location's levels had stood on two grounds in turn: level 23 showed level
// 21's); every charm sold can get its luck from the Rides the level offers
// (CheckLevel, above).
TEST_F(ContentTest, EveryStoryLevelAsksSomethingOfItsOwnAndNamesWhatItBrings)
{
    const fs::path before = fs::current_path();
    SLevelRules rules;
    std::string error;
    ASSERT_TRUE(ContentReadLevelRules(rules, error)) << error;
    filetest::TempTree tree;  // the string table's complaints go to its log
    TStringTable strings;
    ASSERT_TRUE(strings.LoadFile(Literal(kRoot / "assets" / "strings.xml").CStr()));
    std::vector<SLevelDescription> story;
    for (int n = 1; n <= 50; ++n)
    {
        SLevelDescription level;
        TLevelError fault;
        ASSERT_TRUE(ReadLevelDescription((kRoot / "art/levels" / ("level_" + std::to_string(n) + ".txt")).string(),
                                         (kRoot / "art/levels/templates").string(), level, fault))
            << fault.Text();
        story.push_back(level);
    }
    const std::vector<std::string> faults =
        CheckStory(story, rules, [&](const std::string& label) { return std::string(strings.GetString(label.c_str()).CStr()); });
    for (const std::string& f : faults) ADD_FAILURE() << f;
    fs::current_path(before);
}

// The scenes of comics 2 to 6 (scene files comics_<n><k>.lua): every picture
// comes from the comics' own group, every sound from its sound group, and
// every subtitle has its label.
TEST_F(ContentTest, ComicsScenesUseTheirOwnGroups)
{
    const std::string resources = ReadAll(kRoot / "assets/resources.lua");
    const std::string strings = ReadAll(kRoot / "assets/strings.xml");
    // The entries of group name in resources.lua, as written.
    const auto group = [&](const std::string& name) {
        std::set<std::string> entries;
        const size_t at = resources.find("\n" + name + " = {\n");
        if (at == std::string::npos) return entries;
        const size_t end = resources.find("\n}", at);
        const std::regex entry("\"([^\"?]+)(\\?[^\"]*)?\"");
        const std::string body = resources.substr(at, end - at);
        for (std::sregex_iterator m(body.begin(), body.end(), entry), e; m != e; ++m) entries.insert((*m)[1]);
        return entries;
    };
    int scenes = 0;
    for (int comics = 2; comics <= 6; ++comics)
    {
        const std::set<std::string> pictures = group("comics_" + std::to_string(comics));
        const std::set<std::string> sounds = group("comics_" + std::to_string(comics) + "_audio");
        ASSERT_FALSE(pictures.empty()) << comics;
        ASSERT_FALSE(sounds.empty()) << comics;
        for (int k = 1; k <= 9; ++k)
        {
            const fs::path scene =
                kRoot / "assets/scripts/comics" / ("comics_" + std::to_string(comics * 10 + k) + ".lua");
            if (!fs::exists(scene)) continue;
            ++scenes;
            SCOPED_TRACE(scene.filename().string());
            const std::string text = ReadAll(scene);
            const std::regex picture("name = \"(comics_[0-9]+):([^\"]+)\"");
            for (std::sregex_iterator m(text.begin(), text.end(), picture), e; m != e; ++m)
            {
                EXPECT_EQ((*m)[1].str(), "comics_" + std::to_string(comics));
                EXPECT_EQ(pictures.count((*m)[2]), 1u) << (*m)[2] << " is not in its group";
            }
            const std::regex sound("\\{\"[a-z_0-9]*:([^\"]+)\", [0-9]+, -?[0-9]+\\}");
            for (std::sregex_iterator m(text.begin(), text.end(), sound), e; m != e; ++m)
                EXPECT_EQ(sounds.count((*m)[1]), 1u) << (*m)[1] << " is not in its sound group";
            const std::regex subtitle("\\{\"(comics_[0-9]+_text_[0-9]+)\", [0-9]+, [0-9]+\\}");
            for (std::sregex_iterator m(text.begin(), text.end(), subtitle), e; m != e; ++m)
                EXPECT_NE(strings.find("<Data>" + (*m)[1].str() + "</Data>"), std::string::npos) << (*m)[1];
        }
    }
    EXPECT_GE(scenes, 10);
}

// The files the start-up and its first screens load by these names.
TEST_F(ContentTest, StartUpContentIsWhereTheGameLooks)
{
    const char* const pictures[] = {
        "images/kursor",
        "images/kursor_sys",
        "images/core/main_menu/fon_close",
        "images/core/loading/fon",
        "images/core/loading/first_load",
        "images/core/loading/load",
        "images/core/loading/first_up_layer",
        "images/core/loading/up_layer",
        "images/core/dialog/panel",
        "images/core/dialog/button_normal",
        "images/core/dialog/button_pressed",
        "images/core/dialog/button_hover",
    };
    for (const char* name : pictures)
    {
        EXPECT_TRUE(fs::exists(kRoot / "assets" / (std::string(name) + ".png"))) << name;
        EXPECT_TRUE(fs::exists(kRoot / "art" / (std::string(name) + ".svg"))) << name;
    }
    for (const char* name : {"audio/music/main_menu", "audio/sound/core/click"})
    {
        EXPECT_TRUE(fs::exists(kRoot / "assets" / (std::string(name) + ".ogg"))) << name;
        EXPECT_TRUE(fs::exists(kRoot / "art" / (std::string(name) + ".txt"))) << name;
    }

    TStringTable strings;
    ASSERT_TRUE(strings.LoadFile(Literal(kRoot / "assets" / "strings.xml").CStr()));
    EXPECT_EQ(strings.GetString(TString("game_name")), TString("Orvelle"));
}

TEST_F(ContentTest, PointersAreOpaqueAtTheirTips)
{
    struct Case
    {
        const char* name;
        int x, y;
    };
    for (const Case& c : {Case{"kursor", 7, 6}, Case{"kursor_sys", 1, 1}})
    {
        SCOPED_TRACE(c.name);
        const TPicture picture(kRoot / "assets" / "images" / (std::string(c.name) + ".png"));
        ASSERT_TRUE(picture.ok);
        EXPECT_EQ(picture.At(c.x, c.y) & 0xff, 0xffu);
        // Nothing above or left of the tip, so the tip is where the pointer points.
        for (int y = 0; y < picture.height; ++y)
        {
            for (int x = 0; x < picture.width; ++x)
            {
                if (x < c.x || y < c.y)
                {
                    EXPECT_EQ(picture.At(x, y) & 0xff, 0u) << x << ',' << y;
                }
            }
        }
    }
}

// A test reading back a frame tells the first loading screen from a black
// one by these flat areas (art/README.md lists them).
TEST_F(ContentTest, FirstLoadingPicturesHaveTheirFlatSpots)
{
    struct Case
    {
        const char* name;
        int left, top, right, bottom;  // right and bottom excluded
        uint32_t rgba;
    };
    const Case cases[] = {
        {"images/core/main_menu/fon_close", 340, 0, 460, 80, 0x27345CFFu},
        {"images/core/loading/first_load", 0, 8, 560, 18, 0xF2B33DFFu},
        {"images/core/loading/load", 0, 8, 560, 18, 0x7CC35AFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TPicture picture(kRoot / "assets" / (std::string(c.name) + ".png"));
        ASSERT_TRUE(picture.ok);
        int wrong = 0;
        for (int y = c.top; y < c.bottom; ++y)
        {
            for (int x = c.left; x < c.right; ++x) wrong += picture.At(x, y) != c.rgba;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The frame's window must sit over the bar: the bar centred in the frame
// shows through it and the frame covers what lies around.
TEST_F(ContentTest, LoadingFramesFitTheirBars)
{
    for (const char* set : {"first_", ""})
    {
        SCOPED_TRACE(set);
        const fs::path folder = kRoot / "assets" / "images" / "core" / "loading";
        const TPicture bar(folder / (std::string(set) + "load.png"));
        const TPicture frame(folder / (std::string(set) + "up_layer.png"));
        ASSERT_TRUE(bar.ok && frame.ok);
        const int left = (frame.width - bar.width) / 2;
        const int top = (frame.height - bar.height) / 2;
        // Transparent across the bar's middle row, opaque just outside the bar.
        for (int x = 8; x < bar.width - 8; ++x)
            EXPECT_EQ(frame.At(left + x, top + bar.height / 2) & 0xff, 0u) << x;
        for (int x = 0; x < bar.width; ++x)
        {
            EXPECT_EQ(frame.At(left + x, top - 1) & 0xff, 0xffu) << x;
            EXPECT_EQ(frame.At(left + x, top + bar.height) & 0xff, 0xffu) << x;
        }
        EXPECT_EQ(frame.At(left - 1, top + bar.height / 2) & 0xff, 0xffu);
        EXPECT_EQ(frame.At(left + bar.width, top + bar.height / 2) & 0xff, 0xffu);
    }
}

// --- Every name the shipped scripts and the game's code use resolves ---

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Files under root (recursively) with one of the extensions.
std::vector<fs::path> FilesUnder(const fs::path& root,
                                 std::initializer_list<const char*> extensions)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        for (const char* extension : extensions)
            if (entry.is_regular_file() && entry.path().extension() == extension)
                found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// Every first capture of pattern in text.
std::vector<std::string> Matches(const std::string& text, const std::regex& pattern)
{
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

// resources.lua as group -> entries without their "?group=" query.
std::map<std::string, std::set<std::string>> ResourceGroups()
{
    std::map<std::string, std::set<std::string>> groups;
    const std::string text = ReadText(kRoot / "assets" / "resources.lua");
    const std::regex group(R"(^([A-Za-z_0-9]+)\s*=\s*\{([^}]*)\})", std::regex::multiline);
    const std::regex entry(R"re("([^"?]+)(\?[^"]*)?")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), group);
         it != std::sregex_iterator(); ++it)
    {
        auto& entries = groups[(*it)[1].str()];
        for (const std::string& name : Matches((*it)[2].str(), entry)) entries.insert(name);
    }
    return groups;
}

// A picture or animation name as the loaders find it.
bool PictureExists(const std::string& name)
{
    for (const char* extension : {".png", ".jpg", ".xml"})
        if (fs::exists(kRoot / "assets" / (name + extension))) return true;
    return false;
}

TEST_F(ContentTest, EveryResourceGroupEntryHasItsFile)
{
    for (const auto& [group, entries] : ResourceGroups())
        for (const std::string& name : entries)
        {
            const bool audio = group.size() > 6 && group.substr(group.size() - 6) == "_audio";
            EXPECT_TRUE(audio ? fs::exists(kRoot / "assets" / (name + ".ogg"))
                              : PictureExists(name))
                << group << ": " << name;
        }
}

// The asset names written in the shipped scripts and the game's sources:
// "group:path" names are listed in their group and have their file; plain
// picture, particle and script names have their file; labels and the
// texts the code formats are in the string table.
TEST_F(ContentTest, EveryNameTheScriptsAndTheCodeUseResolves)
{
    const auto groups = ResourceGroups();
    TStringTable strings;
    ASSERT_TRUE(strings.LoadFile(Literal(kRoot / "assets" / "strings.xml").CStr()));

    std::vector<fs::path> scripts = FilesUnder(kRoot / "assets" / "scripts", {".lua"});
    std::vector<fs::path> sources = FilesUnder(kRoot / "src" / "game", {".cpp"});
    ASSERT_FALSE(scripts.empty());

    const std::regex grouped(R"re("([a-z_0-9]+:(images|audio)/[^"?]+))re");
    const std::regex picture(R"re("((images)/[A-Za-z_0-9/]+(\.psi)?)")re");
    const std::regex script(R"re("(scripts/[A-Za-z_0-9/]+\.lua)")re");
    const std::regex label(R"re(\b(?:label|text)\s*=\s*"([A-Za-z_][A-Za-z_0-9]*)")re");
    // The scripts' helpers: MenuButton(name, x, y, label, ...), Page(n, labels...),
    // the map's bar: ModeButton, BarButton, Selected (name, x, label, ...) and
    // Locked(name, lockName, x, label).
    const std::regex helperLabel(
        R"re(\b(MenuButton|Page|ModeButton|BarButton|Selected|Locked)\([^)]*\))re");
    const std::map<std::string, size_t> helperSkips = {
        {"MenuButton", 1}, {"Page", 0}, {"ModeButton", 1}, {"BarButton", 1}, {"Selected", 1},
        {"Locked", 2}};
    // A comics scene's subtitles: subtitle = { { label, start, end }, ... }.
    const std::regex subtitles(R"re(subtitle\s*=\s*\{((\s*\{[^}]*\},?)*)\s*\})re");
    const std::regex subtitle(R"re(\{\s*"([a-z][a-z_0-9]*)",\s*-?\d+)re");
    const std::regex quoted(R"re("([a-z][a-z_0-9]*)")re");
    // The code's own look-ups in the string table.
    const std::regex formatted(R"re(strings->GetString\("([A-Za-z_][A-Za-z_0-9]*)")re");

    auto checkGrouped = [&](const std::string& name, const fs::path& where)
    {
        // A pattern the code completes ("..._%d"): its own tests check the
        // names it completes to.
        if (name.find("%d") != std::string::npos || name.find("%s") != std::string::npos) return;
        const size_t colon = name.find(':');
        const std::string group = name.substr(0, colon);
        const std::string path = name.substr(colon + 1);
        const auto found = groups.find(group);
        ASSERT_NE(found, groups.end()) << where << ": no group " << group;
        EXPECT_TRUE(found->second.count(path) != 0) << where << ": " << name << " not listed";
        const bool audio = path.rfind("audio/", 0) == 0;
        EXPECT_TRUE(audio ? fs::exists(kRoot / "assets" / (path + ".ogg")) : PictureExists(path))
            << where << ": " << name;
    };
    auto checkLabel = [&](const std::string& text, const fs::path& where)
    {
        EXPECT_TRUE(strings.GetString(TString(text.c_str())) != TString("#####"))
            << where << ": label " << text;
    };

    for (const fs::path& file : scripts)
    {
        const std::string text = ReadText(file);
        for (const std::string& name : Matches(text, grouped)) checkGrouped(name, file);
        for (const std::string& name : Matches(text, picture))
        {
            // The head of a name the script completes itself ("..._" .. state).
            if (name.back() == '_' || name.back() == '/') continue;
            const bool particle = name.size() > 4 && name.substr(name.size() - 4) == ".psi";
            EXPECT_TRUE(particle ? fs::exists(kRoot / "assets" / name) : PictureExists(name))
                << file << ": " << name;
        }
        for (const std::string& name : Matches(text, script))
            EXPECT_TRUE(fs::exists(kRoot / "assets" / name)) << file << ": " << name;
        for (const std::string& name : Matches(text, label)) checkLabel(name, file);
        if (file.parent_path().filename() == "comics")
            for (const std::string& list : Matches(text, subtitles))
                for (const std::string& name : Matches(list, subtitle)) checkLabel(name, file);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), helperLabel);
             it != std::sregex_iterator(); ++it)
        {
            const std::vector<std::string> args = Matches(it->str(), quoted);
            const size_t first = helperSkips.at((*it)[1].str());
            for (size_t i = first; i < args.size(); ++i) checkLabel(args[i], file);
        }
    }
    for (const fs::path& file : sources)
    {
        const std::string text = ReadText(file);
        for (const std::string& name : Matches(text, grouped)) checkGrouped(name, file);
        for (const std::string& name : Matches(text, formatted)) checkLabel(name, file);
    }
}

}  // namespace

namespace
{

// The numbers of a flat Lua list's text ("1, 2, 3").
std::vector<int> Numbers(const std::string& text)
{
    std::vector<int> out;
    const std::regex number(R"(-?\d+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator();
         ++it)
        out.push_back(std::stoi(it->str()));
    return out;
}

// Every story checkpoint of the map has its level; every comics due with the
// shipped story levels is listed, and every comics listed has its scene
// scripts, its groups and its gallery picture.
TEST_F(ContentTest, TheMapsLevelsAndTheComicsAreShipped)
{
    const std::string map = ReadText(kRoot / "assets" / "scripts" / "core" / "screen" / "map.lua");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(map, m, std::regex(R"(local storyLevels = (\d+))")));
    const int storyLevels = std::stoi(m[1].str());
    ASSERT_TRUE(std::regex_search(map, m, std::regex(R"(local careerPath = \{([^}]*)\})")));
    std::string path = m[1].str();
    path = std::regex_replace(path, std::regex("--[^\n]*"), "");
    EXPECT_GE(int(Numbers(path).size()), storyLevels * 2) << "a place for every story level";
    EXPECT_LE(storyLevels, 50);
    for (int level = 1; level <= storyLevels; ++level)
        for (const char* part : {"info", "gr", "pass"})
            EXPECT_TRUE(fs::exists(kRoot / "assets" / "scripts" / "levels" /
                                   ("level_" + std::to_string(level) + "_" + part + ".lua")))
                << "the map's checkpoint " << level << " has no level_" << level << "_" << part;

    const std::string comics =
        ReadText(kRoot / "assets" / "scripts" / "core" / "screen" / "comics.lua");
    ASSERT_TRUE(std::regex_search(comics, m, std::regex(R"(scene = \{((\s*\{[^}]*\},?)*)\s*\})")));
    const std::string scenes = m[1].str();
    std::vector<std::vector<int>> lists;
    const std::regex list(R"(\{([^}]*)\})");
    for (auto it = std::sregex_iterator(scenes.begin(), scenes.end(), list); it != std::sregex_iterator();
         ++it)
        lists.push_back(Numbers((*it)[1].str()));
    // Comics k + 1 is due after story level 10 k: every comics due with the
    // story levels shipped is listed.
    int shipped = 0;
    while (shipped < 50 && fs::exists(kRoot / "assets" / "scripts" / "levels" /
                                      ("level_" + std::to_string(shipped + 1) + "_info.lua")))
        ++shipped;
    const size_t due = size_t(std::min(shipped / 10 + 1, 6));
    ASSERT_GE(lists.size(), due);
    for (size_t k = 1; k <= due; ++k) EXPECT_FALSE(lists[k - 1].empty()) << "comics " << k;
    const auto groups = ResourceGroups();
    const std::string story = ReadText(kRoot / "assets" / "scripts" / "core" / "screen" / "story.lua");
    for (size_t k = 1; k <= lists.size(); ++k)
    {
        if (lists[k - 1].empty()) continue;
        SCOPED_TRACE("comics " + std::to_string(k));
        for (int scene : lists[k - 1])
            EXPECT_TRUE(fs::exists(kRoot / "assets" / "scripts" / "comics" /
                                   ("comics_" + std::to_string(scene) + ".lua")))
                << "scene " << scene;
        EXPECT_EQ(groups.count("comics_" + std::to_string(k)), 1u);
        EXPECT_EQ(groups.count("comics_" + std::to_string(k) + "_audio"), 1u);
        EXPECT_NE(story.find("\"main_menu:images/core/story/comics_" + std::to_string(k) + "\""),
                  std::string::npos)
            << "its gallery picture";
    }
}

// The early finish (grade 1, "expert") is the best grade: its medal, title
// and map checkpoint are the top ones, gold; a finish in time (grade 0,
// "master") comes next, silver on the card and on the map. The result card names its luck row as the HUD names luck.
TEST_F(ContentTest, TheEarlyFinishShowsTheTopMedalAndTheCardSpeaksTheHudsWords)
{
    struct Case
    {
        const char* name;
        int x, y;  // a flat spot: the medal's face, the checkpoint's centre
        uint32_t rgba;
    };
    const Case cases[] = {
        {"images/core/game_over/expert", 64, 92, 0xF2B33DFFu},
        {"images/core/game_over/master", 64, 92, 0xC9CED8FFu},
        {"images/core/game_over/winner", 64, 92, 0xC98A5AFFu},
        {"images/core/map_screen/checkpoint_expert_big", 20, 20, 0xF2B33DFFu},
        {"images/core/map_screen/checkpoint_expert_small", 14, 14, 0xF2B33DFFu},
        // The finish in time's checkpoint is silver like its medal.
        {"images/core/map_screen/checkpoint_master_big", 20, 20, 0xC9CED8FFu},
        {"images/core/map_screen/checkpoint_master_small", 14, 14, 0xC9CED8FFu},
    };
    for (const Case& c : cases)
    {
        const TPicture picture(kRoot / "assets" / (std::string(c.name) + ".png"));
        ASSERT_TRUE(picture.ok) << c.name;
        EXPECT_EQ(picture.At(c.x, c.y), c.rgba) << c.name;
    }

    TStringTable strings;
    ASSERT_TRUE(strings.LoadFile(Literal(kRoot / "assets" / "strings.xml").CStr()));
    auto text = [&strings](const char* label) { return std::string(strings.GetString(TString(label)).CStr()); };
    EXPECT_EQ(text("game_over_exp"), "Master of the fair!");
    EXPECT_EQ(text("game_over_mas"), "Expert showman!");
    const std::string luck = text("hud_info_lucky");
    EXPECT_EQ(text("game_over_lucky"), luck) << "the row's label";
    std::string value = text("game_over_lucky_value");
    EXPECT_NE(value.find(luck), std::string::npos) << value;
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    EXPECT_EQ(value.find("visitor"), std::string::npos) << "coverage is not a share of the visitors";
    EXPECT_EQ(value.find('%'), value.find("%d")) << "one number and no percent sign: " << value;
}

}  // namespace
