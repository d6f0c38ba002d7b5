#pragma once
// The art contract: every model, picture and material file the game's data names, with what
// each must hold. The generators make their files from these rows and check what they wrote
// against them; the data check reads the same rows. Rows are only ever added.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace drevtools::art {

// How a model file is built (its dmf mesh kind, or no mesh at all).
enum class FileKind {
  Static,      // mesh kind 0
  RigidParts,  // mesh kind 1: one sub-mesh a part, chunk 7 always present
  Skinned,     // mesh kind 2: one sub-mesh, skeleton with bind matrices, animations
  PathSet,     // no mesh: a named skeleton (chunk 16) and animations, for effects and widgets
  Points,      // no mesh: distance-map points (chunk 160)
};

// Where the model's origin sits.
enum class Origin {
  BodyCentre,  // the middle of the body (Zorblins: the physics sphere sits on it)
  Base,        // the ground contact at the middle of the footprint (traps, walls, tower, doodads)
  Centre,      // the middle of the bounds (props, projectiles, chunks, the hand)
  None,        // no mesh
};

struct AnimRow {
  std::string_view name;
  float length;  // seconds
  bool loops;    // how the game plays it
};

struct ModelRow {
  std::string_view file;   // in the data folder
  std::string_view group;  // contact-sheet group and budget class
  FileKind kind;
  int subMeshes;                        // exact count; 0 for files without a mesh
  int bones;                            // skinned: skeleton bones; rigid: paths (= sub-meshes); path sets: paths
  std::span<const AnimRow> animations;  // in file order; index 0 is the one a model starts with
  Origin origin;
  float radius;               // bounding radius about the origin, within kRadiusTolerance
  int triangleBudget;         // whole file; 0 for files without a mesh
  std::string_view material;  // material file the archetypes use, empty for none
};

// World units a tile of the levels spans; trap, wall and tower footprints are whole tiles.
inline constexpr float kTileSize = 4.0f;

// A radius in the file within this fraction of the row's.
inline constexpr float kRadiusTolerance = 0.35f;

struct PictureRow {
  std::string_view file;
  std::string_view group;
  int width, height;
};

struct MaterialRow {
  std::string_view file;
  std::string_view texture;  // the diffuse texture
};

inline constexpr std::array<std::string_view, 11> kZorblinKinds = {
    "Basic", "Driller", "Kamikaze", "Psychic", "Bomber", "Squad", "Ninja", "Miner", "Spiker", "Stacker", "Random"};
// The kinds' icon cells in Textures/Zorblins/Icons.png (their zorblinIndex).
inline constexpr std::array<int, 11> kZorblinIconIndex = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// The Zorblin rig, shared by every kind (bone i is driven by path i).
inline constexpr std::array<std::string_view, 16> kZorblinBones = {
    "Body",  "Chest",  "Head",  "ArmL",  "ForearmL", "HandL", "ArmR",  "ForearmR",
    "HandR", "ThighL", "ShinL", "FootL", "ThighR",   "ShinR", "FootR", "Prop"};
// The hand rig: wrist, palm, then three joints for each of thumb, index, middle, ring, little.
inline constexpr int kHandBones = 17;

// Animations. Zorblins: every kind plays Stand, Walk, Attack, Struggle and Special; the lengths
// of Special follow what each kind does in it.
#define DREV_ZORBLIN_ANIMS(special)                                                            \
  {                                                                                            \
    AnimRow{"Stand", 2.0f, true}, AnimRow{"Walk", 1.0f, true}, AnimRow{"Attack", 1.0f, false}, \
        AnimRow{"Struggle", 0.8f, true}, AnimRow {                                             \
      "Special", special, false                                                                \
    }                                                                                          \
  }
inline constexpr AnimRow kZorblinAnims[] = DREV_ZORBLIN_ANIMS(1.5f);
inline constexpr AnimRow kKamikazeAnims[] = DREV_ZORBLIN_ANIMS(1.0f);
inline constexpr AnimRow kPsychicAnims[] = DREV_ZORBLIN_ANIMS(2.5f);
inline constexpr AnimRow kBomberAnims[] = DREV_ZORBLIN_ANIMS(3.0f);
inline constexpr AnimRow kNinjaAnims[] = DREV_ZORBLIN_ANIMS(2.0f);
inline constexpr AnimRow kStackerAnims[] = DREV_ZORBLIN_ANIMS(1.0f);
#undef DREV_ZORBLIN_ANIMS
inline constexpr AnimRow kDrillerAnims[] = {
    {"Stand", 2.0f, true},    {"Walk", 1.0f, true},      {"Attack", 1.0f, false},  {"Struggle", 0.8f, true},
    {"Special", 1.5f, false}, {"Special1", 1.5f, false}, {"Special2", 1.5f, false}};
