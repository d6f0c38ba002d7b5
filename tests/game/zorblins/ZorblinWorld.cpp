/*
 * Makes actors for tests by writing small XML files into the fixture's temp folder and having
 * CogManager load them. Blocks and markers each have an archetype file that is loaded before the
 * first cog of that kind, and every cog then gets an instance file of its own. MakeBlock sets
 * position and collision box itself and then calls Init, while markers and Zorblins go through the
 * fixture's CreateAt and CreateAtTile. Land and Alive follow a cog by its ID, because a pointer
 * may not outlast the steps between two looks.
 */
#include "ZorblinWorld.h"

#include <fstream>

#include "DREV/base/GameClock.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/math/BoundingBox.h"
#include "game/core/Ground.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"

using namespace DREV;

namespace gametest {

namespace {
const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n";

// The CompIDs 1, 51 and 103 are the Positional, CollisionComp and TileComp that BlockCog fills in,
// so a component added to one text belongs in the other as well, with the list size raised to
// match.
std::string BlockComposition() {
  return std::string(kHead) +
         "<FileComposition><string name=\"CogName\">TestBlock</string><string name=\"GroupName\">tower</string>"
         "<list name=\"Components\" size=\"3\" "
         "type=\"CompID\"><CompID>1</CompID><CompID>51</CompID><CompID>103</CompID></list>"
         "<list name=\"Functions\" size=\"0\" type=\"Funcmapping\"></list>"
         "<list name=\"UpdateList\" size=\"0\" type=\"func\"></list>"
         "<list name=\"Archetypes\" size=\"0\" type=\"Archetype\"></list></FileComposition></Stream>\n";
}

// The sizes w and d are in tiles. The name goes into the XML as it stands, so it must not hold
// markup characters such as & or <. The position is left at the origin here and is set by
// MakeBlock.
std::string BlockCog(const std::string& name, int w, int d, float height) {
  return std::string(kHead) + "<cog CogID=\"TestBlock\"><string name=\"cogname\">" + name +
         "</string><comp name=\"Positional\" CompID=\"1\">"
         "<vector name=\"Position\"><real name=\"x\">0</real><real name=\"y\">0</real><real "
         "name=\"z\">0</real></vector>"
         "<vector name=\"Velocity\"><real name=\"x\">0</real><real name=\"y\">0</real><real "
         "name=\"z\">0</real></vector>"
         "<quat name=\"Orientation\"><real name=\"x\">0</real><real name=\"y\">0</real><real name=\"z\">0</real>"
         "<real name=\"w\">1</real></quat><uint name=\"BoundingType\" type=\"BoundingType\">1</uint>"
         "<bool name=\"Visible\">true</bool></comp><comp name=\"CollisionComp\" CompID=\"51\">"
         "<real name=\"Restitution\">0.2</real><bool name=\"CollideWithHeightmap\">false</bool>"
         "<bool name=\"UseFriction\">true</bool><real name=\"StaticFriction\">0</real>"
         "<real name=\"KineticFriction\">0</real><bool name=\"UseHeightmapCollision\">false</bool>"
         "<bool name=\"UseObjectCollision\">true</bool></comp><comp name=\"TileComp\" CompID=\"103\">"
         "<int name=\"widthSize\">" +
         std::to_string(w) + "</int><int name=\"depthSize\">" + std::to_string(d) +
         "</int><real name=\"objectSub_Height\">" + std::to_string(height) +
         "</real><bool name=\"IsPassable\">true</bool><bool "
         "name=\"displaceTerrain\">false</bool></comp></cog></Stream>\n";
}
}  // namespace

Cog* ZorblinArena::MakeBlock(int x, int z, int w, int d, float height, const std::string& name) {
  if (mBlocks == 0) {
    // The stream is a temporary that is destroyed at the end of the statement, so the file is
    // flushed and closed before the next line reads it. A named stream still open at that point
    // could leave the file short.
    std::ofstream(mFiles.File("TestBlock.xml")) << BlockComposition();
    CogManager::Instance().LoadComposition(mFiles.File("TestBlock.xml"));
  }
  // Counting up here gives the first block Block1.xml and also marks the composition as loaded, so
  // the branch above runs for the fixture's first block only.
  const std::string file = mFiles.File("Block" + std::to_string(++mBlocks) + ".xml");
  std::ofstream(file) << BlockCog(name, w, d, height);
  Cog* cog = CogManager::Instance().Allocate(file);
  if (!cog) return nullptr;
  TileMap* map = Map();
  // The last two arguments say whether each side spans an odd number of tiles. The 4 x 4 tower at
  // tile 64 passes false twice and covers tiles 62 to 65, so its middle is the border between
  // tiles 63 and 64.
  Vector3 p = map->TileToWorld(x, z, w % 2 != 0, d % 2 != 0);
  // The box reaches 2 units per tile to each side of the centre: the 4 x 4 tower of height 10
  // spans -8 to 8 in x and z, and -2 to 10 in y.
  if (auto* pos = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL))) {
    if (Ground* g = GroundNow()) p.y = g->GetHeight(p.x, p.z);
    pos->Position = p;
    // A solid box as tall as the block, so Zorblins stop at it.
    pos->SetLocalBox(BoundingBox{{-2.0f * w, -2.0f, -2.0f * d}, {2.0f * w, height, 2.0f * d}});
  }
  // Init comes after the position and box are set, so that the components start from the real
  // place and not from the file's origin.
  cog->Init();
  auto* tiles = static_cast<TileComp*>(cog->GetComponent(COMP_TILECOMP));
  // A block that exists but found no place on the tiles counts as a failure too, so callers need
  // only one null check.
  return tiles && tiles->IsPlaced() ? cog : nullptr;
}

