// The window operations published to the window script's Lua state.
#include <algorithm>

#include "core/Clock.h"
#include "core/Log.h"
#include "core/Saturate.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "graphics/DrawContext.h"
#include "graphics/Texture.h"
#include "host/HostServices.h"
#include "script/Binding.h"
#include "script/LuaTable.h"
#include "script/RunawayGuard.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Message.h"
#include "ui/ModalWindow.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "ui/WindowAppLink.h"
#include "ui/WindowManager.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowScript.h"
#include "ui/WindowStyle.h"

namespace
{

int32_t RawInt(lua_State* L, int table, int index)
{
    lua_rawgeti(L, table, index);
    // Non-numbers and missing entries read as 0; lua_isnumber also accepts numeric strings such as
    // "12".
    const double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
    // SaturateTo keeps the value in int32 range, so 3e10 becomes the int32 maximum instead of
    // overflowing.
    return SaturateTo<int32_t>(v);
}

float RawFloat(lua_State* L, int table, int index)
{
    lua_rawgeti(L, table, index);
    const double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
    // Read the same way as RawInt but kept as a float, so a colour channel of 0.5 stays 0.5.
    return static_cast<float>(v);
}

// A userdata with the message metatable that holds a live message.
bool IsMessageValue(lua_State* L, int idx)
{
    // lua_getmetatable pushes only when it returns nonzero, so this early return leaves the stack
    // untouched.
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return false;
    // The message metatable is kept in the registry under this name; the raw comparison ignores
    // any __eq.
    lua_pushstring(L, "qvMessageMetatable");
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    // Pops both metatables: the registry's and the value's.
    lua_pop(L, 2);
    // The metatable alone is not enough; ToMessageValue must also find a message inside.
    return same && ToMessageValue(L, idx) != nullptr;
}

}  // namespace

void TWindowScript::PublishBindings()
{
    lua_State* L = GetState();
    // Each binding becomes a Lua global under the quoted name; several differ from the member
    // names, as "SetPosition" calls SetWindowPosition and "_GetString" calls GetString.
    LuaBindMember(L, "PostCreate", this, &TWindowScript::PostCreate);
    LuaBindMember(L, "_SetBitmap", this, &TWindowScript::SetBitmap);
    LuaBindMember(L, "SetPosition", this, &TWindowScript::SetWindowPosition);
    LuaBindMember(L, "SetWindowName", this, &TWindowScript::SetWindowName);
    LuaBindMember(L, "FillRect", this, &TWindowScript::FillRect);
    LuaBindMember(L, "GetTimer", this, &TWindowScript::GetTimer);
    LuaBindMember(L, "GetConfig", this, &TWindowScript::GetConfig);
    LuaBindMember(L, "IsEnabled", this, &TWindowScript::IsEnabled);
    LuaBindMember(L, "EnableWindow", this, &TWindowScript::EnableWindow);
    // Scripts get the PopWindow that never removes the last entry of the window stack.
    LuaBindMember(L, "PopWindow", this, &TWindowScript::PopWindow);
    LuaBindMember(L, "RealSetFocus", this, &TWindowScript::RealSetFocus);
    LuaBindMember(L, "StringToClipboard", this, &TWindowScript::StringToClipboard);
    LuaBindMember(L, "UpdateWindow", this, &TWindowScript::UpdateWindow);
    LuaBindMember(L, "PushModal", this, &TWindowScript::PushModal);
    LuaBindMember(L, "ClearModalChildren", this, &TWindowScript::ClearModalChildren);
    LuaBindMember(L, "SetAsideModalChildren", this, &TWindowScript::SetAsideModalChildren);
    LuaBindMember(L, "DropAsideModalChildren", this, &TWindowScript::DropAsideModalChildren);
    LuaBindMember(L, "PutBackModalChildren", this, &TWindowScript::PutBackModalChildren);
    LuaBindMember(L, "GetWindowDepth", this, &TWindowScript::GetWindowDepth);
    LuaBindMember(L, "DoPopModal", this, &TWindowScript::DoPopModal);
    // Called only from this script's own state, which this script outlives:
    // the plain pointer needs none of the adapter's handle check.
    lua_pushstring(L, "HandleGetMessage");
    lua_pushlightuserdata(L, this);
    // One upvalue, the script pointer, which WaitBinding reads back.
    lua_pushcclosure(L, &TWindowScript::WaitBinding, 1);
    lua_settable(L, LUA_GLOBALSINDEX);
    LuaBindMember(L, "GenericCreate", this, &TWindowScript::GenericCreate);
    LuaBindMember(L, "CreateNamedMessage", this, &TWindowScript::CreateNamedMessage);
    LuaBindMember(L, "CreateCloseMessage", this, &TWindowScript::CreateCloseMessage);
    LuaBindMember(L, "PostMessage", this, &TWindowScript::PostMessage);
    LuaBindMember(L, "PostMessageToParent", this, &TWindowScript::PostMessageToParent);
    LuaBindMember(L, "_GetString", this, &TWindowScript::GetString);
    LuaBindMember(L, "StartMovie", this, &TWindowScript::StartMovie);
    LuaBindMember(L, "IsMoviePlaying", this, &TWindowScript::IsMoviePlaying);
    LuaBindMember(L, "StopMovie", this, &TWindowScript::StopMovie);
    LuaBindMember(L, "ImageLoaded", this, &TWindowScript::ImageLoaded);
    LuaBindMember(L, "DestroyWindow", this, &TWindowScript::DestroyWindow);
    LuaBindMember(L, "DoFitToChildren", this, &TWindowScript::DoFitToChildren);
    // The game-state services publish their own once they are up.
    LuaBindMember(L, "_SetState", this, &TWindowScript::SetState);
    // The button bindings are published last, by their own method.
    PublishButtonBindings();
}

