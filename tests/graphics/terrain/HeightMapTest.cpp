// The height map on small known grids: image orientation, both interpolations over the whole
// grid, normals, the ray test, collision planes, generation against heights worked out apart
// from the engine, bad sizes, and the exported image.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../support/GraphicsFixture.h"
#include "DREV/base/Assert.h"
#include "common/TempDir.h"
#include "graphics/terrain/HeightMap.h"
#include "platform/gfx/ImageFile.h"

namespace {

using DREV::HeightMap;
using DREV::Vector3;

// A grey image of w x h whose pixel at image column x, image row y is grey(x, y).
plat::Image Grey(unsigned w, unsigned h, const std::function<uint8_t(unsigned, unsigned)>& grey) {
  plat::Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(size_t(w) * h * 4);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      // Rows are stored from the top, four bytes a pixel, so pixel (x, y) starts at (y * w + x) *
      // 4. All three colours get the same value, so it does not matter which one a reader takes as
      // the height.
      uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
      p[0] = p[1] = p[2] = grey(x, y);
      p[3] = 255;
    }
  return img;
}

// A map of w x d vertices built from the image, no generation, normals computed.
void Build(HeightMap& m, const plat::Image* img, int w, int d, float tileScale = 1.0f, float heightScale = 255.0f) {
  // Sizes and scales come first because the grid is built from them, and normals last because they
  // depend on the finished heights. Automatic generation is turned off so that the heights remain
  // those of the image.
  m.MapWidthSize = w;
  m.MapDepthSize = d;
  m.TileScale = tileScale;
  m.HeightScale = heightScale;
  m.AutoBuildTerrain = false;
  m.BuildFromImage(img);
  m.ComputeAllNormals();
}

// Every vertex at height h (HeightScale 255 makes grey g a height of g).
void BuildFlat(HeightMap& m, int w, int d, uint8_t h, float tileScale = 1.0f) {
  // The image has one pixel for each vertex, so none falls back to the black used for missing
  // pixels.
  plat::Image img = Grey(unsigned(w), unsigned(d), [h](unsigned, unsigned) { return h; });
  Build(m, &img, w, d, tileScale);
}

// A map being destroyed may clear Active only if Active points to itself. Otherwise, replacing a
// level's map by building the new one before deleting the old would leave no active map.
TEST(HeightMap, DeletingAnOlderMapKeepsTheActiveOne) {
  auto older = std::make_unique<HeightMap>();
  auto newer = std::make_unique<HeightMap>();
  HeightMap::Active = newer.get();
  older.reset();
  EXPECT_EQ(HeightMap::Active, newer.get());
  newer.reset();
  EXPECT_EQ(HeightMap::Active, nullptr);
}

TEST(HeightMap, ImageRowsRunFromFarZAndMissingPixelsAreBlack) {
  // 3 x 2 image: top row 10 20 30, bottom row 40 50 60; the map is 4 x 3 vertices.
  plat::Image img = Grey(3, 2, [](unsigned x, unsigned y) { return uint8_t(10 * (x + 1) + 30 * y); });
  HeightMap m;
  Build(m, &img, 4, 3, 2.0f);
  // Vertex row r reads image row 2 - r: row 2 gets the top row (10 to 30) and row 1 the bottom one
  // (40 to 60). Row 0 would need a third image row and column 3 a fourth pixel, so both are 0.
  struct Case {
    int c, r;
    float y;
  } cases[] = {{0, 2, 10}, {2, 2, 30}, {0, 1, 40}, {2, 1, 60}, {3, 1, 0}, {0, 0, 0}, {3, 2, 0}};
  for (const Case& k : cases) EXPECT_FLOAT_EQ(m.Vertex(k.c, k.r).y, k.y) << k.c << "," << k.r;
  const DREV::TerrainVertex& v = m.Vertex(2, 1);
  EXPECT_FLOAT_EQ(v.x, 4.0f);
  EXPECT_FLOAT_EQ(v.z, 2.0f);
  // Both coordinates are divided by the width less one, also the one that runs along the depth.
  // The unequal sizes show it: dividing by the depth less one would give 1 / 2 here.
  EXPECT_FLOAT_EQ(v.u, 1.0f / 3.0f);  // row / (W - 1)
  EXPECT_FLOAT_EQ(v.v, 2.0f / 3.0f);  // column / (W - 1)
}

