// Quad-tree cases beyond the basic filing tests: node layout, level and cell boundaries, counts
// through many moves, the visibility walk at cell corners and heights, the overlap query against a
// scan, bounds that reach past the position, and bad configuration files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/cog/Positional.h"
#include "DREV/cog/QTree.h"
#include "DREV/console/Console.h"
#include "common/SettingsFiles.h"
#include "common/TempDir.h"

using namespace DREV;

namespace {

// A tree of the given size and depth, built and current.
struct Tree {
  Tree(float size, int32_t depth) {
    EXPECT_TRUE(tree.SetDepth(depth));
    tree.BuildTree(size);
  }
  QTree tree;
};

std::unique_ptr<Positional> Sphere(float x, float y, float z, float radius) {
  auto p = std::make_unique<Positional>();
  p->SetRadius(radius);
  p->SetPosition(x, y, z);
  return p;
}

// Radius that files an object at the given level of a world of size 1024.
float RadiusForLevel(int32_t level) { return 0.49f * 1024.0f / float(1 << level); }

// The whole tree against its objects: each filed object sits in its node at its index, and each
// node's children count is the number of objects filed below it.
void ExpectConsistent(QTree& tree, const std::vector<Positional*>& objects) {
  std::map<const QTreeNode*, int> below;
  size_t filed = 0;
  for (const Positional* p : objects) {
    if (!p->Filed) continue;
    ++filed;
    int32_t i = p->TreeCellI, j = p->TreeCellJ;
    ASSERT_EQ(p->TreeNode, tree.GetNode(p->TreeLevel, i, j));
    ASSERT_GE(p->NodeIndex, 0);
    ASSERT_LT(size_t(p->NodeIndex), p->TreeNode->objects.size());
    EXPECT_EQ(p->TreeNode->objects[size_t(p->NodeIndex)], p);
    for (int32_t l = p->TreeLevel - 1; l >= 0; --l) {
      i >>= 1;
      j >>= 1;
      ++below[tree.GetNode(l, i, j)];
    }
  }
  size_t listed = 0;
  for (int32_t l = 0; l <= tree.GetDepth(); ++l) {
    for (int32_t j = 0; j < (1 << l); ++j) {
      for (int32_t i = 0; i < (1 << l); ++i) {
        const QTreeNode* n = tree.GetNode(l, i, j);
        listed += n->objects.size();
        auto it = below.find(n);
        EXPECT_EQ(n->childrenobjects, it == below.end() ? 0 : it->second) << "node " << l << " " << i << " " << j;
      }
    }
  }
  EXPECT_EQ(listed, filed);
}

std::vector<Positional*> Raw(const std::vector<std::unique_ptr<Positional>>& v) {
  std::vector<Positional*> out;
  for (auto& p : v) out.push_back(p.get());
  return out;
}

// Six planes positive inside: the box [x0, x1] x [y0, y1] x [z0, z1].
void BoxFrustum(Plane out[6], float x0, float x1, float y0, float y1, float z0, float z1) {
  out[0] = {1, 0, 0, -x0};
  out[1] = {-1, 0, 0, x1};
  out[2] = {0, 1, 0, -y0};
  out[3] = {0, -1, 0, y1};
  out[4] = {0, 0, 1, -z0};
  out[5] = {0, 0, -1, z1};
}

// A bounding volume about a position: a box or a sphere, either of which may lie off the position.
struct Volume {
  bool box;
  Vector3 at;
  float radius;
  Vector3 center;    // local sphere centre
  Vector3 min, max;  // local box
};

Volume Ball(Vector3 at, float radius, Vector3 center = {}) { return {false, at, radius, center, {}, {}}; }
Volume Crate(Vector3 at, Vector3 min, Vector3 max, float radius = 0) { return {true, at, radius, {}, min, max}; }

void Shape(Positional& p, const Volume& v) {
  p.BoundingType = v.box ? 1 : 0;
  p.SetRadius(v.radius);
  p.SetLocalSphereCenter(v.center);
  p.SetLocalBox({v.min, v.max});
}

// An object of the world, filed where it stands.
std::unique_ptr<Positional> Filed(const Volume& v) {
  auto p = std::make_unique<Positional>();
  Shape(*p, v);
  p->SetPosition(v.at.x, v.at.y, v.at.z);
  return p;
}

// A query that is not itself in the tree.
std::unique_ptr<Positional> Probe(const Volume& v) {
  auto p = std::make_unique<Positional>();
  if (QTree* tree = QTree::Instance()) tree->Remove(*p);
  Shape(*p, v);
  p->Position = v.at;
  return p;
}

// The camera's own test: a sphere is culled when it lies wholly behind one plane.
bool SphereOutside(const Plane planes[6], const Positional& p) {
  Vector3 c = p.GetWorldSphereCenter();
  for (int k = 0; k < 6; ++k) {
    const Plane& q = planes[k];
    if (q.a * c.x + q.b * c.y + q.c * c.z + q.d <= -p.GetRadius()) return true;
  }
  return false;
}

// A box is culled when all its corners lie behind one plane.
bool BoxOutside(const Plane planes[6], const Positional& p) {
  float w[6];
  p.GetWorldBox(w);
  for (int k = 0; k < 6; ++k) {
    const Plane& q = planes[k];
    float best =
        q.d + std::max(q.a * w[0], q.a * w[3]) + std::max(q.b * w[1], q.b * w[4]) + std::max(q.c * w[2], q.c * w[5]);
    if (best < 0) return true;
  }
  return false;
}

// What a drawing component could draw: its sphere, or its box when it has one, in view.
bool Drawable(const Plane planes[6], const Positional& p) {
  return !SphereOutside(planes, p) || (p.BoundingType == 1 && !BoxOutside(planes, p));
}

void ClearInView(const std::vector<Positional*>& objects) {
  for (Positional* p : objects) p->InView = false;
}

// Every object the camera would draw must have been marked by the tree.
void ExpectEveryDrawableMarked(QTree& tree, const Plane planes[6], const std::vector<Positional*>& objects,
                               int* marked = nullptr) {
  ClearInView(objects);
  tree.MarkVisible(planes);
  int n = 0;
  for (const Positional* p : objects) {
    n += p->InView;
    if (p->Filed && Drawable(planes, *p)) {
      EXPECT_TRUE(p->InView) << "object at " << p->Position.x << " " << p->Position.y << " " << p->Position.z
                             << " radius " << p->GetRadius() << " level " << p->TreeLevel;
    }
  }
  if (marked) *marked = n;
}

}  // namespace

