#pragma once
// One trap on the HUD's trap tool bars: the trap's icon in a frame (highlighted under the
// mouse, tinted when the trap costs more than the player has), its hot key, and as tool tip its
// name, cost and description. Releasing the left or middle button over it asks the owner cog
// (the HUD) to select the trap through "TrapSelect".
#include <string>

#include "graphics/render/TextureHandle.h"
#include "gui/Widget.h"

namespace DREV {

class TrapDropButton : public Widget {
 public:
  static constexpr const char* kNormalFrame = "Textures/TrapIcons/Normal.png";
  static constexpr const char* kHighlightFrame = "Textures/TrapIcons/Highlight.png";

  const char* GetTypeName() const override { return "TrapDropButton"; }
  void Serialize(Stream& stream) override;
  void OnClick(Cog*, int, int, bool) override {}
  void OnPress(Cog*, int, int, bool) override {}
  void OnEnter(Cog*, int, int, bool) override { mHovered = true; }
  void OnLeave(Cog*, int, int, bool) override { mHovered = false; }
  // Posts the selection; the base path animation is not run.
  void Update(float dt) override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  std::string GetDescription(const std::string& name) override;

  // Fills the button from the trap's record.
  void Setup();
  // Trap name and widget name, then Setup.
  void SetTrapName(const std::string& name);
  // One turn's selection test with the given button states (0 left, 2 middle released).
  bool ShouldSelect(bool leftReleased, bool middleReleased) const {
    return mHovered && (leftReleased || middleReleased);
  }

  const std::string& GetTrapName() const { return mTrapName; }
  const std::string& GetKeyLabel() const { return mKeyLabel; }
  const std::string& GetTrapDescription() const { return mDescription; }
  int GetCost() const { return mCost; }
  const TextureHandle& GetIcon() const { return mIcon; }
  // The pixel rectangle the hot key is centred in: the button's, moved toward its lower right
  // corner by three tenths of its size.
  Rect KeyLabelRect() const;
  // The draw colour by the credits: white when affordable, magenta otherwise.
  Color DrawColor(int credits) const;

  int32_t Font = 0;

 private:
  TextureHandle mNormal;
  TextureHandle mHighlight;
  TextureHandle mIcon;
  std::string mTrapName;
  std::string mDescription;
  std::string mKeyLabel;
  int mCost = 0;
};

// Makes the kind known to widget files.
void RegisterTrapDropButton();

}  // namespace DREV
