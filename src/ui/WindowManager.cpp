// The window manager: modal stack, event routing, messages, deferred
// deletion and frame pacing.
#include "ui/WindowManager.h"

#include <algorithm>
#include <utility>

#include "core/Clock.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Task.h"
#include "graphics/DrawContext.h"
#include "platform/TerminationWatch.h"
#include "ui/Message.h"
#include "ui/ModalWindow.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "ui/WindowAppLink.h"
#include "ui/WindowScript.h"
#include "ui/WindowScriptLink.h"
#include "ui/WindowSpider.h"
#include "ui/XSellWindow.h"

// Set by the constructor and cleared by the destructor only while it still names that manager;
// GetWindowManager reads it.
TWindowManager* window_manager_detail::gManager = nullptr;

TScript* GetWindowManagerScript()
{
    TWindowManager* wm = GetWindowManager();
    // The script link is cast to TScript at run time, so a link that is not a TScript yields null,
    // just as a missing manager or script does.
    return wm != nullptr ? dynamic_cast<TScript*>(wm->GetScript()) : nullptr;
}
using window_manager_detail::gManager;

namespace
{

// Frame intervals in milliseconds used by Draw: the fast one applies when the application reports
// a fast frame rate, the slow one otherwise.
constexpr uint32_t kFastFrameMs = 12;
constexpr uint32_t kSlowFrameMs = 200;
// The frame check relies on it: a frame not due at the fast rate is not due
// at the slow one.
static_assert(kFastFrameMs <= kSlowFrameMs);

bool IsModal(const TWindow* w)
{
    return w != nullptr && w->IsModalWindow();
}

TModalWindow* AsModal(TWindow* w)
{
    // The downcast is guarded by the window's own modal query, so any null or non-modal window
    // yields null.
    return IsModal(w) ? static_cast<TModalWindow*>(w) : nullptr;
}

bool MatchesNameOrId(const TWindow* w, const TString& text)
{
    // Either the name or the id string may match; PopModal uses it both to find the target and to
    // stop popping at it.
    return w->GetName() == text || w->GetIdString() == text;
}

}  // namespace

TWindowManager::TWindowManager()
{
    gManager = this;
}

TWindowManager::~TWindowManager()
{
    listeners_.clear();
    while (!modals_.empty()) PopTopModal();
    DeletePending();
    // The list is swapped out first, so a destructor that reports back through WindowDestroyed
    // erases from the new, empty overlays_ rather than the vector being walked.
    std::vector<TWindow*> overlays;
    overlays.swap(overlays_);
    for (TWindow* w : overlays) delete w;
    // Deleting windows may have queued more; nothing delivers them now. One
    // at a time: a message's destructor may still queue another.
    while (!queue_.empty()) queue_.pop_front();
    capture_.reset();
    // The task leaves the task list before the script it belongs to is deleted.
    DetachScriptTask();
    script_.reset();
    // The global is cleared only if no newer manager has replaced it.
    if (gManager == this) gManager = nullptr;
}

// ---------------------------------------------------------------------------
// Script

void TWindowManager::CreateRootScreen(int width, int height)
{
    // A root screen already installed wins, and the size given is ignored.
    if (screen_ != nullptr) return;
    TScreen* screen = new TScreen();
    screen->SetSize(width, height);
    SetScreen(screen);
}

bool TWindowManager::SetTranslateLabels(bool translate)
{
    // With a script the setting lives there and its previous value is returned; without one it is
    // kept here, and SetScript hands it to the next script.
    if (script_) return script_->SetTranslateLabels(translate);
    const bool previous = translateLabels_;
    translateLabels_ = translate;
    return previous;
}

bool TWindowManager::GetTranslateLabels() const
{
    return script_ ? script_->GetTranslateLabels() : translateLabels_;
}

namespace
{
std::function<void(TScript&)> gWindowScriptHook;
}  // namespace

void SetWindowScriptHook(std::function<void(TScript& script)> hook)
{
    gWindowScriptHook = std::move(hook);
}

void TWindowManager::CreateWindowScript()
{
    auto* script = new TWindowScript();
    // The hook sees the script before SetScript registers types or attaches its task.
    if (gWindowScriptHook) gWindowScriptHook(*script);
    SetScript(script);
}

