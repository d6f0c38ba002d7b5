/*
 * Turns a list of points into a smooth curve that can be sampled by distance. Load empties the
 * path, adds points from a built-in circle or a parsed file, then computes tangents; a caller that
 * uses AddPoint itself has to run ComputeTangents after the last point. The evaluators differ in
 * how they find a segment from the running lengths, and they share EvaluateSegment for the cubic
 * itself. BuildArcLengthTable samples the finished curve, so it comes after the tangents and goes
 * stale when points or tangents change.
 */
#include "graphics/scene/PathSpline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DREV/console/Console.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

constexpr float kPi = 3.14159265358979f;
// Subdivision of the arc-length table never splits an interval of u narrower than this, so
// float rounding on a large path cannot keep it splitting without end.
constexpr float kMinArcStep = 1.0f / 65536.0f;

float Clamp01(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // also NaN
  return v > 1.0f ? 1.0f : v;
}

// The value is assembled byte by byte, so neither the host's byte order nor the alignment of p
// matters; memcpy then reinterprets the bits without an aliasing violation.
int32_t ReadInt32LE(const uint8_t* p) {
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  int32_t s;
  std::memcpy(&s, &v, 4);
  return s;
}

float ReadFloatLE(const uint8_t* p) {
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

}  // namespace

PathSpline::PathSpline() { mPoints.reserve(kReservedPoints); }

void PathSpline::Clear() {
  mClosed = false;
  mCount = 0;
  mLength = 0.0f;
  mPoints.clear();
  mArcTable.clear();
}

// Steps of 0.05 pi are 9 degrees, so the 40 steps between 41 points make a full turn and the last
// point repeats the first. The ring is closed by that repeated point, not by an index that wraps.
// Each chord is 20 * sin(4.5 degrees) = 1.569 long, 62.77 in total against a circumference of
// 62.83.
void PathSpline::MakeCircle(float startAngle) {
  mClosed = true;
  for (int i = 0; i < kCirclePoints; ++i) {
    const float theta = startAngle + 0.05f * kPi * float(i);
    AddPoint(Vector3{0.0f, kCircleRadius * std::cos(theta), kCircleRadius * std::sin(theta)});
  }
}

bool PathSpline::ParsePointFile(const uint8_t* data, size_t size, std::vector<Vector3>& points, std::string* error) {
  points.clear();
  if (!data || size < size_t(kPointFileHeaderBytes)) {
    if (error) *error = "holds " + std::to_string(size) + " bytes, too few for its point count";
    return false;
  }
  const int32_t count = ReadInt32LE(data);
  // The size test above keeps this subtraction from wrapping. Division rounds down: 30 bytes leave
  // 26, room for 2 points, and the 2 spare bytes are ignored. Checking the count against this
  // before reserve stops a corrupt count from asking for a huge allocation.
  const uint64_t room = (uint64_t(size) - kPointFileHeaderBytes) / kPointFileEntryBytes;
  if (count < 0 || uint64_t(count) > room) {
    if (error) *error = "names " + std::to_string(count) + " points but holds room for " + std::to_string(room);
    return false;
  }
  points.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = data + kPointFileHeaderBytes + size_t(i) * kPointFileEntryBytes;
    points.push_back(Vector3{ReadFloatLE(p), ReadFloatLE(p + 4), ReadFloatLE(p + 8)});
  }
  return true;
}

bool PathSpline::Load(std::string name) {
  Clear();
  bool ok = true;
  if (name == "circle") {
    MakeCircle(0.0f);
  } else if (name == "circleback") {
    MakeCircle(kPi);
  } else {
    std::string text;
    if (!plat::ReadDataFile(name, &text)) {
      Console::Instance().Log("Failed to open path file: " + name, LOG_ERROR);
      ok = false;
    } else {
      std::vector<uint8_t> bytes(text.begin(), text.end());
      std::vector<Vector3> points;
      std::string error;
      if (ParsePointFile(bytes.data(), bytes.size(), points, &error)) {
        for (const Vector3& p : points) AddPoint(p);
      } else {
        Console::Instance().Log("Bad path file " + name + ": " + error, LOG_ERROR);
        ok = false;
      }
    }
  }
  ComputeTangents();
  return ok;
}

