// The window script: construction, the window type registry, the
// current-window stack, making windows from tables, and the hand-over of
// messages and commands to the waiting script.
#include "ui/WindowScript.h"

#include <cctype>

#include "core/Log.h"
#include "script/Binding.h"
#include "script/LuaFunction.h"
#include "script/LuaStackGuard.h"
#include "script/LuaTable.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Message.h"
#include "ui/MovieHost.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextEdit.h"
#include "ui/Window.h"
#include "ui/WindowManager.h"
#include "ui/WindowStyle.h"

// The window library's source bytes and their count; RunLibrary passes both to DoBuffer, so the
// text's length comes from the size and not from a terminating zero byte.
extern const unsigned char kWindowLibraryText[];
extern const std::size_t kWindowLibraryText_size;

const char* GetWindowLibraryText()
{
    // The unsigned bytes are reinterpreted in place as chars for the Lua loader.
    return reinterpret_cast<const char*>(kWindowLibraryText);
}

size_t GetWindowLibrarySize()
{
    return kWindowLibraryText_size;
}

namespace
{

// The name goes into Lua source as an identifier and a string.
bool IsTypeName(const TString& name)
{
    const char* s = name.CStr();
    // Empty names and names that start with a digit are refused, so "2D" fails here while "Text2"
    // goes on to the loop.
    if (*s == '\0' || std::isdigit(static_cast<unsigned char>(*s))) return false;
    for (; *s != '\0'; ++s)
    {
        const unsigned char c = static_cast<unsigned char>(*s);
        // Bytes of 0x80 and above are refused before isalnum sees them, so locale-dependent
        // letters cannot pass; "Text Edit" fails on the space, while "Text_Edit" passes.
        if (c >= 0x80 || !(std::isalnum(c) || c == '_')) return false;
    }
    return true;
}

}  // namespace

TWindowScript::TWindowScript()
{
    // Without a Lua state nothing is bound, registered or run, so the type registry and the window
    // stack stay empty.
    if (GetState() == nullptr) return;
    // Bindings are published before any Lua runs, so the type constructors and the library find
    // them as globals.
    PublishBindings();
    RegisterWindowType("Bitmap", TImage::ClassId());
    RegisterWindowType("Button", TButton::ClassId());
    RegisterWindowType("Slider", TSlider::ClassId());
    RegisterWindowType("Text", TText::ClassId());
    RegisterWindowType("TextEdit", TTextEdit::ClassId());
    RegisterWindowType("Window", TWindow::ClassId());
    RegisterMessageMetatable(GetState());
    // The library runs last, after the types and the message metatable exist.
    RunLibrary();
}

TWindowScript::~TWindowScript()
{
    // Windows kept aside for a screen that never came up belong to no modal.
    for (const SAside& aside : aside_)
        for (TScriptHandle handle : aside.children) delete TWindow::FromHandle(handle);
    aside_.clear();
    // StopMovie also clears the window manager's movie flags, so no playing state is left behind
    // by the script.
    StopMovie();
    // Emptying the stack drops every value still pushed on this script's state.
    if (GetState() != nullptr) lua_settop(GetState(), 0);
    types_.clear();
    windows_.clear();
}

namespace
{

// The registry key of the library's "ResumeAfterFailedScreen" as it defined it.
const char kHeldResume = 0;

}  // namespace

void TWindowScript::RunLibrary()
{
    // Runs the library under the chunk name "gScreenInit", which defines its globals before one of
    // them is copied aside below.
    DoBuffer(GetWindowLibraryText(), GetWindowLibrarySize(), "gScreenInit");
    lua_State* L = GetState();
    TLuaStackGuard stack(L);
    // The key is the address of kHeldResume, which no string key can equal; the raw get reads the
    // global as the library left it, without any metatable.
    lua_pushlightuserdata(L, const_cast<char*>(&kHeldResume));
    lua_pushstring(L, "ResumeAfterFailedScreen");
    lua_rawget(L, LUA_GLOBALSINDEX);
    // Stores the function, or nil if the library defined none, in the registry, where a later
    // change to the global does not reach it.
    lua_rawset(L, LUA_REGISTRYINDEX);
}

