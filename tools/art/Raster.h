/*
 * PoseModel turns the stored vertices into posed world positions and normals, and RasterModel
 * calls it first and draws from its two arrays, indexed by sub-mesh and then by vertex. Each
 * triangle is projected in parallel, without perspective, and filled pixel by pixel where its
 * interpolated depth beats the depth buffer. The colour is one texel times a light factor worked
 * out from the world normal. The image must already have its size and pixel storage, since drawing
 * writes straight over its background.
 */
#pragma once
// A small software renderer for the pictures made from the models (icons, concept art): the
// model posed at a moment of one of its animations, seen from a direction, textured from its
// atlas and lit by a sun and a sky, into an RGBA image with a z-buffer.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/ImageFile.h"
#include "tools/art/ArtModel.h"

namespace drevtools::art {

// World positions and normals of every sub-mesh's vertices at time t of animation a (-1: rest).
inline void PoseModel(const ArtModel& m, int a, float t, std::vector<std::vector<Vector3>>& pos,
                      std::vector<std::vector<Vector3>>& nrm) {
  // Finds the last key at or before t and blends towards the next one. With keys at 0, 0.5 and 1,
  // t = 0.75 gives k = 1 and u = 0.5. Times before the first key or after the last hold that key.
  // The path needs at least one key, or the index of the last one wraps round.
  auto sample = [&](size_t path, Quat& r, Vector3& p, Vector3& s) {
    const std::vector<DmfKey>& keys = m.animations[size_t(a)].paths[path];
    size_t k = 0;
    while (k + 1 < keys.size() && keys[k + 1].time <= t) ++k;
    const DmfKey& k0 = keys[k];
    const DmfKey& k1 = keys[std::min(k + 1, keys.size() - 1)];
    // Two keys with the same time, or k0 and k1 being the same last key, would divide by zero, so
    // u stays 0 there.
    const float u = k1.time > k0.time ? std::clamp((t - k0.time) / (k1.time - k0.time), 0.0f, 1.0f) : 0.0f;
    const Quat q0{k0.rotation[0], k0.rotation[1], k0.rotation[2], k0.rotation[3]};
    const Quat q1{k1.rotation[0], k1.rotation[1], k1.rotation[2], k1.rotation[3]};
    r = Quat::Slerp(q0, q1, u);
    r.Normalize();
    p = Vector3{k0.position[0], k0.position[1], k0.position[2]} * (1 - u) +
        Vector3{k1.position[0], k1.position[1], k1.position[2]} * u;
    s = Vector3{k0.scale[0], k0.scale[1], k0.scale[2]} * (1 - u) + Vector3{k1.scale[0], k1.scale[1], k1.scale[2]} * u;
  };
  // Multiplies the normal as a row vector by the upper 3x3 part, leaving the translation out, and
  // brings it back to unit length. A result of zero length returns the normal as it came in.
  auto turnNormal = [](const Vector3& n, const Matrix4& w) {
    Vector3 r{n.x * w.m[0][0] + n.y * w.m[1][0] + n.z * w.m[2][0], n.x * w.m[0][1] + n.y * w.m[1][1] + n.z * w.m[2][1],
              n.x * w.m[0][2] + n.y * w.m[1][2] + n.z * w.m[2][2]};
    const float l = r.Length();
    return l > 0 ? r * (1 / l) : n;
  };
  pos.assign(m.subs.size(), {});
  nrm.assign(m.subs.size(), {});
  // Sub-meshes keep these default matrices when the model is neither skinned nor made of animated
  // rigid parts.
  std::vector<Matrix4> place(m.subs.size());
  std::vector<Matrix4> palette;
  if (m.kind == FileKind::Skinned) {
    const std::vector<Matrix4> rest = RestWorld(m.bones);
    std::vector<Matrix4> world(m.bones.size());
    palette.resize(m.bones.size());
    // Parents must stand before their children in the bone list, because world[parent] is read in
    // the same pass that fills it.
    for (size_t i = 0; i < m.bones.size(); ++i) {
      Quat r = m.bones[i].restRotation;
      Vector3 p = m.bones[i].restPosition, s{1, 1, 1};
      if (a >= 0) sample(i, r, p, s);
      // The sampled scale is not used for bones; they take the turn and the position.
      const Matrix4 local = Matrix4::FromRotationTranslation(p, r);
      world[i] = m.bones[i].parent < 0 ? local : local * world[size_t(m.bones[i].parent)];
      Matrix4 bind;
      rest[i].Inverse(bind);
      // With row vectors the left matrix acts first: the inverse rest matrix takes a vertex into
      // the bone's own frame, and the posed matrix carries it out again.
      palette[i] = bind * world[i];
    }
  } else if (m.kind == FileKind::RigidParts && !m.animations.empty()) {
    for (size_t i = 0; i < m.subs.size(); ++i) {
      Quat r;
      Vector3 p, s;
      if (a >= 0) {
        sample(i, r, p, s);
      } else {
        // Rigid parts have no separate rest pose, so the first key of the first animation stands
        // in for it.
        const DmfKey& k = m.animations[0].paths[i].front();
        r = {k.rotation[0], k.rotation[1], k.rotation[2], k.rotation[3]};
        p = {k.position[0], k.position[1], k.position[2]};
        s = {k.scale[0], k.scale[1], k.scale[2]};
      }
      const Matrix4 local = Matrix4::FromRotationScale3Translation(r, s, p);
      // 0xFFFFFFFF marks a part without a parent. Other parts need their parent earlier in the
      // list, as its matrix is read here already finished.
      place[i] = m.subs[i].parent == 0xFFFFFFFFu ? local : local * place[m.subs[i].parent];
    }
  }
  for (size_t si = 0; si < m.subs.size(); ++si) {
    const DmfSubMesh& s = m.subs[si];
    for (size_t v = 0; v < s.vertices.size(); ++v) {
      const Vector3 p{s.vertices[v].position[0], s.vertices[v].position[1], s.vertices[v].position[2]};
      const Vector3 n{s.vertices[v].normal[0], s.vertices[v].normal[1], s.vertices[v].normal[2]};
      if (m.kind == FileKind::Skinned) {
        Vector3 sum{0, 0, 0}, ns{0, 0, 0};
        // Influences lie in one flat array with a fixed number per vertex. The sum is not divided
        // afterwards, so a vertex's weights must add up to 1 to keep its position true.
        for (uint32_t k = 0; k < s.influencesPerVertex; ++k) {
          const DmfInfluence& inf = s.influences[v * s.influencesPerVertex + k];
          sum += Transform(p, palette[inf.bone]) * inf.weight;
          ns += turnNormal(n, palette[inf.bone]) * inf.weight;
        }
        pos[si].push_back(sum);
        // Blending normals shortens them; this pass through turnNormal is there for its rescaling
        // to unit length.
        nrm[si].push_back(turnNormal(ns, Matrix4{}));
      } else {
        pos[si].push_back(Transform(p, place[si]));
        nrm[si].push_back(turnNormal(n, place[si]));
      }
    }
  }
}

struct View {
  float yaw = 0.5f, pitch = 0.35f;  // the camera turns about the model
  Vector3 centre{0, 0, 0};
  float halfSize = 2;  // world units from the centre to the image edge
};

// Draws the model over img (whose pixels are the background), returning the pixels it covered.
inline int RasterModel(const ArtModel& m, const plat::Image& texture, const View& view, int anim, float t,
                       plat::Image& img) {
  std::vector<std::vector<Vector3>> pos, nrm;
  PoseModel(m, anim, t, pos, nrm);
  const int w = int(img.width), h = int(img.height);
  // The start depth lies far behind the model, so the first face on a pixel wins.
  std::vector<float> depth(size_t(w) * size_t(h), 1e30f);
  const float cy = std::cos(view.yaw), sy = std::sin(view.yaw), cp = std::cos(view.pitch), sp = std::sin(view.pitch);
  // Camera looks toward +z in its own frame from in front of the model (the model faces -z).
  auto toView = [&](const Vector3& p) {
    // Turns the offset from the centre about y by the yaw, then about x by the pitch. The
    // resulting z grows away from the viewer and serves as depth.
    const Vector3 q = p - view.centre;
    const float x = q.x * cy + q.z * sy, z0 = -q.x * sy + q.z * cy;
    const float y = q.y * cp - z0 * sp, z = q.y * sp + z0 * cp;
    return Vector3{x, y, z};
  };
  // Points towards the sun in world space, like the normals, so the lit side stays with the model
  // when the view turns.
  const Vector3 sun = [] {
    Vector3 s{-0.4f, 0.8f, -0.45f};
    return s * (1 / s.Length());
  }();
  int covered = 0;
  for (size_t si = 0; si < m.subs.size(); ++si) {
    const DmfSubMesh& s = m.subs[si];
    std::vector<Vector3> sp2(pos[si].size());
    for (size_t v = 0; v < pos[si].size(); ++v) {
      const Vector3 q = toView(pos[si][v]);
      // Maps -halfSize..halfSize onto the image and flips y, since rows run downwards. With
      // halfSize 2 and a width of 256, x = 1 lands at 0.75 * 256 = 192.
      sp2[v] = {(q.x / view.halfSize * 0.5f + 0.5f) * float(w), (0.5f - q.y / view.halfSize * 0.5f) * float(h), q.z};
    }
    for (size_t f = 0; f + 2 < s.indices.size(); f += 3) {
      const uint16_t i0 = s.indices[f], i1 = s.indices[f + 1], i2 = s.indices[f + 2];
      const Vector3 &a = sp2[i0], &b = sp2[i1], &c = sp2[i2];
      // Twice the signed area. Both windings are drawn; just the faces seen edge-on are skipped,
      // as the weights below divide by this value.
      const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      if (std::fabs(area) < 1e-8f) continue;
      const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x})))),
                x1 = std::min(w - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
      const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y})))),
                y1 = std::min(h - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const float px = float(x) + 0.5f, py = float(y) + 0.5f;
          // Weights of the corners a, b and c at the pixel centre. Dividing by the signed area
          // makes them positive inside for either winding.
          const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
          const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
          const float w2 = 1 - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          const float z = w0 * a.z + w1 * b.z + w2 * c.z;
          float& d = depth[size_t(y) * size_t(w) + size_t(x)];
          if (z >= d) continue;
          d = z;
          // Plain linear weights are exact for the texture coordinates here because the projection
          // has no perspective.
          const float u = w0 * s.vertices[i0].uv[0] + w1 * s.vertices[i1].uv[0] + w2 * s.vertices[i2].uv[0];
          const float v = w0 * s.vertices[i0].uv[1] + w1 * s.vertices[i1].uv[1] + w2 * s.vertices[i2].uv[1];
          Vector3 n = nrm[si][i0] * w0 + nrm[si][i1] * w1 + nrm[si][i2] * w2;
          n = n * (1 / std::max(n.Length(), 1e-6f));
          // A floor of 0.35, up to 0.15 of sky for normals facing up, and up to 0.65 of sun. A
          // normal straight up gets about 0.35 + 0.15 + 0.52 = 1.02, which is why the colour is
          // clamped below.
          const float light = 0.35f + 0.15f * (0.5f + 0.5f * n.y) + 0.65f * std::max(0.0f, DREV::Dot(n, sun));
          // Takes the nearest texel without filtering. Coordinates outside 0..1 stick to the
          // border, and u = 1 would otherwise index one texel past the row.
          const int tx = std::clamp(int(u * float(texture.width)), 0, int(texture.width) - 1);
          const int ty = std::clamp(int(v * float(texture.height)), 0, int(texture.height) - 1);
          const uint8_t* tp = &texture.rgba[(size_t(ty) * texture.width + size_t(tx)) * 4];
          uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
          for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::clamp(float(tp[k]) * light, 0.0f, 255.0f));
          p[3] = 255;
          ++covered;
        }
    }
  }
  return covered;
}

}  // namespace drevtools::art
