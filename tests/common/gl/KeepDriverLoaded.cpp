// Linked into every display test executable. Mesa's software driver is unloaded at exit before
// the leak check runs, which leaves what it still holds looking lost and unattributable.
// Keeping it loaded lets the check name it.
#include <dlfcn.h>

namespace {

struct KeepDriverLoaded {
  KeepDriverLoaded() {
    const char* paths[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib64/dri/swrast_dri.so",
                           "/usr/lib/dri/swrast_dri.so"};
    for (const char* p : paths) {
      if (dlopen(p, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) break;
    }
  }
} gKeepDriverLoaded;

}  // namespace

// D-Bus (opened by SDL's video start-up) and the driver keep a few blocks until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:swrast_dri.so\n"; }