TWindow* TWindowScript::FindBelowTopModal(const TString& name) const
{
    TWindowManager* wm = GetWindowManager();
    TWindow* top = wm != nullptr ? wm->GetTopModal() : nullptr;
    // The search starts at the manager's top modal, whatever the script's window stack holds.
    return top != nullptr ? top->FindChild(name, -1) : nullptr;
}

TWindow* TWindowScript::FindBelowCurrent(const TString& name) const
{
    TWindow* current = GetCurrentWindow();
    return current != nullptr ? current->FindChild(name, -1) : nullptr;
}

void TWindowScript::PostCreate(TLuaTable* table)
{
    TWindow* current = GetCurrentWindow();
    // A second pass over the current window: PostInit reads a style from the table, as Init did at
    // creation.
    if (current == nullptr) return;
    TWindowStyle style(GetState(), table);
    current->PostInit(style);
}

void TWindowScript::SetBitmap(TString name, TString image, double scale)
{
    TWindow* w = FindBelowTopModal(name);
    // Names that are not found, or that are not image windows, are ignored.
    if (w == nullptr || !w->IsKindOf(TImage::ClassId())) return;
    // TTexture::Get resolves the image name, and the scale is narrowed to float.
    static_cast<TImage*>(w)->SetTexture(TTexture::Get(image, 0), static_cast<float>(scale));
}

void TWindowScript::SetWindowPosition(TString name, double x, double y)
{
    TWindow* w = FindBelowTopModal(name);
    if (w == nullptr) return;
    const TWindow* parent = w->GetParent();
    // Coordinates are resolved against the parent's size; a window without a parent uses its own
    // size.
    const int64_t pw = parent != nullptr ? parent->GetWidth() : w->GetWidth();
    const int64_t ph = parent != nullptr ? parent->GetHeight() : w->GetHeight();
    // Each coordinate is saturated to int32 first; the resolved value comes back as int64 and is
    // clamped to int32 range before SetPosition.
    const int64_t left =
        ResolvePlacementCoordinate(SaturateTo<int32_t>(x), pw, w->GetWidth(), false);
    const int64_t top =
        ResolvePlacementCoordinate(SaturateTo<int32_t>(y), ph, w->GetHeight(), false);
    w->SetPosition(static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
                   static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)));
}

void TWindowScript::SetWindowName(TString name)
{
    if (TWindow* current = GetCurrentWindow()) current->SetName(name);
}

