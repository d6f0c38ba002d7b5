#pragma once
// The arena world with the player's screens: the GUI system on the graphics drev, the input drev
// on the scripted backend, and the level started as the game starts it (hand and HUD made).
// Helpers place the mouse on the screen point over a world position, press buttons and keys turn
// by turn, and find cogs and widgets.
#include <string>

#include "DREV/math/Vector3.h"
#include "game/WorldFixture.h"

namespace DREV {
class Cog;
class CursorComp;
class GuiSystem;
class HUDComp;
class Widget;
class WidgetComp;
}  // namespace DREV

namespace plat {
class ScriptedInputSystem;
}

namespace gametest {

// DirectInput key codes the tests press.
constexpr int kKeyEsc = 1, kKeyLShift = 42, kKeyC = 46, kKeyH = 35, kKeyT = 20, kKeyI = 23;

class PlayerWorld : public WorldFixture {
 protected:
  void SetUp() override;
  void ExtendWorld(DREV::DrevCreators& creators, const std::string& configFolder) override;

  plat::ScriptedInputSystem* Input() const { return mInput; }
  DREV::GuiSystem* Gui() const;
  DREV::Cog* Named(const std::string& name) const;
  DREV::CursorComp* Hand() const;
  DREV::WidgetComp* WidgetsOf(const std::string& cogName) const;
  DREV::Widget* WidgetOf(const std::string& cogName, const std::string& widget) const;

  // The mouse at a screen pixel; then n turns.
  void MouseTo(int x, int y, int turns = 1);
  // The pixel whose pick ray meets the plane y = height nearest to the world point (x, z).
  bool PixelOver(const DREV::Vector3& world, float height, int& px, int& py) const;
  // Moves the mouse over the world point at the hand's height and lets the hand follow.
  bool MouseOver(const DREV::Vector3& world, int turns = 40);
  // The centre of a widget's screen rectangle.
  bool WidgetCentre(const std::string& cogName, const std::string& widget, int& px, int& py) const;
  // A button or key down for one turn, then up for one turn.
  void Click(int button);
  void Button(int button, bool down, int turns = 1);
  void Key(int code, bool down, int turns = 1);
  // The world centre of a tile on the ground.
  DREV::Vector3 TileGround(int x, int z) const;

 private:
  plat::ScriptedInputSystem* mInput = nullptr;
  int mMouseX = 0, mMouseY = 0;
};

class PlayerArena : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    std::string why;
    ASSERT_TRUE(StartWorld(kArenaScript, &why)) << why;
    StepTurns(2);
  }
};

}  // namespace gametest
