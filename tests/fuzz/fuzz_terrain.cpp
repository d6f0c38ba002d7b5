// Feeds arbitrary bytes to the ground's readers on a graphics drev with the recording device: as
// the cog file of a level (the height map's and the terrain's fields), as
// "Data/MapGeneration.xml" read by a map that builds itself, or as the height image. A level cog
// (Positional, HeightMap, Terrain) is made from it; then the ground is asked for heights,
// normals, planes, triangles and ray hits, deformed, painted, drawn from a camera and exported.
// The first byte picks the form; the seeds are a small level, the shipped generator settings
// and a small height image.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/EngineConfig.h"
#include "FuzzSeeds.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/scene/Camera.h"
#include "graphics/terrain/HeightMap.h"
#include "graphics/terrain/Terrain.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RecordingDevice.h"

namespace {

// Both paths are relative to the private working folder. kHeightImage must stay the same image as
// the Map field in LevelCog, which spells it with backslashes.
const char kLevelFile[] = "Data/Maps/Fuzz.xml";
const char kHeightImage[] = "Textures/Terrain/Height1.png";

// A level of a 33 x 33 map over the height image; generated when build is set.
std::string LevelCog(bool build) {
  // Only AutoBuildTerrain changes with build. The CogID must equal the archetype name that World
  // registers. With 33 points a side and a TileScale of 2 the map spans 32 * 2 = 64 units.
  return std::string("<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<cog CogID=\"FuzzLevel\">\n") +
         "<string name=\"cogname\"></string>\n<comp name=\"Positional\" CompID=\"1\">"
         "<vector name=\"Position\"><real name=\"x\">0</real><real name=\"y\">0</real><real name=\"z\">0</real>"
         "</vector><vector name=\"Velocity\"><real name=\"x\">0</real><real name=\"y\">0</real>"
         "<real name=\"z\">0</real></vector><quat name=\"Orientation\"><real name=\"x\">0</real>"
         "<real name=\"y\">0</real><real name=\"z\">0</real><real name=\"w\">1</real></quat>"
         "<uint name=\"BoundingType\" type=\"BoundingType\">0</uint><bool name=\"Visible\">true</bool></comp>\n"
         "<comp name=\"HeightMap\" CompID=\"7\"><file name=\"Map\">Textures\\Terrain\\Height1.png</file>"
         "<int name=\"MapWidthSize\">33</int><int name=\"MapDepthSize\">33</int>"
         "<real name=\"TileScale\">2</real><real name=\"HeightScale\">20</real><bool name=\"AutoBuildTerrain\">" +
         (build ? "true" : "false") +
         "</bool><real name=\"BaseHeight\">-1</real></comp>\n"
         "<comp name=\"Terrain\" CompID=\"8\"><bool name=\"GenerateInfo\">false</bool>"
         "<texture name=\"DirtTexture\">Textures\\Terrain\\Dirt.png</texture>"
         "<texture name=\"GrassTexture\">Textures\\Terrain\\Grass.png</texture>"
         "<texture name=\"RockTexture\">Textures\\Terrain\\Rock.png</texture>"
         "<texture name=\"InfoTexture\">Textures\\Terrain\\Info.png</texture></comp>\n</cog>\n</Stream>\n";
}

// Gives the encoded bytes of a grey image. The encoder writes to a path, so the image takes a
// detour through a temporary file; a failed save gives an empty string.
std::string Png(unsigned w, unsigned h, bool hills) {
  plat::Image img;
  img.width = w;
  img.height = h;
  // Four bytes a pixel. The cast comes first so that the whole product is computed as size_t.
  img.rgba.resize(size_t(w) * h * 4);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
      // With hills, the pixel at x = 10, y = 20 gets (70 + 260) % 256 = 74; without, each pixel is
      // 200.
      p[0] = p[1] = p[2] = hills ? uint8_t((x * 7 + y * 13) % 256) : 200;
      p[3] = 255;
    }
  // A relative name that is overwritten and then removed, so call this only once the private
  // folder is in use.
  const std::string path = "png.tmp";
  if (!plat::SaveImageFile(path, plat::ImageFileFormat::Png, img)) return std::string();
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  std::remove(path.c_str());
  return bytes;
}