void TWindowManager::StopMovieIfPlaying()
{
    if (script_) script_->StopMovieIfPlaying();
}

void TWindowManager::DetachScriptTask()
{
    // The list would delete the script a second time.
    if (scriptTask_ != nullptr && scriptTaskList_ != nullptr) scriptTaskList_->Remove(scriptTask_);
    // Both fields are cleared even when either was null, so a repeated call does nothing.
    scriptTask_ = nullptr;
    scriptTaskList_ = nullptr;
}

void TWindowManager::SetScript(TWindowScriptLink* script)
{
    // The old script's task leaves the list before reset deletes the old script.
    DetachScriptTask();
    script_.reset(script);
    if (script_)
    {
        // Carries over the label setting stored while there was no script.
        script_->SetTranslateLabels(translateLabels_);
        script_->RegisterWindowType("XSellWindow", TXSellWindow::ClassId());
        // A script installed after modals were pushed starts with the current top.
        if (TWindow* top = GetTopModal()) script_->SetTopModal(top);
        scriptTask_ = script_->AttachToManager();
        // The task list is fetched only when the script produced a task; remembering it lets
        // DetachScriptTask remove the task from that same list.
        scriptTaskList_ = scriptTask_ != nullptr ? GetWindowAppLink().GetTaskList() : nullptr;
        if (scriptTaskList_ != nullptr) scriptTaskList_->Add(scriptTask_);
    }
}

bool TWindowManager::RunScriptForWindow(TWindow* window, const TString& text)
{
    if (!script_) return false;
    // Push and pop bracket the run, so the current-window stack is restored whatever RunText
    // returns.
    script_->PushWindow(window);
    const bool ok = script_->RunText(text);
    script_->PopWindow();
    return ok;
}

void TWindowManager::RegisterWindowType(const TString& typeName, TWindowClassId id)
{
    if (script_) script_->RegisterWindowType(typeName, id);
}

// ---------------------------------------------------------------------------
// Modal stack

TWindow* TWindowManager::GetModal(int depth) const
{
    // Depth counts down from the top: with three modals, depth 0 is index 2, depth 2 is index 0
    // and depth 3 yields null.
    if (depth < 0 || depth >= static_cast<int>(modals_.size())) return nullptr;
    return modals_[modals_.size() - 1 - static_cast<size_t>(depth)];
}

bool TWindowManager::IsOnModalStack(const TWindow* window) const
{
    return Has(modals_, window);
}

void TWindowManager::PushModal(TWindow* modal)
{
    if (modal == nullptr) return;
    // The outline may name a window of the modal about to be covered, so it is cleared.
    outline_ = nullptr;
    if (!hover_.empty())
    {
        // One window's leave may delete another that left with it.
        std::vector<TScriptHandle> left;
        left.reserve(hover_.size());
        // Handles rather than pointers are kept, so a window deleted by an earlier leave is
        // skipped when FromHandle no longer finds it.
        for (TWindow* w : hover_) left.push_back(w->GetScriptHandle());
        // The list is emptied before any leave runs, so leave handlers that touch the hover list
        // see the new state.
        hover_.clear();
        hoverChanged_ = true;
        for (TScriptHandle handle : left)
            if (TWindow* w = TWindow::FromHandle(handle)) w->OnMouseLeave();
    }
    TWindow* previous = GetTopModal();
    // The covered modal's focus is remembered only when it is a descendant other than the modal
    // itself; PopTopModal gives it back through TakeCoveredFocus.
    if (previous != nullptr && focus_ != nullptr && focus_ != previous && previous->Contains(focus_))
        coveredFocus_.emplace_back(previous, focus_);
    modals_.push_back(modal);
    if (previous != nullptr)
    {
        // The new modal becomes a child of the covered one, whose clock stops; PopModal starts the
        // new top's clock again.
        previous->AddChild(modal, false);
        if (TModalWindow* m = AsModal(previous)) m->GetClock().Stop();
    }
    SetFocusWindow(modal);
    if (script_) script_->SetTopModal(modal);
    modal->OnAttached();
    // A modal still zero wide after OnAttached takes its parent's full size.
    if (modal->GetWidth() == 0 && modal->GetParent() != nullptr)
        modal->SetSize(modal->GetParent()->GetWidth(), modal->GetParent()->GetHeight());
    Invalidate();
}

