// The particle kind of the sprite layer on a stepped clock: start, the
// first update, long pauses, stops and going quiet; its slot operations;
// and one particle drawn on a headless display, read back.
#include "game/app/MyParticle.h"

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "game/app/support/ParticleFixtures.h"
#include "graphics/support/ImageDisplay.h"
#include "graphics/support/RecordingScene.h"

namespace
{

using particlefx::Params;

class MyParticleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene_.Ready());
        SetParticleRandomSeed(0);
        // Starting at 5000 rather than 0 means every time below is an absolute clock reading, and
        // a Start with no explicit time takes 5000 as its start.
        clock_.SetTime(5000);
    }
    // The parameters are written under the name "test", which is why the particle is built from
    // "fx/test.psi"; hooking it to the fixture's clock lets At decide what each Update sees.
    std::unique_ptr<TMyParticle> Make(const SParticleParams& params)
    {
        particlefx::Put(assets_, "test", params);
        auto p = std::make_unique<TMyParticle>("fx/test.psi", "fx/dot");
        p->SetClock(&clock_);
        return p;
    }
    // Update's result, as the cases below show, is the milliseconds since the last Start (0, 20,
    // 60000, 4000), or 0 once the particle is inactive.
    int32_t At(TMyParticle& p, int32_t ms)
    {
        clock_.SetTime(ms);
        return p.Update();
    }

    RecordingScene scene_;
    ImageAssets assets_;
    TClock clock_;
};

TEST_F(MyParticleTest, ConstructionAndSlotOperations)
{
    auto p = Make(Params());
    EXPECT_EQ(p->GetKind(), TMySpritePattern::kParticle);
    EXPECT_FALSE(p->IsActive());
    EXPECT_EQ(p->GetEmitter().GetEmitterTime(), TMyParticleEmitter::kStopped);
    EXPECT_EQ(p->Update(), 0) << "inactive";
    // Both sizes start at 1 so the checks prove that GetSize wrote the zeros.
    int32_t w = 1, h = 1;
    p->GetSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(p->HitTest(0, 0, 10, TDrawParams()));
    EXPECT_EQ(p->GetDrawParams().flags & (TDrawParams::kUseOrigin | TDrawParams::kSourceRect), 0u);
    p->SetColor(TFloatVector4(1, 0, 0, 1));
    EXPECT_EQ(p->GetDrawParams().color.y, 0.0f) << "its own record takes the settings";
    p->Load("anything", true);  // does nothing

    // Moved through the layer's base class, the emitter moves too.
    TMySpritePattern& base = *p;
    // Going through the base-class reference checks that a position set at the layer level reaches
    // the emitter as well as the sprite.
    base.SetPosition(30.0f, 40.0f);
    EXPECT_EQ(p->GetEmitter().GetPosition().x, 30.0f);
    EXPECT_EQ(p->GetEmitter().GetPosition().y, 40.0f);
    EXPECT_EQ(p->GetPosition().x, 30.0f);
}

