/*
 * Turns image files into device textures, builds animated textures from other textures of the
 * manager, and makes render targets. The static creators return the new object even when loading
 * failed; it then has no device texture and GetD3DTexture gives null. Load chooses between
 * LoadAnimated and LoadImage by extension, and GetD3DTexture follows the same split, asking the
 * frame list first and the texture's own image otherwise. Before a device texture is freed it is
 * unbound from the current context, and a frame list gives back its references when it is dropped.
 */
#include "graphics/render/Texture.h"

#include <algorithm>

#include "DREV/base/Assert.h"
#include "DREV/base/Files.h"
#include "DREV/console/Console.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "graphics/render/RenderContext.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

// Nested animations deeper than this are taken as a loop in the data.
constexpr int kMaxNesting = 16;

struct AnimTexInfo {
  uint32_t FrameDelay = 0;
  std::vector<std::string> Textures;
};

// True means the XML could be read, not that it named frames: without an "AnimTex" element or its
// "Textures" list, info keeps its defaults and the result is still true.
bool LoadAnimTex(const std::string& fileName, AnimTexInfo& info) {
  XMLLoader loader(fileName);
  if (!loader.IsValid()) return false;
  if (loader.StartElement("AnimTex", nullptr, false, 1, &info)) {
    SerializeLeaf(loader, "FrameDelay", info.FrameDelay);
    if (loader.StartElement("list", "Textures", false, 1, &info.Textures)) {
      SerializeList(loader, info.Textures, "file", 1);
      loader.EndElement("list", false);
    }
    loader.EndElement("AnimTex", false);
  }
  loader.Close();
  return true;
}

}  // namespace

// A height of 256 with 3 levels gives 262144 + 65536 + 16384 = 344064 bytes. Zero levels give 0,
// and once h has halved to 0 further levels add nothing.
uint32_t TextureByteEstimate(uint32_t height, uint32_t levels) {
  uint32_t total = 0, h = height;
  for (uint32_t i = 0; i < levels; ++i) {
    total += h * h * 4;
    h /= 2;
  }
  return total;
}

// Walks from this list into nested animations until it meets a plain texture, ticking each list it
// passes. With kFrameTicks at 8, fetches 1 to 8 return frame 0; the ninth makes ticks 9, moves to
// frame 1 and sets ticks to 0.
plat::Texture* AnimTexFrames::CurrentTexture() {
  AnimTexFrames* list = this;
  for (int depth = 0; list && depth < kMaxNesting; ++depth) {
    if (++list->ticks > uint32_t(Texture::kFrameTicks)) {
      ++list->index;
      list->ticks = 0;
    }
    // Wraps the index before it is used, which also covers a list that has become shorter than the
    // index. The empty test must still come before the element access.
    if (list->index >= list->frames.size()) list->index = 0;
    if (list->frames.empty()) return nullptr;
    Texture* frame = list->frames[list->index];
    if (!frame) return nullptr;
    if (!frame->IsAnimated()) return frame->GetD3DTexture();
    // The nested clock lives in the shared texture, so every animation that shows it moves the
    // same clock on. The cast is needed because GetFrames hands out a const list.
    list = const_cast<AnimTexFrames*>(frame->GetFrames());
  }
  return nullptr;
}

Texture::Texture() = default;

Texture::~Texture() {
  DropDeviceTexture();
  DropFrames();
}

void Texture::DropDeviceTexture() {
  if (!mTexture) return;
  // Effects and the device hold plain pointers to what they draw with.
  if (RenderContext* g = RenderContext::Current()) {
    // Both holders must forget the pointer before reset() frees the texture, or a later draw could
    // use freed memory.
    g->GetShaderControl().ForgetTexture(mTexture.get());
    // Stages bound to some other texture keep it.
    if (plat::GfxDevice* d = g->GetDevice())
      for (int stage = 0; stage < plat::kMaxTextureStages; ++stage)
        if (d->GetTexture(stage) == mTexture.get()) d->SetTexture(stage, nullptr);
  }
  mTexture.reset();
}

void Texture::DropFrames() {
  if (!mFrames) return;
  // The list is moved out first, so mFrames is already null while frames are released and a call
  // that comes back here finds nothing to release twice.
  std::unique_ptr<AnimTexFrames> frames = std::move(mFrames);
  for (Texture* f : frames->frames)
    if (f) f->Release();
}

Texture* Texture::AddRef() {
  Asset::AddRef();
  return this;
}

int Texture::Release() { return Asset::Release(); }

namespace {
// The lines the reports have always named, so logs read the same whatever this file's layout.
constexpr int kLoadLine = 66;
constexpr int kRenderTargetLine = 154;
constexpr int kARGBLine = 178;
constexpr int kUnfilteredLine = 203;
}  // namespace

