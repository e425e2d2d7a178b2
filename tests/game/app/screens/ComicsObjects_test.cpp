// The comics scene objects: the tree read from an object table (kinds,
// start values, children, tables that hold themselves), the placement of a
// child under its parent, and the timed actions stepped on a scene time.
#include "game/app/screens/ComicsObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/AssetManager.h"
#include "core/Clock.h"
#include "core/Task.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MyParticle.h"
#include "game/app/Res.h"
#include "game/app/Singleton.h"
#include "graphics/AnimationHost.h"
#include "graphics/support/AnimationFixtures.h"
#include "graphics/support/ImageAssets.h"
#include "script/LuaTable.h"
#include "script/Script.h"

namespace
{

// start_rotate and the first pair of a rotate action are written in degrees and read back in
// radians, so 180 is expected as 2 * kHalfPi and 90 as kHalfPi.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

// Two frames 10x8; DoAnim waits, then runs through them.
const char kWalkXml[] =
    "<sequence name=\"walk\"><img name=\"sheet.png\"/><framelist>"
    "<frame x=\"0\" w=\"10\" h=\"8\"/><frame x=\"10\" w=\"10\" h=\"8\"/>"
    "</framelist><script luascript=\"function DoAnim() while true do delay(10); frames{1, 2} "
    "end end\"/></sequence>";

// Gives the animation code a task list owned by the test, which TearDown empties, and a Random
// that always returns 0.
class TestAnimationHost final : public TAnimationHost
{
public:
    TTaskList& GetTaskList() override { return tasks; }
    uint32_t Random() override { return 0; }
    TTaskList tasks;
};

// A record of the calls the actions make.
class SRecorder : public SComicsObject
{
public:
    // Each call is stored as a string; Stop and Pause write their flag as 1 or 0 so the expected
    // lists can spell it out.
    void Play() override { calls.push_back("play"); }
    void Stop(bool atOnce) override { calls.push_back(atOnce ? "stop 1" : "stop 0"); }
    void Pause(bool pause) override { calls.push_back(pause ? "pause 1" : "pause 0"); }
    std::vector<std::string> calls;
};

class ComicsObjectsTest : public ::testing::Test
{
protected:
    // The asset manager and loaders come first, then the files walk needs (sheet, sequence,
    // resources.lua) are put in place before the "anims" group is loaded. The last NewLog throws
    // away what setup logged, so a later NewLog holds only what a build logged.
    void SetUp() override
    {
        SetGlobalAssetManager(&manager_);
        RegisterTextureAssetLoader();
        RegisterAnimatedTextureAssetLoader();
        SetAnimationHost(&host_);
        // A 20x8 strip of two 10x8 frames of one colour each, matching the two frames kWalkXml
        // lists.
        assets_.Put("sheet.png", imagefx::PngFromArgb(
                                     20, 8, animfx::Strip(10, 8, {0xFFFF0000u, 0xFF00FF00u})));
        assets_.Put("walk.xml", kWalkXml);
        assets_.Put("resources.lua", "anims = { 'walk' }\n");
        TRes::GetInstance()->LoadGroupNow("anims");
        clock_.Start();
        assets_.NewLog();
    }
    void TearDown() override
    {
        // The built objects, and the pictures they hold, are dropped before the singletons, the
        // host's tasks and the loaders go.
        objects.clear();
        DestroySingletons();
        host_.tasks.DeleteAll();
        SetAnimationHost(nullptr);
        ClearAssetLoaders();
        SetGlobalAssetManager(nullptr);
    }
    // Builds the global "o" that text defines as a scene's root.
    int Build(const std::string& text)
    {
        objects.clear();
        EXPECT_EQ(script_.DoLuaString(text.c_str()), 0) << text;
        // Nothing is built and -1 is returned when the text defines no table "o".
        std::unique_ptr<TLuaTable> table = script_.GetGlobalTable("o");
        if (!table) return -1;
        // The root is named "main" and its pictures use the test clock. Objects are appended to
        // the vector, and the count that comes back is compared with the number of objects
        // expected.
        return BuildComicsObject(*table, nullptr, "main", &clock_, objects);
    }
    SComicsObject* Named(const char* name)
    {
        // A linear search that returns the first object of that name, or nullptr when none has it.
        for (auto& o : objects)
            if (o->name == TString(name)) return o.get();
        return nullptr;
    }
    // Objects are stepped in vector order, which puts each parent before its children.
    void StepAll(int32_t t)
    {
        for (auto& o : objects) o->Step(t);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const auto& o : objects) out.push_back(o->name.CStr());
        return out;
    }

