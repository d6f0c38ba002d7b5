#include "graphics/GraphicsSettings.h"

#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"

namespace DREV {

void GraphicsSettings::Serialize(Stream& s) {
  if (!s.StartElement("serializable", nullptr, false, 4, this)) return;
  SerializeLeaf(s, "Fullscreen", Fullscreen);
  SerializeLeaf(s, "VSync", VSync);
  SerializeLeaf(s, "ResolutionWidth", ResolutionWidth);
  SerializeLeaf(s, "ResolutionHeight", ResolutionHeight);
  SerializeLeaf(s, "RefreshRate", RefreshRate);
  SerializeLeaf(s, "MultiSample", MultiSample);
  SerializeLeaf(s, "HardwareVertexProcessing", HardwareVertexProcessing);
  SerializeLeaf(s, "CompressTextures", CompressTextures);
  SerializeLeaf(s, "ShowFPS", ShowFPS);
  SerializeLeaf(s, "StopOnFailure", StopOnFailure);
  SerializeLeaf(s, "ConsoleBackground", ConsoleBackground);
  s.EndElement("serializable", false);
}

bool GraphicsSettings::Load(const std::string& fileName) {
  // A file of another version keeps what it holds by name; the loader reports the rest.
  XMLLoader loader(fileName, XMLLoader::Match::BY_NAME);
  if (!loader.IsValid()) return false;
  Serialize(loader);
  loader.Close();
  return true;
}

plat::PresentParams GraphicsSettings::ToPresentParams() const {
  plat::PresentParams p;
  p.backBufferWidth = ResolutionWidth;
  p.backBufferHeight = ResolutionHeight;
  p.multiSample = (MultiSample == 2 || MultiSample == 4) ? MultiSample : 0;
  p.windowed = !Fullscreen;
  p.vsync = VSync;
  p.refreshRate = RefreshRate;
  return p;
}

}  // namespace DREV
