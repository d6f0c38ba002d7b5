#pragma once
// The in-level heads-up display (the cog "HUD"): fills its widgets each turn from the game -
// the tower's health bar, credits, kills and time, the minimap with its view and icons - keeps
// one trap button per offered trap on the trap tool bars, shows a trap bar under the mouse
// while the middle button or the left shift key is held, and answers the HUD's buttons and the
// minimap's drag.
#include <map>
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Vector3.h"
#include "game/hud/NamedWidgets.h"
#include "input/KeyState.h"

namespace DREV {

class ToolBase;
class Widget;
class WidgetComp;

// The buttons of one turn as the tool bar under the mouse reads them.
struct HudInput {
  KeyState middle = KEY_UP;
  KeyState shift = KEY_UP;
  int mouseX = 0, mouseY = 0;
  int screenWidth = 800, screenHeight = 600;
};

class HUDComp : public Component {
 public:
  static constexpr const char* kButtonFile = "MenuData/TrapDropButton.xml";

  void Serialize(Stream& stream) override;
  // Takes the owner's widget component and builds the trap buttons.
  void OnAttach() override;
  std::string GetTypeName() const override { return "HUDComp"; }
  int GetCompID() const override { return COMP_HUDCOMP; }

  // The cog's update function: reads the input, then Step.
  void Update();
  void Step(const HudInput& input);

  // Named functions.
  void TrapSelect(std::string trapName);
  void EnterLevel();
  void HideLevelVictoryWindow();
  void CreateTrapButtons();
  void MiniMapMove(Vector3 uv);
  void ZoomToTower();
  void OpenInGameButton();

  void UpdateMiniMap();
  void UpdateTowerHealth();
  void UpdateFigures();
  // The text of the kills figure.
  static std::string KillsText(int kills, int target);
  // The minimap's view angle for a camera view direction.
  static float ViewAngle(const Vector3& view);

  // Where a tool bar shown at the mouse goes so that all of it stays on the GUI screen (x
  // -halfWidth..halfWidth, y 0.75..-0.75): a bar near the right or bottom edge is pulled back in.
  static Vector3 KeepOnScreen(ToolBase& bar, Vector3 at, float halfWidth = 1.0f);
  // Where the GUI screen's left and right edges lie in its units for the GUI's height to width
  // ratio: 1 on a 4:3 screen, further out on a wider one.
  static float HalfWidth(float heightToWidth);
  // Moves the HUD's parts on the left and on the right out to the screen's edges for a screen
  // of that half width; the parts in the middle stay. Done again only when the width changes.
  void SpreadToEdges(float halfWidth);
  // The program-wide hide flag of the bar under the mouse.
  static bool& ToolBarHideFlag();

 private:
  void FillBar(const std::string& bar);

  WidgetComp* mWidgets = nullptr;
  NamedWidgets mNames{"HUD"};
  // The parts' places as their files give them (for 4:3), and the width they are spread for.
  std::map<const Widget*, float> mFileX;
  float mSpreadFor = 1.0f;
};

class HUDCompFactory : public TypedComponentFactory<HUDComp> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static HUDCompFactory& Instance();
};

}  // namespace DREV
