// The career map: the map a mode and a profile give (shown checkpoints,
// selection, pictures by state, locations and papers, the cleared effect,
// the mode buttons), lists shorter than the map needs, the script functions
// and their codes, the double click, the lens, the bird, and the hand-over
// to a comics due.
#include "game/app/screens/MapScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/StringTable.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MySprite.h"
#include "game/app/Res.h"
#include "game/app/screens/support/ScreenTest.h"
#include "graphics/Texture.h"
#include "graphics/support/ImageFixtures.h"

namespace
{

using Map = TMapScreen;

// Checkpoint places on a grid of 40 pixels, ten a row.
std::vector<TPoint> Grid(int count, int top = 20)
{
    std::vector<TPoint> places;
    // Place i sits in column i % 10 and row i / 10, 40 pixels apart; for example, i = 13 with top
    // 20 gives (20 + 3 * 40, 20 + 1 * 40) = (140, 60).
    for (int i = 0; i < count; ++i) places.emplace_back(20 + (i % 10) * 40, top + (i / 10) * 40);
    return places;
}

// Map data with a career list of `career` places and sandbox and defender lists of `open` places
// each, on separate rows so their points never coincide. The locations sit on the row at 500.
Map::SMapData Data(int career = 50, int open = 5)
{
    Map::SMapData data;
    data.checkpointPlaces[Map::kCareer] = Grid(career);
    data.checkpointPlaces[Map::kSandbox] = Grid(open, 300);
    data.checkpointPlaces[Map::kDefender] = Grid(open, 400);
    data.locationPlaces = Grid(5, 500);
    // One animation and one particle object per location 0..4, all active at first. The decoration
    // test can then read which ones Plan has switched off.
    for (int l = 0; l < 5; ++l)
    {
        data.animObjects[Map::kCareer].push_back({"anim", "", 0, 0, l, true});
        data.particleObjects[Map::kCareer].push_back({"part.psi", "part", 0, 0, l, true});
    }
    return data;
}

// A profile with completed story levels, every one finished as master.
Map::SProgress Progress(int story, int effectSeen = 0)
{
    Map::SProgress p;
    p.completedStory = story;
    p.mapEffectSeen = effectSeen;
    // Sixty states cover every level index the tests touch, up to 59 for the defender levels. -1
    // marks a level not played, and 0 is the master result the tests give a won level.
    p.states.assign(60, -1);
    for (int i = 0; i < story; ++i) p.states[size_t(i)] = 0;
    return p;
}

// For 10 completed and effect 0, the case expects 11 shown and index 10 selected. That checkpoint
// is big because 10 % 10 == 0. The effect plays on location 0 because levels 0..9 are won and no
// effect has been seen yet.
TEST(MapPlan, CareerShowsTheLevelsReachedAndTheLocations)
{
    struct Case
    {
        int completed;
        int effectSeen;
        int shown;
        int selected;
        const char* selectedPicture;
        int effect;
        const char* locations;  // shown location pictures, 0..4
        const char* papers;
        int openModes;  // free_game_button shown
    } cases[] = {
        {0, 0, 1, 0, "checkpoint_curent_big", -1, "11111", "01111", 0},
        {9, 0, 10, 9, "checkpoint_curent_small", -1, "11111", "01111", 0},
        // The first location cleared: it and the next one's paper fade once.
        {10, 0, 11, 10, "checkpoint_curent_big", 0, "11111", "01111", 1},
        {10, 1, 11, 10, "checkpoint_curent_big", -1, "01111", "00111", 1},
        {11, 0, 12, 11, "checkpoint_curent_small", -1, "01111", "00111", 1},
        {40, 3, 41, 40, "checkpoint_curent_big", 3, "00011", "00001", 1},
        // Every level won: the last one selected, no effect past the last.
        {50, 4, 50, 49, "checkpoint_master_small", -1, "00000", "00000", 1},
    };
    // Each case gets fresh data, because Plan writes to the data it is given.
    for (const Case& c : cases)
    {
        Map::SMapData data = Data();
        const Map::SPlan plan = Map::Plan(data, Progress(c.completed, c.effectSeen));
        SCOPED_TRACE(testing::Message() << c.completed << " completed, effect " << c.effectSeen);
        EXPECT_EQ(plan.levelBase, 0);
        EXPECT_EQ(plan.shownCount, c.shown);
        ASSERT_EQ(int(plan.checkpoints.size()), c.shown);
        EXPECT_EQ(plan.selected, c.selected);
        // The selected picture is "curent" for a level not yet won and takes its size from the
        // index. With all 50 won, the last index 49 keeps its master picture.
        EXPECT_EQ(plan.checkpoints[size_t(c.selected)].picture, TString(c.selectedPicture));
        EXPECT_EQ(plan.effectLocation, c.effect);
        std::string locations, papers;
        for (int l = 0; l < 5; ++l)
        {
            locations += plan.locationShown[size_t(l)] ? '1' : '0';
            papers += plan.paperShown[size_t(l)] ? '1' : '0';
        }
        EXPECT_EQ(locations, c.locations);
        EXPECT_EQ(papers, c.papers);
        // Both other modes open once ten levels are won: 0 means hidden and 1 means shown.
        EXPECT_EQ(plan.ButtonState("free_game_button"), c.openModes);
        EXPECT_EQ(plan.ButtonState("defender_button"), c.openModes);
        EXPECT_EQ(plan.ButtonState("campain_button"), 0);
        EXPECT_EQ(plan.ButtonState("sel_btn_1"), 1);
        EXPECT_FALSE(plan.bird);
        for (size_t i = 0; i < plan.checkpoints.size(); ++i)
        {
            // Every tenth checkpoint is big, each stands on its own career place, and only won
            // levels flash.
            EXPECT_EQ(plan.checkpoints[i].big, i % 10 == 0) << i;
            EXPECT_EQ(plan.checkpoints[i].place, data.checkpointPlaces[0][i]) << i;
            EXPECT_EQ(plan.checkpoints[i].flash, int(i) < c.completed) << i;
        }
    }
}

TEST(MapPlan, PicturesFollowTheLevelStates)
{
    Map::SMapData data = Data();
    Map::SProgress p = Progress(12);
    p.states[0] = 1;   // expert, big
    p.states[1] = 0;   // master, small
    p.states[2] = 1;   // expert, small
    p.states[10] = 0;  // master, big
    p.states[11] = -10;  // never finished, small
    // Twelve completed gives 13 checkpoints. State -10 at index 11 gives the "non" picture and no
    // flash, even though that index is below the completed count.
    const Map::SPlan plan = Map::Plan(data, p);
    ASSERT_EQ(plan.checkpoints.size(), 13u);
    const char* expected[] = {"checkpoint_expert_big", "checkpoint_master_small",
                              "checkpoint_expert_small", "checkpoint_master_small"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(plan.checkpoints[i].picture, TString(expected[i])) << i;
    EXPECT_EQ(plan.checkpoints[10].picture, TString("checkpoint_master_big"));
    EXPECT_EQ(plan.checkpoints[11].picture, TString("checkpoint_non_small"));
    EXPECT_FALSE(plan.checkpoints[11].flash);
    EXPECT_EQ(plan.checkpoints[12].picture, TString("checkpoint_curent_small"));
}

TEST(MapPlan, DecorationsStayOnlyWhereTheStoryIs)
{
    struct Case
    {
        int completed;
        const char* active;  // locations 0..4
    } cases[] = {
        {0, "10000"}, {10, "01000"}, {25, "00100"}, {30, "00011"}, {45, "00001"}, {50, "00000"},
    };
    for (const Case& c : cases)
    {
        Map::SMapData data = Data();
        // Plan is called only for its effect on data's active flags. For example, 25 completed
        // leaves only location 2 active and 30 leaves locations 3 and 4.
        Map::Plan(data, Progress(c.completed));
        std::string anims, parts;
        for (int l = 0; l < 5; ++l)
        {
            anims += data.animObjects[0][size_t(l)].active ? '1' : '0';
            parts += data.particleObjects[0][size_t(l)].active ? '1' : '0';
        }
        EXPECT_EQ(anims, c.active) << c.completed;
        EXPECT_EQ(parts, c.active) << c.completed;
    }
    // Switched off for good: the map never switches them on again.
    Map::SMapData data = Data();
    Map::Plan(data, Progress(20));
    Map::Plan(data, Progress(0));
    EXPECT_FALSE(data.animObjects[0][0].active);
}

TEST(MapPlan, SandboxAndDefenderShowOnePlacePerClearedLocation)
{
    for (int mode : {1, 2})
        for (int cleared = 0; cleared <= 5; ++cleared)
        {
            Map::SMapData data = Data();
            data.mode = mode;
            // Ten story levels clear one location. For example, cleared = 3 gives Progress(30) and
            // three open-mode checkpoints.
            const Map::SPlan plan = Map::Plan(data, Progress(cleared * 10));
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << cleared << " cleared");
            // Sandbox levels number from 51 and defender ones from 56, so the bases are 50 and 55.
            EXPECT_EQ(plan.levelBase, mode == 1 ? 50 : 55);
            EXPECT_EQ(plan.shownCount, cleared);
            EXPECT_EQ(plan.selected, 0);
            EXPECT_TRUE(plan.bird);
            EXPECT_FALSE(plan.career);
            EXPECT_EQ(plan.effectLocation, -1);
            for (const Map::SCheckpoint& c : plan.checkpoints)
            {
                EXPECT_FALSE(c.big);
                EXPECT_EQ(c.picture, TString("checkpoint_non_small"));
            }
            // The mode's own select button is shown once it has a checkpoint, while its mode
            // button and the l3 disabled button stay hidden.
            EXPECT_EQ(plan.ButtonState(mode == 1 ? "sel_btn_2" : "sel_btn_3"), cleared == 0 ? 0 : 1);
            EXPECT_EQ(plan.ButtonState(mode == 1 ? "free_game_button" : "defender_button"), 0);
            EXPECT_EQ(plan.ButtonState(mode == 1 ? "dis_btn_2_l3" : "dis_btn_3_l3"), 0);
            EXPECT_EQ(plan.ButtonState("campain_button"), 1);
        }
}

// Lists shorter than the progress show what they hold: the count and the
// selection stay inside them.
TEST(MapPlan, ShortListsCutTheShownCount)
{
    struct Case
    {
        int mode;
        int careerPlaces;
        int openPlaces;
        int completed;
        int shown;
        int selected;
    } cases[] = {
        {0, 1, 5, 0, 1, 0},    // one level shipped, a new player
        {0, 1, 5, 1, 1, 0},    // that one won
        {0, 3, 5, 10, 3, 2},   // more won than the map holds
        {0, 0, 5, 0, 0, 0},    // nothing to show
        {1, 50, 2, 50, 2, 0},  // a sandbox list of two
        {2, 50, 0, 50, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The case {0, 3, 5, 10, 3, 2} would show 11 checkpoints for 10 won, but the three places
        // cut the count to 3 and the selection to the last index, 2.
        Map::SMapData data = Data(c.careerPlaces, c.openPlaces);
        data.mode = c.mode;
        const Map::SPlan plan = Map::Plan(data, Progress(c.completed));
        EXPECT_EQ(plan.shownCount, c.shown) << c.careerPlaces << "/" << c.completed;
        EXPECT_EQ(int(plan.checkpoints.size()), c.shown);
        EXPECT_EQ(plan.selected, c.selected);
    }
}

// The screen over a private asset folder: flat 20 x 20 checkpoints, a mask
// over the top 500 rows, a 60 x 60 lens. Pictures are hit by their pixels,
// which the headless SDL display draws (the recording one draws none).
class MapScreenTest : public screenstest::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Presses find checkpoints by their drawn pixels, so a display that really draws is
        // needed.
        UsePixelDisplay();
        RegisterTextureAssetLoader();
        const auto png = [](int w, int h, uint32_t argb)
        { return imagefx::PngFromArgb(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), argb)); };
        // The "map" group lists all eight checkpoint pictures (four states times two sizes), then
        // the lens and the mask.
        std::string map = "map = {";
        for (const char* state : {"non", "master", "expert", "curent"})
            for (const char* size : {"big", "small"})
            {
                const std::string name =
                    std::string("images/core/map_screen/checkpoint_") + state + "_" + size;
                assets.Put(name + ".png", png(20, 20, 0xFF808080u));
                map += "'" + name + "', ";
            }
        // The mask is opaque over rows 0..499 and transparent below. The lens test relies on this
        // when it moves to y = 550.
        std::vector<uint32_t> mask(800u * 600u, 0u);
        std::fill(mask.begin(), mask.begin() + 800 * 500, 0xFF000000u);
        assets.Put("images/core/map_screen/mask_cursor.png", imagefx::PngFromArgb(800, 600, mask));
        assets.Put("images/core/map_screen/linza.png", png(60, 60, 0xFFFFFFFFu));
        map += "'images/core/map_screen/linza', 'images/core/map_screen/mask_cursor' }\n";
        // The other groups the map may ask for are empty, so loading them brings in nothing.
        assets.Put("resources.lua", map +
                                        "helper = {}\nmain_menu = {}\ncore_audio = {}\n"
                                        "window_audio = {}\ncomics = {}\ncomics_2 = {}\n"
                                        "comics_2_audio = {}\n");
        player->CreateNewUser("A");
        player->SetCurrentUser(0);
        // With comics 1 noted as seen, a fresh profile has no comics due and the map builds at
        // once.
        player->NoteComicsSeen(0);  // comics 1 seen: no comics due
        // The groups are loaded at once, so the map's first tick finds them in and builds without
        // a loading screen.
        for (const char* g : {"helper", "main_menu", "map", "core_audio", "window_audio"})
            TRes::GetInstance()->LoadGroupNow(g);
    }
    // Story levels 1..n won as master.
    void Win(int n)
    {
        // This starts from the levels already completed, so calling Win(20) after Win(10) adds
        // only levels 10..19.
        for (int i = player->GetCompletedStory(); i < n; ++i)
        {
            SCompleteLevel r;
            r.level = i;
            r.result = 0;
            player->SetLevelResult(i, r);
        }
    }
    // The map in a modal of its own; its buttons count their presses.
    TMapScreen* Open(const std::string& bird = "{}", int careerPlaces = 50)
    {
        std::string career;
        // The career list is written as flat x, y pairs in Grid's order, so plan places match
        // Grid(careerPlaces).
        for (const TPoint& p : Grid(careerPlaces))
            career += std::to_string(p.x) + ", " + std::to_string(p.y) + ", ";
        // The play and main-menu button commands count presses in the Lua globals "played" and
        // "menu", which the tests read back through Global.
        const std::string dialog =
            "played = 0 menu = 0 PushModal('map') MakeDialog{ name = 'map', MapScreen{ "
            "name = 'map_screen', x = 0, y = 0, w = 800, h = 600,"
            " Career = { fon_file = 'map:fon', checkpoint = { " + career + " },"
            "   locat_place = { 400, 300, 400, 300, 400, 300, 400, 300, 400, 300 },"
            "   clear_locat_place = { 1, 1, 2, 2, 3, 3, 4, 4, 5, 5 } },"
            " SandBox = { 20, 300, 60, 300, 100, 300, 140, 300, 180, 300,"
            "   clear_locat_place = { 1, 1, 2, 2, 3, 3, 4, 4, 5, 5 } },"
            " Defender = { 20, 400, 60, 400, 100, 400, 140, 400, 180, 400,"
            "   clear_locat_place = { 1, 1, 2, 2, 3, 3, 4, 4, 5, 5 } },"
            " Bird = " + bird + ","
            " Linza = { linza_file = 'map:images/core/map_screen/linza', text_size = 12 },"
            " Window{ name = 'shell', x = 0, y = 0, w = 800, h = 600,"
            "   Button{ name = 'play_button', x = 700, y = 560, w = 10, h = 10,"
            "           command = function() played = played + 1 end },"
            "   Button{ name = 'main_menu_button', x = 720, y = 560, w = 10, h = 10,"
            "           command = function() menu = menu + 1 end },"
            "   Button{ name = 'free_game_button', x = 740, y = 560, w = 10, h = 10 },"
            "   Button{ name = 'defender_button', x = 760, y = 560, w = 10, h = 10 } } } }";
        EXPECT_EQ(script->DoLuaString(dialog.c_str()), 0);
        return Find<TMapScreen>("map_screen");
    }
    // Opened and built (the groups are in already).
    TMapScreen* OpenBuilt(const std::string& bird = "{}", int careerPlaces = 50)
    {
        TMapScreen* map = Open(bird, careerPlaces);
        if (map == nullptr) return nullptr;
        // The first tick builds the map from the loaded groups.
        Tick();
        EXPECT_FALSE(map->IsFirstFrame());
        return map;
    }
    // A press at the centre of checkpoint i.
    void Press(TMapScreen* map, int i)
    {
        // Press clicks at the plan's stored place for checkpoint i, which the screen's hit test
        // must find on the checkpoint's pixels.
        const TPoint p = map->GetPlan().checkpoints[size_t(i)].place;
        map->OnMouseDown(p);
    }
};

