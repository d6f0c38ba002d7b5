#pragma once
// Stands in for FMOD's CD tray call on the Linux CD-ROM ioctls. The drive letter is kept for the
// caller's sake: the first optical drive (/dev/cdrom) is the one moved.
namespace plat {

// Opens (true) or closes the tray; false when there is no drive or it refuses.
bool MoveCdTray(char drive, bool open);

}  // namespace plat
