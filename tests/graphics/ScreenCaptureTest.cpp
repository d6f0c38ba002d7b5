// The "ScreenCap" command on the recording device: numbering of the files in the working
// folder, skipping of names already taken, the last number, and what the picture holds.
#include <filesystem>

#include "platform/gfx/ImageFile.h"
#include "support/GraphicsFixture.h"

using namespace drevtest;

namespace {

// Runs each test with a started drev and an empty temporary folder as the working folder, since
// that is where the command writes its files.
class ScreenCaptureTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Start();
    ASSERT_NE(drev->GetDevice(), nullptr);
    // Comes last, so the drev starts while the working folder is still the usual one.
    here = std::make_unique<InFolder>(shots.Path());
  }
  void TearDown() override {
    // Leaves the temporary folder before the base class shuts down and before shots goes away.
    here.reset();
    GraphicsTest::TearDown();
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(shots.File(name)); }
  size_t FileCount() const {
    size_t n = 0;
    // The bool adds 1 for a regular file and 0 for anything else; subfolders are not searched.
    for (auto& e : std::filesystem::directory_iterator(shots.Path())) n += e.is_regular_file();
    return n;
  }
  void Capture() { DREV::Console::Instance().Execute("ScreenCap"); }

  TempDir shots;
  std::unique_ptr<InFolder> here;
};

}  // namespace

TEST_F(ScreenCaptureTest, TwoCapturesInAnEmptyFolderWriteZeroThenOne) {
  Capture();
  EXPECT_TRUE(Has("screenshot0.png"));
  EXPECT_EQ(FileCount(), 1u);
  Capture();
  EXPECT_TRUE(Has("screenshot1.png"));
  EXPECT_EQ(FileCount(), 2u);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ScreenCaptureTest, TakenNamesAreSkipped) {
  // With 0 and 2 taken, the first capture fills the gap at 1 and the second has to step over 2 to
  // reach 3. The text "taken" shows afterwards that neither existing file was overwritten.
  WriteFile(shots.File("screenshot0.png"), "taken");
  WriteFile(shots.File("screenshot2.png"), "taken");
  Capture();
  EXPECT_TRUE(Has("screenshot1.png"));
  Capture();
  EXPECT_TRUE(Has("screenshot3.png"));
  EXPECT_EQ(drevtest::ReadFile(shots.File("screenshot0.png")), "taken");
  EXPECT_EQ(drevtest::ReadFile(shots.File("screenshot2.png")), "taken");
}

TEST_F(ScreenCaptureTest, NothingIsWrittenPastNinetyNine) {
  for (int i = 0; i <= DREV::GraphicsDrev::kLastScreenshot; ++i)
    WriteFile(shots.File("screenshot" + std::to_string(i) + ".png"), "taken");
  // Called directly for its return value, which the console command in Capture doesn't pass on.
  // Both ways must leave the folder as it was.
  EXPECT_FALSE(drev->ScreenCapture());
  Capture();
  EXPECT_FALSE(Has("screenshot100.png"));
  // The numbers start at 0, so a full folder holds one file more than the last number.
  EXPECT_EQ(FileCount(), size_t(DREV::GraphicsDrev::kLastScreenshot + 1));
}

TEST_F(ScreenCaptureTest, ThePictureIsTheClearedBackBufferAtItsSize) {
  // Renders one frame first, so the back buffer holds the clear colour when it is captured.
  drev->Update();
  ASSERT_TRUE(drev->ScreenCapture());
  plat::DecodedImage img;
  std::string error;
  ASSERT_TRUE(plat::LoadImageFile(shots.File("screenshot0.png"), &img, &error)) << error;
  EXPECT_EQ(img.info.width, unsigned(drev->GetScreenWidth()));
  EXPECT_EQ(img.info.height, unsigned(drev->GetScreenHeight()));
  const uint8_t* p = &img.faces[0].rgba[0];
  EXPECT_EQ(p[0], 128);
  EXPECT_EQ(p[1], 128);
  EXPECT_EQ(p[2], 128);
  EXPECT_EQ(p[3], 255);
}
