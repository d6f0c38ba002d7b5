// The effect library: "Methods.xml" loading, its reported problems and the x2 technique choice.
#include "../support/GraphicsFixture.h"

#include <cstdio>

#include "DREV/engine/CoreEngine.h"

using namespace drevtest;
using DREV::ShaderControl;

namespace {

// Builds method lists as XML and checks what ShaderControl makes of them, and also that the
// shipped methods offer the techniques and parameter names callers use. Record writes one method
// and MethodsFile wraps several into a document. A list that the drev is to load must be written
// before Start, while ShaderControl::ReadFile takes a file directly. Methods are looked up by name
// or by index, and the index is the method's place in the list. The compile-failure test runs in a
// process of its own, because it ends that process.
std::string Record(const std::string& name, const std::string& file, int stage, bool advanced) {
  // The strings go into the XML unescaped, so a name or file name must not contain characters such
  // as & or <.
  return "<serializable><string name=\"Name\">" + name + "</string><string name=\"FileName\">" + file +
         "</string><int name=\"Stages\">" + std::to_string(stage) + "</int><bool name=\"Advanced\">" +
         (advanced ? "true" : "false") + "</bool><string name=\"SpecialFX\"></string></serializable>\n";
}

std::string MethodsFile(const std::vector<std::string>& records) {
  // The size attribute is computed from the records, so it agrees with the number of elements that
  // follow.
  std::string s = "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<ShaderControl>\n<list name=\"Methods\" size=\"" +
                  std::to_string(records.size()) + "\" type=\"serializable\">\n";
  for (const std::string& r : records) s += r;
  return s + "</list>\n</ShaderControl>\n</Stream>\n";
}

}  // namespace

