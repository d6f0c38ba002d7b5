// Adjacency with welded positions and smooth normals for triangle lists.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/MeshTools.h"

using namespace plat;

namespace {

// A unit cube of 24 vertices, four per side, so every corner is replicated three times.
void Cube(std::vector<MeshPoint>* p, std::vector<uint32_t>* idx) {
  const float s[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < 6; ++f) {
    int axis = s[f][0] != 0 ? 0 : s[f][1] != 0 ? 1 : 2;
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    float sign = s[f][axis];
    uint32_t base = uint32_t(p->size());
    for (int k = 0; k < 4; ++k) {
      MeshPoint q{};
      q[axis] = sign;
      q[u] = (k & 1) ? 1.0f : -1.0f;
      q[v] = (k & 2) ? 1.0f : -1.0f;
      p->push_back(q);
    }
    // Wound so the face normal points along the side's direction.
    if (sign > 0)
      idx->insert(idx->end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
    else
      idx->insert(idx->end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
  }
}

TEST(MeshTools, QuadAdjacencyAcrossTheSharedEdge) {
  std::vector<MeshPoint> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  std::vector<int32_t> adj;
  ASSERT_TRUE(GenerateAdjacency(p, {0, 1, 2, 2, 1, 3}, 0.01f, &adj));
  EXPECT_EQ(adj, (std::vector<int32_t>{-1, 1, -1, 0, -1, -1}));
  // Split vertices at (almost) the same place are welded.
  std::vector<MeshPoint> split = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.001f, 1, 0}, {1, 0.001f, 0}, {1, 1, 0}};
  ASSERT_TRUE(GenerateAdjacency(split, {0, 1, 2, 3, 4, 5}, 0.01f, &adj));
  EXPECT_EQ(adj, (std::vector<int32_t>{-1, 1, -1, 0, -1, -1}));
  ASSERT_TRUE(GenerateAdjacency(split, {0, 1, 2, 3, 4, 5}, 0.0f, &adj));
  EXPECT_EQ(adj, (std::vector<int32_t>{-1, -1, -1, -1, -1, -1}));
  EXPECT_FALSE(GenerateAdjacency(p, {0, 1, 4}, 0.01f, &adj));
  EXPECT_FALSE(GenerateAdjacency(p, {0, 1}, 0.01f, &adj));
}

TEST(MeshTools, CubeNormalsFlatWithoutAdjacencySmoothWithIt) {
  std::vector<MeshPoint> p;
  std::vector<uint32_t> idx;
  Cube(&p, &idx);
  std::vector<MeshPoint> n;
  ASSERT_TRUE(ComputeVertexNormals(p, idx, nullptr, &n));
  EXPECT_FLOAT_EQ(n[0][0], 1.0f);  // first side faces +x
  EXPECT_FLOAT_EQ(n[0][1], 0.0f);
  std::vector<int32_t> adj;
  ASSERT_TRUE(GenerateAdjacency(p, idx, 0.01f, &adj));
  for (int32_t a : adj) EXPECT_GE(a, 0);  // a closed cube has a neighbour on every edge
  ASSERT_TRUE(ComputeVertexNormals(p, idx, &adj, &n));
  const float d = 1.0f / std::sqrt(3.0f);
  for (size_t i = 0; i < p.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[i][k], p[i][k] * d, 1e-5f) << "vertex " << i;
  std::vector<int32_t> shortAdj(3, -1);
  EXPECT_FALSE(ComputeVertexNormals(p, idx, &shortAdj, &n));
}

TEST(MeshTools, UnusedAndDegenerateVerticesGetZero) {
  std::vector<MeshPoint> p = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 5, 5}};
  std::vector<MeshPoint> n;
  ASSERT_TRUE(ComputeVertexNormals(p, {0, 1, 2}, nullptr, &n));
  for (const MeshPoint& v : n) EXPECT_EQ(v, (MeshPoint{0, 0, 0}));
}

}  // namespace

namespace {

// Positions far beyond any cell number, infinite or not numbers come from damaged model files:
// welding stays defined, and split copies of one far point still weld.
TEST(MeshTools, FarAndNonFinitePositionsWeldWithoutOverflow) {
  const float far = 3e38f, inf = INFINITY, nan = NAN;
  std::vector<MeshPoint> p = {{far, 0, 0}, {far, far, 0},  {-far, 0, 0}, {far, far, 0}, {far, 0, 0},
                              {0, 0, far}, {inf, -inf, 0}, {nan, 0, 0},  {0, nan, inf}};
  std::vector<int32_t> adj;
  ASSERT_TRUE(GenerateAdjacency(p, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0.01f, &adj));
  EXPECT_EQ(adj[0], 1);  // edge 0-1 is edge 4-3 of the second triangle
  EXPECT_EQ(adj[3], 0);
  std::vector<MeshPoint> n;
  EXPECT_TRUE(ComputeVertexNormals(p, {0, 1, 2, 3, 4, 5, 6, 7, 8}, &adj, &n));
}

}  // namespace
