#include "DREV/engine/EngineConfig.h"

#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"

namespace DREV {

EngineConfig& EngineConfig::Instance() {
  static EngineConfig config;
  return config;
}

bool EngineConfig::Load(const std::string& fileName) {
  {
    // A file of another version keeps what it holds by name; the loader reports the rest.
    XMLLoader loader(fileName, XMLLoader::Match::BY_NAME);
    if (!loader.IsValid()) return false;
    if (!loader.CutShort() && loader.StartElement("EngineConfig", nullptr, false, 1, this)) {
      Serialize(loader);
      loader.EndElement("EngineConfig", false);
      loader.Close();
      return loader.Matched();
    }
    loader.ForgetMismatches();
  }
  // Without its record whole the engine has no configuration to start from: read in order as
  // ever, whose report of the damage ends the start-up.
  XMLLoader loader(fileName);
  if (loader.StartElement("EngineConfig", nullptr, false, 1, this)) {
    Serialize(loader);
    loader.EndElement("EngineConfig", false);
  }
  loader.Close();
  return false;
}

void EngineConfig::Serialize(Stream& s) {
  // The file order, which is not the order of the fields above; it is binding.
  SerializeLeaf(s, "MotD", MotD);
  SerializeLeaf(s, "UserName", UserName);
  SerializeLeaf(s, "ConfigFolder", ConfigFolder);
  SerializeLeaf(s, "StartupScript", StartupScript);
  SerializeLeaf(s, "ConsoleFlags", ConsoleFlags);
  SerializeLeaf(s, "WindowX", WindowX, ValueRange{0, 16384});
  SerializeLeaf(s, "WindowY", WindowY, ValueRange{0, 16384});
  SerializeLeaf(s, "ShowDebugInfo", ShowDebugInfo);
  SerializeLeaf(s, "RunEditor", RunEditor);
  SerializeLeaf(s, "PreExport", PreExport);
  SerializeLeaf(s, "CacheBinaryArchetypes", CacheBinaryArchetypes);
  SerializeLeaf(s, "ExportDocs", ExportDocs);
  SerializeLeaf(s, "LogFile", LogFile);
  SerializeLeaf(s, "ProcessCompFolder", ProcessCompFolder);
}

std::string EngineConfig::ConfigFilePath(const std::string& fileName) const {
  if (ConfigFolder.empty()) return fileName;
  char last = ConfigFolder.back();
  if (last == '\\' || last == '/') return ConfigFolder + fileName;
  return ConfigFolder + "\\" + fileName;
}

}  // namespace DREV