// Each row: clock times of successive updates after a start at 5000, and
// the emitter time after each (duration 10 s, so time counts the steps).
TEST_F(MyParticleTest, UpdatesStepTheEmitterOnTheClock)
{
    // The three vectors run in parallel: entry i of each belongs to the i-th update.
    struct Case
    {
        const char* what;
        std::vector<int32_t> times;
        std::vector<float> emitterTimes;
        std::vector<int32_t> returned;
    };
    const Case cases[] = {
        {"the first update sees 400 ms", {5000}, {0.05f}, {0}},
        {"no time, no step", {5000, 5000}, {0.05f, 0.05f}, {0, 0}},
        // 0.4 s less eight float intervals leaves just under one interval.
        {"frames of 20 ms",
         {5000, 5020, 5040, 5060, 5080},
         {0.05f, 0.1f, 0.1f, 0.15f, 0.15f},
         {0, 20, 40, 60, 80}},
        {"a long pause runs one step", {5000, 65000}, {0.05f, 0.1f}, {0, 60000}},
        {"late first update: still one step", {9000}, {0.05f}, {4000}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SParticleParams k = Params();
        k.duration = 10.0f;
        auto p = Make(k);
        // Each row moves the clock, so it is put back to 5000 before Start takes it as the start
        // time.
        clock_.SetTime(5000);
        p->Start();
        EXPECT_TRUE(p->IsActive());
        EXPECT_EQ(p->GetEmitter().GetEmitterTime(), 0.0f);
        for (size_t i = 0; i < c.times.size(); ++i)
        {
            SCOPED_TRACE(c.times[i]);
            // With a 10 s duration the emitter time is just the count of 0.05 s steps run; a 60000
            // ms pause still adds only one step, because surplus whole steps are dropped.
            EXPECT_EQ(At(*p, c.times[i]), c.returned[i]);
            EXPECT_FLOAT_EQ(p->GetEmitter().GetEmitterTime(), c.emitterTimes[i]);
        }
    }
}

TEST_F(MyParticleTest, EndlessUntilStoppedThenTheParticlesLiveOut)
{
    SParticleParams k = Params();
    // A life of 0.2 s spans four 0.05 s steps, and each At below moves the clock by exactly one
    // step.
    k.lifeMin = k.lifeMax = 0.2f;
    auto p = Make(k);
    p->Start();
    EXPECT_EQ(p->GetEmitter().GetEmitterTime(), TMyParticleEmitter::kEndless);
    int32_t t = 5000;
    // There are 61 updates from 5000 to 8000, far more than one life, so the live count has
    // reached its steady four.
    for (; t <= 8000; t += 50) At(*p, t);
    EXPECT_EQ(p->GetEmitter().GetEmitterTime(), TMyParticleEmitter::kEndless);
    EXPECT_EQ(p->GetEmitter().GetLiveCount(), 4) << "one born a step, each living 4 steps";

    // Stop(false) ends births but lets the four particles already alive run out their lives.
    p->Stop(false);
    EXPECT_TRUE(p->IsActive());
    EXPECT_FALSE(p->IsFinished());
    int steps = 0;
    // The loop counts updates until the last particle dies; the youngest needs four.
    for (; !p->IsFinished(); t += 50, ++steps) At(*p, t);
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(p->IsActive()) << "more than 999 ms since the start and nothing alive";
    EXPECT_EQ(At(*p, t + 50), 0);
}

TEST_F(MyParticleTest, StopAtOnceRemovesEverything)
{
    auto p = Make(Params());
    p->Start();
    At(*p, 5000);
    At(*p, 5050);
    ASSERT_EQ(p->GetEmitter().GetLiveCount(), 2);
    // Stop(true) clears the live particles at once, so the particle is finished and inactive with
    // no further update.
    p->Stop(true);
    EXPECT_TRUE(p->IsFinished());
    EXPECT_FALSE(p->IsActive());
    EXPECT_EQ(At(*p, 5100), 0);
    EXPECT_EQ(p->GetEmitter().GetLiveCount(), 0);
}

TEST_F(MyParticleTest, GoesQuietOnlyAfter999Ms)
{
    SParticleParams k = Params();
    // With a rate of 0 nothing is ever born, so only the time since the start can end activity.
    k.emissionRate = 0;
    auto p = Make(k);
    p->Start();
    // The first update at 999 ms still leaves the particle active; the one at 1000 ms ends it, and
    // the next returns 0.
    EXPECT_EQ(At(*p, 5999), 999);
    EXPECT_TRUE(p->IsActive());
    EXPECT_EQ(At(*p, 6000), 1000);
    EXPECT_FALSE(p->IsActive());
    EXPECT_EQ(At(*p, 7000), 0);
    // A start wakes it again.
    p->Start();
    EXPECT_TRUE(p->IsActive());
}

TEST_F(MyParticleTest, DrawIgnoresTheVisibleFlag)
{
    auto p = Make(Params());
    p->Start();
    At(*p, 5000);
    // One particle is alive after the first update, and its one draw is recorded even though
    // visible is false.
    p->visible = false;
    scene_.Frame([&] { p->Draw(); });
    EXPECT_EQ(scene_.device.draws.size(), 1u);
}

// One red particle of size 2 over the 4-pixel white picture, on the real
// device, read back.
TEST(MyParticlePixels, OneParticleInItsPlaceSizeAndColour)
{
    ImageDisplay display;
    ASSERT_TRUE(display.Ready());
    ImageAssets assets;
    SetParticleRandomSeed(0);
    SParticleParams k = Params();
    k.sizeStart = k.sizeEnd = 2.0f;
    // Zeroing green and blue at both ends leaves pure red for the whole life.
    for (float* c : {&k.colourStart[1], &k.colourStart[2], &k.colourEnd[1], &k.colourEnd[2]})
        *c = 0.0f;
    const float at[2] = {60.0f, 50.0f};
    particlefx::Put(assets, "red", k, false, at);
    TMyParticle particle("fx/red.psi", "fx/dot");
    TClock clock;
    particle.SetClock(&clock);
    particle.Start();
    particle.Update();
    ASSERT_EQ(particle.GetEmitter().GetLiveCount(), 1);
    const SParticle& q = particle.GetEmitter().GetParticle(0);
    // The centre is floored to a pixel so that the offsets sampled below are whole pixels.
    const int cx = int(std::floor(q.x)), cy = int(std::floor(q.y));

    display.Clear();
    // Drawing goes inside BeginDraw and Begin2d and is closed in reverse order before the pixels
    // are read.
    ASSERT_TRUE(display.dc->BeginDraw(false));
    ASSERT_TRUE(display.dc->Begin2d());
    particle.Draw();
    display.dc->End2d();
    display.dc->EndDraw(false);

    // An 8 x 8 red square centred on the particle; black around it.
    EXPECT_TRUE(RgbNear(display.Pixel(cx, cy), 0xFF0000));
    // From the floored centre, offsets of -3 and +2 fall inside the square's half-width of 4,
    // while ±6 lies beyond it.
    EXPECT_TRUE(RgbNear(display.Pixel(cx - 3, cy - 3), 0xFF0000));
    EXPECT_TRUE(RgbNear(display.Pixel(cx + 2, cy + 2), 0xFF0000));
    EXPECT_TRUE(RgbNear(display.Pixel(cx - 6, cy), 0x000000));
    EXPECT_TRUE(RgbNear(display.Pixel(cx + 6, cy), 0x000000));
    EXPECT_TRUE(RgbNear(display.Pixel(cx, cy - 6), 0x000000));
    EXPECT_TRUE(RgbNear(display.Pixel(cx, cy + 6), 0x000000));
}

}  // namespace