int TWindowScript::FillRect(lua_State* L)
{
    TDrawContext* dc = TDrawContext::GetIfMade();
    TWindowManager* wm = GetWindowManager();
    // Drawing needs a draw context, the manager and a screen; if any is missing, nothing is drawn.
    if (dc == nullptr || wm == nullptr || wm->GetScreen() == nullptr) return 0;
    // Two tables are expected: four rect entries and four colour entries, read by index, with
    // missing entries counted as 0.
    if (lua_type(L, 1) != LUA_TTABLE || lua_type(L, 2) != LUA_TTABLE) return 0;
    TRect rect(RawInt(L, 1, 1), RawInt(L, 1, 2), RawInt(L, 1, 3), RawInt(L, 1, 4));
    const TFloatVector4 colour(RawFloat(L, 2, 1), RawFloat(L, 2, 2), RawFloat(L, 2, 3),
                               RawFloat(L, 2, 4));
    const TRect screen = wm->GetScreen()->GetRect();
    // Clipped to the screen: a left of -10 becomes 0 on a screen whose left is 0, and a right of
    // 700 becomes 640 on a screen whose right is 640.
    rect.left = std::max(rect.left, screen.left);
    rect.top = std::max(rect.top, screen.top);
    rect.right = std::min(rect.right, screen.right);
    rect.bottom = std::min(rect.bottom, screen.bottom);
    // A rect that is empty or inverted after clipping draws nothing.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return 0;
    // The clip rect is pushed and popped around the fill, so the draw context's clipping ends as
    // it began.
    dc->PushClipRect(rect);
    dc->FillRect(rect, colour, TTextureRef());
    dc->PopClipRect();
    return 0;
}

double TWindowScript::GetTimer()
{
    return GetClockSourceTime();
}

TString TWindowScript::GetConfig(TString key, TString def)
{
    return GetSetting(key, def);
}

bool TWindowScript::IsEnabled(TString key)
{
    return GetSettingBool(key);
}

bool TWindowScript::EnableWindow(TString name, bool enable)
{
    TWindowManager* wm = GetWindowManager();
    // Searches the top modal first and then each ancestor in turn, so a match in the top modal
    // wins over the same name lower down.
    for (TWindow* level = wm != nullptr ? wm->GetTopModal() : nullptr; level != nullptr;
         level = level->GetParent())
    {
        TWindow* w = level->FindChild(name, -1);
        if (w == nullptr) continue;
        // Only kWindowVisible is set or cleared; all other flags are kept.
        const uint32_t flags = enable ? (w->GetFlags() | kWindowVisible)
                                      : (w->GetFlags() & ~uint32_t(kWindowVisible));
        w->SetFlags(flags);
        // A hidden button no longer hovers.
        if (!enable && w->IsKindOf(TButton::ClassId())) w->OnMouseLeave();
        wm->Invalidate();
        return true;
    }
    // False when no level has a window of that name, which includes having no manager.
    return false;
}

void TWindowScript::RealSetFocus(TString name)
{
    TWindowManager* wm = GetWindowManager();
    if (wm == nullptr || GetCurrentWindow() == nullptr) return;
    // An unknown name passes null as the focus window.
    wm->SetFocusWindow(FindBelowCurrent(name));
}

void TWindowScript::StringToClipboard(TString text)
{
    GetWindowAppLink().SetClipboardText(text);
}

void TWindowScript::UpdateWindow()
{
    if (TWindowManager* wm = GetWindowManager()) wm->Invalidate();
}

TString TWindowScript::PushModal(TString name)
{
    TWindowManager* wm = GetWindowManager();
    if (wm == nullptr) return TString();
    auto* modal = new TModalWindow();
    modal->SetName(name);
    // The id is read before the manager takes the modal, and it is what the script gets back;
    // without a manager the result is "".
    const TString id = modal->GetIdString();
    wm->PushModal(modal);
    return id;
}

void TWindowScript::ClearModalChildren()
{
    // A new screen begins: what ran away on the last one may run again.
    ForgetRunawayStops();
    TWindowManager* wm = GetWindowManager();
    TWindow* top = wm != nullptr ? wm->GetTopModal() : nullptr;
    if (top == nullptr) return;
    // A modal's tasks are deleted before its children.
    if (top->IsKindOf(TModalWindow::ClassId())) static_cast<TModalWindow*>(top)->DeleteTasks();
    top->DeleteChildren();
    // The top modal is left empty, with zero size, at the origin.
    top->SetSize(0, 0);
    top->SetPosition(0, 0);
}

