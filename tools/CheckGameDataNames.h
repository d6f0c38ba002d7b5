#pragma once
// The name lists of CheckGameData besides what the data files themselves ask for: the files and
// archetypes the code asks for by name (test_tools keeps kCodeNames in step with the sources),
// names the code writes rather than reads, the string fields of data files that name files, and
// names the data asks for that are not made yet. Later name tables (such as the art name contract
// under tools/art/) join kNameLists at the end of this file; nothing else needs to change.
#include <array>
#include <iterator>
#include <span>
#include <vector>

#include "tools/art/ArtContract.h"

namespace checkdata {

enum class NeedKind {
  File,       // a file of the data folder
  Folder,     // a folder of the data folder
  Archetype,  // a name the cog manager makes a cog from: an archetype, or a cog file
  Method,     // a shader method of Config/Methods.xml
};

struct NamedNeed {
  const char* name;
  NeedKind kind;
  const char* askedBy;
};

// Files and archetypes the code asks for by name, spelled as the data folder holds them. The test
// finds file names in any string and cog names written in the Create/CreateAt/Allocate call; a
// cog name held in a constant is added here by hand.
inline constexpr NamedNeed kCodeNames[] = {
    {"config.xml", NeedKind::File, "DREV/engine/CoreEngine.cpp"},
    {"ZorblinLoading.bmp", NeedKind::File, "DREV/engine/MainWindow.cpp"},
    {"Scripts/Init.lua", NeedKind::File, "DREV/script/ScriptSystem.cpp"},
    {"Compositions", NeedKind::Folder, "DREV/engine/CoreEngine.cpp"},
    {"Config/QTree.xml", NeedKind::File, "DREV/cog/QTree.h"},
    {"Controls.xml", NeedKind::File, "input/ControlMap.h"},
    {"Config/IOConfig.xml", NeedKind::File, "input/IODrev.cpp"},
    {"Config/Graphics.xml", NeedKind::File, "graphics/GraphicsDrev.cpp"},
    {"Config/Methods.xml", NeedKind::File, "graphics/GraphicsDrev.cpp"},
    {"Config/GuiConfig.xml", NeedKind::File, "gui/GuiSystem.h"},
    {"Config/Physics.xml", NeedKind::File, "physics/PhysicsDrev.h"},
    {"Config/AudioConfig.xml", NeedKind::File, "audio/AudioDrev.cpp"},
    {"Config/LogicData.xml", NeedKind::File, "game/LogicDrev.h"},
    {"Data/Constraints.xml", NeedKind::File, "graphics/GraphicsDrev.cpp"},
    {"Data/MapGeneration.xml", NeedKind::File, "graphics/terrain/HeightMap.h"},
    {"Data/NetAd.xml", NeedKind::File, "network/session/LanSession.h"},
    {"Data/ZorblinViewerModel.xml", NeedKind::File, "gui/widgets/GuiModel.h"},
    {"Data/SunlightStream.xml", NeedKind::File, "graphics/effects/Sun.h"},
    {"Data/SunlightStreamAmb.xml", NeedKind::File, "graphics/effects/Sun.h"},
    {"Fonts/DejaVuSans.png", NeedKind::File, "graphics/overlay/GuiDrawing.h"},
    {"Fonts/DejaVuSans.dat", NeedKind::File, "graphics/overlay/GuiDrawing.h"},
    {"Models/Plane.dmf", NeedKind::File, "graphics/model/Model.cpp"},
    {"Models/SevenTex.3ds", NeedKind::File, "graphics/model/Model.h"},
    {"Models/UnitCube.dmf", NeedKind::File, "graphics/model/ModelFields.cpp"},
    {"Models/UnitSphere.dmf", NeedKind::File, "graphics/model/ModelFields.cpp"},
    {"Models/skydome.dmf", NeedKind::File, "graphics/effects/SkyDome.h"},
    {"Music", NeedKind::Folder, "audio/MusicPlayer.h"},
    {"Scripts/DefaultLevelConfig.lua", NeedKind::File, "game/LogicDrev.cpp"},
    {"Textures/BarEdge.png", NeedKind::File, "graphics/overlay/HudDisplay.h"},
    {"Textures/NewBar.png", NeedKind::File, "graphics/overlay/HudDisplay.h"},
    {"Textures/Blast0.dds", NeedKind::File, "graphics/terrain/TerraDeform.cpp"},
    {"Textures/Blast2.dds", NeedKind::File, "graphics/terrain/TerraDeform.cpp"},
    {"Textures/Cracked.dds", NeedKind::File, "graphics/terrain/TerraDeform.cpp"},
    {"Textures/White.bmp", NeedKind::File, "graphics/GraphicsDrev.cpp"},
    {"Textures/stars.bmp", NeedKind::File, "graphics/effects/SkyDome.h"},
    {"Textures/stars.dds", NeedKind::File, "graphics/effects/SkyDome.h"},
    {"Textures/cloudsbump.dds", NeedKind::File, "graphics/effects/SkyDome.h"},
    {"Textures/BlueGlow.dds", NeedKind::File, "graphics/effects/Beam.cpp"},
    {"Textures/LaserBlast.dds", NeedKind::File, "graphics/effects/Beam.cpp"},
    {"Textures/RedBeam.dds", NeedKind::File, "graphics/effects/Beam.cpp"},
    {"Textures/spike.dds", NeedKind::File, "graphics/effects/Beam.cpp"},
    {"Textures/LifeBackFill.png", NeedKind::File, "gui/widgets/ImageBox.h"},
    {"Textures/RadarBack.png", NeedKind::File, "gui/widgets/MapImageBox.h"},
    {"Textures/ShadowDot.dds", NeedKind::File, "graphics/render/RenderQueue.cpp"},
    // The player's hand, trap placement, HUD and menus.
    {"Data\\TrapVisualCog.xml", NeedKind::File, "game/core/TrapPlacer.h"},
    {"Data\\ArrowCog.xml", NeedKind::File, "game/core/TrapPlacer.h"},
    {"Data/BaseTower.xml", NeedKind::File, "game/player/DevCommands.cpp"},
    {"MenuData/TrapDropButton.xml", NeedKind::File, "game/hud/HUDComp.h"},
    {"Textures/TrapIcons/Normal.png", NeedKind::File, "game/player/TrapDropButton.h"},
    {"Textures/TrapIcons/Highlight.png", NeedKind::File, "game/player/TrapDropButton.h"},
    {"Textures\\StatusIcons\\AURA.png", NeedKind::File, "game/hud/MenuComp.cpp"},
    {"Textures\\StatusIcons\\BLIND.png", NeedKind::File, "game/hud/MenuComp.cpp"},
    {"Textures\\StatusIcons\\DUMB.png", NeedKind::File, "game/hud/MenuComp.cpp"},
    {"Textures\\StatusIcons\\METAL.png", NeedKind::File, "game/hud/MenuComp.cpp"},
    {"PhysicsBall", NeedKind::Archetype, "game/player/ControlBehaviors.cpp"},
    {"bomb", NeedKind::Archetype, "game/player/DevCommands.cpp"},
    {"DustExplosion", NeedKind::Archetype, "game/player/TrapPlacer.cpp"},
    {"QuietDustExplosion", NeedKind::Archetype, "game/player/TrapPlacer.cpp"},
    // The Zorblins.
    {"Config/PhraseBank.xml", NeedKind::File, "game/LogicDrev.h"},
    {"Data/Effects/SpeechBubble.xml", NeedKind::File, "game/zorblins/PhraseBank.h"},
    {"Data/Effects/DeathSpeechBubble.xml", NeedKind::File, "game/zorblins/PhraseBank.h"},
    {"Data/Effects/BomberSpeechBubble.xml", NeedKind::File, "game/zorblins/PhraseBank.h"},
    {"Data/DumbCog.xml", NeedKind::File, "game/zorblins/BaseZorblin.cpp"},
    {"Data/BlindCog.xml", NeedKind::File, "game/zorblins/BaseZorblin.cpp"},
    {"Data/OnFireCog.xml", NeedKind::File, "game/zorblins/BaseZorblin.cpp"},
    {"Data/PoisonedCog.xml", NeedKind::File, "game/zorblins/BaseZorblin.cpp"},
    {"Data/AuraCog.xml", NeedKind::File, "game/zorblins/BaseZorblin.cpp"},
    {"Materials/Metallic.xml", NeedKind::File, "game/zorblins/BaseZorblin.cpp"},
    {"Stars", NeedKind::Archetype, "game/zorblins/BaseZorblin.cpp"},
    {"Parachute", NeedKind::Archetype, "game/zorblins/ZorblinBehaviors.cpp"},
    {"Spark", NeedKind::Archetype, "game/zorblins/ZorblinBehaviors.cpp"},
    {"ZorblinDeath", NeedKind::Archetype, "game/zorblins/ZorblinBehaviors.cpp"},
    {"Dust", NeedKind::Archetype, "game/zorblins/ZorblinKinds.cpp"},
    {"PsychicSphere", NeedKind::Archetype, "game/zorblins/ZorblinKinds.cpp"},
    {"NinjaSmoke", NeedKind::Archetype, "game/zorblins/ZorblinKinds.cpp"},
    {"KamikazeExplosion", NeedKind::Archetype, "game/zorblins/ZorblinKinds.cpp"},
    {"BomberExplosion", NeedKind::Archetype, "game/zorblins/ZorblinKinds.cpp"},
    // The traps and the gameplay pieces make these by name.
    {"ExplosionChunk", NeedKind::Archetype, "game/traps/BasicTrap.cpp"},
    {"WallChunk", NeedKind::Archetype, "game/traps/Wall.cpp"},
    {"MissileExplosion", NeedKind::Archetype, "game/traps/AreaTraps.cpp"},
    {"MissileExplosion", NeedKind::Archetype, "game/traps/BaseTower.cpp"},
    {"MobilePoisonMist", NeedKind::Archetype, "game/traps/AreaTraps.cpp"},
    {"Data/Effects/FlashEffect.xml", NeedKind::File, "game/traps/AreaTraps.cpp"},
    {"VortexSpawn", NeedKind::Archetype, "game/traps/ForceTraps.cpp"},
    {"PsychicSphere", NeedKind::Archetype, "game/traps/ForceTraps.cpp"},
    {"LaserBullet", NeedKind::Archetype, "game/traps/AimedTraps.cpp"},
    {"Data/SatelliteCursor.xml", NeedKind::File, "game/traps/TrapBehaviors.h"},
    {"Dust", NeedKind::Archetype, "game/traps/Damagable.cpp"},
    {"Explosion", NeedKind::Archetype, "game/traps/BombComp.h"},
};

// File names in the sources that the program writes, not reads.
inline constexpr const char* kWrittenNames[] = {
    "HMapOutput.bmp",
    "FileFunctions.xml",
};

// String fields (by field name, in files of the given root element, "" for any) that name what
// the engine loads; fields of type "file" and "texture" need no entry.
struct NamingField {
  const char* root;
  const char* field;
  NeedKind kind;
};
inline constexpr NamingField kNamingFields[] = {
    {"EngineConfig", "StartupScript", NeedKind::File},
    {"EngineConfig", "ConfigFolder", NeedKind::Folder},
    {"ShaderControl", "FileName", NeedKind::File},
    {"serializable", "ConsoleBackground", NeedKind::File},
    {"widget", "FileFolder", NeedKind::Folder},
    {"", "fileStream", NeedKind::File},
    {"", "shader", NeedKind::Method},
};

// Lists of pairs whose keys are archetype names the game makes cogs from; a trap with
// numVariations above 1 is made as key1..keyN.
inline constexpr const char* kArchetypeKeyLists[] = {"zorblinInfoMap", "trapInfoMap"};

// Names the data asks for that later work is still to make: a name ending in "*" matches every
// name it begins, an askedBy of "" matches every asker. Each entry must still match a missing
// name, so the list shrinks as the data grows.
inline const std::vector<NamedNeed> kNotMadeYet = {};

// Every file of the art contract: models, pictures and materials.
inline constexpr size_t kArtFileCount =
    std::size(drevtools::art::kModels) + std::size(drevtools::art::kPictures) + std::size(drevtools::art::kMaterials);
constexpr std::array<NamedNeed, kArtFileCount> ArtFiles() {
  std::array<NamedNeed, kArtFileCount> out{};
  size_t n = 0;
  // The contract's names are literals, so their data ends in a zero.
  for (const auto& m : drevtools::art::kModels) out[n++] = {m.file.data(), NeedKind::File, "tools/art/ArtContract.h"};
  for (const auto& p : drevtools::art::kPictures) out[n++] = {p.file.data(), NeedKind::File, "tools/art/ArtContract.h"};
  for (const auto& m : drevtools::art::kMaterials)
    out[n++] = {m.file.data(), NeedKind::File, "tools/art/ArtContract.h"};
  return out;
}
inline constexpr std::array<NamedNeed, kArtFileCount> kArtFiles = ArtFiles();

// Every extra list of names the data folder must hold; each entry is checked like a code name.
inline constexpr std::span<const NamedNeed> kNameLists[] = {
    kCodeNames,
    kArtFiles,
};

}  // namespace checkdata
