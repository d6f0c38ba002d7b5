#pragma once
// The arena with Zorblins: a stand-in tower (a cog named "Tower" with a TileComp on the centre
// tiles), Zorblins made by kind name on tiles or points, and reads of their state.
#include <string>

#include "../WorldFixture.h"
#include "DREV/math/Vector3.h"
#include "common/TempDir.h"
#include "game/zorblins/BaseZorblin.h"

namespace gametest {

class ZorblinArena : public ArenaFixture {
 protected:
  // The arena's free centre: the tower's 4 x 4 tiles are 62-65.
  static constexpr int kCentre = 64;

  // Places the stand-in tower on the centre tiles; false when it could not be made or placed.
  bool MakeTower();
  // A cog of a test-only archetype with a TileComp of w x d tiles and the given height, on the
  // centre of tile (x, z); named when name is not empty.
  DREV::Cog* MakeBlock(int x, int z, int w, int d, float height, const std::string& name = "");
  // A bare cog (a Positional only) of that unique name at the point, such as a stand-in hand.
  DREV::Cog* MakeMarker(const std::string& name, const DREV::Vector3& p);
  // The live cogs made from the archetype.
  int CountOf(const std::string& archetype) const;
  // A Zorblin of the archetype on the ground of tile (x, z), or at the point.
  DREV::BaseZorblin* Zorblin(const std::string& kind, int x, int z);
  DREV::BaseZorblin* ZorblinAt(const std::string& kind, const DREV::Vector3& p);
  // Steps until the predicate holds or the turns run out; whether it held.
  template <class P>
  bool StepUntil(int turns, P done) {
    for (int i = 0; i < turns; ++i) {
      if (done()) return true;
      StepTurns(1);
    }
    return done();
  }
  // Steps until the Zorblin has landed and stands deciding or walking; false when it did not.
  bool Land(DREV::BaseZorblin* z, int turns = 1200);
  DREV::Vector3 PositionOf(const DREV::BaseZorblin* z) const;
  // Whether the cog of that ID still lives.
  bool Alive(uint32_t id) const;
  float Now() const;

 private:
  drevtest::TempDir mFiles;
  int mBlocks = 0;
};

}  // namespace gametest
