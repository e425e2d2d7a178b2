// The failed-screen notice and the quit question, built by the program.
#include "game/app/NativeDialogs.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include "game/app/AppEvents.h"
#include "game/app/Player.h"
#include "script/LuaTable.h"
#include "script/lang/lua.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Message.h"
#include "ui/ModalWindow.h"
#include "ui/Text.h"
#include "ui/WindowManager.h"
#include "ui/WindowStyle.h"

namespace
{

constexpr int kCentred = 1 + 4;  // kHAlignCenter + kVAlignCenter
constexpr const char* kFont = "fonts/default.mvec";
constexpr float kPanelInk[4] = {0.2f, 0.15f, 0.3f, 1.0f};
constexpr float kLabelInk[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// A press that runs native code.
class TNativeAction : public TButton::Action
{
public:
    explicit TNativeAction(std::function<void()> run) : run_(std::move(run)) {}
    void Run(TButton*) override
    {
        if (run_) run_();
    }

private:
    std::function<void()> run_;
};

// The tables the windows read as they are built live in a script state of
// their own, opened for the one dialog and closed after it: nothing a
// screen's script did reaches it, and no code runs in it.
class TDialogBuilder
{
public:
    TDialogBuilder() : L_(lua_open()) {}
    ~TDialogBuilder()
    {
        if (L_ != nullptr) lua_close(L_);
    }
    TDialogBuilder(const TDialogBuilder&) = delete;
    TDialogBuilder& operator=(const TDialogBuilder&) = delete;

    bool IsOpen() const { return L_ != nullptr; }

    // A new table on the top, the one the next Set calls fill.
    TDialogBuilder& Table()
    {
        lua_newtable(L_);
        return *this;
    }
    TDialogBuilder& Set(const char* key, const char* value)
    {
        lua_pushstring(L_, key);
        lua_pushstring(L_, value);
        lua_rawset(L_, -3);
        return *this;
    }
    TDialogBuilder& Set(const char* key, int value) { return Set(key, static_cast<double>(value)); }
    TDialogBuilder& Set(const char* key, double value)
    {
        lua_pushstring(L_, key);
        lua_pushnumber(L_, value);
        lua_rawset(L_, -3);
        return *this;
    }
    TDialogBuilder& SetFlag(const char* key)
    {
        lua_pushstring(L_, key);
        lua_pushboolean(L_, 1);
        lua_rawset(L_, -3);
        return *this;
    }
    TDialogBuilder& SetStrings(const char* key, std::initializer_list<const char*> values)
    {
        lua_pushstring(L_, key);
        lua_newtable(L_);
        int i = 0;
        for (const char* v : values)
        {
            lua_pushstring(L_, v);
            lua_rawseti(L_, -2, ++i);
        }
        lua_rawset(L_, -3);
        return *this;
    }
    TDialogBuilder& SetFont(double size, const float (&ink)[4])
    {
        lua_pushstring(L_, "font");
        lua_newtable(L_);
        lua_pushstring(L_, kFont);
        lua_rawseti(L_, -2, 1);
        lua_pushnumber(L_, size);
        lua_rawseti(L_, -2, 2);
        lua_newtable(L_);
        for (int i = 0; i < 4; ++i)
        {
            lua_pushnumber(L_, ink[i]);
            lua_rawseti(L_, -2, i + 1);
        }
        lua_rawseti(L_, -2, 3);
        lua_rawset(L_, -3);
        return *this;
    }

    // A window of class T from the table on the top (taken off), added to
    // parent and built as a dialog script builds one: Init, its children,
    // PostInit. Null when the parent refuses it.
    template <class T>
    T* Make(TWindow* parent, const std::function<void(TWindow*)>& children = {})
    {
        TLuaTable table(L_);
        auto* window = new T();
        if (parent == nullptr || !parent->AddChild(window, true))
        {
            delete window;
            return nullptr;
        }
        TWindowStyle style(L_, &table);
        window->Init(style);
        if (children) children(window);
        window->PostInit(style);
        return window;
    }

    // The dialogs' panel.
    void Panel(TWindow* modal)
    {
        Table().Set("name", "panel").Set("x", 190).Set("y", 180).Set("image", "images/core/dialog/panel");
        Make<TImage>(modal);
    }

    // A button of the kit's skin with its label, pressing run.
    TButton* Button(TWindow* modal, const char* name, int x, const char* label, bool isDefault,
                    bool isCancel, std::function<void()> run)
    {
        Table().Set("name", name).Set("x", x).Set("y", 330);
        if (isDefault) SetFlag("default");
        if (isCancel) SetFlag("cancel");
        SetStrings("graphics", {"images/core/dialog/button_normal", "images/core/dialog/button_hover",
                                "images/core/dialog/button_pressed"});
        Set("sound", "audio/sound/core/click?group=1000").Set("rolloversound", "audio/sound/core/rollover?group=1000");
        const TString labelName = TString(name) + "_label";
        auto* button = Make<TButton>(modal,
                                     [&](TWindow* self)
                                     {
                                         Table()
                                             .Set("name", labelName.CStr())
                                             .Set("x", 0)
                                             .Set("y", 0)
                                             .Set("w", 160)
                                             .Set("h", 48)
                                             .Set("flags", kCentred)
                                             .SetFont(20, kLabelInk)
                                             .Set("label", label);
                                         Make<TText>(self);
                                     });
        if (button != nullptr) button->SetAction(new TNativeAction(std::move(run)));
        return button;
    }

private:
    lua_State* L_;
};

// A new modal of that name on top of the stack; null without a manager.
TModalWindow* PushNativeModal(const TString& name)
{
    TWindowManager* wm = GetWindowManager();
    if (wm == nullptr) return nullptr;
    auto* modal = new TModalWindow();
    modal->SetName(name);
    wm->PushModal(modal);
    return modal;
}

void PopNativeModal(const TString& name)
{
    if (TWindowManager* wm = GetWindowManager()) wm->PopModal(name);
}

}  // namespace

bool ShowNativeNotice(const TString& modalName, const TString& words, const TString& buttonLabel)
{
    TDialogBuilder build;
    if (!build.IsOpen()) return false;
    TModalWindow* modal = PushNativeModal(modalName);
    if (modal == nullptr) return false;
    // Longer words (a place named twice) take a smaller size to stay within
    // the panel.
    const double size = words.Length() > 400 ? 12 : words.Length() > 200 ? 14 : 18;
    build.Panel(modal);
    build.Table()
        .Set("name", "notice")
        .Set("x", 210)
        .Set("y", 195)
        .Set("w", 380)
        .Set("h", 120)
        .Set("flags", kCentred)
        .SetFont(size, kPanelInk)
        .Set("label", (TString("#") + words).CStr());
    build.Make<TText>(modal);
    build.Button(modal, "ok", 320, buttonLabel.CStr(), true, true, [modalName] { PopNativeModal(modalName); });
    modal->FitToChildren();
    return true;
}

bool ShowNativeQuitQuestion()
{
    TDialogBuilder build;
    if (!build.IsOpen()) return false;
    TModalWindow* modal = PushNativeModal("quit");
    if (modal == nullptr) return false;
    const TPlayer* player = TPlayer::GetIfMade();
    const bool unsaved = player != nullptr && player->IsSaveFailing();
    build.Panel(modal);
    build.Table()
        .Set("name", "question")
        .Set("x", 210)
        .Set("y", 200)
        .Set("w", 380)
        .Set("h", 110)
        .Set("flags", kCentred)
        .SetFont(24, kPanelInk)
        .Set("label", unsaved ? "quit_question_unsaved" : "quit_question");
    build.Make<TText>(modal);
    build.Button(modal, "yes", 215, "quit_yes", true, false,
                 []
                 {
                     if (TWindowManager* wm = GetWindowManager())
                         wm->QueueMessage(std::make_unique<TMessage>(kQuitNow));
                 });
    build.Button(modal, "no", 425, "quit_no", false, true,
                 []
                 {
                     MyCloseNon();
                     PopNativeModal("quit");
                 });
    modal->FitToChildren();
    return true;
}
