#pragma once
// A GL device on a hidden 64x64 window, made once with clip control and once with the shader
// remap that stands in for it (the test parameter), with depth testing off.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/GLDevice.h"

namespace gfxtest {

constexpr unsigned kW = 64, kH = 64;

struct ColorVertex {
  float x, y, z;
  uint32_t color;
};
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

// One hidden window for the whole run: the GL driver stays loaded between tests, which keeps
// them fast and its own allocations reachable for the leak checker.
inline SDL_Window* SharedWindow() {
  static SDL_Window* window = [] {
    SDL_Window* w = nullptr;
    if (SDL_Init(SDL_INIT_VIDEO) == 0)
      w = SDL_CreateWindow("gfx test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    return w;
  }();
  return window;
}

// Names the two instantiations of a suite by the clip path it runs.
inline std::string ClipPathName(const ::testing::TestParamInfo<bool>& i) {
  return i.param ? "ShaderRemap" : "ClipControl";
}

class GLDeviceFixture : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    window = SharedWindow();
    ASSERT_NE(window, nullptr) << SDL_GetError();
    plat::PresentParams p;
    p.backBufferWidth = kW;
    p.backBufferHeight = kH;
    plat::GLDeviceOptions o;
    o.forceClipRemap = GetParam();
    std::string error;
    device = plat::GLDevice::Create(window, p, &error, o);
    ASSERT_NE(device, nullptr) << error;
    device->SetRenderState(plat::RenderState::ZEnable, 0);
  }
  void TearDown() override { device.reset(); }

  SDL_Window* window = nullptr;
  std::unique_ptr<plat::GLDevice> device;
};

}  // namespace gfxtest
