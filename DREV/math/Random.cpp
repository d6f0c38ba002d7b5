/*
 * Turns draws of the platform generator into integers, floats and directions. That generator is
 * shared state, so the order and number of draws here decide which values later callers get. Equal
 * bounds in RandInt and RandFloat, and a zero spread in RandDirectionInCone, use up no draw for
 * that value.
 */
#include "DREV/math/Random.h"

#include <algorithm>
#include <cmath>

#include "platform/sys/Random.h"

namespace DREV {

namespace {

constexpr float kPi = 3.1415927f;
// The float nearest 1/32767, so a draw of 32767 reaches 1.
constexpr float kUnitScale = 0.000030518509f;

float Unit() { return static_cast<float>(plat::Random15()) * kUnitScale; }

// A direction on the unit sphere from its height z and azimuth phi.
Vector3 FromHeightAzimuth(float z, float phi) {
  z = std::clamp(z, -1.0f, 1.0f);
  float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {std::cos(phi) * r, std::sin(phi) * r, z};
}

// Turns direction by an offset f along a random heading psi drawn first.
Vector3 OffsetDirection(const Vector3& direction, float f, float psi) {
  Vector3 d = direction.Normalized();
  // Splits d into the angle theta from the z axis and the azimuth phi. asin covers only the half
  // with x >= 0, so the other half is mirrored: (-1, 0, 0) gives s = 0 and phi = pi.
  float rho = std::sqrt(d.x * d.x + d.y * d.y);
  float theta = std::acos(std::clamp(d.z, -1.0f, 1.0f));
  float phi = 0;
  if (rho > 0) {
    float s = std::asin(std::clamp(d.y / rho, -1.0f, 1.0f));
    phi = d.x >= 0 ? s : kPi - s;
  }
  float theta2 = theta + f * std::sin(psi);
  float phi2 = phi + f * std::cos(psi);
  Vector3 r{std::cos(phi2) * std::sin(theta2), std::sin(phi2) * std::sin(theta2), std::cos(theta2)};
  r.Normalize();
  return r;
}

}  // namespace

void SeedRandom(uint32_t seed) { plat::SeedRandom(seed); }

int RandInt(int lo, int hi) {
  if (lo == hi) return lo;
  // The full int range spans 2^32 values, hence long long. RandInt(5, 3) has low 3 and span 3, so
  // a draw of 7 gives 4.
  long long low = std::min(lo, hi);
  long long span = static_cast<long long>(std::max(lo, hi)) - low + 1;
  return static_cast<int>(low + plat::Random15() % span);
}

float RandFloat(float a, float b) {
  if (a == b) return a;
  float low = std::min(a, b);
  return low + Unit() * (std::max(a, b) - low);
}

Vector3 RandUnitVector() {
  // Equal steps of height cut equal areas from a sphere, so a uniform z gives uniform directions.
  float z = 2 * Unit() - 1;
  float phi = 6.2831855f * Unit() - 3.1415927f;
  return FromHeightAzimuth(z, phi);
}

Vector3 RandDirection() {
  float z = 2 * Unit() - 1;
  float phi = RandFloat(-kPi, kPi);
  return FromHeightAzimuth(z, phi);
}

Vector3 RandDirectionInCone(const Vector3& direction, float spread) {
  float psi = RandFloat(-kPi, kPi);
  float f = spread != 0 ? Unit() * std::fabs(spread) : 0;
  return OffsetDirection(direction, f, psi);
}

Vector3 RandDirectionInConeRange(const Vector3& direction, float min, float max) {
  float psi = RandFloat(-kPi, kPi);
  float f = RandFloat(min, max);
  return OffsetDirection(direction, f, psi);
}

}  // namespace DREV
