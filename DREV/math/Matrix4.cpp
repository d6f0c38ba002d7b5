/*
 * Builds, combines, inverts and applies transforms for row vectors, so in a product the left
 * matrix acts first. The builders start from the identity that a new Matrix4 holds and write just
 * the entries that differ, which is why many cells are never mentioned. The rotation builders
 * share one sign convention, so their results can be mixed freely. Affine results keep 0 0 0 1 in
 * the last column; the perspective builders put z there instead, and their output needs the divide
 * in TransformCoord.
 */
#include "DREV/math/Matrix4.h"

#include <cmath>

#include "DREV/math/Plane.h"

namespace DREV {

// Uploaded to shaders as sixteen floats, row by row.
static_assert(sizeof(Matrix4) == 64);

Matrix4 Matrix4::operator*(const Matrix4& b) const {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + m[i][3] * b.m[3][j];
    }
  }
  return r;
}

Matrix4 Matrix4::Transpose() const {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
  }
  return r;
}

// Row 3 of a first goes through b's 3x3 part like the other rows, then b's translation is added.
// Whatever the operands hold in their last columns is ignored, so a projection must go through
// operator* instead.
Matrix4 Matrix4::MultiplyAffine(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) { r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j]; }
  }
  for (int j = 0; j < 3; ++j) r.m[3][j] += b.m[3][j];
  r.m[0][3] = r.m[1][3] = r.m[2][3] = 0;
  r.m[3][3] = 1;
  return r;
}

