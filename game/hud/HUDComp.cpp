/*
 * Keeps the in-level display in step with the rules. Each frame Update samples mouse and keys into
 * a HudInput, and Step refreshes the minimap, tower health and figures from the DataController and
 * live cogs, then shows or hides the trap bar at the pointer. Outside kInLevel, Step switches the
 * widgets off and does not switch them on again; EnterLevel does that. Widgets are looked up by
 * name under mWidgets, which OnAttach finds on the same cog.
 */
#include "game/hud/HUDComp.h"

#include <algorithm>
#include <cmath>

#include "DREV/base/GameClock.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Plane.h"
#include "DREV/math/Ray.h"
#include "game/camera/GameCamera.h"
#include "game/core/DataController.h"
#include "game/player/PlayerContext.h"
#include "game/player/TrapDropButton.h"
#include "game/traps/BaseTower.h"
#include "graphics/scene/Camera.h"
#include "graphics/terrain/HeightMap.h"
#include "gui/GuiSystem.h"
#include "gui/WidgetComp.h"
#include "gui/widgets/MapImageBox.h"
#include "gui/widgets/ToolBase.h"
#include "gui/widgets/Window.h"
#include "input/IODrev.h"

namespace DREV {

namespace {

// The half width of the screen the GUI draws on, in its units.
float GuiHalfWidth() {
  GuiSystem* gui = GuiSystem::Instance();
  return gui ? HUDComp::HalfWidth(gui->GetHeightToWidth()) : 1.0f;
}

// A position of a live unit (a component of its cog).
bool UnitPosition(LiveUnit* unit, Vector3& at) {
  // LiveUnit is not itself a Component, so this casts across to the other base of the unit's
  // class; a unit that fails the cast gets no icon.
  auto* c = dynamic_cast<Component*>(unit);
  Positional* p = c ? c->GetPositional() : nullptr;
  if (!p) return false;
  at = p->Position;
  return true;
}

}  // namespace

HUDCompFactory& HUDCompFactory::Instance() {
  static HUDCompFactory f;
  return f;
}

void HUDCompFactory::RegisterFunctions(Archetype& a) {
  a.AddFunction("TrapSelect", BindComponentMethod(COMP_HUDCOMP, &HUDComp::TrapSelect));
  a.AddFunction("EnterLevel", BindComponentMethod(COMP_HUDCOMP, &HUDComp::EnterLevel));
  a.AddFunction("HideLevelVictoryWindow", BindComponentMethod(COMP_HUDCOMP, &HUDComp::HideLevelVictoryWindow));
  a.AddFunction("CreateTrapButtons", BindComponentMethod(COMP_HUDCOMP, &HUDComp::CreateTrapButtons));
  a.AddFunction("MiniMapMove", BindComponentMethod(COMP_HUDCOMP, &HUDComp::MiniMapMove));
  a.AddFunction("ZoomToTower", BindComponentMethod(COMP_HUDCOMP, &HUDComp::ZoomToTower));
  a.AddFunction("OpenInGameButton", BindComponentMethod(COMP_HUDCOMP, &HUDComp::OpenInGameButton));
  a.AddUpdateFunction(BindComponentMethod(COMP_HUDCOMP, &HUDComp::Update));
}

// One flag for the whole process, handed out by reference: true makes the next in-level Step hide
// the trap bar. It starts true, so the bar is hidden at first.
bool& HUDComp::ToolBarHideFlag() {
  static bool hide = true;
  return hide;
}

void HUDComp::Serialize(Stream& s) { Component::Serialize(s); }

void HUDComp::OnAttach() {
  mWidgets = mOwner ? static_cast<WidgetComp*>(mOwner->GetComponent(COMP_WIDGETCOMP)) : nullptr;
  CreateTrapButtons();
}

void HUDComp::Update() {
  HudInput in;
  if (IODrev* io = player::Io()) {
    in.middle = io->GetMouseButtonState(2);
    in.shift = io->IsKeyTriggered("LShift") ? KEY_TRIGGERED : (io->IsKeyDown("LShift") ? KEY_HELD : KEY_UP);
    const MousePoint m = io->GetMousePosition();
    in.mouseX = m.x;
    in.mouseY = m.y;
  }
  in.screenWidth = player::ScreenWidth();
  in.screenHeight = player::ScreenHeight();
  Step(in);
}

void HUDComp::Step(const HudInput& in) {
  DataController* data = player::Data();
  if (!mWidgets || !data) return;
  if (data->GetGameState() != kInLevel) {
    mWidgets->IsActive = false;
    return;
  }
  SpreadToEdges(GuiHalfWidth());
  UpdateMiniMap();
  UpdateTowerHealth();
  UpdateFigures();
  bool& hide = ToolBarHideFlag();
  auto* bar = dynamic_cast<ToolBase*>(mNames.Find(mWidgets, "TrapDropToolBar"));
  if (hide) {
    if (bar) bar->Hide();
    hide = false;
  }
  // With both released, the flag is raised for the next frame, so the bar goes one Step later.
  // While either is held, the flag stays lowered and the bar stays up.
  if (!IsDownState(in.middle) && !IsDownState(in.shift)) hide = true;
  if ((in.middle == KEY_TRIGGERED || in.shift == KEY_TRIGGERED) && bar && in.screenWidth > 0 && in.screenHeight > 0) {
    const float half = GuiHalfWidth();
    // Maps pixels to GUI units with y turned upward: at half width 1 on an 800 by 600 screen,
    // pixel (400, 0) becomes (0, 0.75) and (0, 600) becomes (-1, -0.75).
    bar->scrPosition = KeepOnScreen(*bar,
                                    {half * (2.0f * float(in.mouseX) / float(in.screenWidth) - 1.0f),
                                     -(1.5f * float(in.mouseY) / float(in.screenHeight) - 0.75f), 0},
                                    half);
    bar->Show();
  }
}

// The GUI is 1.5 units high whatever the screen, so only the width varies: a ratio of 0.75 gives
// 1, 0.5625 gives about 1.33.
float HUDComp::HalfWidth(float heightToWidth) { return heightToWidth > 0 ? 0.75f / heightToWidth : 1.0f; }

void HUDComp::SpreadToEdges(float halfWidth) {
  auto* root = mWidgets ? dynamic_cast<Window*>(mWidgets->GetRoot()) : nullptr;
  if (!root || halfWidth == mSpreadFor) return;
  // Parts this far from the middle belong to an edge.
  constexpr float kSide = 0.35f;
  const float shift = halfWidth - 1.0f;
  for (size_t i = 0; i < root->ChildCount(); ++i) {
    Widget* part = root->Child(i);
    // The bar at the pointer is placed where it is shown.
    if (part->Name == "TrapDropToolBar") continue;
    // emplace keeps the x seen first, so repeated width changes do not add up. At half width 1.5,
    // x 0.8 goes to 1.3, -0.8 to -1.3, and 0.2 stays.
    const float x = mFileX.emplace(part, part->scrPosition.x).first->second;
    part->scrPosition.x = x < -kSide ? x - shift : x > kSide ? x + shift : x;
  }
  mSpreadFor = halfWidth;
}

// Works out the drawn area from the bar's kind, as a size and an offset from its position, then
// clamps the position so that this area stays on the screen.
Vector3 HUDComp::KeepOnScreen(ToolBase& bar, Vector3 at, float halfWidth) {
  const float n = float(bar.ChildCount());
  const float perRow = float(std::max(1, bar.NumWidgetX));
  float w = bar.scrSize.x, h = bar.scrSize.y;
  float left = 0, top = 0;  // of the drawn area, from the bar's position
  if (dynamic_cast<ToolBox*>(&bar)) {
    // Each row of a box lies one box height below the last; without its background a box is
    // only as wide as its buttons.
    h *= std::max(1.0f, std::ceil(n / perRow));
    if (!bar.RenderBackground && n > 0) w = std::min(n, perRow) * bar.CellSize().x;
  } else if (dynamic_cast<ToolBar*>(&bar)) {
    // Buttons past the last slot run on to the right.
    w = std::max(w, n * bar.CellSize().x);
  } else {
    // Centred kinds.
    left = -w / 2;
    top = h / 2;
  }
  // The right and bottom limits first, so a bar larger than the screen keeps its top left.
  at.x = std::max(std::min(at.x, halfWidth - w - left), -halfWidth - left);
  // Boxes and bars hang down from their position: height 0.3 keeps y between -0.45 and 0.75. A
  // centred kind of that height keeps between -0.6 and 0.6.
  at.y = std::min(std::max(at.y, -0.75f + h - top), 0.75f - top);
  return at;
}

// Radians from +z, growing toward -x: -x gives about 1.57, +x about 4.71. The clamp is needed
// because rounding could push h.z past 1, where acos yields NaN.
float HUDComp::ViewAngle(const Vector3& view) {
  const Vector3 h = Vector3{view.x, 0, view.z}.NormalizedOrZero();
  const float a = std::acos(std::max(-1.0f, std::min(1.0f, h.z)));
  return h.x > 0 ? 6.28f - a : a;
}

// Rebuilds the icons on each call, placed as fractions of the map's world size. player::Data()
// must not be null; Step has checked it.
void HUDComp::UpdateMiniMap() {
  HeightMap* heights = HeightMap::Active;
  if (!heights) return;
  auto* map = dynamic_cast<MapImageBox*>(mNames.Find(mWidgets, "MiniMapImageBox"));
  if (!map) return;
  const float w = float(heights->MapWidthSize) * heights->TileScale;
  const float d = float(heights->MapDepthSize) * heights->TileScale;
  if (w <= 0 || d <= 0) return;
  map->ClearIcons();
  if (Camera* camera = player::ActiveCamera()) {
    const Vector3 view = camera->GetLookDirection();
    map->ViewAngle = ViewAngle(view);
    Vector3 c;
    // The centre is where the line of sight meets the plane y = 0, not the terrain itself.
    if (IntersectRayPlane({camera->GetPosition(), view}, Plane{0, 1, 0, 0}, &c))
      map->SetViewCentre(c.x / w, c.z / d);
    else
      map->SetViewCentre(0, 0);
  }
  DataController* data = player::Data();
  int kind = 0;
  // The order of the lists sets the icon kind: 0 Zorblins, 1 traps, 2 walls. The tower takes 3
  // below.
  for (std::vector<LiveUnit*>* list : {&data->Zorblins(), &data->Traps(), &data->Walls()}) {
    for (LiveUnit* unit : *list) {
      Vector3 at;
      if (UnitPosition(unit, at)) map->AddIcon(kind, at.x / w, at.z / d);
    }
    ++kind;
  }
  if (Cog* tower = CogManager::Instance().FindCogByName("Tower")) {
    if (auto* p = static_cast<Positional*>(tower->GetComponent(COMP_POSITIONAL)))
      map->AddIcon(3, p->Position.x / w, p->Position.z / d);
  }
}

// A missing tower also counts as fraction 0, so the bar empties instead of keeping its last value.
void HUDComp::UpdateTowerHealth() {
  Cog* tower = CogManager::Instance().FindCogByName("Tower");
  auto* base = tower ? static_cast<BaseTower*>(tower->GetComponent(COMP_BASETOWER)) : nullptr;
  // A tower without hit points to have shows an empty bar.
  const float fraction = base && base->MaxHP != 0 ? base->CurrentHP / base->MaxHP : 0.0f;
  if (mNames.Find(mWidgets, "TowerHealth")) mWidgets->SetGuiFloat("TowerHealth", fraction);
}

// 3 kills with target 10 read "3 / 10"; with a target of 0 or less just "3".
std::string HUDComp::KillsText(int kills, int target) {
  std::string text = std::to_string(kills);
  if (target > 0) text += " / " + std::to_string(target);
  return text;
}

void HUDComp::UpdateFigures() {
  DataController* data = player::Data();
  mNames.Message(mWidgets, "CreditsNum", "SetText", std::to_string(data->GetCredits()));
  mNames.Message(mWidgets, "KillsNum", "SetText", KillsText(data->GetKills(), data->GetKillTarget()));
  mNames.Message(mWidgets, "TimeNum", "SetText", player::GameTimeString());
}

void HUDComp::TrapSelect(std::string trapName) {
  if (DataController* data = player::Data()) data->SelectTrapOnCursor(trapName);
}

void HUDComp::EnterLevel() {
  if (mWidgets) mWidgets->IsActive = true;
  CreateTrapButtons();
  SpreadToEdges(GuiHalfWidth());
  // The first frame of a level already shows its tower and figures, not the widgets' defaults.
  if (mWidgets && player::Data()) {
    UpdateTowerHealth();
    UpdateFigures();
  }
}

void HUDComp::FillBar(const std::string& name) {
  auto* bar = dynamic_cast<ToolBase*>(mNames.Find(mWidgets, name));
  DataController* data = player::Data();
  if (!bar || !data) return;
  bar->ClearWidgets();
  // Both bars feed the same combo box. Clearing it in each call keeps the second one from listing
  // the traps twice.
  mNames.Message(mWidgets, "TrapDropComboBox", "ClearData", "");
  for (const std::string& trap : data->trapOrder) {
    // The known test must come first: GetTrapInfo reports an unknown name and answers with another
    // definition.
    if (!data->IsTrapKnown(trap) || !data->GetTrapInfo(trap).enabled) continue;
    Widget* loaded = WidgetComp::LoadWidget(kButtonFile, mOwner);
    auto* button = dynamic_cast<TrapDropButton*>(loaded);
    if (!button) {
      // The file is missing or holds another kind: no buttons from it.
      delete loaded;
      // Ends the whole fill instead of skipping one trap, since each button comes from the same
      // file.
      return;
    }
    button->SetTrapName(trap);
    bar->AddWidget(button);
    mNames.Message(mWidgets, "TrapDropComboBox", "AddData", trap);
  }
}

void HUDComp::CreateTrapButtons() {
  if (!mWidgets) return;
  FillBar("TrapDropToolBar");
  FillBar("TrapDropToolBar2");
}

// Closes the victory window and lets play run. An open main menu window stops all of this, so the
// clock is not released behind the menu.
void HUDComp::HideLevelVictoryWindow() {
  CogManager& cogs = CogManager::Instance();
  if (Cog* menu = cogs.FindCogByName("MainMenu")) {
    auto* w = static_cast<WidgetComp*>(menu->GetComponent(COMP_WIDGETCOMP));
    if (w && menu->GetComponent(COMP_MENUCOMP) && !w->GetCurrentWindow().empty()) return;
  }
  mNames.Message(mWidgets, "LevelVictoryConditionWindow", "Hide", "");
  if (GuiSystem* gui = GuiSystem::Instance()) gui->SetOnlyShowMouseOnGui(true);
  DataController* data = player::Data();
  if (data) data->SetCursorActive(true);
  // Edit mode keeps the clock standing.
  if (data && data->IsEditMode()) return;
  if (GameClock* clock = player::Clock()) clock->SetPaused(false);
}

// uv.y runs against z: on a map 200 by 200 units, (0.25, 0.25) puts the camera at x 50, z 150,
// with its height unchanged. A GameCamera with movement disabled blocks the jump; a camera cog
// without that component still moves.
void HUDComp::MiniMapMove(Vector3 uv) {
  Cog* camera = CogManager::Instance().FindCogByName("Camera");
  HeightMap* heights = HeightMap::Active;
  if (!camera || !heights) return;
  auto* gc = static_cast<GameCamera*>(camera->GetComponent(COMP_GAMECAMERA));
  if (gc && !gc->IsMoveEnabled()) return;
  auto* p = static_cast<Positional*>(camera->GetComponent(COMP_POSITIONAL));
  if (!p) return;
  p->Position.x = float(heights->MapWidthSize) * heights->TileScale * uv.x;
  p->Position.z = float(heights->MapDepthSize) * heights->TileScale * (1.0f - uv.y);
}

void HUDComp::ZoomToTower() {
  Cog* camera = CogManager::Instance().FindCogByName("Camera");
  auto* gc = camera ? static_cast<GameCamera*>(camera->GetComponent(COMP_GAMECAMERA)) : nullptr;
  if (gc) gc->ZoomToTower();
}

// Passes the request on by function name; without a "MainMenu" cog nothing happens.
void HUDComp::OpenInGameButton() {
  Cog* menu = CogManager::Instance().FindCogByName("MainMenu");
  if (!menu) return;
  ArgumentCursor args = ArgumentBuffer::Acquire();
  menu->CallFunction("OpenInGameMenuRequest", args);
}

}  // namespace DREV
