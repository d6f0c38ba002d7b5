/*
 * Keeps the widget components in one list by falling zOrder and each turn passes the pointer's
 * moves, presses and releases to their trees. Init fills the settings, fonts and backgrounds from
 * the configuration, and Shutdown gives them back. While Update walks the list, mUpdating makes
 * new components wait in mPending and turns removed ones into nulls; FlushPending settles both
 * afterwards, so callbacks may create and destroy components. Draw paints the background, the
 * trees and then the cursor, from a fresh reading of the pointer.
 */
#include "gui/GuiSystem.h"

#include <algorithm>
#include <cmath>

#include "DREV/base/Files.h"
#include "DREV/base/GameClock.h"
#include "DREV/base/Log.h"
#include "DREV/base/Timer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/CompID.h"
#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/render/Texture.h"
#include "gui/Widget.h"
#include "gui/WidgetComp.h"
#include "input/IODrev.h"

namespace DREV {

namespace {

GuiSystem* gInstance = nullptr;
constexpr int kGuiConfigRecordSize = 64;

// The commands reach whichever GUI system is current, so one made again after a restart is
// what they act on, and adding them once keeps the console from refusing a second set.
void RegisterCommandsOnce() {
  Console& c = Console::Instance();
  // This is the address of the Instance function, not of an object: a template argument must be a
  // constant, and the current system can change.
  constexpr auto gui = &GuiSystem::Instance;
  c.AddCommandOnce("EditMode", MakeForwardCommand<gui, &GuiSystem::SetEditMode>(), "Activates Widgets Editing Mode",
                   {{0, ValueRange{0, 5, true}}});
  c.AddCommandOnce("SaveWidgets", MakeForwardCommand<gui, &GuiSystem::SaveWidgets>(), "Saves all Active Widgets");
  c.AddCommandOnce("ToggleMouseVis", MakeForwardCommand<gui, &GuiSystem::ToggleMouseVis>(),
                   "Turns mouse cursor on/off");
  c.AddCommandOnce("SetMouseVis", MakeForwardCommand<gui, &GuiSystem::SetMouseVis>(), "(bool) Mouse cursor on/off");
  c.AddCommandOnce("OnlyShowMouseOnGui", MakeForwardCommand<gui, &GuiSystem::SetOnlyShowMouseOnGui>(),
                   "(bool) Mouse only shown when on GUI");
  c.AddCommandOnce("SetMouseTexture", MakeForwardCommand<gui, &GuiSystem::SetMouseTexture>(),
                   "Change the mouse texture (64x64 Only!)");
  c.AddCommandOnce("SetMouseIcon", MakeForwardCommand<gui, &GuiSystem::SetMouseIcon>(), "Change the mouse icon");
  c.AddCommandOnce("ActivateBackground", MakeForwardCommand<gui, &GuiSystem::ActivateBackground>(),
                   "Activates a Fullscreen Background");
}

void SerializeFontInfo(Stream& s, FontInfo& f) {
  SerializeTextLeaf(s, "texture", 0, "texture", f.texture);
  SerializeTextLeaf(s, "file", 1, "widthFile", f.widthFile);
  SerializeLeaf(s, "subFont", f.subFont);
}

}  // namespace

// Load passes its XMLLoader in as the stream, so the names given here decide which elements are
// read. A list is ended only if its start succeeded.
void GuiConfig::Serialize(Stream& s) {
  SerializeLeaf(s, "Active", Active);
  SerializeLeaf(s, "ShowMouse", ShowMouse);
  SerializeTextLeaf(s, "texture", 0, "mousetex", mousetex);
  SerializeLeaf(s, "MouseIcon", MouseIcon);
  SerializeField(s, "PrimaryColor", PrimaryColor);
  SerializeField(s, "SecondaryColor", SecondaryColor);
  if (s.StartElement("list", "Backgrounds", false, 1, &Backgrounds)) {
    SerializeList(s, Backgrounds, "file", 1);
    s.EndElement("list", false);
  }
  if (s.StartElement("list", "BitmapFonts", false, 1, &BitmapFonts)) {
    SerializeContainer(s, BitmapFonts, "FontInfo", false, 1, SerializeFontInfo);
    s.EndElement("list", false);
  }
}

bool GuiConfig::Load(const std::string& fileName) {
  // The loader's own open failure is an assertion report, which ends a run without a display.
  if (!FileExists(fileName)) {
    Log("GUI settings file missing: " + fileName + "; using the defaults", LOG_ERROR);
    return false;
  }
  // A file of another version keeps what it holds by name; the loader reports the rest.
  XMLLoader loader(fileName, XMLLoader::Match::BY_NAME);
  if (loader.StartElement("serializable", nullptr, false, kGuiConfigRecordSize, this)) {
    Serialize(loader);
    loader.EndElement("serializable", false);
  }
  loader.Close();
  return loader.IsValid() && loader.Matched();
}

// The system constructed last becomes the one that Instance returns.
GuiSystem::GuiSystem() {
  gInstance = this;
  RegisterCommandsOnce();
}

// Shutdown runs while the members are still whole. Only the registry needs the null test, since a
// waiting component that unregisters is erased from mPending outright.
GuiSystem::~GuiSystem() {
  Shutdown();
  // Components outliving the GUI system keep no pointer to it.
  for (WidgetComp* c : mRegistry)
    if (c) c->ForgetGui();
  for (WidgetComp* c : mPending) c->ForgetGui();
  // A newer system may already have taken the place, and it must stay current.
  if (gInstance == this) gInstance = nullptr;
}

GuiSystem* GuiSystem::Instance() { return gInstance; }

void GuiSystem::RegisterTypes() {
  CogManager::Instance().RegisterFactory(COMP_WIDGETCOMP, &WidgetCompFactory::Instance());
}

// An injected source replaces the device reading entirely. With neither source nor IODrev the
// pointer stays at 0, 0, which FindMouseOver counts as off the screen.
GuiInput GuiSystem::ReadInput() const {
  if (mInputSource) return mInputSource();
  GuiInput in;
  if (IODrev* io = IODrev::Instance()) {
    const MousePoint p = io->GetMousePosition();
    const MousePoint d = io->GetMouseDelta();
    in.x = float(p.x);
    in.y = float(p.y);
    in.dx = d.x;
    in.dy = d.y;
    in.moved = io->HasMouseMoved();
    in.primaryDown = io->IsPrimaryDown();
  }
  return in;
}

// Without a source or an engine the deltas are 0, so the GUI clock and the fades get no time.
GuiTimes GuiSystem::GetTimes() const {
  if (mTimeSource) return mTimeSource();
  GuiTimes t;
  if (CoreEngine* e = CoreEngine::Instance()) {
    t.realDelta = float(e->GetTimer().DeltaSeconds());
    t.gameDelta = float(e->GetGameClock().DeltaSeconds());
    t.runMillis = uint32_t(e->GetTimer().MillisecondsSinceStart());
    t.paused = e->GetGameClock().IsPaused();
  }
  return t;
}

Texture* GuiSystem::LoadCompressedBackground(const std::string& file) {
  Console::Instance().Log("Loading Compressed Background " + file, LOG_LOADING);
  // The device offers no compressed formats: the picture is kept as it is, one level.
  return Texture::CreateUnfiltered(file);
}

void GuiSystem::Init(plat::GfxDevice& device) {
  SetDevice(&device);
  mEditMode = 0;
  mButtonWasDown = false;
  if (MainWindow* w = MainWindow::Instance()) {
    // mListening keeps a repeated Init from adding the listener twice and tells Shutdown whether
    // there is one to remove.
    if (!mListening) w->AddKeyListener(this);
    mListening = true;
  }
  GuiConfig config;
  // The result needs no branch: config starts with usable defaults, so a missing file gives an
  // active GUI with the mouse shown and no fonts or backgrounds.
  config.Load(EngineConfig::Instance().ConfigFilePath(kConfigFile));
  mActiveFlag = config.Active;
  mShowMouse = config.ShowMouse;
  mMouseIcon = int(config.MouseIcon);
  mMouseTexture.SetTexture(config.mousetex);
  mPrimary = config.PrimaryColor;
  mSecondary = config.SecondaryColor;
  // Fonts of an earlier Init go first, so that the new ones do not pile up behind them.
  ReleaseFonts();
  for (const FontInfo& f : config.BitmapFonts) AddFont(f.texture, f.widthFile);
  if (GraphicsDrev* g = GraphicsDrev::Instance()) {
    for (const std::string& file : config.Backgrounds) {
      Texture* t = g->GetTextures().Get(file, &GuiSystem::LoadCompressedBackground);
      // Pictures that fail to load take no place, so background indices count loaded ones: if the
      // second of three files fails, the third has index 1.
      if (t) mBackgrounds.push_back(t);
    }
  }
  GuiDrawing::SetScreenSize(int(device.Params().backBufferWidth), int(device.Params().backBufferHeight));
}

void GuiSystem::UpdateScreenSize(int width, int height) {
  // The base class is named on purpose: this class's own SetScreenSize calls back into
  // UpdateScreenSize and would recurse without end.
  GuiDrawing::SetScreenSize(width, height);
  // 1280 x 1024 gives 0.8 and gets the 4:3 aspect; 1920 x 1080 gives 0.5625 and does not. The
  // tests for zero guard the division.
  if (width > 0 && height > 0 && float(height) / float(width) > 0.75f) SetAspect(1.3333334f, 0.75f);
}

void GuiSystem::Shutdown() {
  // Each pointer was obtained by one Get in Init and is released once. Clearing the list makes a
  // second Shutdown, such as the destructor's, harmless here.
  for (Texture* t : mBackgrounds) t->Release();
  mBackgrounds.clear();
  ReleaseFonts();
  mMouseTexture.Release();
  if (mListening) {
    if (MainWindow* w = MainWindow::Instance()) w->RemoveKeyListener(this);
    mListening = false;
  }
  mGrabbed = nullptr;
}

void GuiSystem::SetMouseTexture(const std::string& file) { mMouseTexture.SetTexture(file); }

void GuiSystem::SetEditMode(int mode) {
  mEditMode = mode;
  static const char* kNames[] = {"Normal", "Move", "Scale", "Tex Top Left", "Tex Bottom Right"};
  // The test bounds the index into the five names; a mode outside it is still stored, just not
  // logged.
  if (mode >= 0 && mode <= 4) Console::Instance().Log(std::string("Edit Mode: ") + kNames[mode], LOG_ENGINE);
}

void GuiSystem::SaveWidgets() {
  Console::Instance().Log("Saving Widgets..", LOG_ENGINE);
  for (WidgetComp* c : mRegistry) {
    if (!c || !c->GetRoot()) continue;
    c->GetRoot()->SaveChildren();
    WidgetComp::SaveWidgetFile(c->GetRoot(), c->WigetFile);
  }
  Console::Instance().Log("Done", LOG_ENGINE);
}

void GuiSystem::RegisterWidgetComp(WidgetComp* comp) {
  if (mUpdating)
    mPending.push_back(comp);
  else
    AddWidgetComp(comp);
}

void GuiSystem::AddWidgetComp(WidgetComp* comp) {
  // Inserts before the first entry whose zOrder is not higher, so a newcomer precedes its equals:
  // 5 entering 9, 5, 1 lands at index 1. Both the mouse and Draw visit the highest zOrder first.
  auto at =
      std::find_if(mRegistry.begin(), mRegistry.end(), [&](WidgetComp* c) { return c && c->zOrder <= comp->zOrder; });
  mRegistry.insert(at, comp);
}

void GuiSystem::UnregisterWidgetComp(WidgetComp* comp) {
  // One still waiting to enter leaves the waiting list.
  auto p = std::find(mPending.begin(), mPending.end(), comp);
  if (p != mPending.end()) {
    mPending.erase(p);
    return;
  }
  auto r = std::find(mRegistry.begin(), mRegistry.end(), comp);
  if (r == mRegistry.end()) return;
  if (mUpdating) {
    // The walk in progress keeps its places; the entry goes when it ends.
    *r = nullptr;
    mRegistryChanged = true;
  } else {
    mRegistry.erase(r);
  }
}

void GuiSystem::FlushPending() {
  if (mRegistryChanged) {
    // Nulls go before the waiting components enter, and the swap empties mPending before any of
    // them is added.
    mRegistry.erase(std::remove(mRegistry.begin(), mRegistry.end(), nullptr), mRegistry.end());
    mRegistryChanged = false;
  }
  std::vector<WidgetComp*> pending;
  pending.swap(mPending);
  for (WidgetComp* c : pending) AddWidgetComp(c);
}

void GuiSystem::FindMouseOver() {
  // Both results are cleared first, so a pointer outside the screen leaves no name from the turn
  // before.
  mOverGui = false;
  mMouseOverName.clear();
  const float w = GuiDrawing::GetScreenWidth(), h = GuiDrawing::GetScreenHeight();
  if (!(mMouseX > 0 && mMouseX < w && mMouseY > 0 && mMouseY < h)) return;
  for (size_t i = 0; i < mRegistry.size(); ++i) {
    WidgetComp* c = mRegistry[i];
    if (c && c->GetRoot()) c->GetRoot()->QueryMouseOver(mOverGui, int(mMouseX), int(mMouseY), mMouseOverName);
  }
}

void GuiSystem::Update() {
  const GuiTimes times = GetTimes();
  // Advances before the active test, so the clock runs on while the GUI is switched off: a frame
  // of 0.02 seconds adds 0.2.
  mGuiClock += 10.0f * times.realDelta;
  if (!mActiveFlag) return;
  // From here to the reset below, registering and unregistering leave the list's length and order
  // alone, which the index walks rely on.
  mUpdating = true;
  // The pointer of this turn: the one the last draw saw lags a whole motion behind.
  const GuiInput in = ReadInput();
  mMouseX = in.x;
  mMouseY = in.y;
  FindMouseOver();
  Console::Instance().DebugValue("Cur Mouse Over", mMouseOverName);
  const int x = int(std::trunc(mMouseX)), y = int(std::trunc(mMouseY));
  const bool down = in.primaryDown;
  // Entries may be nulled while the walk runs (a component destroyed by a callback).
  auto each = [&](auto&& fn) {
    for (size_t i = 0; i < mRegistry.size(); ++i)
      if (WidgetComp* c = mRegistry[i]) fn(c);
  };
  // Motion goes out before the button, so widgets have seen the new position when a press arrives.
  // Mouse events need a shown component; the edit calls need only a root.
  if (in.moved) {
    each([&](WidgetComp* c) {
      if (c->GetRoot() && c->IsShown()) c->MouseMove(x, y, down);
    });
    each([&](WidgetComp* c) {
      if (c->GetRoot()) c->GetRoot()->EditManipulate(mEditMode, in.dx, in.dy, false);
    });
  }
  // Real time drives the fades, so they continue while the game clock is paused.
  each([&](WidgetComp* c) { c->UpdateFade(times.realDelta); });
  // Only the change from up to down counts, so a held button gives one press. In an edit mode the
  // press grabs a widget instead of clicking it.
  if (down && !mButtonWasDown) {
    mButtonWasDown = true;
    if (mEditMode == 0) {
      each([&](WidgetComp* c) {
        if (c->GetRoot() && c->IsShown()) c->MouseDown(x, y, down);
      });
    } else {
      each([&](WidgetComp* c) {
        if (c->GetRoot()) c->GetRoot()->EditGrab(c->GetOwner(), x, y, down);
      });
    }
  } else if (!down && mButtonWasDown) {
    each([&](WidgetComp* c) {
      if (c->GetRoot() && c->IsShown()) c->MouseUp(x, y, down);
    });
    mButtonWasDown = false;
  }
  mUpdating = false;
  FlushPending();
}

void GuiSystem::Draw() {
  BeginDraw();
  if (mActiveFlag) {
    // The default of -1 and any other index out of range simply draw no background.
    if (mBackgroundIndex >= 0 && mBackgroundIndex < int(mBackgrounds.size())) {
      BindTexture(mBackgrounds[size_t(mBackgroundIndex)]);
      DrawFullScreenQuad(0);
    }
    for (size_t i = 0; i < mRegistry.size(); ++i) {
      WidgetComp* c = mRegistry[i];
      if (c && c->IsActive && c->GetRoot()) c->GetRoot()->Draw(this, Matrix4{});
    }
  }
  // Read again so that the cursor sits where the pointer is now; mOverGui still comes from the
  // last active Update. The cursor is drawn even while the GUI is inactive.
  const GuiInput in = ReadInput();
  mMouseX = in.x;
  mMouseY = in.y;
  if (mShowMouse && (!mOnlyShowMouseOnGui || mOverGui)) DrawCursor();
  EndDraw();
}

void GuiSystem::DrawCursor() {
  // The widget trees draw through this same object, so the cursor sets stream, texture and colour
  // itself instead of relying on what they left.
  RestoreSpriteStream();
  BindTexture(mMouseTexture);
  GuiDrawing::SetColor(Color{1, 1, 1, 1});
  Vector3 p = PixelToClip(mMouseX, mMouseY);
  p.z = 1;
  PlaceSprite(p, Vector3{kCursorSize, kCursorSize, 0});
  DrawCell(mMouseIcon, kCursorCell, 0);
}

// A key acts like a mouse motion of one unit, sent through the same EditManipulate. Other codes
// send a motion of zero, and outside the edit modes keys do nothing.
void GuiSystem::OnKey(int code) {
  if (mEditMode == 0) return;
  int dx = 0, dy = 0;
  switch (code) {
    case 1: dy = -1; break;
    case 2: dy = 1; break;
    case 3: dx = 1; break;
    case 4: dx = -1; break;
    default: break;
  }
  for (WidgetComp* c : mRegistry)
    if (c && c->GetRoot()) c->GetRoot()->EditManipulate(mEditMode, dx, dy, false);
}

}  // namespace DREV
