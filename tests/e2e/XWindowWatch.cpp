#include "XWindowWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace e2e {

namespace {

// Windows of the watched process may be gone by the time their events are read; the requests
// about them then fail, which is expected and must not end the test process.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

XWindowWatch::~XWindowWatch() {
  if (mDisplay) XCloseDisplay(mDisplay);
}

bool XWindowWatch::Open() {
  if (mDisplay) return true;
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) return false;
  XSetErrorHandler(&IgnoreXErrors);
  XSelectInput(mDisplay, DefaultRootWindow(mDisplay), SubstructureNotifyMask);
  XSync(mDisplay, False);
  return true;
}

int XWindowWatch::Fd() const { return mDisplay ? ConnectionNumber(mDisplay) : -1; }

int XWindowWatch::WindowPid(unsigned long window) {
  Atom pidAtom = XInternAtom(mDisplay, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int pid = -1;
  if (XGetWindowProperty(mDisplay, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    if (type == XA_CARDINAL && format == 32 && count == 1) {
      pid = static_cast<int>(*reinterpret_cast<unsigned long*>(data));
    }
    XFree(data);
  }
  return pid;
}

std::string XWindowWatch::Title(unsigned long window) {
  Atom netName = XInternAtom(mDisplay, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(mDisplay, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(mDisplay, window, netName, 0, 256, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    if (type == utf8 && format == 8) title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  if (title.empty()) {
    XTextProperty text{};
    if (XGetWMName(mDisplay, window, &text) && text.value) {
      title.assign(reinterpret_cast<char*>(text.value), text.nitems);
      XFree(text.value);
    }
  }
  return title;
}

void XWindowWatch::Poll(pid_t pid) {
  if (!mDisplay) return;
  while (XPending(mDisplay) > 0) {
    XEvent e;
    XNextEvent(mDisplay, &e);
    // Withdrawing a window also sends the root a synthetic copy of its unmap.
    if (e.xany.send_event) continue;
    if (e.type == MapNotify) {
      Window w = e.xmap.window;
      if (WindowPid(w) != pid) continue;
      std::string title = Title(w);
      XWindowAttributes a{};
      // A window destroyed before its events were read cannot be told apart; it is left out.
      if (!XGetWindowAttributes(mDisplay, w, &a) || title.empty()) continue;
      bool known = false;
      for (auto& k : mKnown) known = known || k.first == w;
      if (!known) mKnown.push_back({w, title});
      mEvents.push_back({Event::SHOWN, w, title, a.width, a.height});
    } else if (e.type == UnmapNotify) {
      // Only windows already seen shown: the process may be gone and its window with it.
      for (auto& k : mKnown) {
        if (k.first == e.xunmap.window) mEvents.push_back({Event::HIDDEN, k.first, k.second, 0, 0});
      }
    }
  }
}

unsigned long XWindowWatch::FirstShown(const std::string& title) const {
  for (const Event& e : mEvents) {
    if (e.kind == Event::SHOWN && e.title == title) return e.window;
  }
  return 0;
}

bool XWindowWatch::RequestClose(unsigned long window) {
  if (!mDisplay || !window) return false;
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  Status ok = XSendEvent(mDisplay, window, False, NoEventMask, &e);
  XFlush(mDisplay);
  return ok != 0;
}

}  // namespace e2e
