// What the SDL backend needs from the X display its video driver opened:
// X errors that do not end the process behind the program's back, and the
// size of the largest request the display takes. Nothing of it applies on
// another video driver. libX11 is reached through the copy SDL loaded (it
// is not linked).
#pragma once

#include <SDL.h>

#include <cstddef>

namespace platform
{

// Once SDL's video runs, on the X11 driver: a request the server refuses (a
// protocol error) is logged and the program goes on, where libX11 would end
// the process with exit() from inside the call; a connection that breaks
// (the server gone) ends it through EndForLostDisplay (DisplayLoss.h),
// never through exit(). Main thread; later calls only make sure.
void GuardX11Errors();

// The same for the window's own display connection: its exit step, where
// the installed libX11 has one, ends the process through EndForLostDisplay
// too.
void GuardX11Window(SDL_Window* window);

// The longest text the window's X display takes into the clipboard (the
// text goes to the server in one property change, and a request longer
// than the server's largest is refused); SIZE_MAX when the window is not
// on X11 or libX11 cannot be reached.
size_t GetX11ClipboardLimit(SDL_Window* window);

}  // namespace platform
