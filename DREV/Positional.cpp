#include "DREV/Positional.h"

#include <cmath>

#include "DREV/Archetype.h"
#include "DREV/BoundComponentMethod.h"
#include "DREV/QTree.h"
#include "DREV/Serialization.h"

namespace DREV {

namespace {

// The rotation matrix of a quaternion of any length (upper 3 x 3 part), rows first.
void RotationOf(const Quat& q, float m[3][3]) {
  float w = q.w, x = q.x, y = q.y, z = q.z;
  m[0][0] = w * w + x * x - y * y - z * z;
  m[0][1] = 2 * (x * y - w * z);
  m[0][2] = 2 * (x * z + w * y);
  m[1][0] = 2 * (x * y + w * z);
  m[1][1] = w * w - x * x + y * y - z * z;
  m[1][2] = 2 * (y * z - w * x);
  m[2][0] = 2 * (x * z - w * y);
  m[2][1] = 2 * (y * z + w * x);
  m[2][2] = w * w - x * x - y * y + z * z;
}

// v as a row vector times the rotation.
Vector3 Rotate(const Quat& q, const Vector3& v) {
  float m[3][3];
  RotationOf(q, m);
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

// The rotation times v as a column vector: the opposite turn.
Vector3 InverseRotate(const Quat& q, const Vector3& v) {
  float m[3][3];
  RotationOf(q, m);
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// a * b: turning by it equals turning by b, then by a.
Quat Multiply(const Quat& a, const Quat& b) {
  Quat r;
  r.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
  r.x = b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y;
  r.y = b.w * a.y + b.y * a.w + b.z * a.x - b.x * a.z;
  r.z = b.w * a.z + b.z * a.w + b.x * a.y - b.y * a.x;
  return r;
}

Vector3 Normalized(Vector3 v) {
  float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len > 0) v.x /= len, v.y /= len, v.z /= len;
  return v;
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float SafeAcos(float c) { return std::acos(c > 1 ? 1 : (c < -1 ? -1 : c)); }

constexpr Vector3 kForward{0, 0, -1};

// An orientation whose forward axis points along d: a turn about y, then one about x.
Quat FromDirection(const Vector3& d) {
  Vector3 h = Normalized({d.x, 0, d.z});
  float a = SafeAcos(Dot(h, kForward)) / 2;
  if (h.x < 0) a = -a;
  Quat q1{std::cos(a), 0, std::sin(a), 0};
  Vector3 v = InverseRotate(q1, d);
  v.x = 0;
  v = Normalized(v);
  float b = SafeAcos(Dot(v, kForward)) / 2;
  if (v.y < 0) b = -b;
  Quat q2{std::cos(b), std::sin(b) * kForward.z, 0, -std::sin(b) * kForward.x};
  return Multiply(q1, q2);
}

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

Positional::Positional() { ResetPosition(); }

Positional::~Positional() {
  if (QTree* tree = QTree::Instance()) tree->Remove(*this);
}

void Positional::Serialize(Stream& stream) {
  Component::Serialize(stream);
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
  QTree* tree = QTree::Instance();
  if (!tree) return;
  if (Filed && tree->IsInSameNode(*this)) {
    // Same cell, but it may have risen or grown: the node's height must still cover it.
    tree->GrowExtent(*this);
    return;
  }
  if (Filed) tree->Remove(*this);
  if (tree->IsBuilt()) tree->Insert(*this);
}

void Positional::ResetPosition() {
  Position = {0, 0, 0};
  Velocity = {0, 0, 0};
  Orientation = Quat{};
  UpdateTree();
}

void Positional::GetWorldBox(float out[6]) const {
  out[0] = Position.x + mLocalBox.min.x;
  out[1] = Position.y + mLocalBox.min.y;
  out[2] = Position.z + mLocalBox.min.z;
  out[3] = Position.x + mLocalBox.max.x;
  out[4] = Position.y + mLocalBox.max.y;
  out[5] = Position.z + mLocalBox.max.z;
}

Vector3 Positional::GetWorldCenter() const {
  return {Position.x + (mLocalBox.min.x + mLocalBox.max.x) / 2,
          Position.y + (mLocalBox.min.y + mLocalBox.max.y) / 2,
          Position.z + (mLocalBox.min.z + mLocalBox.max.z) / 2};
}

void Positional::GetWorldSphere(float out[4]) const {
  Vector3 c = GetWorldSphereCenter();
  out[0] = c.x, out[1] = c.y, out[2] = c.z, out[3] = mRadius;
}

Vector3 Positional::GetWorldSphereCenter() const {
  return {Position.x + mSphereCenter.x, Position.y + mSphereCenter.y, Position.z + mSphereCenter.z};
}

Vector3 Positional::GetBoxSize() const {
  const Vector3& mn = mLocalBox.min;
  const Vector3& mx = mLocalBox.max;
  return {((mx.x + mn.x) * 0.5f - mn.x) * 2, ((mx.y + mn.y) * 0.5f - mn.y) * 2,
          ((mx.z + mn.z) * 0.5f - mn.z) * 2};
}

bool Positional::Intersects(const Positional& a, const Positional& b) {
  bool aBox = a.BoundingType == 1;
  bool bBox = b.BoundingType == 1;
  if (aBox && bBox) {
    float p[6], q[6];
    a.GetWorldBox(p);
    b.GetWorldBox(q);
    for (int k = 0; k < 3; ++k) {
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
    float d2 = 0;
    for (int k = 0; k < 3; ++k) {
      if (cc[k] < w[k]) d2 += (w[k] - cc[k]) * (w[k] - cc[k]);
      else if (cc[k] > w[3 + k]) d2 += (cc[k] - w[3 + k]) * (cc[k] - w[3 + k]);
    }
    return d2 <= sphere.mRadius * sphere.mRadius;
  }
  Vector3 ca = a.GetWorldSphereCenter();
  Vector3 cb = b.GetWorldSphereCenter();
  float dx = ca.x - cb.x, dy = ca.y - cb.y, dz = ca.z - cb.z;
  float sum = a.mRadius + b.mRadius;
  return dx * dx + dy * dy + dz * dz < sum * sum;
}

void Positional::FnSetDirection(Vector3 d) { Orientation = FromDirection(d); }

Vector3 Positional::FnGetDirection() { return Rotate(Orientation, kForward); }

}  // namespace DREV
