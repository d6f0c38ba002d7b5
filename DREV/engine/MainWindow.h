#pragma once
// The one window object: the hidden main window the graphics renders into, the splash shown
// while the engine starts, the pump the main loop turns, key delivery to the key listeners, the
// modal error dialog and the machine description for the log header.
#include <memory>
#include <string>
#include <vector>

#include "DREV/base/KeyListener.h"
#include "DREV/base/SystemInfo.h"
#include "platform/window/WindowHandle.h"

namespace plat {
class NativeWindows;
}

namespace DREV {

class MainWindow {
 public:
  // Makes the window object (and the global one): hidden 800 x 600 main window "Base Zorblins",
  // splash "DREV ENGINE" centred with ZorblinLoading.bmp from the working folder.
  static MainWindow* Create();
  // Deletes the global window object.
  static void Destroy();
  // The global window object, or null.
  static MainWindow* Instance();

  virtual ~MainWindow();

  // Shows message in the error dialog (expression and location left empty); the answer is ignored.
  virtual void ShowError(const std::string& message, const std::string& title);
  // Shows the error dialog; true for "Debug", false for "Exit".
  virtual bool ShowErrorDialog(const std::string& expression, const std::string& location, const std::string& message);
  // Handles every pending window event; false once the window was closed.
  virtual bool PumpMessage();
  // The operating-system text, "Unknow" when it cannot be told.
  virtual std::string GetOSName();
  // Hides the splash and shows the main window.
  virtual void ShowMain();
  virtual void AddKeyListener(KeyListener* listener);
  // Removes the first registration of listener; an unknown one does nothing.
  virtual void RemoveKeyListener(KeyListener* listener);
  // Makes the client area width x height, kept within the display (the clamp is logged); a
  // size of 0 or less keeps the window as it is.
  virtual void ResizeClient(int width, int height);
  // Fills the machine description in place.
  virtual void GetSystemInfo(SystemInfo& info);
  // Full screen without frame, or a framed window; callers size the window themselves.
  virtual void SetFullscreenStyle(bool full);

  // Gives code to every listener registered when the key arrived that is still registered; when
  // some of them take the key for themselves, to those only.
  void DispatchKey(int code);

  bool IsLeftButtonDown() const { return mLeftButtonDown; }
  bool IsRightButtonDown() const { return mRightButtonDown; }
  bool IsSplashShown() const { return mSplashShown; }
  // The main window for the graphics and input layers; null without a display.
  plat::WindowHandle GetHandle() const;
  // The main window's client size; false without a main window.
  bool GetClientSize(int* width, int* height) const;

  // The error dialog without a window object (owner none); true for "Debug".
  static bool RunErrorDialog(const std::string& expression, const std::string& location, const std::string& message);

 protected:
  MainWindow();

 private:
  void CreateWindows();

  bool mSplashShown = true;
  std::vector<KeyListener*> mKeyListeners;
  bool mLeftButtonDown = false;
  bool mRightButtonDown = false;
  bool mRunning = true;
  int mMonitorWidth = 0;
  int mMonitorHeight = 0;
  std::unique_ptr<plat::NativeWindows> mWindows;
};

// The main window's handle, or null when there is no window object.
plat::WindowHandle GetMainWindowHandle();

}  // namespace DREV
