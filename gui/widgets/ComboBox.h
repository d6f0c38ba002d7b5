#pragma once
// A drop-down list of text items: closed, a bar with the selected item and an arrow; a press
// opens the list below it, the item under the mouse is highlighted, and a press on an item
// selects it and posts its text and index.
#include <string>
#include <vector>

#include "graphics/render/TextureHandle.h"
#include "gui/Widget.h"

namespace DREV {

class ComboBox : public Widget {
 public:
  static constexpr int kArrowCell = 9;
  static constexpr int kArrowCellSize = 64;
  const char* GetTypeName() const override { return "ComboBox"; }
  void Serialize(Stream& stream) override;
  void OnHover(Cog* cog, int x, int y, bool down) override;
  void OnPress(Cog* cog, int x, int y, bool down) override;
  void OnPressOutside(Cog* cog, int x, int y, bool down) override;
  void Update(float) override {}
  void Init(GuiSystem* gui) override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  void HandleMessage(const std::string& message, const std::string& argument) override;

  bool IsOpen() const { return mOpen; }
  int GetHighlighted() const { return mHighlighted; }
  int GetRowHeight() const { return mRowHeight; }

  int32_t Font = 0;
  TextureHandle texture;
  Rect SelectRegion;
  Rect Highlight;
  Rect MainBar;
  std::vector<std::string> Items;
  int32_t SelectedItem = 0;
  Color FontColor{1, 1, 1, 1};
  std::string ToggleCommand;

 private:
  int mHighlighted = 0;
  bool mOpen = false;
  int mRowHeight = 0;
};

}  // namespace DREV