TEST(QTreeLayout, NodeIndicesOfEveryLevel) {
  struct Case {
    int32_t level, i, j;
    size_t index;
  };
  const Case cases[] = {
      {0, 0, 0, 0}, {0, 7, 9, 0},  // the root whatever the cell
      {1, 0, 0, 1}, {1, 1, 0, 2},  {1, 0, 1, 3},     {1, 1, 1, 4},
      {2, 0, 0, 5}, {2, 3, 3, 20}, {5, 3, 21, 1016}, {5, 31, 31, 1364},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.i) + " " + std::to_string(c.j));
    EXPECT_EQ(QTree::NodeIndex(c.level, c.i, c.j), c.index);
  }
  Tree t(1024, 5);
  EXPECT_EQ(t.tree.GetNodeCount(), 1365u);
  EXPECT_EQ(t.tree.GetNode(0, 5, 5), t.tree.GetNode(0, 0, 0));
  EXPECT_EQ(t.tree.GetNode(5, 3, 21) - t.tree.GetNode(0, 0, 0), 1016);
  EXPECT_EQ(t.tree.GetNode(6, 0, 0), nullptr);
  EXPECT_EQ(t.tree.GetNode(5, 32, 0), nullptr);
  EXPECT_EQ(t.tree.GetNode(5, 0, -1), nullptr);
  const QTreeNode* n = t.tree.GetNode(5, 3, 21);
  EXPECT_FLOAT_EQ(n->centerX, 112);
  EXPECT_FLOAT_EQ(n->centerZ, 688);
  EXPECT_FLOAT_EQ(t.tree.GetNode(0, 0, 0)->centerX, 512);
  EXPECT_FLOAT_EQ(t.tree.GetNode(1, 1, 0)->centerX, 768);
  EXPECT_FLOAT_EQ(t.tree.GetNode(1, 1, 0)->centerZ, 256);
}

TEST(QTreeFiling, LevelFollowsTheRadius) {
  struct Case {
    float radius;
    int32_t level;
  };
  const Case cases[] = {
      {0, 5},                                    // no size yet: the deepest level
      {1, 5},                                    // too small for the deepest level
      {15.99f, 5},                               // still fits a cell of edge 32
      {16.01f, 4},                               // needs a cell of edge 64
      {32, 4},     {64, 3}, {256, 1}, {512, 0},  // as wide as the world
      {600, 0},                                  // wider than the world: only the root holds it whole
      {1e9f, 0},
  };
  Tree t(1024, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    auto p = Sphere(500, 0, 500, c.radius);
    EXPECT_EQ(t.tree.LevelOf(*p), c.level);
    EXPECT_TRUE(p->Filed);
    EXPECT_EQ(p->TreeLevel, c.level);
  }
}

