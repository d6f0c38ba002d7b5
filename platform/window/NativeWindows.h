#pragma once
// Stands in for the Win32 window classes, windows, GDI splash picture and message pump, on SDL2.
// The main window is made for OpenGL (hidden until shown); where the video driver has no OpenGL
// (the dummy driver of tests) it is made without, and the graphics layer then cannot use it.
// The splash is a borderless window whose BMP picture is drawn with a surface blit as soon as
// it shows and again whenever it is exposed. The pump drains every pending event in one call.
// Without a usable video driver every window stays null and the pump still reports quit events.
#include <functional>
#include <string>
#include <vector>

#include "platform/window/WindowHandle.h"

struct SDL_Surface;

namespace plat {

// Starts SDL video (or, failing that, at least its event queue); false without video. On X11 it
// also installs an error handler that gives each X error to the display-error reporter before
// Xlib's own handler (which ends the process) runs.
bool InitVideo();

// Who hears of X errors: the text of the error and the request that caused it.
void SetDisplayErrorReporter(std::function<void(const std::string&)> reporter);

// Width and height of the primary monitor; false (and 0) without video.
bool PrimaryMonitorSize(int* width, int* height);

// What the window object learns from one pump.
struct WindowEvent {
  enum Type { CLOSE, KEY, BUTTON_DOWN, BUTTON_UP };
  enum Button { LEFT = 1, RIGHT = 2 };
  Type type;
  int code;  // KEY: the listener key code; BUTTON_*: the button
};

struct WindowPlace {
  const char* title;
  int x, y, width, height;
};

class NativeWindows {
 public:
  NativeWindows() = default;
  ~NativeWindows();
  NativeWindows(const NativeWindows&) = delete;
  NativeWindows& operator=(const NativeWindows&) = delete;

  // Makes the hidden main window and shows the splash with the BMP at picturePath (a missing
  // picture leaves the splash blank); hides the mouse pointer over both.
  void Create(const WindowPlace& main, const WindowPlace& splash, const std::string& picturePath);

  // Hides the splash and shows and raises the main window.
  void ShowMain();

  // Takes every pending event: each goes to the event observers, then what concerns the window
  // object is appended to out.
  void Pump(std::vector<WindowEvent>& out);

  // Makes the main window's client area width x height.
  void ResizeClient(int width, int height);

  // Full screen covers the monitor without a frame; otherwise a framed window again.
  void SetFullscreen(bool full);

  // The main window's client size; false without a main window.
  bool GetClientSize(int* width, int* height) const;

  WindowHandle Main() const { return mMain; }
  WindowHandle Splash() const { return mSplash; }
  bool SplashPictureLoaded() const { return mPicture != nullptr; }
  bool SplashShown() const { return mSplashShown; }

 private:
  void DrawSplash();

  WindowHandle mMain = nullptr;
  WindowHandle mSplash = nullptr;
  SDL_Surface* mPicture = nullptr;
  bool mSplashShown = false;
  bool mVideo = false;
};

}  // namespace plat