// What all inputs share: one drev, one camera and one good height image. It is built once because
// only the level's cogs have to be new for each input.
struct World {
  std::unique_ptr<DREV::GraphicsDrev> drev;
  DREV::Camera camera;
  std::string heights;

  World() {
    // Set before the drev is made and initialized; LLVMFuzzerInitialize has by then written the
    // files of this folder.
    DREV::EngineConfig::Instance().ConfigFolder = "Config";
    drev = std::make_unique<DREV::GraphicsDrev>();
    // The factory must be in place before Init, so that the drev gets a recording device and needs
    // no real one.
    drev->SetDeviceFactory([](const plat::PresentParams& p, std::string*) {
      return std::make_unique<plat::RecordingDevice>(p, plat::DeviceCaps{});
    });
    drev->Init();
    DREV::CogManager& m = DREV::CogManager::Instance();
    m.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    drev->RegisterTypes();
    m.CacheBinaryArchetypes = false;
    // The composer lists the same three components as LevelCog and is registered under the CogID
    // used there. It is handed over as a plain pointer and not deleted here.
    auto* c = new DREV::CogComposer;
    c->SetName("FuzzLevel");
    c->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    c->AddComponent(DREV::COMP_HEIGHTMAP, &DREV::HeightMapFactory::Instance());
    c->AddComponent(DREV::COMP_TERRAIN, &DREV::TerrainFactory::Instance());
    m.RegisterArchetype("FuzzLevel", c);
    // This camera belongs to no cog, so the steps of its life are called by hand: attach, set the
    // view, update. It looks at (32, 0, 32), the middle of the 64 unit map.
    camera.OnAttach();
    camera.UpVector = DREV::Vector3{0, 1, 0};
    camera.SetView(DREV::Vector3{10, 40, -20}, DREV::Vector3{32, 0, 32}, camera.UpVector);
    camera.Update();
    heights = Png(33, 33, true);
  }
};

// Made on the first call and never deleted, so no destructor of it runs while the process is
// shutting down.
World& TheWorld() {
  static World* world = new World;
  return *world;
}

// One whole life of a level: create it from the files just written, query and reshape the map,
// draw it, then destroy it so the next input starts without its cogs.
void Exercise(World& w) {
  DREV::CogManager& m = DREV::CogManager::Instance();
  DREV::Cog* cog = m.Create(kLevelFile);
  if (!cog) return;
  // The casts hold because World ties each ID to the factory of that type. Either component may be
  // null, so each is tested on its own.
  auto* map = static_cast<DREV::HeightMap*>(cog->GetComponent(DREV::COMP_HEIGHTMAP));
  auto* terrain = static_cast<DREV::Terrain*>(cog->GetComponent(DREV::COMP_TERRAIN));
  if (map) {
    std::vector<DREV::Plane> planes;
    std::vector<DREV::TerrainTriangle> triangles;
    // Below the map, on its near edge, inside it, just short of 64, on 64 and far outside.
    for (float at : {-5.0f, 0.0f, 0.5f, 17.3f, 31.9f, 64.0f, 1e9f}) {
      map->GetHeight(at, at * 0.5f);
      map->SampleHeight(at * 0.5f, at);
      map->SampleNormal(at, at);
      map->GetCollisionPlanes(DREV::Vector3{at, 0, at}, planes, 3.0f);
      map->TrianglesNear(DREV::Vector3{at, 0, at}, 2.0f, triangles);
      DREV::Vector3 hit;
      // From a height of 50 this ray reaches zero 15 units on in x and 10 in z: started at 17.3 it
      // gets there at (32.3, 27.3), still over the map.
      map->IntersectRay(DREV::Vector3{at, 50, at}, DREV::Vector3{0.3f, -1, 0.2f}, hit);
    }
    // The reshaping comes before the terrain is drawn, so the drawing below works on a changed
    // map.
    DREV::CraterValues crater{6.0f, 2.0f, 0.5f};
    map->AddCrater(DREV::Vector3{20, 0, 20}, crater);
    DREV::DecalValues decal{3.0f, 1, 2.0f};
    map->AddDecal(DREV::Vector3{10, 0, 30}, decal);
    map->FlattenAt(DREV::Vector3{16, 0, 16});
    for (int kind = 0; kind < 4; ++kind) map->DeformTerrain(kind, 12, 0, 12, 2.0f, 5.0f, 1.5f);
    map->RefreshTerrain();
    map->ExportBitmap("export.bmp");
  }
  if (terrain) {
    terrain->PaintInfoLayer(DREV::Vector3{8, 0, 8}, 2.0f, 6.0f, 1);
    // Levels are chosen for the same camera that Render is then given.
    terrain->ChooseLevels(&w.camera);
    terrain->Render(*w.drev->GetDevice(), &w.camera, 1.0f / 30);
    terrain->RenderClipped(*w.drev->GetDevice(), 2.0f, 1.0f);
  }
  // The cogs go before the next level is made from the same file name. The device outlives them,
  // so its recorded calls are cleared too, or they would pile up over a long run.
  m.DestroyAll();
  m.UpdateCogs();
  static_cast<plat::RecordingDevice*>(w.drev->GetDevice())->ClearCalls();
}

}  // namespace

