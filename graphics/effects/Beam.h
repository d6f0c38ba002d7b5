#pragma once
// Short-lived textured ribbons between two points (lasers, lightning, zaps), drawn additively,
// always facing the camera and optionally wobbling with value noise. The graphics drev owns the
// list and draws it once a frame, removing beams that have expired or lost their owner cog.
#include <cstdint>
#include <memory>
#include <vector>

#include "DREV/math/Vector3.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

class Beam;

class BeamList {
 public:
  BeamList() = default;
  ~BeamList() { DeleteAll(); }
  BeamList(const BeamList&) = delete;
  BeamList& operator=(const BeamList&) = delete;
  // Forgets the storage without deleting the beams.
  void Clear() { beams.clear(); }
  void DeleteAll();
  std::vector<Beam*> beams;
};

class Beam {
 public:
  enum Kind { STRAIGHT = 0, WOBBLE = 1, WOBBLE_SPIKE = 2, LASER = 3, RED_BEAM = 4, WOBBLE_VIEW = 5 };
  static constexpr int kMinSegments = 2;
  static constexpr float kMinMitre = 0.2f;

  Beam(float lifetime, const Vector3& start, const Vector3& end, float width, float amplitude, int32_t segments,
       float frequency, int32_t kind);
  // A new beam on the list; null (reported) when it has fewer than two segments.
  static Beam* Create(BeamList& list, uint32_t owner, float lifetime, float sx, float sy, float sz, float ex, float ey,
                      float ez, float width, float amplitude, int32_t segments, float frequency, int32_t kind);
  // The same, moving one unit along its direction every frame.
  static Beam* CreateMoving(BeamList& list, uint32_t owner, float lifetime, float sx, float sy, float sz, float ex,
                            float ey, float ez, float width, float amplitude, int32_t segments, float frequency,
                            int32_t kind, float move);

  // The polyline at the beam's age, seen from eye with view direction look.
  std::vector<Vector3> Polyline(const Vector3& look) const;
  // The unit sides of each segment, facing the eye (a zero side stays zero).
  static std::vector<Vector3> Sides(const std::vector<Vector3>& points, const Vector3& eye);
  // The sides and half-widths at both ends of segment k: averaged with the neighbours' sides and
  // mitred, the stretch limited to five times the width.
  struct Joint {
    Vector3 s0, s1;
    float w0 = 0, w1 = 0;
  };
  static Joint SegmentJoint(const std::vector<Vector3>& sides, size_t k, float width);
  // The texture of segment k of a polyline of count segments.
  const char* SegmentTexture(size_t k, size_t count) const;

  uint32_t owner = 0;
  float age = 0;
  float lifetime = 0;
  Vector3 start, end;
  float width = 0;
  int32_t segments = 0;
  float length = 0;
  float segmentLength = 0;
  float frequency = 0;
  float amplitude = 0;
  Vector3 side, side2, direction;
  float move = 0;
  float phase = 0;
  int32_t kind = 0;
};

// The beam pass: expires beams, advances the rest by dt and draws them.
void DrawBeams(BeamList& list, float dt);

// Four sprite-ring vertices of a ribbon quad as a strip; the index of the first.
int BuildBeamQuad(const Vector3& s0, const Vector3& s1, const Vector3& p0, const Vector3& p1, float w0, float w1);

}  // namespace DREV