TEST_F(GraphicsTest, ShippedMethodsLoadWithoutComplaint) {
  Start();
  ShaderControl& fx = drev->GetShaderControl();
  for (const std::string& name : ShaderControl::RequiredMethods()) {
    DREV::ShaderMethod* m = fx.GetMethod(name);
    ASSERT_NE(m, nullptr) << name;
    // The index must lead back to the same object, since render items carry that number and not a
    // pointer to the method.
    EXPECT_EQ(fx.GetMethod(int(m->GetIndex())), m);
    if (name != "Post") {  // Post is used by technique name
      EXPECT_NE(m->GetTechniqueHandle(0), nullptr) << name;
    }
  }
  EXPECT_EQ(fx.GetMethod("Post")->GetEffect()->GetTechniqueByName("MonoChrome") != nullptr, true);
  EXPECT_FALSE(Logged("Methods.xml"));
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(GraphicsTest, AdvancedMethodsPickTheirX2TechniquesOnlyWithPixelShader20) {
  for (bool ps20 : {true, false}) {
    plat::DeviceCaps caps;
    caps.pixelShaderMajor = ps20 ? 2 : 1;
    Start(0, caps);
    DREV::ShaderMethod* bump = drev->GetShaderControl().GetMethod("BumpReflect");
    DREV::ShaderMethod* basic = drev->GetShaderControl().GetMethod("Basic");
    ASSERT_TRUE(bump && basic);
    plat::Effect* e = bump->GetEffect();
    // With pixel shader major version 2 both slots take the x2 names, and with version 1 the plain
    // ones. Basic, checked below, keeps Technique0 under either.
    EXPECT_EQ(bump->GetTechniqueHandle(0), e->GetTechniqueByName(ps20 ? "Technique0x2" : "Technique0"));
    EXPECT_EQ(bump->GetTechniqueHandle(1), e->GetTechniqueByName(ps20 ? "Technique1x2" : "Technique1"));
    EXPECT_EQ(basic->GetTechniqueHandle(0), basic->GetEffect()->GetTechniqueByName("Technique0"));
    // The caps belong to the device made by Start, so the old drev is taken down before the next
    // round starts one with other caps.
    drev.reset();
  }
}

TEST_F(GraphicsTest, MethodListProblemsAreReported) {
  // Start is not called in this test, so ReadFile has to make its checks without a graphics
  // device.
  ShaderControl fx;
  struct Case {
    std::vector<std::string> records;
    const char* message;
  } cases[] = {
      {{Record("Trans", "Effects\\Trans.fx", 1, false), Record("Basic", "Effects\\Basic.fx", 0, false)},
       "stage 0 method Basic comes after stage 1 method Trans"},
      {{Record("Basic", "Effects\\Basic.fx", 0, false)}, "does not declare the method Quad"},
      {std::vector<std::string>(31, Record("Basic", "Effects\\Basic.fx", 0, false)), "lists 31 methods"},
  };
  for (const Case& c : cases) {
    WriteFile(config.File("Bad.xml"), MethodsFile(c.records));
    // ReadFile returns true for all three lists: these problems are logged and do not count as a
    // failed read.
    ASSERT_TRUE(fx.ReadFile(config.File("Bad.xml")));
    EXPECT_TRUE(Logged(c.message)) << c.message;
    // This matters for the list of 31: records beyond kMaxMethods must not be kept.
    EXPECT_LE(fx.GetRecords().size(), size_t(ShaderControl::kMaxMethods));
  }
}

TEST_F(GraphicsTest, LaterRecordOfTheSameNameWinsTheLookup) {
  WriteFile(config.File("Methods.xml"), MethodsFile({Record("Basic", "Effects\\Basic.fx", 0, false),
                                                     Record("Basic", "Effects\\Quad.fx", 0, false)}));
  Start();
  DREV::ShaderMethod* m = drev->GetShaderControl().GetMethod("Basic");
  ASSERT_NE(m, nullptr);
  // The second record has index 1, so the name leads to it. The first still fills slot 0 and can
  // be reached by number.
  EXPECT_EQ(m->GetIndex(), 1);
  EXPECT_NE(drev->GetShaderControl().GetMethod(0), nullptr);
  EXPECT_EQ(drev->GetShaderControl().GetMethod("Missing"), nullptr);
}

TEST_F(GraphicsTest, SetVectorSendsAZeroW) {
  Start();
  DREV::ShaderMethod* basic = drev->GetShaderControl().GetMethod("Basic");
  basic->SetVector("Diffuse", DREV::Vector3{1, 2, 3});
  const plat::ParamValue* v = basic->GetEffect()->GetValue(basic->GetEffect()->GetParameterByName("Diffuse"));
  ASSERT_NE(v, nullptr);
  // Three floats are stored as four, {1, 2, 3} becoming {1, 2, 3, 0}. An effect that reads w gets
  // 0 and not the 1 of a position.
  EXPECT_EQ(v->data, (std::vector<float>{1, 2, 3, 0}));
}

// A drev that says on stderr when it is shut down.
struct SaysWhenStopped : DREV::Drev {
  void Init() override {}
  // It goes to stderr because EXPECT_EXIT matches its pattern against what the child process
  // writes there.
  void Shutdown() override { std::fprintf(stderr, "audio drev stopped\n"); }
  void RegisterTypes() override {}
  void Update() override {}
  void Reset() override {}
  std::string GetDescription() override { return ""; }
  std::string GetName() override { return ""; }
};

// The compile error is shown, then the engine is shut down, then the process ends with 1.
TEST_F(GraphicsTest, EffectThatDoesNotCompileShutsTheEngineDownAndEndsTheProcess) {
  // The statement runs in a child process, so its exit leaves the other tests alone. The pattern
  // also fixes the order: the compile error must come before the line printed by the audio drev's
  // Shutdown.
  EXPECT_EXIT(
      {
        DREV::DrevCreators creators;
        creators.audio = [] { return new SaysWhenStopped(); };
        auto* engine = new DREV::CoreEngine(nullptr, creators);
        engine->CreateDrevs();
        drev = std::make_unique<DREV::GraphicsDrev>();
        drev->SetDeviceFactory([](const plat::PresentParams& p, std::string*) {
          auto d = std::make_unique<plat::RecordingDevice>(p);
          // The failure is set before the device is handed over, so the next program Init has
          // compiled on it is the one that fails.
          d->FailNextProgram("0:3(1): error: undeclared Tint");
          return std::unique_ptr<plat::GfxDevice>(std::move(d));
        });
        drev->Init();
      },
      ::testing::ExitedWithCode(1), "Fx Compile Error.*audio drev stopped");
}

// What the engine's callers bind on each shipped method resolves to a handle: a name an effect
// does not declare would be set, silently, to nothing. Items of a method are drawn with the
// technique of the method's stage, shadows with technique 0.
TEST_F(GraphicsTest, NamesTheCallersBindResolveInTheShippedMethods) {
  Start();
  struct Case {
    const char* method;
    std::vector<std::string> parameters;
    std::vector<std::string> techniques;
  };
  const Case cases[] = {
      {"Basic",
       {"View", "Projection", "ViewProjection", "Time", "ViewInverse", "WorldEyePosition", "World",
        "WorldViewProjection"},
       {}},
      {"Quad", {"World", "WorldViewProjection", "DiffuseMap", "Scale", "Effect", "Diffuse"}, {"TechniqueHUD"}},
      {"Post",
       {"FrameTime", "QuadScreenSize", "DestScreenSize", "vOffset01", "vOffset02", "Source0", "Source1", "Source2",
        "Source3"},
       {"Display", "GlareBlur", "RenderShadow"}},
      {"Shadow", {"World", "WorldViewProjection"}, {"Technique0"}},
      {"SkinShadow", {"World", "WorldViewProjection", "Bones"}, {"Technique0", "Skin"}},
  };
  ShaderControl& fx = drev->GetShaderControl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    DREV::ShaderMethod* m = fx.GetMethod(c.method);
    ASSERT_NE(m, nullptr);
    for (const std::string& p : c.parameters) EXPECT_NE(m->GetEffect()->GetParameterByName(p), nullptr) << p;
    for (const std::string& t : c.techniques) EXPECT_NE(m->GetEffect()->GetTechniqueByName(t), nullptr) << t;
  }
  // Every method the render queue may draw has the technique of its own stage.
  int methods = 0;
  for (int i = 0; i < ShaderControl::kMaxMethods; ++i) {
    DREV::ShaderMethod* m = fx.GetMethod(i);
    // Slots with no method are null and are skipped. Post is left out because its techniques are
    // picked by name and not by stage.
    if (!m || m->GetName() == "Post") continue;
    ++methods;
    EXPECT_NE(m->GetTechniqueHandle(m->GetStage()), nullptr) << m->GetName() << " stage " << int(m->GetStage());
  }
  // The 1 stands for the skipped Post. Equality shows that each record became a method, so none
  // dropped out of the loop unnoticed as a null slot.
  EXPECT_EQ(methods + 1, int(fx.GetRecords().size()));  // every shipped method but "Post"
  EXPECT_TRUE(reports.empty()) << reports.front();
}
