// The quad tree: levels, cells, filing, visibility and overlap queries.
#include <gtest/gtest.h>

#include <fstream>

#include "../CogTestSupport.h"
#include "DREV/cog/Positional.h"
#include "DREV/cog/QTree.h"
#include "common/TempDir.h"

using namespace DREV;
using namespace cogtest;

namespace {

// A tree of size 1024 and depth 5, the instance while it lives.
struct Tree {
  // SetDepth has to come before BuildTree: on a tree without a depth, BuildTree reports an
  // assertion and builds nothing.
  Tree(int depth = 5, float size = 1024) {
    EXPECT_TRUE(tree.SetDepth(depth));
    tree.BuildTree(size);
  }
  // Tests declare the fixture ahead of their Positionals, so those are destroyed first, while the
  // tree still exists.
  QTree tree;
};

// The radius decides the level, x and z the cell. Height plays no part in choosing a cell, so y
// comes last and defaults to 0.
void Place(Positional& p, float radius, float x, float z, float y = 0) {
  p.SetRadius(radius);
  p.SetPosition(x, y, z);
}

// With a zero normal the plane equation gives 1e9 at every point, so this plane culls nothing and
// fills the slots a test does not use.
const Plane kAll{0, 0, 0, 1e9f};

}  // namespace

TEST(QTreeFiling, LevelAndCellFromSizeAndPosition) {
  Tree t;
  struct Case {
    float radius, x, z;
    int level, i, j;
    // Levels lie one after another, each row by row: level 5 starts at 1 + 4 + 16 + 64 + 256 = 341
    // and has 32 cells a side, so cell (3, 21) is 341 + 21 * 32 + 3 = 1016.
    size_t index;
    bool filed;
  } cases[] = {
      {1, 100, 700, 5, 3, 21, 1016, true},    // the worked example: L = 9, deepest level
      {0, 10, 10, 5, 0, 0, 341, true},        // radius 0: deepest level
      {600, 10, 10, 0, 0, 0, 0, true},        // wider than a level-0 cell: the root
      {100, 700, 100, 2, 2, 0, 5 + 2, true},  // floor(log2(10.24)) - 1 = 2
      {1, -0.1f, 5, 5, 0, 0, 341, true},      // just below 0 still lands in column 0
      {1, 1024, 5, 0, 0, 0, 0, false},        // at the far edge: outside, level reset to 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.radius) + " at " + std::to_string(c.x) + "," + std::to_string(c.z));
    Positional p;
    Place(p, c.radius, c.x, c.z);
    EXPECT_EQ(p.Filed, c.filed);
    EXPECT_EQ(p.TreeLevel, c.level);
    if (!c.filed) {
      EXPECT_EQ(p.TreeNode, nullptr);
      // The cell and index in an unfiled row are only fillers and are not compared.
      continue;
    }
    EXPECT_EQ(p.TreeCellI, c.i);
    EXPECT_EQ(p.TreeCellJ, c.j);
    EXPECT_EQ(QTree::NodeIndex(c.level, c.i, c.j), c.index);
    EXPECT_EQ(p.TreeNode, t.tree.GetNode(c.level, c.i, c.j));
  }
}

TEST(QTreeFiling, AncestorsCountDescendantsAndRemoveRestoresThem) {
  Tree t;
  Positional p;
  Place(p, 1, 100, 700);
  int i = 3, j = 21;
  for (int l = 4; l >= 0; --l) {
    // Halving both cell numbers gives the parent: (3, 21), (1, 10), (0, 5), (0, 2), (0, 1), (0,
    // 0).
    i >>= 1, j >>= 1;
    EXPECT_EQ(t.tree.GetNode(l, i, j)->childrenobjects, 1) << "level " << l;
  }
  t.tree.Remove(p);
  EXPECT_FALSE(p.Filed);
  EXPECT_EQ(p.NodeIndex, -1);
  EXPECT_EQ(t.tree.GetNode(0, 0, 0)->childrenobjects, 0);
  t.tree.Remove(p);  // not filed: nothing happens
  EXPECT_EQ(t.tree.GetNode(0, 0, 0)->childrenobjects, 0);
}

TEST(QTreeFiling, RemovalMovesTheLastObjectIntoTheFreedSlot) {
  Tree t;
  Positional a, b, c;
  Place(a, 1, 100, 700);
  Place(b, 1, 101, 701);
  Place(c, 1, 102, 702);
  // The slot checks below need all three in one node; with cells 32 wide, each lands in (3, 21).
  ASSERT_EQ(a.TreeNode, c.TreeNode);
  t.tree.Remove(a);
  // The list goes from a, b, c to c, b. The moved object's NodeIndex must follow it, or it would
  // no longer name the slot that holds it.
  EXPECT_EQ(c.NodeIndex, 0);
  EXPECT_EQ(c.TreeNode->objects[0], &c);
  EXPECT_EQ(b.TreeNode->objects[1], &b);
}

TEST(QTreeFiling, MovingWithinACellKeepsTheNodeAndLeavingTheWorldUnfiles) {
  Tree t;
  Positional p;
  Place(p, 1, 100, 700);
  QTreeNode* node = p.TreeNode;
  p.SetPosition(101, 0, 701);
  EXPECT_EQ(p.TreeNode, node);
  p.SetPosition(500, 0, 500);
  EXPECT_NE(p.TreeNode, node);
  EXPECT_TRUE(node->objects.empty());
  EXPECT_EQ(p.TreeNode, t.tree.GetNode(5, 15, 15));
  p.SetPosition(5000, 0, 5);
  EXPECT_FALSE(p.Filed);
  // Leaving the world must also take the object out of the ancestors' counts, right up to the
  // root.
  EXPECT_EQ(t.tree.GetNode(0, 0, 0)->childrenobjects, 0);
}

