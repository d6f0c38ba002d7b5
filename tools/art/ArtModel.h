/*
 * Holds a model in memory while a generator fills it, then judges it and turns it into file bytes.
 * The model's kind decides which of its lists count and which writer calls are made. RestWorld
 * serves both the check of the skeleton and the bind matrices, and ModelBounds serves both the
 * radius check and the bounds written, so the values checked are computed the same way as those
 * stored. ModelBytes reports no errors and indexes freely, so a model has to pass CheckModel
 * before it is written. Matrices act on row vectors throughout: a local matrix stands left of its
 * parent's world matrix.
 */
#pragma once
// One model file as the art generators build it: sub-meshes, the rest pose of its bones, its
// animations or its points. CheckModel finds what would make a bad file (and names the model);
// SaveModel writes it through the dmf writer with bind matrices made from the rest pose.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "DREV/math/Matrix4.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"
#include "tools/DmfWriter.h"
#include "tools/art/ArtContract.h"

namespace drevtools::art {

using DREV::Matrix4;
using DREV::Quat;
using DREV::Vector3;

// The largest bone palette a skinned draw has.
inline constexpr int kMaxPaletteBones = 30;

// A bone's place in the list is its number: parents, influences and animation paths all refer to
// it by that index, so reordering bones means renumbering those too.
struct ArtBone {
  std::string name;
  // Any negative value marks a root; otherwise it is the index of an earlier bone.
  int parent = -1;
  Vector3 restPosition;  // in the parent's frame
  Quat restRotation;
};

// A plain container that enforces nothing while it is filled. Sub-meshes count for the three mesh
// kinds, bones for skinned models and path sets, and points for the Points kind.
struct ArtModel {
  std::string file;
  FileKind kind = FileKind::Static;
  std::vector<DmfSubMesh> subs;
  std::vector<ArtBone> bones;  // skinned skeleton, or the paths of a path set
  std::vector<DmfAnimation> animations;
  std::vector<std::array<float, 3>> points;
};

// Builds a quaternion with the scalar first. The axis need not be of unit length, as its length is
// divided out: half a turn about (0, 2, 0) gives s = 1/2 and so y = 1, with a scalar of about 0.
// The len > 0 test only avoids dividing by zero; a zero axis leaves just the scalar part.
inline Quat AxisAngle(const Vector3& axis, float angle) {
  const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  const float s = std::sin(angle / 2) / (len > 0 ? len : 1);
  return {std::cos(angle / 2), axis.x * s, axis.y * s, axis.z * s};
}

// World matrices of the bones at rest (parents come before children).
inline std::vector<Matrix4> RestWorld(const std::vector<ArtBone>& bones) {
  // One pass is enough because a parent's matrix is finished before its children need it. A parent
  // index at or after the child would read a matrix that is not yet computed.
  std::vector<Matrix4> world(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    const Matrix4 local = Matrix4::FromRotationTranslation(bones[i].restPosition, bones[i].restRotation);
    world[i] = bones[i].parent < 0 ? local : local * world[size_t(bones[i].parent)];
  }
  return world;
}

// Multiplies a row vector by the matrix, so the translation sits in row 3. A column-vector matrix
// would have to be transposed first.
inline Vector3 Transform(const Vector3& v, const Matrix4& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

inline int TriangleCount(const ArtModel& m) {
  int n = 0;
  for (const DmfSubMesh& s : m.subs) n += int(s.indices.size() / 3);
  return n;
}

// Bounds about the origin of the model as it stands at rest: rigid parts are placed by the
// first key of the first animation.
inline void ModelBounds(const ArtModel& m, float& radius, float min[3], float max[3]) {
  // The radius is measured from the origin and not from the middle of the box: a lone vertex at
  // (3, 4, 0) gives 5, although its box has no size.
  radius = 0;
  for (int i = 0; i < 3; ++i) min[i] = 1e30f, max[i] = -1e30f;
  // Kinds other than rigid parts leave these matrices as constructed, which counts on a default
  // Matrix4 being the identity. Skinned vertices are therefore measured just as they are stored.
  std::vector<Matrix4> place(m.subs.size());
  if (m.kind == FileKind::RigidParts && !m.animations.empty()) {
    for (size_t i = 0; i < m.subs.size(); ++i) {
      // Needs one path per sub-mesh with at least one key in it. CheckModel tests both before it
      // calls this function.
      const std::vector<DmfKey>& path = m.animations[0].paths[i];
      const DmfKey& k = path.front();
      const Matrix4 local = Matrix4::FromRotationScale3Translation(
          {k.rotation[0], k.rotation[1], k.rotation[2], k.rotation[3]}, {k.scale[0], k.scale[1], k.scale[2]},
          {k.position[0], k.position[1], k.position[2]});
      // 0xFFFFFFFF marks a part without a parent. Any other parent must have a lower index, so
      // that its matrix in place is already complete.
      const uint32_t parent = m.subs[i].parent;
      place[i] = parent == 0xFFFFFFFFu ? local : local * place[parent];
    }
  }
  for (size_t i = 0; i < m.subs.size(); ++i)
    for (const DmfVertex& v : m.subs[i].vertices) {
      const Vector3 p = Transform({v.position[0], v.position[1], v.position[2]}, place[i]);
      radius = std::max(radius, p.Length());
      const float c[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) min[k] = std::min(min[k], c[k]), max[k] = std::max(max[k], c[k]);
    }
  // Without sub-meshes the start values of 1e30 and -1e30 would remain, so the box collapses to
  // the origin.
  if (m.subs.empty())
    for (int k = 0; k < 3; ++k) min[k] = max[k] = 0;
}

// What is wrong with the model, or empty. Row is the contract's row for the file (may be null).
inline std::string CheckModel(const ArtModel& m, const ModelRow* row) {
  auto fail = [&](const std::string& why) { return m.file + ": " + why; };
  // Path sets and point files carry no mesh, so the sub-mesh, triangle and radius rules are
  // skipped for them.
  const bool hasMesh = m.kind == FileKind::Static || m.kind == FileKind::RigidParts || m.kind == FileKind::Skinned;
  if (hasMesh && m.subs.empty()) return fail("no sub-mesh");
  // The tests build on each other: sizes come before the indices that rely on them, and the first
  // failure ends the check, so only one reason is ever reported.
  for (size_t si = 0; si < m.subs.size(); ++si) {
    const DmfSubMesh& s = m.subs[si];
    const std::string where = "sub-mesh " + std::to_string(si) + ": ";
    if (s.vertices.empty() || s.indices.empty()) return fail(where + "empty");
    // With 65535 vertices the highest index is 65534, so no valid index equals 0xFFFF.
    if (s.vertices.size() > 65535) return fail(where + "more vertices than 16-bit indices reach");
    if (s.indices.size() % 3 != 0) return fail(where + "indices are not whole triangles");
    // Adjacency holds one entry per triangle edge, three to a face, laid out like the indices.
    if (s.adjacency.size() != s.indices.size()) return fail(where + "adjacency does not match the faces");
    const size_t faces = s.indices.size() / 3;
    for (size_t f = 0; f < faces; ++f) {
      const uint16_t a = s.indices[f * 3], b = s.indices[f * 3 + 1], c = s.indices[f * 3 + 2];
      if (a >= s.vertices.size() || b >= s.vertices.size() || c >= s.vertices.size())
        return fail(where + "index out of range in face " + std::to_string(f));
      if (a == b || b == c || a == c) return fail(where + "degenerate face " + std::to_string(f));
      const Vector3 p{s.vertices[a].position[0], s.vertices[a].position[1], s.vertices[a].position[2]};
      const Vector3 q{s.vertices[b].position[0], s.vertices[b].position[1], s.vertices[b].position[2]};
      const Vector3 r{s.vertices[c].position[0], s.vertices[c].position[1], s.vertices[c].position[2]};
      const Vector3 e1 = q - p, e2 = r - p;
      // The cross product's length is twice the triangle's area, so it also catches three
      // different corners that lie on a line or share a position. A NaN gets past this comparison
      // and is caught by the finite test on positions below.
      const Vector3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
      if (n.Length() < 1e-9f) return fail(where + "zero-area face " + std::to_string(f));
      // An entry is either the number of the neighbouring face or 0xFFFF for an edge without one.
      // It counts faces, not vertices.
      for (int e = 0; e < 3; ++e)
        if (s.adjacency[f * 3 + size_t(e)] != 0xFFFF && s.adjacency[f * 3 + size_t(e)] >= faces)
          return fail(where + "adjacency out of range in face " + std::to_string(f));
    }
    for (const DmfVertex& v : s.vertices) {
      for (float x : v.position)
        if (!std::isfinite(x)) return fail(where + "position not finite");
      const float nl = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
      // Written as a negated less-than so that a NaN normal fails too.
      if (!(std::fabs(nl - 1) < 0.02f)) return fail(where + "normal not of unit length");
    }
    if (m.kind == FileKind::Skinned) {
      if (s.influencesPerVertex < 1 || s.influencesPerVertex > 4) return fail(where + "1 to 4 influences a vertex");
      // Influences form one flat list with a fixed number per vertex: with 4 each, vertex 2 owns
      // entries 8 to 11. Unused slots still have to be there and name an existing bone.
      if (s.influences.size() != s.vertices.size() * s.influencesPerVertex) return fail(where + "influence count");
      for (size_t v = 0; v < s.vertices.size(); ++v) {
        float sum = 0;
        for (uint32_t k = 0; k < s.influencesPerVertex; ++k) {
          const DmfInfluence& inf = s.influences[v * s.influencesPerVertex + k];
          if (inf.bone >= m.bones.size()) return fail(where + "influence names a missing bone");
          if (inf.weight < 0) return fail(where + "negative weight");
          sum += inf.weight;
        }
        // Weights must add up to 1 within 0.001, so 0.5 + 0.3 + 0.2 passes and 0.5 + 0.4 fails.
        if (std::fabs(sum - 1) > 1e-3f)
          return fail(where + "weights of vertex " + std::to_string(v) + " sum to " + std::to_string(sum));
      }
    } else if (!s.influences.empty()) {
      return fail(where + "influences on an unskinned mesh");
    }
  }
  if (m.kind == FileKind::RigidParts) {
    std::set<uint32_t> ids;
    for (size_t i = 0; i < m.subs.size(); ++i) {
      if (m.subs[i].id != i) return fail("part ids must be 0..n-1 in order");
      // Parents first lets ModelBounds place the parts in a single pass, and it also rules out
      // cycles.
      if (m.subs[i].parent != 0xFFFFFFFFu && m.subs[i].parent >= i) return fail("a part's parent must come before it");
    }
    if (m.animations.empty()) return fail("rigid parts need their animations");
  }
  if (m.kind == FileKind::Skinned || m.kind == FileKind::PathSet) {
    if (m.bones.empty()) return fail("no bones");
    // The palette limit applies to skinned models only; a path set may have more bones.
    if (m.kind == FileKind::Skinned && int(m.bones.size()) > kMaxPaletteBones)
      return fail("more bones than the palette");
    // This must come before RestWorld, which uses parent as an index without testing it. A root
    // passes, as its parent is negative.
    for (size_t i = 0; i < m.bones.size(); ++i)
      if (m.bones[i].parent >= int(i)) return fail("bone " + std::to_string(i) + " comes before its parent");
    // Bind and rest: every bind matrix undoes its bone's rest pose.
    const std::vector<Matrix4> world = RestWorld(m.bones);
    for (size_t i = 0; i < world.size(); ++i) {
      Matrix4 inv;
      // BindBones drops the result of Inverse, so this is where a pose that cannot be inverted is
      // turned away.
      if (!world[i].Inverse(inv)) return fail("bone " + std::to_string(i) + " has a singular rest pose");
      const Matrix4 id = inv * world[i];
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          if (std::fabs(id.m[r][c] - (r == c ? 1.0f : 0.0f)) > 1e-4f)
            return fail("bind of bone " + std::to_string(i) + " does not undo its rest pose");
    }
  }
  // Rigid parts are animated per sub-mesh, the other kinds per bone. A static model without bones
  // can thus only have animations with no paths.
  const size_t paths = m.kind == FileKind::RigidParts ? m.subs.size() : m.bones.size();
  for (const DmfAnimation& a : m.animations) {
    if (a.paths.size() != paths)
      return fail("animation " + a.name + " has " + std::to_string(a.paths.size()) + " paths");
    if (!(a.length > 0)) return fail("animation " + a.name + " has no length");
    for (size_t p = 0; p < a.paths.size(); ++p) {
      const std::vector<DmfKey>& keys = a.paths[p];
      // Each path needs a key at exactly 0, so a pose exists from the start and ModelBounds can
      // take the first key.
      if (keys.empty() || keys.front().time != 0)
        return fail("animation " + a.name + " path " + std::to_string(p) + " must start at 0");
      // Times must rise strictly, so two keys at the same moment are refused, and so is a NaN.
      for (size_t k = 1; k < keys.size(); ++k)
        if (!(keys[k].time > keys[k - 1].time)) return fail("animation " + a.name + " keys out of order");
      if (keys.back().time > a.length + 1e-4f) return fail("animation " + a.name + " keys past its length");
      for (const DmfKey& k : keys) {
        const float ql = std::sqrt(k.rotation[0] * k.rotation[0] + k.rotation[1] * k.rotation[1] +
                                   k.rotation[2] * k.rotation[2] + k.rotation[3] * k.rotation[3]);
        if (std::fabs(ql - 1) > 1e-3f) return fail("animation " + a.name + " rotation not of unit length");
        // Skinned keys carry the rest translation (the root may move).
        if (m.kind == FileKind::Skinned && m.bones[p].parent >= 0) {
          const Vector3 r = m.bones[p].restPosition;
          if (std::fabs(k.position[0] - r.x) + std::fabs(k.position[1] - r.y) + std::fabs(k.position[2] - r.z) > 1e-4f)
            return fail("animation " + a.name + " moves bone " + std::to_string(p) + " off its rest place");
        }
      }
    }
  }
  if (m.kind == FileKind::Points && m.points.empty()) return fail("no points");
  // Everything from here compares with the contract, so a null row leaves only the tests of the
  // model against itself.
  if (row) {
    if (row->kind != m.kind) return fail("kind differs from the contract");
    if (hasMesh && int(m.subs.size()) != row->subMeshes)
      return fail("has " + std::to_string(m.subs.size()) + " sub-meshes, the contract " +
                  std::to_string(row->subMeshes));
    if ((m.kind == FileKind::Skinned || m.kind == FileKind::PathSet) && int(m.bones.size()) != row->bones)
      return fail("has " + std::to_string(m.bones.size()) + " bones, the contract " + std::to_string(row->bones));
    if (m.animations.size() != row->animations.size()) return fail("animation count differs from the contract");
    // Animations are matched by position, so the same names in another order fail.
    for (size_t i = 0; i < m.animations.size(); ++i)
      if (m.animations[i].name != row->animations[i].name ||
          std::fabs(m.animations[i].length - row->animations[i].length) > 1e-4f)
        return fail("animation " + std::to_string(i) + " is " + m.animations[i].name + ", the contract " +
                    std::string(row->animations[i].name));
    // The budget is inclusive: a model with exactly that many triangles passes.
    if (hasMesh && TriangleCount(m) > row->triangleBudget)
      return fail(std::to_string(TriangleCount(m)) + " triangles, over the budget of " +
                  std::to_string(row->triangleBudget));
    if (hasMesh) {
      float radius, min[3], max[3];
      ModelBounds(m, radius, min, max);
      // The tolerance is a share of the contract's radius and not a distance, so large models may
      // be off by more.
      if (std::fabs(radius - row->radius) > kRadiusTolerance * row->radius)
        return fail("radius " + std::to_string(radius) + ", the contract " + std::to_string(row->radius));
    }
  }
  return {};
}

// Bind matrices: the inverse of each bone's rest world matrix.
inline std::vector<DmfBone> BindBones(const std::vector<ArtBone>& bones) {
  // Output keeps the order of the input, so the bone numbers in the influences still fit.
  std::vector<DmfBone> out;
  const std::vector<Matrix4> world = RestWorld(bones);
  for (size_t i = 0; i < bones.size(); ++i) {
    DmfBone b;
    // Negative parents become 0xFFFFFFFF, the unsigned mark for a root that the rigid parts use as
    // well.
    b.parent = bones[i].parent < 0 ? 0xFFFFFFFFu : uint32_t(bones[i].parent);
    Matrix4 inv;
    world[i].Inverse(inv);
    // Stored row by row: element (r, c) goes to r * 4 + c, which puts the translation at 12, 13
    // and 14.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) b.matrix[r * 4 + c] = inv.m[r][c];
    out.push_back(b);
  }
  return out;
}

// Picks the blocks of the file by kind. The mesh kinds open with Mesh, while path sets and points
// call Header themselves before their data.
inline std::string ModelBytes(const ArtModel& m) {
  DmfWriter w;
  switch (m.kind) {
    case FileKind::Static:
    case FileKind::RigidParts:
    case FileKind::Skinned: {
      float radius, min[3], max[3];
      ModelBounds(m, radius, min, max);
      const uint32_t kind = m.kind == FileKind::Skinned      ? kDmfSkinned
                            : m.kind == FileKind::RigidParts ? kDmfRigidParts
                                                             : kDmfStatic;
      w.Mesh(radius, min, max, kind, m.subs);
      if (m.kind == FileKind::Skinned) w.Skeleton(BindBones(m.bones));
      // Skinned and rigid models get an animation block even when the list is empty; a static one
      // gets it only when it has animations.
      if (m.kind != FileKind::Static || !m.animations.empty()) w.Animations(m.animations);
      break;
    }
    case FileKind::PathSet: {
      w.Header();
      std::vector<DmfNamedBone> named;
      // Only names and parents go into a path set; the rest pose of its bones is not written.
      for (const ArtBone& b : m.bones) named.push_back({b.name, b.parent < 0 ? 0xFFFFFFFFu : uint32_t(b.parent)});
      w.NamedSkeleton(named);
      w.Animations(m.animations);
      break;
    }
    case FileKind::Points:
      w.Header();
      w.Points(m.points);
      break;
  }
  return w.Bytes();
}

}  // namespace drevtools::art
