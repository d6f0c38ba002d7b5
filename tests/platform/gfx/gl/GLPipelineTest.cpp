// The GL backend on what the fixed-pipeline tests leave out: blending equations, texel byte
// order, DDS files (2-D, cube faces, DXT) as the loader hands them to GL, mip filters on
// one-level textures, shared effect parameters across effects, and culling and alpha test
// inside effect passes. Each runs with clip control and with the shader remap.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "GLDeviceFixture.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/TextureLoader.h"

using namespace gfxtest;
using namespace plat;

namespace {

// DDS bytes: a 124-byte header behind "DDS " and the data.
void Put(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  // Writes x low byte first, whatever the host's byte order, as DDS header fields are stored:
  // 0x1007 becomes 07 10 00 00. The four bytes from at onwards must already exist in v, since
  // nothing here grows it.
  for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}
// The offsets below count from the start of the file, so they include the 4 magic bytes, and data
// starts at 4 + 124 = 128. A null fourCC gives an uncompressed 32-bit file; otherwise exactly four
// characters are copied from it. One mip level is declared, so data holds just that level, for
// each face in turn when caps2 asks for a cube.
std::vector<uint8_t> Dds(uint32_t w, uint32_t h, const char* fourCC, uint32_t caps2, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> v(128 + data.size(), 0);
  std::memcpy(v.data(), "DDS ", 4);
  std::copy(data.begin(), data.end(), v.begin() + 128);
  Put(v, 4, 124);
  Put(v, 8, 0x1007);
  // Height comes before width in the header. The images in these tests are all square, so swapping
  // the two would not make a test fail.
  Put(v, 12, h);
  Put(v, 16, w);
  Put(v, 28, 1);
  Put(v, 76, 32);
  if (fourCC) {
    Put(v, 80, 0x4);
    std::memcpy(&v[84], fourCC, 4);
  } else {
    Put(v, 80, 0x41);  // RGB with alpha, A8R8G8B8 masks
    Put(v, 88, 32);
    // Seen as a little-endian number, a texel with these masks lies in memory as blue, green, red,
    // alpha, which is the order callers must use for data.
    Put(v, 92, 0x00FF0000);
    Put(v, 96, 0x0000FF00);
    Put(v, 100, 0x000000FF);
    Put(v, 104, 0xFF000000);
  }
  // A non-zero caps2 marks a file of several surfaces, so the complex bit joins the texture bit:
  // 0x1008 for the cube, 0x1000 for the plain files.
  Put(v, 108, 0x1000 | (caps2 ? 0x8 : 0));
  Put(v, 112, caps2);
  return v;
}

// Gives the tests a black back buffer and three ways of drawing on it: pre-transformed textured
// quads, coloured clip-space quads and effect passes. The tests then judge the result by reading
// single pixels back.
class GLPipelineTest : public GLDeviceFixture {
 protected:
  void SetUp() override {
    GLDeviceFixture::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the lines below would go on with a device that may not exist.
    if (HasFatalFailure()) return;
    // With culling off, the quads show whatever their winding. Effects that set no CullMode, such
    // as the mip and shared-parameter ones, lean on this too.
    device->SetRenderState(RenderState::CullMode, CULL_NONE);
    device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
  }
  // R, G, B, A of a back-buffer pixel, (0, 0) the top left.
  std::array<int, 4> Pixel(int x, int y) {
    // The whole back buffer is copied for each call, as rows of kW pixels with 4 bytes each, so x
    // and y must lie inside it. Callers that compare several channels keep the returned array
    // instead of calling again.
    std::vector<uint8_t> px;
    EXPECT_TRUE(device->ReadSurface(device->GetBackBuffer(), px));
    const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // The texture stretched over the whole back buffer by the fixed pipeline.
  void DrawTextured(BaseTexture* tex, float size = float(kW)) {
    const uint32_t white = 0xFFFFFFFFu;
    // Positions are already in pixels, so no transform applies. The single size serves as width
    // and height: 8 puts the whole texture into the top left 8 x 8 pixels.
    ScreenVertex q[4] = {{0, 0, 0.5f, 1, white, 0, 0},
                         {size, 0, 0.5f, 1, white, 1, 0},
                         {0, size, 0.5f, 1, white, 0, 1},
                         {size, size, 0.5f, 1, white, 1, 1}};
    device->SetTexture(0, tex);
    device->SetFVF(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
    ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(ScreenVertex)));
    // The texture belongs to the calling test and may be destroyed right after the draw, as in the
    // DDS loop, so the stage does not keep it bound.
    device->SetTexture(0, nullptr);
  }
  void FullScreen(uint32_t argb) {
    // These are untransformed positions that fill the target only while the world, view and
    // projection transforms leave them as they are. The colour goes in as packed ARGB.
    ColorVertex q[4] = {{-1, 1, 0.5f, argb}, {1, 1, 0.5f, argb}, {-1, -1, 0.5f, argb}, {1, -1, 0.5f, argb}};
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE);
    ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(ColorVertex)));
  }
  // Compile errors are printed when creation fails, but the test goes on and null is returned, so
  // callers assert on the result before using it. Effects see each other's shared parameters when
  // they are given the same pool.
  std::unique_ptr<Effect> MakeEffect(const char* text, EffectPool* pool = nullptr) {
    std::string errors;
    auto fx = Effect::Create(*device, text, "test.fx", pool, &errors);
    EXPECT_NE(fx, nullptr) << errors;
    return fx;
  }
  // Runs every pass of a technique over vertices in clip space (position, texture coordinate).
  void RunEffect(Effect& fx, const char* technique, const float (*v)[5], unsigned triangles, PrimitiveType type) {
    ASSERT_TRUE(fx.SetTechnique(fx.GetTechniqueByName(technique))) << technique;
    // Built on the first call and reused by later ones in the same test. The device is handed a
    // bare pointer, so the fixture keeps the declaration alive across the draws.
    if (!decl) decl = device->CreateVertexDeclaration(StandardDeclElements(5));
    device->SetVertexDeclaration(decl.get());
    unsigned passes = 0;
    // Begin reports how many passes there are, each draw sits between BeginPass and EndPass, and
    // End closes the run. The alpha test case below relies on End to restore the render states a
    // pass changed.
    ASSERT_TRUE(fx.Begin(&passes));
    for (unsigned p = 0; p < passes; ++p) {
      fx.BeginPass(p);
      // The stride of 20 bytes is one row of v: five 4-byte floats, three for the position and two
      // for the texture coordinate.
      ASSERT_TRUE(device->DrawPrimitiveUP(type, triangles, v, 20));
      fx.EndPass();
    }
    fx.End();
  }
  void RunFullScreen(Effect& fx, const char* technique) {
    // Strip order: top left, top right, bottom left, bottom right. Texture v is 0 at the top edge,
    // as in DrawTextured.
    static const float quad[4][5] = {
        {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
    RunEffect(fx, technique, quad, 2, PrimitiveType::TriangleStrip);
  }

  std::unique_ptr<VertexDecl> decl;
};

TEST_P(GLPipelineTest, BlendEquations) {
  struct Case {
    // Alpha 64 is a factor of 64 / 255 = 0.251. The first case gives red 255 x 0.251 = 64, green
    // 128 x 0.251 = 32 and blue 255 x 0.749 = 191. REVSUBTRACT takes the source from the
    // destination: 0 - 255 and 0 - 128 clamp to 0, and 255 - 0 leaves the blue at 255.
    uint32_t src, dest, op;
    int expect[3];  // over (0, 0, 255) with a source of (255, 128, 0) at alpha 64
  } cases[] = {
      {BLEND_SRCALPHA, BLEND_INVSRCALPHA, BLENDOP_ADD, {64, 32, 191}},
      {BLEND_ONE, BLEND_ONE, BLENDOP_ADD, {255, 128, 255}},
      {BLEND_DESTCOLOR, BLEND_ZERO, BLENDOP_ADD, {0, 0, 0}},
      {BLEND_ONE, BLEND_ONE, BLENDOP_REVSUBTRACT, {0, 0, 255}},
      {BLEND_SRCALPHA, BLEND_ONE, BLENDOP_ADD, {64, 32, 255}},
  };
  for (const Case& c : cases) {
    // The blue background must replace what is there. Left on, blending would mix it by the
    // equation of the case before.
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    FullScreen(PackARGB(255, 0, 0, 255));
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, c.src);
    device->SetRenderState(RenderState::DestBlend, c.dest);
    device->SetRenderState(RenderState::BlendOp, c.op);
    FullScreen(PackARGB(64, 255, 128, 0));
    std::array<int, 4> px = Pixel(10, 10);
    // Alpha is left out of the comparison, and one step of difference is allowed because the
    // factors do not round to whole bytes.
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(px[size_t(i)], c.expect[i], 1)
          << "src " << c.src << " dest " << c.dest << " op " << c.op << " channel " << i;
  }
}