void TWindowManager::PopTopModal()
{
    TWindow* top = GetTopModal();
    if (top == nullptr) return;
    if (TWindow* parent = top->GetParent()) parent->RemoveChild(top);
    // Deletion waits for the start of the next event, so top stays usable for the rest of this
    // method.
    ScheduleDelete(top);
    Erase(modals_, top);
    // The popped modal's tasks are deleted now rather than with the window.
    if (TModalWindow* m = AsModal(top)) m->DeleteTasks();
    if (TWindow* newTop = GetTopModal())
    {
        if (script_) script_->SetTopModal(newTop);
        // The focus kept when newTop was covered is preferred; without one, newTop itself takes
        // the focus.
        TWindow* kept = TakeCoveredFocus(newTop);
        SetFocusWindow(kept != nullptr ? kept : newTop);
    }
    else if (script_)
    {
        script_->SetTopModal(nullptr);
    }
    // The spider visits the popped modal's children after it has left the stack and the focus has
    // moved.
    TModalPoppedSpider popped;
    top->VisitChildren(popped);
    Invalidate();
    // Makes a DrawModalStack in progress stop; Draw clears the flag on its next pass.
    abortDraw_ = true;
}

void TWindowManager::PopModal(const TString& text)
{
    outline_ = nullptr;
    TWindow* found = nullptr;
    // The walk goes up the parent chain from the top, which tracks the stack because PushModal
    // makes each modal a child of the one below.
    for (TWindow* w = GetTopModal(); w != nullptr; w = w->GetParent())
    {
        if (MatchesNameOrId(w, text))
        {
            found = w;
            break;
        }
    }
    // Nothing is popped when no modal on the chain matches; otherwise modals pop from the top
    // until the match itself is gone. Example: with screen, A, B and text naming A, B and then A
    // are popped.
    if (found != nullptr)
    {
        while (TWindow* top = GetTopModal())
        {
            const bool last = MatchesNameOrId(top, text);
            PopTopModal();
            if (last) break;
        }
    }
    // Runs even when nothing was popped, restarting the clock that PushModal stopped.
    if (TModalWindow* m = AsModal(GetTopModal())) m->GetClock().Start();
}

bool TWindowManager::SetScreen(TScreen* screen)
{
    if (screen == nullptr) return false;
    screen_ = screen;
    // The screen goes on the modal stack like any other modal; pushed over an existing stack, it
    // becomes a child of the current top.
    PushModal(screen);
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc != nullptr && GetWindowAppLink().IsDisplayReady())
    {
        const TRect v = dc->GetViewport();
        // An empty or inverted viewport leaves the screen at its current size.
        if (v.right > v.left && v.bottom > v.top)
            screen->SetSize(v.right - v.left, v.bottom - v.top);
    }
    return screen->OnAttached();
}

// ---------------------------------------------------------------------------
// Focus and hover

TWindow* TWindowManager::SetFocusWindow(TWindow* window)
{
    TWindow* previous = focus_;
    focus_ = window;
    // Only the new window is told, with the old one as its argument; the previous window gets no
    // notice.
    if (window != nullptr) window->OnFocusChanged(previous);
    return previous;
}

TWindow* TWindowManager::ReplaceFocusWindow(TWindow* window)
{
    TWindow* previous = focus_;
    focus_ = window;
    return previous;
}

void TWindowManager::AddHover(TWindow* window)
{
    // A duplicate is ignored, and new entries go to the front, so the newest hovered window is
    // walked first.
    if (window == nullptr || Has(hover_, window)) return;
    hover_.insert(hover_.begin(), window);
}

void TWindowManager::RemoveHover(TWindow* window)
{
    if (!Has(hover_, window)) return;
    Erase(hover_, window);
    // hoverChanged_ is set only when something was actually removed.
    hoverChanged_ = true;
}

// ---------------------------------------------------------------------------
// Messages

void TWindowManager::QueueMessage(std::unique_ptr<TMessage> message)
{
    if (message != nullptr) queue_.push_back(std::move(message));
}

void TWindowManager::FlushMessages()
{
    while (!queue_.empty())
    {
        // Each message leaves the queue before delivery, so handlers can queue more; those are
        // delivered in the same loop.
        std::unique_ptr<TMessage> m = std::move(queue_.front());
        queue_.pop_front();
        // Delivery may move the message out; whatever is left in m is destroyed at the end of the
        // iteration.
        DeliverMessage(m);
    }
}

