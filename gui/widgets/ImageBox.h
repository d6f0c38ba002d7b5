#pragma once
// A picture: a tinted rectangle of one texture, or the current frame of one of its named
// flip-book animations. A HealthBar draws its picture as a frame and fills it from the bottom,
// red through yellow to green with its value.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/render/TextureHandle.h"
#include "gui/Widget.h"

namespace DREV {

// Textures played at a frame rate, once, for a number of loops or for ever.
struct FrameAnimation {
  bool Looping = true;
  float framesPerSec = 15;
  std::vector<std::string> frameFiles;
  std::vector<std::shared_ptr<TextureHandle>> frames;  // loaded at Init
  float elapsed = 0;
  int frame = 0;
  bool playing = true;
  int budget = -1;  // loops left; -1 for ever

  void Restart() {
    elapsed = 0;
    frame = 0;
    playing = true;
  }
  // One step of the game clock.
  void Advance(float dt);
};

class ImageBox : public Widget {
 public:
  static constexpr int kAnimationRecordSize = 36;
  const char* GetTypeName() const override { return "ImageBox"; }
  void Serialize(Stream& stream) override;
  void OnClick(Cog*, int, int, bool) override {}
  void OnEnter(Cog*, int, int, bool) override {}
  void OnLeave(Cog*, int, int, bool) override {}
  void OnHover(Cog*, int, int, bool) override {}
  void OnPress(Cog* cog, int x, int y, bool down) override;
  void Update(float dt) override;
  void Init(GuiSystem* gui) override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  void SetColor(const std::string& name, const Color& color) override;
  void SetFrameAnimation(const std::string& name, const std::string& animation, float seconds) override;
  void HandleMessage(const std::string& message, const std::string& argument) override;

  // The animation shown now, or null.
  FrameAnimation* Current() const { return mCurrent; }
  // The texture handle the next draw binds.
  const TextureHandle* Shown() const;

  Color TexColor{1, 1, 1, 1};
  bool FullImage = true;
  TextureHandle texture;
  std::string DragCommand;
  float RotationRate = 0;
  float curRotation = 0;
  std::map<std::string, FrameAnimation> Animations;

 protected:
  void FitTexture();

  FrameAnimation* mCurrent = nullptr;
};

class HealthBar : public ImageBox {
 public:
  static constexpr const char* kFillTexture = "Textures\\LifeBackFill.png";
  const char* GetTypeName() const override { return "HealthBar"; }
  void HandleMessage(const std::string&, const std::string&) override {}
  void SetGuiFloat(const std::string& name, float value) override;
  std::string GetDescription(const std::string& name) override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  float GetValue() const { return mValue; }
  // The fill colour at a value.
  static Color FillColor(float v);

 private:
  float mValue = 0;
};

}  // namespace DREV