TEST(HeightMap, HeightsInterpolateOverTheWholeGridIncludingTheLastStrip) {
  // 3 x 3 vertices, TileScale 2: heights h(c, r) = 10 c + 40 r (a plane) except h(2, 2) = 0.
  plat::Image img = Grey(3, 3, [](unsigned x, unsigned y) {
    // The top image row is the far end of the map, so the row is flipped before the height formula
    // is applied.
    unsigned r = 2 - y;
    return uint8_t(x == 2 && r == 2 ? 0 : 10 * x + 40 * r);
  });
  HeightMap m;
  Build(m, &img, 3, 3, 2.0f);
  // The two interpolations agree wherever a cell is flat and part only in the far corner cell,
  // with corners 50, 60, 90 and 0. A quarter of the way in along both axes, the bilinear height is
  // 50 * 0.5625 + (60 + 90) * 0.1875 = 56.25. The triangle there does not include the 0 corner, so
  // it gives 50 + 10 / 4 + 40 / 4 = 62.5. The map spans 0 to 4, ends included, and a point outside
  // has height 0.
  struct Case {
    const char* what;
    float x, z, bilinear, triangle;
  } cases[] = {
      {"corner vertex", 0, 0, 0, 0},
      {"inner vertex", 2, 2, 50, 50},
      {"first cell middle", 1, 1, 25, 25},
      {"on the diagonal", 3, 1, 35, 35},
      {"last strip along x", 3.5f, 1, 37.5f, 37.5f},
      {"last strip along z", 1, 3.5f, 75, 75},
      {"far corner cell, below the diagonal", 2.5f, 2.5f, 56.25f, 62.5f},
      {"far corner vertex", 4, 4, 0, 0},
      {"far edge", 4, 2, 60, 60},
      {"beyond x", 4.01f, 1, 0, 0},
      {"beyond z", 1, 4.01f, 0, 0},
      {"negative", -0.01f, 1, 0, 0},
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(m.SampleHeight(k.x, k.z), k.bilinear, 1e-4) << k.what;
    EXPECT_NEAR(m.GetHeight(k.x, k.z), k.triangle, 1e-4) << k.what;
  }
}

TEST(HeightMap, NormalsFollowTheSlopeAndClampAtTheBorder) {
  // y = x over a 5 x 5 grid: the inner normals are (-1, 1, 0) / sqrt 2.
  plat::Image slope = Grey(5, 5, [](unsigned x, unsigned) { return uint8_t(x * 10); });
  HeightMap m;
  // Heights rise by 10 a column and columns are 10 apart, which gives the slope of exactly 1.
  Build(m, &slope, 5, 5, 10.0f);
  const Vector3 n = m.Vertex(2, 2).Normal();
  EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(n.z, 0, 1e-5);
  HeightMap flat;
  BuildFlat(flat, 5, 5, 7);
  // Corner and edge vertices lack neighbours on one or two sides. On flat ground their normals
  // must still point straight up.
  for (auto [c, r] : {std::pair{0, 0}, {4, 4}, {0, 4}, {2, 0}, {2, 2}}) {
    const Vector3 f = flat.Vertex(c, r).Normal();
    EXPECT_NEAR(f.y, 1.0f, 1e-6) << c << "," << r;
  }
  const Vector3 s = m.SampleNormal(-100, 1000);  // clamped to the grid, not zero
  EXPECT_GT(s.y, 0.5f);
}