TEST_P(GLPipelineTest, LockedTexelsAreBlueGreenRedAlphaInMemory) {
  auto tex = device->CreateTexture(2, 1, 1, USAGE_NONE, GfxPool::Managed);
  ASSERT_NE(tex, nullptr);
  int pitch = 0;
  auto* bits = static_cast<uint8_t*>(tex->LockRect(0, nullptr, LOCK_NONE, &pitch));
  ASSERT_NE(bits, nullptr);
  const uint8_t texels[8] = {0x10, 0x20, 0xF0, 0xFF, 0xFF, 0x00, 0x00, 0xFF};  // (240, 32, 16), blue
  // Only one row is written, so the pitch plays no part; a second row would have to start at bits
  // + pitch.
  std::memcpy(bits, texels, 8);
  ASSERT_TRUE(tex->UnlockRect(0));
  // Two texels are stretched across the whole width, and linear filtering would mix them. Point
  // sampling keeps each half one exact colour, so the checks below can ask for equality.
  device->SetSamplerState(0, SamplerState::MinFilter, FILTER_POINT);
  device->SetSamplerState(0, SamplerState::MagFilter, FILTER_POINT);
  DrawTextured(tex.get());
  EXPECT_EQ(Pixel(8, 30), (std::array<int, 4>{240, 32, 16, 255}));
  EXPECT_EQ(Pixel(56, 30), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_P(GLPipelineTest, DdsTexturesReachTheScreen) {
  // Top half colour 0, bottom half colour 1 (four-colour DXT1: colour 0 above colour 1).
  const std::vector<uint8_t> dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x55, 0x55};
  // DXT5: alpha 128 everywhere, colour green.
  const std::vector<uint8_t> dxt5 = {0x80, 0x00, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0x00, 0x00, 0, 0, 0, 0};
  // Uncompressed 2 x 2 in B, G, R, A: red, green / blue, white.
  const std::vector<uint8_t> plain = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    // All four channels are compared. The DXT5 case expects its alpha of 128 in the back buffer
    // itself, which holds only while alpha blending is off.
    std::array<int, 4> topLeft, bottomRight;
  } cases[] = {
      {"DXT1", Dds(4, 4, "DXT1", 0, dxt1), {255, 0, 0, 255}, {0, 0, 255, 255}},
      {"DXT5", Dds(4, 4, "DXT5", 0, dxt5), {0, 255, 0, 128}, {0, 255, 0, 128}},
      {"A8R8G8B8", Dds(2, 2, nullptr, 0, plain), {255, 0, 0, 255}, {255, 255, 255, 255}},
  };
  device->SetSamplerState(0, SamplerState::MinFilter, FILTER_POINT);
  device->SetSamplerState(0, SamplerState::MagFilter, FILTER_POINT);
  for (const Case& c : cases) {
    ImageInfo info;
    std::string error;
    auto tex = LoadTextureFromMemory(*device, c.file.data(), c.file.size(), false, &info, &error);
    ASSERT_NE(tex, nullptr) << c.name << ": " << error;
    // Without this clear, a draw that produced nothing would leave the picture of the case before
    // on screen.
    device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
    DrawTextured(tex.get());
    EXPECT_EQ(Pixel(4, 4), c.topLeft) << c.name;
    EXPECT_EQ(Pixel(60, 60), c.bottomRight) << c.name;
  }
}

