// The SDL event translation table.
#include "platform/sdl/SdlInput.h"

#include "platform/Keys.h"

namespace platform
{

namespace
{

// Maps a physical key position to the game's key code, used only for keys whose layout keycode has
// no entry of its own. Letters and the digits 1 to 9 go by offset, since SDL numbers them in a
// row: SDL_SCANCODE_C is two after A, so it gives 'A' + 2 = 'C'. SDL puts 0 after 9, so it is
// matched on its own. Any other position gives 0.
int32_t ScancodeToVirtualKey(SDL_Scancode sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    switch (sc)
    {
        case SDL_SCANCODE_0:
            return '0';
        case SDL_SCANCODE_SEMICOLON:
            return kVkOem1;
        case SDL_SCANCODE_EQUALS:
            return kVkOemPlus;
        case SDL_SCANCODE_COMMA:
            return kVkOemComma;
        case SDL_SCANCODE_MINUS:
            return kVkOemMinus;
        case SDL_SCANCODE_PERIOD:
            return kVkOemPeriod;
        case SDL_SCANCODE_SLASH:
            return kVkOem2;
        case SDL_SCANCODE_GRAVE:
            return kVkOem3;
        case SDL_SCANCODE_LEFTBRACKET:
            return kVkOem4;
        case SDL_SCANCODE_BACKSLASH:
            return kVkOem5;
        case SDL_SCANCODE_RIGHTBRACKET:
            return kVkOem6;
        case SDL_SCANCODE_APOSTROPHE:
            return kVkOem7;
        case SDL_SCANCODE_NONUSBACKSLASH:
            return kVkOem102;
        default:
            return 0;
    }
}

}  // namespace

// Works from the layout keycode (sym) first and turns to the scancode only in the default case.
// The result 0 means no key, and callers drop it. extended may be null. When it is not, it
// receives whether the key carries kModExtended.
int32_t SdlKeyToVirtualKey(const SDL_Keysym& key, bool* extended)
{
    bool ext = false;
    int32_t vk = 0;
    SDL_Keycode k = key.sym;
    // SDL reports letter keys as lower-case characters; 'q' is 16 after 'a', so it gives 'A' + 16
    // = 'Q'.
    if (k >= 'a' && k <= 'z')
    {
        vk = 'A' + (k - 'a');
    }
    else if (k >= '0' && k <= '9')
    {
        // Digit keycodes are the ASCII digits, which are also the game's codes, so they pass
        // through unchanged.
        vk = k;
    }
    else if (k >= SDLK_F1 && k <= SDLK_F12)
    {
        vk = kVkF1 + (k - SDLK_F1);
    }
    else if (k >= SDLK_F13 && k <= SDLK_F24)
    {
        // F13 to F24 continue the run after F12: F13 gives kVkF1 + 12 and F24 gives kVkF1 + 23.
        vk = kVkF1 + 12 + (k - SDLK_F13);
    }
    else if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
    {
        // Keypad 1 to 9 count up from kVkNumpad0 + 1, so SDLK_KP_5 gives kVkNumpad0 + 5. SDL puts
        // keypad 0 after keypad 9, so it has its own case below.
        vk = kVkNumpad0 + 1 + (k - SDLK_KP_1);
    }
    else
    {
        switch (k)
        {
            case SDLK_BACKSPACE:
                vk = kVkBack;
                break;
            case SDLK_TAB:
                vk = kVkTab;
                break;
            case SDLK_RETURN:
                vk = kVkReturn;
                break;
            case SDLK_ESCAPE:
                vk = kVkEscape;
                break;
            case SDLK_SPACE:
                vk = kVkSpace;
                break;
            // Both Shift keys give one code with no extended flag, so the game cannot tell them
            // apart. Control and Alt differ from this: their right-hand keys set the extended
            // flag.
            case SDLK_LSHIFT:
            case SDLK_RSHIFT:
                vk = kVkShift;
                break;
            case SDLK_LCTRL:
                vk = kVkControl;
                break;
            // Right Control shares left Control's code; only the extended flag marks it as the
            // right-hand key. The same holds for right Alt.
            case SDLK_RCTRL:
                vk = kVkControl;
                ext = true;
                break;
            case SDLK_LALT:
                vk = kVkMenu;
                break;
            case SDLK_RALT:
                vk = kVkMenu;
                ext = true;
                break;
            case SDLK_LGUI:
                vk = kVkLWin;
                ext = true;
                break;
            case SDLK_RGUI:
                vk = kVkRWin;
                ext = true;
                break;
            case SDLK_APPLICATION:
                vk = kVkApps;
                ext = true;
                break;
            case SDLK_PAUSE:
                vk = kVkPause;
                break;
            case SDLK_CAPSLOCK:
                vk = kVkCapital;
                break;
            case SDLK_NUMLOCKCLEAR:
                vk = kVkNumLock;
                ext = true;
                break;
            case SDLK_SCROLLLOCK:
                vk = kVkScroll;
                break;
            case SDLK_PRINTSCREEN:
                vk = kVkSnapshot;
                ext = true;
                break;
            case SDLK_PAGEUP:
                vk = kVkPrior;
                ext = true;
                break;
            case SDLK_PAGEDOWN:
                vk = kVkNext;
                ext = true;
                break;
            case SDLK_END:
                vk = kVkEnd;
                ext = true;
                break;
            case SDLK_HOME:
                vk = kVkHome;
                ext = true;
                break;
            case SDLK_LEFT:
                vk = kVkLeft;
                ext = true;
                break;
            case SDLK_UP:
                vk = kVkUp;
                ext = true;
                break;
            case SDLK_RIGHT:
                vk = kVkRight;
                ext = true;
                break;
            case SDLK_DOWN:
                vk = kVkDown;
                ext = true;
                break;
            case SDLK_INSERT:
                vk = kVkInsert;
                ext = true;
                break;
            case SDLK_DELETE:
                vk = kVkDelete;
                ext = true;
                break;
            // The keypad keys are not extended except divide and Enter. Keypad Enter differs from
            // the main Return key only by the extended flag.
            case SDLK_KP_0:
                vk = kVkNumpad0;
                break;
            case SDLK_KP_MULTIPLY:
                vk = kVkMultiply;
                break;
            case SDLK_KP_PLUS:
                vk = kVkAdd;
                break;
            case SDLK_KP_COMMA:
                vk = kVkSeparator;
                break;
            case SDLK_KP_MINUS:
                vk = kVkSubtract;
                break;
            case SDLK_KP_PERIOD:
            case SDLK_KP_DECIMAL:
                vk = kVkDecimal;
                break;
            case SDLK_KP_DIVIDE:
                vk = kVkDivide;
                ext = true;
                break;
            case SDLK_KP_ENTER:
                vk = kVkReturn;
                ext = true;
                break;
            case SDLK_SEMICOLON:
                vk = kVkOem1;
                break;
            case SDLK_EQUALS:
                vk = kVkOemPlus;
                break;
            case SDLK_COMMA:
                vk = kVkOemComma;
                break;
            case SDLK_MINUS:
                vk = kVkOemMinus;
                break;
            case SDLK_PERIOD:
                vk = kVkOemPeriod;
                break;
            case SDLK_SLASH:
                vk = kVkOem2;
                break;
            case SDLK_BACKQUOTE:
                vk = kVkOem3;
                break;
            case SDLK_LEFTBRACKET:
                vk = kVkOem4;
                break;
            case SDLK_BACKSLASH:
                vk = kVkOem5;
                break;
            case SDLK_RIGHTBRACKET:
                vk = kVkOem6;
                break;
            case SDLK_QUOTE:
                vk = kVkOem7;
                break;
            default:
                // Keys of other layouts (accented letters and the like) take the
                // code of their position on the US layout.
                vk = ScancodeToVirtualKey(key.scancode);
                break;
        }
    }
    // The flag is written only when the caller asked for it; vk stays 0 for any key that no branch
    // and no scancode matched.
    if (extended) *extended = ext;
    return vk;
}

namespace
{

// Takes Shift and Control from the context, not from the event, so mouse events carry the state
// read at poll time. Alt is never added.
int32_t MouseModifiers(const InputContext& ctx)
{
    return (ctx.shiftDown ? kModShift : 0) | (ctx.controlDown ? kModControl : 0);
}

// Sets at most one signal in out and keeps st's pointer and hover flags in step with the window.
// Entering the window changes the state but sends no signal.
void TranslateWindowEvent(const SDL_WindowEvent& w, const InputContext& ctx, InputState& st,
                          Message& out)
{
    switch (w.event)
    {
        case SDL_WINDOWEVENT_CLOSE:
            out.signal = WindowSignal::CloseRequest;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.signal = WindowSignal::AppActivated;
            // Stands in for the mouse activation: a click on the inactive window
            // gives the focus with the pointer over it.
            if (!ctx.embedded && st.pointerInside)
            {
                // The stamp is the context time at which focus came while the pointer was over the
                // window.
                st.activationGuard = true;
                st.activationStamp = ctx.now;
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.signal = WindowSignal::AppDeactivated;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            out.signal = WindowSignal::Minimised;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            out.signal = WindowSignal::Restored;
            break;
        // A repaint is queued as a game event besides the signal, and the hover is disarmed until
        // the next motion arms it again.
        case SDL_WINDOWEVENT_EXPOSED:
            out.signal = WindowSignal::Exposed;
            out.Add(kEventRedraw, 0, 0, 0, 0);
            st.hoverArmed = false;
            break;
        case SDL_WINDOWEVENT_ENTER:
            st.pointerInside = true;
            break;
        // All three flags are cleared, so nothing hover-related stays armed for a pointer no
        // longer over the window.
        case SDL_WINDOWEVENT_LEAVE:
            st.pointerInside = false;
            st.hoverArmed = false;
            st.leaveArmed = false;
            out.signal = WindowSignal::MouseLeft;
            break;
        default:
            break;
    }
}

// Turns a key press into at most one key-down event and one character event, or into a host
// action. Keys without a code produce nothing.
void TranslateKeyDown(const SDL_KeyboardEvent& k, const InputContext& ctx, Message& out)
{
    bool extended = false;
    int32_t vk = SdlKeyToVirtualKey(k.keysym, &extended);
    if (vk == 0) return;
    bool control = (k.keysym.mod & KMOD_CTRL) != 0;
    // Alt together with Control is how some layouts type characters; only
    // Alt without Control makes a system key.
    bool alt = (k.keysym.mod & KMOD_ALT) != 0 && !control;
    // For example, right Control with Shift held gives kModControl | kModShift | kModExtended.
    int32_t mods = (control ? kModControl : 0) | ((k.keysym.mod & KMOD_SHIFT) ? kModShift : 0) |
                   (extended ? kModExtended : 0);
    // With Alt alone held, Alt+Enter and Alt+F1 become host actions with no event. Other keys go
    // out with kModAlt and the untranslated code, and no character follows them.
    if (alt)
    {
        if (vk == kVkReturn)
        {
            out.action = HostAction::ToggleFullScreen;
            return;
        }
        if (vk == kVkF1)
        {
            out.action = HostAction::ToggleOverlay;
            return;
        }
        out.Add(kEventKeyDown, 0, 0, vk, mods | kModAlt);
        return;
    }
    // Insert passes only with Shift held and Control not held. Plain Insert masks to 0 and
    // Control+Shift+Insert masks to kModShift | kModControl, so both are dropped.
    if (vk == kVkInsert && (mods & (kModShift | kModControl)) != kModShift) return;
    out.Add(kEventKeyDown, 0, 0, TranslateVirtualKey(vk), mods);
    // These keys type a character of their own, which SDL does not report
    // as text.
    if (int32_t ch = ControlCharacterFor(vk, control, (k.keysym.mod & KMOD_ALT) != 0))
        out.Add(ctx.utf8 ? kEventCharUtf8 : kEventChar, 0, 0, ch, 0);
}

void TranslateKeyUp(const SDL_KeyboardEvent& k, Message& out)
{
    bool extended = false;
    int32_t vk = SdlKeyToVirtualKey(k.keysym, &extended);
    // Releases with Alt held, of Alt itself and of F10 are system keys, which
    // carry nothing for the game.
    bool systemKey = (k.keysym.mod & KMOD_ALT) && !(k.keysym.mod & KMOD_CTRL);
    // Alt combined with Control is not a system key here, which matches how key-down treats it.
    if (vk == 0 || vk == kVkMenu || vk == kVkF10 || systemKey) return;
    // kModAlt is never set here: every release with Alt alone held has already returned.
    int32_t mods = ((k.keysym.mod & KMOD_CTRL) ? kModControl : 0) |
                   ((k.keysym.mod & KMOD_SHIFT) ? kModShift : 0) | (extended ? kModExtended : 0);
    out.Add(kEventKeyUp, 0, 0, TranslateVirtualKey(vk), mods);
}

// Both presses and releases update the stored pointer position before any filtering. A click that
// the guard drops or that has no event still moves st.mouseX and st.mouseY.
void TranslateButton(const SDL_MouseButtonEvent& b, bool down, const InputContext& ctx,
                     InputState& st, Message& out)
{
    int x, y;
    MapToGame(ctx, b.x, b.y, x, y);
    st.mouseX = x;
    st.mouseY = y;
    // Set for every right-button press or release, including those the guard drops below.
    if (b.button == SDL_BUTTON_RIGHT) out.rightButton = true;
    // Releases of the extra buttons have no event, so they take no part in
    // the guard either.
    if (!down && (b.button == SDL_BUTTON_X1 || b.button == SDL_BUTTON_X2)) return;
    // The guard is told whether this is a release; when it refuses, no event goes out.
    if (!PassesActivationGuard(!down, ctx, st)) return;
    int32_t mods = MouseModifiers(ctx);
    switch (b.button)
    {
        // Only presses carry the modifiers; every release sends 0.
        case SDL_BUTTON_LEFT:
            if (down)
                out.Add(kEventLeftDown, x, y, 0, mods);
            else
                out.Add(kEventLeftUp, x, y, 0, 0);
            break;
        case SDL_BUTTON_RIGHT:
            out.Add(kEventButton, x, y, down ? kButtonRightDown : kButtonRightUp, down ? mods : 0);
            break;
        case SDL_BUTTON_MIDDLE:
            out.Add(kEventButton, x, y, down ? kButtonMiddleDown : kButtonMiddleUp,
                    down ? mods : 0);
            break;
        // Only presses of the extra buttons reach here, since their releases returned above.
        case SDL_BUTTON_X1:
            out.Add(kEventButton, x, y, kButtonExtra1Down, 0);
            break;
        case SDL_BUTTON_X2:
            out.Add(kEventButton, x, y, kButtonExtra2Down, 0);
            break;
        default:
            break;
    }
}

}  // namespace

// altDown reads only left Alt, so right Alt does not hold back typed text. Shift and Control count
// either side.
void ReadModifierState(Uint16 mod, InputContext& ctx)
{
    ctx.shiftDown = (mod & KMOD_SHIFT) != 0;
    ctx.controlDown = (mod & KMOD_CTRL) != 0;
    ctx.altDown = (mod & KMOD_LALT) != 0;
}

// Clears out first, so nothing from the previous event carries over. Each SDL event then adds at
// most a signal or host action and some game events.
void TranslateSdlEvent(const SDL_Event& event, const InputContext& ctx, InputState& st,
                       Message& out)
{
    out.Clear();
    switch (event.type)
    {
        case SDL_QUIT:
            // A termination request from outside (the session's end; the
            // signals are the program's own, TerminationWatch.h) is a close
            // request that nobody is there to answer: marked so the game ends
            // without asking.
            out.signal = WindowSignal::TerminateRequest;
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window, ctx, st, out);
            break;
        // Motion records the position and time, marks the pointer inside, and arms both hover and
        // leave checks, which window exposure and leaving disarm.
        case SDL_MOUSEMOTION:
        {
            int x, y;
            MapToGame(ctx, event.motion.x, event.motion.y, x, y);
            st.mouseX = x;
            st.mouseY = y;
            st.pointerInside = true;
            st.lastMoveTime = ctx.now;
            out.Add(kEventMouseMove, x, y, 0, 0);
            out.signal = WindowSignal::MouseMoved;
            st.hoverArmed = true;
            st.leaveArmed = true;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            TranslateButton(event.button, true, ctx, st, out);
            break;
        case SDL_MOUSEBUTTONUP:
            TranslateButton(event.button, false, ctx, st, out);
            break;
        case SDL_MOUSEWHEEL:
        {
            // Smooth-scrolling devices report turns of less than one notch only
            // in the precise amounts; their sign is the direction, as a small
            // wheel delta is on other systems.
            const SDL_MouseWheelEvent& w = event.wheel;
            // For example, w.y = 0 with preciseY = 0.3 gives dy = 1, and preciseY = -0.3 gives dy
            // = -1. When both are 0, dy is 0.
            int32_t dy = w.y != 0 ? w.y : (w.preciseY > 0.0f ? 1 : (w.preciseY < 0.0f ? -1 : 0));
            bool sideways = w.x != 0 || w.preciseX != 0.0f;
            // A flipped wheel reports its deltas inverted, so dy is negated to give the physical
            // direction again.
            if (w.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
            // A purely sideways turn is another message, without an event.
            if (dy == 0 && sideways) break;
            if (!PassesActivationGuard(false, ctx, st)) break;
            // The wheel event uses the last stored pointer position, not one carried by the wheel
            // event itself. A positive dy turns away from the user.
            out.Add(kEventButton, st.mouseX, st.mouseY,
                    dy > 0 ? kButtonWheelAway : kButtonWheelToward, MouseModifiers(ctx));
            break;
        }
        case SDL_KEYDOWN:
            TranslateKeyDown(event.key, ctx, out);
            break;
        case SDL_KEYUP:
            TranslateKeyUp(event.key, out);
            break;
        // Since altDown comes from left Alt only, text typed with right Alt still reaches the
        // game.
        case SDL_TEXTINPUT:
            // Alt (without Control) makes system characters, which the game
            // never sees.
            if (!(ctx.altDown && !ctx.controlDown)) AddTextEvents(event.text.text, ctx, st, out);
            break;
        default:
            break;
    }
}

}  // namespace platform
