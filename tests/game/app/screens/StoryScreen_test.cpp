// The story gallery: as many comics pictures as the player has seen (what a
// shorter list holds), the z order, the hovered picture's highlight, a
// click that loads the comics' groups and then starts it, Escape, and the
// script function that does nothing.
#include "game/app/screens/StoryScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Event.h"
#include "game/app/MySprite.h"
#include "game/app/Res.h"
#include "game/app/screens/support/ScreenTest.h"
#include "graphics/Texture.h"
#include "graphics/support/ImageFixtures.h"

namespace
{

// Opaque 40 x 40 pictures; "start_comics" and "ok_button" count their
// presses, and "start_comics" notes the comics number the profile holds.
class StoryScreenTest : public screenstest::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The pictures are hit by their pixels, so the screen needs a display that really draws
        // them.
        UsePixelDisplay();
        RegisterTextureAssetLoader();
        // All seven names share one opaque 40 x 40 image, so a point hits a picture wherever the
        // picture covers it.
        const std::string png =
            imagefx::PngFromArgb(40, 40, std::vector<uint32_t>(40u * 40u, 0xFF8090A0u));
        std::string pictures;
        for (const char* name : {"a", "b", "c", "a_sel", "b_sel", "c_sel", "wall"})
        {
            assets.Put(std::string("images/story/") + name + ".png", png);
            pictures += std::string("'images/story/") + name + "', ";
        }
        std::string resources = "main_menu = { " + pictures + "}\n";
        // Empty groups, so each name the screen may ask for exists in resources.lua and loads
        // without content.
        for (const char* g : {"helper", "map", "core_audio", "window_audio", "comics", "comics_1",
                              "comics_1_audio", "comics_2", "comics_2_audio"})
            resources += std::string(g) + " = {}\n";
        assets.Put("resources.lua", resources);
        player->CreateNewUser("A");
        player->SetCurrentUser(0);
        // Only the menu's own groups are loaded here; the comics groups are left for the click
        // test to load and check.
        for (const char* g : {"helper", "main_menu", "map", "core_audio", "window_audio"})
            TRes::GetInstance()->LoadGroupNow(g);
    }
    void Seen(int n)
    {
        // Notes each comic from the profile's current count up to n - 1. The count only grows, so
        // the cases below build on one another: 0, then 1, then 3.
        for (int i = player->GetComicsSeen(); i < n; ++i) player->NoteComicsSeen(i);
    }
    // comics: the "comics" list's entries.
    TStoryScreen* Open(const std::string& comics)
    {
        // Each open resets the three globals to 0. The wall sits at z 5, behind every comics
        // entry.
        const std::string dialog =
            "started = 0 number = 0 ok = 0 PushModal('story') MakeDialog{ name = 'story', "
            "StoryScreen{ name = 'story_screen', x = 0, y = 0, w = 800, h = 600,"
            " images = { { file = 'main_menu:images/story/wall', x = 400, y = 300, z = 5 } },"
            " comics = { " + comics + " },"
            " Button{ name = 'start_comics', x = 0, y = 590, w = 1, h = 1, command = function()"
            "   started = started + 1 end },"
            " Button{ name = 'ok_button', x = 10, y = 590, w = 1, h = 1, command = function()"
            "   ok = ok + 1 end } } }";
        EXPECT_EQ(script->DoLuaString(dialog.c_str()), 0);
        return Find<TStoryScreen>("story_screen");
    }
    static std::string Entry(const char* name, int x, int y, int z)
    {
        // The highlighted picture is the plain name with "_sel" added, such as "a_sel" for "a".
        return "{ file = 'main_menu:images/story/" + std::string(name) +
               "', file_select = 'main_menu:images/story/" + name + "_sel', x = " +
               std::to_string(x) + ", y = " + std::to_string(y) + ", z = " + std::to_string(z) +
               " }, ";
    }
};

