#pragma once
// A graphics drev on OpenGL in a hidden main window of a given size, started in the built data
// folder with its own configuration folder, and the assertion reports it raised.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "common/StreamXml.h"
#include "common/TempDir.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/effects/SkyDome.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The X, D-Bus and Mesa libraries keep (or lose on unloading) what they allocate when the
// window and its context are made; those blocks are theirs, not ours.
#define DRIVER_ALLOCATIONS_ARE_NOT_LEAKS __lsan::ScopedDisabler driverAllocations
#else
#define DRIVER_ALLOCATIONS_ARE_NOT_LEAKS
#endif

namespace drevtest {

class GraphicsGLFixture : public ::testing::Test {
 protected:
  GraphicsGLFixture(int width, int height) : mWidth(width), mHeight(height) {}
  void SetUp() override {
    DREV::SetAssertHandler([this](const std::string& e, const std::string&, const std::string& m) {
      reports.push_back(e + ": " + m);
      return false;
    });
    folder = std::make_unique<InFolder>(DREV_DATA_DIR);
    std::ofstream(config.File("Graphics.xml")) << drevtest::StreamXml("serializable")
                                                      .Bool("Fullscreen", false)
                                                      .Bool("VSync", false)
                                                      .Uint("ResolutionWidth", unsigned(mWidth))
                                                      .Uint("ResolutionHeight", unsigned(mHeight))
                                                      .Uint("RefreshRate", 0)
                                                      .Uint("MultiSample", 0)
                                                      .Bool("HardwareVertexProcessing", true)
                                                      .Bool("CompressTextures", false)
                                                      .Bool("ShowFPS", false)
                                                      .Bool("StopOnFailure", false)
                                                      .String("ConsoleBackground", "")
                                                      .Text();
    std::filesystem::copy_file(std::string(DREV_DATA_DIR) + "/Config/Methods.xml", config.File("Methods.xml"));
    DREV::EngineConfig::Instance().ConfigFolder = config.Path();
    {
      DRIVER_ALLOCATIONS_ARE_NOT_LEAKS;
      window = DREV::MainWindow::Create();
    }
    ASSERT_NE(DREV::GetMainWindowHandle(), nullptr) << "no display";
    drev = std::make_unique<DREV::GraphicsDrev>();
    drev->Init();
    ASSERT_NE(drev->GetDevice(), nullptr);
    // Frames show the cleared background unless a test turns the sky's layers on.
    SetSkyShown(false);
  }
  void TearDown() override {
    drev.reset();
    {
      DRIVER_ALLOCATIONS_ARE_NOT_LEAKS;
      DREV::MainWindow::Destroy();
    }
    folder.reset();
    DREV::EngineConfig::Instance().ConfigFolder.clear();
    DREV::SetAssertHandler(nullptr);
  }

  void SetSkyShown(bool shown) {
    DREV::SkyDome* sky = drev->GetSkyDome();
    sky->SetCube(shown);
    sky->SetSky(shown);
    sky->SetClouds(shown);
  }

  TempDir config;
  std::unique_ptr<InFolder> folder;
  DREV::MainWindow* window = nullptr;
  std::unique_ptr<DREV::GraphicsDrev> drev;
  std::vector<std::string> reports;

 private:
  int mWidth, mHeight;
};

}  // namespace drevtest
