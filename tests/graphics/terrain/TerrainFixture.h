/*
 * Builds terrain levels through the same path as a loaded cog file. MakeLevel writes a height
 * image and an information map to a temporary directory, LevelCog puts their paths into a cog
 * file, and CogManager creates the cog from it. The first call in a test also starts the drev, and
 * the archetype is registered if it is not there yet. Each successful call points map and terrain
 * at the newest level, so a deformer or vertex reference taken before it belongs to the older one.
 */
#pragma once
// A level cog (Positional, HeightMap, Terrain) on the recording device, made from a cog file over
// a small grey image of our own, and a few helpers for the terrain tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../support/GraphicsFixture.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "graphics/terrain/HeightMap.h"
#include "graphics/terrain/TerraDeform.h"
#include "graphics/terrain/Terrain.h"

namespace drevtest {

// The cog file of a level over an image, with the game's layer textures and an information map.
inline std::string LevelCog(const std::string& image, int w, int d, float tileScale, float heightScale,
                            const std::string& info, const std::string& dirt = "Textures/Terrain/Dirt.png",
                            const std::string& grass = "Textures/Terrain/Grass.png",
                            const std::string& rock = "Textures/Terrain/Rock.png") {
  // std::to_string writes six decimals, so a scale below 0.000001 would end up as zero in the
  // file.
  auto real = [](float v) { return std::to_string(v); };
  // The paths go into the XML unescaped, so they must not contain characters such as & or <. The
  // CogID has to match the archetype name that MakeLevel registers.
  return "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<cog CogID=\"TestLevel\">\n"
         "<string name=\"cogname\"></string>\n"
         "<comp name=\"Positional\" CompID=\"1\">"
         "<vector name=\"Position\"><real name=\"x\">0</real><real name=\"y\">0</real><real "
         "name=\"z\">0</real></vector>"
         "<vector name=\"Velocity\"><real name=\"x\">0</real><real name=\"y\">0</real><real "
         "name=\"z\">0</real></vector>"
         "<quat name=\"Orientation\"><real name=\"x\">0</real><real name=\"y\">0</real><real name=\"z\">0</real><real "
         "name=\"w\">1</real></quat>"
         "<uint name=\"BoundingType\" type=\"BoundingType\">0</uint><bool name=\"Visible\">true</bool></comp>\n"
         "<comp name=\"HeightMap\" CompID=\"7\"><file name=\"Map\">" +
         image +
         "</file>"
         "<int name=\"MapWidthSize\">" +
         std::to_string(w) + "</int><int name=\"MapDepthSize\">" + std::to_string(d) +
         "</int><real name=\"TileScale\">" + real(tileScale) + "</real><real name=\"HeightScale\">" +
         real(heightScale) +
         "</real><bool name=\"AutoBuildTerrain\">false</bool><real name=\"BaseHeight\">0</real></comp>\n"
         "<comp name=\"Terrain\" CompID=\"8\"><bool name=\"GenerateInfo\">false</bool>"
         "<texture name=\"DirtTexture\">" +
         dirt +
         "</texture>"
         "<texture name=\"GrassTexture\">" +
         grass +
         "</texture>"
         "<texture name=\"RockTexture\">" +
         rock +
         "</texture>"
         "<texture name=\"InfoTexture\">" +
         info + "</texture></comp>\n</cog>\n</Stream>\n";
}

// The cog manager is a singleton that outlives a single test, so it is emptied both before and
// after, and no test finds the cogs of another.
class TerrainTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    DREV::CogManager::Instance().DestroyAll();
  }
  void TearDown() override {
    // The cogs go first, while everything the base fixture set up still exists for their
    // components to release.
    DREV::CogManager::Instance().DestroyAll();
    GraphicsTest::TearDown();
  }
  // Starts the drev and makes a level of w x d vertices whose grey at image column x, row y is
  // grey(x, y); HeightScale 255 makes grey g a height of g.
  DREV::Cog* MakeLevel(int w, int d, const std::function<uint8_t(unsigned, unsigned)>& grey, float tileScale = 1.0f,
                       float heightScale = 255.0f) {
    // A test may make several levels; the drev is started only for the first of them.
    if (!drev) {
      Start();
      drev->RegisterTypes();
    }
    {
      DREV::CogManager& cm = DREV::CogManager::Instance();
      cm.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      // The archetype can still be registered from an earlier test in the same process, so it is
      // looked up before a new one is made.
      if (!cm.FindArchetype("TestLevel")) {
        auto* composer = new DREV::CogComposer;
        composer->SetName("TestLevel");
        composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
        composer->AddComponent(DREV::COMP_HEIGHTMAP, &DREV::HeightMapFactory::Instance());
        composer->AddComponent(DREV::COMP_TERRAIN, &DREV::TerrainFactory::Instance());
        cm.RegisterArchetype("TestLevel", composer);
      }
    }
    plat::Image img;
    img.width = unsigned(w);
    img.height = unsigned(d);
    img.rgba.resize(size_t(w) * size_t(d) * 4);
    for (unsigned y = 0; y < img.height; ++y)
      for (unsigned x = 0; x < img.width; ++x) {
        uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
        p[0] = p[1] = p[2] = grey(x, y);
        p[3] = 255;
      }
    // The counter goes up here and only here, so the image, information map and cog file of one
    // level share a number, and a second level in the same test does not overwrite the first one's
    // files.
    const std::string image = dir.File("height" + std::to_string(++made) + ".png");
    EXPECT_TRUE(plat::SaveImageFile(image, plat::ImageFileFormat::Png, img));
    // A 64 x 64 information map, all dirt (red).
    const std::string info = dir.File("info" + std::to_string(made) + ".png");
    WriteImage(info, 64, 64, {255, 0, 0, 255});
    const std::string file = dir.File("level" + std::to_string(made) + ".xml");
    WriteFile(file, LevelCog(image, w, d, tileScale, heightScale, info));
    DREV::Cog* cog = DREV::CogManager::Instance().Create(file);
    // A fatal ASSERT needs a function returning void, so this is an EXPECT. On failure the
    // function returns null and map and terrain keep their earlier values.
    EXPECT_NE(cog, nullptr) << (reports.empty() ? std::string("no report") : reports.back());
    if (cog) {
      // The cast is unchecked and relies on the component ID matching the type.
      map = static_cast<DREV::HeightMap*>(cog->GetComponent(DREV::COMP_HEIGHTMAP));
      terrain = static_cast<DREV::Terrain*>(cog->GetComponent(DREV::COMP_TERRAIN));
    }
    return cog;
  }
  DREV::Cog* MakeFlat(int size, uint8_t h, float tileScale = 1.0f) {
    return MakeLevel(
        size, size, [h](unsigned, unsigned) { return h; }, tileScale);
  }

  // Being a member, the directory lasts until after TearDown, so the files stay available as long
  // as the cogs do.
  TempDir dir;
  int made = 0;
  // Not owned: both belong to the cog and are invalid once DestroyAll has run.
  DREV::HeightMap* map = nullptr;
  DREV::Terrain* terrain = nullptr;
};

}  // namespace drevtest
