#pragma once
// A square box from an icon sheet with a tick over it while checked and a caption to its right;
// a press flips it and posts the new state.
#include <string>

#include "graphics/render/TextureHandle.h"
#include "gui/Widget.h"

namespace DREV {

class CheckBox : public Widget {
 public:
  static constexpr int kCaptionExtra = 150;  // pixels the caption may run past the box's width
  const char* GetTypeName() const override { return "CheckBox"; }
  void Serialize(Stream& stream) override;
  void OnPress(Cog* cog, int x, int y, bool down) override;
  void OnClick(Cog*, int, int, bool) override {}
  void Update(float) override {}
  void Init(GuiSystem* gui) override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  void HandleMessage(const std::string& message, const std::string& argument) override;
  // The caption's pixel rectangle at the last draw.
  const Rect& GetCaptionRect() const { return mCaption; }

  std::string ToggleCommand;
  std::string Text;
  int32_t Font = 0;
  bool Checked = false;
  int32_t BackIcon = 0;
  int32_t CheckIcon = 0;
  int32_t Cell = 0;
  TextureHandle texture;

 private:
  Rect mCaption;
};

}  // namespace DREV