Texture* Texture::Create(const std::string& name) {
  Console::Instance().Log("Loading Texture " + name, LOG_LOADING);
  Texture* t = new Texture();
  t->Load(name);
  return t;
}

Texture* Texture::CreateUnfiltered(const std::string& name) {
  Texture* t = new Texture();
  t->LoadImage(name, kUnfilteredLine);
  return t;
}

Texture* Texture::CreateARGB(const std::string& name) {
  Texture* t = new Texture();
  t->LoadImage(name, kARGBLine);
  return t;
}

Texture* Texture::CreateRenderTarget(const std::string& name, unsigned width, unsigned height) {
  Console::Instance().Log("Loading Render Target " + name, LOG_LOADING);
  Texture* t = new Texture();
  // The size must be set before MakeRenderTarget, which reads it. Size and name outlive a failed
  // creation, so OnResetDevice can try again. A 640 x 480 target counts as 1228800 bytes.
  t->mRenderTarget = true;
  t->mTargetName = name;
  t->mWidth = width;
  t->mHeight = height;
  t->mMipLevels = 0;
  t->mByteSize = width * height * 4;
  t->MakeRenderTarget(name, kRenderTargetLine);
  return t;
}

bool Texture::MakeRenderTarget(const std::string& name, int line) {
  RenderContext* g = RenderContext::Current();
  plat::GfxDevice* device = g ? g->GetDevice() : nullptr;
  // A missing device or a zero width or height skips creation and ends in the same report as a
  // creation that failed.
  if (device && mWidth > 0 && mHeight > 0)
    mTexture = device->CreateTexture(mWidth, mHeight, 1, plat::USAGE_RENDERTARGET, plat::GfxPool::Default);
  if (!mTexture) {
    if (ReportAssert("!FAILED( HR )", "Texture.cpp", line, "Failed to Create Render Target " + name)) DebugBreak();
    return false;
  }
  return true;
}

void Texture::OnLostDevice() {
  if (mRenderTarget) DropDeviceTexture();
}

void Texture::OnResetDevice() {
  // The null test keeps a target that is still alive from being replaced when a reset arrives
  // without a loss before it.
  if (mRenderTarget && !mTexture) MakeRenderTarget(mTargetName, kRenderTargetLine);
}

bool Texture::Load(std::string name) {
  if (GetExtension(GetFileName(name)) == "xml") return LoadAnimated(name);
  return LoadImage(name, kLoadLine);
}

// Size, levels and byte count change only on success. After a failure they keep their earlier
// values, which are 0 for a new texture, while mTexture is null.
bool Texture::LoadImage(const std::string& name, int line) {
  RenderContext* g = RenderContext::Current();
  plat::GfxDevice* device = g ? g->GetDevice() : nullptr;
  plat::ImageInfo info;
  std::string error;
  if (device) mTexture = plat::LoadTextureFromFile(*device, name, true, &info, &error);
  if (!mTexture) {
    if (ReportAssert("!FAILED( HR )", "Texture.cpp", line, "Failed to Load Texture " + name)) DebugBreak();
    return false;
  }
  mWidth = info.width;
  mHeight = info.height;
  mMipLevels = info.mipLevels;
  mByteSize = TextureByteEstimate(mHeight, mMipLevels);
  return true;
}

bool Texture::LoadAnimated(const std::string& name) {
  AnimTexInfo info;
  // Made before the file is read, so a texture whose XML fails still counts as animated: it draws
  // nothing and Reload refuses it.
  mFrames = std::make_unique<AnimTexFrames>();
  if (!LoadAnimTex(name, info)) return false;
  RenderContext* g = RenderContext::Current();
  if (!g) return false;
  // The animations being loaded, outermost first: a frame naming one of them, directly or
  // through its own frames, would hold itself alive for ever (and load without end).
  static std::vector<std::string> loading;
  // Paths are resolved so that different spellings of one file match. If a.xml lists b.xml and
  // b.xml lists a.xml, the list holds both while b.xml loads, and b.xml skips its a.xml entry. No
  // return may come between this push and the pop below.
  loading.push_back(plat::ResolvePath(name));
  for (const std::string& file : info.Textures) {
    if (std::find(loading.begin(), loading.end(), plat::ResolvePath(file)) != loading.end()) {
      Console::Instance().Log("Animated texture lists itself: " + file, LOG_ERROR);
      continue;
    }
    mFrames->frames.push_back(g->GetTextures().Get(file));
  }
  loading.pop_back();
  return true;
}

bool Texture::Reload(const std::string& name) {
  if (IsAnimated() || mRenderTarget) return false;
  // The old image goes before the new one is read, so a failed reload leaves the texture without
  // an image.
  DropDeviceTexture();
  return LoadImage(name, kLoadLine);
}

plat::Texture* Texture::GetD3DTexture() {
  if (mFrames) return mFrames->CurrentTexture();
  return mTexture.get();
}

}  // namespace DREV
