#pragma once
// Writing the art: pictures through the platform's image writer, materials as the material
// loader reads them, models after their checks.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/gfx/ImageFile.h"
#include "tools/art/ArtModel.h"

namespace drevtools::art {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

inline bool MakeFolderFor(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return !ec;
}

inline uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Paints every pixel (x, y from the top left) and writes a PNG.
inline bool SavePicture(const std::string& path, int w, int h, const std::function<Rgba(int, int)>& paint) {
  plat::Image img;
  img.width = unsigned(w), img.height = unsigned(h);
  img.rgba.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba c = paint(x, y);
      uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b), p[3] = Byte(c.a);
    }
  return MakeFolderFor(path) && plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
}

inline bool SaveImage(const std::string& path, const plat::Image& img) {
  return MakeFolderFor(path) && plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
}

// A material with one diffuse texture, white colours and no specular power.
inline bool SaveMaterial(const std::string& path, std::string_view texture, const Rgba& diffuse = {1, 1, 1, 1}) {
  if (!MakeFolderFor(path)) return false;
  auto colour = [](const char* name, const Rgba& c) {
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "\t\t<color name=\"%s\"><real name=\"Red\">%g</real><real name=\"Green\">%g</real><real "
                  "name=\"Blue\">%g</real><real name=\"Alpha\">%g</real></color>\n",
                  name, double(c.r), double(c.g), double(c.b), double(c.a));
    return std::string(buf);
  };
  std::ofstream out(path, std::ios::trunc);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<material>\n"
      << "\t\t<texture name=\"Diffuse\">" << texture << "</texture>\n"
      << "\t\t<texture name=\"Normal\"></texture>\n\t\t<texture name=\"Effect\"></texture>\n"
      << colour("AmbientColor", {1, 1, 1, 1}) << colour("DiffuseColor", diffuse)
      << colour("SpecularColor", {1, 1, 1, 1}) << "\t\t<real name=\"Power\">0</real>\n"
      << "\t\t<vector name=\"Params\"><real name=\"x\">0</real><real name=\"y\">0</real><real "
         "name=\"z\">0</real></vector>\n"
      << "\t</material>\n</Stream>\n";
  return bool(out);
}

// Checks the model against its contract row and writes it; false with the reason on failure.
inline bool SaveModel(const std::string& dataFolder, const ArtModel& m, std::string* error) {
  const std::string why = CheckModel(m, FindModel(m.file));
  if (!why.empty()) {
    *error = why;
    return false;
  }
  const std::string path = dataFolder + "/" + m.file;
  const std::string bytes = ModelBytes(m);
  std::ofstream out((MakeFolderFor(path), path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) {
    *error = m.file + ": cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace drevtools::art
