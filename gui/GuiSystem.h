#pragma once
// The one object that runs the 2-D interface: the registry of widget components by zOrder, the
// mouse routed to their trees, fades and updates, the "Gui" draw stage with backgrounds and the
// cursor, the fonts of "GuiConfig.xml", widget edit mode and its console commands. It is also
// the drawing toolkit every widget draws with.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DREV/base/KeyListener.h"
#include "DREV/math/Color.h"
#include "graphics/GraphicsGui.h"
#include "graphics/overlay/GuiDrawing.h"
#include "graphics/render/TextureHandle.h"

namespace DREV {

class Stream;
class Texture;
class Widget;
class WidgetComp;

// The mouse as the GUI reads it each update: position in client pixels, the motion of the last
// input turn, whether it moved and whether the primary button is down.
struct GuiInput {
  float x = 0, y = 0;
  int dx = 0, dy = 0;
  bool moved = false;
  bool primaryDown = false;
};

// The clocks the GUI reads: real-time and game frame deltas (seconds; the game one is 0 while
// paused) and the run time in milliseconds.
struct GuiTimes {
  float realDelta = 0;
  float gameDelta = 0;
  uint32_t runMillis = 0;
  bool paused = false;
};

// One font of the configuration.
struct FontInfo {
  std::string texture;
  std::string widthFile;
  int32_t subFont = 0;
};

// The fields of "GuiConfig.xml", in file order.
struct GuiConfig {
  bool Active = true;
  bool ShowMouse = true;
  std::string mousetex;
  uint32_t MouseIcon = 0;
  Color PrimaryColor{1, 1, 1, 1};
  Color SecondaryColor{0, 0, 0, 1};
  std::vector<std::string> Backgrounds;
  std::vector<FontInfo> BitmapFonts;
  void Serialize(Stream& s);
  // Reads the file by field name: a missing file or a field of another version is reported and
  // the fields concerned keep their values. False when anything was not as expected.
  bool Load(const std::string& fileName);
};

class GuiSystem : public GuiDrawing, public GraphicsGui, public KeyListener {
 public:
  static constexpr const char* kConfigFile = "GuiConfig.xml";
  static constexpr int kCursorCell = 64;
  static constexpr float kCursorSize = 0.15f;

  // Registers the console commands (once per process; they reach the current GUI system).
  GuiSystem();
  ~GuiSystem() override;
  // The current GUI system, or null.
  static GuiSystem* Instance();

  // GraphicsGui.
  void RegisterTypes() override;
  void Init(plat::GfxDevice& device) override;
  void Shutdown() override;
  void Update() override;
  void Draw() override;
  void SetScreenSize(int width, int height) override { UpdateScreenSize(width, height); }
  float GetMouseX() const override { return mMouseX; }
  float GetMouseY() const override { return mMouseY; }
  int GetScreenWidth() const override { return int(GuiDrawing::GetScreenWidth()); }
  int GetScreenHeight() const override { return int(GuiDrawing::GetScreenHeight()); }
  void ToggleActive() override { mActiveFlag = !mActiveFlag; }
  GuiDrawing* GetDrawing() override { return this; }

  // After a reset: the new size, the aspect limited to 4:3 for displays narrower than that.
  void UpdateScreenSize(int width, int height);

  // Registry.
  void RegisterWidgetComp(WidgetComp* comp);
  void AddWidgetComp(WidgetComp* comp);
  void UnregisterWidgetComp(WidgetComp* comp);
  const std::vector<WidgetComp*>& GetRegistry() const { return mRegistry; }
  size_t PendingCount() const { return mPending.size(); }

  // Queries and settings.
  const std::string& GetMouseOverName() const { return mMouseOverName; }
  bool IsMouseOverGui() const { return mOverGui; }
  void SetOnlyShowMouseOnGui(bool on) { mOnlyShowMouseOnGui = on; }
  void ActivateBackground(int index) { mBackgroundIndex = index; }
  int GetBackgroundIndex() const { return mBackgroundIndex; }
  void SetMouseVis(bool shown) { mShowMouse = shown; }
  bool ToggleMouseVis() { return mShowMouse = !mShowMouse; }
  bool IsMouseShown() const { return mShowMouse; }
  // Picking follows the mouse while the cursor is shown, else the screen centre.
  bool ShowsMouse() const override { return mShowMouse; }
  void SetMouseIcon(int icon) { mMouseIcon = icon; }
  int GetMouseIcon() const { return mMouseIcon; }
  void SetMouseTexture(const std::string& file);
  const TextureHandle& GetMouseTexture() const { return mMouseTexture; }
  void SetEditMode(int mode);
  int GetEditMode() const { return mEditMode; }
  void SaveWidgets();
  Widget* GetGrabbedWidget() const { return mGrabbed; }
  void SetGrabbedWidget(Widget* w) { mGrabbed = w; }
  bool IsActive() const { return mActiveFlag; }
  void SetActive(bool active) { mActiveFlag = active; }
  bool IsUpdating() const { return mUpdating; }
  float GetGuiClock() const { return mGuiClock; }
  const Color& GetPrimaryColor() const { return mPrimary; }
  const Color& GetSecondaryColor() const { return mSecondary; }
  int BackgroundCount() const { return int(mBackgrounds.size()); }

  // Key listener: arrows nudge the grabbed widget in edit mode.
  void OnKey(int code) override;

  // Where input and time come from; by default the IO drev and the engine's clocks.
  void SetInputSource(std::function<GuiInput()> source) { mInputSource = std::move(source); }
  void SetTimeSource(std::function<GuiTimes()> source) { mTimeSource = std::move(source); }
  GuiInput ReadInput() const;
  GuiTimes GetTimes() const;

  // Gets or loads a background picture, logged as it is loaded.
  static Texture* LoadCompressedBackground(const std::string& file);

 private:
  void FindMouseOver();
  void DrawCursor();
  void FlushPending();

  std::vector<WidgetComp*> mRegistry;
  std::vector<WidgetComp*> mPending;
  std::vector<Texture*> mBackgrounds;
  TextureHandle mMouseTexture;
  float mGuiClock = 0;
  int mEditMode = 0;
  bool mShowMouse = true;
  bool mButtonWasDown = false;
  bool mActiveFlag = true;
  float mMouseX = 0, mMouseY = 0;
  int mMouseIcon = 0;
  Widget* mGrabbed = nullptr;
  int mBackgroundIndex = -1;
  bool mUpdating = false;
  bool mRegistryChanged = false;
  bool mOnlyShowMouseOnGui = false;
  std::string mMouseOverName;
  bool mOverGui = false;
  Color mPrimary{1, 1, 1, 1};
  Color mSecondary{0, 0, 0, 1};
  bool mListening = false;
  std::function<GuiInput()> mInputSource;
  std::function<GuiTimes()> mTimeSource;
};

}  // namespace DREV
