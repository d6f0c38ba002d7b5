#pragma once
// The settings a graphics benchmark starts with: its own folder under the system temp folder
// holding a windowed Graphics.xml of the given size without vertical sync, and copies of the
// built data folder's Config files it names. The engine's configuration points at the folder;
// Remove takes both back.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "DREV/engine/EngineConfig.h"

namespace benchtools {

inline std::string MakeGraphicsSettings(const std::string& bench, int width, int height,
                                        std::initializer_list<const char*> configFiles = {"Methods.xml"}) {
  namespace fs = std::filesystem;
  fs::current_path(DREV_DATA_DIR);
  std::string dir = (fs::temp_directory_path() / (bench + "_" + std::to_string(getpid()))).string();
  fs::create_directories(dir);
  std::ofstream(dir + "/Graphics.xml")
      << "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><serializable><bool name=\"Fullscreen\">false</bool>"
         "<bool name=\"VSync\">false</bool><uint name=\"ResolutionWidth\">"
      << width << "</uint><uint name=\"ResolutionHeight\">" << height
      << "</uint><uint name=\"RefreshRate\">0</uint><uint name=\"MultiSample\">0</uint>"
         "<bool name=\"HardwareVertexProcessing\">true</bool><bool name=\"CompressTextures\">false</bool>"
         "<bool name=\"ShowFPS\">false</bool><bool name=\"StopOnFailure\">false</bool>"
         "<string name=\"ConsoleBackground\"></string></serializable></Stream>\n";
  for (const char* f : configFiles)
    fs::copy_file(std::string(DREV_DATA_DIR) + "/Config/" + f, dir + "/" + f, fs::copy_options::overwrite_existing);
  DREV::EngineConfig::Instance().ConfigFolder = dir;
  return dir;
}

inline void RemoveGraphicsSettings(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  DREV::EngineConfig::Instance().ConfigFolder.clear();
}

}  // namespace benchtools