TEST(QTreeFiling, LevelHoldsTheWholeBoundsInXAndZ) {
  struct Case {
    const char* name;
    Volume v;
    int32_t level;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  const Case cases[] = {
      {"box of radius 0", Crate({500, 0, 500}, {-100, -1, -100}, {100, 1, 100}), 2},
      {"box wider than its radius in x", Crate({500, 0, 500}, {-1, -1, -1}, {100, 1, 1}, 2), 2},
      {"box wider in z", Crate({500, 0, 500}, {-1, -1, -100}, {1, 1, 1}, 2), 2},
      {"tall box: height does not count", Crate({500, 0, 500}, {-1, -500, -1}, {1, 500, 1}), 5},
      {"sphere off its position", Ball({500, 0, 500}, 5, {100, 0, 0}), 2},
      {"sphere above its position", Ball({500, 0, 500}, 5, {0, 300, 0}), 5},
      {"sphere exactly half a cell wide", Ball({500, 0, 500}, 16), 5},
      {"sphere a hair wider", Ball({500, 0, 500}, std::nextafter(16.0f, 17.0f)), 4},
      {"negative radius", Ball({500, 0, 500}, -100), 2},
      {"unbounded radius", Ball({500, 0, 500}, inf), 0},
      {"radius not a number", Ball({500, 0, 500}, nan), 0},
      {"box not a number", Crate({500, 0, 500}, {nan, 0, 0}, {1, 1, 1}), 0},
  };
  Tree t(1024, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = Filed(c.v);
    EXPECT_EQ(t.tree.LevelOf(*p), c.level);
    EXPECT_TRUE(p->Filed);
    EXPECT_EQ(p->TreeLevel, c.level);
  }
}

TEST(QTreeFiling, ObjectsWiderThanTheWorldLiveAtTheRoot) {
  Tree t(1024, 5);
  auto big = Sphere(900, 0, 100, 600);
  ASSERT_TRUE(big->Filed);
  EXPECT_EQ(big->TreeNode, t.tree.GetNode(0, 0, 0));
  EXPECT_EQ(t.tree.GetNode(0, 0, 0)->childrenobjects, 0);
  // Seen from any frustum that reaches it, and found by any query inside it.
  Plane planes[6];
  BoxFrustum(planes, 10, 20, -5, 5, 990, 1000);
  t.tree.MarkVisible(planes);
  EXPECT_TRUE(big->InView);
  auto query = Sphere(500, 0, 500, 1);
  auto found = t.tree.FindIntersecting(*query);
  EXPECT_NE(std::find(found.begin(), found.end(), big.get()), found.end());
}

TEST(QTreeFiling, CellsAtTheWorldsEdges) {
  struct Case {
    float x, z;
    bool filed;
    int32_t i, j;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {-0.1f, 5, true, 0, 0},  // less than a cell below 0 truncates into cell 0
      {5, -0.1f, true, 0, 0},   {-31.9f, 5, true, 0, 0},
      {-32.1f, 5, false, 0, 0},  // more than a cell below: outside
      {0, 0, true, 0, 0},       {1023.9f, 1023.9f, true, 31, 31},
      {1024, 5, false, 0, 0},  // the far edge belongs to no cell
      {5, 1024, false, 0, 0},   {1e30f, 5, false, 0, 0},
      {nan, 5, false, 0, 0},
  };
  Tree t(1024, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.z));
    auto p = Sphere(c.x, 0, c.z, 1);
    EXPECT_EQ(p->Filed, c.filed);
    if (c.filed) {
      EXPECT_EQ(p->TreeNode, t.tree.GetNode(5, c.i, c.j));
    } else {
      EXPECT_EQ(p->TreeNode, nullptr);
      EXPECT_EQ(p->TreeLevel, 0);
      EXPECT_EQ(t.tree.GetNode(0, 0, 0)->childrenobjects, 0);
    }
  }
}

TEST(QTreeBookkeeping, DestroyedObjectsLeaveTheTree) {
  Tree t(1024, 5);
  auto keep = Sphere(100, 0, 700, 1);
  {
    auto gone = Sphere(100, 0, 700, 1);
    EXPECT_EQ(keep->TreeNode->objects.size(), 2u);
  }
  EXPECT_EQ(keep->TreeNode->objects, std::vector<Positional*>{keep.get()});
  EXPECT_EQ(keep->NodeIndex, 0);
  ExpectConsistent(t.tree, {keep.get()});
}

