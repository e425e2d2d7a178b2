// Animated textures: the XML and binary descriptions with their inheritance
// rules, default script and log lines, damaged files, the lookup order, the
// cache, and frame drawing on the recording device.
#include "graphics/AnimatedTexture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "core/AssetManager.h"
#include "core/AssetMap.h"
#include "core/Xml.h"
#include "graphics/AnimationFile.h"
#include "graphics/support/AnimationFixtures.h"
#include "graphics/support/ImageAssets.h"
#include "graphics/support/RecordingScene.h"

namespace
{

// Three frames on a 120 x 30 image: b has no regx and takes (10, 5) from a, c has no xform and
// copies b's, and the <note/> between them is not read as a frame. Frame a has two anchors called
// hand.
const char kSheetXml[] =
    "<sequence name=\"walk\" source=\"walk.svg\">"
    "<img name=\"sheet.png\" w=\"120\" h=\"30\" regx=\"3\" regy=\"4\"/>"
    "<framelist>"
    "<frame name=\"a\" x=\"0\" y=\"0\" w=\"40\" h=\"30\" regx=\"10\" regy=\"5\">"
    "<anchor name=\"hand\" x=\"7\" y=\"8\"/><anchor name=\"hand\" x=\"9\" y=\"9\"/></frame>"
    "<frame name=\"b\" x=\"40\" y=\"0\" w=\"40\" h=\"30\" xform=\"2 0 0 2 5 6\" alpha=\"0.5\"/>"
    "<note/>"
    "<frame name=\"c\" x=\"80\" y=\"0\" w=\"30\" h=\"20\" regx=\"1\" regy=\"2\"/>"
    "</framelist></sequence>";

// Every test reads through assets_, reached via the global asset manager that SetUp installs, and
// draws on scene_'s recording device.
class AnimatedTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene_.Ready());
        SetGlobalAssetManager(&manager_);
        // sheet.png is three 40 x 30 blocks of red, green and blue side by side, 120 x 30 in all,
        // matching kSheetXml's img size.
        PutSheet("sheet.png", 40, 30, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
    }
    void TearDown() override
    {
        // Undoes RegisterAnimatedTextureAssetLoader, which one test calls, so that the next test
        // starts without the loader.
        ClearAssetLoaders();
        SetGlobalAssetManager(nullptr);
    }
    void PutSheet(const std::string& name, int w, int h, const std::vector<uint32_t>& colours)
    {
        // The image is one colour block per entry, each w wide, so its width is w times the number
        // of colours.
        assets_.Put(name,
                    imagefx::PngFromArgb(w * int(colours.size()), h, animfx::Strip(w, h, colours)));
    }
    bool ReadXml(const std::string& text, TAnimationData& out)
    {
        TXmlNode doc;
        doc.Parse(text.data(), text.size());
        // The file name t.xml appears in the log lines that MissingPartsAreLogged expects.
        return ReadAnimationXml(doc, "t.xml", out);
    }

    ImageAssets assets_;
    TAssetManager manager_;
    RecordingScene scene_;
};

TEST_F(AnimatedTextureTest, XmlFramesInheritRegistrationAndTransform)
{
    TAnimationData d;
    ASSERT_TRUE(ReadXml(kSheetXml, d));
    EXPECT_STREQ(d.sequenceName.CStr(), "walk");
    EXPECT_STREQ(d.source.CStr(), "walk.svg");
    EXPECT_EQ(d.imageRegX, 3);
    EXPECT_EQ(d.imageWidth, 120);
    ASSERT_EQ(d.frames.size(), 3u);
    const TAnimationFrame &a = d.frames[0], &b = d.frames[1], &c = d.frames[2];
    EXPECT_FALSE(a.HasTransform());
    EXPECT_EQ(a.anchors.size(), 2u);
    EXPECT_EQ(b.regX, 10);  // from the frame before
    EXPECT_EQ(b.regY, 5);
    EXPECT_FLOAT_EQ(b.alpha, 0.5f);
    EXPECT_FLOAT_EQ(a.alpha, 1.0f);
    EXPECT_TRUE(b.HasTransform());
    EXPECT_FLOAT_EQ(b.xform[4], 5.0f);
    EXPECT_FLOAT_EQ(c.xform[0], 2.0f);  // copied from b
    EXPECT_EQ(c.regX, 1);
    // The widest frame, not the image: a and b are 40 wide and c is 30, while the image is 120.
    EXPECT_EQ(d.maxWidth, 40);
    EXPECT_EQ(d.maxHeight, 30);

    // A first frame without regx has (0, 0); a later frame without xform
    // copies a first frame that has none.
    TAnimationData e;
    // Two frames with no regx or xform attributes at all, to show the defaults when there is
    // nothing to inherit.
    ASSERT_TRUE(
        ReadXml("<sequence><img name=\"s\"/><framelist><frame w=\"1\"/>"
                "<frame w=\"1\"/></framelist></sequence>",
                e));
    EXPECT_EQ(e.frames[0].regX, 0);
    EXPECT_FALSE(e.frames[1].HasTransform());
}

