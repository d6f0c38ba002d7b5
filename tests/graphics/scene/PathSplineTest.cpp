// Path splines: the built-in circles, point files good and bad, the Hermite values at known
// points, paths too short or with coincident points, distances beyond either end, the arc-length
// table, and the ease functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "DREV/asset/AssetManager.h"
#include "DREV/console/Console.h"
#include "common/TempDir.h"
#include "graphics/scene/PathEase.h"
#include "graphics/scene/PathSpline.h"

using DREV::PathSpline;
using DREV::Vector3;
using drevtest::TempDir;

namespace {

// A spline released, not deleted, at the end of its scope.
struct SplineRef {
  void operator()(PathSpline* s) const { s->Release(); }
};
using Spline = std::unique_ptr<PathSpline, SplineRef>;

// ComputeTangents is called once, after the last point, so it sees the whole path. An empty list
// is allowed and still goes through it, which is how the "no points" case is made.
Spline Make(const std::vector<Vector3>& points) {
  Spline s(new PathSpline());
  for (const Vector3& p : points) s->AddPoint(p);
  s->ComputeTangents();
  return s;
}

// Nothing is checked here: a load that fails is seen by the caller as a spline with no points.
// Load has to leave the tangents ready as well, since the tests evaluate the result without
// calling ComputeTangents.
Spline Loaded(const std::string& name) {
  Spline s(new PathSpline());
  s->Load(name);
  return s;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A tolerance of 0 asks for equal values, and a NaN on either side fails at any tolerance, because
// no comparison with NaN holds. The checks do not abort, so a miss on one axis does not hide the
// others.
void ExpectNear(const Vector3& a, const Vector3& b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A point file: the count as written, then the points' floats.
std::string PointFile(int32_t count, const std::vector<Vector3>& points) {
  // The count is taken from the argument and not from points.size(), so a case can name more or
  // fewer points than it writes. Two points give 4 + 2 * 12 = 28 bytes.
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &count, 4);
  for (const Vector3& p : points) {
    // Copying through an array writes exactly twelve bytes a point, whatever else Vector3 may
    // hold.
    const float f[3] = {p.x, p.y, p.z};
    bytes.append(reinterpret_cast<const char*>(f), sizeof f);
  }
  return bytes;
}

// The console is one instance shared by the whole test program, so lines logged by earlier cases
// are searched too. A text is only good evidence when it is particular to its case, such as one
// with the file name in it.
bool Logged(const std::string& text) {
  for (const DREV::ConsoleLine& l : DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines))
    if (l.message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(PathSpline, BuiltInCirclesRunOnceAroundRadiusTenInTheYZPlane) {
  struct Case {
    const char* name;
    // Both paths turn the same way, from +y to +z and from -y to -z, with the second starting half
    // a turn on. The eleventh point is 10 of 40 chords along, which is a quarter turn.
    Vector3 first, eleventh;
  } cases[] = {{"circle", {0, 10, 0}, {0, 0, 10}}, {"circleback", {0, -10, 0}, {0, 0, -10}}};
  for (const Case& c : cases) {
    Spline s = Loaded(c.name);
    // Forty chords need 41 points, because the last point repeats the first to close the circle.
    ASSERT_EQ(s->GetCount(), 41u) << c.name;
    EXPECT_TRUE(s->IsClosed()) << c.name;
    const auto& pts = s->GetPoints();
    ExpectNear(pts.front().P, c.first, 1e-4f, c.name);
    ExpectNear(pts[10].P, c.eleventh, 1e-4f, c.name);
    ExpectNear(pts.back().P, c.first, 1e-4f, c.name);
    // 40 chords of 2 * 10 * sin(0.025 pi).
    EXPECT_NEAR(s->GetLength(), 40 * 20 * std::sin(0.025 * std::numbers::pi), 1e-3) << c.name;
    // The smoothed tangents keep the curve on the circle between the points, and the cumulative
    // length of each point is what the chords before it add up to.
    for (int k = 0; k <= 200; ++k) {
      // 201 shares no factor with 40, so of these fractions only u = 0 falls on a point and the
      // rest test the curve between points.
      const float u = float(k) / 201.0f;
      const Vector3 p = s->Evaluate(u);
      EXPECT_NEAR(p.x, 0.0f, 1e-5f) << c.name << " u " << u;
      // The tolerance is tight enough to tell the curve from its chords: the middle of a straight
      // chord lies at 10 * cos(4.5 degrees) = 9.969, which is 0.031 inside the circle.
      EXPECT_NEAR(std::hypot(p.y, p.z), 10.0f, 0.02f) << c.name << " u " << u;
    }
    for (size_t i = 1; i < pts.size(); ++i) EXPECT_NEAR(pts[i].D, pts[i - 1].D + pts[i - 1].L, 1e-4f);
  }
  // Only the exact names are built in; anything else is a file.
  EXPECT_EQ(Loaded("Circle")->GetCount(), 0u);
}

TEST(PathSpline, TwoPointFileGivesTheKnownTangentsAndMidpoint) {
  TempDir dir;
  drevtest::InFolder in(dir.Path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read.
  std::ofstream("line.path", std::ios::binary) << PointFile(2, {{0, 0, 0}, {10, 0, 0}});
  // Through the asset manager, as the graphics loads paths.
  DREV::AssetManager<PathSpline> paths;
  PathSpline* s = paths.Get("line.path");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->GetCount(), 2u);
  EXPECT_FALSE(s->IsClosed());
  // L is the chord from a point to the next one, so the last point has 0. D is the distance from
  // the start, here the single chord of 10.
  EXPECT_FLOAT_EQ(s->GetPoints()[0].L, 10.0f);
  EXPECT_FLOAT_EQ(s->GetPoints()[1].L, 0.0f);
  EXPECT_FLOAT_EQ(s->GetPoints()[1].D, 10.0f);
  ExpectNear(s->GetPoints()[0].T, {1.5f, 0, 0}, 1e-6f, "T0");
  ExpectNear(s->GetPoints()[1].T, {0.75f, 0, 0}, 1e-6f, "T1");
  // At the middle of a segment the Hermite form gives the average of the ends plus an eighth of
  // the difference of the tangents. The tangents are scaled by the chord of 10, so this is 5 + (15
  // - 7.5) / 8 = 5.9375.
  ExpectNear(s->Evaluate(0.5f), {5.9375f, 0, 0}, 1e-5f, "Evaluate(0.5)");
  ExpectNear(s->Evaluate(0.0f), {0, 0, 0}, 1e-6f, "Evaluate(0)");
  EXPECT_EQ(paths.Get("line.path"), s);  // shared by name
  // One Release for each of the two Get calls above, before the manager lets go of its own.
  s->Release();
  s->Release();
  paths.ReleaseAll();
}

TEST(PathSpline, PointFilesWhoseCountDoesNotFitTheirBytesGiveNoPoints) {
  TempDir dir;
  drevtest::InFolder in(dir.Path());
  const std::vector<Vector3> two = {{1, 2, 3}, {4, 5, 6}};
  // A file is good when its bytes after the count hold at least the points it names, that is when
  // (size - 4) / 12, rounded down, reaches the count. A bad file gives 0 points, not the ones that
  // would fit: the cut one has 24 bytes, room for one whole point, and still gives none. The huge
  // count also checks that the size test does not overflow, since 2147483647 * 12 does not fit in
  // 32 bits.
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t points;
    const char* logged;  // null: nothing wrong to say
  } cases[] = {
      {"exact", PointFile(2, two), 2, nullptr},
      {"trailing bytes", PointFile(2, two) + "xyz", 2, nullptr},
      {"fewer named than present", PointFile(1, two), 1, nullptr},
      {"no points", PointFile(0, {}), 0, nullptr},
      {"one point more than present", PointFile(3, two), 0, "names 3 points but holds room for 2"},
      {"negative count", PointFile(-1, two), 0, "names -1 points"},
      {"huge count", PointFile(0x7fffffff, two), 0, "names 2147483647 points"},
      {"last point cut short", PointFile(2, two).substr(0, 4 + 12 + 8), 0, "holds room for 1"},
      {"no room for the count", std::string("\x02\x00", 2), 0, "too few for its point count"},
      {"empty", std::string(), 0, "too few for its point count"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case has a file name of its own, so a message about one file cannot pass for a message
    // about another.
    const std::string name = "p" + std::to_string(n++) + ".path";
    std::ofstream(name, std::ios::binary) << c.bytes;
    Spline s = Loaded(name);
    EXPECT_EQ(s->GetCount(), c.points) << c.what;
    EXPECT_EQ(s->GetPoints().size(), size_t(c.points)) << c.what;
    // The file name and the reason are looked for separately, so the wording between them is left
    // free.
    if (c.logged) { EXPECT_TRUE(Logged("Bad path file " + name + ": ") && Logged(c.logged)) << c.what; }
    // The floats are stored as raw bytes, so they must come back exactly and the tolerance is 0.
    if (c.points == 2) ExpectNear(s->GetPoints()[1].P, two[1], 0, c.what);
    // This runs for the refused files too, so a spline left empty by a bad load must still be
    // usable.
    EXPECT_TRUE(Finite(s->Evaluate(0.5f))) << c.what;
  }
  Spline missing = Loaded("no-such.path");
  EXPECT_EQ(missing->GetCount(), 0u);
  EXPECT_TRUE(Logged("Failed to open path file: no-such.path"));
}

TEST(PathSpline, ShortPathsCoincidentPointsAndFractionsOutOfRangeStayOnThePath) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Vector3> points;
  } paths[] = {
      {"no points", {}},
      {"one point", {{3, 4, 5}}},
      {"two equal points", {{1, 1, 1}, {1, 1, 1}}},
      {"a repeated middle point", {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {10, 0, 0}}},
      {"a repeated first point", {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}}},
      {"all points equal", {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}},
      {"a plain line", {{0, 0, 0}, {10, 0, 0}}},
  };
  const float fractions[] = {-1.0f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 1.5f, nan, std::numeric_limits<float>::infinity()};
  for (const Case& c : paths) {
    Spline s = Make(c.points);
    // A path without points is expected to evaluate to Vector3{} everywhere.
    const Vector3 start = c.points.empty() ? Vector3{} : c.points.front();
    const Vector3 end = c.points.empty() ? Vector3{} : c.points.back();
    for (const auto& p : s->GetPoints()) EXPECT_TRUE(Finite(p.T)) << c.what;
    for (float u : fractions) {
      const Vector3 v = s->Evaluate(u);
      EXPECT_TRUE(Finite(v)) << c.what << " u " << u;
      // Written as !(u > 0) and not u <= 0 so that NaN is included: it must give the start, like
      // -1 and 0. Infinity goes with 1 and 1.5 to the end.
      if (!(u > 0)) ExpectNear(v, start, 1e-5f, std::string(c.what) + " before the start");
      if (u >= 1) ExpectNear(v, end, 1e-5f, std::string(c.what) + " past the end");
    }
    // Indexes such as -5 and 50 lie outside every path here, and so do some of the values of t.
    // Only a finite result is asked for, not a particular point.
    for (int i : {-5, 0, 1, 2, 50})
      for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, nan}) EXPECT_TRUE(Finite(s->EvaluateSegment(i, t))) << c.what;
    // One cursor is carried through all the distances, as a caller moving along the path would do,
    // so a bad value from one call would reach the next.
    int cursor = 0;
    for (float d : {-3.0f, 0.0f, 2.5f, 5.0f, 7.5f, 10.0f, 20.0f, nan}) {
      EXPECT_TRUE(Finite(s->EvaluateAtDistance(cursor, d))) << c.what << " d " << d;
      EXPECT_TRUE(Finite(s->EvaluateAtDistanceSearch(d))) << c.what << " d " << d;
      EXPECT_GE(cursor, 0);
      // A path of n points has segments 0 to n - 2, so four points allow a cursor up to 2. The
      // size is made an int before the subtraction, because an unsigned one would wrap for paths
      // of no or one point.
      EXPECT_LE(cursor, std::max(0, int(c.points.size()) - 2));
    }
    s->BuildArcLengthTable();
    // The table is scaled to end at 1, so the paths of zero length are the ones where a division
    // by the total could give NaN.
    for (float a : s->GetArcTable()) EXPECT_TRUE(std::isfinite(a)) << c.what;
  }
}