TEST_F(MapScreenTest, ANewPlayerSeesOneCheckpointSelected)
{
    TMapScreen* map = Open();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->IsFirstFrame());
    EXPECT_FALSE(map->GetChildren().empty());
    TWindow* shell = map->FindChild("shell", -1);
    ASSERT_NE(shell, nullptr);
    // The shell stays hidden until the first tick has built the map.
    EXPECT_FALSE(shell->GetFlags() & kWindowVisible) << "hidden until the map is built";
    Tick();
    EXPECT_FALSE(map->IsFirstFrame());
    EXPECT_TRUE(shell->GetFlags() & kWindowVisible);
    ASSERT_EQ(map->GetCheckpoints().size(), 1u);
    EXPECT_EQ(map->GetSelected(), 0);
    EXPECT_EQ(map->GetPlan().checkpoints[0].picture, TString("checkpoint_curent_big"));
    EXPECT_FALSE(map->FindChild("free_game_button", -1)->GetFlags() & kWindowVisible);
    EXPECT_FALSE(map->FindChild("defender_button", -1)->GetFlags() & kWindowVisible);
    EXPECT_EQ(player->TopScreen(), map);
}

TEST_F(MapScreenTest, ButtonCodes)
{
    // Ten levels are won and comics 2 is noted as seen, so nothing hands over to the comics and
    // the build happens on the first tick.
    Win(10);
    player->NoteComicsSeen(1);
    TMapScreen* map = OpenBuilt();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetRebuildCount(), 1);
    EXPECT_EQ(map->GetSelected(), 10);

    // Code 11 plays the selected checkpoint: index 10 becomes level 11.
    map->MapButtonDepress(11);
    EXPECT_EQ(player->GetLevelToPlay(), 11);

    // Code 1 switches to sandbox and rebuilds, but only when the mode changes.
    map->MapButtonDepress(1);
    EXPECT_EQ(map->GetRebuildCount(), 2);
    map->MapButtonDepress(1);
    EXPECT_EQ(map->GetRebuildCount(), 2) << "the same mode again rebuilds nothing";
    EXPECT_EQ(player->GetMode(), 1);
    ASSERT_EQ(map->GetCheckpoints().size(), 1u) << "one location cleared: one sandbox level";
    // The one sandbox checkpoint at index 0 gives base 50 + 0 + 1 = 51.
    map->MapButtonDepress(11);
    EXPECT_EQ(player->GetLevelToPlay(), 51);

    map->MapButtonDepress(0);
    EXPECT_EQ(map->GetRebuildCount(), 3);
    EXPECT_EQ(player->GetMode(), 0);
    // Codes 7 and -1 change neither the mode nor the build.
    map->MapButtonDepress(7);
    map->MapButtonDepress(-1);
    EXPECT_EQ(map->GetRebuildCount(), 3);
    EXPECT_EQ(Global("played"), "0") << "no code presses the play button but 10";
}

