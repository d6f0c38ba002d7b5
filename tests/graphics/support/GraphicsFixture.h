#pragma once
// A graphics drev on the recording device, started in the built data folder with its own
// configuration folder, and the assertion reports it raised.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/console/Console.h"
#include "DREV/engine/EngineConfig.h"
#include "common/StreamXml.h"
#include "common/TempDir.h"
#include "graphics/GraphicsDrev.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RecordingDevice.h"

namespace drevtest {

// Whether the console's recent lines hold a message.
inline bool Logged(const std::string& text) {
  for (const DREV::ConsoleLine& l : DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines))
    if (l.message.find(text) != std::string::npos) return true;
  return false;
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A PNG of w x h pixels all of one RGBA colour.
inline void WriteImage(const std::string& path, unsigned w, unsigned h, std::array<uint8_t, 4> rgba) {
  plat::Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(size_t(w) * h * 4);
  for (size_t i = 0; i < img.rgba.size(); i += 4) std::copy(rgba.begin(), rgba.end(), img.rgba.begin() + i);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(plat::SaveImageFile(path, plat::ImageFileFormat::Png, img));
}

// An animated texture file cycling through the given frames.
inline std::string AnimFile(const std::vector<std::string>& frames) {
  return StreamXml("AnimTex").Uint("FrameDelay", 5).List("Textures", "file", frames).Text();
}

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DREV::SetAssertHandler([this](const std::string& e, const std::string& l, const std::string& m) {
      reports.push_back(e + ": " + m);
      locations.push_back(l);
      return false;
    });
    folder = std::make_unique<InFolder>(DREV_DATA_DIR);
    DREV::EngineConfig::Instance().ConfigFolder = config.Path();
    WriteFile(config.File("Graphics.xml"), ReadFile(std::string(DREV_DATA_DIR) + "/Config/Graphics.xml"));
    WriteFile(config.File("Methods.xml"), ReadFile(std::string(DREV_DATA_DIR) + "/Config/Methods.xml"));
    for (int i = 0; i < DREV::Console::kDisplayLines; ++i) DREV::Console::Instance().Log("-", DREV::LOG_GENERAL);
  }
  void TearDown() override {
    drev.reset();
    folder.reset();
    DREV::EngineConfig::Instance().ConfigFolder.clear();
    DREV::SetAssertHandler(nullptr);
  }
  // A drev whose factory makes recording devices, refusing the first `refusals` attempts.
  void Start(int refusals = 0, plat::DeviceCaps caps = plat::DeviceCaps{}) {
    drev = std::make_unique<DREV::GraphicsDrev>();
    drev->SetDeviceFactory([this, refusals, caps](const plat::PresentParams& p, std::string* error) {
      attempts.push_back(p);
      std::unique_ptr<plat::GfxDevice> d;
      if (int(attempts.size()) > refusals)
        d = std::make_unique<plat::RecordingDevice>(p, caps);
      else if (error)
        *error = "refused";
      return d;
    });
    drev->Init();
  }
  plat::RecordingDevice& Device() { return static_cast<plat::RecordingDevice&>(*drev->GetDevice()); }

  TempDir config;
  std::unique_ptr<InFolder> folder;
  std::unique_ptr<DREV::GraphicsDrev> drev;
  std::vector<plat::PresentParams> attempts;
  std::vector<std::string> reports;
  std::vector<std::string> locations;  // of each report, in the same order
};

}  // namespace drevtest