// The text between %{ and %} is GLSL. It uses inPosition and outColor without declaring them, so
// the effect code must supply them. Dir is the same for every pixel, so one draw fills the screen
// with a single face's colour.
const char* kCubeEffect = R"(
float4 Dir;
textureCUBE Environment { MinFilter = Point; MagFilter = Point; MipFilter = None; };
vertex VS %{ void main() { gl_Position = vec4(inPosition.xyz, 1.0); } %}
fragment PS %{ void main() { outColor = texture(Environment, Dir.xyz); } %}
technique Technique0 { pass P0 { VertexShader = VS; PixelShader = PS; CullMode = None; } }
)";

TEST_P(GLPipelineTest, CubeMapFacesFromADdsFileAreSampledByDirection) {
  // Six 1 x 1 faces, +X first, each its own colour (B, G, R, A in the file).
  const std::array<int, 4> colors[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                        {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
  std::vector<uint8_t> data;
  // The colours are written as R, G, B, A for comparison with Pixel, so red and blue trade places
  // on the way into the file.
  for (const auto& c : colors) data.insert(data.end(), {uint8_t(c[2]), uint8_t(c[1]), uint8_t(c[0]), uint8_t(c[3])});
  // 0x200 marks a cube map and 0xFC00 is six bits, one for each face, so the loader should expect
  // all six images one after another.
  std::vector<uint8_t> file = Dds(1, 1, nullptr, 0x200 | 0xFC00, data);
  // The process id keeps test processes running side by side from writing to the same file.
  std::string path =
      (std::filesystem::temp_directory_path() / ("gl_cube_" + std::to_string(getpid()) + ".dds")).string();
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the loader opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  ImageInfo info;
  std::string error;
  auto cube = LoadCubeTextureFromFile(*device, path, false, &info, &error);
  // Removed before the first assertion, so a failed load leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_NE(cube, nullptr) << error;
  EXPECT_TRUE(info.cube);
  auto fx = MakeEffect(kCubeEffect);
  ASSERT_NE(fx, nullptr);
  ASSERT_TRUE(fx->SetTexture(fx->GetParameterByName("Environment"), cube.get()));
  // The order matches the faces in colors: +X, -X, +Y, -Y, +Z, -Z. Direction 2, (0, 1, 0), must
  // therefore show colour 2, blue. The fourth number is unused, as the shader reads Dir.xyz.
  const float dirs[6][4] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
  for (int face = 0; face < 6; ++face) {
    fx->SetVector(fx->GetParameterByName("Dir"), dirs[face]);
    RunFullScreen(*fx, "Technique0");
    EXPECT_EQ(Pixel(32, 32), colors[face]) << "face " << face;
  }
}

const char* kMipEffect = R"(
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };
vertex VS %{ out vec2 vTex; void main() { gl_Position = vec4(inPosition.xyz, 1.0); vTex = inTexCoord0; } %}
fragment PS %{ in vec2 vTex; void main() { outColor = texture(DiffuseMap, vTex); } %}
technique Technique0 { pass P0 { VertexShader = VS; PixelShader = PS; } }
)";

