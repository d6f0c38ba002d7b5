// The light as a component: its named functions on a cog, a file that sets one field, and the
// light list across cogs that come and go.
#include <algorithm>

#include "../support/GraphicsFixture.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/BoundFunction.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/stream/XMLLoader.h"
#include "graphics/scene/Light.h"

using namespace drevtest;
using DREV::Color;
using DREV::Light;
using DREV::Vector3;

namespace {

// Tests lights as components of cogs, from their named functions and their file to the list of
// attached lights. The cog manager outlives each test, so cogs are destroyed before and after,
// while the archetype with a Positional and a light is registered only if it is not there yet.
// Creating a cog attaches its light, which enters the static list, and destroying the cog takes it
// out again. List sizes are therefore compared with the size at the start of a test.
class LightCogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DREV::CogManager::Instance().DestroyAll();
    if (!DREV::CogManager::Instance().FindArchetype("LightCog")) {
      auto* composer = new DREV::CogComposer;
      composer->SetName("LightCog");
      composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      composer->AddComponent(DREV::COMP_LIGHT, &DREV::LightFactory::Instance());
      DREV::CogManager::Instance().RegisterArchetype("LightCog", composer);
    }
  }
  void TearDown() override { DREV::CogManager::Instance().DestroyAll(); }
  DREV::Cog* Make() { return DREV::CogManager::Instance().Create("LightCog"); }
  // The cast is unchecked and relies on the component id. The cog must not be null.
  static Light* LightOf(DREV::Cog* cog) { return static_cast<Light*>(cog->GetComponent(DREV::COMP_LIGHT)); }
  // Counts entries rather than asking whether there is one, since a light can be listed more than
  // once.
  static size_t Listed(const Light* l) { return size_t(std::count(Light::List().begin(), Light::List().end(), l)); }
};

}  // namespace

TEST_F(LightCogTest, NamedFunctionsSetTheirFieldsOnly) {
  DREV::Cog* cog = Make();
  ASSERT_NE(cog, nullptr);
  Light* l = LightOf(cog);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetTypeName(), "Light");
  EXPECT_EQ(l->GetCompID(), 10);
  struct Signature {
    const char* name;
    uint32_t codes;  // one type code a byte, first parameter lowest
  } signatures[] = {
      {"SetRange", 102}, {"SetLightDirection", 108}, {"SetColor", 110}, {"SetAtt", 102 | 102 << 8 | 102 << 16}};
  // SetAtt takes three reals, so its codes are 102 + 102 * 256 + 102 * 65536 = 6710886. Both the
  // number and the order of the parameters are part of the value.
  for (const Signature& s : signatures) {
    DREV::BoundFunction* f = cog->FindFunction(s.name);
    ASSERT_NE(f, nullptr) << s.name;
    EXPECT_EQ(f->ParamHash(), s.codes) << s.name;
  }
  {
    // Each call gets a block of its own, so its cursor is gone before the next one is acquired.
    DREV::ArgumentCursor a = DREV::ArgumentBuffer::AcquireWith(40.0f);
    cog->CallFunction("SetRange", a);
  }
  {
    DREV::ArgumentCursor a = DREV::ArgumentBuffer::AcquireWith(Vector3{0, -1, 0});
    cog->CallFunction("SetLightDirection", a);
  }
  {
    DREV::ArgumentCursor a = DREV::ArgumentBuffer::AcquireWith(Color{1, 0, 0, 1});
    cog->CallFunction("SetColor", a);
  }
  {
    DREV::ArgumentCursor a = DREV::ArgumentBuffer::AcquireWith(1.0f, 0.5f, 0.25f);
    cog->CallFunction("SetAtt", a);
  }
  EXPECT_EQ(l->Range, 40.0f);
  EXPECT_EQ(l->Direction, (Vector3{0, -1, 0}));
  EXPECT_EQ(l->Diffuse, (Color{1, 0, 0, 1}));
  // SetColor reaches the diffuse colour alone.
  EXPECT_EQ(l->Specular, (Color{1, 1, 1, 1}));
  EXPECT_EQ(l->Attenuation0, 1.0f);
  EXPECT_EQ(l->Attenuation1, 0.5f);
  EXPECT_EQ(l->Attenuation2, 0.25f);
  EXPECT_TRUE(l->Active);
  EXPECT_EQ(l->LightType, "Point");
  {
    // A call of the wrong signature is refused.
    DREV::ArgumentCursor a = DREV::ArgumentBuffer::AcquireWith(Vector3{9, 9, 9});
    // The buffer holds a vector, code 108, where SetRange takes a real, code 102. The range must
    // stay at the 40 set earlier.
    cog->CallFunction("SetRange", a);
  }
  EXPECT_EQ(l->Range, 40.0f);
}