TEST_F(MapScreenTest, TheSecondSandboxCheckpointGivesLevel52)
{
    // Twenty won clears two locations, which gives two sandbox checkpoints. Comics 2 and 3 are
    // noted as seen so neither is due.
    Win(20);
    for (int n = 1; n < 3; ++n) player->NoteComicsSeen(n);
    player->SetMode(1);
    TMapScreen* map = OpenBuilt();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->GetCheckpoints().size(), 2u);
    Press(map, 1);
    EXPECT_EQ(map->GetSelected(), 1);
    map->MapButtonDepress(11);
    // Index 1 on the sandbox map gives 50 + 1 + 1 = 52.
    EXPECT_EQ(player->GetLevelToPlay(), 52);
}

TEST_F(MapScreenTest, ResumingNeedsAHeldSavedLevel)
{
    TMapScreen* map = OpenBuilt();
    ASSERT_NE(map, nullptr);
    player->SetLevelToPlay(4);
    EXPECT_EQ(Global("gStartLevelFlag"), "nil");
    // Code 10 resumes a held saved level. With none held, it leaves the level to play and the flag
    // alone and presses nothing.
    map->MapButtonDepress(10);
    Tick();
    EXPECT_EQ(player->GetLevelToPlay(), 4) << "no saved level: nothing";
    EXPECT_EQ(Global("played"), "0");
    EXPECT_EQ(Global("gStartLevelFlag"), "nil");
    EXPECT_EQ(script->DoLuaString("r = SetCurentLevelToPlayer()"), 0);
    EXPECT_EQ(Global("r"), "false");

    // Level 3 is there to restore: its info and layout scripts exist.
    assets.Put("scripts/levels/level_3_info.lua", "Main = {}\n");
    assets.Put("scripts/levels/level_3_gr.lua", "Slot = {}\n");
    LevelSnapshot saved;
    saved.level = 3;
    saved.valid = true;
    player->SaveLevelState(saved);
    EXPECT_EQ(script->DoLuaString("r = SetCurentLevelToPlayer()"), 0);
    EXPECT_EQ(Global("r"), "true");
    // With a valid save of level 3, code 10 sets level 3, sets gStartLevelFlag to 0 and presses
    // play.
    map->MapButtonDepress(10);
    Tick();
    EXPECT_EQ(player->GetLevelToPlay(), 3);
    EXPECT_EQ(Global("gStartLevelFlag"), "0");
    EXPECT_EQ(Global("played"), "1");
}