    TScript script_;
    ImageAssets assets_;
    TAssetManager manager_;
    TestAnimationHost host_;
    TClock clock_;
    std::vector<std::unique_ptr<SComicsObject>> objects;
};

TEST_F(ComicsObjectsTest, ATableBuildsItsKindsStartValuesAndChildrenParentsFirst)
{
    // Only the keys named object_… are built as children; "other" is a table with a kind, yet it
    // is not built. The rotate action's second pair, 7 to 9, is not converted from degrees.
    ASSERT_EQ(Build(R"(
o = { name = "pics:none", offset_place = { 3, 4 }, start_place = { 100, 50 },
      start_scale = { 2, 0.5 }, start_flip = { 1.9, -1.2 }, start_rotate = 180,
      start_alpha = 0.25, start_z = 7.8, is_local_scale = 1,
      action = { { "move", 1, 2, 5, 10, 100, 600 }, { "rotate", 0, 7, 90, 9, 0, 0 } },
      object_anim = { type_object = "anim", name = "anims:walk",
                      object_spark = { type_object = "particle", name_psi = "none.psi" } },
      other = { type_object = "anim" } }
)"),
              3);
    // Depth first, with each parent listed before its children.
    EXPECT_EQ(Names(), (std::vector<std::string>{"main", "object_anim", "object_spark"}));
    const SComicsObject* root = Named("main");
    ASSERT_NE(root, nullptr);
    // A table with no type_object becomes an image.
    EXPECT_NE(dynamic_cast<const SComicsImage*>(root), nullptr);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_FLOAT_EQ(root->offsetX, 3);
    EXPECT_FLOAT_EQ(root->offsetY, 4);
    EXPECT_FLOAT_EQ(root->x, 100);
    EXPECT_FLOAT_EQ(root->scaleY, 0.5f);
    // Flips and depth are truncated toward zero: 1.9 becomes 1, -1.2 becomes -1 and 7.8 becomes 7.
    EXPECT_EQ(root->flipH, 1);
    EXPECT_EQ(root->flipV, -1);
    EXPECT_FLOAT_EQ(root->rotation, 2 * kHalfPi);
    EXPECT_FLOAT_EQ(root->alpha, 0.25f);
    EXPECT_EQ(root->z, 7);
    EXPECT_TRUE(root->localScale);
    ASSERT_EQ(root->actions.size(), 2u);
    const SComicsAction& move = root->actions[0];
    EXPECT_EQ(move.command, TString("move"));
    // Deltas are end minus start: 5-1=4 and 10-2=8. The duration is 600-100=500.
    EXPECT_FLOAT_EQ(move.delta1, 4);
    EXPECT_FLOAT_EQ(move.delta2, 8);
    EXPECT_EQ(move.duration, 500);
    // Only the first pair of a rotation is in degrees.
    const SComicsAction& rotate = root->actions[1];
    EXPECT_FLOAT_EQ(rotate.to1, kHalfPi);
    EXPECT_FLOAT_EQ(rotate.delta2, 2);
    // The offset is the still picture's origin.
    EXPECT_TRUE(const_cast<SComicsObject*>(root)->GetPicture()->IsOriginEnabled());
    EXPECT_EQ(const_cast<SComicsObject*>(root)->GetPicture()->GetOrigin(), TPoint(3, 4));

    SComicsObject* anim = Named("object_anim");
    ASSERT_NE(dynamic_cast<SComicsAnim*>(anim), nullptr);
    EXPECT_EQ(anim->parent, root);
    // Defaults: nothing seen until a scale is given.
    EXPECT_FLOAT_EQ(anim->scaleX, 0);
    EXPECT_FLOAT_EQ(anim->alpha, 1);
    EXPECT_EQ(anim->z, 1);
    EXPECT_FALSE(anim->localScale);
    EXPECT_TRUE(anim->actions.empty());
    // An animation's sprite runs on the scene clock passed to Build.
    EXPECT_EQ(static_cast<TMyAnimSprite*>(anim->GetPicture())->GetClock(), &clock_);
    SComicsObject* spark = Named("object_spark");
    ASSERT_NE(dynamic_cast<SComicsParticle*>(spark), nullptr);
    // The particle is a grandchild: its parent is the animation, not the root.
    EXPECT_EQ(spark->parent, anim);
}

