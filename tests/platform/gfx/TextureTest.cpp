// Texture loading and locking, surface copies and capture on the recording device.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gfx/RecordingDevice.h"
#include "platform/gfx/TextureLoader.h"

using namespace plat;

namespace {

// Image data is pushed through files, decoders, textures and surfaces on a RecordingDevice, then
// compared byte by byte, with no window created. An Image and a decoded file hold R, G, B, A,
// while a locked texture holds B, G, R, A, so the same pixel has different byte indices on the two
// sides. Files go to the temporary directory under names that start with the process id, so
// parallel runs do not collide, and the tests delete them after reading them back.
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + name)).string();
}

// Four different pixels, red and green above, blue with alpha 128 and white below, so a swapped
// channel, a flipped row or a lost alpha changes a checked byte.
Image Checker() {
  Image img;
  img.width = 2;
  img.height = 2;
  img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255, 255};
  return img;
}

TEST(Textures, PngRoundTripThroughLoaderAndLock) {
  std::string path = TempPath("_tex.png");
  ASSERT_TRUE(SaveImageFile(path, ImageFileFormat::Png, Checker()));
  RecordingDevice d;
  ImageInfo info;
  std::string err;
  auto tex = LoadTextureFromFile(d, path, true, &info, &err);
  // Removed before the result is asserted, so a failed load leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_NE(tex, nullptr) << err;
  EXPECT_EQ(info.width, 2u);
  // The info describes the file, which holds one level, while the texture made from it has two,
  // 2x2 and 1x1.
  EXPECT_EQ(info.mipLevels, 1u);
  EXPECT_EQ(tex->LevelCount(), 2u);  // full chain of a 2x2 texture
  int pitch = 0;
  auto* px = static_cast<uint8_t*>(tex->LockRect(0, nullptr, LOCK_NONE, &pitch));
  ASSERT_NE(px, nullptr);
  // Two pixels of four bytes make a row of 8, so px[8] is the first byte of the second row.
  EXPECT_EQ(pitch, 8);
  // A8R8G8B8 in memory: B, G, R, A; the third pixel is blue with alpha 128.
  EXPECT_EQ(px[8], 255);
  EXPECT_EQ(px[10], 0);
  EXPECT_EQ(px[11], 128);
  // Level 0 is still locked, and a second lock of it gives null until UnlockRect.
  EXPECT_EQ(tex->LockRect(0, nullptr, LOCK_NONE, &pitch), nullptr);
  EXPECT_TRUE(tex->UnlockRect(0));
  EXPECT_EQ(tex->LockRect(1, nullptr, LOCK_NONE, &pitch), nullptr);
  // The right edge of 3 passes the width of 2, so the lock is refused rather than cut to fit.
  GfxRect outside{1, 1, 3, 2};
  EXPECT_EQ(tex->LockRect(0, &outside, LOCK_NONE, &pitch), nullptr);
}

