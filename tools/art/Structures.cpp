// The tower (a round keep in bands whose tops answer its break levels), the walls and the
// chunks they break into, with their atlases.
#include <cmath>

#include "tools/art/ArtGenerators.h"
#include "tools/art/Paint.h"
#include "tools/art/Prims.h"
#include "tools/art/Rigid.h"
#include "tools/art/StandIns.h"

namespace drevtools::art {

namespace {

// Models the tower, walls and chunks as distance fields and paints the tower's and wall's atlases.
// These cell numbers tie shapes to pictures: primitives carry one as their material, and the
// painters fill the slot of the same number, so reordering them changes both sides. A tower part's
// index in TowerParts is also its index in the pose that TowerCurve moves and in the ranges of
// Falls, so the three must be renumbered together. Walls and chunks have no parts or curves: each
// is one field, bounded and meshed once its last primitive is in.
enum TowerCell { kBricks, kDarkStone, kRoof, kWoodCell, kWindow, kBanner, kIron, kMoss, kSlab };

Quat Around(const Vector3& axis, float a) { return AxisAngle(axis, a); }

// Crenels cut around a ring of radius r at height y.
void Crenels(Sdf& s, float r, float y, int count, float size) {
  // Call this after the rim has been added, since a cut works on what came before it. Each box is
  // centred on the rim's top, so only its lower half bites: the gallery ends at 18.5 and a size of
  // 0.32 gives notches down to 18.18.
  for (int i = 0; i < count; ++i) {
    const float a = 2 * kPi * (float(i) + 0.5f) / float(count);
    s.Add(Cut(Box({r * std::cos(a), y, r * std::sin(a)}, {size, size, size}, 0.02f, kBricks, 0), 0.05f));
  }
}

// Windows: dark recesses with a glow at the back.
void Windows(Sdf& s, float r, float y, int count, float phase) {
  for (int i = 0; i < count; ++i) {
    // The phase is a fraction of one step between windows. With six windows, 0.5 starts the ring
    // at 30 degrees and 0 starts it at 0, so the two rings interleave.
    const float a = 2 * kPi * (float(i) + phase) / float(count);
    const Vector3 at{r * std::cos(a), y, r * std::sin(a)};
    s.Add(Box(at * 0.97f, {0.45f, 0.8f, 0.45f}, 0.15f, kWindow, 0, 0.02f, Around({0, 1, 0}, -a)));
  }
}

std::vector<PartDef> TowerParts() {
  // Sized in full at the start and never grown, because the blocks below hold references into its
  // elements. The highest index written is 20, so kTowerSubMeshes must be at least 21.
  std::vector<PartDef> p(kTowerSubMeshes);
  for (int i = 0; i < kTowerSubMeshes; ++i) p[size_t(i)].name = "Part" + std::to_string(i);
  const Quat none{};
  // 0: the plinth and the gate, up to 6.5.
  {
    Sdf& s = p[0].shape;
    // The half height is 3.125 about 3.375, so the drum runs from 0.25, the top of the slab in
    // part 20, to 6.5, the top of its band.
    s.Add(Cylinder({0, 3.375f, 0}, 6.9f, 3.125f, kBricks, 0, none, 0.05f));
    s.Add(Cylinder({0, 0.9f, 0}, 7.4f, 0.65f, kDarkStone, 0, none, 0.3f));
    // The gate faces -z and reaches z = -7.3, so it stands 0.4 out from the drum's radius of 6.9.
    s.Add(Box({0, 2.2f, -6.8f}, {1.4f, 2.0f, 0.5f}, 0.3f, kWoodCell, 0, 0.05f));
    s.Add(Cylinder({0, 6.2f, 0}, 7.1f, 0.3f, kDarkStone, 0, none, 0.1f));
    p[0].maxY = 6.5f, p[0].triangles = 320, p[0].cell = 0.22f;
  }
  // 1, 2: the lower drum in two halves, 6.5 to 10.5.
  for (int h = 1; h <= 2; ++h) {
    Sdf& s = p[size_t(h)].shape;
    s.Add(Cylinder({0, 8.5f, 0}, 6.2f, 2.0f, kBricks, 0, none, 0.05f));
    // The box removes the half that the other part supplies: for part 1 it covers x from 0 to 8,
    // leaving the side of negative x, and part 2 is the mirror image.
    s.Add(Cut(Box({h == 1 ? 4.0f : -4.0f, 8.5f, 0}, {4.0f, 3.0f, 7.0f}, 0, kBricks, 0), 0.01f));
    Windows(s, 6.1f, 8.6f, 6, h == 1 ? 0.5f : 0.0f);
    p[size_t(h)].maxY = 10.5f, p[size_t(h)].triangles = 260, p[size_t(h)].cell = 0.2f;
  }
  // 3: the middle drum; 4: the gallery ledge; 5: a side turret (to 18.5).
  {
    Sdf& s = p[3].shape;
    s.Add(Cylinder({0, 14.5f, 0}, 5.7f, 4.0f, kBricks, 0, none, 0.05f));
    Windows(s, 5.6f, 14.0f, 5, 0.2f);
    p[3].maxY = 18.5f, p[3].triangles = 300, p[3].cell = 0.2f;
    Sdf& l = p[4].shape;
    l.Add(Cylinder({0, 17.9f, 0}, 6.5f, 0.6f, kDarkStone, 0, none, 0.05f));
    // Hollows the ledge into a ring. The cutter is taller than the ledge (16.9 to 18.9 against
    // 17.3 to 18.5), so it opens both faces, and its radius of 5.4 is under the drum's 5.7, so no
    // gap shows between ring and wall.
    l.Add(Cut(Cylinder({0, 17.9f, 0}, 5.4f, 1.0f, kDarkStone, 0), 0.02f));
    Crenels(l, 6.3f, 18.5f, 14, 0.32f);
    p[4].maxY = 18.5f, p[4].triangles = 300, p[4].cell = 0.15f;
    Sdf& t = p[5].shape;
    t.Add(Cylinder({5.6f, 14.0f, 2.0f}, 1.3f, 4.0f, kBricks, 0, none, 0.05f));
    // A capsule with unequal radii makes the pointed roof: wide at the eaves, narrow at the tip.
    t.Add(Capsule({5.6f, 17.6f, 2.0f}, {5.6f, 18.45f, 2.0f}, 1.55f, 0.25f, kRoof, 0, 0.05f));
    p[5].maxY = 18.5f, p[5].triangles = 200, p[5].cell = 0.15f;
  }
  // 6: the upper drum; 7: its parapet; 8-10: corner turrets (to 25).
  {
    Sdf& s = p[6].shape;
    s.Add(Cylinder({0, 21.5f, 0}, 5.0f, 3.0f, kBricks, 0, none, 0.05f));
    Windows(s, 4.9f, 21.5f, 4, 0.0f);
    p[6].maxY = 25.0f, p[6].triangles = 260, p[6].cell = 0.2f;
    Sdf& c = p[7].shape;
    c.Add(Cylinder({0, 24.2f, 0}, 5.8f, 0.8f, kDarkStone, 0, none, 0.05f));
    // Cut through like the gallery: the hole's radius of 4.8 leaves the ring overlapping the drum
    // of radius 5.0 by 0.2.
    c.Add(Cut(Cylinder({0, 24.3f, 0}, 4.8f, 1.0f, kDarkStone, 0), 0.02f));
    Crenels(c, 5.5f, 25.0f, 12, 0.35f);
    p[7].maxY = 25.0f, p[7].triangles = 320, p[7].cell = 0.15f;
    for (int i = 0; i < 3; ++i) {
      const float a = 2 * kPi * float(i) / 3 + 0.6f;
      const Vector3 at{5.2f * std::cos(a), 0, 5.2f * std::sin(a)};
      Sdf& t = p[size_t(8 + i)].shape;
      t.Add(Cylinder(at + Vector3{0, 22.8f, 0}, 0.9f, 1.6f, kBricks, 0, none, 0.05f));
      t.Add(Capsule(at + Vector3{0, 21.0f, 0}, at + Vector3{0, 22.0f, 0}, 0.3f, 0.9f, kDarkStone, 0, 0.2f));
      t.Add(Capsule(at + Vector3{0, 24.2f, 0}, at + Vector3{0, 24.95f, 0}, 1.1f, 0.2f, kRoof, 0, 0.05f));
      p[size_t(8 + i)].maxY = 25.0f, p[size_t(8 + i)].triangles = 150, p[size_t(8 + i)].cell = 0.14f;
    }
  }
  // 11-18: the top keep, its roof, the flag and the small roofs (25 to 32).
  {
    Sdf& k = p[11].shape;
    k.Add(Cylinder({0, 26.8f, 0}, 3.6f, 1.8f, kBricks, 0, none, 0.05f));
    Windows(k, 3.5f, 27.0f, 4, 0.25f);
    p[11].triangles = 220, p[11].cell = 0.16f;
    Sdf& r = p[12].shape;
    r.Add(Cylinder({0, 28.7f, 0}, 4.1f, 0.25f, kDarkStone, 0, none, 0.05f));
    p[12].triangles = 120, p[12].cell = 0.14f;
    Sdf& roof = p[13].shape;
    roof.Add(Capsule({0, 28.8f, 0}, {0, 31.2f, 0}, 4.0f, 0.2f, kRoof, 0, 0.05f));
    p[13].triangles = 200, p[13].cell = 0.16f;
    Sdf& pole = p[14].shape;
    pole.Add(Capsule({0, 30.8f, 0}, {0, 31.85f, 0}, 0.1f, 0.1f, kIron, 0, 0.02f));
    p[14].maxY = kTowerTop, p[14].triangles = 60, p[14].cell = 0.05f;
    Sdf& flag = p[15].shape;
    // The inner edge lies at x = 0.7 - 0.6 = 0.1, the pole's radius, so the flag touches the pole.
    flag.Add(Box({0.7f, 31.45f, 0}, {0.6f, 0.35f, 0.04f}, 0.03f, kBanner, 0, 0.02f));
    // Thin parts need a fine grid: the flag is only about 0.08 thick, and the 0.2 spacing of the
    // drums could step right over it.
    p[15].triangles = 80, p[15].cell = 0.06f;
    for (int i = 0; i < 3; ++i) {
      const float a = 2 * kPi * float(i) / 3 + 1.2f;
      const Vector3 at{3.3f * std::cos(a), 0, 3.3f * std::sin(a)};
      Sdf& d = p[size_t(16 + i)].shape;
      d.Add(Box(at + Vector3{0, 28.3f, 0}, {0.6f, 0.7f, 0.6f}, 0.1f, kBricks, 0, 0.02f, Around({0, 1, 0}, -a)));
      d.Add(Capsule(at + Vector3{0, 28.9f, 0}, at + Vector3{0, 30.0f, 0}, 0.85f, 0.1f, kRoof, 0, 0.05f));
      p[size_t(16 + i)].triangles = 120, p[size_t(16 + i)].cell = 0.1f;
    }
  }
  // 19: four buttresses with moss at their feet (to 14).
  {
    Sdf& b = p[19].shape;
    for (int i = 0; i < 4; ++i) {
      const float a = kPi / 4 + kPi / 2 * float(i);
      const Vector3 at{7.0f * std::cos(a), 0, 7.0f * std::sin(a)};
      // Runs from 0.25 to 11.75, where the cap takes over. The outer face is at 7.8 from the axis,
      // inside the slab's radius of 8.
      b.Add(Box(at + Vector3{0, 6.0f, 0}, {0.8f, 5.75f, 0.8f}, 0.2f, kDarkStone, 0, 0.05f, Around({0, 1, 0}, -a)));
      b.Add(Capsule(at + Vector3{0, 11.8f, 0}, at + Vector3{0, 13.95f, 0}, 0.9f, 0.25f, kRoof, 0, 0.05f));
      b.Add(Sphere(at + Vector3{0, 0.3f, 0}, 1.1f, kMoss, 0, 0.3f));
    }
    // The cap's rounded tip would reach 13.95 + 0.25 = 14.2, so the limit of 14 lies just below
    // it.
    p[19].maxY = 14.0f, p[19].triangles = 400, p[19].cell = 0.16f;
  }
  // 20: the foundation slab, 0.25 thick.
  {
    Sdf& f = p[20].shape;
    f.Add(Cylinder({0, 0.0f, 0}, 8.0f, 0.25f, kSlab, 0, none, 0.05f));
    p[20].maxY = 0.25f, p[20].triangles = 120, p[20].cell = 0.2f;
  }
  return p;
}

// Which parts each break brings down.
bool Falls(std::string_view anim, int part) {
  // Breaks count down from the top: Break5 drops the keep and Break1 the plinth. The slab, part
  // 20, is in no range and never falls.
  if (anim == "Break5") return part >= 11 && part <= 18;
  if (anim == "Break4") return part >= 6 && part <= 10;
  // The buttresses go with the middle band, as their tops at 14 rise past the lower drum's 10.5.
  if (anim == "Break3") return (part >= 3 && part <= 5) || part == 19;
  if (anim == "Break2") return part == 1 || part == 2;
  if (anim == "Break1") return part == 0;
  return false;
}

void TowerCurve(std::string_view anim, float, float u, Pose& pose) {
  if (anim == "Idle") {
    // The flag waves.
    pose.rotation[15] = AxisAngle({0, 1, 0}, 0.25f * Wave(u));
    pose.position[15] = {0.0f, 0, 0.0f};
    return;
  }
  // A shake of the whole tower, then the falling parts tip outward and sink.
  const float shake = 0.18f * std::sin(70 * u) * (1 - Smooth(u / 0.6f));
  // Falling starts a quarter of the way through. Smooth has to hold its end values outside 0 to 1:
  // the argument here is negative before u = 0.25, and the shake's passes 1 after u = 0.6.
  const float tip = Smooth((u - 0.25f) / 0.75f);
  for (size_t i = 0; i < pose.position.size(); ++i) {
    // Parts that don't fall shake too. This replaces the position instead of adding to it, so it
    // must come before the sinking below and suits parts that rest at the origin.
    pose.position[i] = {shake, 0, 0.6f * shake};
    if (Falls(anim, int(i))) {
      // Odd and even parts tip opposite ways about x but the same way about z, because side enters
      // both the axis and the angle and cancels in z.
      const float side = (i % 2) ? 1.0f : -1.0f;
      pose.rotation[i] = AxisAngle({1, 0, side * 0.6f}, 0.22f * tip * side);
      // Squaring makes the drop lag the tilt: at tip = 0.5 a part has half its turn but has sunk
      // only 1 of its 4 units.
      pose.position[i].y -= 4.0f * tip * tip;
    }
  }
}

}  // namespace

ArtModel BuildTower(const ModelRow& row) { return BuildRigid(row, TowerParts(), TowerCurve, 20); }

plat::Image PaintTowerAtlas(const PictureRow& pic) {
  // One slot for each TowerCell; a new cell needs a larger count here and in PaintWallAtlas.
  std::vector<Cell> c(9);
  c[kBricks] = {pal::Stone, Surface::Bricks, pal::StoneDark, 0.2f};
  c[kDarkStone] = {pal::StoneDark, Surface::Stone, pal::Ink, 0.2f};
  c[kRoof] = {pal::Roof, Surface::Stripes, Scale(pal::Roof, 0.75f), 0.1f};
  c[kWoodCell] = {pal::Wood, Surface::Wood, pal::Ink, 0.15f};
  c[kWindow] = {pal::ZorYellow, Surface::Glow};
  c[kBanner] = {pal::ZorBlue, Surface::Cloth, pal::Ink, 0.1f};
  c[kIron] = {pal::DarkSteel, Surface::Metal};
  c[kMoss] = {pal::Leaf, Surface::Leaves, pal::LeafDark, 0.2f};
  c[kSlab] = {Mix(pal::Stone, pal::ZorBrown, 0.3f), Surface::Stone, pal::Ink, 0.25f};
  return PaintAtlas(c, pic.width, 4, 11);
}

// Walls: a block of bricks with a coping; the super wall taller, banded with iron and spiked.
ArtModel BuildWall(const ModelRow& row) {
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::Static;
  Sdf s;
  // The file name alone selects the super wall; any other row gets the plain one.
  const bool super = row.file == "Models/Wall2.dmf";
  const float h = super ? 4.0f : 3.0f;
  s.Add(Box({0, h / 2, 0}, {1.95f, h / 2, 1.5f}, 0.15f, kBricks, 0, 0.05f));
  // The coping's top is h + 0.05, slightly above the body, and it overhangs the body by 0.15 in z.
  s.Add(Box({0, h - 0.15f, 0}, {2.0f, 0.2f, 1.65f}, 0.1f, kDarkStone, 0, 0.1f));
  s.Add(Box({0, 0.3f, 0}, {2.0f, 0.3f, 1.7f}, 0.1f, kDarkStone, 0, 0.2f));
  if (super) {
    s.Add(Box({0, 1.6f, 0}, {2.02f, 0.18f, 1.6f}, 0.05f, kIron, 0, 0.03f));
    s.Add(Box({0, 2.8f, 0}, {2.02f, 0.18f, 1.6f}, 0.05f, kIron, 0, 0.03f));
    for (int i = -1; i <= 1; ++i)
      s.Add(Capsule({1.3f * float(i), h, 0}, {1.3f * float(i), h + 0.8f, 0}, 0.25f, 0.02f, kIron, 0, 0.05f));
  }
  Vector3 lo, hi;
  // Take the bounds only after the last Add, or later primitives could fall outside the meshed
  // box.
  s.Bounds(lo, hi);
  MeshOptions opt;
  opt.cell = 0.09f, opt.targetTriangles = 760, opt.maxError = 0.005f;
  m.subs.push_back(SurfaceToDmf(MeshSdf(s, lo, hi, opt), false));
  return m;
}

// Chunks: lumpy stones (a wall's, a tower's) or a twisted scrap of metal (a trap's).
ArtModel BuildChunk(const ModelRow& row) {
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::Static;
  Sdf s;
  const float r = row.radius;
  const bool metal = row.file == "Models/Chunks/ExplosionChunk.dmf";
  if (metal) {
    s.Add(Box({0, 0, 0}, {0.55f * r, 0.12f * r, 0.35f * r}, 0.05f * r, 1, 0, 0.05f, AxisAngle({1, 1, 0}, 0.5f)));
    s.Add(Box({0.2f * r, 0.1f * r, 0}, {0.3f * r, 0.1f * r, 0.5f * r}, 0.05f * r, 2, 0, 0.1f * r,
              AxisAngle({0, 1, 1}, 0.9f)));
  } else {
    s.Add(Box({0, 0, 0}, {0.6f * r, 0.45f * r, 0.5f * r}, 0.12f * r, kBricks, 0, 0.1f, AxisAngle({1, 0.3f, 0}, 0.4f)));
    // Bites a hollow out of the block, so it has to follow the block; the second stone is added
    // afterwards.
    s.Add(Cut(Sphere({0.5f * r, 0.4f * r, 0.3f * r}, 0.45f * r, kBricks, 0), 0.1f * r));
    s.Add(Sphere({-0.3f * r, -0.1f * r, 0.2f * r}, 0.42f * r, kDarkStone, 0, 0.15f * r));
  }
  Vector3 lo, hi;
  s.Bounds(lo, hi);
  MeshOptions opt;
  // The spacing grows with the radius, so a chunk of any size gets the same grid: the block's 1.2r
  // length spans about 17 cells.
  opt.cell = 0.07f * r, opt.targetTriangles = 190, opt.maxError = 0.01f;
  m.subs.push_back(SurfaceToDmf(MeshSdf(s, lo, hi, opt), false));
  return m;
}

plat::Image PaintWallAtlas(const PictureRow& pic) {
  std::vector<Cell> c(9);
  c[kBricks] = {Mix(pal::Stone, pal::Roof, 0.25f), Surface::Bricks, pal::StoneDark, 0.2f};
  c[kDarkStone] = {pal::StoneDark, Surface::Stone, pal::Ink, 0.2f};
  c[kIron] = {pal::DarkSteel, Surface::Metal};
  // BuildWall uses only the three cells set above. The other six copy the bricks, which must
  // therefore be set first.
  for (int i : {int(kRoof), int(kWoodCell), int(kWindow), int(kBanner), int(kMoss), int(kSlab)})
    c[size_t(i)] = c[kBricks];
  return PaintAtlas(c, pic.width, 4, 13);
}

}  // namespace drevtools::art