void TWindowManager::DeliverMessage(std::unique_ptr<TMessage>& message)
{
    // A quit message is destroyed before Quit is called, and nothing else sees it.
    if (message->GetKind() == kQuitNow)
    {
        message.reset();
        GetWindowAppLink().Quit(0);
        return;
    }
    TWindow* receiver = message->GetReceiver();
    if (receiver == nullptr)
    {
        // Listeners are offered InnerMessage of the message; with no listeners that call is
        // skipped.
        TMessage* inner = listeners_.empty() ? message.get() : InnerMessage(message.get());
        for (auto& listener : listeners_)
        {
            // A listener that takes the message ends delivery, and the caller's pointer then
            // deletes it.
            if (listener->OnMessage(inner)) return;
        }
        // An unclaimed message goes to the focus window, or else to the top modal, and is dropped
        // when neither exists.
        receiver = focus_ != nullptr ? focus_ : GetTopModal();
        if (receiver == nullptr) return;
    }
    receiver->SendMessage(std::move(message));
}

void TWindowManager::AddListener(TMessageListener* listener)
{
    // The manager takes ownership, and listeners are asked in the order they were added.
    if (listener != nullptr) listeners_.emplace_back(listener);
}

// ---------------------------------------------------------------------------
// Deletion

bool TWindowManager::IsPendingDelete(const TWindow* window) const
{
    return Has(pending_, window);
}

void TWindowManager::ScheduleDelete(TWindow* window)
{
    // Scheduling twice does nothing, so pending_ never holds a window twice and DeletePending
    // deletes each window once.
    if (window == nullptr || IsPendingDelete(window)) return;
    if (TWindow* parent = window->GetParent()) parent->RemoveChild(window);
    outline_ = nullptr;
    pending_.push_back(window);
    // Queued messages for the window or any of its descendants lose their receiver and fall
    // through to listeners or the focus on delivery.
    ClearReceivers(window, true);
    RemoveHover(window);
}

void TWindowManager::ClearReceivers(const TWindow* window, bool inside)
{
    for (const std::unique_ptr<TMessage>& m : queue_)
    {
        TWindow* r = m->GetReceiver();
        if (r == nullptr) continue;
        // With inside false, only messages addressed to the window itself are cleared, and
        // Contains is never called.
        if (r == window || (inside && window->Contains(r))) m->SetReceiver(nullptr);
    }
}

TWindow* TWindowManager::TakeCoveredFocus(TWindow* modal)
{
    TWindow* kept = nullptr;
    for (auto it = coveredFocus_.begin(); it != coveredFocus_.end();)
    {
        // Every entry for modal is removed; when there are several, the focus of the last one is
        // kept.
        if (it->first == modal)
        {
            kept = it->second;
            it = coveredFocus_.erase(it);
        }
        else
        {
            ++it;
        }
    }
    // Moved out of the modal since: the modal itself takes the focus.
    return kept != nullptr && modal->Contains(kept) ? kept : nullptr;
}

void TWindowManager::WindowDestroyed(TWindow* window)
{
    outline_ = nullptr;
    if (focus_ == window) focus_ = nullptr;
    // Entries naming the window as modal or as kept focus are dropped, so TakeCoveredFocus never
    // hands it back.
    std::erase_if(coveredFocus_, [window](const std::pair<TWindow*, TWindow*>& entry)
                  { return entry.first == window || entry.second == window; });
    RemoveHover(window);
    Erase(modals_, window);
    Erase(overlays_, window);
    Erase(pending_, window);
    if (screen_ == window) screen_ = nullptr;
    ClearReceivers(window, false);
    // Any modal on the stack whose focus child was this window loses that focus child.
    for (TWindow* w : modals_)
    {
        TModalWindow* m = AsModal(w);
        if (m != nullptr && m->GetFocusChild() == window) m->SetFocusChild(nullptr);
    }
    if (script_) script_->ForgetWindow(window);
}