TEST_F(LightCogTest, LightFileSettingOnlyTheRangeKeepsTheDefaults) {
  Light l;
  DREV::XMLLoader r;
  // Every element is present, but only Range has a value. The empty ones must neither raise a
  // report nor change a field.
  r.OpenText(
      "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<comp name=\"Light\" CompID=\"10\">\n"
      "<string name=\"LightType\"/>\n<bool name=\"Active\"/>\n<real name=\"Attenuation0\"/>\n"
      "<real name=\"Attenuation1\"/>\n<real name=\"Attenuation2\"/>\n<real name=\"Falloff\"/>\n"
      "<real name=\"Range\">25</real>\n<real name=\"Theta\"/>\n<real name=\"Phi\"/>\n"
      "<vector name=\"Direction\"/>\n<color name=\"Diffuse\"/>\n<color name=\"Specular\"/>\n"
      "</comp>\n</Stream>\n",
      "light.xml");
  std::vector<std::string> reports;
  // This fixture does not collect reports itself, so the test installs its own handler. The
  // handler refers to the local vector and must not outlive it.
  DREV::SetAssertHandler([&](const std::string& e, const std::string&, const std::string& m) {
    reports.push_back(e + ": " + m);
    return false;
  });
  if (r.StartElement("comp", nullptr, false, DREV::TYPE_COMP, &l)) {
    l.Serialize(r);
    r.EndElement("comp", false);
  }
  r.Close();
  // Taken out before the first check, so the handler is gone by the time the vector is destroyed.
  DREV::SetAssertHandler(nullptr);
  EXPECT_TRUE(reports.empty()) << reports.front();
  EXPECT_EQ(l.Range, 25.0f);
  EXPECT_TRUE(l.Active);
  EXPECT_EQ(l.LightType, "Point");
  EXPECT_EQ(l.Diffuse, (Color{1, 1, 1, 1}));
  EXPECT_EQ(l.Specular, (Color{1, 1, 1, 1}));
  // A light has no direction of its own until one is set.
  EXPECT_EQ(l.Direction, (Vector3{0, 0, 0}));
  for (float v : {l.Attenuation0, l.Attenuation1, l.Attenuation2, l.Falloff, l.Theta, l.Phi}) EXPECT_EQ(v, 0.0f);
}

TEST_F(LightCogTest, DestroyedCogsTakeTheirLightsOffTheList) {
  size_t before = Light::List().size();
  DREV::Cog* a = Make();
  DREV::Cog* b = Make();
  Light* la = LightOf(a);
  Light* lb = LightOf(b);
  EXPECT_EQ(Light::List().size(), before + 2);
  EXPECT_EQ(Listed(la), 1u);
  static_cast<DREV::Positional*>(a->GetComponent(DREV::COMP_POSITIONAL))->Position = Vector3{1, 2, 3};
  // The light reads its position from the Positional beside it, with no update in between.
  EXPECT_EQ(la->GetPosition(), (Vector3{1, 2, 3}));
  // Attached a second time (listed twice): none of its entries outlives it.
  la->OnAttach();
  EXPECT_EQ(Listed(la), 2u);
  a->Destroy();
  DREV::CogManager::Instance().DestroyQueued();
  // The list had grown to before + 3, with two entries for la and one for lb. Both of la's are
  // gone, and la itself is dangling from here on.
  EXPECT_EQ(Light::List().size(), before + 1);
  EXPECT_EQ(Listed(lb), 1u);
  b->Destroy();
  DREV::CogManager::Instance().DestroyQueued();
  EXPECT_EQ(Light::List().size(), before);
  // Taking out a light that is not listed changes nothing.
  Light loose;
  // This light was never attached, so the search finds nothing and the list must keep its size.
  Light::RemoveLight(&loose);
  EXPECT_EQ(Light::List().size(), before);
}