bool TWindowScript::WaitForOpenScreensAgain()
{
    lua_State* L = GetState();
    // Only a script that is neither suspended nor running is restarted; otherwise the result is
    // false and nothing changes.
    if (L == nullptr || IsYielded() || IsRunning()) return false;
    const int top = lua_gettop(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kHeldResume));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) == LUA_TFUNCTION)
        RunFunction(0, 1);
    else
        LogPrintf("ERROR: the window library's ResumeAfterFailedScreen is missing");
    // Back to the height at entry: the function returned was started as
    // the coroutine (see DoLuaString).
    if (lua_gettop(L) > top) lua_settop(L, top);
    // True only when the newly started coroutine reached a yield; an error or a finished run
    // leaves it not yielded.
    return IsYielded();
}

// ---------------------------------------------------------------------------
// Types and windows

void TWindowScript::RegisterWindowType(const TString& typeName, TWindowClassId id)
{
    if (!IsTypeName(typeName))
    {
        LogPrintf("RegisterWindowType: refused type name \"%s\"", typeName.CStr());
        return;
    }
    // A name whose class id has no factory could never be built by GenericCreate, so it is refused
    // before any Lua is defined.
    if (GetClassFactory(id) == nullptr)
    {
        LogPrintf("RegisterWindowType: type \"%s\" has no factory", typeName.CStr());
        return;
    }
    const char* n = typeName.CStr();
    // For "Button" this defines a global Button(table) that calls Creating('Button', table), sets
    // table.typename to 'Button' and returns a closure that later calls DoWindow(table); the name
    // appears both bare and quoted, which is why IsTypeName restricts it.
    DoLuaString(TString::Format("function %s( table )\tCreating( '%s', table );\ttable.typename='%s';\n"
                                "\treturn function() DoWindow( table ) end end;",
                                n, n, n));
    // Recorded after the Lua function is defined; registering the same name again replaces both
    // the function and the class id.
    types_[n] = id;
}

bool TWindowScript::IsRegisteredType(const TString& typeName) const
{
    // Matches exactly, case included, the names given to RegisterWindowType.
    return types_.count(typeName.CStr()) != 0;
}

TWindow* TWindowScript::GetCurrentWindow() const
{
    return windows_.empty() ? nullptr : windows_.back();
}

void TWindowScript::SetTopModal(TWindow* window)
{
    // A new top modal replaces the whole stack: it becomes the single entry and the current
    // window, and windows pushed over the previous modal drop off the stack.
    windows_.clear();
    windows_.push_back(window);
}

void TWindowScript::PushWindow(TWindow* window)
{
    windows_.push_back(window);
}

void TWindowScript::PopWindow()
{
    // The bottom entry is never popped, so an extra pop from a script keeps the top modal current
    // instead of emptying the stack.
    if (windows_.size() > 1) windows_.pop_back();
}

void TWindowScript::ForgetWindow(TWindow* window)
{
    // Left in place as null so pushes and pops still pair up.
    for (TWindow*& w : windows_)
        if (w == window) w = nullptr;
}

void TWindowScript::GenericCreate(TLuaTable* table)
{
    if (table == nullptr) return;
    // The typename is the one the Lua constructor from RegisterWindowType stamped on the table; an
    // unknown or missing name makes nothing.
    const TString typeName = table->GetString("typename");
    auto it = types_.find(typeName.CStr());
    if (it == types_.end()) return;
    TWindowFactory factory = GetClassFactory(it->second);
    if (factory == nullptr) return;
    // AttachNewWindow takes the factory's window from here on, deleting it when it cannot be
    // attached.
    AttachNewWindow(factory(), table);
}

