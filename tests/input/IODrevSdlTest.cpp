// The IO drev on its default backend, fed through the window pump's event observers with
// events made by hand (no display is opened).
#include <gtest/gtest.h>

#include <SDL.h>

#include "IOTestSupport.h"
#include "platform/window/EventObservers.h"

using namespace DREV;
using namespace iotest;

namespace {

SDL_Event FocusGained() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  e.window.windowID = 1;
  return e;
}

SDL_Event Key(SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  return e;
}

using IODrevSdl = IOFixture;

TEST_F(IODrevSdl, WindowPumpEventsReachTheKeyStates) {
  io->SetSystemMaker(nullptr);
  io->Init();
  plat::NotifyEventObservers(FocusGained());
  io->Update();  // the devices could not be acquired without focus; this turn acquires them
  plat::NotifyEventObservers(Key(SDL_SCANCODE_W, true));
  io->Update();
  EXPECT_TRUE(io->IsKeyTriggered("W"));
  io->Update();
  EXPECT_TRUE(io->IsKeyDown("W"));
  EXPECT_FALSE(io->IsKeyTriggered("W"));
  plat::NotifyEventObservers(Key(SDL_SCANCODE_W, false));
  io->Update();
  EXPECT_EQ(io->GetKeyState(kW), KEY_RELEASED);

  // After shutdown the pump no longer feeds the freed backend, and a restart feeds the new one.
  io->Shutdown();
  plat::NotifyEventObservers(Key(SDL_SCANCODE_A, true));
  io->Init();
  plat::NotifyEventObservers(FocusGained());
  io->Update();
  plat::NotifyEventObservers(Key(SDL_SCANCODE_A, true));
  io->Update();
  EXPECT_TRUE(io->IsKeyTriggered("A"));
}

}  // namespace