// The hand: the idles, Grab and TrapDrop play at rate 2, Hold at rate 0.5.
inline constexpr AnimRow kHandAnims[] = {{"Idle", 2.0f, false},    {"Idle2", 2.5f, false},   {"Grab", 1.0f, false},
                                         {"Hold", 1.0f, true},     {"Release", 0.6f, false}, {"Stun", 1.5f, false},
                                         {"TrapDrop", 0.8f, false}};
inline constexpr AnimRow kTowerAnims[] = {{"Idle", 3.0f, true},    {"Break1", 1.5f, false}, {"Break2", 1.5f, false},
                                          {"Break3", 1.5f, false}, {"Break4", 1.5f, false}, {"Break5", 1.5f, false}};
// Traps: index 0 "Inactive" (played at rest, looping), then what the behaviours set.
inline constexpr AnimRow kTrapAnims[] = {
    {"Inactive", 2.0f, true}, {"Activate", 1.0f, false}, {"Deactivate", 1.0f, false}};
inline constexpr AnimRow kFanAnims[] = {
    {"Inactive", 2.0f, true}, {"Activate", 0.5f, true}, {"Deactivate", 1.0f, false}};
inline constexpr AnimRow kFlameAnims[] = {
    {"Inactive", 2.0f, true}, {"Activate", 3.0f, false}, {"Deactivate", 1.0f, false}};
inline constexpr AnimRow kSatelliteAnims[] = {
    {"Inactive", 2.0f, true}, {"Activate", 2.0f, true}, {"Deactivate", 1.0f, false}};
// The satellite cursor: its second animation plays once when it appears, its third loops while firing.
inline constexpr AnimRow kSatelliteCursorAnims[] = {
    {"Idle", 2.0f, true}, {"Arrive", 1.0f, false}, {"Firing", 0.5f, true}};
inline constexpr AnimRow kParachuteAnims[] = {{"Idle", 2.0f, true}};
// The vortex spawn: the first loops while the trap waits, the second once it has caught hold.
inline constexpr AnimRow kVortexSpawnAnims[] = {{"Gather", 1.0f, true}, {"Swirl", 0.5f, true}};
inline constexpr AnimRow kStillAnims[] = {{"Still", 1.0f, true}};
inline constexpr AnimRow kPulseAnims[] = {{"Pulse", 1.0f, true}};
inline constexpr AnimRow kSpinAnims[] = {{"Spin", 1.0f, true}};
// The menu window slides in.
inline constexpr AnimRow kWidgetAnims[] = {{"A", 0.5f, false}};

// Budgets by group (triangles a file).
inline constexpr int kZorblinBudget = 1500, kHandBudget = 2000, kTrapBudget = 2000, kTowerBudget = 6000,
                     kDoodadBudget = 800, kPropBudget = 800;

// Tower levels: sub-meshes hidden in order, and the box top left standing (level 4 to 0).
struct TowerLevel {
  int level;
  int firstHidden, lastHidden;
  bool hidesTop;  // sub-mesh 19 too
  float boxTop;
};
inline constexpr TowerLevel kTowerLevels[] = {{4, 11, 18, false, 25.0f},
                                              {3, 6, 18, false, 18.5f},
                                              {2, 3, 18, true, 10.5f},
                                              {1, 1, 18, true, 6.5f},
                                              {0, 0, 18, true, 0.25f}};
inline constexpr int kTowerSubMeshes = 21;  // 0..19 as the levels name them, 20 the foundation slab
inline constexpr float kTowerTop = 32.0f;

#define DREV_TRAP(name, anims, parts)                                                                                \
  ModelRow {                                                                                                         \
    "Models/Traps/" name ".dmf", "Trap", FileKind::RigidParts, parts, parts, anims, Origin::Base, 6.5f, kTrapBudget, \
        "Materials/Art/Traps.xml"                                                                                    \
  }
#define DREV_ZORBLIN(kind, anims)                                                                 \
  ModelRow{"Models/Zorblin" kind ".dmf",                                                          \
           "Zorblin",                                                                             \
           FileKind::Skinned,                                                                     \
           1,                                                                                     \
           16,                                                                                    \
           anims,                                                                                 \
           Origin::BodyCentre,                                                                    \
           1.5f,                                                                                  \
           kZorblinBudget,                                                                        \
           "Materials/" kind "Mat.xml"},                                                          \
      ModelRow {                                                                                  \
    "Models/" kind "DM.dmf", "DistanceMap", FileKind::Points, 0, 0, {}, Origin::None, 1.5f, 0, "" \
  }

