// Spring capes: the grids they build, how they hang and follow their cog, the relaxation count
// from a follower, the constraints in front of the cog, and their debug lines.
#include <cmath>

#include "DREV/stream/Serialization.h"
#include "PhysicsTestSupport.h"
#include "graphics/GraphicsDrev.h"
#include "physics/SpringCape.h"

using namespace DREV;
using namespace phystest;

namespace {

// Stands in for the game's follower: only the field the cape reads.
class FakeFollower : public Component {
 public:
  // The field goes out under a fixed name, so code that does not know this test type can still
  // find it in the stream. Renaming the leaf would hide it from such a reader.
  void Serialize(Stream& s) override {
    Component::Serialize(s);
    SerializeLeaf(s, "followedObjID", followedObjID);
  }
  std::string GetTypeName() const override { return "FollowerComp"; }
  int GetCompID() const override { return COMP_FOLLOWERCOMP; }
  // The default stands for following nobody; the first row of the relaxation test relies on it.
  uint32_t followedObjID = 0xffffffffu;
};

// Adds cape archetypes to the physics fixture. Cape builds a cog from a few grid settings, Steps
// lets the drev simulate it, and the tests then read the nodes and springs directly.
class SpringCapeTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    // Static because the cog manager is handed its address and outlives each fixture. It must be
    // registered before the composers below, which look up the follower's factory by ID.
    static TypedComponentFactory<FakeFollower> follower;
    CogManager::Instance().RegisterFactory(COMP_FOLLOWERCOMP, &follower);
    MakeComposer("Cape", {COMP_SPRINGCAPE});
    MakeComposer("FollowedCape", {COMP_SPRINGCAPE, COMP_FOLLOWERCOMP});
    // With only a Positional, the mover keeps whatever velocity a test gives it.
    MakeComposer("Mover", {});
  }
  static SpringCape* CapeOf(Cog* cog) { return static_cast<SpringCape*>(cog->GetComponent(COMP_SPRINGCAPE)); }
  Cog* Cape(Vector3 at, int dim, int n, float side, bool cross = false, const char* archetype = "Cape") {
    Cog* cog = CogManager::Instance().Allocate(archetype);
    PosOf(cog)->Position = at;
    SpringCape* cape = CapeOf(cog);
    cape->Dimension = dim;
    cape->NumNodes = n;
    cape->SideLength = side;
    cape->CrossStitch = cross;
    // The grid is built here from the fields above and placed around the cog, so changing the
    // dimension, node count or side length has to happen earlier.
    cog->Init();
    return cog;
  }
};