// In GL a texture whose filter wants mip levels it lacks is incomplete and samples as black unless
// its level range is limited. A red result shows that one-level textures stay usable with a linear
// mip filter.
TEST_P(GLPipelineTest, OneLevelTexturesSampleWithAMipFilter) {
  Image img;
  img.width = img.height = 32;
  img.rgba.assign(32 * 32 * 4, 0);
  for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 3] = 255;  // red
  auto oneLevel = device->CreateTextureFromImage(img, false);
  ASSERT_NE(oneLevel, nullptr);
  ASSERT_EQ(oneLevel->LevelCount(), 1u);
  // A render target is one level too.
  auto target = device->CreateTexture(32, 32, 1, USAGE_RENDERTARGET, GfxPool::Default);
  ASSERT_NE(target, nullptr);
  // The current target is kept so that it can be put back after the clear. Otherwise the later
  // draws would go into the texture, and Pixel, which reads the back buffer, would not see them.
  Surface* back = device->GetRenderTarget(0);
  ASSERT_TRUE(device->SetRenderTarget(0, target->GetSurfaceLevel(0)));
  device->Clear(CLEAR_TARGET, PackARGB(255, 255, 0, 0), 1.0f, 0);
  ASSERT_TRUE(device->SetRenderTarget(0, back));
  // The casts give both pointers one type, which the braced list needs in order to be deduced.
  for (BaseTexture* tex : {static_cast<BaseTexture*>(oneLevel.get()), static_cast<BaseTexture*>(target.get())}) {
    // Fixed pipeline, minified to a quarter, with a linear mip filter.
    device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
    device->SetSamplerState(0, SamplerState::MinFilter, FILTER_LINEAR);
    device->SetSamplerState(0, SamplerState::MipFilter, FILTER_LINEAR);
    // 32 texels over 8 pixels is a reduction by 4, so the filter would want level 2 where only
    // level 0 exists.
    DrawTextured(tex, 8.0f);
    EXPECT_EQ(Pixel(4, 4), (std::array<int, 4>{255, 0, 0, 255})) << (tex == target.get() ? "target" : "image");
    // Through an effect whose texture asks for a mip filter.
    device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
    auto fx = MakeEffect(kMipEffect);
    ASSERT_NE(fx, nullptr);
    fx->SetTexture(fx->GetParameterByName("DiffuseMap"), tex);
    // From -1 to -0.75 is 0.25 of a range of 2, so the quad covers an eighth of the screen each
    // way and is minified as well.
    const float small[4][5] = {
        {-1, 1, 0.5f, 0, 0}, {-0.75f, 1, 0.5f, 1, 0}, {-1, 0.75f, 0.5f, 0, 1}, {-0.75f, 0.75f, 0.5f, 1, 1}};
    RunEffect(*fx, "Technique0", small, 2, PrimitiveType::TriangleStrip);
    EXPECT_EQ(Pixel(4, 4), (std::array<int, 4>{255, 0, 0, 255})) << (tex == target.get() ? "target" : "image");
  }
}

