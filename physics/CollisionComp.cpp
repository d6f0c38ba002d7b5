/*
 * Tests one body against other colliders, the terrain and the world planes, and corrects its
 * position and velocity. Collide drives a step: it finds objects through the quad tree or the
 * collider lists, then turns to the map. Each contact becomes a CollisionData holding a normal, a
 * corrected position and a contact point, which is sent to the cog's script handlers and used by
 * ObjectResponse or PlaneResponse. Handlers may destroy cogs, this one included, so the code
 * checks StillAlive and looks cogs up by ID after such calls. RestCheck stops slow bodies and
 * makes their next Collide skip its tests.
 */
#include "physics/CollisionComp.h"

#include <cmath>
#include <deque>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/cog/QTree.h"
#include "DREV/math/Matrix4.h"
#include "DREV/stream/Serialization.h"
#include "physics/PhysicsComp.h"
#include "physics/PhysicsDrev.h"

namespace DREV {

namespace {

constexpr float kCoincident = 0.00001f;  // squared distance below which two centres coincide

Vector3 Apply(const Matrix4& m, const Vector3& v) { return TransformNormal(v, m); }

// The direction from the other centre, or straight up when the centres coincide.
Vector3 SeparationNormal(const Vector3& from, const Vector3& to) {
  Vector3 d = to - from;
  if (Dot(d, d) < kCoincident) return {0, 1, 0};
  return d.Normalized();
}

// A collider's velocity at a world point.
Vector3 PointVelocity(const Positional& p, const PhysicsComp* physics, const Vector3& point) {
  Vector3 v = p.Velocity;
  // The spin part is Cross(arm, angular velocity), in that order. ApplyImpulse and PlaneResponse
  // use the matching order, Cross(impulse, arm); turning round just one of them would make
  // contacts add spin where they should take it away.
  if (physics) v += Cross(point - p.Position, physics->GetAngularVelocity());
  return v;
}

// What an impulse along u at the point costs the collider.
float Effort(const Positional& p, const PhysicsComp* physics, const Vector3& point, const Vector3& u) {
  // The result is the speed gained along u at the point for each unit of impulse, from inverse
  // mass and inverse inertia. Without physics it is 0, so the collider acts as infinitely heavy.
  if (!physics) return 0;
  Vector3 r = point - p.Position;
  Matrix4 w = physics->GetWorldInverseInertia();
  return physics->GetInverseMass() + Dot(u, Cross(r, Apply(w, Cross(u, r))));
}

void ApplyImpulse(Positional& p, PhysicsComp* physics, const Vector3& point, const Vector3& impulse) {
  if (!physics) return;
  p.Velocity += impulse * physics->GetInverseMass();
  Vector3 r = point - p.Position;
  Matrix4 w = physics->GetWorldInverseInertia();
  physics->SetAngularVelocity(physics->GetAngularVelocity() + Apply(w, Cross(impulse, r)));
}

// A NaN or infinity here would spread through the distance and normal to the other body.
bool Usable(const Positional& p) {
  return IsFinite(p.Position) && IsFinite(p.GetLocalSphereCenter()) && std::isfinite(p.GetRadius());
}

// The handler may destroy the cog, so callers test StillAlive before they touch members again.
void SendCollideMap(Cog* cog, const CollisionData& record) {
  ArgumentCursor args = ArgumentBuffer::AcquireWith(record);
  cog->CallFunction("CollideMap", args);
}

void SendCollideObj(Cog* cog, uint32_t other, const CollisionData& record) {
  ArgumentCursor args = ArgumentBuffer::AcquireWith(other, record);
  cog->CallFunction("CollideObj", args);
}

}  // namespace

bool SpherePlaneContact(const Vector3& position, const Vector3& centre, float radius, const WorldPlane& plane,
                        CollisionData& out) {
  Vector3 n = plane.Normal();
  float s = Dot(n, centre) + plane.d;
  // Written as a negated test so that a NaN distance also counts as no contact. With normal
  // (0,1,0), d 0, radius 1 and the centre at height 0.6, s is 0.6 and the body is lifted by 0.4. A
  // centre behind the plane has a negative s and is pushed out by more than the radius. The normal
  // must have unit length.
  if (!(s <= radius)) return false;
  out.normal = n;
  out.position = position + n * (radius - s);
  out.contact = out.position - n * radius;
  return true;
}

CollisionCompFactory& CollisionCompFactory::Instance() {
  static CollisionCompFactory factory;
  return factory;
}

CollisionComp::~CollisionComp() {
  PhysicsDrev* drev = GetPhysicsDrev();
  if (!drev) return;
  // Uses the flag stored by OnAttach, so the collider leaves the same list it was added to.
  if (mDynamic) {
    drev->DynamicColliders().Remove(this);
  } else {
    drev->StaticColliders().Remove(this);
  }
}

void CollisionComp::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "Restitution", Restitution);
  SerializeLeaf(s, "CollideWithHeightmap", CollideWithHeightmap);
  SerializeLeaf(s, "UseFriction", UseFriction);
  SerializeLeaf(s, "StaticFriction", StaticFriction);
  SerializeLeaf(s, "KineticFriction", KineticFriction);
  SerializeLeaf(s, "UseHeightmapCollision", UseHeightmapCollision);
  SerializeLeaf(s, "UseObjectCollision", UseObjectCollision);
}