namespace
{

// The window and its subtree run no timer any more: they are going.
void StopWindowTimers(TWindow* window)
{
    // Depth first: the animation of every window in the subtree is detached.
    window->DetachAnimation();
    for (TWindow* child : window->GetChildren()) StopWindowTimers(child);
}

// The window (stopped) is handed to the manager's delayed deletion.
void LetWindowGo(TWindow* window)
{
    StopWindowTimers(window);
    // With a manager, deletion is deferred to it; without one the window is deleted at once.
    if (TWindowManager* wm = GetWindowManager())
        wm->ScheduleDelete(window);
    else
        delete window;
}

// A subtree back in its modal tells it again which of its windows cover it.
void TellCoveringAgain(TWindow* window)
{
    // Setting the size the window already has is done for SetSize's effect, and each descendant
    // gets the same.
    window->SetSize(window->GetWidth(), window->GetHeight());
    for (TWindow* child : window->GetChildren()) TellCoveringAgain(child);
}

}  // namespace

TString TWindowScript::SetAsideModalChildren()
{
    TWindowManager* wm = GetWindowManager();
    TWindow* top = wm != nullptr ? wm->GetTopModal() : nullptr;
    if (top == nullptr) return TString();
    SAside aside;
    // The runaway guard's mark is taken before the next screen runs, so DropAsideModalChildren
    // forgets only the stops recorded before it.
    aside.stopsMark = GetRunawayStopsMark();
    // Handles are kept instead of pointers, and FromHandle gives null for windows destroyed in the
    // meantime, which later loops skip.
    aside.modal = top->GetScriptHandle();
    aside.name = top->GetName();
    aside.rect = top->GetRect();
    // The focus is kept only when it lies inside the modal.
    if (TWindow* focus = wm->GetFocusWindow(); focus != nullptr && top->Contains(focus))
        aside.focus = focus->GetScriptHandle();
    // The child list is copied, because RemoveChild changes the modal's own list during the loop.
    const std::vector<TWindow*> children = top->GetChildren();
    for (TWindow* child : children)
    {
        aside.children.push_back(child->GetScriptHandle());
        top->RemoveChild(child);
    }
    top->SetSize(0, 0);
    top->SetPosition(0, 0);
    aside_.push_back(std::move(aside));
    // The id is that of the modal itself, which stays on the stack and receives the next screen.
    return top->GetIdString();
}

void TWindowScript::DropAsideModalChildren()
{
    // Only the newest entry is dropped; older entries stay for PutBackModalChildren.
    if (aside_.empty()) return;
    SAside aside = std::move(aside_.back());
    aside_.pop_back();
    // A new screen is up: what ran away on the last one may run again, and
    // what ran away as this one opened is still refused.
    ForgetRunawayStopsBefore(aside.stopsMark);
    // Windows already destroyed are skipped; the rest have their timers stopped and go to
    // deletion.
    for (TScriptHandle handle : aside.children)
        if (TWindow* child = TWindow::FromHandle(handle)) LetWindowGo(child);
}

void TWindowScript::PutBackModalChildren()
{
    TWindowManager* wm = GetWindowManager();
    // Entries are taken newest first, so a modal set aside later is restored before the ones under
    // it.
    while (!aside_.empty())
    {
        SAside aside = std::move(aside_.back());
        aside_.pop_back();
        TWindow* modal = TWindow::FromHandle(aside.modal);
        // A modal that is gone or no longer on the modal stack cannot take its windows back, so
        // they are let go.
        if (wm == nullptr || modal == nullptr || !wm->IsOnModalStack(modal))
        {
            for (TScriptHandle handle : aside.children)
                if (TWindow* child = TWindow::FromHandle(handle)) LetWindowGo(child);
            continue;
        }
        // What the failed screen pushed over its modal goes, and so do the
        // windows it made there.
        while (wm->GetTopModal() != modal) wm->PopTopModal();
        // Copied for the same reason as in SetAsideModalChildren: RemoveChild changes the list.
        const std::vector<TWindow*> made = modal->GetChildren();
        for (TWindow* child : made)
        {
            modal->RemoveChild(child);
            LetWindowGo(child);
        }
        // Added at the front one by one: the bottom one first.
        for (auto it = aside.children.rbegin(); it != aside.children.rend(); ++it)
            if (TWindow* child = TWindow::FromHandle(*it)) modal->AddChild(child, false);
        modal->SetName(aside.name);
        modal->SetPosition(aside.rect.left, aside.rect.top);
        // The size comes from the kept rect: a left of 10 and a right of 650 give a width of 640.
        modal->SetSize(aside.rect.right - aside.rect.left, aside.rect.bottom - aside.rect.top);
        for (TWindow* child : modal->GetChildren()) TellCoveringAgain(child);
        TWindow* focus = TWindow::FromHandle(aside.focus);
        // Falls back to the modal itself when the kept focus is gone or no longer inside it.
        wm->SetFocusWindow(focus != nullptr && modal->Contains(focus) ? focus : modal);
        wm->Invalidate();
    }
}

