#include "graphics/overlay/GuiDrawing.h"

#include "graphics/overlay/Sprite.h"

namespace DREV {

GuiDrawing::~GuiDrawing() { ReleaseFonts(); }

BitmapFont& GuiDrawing::AddFont(const std::string& textureFile, const std::string& widthFile) {
  mFonts.push_back(std::make_unique<BitmapFont>(mDevice));
  mFonts.back()->Load(textureFile, widthFile);
  return *mFonts.back();
}

void GuiDrawing::ReleaseFonts() {
  for (auto& f : mFonts) f->ReleaseTexture();
  mFonts.clear();
  mCurrentFont = 0;
}

BitmapFont* GuiDrawing::CurrentFont() const {
  if (mCurrentFont < 0 || mCurrentFont >= int(mFonts.size())) return nullptr;
  return mFonts[size_t(mCurrentFont)].get();
}

BitmapFont* GuiDrawing::GetFont(int index) const {
  if (index < 0 || index >= int(mFonts.size())) return nullptr;
  return mFonts[size_t(index)].get();
}

void GuiDrawing::SelectFont(int index) { mCurrentFont = index; }

void GuiDrawing::SetTextColor(const Color& c) {
  mTextColor = c;
  mTextColorARGB = c.ToARGB();
}

void GuiDrawing::SetScreenSize(int width, int height) {
  mWidth = width;
  mHeight = height;
}

void GuiDrawing::BeginDraw() {
  if (!mDevice) return;
  mSaved = mDevice->CreateStateBlock();
  const plat::Mat4 identity = plat::Mat4::Identity();
  mDevice->SetTransform(plat::TransformState::World, identity);
  mDevice->SetTransform(plat::TransformState::View, identity);
  mDevice->SetTransform(plat::TransformState::Projection, identity);
  mDevice->SetProgram(nullptr);
  mDevice->SetRenderState(plat::RenderState::AlphaBlendEnable, 1);
  mDevice->SetRenderState(plat::RenderState::SrcBlend, plat::BLEND_SRCALPHA);
  mDevice->SetRenderState(plat::RenderState::DestBlend, plat::BLEND_INVSRCALPHA);
  mDevice->SetRenderState(plat::RenderState::ZEnable, 0);
  mDevice->SetRenderState(plat::RenderState::ZWriteEnable, 0);
  mDevice->SetRenderState(plat::RenderState::CullMode, plat::CULL_NONE);
  mDevice->SetRenderState(plat::RenderState::FillMode, plat::FILL_SOLID);
  mDevice->SetTextureStageState(0, plat::StageState::ColorOp, plat::TOP_MODULATE);
  mDevice->SetTextureStageState(0, plat::StageState::AlphaOp, plat::TOP_MODULATE);
  mDevice->SetFVF(plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1);
  Sprite::SetStream();
}

void GuiDrawing::EndDraw() {
  if (!mDevice) return;
  if (BitmapFont* f = CurrentFont()) f->EndText();
  if (mSaved) mSaved->Apply(*mDevice);
  mSaved.reset();
}

void GuiDrawing::DrawFullScreenQuad(int y) {
  if (!mDevice || mHeight <= 0) return;
  int first = 0;
  auto* v = static_cast<BitmapFont::SceneVertex*>(Sprite::LockVertices(4, &first));
  if (!v) return;
  // Clip space runs from +1 at the top to -1 at the bottom.
  const float top = 1.0f - 2.0f * float(y) / float(mHeight);
  const float bottom = top - 2.0f;
  const uint32_t c = mColorARGB;
  v[0] = {-1, top, 0.5f, c, 0, 0};
  v[1] = {1, top, 0.5f, c, 1, 0};
  v[2] = {-1, bottom, 0.5f, c, 0, 1};
  v[3] = {1, bottom, 0.5f, c, 1, 1};
  Sprite::Unlock();
  mDevice->SetProgram(nullptr);
  mDevice->SetFVF(plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1);
  Sprite::SetStream();
  Sprite::DrawStrip(2, unsigned(first));
}

void GuiDrawing::BeginText() {
  if (BitmapFont* f = CurrentFont()) f->BeginText();
}

void GuiDrawing::EndText() {
  if (BitmapFont* f = CurrentFont()) f->EndText();
}

void GuiDrawing::DrawTextAt(int x, int y, const std::string& text) {
  if (BitmapFont* f = CurrentFont()) f->DrawText(text, float(x), float(y), mTextColorARGB, kTextScale, 1, false, 0.0f);
}

}  // namespace DREV
