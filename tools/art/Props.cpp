// Props (the bomb, the flying missile, the laser bullet, the poison mist, the parachute), the
// level doodads (trees and rocks), their atlases, and the pictures: trap icons drawn from the
// trap models, their button frames, and the status icons.
#include <cmath>

#include "tools/art/ArtGenerators.h"
#include "tools/art/Paint.h"
#include "tools/art/Prims.h"
#include "tools/art/Raster.h"
#include "tools/art/Rigid.h"

namespace drevtools::art {

namespace {

// These values serve twice: as material numbers in the shapes and as indices into the cell lists
// of the atlas painters. A new entry needs a cell in the matching painter, whose list must be as
// long as the enumeration.
enum PropCell { kIronBall, kBrassCap, kFuse, kSpark, kPaintWhite, kPaintRed, kPropSteel, kCanopy, kCanopy2, kRope };
enum DoodadCell { kBark, kLeaves, kLeavesDark, kRock, kMossCell, kNeedles, kAutumn };

const Vector3 Xa{1, 0, 0}, Ya{0, 1, 0}, Za{0, 0, 1};

// Meshes a shape within its own bounds and wraps it as a model with one submesh. The column count
// must equal the one the model's atlas is painted with, or materials land on the wrong cells; the
// default 4 fits the prop and doodad atlases.
ArtModel StaticFrom(const ModelRow& row, const Sdf& s, float cell, int triangles, int columns = 4) {
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::Static;
  Vector3 lo, hi;
  s.Bounds(lo, hi);
  MeshOptions opt;
  opt.cell = cell, opt.targetTriangles = triangles, opt.maxError = 0.006f, opt.atlasColumns = columns;
  m.subs.push_back(SurfaceToDmf(MeshSdf(s, lo, hi, opt), false));
  return m;
}

ArtModel Bomb(const ModelRow& row) {
  Sdf s;
  s.Add(Sphere({0, -0.1f, 0}, 0.72f, kIronBall, 0, 0.02f));
  s.Add(Cylinder({0, 0.62f, 0}, 0.26f, 0.12f, kBrassCap, 0, {}, 0.05f));
  s.Add(Capsule({0, 0.7f, 0}, {0.15f, 0.85f, 0.05f}, 0.05f, 0.05f, kFuse, 0, 0.02f));
  // Starts at the point where the first piece of fuse ends, so the two join into one bent cord
  // that leads to the spark.
  s.Add(Capsule({0.15f, 0.85f, 0.05f}, {0.3f, 0.82f, 0.1f}, 0.05f, 0.05f, kFuse, 0, 0.02f));
  s.Add(Sphere({0.33f, 0.84f, 0.1f}, 0.1f, kSpark, 0, 0.02f));
  s.Add(Sphere({-0.3f, 0.15f, -0.55f}, 0.12f, kPaintWhite, 0, 0.01f));  // a highlight painted on
  return StaticFrom(row, s, 0.04f, 600);
}

ArtModel FlyingMissile(const ModelRow& row) {
  const Quat along = TurnYOnto({0, 0, -1});  // the nose toward -z, the way it flies
  Sdf s;
  // The body runs from z = -0.8 to 1.0. The nose starts at -0.75 and the tail piece at 0.97, so
  // both overlap it and leave no gap.
  s.Add(Cylinder({0, 0, 0.1f}, 0.3f, 0.9f, kPaintWhite, 0, along, 0.03f));
  s.Add(Capsule({0, 0, -0.75f}, {0, 0, -1.45f}, 0.3f, 0.04f, kPaintRed, 0, 0.03f));
  s.Add(Torus({0, 0, -0.2f}, 0.3f, 0.04f, kPaintRed, 0, along));
  for (int i = 0; i < 4; ++i) {
    const float a = kPi / 2 * float(i);
    // The box is turned by the same angle that places it, so its long side points away from the
    // axis on each fin. It reaches from 0.16 to 0.6 off the axis, which buries its root in the
    // body of radius 0.3.
    s.Add(Box({0.38f * std::cos(a), 0.38f * std::sin(a), 0.8f}, {0.22f, 0.03f, 0.25f}, 0.02f, kPaintRed, 0, 0.03f,
              AxisAngle(Za, a)));
  }
  s.Add(Cylinder({0, 0, 1.05f}, 0.2f, 0.08f, kPropSteel, 0, along, 0.03f));
  return StaticFrom(row, s, 0.035f, 600);
}

ArtModel LaserBullet(const ModelRow& row) {
  Sdf s;
  // Material 0 with a single column means the whole picture is one cell, as PaintGlow paints it.
  s.Add(Capsule({0, 0, -0.35f}, {0, 0, 0.35f}, 0.14f, 0.1f, 0, 0, 0.02f));
  s.Add(Sphere({0, 0, -0.3f}, 0.2f, 0, 0, 0.1f));
  return StaticFrom(row, s, 0.03f, 160, 1);
}

ArtModel MistCloud(const ModelRow& row) {
  Sdf s;
  const Vector3 puffs[7] = {{0, 0, 0},           {0.7f, 0.2f, 0.1f},    {-0.6f, 0.1f, 0.3f}, {0.1f, 0.5f, -0.5f},
                            {0.2f, -0.3f, 0.6f}, {-0.4f, 0.45f, -0.3f}, {0.5f, -0.2f, -0.5f}};
  // The wide blend of 0.3 melts the seven balls into one lumpy cloud; the first is the larger
  // core.
  for (int i = 0; i < 7; ++i) s.Add(Sphere(puffs[i], i == 0 ? 0.8f : 0.55f, 0, 0, 0.3f));
  return StaticFrom(row, s, 0.06f, 500, 1);
}

ArtModel Parachute(const ModelRow& row) {
  Sdf canopy;
  canopy.Add(Sphere({0, 0, 0}, 1.5f, kCanopy, 0, 0.02f));
  // Hollows the ball. The inner ball sits 0.12 lower, so the shell is about 0.2 thick at the top
  // (1.5 against 1.3) and thins to under 0.09 at the rim.
  canopy.Add(Cut(Sphere({0, -0.12f, 0}, 1.42f, kCanopy, 0), 0.03f));
  // Takes away everything from y = -2.2 to 0, which leaves the upper half as an open dome.
  canopy.Add(Cut(Box({0, -1.1f, 0}, {2.0f, 1.1f, 2.0f}, 0, kCanopy, 0), 0.02f));
  for (int i = 0; i < 4; ++i) {
    const float a = kPi / 2 * float(i) + kPi / 4;
    canopy.Add(Capsule({1.38f * std::cos(a), 0.05f, 1.38f * std::sin(a)},
                       {0.95f * std::cos(a), 1.12f, 0.95f * std::sin(a)}, 0.06f, 0.06f, kCanopy2, 0, 0.05f));
  }
  Sdf cords;
  for (int i = 0; i < 4; ++i) {
    const float a = kPi / 2 * float(i) + kPi / 4;
    // The cords fan out from the origin at the same four angles as the canopy's ribs and end at
    // radius 1.38, where the ribs begin. Their top height of 1.6 is also the canopy's pivot, so
    // these numbers must change together.
    cords.Add(Capsule({0, 0, 0}, {1.38f * std::cos(a), 1.6f, 1.38f * std::sin(a)}, 0.03f, 0.03f, kRope, 0, 0.01f));
  }
  cords.Add(Sphere({0, 0, 0}, 0.12f, kRope, 0, 0.05f));
  std::vector<PartDef> parts(2);
  parts[0].name = "Cords", parts[0].shape = cords, parts[0].triangles = 250, parts[0].cell = 0.025f;
  // Parent 0 is the index of the cords in this list, so the canopy follows their swing and adds
  // its own.
  parts[1].name = "Canopy", parts[1].parent = 0, parts[1].pivot = {0, 1.6f, 0}, parts[1].shape = canopy;
  parts[1].triangles = 500, parts[1].cell = 0.07f;
  // The clip's name and time are ignored: each clip of the row gets the same sway, driven by u
  // alone. The rotation indices follow the order of the parts.
  return BuildRigid(row, parts, [](std::string_view, float, float u, Pose& p) {
    p.rotation[0] = Turn(p.rotation[0], Za, 0.08f * Wave(u));
    p.rotation[1] = Turn(p.rotation[1], Xa, 0.06f * Wave(u, 0.25f));
  });
}

// Trees: a trunk and a crown of blobs, or a pine of stacked cones.
ArtModel Tree(const ModelRow& row) {
  const std::string_view f = row.file;
  // The sizes below are mostly fractions of this height. Trunk radii are given for a height of 9
  // and scaled from there, so h = 18 doubles 0.45 to 0.9.
  const float h = row.radius * 0.92f;
  Sdf s;
  const bool pine = f == "Models/Doodads/Tree2.dmf" || f == "Models/Doodads/Tree4.dmf";
  const int leaves = f == "Models/Doodads/Tree3.dmf" ? kAutumn : kLeaves;
  s.Add(
      Capsule({0, -0.2f, 0}, {0.1f, h * (pine ? 0.5f : 0.55f), 0.05f}, 0.45f * h / 9, 0.22f * h / 9, kBark, 0, 0.05f));
  s.Add(Capsule({0, 0.1f, 0}, {0.6f, -0.1f, 0.3f}, 0.25f * h / 9, 0.1f, kBark, 0, 0.3f));  // a root
  // Reads the character just before the four of ".dmf", so the name must end in a single digit.
  const int variant = int(f[f.size() - 5] - '0');                                          // Tree<n>.dmf
  if (pine) {
    const int tiers = variant == 4 ? 5 : 4;
    const float width = variant == 4 ? 0.26f : 0.32f;
    for (int i = 0; i < tiers; ++i) {
      // Tiers climb while they narrow. For Tree2 with four tiers the bases stand at 0.3, 0.47,
      // 0.64 and 0.81 of h, with radii of 0.32, 0.255, 0.19 and 0.125 of h. Each is 0.3 h tall,
      // more than the step of 0.17 h, so they overlap.
      const float y = h * (0.3f + 0.68f / float(tiers) * float(i)), r = h * (width - 0.26f / float(tiers) * float(i));
      s.Add(Capsule({0, y, 0}, {0, y + h * 0.3f, 0}, r, 0.05f, kNeedles, 0, 0.1f));
    }
  } else {
    // Tree5 gets a lower and wider crown than the other leafy trees.
    const float c = h * (variant == 5 ? 0.55f : 0.68f), r = h * (variant == 5 ? 0.34f : 0.28f);
    const Vector3 blobs[6] = {{0, c, 0},
                              {r * 0.8f, c - r * 0.3f, 0.2f},
                              {-r * 0.7f, c - r * 0.2f, r * 0.4f},
                              {0.2f, c + r * 0.6f, -r * 0.3f},
                              {-r * 0.3f, c - r * 0.4f, -r * 0.7f},
                              {r * 0.4f, c + r * 0.2f, r * 0.7f}};
    // Turns the same six blobs about the trunk by a different angle for each number, so trees
    // sharing this layout do not look alike.
    const float turn = 1.3f * float(variant);
    for (int i = 0; i < 6; ++i) {
      const Vector3 b = blobs[i];
      const Vector3 at{b.x * std::cos(turn) - b.z * std::sin(turn), b.y, b.x * std::sin(turn) + b.z * std::cos(turn)};
      s.Add(Sphere(at, r * (i == 0 ? 1.0f : 0.75f), i % 2 ? kLeavesDark : leaves, 0, 0.4f));
    }
  }
  // The cell grows with the tree, so a small and a tall one get about the same detail for the same
  // triangle target.
  return StaticFrom(row, s, h / 45, 760);
}

ArtModel Rock(const ModelRow& row) {
  const float r = row.radius;
  const float v = float(row.file[row.file.size() - 5] - '0');  // Rock<n>.dmf
  Sdf s;
  // The number in the name makes the main lump taller and turns it further: Rock2 has its centre
  // at 0.41 r and a half height of 0.6 r. Its underside lies below the ground.
  s.Add(Ellipsoid({0, (0.25f + 0.08f * v) * r, 0}, {0.8f * r, (0.4f + 0.1f * v) * r, 0.65f * r}, kRock, 0, 0.05f,
                  AxisAngle({0.3f, 1, 0.2f}, 0.7f * v)));
  s.Add(Ellipsoid({0.35f * r, 0.25f * r, 0.25f * r}, {0.45f * r, 0.4f * r, 0.4f * r}, kRock, 0, 0.2f * r));
  s.Add(Ellipsoid({-0.3f * r, 0.5f * r, -0.1f * r}, {0.35f * r, 0.3f * r, 0.3f * r}, kMossCell, 0, 0.15f * r));
  s.Add(Cut(Box({0.5f * r, 0.9f * r, 0.3f * r}, {0.4f * r, 0.2f * r, 0.5f * r}, 0, kRock, 0, 0, AxisAngle(Za, 0.5f)),
            0.05f * r));
  // Comes after the lumps and slices off what hangs below y = 0, giving the rock a flat base to
  // stand on.
  s.Add(Cut(Box({0, -0.5f * r, 0}, {2 * r, 0.5f * r, 2 * r}, 0, kRock, 0), 0.02f));
  return StaticFrom(row, s, r / 22, 500);
}

// --- pictures ---

plat::Image Transparent(int w, int h) {
  plat::Image img;
  img.width = unsigned(w), img.height = unsigned(h);
  img.rgba.assign(size_t(w) * size_t(h) * 4, 0);
  return img;
}

// Lays a colour over the pixel with unmultiplied alpha; points outside the picture are ignored.
// Half alpha over half alpha gives 0.75, of which the new colour holds two thirds. When both are
// fully clear the colour is set to 0 to avoid dividing by zero.
void Put(plat::Image& img, int x, int y, const Rgba& c) {
  if (x < 0 || y < 0 || x >= int(img.width) || y >= int(img.height)) return;
  uint8_t* p = &img.rgba[(size_t(y) * img.width + size_t(x)) * 4];
  const float a = std::clamp(c.a, 0.0f, 1.0f), under = float(p[3]) / 255;
  const float out = a + under * (1 - a);
  for (int k = 0; k < 3; ++k) {
    const float src = k == 0 ? c.r : k == 1 ? c.g : c.b;
    p[k] = Byte(out > 0 ? (src * a + float(p[k]) / 255 * under * (1 - a)) / out : 0);
  }
  p[3] = Byte(out);
}

// A soft disc behind an icon.
void Disc(plat::Image& img, float cx, float cy, float r, const Rgba& inner, const Rgba& outer) {
  for (int y = 0; y < int(img.height); ++y)
    for (int x = 0; x < int(img.width); ++x) {
      const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / r;
      if (d > 1) continue;
      Rgba c = Mix(inner, outer, d * d);
      // Replaces the mixed alpha with the distance to the rim in pixels, so only the last pixel
      // fades: half a pixel inside gives 0.5.
      c.a = std::clamp((1 - d) * r, 0.0f, 1.0f);
      Put(img, x, y, c);
    }
}

// Names the models that lie outside the traps folder. An empty answer tells PaintTrapIcon to build
// the path from the icon's name.
std::string_view IconModel(std::string_view name) {
  if (name == "Bomb") return "Models/Bomb.dmf";
  if (name == "Wall") return "Models/Wall.dmf";
  return {};
}

}  // namespace

// Fixed names are matched whole and doodads by their prefix, so a further numbered tree or rock
// needs no new line here. The answer is nullptr for a file this list does not know.
ModelBuilder PropBuilder(const ModelRow& row) {
  const std::string_view f = row.file;
  if (f == "Models/Bomb.dmf") return Bomb;
  if (f == "Models/Missile.dmf") return FlyingMissile;
  if (f == "Models/LaserBullet.dmf") return LaserBullet;
  if (f == "Models/PoisonMist.dmf") return MistCloud;
  if (f == "Models/Parachute.dmf") return Parachute;
  if (f.starts_with("Models/Doodads/Tree")) return Tree;
  if (f.starts_with("Models/Doodads/Rock")) return Rock;
  return nullptr;
}

plat::Image PaintPropAtlas(const PictureRow& pic) {
  std::vector<Cell> c(10);
  c[kIronBall] = {Mix(pal::Ink, pal::DarkSteel, 0.5f), Surface::Metal};
  c[kBrassCap] = {pal::Brass, Surface::Metal};
  c[kFuse] = {pal::Cloth, Surface::Cloth, pal::Ink, 0.2f};
  c[kSpark] = {pal::Fire, Surface::Glow};
  c[kPaintWhite] = {pal::White, Surface::Plain, pal::Ink, 0.05f};
  c[kPaintRed] = {pal::ZorRed, Surface::Metal};
  c[kPropSteel] = {pal::Steel, Surface::Metal};
  c[kCanopy] = {pal::White, Surface::Stripes, pal::ZorRed};
  c[kCanopy2] = {pal::ZorRed, Surface::Cloth};
  c[kRope] = {pal::Cloth, Surface::Cloth, pal::Ink, 0.2f};
  return PaintAtlas(c, pic.width, 4, 29);
}

plat::Image PaintDoodadAtlas(const PictureRow& pic) {
  std::vector<Cell> c(7);
  c[kBark] = {pal::Bark, Surface::Wood, pal::Ink, 0.2f};
  c[kLeaves] = {pal::Leaf, Surface::Leaves, pal::LeafDark, 0.2f};
  c[kLeavesDark] = {pal::LeafDark, Surface::Leaves, pal::Leaf, 0.2f};
  c[kRock] = {Mix(pal::Stone, pal::StoneDark, 0.4f), Surface::Stone, pal::Ink, 0.3f};
  c[kMossCell] = {Mix(pal::Leaf, pal::Stone, 0.3f), Surface::Leaves, pal::LeafDark, 0.2f};
  c[kNeedles] = {Mix(pal::LeafDark, pal::ZorTeal, 0.25f), Surface::Leaves, pal::LeafDark, 0.2f};
  c[kAutumn] = {pal::ZorOrange, Surface::Leaves, pal::ZorRed, 0.2f};
  return PaintAtlas(c, pic.width, 4, 31);
}

// One cell fills the whole picture, which suits models meshed with one atlas column.
plat::Image PaintGlow(const PictureRow& pic) { return PaintAtlas({Cell{pal::Glow, Surface::Glow}}, pic.width, 1, 3); }
plat::Image PaintMist(const PictureRow& pic) {
  return PaintAtlas({Cell{pal::Poison, Surface::Leaves, Mix(pal::Poison, pal::White, 0.4f), 0.2f}}, pic.width, 1, 5);
}

// Trap icons: the model on a disc of the palette; the button frames around them.
plat::Image PaintTrapIcon(const PictureRow& pic) {
  // Cuts the path down to the bare name by dropping the folder and the last four characters, so a
  // path ending in "/Bomb.png" gives "Bomb".
  std::string name(pic.file);
  name = name.substr(name.rfind('/') + 1);
  name = name.substr(0, name.size() - 4);
  plat::Image img = Transparent(pic.width, pic.height);
  const float c = float(pic.width) / 2;
  if (name == "Normal" || name == "Highlight") {
    // A rounded frame; the highlight glows.
    const bool hi = name == "Highlight";
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x) {
        // Distance outside an inner square that ends 10 pixels from the border; it is 0 within the
        // square and grows round the corners, which rounds the frame. The line is solid for d from
        // 3.5 to 6.5 and fades out at 2.5 and 7.5, so the middle stays clear.
        const float dx = std::max(std::fabs(float(x) + 0.5f - c) - (c - 10), 0.0f),
                    dy = std::max(std::fabs(float(y) + 0.5f - c) - (c - 10), 0.0f);
        const float d = std::hypot(dx, dy);
        if (d > 8) continue;
        const float edge = std::fabs(d - 5);
        Rgba col = hi ? Mix(pal::ZorYellow, pal::White, 0.3f) : Mix(pal::Steel, pal::DarkSteel, 0.4f);
        col.a = std::clamp(2.5f - edge, 0.0f, 1.0f);
        // The glow falls from 0.4 at the middle of the line to 0 at d = 8, and the larger alpha
        // wins so that the line is not dimmed.
        if (hi && d > 5) col.a = std::max(col.a, 0.4f * (8 - d) / 3);
        Put(img, x, y, col);
      }
    return img;
  }
  // Must be drawn before the model, which goes on top; it is also all that is shown when no model
  // row is found.
  Disc(img, c, c, c - 3, Mix(pal::Sky, pal::White, 0.5f), Mix(pal::Sky, pal::Ink, 0.3f));
  std::string file(IconModel(name));
  if (file.empty()) file = "Models/Traps/" + name + ".dmf";
  const ModelRow* row = FindModel(file);
  if (!row) return img;
  // Model and skin are built here in memory, not taken from the data folder, as the jobs run in
  // parallel and those files may not be written yet.
  const ArtModel m = BuildModel(*row);
  const PictureRow texRow{row->group == "Trap"   ? "Textures/Art/Traps.png"
                          : row->group == "Wall" ? "Textures/Art/Wall.png"
                                                 : "Textures/Art/Props.png",
                          "ModelSkin", 256, 256};
  const plat::Image tex = BuildPicture(texRow);
  float radius, lo[3], hi[3];
  ModelBounds(m, radius, lo, hi);
  View v;
  v.yaw = 0.6f, v.pitch = -0.5f;
  v.centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  // Half the longest side would be 0.5; the extra leaves a margin for the turned model. A longest
  // side of 2 gives 1.24.
  v.halfSize = 0.62f * std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  RasterModel(m, tex, v, 0, 0, img);
  return img;
}

