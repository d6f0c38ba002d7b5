// Program entry: opens the window object (the splash shows), runs until the window is closed,
// and destroys the window object. With DREV_NONINTERACTIVE set it ends at once.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "DREV/MainWindow.h"

int main() {
  DREV::MainWindow* window = DREV::MainWindow::Create();
  if (!std::getenv("DREV_NONINTERACTIVE")) {
    window->ShowMain();
    while (window->PumpMessage()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  DREV::MainWindow::Destroy();
  return 0;
}
