#include "DREV/engine/MainWindow.h"

#include <algorithm>

#include "DREV/base/Assert.h"
#include "DREV/base/Log.h"
#include "platform/sys/MachineInfo.h"
#include "platform/window/ErrorBox.h"
#include "platform/window/NativeWindows.h"

namespace DREV {

namespace {

MainWindow* gMainWindow = nullptr;

// The texts of the error dialog, shared by the assertion report and the start-up error.
std::string gErrorExpression;
std::string gErrorLocation;
std::string gErrorMessage;

bool RunDialog() {
  return plat::ShowErrorBox(GetMainWindowHandle(), "DREV Error",
                            ErrorReportText(gErrorExpression, gErrorLocation, gErrorMessage));
}

}  // namespace

MainWindow* MainWindow::Create() {
  if (gMainWindow) return gMainWindow;
  MainWindow* w = new MainWindow();
  w->CreateWindows();
  gMainWindow = w;
  return w;
}

void MainWindow::Destroy() {
  delete gMainWindow;
  gMainWindow = nullptr;
}

MainWindow* MainWindow::Instance() { return gMainWindow; }

MainWindow::MainWindow() : mWindows(std::make_unique<plat::NativeWindows>()) {}

MainWindow::~MainWindow() {
  if (gMainWindow == this) gMainWindow = nullptr;
}

void MainWindow::CreateWindows() {
  // Xlib ends the process after an X error: the log says why first.
  plat::SetDisplayErrorReporter([](const std::string& text) {
    Log(text, LOG_ERROR);
    CloseLogFile();
  });
  plat::InitVideo();
  plat::PrimaryMonitorSize(&mMonitorWidth, &mMonitorHeight);
  plat::WindowPlace main{"Base Zorblins", 50, 50, 800, 600};
  plat::WindowPlace splash{"DREV ENGINE", mMonitorWidth / 2 - 128, mMonitorHeight / 2 - 132, 256, 265};
  mWindows->Create(main, splash, "ZorblinLoading.bmp");
  mRunning = true;
  mLeftButtonDown = mRightButtonDown = false;
  mSplashShown = true;
}

void MainWindow::ShowError(const std::string& message, const std::string& /*title*/) {
  gErrorExpression.clear();
  gErrorLocation.clear();
  gErrorMessage = message;
  RunDialog();
}

bool MainWindow::ShowErrorDialog(const std::string& expression, const std::string& location,
                                 const std::string& message) {
  return RunErrorDialog(expression, location, message);
}

bool MainWindow::RunErrorDialog(const std::string& expression, const std::string& location,
                                const std::string& message) {
  gErrorExpression = expression;
  gErrorLocation = location;
  gErrorMessage = message;
  return RunDialog();
}

bool MainWindow::PumpMessage() {
  std::vector<plat::WindowEvent> events;
  mWindows->Pump(events);
  for (const plat::WindowEvent& e : events) {
    switch (e.type) {
      case plat::WindowEvent::CLOSE: mRunning = false; break;
      case plat::WindowEvent::KEY: DispatchKey(e.code); break;
      case plat::WindowEvent::BUTTON_DOWN:
      case plat::WindowEvent::BUTTON_UP: {
        bool down = e.type == plat::WindowEvent::BUTTON_DOWN;
        if (e.code == plat::WindowEvent::LEFT) mLeftButtonDown = down;
        if (e.code == plat::WindowEvent::RIGHT) mRightButtonDown = down;
        break;
      }
    }
  }
  return mRunning;
}

std::string MainWindow::GetOSName() {
  std::string name = plat::OperatingSystemName();
  return name.empty() ? "Unknow" : name;
}

void MainWindow::ShowMain() {
  mWindows->ShowMain();
  mSplashShown = false;
}

void MainWindow::AddKeyListener(KeyListener* listener) { mKeyListeners.push_back(listener); }

void MainWindow::RemoveKeyListener(KeyListener* listener) {
  auto it = std::find(mKeyListeners.begin(), mKeyListeners.end(), listener);
  if (it != mKeyListeners.end()) mKeyListeners.erase(it);
}

void MainWindow::DispatchKey(int code) {
  // A listener may remove itself (or others) while it handles the key: the rest still get it,
  // but one that left the list is not called any more (it may be gone).
  std::vector<KeyListener*> listeners = mKeyListeners;
  // A key a listener takes for itself (text typed into a focused box, the open console line)
  // reaches no other. Who takes it is settled before anyone handles it: the console's Enter
  // closes its line, and the box after it must not then take that same Enter.
  std::vector<char> takes(listeners.size());
  for (size_t i = 0; i < listeners.size(); ++i) takes[i] = listeners[i]->TakesKey(code);
  const bool taken = std::find(takes.begin(), takes.end(), char(1)) != takes.end();
  for (size_t i = 0; i < listeners.size(); ++i) {
    KeyListener* l = listeners[i];
    if (taken && !takes[i]) continue;
    if (std::find(mKeyListeners.begin(), mKeyListeners.end(), l) != mKeyListeners.end()) { l->OnKey(code); }
  }
}

void MainWindow::ResizeClient(int width, int height) {
  if (width <= 0 || height <= 0) return;
  // A window beyond the display helps nobody and an absurd one can take the display server or
  // its driver down: keep it within the monitor and say so.
  int w = mMonitorWidth > 0 ? std::min(width, mMonitorWidth) : width;
  int h = mMonitorHeight > 0 ? std::min(height, mMonitorHeight) : height;
  if (w != width || h != height) {
    Log("Window size " + std::to_string(width) + " x " + std::to_string(height) + " does not fit the display; using " +
            std::to_string(w) + " x " + std::to_string(h),
        LOG_ERROR);
  }
  mWindows->ResizeClient(w, h);
}

void MainWindow::GetSystemInfo(SystemInfo& info) {
  plat::MachineInfo m = plat::ReadMachineInfo();
  info.userName = m.userName;
  info.operatingSystem = m.operatingSystem;
  info.totalMemory = m.totalMemory;
  info.availableMemory = m.availableMemory;
  info.architecture = m.architecture;
  info.processorName = m.processorName;
  info.vendor = m.vendor;
  info.clockSpeed = m.clockSpeed;
  info.startTime = m.startTime;
}

void MainWindow::SetFullscreenStyle(bool full) { mWindows->SetFullscreen(full); }

plat::WindowHandle MainWindow::GetHandle() const { return mWindows->Main(); }

bool MainWindow::GetClientSize(int* width, int* height) const { return mWindows->GetClientSize(width, height); }

plat::WindowHandle GetMainWindowHandle() { return gMainWindow ? gMainWindow->GetHandle() : nullptr; }

}  // namespace DREV