bool TWindowScript::AttachNewWindow(TWindow* window, TLuaTable* table)
{
    if (window == nullptr) return false;
    TWindow* parent = GetCurrentWindow();
    // With no current window there is no parent to attach to; the new window is deleted, since
    // nothing else holds it.
    if (parent == nullptr || !parent->AddChild(window, true))
    {
        delete window;
        return false;
    }
    // The style is read from the table and applied by Init before the push, so the window becomes
    // current only once it is initialised.
    TWindowStyle style(GetState(), table);
    window->Init(style);
    // The new window becomes current, so GenericCreate calls that follow attach to it until it is
    // popped.
    windows_.push_back(window);
    // Publishes the new window's size as Lua globals: a 640 by 480 window sets gDialogWidth to 640
    // and gDialogHeight to 480.
    SetGlobalNumber("gDialogWidth", window->GetWidth());
    SetGlobalNumber("gDialogHeight", window->GetHeight());
    // The hook runs last and sees the window already attached, initialised and current.
    if (creationHook_) creationHook_(window, style);
    return true;
}

bool TWindowScript::RunText(const TString& text)
{
    // True only when DoLuaString reports 0.
    return DoLuaString(text) == 0;
}

bool TWindowScript::SetTranslateLabels(bool translate)
{
    // Returns the previous setting so a caller can restore it after a temporary change.
    const bool previous = translateLabels_;
    translateLabels_ = translate;
    return previous;
}

// ---------------------------------------------------------------------------
// Messages and the wait

inline void TWindowScript::PushMessage(std::unique_ptr<TMessage>& message)
{
    lua_State* L = GetState();
    if (message->IsKindOf(TLuaMessageWrapper::ClassId()))
    {
        // The value keeps the script's message alive; the wrapper is done.
        static_cast<TLuaMessageWrapper*>(message.get())->GetLuaValue().PushOn(L);
        message.reset();
        return;
    }
    // Any other message is handed to a new Lua value that owns it, which leaves message empty.
    PushMessageValue(L, std::move(message));
}

bool TWindowScript::PostToScript(std::unique_ptr<TMessage> message,
                                 std::unique_ptr<TLuaFunction> command)
{
    lua_State* L = GetState();
    if (L == nullptr) return false;
    // Not suspended: nothing is waiting for the values, so they are queued in Lua tables for the
    // script to read later.
    if (!IsYielded())
    {
        if (message != nullptr)
        {
            PushMessage(message);
            // The message value is parked in a global so the queue insertion, written in Lua, can
            // reach it; the same Lua line sets the global back to nil.
            lua_pushstring(L, "gMessageToQueue");
            // Moves the key below the value, giving the key-then-value order that lua_settable
            // needs.
            lua_insert(L, -2);
            lua_settable(L, LUA_GLOBALSINDEX);
            DoLuaString("table.insert(gMessageQueue,gMessageToQueue); gMessageToQueue=nil;");
        }
        if (command)
        {
            // The command goes to its own queue the same way, through the global
            // "gMessageCommand".
            lua_pushstring(L, "gMessageCommand");
            command->PushOn(L);
            lua_settable(L, LUA_GLOBALSINDEX);
            DoLuaString("table.insert(gCommandQueue,gMessageCommand); gMessageCommand=nil;");
        }
        return true;
    }
    // Suspended in HandleGetMessage: the values become the results of that yield.
    if (waitState_ == kScriptWaiting)
    {
        // The waiting script always receives a message first; a command without a message arrives
        // after a kCommandOnly message, so nargs is 2 with a command and 1 without.
        if (message == nullptr) message = std::make_unique<TMessage>(kCommandOnly);
        PushMessage(message);
        int nargs = 1;
        if (command)
        {
            command->PushOn(L);
            ++nargs;
        }
        // The command's Lua value is now on the stack, and the wrapper object is released.
        command.reset();
        // Cleared before the resume: a script that waits again sets it anew.
        waitState_ = kScriptResumed;
        // Resume gives the nargs values to the coroutine as the results of HandleGetMessage.
        Resume(nargs);
        return true;
    }
    // Suspended elsewhere: nobody can take the message.
    message.reset();
    if (command)
    {
        // On a scratch coroutine: the suspended one stays as it is.
        command->PushOn(L);
        RunFunction(0, 0);
    }
    // False even when the command ran: the result reports only whether the message was delivered.
    return false;
}