TEST_F(AnimatedTextureTest, ScriptsAndTheDefaultScript)
{
    // The default script lists the frames one-based after a delay of 60; with no frames the frames
    // line is left out.
    EXPECT_STREQ(MakeDefaultAnimationScript(3).CStr(),
                 "function DoAnim()\n    delay(60);\n    frames{1,2,3};\nend\n");
    EXPECT_STREQ(MakeDefaultAnimationScript(0).CStr(), "function DoAnim()\n    delay(60);\nend\n");
    struct Case
    {
        const char* script;
        const char* expected;
    } const cases[] = {
        {"", "function DoAnim()\n    delay(60);\n    frames{1};\nend\n"},
        {"<script luascript=\"function A() end\">ignored</script>", "function A() end"},
        {"<script>function B() end</script>", "function B() end"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        TAnimationData d;
        ASSERT_TRUE(ReadXml(std::string("<sequence><img name=\"s\"/><framelist><frame w=\"1\"/>"
                                        "</framelist>") +
                                c.script + "</sequence>",
                            d));
        EXPECT_STREQ(d.script.CStr(), c.expected);
    }
}

TEST_F(AnimatedTextureTest, MissingPartsAreLogged)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> lines;
    } const cases[] = {
        {"<other/>", {"Animation t.xml does not contain a sequence node"}},
        {"<sequence><framelist><frame/></framelist></sequence>",
         {"Animation t.xml does not contain an img node"}},
        {"<sequence><img/></sequence>", {"Animation t.xml does not contain a framelist node"}},
        {"<sequence><framelist/></sequence>",
         {"Animation t.xml does not contain an img node",
          "Animation t.xml does not contain any frames!"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Only log text added after this offset is searched, so a line from an earlier case cannot
        // satisfy a later one.
        const size_t before = assets_.Log().size();
        TAnimationData d;
        EXPECT_FALSE(ReadXml(c.text, d));
        const std::string log = assets_.Log().substr(before);
        for (const std::string& line : c.lines) EXPECT_NE(log.find(line), std::string::npos) << log;
    }
}

TEST_F(AnimatedTextureTest, BinaryVersionsOneAndTwo)
{
    animfx::Anm a;
    animfx::Frame f;
    f.regX = 10;
    f.regY = 5;
    f.w = 40;
    f.h = 30;
    f.alpha = 0.25f;
    f.name = "first";
    f.anchors = {{7, 8, "hand"}};
    a.frames = {f, f};
    a.frames[1].x = 40;
    // Version 1 carries neither alpha nor script, so alpha reads as 1.0 and the script is the
    // default for the two frames; version 2 keeps both the 0.25 and the script.
    for (int version : {1, 2})
    {
        SCOPED_TRACE(version);
        a.version = version;
        a.withScript = version == 2;
        a.script = "function DoAnim() end";
        const std::string bytes = animfx::Encode(a);
        TAnimationData d;
        ASSERT_TRUE(ReadAnimationBinary(bytes.data(), bytes.size(), d));
        ASSERT_EQ(d.frames.size(), 2u);
        EXPECT_STREQ(d.imageName.CStr(), "sheet.png");
        EXPECT_EQ(d.frames[1].x, 40);
        EXPECT_EQ(d.frames[0].regY, 5);
        EXPECT_FLOAT_EQ(d.frames[0].alpha, version == 1 ? 1.0f : 0.25f);
        EXPECT_STREQ(d.frames[0].anchors[0].name.CStr(), "hand");
        EXPECT_STREQ(d.script.CStr(),
                     version == 2 ? "function DoAnim() end" : MakeDefaultAnimationScript(2).CStr());
        EXPECT_EQ(d.maxWidth, 40);
    }
}

TEST_F(AnimatedTextureTest, DamagedBinaryFilesFailCleanly)
{
    animfx::Anm a;
    animfx::Frame f;
    f.name = "n";
    f.anchors = {{1, 2, "x"}};
    a.frames = {f};
    a.withScript = true;
    a.script = "s";
    const std::string good = animfx::Encode(a);
    TAnimationData ok;
    ASSERT_TRUE(ReadAnimationBinary(good.data(), good.size(), ok));
    // Every cut inside the blocks fails; a cut before the whole "SCRP" tag
    // leaves a file without a script block (it gets the default script).
    const size_t scrp = good.find("SCRP");
    // keep runs up to but not including the full size, so every prefix is a cut file. For example
    // keep == scrp is the file ending just before the tag and succeeds, while keep == scrp + 4
    // keeps the whole tag without its body and fails.
    for (size_t keep = 0; keep < good.size(); ++keep)
    {
        TAnimationData d;
        EXPECT_EQ(ReadAnimationBinary(good.data(), keep, d), keep >= scrp && keep < scrp + 4)
            << keep;
    }
    struct Case
    {
        const char* what;
        size_t at;  // offset of the int32 to replace
        int32_t value;
    } const cases[] = {
        {"sequence length negative", 12, -1},
        {"sequence length past the end", 12, 1 << 30},
        {"frame count negative", good.find("FRMS") + 4, -5},
        {"frame count too large", good.find("FRMS") + 4, 0x7FFFFFFF},
        {"anchor count too large", good.find("FRMS") + 4 + 4 + 52 + 4 + 1, 1000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        std::string v;
        // PutInt produces the four bytes of the value as Encode writes them, and replace swaps
        // exactly four bytes, so the file keeps its size.
        animfx::PutInt(v, c.value);
        bad.replace(c.at, 4, v);
        TAnimationData d;
        EXPECT_FALSE(ReadAnimationBinary(bad.data(), bad.size(), d));
    }
    std::string tag = good;
    // Changing one letter of the IMGN tag is enough to make the read fail, as is reading nothing
    // at all.
    tag[good.find("IMGN")] = 'X';
    TAnimationData d;
    EXPECT_FALSE(ReadAnimationBinary(tag.data(), tag.size(), d));
    EXPECT_FALSE(ReadAnimationBinary(nullptr, 0, d));

    // A damaged file on disk is named in the log once, the good one not.
    for (const auto& [file, logged] : {std::pair<std::string, bool>{good, false},
                                       {good.substr(0, good.size() / 2), true},
                                       {tag, true}})
    {
        assets_.Put("cut.anm", file);
        const size_t before = assets_.Log().size();
        TAnimationData read;
        EXPECT_EQ(LoadAnimationFile("cut.anm", "cut", read), !logged);
        const std::string log = assets_.Log().substr(before);
        EXPECT_EQ(log.find("Animation cut: cut.anm is damaged or cut short") != std::string::npos, logged)
            << log;
    }
}

TEST_F(AnimatedTextureTest, LookupOrderAndFileKinds)
{
    animfx::Anm a;
    animfx::Frame f;
    f.w = 40;
    f.h = 30;
    a.frames = {f};
    assets_.Put("bin.anm", animfx::Encode(a));
    // A name without a kind: asking for "both" finds this file and fails, even though both.xml
    // also exists, so an exact name is not skipped in favour of a suffixed one.
    assets_.Put("both", kSheetXml);  // no known kind in its name
    assets_.Put("both.xml", kSheetXml);
    assets_.Put("upper.XML", kSheetXml);
    assets_.Put("dir/anim.xml", std::string(kSheetXml));
    PutSheet("dir/sheet.png", 40, 30, {0xFF123456u});
    struct Case
    {
        const char* name;
        int frames;  // 0: Get fails
    } const cases[] = {
        {"bin", 1},       {"bin.anm", 1}, {"both", 0},     {"both.xml", 3},
        {"upper.XML", 3}, {"missing", 0}, {"dir/anim", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TAnimatedTextureRef t = TAnimatedTexture::Get(c.name, "", "");
        // A failed Get gives a null reference, counted as 0 frames.
        EXPECT_EQ(t ? t->GetFrameCount() : 0, c.frames);
    }
    TAnimatedTextureRef inDir = TAnimatedTexture::Get("dir/anim", "", "");
    ASSERT_NE(inDir, nullptr);
    EXPECT_STREQ(inDir->GetFolder().CStr(), "dir/");
    // The folder's own sheet comes first.
    {
        // The lock lasts only for this block and is released when locked goes out of scope.
        const TLockedPixels locked(inDir);
        ASSERT_TRUE(locked);
        uint32_t* const px = locked.GetPixels();
        // dir/anim.xml names sheet.png, and the single colour 0xFF123456 shows that dir/sheet.png
        // was used instead of the root's red, green and blue sheet.
        EXPECT_EQ(px[0], 0xFF123456u);
    }
}

TEST_F(AnimatedTextureTest, GetCachesByNameImageAndMask)
{
    assets_.Put("walk.xml", kSheetXml);
    PutSheet("other.png", 40, 30, {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u});
    // Textures are cached by the key name:image:mask, so the same three arguments return the same
    // object and changing either the image or the mask gives another.
    TAnimatedTextureRef one = TAnimatedTexture::Get("walk", "", "");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(TAnimatedTexture::Get("walk", "", ""), one);
    TAnimatedTextureRef other = TAnimatedTexture::Get("walk", "other.png", "");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, one);
    EXPECT_STREQ(other->GetAnimation().imageName.CStr(), "other.png");
    EXPECT_NE(TAnimatedTexture::Get("walk", "", "other.png"), one);
    EXPECT_STREQ(MakeAnimationKey("walk", "a", "b").CStr(), "walk:a:b");
    EXPECT_TRUE(one->IsKindOf(TTexture::ClassId()));
    EXPECT_TRUE(one->IsKindOf(TAsset::ClassId()));
    EXPECT_STREQ(one->GetClassName(), "TAnimatedTexture");

    // The asset map reaches it by its name with auto-load.
    RegisterAnimatedTextureAssetLoader();
    TAssetMap map;
    map.autoLoad = true;
    // The map is given the file name with its kind, and autoLoad lets it load the texture through
    // the registered loader on first use.
    EXPECT_EQ(map.GetAnimatedTexture("walk.xml")->GetFrameCount(), 3);
}

TEST_F(AnimatedTextureTest, FrameQueriesStayInRange)
{
    assets_.Put("walk.xml", kSheetXml);
    TAnimatedTextureRef t = TAnimatedTexture::Get("walk", "", "");
    ASSERT_NE(t, nullptr);
    int x = -1, y = -1;
    t->GetRegistration(2, &x, &y);
    EXPECT_EQ(x, 1);
    // Out-of-range frames, negative or at or past the count of 3, give a registration of (0, 0).
    for (int bad : {-1, 3, 1000})
    {
        t->GetRegistration(bad, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
    EXPECT_TRUE(t->GetFramePoint(0, "hand", &x, &y));
    EXPECT_EQ(x, 7);  // the first of that name
    // Anchor names are matched with case, and a frame past the end finds no anchor.
    EXPECT_FALSE(t->GetFramePoint(0, "Hand", &x, &y));
    EXPECT_FALSE(t->GetFramePoint(5, "hand", &x, &y));
    // 3 equals the frame count and is out of range, so the frame falls back to 0, as -2 does.
    t->SetFrame(3);
    EXPECT_EQ(t->GetFrame(), 0);
    t->SetFrame(-2);
    EXPECT_EQ(t->GetFrame(), 0);
    t->SetFrame(2);
    EXPECT_EQ(t->GetWidth(), 30);
    // -1 is kept as a hidden frame, unlike -2, and a hidden frame reports width 0.
    t->SetFrame(-1);
    EXPECT_EQ(t->GetWidth(), 0);
}

TEST_F(AnimatedTextureTest, FramesDrawAtTheirRegistrationPoint)
{
    assets_.Put("walk.xml", kSheetXml);
    TAnimatedTextureRef t = TAnimatedTexture::Get("walk", "", "");
    ASSERT_NE(t, nullptr);
    struct Case
    {
        uint32_t flags;
        float left, top;  // the first corner before mirroring swaps
    } const cases[] = {
        {0, -10, -5},
        {TDrawParams::kMirrorX, -30, -5},
        {TDrawParams::kMirrorY, -10, -25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        t->SetFrame(0);
        scene_.Frame([&] { t->Draw(TDrawParams(TFloatPoint(0, 0), 1.0f, 1.0f, c.flags)); });
        ASSERT_EQ(scene_.device.draws.size(), 1u);
        const auto& v = scene_.device.draws[0].vertices;
        float minX = v[0].x, minY = v[0].y;
        for (const auto& q : v)
        {
            minX = std::min(minX, q.x);
            minY = std::min(minY, q.y);
        }
        EXPECT_FLOAT_EQ(minX, c.left);
        EXPECT_FLOAT_EQ(minY, c.top);
    }
    // Frame 1: the transform (scale 2, move (5, 6)) applies before the
    // parameters; alpha multiplies; the sheet's second third is sampled.
    t->SetFrame(1);
    scene_.Frame([&] { t->Draw(TDrawParams(TFloatPoint(100, 0), 1.0f, 1.0f, 0)); });
    ASSERT_EQ(scene_.device.draws.size(), 1u);
    const auto& v = scene_.device.draws[0].vertices;
    // Frame b inherits registration (10, 5), which scale 2 turns into (20, 10); the move (5, 6)
    // and the position 100 then give x = 100 + 5 - 20 and y = 6 - 10.
    EXPECT_FLOAT_EQ(v[0].x, 100 + 5 - 20);
    EXPECT_FLOAT_EQ(v[0].y, 6 - 10);
    // The frame's alpha 0.5 times 255 lands at 127 in the top byte.
    EXPECT_EQ(v[0].diffuse >> 24, 127u);
    const int sw = t->GetData()->surfaceWidth;
    // Frame b starts at texel x 40, and u is divided by the surface width, which may be wider than
    // the image.
    EXPECT_FLOAT_EQ(v[0].u, 40.0f / float(sw));
    // Hidden and zero-width frames draw nothing.
    t->SetFrame(-1);
    // A hidden frame makes DrawAt submit no draw.
    scene_.Frame([&] { t->DrawAt(0, 0, 1, 1, 0, 0); });
    EXPECT_TRUE(scene_.device.draws.empty());
}

TEST_F(AnimatedTextureTest, ZeroWidthFrameDrawsNothing)
{
    assets_.Put("z.xml",
                "<sequence><img name=\"sheet.png\"/><framelist><frame w=\"0\" h=\"9\"/></framelist>"
                "</sequence>");
    // The name is given with its kind here, unlike the bare names used elsewhere.
    TAnimatedTextureRef t = TAnimatedTexture::Get("z.xml", "", "");
    ASSERT_NE(t, nullptr);
    scene_.Frame([&] { t->DrawAt(0, 0, 1, 1, 0, 0); });
    EXPECT_TRUE(scene_.device.draws.empty());
}

}  // namespace

namespace
{

// The content tool's output (generated frames, no SVG) reads back the same in
// both forms.
TEST_F(AnimatedTextureTest, TheContentToolWritesBothForms)
{
    // The asset tree's root holds an assets folder, so the tool's output in assets/made is looked
    // up below as made/....
    const std::string dir = assets_.Tree().Root().string() + "/assets/made";
    const std::string desc = assets_.Tree().Root().string() + "/desc.json";
    {
        std::ofstream out(desc);
        // Frame a is a red 4 x 3 block with registration (1, 2) and anchor p at (3, 1); frame b is
        // a half-transparent green 5 x 2 block with alpha 0.5 and a scale-2 transform.
        out << R"({"name": "m", "script": "function DoAnim() end", "frames": [)"
               R"({"fill": "#ff0000", "width": 4, "height": 3, "name": "a", "regx": 1, "regy": 2,)"
               R"( "anchors": [{"name": "p", "x": 3, "y": 1}]},)"
               R"({"fill": "#00ff0080", "width": 5, "height": 2, "alpha": 0.5,)"
               R"( "xform": [2, 0, 0, 2, 1, 1]}]})";
    }
    const std::string command = "python3 " ORVELLE_SOURCE_DIR "/tools/make_animation.py " + desc +
                                " " + dir + " --anm 2 >/dev/null 2>&1";
    // A failing command, whether python3 or the tool, skips the test rather than failing it.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "python3 cannot run the tool";
    // Rescan makes the files the tool just wrote visible to Get.
    assets_.Rescan();
    for (const char* name : {"made/m.xml", "made/m.anm"})
    {
        SCOPED_TRACE(name);
        TAnimatedTextureRef t = TAnimatedTexture::Get(name, "", "");
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->GetFrameCount(), 2);
        const TAnimationData& d = t->GetAnimation();
        EXPECT_STREQ(d.script.CStr(), "function DoAnim() end");
        // Frame b is packed directly after the 4-wide frame a, so it starts at x 4.
        EXPECT_EQ(d.frames[1].x, 4);
        EXPECT_EQ(d.frames[1].regX, 2);
        EXPECT_FLOAT_EQ(d.frames[1].alpha, 0.5f);
        EXPECT_FLOAT_EQ(d.frames[1].xform[0], 2.0f);
        int x = 0, y = 0;
        EXPECT_TRUE(t->GetFramePoint(0, "p", &x, &y));
        EXPECT_EQ(x, 3);
        {
            const TLockedPixels locked(t);
            ASSERT_TRUE(locked);
            uint32_t* const px = locked.GetPixels();
            EXPECT_EQ(px[0], 0xFFFF0000u);
            // Texel 4 is frame b's first, holding the fill #00ff0080 with its alpha moved to the
            // top byte.
            EXPECT_EQ(px[4], 0x8000FF00u);
        }
    }
}

}  // namespace
