/*
 * Drives the menu screens by sending text messages to named widgets and by calling script
 * functions. Attaching fetches the owner's widget component, fills the Zorblin viewer and opens
 * the start window; from then on Update hands Esc to Step, and the functions registered on the
 * archetype do the rest. The viewer's state is one kind name and one status name: stepping through
 * the kinds redraws the viewer through ShowZorblin, while a new status redraws just the icon and
 * the material. Widgets are looked up by name at each use, so one that is missing is skipped and
 * the others are still filled.
 */
#include "game/hud/MenuComp.h"

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/script/ScriptSystem.h"
#include "game/core/DataController.h"
#include "game/player/PlayerContext.h"
#include "graphics/model/SkinModel.h"
#include "gui/GuiSystem.h"
#include "gui/WidgetComp.h"
#include "gui/widgets/GuiModel.h"
#include "input/IODrev.h"

namespace DREV {

MenuCompFactory& MenuCompFactory::Instance() {
  static MenuCompFactory f;
  return f;
}

// The functions are reached by these strings, so the compiler does not notice a caller that still
// uses an old name.
void MenuCompFactory::RegisterFunctions(Archetype& a) {
  a.AddFunction("ChangeAnimation", BindComponentMethod(COMP_MENUCOMP, &MenuComp::ChangeAnimation));
  a.AddFunction("NextZorblin", BindComponentMethod(COMP_MENUCOMP, &MenuComp::NextZorblin));
  a.AddFunction("PreviousZorblin", BindComponentMethod(COMP_MENUCOMP, &MenuComp::PreviousZorblin));
  a.AddFunction("ZorblinTextureSelect", BindComponentMethod(COMP_MENUCOMP, &MenuComp::ZorblinTextureSelect));
  a.AddFunction("ResetZorblin", BindComponentMethod(COMP_MENUCOMP, &MenuComp::ResetZorblin));
  a.AddFunction("AnimateMenu", BindComponentMethod(COMP_MENUCOMP, &MenuComp::AnimateMenu));
  a.AddUpdateFunction(BindComponentMethod(COMP_MENUCOMP, &MenuComp::Update));
  a.AddFunction("UpdateGameOver", BindComponentMethod(COMP_MENUCOMP, &MenuComp::UpdateGameOver));
  a.AddFunction("OpenInGameMenuRequest", BindComponentMethod(COMP_MENUCOMP, &MenuComp::OpenInGameMenuRequest));
}

namespace {

// The viewer's model cog, when the widget "ZorblinModel" exists.
Cog* ViewerCog(Widget* widget) {
  // The cast gives null both for a missing widget and for one that is not a GuiModel, so callers
  // have one null case to test.
  auto* model = dynamic_cast<GuiModel*>(widget);
  return model ? CogManager::Instance().AccessCog(model->GetModelCogID()) : nullptr;
}

}  // namespace

void MenuComp::Serialize(Stream& s) { Component::Serialize(s); }

// mWidgets has to be set before ShowZorblin, which returns at once without it. An owner without a
// widget component leaves it null, and the viewer and the start window are then skipped.
void MenuComp::OnAttach() {
  if (GuiSystem* gui = GuiSystem::Instance()) gui->ActivateBackground(0);
  mWidgets = mOwner ? static_cast<WidgetComp*>(mOwner->GetComponent(COMP_WIDGETCOMP)) : nullptr;
  ShowZorblin();
  if (mWidgets) mWidgets->OpenWindow("StartWindow", false);
}

void MenuComp::Update() {
  IODrev* io = player::Io();
  // Without an input device Esc counts as not pressed, but Step still runs and keeps the script
  // global current.
  Step(io && io->IsKeyTriggered("Esc"));
}

void MenuComp::Step(bool escPressed) {
  GuiSystem* gui = GuiSystem::Instance();
  // Written each turn, as an empty string when there is no GUI, so that scripts do not go on
  // reading an old widget name.
  ScriptSystem::Instance().SetGlobalString("GuiObjectOver", gui ? gui->GetMouseOverName() : std::string());
  DataController* data = player::Data();
  if (data && data->GetGameState() == kInLevel && escPressed) OpenInGameMenuRequest();
}

void MenuComp::OpenInGameMenuRequest() {
  // The request is dropped unless the current window's name is empty.
  if (!mWidgets || !mWidgets->GetCurrentWindow().empty()) return;
  Widget* window = mNames.Find(mWidgets, "InGameWindow");
  if (!window) return;
  ArgumentCursor args = ArgumentBuffer::Acquire();
  // The window's own active flag picks the script function, so the same key opens and resumes. The
  // window itself is not touched here; that is left to the script.
  ScriptSystem::Instance().CallFunction(window->IsActive() ? "ResumeGame" : "OpenInGame", args);
}

// Values outside 0 to 2, negative ones included, read "Explosive". RatingColor splits the values
// the same way, and the two must be changed together.
std::string MenuComp::RatingText(int value) {
  switch (value) {
    case 0: return "Low";
    case 1: return "Medium";
    case 2: return "High";
    default: return "Explosive";
  }
}

Color MenuComp::RatingColor(int value) {
  switch (value) {
    case 0: return {0.1f, 0.9f, 0.1f, 1};
    case 1: return {0.9f, 0.9f, 0.1f, 1};
    case 2: return {0.9f, 0.1f, 0.1f, 1};
    default: return {0.9f, 0.3f, 0.1f, 1};
  }
}

void MenuComp::ShowRating(const std::string& widget, int value) {
  mNames.Message(mWidgets, widget, "SetText", RatingText(value));
  // SetColor goes straight to the widget component, past the check that mNames.Message makes, so
  // the widget is looked up first.
  if (mWidgets && mNames.Find(mWidgets, widget)) mWidgets->SetColor(widget, RatingColor(value));
}

std::string MenuComp::MaterialFile(const std::string& status, const std::string& kind) {
  if (status == "Metallic") return "Materials/Metallic.xml";
  // The kind's own materials: plain, "Blind" and "Dumb".
  const std::string look = status == "Blind" || status == "Dumb" ? status : "";
  // For the kind "Basic", the status "Blind" gives "Materials/BasicBlindMat.xml" and "Normal"
  // gives "Materials/BasicMat.xml". "Metallic" has returned above with one file for all kinds.
  return "Materials/" + kind + look + "Mat" + ".xml";
}

std::string MenuComp::StatusIcon(const std::string& status) {
  if (status == "Blind") return "Textures\\StatusIcons\\BLIND.png";
  if (status == "Dumb") return "Textures\\StatusIcons\\DUMB.png";
  if (status == "Metallic") return "Textures\\StatusIcons\\METAL.png";
  // Any other status, the initial "Normal" among them, gets this icon.
  return "Textures\\StatusIcons\\AURA.png";
}

void MenuComp::ShowZorblin() {
  DataController* data = player::Data();
  if (!data || !mWidgets) return;
  // A kind the table lacks is reported by the data controller; the viewer then shows the first.
  if (!data->IsZorblinKnown(mZorblin) && !data->zorblinInfoMap.empty()) {
    // The result is dropped: the call is made for its report, and it must come before mZorblin is
    // overwritten.
    data->GetZorblinInfo(mZorblin);
    mZorblin = data->zorblinInfoMap.begin()->first;
  }
  // With an empty table there is no kind to fall back on, so the widgets keep what they show.
  if (data->zorblinInfoMap.empty()) return;
  const ZorblinInfo i = data->GetZorblinInfo(mZorblin);
  mNames.Message(mWidgets, "ZorblinConceptArt", "SetImage", i.zorblinConceptArtFile);
  mNames.Message(mWidgets, "ZorblinIcon", "SetIndex", std::to_string(i.zorblinIndex));
  // The model is set before UpdateMaterial and ChangeAnimation, which both work on what this
  // widget holds.
  mNames.Message(mWidgets, "ZorblinModel", "SetModel", i.zorblinModelFile);
  ShowRating("AttackStat", i.Attack);
  ShowRating("DefenseStat", i.Defense);
  ShowRating("SpeedStat", i.Speed);
  UpdateMaterial();
  mNames.Message(mWidgets, "ZorblinName", "SetText", mZorblin);
  mNames.Message(mWidgets, "ZorblinDesc", "SetText", i.zorblinDescription);
  // This steps the animation on as well as writing its name, so each redraw of the viewer also
  // advances the cycle.
  ChangeAnimation();
}

// Uses the current status with the current kind, so a chosen status carries over when the viewer
// moves to another kind.
void MenuComp::UpdateMaterial() {
  mNames.Message(mWidgets, "ZorblinStatus", "SetImage", StatusIcon(mStatus));
  mNames.Message(mWidgets, "ZorblinModel", "SetModelMaterial", MaterialFile(mStatus, mZorblin));
}

void MenuComp::ChangeAnimation() {
  Cog* viewer = ViewerCog(mNames.Find(mWidgets, "ZorblinModel"));
  auto* skin = viewer ? static_cast<SkinModel*>(viewer->GetComponent(COMP_SKINMODEL)) : nullptr;
  if (!skin) return;
  // The name is read after the step, so that the text shows the animation now playing.
  skin->Animation.CycleAnimation();
  mNames.Message(mWidgets, "AnimationName", "SetText", skin->Animation.GetCurrentAnimationName());
}

void MenuComp::NextZorblin() {
  DataController* data = player::Data();
  // An empty kind table leaves the viewer as it is.
  if (!data || data->zorblinInfoMap.empty()) return;
  const auto& kinds = data->zorblinInfoMap;
  auto it = kinds.find(mZorblin);
  // The iterator is advanced only if the kind was found. An unknown kind and the last one both
  // lead to the first: with A, B and C, C is followed by A.
  if (it == kinds.end() || ++it == kinds.end()) it = kinds.begin();
  mZorblin = it->first;
  ShowZorblin();
}

void MenuComp::PreviousZorblin() {
  DataController* data = player::Data();
  if (!data || data->zorblinInfoMap.empty()) return;
  const auto& kinds = data->zorblinInfoMap;
  auto it = kinds.find(mZorblin);
  // The first kind and an unknown one both wrap to the last. The test has to come before the
  // decrement, since begin() cannot be stepped back.
  if (it == kinds.end() || it == kinds.begin())
    it = std::prev(kinds.end());
  else
    --it;
  mZorblin = it->first;
  ShowZorblin();
}

// The status is stored unchecked; one that MaterialFile and StatusIcon do not know shows the plain
// material and the default icon.
void MenuComp::ZorblinTextureSelect(std::string status) {
  mStatus = status;
  UpdateMaterial();
}

// Resets the orientation alone; the kind, status and animation stay as they are.
void MenuComp::ResetZorblin() {
  Cog* viewer = ViewerCog(mNames.Find(mWidgets, "ZorblinModel"));
  if (auto* p = viewer ? static_cast<Positional*>(viewer->GetComponent(COMP_POSITIONAL)) : nullptr)
    p->Orientation = Quat();
}

void MenuComp::AnimateMenu() {
  if (mWidgets && mNames.Find(mWidgets, "MenuWindow")) mWidgets->SetWidgetAnimation("MenuWindow", "A");
}

void MenuComp::UpdateGameOver() {
  DataController* data = player::Data();
  if (!data) return;
  // The texts are built from the figures at the time of the call, so later changes show only after
  // another call.
  const std::pair<const char*, std::string> lines[] = {
      {"TimePlayed", "Time Played: " + player::GameTimeString()},
      {"PointsEarned", "Points Earned: " + std::to_string(data->pointsEarned)},
      {"PointsUsed", "Points Used: " + std::to_string(data->pointsUsed)},
      {"TrapKills", "Kills by Traps: " + std::to_string(data->trapKills)},
      {"SuicideKills", "Zorblin Suicides: " + std::to_string(data->suicideKills)},
      {"ExplosionKills", "Explosion Kills: " + std::to_string(data->explosionKills)},
      {"PhysicsKills", "Physics Kills: " + std::to_string(data->physicsKills)},
      {"StatusKills", "Kills by Status Effects: " + std::to_string(data->statusKills)},
      {"TotalKills", "Total Kills: " + std::to_string(data->GetKills())},
      {"FavoriteTarget", "Favorite Target: " + data->GetFavoriteTarget()},
      {"TrapsPlaced", "Traps Placed: " + std::to_string(data->trapsPlaced)},
      {"TrapsDestroyed", "Traps Destroyed: " + std::to_string(data->trapsDestroyed)},
  };
  for (const auto& [widget, text] : lines) mNames.Message(mWidgets, widget, "SetText", text);
}

}  // namespace DREV
