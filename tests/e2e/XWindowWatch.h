#pragma once
// Watches the top-level windows of one process on the X display, as a player's desktop would see
// them: which were shown or hidden, in order, with their titles and sizes; and asks a window to
// close the way a window manager does. Works on a bare X server (Xvfb), where top-level windows
// are children of the root.
#include <sys/types.h>

#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace e2e {

class XWindowWatch {
 public:
  struct Event {
    enum Kind { SHOWN, HIDDEN };
    Kind kind;
    unsigned long window;
    std::string title;
    int width;  // the window's size when it was shown
    int height;
  };

  XWindowWatch() = default;
  ~XWindowWatch();
  XWindowWatch(const XWindowWatch&) = delete;
  XWindowWatch& operator=(const XWindowWatch&) = delete;

  // Connects to $DISPLAY and starts listening; false without a display. Call before the
  // process starts, so none of its windows is missed.
  bool Open();
  // The connection's file descriptor, to wait on; -1 when not open.
  int Fd() const;
  // Handles every pending event; those of windows that belong to pid are recorded, except for
  // windows already gone when their events are read.
  void Poll(pid_t pid);
  // What was seen so far, in the order the server reported it.
  const std::vector<Event>& Events() const { return mEvents; }
  // The first window shown with this title, 0 when none was.
  unsigned long FirstShown(const std::string& title) const;
  // Sends the window manager's close request (WM_DELETE_WINDOW) to window.
  bool RequestClose(unsigned long window);

 private:
  int WindowPid(unsigned long window);
  std::string Title(unsigned long window);

  Display* mDisplay = nullptr;
  std::vector<Event> mEvents;
  std::vector<std::pair<unsigned long, std::string>> mKnown;  // windows of the process, by id
};

}  // namespace e2e
