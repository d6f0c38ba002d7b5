#pragma once
// A smooth path through a list of points: a chain of cubic Hermite segments whose tangents come
// from the points, parametrised by length along the chords. Loaded as an asset: "circle" and
// "circleback" are built in, any other name is a binary point file (int32 count, then count
// x, y, z float32 triples, little-endian).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/asset/Asset.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class PathSpline : public Asset {
 public:
  static constexpr int kReservedPoints = 100;
  static constexpr int kCirclePoints = 41;
  static constexpr float kCircleRadius = 10.0f;
  static constexpr int kPointFileHeaderBytes = 4;
  static constexpr int kPointFileEntryBytes = 12;
  // Adaptive subdivision of the arc-length table stops once a midpoint deviates less than this.
  static constexpr float kArcTolerance = 0.001f;

  struct PathPoint {
    Vector3 P;       // position
    Vector3 T;       // tangent
    float D = 0.0f;  // path length from the first point to this one
    float L = 0.0f;  // distance to the next point; 0 for the last
  };

  PathSpline();

  // "circle", "circleback" or a point file; a file that cannot be read gives no points.
  bool Load(std::string name);
  // Points of a point file's bytes; false with a reason when the count does not fit the bytes.
  static bool ParsePointFile(const uint8_t* data, size_t size, std::vector<Vector3>& points, std::string* error);

  void AddPoint(const Vector3& p);
  // Interior tangents from the neighbours, then both ends; closed paths are smoothed three times.
  void ComputeTangents();
  void SmoothTangents();
  // Tangent at the start of segment i from its chord and the tangent at its end.
  Vector3 StartTangent(int i) const;
  // Tangent at the end of segment i - 1 (at point i) from its chord and the tangent at its start.
  Vector3 EndTangent(int i) const;
  // The curve of segment i at t in [0, 1]; i and t are brought into range.
  Vector3 EvaluateSegment(int i, float t) const;
  // The point at fraction u of the length (u is brought into [0, 1]).
  Vector3 Evaluate(float u) const;
  // The point at distance d, moving the caller's segment cursor forward as it goes.
  Vector3 EvaluateAtDistance(int& cursor, float d) const;
  // The point at distance d, its segment found by binary search.
  Vector3 EvaluateAtDistanceSearch(float d) const;
  // The segment whose start distance is the greatest not above d (0 for short paths).
  int FindSegment(float d) const;
  // Normalised cumulative arc lengths of adaptively subdivided samples, from 0 to 1.
  void BuildArcLengthTable();

  void SetClosed(bool closed) { mClosed = closed; }
  bool IsClosed() const { return mClosed; }
  uint32_t GetCount() const { return mCount; }
  float GetLength() const { return mLength; }
  const std::vector<PathPoint>& GetPoints() const { return mPoints; }
  const std::vector<float>& GetArcTable() const { return mArcTable; }

 protected:
  ~PathSpline() override = default;

 private:
  int SegmentCount() const { return mCount < 2 ? 0 : int(mCount) - 1; }
  // The chord of segment i divided by its length; zero for a segment of no length.
  Vector3 ChordRate(int i) const;
  void MakeCircle(float startAngle);
  void Clear();

  bool mClosed = false;
  uint32_t mCount = 0;
  float mLength = 0.0f;
  std::vector<float> mArcTable;
  std::vector<PathPoint> mPoints;
};

}  // namespace DREV