inline constexpr ModelRow kModels[] = {
    DREV_ZORBLIN("Basic", kZorblinAnims),
    DREV_ZORBLIN("Driller", kDrillerAnims),
    DREV_ZORBLIN("Kamikaze", kKamikazeAnims),
    DREV_ZORBLIN("Psychic", kPsychicAnims),
    DREV_ZORBLIN("Bomber", kBomberAnims),
    DREV_ZORBLIN("Squad", kZorblinAnims),
    DREV_ZORBLIN("Ninja", kNinjaAnims),
    DREV_ZORBLIN("Miner", kZorblinAnims),
    DREV_ZORBLIN("Spiker", kZorblinAnims),
    DREV_ZORBLIN("Stacker", kStackerAnims),
    DREV_ZORBLIN("Random", kZorblinAnims),
    {"Models/Hand.dmf", "Hand", FileKind::Skinned, 1, kHandBones, kHandAnims, Origin::Centre, 2.5f, kHandBudget,
     "Materials/Art/Hand.xml"},
    {"Models/Tower.dmf", "Tower", FileKind::RigidParts, kTowerSubMeshes, kTowerSubMeshes, kTowerAnims, Origin::Base,
     34.0f, kTowerBudget, "Materials/Art/Tower.xml"},
    // Traps: parts the behaviours address by index are noted.
    DREV_TRAP("Axe", kTrapAnims, 4),             // 0 base, 1 post, 2 arm, 3 blade
    DREV_TRAP("BugZapper", kTrapAnims, 4),       // 0 base, 1 pole, 2 cage, 3 lamp
    DREV_TRAP("Fan", kFanAnims, 4),              // 0 base, 1 housing, 2 hub, 3 blades
    DREV_TRAP("Flame", kFlameAnims, 8),          // 0 and 5..7: nozzles whose -y is the flame; 1..4 tank and pipes
    DREV_TRAP("Hammer", kTrapAnims, 4),          // 0 base, 1 post, 2 arm, 3 head
    DREV_TRAP("LaserTurret", kTrapAnims, 9),     // 0 base, 1 yaw, 2 pitch, 3..7 barrel, 8 muzzle
    DREV_TRAP("LightBulb", kTrapAnims, 3),       // 0 base, 1 stem, 2 bulb
    DREV_TRAP("Missile", kTrapAnims, 4),         // 0 pad, 1 rail, 2 clamp, 3 the missile
    DREV_TRAP("Pit", kTrapAnims, 3),             // 0 rim, 1 left door, 2 right door
    DREV_TRAP("PoisonMist", kTrapAnims, 4),      // 0 base, 1 vat, 2 lid, 3 chimney
    DREV_TRAP("Spring", kTrapAnims, 3),          // 0 base, 1 coil and plate (shown when firing), 2 catch
    DREV_TRAP("StatusEffect", kTrapAnims, 3),    // 0 base, 1 dish, 2 emitter
    DREV_TRAP("Vortex", kTrapAnims, 4),          // 0 base, 1 ring, 2 inner ring, 3 core
    DREV_TRAP("Satellite", kSatelliteAnims, 3),  // 0 base, 1 mast, 2 dish
    {"Models/Traps/SatelliteCursor.dmf", "Trap", FileKind::RigidParts, 3, 3, kSatelliteCursorAnims, Origin::Centre,
     3.5f, kTrapBudget, "Materials/Art/Traps.xml"},
    {"Models/Wall.dmf", "Wall", FileKind::Static, 1, 0, {}, Origin::Base, 4.1f, kPropBudget, "Materials/Art/Wall.xml"},
    {"Models/Wall2.dmf", "Wall", FileKind::Static, 1, 0, {}, Origin::Base, 4.9f, kPropBudget, "Materials/Art/Wall.xml"},
    {"Models/Chunks/WallChunk.dmf",
     "Prop",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Centre,
     0.5f,
     200,
     "Materials/Art/Wall.xml"},
    {"Models/Chunks/TowerChunk.dmf",
     "Prop",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Centre,
     1.2f,
     200,
     "Materials/Art/Tower.xml"},
    {"Models/Chunks/ExplosionChunk.dmf",
     "Prop",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Centre,
     0.6f,
     200,
     "Materials/Art/Traps.xml"},
    {"Models/Bomb.dmf",
     "Prop",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Centre,
     1.0f,
     kPropBudget,
     "Materials/Art/Props.xml"},
    {"Models/Missile.dmf",
     "Prop",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Centre,
     1.5f,
     kPropBudget,
     "Materials/Art/Props.xml"},
    {"Models/LaserBullet.dmf", "Prop", FileKind::Static, 1, 0, {}, Origin::Centre, 0.5f, 200, "Materials/Art/Glow.xml"},
    {"Models/PoisonMist.dmf",
     "Prop",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Centre,
     1.5f,
     kPropBudget,
     "Materials/Art/Mist.xml"},
    {"Models/Parachute.dmf", "Prop", FileKind::RigidParts, 2, 2, kParachuteAnims, Origin::Base, 2.5f, kPropBudget,
     "Materials/Art/Props.xml"},
    {"Models/Doodads/Tree1.dmf",
     "Doodad",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Base,
     9.0f,
     kDoodadBudget,
     "Materials/Art/Doodads.xml"},
    {"Models/Doodads/Tree2.dmf",
     "Doodad",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Base,
     11.0f,
     kDoodadBudget,
     "Materials/Art/Doodads.xml"},
    {"Models/Doodads/Tree3.dmf",
     "Doodad",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Base,
     8.0f,
     kDoodadBudget,
     "Materials/Art/Doodads.xml"},
    {"Models/Doodads/Tree4.dmf",
     "Doodad",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Base,
     12.0f,
     kDoodadBudget,
     "Materials/Art/Doodads.xml"},
    {"Models/Doodads/Tree5.dmf",
     "Doodad",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Base,
     7.0f,
     kDoodadBudget,
     "Materials/Art/Doodads.xml"},
    {"Models/Doodads/Rock1.dmf",
     "Doodad",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Base,
     1.5f,
     kDoodadBudget,
     "Materials/Art/Doodads.xml"},
    {"Models/Doodads/Rock2.dmf",
     "Doodad",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Base,
     2.5f,
     kDoodadBudget,
     "Materials/Art/Doodads.xml"},
    {"Models/Doodads/Rock3.dmf",
     "Doodad",
     FileKind::Static,
     1,
     0,
     {},
     Origin::Base,
     3.5f,
     kDoodadBudget,
     "Materials/Art/Doodads.xml"},
    // Effect paths: four paths each, for up to four sprites.
    {"Models/Effects/Still.dmf", "Effect", FileKind::PathSet, 0, 4, kStillAnims, Origin::None, 0, 0, ""},
    {"Models/Effects/Pulse.dmf", "Effect", FileKind::PathSet, 0, 4, kPulseAnims, Origin::None, 0, 0, ""},
    {"Models/Effects/Spin.dmf", "Effect", FileKind::PathSet, 0, 4, kSpinAnims, Origin::None, 0, 0, ""},
    {"Models/Effects/VortexSpawn.dmf", "Effect", FileKind::PathSet, 0, 4, kVortexSpawnAnims, Origin::None, 0, 0, ""},
    // The menu window's path for a widget's AnimationFile with PathIndex 0: in GUI units (the
    // screen two wide), from off the left edge to the origin, where the window then stays.
    {"MenuData/Animations/MenuWindow.dmf", "Effect", FileKind::PathSet, 0, 1, kWidgetAnims, Origin::None, 0, 0, ""},
};
#undef DREV_TRAP
#undef DREV_ZORBLIN

