// Distance functions, surface nets and the mesh clean-up of the shape library.
#include "tools/art/Sdf.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

namespace drevtools::art {

namespace {

using DREV::Cross;
using DREV::Dot;
// Written out on the dot product for the distance formulas below.
float Len(const Vector3& a) { return std::sqrt(Dot(a, a)); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }

// Signed distance to one primitive: negative inside, zero on the surface, positive outside. Shapes
// with a turn first bring the point into their own frame by the inverse rotation.
float Primitive1(const Primitive& s, const Vector3& p) {
  switch (s.prim) {
    case Prim::Sphere: return Len(p - s.a) - s.r0;
    case Prim::Ellipsoid: {
      const Vector3 q = Quat::InverseRotateVector(s.turn, p - s.a);
      const Vector3 q1{q.x / s.size.x, q.y / s.size.y, q.z / s.size.z};
      // The ellipsoid has no simple exact distance, so its scaled length is divided by a gradient
      // estimate. It is exact on the surface: for half-sizes of 2 and a point 3 along x, k0 = 1.5
      // and k1 = 0.75 give 1.5 * 0.5 / 0.75 = 1. At the centre k1 vanishes, and the smallest
      // half-size is the depth.
      const Vector3 q2{q.x / (s.size.x * s.size.x), q.y / (s.size.y * s.size.y), q.z / (s.size.z * s.size.z)};
      const float k0 = Len(q1), k1 = Len(q2);
      return k1 > 1e-9f ? k0 * (k0 - 1) / k1 : -std::min({s.size.x, s.size.y, s.size.z});
    }
    case Prim::Capsule:
    case Prim::Cone: {
      const Vector3 pa = p - s.a, ba = s.b - s.a;
      const float bb = Dot(ba, ba);
      // The nearest place on the segment from a to b, as a share of its length, which also blends
      // the two radii. A segment of no length acts as a sphere of radius r0.
      const float h = bb > 0 ? std::clamp(Dot(pa, ba) / bb, 0.0f, 1.0f) : 0.0f;
      return Len(pa - ba * h) - Mix(s.r0, s.r1, h);
    }
    case Prim::RoundBox: {
      const Vector3 q = Quat::InverseRotateVector(s.turn, p - s.a);
      // The box is shrunk by the rounding radius and the distance then lowered by it, so size
      // remains the outer half extent with the rounding included.
      const Vector3 d{std::fabs(q.x) - s.size.x + s.r0, std::fabs(q.y) - s.size.y + s.r0,
                      std::fabs(q.z) - s.size.z + s.r0};
      const Vector3 o{std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
      // The first term measures outside the shrunken box and the second inside it; at least one of
      // them is zero.
      return Len(o) + std::min(std::max({d.x, d.y, d.z}), 0.0f) - s.r0;
    }
    case Prim::Torus: {
      const Vector3 q = Quat::InverseRotateVector(s.turn, p - s.a);
      // The ring lies in the xz plane with radius size.x, and size.y is the radius of its tube.
      const float x = std::sqrt(q.x * q.x + q.z * q.z) - s.size.x;
      return std::sqrt(x * x + q.y * q.y) - s.size.y;
    }
    case Prim::Cylinder: {
      const Vector3 q = Quat::InverseRotateVector(s.turn, p - s.a);
      // Reduces to two dimensions, the distance from the axis and the height, then works like the
      // round box: r0 is the radius, size.y the half height and r1 the rounding of the rim.
      const float dx = std::sqrt(q.x * q.x + q.z * q.z) - s.r0 + s.r1, dy = std::fabs(q.y) - s.size.y + s.r1;
      const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
      return std::min(std::max(dx, dy), 0.0f) + std::sqrt(ox * ox + oy * oy) - s.r1;
    }
  }
  return 1e9f;
}

}  // namespace

float Sdf::PartDistance(size_t i, const Vector3& p) const { return Primitive1(parts[i], p); }

// Folds the primitives in list order, so a cut affects what was added before it and leaves later
// additions whole.
float Sdf::Distance(const Vector3& p) const {
  float d = 1e9f;
  bool first = true;
  for (const Primitive& s : parts) {
    const float e = Primitive1(s, p);
    if (first) {
      // A cut in first place has nothing to cut, so the space stays empty.
      d = s.op == Op::Add ? e : 1e9f;
      first = false;
      continue;
    }
    // The small floor avoids dividing by zero; a blend of 0 then acts as a hard join.
    const float k = std::max(s.blend, 1e-5f);
    if (s.op == Op::Add) {
      // A smooth minimum. Once the distances differ by k or more, h is 0 or 1 and the smaller one
      // is taken unchanged. Where both are 0 and k = 0.2, h = 0.5 and the result is -0.05, a
      // fillet that fills the seam.
      const float h = std::clamp(0.5f + 0.5f * (e - d) / k, 0.0f, 1.0f);
      d = Mix(e, d, h) - k * h * (1 - h);
    } else {
      // The smooth maximum of d and -e: a point inside both the body and the cutter comes out
      // positive, that is, outside.
      const float h = std::clamp(0.5f - 0.5f * (d + e) / k, 0.0f, 1.0f);
      d = Mix(d, -e, h) + k * h * (1 - h);
    }
  }
  return d;
}

Vector3 Sdf::Normal(const Vector3& p) const {
  // Central differences of the whole blended field. The common factor 1 / (2e) is left out because
  // the result is scaled to unit length; a flat field gives +y.
  const float e = 1e-3f;
  Vector3 n{Distance({p.x + e, p.y, p.z}) - Distance({p.x - e, p.y, p.z}),
            Distance({p.x, p.y + e, p.z}) - Distance({p.x, p.y - e, p.z}),
            Distance({p.x, p.y, p.z + e}) - Distance({p.x, p.y, p.z - e})};
  const float l = Len(n);
  return l > 0 ? n * (1 / l) : Vector3{0, 1, 0};
}

void Sdf::Bounds(Vector3& lo, Vector3& hi) const {
  lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
  auto grow = [&](const Vector3& c, float r) {
    lo = {std::min(lo.x, c.x - r), std::min(lo.y, c.y - r), std::min(lo.z, c.z - r)};
    hi = {std::max(hi.x, c.x + r), std::max(hi.y, c.y + r), std::max(hi.z, c.z + r)};
  };
  for (const Primitive& s : parts) {
    // Cuts can only take material away, so they do not widen the box. Without an added primitive,
    // lo stays above hi.
    if (s.op != Op::Add) continue;
    switch (s.prim) {
      case Prim::Sphere: grow(s.a, s.r0); break;
      case Prim::Capsule:
      case Prim::Cone: grow(s.a, s.r0), grow(s.b, s.r1); break;
      case Prim::Ellipsoid: grow(s.a, std::max({s.size.x, s.size.y, s.size.z})); break;
      // Half the diagonal covers the box at whatever turn it has, at the price of a looser fit.
      case Prim::RoundBox: grow(s.a, Len(s.size)); break;
      case Prim::Torus: grow(s.a, s.size.x + s.size.y); break;
      case Prim::Cylinder: grow(s.a, std::sqrt(s.r0 * s.r0 + s.size.y * s.size.y)); break;
    }
  }
}

// Samples the field on a grid, joins the surface crossings into triangles, simplifies them, cuts
// them at material borders, and then gives the vertices texture coordinates and bone weights. The
// bounds must enclose the shape, and the cell must be above zero.
SurfaceMesh MeshSdf(const Sdf& sdf, const Vector3& lo, const Vector3& hi, const MeshOptions& opt) {
  const float c = opt.cell;
  // The grid starts two cells before lo and ends at least two past hi, leaving empty space around
  // the surface so that it can close. For an extent of 1 and a cell of 0.25 there are 9 points,
  // from lo - 0.5 to lo + 1.5.
  const Vector3 o = lo - Vector3{2 * c, 2 * c, 2 * c};
  const int nx = int(std::ceil((hi.x - lo.x) / c)) + 5, ny = int(std::ceil((hi.y - lo.y) / c)) + 5,
            nz = int(std::ceil((hi.z - lo.z) / c)) + 5;
  auto at = [&](int i, int j, int k) { return size_t(i) + size_t(nx) * (size_t(j) + size_t(ny) * size_t(k)); };
  auto point = [&](int i, int j, int k) { return Vector3{o.x + c * float(i), o.y + c * float(j), o.z + c * float(k)}; };
  // Storage and sampling grow with the cube of the resolution: halving the cell costs about eight
  // times as much.
  std::vector<float> field(size_t(nx) * size_t(ny) * size_t(nz));
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) field[at(i, j, k)] = sdf.Distance(point(i, j, k));