void TWindowManager::DeletePending()
{
    bool any = false;
    // Destructors may schedule more; those go in the same pass.
    while (!pending_.empty())
    {
        std::vector<TWindow*> batch;
        batch.swap(pending_);
        // Each batch is swapped out before deleting, so windows scheduled by destructors land in a
        // fresh vector and are deleted in the next round.
        for (TWindow* w : batch) delete w;
        any = true;
    }
    // The outline is cleared and a redraw requested only when something was deleted.
    if (any)
    {
        outline_ = nullptr;
        Invalidate();
    }
}

void TWindowManager::AddOverlay(TWindow* window)
{
    // Duplicates are ignored; the destructor deletes every overlay.
    if (window != nullptr && !Has(overlays_, window)) overlays_.push_back(window);
}

// ---------------------------------------------------------------------------
// Events

void TWindowManager::HandleEvent(const TEvent& event)
{
    if (event.type == kEventEmpty) return;
    TClockPass pass;
    // A display mode change drops the capture texture.
    if (event.type == kEventDisplayModeChanged) capture_.reset();
    if (event.type == kEventClose && script_) script_->WakeOnClose();
    // Windows scheduled during the last event are deleted before any routing, so no handler below
    // sees them.
    DeletePending();
    // With no modals, only the steps above run.
    if (modals_.empty()) return;

    switch (event.type)
    {
        case kEventIdle:
            // Idle runs the top modal's idle tasks, delivers queued messages, then gives Draw the
            // chance to draw a frame.
            if (TModalWindow* top = AsModal(GetTopModal())) top->RunTasks(TaskPhaseIdle);
            FlushMessages();
            Draw();
            break;
        case kEventLeftDown:
        case kEventButton:
        case kEventLeftUp:
        case kEventMouseMove:
        case kEventHover:
            HandleMouse(event);
            break;
        case kEventMouseLeave:
            MouseLeaveAll();
            FlushMessages();
            break;
        case kEventKeyDown:
        case kEventKeyUp:
        case kEventChar:
        case kEventCharUtf8:
        {
            // A hot key that typed no character must not eat the next one.
            if (event.type == kEventKeyDown) SetSwallowNextChar(false);
            TWindow* target = focus_ != nullptr ? focus_ : GetTopModal();
            const TWindow* topBefore = GetTopModal();
            DispatchEvent(target, event, false);
            // A key that opened or closed a dialog has done its work: its
            // character must not act again in the dialog now on top (Escape
            // that asked the quit question would answer it "No" at once).
            if (event.type == kEventKeyDown && GetTopModal() != topBefore) SetSwallowNextChar(true);
            FlushMessages();
            break;
        }
        case kEventRedraw:
            Invalidate();
            FlushMessages();
            Draw();
            break;
        case kEventActivate:
            break;
        default:
            // Other events deliver queued messages first, then go to the top modal.
            FlushMessages();
            if (TWindow* top = GetTopModal()) DispatchEvent(top, event, false);
            break;
    }
}

void TWindowManager::HoverCapture(const TEvent& event)
{
    // The top is recorded so the walk stops as soon as a handler pushes or pops a modal; the rest
    // of the snapshot is then skipped.
    TWindow* top = GetTopModal();
    const bool relative = GetWindowAppLink().IsRelativeMouse();
    // A copy is walked because leave and dispatch handlers may change hover_.
    const std::vector<TWindow*> snapshot = hover_;
    hoverChanged_ = false;
    for (TWindow* w : snapshot)
    {
        // Left the list (or was destroyed) since the walk began.
        if (!Has(hover_, w)) continue;
        // In relative mouse mode position never triggers a leave; otherwise a pointer outside the
        // screen rectangle does, and the event still goes to the window if it stays in the list.
        if (!relative && !w->GetScreenRect().Contains(event.x, event.y))
        {
            w->OnMouseLeave();
            if (GetTopModal() != top) return;
            if (!Has(hover_, w)) continue;
        }
        TEvent local = event;
        // Relative moves carry deltas and are left untranslated; every other event is made local
        // to the window.
        if (!(relative && event.type == kEventMouseMove))
        {
            const TPoint p = w->FromScreen(TPoint(event.x, event.y));
            local.x = p.x;
            local.y = p.y;
        }
        DispatchEvent(w, local, false);
        if (GetTopModal() != top) return;
    }
}