// Having a PhysicsComp decides which list the collider joins. The owner's ID is saved because,
// once handlers have run, the pointer alone cannot show whether the cog still exists.
void CollisionComp::OnAttach() {
  mOwnerID = mOwner ? mOwner->GetID() : 0;
  mPhysics = mOwner ? static_cast<PhysicsComp*>(mOwner->GetComponent(COMP_PHYSICSCOMP)) : nullptr;
  mDynamic = mPhysics != nullptr;
  PhysicsDrev* drev = GetPhysicsDrev();
  if (!drev) return;
  if (mDynamic) {
    drev->DynamicColliders().Add(this);
  } else {
    drev->StaticColliders().Add(this);
  }
}

bool CollisionComp::StillAlive() const { return mOwner && CogManager::Instance().AccessCog(mOwnerID) == mOwner; }

bool CollisionComp::Collide() {
  if (!mPositional || !mOwner) return false;
  Positional& p = *mPositional;
  // A body put to rest skips one call: the flag is cleared here, and the following Collide tests
  // it again. The contact counts are left as they were.
  if (p.Flags & kRestFlag) {
    p.Flags &= ~kRestFlag;
    return false;
  }
  // A body whose state is not finite touches nothing, so it cannot pass its state on.
  if (!Usable(p) || !IsFinite(p.Velocity)) return false;
  PhysicsDrev* drev = GetPhysicsDrev();
  bool byTree = drev && drev->GetSettings().UseQuadTree;
  bool objects = byTree ? CollideObjectsByTree() : CollideObjectsByList();
  // Counts the calls in a row that had a contact: 3 becomes 4 on a hit and 0 on a miss.
  mObjectContacts = objects ? mObjectContacts + 1 : 0;
  if (!StillAlive()) return objects;
  bool map = false;
  if (CollideWithHeightmap) {
    map = CollideMapAndPlanes();
    mMapContacts = map ? mMapContacts + 1 : 0;
  }
  return objects || map;
}

bool CollisionComp::TestListObstacle(CollisionComp& other) {
  Positional* op = other.GetPositional();
  if (!op || !other.GetOwner() || !Usable(*op)) return false;
  Positional& p = *mPositional;
  float sum = p.GetRadius() + op->GetRadius();
  float dist = (p.Position - op->Position).Length();
  if (!(dist < sum)) return false;
  CollisionData record;
  record.normal = SeparationNormal(op->GetWorldSphereCenter(), p.GetWorldSphereCenter());
  record.position = p.Position + record.normal * (sum - dist);
  record.contact = record.position - record.normal * p.GetRadius();
  uint32_t otherID = other.GetOwner()->GetID();
  SendCollideObj(mOwner, otherID, record);
  if (!StillAlive()) return true;
  // The handler may have destroyed the other cog.
  if (UseObjectCollision && CogManager::Instance().AccessCog(otherID) == other.GetOwner()) {
    ObjectResponse(other, record);
  }
  return true;
}

bool CollisionComp::CollideObjectsByList() {
  PhysicsDrev* drev = GetPhysicsDrev();
  if (!drev) return false;
  bool any = false;
  auto test = [&](CollisionComp* other) {
    if (other == this || !StillAlive()) return;
    if (TestListObstacle(*other)) any = true;
  };
  drev->DynamicColliders().ForEach(test);
  drev->StaticColliders().ForEach(test);
  return any;
}