TEST_F(SpringCapeTest, GridsHaveTheirNodesSpringsPinsAndMasses) {
  // Dimensions 0 and 1 both give a chain, whose rest length is the side divided by n - 1: 3 / 3 =
  // 1. A sheet has n * n nodes and 2 * n * (n - 1) springs, 24 for n = 4, and cross stitching adds
  // two diagonals for each of the 9 cells, making 42. A cube of 3 has 3 * 2 * 9 = 54 springs. A
  // single node has no springs and must not divide by n - 1 = 0, and a count of zero or less gives
  // an empty grid.
  const struct {
    int dim, n;
    float side;
    bool cross;
    size_t nodes, springs, pinned;
    float mass, rest;
  } rows[] = {
      {1, 4, 3, false, 4, 3, 1, 0.25f, 1.0f},
      {0, 5, 2, false, 5, 4, 1, 0.2f, 0.5f},
      {2, 4, 2, false, 16, 24, 2, 1.0f / 16, 1.1f * 2 / 3},
      {2, 4, 2, true, 16, 42, 2, 1.0f / 16, 1.1f * 2 / 3},
      {2, 3, 2, false, 9, 12, 2, 1.0f / 9, 1.1f},
      {3, 3, 2, false, 27, 54, 4, 1.0f / 3, 1.1f},
      {1, 1, 3, false, 1, 0, 1, 1, 0},
      {2, 1, 3, false, 1, 0, 1, 1, 0},
      {1, 0, 3, false, 0, 0, 0, 0, 0},
      {2, -3, 3, false, 0, 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("dim " + std::to_string(r.dim) + " n " + std::to_string(r.n));
    Cog* cog = Cape({500, 100, 500}, r.dim, r.n, r.side, r.cross);
    const SpringCape* cape = CapeOf(cog);
    ASSERT_EQ(cape->GetNodes().size(), r.nodes);
    EXPECT_EQ(cape->GetSprings().size(), r.springs);
    size_t pinned = 0;
    for (const CapeNode& n : cape->GetNodes()) {
      pinned += n.pinned;
      EXPECT_FLOAT_EQ(n.mass, r.mass);
      EXPECT_TRUE(IsFinite(n.position));
    }
    EXPECT_EQ(pinned, r.pinned);
    // Diagonal stitches are longer than the rest; every other spring has the grid's rest length.
    for (const CapeSpring& s : cape->GetSprings()) {
      if (r.cross) {
        EXPECT_GE(s.rest, r.rest - 1e-5f);
      } else {
        EXPECT_NEAR(s.rest, r.rest, 1e-5);
      }
    }
    // Stepping matters for the empty and one-node grids too, which have to get through the
    // simulation without producing NaN.
    Steps(3);
    for (const CapeNode& n : cape->GetNodes()) EXPECT_TRUE(IsFinite(n.position));
    CogManager::Instance().DestroyAll();
  }
}

TEST_F(SpringCapeTest, AChainHangsFromItsCogAndFollowsIt) {
  Cog* cog = Cape({500, 100, 500}, 1, 4, 3);
  SpringCape* cape = CapeOf(cog);
  // The free nodes start on the cog, not at the world's origin.
  EXPECT_NEAR(cape->GetNodes()[3].position.x, 503, 1e-5);
  // Hung straight down at rest, it stays so.
  for (size_t i = 1; i < 4; ++i) {
    CapeNode& n = cape->GetNodes()[i];
    // Speed is implied by the difference between position and previous, so setting both puts the
    // node at rest.
    n.position = n.previous = {500, 100 - float(i), 500};
  }
  Steps(300);
  float lastY = 100;
  for (size_t i = 1; i < 4; ++i) {
    const Vector3& p = cape->GetNodes()[i].position;
    EXPECT_NEAR(p.x, 500, 1e-4);
    EXPECT_NEAR(p.z, 500, 1e-4);
    EXPECT_LT(p.y, lastY);
    EXPECT_NEAR(lastY - p.y, 1, 0.15f);  // stretched a little by each step's gravity
    lastY = p.y;
  }
  // The pinned node moves with the cog.
  PosOf(cog)->Position = {510, 90, 500};
  Steps(1);
  // Pinned nodes are placed rather than simulated, hence the exact comparison after a single step.
  EXPECT_EQ(cape->GetNodes()[0].position, (Vector3{510, 90, 500}));
  Steps(300);
  const Vector3& end = cape->GetNodes()[3].position;
  EXPECT_LT(end.y, 90);
  // Three springs of length 1 allow a reach of 3; the extra half unit leaves room for stretch.
  EXPECT_LT((end - Vector3{510, 90, 500}).Length(), 3.5f);
}

TEST_F(SpringCapeTest, AChainReleasedSidewaysSettlesHangingStraightDown) {
  Cog* cog = Cape({500, 100, 500}, 1, 4, 3);
  SpringCape* cape = CapeOf(cog);
  Steps(1800);  // half a minute: the constraints take the swing out
  float lastY = 100;
  for (size_t i = 1; i < 4; ++i) {
    const Vector3& p = cape->GetNodes()[i].position;
    EXPECT_NEAR(p.x, 500, 0.01f) << i;
    EXPECT_NEAR(p.z, 500, 1e-4) << i;
    EXPECT_LT(p.y, lastY);
    lastY = p.y;
  }
  // Three springs of rest length 1, each stretched a little by gravity.
  EXPECT_GT(100 - lastY, 3.0f);
  EXPECT_LT(100 - lastY, 3.3f);
}

TEST_F(SpringCapeTest, ASheetReleasedFallsBelowItsPinnedCorners) {
  Cog* cog = Cape({500, 100, 500}, 2, 4, 2);
  SpringCape* cape = CapeOf(cog);
  Steps(240);
  const auto& nodes = cape->GetNodes();
  float top = nodes[0].position.y;
  // For a pinned node, previous holds its offset from the cog instead of an earlier position, so
  // the cog's place plus that offset gives the node's position.
  EXPECT_EQ(nodes[0].position, (nodes[0].previous + Vector3{500, 100, 500}));
  // Starts at 4 to skip the row that holds the pins; the nodes from there on must all have
  // dropped.
  for (size_t i = 4; i < nodes.size(); ++i) {
    EXPECT_LT(nodes[i].position.y, top) << i;
    EXPECT_TRUE(IsFinite(nodes[i].position));
  }
}

// The count is the leader's speed with its fraction cut off, held between 1 and 10: 0.5 gives 1,
// 5.7 gives 5 and 25 gives 10. Infinite speed must also end at 10, so the limit has to apply
// before the conversion to an integer, which is undefined for infinity.
TEST_F(SpringCapeTest, RelaxationCountComesFromTheFollowedCogsSpeed) {
  Cog* leader = Body("Mover", {100, 0, 100});
  const struct {
    bool follow;
    float speed;
    int iterations;
  } rows[] = {{false, 0, 1}, {true, 0, 1}, {true, 0.5f, 1}, {true, 5.7f, 5}, {true, 25, 10}, {true, INFINITY, 10}};
  for (const auto& r : rows) {
    Cog* cog = Cape({500, 100, 500}, 2, 4, 2, false, "FollowedCape");
    auto* follower = static_cast<FakeFollower*>(cog->GetComponent(COMP_FOLLOWERCOMP));
    if (r.follow) follower->followedObjID = leader->GetID();
    PosOf(leader)->Velocity = {r.speed, 0, 0};
    EXPECT_EQ(CapeOf(cog)->RelaxIterations(), r.iterations) << r.speed;
    // Only the cape is destroyed between rows; DestroyAll would take the leader with it.
    CogManager::Instance().QueueDestroy(cog);
    CogManager::Instance().DestroyQueued();
  }
  // A followed cog that is gone counts as none.
  Cog* cog = Cape({500, 100, 500}, 2, 4, 2, false, "FollowedCape");
  static_cast<FakeFollower*>(cog->GetComponent(COMP_FOLLOWERCOMP))->followedObjID = 999999;
  EXPECT_EQ(CapeOf(cog)->RelaxIterations(), 1);
}

TEST_F(SpringCapeTest, ConstraintsKeepNodesBehindTheCogAndOutOfItsSphere) {
  Cog* cog = Cape({500, 100, 500}, 1, 2, 3);
  SpringCape* cape = CapeOf(cog);
  cape->UseContraints = true;
  // Node 0 is pinned to the cog, so node 1 is the only one the constraints can move.
  CapeNode& n = cape->GetNodes()[1];
  const struct {
    Vector3 at, expected;
  } rows[] = {
      {{502, 100, 498}, {502, 100, 500}},         // in front: back onto the plane through the cog
      {{502, 100, 503}, {502, 100, 503}},         // behind: left alone
      {{500, 100, 500.5f}, {500, 100, 500.75f}},  // inside the unit sphere: pushed out
  };
  for (const auto& r : rows) {
    n.position = n.previous = r.at;
    // With no time passing and the node at rest, neither gravity nor speed moves it, so any change
    // comes from the constraints. The 0.5 case sits 0.5 deep in the sphere and is moved out by
    // half of that, to 0.75.
    cape->Integrate(0);
    EXPECT_NEAR(n.position.x, r.expected.x, 1e-5);
    EXPECT_NEAR(n.position.y, r.expected.y, 1e-5);
    EXPECT_NEAR(n.position.z, r.expected.z, 1e-5);
  }
}

TEST_F(SpringCapeTest, CoincidentNodesAndZeroLengthsGiveNoNaN) {
  // A side of 0 puts the nodes on one spot with zero rest lengths, so a spring's direction cannot
  // be found by dividing by its length.
  Cog* cog = Cape({500, 100, 500}, 2, 4, 0, true);
  Steps(10);
  for (const CapeNode& n : CapeOf(cog)->GetNodes()) EXPECT_TRUE(IsFinite(n.position));
}

TEST_F(SpringCapeTest, EachStepRedrawsEveryCapesSprings) {
  GraphicsDrev graphics;
  Cog* a = Cape({500, 100, 500}, 1, 4, 3);
  Cog* b = Cape({400, 100, 400}, 2, 4, 2);
  // A leftover line that the next step must clear; if it survived, the count below would be too
  // high.
  graphics.AddDebugLine({0, 0, 0}, {1, 1, 1});
  Steps(1);
  const size_t segments = CapeOf(a)->GetSprings().size() + CapeOf(b)->GetSprings().size();
  // Each spring adds two end points: 3 + 24 springs give 54. The clearing happens once a step, not
  // once a cape, or only the second cape's lines would remain.
  EXPECT_EQ(graphics.GetDebugLines().size(), 2 * segments);
  Steps(1);
  EXPECT_EQ(graphics.GetDebugLines().size(), 2 * segments);
  // The cape created first is drawn first, starting at its pinned node.
  EXPECT_EQ(graphics.GetDebugLines()[0], CapeOf(a)->GetNodes()[0].position);
}

}  // namespace
