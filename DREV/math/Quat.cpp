/*
 * Composes, inverts, applies and interpolates rotations, and converts directions and matrices into
 * quaternions. Vectors are turned through the matrix of the quaternion, so the signs in
 * FromDirection and FromMatrix have to agree with Matrix4::FromRotation. Products apply the right
 * operand first, which FromDirection relies on to put pitch before heading.
 */
#include "DREV/math/Quat.h"

#include <algorithm>
#include <cmath>

#include "DREV/math/Matrix4.h"

namespace DREV {

// Packed into argument buffers and streams as four floats, w first.
static_assert(sizeof(Quat) == 16);

namespace {

// acos that never sees a rounding error past +-1.
float SafeAcos(float c) { return std::acos(std::clamp(c, -1.0f, 1.0f)); }

}  // namespace

Quat Quat::operator*(const Quat& b) const {
  const Quat& a = *this;
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
          b.w * a.y + b.y * a.w + b.z * a.x - b.x * a.z, b.w * a.z + b.z * a.w + b.x * a.y - b.y * a.x};
}

void Quat::Normalize() {
  float s = w * w + x * x + y * y + z * z;
  // The test is on the squared length, so lengths below about 0.0032 become the identity.
  if (std::fabs(s) < 0.00001f) {
    *this = IdentityQuat;
    return;
  }
  float inv = 1.0f / std::sqrt(s);
  w *= inv;
  x *= inv;
  y *= inv;
  z *= inv;
}

Quat Quat::Inverse() const {
  float s = w * w + x * x + y * y + z * z;
  if (s <= 0) return {0, 0, 0, 0};
  float inv = 1.0f / s;
  return {w * inv, -x * inv, -y * inv, -z * inv};
}

float Quat::Dot(const Quat& a, const Quat& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Quat::RotateVector(const Quat& q, const Vector3& v) { return TransformNormal(v, Matrix4::FromRotation(q)); }

Vector3 Quat::InverseRotateVector(const Quat& q, const Vector3& v) {
  Matrix4 r = Matrix4::FromRotation(q);
  // Dotting v with the rows multiplies by the transpose, which undoes a rotation matrix.
  return {r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z, r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z,
          r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z};
}

Vector3 Quat::GetDirection(const Quat& q) { return RotateVector(q, ForwardAxis); }

Quat Quat::FromDirection(const Vector3& d) {
  const Vector3 f = ForwardAxis;
  // A vertical d has no heading: h stays zero, the dot product is 0 and a becomes 45 degrees, a
  // heading of 90; the pitch below still reaches d.
  Vector3 h{d.x, 0, d.z};
  h.Normalize();
  float a = SafeAcos(DREV::Dot(h, f)) / 2;
  if (h.x < 0) a = -a;
  Quat q1{std::cos(a), 0, std::sin(a), 0};

  // Undoing the heading leaves d in the y-z plane, so x can hold only rounding error and is
  // cleared.
  Vector3 v = InverseRotateVector(q1, d);
  v.x = 0;
  v.Normalize();
  float b = SafeAcos(DREV::Dot(v, f)) / 2;
  if (v.y < 0) b = -b;
  Quat q2{std::cos(b), std::sin(b) * f.z, 0, -std::sin(b) * f.x};
  return q1 * q2;
}

Quat Quat::FromMatrix(const Matrix4& m) {
  float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  if (trace > 0) {
    float r = std::sqrt(trace + 1);
    float s = 1 / (2 * r);
    return {r / 2, (m.m[2][1] - m.m[1][2]) * s, (m.m[0][2] - m.m[2][0]) * s, (m.m[1][0] - m.m[0][1]) * s};
  }
  // Starting from the largest diagonal element keeps r away from zero. A half turn about x has the
  // diagonal (1, -1, -1): r2 is 4, c[0] is 1 and w is 0.
  int i = 0;
  if (m.m[1][1] > m.m[i][i]) i = 1;
  if (m.m[2][2] > m.m[i][i]) i = 2;
  int j = (i + 1) % 3;
  int k = (j + 1) % 3;
  // Only a matrix that is no rotation can drive this below zero; it gets the identity.
  float r2 = m.m[i][i] - m.m[j][j] - m.m[k][k] + 1;
  if (!(r2 > 0)) return IdentityQuat;
  float r = std::sqrt(r2);
  float s = 1 / (2 * r);
  float c[3];
  c[i] = r / 2;
  c[j] = (m.m[j][i] + m.m[i][j]) * s;
  c[k] = (m.m[k][i] + m.m[i][k]) * s;
  return {(m.m[k][j] - m.m[j][k]) * s, c[0], c[1], c[2]};
}

Quat Quat::Slerp(const Quat& from, const Quat& to, float t) {
  float c = Dot(from, to);
  float sign = 1;
  // q and -q are the same rotation, so negating the weight of to takes the shorter arc; at t = 1
  // the result is then -to.
  if (c < 0) {
    c = -c;
    sign = -1;
  }
  // Clamped after the flip so that a dot product just past -1 cannot reach acos as > 1.
  c = std::min(c, 1.0f);
  float angle = std::acos(c);
  if (std::fabs(angle) < 0.0001f) return from;
  float inv = 1 / std::sin(angle);
  float wf = std::sin((1 - t) * angle) * inv;
  float wt = sign * std::sin(t * angle) * inv;
  return {from.w * wf + to.w * wt, from.x * wf + to.x * wt, from.y * wf + to.y * wt, from.z * wf + to.z * wt};
}

}  // namespace DREV