void TWindowManager::HandleMouse(const TEvent& event)
{
    // While the hover list holds any window, those windows get every mouse event and hit testing
    // is skipped.
    if (!hover_.empty())
    {
        HoverCapture(event);
        FlushMessages();
        return;
    }
    // A relative move with no hovered window goes nowhere.
    if (event.type == kEventMouseMove && GetWindowAppLink().IsRelativeMouse()) return;

    const bool overlayMouse = GetSettingBool(kSettingOverlayMouse);
    if (overlayMouse)
    {
        // A copy guards against overlays removed during dispatch; removed ones are skipped.
        const std::vector<TWindow*> overlays = overlays_;
        for (TWindow* overlay : overlays)
        {
            if (!Has(overlays_, overlay)) continue;
            TPoint local;
            // The deepest hit inside the overlay gets the event in its own coordinates, and the
            // first overlay that handles it ends routing.
            TWindow* hit =
                overlay->HitDeep(overlay->FromParent(TPoint(event.x, event.y)), -1, &local);
            if (hit == nullptr) continue;
            TEvent e = event;
            e.x = local.x;
            e.y = local.y;
            if (DispatchEvent(hit, e, false))
            {
                outline_ = hit;
                if (outlineEnabled_) Invalidate();
                FlushMessages();
                return;
            }
        }
    }

    TWindow* top = GetTopModal();
    TPoint local;
    // The hit becomes the outline even when it is null.
    TWindow* hit = top->HitDeep(top->FromScreen(TPoint(event.x, event.y)), -1, &local);
    outline_ = hit;
    if (outlineEnabled_) Invalidate();
    bool handled = false;
    if (hit != nullptr)
    {
        TEvent e = event;
        e.x = local.x;
        e.y = local.y;
        handled = DispatchEvent(hit, e, false);
    }
    // An unhandled left-up with overlay mouse on is turned into a press-any-key message.
    if (!handled && overlayMouse && event.type == kEventLeftUp)
        QueueMessage(std::make_unique<TMessage>(kPressAnyKey, "mouse:up"));
    FlushMessages();
}

void TWindowManager::MouseLeaveAll()
{
    TWindow* top = GetTopModal();
    const std::vector<TWindow*> snapshot = hover_;
    hoverChanged_ = false;
    for (TWindow* w : snapshot)
    {
        if (!Has(hover_, w)) continue;
        w->OnMouseLeave();
        if (GetTopModal() != top) return;
    }
}

// ---------------------------------------------------------------------------
// Drawing

void TWindowManager::Draw()
{
    // Cleared on every pass, so an abort only affects the draw during which PopTopModal ran.
    abortDraw_ = false;
    if (drawingDisabled_ || !redrawNeeded_) return;
    // Within the fast interval no frame is due at either rate: most passes
    // end here without asking the application anything.
    uint32_t now = 0;
    // Example: 5 ms after the last frame, this check returns; at 50 ms a fast-rate application
    // draws, while a slow-rate one waits until 200 ms have passed.
    if (PassTimeWithin(lastDrawTime_, kFastFrameMs, &now)) return;
    TWindowAppLink& app = GetWindowAppLink();
    // No frame starts until the application reports its previous flip done.
    if (!app.IsFlipDone()) return;
    if (!app.IsFastFrameRate() && PassTimeWithin(lastDrawTime_, kSlowFrameMs, &now)) return;
    // The program ends for a termination request: no frame is drawn (its
    // draw handlers and the driver's present would only hold the end up).
    if (platform::IsTerminationRequested()) return;
    // The time is recorded before drawing, so a frame whose BeginDraw fails still counts for
    // pacing.
    lastDrawTime_ = now;
    DrawFrame(app);
}

