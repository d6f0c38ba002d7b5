// Numbers in effect files that no conversion can hold (NaN, values beyond the int range): found
// by fuzzing the effect parser. They are refused where a whole number is needed, and held at the
// int range where a value reaches an int uniform.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/Effect.h"
#include "platform/gfx/EffectSource.h"
#include "platform/gfx/RecordingDevice.h"

using namespace plat;

namespace {

const char kShaders[] =
    "vertex V\n%{\nvoid main() { gl_Position = vec4(0.0); }\n%}\n"
    "fragment F\n%{\nvoid main() { outColor = vec4(1.0); }\n%}\n";

}  // namespace

TEST(EffectNumbers, NaNIsNoArraySizeAndNoStateValue) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"float X[-nan];", "Fx(1): array size must be a whole number from 1 to 1024"},
      {"float X[nan];", "Fx(1): array size must be a whole number from 1 to 1024"},
      {std::string(kShaders) + "technique T { pass P { VertexShader = V; PixelShader = F; StencilRef = -nan; } }",
       "Fx(9): bad value '-nan' for StencilRef"},
      {std::string(kShaders) + "technique T { pass P { VertexShader = V; PixelShader = F; ZEnable = +nan; } }",
       "Fx(9): bad value '+nan' for ZEnable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EffectSource src;
    std::string error;
    EXPECT_FALSE(ParseEffect(c.text, "Fx", &src, &error));
    EXPECT_EQ(error.compare(0, std::string(c.error).size(), c.error), 0) << error;
  }
  uint32_t v = 7;
  EXPECT_FALSE(StateValueByName(RenderState::StencilRef, "-nan", &v));
  EXPECT_EQ(v, 7u);
}

TEST(EffectNumbers, IntUniformsFromValuesBeyondTheIntRangeStillUpload) {
  RecordingDevice d;
  std::string error;
  auto fx =
      Effect::Create(d,
                     std::string("int Big = 1e30;\nint Small = -1e30;\nbool Odd = -nan;\nint Many[2] = {3e9, -7};\n") +
                         kShaders + "technique T { pass P { VertexShader = V; PixelShader = F; } }",
                     "Fx", nullptr, &error);
  ASSERT_NE(fx, nullptr) << error;
  unsigned passes = 0;
  ASSERT_TRUE(fx->Begin(&passes));
  ASSERT_EQ(passes, 1u);
  EXPECT_TRUE(fx->BeginPass(0));
  EXPECT_TRUE(fx->SetFloat(fx->GetParameterByName("Big"), -3e38f));
  EXPECT_TRUE(fx->CommitChanges());
  EXPECT_TRUE(fx->EndPass());
  EXPECT_TRUE(fx->End());
}