// The pixel shader ignores Tint and paints blue, so red or green on screen can only have come from
// the reader. The reader declares Tint without a value of its own.
const char* kWriter = R"(
shared float4 Tint = {0, 0, 0, 1};
vertex VS %{ void main() { gl_Position = vec4(inPosition.xyz, 1.0); } %}
fragment PS %{ void main() { outColor = vec4(0.0, 0.0, 1.0, 1.0); } %}
technique Technique0 { pass P0 { VertexShader = VS; PixelShader = PS; } }
)";
const char* kReader = R"(
shared float4 Tint;
vertex VS %{ void main() { gl_Position = vec4(inPosition.xyz, 1.0); } %}
fragment PS %{ void main() { outColor = Tint; } %}
technique Technique0 { pass P0 { VertexShader = VS; PixelShader = PS; } }
)";

TEST_P(GLPipelineTest, ASharedParameterSetOnOneEffectDrawsInAnother) {
  // Declared before the effects, so it is destroyed after both of them.
  EffectPool pool;
  auto writer = MakeEffect(kWriter, &pool);
  auto reader = MakeEffect(kReader, &pool);
  ASSERT_TRUE(writer && reader);
  const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
  ASSERT_TRUE(writer->SetVector(writer->GetParameterByName("Tint"), red));
  RunFullScreen(*reader, "Technique0");
  EXPECT_EQ(Pixel(32, 32), (std::array<int, 4>{255, 0, 0, 255}));
  // A change between two draws of the reader is seen by its second draw.
  ASSERT_TRUE(writer->SetVector(writer->GetParameterByName("Tint"), green));
  // Paints the screen blue and brings in the writer's own shaders, so the green below must come
  // from the reader's second draw.
  RunFullScreen(*writer, "Technique0");
  RunFullScreen(*reader, "Technique0");
  EXPECT_EQ(Pixel(32, 32), (std::array<int, 4>{0, 255, 0, 255}));
}

