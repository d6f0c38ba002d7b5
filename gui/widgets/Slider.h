#pragma once
// Two bars showing a fraction 0..1: a Slider the player presses or drags, posting every new
// value, and a ProgressBar with rounded end pieces that fills from the left and eases toward
// its target.
#include <string>

#include "graphics/render/TextureHandle.h"
#include "gui/Widget.h"

namespace DREV {

class Slider : public Widget {
 public:
  const char* GetTypeName() const override { return "Slider"; }
  void Serialize(Stream& stream) override;
  void OnPress(Cog* cog, int x, int y, bool down) override;
  void OnHover(Cog* cog, int x, int y, bool down) override;
  void Update(float) override {}
  void Init(GuiSystem* gui) override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;

  std::string ToggleCommand;
  float CurPercent = 0;
  float PointerWidthScalePercent = 0.01f;
  int32_t pointerIcon = 0;
  int32_t barIcon = 0;
  int32_t IconCellSize = 0;
  TextureHandle texture;

 private:
  void SetFromMouse(Cog* cog, int x);
};

class ProgressBar : public Widget {
 public:
  static constexpr int kSheetWidth = 64;
  const char* GetTypeName() const override { return "ProgressBar"; }
  void Serialize(Stream& stream) override;
  void OnPress(Cog* cog, int x, int y, bool down) override;
  void OnHover(Cog*, int, int, bool) override {}
  void Update(float dt) override;
  void Init(GuiSystem* gui) override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;

  void SetTarget(float fraction) { mTarget = fraction; }
  void SetValue(float fraction) { mTarget = mShown = fraction; }
  float GetTarget() const { return mTarget; }
  float GetShown() const { return mShown; }

  Color TexColor{1, 1, 1, 1};
  TextureHandle texture;
  bool MouseSet = false;
  float Side = 0;

 private:
  float mTarget = 1;  // the file's percent until Init makes it a fraction
  bool mFraction = false;
  float mShown = 0;
};

}  // namespace DREV