// The order matters. The private folder comes first because each path written below is relative,
// and the configuration and effect files must exist before TheWorld builds the drev.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (!fuzzseeds::WorkInPrivateFolder()) __builtin_trap();
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  for (const char* file : {"Config/Graphics.xml", "Config/Methods.xml", "Data/MapGeneration.xml"})
    fuzzseeds::WriteFile(file, fuzzseeds::DataFile(file));
  for (const char* fx :
       {"Basic.fx", "BumpReflect.fx", "Clouds.fx", "Cube.fx", "Decal.fx", "NWater.fx", "Post.fx", "Quad.fx",
        "Shadow.fx", "Skin.fx", "SkinShadow.fx", "Sky.fx", "Terra.fx", "Trans.fx", "Water.fx"})
    fuzzseeds::WriteFile(std::string("Effects/") + fx, fuzzseeds::DataFile(std::string("Effects/") + fx));
  World& w = TheWorld();
  for (const char* t : {"Dirt", "Grass", "Rock", "Info"})
    fuzzseeds::WriteFile(std::string("Textures/Terrain/") + t + ".png", Png(8, 8, false));
  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  // A char plus a string puts exactly one byte in front, even for zero, where a literal "\0" would
  // add nothing. The bytes 0, 1 and 2 select the forms in LLVMFuzzerTestOneInput.
  seeds.Add("level", '\0' + LevelCog(false));
  seeds.Add("level-built", '\0' + LevelCog(true));
  seeds.Add("generation", '\1' + fuzzseeds::DataFile("Data/MapGeneration.xml"));
  seeds.Add("heights", '\2' + w.heights);
  seeds.Add("heights-small", '\2' + Png(5, 9, true));
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte is read below, so an empty input has to leave here.
  if (size == 0) return 0;
  World& w = TheWorld();
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Any first byte is accepted: 65, for example, gives 65 % 3 = 2, the height image.
  const int form = data[0] % 3;
  // All three files are written again for each input, the two not under test with good contents.
  // No input then sees what an earlier one left, and a failure can be repeated from its bytes
  // alone. Form 1 also turns on AutoBuildTerrain, so that the settings it supplies are used.
  fuzzseeds::WriteFile(kLevelFile, form == 0 ? bytes : LevelCog(form == 1));
  fuzzseeds::WriteFile("Data/MapGeneration.xml", form == 1 ? bytes : fuzzseeds::DataFile("Data/MapGeneration.xml"));
  fuzzseeds::WriteFile(kHeightImage, form == 2 ? bytes : w.heights);
  Exercise(w);
  return 0;
}
