// The real program under Xvfb at 800 x 600, played with the real mouse and keys through xdotool:
// the main menu names the widget under the mouse and starts the arena with the HUD; a trap
// bought on the HUD bar and dropped on a free tile costs its price once; a second click on the
// same tile, or a click after a right click, costs nothing; the wall's key and a drag lay a
// row; the hand held over a Zorblin lifts it and a drag throws it; Esc opens the in-game menu
// and Esc again resumes. The start-up script reports the game's state in the log.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/DrivenProgram.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTimeoutSeconds = 120;

const char* kStartup = R"(-- Player run: the game's own start, with the state reported every few frames.
dofile("Scripts/GameStartup.lua")
dofile("Scripts/DrivenRun.lua")
-- This run plays on the arena, whose open middle and full trap bar the clicks below aim at.
function StartGame()
  local menu = D.GetCogName("MainMenu")
  if menu.IsValid() then menu.CloseWindow("StartWindow") end
  D.LogicCreateLevel("Scripts/Levels/Arena.lua")
end
local frames = 0
local lastOver = nil
local zorblin = nil
function DUpdate()
  PopupUpdate()
  frames = frames + 1
  if frames == 20 then D.Mes("player run: ready") end
  if GuiObjectOver ~= lastOver then
    lastOver = GuiObjectOver
    D.Mes("over: " .. tostring(GuiObjectOver))
  end
  if frames % 10 == 0 then
    local hud = D.GetCogName("HUD")
    local paused = D.IsPaused() and 1 or 0
    D.Mes("state: " .. tostring(GameState) .. " points " .. tostring(Points) .. " hud " .. tostring(hud.IsValid()) ..
      " paused " .. paused .. " cost " .. tostring(D.GetTrapCost("Axe")) .. " walls " .. tostring(D.GetTrapCost("wall")))
    local spawn = io.open("spawn.txt", "r")
    if spawn and not zorblin then
      spawn:close()
      local hand = D.GetCogName("Cursor").GetPosition()
      zorblin = D.CreateAt("Basic", Vector3(hand.x, 0, hand.z))
      -- Dropped from just above the ground rather than from its parachute height.
      local g = D.GetTerrainHeight(hand)
      zorblin.SetPosition(Vector3(hand.x, g.y + 3, hand.z))
      -- It waits where it lands, so the hand finds it there.
      zorblin.TurnOffAI()
    end
    if zorblin and zorblin.IsValid() then
      local p = zorblin.GetPosition()
      local g = D.GetTerrainHeight(p)
      D.Mes(string.format("zorblin: %.2f %.2f %.2f above %.2f", p.x, p.y, p.z, p.y - g.y))
    end
    DrivenRun.Shot()
  end
end
)";

class PlayerRun : public drevtest::DrivenProgram {
 protected:
  PlayerRun() : DrivenProgram(DREV_PROGRAM, kStartup, kTimeoutSeconds) {}

  // The last "state:" report: credits, game state, HUD, pause.
  struct State {
    int gameState = -9, points = -1, cost = -1, wallCost = -1;
    bool hud = false, paused = false;
  };
  State LastState() {
    const std::string t = Log();
    static const std::regex re(R"(state: (-?\d+) points (-?\d+) hud (true|false) paused (\d) cost (\d+) walls (\d+))");
    State s;
    for (auto it = std::sregex_iterator(t.begin(), t.end(), re); it != std::sregex_iterator(); ++it) {
      s.gameState = std::stoi((*it)[1]);
      s.points = std::stoi((*it)[2]);
      s.hud = (*it)[3] == "true";
      s.paused = (*it)[4] == "1";
      s.cost = std::stoi((*it)[5]);
      s.wallCost = std::stoi((*it)[6]);
    }
    return s;
  }
  // The Zorblin's last reported position and height above the ground.
  bool Zorblin(double& x, double& y, double& z, double& above, size_t from = 0) {
    const std::string all = Log();
    const std::string t = from < all.size() ? all.substr(from) : std::string();
    static const std::regex re(R"(zorblin: (-?[\d.]+) (-?[\d.]+) (-?[\d.]+) above (-?[\d.]+))");
    bool found = false;
    for (auto it = std::sregex_iterator(t.begin(), t.end(), re); it != std::sregex_iterator(); ++it) {
      x = std::stod((*it)[1]), y = std::stod((*it)[2]), z = std::stod((*it)[3]), above = std::stod((*it)[4]);
      found = true;
    }
    return found;
  }
  // The state once a few more reports came in; with a condition, the first report after that
  // which meets it (a loaded machine draws few frames a second), or the last one after 20 s.
  State Settled(const std::function<bool(const State&)>& until = nullptr) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    State s = LastState();
    while (until && !until(s) && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      s = LastState();
    }
    return s;
  }
  // This run's pointer moves and clicks a little quicker than the others'.
  void MoveTo(int x, int y) { DrivenProgram::MoveTo(x, y, 0.25); }
  void Click(int button = 1) { DrivenProgram::Click(button, 0.3); }
  // A capture of the screen as it is now (the script takes one for every number written).
  void Shot() {
    RequestShot();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
};