// The go-on question names the saved level as its map numbers it: a story
// level by its number, a sandbox or defender level from 1 on its own map.
TEST_F(MapScreenTest, TheGoOnQuestionNamesTheLevelAsItsMapNumbersIt)
{
    struct Case
    {
        int32_t level;
        const char* label;
        int32_t number;
    } const cases[] = {
        {1, "load_level_question", 1},           {5, "load_level_question", 5},
        {50, "load_level_question", 50},         {51, "load_level_question_sandbox", 1},
        {55, "load_level_question_sandbox", 5},  {56, "load_level_question_defender", 1},
        {60, "load_level_question_defender", 5}, {61, "load_level_question", 61},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        const Map::SSavedLevelWords words = Map::SavedLevelWords(c.level);
        EXPECT_STREQ(words.label.CStr(), c.label);
        EXPECT_EQ(words.number, c.number);
    }

    // Through the script, the held saved level's question in the shipped
    // words.
    TMapScreen* map = OpenBuilt();
    ASSERT_NE(map, nullptr);
    TStringTable shipped;
    // The shipped strings file is used so the question texts are checked in their real words.
    ASSERT_TRUE(shipped.LoadFile(("::" + std::string(ORVELLE_SOURCE_DIR) + "/assets/strings.xml").c_str()));
    app.strings = &shipped;
    LevelSnapshot saved;
    saved.valid = true;
    for (const auto& [level, question] : {std::pair{5, "You left level 5 unfinished. Go on with it?"},
                                          std::pair{52, "You left Sandbox level 2 unfinished. Go on with it?"},
                                          std::pair{58, "You left Defender level 3 unfinished. Go on with it?"}})
    {
        saved.level = level;
        // The old save is forgotten first, so each new snapshot is taken.
        player->ForgetSavedLevel();  // (the player's word: another level's save is refused over it)
        player->SaveLevelState(saved);
        EXPECT_EQ(script->DoLuaString("q = GetSavedLevelQuestion()"), 0);
        EXPECT_EQ(Global("q"), question);
    }
    app.strings = nullptr;
}