TEST(PathSpline, DistanceWalksAndSearchesFindTheSameSegments) {
  // Uneven chords, so a wrong segment shows as a wrong point.
  Spline s = Make({{0, 0, 0}, {2, 0, 0}, {2, 6, 0}, {2, 6, 1}, {10, 6, 1}});
  // The chords are 2, 6, 1 and 8, so the points lie at distances 0, 2, 8, 9 and 17.
  ASSERT_FLOAT_EQ(s->GetLength(), 17.0f);
  // A distance exactly at a point belongs to the segment that starts there, so 2 gives segment 1
  // and 8 gives segment 2. The end has no segment after it, so 17 and beyond stay in segment 3,
  // and negative distances stay in segment 0.
  struct Case {
    float d;
    int segment;
  } cases[] = {{-1, 0}, {0, 0}, {1.9f, 0}, {2, 1}, {7.99f, 1}, {8, 2}, {8.5f, 2}, {9, 3}, {17, 3}, {30, 3}};
  // The distances rise, so the walk goes on from the segment where the last call left it, while
  // the search is given no cursor at all.
  int cursor = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(s->FindSegment(c.d), c.segment) << c.d;
    const Vector3 walked = s->EvaluateAtDistance(cursor, c.d);
    EXPECT_EQ(cursor, c.segment) << c.d;
    ExpectNear(walked, s->EvaluateAtDistanceSearch(c.d), 1e-5f, "walk and search at " + std::to_string(c.d));
    // Evaluate takes a fraction of the length and not of the number of points, which is why the
    // distance is divided by 17. Distances off the path have no such fraction in [0, 1] and are
    // left out.
    if (c.d >= 0 && c.d <= 17)
      ExpectNear(walked, s->Evaluate(c.d / 17.0f), 1e-4f, "distance and fraction at " + std::to_string(c.d));
  }
  // At the points themselves the curve passes through them.
  for (const auto& p : s->GetPoints()) ExpectNear(s->EvaluateAtDistanceSearch(p.D), p.P, 1e-4f, "through a point");
}

