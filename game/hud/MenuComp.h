#pragma once
// The game's menus (the cog "MainMenu"): opens the start window on attach, tells the scripts
// which widget is under the mouse, asks the scripts to open or resume the in-game menu on Esc,
// fills the game-over statistics and runs the Zorblin viewer (concept art, icon, turning model
// with its animations and status materials, name, description and ratings).
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Color.h"
#include "game/hud/NamedWidgets.h"

namespace DREV {

class WidgetComp;

class MenuComp : public Component {
 public:
  void Serialize(Stream& stream) override;
  // Background 0, the owner's widget component, the viewer's first kind, the start window.
  void OnAttach() override;
  std::string GetTypeName() const override { return "MenuComp"; }
  int GetCompID() const override { return COMP_MENUCOMP; }

  // The cog's update function: "GuiObjectOver" for the scripts, then Esc.
  void Update();
  // One turn with Esc pressed this turn or not.
  void Step(bool escPressed);

  // Named functions.
  void ChangeAnimation();
  void NextZorblin();
  void PreviousZorblin();
  void ZorblinTextureSelect(std::string status);
  void ResetZorblin();
  void AnimateMenu();
  void UpdateGameOver();
  void OpenInGameMenuRequest();

  void ShowZorblin();
  void UpdateMaterial();
  // The text and colour of a rating value.
  static std::string RatingText(int value);
  static Color RatingColor(int value);
  // The material and the status icon of a status for a kind.
  static std::string MaterialFile(const std::string& status, const std::string& kind);
  static std::string StatusIcon(const std::string& status);

  const std::string& GetZorblinName() const { return mZorblin; }
  const std::string& GetStatus() const { return mStatus; }

 private:
  void ShowRating(const std::string& widget, int value);

  std::string mStatus = "Normal";
  std::string mZorblin = "Basic";
  WidgetComp* mWidgets = nullptr;
  NamedWidgets mNames{"Menu"};
};

class MenuCompFactory : public TypedComponentFactory<MenuComp> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static MenuCompFactory& Instance();
};

}  // namespace DREV