// The s terms are minors of rows 0 and 1, the c terms of rows 2 and 3, and each is reused across
// the determinant and the cofactors. For scale 2 with translation x = 6, s0 = 4 and c5 = 2 give
// det 8; the result has scale 0.5 and translation x = -3.
bool Matrix4::Inverse(Matrix4& out) const {
  // Cofactors from the 2x2 minors of the top two and bottom two rows.
  const float(&a)[4][4] = m;
  float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Just an exact zero, infinity or NaN is refused; a nearly singular matrix still passes and
  // yields very large entries.
  if (det == 0 || !std::isfinite(det)) return false;
  float inv = 1 / det;
  Matrix4 r;
  r.m[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv;
  r.m[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv;
  r.m[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv;
  r.m[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv;
  r.m[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv;
  r.m[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv;
  r.m[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv;
  r.m[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv;
  r.m[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv;
  r.m[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv;
  r.m[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv;
  r.m[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv;
  r.m[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv;
  r.m[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv;
  r.m[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv;
  r.m[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv;
  // Written last, so out may be this matrix itself.
  out = r;
  return true;
}

// Every entry is quadratic in q, so the 3x3 part carries the squared length of q as a scale: w = 2
// with x, y, z zero gives 4 on the diagonal. A unit q gives a pure rotation.
Matrix4 Matrix4::FromRotation(const Quat& q) {
  float w = q.w, x = q.x, y = q.y, z = q.z;
  Matrix4 r;
  r.m[0][0] = w * w + x * x - y * y - z * z;
  r.m[0][1] = 2 * (x * y - w * z);
  r.m[0][2] = 2 * (x * z + w * y);
  r.m[1][0] = 2 * (x * y + w * z);
  r.m[1][1] = w * w - x * x + y * y - z * z;
  r.m[1][2] = 2 * (y * z - w * x);
  r.m[2][0] = 2 * (x * z - w * y);
  r.m[2][1] = 2 * (y * z + w * x);
  r.m[2][2] = w * w - x * x - y * y + z * z;
  return r;
}

Matrix4 Matrix4::FromRotationTranslation(const Vector3& t, const Quat& q) {
  return FromRotationScale3Translation(q, {1, 1, 1}, t);
}

Matrix4 Matrix4::FromRotationScaleTranslation(const Vector3& t, const Quat& q, float s) {
  return FromRotationScale3Translation(q, {s, s, s}, t);
}

Matrix4 Matrix4::FromRotationScale3Translation(const Quat& q, const Vector3& s, const Vector3& t) {
  Matrix4 r = FromRotation(q);
  // These diagonals equal those of FromRotation only when q has length 1, hence the unit
  // precondition shared by the two wrappers above.
  r.m[0][0] = 1 - 2 * (q.y * q.y + q.z * q.z);
  r.m[1][1] = 1 - 2 * (q.x * q.x + q.z * q.z);
  r.m[2][2] = 1 - 2 * (q.x * q.x + q.y * q.y);
  const float scale[3] = {s.x, s.y, s.z};
  // Scaling rows stretches the vector along its own axes before the rotation. The translation is
  // written afterwards and so stays unscaled.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] *= scale[i];
  }
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

// A positive angle about y carries +x towards +z, as in FromRotationY. An axis that is not of unit
// length distorts the result, because k multiplies its squared components.
Matrix4 Matrix4::FromAxisAngle(const Vector3& axis, float angle) {
  float c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  float x = axis.x, y = axis.y, z = axis.z;
  Matrix4 r;
  r.m[0][0] = c + k * x * x;
  r.m[0][1] = k * x * y - s * z;
  r.m[0][2] = k * x * z + s * y;
  r.m[1][0] = k * x * y + s * z;
  r.m[1][1] = c + k * y * y;
  r.m[1][2] = k * y * z - s * x;
  r.m[2][0] = k * x * z - s * y;
  r.m[2][1] = k * y * z + s * x;
  r.m[2][2] = c + k * z * z;
  return r;
}

Matrix4 Matrix4::FromRotationY(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  Matrix4 r;
  r.m[0][0] = c;
  r.m[0][2] = s;
  r.m[2][0] = -s;
  r.m[2][2] = c;
  return r;
}

Matrix4 Matrix4::FromYawPitchRoll(float yaw, float pitch, float roll) {
  float cp = std::cos(pitch), sp = std::sin(pitch);
  float cr = std::cos(roll), sr = std::sin(roll);
  Matrix4 rx, rz;
  rx.m[1][1] = cp;
  rx.m[1][2] = -sp;
  rx.m[2][1] = sp;
  rx.m[2][2] = cp;
  rz.m[0][0] = cr;
  rz.m[0][1] = -sr;
  rz.m[1][0] = sr;
  rz.m[1][1] = cr;
  return rz * rx * FromRotationY(yaw);
}

Matrix4 Matrix4::FromScaleTranslation(const Vector3& s, const Vector3& t) {
  Matrix4 r;
  r.m[0][0] = s.x;
  r.m[1][1] = s.y;
  r.m[2][2] = s.z;
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

// Same as multiplying a scale matrix on the left: the scale acts before m. The fourth column is
// scaled too, which matters when m is a projection.
Matrix4 Matrix4::ScaleRows(const Vector3& s, const Matrix4& m) {
  Matrix4 r = m;
  const float scale[3] = {s.x, s.y, s.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] *= scale[i];
  }
  return r;
}

// zNear and zFar must differ. With near 1 and far 101, q is 1.01: a point at z = 101 gets 102.01 -
// 1.01 = 101, and dividing by w = 101 gives depth 1.
Matrix4 Matrix4::PerspectiveFovLH(float fov, float aspect, float zNear, float zFar) {
  float ys = 1 / std::tan(fov / 2);
  float q = zFar / (zFar - zNear);
  Matrix4 r;
  r.m[0][0] = ys / aspect;
  r.m[1][1] = ys;
  r.m[2][2] = q;
  r.m[2][3] = 1;
  r.m[3][2] = -q * zNear;
  r.m[3][3] = 0;
  return r;
}

Matrix4 Matrix4::Perspective(float fov, float aspect, float zNear, float zFar) {
  float cot = 1 / std::tan(fov / 2);
  Matrix4 r;
  // With fov 90 degrees cot is 1: aspect 2 gives scales 0.5 and 1, aspect 0.5 gives 1 and 0.5.
  if (aspect > 1) {
    r.m[0][0] = cot / aspect;
    r.m[1][1] = cot;
  } else {
    r.m[0][0] = cot;
    r.m[1][1] = aspect * cot;
  }
  r.m[2][2] = zFar / (zFar - zNear);
  r.m[2][3] = 1;
  r.m[3][2] = -zNear * zFar / (zFar - zNear);
  r.m[3][3] = 0;
  return r;
}

// This undoes the camera's placement only if the three axes are unit length and mutually
// perpendicular; eye then lands on the origin.
Matrix4 Matrix4::ViewFromBasis(const Vector3& right, const Vector3& up, const Vector3& look, const Vector3& eye) {
  Matrix4 r;
  const Vector3 basis[3] = {right, up, look};
  for (int j = 0; j < 3; ++j) {
    r.m[0][j] = basis[j].x;
    r.m[1][j] = basis[j].y;
    r.m[2][j] = basis[j].z;
    r.m[3][j] = -Dot(basis[j], eye);
  }
  return r;
}

// Computes v - 2 (n . v + d) n. For the plane y = 2 (b = 1, d = -2), y = 5 becomes -5 + 4 = -1.
// The formula needs a unit normal, hence the normalizing.
Matrix4 Matrix4::Reflect(const Plane& plane) {
  Plane p = plane.Normalized();
  const float n[3] = {p.a, p.b, p.c};
  Matrix4 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = (i == j ? 1.0f : 0.0f) - 2 * n[i] * n[j];
    r.m[3][i] = -2 * p.d * n[i];
  }
  return r;
}

void Matrix4::Translate(const Vector3& v) {
  // v passes through the 3x3 part first, so the matrix's scale applies to the move: under scale 2,
  // a v of 1 shifts the origin by 2.
  Vector3 t = TransformNormal(v, *this) + GetTranslation();
  m[3][0] = t.x;
  m[3][1] = t.y;
  m[3][2] = t.z;
}

Matrix4 Matrix4::Translated(const Vector3& v) const {
  Matrix4 r = *this;
  r.Translate(v);
  return r;
}

Vector3 TransformPoint(const Vector3& v, const Matrix4& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

// Leaving out row 3 makes this fit directions and offsets, which a translation must not change.
// Lengths are not restored after a scale.
Vector3 TransformNormal(const Vector3& v, const Matrix4& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

Vector3 TransformCoord(const Vector3& v, const Matrix4& m) {
  Vector4 r = TransformVector4({v.x, v.y, v.z, 1}, m);
  // No finite point exists for w = 0, so the raw x, y, z come back. A negative w still divides and
  // flips the signs, so callers must test for points behind the eye themselves.
  if (r.w == 0) return {r.x, r.y, r.z};
  float inv = 1 / r.w;
  return {r.x * inv, r.y * inv, r.z * inv};
}

Vector4 TransformVector4(const Vector4& v, const Matrix4& m) {
  float in[4] = {v.x, v.y, v.z, v.w};
  float out[4];
  for (int j = 0; j < 4; ++j) {
    out[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
  }
  return {out[0], out[1], out[2], out[3]};
}

}  // namespace DREV
