/*
 * Keeps a cog's place and motion, and tells the quad tree when its methods move the cog. Bounds
 * are stored relative to Position and turned into world boxes and spheres on request. The tree
 * files an object by GetTreeRadius, raises node heights by GetHeightReach and uses Intersects to
 * weed out the candidates it gathered, so neither reach may fall short of the real bounds.
 */
#include "DREV/cog/Positional.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/QTree.h"
#include "DREV/stream/Serialization.h"

namespace DREV {

namespace {

PositionalFactory gPositionalFactory;

}  // namespace

PositionalFactory& PositionalFactory::Instance() { return gPositionalFactory; }

void PositionalFactory::RegisterFunctions(Archetype& archetype) {
  archetype.AddFunction("ResetPosition", BindComponentMethod(COMP_POSITIONAL, &Positional::FnResetPosition));
  archetype.AddFunction("SetPosition", BindComponentMethod(COMP_POSITIONAL, &Positional::FnSetPosition));
  archetype.AddFunction("GetPosition", BindComponentMethod(COMP_POSITIONAL, &Positional::FnGetPosition));
  archetype.AddFunction("SetOrientation", BindComponentMethod(COMP_POSITIONAL, &Positional::FnSetOrientation));
  archetype.AddFunction("GetOrientation", BindComponentMethod(COMP_POSITIONAL, &Positional::FnGetOrientation));
  archetype.AddFunction("SetVelocity", BindComponentMethod(COMP_POSITIONAL, &Positional::FnSetVelocity));
  archetype.AddFunction("SetDirection", BindComponentMethod(COMP_POSITIONAL, &Positional::FnSetDirection));
  archetype.AddFunction("GetDirection", BindComponentMethod(COMP_POSITIONAL, &Positional::FnGetDirection));
}

// The in-class initialisers have already run, so the tree reads set bounds when ResetPosition
// files the new object.
Positional::Positional() { ResetPosition(); }

Positional::~Positional() {
  // The tree's nodes hold raw pointers to filed objects, so the object must leave before its
  // memory goes.
  if (QTree* tree = QTree::Instance()) tree->Remove(*this);
}

void Positional::Serialize(Stream& stream) {
  Component::Serialize(stream);
  // Fields are set directly on a load and nothing here re-files the object; UpdateTree has to
  // follow a changed Position.
  SerializeField(stream, "Position", Position);
  SerializeField(stream, "Velocity", Velocity);
  SerializeField(stream, "Orientation", Orientation);
  SerializeEnumUInt(stream, "BoundingType", "BoundingType", BoundingType);
  SerializeLeaf(stream, "Visible", Visible);
}

void Positional::SetPosition(float x, float y, float z) {
  Position = {x, y, z};
  UpdateTree();
}

void Positional::UpdateTree() {
  if (QTree* tree = QTree::Instance()) tree->UpdateObject(*this);
}

void Positional::ResetPosition() {
  Position = {0, 0, 0};
  Velocity = {0, 0, 0};
  Orientation = Quat{};
  UpdateTree();
}

void Positional::GetWorldBox(float out[6]) const {
  // Minimum corner in 0 to 2, maximum in 3 to 5, the layout Intersects indexes. Orientation is not
  // applied: the box stays aligned to the axes.
  out[0] = Position.x + mLocalBox.min.x;
  out[1] = Position.y + mLocalBox.min.y;
  out[2] = Position.z + mLocalBox.min.z;
  out[3] = Position.x + mLocalBox.max.x;
  out[4] = Position.y + mLocalBox.max.y;
  out[5] = Position.z + mLocalBox.max.z;
}

Vector3 Positional::GetWorldCenter() const { return Position + (mLocalBox.min + mLocalBox.max) * 0.5f; }

void Positional::GetWorldSphere(float out[4]) const {
  Vector3 c = GetWorldSphereCenter();
  out[0] = c.x, out[1] = c.y, out[2] = c.z, out[3] = mRadius;
}

Vector3 Positional::GetWorldSphereCenter() const { return Position + mSphereCenter; }

Vector3 Positional::GetBoxSize() const { return mLocalBox.GetSize(); }

namespace {
// The largest magnitude of the values; infinity when one is not a number.
float Reach(std::initializer_list<float> values) {
  float r = 0;
  for (float v : values) {
    // std::max would keep r when compared with a NaN and so hide the bad bound.
    if (std::isnan(v)) return std::numeric_limits<float>::infinity();
    r = std::max(r, std::fabs(v));
  }
  return r;
}
}  // namespace

float Positional::GetTreeRadius() const {
  // Both volumes count whatever the bounding type: the overlap test of a box uses its box,
  // sphere tests (culling, physics) use the sphere.
  float sphere = Reach({mSphereCenter.x, mSphereCenter.z}) + Reach({mRadius});
  // Example: a box from -4 to 6 in x, with a sphere centred at x 1, z -3 and radius 2, gives max(3
  // + 2, 6) = 6.
  float box = Reach({mLocalBox.min.x, mLocalBox.max.x, mLocalBox.min.z, mLocalBox.max.z});
  return std::max(sphere, box);
}

float Positional::GetHeightReach() const {
  float local = std::max(Reach({mSphereCenter.y}) + Reach({mRadius}), Reach({mLocalBox.min.y, mLocalBox.max.y}));
  // Adding magnitudes may overshoot but never falls short: height -10 with local bounds from -1 to
  // 4 gives 14, though the true reach is 11.
  return Reach({Position.y}) + local;
}

bool Positional::Intersects(const Positional& a, const Positional& b) {
  bool aBox = a.BoundingType == 1;
  bool bBox = b.BoundingType == 1;
  if (aBox && bBox) {
    float p[6], q[6];
    a.GetWorldBox(p);
    b.GetWorldBox(q);
    for (int k = 0; k < 3; ++k) {
      // One axis with a gap is enough to separate the boxes. Equal edges are no gap, so touching
      // boxes intersect.
      if (p[3 + k] < q[k] || q[3 + k] < p[k]) return false;
    }
    return true;
  }
  if (aBox || bBox) {
    const Positional& box = aBox ? a : b;
    const Positional& sphere = aBox ? b : a;
    float w[6];
    box.GetWorldBox(w);
    Vector3 c = sphere.GetWorldSphereCenter();
    float cc[3] = {c.x, c.y, c.z};
    // Squared distance from the sphere's centre to the nearest point of the box; an axis where the
    // centre lies within the box adds nothing. Example: box 0 to 2 on each axis, centre (5, 1, 6):
    // 9 + 0 + 16 = 25, so a radius of 5 just touches and counts.
    float d2 = 0;
    for (int k = 0; k < 3; ++k) {
      if (cc[k] < w[k])
        d2 += (w[k] - cc[k]) * (w[k] - cc[k]);
      else if (cc[k] > w[3 + k])
        d2 += (cc[k] - w[3 + k]) * (cc[k] - w[3 + k]);
    }
    return d2 <= sphere.mRadius * sphere.mRadius;
  }
  Vector3 ca = a.GetWorldSphereCenter();
  Vector3 cb = b.GetWorldSphereCenter();
  float dx = ca.x - cb.x, dy = ca.y - cb.y, dz = ca.z - cb.z;
  float sum = a.mRadius + b.mRadius;
  // Strict, unlike the box tests: radii 2 and 3 at distance 5 do not intersect, nor do two spheres
  // of radius 0 at the same point.
  return dx * dx + dy * dy + dz * dz < sum * sum;
}

// No UpdateTree needed: filing depends on position and bounds, not on orientation.
void Positional::FnSetDirection(Vector3 d) { Orientation = Quat::FromDirection(d); }

Vector3 Positional::FnGetDirection() { return Quat::GetDirection(Orientation); }

}  // namespace DREV
