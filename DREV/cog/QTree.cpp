#include "DREV/cog/QTree.h"

#include <cmath>
#include <limits>

#include "DREV/base/Assert.h"
#include "DREV/base/TextUtil.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"

namespace DREV {

namespace {

QTree* gInstance = nullptr;

size_t NodeCountFor(int32_t depth) { return ((size_t(1) << (2 * (depth + 1))) - 1) / 3; }

// A cell coordinate from a world coordinate; anything not representable lands outside.
int32_t CellCoordinate(float world, int32_t level, float size) {
  double v = double(world) * double(int64_t(1) << level) / double(size);
  if (!std::isfinite(v) || v <= -2147483648.0 || v >= 2147483647.0) return -1;
  // Truncation toward zero: up to one cell below 0 still lands in cell 0.
  int32_t c = static_cast<int32_t>(v);
  if (c == 0 && v < 0) return 0;
  return c;
}

}  // namespace

QTree::QTree() { gInstance = this; }

QTree::~QTree() {
  FreeNodes();
  if (gInstance == this) gInstance = nullptr;
}

QTree* QTree::Instance() { return gInstance; }

bool QTree::Init(const std::string& file) {
  // Read by name: a field the file lacks, or holds in another type, keeps its default and the
  // loader reports it.
  QTreeConfig read{kDefaultWorldCubeSize, kDefaultQuadTreeDepth};
  XMLLoader loader(file, XMLLoader::Match::BY_NAME);
  bool opened = loader.IsValid();
  if (opened && loader.StartElement("serializable", nullptr, false, kQTreeConfigRecordSize, &read)) {
    SerializeLeaf(loader, "WorldCubeSize", read.WorldCubeSize);
    SerializeLeaf(loader, "QuadTreeDepth", read.QuadTreeDepth);
    loader.EndElement("serializable", false);
  }
  loader.Close();
  mConfig = read;
  bool ok = loader.Matched();
  if (!opened) {
    // The loader has reported it.
    Console::Instance().Log("Quad tree configuration incomplete in " + file + ": using WorldCubeSize " +
                                ToString(kDefaultWorldCubeSize) + " and QuadTreeDepth " +
                                std::to_string(kDefaultQuadTreeDepth),
                            LOG_ERROR);
    read = {kDefaultWorldCubeSize, kDefaultQuadTreeDepth};
    ok = false;
  }
  // A refused value is reported and the default takes its place: the game always gets a tree.
  if (!SetDepth(read.QuadTreeDepth)) {
    Console::Instance().Log("Using the default QuadTreeDepth: " + std::to_string(kDefaultQuadTreeDepth), LOG_ERROR);
    SetDepth(kDefaultQuadTreeDepth);
    ok = false;
  }
  BuildTree(read.WorldCubeSize);
  if (!mBuilt) {
    Console::Instance().Log("Using the default WorldCubeSize: " + ToString(kDefaultWorldCubeSize), LOG_ERROR);
    BuildTree(kDefaultWorldCubeSize);
    ok = false;
  }
  return ok && mBuilt;
}

bool QTree::SetDepth(int32_t depth) {
  if (depth < 0 || depth > kMaxQuadTreeDepth) {
    Console::Instance().Log("QuadTreeDepth out of range (0 to 15): " + std::to_string(depth), LOG_ERROR);
    return false;
  }
  size_t count = NodeCountFor(depth);
  if (count > kMaxQuadTreeBytes / sizeof(QTreeNode)) {
    Console::Instance().Log("QuadTreeDepth too deep for memory: " + std::to_string(depth), LOG_ERROR);
    return false;
  }
  FreeNodes();
  mNodes.assign(count, QTreeNode{});
  mDepth = depth;
  mInitialized = true;
  return true;
}

void QTree::BuildTree(float size) {
  bool initialized = mInitialized;
  DREV_ASSERT(initialized, "Error: Must init tree before calling BuildTree.");
  if (!initialized) return;
  if (!std::isfinite(size) || size <= 0) {
    Console::Instance().Log("WorldCubeSize must be a positive number", LOG_ERROR);
    return;
  }
  mWorldSize = size;
  if (mBuilt) {
    for (QTreeNode& n : mNodes) {
      // They are filed again when they next move.
      for (Positional* p : n.objects) {
        p->Filed = false;
        p->TreeNode = nullptr;
        p->NodeIndex = -1;
      }
      n.objects.clear();
      n.childrenobjects = 0;
      n.extentY = 0;
    }
    mBuilt = false;
  }
  for (int32_t l = 0; l <= mDepth; ++l) {
    int32_t side = int32_t(1) << l;
    float s = size / float(side);
    for (int32_t j = 0; j < side; ++j) {
      for (int32_t i = 0; i < side; ++i) {
        QTreeNode& n = mNodes[NodeIndex(l, i, j)];
        n.centerX = (float(i) + 0.5f) * s;
        n.centerZ = (float(j) + 0.5f) * s;
      }
    }
  }
  mBuilt = true;
}

void QTree::FreeNodes() {
  if (!mInitialized) return;
  // Objects still filed must not keep pointers into the freed array.
  for (QTreeNode& n : mNodes) {
    for (Positional* p : n.objects) {
      p->Filed = false;
      p->TreeNode = nullptr;
      p->NodeIndex = -1;
    }
  }
  mNodes.clear();
  mNodes.shrink_to_fit();
  mDepth = 0;
  mInitialized = false;
  mBuilt = false;
}

size_t QTree::NodeIndex(int32_t level, int32_t i, int32_t j) {
  if (level <= 0) return 0;
  return NodeCountFor(level - 1) + size_t(i) + size_t(j) * (size_t(1) << level);
}

QTreeNode* QTree::GetNode(int32_t level, int32_t i, int32_t j) {
  if (!mInitialized || level < 0 || level > mDepth) return nullptr;
  if (level > 0) {
    int32_t side = int32_t(1) << level;
    if (i < 0 || j < 0 || i >= side || j >= side) return nullptr;
  }
  return &mNodes[NodeIndex(level, i, j)];
}

int32_t QTree::RawLevel(float radius) const {
  if (!(radius > 0) || !(mWorldSize > 0)) return -1;
  double l = std::floor(std::log10(double(mWorldSize) / double(radius)) * 3.3219283) - 1;
  if (l < -1e6) return -1;  // an unbounded radius
  if (!(l <= 1e6)) return std::numeric_limits<int32_t>::max();
  int32_t level = static_cast<int32_t>(l);
  // The rounded factor can pick one level too deep just above a power of two: the cell's edge
  // must hold the whole diameter.
  if (level >= 0 && level < 62 && double(mWorldSize) / double(int64_t(1) << level) < 2.0 * double(radius)) { --level; }
  return level;
}

int32_t QTree::LevelOf(const Positional& object) const {
  float radius = object.GetTreeRadius();
  int32_t l = RawLevel(radius);
  // Wider than a level-0 cell: only the root holds it whole. Too small or radius 0: deepest.
  if (l < 0 && radius > 0) return 0;
  return (l >= 0 && l <= mDepth) ? l : mDepth;
}

void QTree::CellOf(const Positional& object, int32_t level, int32_t& i, int32_t& j) const {
  i = CellCoordinate(object.Position.x, level, mWorldSize);
  j = CellCoordinate(object.Position.z, level, mWorldSize);
}

bool QTree::Insert(Positional& object) {
  if (!mBuilt) return false;
  if (object.Filed) Remove(object);
  int32_t level = LevelOf(object);
  int32_t i, j;
  CellOf(object, level, i, j);
  object.TreeLevel = level;
  object.TreeCellI = i;
  object.TreeCellJ = j;
  uint32_t side = uint32_t(1) << level;
  if (uint32_t(i) < side && uint32_t(j) < side) {
    QTreeNode& node = mNodes[NodeIndex(level, i, j)];
    node.objects.push_back(&object);
    object.TreeNode = &node;
    object.NodeIndex = int32_t(node.objects.size() - 1);
    IncrementParents(object);
    object.Filed = true;
    GrowExtent(object);
    return true;
  }
  object.TreeLevel = 0;
  object.Filed = false;
  return false;
}

void QTree::Remove(Positional& object) {
  if (!object.Filed || object.NodeIndex < 0 || !object.TreeNode) return;
  std::vector<Positional*>& list = object.TreeNode->objects;
  size_t at = size_t(object.NodeIndex);
  if (at < list.size() && list[at] == &object) {
    list[at] = list.back();
    list[at]->NodeIndex = int32_t(at);
    list.pop_back();
    DecrementParents(object);
  }
  object.TreeNode = nullptr;
  object.NodeIndex = -1;
  object.Filed = false;
}

bool QTree::IsInSameNode(const Positional& object) const {
  if (!object.Filed) return false;
  int32_t level = LevelOf(object);
  if (level != object.TreeLevel) return false;
  int32_t i, j;
  CellOf(object, level, i, j);
  return i == object.TreeCellI && j == object.TreeCellJ;
}

void QTree::UpdateObject(Positional& object) {
  if (object.Filed && IsInSameNode(object)) {
    // Same cell, but it may have risen or grown: the node's height must still cover it.
    GrowExtent(object);
    return;
  }
  if (object.Filed) Remove(object);
  if (mBuilt) Insert(object);
}

void QTree::GrowExtent(const Positional& object) {
  if (!object.Filed) return;
  float reach = object.GetHeightReach();
  if (!std::isfinite(reach)) reach = std::numeric_limits<float>::max();
  // The node and its ancestors: an ancestor's test must not cut off a descendant's objects.
  int32_t i = object.TreeCellI, j = object.TreeCellJ;
  for (int32_t l = object.TreeLevel; l >= 0; --l) {
    QTreeNode& n = mNodes[NodeIndex(l, i, j)];
    if (n.extentY < reach) n.extentY = reach;
    i >>= 1;
    j >>= 1;
  }
}

void QTree::ChangeParents(const Positional& object, int delta) {
  int32_t i = object.TreeCellI, j = object.TreeCellJ;
  for (int32_t l = object.TreeLevel - 1; l >= 0; --l) {
    i >>= 1;
    j >>= 1;
    QTreeNode& n = mNodes[NodeIndex(l, i, j)];
    n.childrenobjects += delta;
    if (n.childrenobjects < 0) n.childrenobjects = 0;
  }
}

template <class Visit, class Near>
void QTree::Walk(Visit visit, Near nearTest) {
  if (!mBuilt || mNodes.empty()) return;
  // The root's objects are taken without a test.
  visit(mNodes[0]);
  if (mDepth >= 1 && mNodes[0].childrenobjects != 0) WalkChildren(0, 0, 0, visit, nearTest);
}

template <class Visit, class Near>
void QTree::WalkChildren(int32_t level, int32_t i, int32_t j, Visit& visit, Near& nearTest) {
  int32_t l = level + 1;
  float s = mWorldSize / float(int64_t(1) << l);
  const int32_t kids[4][2] = {{2 * i, 2 * j}, {2 * i + 1, 2 * j}, {2 * i, 2 * j + 1}, {2 * i + 1, 2 * j + 1}};
  for (const auto& k : kids) {
    QTreeNode& n = mNodes[NodeIndex(l, k[0], k[1])];
    if (!nearTest(n, k[0], k[1], s)) continue;
    visit(n);
    if (l < mDepth && n.childrenobjects != 0) WalkChildren(l, k[0], k[1], visit, nearTest);
  }
}

namespace {

// The square, in x and z, holding the bounds of everything filed in node (i, j) of cell edge s
// or below it: positions lie in the cell, or up to one cell below 0 in column or row 0
// (truncation files them there), and the tree radius that chose the level is at most half a
// cell. A little wider, against rounding of centres and positions.
struct Region {
  float x0, x1, z0, z1;
};

Region RegionOf(const QTreeNode& n, int32_t i, int32_t j, float s) {
  float e = s * (1 + 1.0f / 4096);
  return {n.centerX - e - (i == 0 ? e : 0), n.centerX + e, n.centerZ - e - (j == 0 ? e : 0), n.centerZ + e};
}

// Outside when the whole region the node's objects can occupy, up to extentY above or below 0,
// is behind one plane.
bool InFrustum(const Plane planes[6], const QTreeNode& n, int32_t i, int32_t j, float s) {
  Region g = RegionOf(n, i, j, s);
  float mx = (g.x0 + g.x1) / 2, hx = (g.x1 - g.x0) / 2;
  float mz = (g.z0 + g.z1) / 2, hz = (g.z1 - g.z0) / 2;
  for (int p = 0; p < 6; ++p) {
    const Plane& q = planes[p];
    float reach = q.a * mx + q.c * mz + q.d + std::fabs(q.a) * hx + std::fabs(q.c) * hz + std::fabs(q.b) * n.extentY;
    if (reach < 0) return false;
  }
  return true;
}

}  // namespace

void QTree::MarkVisible(const Plane planes[6]) {
  Walk(
      [](QTreeNode& n) {
        for (Positional* p : n.objects) {
          if (!p->SkipVisibility) p->InView = true;
        }
      },
      [&](const QTreeNode& n, int32_t i, int32_t j, float s) { return InFrustum(planes, n, i, j, s); });
}

std::vector<Positional*> QTree::CollectVisible(const Plane planes[6]) {
  std::vector<Positional*> out;
  Walk(
      [&](QTreeNode& n) {
        for (Positional* p : n.objects) {
          if (!p->SkipVisibility) out.push_back(p);
        }
      },
      [&](const QTreeNode& n, int32_t i, int32_t j, float s) { return InFrustum(planes, n, i, j, s); });
  return out;
}

std::vector<Positional*> QTree::FindIntersecting(const Positional& query) {
  std::vector<Positional*> out;
  FindIntersecting(query, out);
  return out;
}

void QTree::FindIntersecting(const Positional& query, std::vector<Positional*>& out) {
  out.clear();
  float r = query.GetTreeRadius();
  float qx = query.Position.x, qz = query.Position.z;
  // Touching counts (boxes that touch intersect).
  Walk([&](QTreeNode& n) { out.insert(out.end(), n.objects.begin(), n.objects.end()); },
       [&](const QTreeNode& n, int32_t i, int32_t j, float s) {
         Region g = RegionOf(n, i, j, s);
         return qx + r >= g.x0 && qx - r <= g.x1 && qz + r >= g.z0 && qz - r <= g.z1;
       });
  for (size_t k = 0; k < out.size();) {
    if (!Positional::Intersects(*out[k], query)) {
      out[k] = out.back();
      out.pop_back();
    } else {
      ++k;
    }
  }
}

}  // namespace DREV
