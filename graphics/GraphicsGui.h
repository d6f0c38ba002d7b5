#pragma once
// What the frame asks of the GUI system it carries: set-up with the device, the per-frame input
// step, drawing, the screen size after a reset, and the mouse for the script functions.
namespace plat {
class GfxDevice;
}

namespace DREV {

class GraphicsGui {
 public:
  virtual ~GraphicsGui() = default;
  virtual void Init(plat::GfxDevice& device) = 0;
  virtual void Shutdown() = 0;
  virtual void Update() = 0;
  virtual void Draw() = 0;
  // The back buffer changed size.
  virtual void SetScreenSize(int width, int height) = 0;
  // Mouse position in pixels and the screen it lies on.
  virtual float GetMouseX() const = 0;
  virtual float GetMouseY() const = 0;
  virtual int GetScreenWidth() const = 0;
  virtual int GetScreenHeight() const = 0;
  // The "HUD" switch: while inactive the GUI handles no input and draws nothing.
  virtual void SetActive(bool active) { (void)active; }
  virtual bool IsActive() const { return true; }
  // Whether the GUI shows its mouse cursor (picking then follows the mouse).
  virtual bool ShowsMouse() const { return true; }
};

}  // namespace DREV
