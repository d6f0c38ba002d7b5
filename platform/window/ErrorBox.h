#pragma once
// Stands in for the modal error dialog (buttons "Debug" and "Exit") and MessageBoxA, as an SDL
// message box. Closing the box without a choice shows it again. When DREV_NONINTERACTIVE is set,
// or no box can be shown (no display), the report goes to stderr and the answer is "Exit".
#include <string>

#include "platform/window/WindowHandle.h"

namespace plat {

// Shows caption and text over owner (may be null); true for "Debug", false for "Exit".
bool ShowErrorBox(WindowHandle owner, const std::string& caption, const std::string& text);

// True when DREV_NONINTERACTIVE is set: nothing may wait for a click.
bool NonInteractive();

}  // namespace plat