int TWindowScript::PassClosure()
{
    lua_State* L = GetState();
    // Declining pops the closure the caller left on top, so the stack is back as it was.
    if (waitState_ != kScriptWaiting || !IsYielded())
    {
        lua_pop(L, 1);
        return kClosureDeclined;
    }
    // Nil goes under the closure, so the waiting script receives (nil, closure): no message and
    // then the closure, the same order PostToScript uses for a message and a command.
    lua_pushnil(L);
    lua_insert(L, -2);
    waitState_ = kScriptResumed;
    return Resume(2);
}

bool TWindowScript::DoTask()
{
    // A suspended script is marked resumed before the base task runs, because the timer set by
    // HandleGetMessage wakes it there; a script that waits again sets kScriptWaiting anew.
    if (IsYielded()) waitState_ = kScriptResumed;
    return TScript::DoTask();
}

void TWindowScript::WakeOnClose()
{
    // Only a suspended script can be woken, and it receives no values, so HandleGetMessage returns
    // nothing to it.
    if (!IsYielded()) return;
    waitState_ = kScriptResumed;
    Resume(0);
}

int TWindowScript::WaitBinding(lua_State* L)
{
    // The upvalue is the light userdata stored by PublishBindings: the script itself.
    auto* self = static_cast<TWindowScript*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (L != self->GetState())
    {
        // A wait loop there would spin forever on the nothing it gets back:
        // end the caller's run instead.
        lua_pushstring(L, "HandleGetMessage: only the window script's own coroutine can wait");
        return lua_error(L);
    }
    // With an argument, as in HandleGetMessage(500), a timer is set from that integer before the
    // wait; with none, any timer stops, so only a message or a command wakes the script.
    const int n = lua_gettop(L);
    if (n >= 1)
        self->SetTimer(LuaArgInteger<int32_t>(L, 1), true, true, false);
    else
        self->StopTimer();
    // Marked waiting before the yield, because PostToScript and PassClosure resume the script only
    // in this state.
    self->waitState_ = kScriptWaiting;
    // The value of gYieldResult is the single value yielded to the resumer.
    lua_getstaticglobal(L, "gYieldResult");
    return lua_yield(L, 1);
}

// ---------------------------------------------------------------------------
// Attachment and the movie

TTask* TWindowScript::AttachToManager()
{
    // Bound only when a state exists; the script itself is returned as the task.
    if (GetState() != nullptr)
        LuaBindMember(GetState(), "SetTopModalOnly", this, &TWindowScript::SetTopModalOnly);
    return this;
}

void TWindowScript::SetTopModalOnly(bool on)
{
    if (TWindowManager* wm = GetWindowManager()) wm->SetTopModalOnly(on);
}

bool TWindowScript::StartMovie(TString movieName, bool translate, bool allowInput)
{
    // An empty name is refused before the current movie is touched, so that movie keeps playing.
    if (movieName.IsEmpty()) return false;
    // Any current movie stops first and clears the manager's flags, so at most one movie host
    // exists.
    StopMovie();
    movie_ = MakeMovieHost(movieName);
    if (!movie_) return false;
    // When Play fails the host is dropped, and the manager's flags stay cleared from StopMovie.
    if (!movie_->Play(0, translate, allowInput))
    {
        movie_.reset();
        return false;
    }
    // The manager learns of the movie only once it plays, together with whether input reaches it.
    if (TWindowManager* wm = GetWindowManager())
    {
        wm->SetMoviePlaying(true);
        wm->SetMovieInput(allowInput);
    }
    return true;
}

bool TWindowScript::IsMoviePlaying()
{
    // False without a host, and also false for a host that is still held after its playback has
    // ended.
    return movie_ && movie_->IsPlaying();
}

void TWindowScript::StopMovie()
{
    // Without a host the manager's flags are left as they are.
    if (!movie_) return;
    movie_->Stop();
    // The host is destroyed only after Stop has run on it.
    movie_.reset();
    if (TWindowManager* wm = GetWindowManager())
    {
        wm->SetMoviePlaying(false);
        wm->SetMovieInput(false);
    }
}

void TWindowScript::StopMovieIfPlaying()
{
    // Serves the link interface with the same behaviour as StopMovie.
    StopMovie();
}
