// SDL message box backend of the error dialog, with a stderr fallback.
#include "platform/window/ErrorBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {
enum { BUTTON_DEBUG = 1, BUTTON_EXIT = 105 };
}

bool NonInteractive() { return std::getenv("DREV_NONINTERACTIVE") != nullptr; }

bool ShowErrorBox(WindowHandle owner, const std::string& caption, const std::string& text) {
  if (!NonInteractive()) {
    // Only a visible owner: a box tied to a hidden window may not show at all.
    if (owner && !(SDL_GetWindowFlags(owner) & SDL_WINDOW_SHOWN)) owner = nullptr;
    const SDL_MessageBoxButtonData buttons[] = {
        {0, BUTTON_DEBUG, "Debug"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, BUTTON_EXIT, "Exit"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_ERROR;
    data.window = owner;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    for (;;) {
      int choice = -1;
      if (SDL_ShowMessageBox(&data, &choice) != 0) break;  // no display: report on stderr
      if (choice == BUTTON_DEBUG) return true;
      if (choice == BUTTON_EXIT) return false;
      // Closed without a choice: only the two buttons end the report.
    }
  }
  std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  return false;
}

}  // namespace plat