namespace {

// The candidate lists of the collision tests in progress, one per level of nesting (a handler
// may move a body that collides at once); kept from step to step so no test allocates.
std::deque<CollisionComp::Scratch> gScratch;
size_t gScratchDepth = 0;

}  // namespace

// Nested tests each get their own entry. A deque is needed because adding at its end leaves
// references to existing entries valid, and the outer levels still hold theirs.
CollisionComp::Scratch& CollisionComp::TakeScratch() {
  if (gScratchDepth == gScratch.size()) gScratch.emplace_back();
  return gScratch[gScratchDepth++];
}

void CollisionComp::GiveBackScratch() {
  if (gScratchDepth > 0) --gScratchDepth;
}

// Works in two passes: candidates are gathered before any handler runs, then tested one by one.
// Once the scratch is taken, the loop is left by break and not by return, so that it is given
// back.
bool CollisionComp::CollideObjectsByTree() {
  QTree* tree = QTree::Instance();
  if (!tree || !tree->IsBuilt()) return false;
  Positional& p = *mPositional;
  if (p.BoundingType == 1) return false;  // only spheres move against objects

  // A handler may create or destroy cogs before the later ones are reached: the candidates keep
  // their IDs, and their pointers are trusted only while no cog has been deleted since.
  CogManager& cogs = CogManager::Instance();
  const uint64_t deleted = cogs.GetCogsDeleted();
  Scratch& scratch = TakeScratch();
  tree->FindIntersecting(p, scratch.found);
  scratch.others.clear();
  for (Positional* found : scratch.found) {
    if (found == &p) continue;
    Cog* cog = found->GetOwner();
    // A trigger volume filed by another component of the cog is not its solid body.
    if (!cog || cog == mOwner || cog->GetComponent(COMP_POSITIONAL) != found) continue;
    if (auto* other = static_cast<CollisionComp*>(cog->GetComponent(COMP_COLLISIONCOMP)))
      scratch.others.push_back({cog->GetID(), cog, other});
  }

  bool any = false;
  // While the deletion count is unchanged, no lookup is needed; after a deletion the owner is
  // looked up by its ID.
  auto alive = [&] { return cogs.GetCogsDeleted() == deleted || StillAlive(); };
  for (const Candidate& k : scratch.others) {
    if (!alive()) break;
    const uint32_t id = k.id;
    Cog* cog = k.cog;
    CollisionComp* other = k.collider;
    // Some cog has been deleted since the search, so the stored pointers may dangle. Both the cog
    // and its collider are fetched again from the ID.
    if (cogs.GetCogsDeleted() != deleted) {
      cog = cogs.AccessCog(id);
      if (!cog) continue;
      other = static_cast<CollisionComp*>(cog->GetComponent(COMP_COLLISIONCOMP));
    }
    Positional* op = other ? other->GetPositional() : nullptr;
    // The overlap is tested again because an earlier response in this loop may have moved the body
    // clear.
    if (!op || !Usable(*op) || !Positional::Intersects(p, *op)) continue;

    CollisionData record;
    Vector3 c = p.GetWorldSphereCenter();
    float r = p.GetRadius();
    if (op->BoundingType == 1) {
      float box[6];
      op->GetWorldBox(box);
      const float cc[3] = {c.x, c.y, c.z};
      float k[3] = {0, 0, 0};
      // Builds the vector from the nearest point of the box to the centre; an axis on which the
      // centre lies within the box stays 0. For a box from 0 to 2 on x, centre x at 2.5 and radius
      // 1, this gives 0.5, a normal along +x and a depth of 0.5.
      for (int a = 0; a < 3; ++a) {
        if (cc[a] < box[a]) {
          k[a] = cc[a] - box[a];
        } else if (cc[a] > box[3 + a]) {
          k[a] = cc[a] - box[3 + a];
        }
      }
      Vector3 kv{k[0], k[1], k[2]};
      float depth;
      if (Dot(kv, kv) > 0) {
        record.normal = kv.Normalized();
        depth = r - kv.Length();
      } else {
        // The centre is inside the box: out through the nearest face.
        int axis = 0;
        // Starting at infinity lets the first finite distance win. With x at 1.8 in a box from 0
        // to 2 and the other faces further off, best is 0.2 and the depth is 1.2 for radius 1,
        // which puts the centre at 3, just touching the face.
        float sign = 1, best = INFINITY;
        for (int a = 0; a < 3; ++a) {
          float low = cc[a] - box[a], high = box[3 + a] - cc[a];
          if (low < best) best = low, axis = a, sign = -1;
          if (high < best) best = high, axis = a, sign = 1;
        }
        float n[3] = {0, 0, 0};
        n[axis] = sign;
        record.normal = {n[0], n[1], n[2]};
        depth = r + best;
      }
      record.position = p.Position + record.normal * depth;
      record.contact = record.position - record.normal * r;
    } else {
      float dist = (p.Position - op->Position).Length();
      record.normal = SeparationNormal(op->GetWorldSphereCenter(), c);
      float depth = r + op->GetRadius() - dist;
      // Each body takes its share of the overlap by the other's part of the combined mass.
      PhysicsComp* otherPhysics = other->GetPhysics();
      // With masses 1 and 3 and an overlap of 0.4, the lighter body moves 0.3 and the heavier one
      // 0.1. A zero or infinite total would give no usable ratio, so each then takes half. If
      // either has no physics, this body takes the full depth.
      if (mPhysics && otherPhysics) {
        float mine = std::fabs(mPhysics->GetMass()), theirs = std::fabs(otherPhysics->GetMass());
        float total = mine + theirs;
        depth *= total > 0 && std::isfinite(total) ? theirs / total : 0.5f;
      }
      record.position = p.Position + record.normal * depth;
      record.contact = record.position - record.normal * r;
    }

    SendCollideObj(mOwner, id, record);
    any = true;
    if (!alive()) break;
    if (UseObjectCollision && (cogs.GetCogsDeleted() == deleted || cogs.AccessCog(id) == cog))
      ObjectResponse(*other, record);
    RestCheck();
  }
  GiveBackScratch();
  return any;
}