TEST(QTreeBookkeeping, CountsStayRightThroughManyMovesAndResizes) {
  Tree t(1024, 5);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-40, 1064);  // some fall outside
  std::uniform_real_distribution<float> radius(0, 120);
  std::vector<std::unique_ptr<Positional>> objects;
  for (int k = 0; k < 300; ++k) objects.push_back(Sphere(coord(rng), 0, coord(rng), radius(rng)));
  ExpectConsistent(t.tree, Raw(objects));
  for (int round = 0; round < 5; ++round) {
    for (size_t k = 0; k < objects.size(); ++k) {
      Positional& p = *objects[k];
      switch ((k + size_t(round)) % 4) {
        case 0: p.SetPosition(coord(rng), 0, coord(rng)); break;
        case 1: p.SetPosition(p.Position.x + 0.5f, 3, p.Position.z); break;
        case 2:
          p.SetRadius(radius(rng));
          p.UpdateTree();
          break;
        default: t.tree.Remove(p); break;
      }
    }
    ExpectConsistent(t.tree, Raw(objects));
  }
  objects.resize(100);
  ExpectConsistent(t.tree, Raw(objects));
}

TEST(QTreeBookkeeping, SetDepthAboveFifteenKeepsTheTree) {
  Tree t(1024, 3);
  auto p = Sphere(100, 0, 700, 1);
  EXPECT_FALSE(t.tree.SetDepth(16));
  EXPECT_EQ(t.tree.GetDepth(), 3);
  EXPECT_TRUE(t.tree.IsBuilt());
  EXPECT_TRUE(p->Filed);
  EXPECT_EQ(p->TreeNode, t.tree.GetNode(3, 0, 5));
  ExpectConsistent(t.tree, {p.get()});
}

TEST(QTreeBookkeeping, FreedNodesLeaveNoObjectPointingIntoThem) {
  auto tree = std::make_unique<QTree>();
  tree->SetDepth(4);
  tree->BuildTree(1024);
  auto p = Sphere(100, 0, 700, 1);
  ASSERT_TRUE(p->Filed);
  tree->FreeNodes();
  EXPECT_FALSE(tree->IsInitialized());
  EXPECT_FALSE(tree->IsBuilt());
  EXPECT_EQ(tree->GetDepth(), 0);
  EXPECT_FALSE(p->Filed);
  EXPECT_EQ(p->TreeNode, nullptr);
  p->SetPosition(200, 0, 200);  // no tree to enter
  EXPECT_FALSE(p->Filed);
  tree.reset();
  EXPECT_EQ(QTree::Instance(), nullptr);
  p->SetPosition(300, 0, 300);
  EXPECT_FALSE(p->Filed);
}

TEST(QTreeBookkeeping, RebuildingUnfilesAndTheNextMoveFilesAgain) {
  Tree t(1024, 5);
  auto a = Sphere(100, 0, 700, 1);
  auto b = Sphere(100, 0, 700, 1);
  t.tree.BuildTree(1024);
  for (const Positional* p : {a.get(), b.get()}) {
    EXPECT_FALSE(p->Filed);
    EXPECT_EQ(p->TreeNode, nullptr);
    EXPECT_EQ(p->NodeIndex, -1);
  }
  EXPECT_EQ(t.tree.GetNode(0, 0, 0)->childrenobjects, 0);
  // A move within the cell it was in files it again.
  b->SetPosition(101, 0, 700);
  ASSERT_TRUE(b->Filed);
  EXPECT_EQ(b->TreeNode, t.tree.GetNode(5, 3, 21));
  EXPECT_EQ(b->NodeIndex, 0);
  EXPECT_EQ(t.tree.GetNode(0, 0, 0)->childrenobjects, 1);
  ExpectConsistent(t.tree, {a.get(), b.get()});
}

TEST(QTreeVisibility, CornerObjectsAreMarkedWhereTheCellCentreIsOutOfView) {
  Tree t(1024, 5);
  // Just inside the corner of cell (3, 3) of level 5, reaching 0.1 over a diagonal plane that
  // leaves the cell's centre 38 units behind it: more than one cell edge.
  auto corner = Sphere(96.01f, 0, 96.01f, 15.9f);
  ASSERT_EQ(corner->TreeNode, t.tree.GetNode(5, 3, 3));
  const float r2 = std::sqrt(0.5f);
  Plane planes[6];
  BoxFrustum(planes, -5000, 5000, -5000, 5000, -5000, 5000);
  planes[0] = {-r2, 0, -r2, (96.01f + 96.01f) * r2 - 15.8f};
  ASSERT_LT(planes[0].a * 112 + planes[0].c * 112 + planes[0].d, -32);
  ExpectEveryDrawableMarked(t.tree, planes, {corner.get()});

  // High above its cell, seen by a camera looking at the sky only.
  auto high = Sphere(112, 300, 112, 15);
  BoxFrustum(planes, -5000, 5000, 290, 5000, -5000, 5000);
  ExpectEveryDrawableMarked(t.tree, planes, {corner.get(), high.get()});
  EXPECT_TRUE(high->InView);
}