TEST(HeightMap, RayTestAnswersTheFirstCrossingInFrontOfTheOrigin) {
  HeightMap flat;
  BuildFlat(flat, 33, 33, 5, 2.0f);
  // A hill of height 50 on columns 10..12 of a 33 x 33 map at height 5, TileScale 1.
  plat::Image hillImg = Grey(33, 33, [](unsigned x, unsigned) { return uint8_t(x >= 10 && x <= 12 ? 50 : 5); });
  HeightMap hill;
  Build(hill, &hillImg, 33, 33, 1.0f);
  // The flat map spans 0 to 64 at height 5. The diagonal ray falls 25 units from y 30 and so moves
  // 25 along x and z, to (35, 5, 35); its direction's length makes no difference. From x 60 the
  // same fall would end at 85, off the map, so it misses. Over the hill, the steep ray is at y 52
  // above column 12, clears the top of 50 and lands at x = 95 / 4 = 23.75.
  struct Case {
    const char* what;
    const HeightMap* map;
    Vector3 origin, direction;
    bool hits;
    Vector3 hit;
  } cases[] = {
      {"diagonal onto flat ground", &flat, {10, 30, 10}, {1, -1, 1}, true, {35, 5, 35}},
      {"vertical", &flat, {20.5f, 40, 7.25f}, {0, -1, 0}, true, {20.5f, 5, 7.25f}},
      {"short direction", &flat, {10, 30, 10}, {0.01f, -0.01f, 0.01f}, true, {35, 5, 35}},
      {"from outside the map", &flat, {-10, 20, 30}, {1, -1, 0}, true, {5, 5, 30}},
      {"over the last column heading out", &flat, {63, 6, 30}, {1, -1, 0}, true, {64, 5, 30}},
      {"ground only beyond the edge", &flat, {60, 30, 30}, {1, -1, 0}, false, {}},
      {"y of -0.001", &flat, {10, 30, 10}, {1, -0.001f, 1}, false, {}},
      {"level", &flat, {10, 30, 10}, {1, 0, 1}, false, {}},
      {"upward", &flat, {10, 3, 10}, {1, 1, 1}, false, {}},
      {"not a number", &flat, {NAN, 30, 10}, {1, -1, 1}, false, {}},
      {"far away", &flat, {1e30f, 100, 10}, {-1, -1, 0}, false, {}},
      {"meets the hill's near slope first", &hill, {0, 60, 16}, {1, -1, 0}, true, {10, 50, 16}},
      {"passes over the hill to the ground", &hill, {0, 100, 16}, {1, -4, 0}, true, {23.75f, 5, 16}},
  };
  for (const Case& k : cases) {
    // Starting from a value that no case expects shows whether a miss wrote to the result.
    Vector3 hit{-7, -7, -7};
    const bool ok = k.map->IntersectRay(k.origin, k.direction, hit);
    EXPECT_EQ(ok, k.hits) << k.what;
    if (ok && k.hits) {  // the point itself
      EXPECT_NEAR(hit.x, k.hit.x, 1e-3) << k.what;
      EXPECT_NEAR(hit.y, k.hit.y, 1e-3) << k.what;
      EXPECT_NEAR(hit.z, k.hit.z, 1e-3) << k.what;
    }
    if (!ok) { EXPECT_EQ(hit, (Vector3{-7, -7, -7})) << k.what << ": the hit point is left as it was"; }
  }
}

TEST(HeightMap, CollisionPlanesAreTheGroundUnderTheCentre) {
  HeightMap m;
  BuildFlat(m, 9, 9, 12, 2.0f);
  std::vector<DREV::Plane> planes;
  // x from 3 to 7 and z from 5 to 9: columns 1..3 and rows 2..4 (ends of 4 and 5 excluded).
  m.GetCollisionPlanes({5, 0, 7}, planes, 2.0f);
  ASSERT_EQ(planes.size(), 9u);
  for (const DREV::Plane& p : planes) {
    EXPECT_NEAR(p.b, 1.0f, 1e-6);
    // A plane satisfies a x + b y + c z + d = 0, so level ground at height 12 with an upward
    // normal has d = -12.
    EXPECT_NEAR(p.d, -12.0f, 1e-4);
  }
  // The list is emptied so that the next check speaks for the second call alone.
  planes.clear();
  m.GetCollisionPlanes({-50, 0, -50}, planes, 1.0f);
  EXPECT_TRUE(planes.empty()) << "the clamped range is empty far off the map";
  std::vector<DREV::TerrainTriangle> tris;
  m.TrianglesNear({5, 0, 7}, 2.0f, tris);
  ASSERT_EQ(tris.size(), 18u);
  EXPECT_NEAR(tris[0].normal.y, 1.0f, 1e-6) << "normalize((p2 - p0) x (p1 - p0)) of a cell's first triangle";
}

