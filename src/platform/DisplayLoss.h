// The display the program runs on can go away under it (its X server ends
// or the connection breaks). The window system's own answer to that is to
// end the process with exit() from inside whatever call found it, which runs
// the program's exit handlers against a display that is gone. Instead, the
// layer hands the loss to the program's handler, once, on the thread that
// found it, and then ends the process with _exit and the handler's exit
// code: no destructor and no exit handler runs after it, so nothing touches
// the lost display.
#pragma once

namespace platform
{

// Keeps what can be kept without the display (no drawing, no window call),
// logs the reason and returns the exit code the process ends with. why says
// in words which display was lost. Called on the thread that installed it
// (the main thread); a loss found on another thread ends the process with
// kDisplayLostExitCode without it.
using DisplayLostHandler = int (*)(const char* why);

// The exit code when no handler is installed (a shell reads 255).
inline constexpr int kDisplayLostExitCode = 255;

// Installs the handler (null: none) from the main thread.
void SetDisplayLostHandler(DisplayLostHandler handler);

// True once a loss was found: from then on nothing may call the window
// system (the process is ending).
bool IsDisplayLost();

// True when the display is lost, or a signal ended the game
// (TerminationWatch.h): the process is ending, and what it holds of the
// display (the renderer, its textures, the window) is left to the system
// rather than taken apart call by call, which takes seconds on a loaded
// machine where the end must come soon after the signal.
bool IsDisplayLeftToTheSystem();

// Ends the process for a lost display: runs the handler (once; a loss found
// again while it runs ends the process at once) and _exits with its code.
[[noreturn]] void EndForLostDisplay(const char* why);

}  // namespace platform
