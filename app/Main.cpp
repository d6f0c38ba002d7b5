// Program entry: creates the window object (the splash shows), runs the engine's whole life and
// destroys the window object. Run from the data folder; takes no arguments.
#include "DREV/engine/CoreEngine.h"
#include "DREV/engine/MainWindow.h"
#include "audio/AudioDrev.h"
#include "game/LogicDrev.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/effects/Sun.h"
#include "gui/GuiSystem.h"
#include "input/IODrev.h"
#include "network/NetworkDrev.h"
#include "physics/PhysicsDrev.h"

int main() {
  DREV::MainWindow* window = DREV::MainWindow::Create();
  DREV::DrevCreators creators;
  creators.audio = [] { return new DREV::AudioDrev(); };
  creators.io = [] { return DREV::IODrev::Create(); };
  creators.network = [] { return new DREV::NetworkDrev(); };
  creators.physics = [] { return new DREV::PhysicsDrev(); };
  creators.graphics = [] {
    auto* graphics = new DREV::GraphicsDrev();
    // The graphics drev carries the one GUI system and deletes it with itself.
    graphics->AdoptGui(std::make_unique<DREV::GuiSystem>());
    DREV::CoreEngine* engine = DREV::CoreEngine::Instance();
    graphics->SetClocks(&engine->GetGameClock(), &engine->GetTimer());
    // The input maps the mouse with the back-buffer size the graphics sets up.
    graphics->SetScreenSizeListener([](int width, int height, bool fullScreen) {
      if (DREV::IODrev* io = DREV::IODrev::Instance()) io->SetScreen(width, height, fullScreen);
    });
    // The sun's keys; the input reports every key up while a text box or the console has them.
    graphics->GetSun()->SetKeySource([](char key) {
      DREV::IODrev* io = DREV::IODrev::Instance();
      if (!io || io->IsKeyboardCaptured()) return int(DREV::KEY_UP);
      if (io->IsCharKeyTriggered(key)) return int(DREV::KEY_TRIGGERED);
      return int(io->IsCharKeyDown(key) ? DREV::KEY_HELD : DREV::KEY_UP);
    });
    return graphics;
  };
  creators.logic = [] { return new DREV::LogicDrev(); };
  int code = DREV::RunEngine(window, std::move(creators));
  DREV::MainWindow::Destroy();
  return code;
}