TEST_F(PlayerRun, TheMenuTheTrapsTheHandAndTheInGameMenuWithTheRealMouse) {
  ASSERT_NE(WaitFor("player run: ready"), std::string::npos) << Log();
  ASSERT_TRUE(TakeMainWindow()) << "no main window";

  // The start button, centred at (400, 272) of the 800 x 600 client area, is named for the
  // scripts while the mouse is over it; a click starts the arena with the HUD.
  MoveTo(400, 272);
  EXPECT_NE(WaitFor("over: StartButton"), std::string::npos) << "the widget under the mouse";
  Click();
  ASSERT_NE(WaitFor("Starting Level: Scripts/Levels/Arena.lua"), std::string::npos);
  State s = Settled([](const State& t) { return t.gameState == 0 && t.hud; });
  EXPECT_EQ(s.gameState, 0);
  EXPECT_TRUE(s.hud);
  const int start = s.points;
  ASSERT_GT(start, s.cost);

  // The second button of the HUD's bar (the axe), then a free tile in the middle of the view.
  MoveTo(68, 567);
  Click();
  MoveTo(400, 300);
  Shot();  // the HUD and the preview
  Click();
  s = Settled([start](const State& t) { return t.points != start; });
  EXPECT_EQ(s.points, start - s.cost) << "one axe, paid once";
  Click();  // the same tile again: taken
  s = Settled();
  EXPECT_EQ(s.points, start - s.cost) << "the taken tile costs nothing";
  Shot();    // the trap
  Click(3);  // the right button puts the trap away
  MoveTo(460, 330);
  Click();
  s = Settled();
  EXPECT_EQ(s.points, start - s.cost) << "a click after the right click costs nothing";

  // The wall's key, then a drag across a few tiles: a row of walls.
  const int beforeWalls = s.points;
  // The hot keys are read four times a second: the key is held a little.
  Do("keydown 6 sleep 0.4 keyup 6 sleep 0.3");
  MoveTo(300, 380);
  Do("mousedown 1 sleep 0.3 mousemove --window " + window + " 340 380 sleep 0.3 mousemove --window " + window +
     " 380 380 sleep 0.4 mouseup 1 sleep 0.3");
  s = Settled([beforeWalls](const State& t) { return t.points < beforeWalls; });
  EXPECT_LT(s.points, beforeWalls) << "walls were laid";
  EXPECT_EQ((beforeWalls - s.points) % std::max(s.wallCost, 1), 0);
  Click(3);

  // A Zorblin under the hand; once it stands, the held button lifts it and a drag throws it.
  MoveTo(400, 240);
  std::ofstream(dir.File("spawn.txt")) << "1";
  // It stands once its height stops changing.
  double x = 0, y = 0, z = 0, above = 99, previous = -99;
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (Zorblin(x, y, z, above) && above < 5 && std::fabs(above - previous) < 0.02) break;
    previous = above;
  }
  ASSERT_LT(above, 5.0) << "the Zorblin did not land";
  const double landed = above;
  // Held for two seconds (a Zorblin held much longer may wriggle free).
  Do("mousedown 1 sleep 2.0");
  ASSERT_TRUE(Zorblin(x, y, z, above));
  EXPECT_GT(above, landed + 3.0) << "held Zorblins rise with the hand";
  const double x0 = x;
  const size_t released = Log().size();
  Do("mousemove --window " + window + " 360 240 sleep 0.05 mousemove --window " + window +
     " 300 240 sleep 0.05 mousemove --window " + window + " 250 240 sleep 0.05 mousemove --window " + window +
     " 200 240 mouseup 1 sleep 2.5");
  // The farthest it got (a hard landing may end it): left on the screen is +x in the world the
  // arena's camera looks at.
  double farthest = x0;
  {
    const std::string t = Log().substr(released);
    static const std::regex re(R"(zorblin: (-?[\d.]+) )");
    for (auto it = std::sregex_iterator(t.begin(), t.end(), re); it != std::sregex_iterator(); ++it)
      farthest = std::max(farthest, std::stod((*it)[1]));
  }
  EXPECT_GT(farthest - x0, 10.0) << "thrown along the drag";
  Shot();  // the hand

  // Esc: the in-game menu and the game stands; Esc again: back to play.
  Do("keydown Escape sleep 0.2 keyup Escape sleep 0.5");
  s = Settled([](const State& t) { return t.paused; });
  EXPECT_TRUE(s.paused);
  Do("keydown Escape sleep 0.2 keyup Escape sleep 0.5");
  s = Settled([](const State& t) { return !t.paused; });
  EXPECT_FALSE(s.paused);

  const std::string text = Log();
  for (const char* bad : {"Lua Error", "Screen Capture Failed"})
    EXPECT_EQ(text.find(bad), std::string::npos)
        << text.substr(text.find(bad) == std::string::npos ? 0 : text.find(bad), 200);
  program.Kill();
  // Captures of the HUD, the preview, the trap and the hand are kept beside the test.
  for (int i = 0; i < 3; ++i) {
    const std::string shot = dir.File("screenshot" + std::to_string(i) + ".png");
    EXPECT_TRUE(fs::exists(shot)) << shot;
    std::error_code ec;
    fs::copy_file(shot, "PlayerRun" + std::to_string(i) + ".png", fs::copy_options::overwrite_existing, ec);
  }
}

}  // namespace