TEST_F(MapScreenTest, NothingToChooseBeforeTheMapIsBuiltOrWithNothingShown)
{
    TMapScreen* map = Open();
    ASSERT_NE(map, nullptr);
    player->SetLevelToPlay(9);
    // Before the first tick there are no checkpoints to choose from, so code 11 changes nothing.
    map->MapButtonDepress(11);
    EXPECT_EQ(player->GetLevelToPlay(), 9) << "before the map is built";
    Tick();
    // Defender mode with no cleared location builds an empty map, so code 11 has nothing selected
    // to play.
    map->MapButtonDepress(2);  // defender: no location cleared, nothing shown
    EXPECT_TRUE(map->GetCheckpoints().empty());
    map->MapButtonDepress(11);
    EXPECT_EQ(player->GetLevelToPlay(), 9);
}

TEST_F(MapScreenTest, ADoubleClickIsTwoPressesWithin200Ms)
{
    Win(3);
    TMapScreen* map = OpenBuilt();
    ASSERT_NE(map, nullptr);
    // Three levels won show four checkpoints, indices 0..3.
    ASSERT_EQ(map->GetCheckpoints().size(), 4u);
    Press(map, 1);
    EXPECT_EQ(map->GetSelected(), 1);
    uitest::AdvanceTime(201);
    Press(map, 1);
    // A tick that moves no time lets any queued button command run without adding to the gap.
    Tick(0);
    EXPECT_EQ(Global("played"), "0") << "201 ms apart";
    uitest::AdvanceTime(200);
    // A second press exactly 200 ms after the first counts as a double click, even on a different
    // checkpoint, and it plays.
    Press(map, 2);
    EXPECT_EQ(map->GetSelected(), 2);
    Tick(0);
    EXPECT_EQ(Global("played"), "1") << "200 ms apart";
    // A press beside every checkpoint selects nothing and is no double click.
    EXPECT_FALSE(map->OnMouseDown(TPoint(600, 450)));
    EXPECT_EQ(map->GetSelected(), 2);
}