TEST(PathSpline, LongPathsAreEvaluatedToTheirLastSegment) {
  std::vector<Vector3> line;
  for (int i = 0; i < 250; ++i) line.push_back(Vector3{float(i), 0, 0});
  Spline s = Make(line);
  // There are 249 unit chords, so 0.999 falls at 248.751, inside the last segment.
  for (float u : {0.2f, 0.5f, 0.9f, 0.999f, 1.0f}) {
    const Vector3 v = s->Evaluate(u);
    EXPECT_NEAR(v.x, 249.0f * u, 0.05f) << u;
    EXPECT_NEAR(v.y, 0.0f, 1e-5f) << u;
  }
}

TEST(PathSpline, ArcLengthTableRisesFromZeroToOne) {
  struct Case {
    const char* what;
    Spline spline;
  } cases[] = {{"circle", Loaded("circle")}, {"bent line", Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}})}};
  // By reference, because a Case owns its spline and cannot be copied.
  for (Case& c : cases) {
    c.spline->BuildArcLengthTable();
    const std::vector<float>& t = c.spline->GetArcTable();
    // Every sample point is a node, and the bends add more.
    ASSERT_GT(t.size(), size_t(c.spline->GetCount())) << c.what;
    EXPECT_EQ(t.front(), 0.0f) << c.what;
    EXPECT_FLOAT_EQ(t.back(), 1.0f) << c.what;
    // Equal neighbours are allowed; only a fall is an error.
    for (size_t i = 1; i < t.size(); ++i) EXPECT_GE(t[i], t[i - 1]) << c.what << " at " << i;
  }
  // A straight two-point path needs no subdivision at all: its two samples.
  Spline straight = Make({{0, 0, 0}, {4, 0, 0}});
  straight->BuildArcLengthTable();
  EXPECT_EQ(straight->GetArcTable().size(), 2u);
}