TEST(HeightMap, GenerationMatchesHeightsWorkedOutApart) {
  HeightMap m;
  BuildFlat(m, 17, 17, 0);
  DREV::MapGenerationSettings s;
  s.flatRadius = 4;
  s.edgeWidth = 3;
  s.maxHeight = 10;
  s.edgeHeight = 20;
  s.NoisePersistance = 0.5f;
  s.NoiseFrequency = 0.1f;
  s.TowerPos = {0, 2, 0};
  m.GenerateTerrain(s);
  // The base height comes from the y of the tower position, and the centre vertex (8, 8), inside
  // the flat radius, must have the same height.
  EXPECT_FLOAT_EQ(m.BaseHeight, 2.0f);
  struct Case {
    int c, r;
    float y;
  } stored[] = {{1, 1, 15.59153f}, {8, 8, 2.0f},        {5, 7, 4.66420f}, {10, 12, 5.02833f},
                {2, 9, 8.65246f},  {15, 15, 11.57737f}, {8, 3, 6.44341f}};
  for (const Case& k : stored) EXPECT_NEAR(m.Vertex(k.c, k.r).y, k.y, 2e-3) << k.c << "," << k.r;
  // Border vertices are not generated like the others but take 95 percent of the height of their
  // inner neighbour. The loop runs from 1 to 15 to leave out the corners, which have no inner
  // neighbour in line.
  for (int i = 1; i <= 15; ++i) {
    EXPECT_FLOAT_EQ(m.Vertex(i, 0).y, 0.95f * m.Vertex(i, 1).y);
    EXPECT_FLOAT_EQ(m.Vertex(16, i).y, 0.95f * m.Vertex(15, i).y);
  }
  // The corner follows a vertex that is itself on the border, so the result fits only if that
  // neighbour already has its final height.
  EXPECT_FLOAT_EQ(m.Vertex(16, 16).y, 0.95f * m.Vertex(15, 16).y);
}

TEST(HeightMap, GenerationGuardsItsDivisions) {
  // Powers of -1 alternate between 1 and -1 and can add up to 0, which makes the noise total a
  // zero divisor. The flat radius is the other divisor tried at 0.
  struct Case {
    const char* what;
    float flatRadius, persistence;
  } cases[] = {{"flat radius 0", 0, 0.5f}, {"persistence total 0", 4, -1.0f}};
  for (const Case& k : cases) {
    HeightMap m;
    BuildFlat(m, 17, 17, 0);
    DREV::MapGenerationSettings s;
    s.flatRadius = k.flatRadius;
    s.NoisePersistance = k.persistence;
    s.edgeWidth = 0;
    m.GenerateTerrain(s);
    for (const DREV::TerrainVertex& v : m.Vertices()) ASSERT_TRUE(std::isfinite(v.y)) << k.what;
  }
}

