/*
 * Builds a game world that tests can play through a scripted mouse and keyboard. ExtendWorld swaps
 * the engine's creators for ones that add the GUI, scripted input and the player's screens, and
 * keeps a pointer to the input system. The Button, Key and MouseTo helpers write to that system
 * and then step turns, so the game sees each change as real input. MouseOver aims by searching for
 * the pixel whose pick ray lands nearest to a world point. Cogs and widgets are looked up by name
 * on each call, as they may come and go.
 */
#include "PlayerWorld.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/math/Plane.h"
#include "DREV/math/Ray.h"
#include "DREV/script/ScriptSystem.h"
#include "game/LogicDrev.h"
#include "game/core/Ground.h"
#include "game/player/CursorComp.h"
#include "game/tiles/TileMap.h"
#include "graphics/GraphicsDrev.h"
#include "gui/GuiSystem.h"
#include "gui/Widget.h"
#include "gui/WidgetComp.h"
#include "input/ControlMap.h"
#include "input/IODrev.h"
#include "input/TextStream.h"
#include "platform/input/ScriptedInputSystem.h"

namespace gametest {

namespace {

// The logic drev as the game starts it with its screens: the level script makes the hand and
// the HUD.
class ScreensLogic : public DREV::LogicDrev {
 public:
  void Init() override {
    DREV::LogicDrev::Init();
    DREV::ScriptSystem::Instance().SetGlobalBool("GameScreens", true);
  }
};

// The input drev's console commands can be added once a process; later engines of the same test
// run register only its factories and mapped function.
class TestIODrev : public DREV::IODrev {
 public:
  void RegisterTypes() override {
    // Lives as long as the process, so only the first engine takes the full path. A factory that
    // is added to the base method has to be repeated below, or later tests in the same run will
    // lack it.
    static bool registered = false;
    if (!registered) {
      DREV::IODrev::RegisterTypes();
      registered = true;
      return;
    }
    DREV::CogManager& cogs = DREV::CogManager::Instance();
    cogs.RegisterFactory(DREV::COMP_CONTROLMAP, &DREV::ControlMapFactory::Instance());
    cogs.RegisterFactory(DREV::COMP_TEXTSTREAM, &DREV::TextStreamFactory::Instance());
  }
};

}  // namespace

void PlayerWorld::SetUp() {
  WorldFixture::SetUp();
  // The pointer stays null until the system maker in ExtendWorld runs, and the input helpers test
  // for that.
  mInput = nullptr;
}

void PlayerWorld::ExtendWorld(DREV::DrevCreators& creators, const std::string& configFolder) {
  for (const char* file : {"IOConfig.xml", "GuiConfig.xml"}) {
    std::error_code ec;
    std::filesystem::copy_file(std::string(DREV_DATA_DIR) + "/Config/" + file, configFolder + "/" + file,
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  creators.io = [this] {
    auto* io = new TestIODrev();
    // The drev takes ownership of the system and the fixture keeps a plain pointer for the
    // helpers. That pointer is good only while the drev holds the system.
    io->SetSystemMaker([this] {
      auto s = std::make_unique<plat::ScriptedInputSystem>();
      mInput = s.get();
      return s;
    });
    return io;
  };
  // The earlier creator is copied before it is replaced, and the new one wraps the copy. Calling
  // creators.graphics from inside the lambda would make it call itself.
  auto graphics = creators.graphics;
  creators.graphics = [graphics] {
    auto* g = static_cast<DREV::GraphicsDrev*>(graphics());
    g->AdoptGui(std::make_unique<DREV::GuiSystem>());
    g->SetScreenSizeListener([](int width, int height, bool fullScreen) {
      // The input drev is looked up when the size changes, not when the listener is set, because
      // it may not exist yet at that time.
      if (DREV::IODrev* io = DREV::IODrev::Instance()) io->SetScreen(width, height, fullScreen);
    });
    return g;
  };
  creators.logic = [] { return new ScreensLogic(); };
}

DREV::GuiSystem* PlayerWorld::Gui() const { return DREV::GuiSystem::Instance(); }

DREV::Cog* PlayerWorld::Named(const std::string& name) const {
  return DREV::CogManager::Instance().FindCogByName(name);
}

DREV::CursorComp* PlayerWorld::Hand() const {
  DREV::Cog* c = Named("Cursor");
  return c ? static_cast<DREV::CursorComp*>(c->GetComponent(DREV::COMP_CURSORCOMP)) : nullptr;
}

DREV::WidgetComp* PlayerWorld::WidgetsOf(const std::string& cogName) const {
  DREV::Cog* c = Named(cogName);
  return c ? static_cast<DREV::WidgetComp*>(c->GetComponent(DREV::COMP_WIDGETCOMP)) : nullptr;
}

DREV::Widget* PlayerWorld::WidgetOf(const std::string& cogName, const std::string& widget) const {
  DREV::WidgetComp* w = WidgetsOf(cogName);
  DREV::Widget* found = nullptr;
  // Null stands for a missing cog, a missing widget component or an unknown widget name alike.
  return w && w->FindWidget(widget, found) ? found : nullptr;
}

void PlayerWorld::MouseTo(int x, int y, int turns) {
  if (mInput) {
    // A real pointer reports motion with every new position; the GUI routes the mouse on it.
    mInput->MoveMouse(x - mMouseX, y - mMouseY);
    mInput->SetCursor(x, y);
  }
  // The last position is the base of the next motion: going from x 400 to 360 reports -40. Setting
  // the cursor elsewhere without updating it would make the next motion wrong.
  mMouseX = x;
  mMouseY = y;
  StepTurns(turns);
}

bool PlayerWorld::PixelOver(const DREV::Vector3& world, float height, int& px, int& py) const {
  DREV::GraphicsDrev* g = DREV::GraphicsDrev::Instance();
  if (!g) return false;
  float best = std::numeric_limits<float>::max();
  // Writes px and py only when a pixel beats the best so far. The plane is y = height, and rays
  // that miss it are skipped.
  auto probe = [&](int x, int y) {
    DREV::Ray ray;
    DREV::Vector3 hit;
    if (!g->GetPickRay(x, y, ray) || !DREV::IntersectRayPlane(ray, DREV::Plane{0, 1, 0, -height}, &hit)) return;
    const float d = std::hypot(hit.x - world.x, hit.z - world.z);
    if (d < best) best = d, px = x, py = y;
  };
  // A coarse pass over the 800 by 600 screen takes 7500 probes instead of 480000. The second pass
  // then tries each pixel within 8 of the best one.
  for (int y = 0; y < 600; y += 8)
    for (int x = 0; x < 800; x += 8) probe(x, y);
  // Copied because the probes change px and py while the second pass runs, which would shift its
  // bounds.
  const int cx = px, cy = py;
  for (int y = cy - 8; y <= cy + 8; ++y)
    for (int x = cx - 8; x <= cx + 8; ++x) probe(x, y);
  // A miss of a whole world unit or more is recorded as a test failure that does not stop the
  // test; the caller also gets false.
  if (best >= 1.0f)
    ADD_FAILURE() << "no pixel over " << world.x << "," << world.z << " best " << best << " at " << px << "," << py
                  << " camera " << (g->GetActiveCamera() != nullptr);
  return best < 1.0f;
}

bool PlayerWorld::MouseOver(const DREV::Vector3& world, int turns) {
  int x = 0, y = 0;
  // Aims on the plane the hand hovers in, since a slanted view ray crosses it at another place
  // than the ground. The height of the target itself is not used.
  const float h = Hand() ? Hand()->regularHoverHeight : 15.0f;
  if (!PixelOver(world, h, x, y)) return false;
  MouseTo(x, y, turns);
  return true;
}

bool PlayerWorld::WidgetCentre(const std::string& cogName, const std::string& widget, int& px, int& py) const {
  DREV::Widget* w = WidgetOf(cogName, widget);
  if (!w || !w->HasBeenDrawn()) return false;
  const DREV::Rect& r = w->GetScreenRect();
  px = (r.left + r.right) / 2;
  py = (r.top + r.bottom) / 2;
  return true;
}

void PlayerWorld::Button(int button, bool down, int turns) {
  // The button keeps this state until it is set again, so a press lasts across later helper calls.
  if (mInput) mInput->SetButton(button, down);
  StepTurns(turns);
}

void PlayerWorld::Click(int button) {
  // Press and release each get a turn of their own, so the game can see both changes.
  Button(button, true);
  Button(button, false);
}

void PlayerWorld::Key(int code, bool down, int turns) {
  if (mInput) mInput->SetKey(code, down);
  StepTurns(turns);
}

DREV::Vector3 PlayerWorld::TileGround(int x, int z) const {
  DREV::Vector3 p = Map()->TileCentre(x, z);
  // The tile's height is replaced by that of the ground at its centre, or by 0 when there is no
  // ground.
  p.y = GroundNow() ? GroundNow()->SampleHeight(p.x, p.z) : 0.0f;
  return p;
}

}  // namespace gametest
