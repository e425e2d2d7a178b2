// The screen pattern.
#include "game/app/screens/GameScreen.h"

#include "game/app/Player.h"
#include "game/app/Res.h"
#include "game/app/ScreenStack.h"
#include "core/Log.h"
#include "script/LuaFunction.h"
#include "script/Script.h"
#include "ui/Button.h"
#include "ui/Message.h"
#include "ui/WindowManager.h"
#include "ui/WindowScriptLink.h"

ORVELLE_BASE_WINDOW_RECORD(TGameScreen)

TGameScreen::TGameScreen(int32_t timerMs)
    : bindings_(GetWindowManagerScript()), timerMs_(timerMs)
{
    // The flag lets the window take the focus that PostInit hands it.
    AddRoleFlags(kWindowTakesFocus);
}

TGameScreen::~TGameScreen()
{
    // The bindings this screen published are taken back before anything else of the screen is torn
    // down.
    bindings_.TakeBack();
    // Only instances that exist: a screen deleted in the framework's own
    // teardown must not bring a profile or resources back to life.
    if (TRes* res = TRes::GetIfMade()) res->ForgetRequester(this);
    LeaveScreenStack(this);
}

void TGameScreen::ShowWindow(TWindow* window, bool show)
{
    if (window == nullptr) return;
    // Only the bits under the mask 0xFF00 survive, and the visible flag is set or cleared on top
    // of them.
    const uint32_t flags = window->GetFlags() & 0xFF00u;
    window->SetFlags(show ? (flags | kWindowVisible) : (flags & ~uint32_t(kWindowVisible)));
}

void TGameScreen::PressButton(const char* name)
{
    TWindow* w = FindChild(name, -1);
    // The kind is checked first, so the static cast is only made on a real button.
    if (w != nullptr && w->IsKindOf(TButton::ClassId())) static_cast<TButton*>(w)->Click();
}

void TGameScreen::PopTopModal()
{
    TWindowManager* wm = GetWindowManager();
    TWindow* top = wm != nullptr ? wm->GetTopModal() : nullptr;
    if (top != nullptr) wm->PopModal(top->GetIdString());
}

bool TGameScreen::IsUnderDialog() const
{
    TWindowManager* wm = GetWindowManager();
    TWindow* top = wm != nullptr ? wm->GetTopModal() : nullptr;
    // A top modal that contains this screen is the screen's own; any other top modal is a dialog
    // above it.
    return top != nullptr && !top->Contains(this);
}

void TGameScreen::PostInit(TWindowStyle& style)
{
    TWindow::PostInit(style);
    SetTimer(timerMs_, true, true, false);
    if (TPlayer* player = TPlayer::GetInstance()) player->PushScreen(this);
    if (TWindowManager* wm = GetWindowManager()) wm->SetFocusWindow(this);
}

void TGameScreen::DrawOverlay()
{
    DrawCursorTrail(this);
}

bool TGameScreen::OnTimer()
{
    // The first timer call only asks for the groups, and Tick first runs on the call after it.
    // RequestGroupsAgain clears requested_, so the next call asks again instead of ticking.
    if (!requested_)
    {
        requested_ = true;
        RequestGroups();
        return true;
    }
    Tick();
    if (TWindowManager* wm = GetWindowManager()) wm->Invalidate();
    return true;
}

void TGameScreen::RequestGroupsAgain()
{
    requested_ = false;
    // AreGroupsLoaded reports false until the new list has arrived.
    groupsLoaded_ = false;
}

void TGameScreen::RequestGroups()
{
    std::vector<TString> groups = WantedGroups();
    // An empty list never touches TRes, and neither does a missing TRes: the groups count as
    // arrived at once.
    TRes* res = groups.empty() ? nullptr : TRes::GetInstance();
    if (res == nullptr)
    {
        GroupsArrived();
        return;
    }
    // The screen's handle, not its address: the call may come after the
    // screen is gone, when TRes no longer holds this request.
    const TScriptHandle self = GetScriptHandle();
    res->SetRequester(
        this,
        [self]
        {
            // The cast gives null when the handle no longer resolves to a game screen, and then
            // nothing runs.
            if (auto* screen = dynamic_cast<TGameScreen*>(TScriptObject::FromHandle(self)))
                screen->GroupsArrived();
        });
    res->LoadGroups(groups);
}

void TGameScreen::GroupsArrived()
{
    // The flag is set first, so an override of OnGroupsLoaded already sees AreGroupsLoaded as
    // true.
    groupsLoaded_ = true;
    OnGroupsLoaded();
}

namespace
{

// Depth first, with the window before its children, so screens are heard in modal order.
void CollectGameScreens(TWindow* window, std::vector<TScriptHandle>& found)
{
    if (window == nullptr) return;
    if (window->IsKindOf(TGameScreen::ClassId())) found.push_back(window->GetScriptHandle());
    for (TWindow* child : window->GetChildren()) CollectGameScreens(child, found);
}

}  // namespace

void TGameScreen::TellScreensOneFailed(const TString& script)
{
    TWindowManager* wm = GetWindowManager();
    if (wm == nullptr || wm->GetModalCount() == 0) return;
    // By handle: what one screen does on hearing it may take another away.
    std::vector<TScriptHandle> screens;
    // Every modal depth is walked and all handles are collected before any screen is told
    // anything.
    for (int depth = 0; depth < wm->GetModalCount(); ++depth) CollectGameScreens(wm->GetModal(depth), screens);
    for (TScriptHandle handle : screens)
        if (auto* screen = dynamic_cast<TGameScreen*>(TScriptObject::FromHandle(handle)))
            screen->OnOpenedScreenFailed(script);
}

void TGameScreen::PostScriptCommand(const TString& text, const char* from)
{
    TWindowManager* wm = GetWindowManager();
    TWindowScriptLink* link = wm != nullptr ? wm->GetScript() : nullptr;
    TScript* script = GetWindowManagerScript();
    if (link == nullptr || script == nullptr || script->GetState() == nullptr) return;
    lua_State* L = script->GetState();
    // The text becomes the body of a global function. Example: "ShowMap()" runs as "gScreenCommand
    // = function() ShowMap() end". A non-zero result means the text did not compile or run.
    if (script->DoLuaString(TString("gScreenCommand = function() ") + text + " end") != 0)
    {
        LogPrintf("ERROR: %s could not queue \"%s\"", from, text.CStr());
        return;
    }
    // The global is pushed back onto the Lua stack, and the TLuaFunction is made from it.
    lua_pushstring(L, "gScreenCommand");
    lua_gettable(L, LUA_GLOBALSINDEX);
    auto command = std::make_unique<TLuaFunction>(L);
    // The global is cleared, so the next command cannot pick up this one; the function lives on in
    // command.
    script->DoLuaString("gScreenCommand = nil");
    // The message and its function are posted to the script loop, so the command runs later, not
    // inside this call.
    link->PostToScript(std::make_unique<TMessage>(kCommandOnly, TString(from)), std::move(command));
}
