/*
 * Opens the drive device, sends one tray ioctl and closes it; O_NONBLOCK lets the open succeed
 * without a disc.
 */
#include "platform/sound/CdTray.h"

#include <fcntl.h>
#include <unistd.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>

namespace plat {

bool MoveCdTray(char drive, bool open) {
  (void)drive;
  int fd = ::open("/dev/cdrom", O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  bool ok = ::ioctl(fd, open ? CDROMEJECT : CDROMCLOSETRAY, 0) == 0;
  ::close(fd);
  return ok;
}

}  // namespace plat