// The old last point gets its chord length before the new record takes the total as its D, so D of
// a point is exactly D plus L of the one before, with the same rounding. Points at x = 0, 3, 7
// give L = 3, 4, 0 and D = 0, 3, 7.
void PathSpline::AddPoint(const Vector3& p) {
  if (!mPoints.empty()) {
    PathPoint& last = mPoints.back();
    last.L = (p - last.P).Length();
    mLength += last.L;
  }
  PathPoint record;
  record.P = p;
  record.D = mLength;
  mPoints.push_back(record);
  ++mCount;
}

Vector3 PathSpline::ChordRate(int i) const {
  const PathPoint& a = mPoints[size_t(i)];
  if (a.L == 0.0f) return Vector3{};
  return (mPoints[size_t(i) + 1].P - a.P) * (1.0f / a.L);
}

// This is the tangent that makes the cubic's second derivative zero at the segment's start: m0 =
// (3 * chord - m1) / 2, divided through by the segment length. An index outside the path gives a
// zero tangent.
Vector3 PathSpline::StartTangent(int i) const {
  if (i < 0 || i >= SegmentCount()) return Vector3{};
  return (ChordRate(i) * 3.0f - mPoints[size_t(i) + 1].T) * 0.5f;
}

// The mirror of StartTangent: zero second derivative at the end of segment i - 1. Here i names a
// point, so the last valid value is SegmentCount(), not one less.
Vector3 PathSpline::EndTangent(int i) const {
  if (i < 1 || i > SegmentCount()) return Vector3{};
  return (ChordRate(i - 1) * 3.0f - mPoints[size_t(i) - 1].T) * 0.5f;
}

void PathSpline::ComputeTangents() {
  const int n = int(mCount);
  if (n < 2) return;  // a single point has no direction
  for (int i = 1; i <= n - 2; ++i) {
    const Vector3& p = mPoints[size_t(i)].P;
    // Both directions are unit length before they are combined, so the tangent bisects the corner
    // however unequal the two neighbouring chords are.
    const Vector3 ahead = (mPoints[size_t(i) + 1].P - p).NormalizedOrZero();
    const Vector3 behind = (mPoints[size_t(i) - 1].P - p).NormalizedOrZero();
    // A sum of length 0 stays as it is.
    mPoints[size_t(i)].T = (ahead - behind).Normalized();
  }
  // The ends come after the interior because their formulas read the neighbouring point's tangent.
  mPoints[0].T = StartTangent(0);
  mPoints[size_t(n) - 1].T = EndTangent(n - 1);
  if (mClosed)
    for (int pass = 0; pass < 3; ++pass) SmoothTangents();
}

void PathSpline::SmoothTangents() {
  const int n = int(mCount);
  if (n < 2) return;
  // Results go to a separate buffer so that each tangent is computed from the previous pass's
  // values, whatever the order of the loop.
  std::vector<Vector3> next(static_cast<size_t>(n));
  next[0] = StartTangent(0);
  for (int i = 1; i <= n - 2; ++i) {
    // The weights are crossed: the tangent from the following segment is weighted by the length
    // before it, so the shorter segment counts more. Lengths 1 before and 3 after give weights 1/4
    // and 3/4.
    const float before = mPoints[size_t(i) - 1].L, after = mPoints[size_t(i)].L;
    const float total = before + after;
    // Two coincident neighbours give no weights: the tangent stays.
    next[size_t(i)] =
        total > 0.0f ? (StartTangent(i) * before + EndTangent(i) * after) * (1.0f / total) : mPoints[size_t(i)].T;
  }
  next[size_t(n) - 1] = EndTangent(n - 1);
  for (int i = 0; i < n; ++i) mPoints[size_t(i)].T = next[size_t(i)];
}

Vector3 PathSpline::EvaluateSegment(int i, float t) const {
  if (mCount == 0) return Vector3{};
  if (mCount == 1) return mPoints[0].P;
  i = std::clamp(i, 0, SegmentCount() - 1);
  t = Clamp01(t);
  const PathPoint& a = mPoints[size_t(i)];
  const PathPoint& b = mPoints[size_t(i) + 1];
  // Tangents are per unit of length while t covers the whole segment, so both are scaled by this
  // segment's length. Without it, speed would jump where long and short segments meet.
  const Vector3 m0 = a.T * a.L, m1 = b.T * a.L;
  const float t2 = t * t, t3 = t2 * t;
  return a.P * (2 * t3 - 3 * t2 + 1) + b.P * (3 * t2 - 2 * t3) + m0 * (t3 - 2 * t2 + t) + m1 * (t3 - t2);
}

