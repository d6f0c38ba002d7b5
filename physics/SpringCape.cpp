/*
 * Builds a grid of nodes joined by springs and moves it by correcting positions rather than
 * summing forces. OnAttach calls Build, which lays the nodes out in the cog's frame, and then
 * moves them to world space. Integrate advances the free nodes and puts the pinned ones back on
 * the cog, while Relax restores spring lengths. Velocity is not stored: for a free node it is the
 * difference between position and previous, so a shift made by Relax also changes its speed in the
 * next Integrate.
 */
#include "physics/SpringCape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Quat.h"
#include "DREV/stream/MappedDataStream.h"
#include "DREV/stream/Serialization.h"
#include "graphics/GraphicsDrev.h"
#include "physics/PhysicsDrev.h"

namespace DREV {

namespace {

// Grids larger than this per side would take more memory than any cape needs.
constexpr int32_t kMaxNodesPerSide = 64;

// The cog a follower component follows, read by its field name (the follower lives in the
// game, above this module); 0 when there is none.
uint32_t FollowedCog(Component* follower) {
  if (!follower) return 0;
  // Serializing into the map stream yields a table of field names with types and offsets from the
  // component's start. The value is copied from that offset only if the field exists and is an
  // unsigned integer.
  MappedDataStream map(follower);
  follower->Serialize(map);
  auto it = map.Table().find("followedObjID");
  if (it == map.Table().end() || it->second.type != TYPE_UINT) return 0;
  uint32_t id = 0;
  std::memcpy(&id, reinterpret_cast<const char*>(follower) + it->second.offset, sizeof id);
  return id;
}

}  // namespace

SpringCapeFactory& SpringCapeFactory::Instance() {
  static SpringCapeFactory factory;
  return factory;
}

SpringCape::~SpringCape() {
  if (PhysicsDrev* drev = GetPhysicsDrev()) drev->Capes().Remove(this);
}

void SpringCape::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "CapeMass", CapeMass);
  SerializeLeaf(s, "SpringConstant", SpringConstant);
  SerializeLeaf(s, "SpringToNatural", SpringToNatural);
  SerializeLeaf(s, "DampeningForce", DampeningForce, ValueRange{0, 1000});
  SerializeLeaf(s, "Dimension", Dimension);
  SerializeLeaf(s, "NumNodes", NumNodes);
  SerializeLeaf(s, "SideLength", SideLength);
  SerializeLeaf(s, "CrossStitch", CrossStitch);
  SerializeLeaf(s, "UseContraints", UseContraints);
}

void SpringCape::OnAttach() {
  Build();
  // The free nodes start where they hang on the cog, not at the world's origin.
  if (mPositional) {
    for (CapeNode& n : mNodes) {
      n.position = mPositional->Position + Quat::RotateVector(mPositional->Orientation, n.rest);
      // Equal positions mean no starting speed. A pinned node's previous must keep its cog-frame
      // offset, because Integrate turns that into a world position on each step.
      if (!n.pinned) n.previous = n.position;
    }
  }
  if (PhysicsDrev* drev = GetPhysicsDrev()) drev->Capes().Add(this);
}

// The rest length comes from the nodes' current distance, so both must already be laid out. Four
// nodes over a side of 2 lie 0.667 apart; a scale of 1.1 gives a rest length of 0.733, which
// leaves some slack.
void SpringCape::AddSpring(uint32_t a, uint32_t b, float scale) {
  mSprings.push_back({a, b, scale * (mNodes[a].position - mNodes[b].position).Length()});
}

void SpringCape::Build() {
  mNodes.clear();
  mSprings.clear();
  // The upper limit keeps the lattice at 262144 nodes or fewer, so n * n * n fits an int32_t. A
  // zero or negative count leaves the cape empty.
  const int32_t n = std::clamp(NumNodes, 0, kMaxNodesPerSide);
  if (n <= 0) return;
  // One node has no spacing to divide by.
  const float spacing = n > 1 ? SideLength / float(n - 1) : 0.0f;
  auto node = [](const Vector3& p, float mass, bool pinned) {
    CapeNode c;
    c.position = c.previous = c.rest = p;
    c.mass = mass;
    c.pinned = pinned;
    return c;
  };
  if (Dimension <= 1) {
    // The chain hangs from node 0 alone, and its springs rest at the exact spacing, without slack.
    for (int32_t i = 0; i < n; ++i) mNodes.push_back(node({float(i) * spacing, 0, 0}, CapeMass / float(n), i == 0));
    for (int32_t i = 0; i + 1 < n; ++i) AddSpring(uint32_t(i), uint32_t(i + 1), 1.0f);
    return;
  }
  if (Dimension == 2) {
    // Centres the grid around the cog: n = 4 gives -2 to 1, n = 5 gives -2 to 2. The first row has
    // the largest y, and its two corners are the pinned nodes.
    const int32_t lo = -(n / 2), hi = (n + 1) / 2 - 1;
    const float mass = CapeMass / float(n * n);
    for (int32_t i = lo; i <= hi; ++i) {
      for (int32_t j = lo; j <= hi; ++j) {
        bool top = i == lo && (j == lo || j == hi);
        mNodes.push_back(node({float(j) * spacing, -float(i) * spacing, 0}, mass, top));
      }
    }
    // Must match the order in which the loop above pushed the nodes, row by row.
    auto at = [n](int32_t row, int32_t col) { return uint32_t(row * n + col); };
    for (int32_t row = 0; row < n; ++row) {
      for (int32_t col = 0; col + 1 < n; ++col) AddSpring(at(row, col), at(row, col + 1), 1.1f);
      if (CrossStitch) {
        // Both links run to the next column, so each cell gets its two diagonals once: (0,0) to
        // (1,1) from the upper row and (1,0) to (0,1) from the lower.
        for (int32_t col = 0; col + 1 < n; ++col) {
          if (row + 1 < n) AddSpring(at(row, col), at(row + 1, col + 1), 1.1f);
          if (row > 0) AddSpring(at(row, col), at(row - 1, col + 1), 1.1f);
        }
      }
    }
    for (int32_t col = 0; col < n; ++col) {
      for (int32_t row = 0; row + 1 < n; ++row) AddSpring(at(row, col), at(row + 1, col), 1.1f);
    }
    return;
  }
  const int32_t count = n * n * n;
  for (int32_t k = 0; k < count; ++k) {
    // x runs fastest, then y, then z: for n = 4, node 27 is x 3, y 2, z 1. The at() below is the
    // inverse.
    int32_t x = k % n, y = (k / n) % n, z = k / (n * n);
    bool pinned = y == 0 && (x == 0 || x == n - 1) && (z == 0 || z == n - 1);
    mNodes.push_back(node(Vector3{float(x), float(y), float(z)} * spacing, CapeMass / float(n), pinned));
  }
  auto at = [n](int32_t x, int32_t y, int32_t z) { return uint32_t(x + y * n + z * n * n); };
  for (int32_t z = 0; z < n; ++z) {
    for (int32_t y = 0; y < n; ++y) {
      for (int32_t x = 0; x < n; ++x) {
        if (x + 1 < n) AddSpring(at(x, y, z), at(x + 1, y, z), 1.1f);
        if (y + 1 < n) AddSpring(at(x, y, z), at(x, y + 1, z), 1.1f);
        if (z + 1 < n) AddSpring(at(x, y, z), at(x, y, z + 1), 1.1f);
      }
    }
  }
}

