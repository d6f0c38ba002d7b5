// The player's camera under the real input path on the arena: the screen edges scroll it only
// while the pointer is over the window; a pointer that has left the window moves nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "../player/PlayerWorld.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/Positional.h"
#include "input/IODrev.h"

namespace gametest {
namespace {

class EdgeScrollTest : public PlayerArena {
 protected:
  DREV::Vector3 CameraAt() const {
    auto* p = static_cast<DREV::Positional*>(Named("Camera")->GetComponent(DREV::COMP_POSITIONAL));
    return p->Position;
  }
  // How far the camera goes in half a second with the pointer there, from rest.
  float Travel(int x, int y) {
    MouseTo(w / 2, h / 2, 90);
    const DREV::Vector3 before = CameraAt();
    MouseTo(x, y, 30);
    const DREV::Vector3 after = CameraAt();
    return std::hypot(after.x - before.x, after.z - before.z);
  }
  void SetUp() override {
    PlayerArena::SetUp();
    ASSERT_NE(Named("Camera"), nullptr);
    DREV::IODrev* io = DREV::IODrev::Instance();
    ASSERT_NE(io, nullptr);
    w = io->GetScreenWidth();
    h = io->GetScreenHeight();
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 100);
  }
  int w = 0, h = 0;
};

TEST_F(EdgeScrollTest, EachEdgeOfTheWindowScrollsAndAPointerOutsideItDoesNot) {
  struct Case {
    const char* where;
    int x, y;
    bool scrolls;
  };
  const Case cases[] = {
      {"middle", w / 2, h / 2, false},
      {"left edge", 0, h / 2, true},
      {"top edge", w / 2, 0, true},
      {"right edge", w - 1, h / 2, true},
      {"bottom edge", w / 2, h - 1, true},
      {"one pixel in from the right", w - 2, h / 2, false},
      {"right of the window", w + 300, h / 2, false},
      {"left of the window", -200, h / 2, false},
      {"above the window", w / 2, -50, false},
      {"below the window", w / 2, h + 120, false},
      {"beyond a corner", w + 10, h + 10, false},
  };
  for (const Case& c : cases) {
    const float d = Travel(c.x, c.y);
    if (c.scrolls)
      EXPECT_GT(d, 2.0f) << c.where;
    else
      EXPECT_LT(d, 0.5f) << c.where;
  }
}

}  // namespace
}  // namespace gametest
