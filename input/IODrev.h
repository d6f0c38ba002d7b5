#pragma once
// The input module: opens the keyboard and the mouse, reads them once a turn into per-key and
// per-button states, the mouse position, motion and wheel, and runs the text streams and
// control maps that attached themselves to it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DREV/engine/Drev.h"
#include "input/IOConfig.h"
#include "input/InputState.h"
#include "platform/input/InputSystem.h"

namespace DREV {

class ControlMap;
class TextStream;

class IODrev : public Drev {
 public:
  // Makes the input backend for Init; null stands for a backend that cannot be made.
  using SystemMaker = std::function<std::unique_ptr<plat::InputSystem>()>;

  // Creates the one instance and stores it in the global pointer.
  static IODrev* Create();
  IODrev();
  ~IODrev() override;
  IODrev(const IODrev&) = delete;
  IODrev& operator=(const IODrev&) = delete;
  // The one instance, or null before the engine creates it and after it deletes it.
  static IODrev* Instance();

  // Reads IOConfig.xml from the console's configuration folder and opens both devices; throws
  // std::exception with the step's message when one fails.
  void Init() override;
  // Unacquires and frees the devices and the backend.
  void Shutdown() override;
  // The factories of ControlMap and TextStream, "SimpleWASDMove" and the console commands.
  void RegisterTypes() override;
  // Reads the devices, then runs every text stream and control map.
  void Update() override;
  void Reset() override;
  std::string GetDescription() override;
  std::string GetName() override;

  // The backend Init makes; by default the SDL one that the window pump feeds. Tests give
  // their scripted one here before Init.
  void SetSystemMaker(SystemMaker maker) { mSystemMaker = std::move(maker); }
  // The settings Init read.
  const IOConfig& GetConfig() const { return mConfig; }

  // Keys by name ("Space", "W"), by character (either case) or by code; all up while the
  // console line or a text stream holds the keyboard.
  bool IsKeyTriggered(const std::string& name) const { return mState.IsKeyTriggered(name); }
  bool IsKeyDown(const std::string& name) const { return mState.IsKeyDown(name); }
  bool IsCharKeyTriggered(char c) const { return mState.IsCharKeyTriggered(c); }
  bool IsCharKeyDown(char c) const { return mState.IsCharKeyDown(c); }
  KeyState GetKeyState(int code) const { return mState.GetKeyState(code); }

  // Mouse buttons 0 left, 1 right, 2 middle, 3 fourth; any other reads as not pressed.
  bool IsMouseTriggered(int button) const { return mState.IsMouseTriggered(button); }
  bool IsMouseDown(int button) const { return mState.IsMouseDown(button); }
  bool IsMouseReleased(int button) const { return mState.IsMouseReleased(button); }
  KeyState GetMouseButtonState(int button) const { return mState.GetMouseButtonState(button); }

  // Position in back-buffer pixels, the one before this turn, this turn's motion and wheel.
  MousePoint GetMousePosition() const { return mState.GetMousePosition(); }
  MousePoint GetPreviousMousePosition() const { return mState.GetPreviousMousePosition(); }
  MousePoint GetMouseDelta() const { return mState.GetMouseDelta(); }
  int GetMouseWheel() const { return mState.GetMouseWheel(); }
  bool HasMouseMoved() const { return mState.HasMouseMoved(); }
  bool IsPrimaryDown() const { return mState.IsPrimaryDown(); }
  bool IsKeyboardCaptured() const { return mState.IsKeyboardCaptured(); }
  // This turn's raw states, read by the input components.
  const plat::KeyboardState& GetKeyboardBuffer() const { return mState.GetKeyboardBuffer(); }
  const plat::MouseState& GetMouseState() const { return mState.GetMouseState(); }

  // The screen the graphics set up: back-buffer size and full screen. In full screen the
  // position follows the motion, clamped to 0..width and 0..height; windowed it is the cursor.
  void SetScreen(int width, int height, bool fullScreen);
  void SetMouseBounds(int width, int height);
  void SetRelativeMouse(bool relative);
  int GetScreenWidth() const { return mScreenWidth; }
  int GetScreenHeight() const { return mScreenHeight; }
  bool IsFullScreen() const { return mState.IsRelativeMouse(); }

  // Acquires the keyboard, then the mouse.
  void AcquireDevices();
  // The main window's client size; 0 without a main window.
  int GetClientWidth() const;
  int GetClientHeight() const;

  // The input components enter when they attach and leave when they are destroyed.
  void AddControlMap(ControlMap* map);
  void RemoveControlMap(ControlMap* map);
  void AddTextStream(TextStream* stream);
  void RemoveTextStream(TextStream* stream);

 private:
  // Frees whatever Init made, in reverse order.
  void ReleaseDevices();

  InputState mState;
  IOConfig mConfig;
  std::vector<ControlMap*> mControlMaps;
  std::vector<TextStream*> mTextStreams;
  SystemMaker mSystemMaker;
  std::unique_ptr<plat::InputSystem> mSystem;
  std::unique_ptr<plat::InputDevice> mKeyboard;
  std::unique_ptr<plat::InputDevice> mMouse;
  int mObserverID = 0;  // the window pump's feed into the SDL backend
  int mScreenWidth = 0;
  int mScreenHeight = 0;
};

}  // namespace DREV