// Terrain planes are merged into one contact, so a body on several triangles gets one response;
// world planes are handled one at a time. Normals (0.6,0.8,0) and (-0.6,0.8,0) add up to
// (0,1.6,0), which becomes (0,1,0).
bool CollisionComp::CollideMapAndPlanes() {
  PhysicsDrev* drev = GetPhysicsDrev();
  if (!drev) return false;
  Positional& p = *mPositional;
  float r = p.GetRadius();
  bool any = false;

  if (const TerrainPlanes* terrain = drev->GetTerrain()) {
    mPlanes.clear();
    terrain->GetCollisionPlanes(p.Position, mPlanes, r);
    Vector3 normals, contacts;
    int touched = 0;
    Vector3 c = p.GetWorldSphereCenter();
    for (const WorldPlane& plane : mPlanes) {
      CollisionData one;
      if (!SpherePlaneContact(p.Position, c, r, plane, one)) continue;
      normals += one.normal;
      contacts += one.contact;
      ++touched;
    }
    if (touched > 0) {
      any = true;
      Vector3 n = normals;
      if (Dot(n, n) > 0) n.Normalize();
      Vector3 q = contacts * (1.0f / float(touched));
      CollisionData record;
      // The merged plane passes through the mean contact point q, which gives d = -Dot(q, n). The
      // sphere is tested against it again because touching the single planes does not prove that
      // it touches this one.
      if (IsFinite(n) && IsFinite(q) && SpherePlaneContact(p.Position, c, r, {n.x, n.y, n.z, -Dot(q, n)}, record)) {
        SendCollideMap(mOwner, record);
        if (!StillAlive()) return true;
        if (UseHeightmapCollision) PlaneResponse(record);
        RestCheck();
      }
    }
  }

  for (const WorldPlane& plane : drev->GetWorldPlanes()) {
    CollisionData record;
    // The centre is read anew for each plane, since the response to the one before may have moved
    // the body. Here the response comes before the message, so the handler sees the corrected
    // state; for terrain the message goes first.
    if (!SpherePlaneContact(p.Position, p.GetWorldSphereCenter(), r, plane, record)) continue;
    any = true;
    if (UseHeightmapCollision) PlaneResponse(record);
    SendCollideMap(mOwner, record);
    if (!StillAlive()) return true;
    RestCheck();
  }
  return any;
}

