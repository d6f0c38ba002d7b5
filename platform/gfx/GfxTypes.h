#pragma once
// Stands in for the value types of Direct3D 9: render states, formats, pools, lock flags,
// primitive kinds and the presentation parameters, under our own names. Enumerator values
// follow the numbering the engine's data and code were written against (effect files name
// them by word, code by enumerator), so a state written as a number means the same here.
#include <cstdint>
#include <cstring>

namespace plat {

// Result of the calls that can fail in the ways a device reports.
enum class GfxResult { Ok, DeviceLost, DeviceNotReset, InvalidCall, Failed };

// A 4x4 float matrix, row-major, for row vectors (v x M); translation in the last row.
struct Mat4 {
  float m[16];
  static Mat4 Identity() {
    Mat4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
  }
  float& At(int row, int col) { return m[row * 4 + col]; }
  float At(int row, int col) const { return m[row * 4 + col]; }
  bool operator==(const Mat4& o) const { return std::memcmp(m, o.m, sizeof m) == 0; }
};

// Row-vector product: a x b applies a first.
Mat4 Multiply(const Mat4& a, const Mat4& b);

// An integer rectangle, right and bottom exclusive.
struct GfxRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Packs a colour the way the device stores one in a 32-bit word (alpha high, blue low).
constexpr uint32_t PackARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

enum class RenderState {
  ZEnable,
  ZWriteEnable,
  ZFunc,
  AlphaBlendEnable,
  SrcBlend,
  DestBlend,
  BlendOp,
  AlphaTestEnable,
  AlphaRef,
  AlphaFunc,
  CullMode,
  FillMode,
  StencilEnable,
  StencilFunc,
  StencilRef,
  StencilMask,
  StencilWriteMask,
  StencilFail,
  StencilZFail,
  StencilPass,
  TwoSidedStencilMode,
  CCWStencilFunc,
  CCWStencilFail,
  CCWStencilZFail,
  CCWStencilPass,
  DepthBias,
  SlopeScaleDepthBias,
  ColorWriteEnable,
  PointSpriteEnable,
  PointScaleEnable,
  PointSize,
  PointSizeMin,
  PointSizeMax,
  PointScaleA,
  PointScaleB,
  PointScaleC,
  TextureFactor,
  Count
};
constexpr int kRenderStateCount = static_cast<int>(RenderState::Count);

// Values of the blend-factor states.
enum GfxBlend : uint32_t {
  BLEND_ZERO = 1,
  BLEND_ONE = 2,
  BLEND_SRCCOLOR = 3,
  BLEND_INVSRCCOLOR = 4,
  BLEND_SRCALPHA = 5,
  BLEND_INVSRCALPHA = 6,
  BLEND_DESTALPHA = 7,
  BLEND_INVDESTALPHA = 8,
  BLEND_DESTCOLOR = 9,
  BLEND_INVDESTCOLOR = 10
};
enum GfxBlendOp : uint32_t {
  BLENDOP_ADD = 1,
  BLENDOP_SUBTRACT = 2,
  BLENDOP_REVSUBTRACT = 3,
  BLENDOP_MIN = 4,
  BLENDOP_MAX = 5
};
// Values of the comparison states (depth, alpha, stencil).
enum GfxCmp : uint32_t {
  CMP_NEVER = 1,
  CMP_LESS = 2,
  CMP_EQUAL = 3,
  CMP_LESSEQUAL = 4,
  CMP_GREATER = 5,
  CMP_NOTEQUAL = 6,
  CMP_GREATEREQUAL = 7,
  CMP_ALWAYS = 8
};
// Cull values name the winding on screen that is removed.
enum GfxCull : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
enum GfxFill : uint32_t { FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3 };
enum GfxStencilOp : uint32_t {
  STENCILOP_KEEP = 1,
  STENCILOP_ZERO = 2,
  STENCILOP_REPLACE = 3,
  STENCILOP_INCRSAT = 4,
  STENCILOP_DECRSAT = 5,
  STENCILOP_INVERT = 6,
  STENCILOP_INCR = 7,
  STENCILOP_DECR = 8
};

// Per-stage sampler states.
enum class SamplerState { AddressU, AddressV, AddressW, MagFilter, MinFilter, MipFilter, Count };
constexpr int kSamplerStateCount = static_cast<int>(SamplerState::Count);
enum GfxAddress : uint32_t { ADDRESS_WRAP = 1, ADDRESS_MIRROR = 2, ADDRESS_CLAMP = 3 };
enum GfxFilter : uint32_t { FILTER_NONE = 0, FILTER_POINT = 1, FILTER_LINEAR = 2 };

// Texture-stage states of the fixed pipeline (colour x texture is all it combines).
enum class StageState { ColorOp, AlphaOp, TextureTransformFlags, Count };
constexpr int kStageStateCount = static_cast<int>(StageState::Count);
enum GfxTextureOp : uint32_t { TOP_DISABLE = 1, TOP_SELECTARG1 = 2, TOP_SELECTARG2 = 3, TOP_MODULATE = 4 };
// Stage arguments are fixed: argument 1 is the texture, argument 2 the vertex colour.
enum GfxTextureTransform : uint32_t { TTF_DISABLE = 0, TTF_COUNT2 = 2 };

enum class TransformState { World, View, Projection, Texture0, Count };
constexpr int kTransformCount = static_cast<int>(TransformState::Count);

constexpr int kMaxTextureStages = 8;

enum class PrimitiveType { PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

// Number of vertices that draw count primitives of a kind.
uint32_t VertexCountFor(PrimitiveType type, uint32_t primitiveCount);

enum class GfxFormat { Unknown, A8R8G8B8, X8R8G8B8, DXT1, DXT3, DXT5, D24S8, Index16, Index32 };
enum class GfxPool { Default, Managed, SystemMem };

// Usage bits of buffers and textures.
enum GfxUsage : uint32_t {
  USAGE_NONE = 0,
  USAGE_DYNAMIC = 1,
  USAGE_WRITEONLY = 2,
  USAGE_POINTS = 4,
  USAGE_RENDERTARGET = 8
};
// Lock bits.
enum GfxLock : uint32_t { LOCK_NONE = 0, LOCK_DISCARD = 1, LOCK_NOOVERWRITE = 2, LOCK_READONLY = 4 };

// Clear bits.
enum GfxClear : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

// Flexible vertex format bits of the fixed pipeline.
enum GfxFvf : uint32_t { FVF_XYZ = 1, FVF_XYZRHW = 2, FVF_DIFFUSE = 4, FVF_TEX1 = 8 };

enum class ImageFileFormat { Png, Bmp };

enum class CubeFace { PositiveX, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
  bool operator==(const Viewport& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height && minZ == o.minZ && maxZ == o.maxZ;
  }
};

// What the back buffer and presentation are made of; the device keeps a copy.
struct PresentParams {
  unsigned backBufferWidth = 800;
  unsigned backBufferHeight = 600;
  unsigned multiSample = 0;  // 2 or 4 samples, anything else none
  bool windowed = true;
  bool vsync = false;        // present on the retrace
  unsigned refreshRate = 0;  // kept, not applied: the window layer owns display modes
  unsigned SampleCount() const { return (multiSample == 2 || multiSample == 4) ? multiSample : 0; }
};

// What the device can do, answered the same by every backend.
struct DeviceCaps {
  unsigned vertexShaderMajor = 1, vertexShaderMinor = 1;
  unsigned pixelShaderMajor = 2, pixelShaderMinor = 0;
  bool twoSidedStencil = true;
  bool pointSizePerVertex = false;
  unsigned maxTextureWidth = 4096, maxTextureHeight = 4096;
  unsigned maxSimultaneousTextures = kMaxTextureStages;
  float maxPointSize = 64.0f;
};

// Stores a float in a state's 32-bit word, as the device takes float states.
inline uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
inline float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace plat
