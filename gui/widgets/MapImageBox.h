#pragma once
// The radar-style minimap: a fixed radar picture, icons of each kind placed around a view
// centre and turned by a view angle, and a sweep picture turning on top. Presses and drags are
// posted as positions within its rectangle.
#include <map>
#include <string>
#include <vector>

#include "graphics/render/TextureHandle.h"
#include "gui/Widget.h"

namespace DREV {

class MapImageBox : public Widget {
 public:
  static constexpr int kBatchQuads = 85;
  static constexpr float kRadius = 0.45f;
  static constexpr const char* kRadarTexture = "Textures\\RadarBack.png";

  MapImageBox();
  const char* GetTypeName() const override { return "MapImageBox"; }
  void Serialize(Stream& stream) override;
  void OnPress(Cog* cog, int x, int y, bool down) override;
  void OnHover(Cog* cog, int x, int y, bool down) override;
  void Init(GuiSystem* gui) override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  void HandleMessage(const std::string& message, const std::string& argument) override;

  void AddIcon(int kind, float x, float y);
  void ClearIconKind(int kind);
  void ClearIcons() { mIcons.clear(); }
  void SetViewCentre(float x, float y) {
    mCentreX = x;
    mCentreY = y;
  }
  const std::map<int, std::vector<Vector3>>& GetIcons() const { return mIcons; }
  // Where an icon at map position p is placed from the centre (fractions of the widget's size,
  // before the view turn); false when it is not drawn.
  bool PlaceIcon(int kind, const Vector3& p, float& x, float& y) const;
  float GetSweepAngle() const { return mSweep; }

  bool FullImage = true;
  TextureHandle backgroundTexture;
  std::string DragCommand;
  int32_t IconCellSize = 32;
  TextureHandle IconTexture;
  float ViewAngle = 0;

 private:
  void PostPoint(Cog* cog, int x, int y);

  std::map<int, std::vector<Vector3>> mIcons;
  float mCentreX = 0.5f, mCentreY = 0.5f;
  float mSweep = 0;
  TextureHandle mRadar;
};

}  // namespace DREV