TEST_F(StoryScreenTest, TheComicsSeenShowAndTheFirstInZOrderIsHit)
{
    struct Case
    {
        int seen;
        int entries;
        int shown;
    } cases[] = {{0, 3, 0}, {1, 3, 1}, {3, 3, 3}, {3, 2, 2}};
    const char* names[] = {"a", "b", "c"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.seen << " seen, " << c.entries << " entries");
        Seen(c.seen);
        std::string list;
        // Far apart, then b over a's place: b has the lower z.
        const int xs[] = {100, 300, 110};
        // a sits at x 100 and c at x 110, so c covers the point (100, 100) too. Only c gets z 0;
        // the others get z 1.
        for (int i = 0; i < c.entries; ++i) list += Entry(names[i], xs[i], 100, i == 2 ? 0 : 1);
        TStoryScreen* story = Open(list);
        ASSERT_NE(story, nullptr);
        EXPECT_EQ(story->GetComicsShown(), c.seen);
        EXPECT_EQ(int(story->GetComicsPictures().size()), c.shown);
        // The objects are the comics pictures plus the wall.
        EXPECT_EQ(int(story->GetObjects().size()), c.shown + 1);
        // The objects in z order: the wall (z 5) last.
        Tick();
        // The move is taken only when a picture lies under the point, which needs at least one
        // picture shown.
        EXPECT_EQ(story->OnMouseMove(TPoint(100, 100)), c.shown >= 1);
        if (c.shown == 3)
        {
            EXPECT_EQ(story->GetSelected(), 2) << "the lower z of two on the point";
            // The pictures are ordered by z, so c (z 0) comes first; its comics is 2, its index in
            // the list.
            EXPECT_EQ(story->GetComicsPictures()[0]->comics, 2);
        }
        else
        {
            EXPECT_EQ(story->GetSelected(), c.shown >= 1 ? 0 : -1);
        }
        // (600, 400) misses every picture, and misses the 40 x 40 wall placed at (400, 300).
        EXPECT_FALSE(story->OnMouseMove(TPoint(600, 400)));
        EXPECT_EQ(story->GetHovered(), -1);
        EXPECT_FALSE(story->OnMouseDown(TPoint(600, 400)));
        // Closes the dialog so that the next case opens a fresh screen.
        EXPECT_EQ(script->DoLuaString("PopModal('story')"), 0);
    }
}

TEST_F(StoryScreenTest, AClickLoadsTheComicsGroupsThenStartsIt)
{
    Seen(3);
    TStoryScreen* story = Open(Entry("a", 100, 100, 0) + Entry("b", 300, 100, 0) + Entry("c", 500, 100, 0));
    ASSERT_NE(story, nullptr);
    Tick();
    // A click is taken only over the hovered picture, and nothing has been hovered yet.
    EXPECT_FALSE(story->OnMouseDown(TPoint(300, 100))) << "nothing hovered yet";
    ASSERT_TRUE(story->OnMouseMove(TPoint(300, 100)));
    EXPECT_EQ(story->GetSelected(), 1);
    ASSERT_TRUE(story->OnMouseDown(TPoint(300, 100)));
    // Once a start is under way, every further click is swallowed.
    EXPECT_TRUE(story->OnMouseDown(TPoint(300, 100))) << "taken while it starts";
    // The start command has not run yet; it waits for the groups to load.
    EXPECT_EQ(Global("started"), "0");
    // The groups are asked for on the next tick (they are in already, so
    // the completion comes at once): those the request leaves out go.
    TRes* res = TRes::GetInstance();
    // comics_1 is loaded now so the test can see that the request unloads it.
    for (const char* g : {"comics", "comics_1", "comics_2", "comics_2_audio"}) res->LoadGroupNow(g);
    Tick();
    // A zero-length tick delivers the load's completion without letting time pass.
    Tick(0);
    EXPECT_FALSE(res->IsGroupLoaded("comics_1"));
    for (const char* g : {"helper", "main_menu", "map", "core_audio", "window_audio", "comics",
                          "comics_2", "comics_2_audio"})
        EXPECT_TRUE(res->IsGroupLoaded(g)) << g;
    // b, the second entry, was clicked, and the profile holds 2.
    EXPECT_EQ(player->GetComicsNumber(), 2);
    EXPECT_EQ(player->GetReturnScript(), TString("scripts/core/screen/story.lua"));
    EXPECT_EQ(Global("started"), "1");
    Tick();
    EXPECT_EQ(Global("started"), "1") << "once";
}

TEST_F(StoryScreenTest, EscapePressesOkAndTheScriptFunctionDoesNothing)
{
    Seen(1);
    TStoryScreen* story = Open(Entry("a", 100, 100, 0));
    ASSERT_NE(story, nullptr);
    // Escape is not reported as taken, yet it presses ok_button; that command runs on the next
    // tick.
    EXPECT_FALSE(story->OnKeyDown(kKeyEscape, 0));
    EXPECT_FALSE(story->OnKeyDown(kKeyEnter, 0));
    // Neither code starts a comic or changes anything the test checks.
    EXPECT_EQ(script->DoLuaString("StoryButtonDepress(1) StoryButtonDepress(0)"), 0);
    Tick();
    EXPECT_EQ(Global("ok"), "1");
    EXPECT_EQ(Global("started"), "0");
    EXPECT_EQ(story->GetComicsShown(), 1);
}

}  // namespace