TEST_F(ComicsObjectsTest, BadTablesAreSkippedAndLogged)
{
    struct Case
    {
        const char* what;
        const char* text;
        std::vector<std::string> names;
        const char* logged;
    } cases[] = {
        {"an unknown kind skips the table with its children",
         "o = { object_a = { type_object = 'movie', object_b = {} }, object_c = {} }",
         {"main", "object_c"},
         "unknown type \"movie\""},
        {"a child that is no table", "o = { object_a = 5 }", {"main"}, "\"object_a\" of \"main\""},
        {"an action that is no table", "o = { action = { 'move', { 'z', 3 } } }", {"main"},
         "action 1 of \"main\""},
        {"a table that holds itself", "o = {} o.object_again = o", {"main"}, "holds itself"},
        {"a table that its grandchild holds",
         "o = { object_a = { object_b = {} } } o.object_a.object_b.object_back = o.object_a",
         {"main", "object_a", "object_b"},
         "\"object_back\" holds itself"},
        {"the same table twice side by side is no loop",
         "local t = { start_z = 4 } o = { object_a = t, object_b = t }",
         {"main", "object_a", "object_b"},
         nullptr},
    };
    for (const Case& c : cases)
    {
        Build(c.text);
        std::vector<std::string> names = Names();
        // Siblings come in the table's own order.
        std::sort(names.begin() + (names.empty() ? 0 : 1), names.end());
        EXPECT_EQ(names, c.names) << c.what;
        // NewLog returns what was logged since its last call, here the one build's messages.
        const std::string log = assets_.NewLog();
        if (c.logged == nullptr)
        {
            // With no loop there must be no ERROR line at all, not just no loop message.
            EXPECT_EQ(log.find("ERROR"), std::string::npos) << c.what << ": " << log;
        }
        else
        {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
        }
    }
    // The one action that is a table is kept.
    Build("o = { action = { 'move', { 'z', 3 } } }");
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(objects[0]->actions.size(), 1u);
    EXPECT_EQ(objects[0]->actions[0].command, TString("z"));
}

// A child's expected final values after one step.
struct Placed
{
    float x, y, scaleX, scaleY, rotation, alpha;
    int flipH, flipV, z;
};