int TWindowScript::GetWindowDepth()
{
    TWindowManager* wm = GetWindowManager();
    int depth = 0;
    // Counts the top modal and each ancestor; the result is 0 without a manager or a top modal.
    for (TWindow* w = wm != nullptr ? wm->GetTopModal() : nullptr; w != nullptr;
         w = w->GetParent())
        ++depth;
    return depth;
}

void TWindowScript::DoPopModal(TString text)
{
    if (TWindowManager* wm = GetWindowManager()) wm->PopModal(text);
}

TMessage* TWindowScript::CreateNamedMessage(int32_t kind, TString name)
{
    return new TMessage(kind, name);
}

TMessage* TWindowScript::CreateCloseMessage()
{
    TWindow* current = GetCurrentWindow();
    // Addressed to the current window's id, or "" when there is no current window.
    return new TMessage(kCloseWindow, current != nullptr ? current->GetIdString() : TString());
}

int TWindowScript::QueueScriptMessage(lua_State* L, bool toParent)
{
    TWindowManager* wm = GetWindowManager();
    // Only a live message value is queued; anything else is ignored, and nothing is returned to
    // Lua either way.
    if (wm == nullptr || !IsMessageValue(L, 1)) return 0;
    // Trimmed so that only the message is left on the stack when the wrapper is built from L.
    lua_settop(L, 1);
    auto wrapper = std::make_unique<TLuaMessageWrapper>(L);
    if (toParent)
    {
        TWindow* top = wm->GetTopModal();
        // Sent to the parent: the receiver is the top modal's parent, or null when the top modal
        // has none or there is no top modal.
        wrapper->SetReceiver(top != nullptr ? top->GetParent() : nullptr);
    }
    wm->QueueMessage(std::move(wrapper));
    return 0;
}

int TWindowScript::PostMessage(lua_State* L)
{
    return QueueScriptMessage(L, false);
}

int TWindowScript::PostMessageToParent(lua_State* L)
{
    return QueueScriptMessage(L, true);
}

int TWindowScript::GetString(lua_State* L)
{
    const TString label = LuaArgString(L, 1);
    TString text;
    // A leading "#" marks literal text: "#Hello" gives "Hello" with no lookup.
    if (label.CStr()[0] == '#')
    {
        text = TString(label.CStr() + 1);
    }
    else if (TStringTable* table = GetWindowAppLink().GetStringTable())
    {
        // Arguments 2 to 6 are passed to the lookup as five substitution strings.
        TString args[5];
        for (int i = 0; i < 5; ++i) args[i] = LuaArgString(L, i + 2);
        text = table->Lookup(label, 5, args);
    }
    else
    {
        // Without a string table the label comes back unchanged.
        text = label;
    }
    // Pushed with its length, so embedded zero bytes are kept.
    lua_pushlstring(L, text.CStr(), static_cast<size_t>(text.Length()));
    return 1;
}

bool TWindowScript::ImageLoaded(TString name)
{
    TWindow* w = FindBelowTopModal(name);
    // True only for an image window that already has a texture.
    return w != nullptr && w->IsKindOf(TImage::ClassId()) &&
           static_cast<TImage*>(w)->GetTexture() != nullptr;
}

void TWindowScript::DestroyWindow(TString name)
{
    TWindowManager* wm = GetWindowManager();
    // Searched below the current window, unlike SetBitmap, which searches below the top modal.
    TWindow* w = FindBelowCurrent(name);
    if (wm == nullptr || w == nullptr) return;
    // A window on the modal stack, or one with no parent, is never destroyed here.
    if (w->GetParent() == nullptr || wm->IsOnModalStack(w))
    {
        LogPrintf("DestroyWindow: \"%s\" is a modal or has no parent; refused", name.CStr());
        return;
    }
    // Detached at once, so later searches miss it, while the manager carries out the deletion
    // later.
    w->GetParent()->RemoveChild(w);
    wm->ScheduleDelete(w);
}

void TWindowScript::DoFitToChildren()
{
    if (TWindow* current = GetCurrentWindow()) current->FitToChildren();
}

void TWindowScript::SetState(TString key, TString value)
{
    // Ignored when the app link has no game state yet.
    if (THostGameState* gs = GetWindowAppLink().GetGameState()) gs->SetState(key, value);
}
