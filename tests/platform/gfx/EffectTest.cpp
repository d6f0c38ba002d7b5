// Effect files: parsing and its errors, handles, the shared pool, passes and state restore.
#include <gtest/gtest.h>

#include "platform/gfx/Effect.h"
#include "platform/gfx/RecordingDevice.h"

using namespace plat;

namespace {

// Parses effect text into an EffectSource, builds live effects on a RecordingDevice, and checks
// the parsed data, the generated programs and the device state. This text is the common input: six
// parameters, three code blocks, and two techniques with three passes between them. Values are set
// through handles and reach the device inside the sequence Begin, BeginPass, CommitChanges,
// EndPass, End. The tests rely on the order, counts and line positions in it, so adding a
// parameter, a state or even a line changes expected numbers further down.
const char* kQuad = R"(
// HUD and screen quads
shared float4x4 ViewProjection;
float4x4 World;
float4 Diffuse = {1, 1, 1, 0.5};
float Scale = 10;
float4x4 Bones[30];
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; };
common
%{
vec4 Tinted(vec4 c) { return c * Diffuse; }
%}
vertex VS
%{
out vec2 vTex;
void main() { gl_Position = ViewProjection * World * vec4(inPosition.xyz, 1.0); vTex = inTexCoord0; }
%}
fragment PS
%{
in vec2 vTex;
void main() { outColor = Tinted(texture(DiffuseMap, vTex)); }
%}
technique TechniqueHUD
{
  pass P0
  {
    VertexShader = VS;
    PixelShader = PS;
    AlphaBlendEnable = true;
    SrcBlend = SrcAlpha;
    DestBlend = InvSrcAlpha;
    ZEnable = false;
    CullMode = None;
    DepthBias = -0.001;
    StencilFail = Zero;
  }
  pass P1 { VertexShader = VS; PixelShader = PS; ColorWriteEnable = 0x7; }
}
technique Technique0 { pass P0 { VertexShader = VS; PixelShader = PS; } }
)";

TEST(EffectParse, ReadsParametersCodeAndTechniques) {
  EffectSource src;
  std::string error;
  ASSERT_TRUE(ParseEffect(kQuad, "Quad.fx", &src, &error)) << error;
  // Parameters keep the order of the text: ViewProjection, World, Diffuse, Scale, Bones,
  // DiffuseMap. The indices below depend on it.
  ASSERT_EQ(src.params.size(), 6u);
  EXPECT_TRUE(src.params[0].shared);
  EXPECT_EQ(src.params[2].initial, (std::vector<float>{1, 1, 1, 0.5f}));
  EXPECT_EQ(src.params[4].arraySize, 30u);
  ASSERT_EQ(src.params[5].samplerStates.size(), 3u);
  // Sampler states are pairs of state and value in the order written, so AddressU is the third.
  EXPECT_EQ(src.params[5].samplerStates[2].second, uint32_t(ADDRESS_CLAMP));
  ASSERT_EQ(src.techniques.size(), 2u);
  const PassDecl& p0 = src.techniques[0].passes[0];
  // The pass has nine assignments, but VertexShader and PixelShader choose code and are not
  // counted as render states.
  ASSERT_EQ(p0.states.size(), 7u);
  EXPECT_EQ(p0.states[1], std::make_pair(RenderState::SrcBlend, uint32_t(BLEND_SRCALPHA)));
  EXPECT_EQ(p0.states[4], std::make_pair(RenderState::CullMode, uint32_t(CULL_NONE)));
  // Float states are kept as bit patterns, as the device wants them, and so have to be turned back
  // before comparing.
  EXPECT_FLOAT_EQ(BitsFloat(p0.states[5].second), -0.001f);
  // "Zero" is a stencil operation here, not a blend factor.
  EXPECT_EQ(p0.states[6].second, uint32_t(STENCILOP_ZERO));
  // Shows that a number written in hexadecimal, 0x7, is accepted.
  EXPECT_EQ(src.techniques[0].passes[1].states[0].second, 7u);
  EXPECT_EQ(src.code[1].line, 15);  // first line inside the vertex block
}

