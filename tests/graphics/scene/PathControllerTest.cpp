// The path controller on a cog: what attaching sets, the spline it is given and gives back, the
// points added to it, the controller list, and its fields through both stream forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../support/CogRoundTrip.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "common/TempDir.h"
#include "graphics/scene/PathController.h"
#include "graphics/scene/PathSpline.h"

using DREV::PathController;
using DREV::PathSpline;
using DREV::Vector3;
using namespace drevtest;

namespace {

// Tests the path controller on cogs: its state after attaching, the spline it owns a reference to,
// the static list of controllers and its stored fields. A spline is only made while the path is
// enabled, and points are added to it through the controller, so the tests call EnablePath,
// CreateSpline and AddPathPoint in that order. The archetype is registered once, because the
// manager outlives a test, while the cogs are cleared before and after each one. List sizes are
// taken relative to the start of a test.
class PathControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DREV::CogManager::Instance().DestroyAll();
    if (!DREV::CogManager::Instance().FindArchetype("PathCog")) {
      auto* composer = new DREV::CogComposer;
      composer->SetName("PathCog");
      composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      composer->AddComponent(DREV::COMP_PATHCONTROLLER, &DREV::PathControllerFactory::Instance());
      DREV::CogManager::Instance().RegisterArchetype("PathCog", composer);
    }
  }
  void TearDown() override { DREV::CogManager::Instance().DestroyAll(); }
  DREV::Cog* Make() { return DREV::CogManager::Instance().Create("PathCog"); }
  static PathController* Of(DREV::Cog* cog) {
    return static_cast<PathController*>(cog->GetComponent(DREV::COMP_PATHCONTROLLER));
  }
  // Compares addresses without following them, so it may be asked about a controller that has been
  // destroyed.
  static size_t Listed(const PathController* c) {
    return size_t(std::count(PathController::List().begin(), PathController::List().end(), c));
  }
  // Destroy alone is not enough for checks that follow at once; DestroyQueued completes it.
  // Component pointers taken from the cog are dangling afterwards.
  static void DestroyNow(DREV::Cog* cog) {
    cog->Destroy();
    DREV::CogManager::Instance().DestroyQueued();
  }
};

}  // namespace

TEST_F(PathControllerTest, AttachingStartsWithoutAPathAndAVelocityFactorOfZero) {
  // A cog file's settings are in place before the cog attaches.
  DREV::Cog* cog = DREV::CogManager::Instance().Allocate("PathCog");
  ASSERT_NE(cog, nullptr);
  PathController* c = Of(cog);
  EXPECT_EQ(c->GetTypeName(), "PathController");
  EXPECT_EQ(c->GetCompID(), 2);
  // Set between Allocate and Init, as a loaded file would do it. Attaching must not reset these
  // fields.
  c->MaxVelocity = 12.0f;
  c->FacingDir = Vector3{0, 0, 1};
  // Init attaches the components, which puts the controller on the list.
  cog->Init();
  EXPECT_EQ(Listed(c), 1u);
  EXPECT_FALSE(c->IsPathEnabled());
  EXPECT_EQ(c->GetSpline(), nullptr);
  EXPECT_EQ(c->GetModel(), nullptr);  // the cog has no model
  // Attaching takes the facing from FacingDir, so the value set before Init shows up here.
  EXPECT_EQ(c->GetFacing(), (Vector3{0, 0, 1}));
  EXPECT_FLOAT_EQ(c->GetEaseInEnd(), 0.2f);
  EXPECT_FLOAT_EQ(c->GetEaseOutStart(), 0.8f);
  EXPECT_EQ(c->GetDuration(), 0.0f);
  // No journey has a duration yet: no division by it.
  EXPECT_EQ(c->GetVelocityFactor(), 0.0f);
  EXPECT_FALSE(c->RelativePath);
  EXPECT_TRUE(c->PathFile.empty());
}

TEST_F(PathControllerTest, SplinesAreGivenOnlyWhilePathIsOnAndTheOldOneIsReleased) {
  PathController* c = Of(Make());
  c->CreateSpline();
  EXPECT_EQ(c->GetSpline(), nullptr);  // path off
  // With no spline present the call has to return quietly instead of following a null pointer.
  c->AddPathPoint(Vector3{1, 2, 3});   // nothing to add to
  c->EnablePath();
  EXPECT_TRUE(c->IsPathEnabled());
  c->CreateSpline();
  PathSpline* first = c->GetSpline();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetCount(), 0u);
  // Room for points is reserved in advance, although the spline has none yet.
  EXPECT_GE(first->GetPoints().capacity(), size_t(PathSpline::kReservedPoints));
  // The controller holds the other reference. Without this one the spline would be freed by the
  // next CreateSpline, and reading its count would touch freed memory.
  first->AddRef();  // watch it past its replacement
  ASSERT_EQ(first->GetRefCount(), 2);
  c->CreateSpline();
  EXPECT_NE(c->GetSpline(), nullptr);
  EXPECT_EQ(first->GetRefCount(), 1);  // the controller gave its reference back
  // Gives up the last reference, so first must not be used after this.
  first->Release();
  c->DisablePath();
  // With the path off, CreateSpline returns before it releases the old spline.
  c->CreateSpline();
  EXPECT_NE(c->GetSpline(), nullptr);  // kept while off, just not renewed
}