TEST(Textures, BottomUpTgaDecodesTopRowFirst) {
  // An 18-byte header for an uncompressed 2x2 image of 32 bits a pixel. The last byte, 0x08,
  // declares 8 alpha bits and leaves the origin bit clear, which means the bottom row is stored
  // first.
  std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x08};
  // Stored bottom row first, B, G, R, A: blue, white, then red, green.
  const uint8_t rows[] = {255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255};
  tga.insert(tga.end(), rows, rows + sizeof rows);
  DecodedImage img;
  std::string err;
  ASSERT_TRUE(DecodeImage(tga.data(), tga.size(), &img, &err)) << err;
  const std::vector<uint8_t>& px = img.faces[0].rgba;
  // The file's third pixel, red, must come out first, and its first pixel, blue, must move to byte
  // 8, the start of the second row.
  EXPECT_EQ((std::vector<uint8_t>(px.begin(), px.begin() + 4)), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ((std::vector<uint8_t>(px.begin() + 8, px.begin() + 12)), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST(Textures, ResizeScalesAndRefusesEmptySizes) {
  Image flat;
  flat.width = 4;
  flat.height = 2;
  flat.rgba.assign(4 * 2 * 4, 0);
  // One colour everywhere, so the first and last output pixels must be 200 whatever filter does
  // the scaling.
  for (size_t i = 0; i < flat.rgba.size(); i += 4) {
    flat.rgba[i] = 200;
    flat.rgba[i + 3] = 255;
  }
  Image out;
  ASSERT_TRUE(ResizeImage(flat, 16, 16, &out));
  EXPECT_EQ(out.width, 16u);
  EXPECT_EQ(out.rgba.size(), 16u * 16 * 4);
  EXPECT_EQ(out.rgba[0], 200);
  EXPECT_EQ(out.rgba[(16 * 16 - 1) * 4], 200);
  EXPECT_FALSE(ResizeImage(flat, 0, 16, &out));
  Image broken = flat;
  // 31 bytes instead of the 32 that 4x2 pixels need: a size that disagrees with the data is
  // refused.
  broken.rgba.pop_back();
  EXPECT_FALSE(ResizeImage(broken, 8, 8, &out));
}

TEST(Textures, LoaderFailuresSayWhy) {
  RecordingDevice d;
  std::string err;
  EXPECT_EQ(LoadTextureFromFile(d, "/nonexistent/Textures/None.png", false, nullptr, &err), nullptr);
  EXPECT_NE(err.find("cannot open"), std::string::npos);
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(LoadTextureFromMemory(d, junk, sizeof junk, false, nullptr, &err), nullptr);
  EXPECT_NE(err.find("cannot decode"), std::string::npos);
  EXPECT_EQ(LoadTextureFromMemory(d, nullptr, 0, false, nullptr, &err), nullptr);
}

TEST(Textures, StretchRectChecksRectanglesAgainstBothSurfaces) {
  RecordingDevice d;
  auto full = d.CreateTexture(1024, 768, 1, USAGE_RENDERTARGET, GfxPool::Default);
  auto quarter = d.CreateTexture(256, 192, 1, USAGE_RENDERTARGET, GfxPool::Default);
  Surface* q = quarter->GetSurfaceLevel(0);
  Surface* f = full->GetSurfaceLevel(0);
  GfxRect big{0, 0, 1024, 768}, small{0, 0, 256, 192}, empty{10, 10, 10, 20}, negative{-1, 0, 5, 5};
  EXPECT_FALSE(d.StretchRect(q, &big, f, &big, FILTER_NONE));  // larger than its source
  EXPECT_TRUE(d.StretchRect(q, &small, f, &small, FILTER_NONE));
  EXPECT_FALSE(d.StretchRect(q, &empty, f, nullptr, FILTER_NONE));
  EXPECT_FALSE(d.StretchRect(q, &negative, f, nullptr, FILTER_NONE));
  // A surface cannot be copied onto itself.
  EXPECT_FALSE(d.StretchRect(q, nullptr, q, nullptr, FILTER_NONE));
  // Null rectangles take each whole surface, so this shrinks 1024x768 to 256x192.
  EXPECT_TRUE(d.StretchRect(f, nullptr, q, nullptr, FILTER_LINEAR));
}

TEST(Textures, ClearStretchAndCaptureCarryPixels) {
  PresentParams p;
  p.backBufferWidth = 8;
  p.backBufferHeight = 4;
  RecordingDevice d(p);
  auto rt = d.CreateTexture(4, 4, 1, USAGE_RENDERTARGET, GfxPool::Default);
  ASSERT_TRUE(d.SetRenderTarget(0, rt->GetSurfaceLevel(0)));
  d.Clear(CLEAR_TARGET, PackARGB(255, 200, 100, 50), 1.0f, 0);
  // Clear acts on the current target, so the back buffer must be bound before it is painted black;
  // the texture keeps its colour for the copy.
  d.SetRenderTarget(0, d.GetBackBuffer());
  d.Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
  GfxRect right{4, 0, 8, 4};
  ASSERT_TRUE(d.StretchRect(rt->GetSurfaceLevel(0), nullptr, d.GetBackBuffer(), &right, FILTER_NONE));
  std::string path = TempPath("_cap.bmp");
  ASSERT_TRUE(d.SaveSurfaceToFile(path, ImageFileFormat::Bmp, d.GetBackBuffer()));
  DecodedImage img;
  std::string err;
  ASSERT_TRUE(LoadImageFile(path, &img, &err)) << err;
  std::filesystem::remove(path);
  const Image& i = img.faces[0];
  ASSERT_EQ(i.width, 8u);
  EXPECT_EQ(i.rgba[0], 0);
  // Column 5 of the top row lies in the copied half, columns 4 to 7, while column 0 above stays
  // black.
  EXPECT_EQ(i.rgba[(5) * 4 + 0], 200);
  EXPECT_EQ(i.rgba[(5) * 4 + 1], 100);
  EXPECT_EQ(i.rgba[(5) * 4 + 2], 50);
  EXPECT_FALSE(d.SaveSurfaceToFile(path, ImageFileFormat::Png, nullptr));
}

TEST(Textures, CubeMapsNeedSixEqualSquareFaces) {
  RecordingDevice d;
  Image faces[6];
  for (Image& f : faces) {
    f.width = f.height = 4;
    f.rgba.assign(64, 255);
  }
  auto cube = d.CreateCubeTextureFromImages(faces, true);
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(cube->IsCube());
  EXPECT_EQ(cube->LevelCount(), 3u);
  // One face is now 2x4, neither square nor equal to the others, and that alone makes the creation
  // fail.
  faces[3].width = 2;
  EXPECT_EQ(d.CreateCubeTextureFromImages(faces, false), nullptr);
}

}  // namespace