// Negative edge widths make no edge ramp, as 0 does, down to the most negative number (whose
// ramp arithmetic overflowed).
TEST(HeightMap, NegativeEdgeWidthsMakeNoRamp) {
  // Each call starts from a new flat map, so the results differ only through the edge width. The
  // vertices are returned as a copy because the map ends with the call.
  auto generate = [](int32_t edge) {
    HeightMap m;
    BuildFlat(m, 17, 17, 0);
    DREV::MapGenerationSettings s;
    s.flatRadius = 4;
    s.edgeWidth = edge;
    s.maxHeight = 10;
    s.edgeHeight = 20;
    m.GenerateTerrain(s);
    return m.Vertices();
  };
  const auto none = generate(0);
  // The most negative number is tried because negating it does not fit in 32 bits.
  for (int32_t edge : {-1, -100, std::numeric_limits<int32_t>::min()}) {
    const auto got = generate(edge);
    ASSERT_EQ(got.size(), none.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_FLOAT_EQ(got[i].y, none[i].y) << edge << " at " << i;
  }
}

// These tests need the fixture for its working folder, from which relative image paths are read,
// and for its console, whose displayed lines are overwritten before each test so that a message
// found there is not left over from an earlier one.
class HeightMapFiles : public drevtest::GraphicsTest {};

// A settings field that is not a finite number, or settings whose heights overflow, leave the
// heights as they were, logged.
TEST_F(HeightMapFiles, GenerationThatIsNotANumberKeepsTheHeights) {
  drevtest::TempDir dir;
  // Every field in its order, one of them replaced.
  auto settings = [](std::map<std::string, std::string> v) {
    std::map<std::string, std::string> f = {{"flatRadius", "4"},       {"maxHeight", "10"},
                                            {"edgeHeight", "20"},      {"NoisePersistance", "0.5"},
                                            {"NoiseFrequency", "0.1"}, {"TowerY", "2"}};
    for (auto& [k, x] : v) f[k] = x;
    // Values are passed as text, so that words such as nan and inf can be put into the file just
    // like numbers. TowerY is not a field of its own but fills the y of TowerPos.
    auto real = [&](const char* name) { return "<real name=\"" + std::string(name) + "\">" + f[name] + "</real>"; };
    return "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><serializable>" + real("flatRadius") +
           "<int name=\"edgeWidth\">3</int>" + real("maxHeight") + real("edgeHeight") + real("NoisePersistance") +
           real("NoiseFrequency") + "<vector name=\"TowerPos\"><real name=\"x\">0</real><real name=\"y\">" +
           f["TowerY"] + "</real><real name=\"z\">0</real></vector></serializable></Stream>\n";
  };
  const struct {
    const char* field;
    std::map<std::string, std::string> values;
    const char* log;
  } cases[] = {
      {"flatRadius", {{"flatRadius", "nan"}}, "flatRadius is not a finite number"},
      {"maxHeight", {{"maxHeight", "inf"}}, "maxHeight is not a finite number"},
      {"NoiseFrequency", {{"NoiseFrequency", "-nan"}}, "NoiseFrequency is not a finite number"},
      {"TowerPos", {{"TowerY", "nan"}}, "TowerPos is not a finite number"},
      {"overflowing heights", {{"maxHeight", "3e38"}, {"edgeHeight", "3e38"}}, "heights that are not finite numbers"},
  };
  // The unchanged settings must succeed first. Only then can a refusal below be put down to the
  // replaced value.
  HeightMap good;
  BuildFlat(good, 17, 17, 9);
  drevtest::WriteFile(dir.File("gen.xml"), settings({}));
  ASSERT_TRUE(good.GenerateTerrain(dir.File("gen.xml"))) << "the same settings with numbers generate";
  EXPECT_NE(good.Vertex(3, 3).y, 9.0f);
  // In the last case each 3e38 still fits a float, whose limit is about 3.4e38, so the fields pass
  // one by one and only the computed heights overflow. The heights must therefore be checked
  // before they replace the old ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    HeightMap m;
    BuildFlat(m, 17, 17, 9);
    drevtest::WriteFile(dir.File("gen.xml"), settings(c.values));
    EXPECT_FALSE(m.GenerateTerrain(dir.File("gen.xml")));
    EXPECT_TRUE(drevtest::Logged(c.log));
    for (const DREV::TerrainVertex& v : m.Vertices()) ASSERT_FLOAT_EQ(v.y, 9.0f);
    // The base height stays 0 although most cases carry a valid tower height of 2, so a refused
    // file changes nothing at all.
    EXPECT_FLOAT_EQ(m.BaseHeight, 0.0f);
  }
}

TEST_F(HeightMapFiles, SettingsFileMissingOrPartial) {
  drevtest::TempDir dir;
  HeightMap m;
  BuildFlat(m, 17, 17, 9);
  EXPECT_FALSE(m.GenerateTerrain(dir.File("none.xml")));
  EXPECT_TRUE(drevtest::Logged("cannot read map generation settings"));
  EXPECT_FLOAT_EQ(m.Vertex(8, 8).y, 9.0f) << "heights kept";
  // Only the first two values: the rest keep their defaults (tower height 0, so the centre is 0).
  drevtest::WriteFile(
      dir.File("part.xml"),
      "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><serializable><real name=\"flatRadius\">4</real>"
      "<int name=\"edgeWidth\">0</int></serializable></Stream>\n");
  EXPECT_TRUE(m.GenerateTerrain(dir.File("part.xml")));
  EXPECT_FLOAT_EQ(m.Vertex(8, 8).y, 0.0f);
  // Vertex (3, 3) is about 7 units from the centre, outside the flat radius of 4, so it shows that
  // the slopes were generated too.
  EXPECT_NE(m.Vertex(3, 3).y, 9.0f);
  drevtest::WriteFile(dir.File("junk.xml"), "not xml at all");
  // A new map is used because the first one no longer has its starting height of 9.
  HeightMap k;
  BuildFlat(k, 17, 17, 9);
  EXPECT_FALSE(k.GenerateTerrain(dir.File("junk.xml")));
  EXPECT_FLOAT_EQ(k.Vertex(3, 3).y, 9.0f);
}

