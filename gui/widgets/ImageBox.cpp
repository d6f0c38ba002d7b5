/*
 * An ImageBox keeps its animations in a map and points mCurrent at the one in use. Update advances
 * that one by the game clock, and Shown picks the frame or, when nothing is playing, the plain
 * texture for Draw. Init must load the frames before they can be shown. HealthBar shares the
 * loading and serialization but draws a frame and a fill scaled by its value.
 */
#include "gui/widgets/ImageBox.h"

#include <cmath>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/stream/Serialization.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/render/Texture.h"
#include "gui/GuiSystem.h"

namespace DREV {

namespace {

void SerializeAnimation(Stream& s, FrameAnimation& a) {
  SerializeLeaf(s, "Looping", a.Looping);
  SerializeLeaf(s, "framesPerSec", a.framesPerSec);
  if (s.StartElement("list", "frames", false, 1, &a.frameFiles)) {
    SerializeList(s, a.frameFiles, "texture", 0);
    s.EndElement("list", false);
  }
}

float GameDelta() {
  GuiSystem* g = GuiSystem::Instance();
  return g ? g->GetTimes().gameDelta : 0.0f;
}

}  // namespace

// The frame comes from the total time played, so a slow update skips frames and does not slow the
// animation. At 10 frames a second, 0.25 seconds gives frame 2. Before the frames are loaded, the
// file names give the count.
void FrameAnimation::Advance(float dt) {
  const int n = int(frames.empty() ? frameFiles.size() : frames.size());
  if (!playing || n == 0) return;
  elapsed += dt;
  frame = int(std::trunc(elapsed * framesPerSec));
  if (frame < n) return;
  if (!Looping) {
    frame = n - 1;
    playing = false;
    return;
  }
  // Every frame, the first too, comes round again.
  frame %= n;
  // Time goes back to the start of the wrapped frame, so it does not grow without end. With 4
  // frames at 10 a second, 0.55 seconds gives frame 5, which wraps to 1, and elapsed becomes 0.1.
  elapsed = framesPerSec > 0 ? float(frame) / framesPerSec : 0.0f;
  // A budget of zero or less is not counted, so the loop goes on for ever.
  if (budget > 0 && --budget == 0) {
    frame = n - 1;
    playing = false;
  }
}

void ImageBox::Serialize(Stream& s) {
  Widget::Serialize(s);
  SerializeField(s, "TexColor", TexColor);
  SerializeLeaf(s, "FullImage", FullImage);
  SerializeField(s, "TextureRect", TextureRect);
  texture.Serialize(s, "texture");
  SerializeLeaf(s, "DragCommand", DragCommand);
  SerializeLeaf(s, "RotationRate", RotationRate);
  SerializeLeaf(s, "curRotation", curRotation);
  // mCurrent points into the map that is about to be read, so it is dropped first.
  if (!s.IsWriting()) mCurrent = nullptr;
  if (s.StartElement("list", "Animations", false, 1, &Animations)) {
    SerializeMap(s, Animations, kAnimationRecordSize, SerializeAnimation);
    s.EndElement("list", false);
  }
}

void ImageBox::OnPress(Cog* cog, int, int, bool) {
  if (!DragCommand.empty()) PostCommandNoArgs(DragCommand, cog);
}

void ImageBox::Update(float) {
  const float dt = GameDelta();
  curRotation += RotationRate * dt;
  if (mCurrent) mCurrent->Advance(dt);
}

// The edges are inclusive: a texture 256 wide gives a right edge of 255. With FullImage off, the
// rectangle that was read stays.
void ImageBox::FitTexture() {
  if (!FullImage) return;
  if (texture.GetTexture())
    TextureRect = Rect{0, 0, int32_t(texture.GetWidth()) - 1, int32_t(texture.GetHeight()) - 1};
  else
    TextureRect = Rect{};
}

void ImageBox::Init(GuiSystem* gui) {
  Widget::Init(gui);
  texture.Load();
  for (auto& [name, a] : Animations) {
    // Emptied first, so a second Init does not add the frames twice. The order of the files is
    // kept, as the frame number indexes this list.
    a.frames.clear();
    for (const std::string& f : a.frameFiles) {
      auto h = std::make_shared<TextureHandle>();
      h->SetTexture(f);
      a.frames.push_back(std::move(h));
    }
  }
  FitTexture();
}

const TextureHandle* ImageBox::Shown() const {
  // Advance can count frames from file names alone, so the index is checked against those loaded.
  // A stopped animation shows the plain texture and not its last frame.
  if (mCurrent && mCurrent->playing && mCurrent->frame >= 0 && mCurrent->frame < int(mCurrent->frames.size()))
    return mCurrent->frames[size_t(mCurrent->frame)].get();
  return &texture;
}

void ImageBox::Draw(GuiSystem* gui, Matrix4 m) {
  UpdateTransform(m, gui);
  if (!gui) return;
  gui->GuiDrawing::SetColor(TexColor);
  gui->BindTexture(*Shown());
  gui->SetSpriteTransform(m, scrSize.x, scrSize.y, scrSize.z);
  // Animation frames are cut with the same rectangle as the plain texture.
  gui->DrawSprite(TextureRect, Align);
}

void ImageBox::SetColor(const std::string& name, const Color& color) {
  if (name == Name) TexColor = color;
}

void ImageBox::SetFrameAnimation(const std::string& name, const std::string& animation, float seconds) {
  if (name != Name) return;
  auto it = Animations.find(animation);
  if (it == Animations.end()) return;
  FrameAnimation& a = it->second;
  a.Restart();
  // Playing once would end before the time is up, so looping is switched on and the budget stops
  // it.
  a.Looping = true;
  const float n = float(a.frames.empty() ? a.frameFiles.size() : a.frames.size());
  const float length = a.framesPerSec > 0 ? n / a.framesPerSec : 0.0f;
  // Rounded up to whole loops: 30 frames at 15 a second last 2 seconds, so 5 seconds ask for 3
  // loops, or 6 seconds of play.
  a.budget = length > 0 ? int(std::ceil(seconds / length)) : -1;
  mCurrent = &a;
}

void ImageBox::HandleMessage(const std::string& message, const std::string& argument) {
  const std::string m = LowerCase(message);
  if (m == "setimage" || m == "settexture") {
    texture.SetTexture(argument);
    FitTexture();
  } else if (m == "setanimation" || m == "resetanimation") {
    auto it = Animations.find(argument);
    if (it == Animations.end()) return;
    it->second.Restart();
    mCurrent = &it->second;
  } else if (m == "stopanimation") {
    if (mCurrent) mCurrent->playing = false;
  }
}

void HealthBar::SetGuiFloat(const std::string& name, float value) {
  if (name == Name) mValue = value;
}

std::string HealthBar::GetDescription(const std::string& name) {
  if (name != Name) return {};
  // The percentage is cut and not rounded, so 0.999 reads as 99.
  return "Currently at " + std::to_string(int(mValue * 100)) + "%!";
}

// The halves meet at yellow: 0.25 is midway from red to yellow and 0.75 midway from yellow to
// green.
Color HealthBar::FillColor(float v) {
  const Color green{0, 196.0f / 255, 0, 1}, yellow{244.0f / 255, 244.0f / 255, 0, 1}, red{244.0f / 255, 0, 0, 1};
  if (v > 0.5f) return Color::Lerp(yellow, green, (v - 0.5f) * 2);
  return Color::Lerp(red, yellow, 2 * v);
}

void HealthBar::Draw(GuiSystem* gui, Matrix4 m) {
  UpdateTransform(m, gui);
  if (!gui) return;
  GraphicsDrev* g = GraphicsDrev::Instance();
  Texture* fill =
      g ? g->GetTextures().Get(kFillTexture, [](const std::string& p) { return Texture::Create(p); }) : nullptr;
  gui->GuiDrawing::SetColor(Color{1, 1, 1, 1});
  gui->BindTexture(texture);
  gui->SetSpriteTransform(m, scrSize.x, scrSize.y, scrSize.z);
  gui->DrawSprite(TextureRect, Align);
  const float v = mValue;
  gui->GuiDrawing::SetColor(FillColor(v));
  gui->BindTexture(fill);
  Matrix4 f = m;
  // Moving down by half the missing height keeps the bottom edge still. At 0.25 a centred fill is
  // a quarter high and moves 0.375 of the height, so it spans -0.5 to -0.25.
  for (int k = 0; k < 3; ++k) f.m[3][k] += -0.5f * (1 - v) * scrSize.y * m.m[1][k];
  gui->SetSpriteTransform(f, scrSize.x, scrSize.y * v, scrSize.z);
  // The texture is cropped to match, from 1 - v to 1, so it is uncovered as the value rises and
  // not squashed.
  gui->DrawSpriteUV(Align, 0, 1, 1 - v, 1);
  // The reference is given back once the fill has been drawn.
  if (fill) fill->Release();
}

}  // namespace DREV