// The speed is truncated and then clamped: 0.4 gives 1 pass, 3.7 gives 3 and 25 gives 10. Without
// a followed cog that has a positional, one pass is made.
int SpringCape::RelaxIterations() const {
  if (!mOwner) return 1;
  uint32_t followed = FollowedCog(mOwner->GetComponent(COMP_FOLLOWERCOMP));
  Cog* cog = followed ? CogManager::Instance().AccessCog(followed) : nullptr;
  auto* pos = cog ? static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL)) : nullptr;
  if (!pos) return 1;
  float speed = pos->Velocity.Length();
  // Converting NaN or infinity to int is undefined, so such a speed takes the maximum instead.
  if (!std::isfinite(speed)) return 10;
  return std::clamp(int(speed), 1, 10);
}

void SpringCape::Relax() {
  const int iterations = RelaxIterations();
  for (int k = 0; k < iterations; ++k) {
    // Each correction is seen by the springs after it in the list, so the order of mSprings
    // affects the result.
    for (const CapeSpring& s : mSprings) {
      CapeNode& a = mNodes[s.a];
      CapeNode& b = mNodes[s.b];
      Vector3 d = a.position - b.position;
      float length = d.Length();
      // Coincident nodes give no direction to pull along.
      if (!(length > 0)) continue;
      // With length 2 and rest 1, f is 0.5 and each free end moves 0.5, which leaves exactly 1. A
      // spring that is too short has a negative f and is pushed apart. When one end is pinned the
      // other still moves only its half, leaving the remainder to later passes.
      float f = (length - s.rest) / length;
      if (!a.pinned) a.position -= d * (0.5f * f);
      if (!b.pinned) b.position += d * (0.5f * f);
    }
  }
}

void SpringCape::Integrate(float dt) {
  if (!mPositional) return;
  PhysicsDrev* drev = GetPhysicsDrev();
  const Vector3 gravity = drev ? drev->GetGravity() : PhysicsSettings{}.Gravity;
  const Vector3& x = mPositional->Position;
  const Quat& q = mPositional->Orientation;
  const Vector3 g = Quat::RotateVector(q, gravity);
  const Vector3 forward = Quat::RotateVector(q, ForwardAxis);
  for (CapeNode& n : mNodes) {
    if (n.pinned) {
      n.position = x + Quat::RotateVector(q, n.previous);
    } else {
      // Verlet step: a height of 10 that was 9.9 before, with g at -70 and dt at 0.1, becomes 10 +
      // 0.1 - 0.7 = 9.4. The old position has to be saved before it is replaced.
      Vector3 next = n.position + (n.position - n.previous) + g * (dt * dt);
      n.previous = n.position;
      n.position = next;
    }
  }
  if (!UseContraints) return;
  for (CapeNode& n : mNodes) {
    // Positive s means the node is ahead of the plane through the cog along the forward axis; it
    // is moved back by that amount.
    float s = Dot(forward, n.position) - Dot(forward, x);
    if (s > 0) n.position -= forward * s;
    Vector3 r = n.position - x;
    float length = r.Length();
    // Pushes out a node closer than 1 to the cog: a distance of 0.5 becomes 0.5 + 0.5 * 0.5 =
    // 0.75. A node exactly at the cog has no direction and stays.
    if (length < 1) n.position += r * (1 - length);
  }
}

void SpringCape::Draw() {
  GraphicsDrev* graphics = GraphicsDrev::Instance();
  if (!graphics) return;
  for (const CapeSpring& s : mSprings) graphics->AddDebugLine(mNodes[s.a].position, mNodes[s.b].position);
}

}  // namespace DREV
