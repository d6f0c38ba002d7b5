// The player's screens on the arena, headless (the GUI drawing to the recording device): the
// HUD's share of a turn with both trap bars filled, against the same turn without the HUD's
// per-turn filling (the figures, the tower bar, the minimap and the bar under the mouse), as a
// ratio; and the time from the start click (the level script run with the hand and the HUD) to
// the end of the level's first turn.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/script/ScriptSystem.h"
#include "HeadlessGame.h"
#include "game/LogicDrev.h"
#include "game/hud/HUDComp.h"
#include "game/tiles/TileMap.h"
#include "graphics/GraphicsDrev.h"
#include "gui/GuiSystem.h"
#include "gui/WidgetComp.h"
#include "gui/widgets/ToolBase.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTurns = 600;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

}  // namespace

int main() {
  benchtools::HeadlessGame game(
      "bench_player", {"Graphics.xml", "Methods.xml", "GuiConfig.xml"}, "GameScreens = true\n",
      [](DREV::GraphicsDrev& graphics) { graphics.AdoptGui(std::make_unique<DREV::GuiSystem>()); });
  DREV::LogicDrev* logic = game.Start();
  if (!logic) return 1;
  DREV::CoreEngine* engine = &game.Engine();
  DREV::ScriptSystem::Instance().SetGlobalBool("GameScreens", true);
  // The start click's work: the level script with the hand and the HUD, then the first turn.
  const Clock::time_point clicked = Clock::now();
  logic->LogicCreateLevel("Scripts/Levels/Arena.lua");
  engine->Turn();
  const double startMs = Ms(clicked, Clock::now());
  DREV::Cog* hudCog = DREV::CogManager::Instance().FindCogByName("HUD");
  if (!DREV::TileMap::Current() || !hudCog) {
    std::printf("bench_player: the arena or its HUD did not load\n");
    return 1;
  }
  auto* hud = static_cast<DREV::HUDComp*>(hudCog->GetComponent(DREV::COMP_HUDCOMP));
  auto* widgets = static_cast<DREV::WidgetComp*>(hudCog->GetComponent(DREV::COMP_WIDGETCOMP));
  // Both bars filled with every trap.
  hud->CreateTrapButtons();
  DREV::Widget* bar = nullptr;
  widgets->FindWidget("TrapDropToolBar2", bar);
  const size_t buttons = bar ? static_cast<DREV::ToolBase*>(bar)->ChildCount() : 0;
  for (int i = 0; i < 60; ++i) engine->Turn();
  double turnMs = 0, fillMs = 0;
  for (int t = 0; t < kTurns; ++t) {
    const Clock::time_point a = Clock::now();
    engine->Turn();
    const Clock::time_point b = Clock::now();
    // The HUD's filling once more, alone.
    hud->Update();
    const Clock::time_point c = Clock::now();
    turnMs += Ms(a, b);
    fillMs += Ms(b, c);
  }
  turnMs /= kTurns;
  fillMs /= kTurns;
  const double without = std::max(1e-9, turnMs - fillMs);
  std::printf("bench_player: the arena with the hand and the HUD (%zu trap buttons a bar), %d turns\n", buttons,
              kTurns);
  std::printf("  whole turn (GUI update and draw included) %.4f ms; the HUD's per-turn filling %.4f ms\n", turnMs,
              fillMs);
  std::printf("Ratio turn with the HUD's filling / the same widgets without it: %.3f\n", turnMs / without);
  std::printf("Start click to the end of the level's first turn: %.1f ms\n", startMs);
  return 0;
}