TEST_F(HeightMapFiles, BadSizesAndMissingImagesAreReported) {
  struct Case {
    const char* what;
    int w, d;
    float tileScale;
    const char* log;
  } cases[] = {{"too wide", 513, 257, 1, "is not between 2 and 512"},
               {"one row", 17, 1, 1, "is not between 2 and 512"},
               {"zero tile scale", 17, 17, 0, "TileScale"},
               {"negative tile scale", 17, 17, -2, "TileScale"}};
  for (const Case& k : cases) {
    HeightMap m;
    m.Map = "Textures/Terrain/Height1.png";
    m.MapWidthSize = k.w;
    m.MapDepthSize = k.d;
    m.TileScale = k.tileScale;
    m.AutoBuildTerrain = false;
    // A refused size or scale leaves the map unbuilt, and the queries must cope with having no
    // grid: height 0, no hit and no planes.
    m.Load();
    EXPECT_FALSE(m.IsBuilt()) << k.what;
    EXPECT_TRUE(drevtest::Logged(k.log)) << k.what;
    Vector3 hit;
    EXPECT_EQ(m.SampleHeight(1, 1), 0.0f);
    EXPECT_FALSE(m.IntersectRay({1, 10, 1}, {0, -1, 0}, hit));
    std::vector<DREV::Plane> planes;
    m.GetCollisionPlanes({1, 0, 1}, planes, 5);
    EXPECT_TRUE(planes.empty());
  }
  HeightMap missing;
  missing.Map = "Textures/Terrain/NoSuchImage.png";
  missing.MapWidthSize = missing.MapDepthSize = 17;
  missing.AutoBuildTerrain = false;
  missing.Load();
  // A missing image is treated more mildly than a bad size: it is logged, but the map is still
  // built, with every height 0.
  EXPECT_TRUE(missing.IsBuilt()) << "flat ground";
  EXPECT_TRUE(drevtest::Logged("cannot read height image Textures/Terrain/NoSuchImage.png"));
  EXPECT_EQ(missing.SampleHeight(3, 3), 0.0f);
}

TEST_F(HeightMapFiles, ExportWritesGreyTwentyLevelsBelow) {
  drevtest::TempDir dir;
  // The grey depends on the column alone, so the checks hold whichever way the rows are written.
  plat::Image img = Grey(4, 4, [](unsigned x, unsigned) { return uint8_t(x == 0 ? 255 : (x == 1 ? 20 : 100)); });
  HeightMap m;
  // A height scale other than 255 shows that the export divides it out again. Grey 100 becomes a
  // height of about 15.7, goes back to 100 and is written as 80 after the 20 levels are taken off.
  Build(m, &img, 4, 4, 1.0f, 40.0f);
  ASSERT_TRUE(m.ExportBitmap(dir.File("out.bmp")));
  plat::DecodedImage back;
  ASSERT_TRUE(plat::LoadImageFile(dir.File("out.bmp"), &back, nullptr));
  const plat::Image& b = back.faces[0];
  // The image is 512 wide whatever the map's size; this map fills only a 4 x 4 corner of it and
  // the rest is black.
  ASSERT_EQ(b.width, 512u);
  auto at = [&](unsigned x, unsigned y) { return b.rgba[(size_t(y) * b.width + x) * 4]; };
  EXPECT_EQ(at(0, 0), 235);  // a height of HeightScale
  EXPECT_EQ(at(1, 0), 0);    // 20 / 255 of HeightScale
  EXPECT_NEAR(at(2, 3), 80, 1);
  EXPECT_EQ(at(100, 100), 0);  // outside the map
}

}  // namespace