TEST_F(PathControllerTest, PointsAddedMakeAnOpenSplineWithItsTangents) {
  PathController* c = Of(Make());
  c->EnablePath();
  c->CreateSpline();
  PathSpline* s = c->GetSpline();
  // Closed on purpose, so that the check below shows that adding points opens the spline again.
  s->SetClosed(true);
  c->AddPathPoint(Vector3{0, 0, 0});
  EXPECT_EQ(s->GetCount(), 1u);
  c->AddPathPoint(Vector3{10, 0, 0});
  EXPECT_FALSE(s->IsClosed());
  ASSERT_EQ(s->GetCount(), 2u);
  // Both points lie on the x axis, 10 apart. The tangent is 1.5 at the first and half of that at
  // the last, and the length is the straight distance of 10.
  EXPECT_FLOAT_EQ(s->GetPoints()[0].T.x, 1.5f);
  EXPECT_FLOAT_EQ(s->GetPoints()[1].T.x, 0.75f);
  EXPECT_FLOAT_EQ(s->GetLength(), 10.0f);
}

TEST_F(PathControllerTest, DestroyedControllersLeaveTheListAndReleaseTheirSplines) {
  const size_t before = PathController::List().size();
  DREV::Cog* a = Make();
  DREV::Cog* b = Make();
  DREV::Cog* c = Make();
  ASSERT_EQ(PathController::List().size(), before + 3);
  Of(a)->EnablePath();
  Of(a)->CreateSpline();
  PathSpline* spline = Of(a)->GetSpline();
  // Keeps the spline alive beyond its controller, so that its count can still be read.
  spline->AddRef();
  PathController* pb = Of(b);
  PathController* pc = Of(c);
  DestroyNow(a);
  // Two references became one: the destroyed controller gave its own back.
  EXPECT_EQ(spline->GetRefCount(), 1);
  spline->Release();
  ASSERT_EQ(PathController::List().size(), before + 2);
  // The others keep their order.
  EXPECT_EQ(PathController::List()[before], pb);
  // Before the removal the order was a, b, c. Filling the gap with the last entry would give c, b,
  // so the later entries have to move up instead.
  EXPECT_EQ(PathController::List()[before + 1], pc);
  // Attached a second time (listed twice): none of its entries outlives it.
  pb->OnAttach();
  EXPECT_EQ(Listed(pb), 2u);
  DestroyNow(b);
  // Both entries have to go, as a remaining one would point at a destroyed controller.
  EXPECT_EQ(Listed(pb), 0u);
  DestroyNow(c);
  EXPECT_EQ(PathController::List().size(), before);
}

TEST_F(PathControllerTest, FieldsSurviveBothStreamForms) {
  TempDir dir;
  // Declared after dir, so it is destroyed first.
  InFolder in(dir.Path());
  for (StreamForm form : {StreamForm::Xml, StreamForm::Binary}) {
    DREV::Cog* cog = Make();
    PathController* c = Of(cog);
    // The numbers used here are exact in binary, which allows comparing them for equality after
    // the trip.
    c->MaxVelocity = 3.25f;
    c->FacingDir = Vector3{0.5f, -1, 2};
    // The backslash, the space and the characters <, & and > would damage the XML if they were
    // written without escaping.
    c->PathFile = "Paths\\Patrol <A&B>.path";
    c->RelativePath = true;
    c->EnablePath();  // run-time state, not stored
    DREV::Cog* back = RoundTrip(*cog, form, "PathCog");
    ASSERT_NE(back, nullptr) << FormName(form);
    PathController* r = Of(back);
    EXPECT_EQ(r->MaxVelocity, 3.25f) << FormName(form);
    EXPECT_EQ(r->FacingDir, (Vector3{0.5f, -1, 2})) << FormName(form);
    // The facing comes from the loaded FacingDir, so the fields have to be read before the cog
    // attaches.
    EXPECT_EQ(r->GetFacing(), (Vector3{0.5f, -1, 2})) << FormName(form);
    EXPECT_EQ(r->PathFile, "Paths\\Patrol <A&B>.path") << FormName(form);
    EXPECT_TRUE(r->RelativePath) << FormName(form);
    EXPECT_FALSE(r->IsPathEnabled()) << FormName(form);
    EXPECT_EQ(r->GetVelocityFactor(), 0.0f) << FormName(form);
  }
  const std::string xml = ReadFile("roundtrip-PathCog.xml");
  const char* order[] = {"<comp name=\"PathController\" CompID=\"2\">", "<real name=\"MaxVelocity\">",
                         "<vector name=\"FacingDir\">", "<string name=\"PathFile\">", "<bool name=\"RelativePath\">"};
  size_t at = 0;
  // Each search starts where the previous tag was found, so the tags must appear in this order and
  // not merely be present.
  for (const char* tag : order) {
    size_t found = xml.find(tag, at);
    ASSERT_NE(found, std::string::npos) << tag << "\n" << xml;
    at = found;
  }
}