TEST(QTreeVisibility, EveryObjectTheCameraDrawsIsMarkedAtCellCorners) {
  Tree t(1024, 5);
  std::vector<std::unique_ptr<Positional>> objects;
  // At every level, objects of the largest size the level takes, on cell corners and just
  // inside or outside them, low and high.
  const float nudges[] = {-0.01f, 0.0f, 0.01f};
  for (int32_t level = 1; level <= 5; ++level) {
    float s = 1024.0f / float(1 << level);
    for (int32_t c = 1; c < (1 << level); c += 3) {
      for (float n : nudges) {
        objects.push_back(Sphere(c * s + n, 0, c * s - n, RadiusForLevel(level)));
        objects.push_back(Sphere(c * s - n, 60.0f * level, (c - 1) * s + n, RadiusForLevel(level)));
        // Bounds off the position: a box of radius 0 and a sphere whose centre lies aside.
        float h = RadiusForLevel(level);
        objects.push_back(Filed(Crate({c * s + n, 30, (c - 1) * s - n}, {-h, -5, -h * 0.5f}, {h * 0.5f, 5, h})));
        objects.push_back(Filed(Ball({(c - 1) * s - n, 0, c * s + n}, h * 0.5f, {h * 0.5f, 20, -h * 0.3f})));
      }
    }
  }
  auto raw = Raw(objects);
  for (const Positional* p : raw) ASSERT_TRUE(p->Filed);

  // Planes through and beside the corners of the cells: axis-aligned, diagonal and tilted.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> corner(0, 32);
  std::uniform_real_distribution<float> offset(-20, 20), dir(-1, 1);
  int markedTotal = 0, drawableTotal = 0;
  for (int round = 0; round < 200; ++round) {
    Plane planes[6];
    for (Plane& q : planes) {
      float a = dir(rng), b = round % 2 ? dir(rng) * 0.5f : 0, c = dir(rng);
      float len = std::sqrt(a * a + b * b + c * c);
      if (len < 1e-3f) a = 1, len = 1;
      a /= len, b /= len, c /= len;
      float px = corner(rng) * 32.0f, pz = corner(rng) * 32.0f;
      q = {a, b, c, -(a * px + c * pz) + offset(rng) + 150};
    }
    int marked = 0;
    ExpectEveryDrawableMarked(t.tree, planes, raw, &marked);
    markedTotal += marked;
    for (const Positional* p : raw) drawableTotal += Drawable(planes, *p);
  }
  // The walk culls: far fewer objects are marked than exist.
  EXPECT_LT(markedTotal, 200 * int(raw.size()));
  EXPECT_GE(markedTotal, drawableTotal);
}

TEST(QTreeVisibility, CollectVisibleGivesWhatMarkVisibleMarks) {
  Tree t(1024, 5);
  std::vector<std::unique_ptr<Positional>> objects;
  for (int k = 0; k < 40; ++k) objects.push_back(Sphere(25.0f * k, 0, 1000 - 25.0f * k, 1.0f + k));
  Plane planes[6];
  BoxFrustum(planes, 0, 400, -10, 10, 0, 1024);
  auto collected = t.tree.CollectVisible(planes);
  auto raw = Raw(objects);
  ClearInView(raw);
  t.tree.MarkVisible(planes);
  std::set<Positional*> marked;
  for (Positional* p : raw) {
    if (p->InView) marked.insert(p);
  }
  EXPECT_EQ(std::set<Positional*>(collected.begin(), collected.end()), marked);
  EXPECT_EQ(collected.size(), marked.size());
  EXPECT_LT(marked.size(), raw.size());
}