TEST(EffectParse, ErrorsNameTheFileAndLine) {
  struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"float4 X = {1, 2};\nmatrix Y;", "fx(2): unknown parameter type 'matrix'"},
      {"float X", "fx(1): expected ';'"},
      {"float2 X = {1, 2, 3};", "too many initial values"},
      {"float X[0];", "array size"},
      {"float X[4096];", "array size"},
      {"float X;\nfloat X;", "fx(2): parameter 'X' declared twice"},
      {"float drev_Time;", "may not start with drev_"},
      {"float X { MinFilter = Linear; };", "only textures take sampler states"},
      {"texture T { MinFilter = Bilinear; };", "bad value 'Bilinear' for MinFilter"},
      {"texture T { Wrap = Clamp; };", "unknown sampler state 'Wrap'"},
      {"vertex VS\n%{\nvoid main() {}\n", "without its closing %}"},
      {"vertex VS %{ %}\nvertex VS %{ %}", "shader 'VS' defined twice"},
      {"technique T {\n pass P { VertexShader = VS; PixelShader = PS; }\n}", "fx(2): no vertex shader named 'VS'"},
      {"vertex VS %{ %}\nfragment PS %{ %}\ntechnique T { pass P { VertexShader = VS; } }",
       "needs a VertexShader and a PixelShader"},
      {"vertex VS %{ %}\nfragment PS %{ %}\ntechnique T { pass P { VertexShader = VS; PixelShader = PS;\n Blend = One; "
       "} }",
       "fx(4): unknown state 'Blend'"},
      {"vertex VS %{ %}\nfragment PS %{ %}\ntechnique T { pass P { VertexShader = VS; PixelShader = PS; CullMode = "
       "Sideways; } }",
       "bad value 'Sideways' for CullMode"},
      {"vertex VS %{ %}\nfragment PS %{ %}\ntechnique T { pass P { VertexShader = VS; PixelShader = PS; DepthBias = "
       "Far; } }",
       "bad value 'Far' for DepthBias"},
      {"technique T { }\ntechnique T { }", "technique 'T' defined twice"},
      {"float X = @;", "unexpected character '@'"},
      {"float X;\n/* open comment\nfloat Y;", "comment without its closing */"},
  };
  for (const auto& c : cases) {
    EffectSource src;
    std::string error;
    EXPECT_FALSE(ParseEffect(c.text, "fx", &src, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n got: " << error;
  }
}

TEST(Effect, UnknownNamesGiveNullHandlesThatDoNothing) {
  RecordingDevice d;
  std::string errors;
  auto fx = Effect::Create(d, kQuad, "Quad.fx", nullptr, &errors);
  ASSERT_NE(fx, nullptr) << errors;
  // An unknown name gives a null handle, and the setters answer false to one. A caller can
  // therefore pass on the result of a lookup without testing it.
  EXPECT_EQ(fx->GetParameterByName("Power"), nullptr);
  EXPECT_EQ(fx->GetTechniqueByName("Technique0x2"), nullptr);
  EXPECT_FALSE(fx->SetFloat(nullptr, 1.0f));
  EXPECT_FALSE(fx->SetMatrix(nullptr, Mat4::Identity()));
  EXPECT_FALSE(fx->SetTexture(nullptr, nullptr));
  EXPECT_FALSE(fx->SetTechnique(nullptr));
  // The refused SetTechnique above changed nothing, and with no choice made the first technique in
  // the text is current.
  EXPECT_EQ(fx->GetCurrentTechnique(), fx->GetTechniqueByName("TechniqueHUD"));
  // Values convert as the caller gives them: a vector into a float4, a float into an array.
  float v[4] = {1, 2, 3, 0};
  auto diffuse = fx->GetParameterByName("Diffuse");
  EXPECT_TRUE(fx->SetVector(diffuse, v));
  EXPECT_EQ(fx->GetValue(diffuse)->data, (std::vector<float>{1, 2, 3, 0}));
  // Sixteen floats are refused for a float4 instead of being cut down, unlike the surplus array
  // elements below.
  EXPECT_FALSE(fx->SetMatrix(diffuse, Mat4::Identity()));
  std::vector<Mat4> bones(40, Mat4::Identity());
  EXPECT_TRUE(fx->SetMatrixArray(fx->GetParameterByName("Bones"), bones.data(), 40));  // extra dropped
  // Bones is declared with 30 elements, so of the 40 matrices given 30 are stored, at 16 floats
  // each: 480.
  EXPECT_EQ(fx->GetValue(fx->GetParameterByName("Bones"))->data.size(), 30u * 16);
  EXPECT_FALSE(fx->SetFloat(fx->GetParameterByName("DiffuseMap"), 1.0f));
}

TEST(Effect, SharedParametersLiveInThePool) {
  RecordingDevice d;
  // Declared before the effects and so destroyed after them. Both effects are given the same pool,
  // which is what lets them see each other's shared values.
  EffectPool pool;
  std::string errors;
  auto a = Effect::Create(d, kQuad, "Quad.fx", &pool, &errors);
  auto b = Effect::Create(d, kQuad, "Other.fx", &pool, &errors);
  ASSERT_TRUE(a && b) << errors;
  Mat4 vp = Mat4::Identity();
  vp.At(3, 2) = 7.0f;
  a->SetMatrix(a->GetParameterByName("ViewProjection"), vp);
  // Matrices are stored row by row, so row 3, column 2 is at 3 * 4 + 2 = 14. The value was set
  // through a and is read through b.
  EXPECT_FLOAT_EQ(b->GetValue(b->GetParameterByName("ViewProjection"))->data[14], 7.0f);
  // Parameters without the mark stay per effect.
  a->SetFloat(a->GetParameterByName("Scale"), 3.0f);
  EXPECT_FLOAT_EQ(b->GetValue(b->GetParameterByName("Scale"))->data[0], 10.0f);
  // ViewProjection is the only parameter marked shared, and the second effect joined the existing
  // entry instead of adding one.
  EXPECT_EQ(pool.Size(), 1u);
  // Uses the same shared name with type float4, where the pool already holds a float4x4. Creation
  // has to fail, with the error naming the file and line of the newcomer.
  const char* clash = "shared float4 ViewProjection;\nvertex V %{ void main(){} %}\nfragment F %{ void main(){} %}\n";
  EXPECT_EQ(Effect::Create(d, clash, "Clash.fx", &pool, &errors), nullptr);
  EXPECT_NE(errors.find("Clash.fx(1): shared parameter 'ViewProjection'"), std::string::npos) << errors;
}

TEST(Effect, BeginSavesAndEndRestoresWhatThePassesSet) {
  RecordingDevice d;
  std::string errors;
  auto fx = Effect::Create(d, kQuad, "Quad.fx", nullptr, &errors);
  ASSERT_NE(fx, nullptr) << errors;
  auto tex = d.CreateTexture(4, 4, 1, USAGE_NONE, GfxPool::Managed);
  fx->SetTexture(fx->GetParameterByName("DiffuseMap"), tex.get());
  // Pass P0 changes CullMode, while no pass sets FillMode. Neither has its default here, so the
  // checks after End can tell restoring the earlier value from resetting to the default.
  d.SetRenderState(RenderState::CullMode, CULL_CW);
  d.SetRenderState(RenderState::FillMode, FILL_WIREFRAME);
  unsigned passes = 0;
  ASSERT_TRUE(fx->Begin(&passes));
  EXPECT_EQ(passes, 2u);
  // Begin cannot be repeated before End, and pass 2 is one past the last of the two.
  EXPECT_FALSE(fx->Begin(&passes));
  EXPECT_FALSE(fx->BeginPass(2));
  ASSERT_TRUE(fx->BeginPass(0));
  EXPECT_FALSE(fx->BeginPass(1));  // the first is still open
  EXPECT_EQ(d.GetRenderState(RenderState::CullMode), uint32_t(CULL_NONE));
  EXPECT_EQ(d.GetRenderState(RenderState::AlphaBlendEnable), 1u);
  // The effect's only texture lands in stage 0, together with the sampler states written in its
  // declaration.
  EXPECT_EQ(d.GetTexture(0), tex.get());
  EXPECT_EQ(d.GetSamplerState(0, SamplerState::MinFilter), uint32_t(FILTER_LINEAR));
  EXPECT_NE(d.GetProgram(), nullptr);
  EXPECT_TRUE(fx->CommitChanges());
  EXPECT_TRUE(fx->EndPass());
  ASSERT_TRUE(fx->BeginPass(1));
  EXPECT_EQ(d.GetRenderState(RenderState::ColorWriteEnable), 7u);
  fx->EndPass();
  ASSERT_TRUE(fx->End());
  EXPECT_EQ(d.GetRenderState(RenderState::CullMode), uint32_t(CULL_CW));
  // Pass P0 set this and was closed long before End, so closing a pass does not lose track of what
  // has to be restored.
  EXPECT_EQ(d.GetRenderState(RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(d.GetRenderState(RenderState::ColorWriteEnable), 0xFu);
  EXPECT_EQ(d.GetRenderState(RenderState::FillMode), uint32_t(FILL_WIREFRAME));  // never set by a pass
  EXPECT_EQ(d.GetTexture(0), nullptr);
  EXPECT_EQ(d.GetSamplerState(0, SamplerState::MinFilter), uint32_t(FILTER_POINT));
  EXPECT_EQ(d.GetProgram(), nullptr);
  // The effect is no longer begun, so a second End is refused.
  EXPECT_FALSE(fx->End());
}

TEST(Effect, OnePassProgramPerPassWithTheCodeBlocks) {
  RecordingDevice d;
  std::string errors;
  auto fx = Effect::Create(d, kQuad, "Quad.fx", nullptr, &errors);
  ASSERT_NE(fx, nullptr);
  // TechniqueHUD has two passes and Technique0 one. All programs are built on creation, before any
  // Begin.
  ASSERT_EQ(d.ProgramSources().size(), 6u);  // three passes, two stages each
  const std::string& vs = d.ProgramSources()[0];
  // The vertex source gets the uniforms and the common block even where its own code does not use
  // them, as with Bones and Tinted.
  EXPECT_NE(vs.find("uniform mat4 Bones[30];"), std::string::npos);
  EXPECT_NE(vs.find("uniform sampler2D DiffuseMap;"), std::string::npos);
  EXPECT_NE(vs.find("vec4 Tinted"), std::string::npos);
  // Makes the compiler count lines as in the effect file, so that its messages point to the right
  // place there.
  EXPECT_NE(vs.find("#line 15"), std::string::npos);
}

TEST(Effect, CompileFailureCarriesTheCompilerLog) {
  RecordingDevice d;
  // Makes the next program fail with this log. Creation starts with the first pass of the first
  // technique, which is why the error names TechniqueHUD and P0.
  d.FailNextProgram("0:3(12): error: `Tint' undeclared");
  std::string errors;
  EXPECT_EQ(Effect::Create(d, kQuad, "Quad.fx", nullptr, &errors), nullptr);
  EXPECT_NE(errors.find("Quad.fx: technique TechniqueHUD, pass P0"), std::string::npos) << errors;
  EXPECT_NE(errors.find("`Tint' undeclared"), std::string::npos) << errors;
  EXPECT_EQ(Effect::CreateFromFile(d, "/nonexistent/Missing.fx", nullptr, &errors), nullptr);
  EXPECT_NE(errors.find("cannot open"), std::string::npos);
  // A folder in place of a file (a method list naming "Effects") is refused, not read.
  errors.clear();
  // The error text was emptied just before; the earlier "cannot open" would otherwise satisfy the
  // check below on its own.
  EXPECT_EQ(Effect::CreateFromFile(d, DREV_SOURCE_DIR "/data/Effects", nullptr, &errors), nullptr);
  EXPECT_NE(errors.find("cannot open"), std::string::npos);
}

TEST(Effect, AnEffectWithoutTechniquesHasNoPasses) {
  RecordingDevice d;
  std::string errors;
  auto fx = Effect::Create(d, "float X;", "Empty.fx", nullptr, &errors);
  ASSERT_NE(fx, nullptr) << errors;
  // Starts at a value Begin would not give, so that the 0 shows it was really written.
  unsigned passes = 9;
  EXPECT_TRUE(fx->Begin(&passes));
  EXPECT_EQ(passes, 0u);
  // Begin succeeds with nothing to draw, so a loop over the passes runs zero times, and End still
  // has to follow.
  EXPECT_FALSE(fx->BeginPass(0));
  EXPECT_TRUE(fx->End());
}

}  // namespace
