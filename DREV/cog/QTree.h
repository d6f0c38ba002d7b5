#pragma once
// The quad tree over the square world [0, size] in x and z: every Positional is filed at the
// level that fits its size, in the cell holding its position. Visibility and overlap queries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/math/Plane.h"

namespace DREV {

class Positional;

// Deepest level the configuration may ask for.
constexpr int32_t kMaxQuadTreeDepth = 15;
// Bytes the node array may take; deeper trees are refused instead of exhausting memory.
constexpr size_t kMaxQuadTreeBytes = size_t(256) << 20;

struct QTreeNode {
  float centerX = 0;
  float centerZ = 0;
  std::vector<Positional*> objects;
  int32_t childrenobjects = 0;  // objects filed below this node, not in it
  float extentY = 0;            // how far above or below 0 its objects (and those below) reach
};

// What Init falls back to for a configuration it cannot use: the shipped game world.
constexpr float kDefaultWorldCubeSize = 1024;
constexpr int32_t kDefaultQuadTreeDepth = 5;

// The configuration record as stored: a float and a 32-bit integer.
constexpr int kQTreeConfigRecordSize = 8;

struct QTreeConfig {
  float WorldCubeSize = 0;
  int32_t QuadTreeDepth = 0;
};

class QTree {
 public:
  QTree();   // becomes the instance
  ~QTree();  // the instance is gone
  QTree(const QTree&) = delete;
  QTree& operator=(const QTree&) = delete;
  static QTree* Instance();

  // Reads the configuration file ("Config/QTree.xml" by default), then SetDepth and BuildTree.
  // A missing file or field (fields are read by name), or a refused value, is reported and the
  // default is used instead:
  // the tree is built either way, and the answer is whether the file's values were used.
  bool Init(const std::string& file = "Config/QTree.xml");
  bool SetDepth(int32_t depth);
  void BuildTree(float size);
  void FreeNodes();

  QTreeNode* GetNode(int32_t level, int32_t i, int32_t j);
  // The level whose cell edge holds the diameter of the object's tree radius (its whole
  // bounds); the root for wider objects, the deepest level for smaller ones and radius 0.
  int32_t LevelOf(const Positional& object) const;
  void CellOf(const Positional& object, int32_t level, int32_t& i, int32_t& j) const;
  bool Insert(Positional& object);
  void Remove(Positional& object);
  bool IsInSameNode(const Positional& object) const;
  void IncrementParents(const Positional& object) { ChangeParents(object, 1); }
  void DecrementParents(const Positional& object) { ChangeParents(object, -1); }
  // Widens the height the object's node and its ancestors cover to include the object.
  void GrowExtent(const Positional& object);
  // Re-files the object after it moved or its bounds changed: nothing when its level and cell
  // are unchanged, otherwise out of its node and, when the tree is built, into the new one.
  void UpdateObject(Positional& object);

  // Frustum planes are positive inside.
  void MarkVisible(const Plane planes[6]);
  std::vector<Positional*> CollectVisible(const Plane planes[6]);
  std::vector<Positional*> FindIntersecting(const Positional& query);
  // The same into out (emptied first), so a caller asking every step can keep its storage.
  void FindIntersecting(const Positional& query, std::vector<Positional*>& out);

  bool IsBuilt() const { return mBuilt; }
  bool IsInitialized() const { return mInitialized; }
  float GetWorldSize() const { return mWorldSize; }
  int32_t GetDepth() const { return mDepth; }
  size_t GetNodeCount() const { return mNodes.size(); }
  static size_t NodeIndex(int32_t level, int32_t i, int32_t j);
  // Filed level for a radius before the limit to 0..depth (may be negative or too deep).
  int32_t RawLevel(float radius) const;

 private:
  void ChangeParents(const Positional& object, int delta);
  template <class Visit, class Near>
  void Walk(Visit visit, Near nearTest);
  template <class Visit, class Near>
  void WalkChildren(int32_t level, int32_t i, int32_t j, Visit& visit, Near& nearTest);

  bool mBuilt = false;
  bool mInitialized = false;
  float mWorldSize = 0;
  int32_t mDepth = 0;
  std::vector<QTreeNode> mNodes;
  QTreeConfig mConfig;
};

}  // namespace DREV