namespace {

std::set<Positional*> BruteForce(const std::vector<Positional*>& objects, const Positional& query) {
  std::set<Positional*> out;
  for (Positional* p : objects) {
    if (p->Filed && Positional::Intersects(*p, query)) out.insert(p);
  }
  return out;
}

// Bounds of every kind: spheres on and off the position, boxes within the radius, wider than it
// and of radius 0; positions from a cell below 0 to the far edge, a few wider than a cell.
Volume RandomVolume(std::mt19937& rng, int k) {
  std::uniform_real_distribution<float> coord(-31, 1023), height(-20, 20), unit(0, 1), side(-60, 60);
  Vector3 at{coord(rng), height(rng), coord(rng)};
  float r = k % 50 == 0 ? 300 + 400 * unit(rng) : 0.5f + 40 * unit(rng) * unit(rng);
  float h = r * 0.5f;
  switch (k % 5) {
    case 0: return Ball(at, r);
    case 1: return Ball(at, r, {side(rng), side(rng) * 0.2f, side(rng)});
    case 2: return Crate(at, {-h, -h, -h * 0.5f}, {h * 0.8f, h, h}, r);
    case 3: return Crate(at, {-r * unit(rng), -2, -r * unit(rng)}, {r * unit(rng), 2, r * unit(rng)});
    default: return Crate(at, {-r, -h, -side(rng) - 61}, {side(rng) + 61, h, r}, r * 0.3f);
  }
}

}  // namespace

TEST(QTreeQuery, FindIntersectingMatchesAScanOfEveryObject) {
  Tree t(1024, 5);
  std::mt19937 rng(5);
  std::vector<std::unique_ptr<Positional>> objects;
  for (int k = 0; k < 400; ++k) objects.push_back(Filed(RandomVolume(rng, k)));
  auto raw = Raw(objects);
  for (int q = 0; q < 200; ++q) {
    SCOPED_TRACE(q);
    std::unique_ptr<Positional> outside;
    Positional* query;
    if (q % 4 == 0) {
      // A probe that is not itself filed.
      outside = Probe(RandomVolume(rng, q / 4));
      query = outside.get();
    } else {
      query = raw[size_t(q) % raw.size()];
    }
    auto found = t.tree.FindIntersecting(*query);
    std::set<Positional*> got(found.begin(), found.end());
    EXPECT_EQ(got.size(), found.size()) << "an object was returned twice";
    EXPECT_EQ(got, BruteForce(raw, *query));
    if (query->Filed) { EXPECT_TRUE(got.count(query)); }
  }
}

TEST(QTreeQuery, OverlapsAtCellEdgesAndOfWholeBoundsAreFound) {
  struct Case {
    const char* name;
    Volume object, query;
  };
  const Case cases[] = {
      // Truncation files x = -28 in cell 0, one and a half cells from that cell's centre.
      {"object just below 0", Ball({-28, 0, 500}, 15), Ball({-40, 0, 500}, 5)},
      {"object just below 0 in z", Ball({500, 0, -30}, 15), Ball({500, 0, -44}, 3)},
      // Boxes that only touch, the object's reaching half a cell past its cell's edge.
      {"boxes touching at a cell edge", Crate({64, 0, 500}, {-16, -1, -1}, {16, 1, 1}, 16),
       Crate({32, 0, 500}, {-16, -1, -1}, {16, 1, 1}, 16)},
      {"box of radius 0", Crate({500, 0, 500}, {-100, -1, -100}, {100, 1, 100}), Ball({590, 0, 500}, 5)},
      {"sphere off its position", Ball({500, 0, 500}, 5, {100, 0, 0}), Ball({600, 0, 500}, 5)},
      {"query box of radius 0", Ball({590, 0, 500}, 5), Crate({500, 0, 500}, {-100, -1, -100}, {100, 1, 100})},
      {"query sphere off its position", Ball({500, 0, 420}, 5), Ball({500, 0, 500}, 5, {0, 0, -80})},
  };
  Tree t(1024, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto object = Filed(c.object);
    auto query = Probe(c.query);
    ASSERT_TRUE(object->Filed);
    ASSERT_TRUE(Positional::Intersects(*object, *query));
    auto found = t.tree.FindIntersecting(*query);
    EXPECT_EQ(found, std::vector<Positional*>{object.get()});
  }
}

TEST(QTreeVisibility, ObjectsAreMarkedWhereverTheirBoundsReach) {
  struct Case {
    const char* name;
    Volume object;
  };
  // The view holds x from 580 to 700 only.
  const Case cases[] = {
      {"box of radius 0", Crate({500, 0, 500}, {-100, -1, -100}, {100, 1, 100})},
      {"box wider than its radius", Crate({500, 0, 500}, {-100, -1, -1}, {100, 1, 1}, 2)},
      {"sphere off its position", Ball({500, 0, 500}, 5, {100, 0, 0})},
      {"sphere off its position below 0", Ball({-20, 0, 500}, 5, {605, 0, 0})},
  };
  Tree t(1024, 5);
  Plane planes[6];
  BoxFrustum(planes, 580, 700, -50, 50, 0, 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto object = Filed(c.object);
    ASSERT_TRUE(object->Filed);
    ExpectEveryDrawableMarked(t.tree, planes, {object.get()});
    EXPECT_TRUE(object->InView);
  }
}