TEST_F(ComicsObjectsTest, AChildIsPlacedThroughItsParent)
{
    struct Case
    {
        const char* what;
        const char* text;  // a root and its child "object_c"
        Placed child;
    } cases[] = {
        {"no scale given: 0 under a parent of scale 1",
         "o = { start_scale = { 1, 1 }, object_c = {} }",
         {0, 0, 0, 0, 0, 1, 0, 0, 1}},
        {"alpha added: 1 under 0.5",
         "o = { start_scale = { 1, 1 }, start_alpha = 0.5, object_c = { start_scale = { 1, 1 } } }",
         {0, 0, 1, 1, 0, 0.5f, 0, 0, 1}},
        {"alpha added: 0.5 under 0.5",
         "o = { start_scale = { 1, 1 }, start_alpha = 0.5, "
         "object_c = { start_scale = { 1, 1 }, start_alpha = 0.5 } }",
         {0, 0, 1, 1, 0, 0, 0, 0, 1}},
        {"flips modulo 2, the sign of the sum kept",
         "o = { start_scale = { 1, 1 }, start_flip = { 1, -1 }, "
         "object_c = { start_scale = { 1, 1 }, start_flip = { 1, 0 } } }",
         {0, 0, 1, 1, 0, 1, 0, -1, 1}},
        {"own z, whatever the parent's",
         "o = { start_scale = { 1, 1 }, start_z = 9, object_c = { start_scale = { 1, 1 }, "
         "start_z = 2 } }",
         {0, 0, 1, 1, 0, 1, 0, 0, 2}},
        {"10 right of a parent turned 90 degrees ends 10 below it",
         "o = { start_place = { 100, 100 }, start_scale = { 1, 1 }, start_rotate = 90, "
         "object_c = { start_place = { 10, 0 }, start_scale = { 1, 1 } } }",
         {100, 110, 1, 1, kHalfPi, 1, 0, 0, 1}},
        {"the parent's offset taken off the child's place",
         "o = { start_place = { 100, 100 }, offset_place = { 20, 30 }, start_scale = { 1, 1 }, "
         "object_c = { start_place = { 10, 0 }, start_scale = { 1, 1 } } }",
         {90, 70, 1, 1, 0, 1, 0, 0, 1}},
        {"scale added and the place scaled from the parent's",
         "o = { start_place = { 100, 100 }, start_scale = { 2, 3 }, "
         "object_c = { start_place = { 10, 10 }, start_scale = { 1.5, 1 } } }",
         {120, 130, 2.5f, 3, 0, 1, 0, 0, 1}},
        {"a local scale is the child's own",
         "o = { start_place = { 100, 100 }, start_scale = { 2, 3 }, "
         "object_c = { start_place = { 10, 10 }, start_scale = { 0.5, 0.5 }, is_local_scale = 1 } }",
         {120, 130, 0.5f, 0.5f, 0, 1, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        // 2 means the root plus object_c, and with parents first the child sits at index 1.
        ASSERT_EQ(Build(c.text), 2) << c.what;
        // Final values are read only after a step has worked them out.
        StepAll(0);
        const SComicsObject& o = *objects[1];
        const Placed& e = c.child;
        EXPECT_NEAR(o.finalX, e.x, 1e-4) << c.what;
        EXPECT_NEAR(o.finalY, e.y, 1e-4) << c.what;
        EXPECT_FLOAT_EQ(o.finalScaleX, e.scaleX) << c.what;
        EXPECT_FLOAT_EQ(o.finalScaleY, e.scaleY) << c.what;
        EXPECT_FLOAT_EQ(o.finalRotation, e.rotation) << c.what;
        EXPECT_FLOAT_EQ(o.finalAlpha, e.alpha) << c.what;
        EXPECT_EQ(o.finalFlipH, e.flipH) << c.what;
        EXPECT_EQ(o.finalFlipV, e.flipV) << c.what;
        EXPECT_EQ(o.finalZ, e.z) << c.what;
    }
}

// The final values reach the picture; a nested child follows its parent's
// final values of the same step.
TEST_F(ComicsObjectsTest, FinalValuesReachThePicture)
{
    ASSERT_EQ(Build(R"(
o = { start_place = { 0, 0 }, start_scale = { 1, 1 },
      action = { { "move", 0, 0, 100, 0, 0, 1000 } },
      object_a = { type_object = "anim", name = "anims:walk", start_place = { 10, 20 },
                   start_scale = { 2, 2 }, start_flip = { 1, 0 }, start_alpha = 0.75,
                   start_rotate = 90,
                   object_b = { type_object = "particle", start_place = { 1, 1 } } } }
)"),
              3);
    StepAll(0);
    // The move starts at 0 and is applied from the next step on, so at 500 the root stands at x =
    // 50 and the child, 10 to its right, at 60.
    StepAll(500);
    TMySpritePattern* anim = objects[1]->GetPicture();
    EXPECT_FLOAT_EQ(anim->GetPosition().x, 60);
    EXPECT_FLOAT_EQ(anim->GetPosition().y, 20);
    EXPECT_FLOAT_EQ(anim->GetScale().x, 2);
    EXPECT_FLOAT_EQ(anim->GetRotation(), kHalfPi);
    EXPECT_TRUE(anim->GetFlipX());
    EXPECT_FALSE(anim->GetFlipY());
    EXPECT_FLOAT_EQ(anim->GetAlpha(), 0.75f);
    // The transform was rebuilt: its translation is the new position.
    EXPECT_FLOAT_EQ(anim->GetDrawParams().matrix.m2.x, 60);
    // The emitter stands where its object is: 1 right, 1 down of the turned,
    // doubled parent, so 2 left and 2 down.
    TMySpritePattern* spark = objects[2]->GetPicture();
    EXPECT_NEAR(spark->GetPosition().x, 58, 1e-4);
    EXPECT_NEAR(spark->GetPosition().y, 22, 1e-4);
}

// Expected own values (not final ones) after a step at time t.
struct ActionStep
{
    int32_t t;
    float x, y, scaleX, rotation, alpha;
    int flipH, z;
};

TEST_F(ComicsObjectsTest, ActionsRunOnTheSceneTime)
{
    struct Case
    {
        const char* what;
        const char* actions;
        std::vector<ActionStep> steps;
    } cases[] = {
        {"a move is first applied on the step after its start, then stays at its end",
         "{ 'move', 10, 0, 50, 0, 0, 1000 }",
         {{0, 5, 6, 1, 0, 1, 0, 1},
          {500, 30, 6, 1, 0, 1, 0, 1},
          {1000, 50, 6, 1, 0, 1, 0, 1},
          {1200, 50, 6, 1, 0, 1, 0, 1}}},
        {"a zero delta leaves the axis to another move",
         "{ 'move', 10, 0, 50, 0, 0, 1000 }, { 'move', 0, 100, 0, 200, 0, 1000 }",
         {{0, 5, 6, 1, 0, 1, 0, 1}, {250, 20, 125, 1, 0, 1, 0, 1}}},
        {"no length: the end value at once",
         "{ 'move', 0, 0, 40, 40, 300, 300 }, { 'alpha', 1, 0, 0, 0, 300, 300 }",
         {{0, 5, 6, 1, 0, 1, 0, 1},
          {300, 5, 6, 1, 0, 1, 0, 1},
          {310, 40, 40, 1, 0, 0, 0, 1},
          {900, 40, 40, 1, 0, 0, 0, 1}}},
        {"an end before the start: the end value, once",
         "{ 'scale', 1, 1, 3, 3, 300, 100 }",
         {{300, 5, 6, 1, 0, 1, 0, 1}, {310, 5, 6, 3, 0, 1, 0, 1}}},
        {"a late last step goes a little past the end value and stays there",
         "{ 'scale', 1, 1, 2, 2, 0, 1000 }",
         {{0, 5, 6, 1, 0, 1, 0, 1},
          {990, 5, 6, 1.99f, 0, 1, 0, 1},
          {1010, 5, 6, 2.01f, 0, 1, 0, 1},
          {2000, 5, 6, 2.01f, 0, 1, 0, 1}}},
        {"a rotation reaches 90 degrees as radians",
         "{ 'rotate', 0, 0, 90, 0, 0, 1000 }",
         {{0, 5, 6, 1, 0, 1, 0, 1}, {1000, 5, 6, 1, kHalfPi, 1, 0, 1}}},
        {"flip and depth take their first values, truncated",
         "{ 'flip', 1.7, 0, 0, 0, 100, 100 }, { 'z', -3.5, 0, 0, 0, 100, 200 }",
         {{100, 5, 6, 1, 0, 1, 0, 1}, {150, 5, 6, 1, 0, 1, 1, -3}}},
        {"an unknown command changes nothing",
         "{ 'jump', 100, 100, 200, 200, 0, 100 }",
         {{0, 5, 6, 1, 0, 1, 0, 1}, {50, 5, 6, 1, 0, 1, 0, 1}}},
    };
    for (const Case& c : cases)
    {
        // The root starts at (5, 6) with scale 1, the values every row shows until an action
        // changes them.
        ASSERT_EQ(Build(std::string("o = { start_place = { 5, 6 }, start_scale = { 1, 1 }, "
                                    "action = { ") +
                        c.actions + " } }"),
                  1)
            << c.what;
        SComicsObject& o = *objects[0];
        for (const ActionStep& s : c.steps)
        {
            // Steps in a row go to one object at rising times, so each depends on the ones before
            // it.
            o.Step(s.t);
            const std::string at = std::string(c.what) + " at " + std::to_string(s.t);
            EXPECT_NEAR(o.x, s.x, 1e-3) << at;
            EXPECT_NEAR(o.y, s.y, 1e-3) << at;
            EXPECT_NEAR(o.scaleX, s.scaleX, 1e-3) << at;
            EXPECT_NEAR(o.rotation, s.rotation, 1e-5) << at;
            EXPECT_NEAR(o.alpha, s.alpha, 1e-5) << at;
            EXPECT_EQ(o.flipH, s.flipH) << at;
            EXPECT_EQ(o.z, s.z) << at;
        }
    }
}

TEST_F(ComicsObjectsTest, PlayStopAndPauseReachTheKindOnTheirStep)
{
    SRecorder o;
    // Only the fields that play, stop and pause read are set: from1 carries the flag, with 1
    // meaning at once for stop and pause on for pause.
    auto action = [](const char* command, float from1, int32_t start, int32_t end)
    {
        SComicsAction a;
        a.command = command;
        a.from1 = from1;
        a.start = start;
        a.end = end;
        a.duration = end - start;
        return a;
    };
    // The last play is 20 long, so it runs at 610 and at 620 but not at 600 or 630.
    o.actions = {action("play", 0, 100, 100), action("pause", 1, 200, 200),
                 action("pause", 0, 300, 300), action("stop", 1, 400, 400),
                 action("stop", 0, 500, 500), action("play", 0, 600, 620)};
    std::vector<std::vector<std::string>> seen;
    for (int32_t t : {100, 110, 200, 210, 300, 310, 400, 410, 500, 510, 600, 610, 620, 630})
    {
        o.calls.clear();
        o.Step(t);
        seen.push_back(o.calls);
    }
    using V = std::vector<std::string>;
    // Each runs on the step after it starts; one with a length runs on
    // every step until its end.
    EXPECT_EQ(seen, (std::vector<V>{{}, {"play"}, {}, {"pause 1"}, {}, {"pause 0"}, {}, {"stop 1"},
                                    {}, {"stop 0"}, {}, {"play"}, {"play"}, {}}));
}

TEST_F(ComicsObjectsTest, AnAnimationPlaysAndStopsBackToItsStart)
{
    // The animation gets play at 100 and an immediate stop at 500.
    ASSERT_EQ(Build(R"(
o = { type_object = "anim", name = "anims:walk", start_scale = { 1, 1 },
      action = { { "play", 0, 0, 0, 0, 100, 100 }, { "stop", 1, 0, 0, 0, 500, 500 } } }
)"),
              1);
    auto* anim = static_cast<TMyAnimSprite*>(objects[0]->GetPicture());
    objects[0]->Step(0);
    objects[0]->Step(100);
    // At 100 play has only started; it runs on the next step.
    EXPECT_FALSE(anim->playing) << "an animation waits for its play";
    objects[0]->Step(110);
    EXPECT_TRUE(anim->playing);
    EXPECT_TRUE(anim->GetSprite()->IsPlaying(0));
    objects[0]->Step(500);
    objects[0]->Step(510);
    // After the stop both the picture and its sprite report not playing.
    EXPECT_FALSE(anim->playing);
    EXPECT_FALSE(anim->GetSprite()->IsPlaying(0));
}

TEST_F(ComicsObjectsTest, AParticleStartsAndStopsWithItsActions)
{
    // A play that starts at 0 with no length, then a stop at 100.
    ASSERT_EQ(Build(R"(
o = { type_object = "particle", name_psi = "none.psi",
      action = { { "play", 0, 0, 0, 0, 0, 0 }, { "stop", 1, 0, 0, 0, 100, 100 } } }
)"),
              1);
    auto* particle = static_cast<TMyParticle*>(objects[0]->GetPicture());
    objects[0]->Step(0);
    // The play starting at 0 has not run yet on the step at 0; the particle becomes active at 10
    // and stops at 110.
    EXPECT_FALSE(particle->IsActive());
    objects[0]->Step(10);
    EXPECT_TRUE(particle->IsActive());
    objects[0]->Step(100);
    objects[0]->Step(110);
    EXPECT_FALSE(particle->IsActive());
}

}  // namespace
