/*
 * Owns the input backend and its two devices and drives the input components from them. Init must
 * succeed before Update does anything; each Update reads both devices into the shared input state,
 * lets the text streams and then the control maps act on it, and closes the turn. Components are
 * held as plain pointers that they add and remove themselves, while devices and backend are owned
 * here and freed by one release routine.
 */
#include "input/IODrev.h"

#include <algorithm>
#include <stdexcept>

#include "DREV/cog/BoundCogFunction.h"
#include "DREV/cog/CogManager.h"
#include "DREV/console/Console.h"
#include "DREV/console/FreeCommand.h"
#include "DREV/engine/MainWindow.h"
#include "input/ControlMap.h"
#include "input/SimpleWASDMove.h"
#include "input/TextStream.h"
#include "platform/input/SdlInputSystem.h"
#include "platform/window/EventObservers.h"

namespace DREV {

namespace {

IODrev* gInstance = nullptr;

// The console commands answer false before the drev exists.
bool MouseTriggeredCommand(int32_t button) {
  IODrev* io = IODrev::Instance();
  return io && io->IsMouseTriggered(button);
}
bool MousePressedCommand(int32_t button) {
  IODrev* io = IODrev::Instance();
  return io && io->IsMouseDown(button);
}
bool KeyPressedCommand(std::string name) {
  IODrev* io = IODrev::Instance();
  return io && io->IsKeyDown(name);
}
bool KeyTriggeredCommand(std::string name) {
  IODrev* io = IODrev::Instance();
  return io && io->IsKeyTriggered(name);
}

// Runs f on every entry of list that is still listed when its turn comes: a call made by one
// component may create or destroy others.
template <class T, class F>
void ForEachListed(const std::vector<T*>& list, F f) {
  // The loop walks a copy because f may change the list, and looks each entry up in the live list
  // so that a destroyed component is not called. An entry added during the loop is first run on
  // the next call.
  const std::vector<T*> snapshot = list;
  for (T* entry : snapshot) {
    if (std::find(list.begin(), list.end(), entry) != list.end()) f(entry);
  }
}

template <class T>
void Erase(std::vector<T*>& list, T* entry) {
  auto it = std::find(list.begin(), list.end(), entry);
  if (it != list.end()) list.erase(it);
}

}  // namespace

IODrev* IODrev::Create() { return new IODrev(); }

// The pointer is set here, so an instance made without Create is found by Instance too.
IODrev::IODrev() { gInstance = this; }

IODrev::~IODrev() {
  ReleaseDevices();
  mControlMaps.clear();
  mTextStreams.clear();
  // Only the instance that is still current clears the pointer. Components destroyed after this
  // get null from Instance, so ControlMap skips its removal.
  if (gInstance == this) gInstance = nullptr;
}

IODrev* IODrev::Instance() { return gInstance; }

void IODrev::Init() {
  // A repeated Init starts from nothing, so the earlier event observer is not left registered
  // beside a new one.
  ReleaseDevices();
  mConfig.Load(Console::Instance().ConfigFolder() + "IOConfig.xml");
  // With four buttons the range is 0 to 3: a setting of 4 is logged and becomes 0.
  if (mConfig.PrimaryInput < 0 || mConfig.PrimaryInput >= int(plat::kMouseButtonCount)) {
    Console::Instance().Log(
        "Bad PrimaryInput " + std::to_string(mConfig.PrimaryInput) + " in IOConfig.xml: the left button is used",
        LOG_ERROR);
    mConfig.PrimaryInput = 0;
  }

  // Can be called after any step, since the release skips what was not made yet. It throws, so the
  // lines after a failed check can rely on the pointer.
  auto fail = [this](const char* message) {
    ReleaseDevices();
    throw std::runtime_error(message);
  };

  if (mSystemMaker) {
    mSystem = mSystemMaker();
  } else {
    auto sdl = std::make_unique<plat::SdlInputSystem>();
    // The plain pointer outlives the move below, which hands over ownership without moving the
    // object. It is valid as long as mSystem holds the backend.
    plat::SdlInputSystem* feed = sdl.get();
    mObserverID = plat::AddEventObserver([feed](const SDL_Event& e) { feed->HandleEvent(e); });
    mSystem = std::move(sdl);
  }
  if (!mSystem) fail("Failed to Create Direct Input");

  mMouse = mSystem->CreateDevice(plat::InputDeviceKind::Mouse);
  if (!mMouse) fail("Failed to Create Mouse");
  if (!mMouse->SetDataFormat(plat::InputDataFormat::MouseRelative)) fail("Failed to Set Mouse Format");

  mKeyboard = mSystem->CreateDevice(plat::InputDeviceKind::Keyboard);
  if (!mKeyboard) fail("Failed to Create Keyboard");
  if (!mKeyboard->SetDataFormat(plat::InputDataFormat::KeyboardKeys)) fail("Failed to Set Keyboard Data Format");

  // Both levels are set before the devices are acquired at the end of Init.
  if (!mKeyboard->SetCooperativeLevel(CooperativeFlags(mConfig.KeyboardForeground, mConfig.KeyboardExclusive)))
    fail("Failed to Set Keyboard Cooperative Level");
  if (!mMouse->SetCooperativeLevel(CooperativeFlags(mConfig.MouseForeground, mConfig.MouseExclusive)))
    fail("Failed to Set Mouse Cooperative Level");

  // PrimaryInput has been brought into range by now.
  mState.Reset(mConfig.PrimaryInput);
  // Without focus a foreground device does not acquire now; the first read tries again.
  AcquireDevices();
}

void IODrev::Shutdown() { ReleaseDevices(); }

void IODrev::ReleaseDevices() {
  if (mKeyboard) mKeyboard->Unacquire();
  if (mMouse) mMouse->Unacquire();
  mKeyboard.reset();
  mMouse.reset();
  // The observer calls into the backend through a plain pointer, so it goes before mSystem is
  // reset. Zero means none was added, as with a backend from mSystemMaker.
  if (mObserverID != 0) {
    plat::RemoveEventObserver(mObserverID);
    mObserverID = 0;
  }
  mSystem.reset();
}

void IODrev::RegisterTypes() {
  CogManager& cogs = CogManager::Instance();
  cogs.RegisterFactory(COMP_CONTROLMAP, &ControlMapFactory::Instance());
  cogs.RegisterFactory(COMP_TEXTSTREAM, &TextStreamFactory::Instance());
  cogs.RegisterMappedFunction("SimpleWASDMove", BindCogFunction(&SimpleWASDMove));

  Console& console = Console::Instance();
  console.AddFunction("MousePressed", MakeCommand(&MousePressedCommand));
  console.AddFunction("MouseTriggered", MakeCommand(&MouseTriggeredCommand));
  console.AddCommand("KeyPressed", MakeCommand(&KeyPressedCommand), "Test If Key is Pressed");
  console.AddCommand("KeyTriggered", MakeCommand(&KeyTriggeredCommand), "Test If Key Went Down This Turn");
}

void IODrev::Update() {
  // Before Init and after Shutdown the turn is skipped.
  if (!mSystem || !mKeyboard || !mMouse) return;
  bool consoleOpen = Console::Instance().InputActive();
  // A failed read (focus lost) has already let every key go; nothing runs this turn.
  if (!mState.Read(*mKeyboard, *mMouse, consoleOpen)) return;
  // With the console open the components rest, but the devices are still read and the turn is
  // still finished.
  if (!consoleOpen) {
    // Text streams go first because a capture must be in place when the control maps run:
    // ControlMap::Update returns at once while the keyboard is captured, so typed letters do not
    // fire bindings. A capture does not stop the remaining streams.
    ForEachListed(mTextStreams, [this](TextStream* t) {
      if (t->Update()) mState.CaptureKeyboard();
    });
    ForEachListed(mControlMaps, [](ControlMap* m) { m->Update(); });
  }
  mState.FinishTurn(*mSystem);
}

void IODrev::Reset() {}

std::string IODrev::GetDescription() { return "Contorls Peripheral Input and Output"; }

std::string IODrev::GetName() { return "IO Drev"; }

void IODrev::SetScreen(int width, int height, bool fullScreen) {
  SetMouseBounds(width, height);
  SetRelativeMouse(fullScreen);
}

void IODrev::SetMouseBounds(int width, int height) {
  mScreenWidth = width;
  mScreenHeight = height;
  mState.SetMouseBounds(width, height);
}

void IODrev::SetRelativeMouse(bool relative) { mState.SetRelativeMouse(relative); }

void IODrev::AcquireDevices() {
  if (mKeyboard) mKeyboard->Acquire();
  if (mMouse) mMouse->Acquire();
}

int IODrev::GetClientWidth() const {
  int w = 0, h = 0;
  MainWindow* window = MainWindow::Instance();
  // Also 0 when the window cannot give its size. The call fills both values, so the height is
  // fetched and dropped.
  return window && window->GetClientSize(&w, &h) ? w : 0;
}

int IODrev::GetClientHeight() const {
  int w = 0, h = 0;
  MainWindow* window = MainWindow::Instance();
  return window && window->GetClientSize(&w, &h) ? h : 0;
}

void IODrev::AddControlMap(ControlMap* map) {
  // Null and repeated entries are ignored, so a map that attaches twice still runs once a turn.
  if (map && std::find(mControlMaps.begin(), mControlMaps.end(), map) == mControlMaps.end())
    mControlMaps.push_back(map);
}

// Removing a map that is not listed does nothing, so one that never attached can be destroyed too.
void IODrev::RemoveControlMap(ControlMap* map) { Erase(mControlMaps, map); }

void IODrev::AddTextStream(TextStream* stream) {
  if (stream && std::find(mTextStreams.begin(), mTextStreams.end(), stream) == mTextStreams.end())
    mTextStreams.push_back(stream);
}

void IODrev::RemoveTextStream(TextStream* stream) { Erase(mTextStreams, stream); }

}  // namespace DREV