TEST(QTreeQuery, ObjectsOutsideTheWorldAreNeverFound) {
  Tree t(1024, 5);
  auto outside = Sphere(1030, 0, 500, 10);
  auto query = Sphere(1020, 0, 500, 10);
  ASSERT_FALSE(outside->Filed);
  ASSERT_TRUE(Positional::Intersects(*outside, *query));
  auto found = t.tree.FindIntersecting(*query);
  EXPECT_EQ(found, std::vector<Positional*>{query.get()});
}

namespace {

std::string ConfigText(const char* size, const char* depth) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n") +
         "\t\t<real name=\"WorldCubeSize\">" + size + "</real>\n\t\t<int name=\"QuadTreeDepth\">" + depth +
         "</int>\n\t</serializable>\n</Stream>";
}

bool Logged(const std::string& message) {
  for (const ConsoleLine& l : Console::Instance().DisplayLines(Console::kDisplayLines)) {
    if (l.message == message && l.type == LOG_ERROR) return true;
  }
  return false;
}

// Records assertion reports as "expression | message" and carries on.
struct Reports {
  Reports() {
    SetAssertHandler([this](const std::string& e, const std::string&, const std::string& m) {
      list.push_back(e + " | " + m);
      return false;
    });
  }
  ~Reports() { SetAssertHandler(nullptr); }
  std::vector<std::string> list;
};

// After Init, whatever the file held: a tree of the expected shape that files, marks and finds.
void ExpectWorkingTree(QTree& tree, float size, int32_t depth) {
  EXPECT_TRUE(tree.IsBuilt());
  EXPECT_FLOAT_EQ(tree.GetWorldSize(), size);
  EXPECT_EQ(tree.GetDepth(), depth);
  auto p = Sphere(100, 0, 700, 1);
  EXPECT_TRUE(p->Filed);
  EXPECT_EQ(p->TreeLevel, depth);
  Plane planes[6];
  BoxFrustum(planes, 0, 1024, -10, 10, 0, 1024);
  tree.MarkVisible(planes);
  EXPECT_TRUE(p->InView);
  EXPECT_EQ(tree.FindIntersecting(*p), std::vector<Positional*>{p.get()});
}

}  // namespace

TEST(QTreeConfig, ShippedFileBuildsTheGameWorld) {
  QTree tree;
  ASSERT_TRUE(tree.Init(std::string(DREV_SOURCE_DIR) + "/data/Config/QTree.xml"));
  EXPECT_TRUE(tree.IsBuilt());
  EXPECT_FLOAT_EQ(tree.GetWorldSize(), 1024);
  EXPECT_EQ(tree.GetDepth(), 5);
  EXPECT_EQ(QTree::Instance(), &tree);
}

TEST(QTreeConfig, BadDepthOrSizeIsReportedAndTheDefaultTakesItsPlace) {
  struct Case {
    const char* name;
    const char* size;
    const char* depth;
    bool ok;  // the file's values were used
    float sizeAfter;
    int32_t depthAfter;
    const char* logged[2];  // errors logged
  };
  const char* kDepthDefault = "Using the default QuadTreeDepth: 5";
  const char* kSizeDefault = "Using the default WorldCubeSize: 1024";
  const Case cases[] = {
      {"depth 0", "1024", "0", true, 1024, 0, {}},
      {"depth 8", "2048", "8", true, 2048, 8, {}},
      {"depth 16", "2048", "16", false, 2048, 5, {"QuadTreeDepth out of range (0 to 15): 16", kDepthDefault}},
      {"negative depth", "1024", "-1", false, 1024, 5, {"QuadTreeDepth out of range (0 to 15): -1", kDepthDefault}},
      {"huge depth",
       "1024",
       "2147483647",
       false,
       1024,
       5,
       {"QuadTreeDepth out of range (0 to 15): 2147483647", kDepthDefault}},
      {"depth past memory", "1024", "15", false, 1024, 5, {"QuadTreeDepth too deep for memory: 15", kDepthDefault}},
      {"zero size", "0", "4", false, 1024, 4, {"WorldCubeSize must be a positive number", kSizeDefault}},
      {"negative size", "-1024", "4", false, 1024, 4, {"WorldCubeSize must be a positive number", kSizeDefault}},
      {"unbounded size", "inf", "4", false, 1024, 4, {"WorldCubeSize must be a positive number", kSizeDefault}},
      {"both bad", "-1", "99", false, 1024, 5, {kDepthDefault, kSizeDefault}},
  };
  drevtest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = dir.File(std::string(c.name) + ".xml");
    std::ofstream(file, std::ios::binary) << ConfigText(c.size, c.depth);
    QTree tree;
    bool ok;
    {
      // No report: a refused depth must not reach the unbuilt-tree assertion, whose "Exit"
      // would end the program at start-up.
      Reports reports;
      ok = tree.Init(file);
      EXPECT_EQ(reports.list, std::vector<std::string>{});
    }
    EXPECT_EQ(ok, c.ok);
    for (const char* message : c.logged) {
      if (message) { EXPECT_TRUE(Logged(message)) << message; }
    }
    ExpectWorkingTree(tree, c.sizeAfter, c.depthAfter);
  }
}