TEST_F(MapScreenTest, TheLensShowsTheHoveredCheckpointsNumber)
{
    Win(7);
    TMapScreen* map = OpenBuilt();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->GetCheckpoints().size(), 8u);
    EXPECT_FALSE(map->IsLensVisible());
    map->OnMouseMove(map->GetPlan().checkpoints[6].place);
    EXPECT_TRUE(map->IsLensVisible());
    // The lens shows index + 1 in bold, so checkpoint 6 reads "<b>7</b>".
    EXPECT_EQ(map->GetLensText(), TString("<b>7</b>"));
    map->OnMouseMove(TPoint(700, 300));
    // Inside the mask's 500 rows but off any checkpoint, the lens stays with empty text.
    EXPECT_TRUE(map->IsLensVisible());
    EXPECT_TRUE(map->GetLensText().IsEmpty());
    map->OnMouseMove(TPoint(700, 550));
    EXPECT_FALSE(map->IsLensVisible()) << "below the mask: the pointer";
    // At x = 900, past the 800-pixel screen, the lens keeps its last state, which here is hidden.
    map->OnMouseMove(TPoint(900, 100));
    EXPECT_FALSE(map->IsLensVisible()) << "off the screen: nothing changes";
}

TEST_F(MapScreenTest, KeysPressTheBarsButtonsAlsoWhileLoading)
{
    TMapScreen* map = Open();
    ASSERT_NE(map, nullptr);
    // Enter and Escape are taken even before the map is built, and other keys are not.
    EXPECT_TRUE(map->OnKeyDown(kKeyEnter, 0));
    EXPECT_TRUE(map->OnKeyDown(kKeyEscape, 0));
    EXPECT_FALSE(map->OnKeyDown('a', 0));
    // The pressed buttons' commands run on the tick, so each counter reaches 1.
    Tick();
    EXPECT_EQ(Global("played"), "1");
    EXPECT_EQ(Global("menu"), "1");
}

