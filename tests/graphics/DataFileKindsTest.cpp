// Every kind of data file opens under its name as the data writes it: backslashes and any case.
#include <gtest/gtest.h>

#include <functional>

#include "DREV/script/ScriptSystem.h"
#include "DREV/stream/BinaryLoader.h"
#include "DREV/stream/BinaryWriter.h"
#include "DREV/stream/XMLLoader.h"
#include "common/TempDir.h"
#include "graphics/model/ChunkReader.h"
#include "graphics/scene/PathSpline.h"
#include "graphics/terrain/HeightMap.h"
#include "graphics/terrain/TerraTex.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/sound/SoundFile.h"
#include "platform/sys/PathResolver.h"
#include "support/GraphicsFixture.h"

namespace {

// The files are written under one spelling and opened under another, with relative names that
// resolve inside the temp folder because InFolder makes it the working folder. Each case goes
// through the loader that its kind of data really uses, so a loader that skips the name lookup
// fails on its own line.
TEST(DataFileKinds, OpenUnderBackslashedWronglyCasedNames) {
  drevtest::TempDir dir;
  drevtest::InFolder in(dir.Path());
  drevtest::WriteImage("Textures/Terrain/Height1.png", 17, 17, {200, 200, 200, 255});
  // The length 4 is given because the zero bytes would otherwise end the string. The bytes are the
  // little-endian count 2, followed by 24 zero bytes for two points of three 4-byte floats; the
  // path case below expects that count of 2.
  drevtest::WriteFile("Data/Paths/Walk.dat", std::string("\x02\0\0\0", 4) + std::string(24, '\0'));
  drevtest::WriteFile("Data/Level.xml", "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"></Stream>\n");
  drevtest::WriteFile("Models/Box.dmf", "DMF");
  { DREV::BinaryWriter w("Data/Level.bin"); }
  drevtest::WriteFile("Effects/Quad.fx", drevtest::ReadFile(std::string(DREV_DATA_DIR) + "/Effects/Quad.fx"));
  drevtest::WriteFile("Scripts/Kinds.lua", "KindsRan = 1\n");
  std::filesystem::create_directories("Sounds");
  // 2205 samples at 22050 Hz are a tenth of a second of mono sound, and the sound case expects the
  // same 2205 frames back.
  ASSERT_TRUE(
      plat::WriteSoundFile("Sounds/Beep.wav", plat::SoundFileKind::WAV16, 1, 22050, std::vector<float>(2205, 0.25f)));

  struct Case {
    const char* kind;
    const char* name;
    std::function<bool(const std::string&)> opens;
  } cases[] = {
      {"height map image", "textures\\TERRAIN\\height1.PNG",
       [](const std::string& n) {
         DREV::HeightMap m;
         m.Map = n;
         m.MapWidthSize = m.MapDepthSize = 17;
         m.HeightScale = 255.0f;
         m.AutoBuildTerrain = false;
         m.Load();
         // The image is an even 200 and the scale is 255, so a height above 100 shows that the
         // pixels were read; a map left at zero would not pass.
         return m.IsBuilt() && m.SampleHeight(4, 4) > 100.0f;  // not flat
       }},
      {"terrain texture generator's height image", "TEXTURES\\terrain\\HEIGHT1.png",
       [](const std::string& n) {
         DREV::TerraTex t;
         t.HeightMap = n;
         t.OutputFilename = "Info.bmp";
         t.MapSize = 16;
         return t.GenerateMap();
       }},
      {"path file", "data\\PATHS\\walk.DAT",
       [](const std::string& n) {
         auto* p = new DREV::PathSpline();
         bool ok = p->Load(n) && p->GetCount() == 2;
         // The path is reference counted, so it is given up with Release and not delete, after the
         // result has been taken from it.
         p->Release();
         return ok;
       }},
      {"XML stream", "DATA\\level.XML", [](const std::string& n) { return DREV::XMLLoader(n).IsValid(); }},
      {"binary stream", "data\\LEVEL.bin", [](const std::string& n) { return DREV::BinaryLoader(n).IsValid(); }},
      {"model", "models\\box.DMF",
       [](const std::string& n) {
         DREV::ChunkReader r;
         return r.Open(n);
       }},
      {"sound", "SOUNDS\\beep.WAV",
       [](const std::string& n) {
         plat::PcmData pcm;
         int error = 0;
         return plat::DecodeSoundFile(n, false, &pcm, &error) && pcm.Frames() == 2205;
       }},
      {"effect", "effects\\QUAD.fx",
       [](const std::string& n) {
         plat::RecordingDevice device;
         std::string errors;
         return plat::Effect::CreateFromFile(device, n, nullptr, &errors) != nullptr;
       }},
      {"script", "scripts\\KINDS.lua",
       [](const std::string& n) {
         DREV::ScriptSystem& lua = DREV::ScriptSystem::Instance();
         // The script system is a single shared instance, so the case opens and closes it itself
         // and leaves no Lua state to later tests.
         lua.Init();
         bool ran = lua.RunFile(n);
         lua.Close();
         return ran;
       }},
      {"image", "Textures\\terrain\\height1.png",
       [](const std::string& n) {
         plat::DecodedImage img;
         return plat::LoadImageFile(n, &img, nullptr) && img.info.width == 17;
       }},
  };
  // EXPECT and not ASSERT, so one kind that fails does not hide the others.
  for (const Case& c : cases) EXPECT_TRUE(c.opens(c.name)) << c.kind << ": " << c.name;
  std::string bytes;
  EXPECT_FALSE(plat::ReadDataFile("Data", &bytes)) << "a folder is no file";
  EXPECT_FALSE(plat::ReadDataFile("Data\\Nothing.xml", &bytes));
  // The last argument limits how many bytes are read: 5 gives just the start of the XML line.
  // ASSERT keeps the comparison below from running on a failed read.
  ASSERT_TRUE(plat::ReadDataFile("data\\level.xml", &bytes, 5));
  EXPECT_EQ(bytes, "<?xml");
}

}  // namespace