#define DREV_ICON(name) \
  PictureRow { "Textures/TrapIcons/" name ".png", "TrapIcon", 64, 64 }
#define DREV_KIND_PICTURES(kind)                                                               \
  PictureRow{"Textures/Zorblins/" kind ".png", "ZorblinSkin", 256, 256},                       \
      PictureRow{"Textures/Zorblins/" kind "Dumb.png", "ZorblinSkin", 256, 256},               \
      PictureRow{"Textures/Zorblins/" kind "Blind.png", "ZorblinSkin", 256, 256}, PictureRow { \
    "Textures/Zorblins/" kind "Art.png", "ConceptArt", 256, 256                                \
  }

inline constexpr PictureRow kPictures[] = {
    DREV_ICON("Normal"),
    DREV_ICON("Highlight"),
    DREV_ICON("Axe"),
    DREV_ICON("BugZapper"),
    DREV_ICON("Fan"),
    DREV_ICON("Flame"),
    DREV_ICON("Hammer"),
    DREV_ICON("LaserTurret"),
    DREV_ICON("LightBulb"),
    DREV_ICON("Missile"),
    DREV_ICON("Pit"),
    DREV_ICON("PoisonMist"),
    DREV_ICON("Spring"),
    DREV_ICON("StatusEffect"),
    DREV_ICON("Vortex"),
    DREV_ICON("Bomb"),
    DREV_ICON("Satellite"),
    DREV_ICON("Wall"),
    {"Textures/StatusIcons/BLIND.png", "StatusIcon", 64, 64},
    {"Textures/StatusIcons/DUMB.png", "StatusIcon", 64, 64},
    {"Textures/StatusIcons/METAL.png", "StatusIcon", 64, 64},
    {"Textures/StatusIcons/AURA.png", "StatusIcon", 64, 64},
    DREV_KIND_PICTURES("Basic"),
    DREV_KIND_PICTURES("Driller"),
    DREV_KIND_PICTURES("Kamikaze"),
    DREV_KIND_PICTURES("Psychic"),
    DREV_KIND_PICTURES("Bomber"),
    DREV_KIND_PICTURES("Squad"),
    DREV_KIND_PICTURES("Ninja"),
    DREV_KIND_PICTURES("Miner"),
    DREV_KIND_PICTURES("Spiker"),
    DREV_KIND_PICTURES("Stacker"),
    DREV_KIND_PICTURES("Random"),
    // Cell i (64 px, four a row) is the icon of zorblinIndex i.
    {"Textures/Zorblins/Icons.png", "ZorblinIcon", 256, 256},
    {"Textures/Zorblins/Metallic.png", "ZorblinSkin", 256, 256},
    {"Textures/Art/Hand.png", "ModelSkin", 256, 256},
    {"Textures/Art/Tower.png", "ModelSkin", 256, 256},
    {"Textures/Art/Traps.png", "ModelSkin", 256, 256},
    {"Textures/Art/Wall.png", "ModelSkin", 256, 256},
    {"Textures/Art/Props.png", "ModelSkin", 256, 256},
    {"Textures/Art/Doodads.png", "ModelSkin", 256, 256},
    {"Textures/Art/Glow.png", "ModelSkin", 64, 64},
    {"Textures/Art/Mist.png", "ModelSkin", 64, 64},
};
#undef DREV_ICON
#undef DREV_KIND_PICTURES

