// The game's two dialogs that must work whatever the screen scripts did to
// the window script (replaced its shared functions, left looping handlers
// on its globals, ended its coroutine): the notice that a screen failed and
// the quit question. Both are built here by the program, on the look of the
// scripted notice and question ("scripts/core/notice.lua",
// "scripts/core/quitverify.lua"), with windows made from tables of a fresh
// script state of their own that no script ever runs in, and buttons whose
// presses are native: no code of the window script runs to build them, to
// show them or to answer them.
#pragma once

#include "core/String.h"

// A notice in a new modal named modalName over whatever is on top: words
// (shown as written: no string id, no markup) in a text named "notice",
// smaller as the words grow so they stay within the panel, and one button
// "ok" labelled with the string buttonLabel (default and cancel) that closes
// it. False when there is no window manager.
bool ShowNativeNotice(const TString& modalName, const TString& words, const TString& buttonLabel);

// The quit question in a modal named "quit" (the text "question", the buttons
// "yes", the default, and "no", the cancel): "Yes" ends the game as the
// scripted question's does (kQuitNow), "No" answers as MyCloseNon and closes
// it. Says that the progress will be lost while the profile cannot be
// saved. False when there is no window manager.
bool ShowNativeQuitQuestion();
