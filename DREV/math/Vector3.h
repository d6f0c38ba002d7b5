#pragma once
// A point or direction; a row vector multiplied on the left of a matrix.
#include <string>

namespace DREV {

struct Vector3 {
  float x = 0, y = 0, z = 0;

  Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
  Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3& operator+=(const Vector3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  Vector3& operator-=(const Vector3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  bool operator==(const Vector3&) const = default;

  // Euclidean length.
  float Length() const;
  // Divides by the length in place; a zero vector stays as it is.
  void Normalize();
  // Unit copy; a zero vector is copied as it is.
  [[nodiscard]] Vector3 Normalized() const;
  // Unit copy; (0, 0, 0) when the length is 0.
  [[nodiscard]] Vector3 NormalizedOrZero() const;
  // Every component below 0.00001 in magnitude.
  bool IsNearZero() const;
  // from * (1 - t) + to * t.
  static Vector3 Lerp(const Vector3& from, const Vector3& to, float t);
};

inline Vector3 operator*(const float& s, const Vector3& v) { return v * s; }

// The engine's forward axis.
inline constexpr Vector3 ForwardAxis{0, 0, -1};

inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// True when |u x v|^2 > 0.001.
bool IsNotParallel(const Vector3& u, const Vector3& v);

// Normalizes n in place and gives two unit vectors u, v completing an orthonormal basis
// (v = n x u). A zero n gives zero u and v.
void MakeOrthonormalBasis(Vector3& n, Vector3& u, Vector3& v);

// The three components as default-formatted float texts joined by single blanks.
std::string ToString(const Vector3& v);

}  // namespace DREV
