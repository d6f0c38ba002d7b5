#pragma once
// What the frame asks of the GUI system it carries: its component types, set-up with the
// device, the per-frame input step, drawing, the screen size after a reset, the mouse for the
// script functions, the active switch and the 2-D drawing the overlay shares with it.
namespace plat {
class GfxDevice;
}

namespace DREV {

class GuiDrawing;

class GraphicsGui {
 public:
  virtual ~GraphicsGui() = default;
  // Registers the GUI's component factories with the cog manager.
  virtual void RegisterTypes() {}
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
  // Flips whether the GUI is updated and drawn.
  virtual void ToggleActive() {}
  // The drawing and fonts the overlay uses; null leaves the frame to keep its own.
  virtual GuiDrawing* GetDrawing() { return nullptr; }
};

}  // namespace DREV
