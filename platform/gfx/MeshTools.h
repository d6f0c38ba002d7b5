#pragma once
// Stands in for the two D3DX mesh helpers the model loaders use: face adjacency with welding of
// coincident positions (GenerateAdjacency) and smooth vertex normals (D3DXComputeNormals). Plain
// arrays in, plain arrays out; the mesh code keeps its own vertex and index buffers.
#include <array>
#include <cstdint>
#include <vector>

namespace plat {

using MeshPoint = std::array<float, 3>;

// Three entries per triangle: the triangle across edges 0-1, 1-2 and 2-0, or -1. Positions
// closer than epsilon count as one point. Indices past the positions give false.
bool GenerateAdjacency(const std::vector<MeshPoint>& positions, const std::vector<uint32_t>& indices, float epsilon,
                       std::vector<int32_t>* adjacency);

// Unit normals per vertex: the angle-weighted average of the normals of the triangles that use
// the vertex; with adjacency, vertices that adjacent triangles join across an edge (positions
// within 0.01) are smoothed as one. Vertices no triangle uses get (0, 0, 0). False for indices past the positions or an
// adjacency list of the wrong length.
bool ComputeVertexNormals(const std::vector<MeshPoint>& positions, const std::vector<uint32_t>& indices,
                          const std::vector<int32_t>* adjacency, std::vector<MeshPoint>* normals);

}  // namespace plat