// Splits the velocity into a part along the normal and a part along the plane. With velocity
// (3,-4,0), normal (0,1,0), KineticFriction 0.1 and Restitution 0.5, the result is (2.7,2,0). The
// spin change is worked out from the incoming velocity and the old position, so both are
// overwritten last.
void CollisionComp::PlaneResponse(const CollisionData& record) {
  Positional& p = *mPositional;
  const Vector3& n = record.normal;
  Vector3 v = p.Velocity;
  Vector3 vN = n * Dot(v, n);
  Vector3 vT = v - vN;
  if (mPhysics) {
    Vector3 r = record.contact - p.Position;
    Vector3 vp = v + Cross(r, mPhysics->GetAngularVelocity());
    Vector3 vpT = vp - n * Dot(vp, n);
    Vector3 f = vpT * -KineticFriction;
    Matrix4 w = mPhysics->GetWorldInverseInertia();
    mPhysics->SetAngularVelocity(mPhysics->GetAngularVelocity() + Apply(w, Cross(f, r)));
  }
  p.Velocity = vT * (1.0f - KineticFriction) - vN * Restitution;
  p.Position = record.position;
}

void CollisionComp::RestCheck() {
  PhysicsDrev* drev = GetPhysicsDrev();
  Positional& p = *mPositional;
  float limit = drev ? drev->GetSettings().MinSpeedSquared : PhysicsSettings{}.MinSpeedSquared;
  // The limit is a squared speed, which saves a square root. Spin is stopped as well but is not
  // part of the test.
  if (Dot(p.Velocity, p.Velocity) < limit) {
    p.Velocity = {};
    if (mPhysics) mPhysics->SetAngularVelocity({});
    p.Flags |= kRestFlag;
  }
}

void CollisionComp::ObjectResponse(CollisionComp& other, const CollisionData& record) {
  Positional& b = *mPositional;
  Positional& o = *other.GetPositional();
  PhysicsComp* ob = other.GetPhysics();
  // The body is moved first because the contact point belongs to the corrected position; the arms
  // used below are measured from there.
  b.Position = record.position;
  const Vector3& q = record.contact;
  const Vector3& n = record.normal;
  Vector3 vrel = PointVelocity(b, mPhysics, q) - PointVelocity(o, ob, q);
  float vn = Dot(vrel, n);
  // The bodies are already parting or sliding, so no impulse is due. The position has changed all
  // the same, which is why each way out updates the tree.
  if (vn >= 0 || !std::isfinite(vn)) {
    b.UpdateTree();
    return;
  }
  float e = std::min(Restitution, other.Restitution);
  auto effort = [&](const Vector3& u) { return Effort(b, mPhysics, q, u) + Effort(o, ob, q, u); };
  float kn = effort(n);
  // Two bodies that cannot be moved exchange nothing.
  if (!(kn > 0) || !std::isfinite(kn)) {
    b.UpdateTree();
    return;
  }
  // For a central hit with both inverse masses 1, kn is 2. With vn -4 and e 0.5, j is 3: each body
  // changes by 3 in opposite directions, and the relative speed goes from -4 to 2, half of it
  // returned.
  float j = -(1 + e) * vn / kn;
  Vector3 impulse = n * j;
  bool pushOther = ob && other.UseObjectCollision;
  ApplyImpulse(b, mPhysics, q, impulse);
  if (pushOther) {
    // A struck body must be tested in its next Collide instead of skipping it as resting.
    o.Flags &= ~kRestFlag;
    ApplyImpulse(o, ob, q, -impulse);
  }
  if (UseFriction) {
    Vector3 t = vrel - n * vn;
    if (!t.IsNearZero()) {
      Vector3 tn = t.Normalized();
      float kt = effort(tn);
      if (kt > 0 && std::isfinite(kt)) {
        // This impulse would stop the sliding entirely. It is kept up to j * StaticFriction,
        // beyond which the body slips with the kinetic amount: with j 3, static 0.5 and kinetic
        // 0.3, 1.2 stays as it is and 2 becomes 0.9.
        float jt = t.Length() / kt;
        if (jt > j * StaticFriction) jt = j * KineticFriction;
        ApplyImpulse(b, mPhysics, q, tn * -jt);
        if (pushOther) ApplyImpulse(o, ob, q, tn * jt);
      }
    }
  }
  b.UpdateTree();
}

}  // namespace DREV
