#pragma once
// Models of rigid parts made from shapes: each part its own sub-mesh, built about its pivot,
// placed on its parent by its rest key, and moved by the animations' keys.
#include <functional>
#include <string>
#include <vector>

#include "tools/art/ArtAnim.h"
#include "tools/art/Sdf.h"
#include "tools/art/SurfaceToDmf.h"

namespace drevtools::art {

struct PartDef {
  std::string name;
  int parent = -1;
  Vector3 pivot;  // in the parent's frame
  Quat rest;      // the part's turn at rest, in the parent's frame
  Sdf shape;      // in the part's own frame
  int triangles = 150;
  float cell = 0.1f;
  float maxY = 1e9f;  // flat tops kept exactly at this height (the tower's levels)
};

using PartCurve = std::function<void(std::string_view anim, float t, float u, Pose& pose)>;

// A turn that carries the part's +y axis onto dir, checked against the engine's matrices.
Quat TurnYOnto(const Vector3& dir);

ArtModel BuildRigid(const ModelRow& row, const std::vector<PartDef>& parts, const PartCurve& curve,
                    float keysPerSecond = 15);

}  // namespace drevtools::art
