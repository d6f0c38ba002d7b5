// Feeds arbitrary bytes to the path point-file reader; besides crashes and reads outside the
// data, an accepted file must hold exactly the points it names, and the spline made from them
// must evaluate, walk and build its arc table at every fraction and distance without leaving
// the point list.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "graphics/scene/PathSpline.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string PointFile(int32_t count, const std::vector<float>& floats) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &count, 4);
  bytes.append(reinterpret_cast<const char*>(floats.data()), floats.size() * sizeof(float));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzseeds::Folder().Add("line.path", PointFile(2, {0, 0, 0, 10, 0, 0}));
  fuzzseeds::Folder().Add("bend.path", PointFile(4, {0, 0, 0, 5, 0, 0, 5, 0, 0, 5, 5, 2}));
  fuzzseeds::Folder().Add("short.path", PointFile(3, {1, 2, 3, 4, 5, 6}));
  fuzzseeds::Folder().Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<DREV::Vector3> points;
  std::string error;
  if (!DREV::PathSpline::ParsePointFile(data, size, points, &error)) {
    Check(!error.empty() && points.empty());
    return 0;
  }
  int32_t count = 0;
  std::memcpy(&count, data, 4);
  Check(count >= 0 && points.size() == size_t(count));
  Check(4 + points.size() * 12 <= size);
  auto* spline = new DREV::PathSpline();
  for (const DREV::Vector3& p : points) spline->AddPoint(p);
  spline->ComputeTangents();
  Check(spline->GetCount() == points.size());
  int cursor = 0;
  for (float u : {-1.0f, 0.0f, 0.3f, 0.5f, 0.999f, 1.0f, 2.0f, NAN}) {
    spline->Evaluate(u);
    const float d = u * spline->GetLength();
    spline->EvaluateAtDistance(cursor, d);
    spline->EvaluateAtDistanceSearch(d);
    const int segment = spline->FindSegment(d);
    Check(segment >= 0 && (points.size() < 2 || segment <= int(points.size()) - 2));
    Check(cursor >= 0 && (points.size() < 2 || cursor <= int(points.size()) - 2));
  }
  spline->BuildArcLengthTable();
  Check(points.size() < 2 || spline->GetArcTable().size() >= points.size());
  spline->Release();
  return 0;
}