// Status icons: blind (a barred eye), dumb (a spiral), metal (a riveted plate), aura (a ring).
plat::Image PaintStatusIcon(const PictureRow& pic) {
  std::string name(pic.file);
  name = name.substr(name.rfind('/') + 1);
  plat::Image img = Transparent(pic.width, pic.height);
  const float c = float(pic.width) / 2, r = c - 4;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      const float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c, d = std::hypot(dx, dy), a = std::atan2(dy, dx);
      Rgba col{0, 0, 0, 0};
      if (name == "BLIND.png") {
        // Dividing dy by 0.55 flattens the circle into an eye shape. The later tests paint over
        // the earlier ones: bar over eye, then outline over both.
        const float eye = std::hypot(dx / 1.0f, dy / 0.55f);
        if (eye < r) col = eye < r * 0.45f ? (eye < r * 0.2f ? pal::Ink : pal::ZorBlue) : pal::White;
        if (std::fabs(dy + dx * 0.4f) < 5 && d < r) col = pal::Cloth;
        if (eye < r && eye > r - 3) col = pal::Ink;
      } else if (name == "DUMB.png") {
        // The angle must be multiplied by a whole number, so that its jump from pi to -pi leaves
        // the sine unchanged and the spiral shows no seam.
        if (d < r) col = std::sin(a * 1 + d * 0.45f) > 0 ? pal::ZorPurple : pal::White;
        if (d < r && d > r - 3) col = pal::Ink;
      } else if (name == "METAL.png") {
        if (d < r) {
          // Shades along the diagonal: half white at the centre, brighter toward the upper left,
          // darker toward the lower right.
          col = Mix(pal::Steel, pal::White, std::clamp(0.5f - 0.6f * (dx + dy) / (2 * r), 0.0f, 1.0f));
          for (int k = 0; k < 4; ++k) {
            const float ra = kPi / 4 + kPi / 2 * float(k);
            if (std::hypot(dx - 0.6f * r * std::cos(ra), dy - 0.6f * r * std::sin(ra)) < 4) col = pal::DarkSteel;
          }
        }
        if (d < r && d > r - 3) col = pal::DarkSteel;
      } else {
        const float ring = std::fabs(d - r * 0.7f);
        if (ring < r * 0.25f) col = Mix(pal::ZorYellow, pal::White, 1 - ring / (r * 0.25f));
        // Opaque in the middle of the ring and down to 0.4 at its edges. It clears the rest, so
        // the central spot has to be set after it.
        col.a = ring < r * 0.25f ? 1 - ring / (r * 0.25f) * 0.6f : 0;
        if (d < r * 0.25f) col = {1, 1, 0.8f, 1};
      }
      if (col.a > 0) Put(img, x, y, col);
    }
  return img;
}

}  // namespace drevtools::art