// The techniques share their shaders and differ only in render states, so a difference on screen
// comes from the states of the pass.
const char* kStatesEffect = R"(
float4 Color = {1, 1, 1, 1};
vertex VS %{ void main() { gl_Position = vec4(inPosition.xyz, 1.0); } %}
fragment PS %{ void main() { outColor = Color; } %}
technique CullCW { pass P0 { VertexShader = VS; PixelShader = PS; CullMode = CW; } }
technique CullCCW { pass P0 { VertexShader = VS; PixelShader = PS; CullMode = CCW; } }
technique CullNone { pass P0 { VertexShader = VS; PixelShader = PS; CullMode = None; } }
technique AlphaTest { pass P0 { VertexShader = VS; PixelShader = PS; AlphaTestEnable = true; AlphaFunc = Greater; AlphaRef = 128; } }
)";

TEST_P(GLPipelineTest, EffectPassesCullTheNamedWindingOnTheUpperLeftHalf) {
  auto fx = MakeEffect(kStatesEffect);
  ASSERT_NE(fx, nullptr);
  // Upper left half of the screen, clockwise on screen; the second one reversed.
  const float cw[3][5] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 0, 0}, {-1, -1, 0.5f, 0, 0}};
  // The same three corners with the last two swapped: the same area is covered and only the
  // winding changes.
  const float ccw[3][5] = {{-1, 1, 0.5f, 0, 0}, {-1, -1, 0.5f, 0, 0}, {1, 1, 0.5f, 0, 0}};
  struct Case {
    const char* technique;
    // CullMode names the winding that is dropped, so CullCCW keeps the clockwise triangle. Trying
    // both windings tells a reversed mode from one that culls nothing or everything.
    bool clockwise, drawn;
  } cases[] = {{"CullCCW", true, true}, {"CullCCW", false, false}, {"CullCW", true, false},
               {"CullCW", false, true}, {"CullNone", true, true},  {"CullNone", false, true}};
  for (const Case& c : cases) {
    device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
    RunEffect(*fx, c.technique, c.clockwise ? cw : ccw, 1, PrimitiveType::TriangleList);
    EXPECT_EQ(Pixel(4, 4), (std::array<int, 4>{c.drawn ? 255 : 0, c.drawn ? 255 : 0, c.drawn ? 255 : 0, 255}))
        << c.technique << (c.clockwise ? " clockwise" : " counter-clockwise");
    // This corner lies outside the triangle in either order and must stay black whether or not it
    // was drawn.
    EXPECT_EQ(Pixel(60, 60), (std::array<int, 4>{0, 0, 0, 255})) << c.technique;
  }
}

TEST_P(GLPipelineTest, AlphaTestInAnEffectPassDiscardsByTheWrittenAlpha) {
  auto fx = MakeEffect(kStatesEffect);
  ASSERT_NE(fx, nullptr);
  struct Case {
    // Against a reference of 128 with Greater, 0.25 x 255 is about 64 and is discarded, while 0.75
    // x 255 is about 191 and passes.
    float alpha;
    bool drawn;
  } cases[] = {{0.25f, false}, {0.75f, true}};
  for (const Case& c : cases) {
    device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
    const float color[4] = {0, 1, 0, c.alpha};
    fx->SetVector(fx->GetParameterByName("Color"), color);
    RunFullScreen(*fx, "AlphaTest");
    EXPECT_EQ(Pixel(32, 32)[1], c.drawn ? 255 : 0) << "alpha " << c.alpha;
  }
  EXPECT_EQ(device->GetRenderState(RenderState::AlphaTestEnable), 0u);  // End put it back
}

// Runs each test above twice, once for each value, and ClipPathName turns the value into the name
// shown for the run.
INSTANTIATE_TEST_SUITE_P(ClipPaths, GLPipelineTest, ::testing::Values(false, true), ClipPathName);

}  // namespace