#define DREV_KIND_MATERIALS(kind)                                                                       \
  MaterialRow{"Materials/" kind "Mat.xml", "Textures/Zorblins/" kind ".png"},                           \
      MaterialRow{"Materials/" kind "DumbMat.xml", "Textures/Zorblins/" kind "Dumb.png"}, MaterialRow { \
    "Materials/" kind "BlindMat.xml", "Textures/Zorblins/" kind "Blind.png"                             \
  }
inline constexpr MaterialRow kMaterials[] = {
    DREV_KIND_MATERIALS("Basic"),
    DREV_KIND_MATERIALS("Driller"),
    DREV_KIND_MATERIALS("Kamikaze"),
    DREV_KIND_MATERIALS("Psychic"),
    DREV_KIND_MATERIALS("Bomber"),
    DREV_KIND_MATERIALS("Squad"),
    DREV_KIND_MATERIALS("Ninja"),
    DREV_KIND_MATERIALS("Miner"),
    DREV_KIND_MATERIALS("Spiker"),
    DREV_KIND_MATERIALS("Stacker"),
    DREV_KIND_MATERIALS("Random"),
    {"Materials/Metallic.xml", "Textures/Zorblins/Metallic.png"},
    {"Materials/Art/Hand.xml", "Textures/Art/Hand.png"},
    {"Materials/Art/Tower.xml", "Textures/Art/Tower.png"},
    {"Materials/Art/Traps.xml", "Textures/Art/Traps.png"},
    {"Materials/Art/Wall.xml", "Textures/Art/Wall.png"},
    {"Materials/Art/Props.xml", "Textures/Art/Props.png"},
    {"Materials/Art/Doodads.xml", "Textures/Art/Doodads.png"},
    {"Materials/Art/Glow.xml", "Textures/Art/Glow.png"},
    {"Materials/Art/Mist.xml", "Textures/Art/Mist.png"},
};
#undef DREV_KIND_MATERIALS

// The row of a model file, or null.
constexpr const ModelRow* FindModel(std::string_view file) {
  for (const ModelRow& m : kModels)
    if (m.file == file) return &m;
  return nullptr;
}

}  // namespace drevtools::art