TEST_F(MapScreenTest, TheBirdFliesItsWayPointsOrItsFirstPath)
{
    struct Case
    {
        const char* bird;
        TPoint start;
        TPoint end;
        int moveTime;
    } cases[] = {
        {"{ time_sleep = 100, time_move = 1000 }", {200, 500}, {600, 100}, 1000},
        {"{ time_sleep = 100, time_move = 1000, way_point = {} }", {200, 500}, {600, 100}, 1000},
        {"{ time_sleep = 100, time_move = 1000, way_point = { 10, 20, 30, 40 } }", {10, 20},
         {30, 40}, 1000},
        {"{ time_sleep = 100, time_move = 0 }", {200, 500}, {600, 100}, 0},
        {"{ time_sleep = 100, time_move = -5 }", {200, 500}, {600, 100}, -5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bird);
        // Sandbox mode is used because only the sandbox and defender plans enable the bird.
        player->SetMode(1);
        TMapScreen* map = OpenBuilt(c.bird);
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->GetBird().enabled);
        EXPECT_TRUE(map->GetBird().sleeping);
        // After its 100 ms sleep the bird flies. With no way points or an empty list it takes the
        // path from (200, 500) to (600, 100).
        Tick(100);
        EXPECT_TRUE(map->GetBird().flying);
        EXPECT_EQ(map->GetBird().start, c.start);
        EXPECT_EQ(map->GetBird().end, c.end);
        // A flight of zero or negative time is given one 16 ms tick, by which it must have ended.
        Tick(c.moveTime > 0 ? uint32_t(c.moveTime / 2) : 16u);
        EXPECT_EQ(map->GetBird().flying, c.moveTime > 0) << "a flight of no length ends at once";
        if (c.moveTime > 0)
        {
            const TFloatPoint at = map->GetBird().sprite->GetPosition();
            // Half way through, x is midway: (200 + 600) / 2 = 400 for the default path.
            EXPECT_EQ(int(at.x), (c.start.x + c.end.x) / 2);
            Tick(c.moveTime / 2);
            EXPECT_FALSE(map->GetBird().flying);
            EXPECT_TRUE(map->GetBird().sleeping);
        }
        // The map's modal is popped so the next case opens a fresh screen.
        EXPECT_EQ(script->DoLuaString("PopModal('map')"), 0);
    }
}

