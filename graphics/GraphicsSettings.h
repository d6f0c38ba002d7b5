#pragma once
// The content of "Graphics.xml": how the device is made at start-up.
#include <cstdint>
#include <string>

#include "platform/gfx/GfxTypes.h"

namespace DREV {

class Stream;

struct GraphicsSettings {
  // Keys the file leaves out keep these: an 800 x 600 window presenting on the retrace.
  bool Fullscreen = false;
  bool VSync = true;
  uint32_t ResolutionWidth = 800;
  uint32_t ResolutionHeight = 600;
  uint32_t RefreshRate = 0;
  uint32_t MultiSample = 0;
  bool HardwareVertexProcessing = true;
  bool CompressTextures = false;
  bool ShowFPS = false;
  bool StopOnFailure = false;
  std::string ConsoleBackground;

  // The leaves in file order inside one "serializable" record.
  void Serialize(Stream& stream);
  // Reads the file by field name (a field of another version keeps its value and is reported);
  // false (and the stream's report) when it cannot be opened.
  bool Load(const std::string& fileName);
  // The presentation parameters these settings ask for.
  plat::PresentParams ToPresentParams() const;
};

}  // namespace DREV