TEST(PathEase, SpeedRisesHoldsAndFallsAndDistanceIsItsNormalisedIntegral) {
  struct Case {
    // Speed climbs as a quarter sine up to a, holds 1 until b and falls the same way to 1. At t =
    // 0.1 with a = 0.2 it is sin(pi / 4) = 0.7071, and t = 0.9 with b = 0.8 mirrors it. A distance
    // of -1 means that only the speed is checked.
    float t, a, b, speed, distance;
  } cases[] = {
      {0.1f, 0.2f, 0.8f, 0.70710678f, -1},
      {0.5f, 0.2f, 0.8f, 1.0f, -1},
      {0.9f, 0.2f, 0.8f, 0.70710678f, -1},
      {0.0f, 0.2f, 0.8f, 0.0f, 0.0f},
      {1.0f, 0.2f, 0.8f, 0.0f, 1.0f},
      {1.0f, 0.5f, 0.5f, 0.0f, 1.0f},
      // An ease-in that ends at 0 or an ease-out that starts at 1 takes no time.
      {0.0f, 0.0f, 0.8f, 1.0f, 0.0f},
      {1.0f, 0.2f, 1.0f, 1.0f, 1.0f},
      {1.0f, 0.0f, 1.0f, 1.0f, 1.0f},
      {0.5f, 0.0f, 1.0f, 1.0f, 0.5f},
      // Beyond [0, 1] the ends hold.
      {-0.5f, 0.2f, 0.8f, 0.0f, 0.0f},
      {2.0f, 0.2f, 0.8f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DREV::EaseSpeed(c.t, c.a, c.b), c.speed, 1e-5f) << c.t << " " << c.a << " " << c.b;
    if (c.distance >= 0) { EXPECT_NEAR(DREV::EaseDistance(c.t, c.a, c.b), c.distance, 1e-5f) << c.t; }
  }
  // The distance is continuous, rises, and its slope is the speed over the normaliser.
  const float a = 0.2f, b = 0.8f;
  // The area under the speed curve: a quarter sine of width w covers 2w / pi, and the held part
  // covers b - a. Here that is 0.1273 + 0.6 + 0.1273 = 0.8546, and dividing by it makes the
  // distance end at 1.
  const double n = 2 * a / std::numbers::pi + (b - a) + 2 * (1 - b) / std::numbers::pi;
  float previous = 0;
  const int steps = 1000;
  for (int k = 1; k <= steps; ++k) {
    const float t = float(k) / steps;
    const float d = DREV::EaseDistance(t, a, b);
    EXPECT_GE(d, previous) << t;
    // The steepest slope is 1 / 0.8546 = 1.17, or 0.00117 a step, so the limit leaves room for
    // rounding but not for a jump of another step's size.
    EXPECT_LT(d - previous, 0.0021f) << t;  // no jump at a or b
    // The slope over a step is compared with the speed at its middle, where the two agree far more
    // closely than at either end.
    const float mid = (float(k) - 0.5f) / steps;
    EXPECT_NEAR((d - previous) * steps, DREV::EaseSpeed(mid, a, b) / n, 2e-3) << t;
    previous = d;
  }
}
