// Feeds arbitrary text to the effect file parser and compiles what parses on the recording
// device, with a pool that already holds another effect's shared parameters; then sets every
// declared parameter and runs every pass of every technique. Besides crashes, an effect that
// parses must compile, and every declared name must give a handle.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSeeds.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/EffectPool.h"
#include "platform/gfx/EffectSource.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RecordingDevice.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Loaded first into each input's pool.
const char kBase[] =
    "shared float4x4 ViewProjection;\nshared float Time = 0.5;\nshared float4 SunColor = {1, 0.9, 0.8, 1};\n"
    "vertex VS\n%{\nvoid main() { gl_Position = ViewProjection * vec4(inPosition.xyz, Time); }\n%}\n"
    "fragment PS\n%{\nvoid main() { outColor = SunColor; }\n%}\n"
    "technique T { pass P { VertexShader = VS; PixelShader = PS; } }\n";

const char kBasic[] =
    "// Comments are // to the end of the line or /* ... */, outside code blocks.\n\n"
    "shared float4x4 ViewProjection;\nfloat4x4 World;\nfloat4 Diffuse = {1, 1, 1, 1};\nfloat Power = 8;\n"
    "float4x4 Bones[30];\n"
    "texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = "
    "Wrap; };\n"
    "textureCUBE Environment;\n\ncommon\n%{\nvec4 Lit(vec4 c) { return c * Diffuse; }\n%}\n\n"
    "vertex VS_Basic\n%{\nout vec2 vTex;\nvoid main() {\n  gl_Position = ViewProjection * World * vec4(inPosition.xyz, "
    "1.0);\n"
    "  vTex = inTexCoord0;\n}\n%}\n\nfragment PS_Basic\n%{\nin vec2 vTex;\n"
    "void main() { outColor = Lit(texture(DiffuseMap, vTex)); }\n%}\n\n"
    "technique Technique0\n{\n  pass P0\n  {\n    VertexShader = VS_Basic;\n    PixelShader = PS_Basic;\n"
    "    ZWriteEnable = false;\n    AlphaBlendEnable = true;\n    SrcBlend = SrcAlpha;\n    DestBlend = InvSrcAlpha;\n"
    "  }\n}\n";

const char kStates[] =
    "/* every kind of state value */\nint Count = 3;\nbool Lit = true;\nfloat2 Offset = {0.5, -0.25};\n"
    "float3 Axis = {0, 1, 0};\nshared float Time;\ntexture2D Detail { AddressW = Mirror; MinFilter = Anisotropic; };\n"
    "vertex V\n%{\nvoid main() { gl_Position = vec4(0.0); }\n%}\nfragment F\n%{\nvoid main() { outColor = vec4(1.0); "
    "}\n%}\n"
    "technique Shadow {\n pass Front { VertexShader = V; PixelShader = F; CullMode = CCW; ZFunc = LessEqual;\n"
    "  StencilEnable = TRUE; StencilFunc = Always; StencilPass = Incr; TwoSidedStencilMode = true;\n"
    "  CCW_StencilPass = Decr; StencilRef = 0x01; ColorWriteEnable = 0; DepthBias = -0.0005f; }\n"
    " pass Back { VertexShader = V; PixelShader = F; FillMode = Wireframe; BlendOp = RevSubtract; PointSize = 2.5e1;\n"
    "  AlphaTestEnable = 1; AlphaRef = 128; AlphaFunc = Greater; PointScale_A = 1; }\n}\n"
    "technique Plain { pass P { VertexShader = V; PixelShader = F; } }\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  seeds.Add("base.fx", kBase);
  seeds.Add("basic.fx", kBasic);
  seeds.Add("states.fx", kStates);
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A device of its own for each input: the recording device keeps every program's sources.
  plat::PresentParams small;
  small.backBufferWidth = small.backBufferHeight = 16;
  auto device = std::make_unique<plat::RecordingDevice>(small);
  auto flat = device->CreateTexture(2, 2, 1, plat::USAGE_NONE, plat::GfxPool::Managed);
  const plat::Image face{1, 1, {1, 2, 3, 4}};
  const plat::Image faces[6] = {face, face, face, face, face, face};
  auto cube = device->CreateCubeTextureFromImages(faces, false);
  const std::string text(reinterpret_cast<const char*>(data), size);

  plat::EffectPool pool;
  std::string error;
  auto base = plat::Effect::Create(*device, kBase, "Base.fx", &pool, &error);
  Check(base != nullptr);

  plat::EffectSource src;
  bool parsed = plat::ParseEffect(text, "Fuzz.fx", &src, &error);
  Check(parsed || !error.empty());
  auto fx = plat::Effect::Create(*device, text, "Fuzz.fx", &pool, &error);
  if (!parsed) Check(fx == nullptr);
  // Every pass of every technique, with the values as the file set them and then as set below.
  auto runPasses = [&] {
    for (const plat::TechniqueDecl& t : src.techniques) {
      Check(fx->SetTechnique(fx->GetTechniqueByName(t.name)));
      unsigned passes = 0;
      Check(fx->Begin(&passes));
      for (unsigned i = 0; i < passes; ++i) {
        Check(fx->BeginPass(i));
        fx->CommitChanges();
        fx->EndPass();
      }
      Check(fx->End());
    }
  };
  if (fx) {
    runPasses();
    const float values[20] = {1, -2, 3.5f, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    plat::Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = values[i];
    for (const plat::ParamDecl& d : src.params) {
      plat::Effect::ParamHandle p = fx->GetParameterByName(d.name);
      Check(p != nullptr && fx->GetValue(p) != nullptr);
      fx->SetFloat(p, 0.25f);
      fx->SetInt(p, -3);
      fx->SetBool(p, true);
      fx->SetVector(p, values);
      fx->SetFloatArray(p, values, 20);
      fx->SetMatrix(p, m);
      fx->SetMatrixArray(p, &m, 1);
      fx->SetTexture(p, d.type == plat::ParamType::TextureCube ? static_cast<plat::BaseTexture*>(cube.get())
                                                               : static_cast<plat::BaseTexture*>(flat.get()));
    }
    runPasses();
  }
  fx.reset();
  base.reset();
  return 0;
}