Vector3 PathSpline::Evaluate(float u) const {
  const int segments = SegmentCount();
  if (segments == 0) return mCount == 1 ? mPoints[0].P : Vector3{};
  const float d = Clamp01(u) * mLength;
  // The first segment whose end (the next point's cumulative length, the same sum of the
  // lengths before it) is not below d, searched over every segment of the path.
  int lo = 0, hi = segments - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (mPoints[size_t(mid) + 1].D >= d)
      hi = mid;
    else
      lo = mid + 1;
  }
  const PathPoint& a = mPoints[size_t(lo)];
  return EvaluateSegment(lo, a.L > 0.0f ? (d - a.D) / a.L : 0.0f);
}

// The cursor moves forward only, which makes steady travel cheap. A distance behind the cursor's
// segment is clamped to that segment's start, so a caller going backwards must reset the cursor
// first.
Vector3 PathSpline::EvaluateAtDistance(int& cursor, float d) const {
  const int segments = SegmentCount();
  if (segments == 0) return Evaluate(0.0f);
  cursor = std::clamp(cursor, 0, segments - 1);
  while (cursor < segments - 1 && mPoints[size_t(cursor) + 1].D <= d) ++cursor;
  const PathPoint& a = mPoints[size_t(cursor)];
  return EvaluateSegment(cursor, a.L > 0.0f ? (d - a.D) / a.L : 0.0f);
}

int PathSpline::FindSegment(float d) const {
  const int segments = SegmentCount();
  if (segments <= 1) return 0;
  // The last segment start (of 0 .. segments - 1) that is not above d.
  int lo = 0, hi = segments - 1;
  while (lo < hi) {
    // The midpoint rounds up because the lower bound is set to mid: with lo = 0 and hi = 1,
    // rounding down would pick 0 and the loop could repeat without end.
    const int mid = (lo + hi + 1) / 2;
    if (mPoints[size_t(mid)].D <= d)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

Vector3 PathSpline::EvaluateAtDistanceSearch(float d) const {
  if (SegmentCount() == 0) return Evaluate(0.0f);
  const int i = FindSegment(d);
  const PathPoint& a = mPoints[size_t(i)];
  return EvaluateSegment(i, a.L > 0.0f ? (d - a.D) / a.L : 0.0f);
}

void PathSpline::BuildArcLengthTable() {
  mArcTable.clear();
  const int n = int(mCount);
  if (n < 2) return;
  struct Node {
    float u;
    Vector3 p;
    float length;  // from the previous node
  };
  // The nodes still to walk, the first at the back.
  std::vector<Node> pending;
  // The stack starts with one node per point at equal steps of u, pushed in reverse so that u = 0
  // is handled first.
  pending.reserve(size_t(n) * 2);
  for (int k = n - 1; k >= 0; --k) {
    const float u = float(k) / float(n - 1);
    pending.push_back(Node{u, Evaluate(u), 0.0f});
  }
  std::vector<float> lengths;
  while (pending.size() >= 2) {
    Node& a = pending[pending.size() - 1];
    Node& b = pending[pending.size() - 2];
    const float chord = (a.p - b.p).Length();
    b.length = chord;
    const float mu = (a.u + b.u) * 0.5f;
    const Vector3 m = Evaluate(mu);
    // How much longer the way through the midpoint is than the straight chord; a flat stretch
    // gives about 0 and is accepted.
    const float bend = (m - b.p).Length() + (a.p - m).Length() - chord;
    if (bend > kArcTolerance && b.u - a.u > kMinArcStep) {
      // Inserting before the last element puts the midpoint between b and a. The insertion may
      // invalidate both references, so neither is used afterwards; b's length is measured again
      // once it has a new neighbour.
      pending.insert(pending.end() - 1, Node{mu, m, 0.0f});
    } else {
      lengths.push_back(a.length);
      pending.pop_back();
    }
  }
  // The final node never becomes the start of a pair, so its length is added here. The first
  // node's length stayed 0, which is why the table begins at 0.
  lengths.push_back(pending.back().length);
  float total = 0.0f;
  mArcTable.reserve(lengths.size());
  for (float l : lengths) {
    total += l;
    mArcTable.push_back(total);
  }
  // A path whose points all coincide has no length to divide by.
  if (total > 0.0f)
    for (float& v : mArcTable) v /= total;
}

}  // namespace DREV