  // One vertex a cell the surface crosses, at the mean of its edge crossings.
  std::vector<int> cellVertex(field.size(), -1);
  std::vector<Vector3> pos;
  // Bits 0, 1 and 2 of a corner's number are its x, y and z steps. The edge table names corners by
  // these numbers, so the two must change together.
  static const int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  static const int kEdge[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                   {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int k = 0; k + 1 < nz; ++k)
    for (int j = 0; j + 1 < ny; ++j)
      for (int i = 0; i + 1 < nx; ++i) {
        float v[8];
        int inside = 0;
        for (int q = 0; q < 8; ++q) {
          v[q] = field[at(i + kCorner[q][0], j + kCorner[q][1], k + kCorner[q][2])];
          // Exactly zero counts as outside; the tests on edges below use the same rule, so cells
          // and quads agree.
          inside += v[q] < 0;
        }
        if (inside == 0 || inside == 8) continue;
        Vector3 sum{0, 0, 0};
        int n = 0;
        for (const auto& e : kEdge) {
          if ((v[e[0]] < 0) == (v[e[1]] < 0)) continue;
          // Where the straight line between the two values meets zero: -0.25 and 0.75 give t =
          // 0.25. The ends differ in sign, so the divisor is not zero.
          const float t = v[e[0]] / (v[e[0]] - v[e[1]]);
          const Vector3 a = point(i + kCorner[e[0]][0], j + kCorner[e[0]][1], k + kCorner[e[0]][2]);
          const Vector3 b = point(i + kCorner[e[1]][0], j + kCorner[e[1]][1], k + kCorner[e[1]][2]);
          sum += a + (b - a) * t;
          ++n;
        }
        cellVertex[at(i, j, k)] = int(pos.size());
        // A cell with corners on both sides has at least one crossed edge, so n is not zero.
        pos.push_back(sum * (1.0f / float(n)));
      }

  // A quad across every grid edge the surface crosses, from the four cells around it.
  std::vector<uint32_t> idx;
  auto quad = [&](int a, int b, int cc, int d) {
    // A cell without a vertex holds -1, and a quad that would need it is left out.
    if (a < 0 || b < 0 || cc < 0 || d < 0) return;
    // Splitting along the shorter diagonal avoids long thin triangles.
    const bool shortDiag = Len(pos[size_t(a)] - pos[size_t(cc)]) < Len(pos[size_t(b)] - pos[size_t(d)]);
    if (shortDiag)
      idx.insert(idx.end(), {uint32_t(a), uint32_t(b), uint32_t(cc), uint32_t(a), uint32_t(cc), uint32_t(d)});
    else
      idx.insert(idx.end(), {uint32_t(a), uint32_t(b), uint32_t(d), uint32_t(b), uint32_t(cc), uint32_t(d)});
  };
  auto cv = [&](int i, int j, int k) { return cellVertex[at(i, j, k)]; };
  // Starts at 1 because the quads reach back to the cells at index - 1.
  for (int k = 1; k + 1 < nz; ++k)
    for (int j = 1; j + 1 < ny; ++j)
      for (int i = 1; i + 1 < nx; ++i) {
        const bool in = field[at(i, j, k)] < 0;
        if (in != (field[at(i + 1, j, k)] < 0))
          quad(cv(i, j - 1, k - 1), cv(i, j, k - 1), cv(i, j, k), cv(i, j - 1, k));
        if (in != (field[at(i, j + 1, k)] < 0))
          quad(cv(i - 1, j, k - 1), cv(i, j, k - 1), cv(i, j, k), cv(i - 1, j, k));
        if (in != (field[at(i, j, k + 1)] < 0))
          quad(cv(i - 1, j - 1, k), cv(i, j - 1, k), cv(i, j, k), cv(i - 1, j, k));
      }
  // Wind every face outward, as the field's gradient says.
  for (size_t f = 0; f + 2 < idx.size(); f += 3) {
    const Vector3 &p = pos[idx[f]], &q = pos[idx[f + 1]], &r = pos[idx[f + 2]];
    // The quads come out with either winding, so each triangle's normal is compared with the field
    // at its centre, and two corners are swapped if they disagree.
    const Vector3 n = Cross(q - p, r - q);
    if (Dot(n, sdf.Normal((p + q + r) * (1.0f / 3))) < 0) std::swap(idx[f + 1], idx[f + 2]);
  }

  // Simplify, leaving room for the faces the material boundaries will cut (two more each).
  const Vector3 ext = hi - lo;
  // Cuts have no say in the material. On a tie the earlier primitive wins.
  auto nearest = [&](const Vector3& p) {
    float best = 1e9f;
    int m = 0;
    for (size_t i = 0; i < sdf.parts.size(); ++i) {
      if (sdf.parts[i].op != Op::Add) continue;
      const float d = sdf.PartDistance(i, p);
      if (d < best) best = d, m = sdf.parts[i].material;
    }
    return m;
  };
  // Runs parallel to pos, so whatever appends a position later must append here too.
  std::vector<int> vertexMaterial(pos.size());
  for (size_t v = 0; v < pos.size(); ++v) vertexMaterial[v] = nearest(pos[v]);
  // Returns a shorter index list over the same positions. The first simplifier keeps to maxError
  // and may stop above the target; the sloppy one then goes on with a much looser limit, giving up
  // the connectivity for the count.
  auto simplify = [&](size_t target) {
    std::vector<uint32_t> out(idx.size());
    size_t count = meshopt_simplify(out.data(), idx.data(), idx.size(), &pos[0].x, pos.size(), sizeof(Vector3),
                                    target * 3, opt.maxError, 0, nullptr);
    if (count > target * 3) {
      std::vector<uint32_t> sloppy(count);
      count = meshopt_simplifySloppy(sloppy.data(), out.data(), count, &pos[0].x, pos.size(), sizeof(Vector3),
                                     target * 3, 1.0f, nullptr);
      out.assign(sloppy.begin(), sloppy.begin() + long(count));
    }
    out.resize(count);
    return out;
  };
  auto mixed = [&](const std::vector<uint32_t>& faces) {
    size_t n = 0;
    for (size_t f = 0; f + 2 < faces.size(); f += 3)
      n += vertexMaterial[faces[f]] != vertexMaterial[faces[f + 1]] ||
           vertexMaterial[faces[f]] != vertexMaterial[faces[f + 2]];
    return n;
  };
  const size_t goal = size_t(opt.targetTriangles);
  size_t target = goal;
  std::vector<uint32_t> simple = simplify(target);
  // Each mixed face may become three, so it counts two extra. With a goal of 150, 150 faces of
  // which 40 are mixed make 230, and the next target is 150 * 150 / 230 - 8 = 89. Every pass
  // starts again from the full mesh.
  for (int pass = 0; pass < 4; ++pass) {
    const size_t total = simple.size() / 3 + 2 * mixed(simple);
    if (total <= goal || target < goal / 4) break;
    target = target * goal / total - 8;
    simple = simplify(target);
  }

  // Materials: each face takes the nearest added primitive at its centre; each corner is a
  // vertex of its own for every (position, material, projection) it is used with.
  // Faces whose corners lie on two materials are cut along the line where the two are equally
  // near, so that a boundary (an eye, a band) runs smooth instead of along the faces' edges.
  auto materialDistance = [&](const Vector3& p, int material) {
    float best = 1e9f;
    for (size_t i = 0; i < sdf.parts.size(); ++i)
      if (sdf.parts[i].op == Op::Add && sdf.parts[i].material == material)
        best = std::min(best, sdf.PartDistance(i, p));
    return best;
  };
  std::vector<uint32_t> faces;
  std::vector<int> faceMaterial;
  std::map<std::tuple<uint32_t, uint32_t>, uint32_t> cuts;
  // The key is the sorted pair of ends, so two faces sharing an edge get the same new vertex and
  // no crack opens between them. fa and fb must have opposite signs.
  auto cutPoint = [&](uint32_t a, uint32_t b, float fa, float fb) {
    const auto key = std::make_tuple(std::min(a, b), std::max(a, b));
    auto it = cuts.find(key);
    if (it != cuts.end()) return it->second;
    const float t = fa / (fa - fb);
    pos.push_back(pos[a] + (pos[b] - pos[a]) * t);
    // Keeps the array as long as pos; the material of a cut point is not looked up.
    vertexMaterial.push_back(-1);
    return cuts.emplace(key, uint32_t(pos.size() - 1)).first->second;
  };
  for (size_t f = 0; f + 2 < simple.size(); f += 3) {
    const uint32_t c[3] = {simple[f], simple[f + 1], simple[f + 2]};
    const int m[3] = {vertexMaterial[c[0]], vertexMaterial[c[1]], vertexMaterial[c[2]]};
    const Vector3 centre = (pos[c[0]] + pos[c[1]] + pos[c[2]]) * (1.0f / 3);
    // The corner whose material differs from the other two, which share one. It stays -1 when the
    // three agree or all differ.
    int lone = -1;
    if (m[0] != m[1] && m[1] == m[2]) lone = 0;
    if (m[1] != m[0] && m[0] == m[2]) lone = 1;
    if (m[2] != m[0] && m[0] == m[1]) lone = 2;
    bool done = false;
    if (lone >= 0) {
      const uint32_t l = c[lone], pq[2] = {c[(lone + 1) % 3], c[(lone + 2) % 3]};
      const int ml = m[lone], mo = m[(lone + 1) % 3];
      // Negative where the lone corner's material is nearer, positive where the other one is, zero
      // on the border.
      auto fOf = [&](uint32_t v) { return materialDistance(pos[v], ml) - materialDistance(pos[v], mo); };
      const float fl = fOf(l), fp = fOf(pq[0]), fq = fOf(pq[1]);
      const float tp = fl / (fl - fp), tq = fl / (fl - fq);
      // Cuts when the signs fit the corners' materials and both points lie 8 to 92 percent along
      // their edges, as a cut near a corner would leave slivers. Otherwise the face stays whole.
      if (fl < 0 && fp > 0 && fq > 0 && tp > 0.08f && tp < 0.92f && tq > 0.08f && tq < 0.92f) {
        const uint32_t e1 = cutPoint(l, pq[0], fl, fp), e2 = cutPoint(l, pq[1], fl, fq);
        // One triangle for the lone corner and two for the remaining quad, in the old winding,
        // with their materials pushed in the same order.
        faces.insert(faces.end(), {l, e1, e2, e1, pq[0], pq[1], e1, pq[1], e2});
        faceMaterial.insert(faceMaterial.end(), {ml, mo, mo});
        done = true;
      }
    }
    if (!done) {
      faces.insert(faces.end(), {c[0], c[1], c[2]});
      // An uncut face takes the material of its majority, or the nearest at its centre if its
      // corners all differ.
      faceMaterial.push_back(m[0] == m[1] || m[0] == m[2] ? m[0] : m[1] == m[2] ? m[1] : nearest(centre));
    }
  }
  SurfaceMesh out;
  // Corners that agree in position, material and projection share one output vertex; a difference
  // in one of them makes a seam.
  std::map<std::tuple<uint32_t, int, int>, uint32_t> split;
  const float margin = 0.04f, cols = float(opt.atlasColumns);
  for (size_t f = 0; f + 2 < faces.size(); f += 3) {
    const Vector3 &p = pos[faces[f]], &q = pos[faces[f + 1]], &r = pos[faces[f + 2]];
    // Faces with almost no area have no dependable normal to choose a projection by.
    if (Len(Cross(q - p, r - p)) < 1e-8f) continue;
    const int mat = faceMaterial[f / 3];
    const Vector3 n = Cross(q - p, r - q);
    const int axis = std::fabs(n.x) > std::fabs(n.y) && std::fabs(n.x) > std::fabs(n.z) ? 0
                     : std::fabs(n.y) > std::fabs(n.z)                                  ? 1
                                                                                        : 2;
    for (int e = 0; e < 3; ++e) {
      const uint32_t src = faces[f + size_t(e)];
      const auto key = std::make_tuple(src, mat, axis);
      auto it = split.find(key);
      if (it == split.end()) {
        const Vector3 v = pos[src];
        // Box projection along the face's main axis, over the model's bounds, into the cell.
        const float t[3] = {(v.x - lo.x) / std::max(ext.x, 1e-3f), (v.y - lo.y) / std::max(ext.y, 1e-3f),
                            (v.z - lo.z) / std::max(ext.z, 1e-3f)};
        // Faces along x are mapped by z and y, those along y by x and z, the rest by x and y.
        // Height is flipped so that the model's top lies at the small v.
        const float su = axis == 0 ? t[2] : t[0], sv = axis == 1 ? t[2] : 1 - t[1];
        const float cu = float(mat % opt.atlasColumns), cvv = float(mat / opt.atlasColumns);
        // With 4 columns, material 6 sits in column 2, row 1; su = 0.5 gives u = (2 + 0.04 + 0.46)
        // / 4 = 0.625. The margin keeps samples off the neighbouring cells. Rows are divided by
        // the column count as well, so the atlas is as many cells high as wide.
        const float u = (cu + margin + std::clamp(su, 0.0f, 1.0f) * (1 - 2 * margin)) / cols;
        const float w = (cvv + margin + std::clamp(sv, 0.0f, 1.0f) * (1 - 2 * margin)) / cols;
        it = split.emplace(key, uint32_t(out.positions.size())).first;
        out.positions.push_back(v);
        // Taken from the field and not from the face, so the copies of a vertex along a seam have
        // equal normals and shade smoothly.
        out.normals.push_back(sdf.Normal(v));
        out.uvs.push_back({u, w});
        out.materials.push_back(mat);
      }
      out.indices.push_back(it->second);
    }
  }
  // Weights: every primitive near the vertex shares it, by how much farther it is than the
  // nearest one.
  for (const Vector3& v : out.positions) {
    std::map<int, float> byBone;
    float dmin = 1e9f;
    std::vector<std::pair<int, float>> d;
    for (size_t i = 0; i < sdf.parts.size(); ++i) {
      if (sdf.parts[i].op != Op::Add) continue;
      const float di = sdf.PartDistance(i, v);
      d.push_back({sdf.parts[i].bone, di});
      dmin = std::min(dmin, di);
    }
    for (const auto& [bone, di] : d) {
      // The extra distance in units of weightSpread. The nearest primitive has x = 0 and weight 1,
      // so the sum is not zero; one spread farther gives about 0.37, or shares of 0.73 and 0.27.
      // Primitives of the same bone add up.
      const float x = (di - dmin) / opt.weightSpread;
      if (x < 4) byBone[bone] += std::exp(-x * x);
    }
    std::vector<std::pair<int, float>> w(byBone.begin(), byBone.end());
    // Sorting first makes the cut to four drop the weakest bones and puts the largest weight in
    // front.
    std::sort(w.begin(), w.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (w.size() > 4) w.resize(4);
    float sum = 0;
    for (const auto& x : w) sum += x.second;
    std::array<std::pair<int, float>, 4> four{};
    for (size_t i = 0; i < 4; ++i)
      four[i] = i < w.size() ? std::make_pair(w[i].first, w[i].second / sum) : std::make_pair(0, 0.0f);
    // Renormalise exactly, the largest weight taking the rounding.
    float rest = 1;
    for (size_t i = 1; i < 4; ++i) rest -= four[i].second;
    four[0].second = rest;
    out.weights.push_back(four);
  }
  // Vertex cache order, then fetch order.
  meshopt_optimizeVertexCache(out.indices.data(), out.indices.data(), out.indices.size(), out.positions.size());
  std::vector<uint32_t> remap(out.positions.size());
  // Numbers the vertices by first use in the index list and marks unused ones ~0u, so it has to
  // follow the reordering of the triangles.
  const size_t unique =
      meshopt_optimizeVertexFetchRemap(remap.data(), out.indices.data(), out.indices.size(), out.positions.size());
  SurfaceMesh ordered;
  ordered.positions.resize(unique);
  ordered.normals.resize(unique);
  ordered.uvs.resize(unique);
  ordered.materials.resize(unique);
  ordered.weights.resize(unique);
  // Every attribute moves by the same table; one left out would no longer match its vertex.
  for (size_t i = 0; i < remap.size(); ++i) {
    if (remap[i] == ~0u) continue;
    ordered.positions[remap[i]] = out.positions[i];
    ordered.normals[remap[i]] = out.normals[i];
    ordered.uvs[remap[i]] = out.uvs[i];
    ordered.materials[remap[i]] = out.materials[i];
    ordered.weights[remap[i]] = out.weights[i];
  }
  // The indices still hold the old numbers and are translated last.
  for (uint32_t i : out.indices) ordered.indices.push_back(remap[i]);
  return ordered;
}

}  // namespace drevtools::art
