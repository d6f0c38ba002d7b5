#pragma once
// The fourteen settings read from "config.xml" before the engine starts.
#include <cstdint>
#include <string>

#include "DREV/stream/Serializable.h"

namespace DREV {

class EngineConfig : public Serializable {
 public:
  // The one configuration the engine starts from.
  static EngineConfig& Instance();

  // Reads the file (relative to the working folder) into this object by field name; fields the
  // file does not give, or gives in another type, keep their values and are reported in one
  // entry. A file without the record, or cut short, is read in order and reported as damaged (the
  // start-up ends). False when the file did not open or did not match.
  bool Load(const std::string& fileName);
  // The fields in file order, inside the "EngineConfig" element.
  void Serialize(Stream& stream) override;
  // A drev configuration file in ConfigFolder; an empty folder is the working folder.
  std::string ConfigFilePath(const std::string& fileName) const;

  std::string MotD;
  std::string UserName;
  std::string StartupScript;
  int32_t ConsoleFlags = 0;
  int32_t WindowX = 0;
  int32_t WindowY = 0;
  bool ShowDebugInfo = false;
  bool RunEditor = false;
  bool PreExport = false;
  bool ProcessCompFolder = false;
  bool CacheBinaryArchetypes = false;
  bool ExportDocs = false;
  std::string LogFile;
  std::string ConfigFolder;
};

}  // namespace DREV