// The name is also part of the file name, so a second marker of the same name in one fixture would
// overwrite the first one's file.
Cog* ZorblinArena::MakeMarker(const std::string& name, const Vector3& p) {
  const std::string composition = mFiles.File("TestMarker.xml");
  // Asks the manager and not a counter, so the archetype is loaded only while the manager does not
  // know it.
  if (!CogManager::Instance().FindArchetype("TestMarker")) {
    std::ofstream(composition)
        << kHead
        << "<FileComposition><string name=\"CogName\">TestMarker</string><string name=\"GroupName\"></string>"
           "<list name=\"Components\" size=\"1\" type=\"CompID\"><CompID>1</CompID></list>"
           "<list name=\"Functions\" size=\"0\" type=\"Funcmapping\"></list>"
           "<list name=\"UpdateList\" size=\"0\" type=\"func\"></list>"
           "<list name=\"Archetypes\" size=\"0\" type=\"Archetype\"></list></FileComposition></Stream>\n";
    CogManager::Instance().LoadComposition(composition);
  }
  const std::string file = mFiles.File("Marker" + name + ".xml");
  std::ofstream(file) << kHead << "<cog CogID=\"TestMarker\"><string name=\"cogname\">" << name
                      << "</string><comp name=\"Positional\" CompID=\"1\">"
                         "<vector name=\"Position\"><real name=\"x\">0</real><real name=\"y\">0</real><real "
                         "name=\"z\">0</real></vector>"
                         "<vector name=\"Velocity\"><real name=\"x\">0</real><real name=\"y\">0</real><real "
                         "name=\"z\">0</real></vector>"
                         "<quat name=\"Orientation\"><real name=\"x\">0</real><real name=\"y\">0</real>"
                         "<real name=\"z\">0</real><real name=\"w\">1</real></quat>"
                         "<uint name=\"BoundingType\" type=\"BoundingType\">0</uint><bool name=\"Visible\">true</bool>"
                         "</comp></cog></Stream>\n";
  return CreateAt(file, p);
}

int ZorblinArena::CountOf(const std::string& archetype) const {
  CogManager& cogs = CogManager::Instance();
  int n = 0;
  // Walks the IDs themselves and skips those with no live cog. With 10 cogs created it looks at
  // IDs 1 to 73, which leaves room for IDs above the count.
  for (uint32_t id = 1; id < cogs.GetCogsCreated() + 64; ++id) {
    if (Cog* c = cogs.AccessCog(id); c && c->GetArchetypeName() == archetype) ++n;
  }
  return n;
}

bool ZorblinArena::MakeTower() { return MakeBlock(kCentre, kCentre, 4, 4, 10.0f, "Tower") != nullptr; }

BaseZorblin* ZorblinArena::Zorblin(const std::string& kind, int x, int z) {
  return ZorblinOf(CreateAtTile(kind, x, z));
}

BaseZorblin* ZorblinArena::ZorblinAt(const std::string& kind, const Vector3& p) { return ZorblinOf(CreateAt(kind, p)); }

bool ZorblinArena::Land(BaseZorblin* z, int turns) {
  if (!z) return false;
  // The ID is taken before the first step, since the Zorblin may die on the way and z must not be
  // read after that. Death ends the wait early, and the second Alive check then turns the result
  // to false. Attacking counts as landed, as deciding and walking do.
  const uint32_t id = z->Owner()->GetID();
  return StepUntil(turns,
                   [&] {
                     if (!Alive(id)) return true;
                     return z->State == kZorDeciding || z->State == kZorWalking || z->State == kZorAttacking;
                   }) &&
         Alive(id);
}

// A null Zorblin, or one without a Positional, gives a default Vector3.
Vector3 ZorblinArena::PositionOf(const BaseZorblin* z) const {
  return z && z->GetPositional() ? z->GetPositional()->Position : Vector3{};
}

bool ZorblinArena::Alive(uint32_t id) const { return CogManager::Instance().AccessCog(id) != nullptr; }

float ZorblinArena::Now() const { return float(Engine()->GetGameClock().GameSeconds()); }

}  // namespace gametest