// Apart from the frame check: most passes stop there and need none of this.
void TWindowManager::DrawFrame(TWindowAppLink& app)
{
    if (modals_.empty()) return;
    TWindow* bottom = modals_.front();
    // The bottom modal loses kWindowCaptured, and TWindowClearFlags visits its children with that
    // same mask.
    bottom->SetFlags(bottom->GetFlags() & ~kWindowCaptured);
    TWindowClearFlags clear(~kWindowCaptured, true);
    bottom->VisitChildren(clear);

    // Application draw tasks run before the top modal's.
    if (TTaskList* tasks = app.GetTaskList()) tasks->RunTasks(TaskPhaseDraw);
    if (TModalWindow* top = AsModal(GetTopModal())) top->RunTasks(TaskPhaseDraw);
    // The draw pass may have emptied the stack.
    if (modals_.empty()) return;

    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    // The capture texture gets its own pass, in which DrawModalStack leaves out the top layer.
    if (capture_ && dc->BeginRenderTarget(capture_, 0))
    {
        DrawModalStack(kDrawCapture);
        dc->EndRenderTarget();
    }
    if (!dc->BeginDraw(false)) return;
    // The redraw request is consumed only once BeginDraw succeeds; a failed begin leaves it set
    // for the next pass.
    redrawNeeded_ = false;
    // The clip stack keeps its first entry for good: it must be the whole
    // display (again after a mode change).
    const TRect display = dc->GetViewport();
    if (dc->GetState().clipStack.empty() || !(dc->GetClipRect() == display))
        dc->PushClipRect(display);
    // With a capture, the screen tree and then the top modal alone are drawn over it instead of
    // the whole stack.
    if (capture_)
    {
        if (screen_ != nullptr) DrawTree(dc, screen_, kDrawNormal);
        DrawModalStack(kDrawAfterCapture);
    }
    else
    {
        DrawModalStack(kDrawNormal);
    }
    const std::vector<TWindow*> overlays = overlays_;
    for (TWindow* w : overlays)
        if (Has(overlays_, w)) DrawTree(dc, w, kDrawNormal);
    if (outlineEnabled_ && outline_ != nullptr)
    {
        const TRect r = outline_->GetScreenRect();
        const TFloatVector4 red(1.0f, 0.0f, 0.0f, 1.0f);
        // Four 2-pixel strips inside the rectangle: for a rectangle from 10,10 to 110,60, the top
        // strip spans x 10 to 110 and y 10 to 12.
        const TRect lines[4] = {TRect(r.left, r.top, r.right, r.top + 2),
                                TRect(r.right - 2, r.top, r.right, r.bottom),
                                TRect(r.left, r.bottom - 2, r.right, r.bottom),
                                TRect(r.left, r.top, r.left + 2, r.bottom)};
        for (const TRect& line : lines) dc->FillRect(line, red, TTextureRef());
    }
    dc->EndDraw(true);
}

void TWindowManager::DrawModalStack(int pass)
{
    TWindowAppLink& app = GetWindowAppLink();
    if (abortDraw_ || !app.IsAppReady() || modals_.empty() || !app.IsDisplayReady()) return;
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    // The after-capture pass and top-only mode draw just the top modal.
    if (pass == kDrawAfterCapture || topModalOnly_)
    {
        DrawTree(dc, GetTopModal(), pass);
        return;
    }
    // Drawing starts at the highest modal that is opaque, visible and exactly the reference size,
    // because nothing below it can show. With none found it starts at the bottom. Example: for
    // screen, a full-size opaque A and a small B, only A and then B are drawn.
    const TWindow* reference = screen_ != nullptr ? screen_ : modals_.front();
    size_t first = 0;
    for (size_t i = modals_.size(); i-- > 0;)
    {
        const TWindow* m = modals_[i];
        const uint32_t need = kWindowOpaque | kWindowVisible;
        if ((m->GetFlags() & need) == need && m->GetWidth() == reference->GetWidth() &&
            m->GetHeight() == reference->GetHeight())
        {
            first = i;
            break;
        }
    }
    // A snapshot: a handler drawing may pop (and so abort) the stack.
    const std::vector<TWindow*> layers(modals_.begin() + static_cast<std::ptrdiff_t>(first),
                                       modals_.end());
    for (size_t i = 0; i < layers.size(); ++i)
    {
        // The capture pass leaves out the top layer, which the after-capture pass draws over the
        // capture.
        if (pass == kDrawCapture && i + 1 == layers.size()) break;
        if (abortDraw_ || !app.IsDisplayReady()) return;
        DrawTree(dc, layers[i], pass);
    }
}

// ---------------------------------------------------------------------------
// Helpers

void TWindowManager::Erase(std::vector<TWindow*>& list, const TWindow* window)
{
    // Removes every occurrence, not just the first.
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

bool TWindowManager::Has(const std::vector<TWindow*>& list, const TWindow* window)
{
    return std::find(list.begin(), list.end(), window) != list.end();
}
