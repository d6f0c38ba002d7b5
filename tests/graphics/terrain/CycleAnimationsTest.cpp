// The "CycleAnimations" mapped function: the cog's model plays its next animation, only in the
// turn in which the left button goes down.
#include <gtest/gtest.h>

#include "../support/SceneFixture.h"
#include "DREV/cog/CogManager.h"
#include "graphics/model/Model.h"

using namespace drevtest;

TEST_F(SceneTest, CycleAnimationsActsOnlyWhenTheButtonGoesDown) {
  bool pressed = false;
  drev->SetLeftButtonPressed([&pressed] { return pressed; });
  DREV::Model* m = AddModel(kTurret, {kRed}, "Basic", DREV::Vector3{0, 0, -20});
  ASSERT_NE(m, nullptr);
  drev->RegisterTypes();
  ASSERT_NE(DREV::CogManager::Instance().FindMappedFunction("CycleAnimations"), nullptr);
  const std::string first = m->Animation.GetCurrentAnimationName();
  DREV::GraphicsDrev::CycleAnimations(m->GetOwner());
  EXPECT_EQ(m->Animation.GetCurrentAnimationName(), first) << "the button is held or up";
  pressed = true;
  DREV::GraphicsDrev::CycleAnimations(m->GetOwner());
  EXPECT_NE(m->Animation.GetCurrentAnimationName(), first);
  DREV::GraphicsDrev::CycleAnimations(nullptr);
}