TEST(QTreeConfig, DepthAndSizeAreValidated) {
  AssertSpy asserts;
  // A bare tree, because the fixture would already have set a depth.
  QTree tree;
  EXPECT_FALSE(tree.SetDepth(16));
  EXPECT_FALSE(tree.SetDepth(-1));
  EXPECT_FALSE(tree.IsInitialized());
  tree.BuildTree(1024);
  ASSERT_EQ(asserts.reports.size(), 1u);
  EXPECT_EQ(asserts.reports[0], "initialized | Error: Must init tree before calling BuildTree.");
  EXPECT_FALSE(tree.SetDepth(15));  // the node array would not fit in memory
  EXPECT_TRUE(tree.SetDepth(3));
  EXPECT_FALSE(tree.SetDepth(16));
  EXPECT_EQ(tree.GetDepth(), 3);  // unchanged
  // 1 + 4 + 16 + 64 nodes for levels 0 to 3.
  EXPECT_EQ(tree.GetNodeCount(), 85u);
  tree.BuildTree(-5);
  EXPECT_FALSE(tree.IsBuilt());
  // NaN compares false with everything, so a plain "size <= 0" test would let it through.
  tree.BuildTree(0.0f / 0.0f);
  EXPECT_FALSE(tree.IsBuilt());
  tree.BuildTree(64);
  EXPECT_TRUE(tree.IsBuilt());
  // Cells at level 3 are 64 / 8 = 8 wide, so column 7 is centred at 7 * 8 + 4 = 60.
  EXPECT_FLOAT_EQ(tree.GetNode(3, 7, 0)->centerX, 60);
}

TEST(QTreeConfig, InitReadsTheConfigurationFile) {
  drevtest::TempDir dir;
  drevtest::InFolder in(dir.Path());
  // The unnamed stream closes at the end of this statement, so the file is complete before Init
  // reads it.
  std::ofstream("QTree.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n"
         "\t\t<real name=\"WorldCubeSize\">1024</real>\n\t\t<int name=\"QuadTreeDepth\">5</int>\n"
         "\t</serializable>\n</Stream>";
  QTree tree;
  EXPECT_TRUE(tree.Init("QTree.xml"));
  EXPECT_EQ(tree.GetDepth(), 5);
  EXPECT_FLOAT_EQ(tree.GetWorldSize(), 1024);
  EXPECT_EQ(tree.GetNodeCount(), 1365u);
  EXPECT_EQ(QTree::Instance(), &tree);
}

TEST(QTreeVisibility, DepthZeroKeepsEverythingAtTheRootInView) {
  Tree t(0);
  Positional p;
  Place(p, 1, 900, 900);
  EXPECT_EQ(p.TreeNode, t.tree.GetNode(0, 0, 0));
  // The first plane gives -1 everywhere and so rejects any cell; the object is in view only
  // because a tree of depth 0 skips culling.
  Plane none[6] = {{0, 0, 0, -1}, kAll, kAll, kAll, kAll, kAll};
  t.tree.MarkVisible(none);
  EXPECT_TRUE(p.InView);
}

TEST(QTreeVisibility, CellsBehindAPlaneAreCulledAndHeightIsCovered) {
  Tree t;
  Positional near, far, high;
  Place(near, 1, 100, 700);
  Place(far, 1, 900, 100);
  Place(high, 1, 300, 300, 2500);
  // Inside when x <= 512, and (a second test) when y >= 2000.
  Plane left[6] = {{-1, 0, 0, 512}, kAll, kAll, kAll, kAll, kAll};
  t.tree.MarkVisible(left);
  EXPECT_TRUE(near.InView);
  EXPECT_FALSE(far.InView);
  EXPECT_TRUE(high.InView);
  // Clears the flags left by the first pass; otherwise the check on high below would pass on a
  // stale value.
  near.InView = high.InView = false;
  Plane above[6] = {{0, 1, 0, -2000}, kAll, kAll, kAll, kAll, kAll};
  t.tree.MarkVisible(above);
  EXPECT_TRUE(high.InView);  // a cell test at height 0 alone would lose it
  EXPECT_EQ(t.tree.CollectVisible(left).size(), 2u);
}

TEST(QTreeQuery, FindIntersectingKeepsOnlyOverlaps) {
  Tree t;
  Positional q, touching, overlapping, far;
  Place(q, 10, 500, 500);
  Place(overlapping, 5, 512, 500);
  Place(touching, 10, 520, 500);  // distance 20 = sum of radii: not intersecting
  Place(far, 5, 50, 50);
  // The result includes the queried object itself. Its order is not part of the contract tested
  // here, so both lists are sorted by address before comparing. The overlapping one is 12 away,
  // less than 10 + 5.
  auto found = t.tree.FindIntersecting(q);
  std::sort(found.begin(), found.end());
  std::vector<Positional*> expect{&q, &overlapping};
  std::sort(expect.begin(), expect.end());
  EXPECT_EQ(found, expect);
}