TEST(QTreeConfig, AMissingFileIsReportedAndTheDefaultsAreUsed) {
  drevtest::TempDir dir;
  const std::string file = dir.File("none.xml");
  QTree tree;
  bool ok;
  std::vector<std::string> reports;
  {
    Reports r;
    ok = tree.Init(file);
    reports = r.list;
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("Error Opening XML File, Filename: " + file), std::string::npos) << reports[0];
  EXPECT_FALSE(ok);
  EXPECT_TRUE(
      Logged("Quad tree configuration incomplete in " + file + ": using WorldCubeSize 1024 and QuadTreeDepth 5"));
  ExpectWorkingTree(tree, 1024, 5);
}

TEST(QTreeConfig, AFileOfAnotherVersionKeepsWhatItHoldsByNameAndIsReportedOnce) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n";
  const std::string tail = "\t</serializable>\n</Stream>";
  const std::string size = "\t\t<real name=\"WorldCubeSize\">2048</real>\n";
  const std::string depth = "\t\t<int name=\"QuadTreeDepth\">4</int>\n";
  struct Case {
    const char* name;
    std::string text;
    float sizeAfter;
    int32_t depthAfter;
    const char* report;  // what the file's one entry lists, or a whole entry with @
  };
  const std::string kNoRecord =
      "Settings file @ holds no settings record: every setting keeps its value; the file is left as it is";
  const Case cases[] = {
      {"other order", head + depth + size + tail, 2048, 4, nullptr},
      {"no size", head + depth + tail, 1024, 4, "WorldCubeSize is missing"},
      {"no depth", head + size + tail, 2048, 5, "QuadTreeDepth is missing"},
      {"extra", head + size + "\t\t<bool name=\"Loose\">true</bool>\n" + depth + tail, 2048, 4,
       "Loose is not known here"},
      {"renamed", head + size + "\t\t<int name=\"TreeDepth\">4</int>\n" + tail, 2048, 5,
       "QuadTreeDepth is missing; TreeDepth is not known here"},
      {"other type", head + "\t\t<int name=\"WorldCubeSize\">512</int>\n" + depth + tail, 1024, 4,
       "WorldCubeSize is of type int, not real"},
      {"empty record", head + tail, 1024, 5, "WorldCubeSize is missing; QuadTreeDepth is missing"},
      {"no record", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n</Stream>", 1024, 5,
       kNoRecord.c_str()},
      {"empty file", "", 1024, 5, kNoRecord.c_str()},
      {"not XML", "WorldCubeSize 2048", 1024, 5, kNoRecord.c_str()},
  };
  drevtest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(std::string(c.name) + ".xml");
    std::ofstream(file, std::ios::binary) << c.text;
    QTree tree;
    drevtest::LogCapture::Instance().Clear();
    bool ok;
    {
      Reports r;
      ok = tree.Init(file);
      EXPECT_EQ(r.list, std::vector<std::string>{});
    }
    EXPECT_EQ(ok, c.report == nullptr);
    std::vector<std::string> want;
    if (c.report) {
      std::string entry = c.report;
      if (entry.find('@') != std::string::npos) {
        entry.replace(entry.find('@'), 1, file);
      } else {
        entry = "Settings file " + file + " is from another version: " + entry +
                ". Those settings keep their values, the rest are read; the file is left as it is";
      }
      want.push_back(entry);
    }
    EXPECT_EQ(drevtest::LogCapture::Instance().Errors(), want);
    ExpectWorkingTree(tree, c.sizeAfter, c.depthAfter);
  }
}
