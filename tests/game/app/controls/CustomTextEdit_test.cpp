// The game's name field through the window manager: a hint cleared by the
// first click or edit (and only then), the enable window shown and hidden
// by typing and backspace, no caret keys, delete or paste, and the enable
// window left alone without a modal parent or a window of its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Event.h"
#include "game/app/controls/CustomTextEdit.h"
#include "game/app/controls/support/GameControlsTest.h"
#include "graphics/TextGraphic.h"

using controlstest::GameControlsTest;

namespace
{

class ClipboardLink : public uitest::FakeAppLink
{
public:
    TString GetClipboardText() const override { return TString("pasted"); }
};

class CustomTextEditTest : public GameControlsTest
{
protected:
    void SetUp() override
    {
        GameControlsTest::SetUp();
        SetWindowAppLink(&clipboard);
        Open("textedit.lua");
    }
    TCustomTextEdit* Edit(const char* name)
    {
        auto* e = Find<TCustomTextEdit>(name);
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    // The edit of that name, holding the focus (given as a script gives it,
    // not by a click, which would clear a hint).
    TCustomTextEdit* Focused(const char* name)
    {
        TCustomTextEdit* e = Edit(name);
        if (e != nullptr) wm->SetFocusWindow(e);
        return e;
    }
    bool OkShown() { return (Find<TButton>("ok")->GetFlags() & kWindowVisible) != 0; }
    // Key and character events go to the focus window.
    void Type(const std::string& bytes)
    {
        for (char c : bytes) Send(kEventChar, -500, -500, static_cast<unsigned char>(c));
    }
    void Key(int key, int modifiers = 0) { Send(kEventKeyDown, -500, -500, key & 0xFF, modifiers); }
    void Click(TWindow* w)
    {
        const TPoint p = w->ToScreen(TPoint(3, 3));
        Send(kEventLeftDown, p.x, p.y);
        Send(kEventLeftUp, p.x, p.y);
    }
    static std::string Content(TTextEdit* e) { return e->GetText().CStr(); }

    ClipboardLink clipboard;
};

TEST_F(CustomTextEditTest, TheTextEditTypeIsTheGamesEdit)
{
    TCustomTextEdit* e = Edit("hint");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsKindOf(TTextEdit::ClassId()));
    EXPECT_FALSE(e->IsInitialCleared());
    EXPECT_EQ(Content(e), "Type a name");
    EXPECT_TRUE(Edit("plain")->IsInitialCleared());
    EXPECT_EQ(std::string(e->GetEnableWindowName().CStr()), "ok");
}

TEST_F(CustomTextEditTest, TheHintGoesAtTheFirstClickOrEdit)
{
    // "click", "key" (caret left) or characters to type.
    struct Case
    {
        const char* act;
        const char* content;
        bool cleared;
        bool okShown;
    } cases[] = {
        {"click", "", true, false},
        {"x", "x", true, true},
        {"\b", "", true, false},
        {"\r", "", true, false},  // a hint never passes for a name
        {"key", "Type a name", false, false},
    };
    for (const Case& c : cases)
    {
        Open("textedit.lua");  // a fresh dialog on top
        TCustomTextEdit* e = Focused("hint");
        const std::string act = c.act;
        if (act == "click")
            Click(e);
        else if (act == "key")
            Key(kKeyLeft);
        else
            Type(act);
        EXPECT_EQ(Content(e), c.content) << act;
        EXPECT_EQ(e->IsInitialCleared(), c.cleared) << act;
        EXPECT_EQ(OkShown(), c.okShown) << act;
    }

    // Once cleared, clicks are the text's again and keep what was typed.
    TCustomTextEdit* e = Focused("hint");
    Type("ab");
    Click(e);
    EXPECT_EQ(Content(e), "ab");
}

// A field that starts with a name to change (the profile's rename box) loses
// it at the first click or edit; what follows decides the enable window. A
// character the font cannot draw took nothing and left the field empty with
// OK still standing, as if the old name were there.
TEST_F(CustomTextEditTest, ClearingTheStartingNameHidesTheEnableWindowUntilTextComes)
{
    const auto renameOkShown = [this] { return (Find<TButton>("rename_ok")->GetFlags() & kWindowVisible) != 0; };
    const std::string han = "\xE4\xB8\xAD";  // U+4E2D: the font has no glyph for it
    struct Case
    {
        const char* what;
        std::string act;  // "click", or the text typed
        const char* content;
        bool okShown;
    } cases[] = {
        {"a click", "click", "", false},
        {"a character the font cannot draw", han, "", false},
        {"sixteen of them at once", [&] { std::string s; for (int i = 0; i < 16; ++i) s += han; return s; }(), "",
         false},
        {"a backspace", "\b", "", false},
        {"a letter", "b", "b", true},
        {"a letter among undrawn ones", han + "b" + han, "b", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Open("textedit.lua");  // a fresh dialog on top
        TCustomTextEdit* e = Focused("rename");
        ASSERT_EQ(Content(e), "Ann");
        ASSERT_TRUE(renameOkShown());
        if (c.act == "click")
            Click(e);
        else if (c.act == "\b")
            Type(c.act);
        else
            e->OnText(TString(c.act.c_str()));  // as the platform hands typed text over
        EXPECT_TRUE(e->IsInitialCleared());
        EXPECT_EQ(Content(e), c.content);
        EXPECT_EQ(renameOkShown(), c.okShown);
    }
}

TEST_F(CustomTextEditTest, AHintLongerThanTheFieldDoesNotRefuseTheFirstCharacter)
{
    TCustomTextEdit* e = Focused("long");
    Type("x");
    EXPECT_EQ(Content(e), "x");
}

// A name too long for the field is drawn smaller on one line, and back at
// the field's size once it fits again.
TEST_F(CustomTextEditTest, ALongNameIsDrawnSmallerOnOneLine)
{
    TCustomTextEdit* e = Focused("narrow");
    ASSERT_NE(e, nullptr);
    TTextGraphic* text = e->GetTextGraphic();
    ASSERT_NE(text, nullptr);
    struct Case
    {
        const char* typed;  // after the field was emptied
        bool smaller;
    } cases[] = {{"WWWWWWWWWW", true}, {"ab", false}, {"WWWWWWWWWW", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        while (!e->GetText().IsEmpty()) Type("\b");
        Type(c.typed);
        // Both blink states of the caret.
        for (int i = 0; i < 2; ++i)
        {
            uitest::AdvanceTime(300);
            Send(kEventIdle);
            e->Draw();
            EXPECT_EQ(Content(e), c.typed);
            EXPECT_EQ(text->GetLineCount(), 1);
            EXPECT_EQ(text->GetFontSize() < 16, c.smaller);
        }
    }
}

// A hint reads as a hint, never as typed text: faded, with the blinking
// caret before it (where the first letter will stand) instead of after it;
// what is typed has the field's own colour and the caret after it. The
// name box's "Your name" was drawn as typed text with the caret after it.
TEST_F(CustomTextEditTest, AHintIsDrawnFadedWithTheCaretBeforeIt)
{
    TCustomTextEdit* e = Focused("hint");
    ASSERT_NE(e, nullptr);
    TTextGraphic* text = e->GetTextGraphic();
    ASSERT_NE(text, nullptr);
    // The text drawn in each blink phase, and its alpha.
    const auto drawn = [&](std::vector<std::string>* shown) {
        float alpha = -1.0f;
        for (int i = 0; i < 6; ++i)
        {
            uitest::AdvanceTime(300);
            Send(kEventIdle);
            e->Draw();
            shown->push_back(text->GetText().CStr());
            alpha = text->GetColor().w;
        }
        return alpha;
    };
    std::vector<std::string> hint;
    const float hintAlpha = drawn(&hint);
    for (const std::string& t : hint)
        EXPECT_TRUE(t == "Type a name" || t == "<cursor>Type a name") << t;
    EXPECT_NE(std::find(hint.begin(), hint.end(), "<cursor>Type a name"), hint.end()) << "the caret blinks";
    EXPECT_EQ(Content(e), "Type a name");

    Type("x");
    std::vector<std::string> typed;
    const float typedAlpha = drawn(&typed);
    for (const std::string& t : typed)
        EXPECT_TRUE(t == "x" || t == "x<cursor>") << t;
    EXPECT_NE(std::find(typed.begin(), typed.end(), "x<cursor>"), typed.end()) << "the caret blinks";
    EXPECT_GT(typedAlpha, 0.0f);
    EXPECT_NEAR(hintAlpha, typedAlpha * TCustomTextEdit::kHintFade, 1e-4f) << "the hint faded";

    // A field without a hint draws in its own colour from the start.
    TCustomTextEdit* plain = Focused("plain");
    ASSERT_NE(plain, nullptr);
    plain->Draw();
    EXPECT_NEAR(plain->GetTextGraphic()->GetColor().w, typedAlpha, 1e-4f);
}

TEST_F(CustomTextEditTest, TheEnableWindowShowsOnlyWhileTheEditHoldsText)
{
    TCustomTextEdit* e = Focused("plain");
    ASSERT_FALSE(OkShown());
    struct Step
    {
        const char* typed;
        const char* content;
        bool okShown;
    } steps[] = {
        {"c", "abc", true},   // an insertion shows it
        {"\b\b", "a", true},  // a backspace that leaves text keeps it
        {"\b", "", false},    // emptied
        {"\b", "", false},    // refused at the start
        {"z", "z", true},
    };
    for (const Step& s : steps)
    {
        Type(s.typed);
        EXPECT_EQ(Content(e), s.content) << s.typed;
        EXPECT_EQ(OkShown(), s.okShown) << s.typed;
    }
}

TEST_F(CustomTextEditTest, HidingAHoveredButtonEndsItsHover)
{
    Focused("plain");
    Type("c");
    TButton* ok = Find<TButton>("ok");
    const TPoint p = ok->ToScreen(TPoint(3, 3));
    Send(kEventMouseMove, p.x, p.y);
    ASSERT_EQ(ok->GetVisualState(), TButton::kHover);
    Type("\b\b\b");
    EXPECT_FALSE(OkShown());
    EXPECT_EQ(ok->GetVisualState(), TButton::kNormal);
    EXPECT_TRUE(wm->GetHoverList().empty());
}

TEST_F(CustomTextEditTest, CaretKeysDeleteAndPasteDoNothing)
{
    TCustomTextEdit* e = Focused("plain");
    struct Case
    {
        int key, modifiers;
    } cases[] = {
        {kKeyLeft, 0}, {kKeyRight, 0}, {kKeyDelete, 0}, {'V', kModControl}, {kKeyInsert, kModShift},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(e->OnKeyDown(static_cast<int8_t>(c.key), c.modifiers)) << c.key;
        Key(c.key, c.modifiers);
        EXPECT_EQ(Content(e), "ab") << c.key;
    }
    // The caret never left the end.
    Type("c");
    EXPECT_EQ(Content(e), "abc");
}

TEST_F(CustomTextEditTest, WithoutItsWindowOrModalTheEnableWindowIsLeftAlone)
{
    TCustomTextEdit* lost = Focused("lost");
    Type("q\b");
    EXPECT_EQ(Content(lost), "");
    EXPECT_FALSE(OkShown());

    // Out of its dialog: no modal parent to search.
    TCustomTextEdit* e = Edit("plain");
    TWindow* panel = e->GetParent();
    panel->RemoveChild(e);
    EXPECT_TRUE(e->OnText(TString("c")));
    EXPECT_EQ(Content(e), "abc");
    EXPECT_FALSE(OkShown());
    panel->AddChild(e, false);
}

}  // namespace
