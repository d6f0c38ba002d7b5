// SDL2 backend of the main window, the splash and the event pump.
#include "platform/window/NativeWindows.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>

#include "platform/sys/PathResolver.h"
#include "platform/window/EventObservers.h"
#include "platform/window/KeyTranslate.h"

namespace plat {

namespace {

std::function<void(const std::string&)> gDisplayErrorReporter;
XErrorHandler gXlibHandler = nullptr;
bool gXHandlerInstalled = false;

int OnXError(Display* display, XErrorEvent* e) {
  char text[256] = {0};
  XGetErrorText(display, e->error_code, text, sizeof text - 1);
  if (gDisplayErrorReporter) {
    gDisplayErrorReporter("X error: " + std::string(text) + " (request " + std::to_string(int(e->request_code)) + "." +
                          std::to_string(int(e->minor_code)) + ")");
  }
  return gXlibHandler ? gXlibHandler(display, e) : 0;
}

void InstallXErrorHandler() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (gXHandlerInstalled || !driver || std::strcmp(driver, "x11") != 0) return;
  gXlibHandler = XSetErrorHandler(&OnXError);
  gXHandlerInstalled = true;
}

}  // namespace

void SetDisplayErrorReporter(std::function<void(const std::string&)> reporter) {
  gDisplayErrorReporter = std::move(reporter);
}

bool InitVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    InstallXErrorHandler();
    return true;
  }
  // No display: keep the event queue so quit requests (Ctrl-C) still reach the pump.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) SDL_InitSubSystem(SDL_INIT_EVENTS);
  return false;
}

bool PrimaryMonitorSize(int* width, int* height) {
  SDL_Rect r{0, 0, 0, 0};
  bool ok = SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayBounds(0, &r) == 0;
  if (width) *width = ok ? r.w : 0;
  if (height) *height = ok ? r.h : 0;
  return ok;
}

NativeWindows::~NativeWindows() {
  if (mPicture) SDL_FreeSurface(mPicture);
  if (mSplash) SDL_DestroyWindow(mSplash);
  if (mMain) SDL_DestroyWindow(mMain);
  if (mVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void NativeWindows::Create(const WindowPlace& main, const WindowPlace& splash, const std::string& picturePath) {
  mVideo = InitVideo();
  if (!mVideo) return;
  mMain = SDL_CreateWindow(main.title, main.x, main.y, main.width, main.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!mMain) { mMain = SDL_CreateWindow(main.title, main.x, main.y, main.width, main.height, SDL_WINDOW_HIDDEN); }
  // A software surface for the splash: an accelerated one would make SDL rebuild the window
  // (it flickers off and on) when the picture is first drawn.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  mSplash = SDL_CreateWindow(splash.title, splash.x, splash.y, splash.width, splash.height,
                             SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  mPicture = SDL_LoadBMP(ResolvePath(picturePath).c_str());
  mSplashShown = true;
  if (mSplash) {
    SDL_ShowWindow(mSplash);
    DrawSplash();
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
}

void NativeWindows::DrawSplash() {
  if (!mSplash || !mSplashShown) return;
  SDL_Surface* target = SDL_GetWindowSurface(mSplash);
  if (!target) return;
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  if (mPicture) SDL_BlitSurface(mPicture, nullptr, target, nullptr);
  SDL_UpdateWindowSurface(mSplash);
}

void NativeWindows::ShowMain() {
  if (mSplash) SDL_HideWindow(mSplash);
  mSplashShown = false;
  if (mMain) {
    SDL_ShowWindow(mMain);
    SDL_RaiseWindow(mMain);
  }
  SDL_ShowCursor(SDL_DISABLE);
}

void NativeWindows::Pump(std::vector<WindowEvent>& out) {
  std::vector<int> codes;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    NotifyEventObservers(e);
    switch (e.type) {
      case SDL_QUIT: out.push_back({WindowEvent::CLOSE, 0}); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          out.push_back({WindowEvent::CLOSE, 0});
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED && mSplash &&
                   e.window.windowID == SDL_GetWindowID(mSplash)) {
          DrawSplash();
        }
        break;
      case SDL_KEYDOWN:
        if (int code = KeyDownCode(e.key.keysym.sym)) out.push_back({WindowEvent::KEY, code});
        break;
      case SDL_TEXTINPUT:
        codes.clear();
        TextInputCodes(e.text.text, codes);
        for (int c : codes) out.push_back({WindowEvent::KEY, c});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int button = e.button.button == SDL_BUTTON_LEFT    ? WindowEvent::LEFT
                     : e.button.button == SDL_BUTTON_RIGHT ? WindowEvent::RIGHT
                                                           : 0;
        if (button) {
          out.push_back({e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::BUTTON_DOWN : WindowEvent::BUTTON_UP, button});
        }
        break;
      }
      default: break;
    }
  }
}

void NativeWindows::ResizeClient(int width, int height) {
  if (mMain) SDL_SetWindowSize(mMain, width, height);
}

void NativeWindows::SetFullscreen(bool full) {
  if (!mMain) return;
  SDL_SetWindowBordered(mMain, full ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowFullscreen(mMain, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowWindow(mMain);
  SDL_RaiseWindow(mMain);
}

bool NativeWindows::GetClientSize(int* width, int* height) const {
  if (!mMain) return false;
  SDL_GetWindowSize(mMain, width, height);
  return true;
}

}  // namespace plat