// A profile with ten story levels won meets comics 2 first; back on the map
// the first location's cleared effect plays, once.
TEST_F(MapScreenTest, TenLevelsHandOverToComicsTwoThenTheEffectPlaysOnce)
{
    Win(10);
    // The comics script only counts its runs, and its groups are loaded at once so the hand-over
    // needs no loading.
    assets.Put("scripts/core/screen/comics.lua", "comics_opened = (comics_opened or 0) + 1");
    for (const char* g : {"comics", "comics_2", "comics_2_audio"}) TRes::GetInstance()->LoadGroupNow(g);
    TMapScreen* map = OpenBuilt();
    ASSERT_NE(map, nullptr);
    // With ten won and comics 2 unseen, the map waits for the comics and builds no checkpoints.
    EXPECT_TRUE(map->IsComicPending());
    EXPECT_TRUE(map->GetCheckpoints().empty()) << "nothing built";
    Tick();
    EXPECT_EQ(Global("comics_opened"), "1");
    EXPECT_EQ(player->GetComicsNumber(), 2);
    // The comics are told to return to the map script when they end.
    EXPECT_EQ(player->GetReturnScript(), TString("scripts/core/screen/map.lua"));

    // Once comics 2 is noted as seen, no comics are due and the map builds.
    player->NoteComicsSeen(1);  // as the comics screen does
    EXPECT_EQ(player->GetComicDue(), -1);
    EXPECT_EQ(player->GetMapEffectSeen(), 0);
    map = OpenBuilt();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->IsComicPending());
    EXPECT_TRUE(map->IsEffectRunning());
    EXPECT_EQ(map->GetEffectLocation(), 0);
    // Opening the map with the effect records it as seen: mapEffectSeen goes from 0 to 1.
    EXPECT_EQ(player->GetMapEffectSeen(), 1);
    EXPECT_TRUE(map->GetLocation(0)->visible);
    EXPECT_TRUE(map->GetPaper(1)->visible);
    // The first second is the burst. About one more second later, location 0 and the next paper
    // are half faded, and a third second hides them both.
    Tick(1000);  // the burst
    Tick(1000);
    EXPECT_NEAR(map->GetLocation(0)->GetAlpha(), 0.5f, 0.02f);
    EXPECT_NEAR(map->GetPaper(1)->GetAlpha(), 0.5f, 0.02f);
    Tick(1000);
    EXPECT_FALSE(map->IsEffectRunning());
    EXPECT_FALSE(map->GetLocation(0)->visible);
    EXPECT_FALSE(map->GetPaper(1)->visible);

    map = OpenBuilt();
    ASSERT_NE(map, nullptr);
    // With the effect recorded as seen, a later map opens without it and location 0 stays hidden.
    EXPECT_FALSE(map->IsEffectRunning()) << "seen";
    EXPECT_FALSE(map->GetLocation(0)->visible);
    EXPECT_EQ(player->GetMapEffectSeen(), 1);
}

}  // namespace
