// The physics drev: its settings file, world planes, the fixed step and its accumulator, the
// rate and pause switches, reset and registration.
#include <cmath>
#include <fstream>
#include <sstream>

#include "DREV/stream/XMLWriter.h"
#include "PhysicsTestSupport.h"
#include "common/SettingsFiles.h"
#include "physics/RegionComp.h"

using namespace DREV;
using namespace phystest;

namespace {

std::string ReadText(const std::string& path) {
  // Binary mode keeps line ends as they are, because the texts are compared byte for byte.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Wraps the fields in the stream and record elements that Load looks for; body has to bring its
// own indentation and line ends.
std::string SettingsText(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n" + body +
         "\t</serializable>\n</Stream>\n";
}

std::string Leaf(const char* tag, const char* name, const std::string& value) {
  return std::string("\t\t<") + tag + " name=\"" + name + "\">" + value + "</" + tag + ">\n";
}

// A complete record with the fields in the order Serialize writes them. Only three values vary, so
// that a row can spoil one key while the rest stay valid.
std::string Keys(const std::string& process, const std::string& gravityY, const std::string& minSpeed) {
  return Leaf("bool", "Process", process) + Leaf("real", "CollisionEp", "0.5") +
         "\t\t<vector name=\"Gravity\">\n\t\t\t<real name=\"x\">1</real>\n\t\t\t<real name=\"y\">" + gravityY +
         "</real>\n\t\t\t<real name=\"z\">0</real>\n\t\t</vector>\n" + Leaf("bool", "UseQuadTree", "false") +
         Leaf("real", "MinSpeedSquared", minSpeed) + Leaf("real", "PhysicsCompDampeningForce", "2") +
         Leaf("real", "TorqueDampeningForce", "0.5") + Leaf("real", "MinTorqueValue", "0.25");
}

// Compares exactly and field by field. A setting added to PhysicsSettings has to be added here
// too, or a difference in it goes unnoticed.
bool SameAsDefaults(const PhysicsSettings& s) {
  PhysicsSettings d;
  return s.Process == d.Process && s.CollisionEp == d.CollisionEp && s.Gravity == d.Gravity &&
         s.UseQuadTree == d.UseQuadTree && s.MinSpeedSquared == d.MinSpeedSquared &&
         s.PhysicsCompDampeningForce == d.PhysicsCompDampeningForce &&
         s.TorqueDampeningForce == d.TorqueDampeningForce && s.MinTorqueValue == d.MinTorqueValue;
}

TEST(PhysicsSettingsTest, TheShippedFileHoldsEveryKeyWithTheDefaults) {
  drevtest::TempDir dir;
  PhysicsSettings defaults;
  {
    // Writes the defaults through the same Serialize that reads them. Comparing the result with
    // the shipped file catches a default, key or order changed in one place only.
    XMLWriter writer(dir.File("Physics.xml"));
    if (writer.StartElement("serializable", nullptr, false, kPhysicsSettingsRecordSize, &defaults)) {
      defaults.Serialize(writer);
      writer.EndElement("serializable", false);
    }
    writer.Close();
  }
  EXPECT_EQ(ReadText(ShippedSettings()), ReadText(dir.File("Physics.xml")));
  PhysicsSettings read;
  // Two values are moved off their defaults first, so the comparison below passes only if Load
  // really reads them.
  read.Process = false;
  read.Gravity = {};
  EXPECT_TRUE(read.Load(ShippedSettings()));
  EXPECT_TRUE(SameAsDefaults(read));
}

TEST(PhysicsSettingsTest, KeysAreReadByNameInFileOrder) {
  drevtest::TempDir dir;
  WriteText(dir.File("p.xml"), SettingsText(Keys("false", "-10", "4")));
  // The text sets Process to false and gravity to (1, -10, 0), so the checks cannot pass on
  // untouched defaults.
  PhysicsSettings s;
  LogSpy log;
  EXPECT_TRUE(s.Load(dir.File("p.xml")));
  EXPECT_FALSE(s.Process);
  EXPECT_FLOAT_EQ(s.CollisionEp, 0.5f);
  EXPECT_EQ(s.Gravity, (Vector3{1, -10, 0}));
  EXPECT_FALSE(s.UseQuadTree);
  EXPECT_FLOAT_EQ(s.MinSpeedSquared, 4);
  EXPECT_FLOAT_EQ(s.PhysicsCompDampeningForce, 2);
  EXPECT_FLOAT_EQ(s.TorqueDampeningForce, 0.5f);
  EXPECT_FLOAT_EQ(s.MinTorqueValue, 0.25f);
  // Refused values are logged under this text, so none may appear for a file in which all are in
  // range.
  EXPECT_EQ(log.CountContaining("Physics setting"), 0);
}

TEST(PhysicsSettingsTest, AFileOfAnotherVersionKeepsWhatItHoldsByName) {
  using namespace drevtest;
  const std::string file = ReadText(ShippedSettings());
  const std::string k = "is from another version: ";
  const struct {
    const char* what;
    std::string text;
    std::string report;  // part of the file's one entry; "" for none
    // Changes the wanted settings to what the damaged file should give, mostly by putting the
    // default back for the one key that cannot be read.
    void (*expect)(PhysicsSettings&);
  } rows[] = {
      {"moved", WithFieldMovedLast(file, "Process"), "", [](PhysicsSettings&) {}},
      {"missing", WithoutField(file, "CollisionEp"), k + "CollisionEp is missing.",
       [](PhysicsSettings& s) { s.CollisionEp = PhysicsSettings{}.CollisionEp; }},
      {"extra", WithExtraField(file), k + "FromANewerVersion is not known here; NewList is not known here.",
       [](PhysicsSettings&) {}},
      {"renamed", WithFieldRenamed(file, "MinTorqueValue", "MinTorque"),
       k + "MinTorqueValue is missing; MinTorque is not known here.",
       [](PhysicsSettings& s) { s.MinTorqueValue = PhysicsSettings{}.MinTorqueValue; }},
      {"other type", WithFieldRetyped(file, "UseQuadTree", "int", "0"), k + "UseQuadTree is of type int, not bool.",
       [](PhysicsSettings& s) { s.UseQuadTree = PhysicsSettings{}.UseQuadTree; }},
      {"gravity part renamed", WithFieldRenamed(file, "y", "Y"),
       k + "Gravity.y is missing; Gravity.Y is not known here.",
       [](PhysicsSettings& s) { s.Gravity.y = PhysicsSettings{}.Gravity.y; }},
      {"empty", "", "holds no settings record", [](PhysicsSettings& s) { s = PhysicsSettings{}; }},
      {"not XML", "Process: false\n", "holds no settings record", [](PhysicsSettings& s) { s = PhysicsSettings{}; }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    drevtest::TempDir dir;
    // Every value but the one at stake differs from the defaults, so a value read shows.
    std::string text = r.text;
    // These edits come after the damage done by the row, and the text they leave is what Load has
    // to cope with.
    for (const char* f : {"CollisionEp", "MinSpeedSquared", "PhysicsCompDampeningForce", "MinTorqueValue"}) {
      text = WithFieldValue(text, f, "0.5");
    }
    text = WithFieldValue(WithFieldValue(text, "Process", "false"), "UseQuadTree", "false");
    text = WithFieldValue(text, "y", "-5");
    WriteText(dir.File("p.xml"), text);
    PhysicsSettings s;
    // Empties the shared log, so that the count of errors below covers this row's load alone.
    LogCapture::Instance().Clear();
    AssertSpy asserts;
    // Load returns true only when there is nothing to report. Fields in another order count as a
    // match, since they are found by name.
    EXPECT_EQ(s.Load(dir.File("p.xml")), r.report.empty());
    EXPECT_TRUE(asserts.reports.empty());
    const std::vector<std::string> errors = LogCapture::Instance().Errors();
    if (r.report.empty()) {
      EXPECT_TRUE(errors.empty()) << errors[0];
    } else {
      // Several differences in one file are gathered into a single entry. ASSERT stops here on a
      // wrong count, which keeps errors[0] valid below.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("Settings file " + dir.File("p.xml") + " "), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find(r.report), std::string::npos) << errors[0];
    }
    PhysicsSettings want;
    // Starts from the values written into the text; r.expect then takes back whatever the row's
    // file cannot supply.
    want.Process = want.UseQuadTree = false;
    want.CollisionEp = want.MinSpeedSquared = want.PhysicsCompDampeningForce = want.MinTorqueValue = 0.5f;
    want.Gravity.y = -5;
    r.expect(want);
    EXPECT_EQ(s.Process, want.Process);
    EXPECT_EQ(s.UseQuadTree, want.UseQuadTree);
    EXPECT_EQ(s.CollisionEp, want.CollisionEp);
    EXPECT_EQ(s.MinSpeedSquared, want.MinSpeedSquared);
    EXPECT_EQ(s.PhysicsCompDampeningForce, want.PhysicsCompDampeningForce);
    EXPECT_EQ(s.MinTorqueValue, want.MinTorqueValue);
    EXPECT_EQ(s.Gravity, want.Gravity);
    // Loading must not write: a file from another version stays as it was, with the fields unknown
    // here still in it.
    EXPECT_EQ(ReadText(dir.File("p.xml")), text);
  }
}

TEST(PhysicsSettingsTest, BadFilesAreReportedAndTheDefaultsUsed) {
  const struct {
    const char* what;
    std::string text;  // empty: no file
    const char* logged;
    bool asserted;
    bool allDefaults;
  } rows[] = {
      {"missing", "", "Physics settings file missing", false, true},
      {"keys missing", SettingsText(Leaf("bool", "Process", "false") + Leaf("bool", "UseQuadTree", "false")),
       "is from another version: CollisionEp is missing; Gravity is missing; MinSpeedSquared is missing", false, false},
      {"not XML at all", "Process=false", "holds no settings record", false, true},
      {"gravity not a number", SettingsText(Keys("false", "nan", "4")),
       "Gravity.y nan is outside -10000 .. 10000; refused, keeping -70", false, false},
      {"rest threshold infinite", SettingsText(Keys("false", "-10", "inf")),
       "MinSpeedSquared inf is outside 0 .. 1000000; refused, keeping 25", false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    drevtest::TempDir dir;
    // Without a write the path names no file, which is the case of the first row.
    if (!r.text.empty()) WriteText(dir.File("p.xml"), r.text);
    PhysicsSettings s;
    // A value left over from before the load. Where the row wants all defaults, Load has to reset
    // it instead of merely leaving the settings alone.
    s.Process = false;
    LogSpy log;
    AssertSpy asserts;
    // A missing file, missing keys and refused values all return false, even though the settings
    // are usable afterwards.
    EXPECT_FALSE(s.Load(dir.File("p.xml")));
    EXPECT_EQ(log.CountContaining(r.logged), 1);
    // None of the rows expects an assert: bad settings are a matter for the log.
    EXPECT_EQ(!asserts.reports.empty(), r.asserted);
    EXPECT_EQ(SameAsDefaults(s), r.allDefaults);
    // Values that are not finite would spread into every body through gravity and the rest test,
    // so they must never get past Load.
    EXPECT_TRUE(std::isfinite(s.Gravity.y) && std::isfinite(s.MinSpeedSquared));
    if (!r.allDefaults) {
      EXPECT_FALSE(s.Process);  // the good keys are kept
    }
  }
}

class PhysicsDrevTest : public PhysicsFixture {};

TEST_F(PhysicsDrevTest, InitAddsTheFiveWorldPlanesFromTheWorldSize) {
  for (float size : {1024.0f, 512.0f}) {
    // The planes are made in Init from the size of the tree, so the tree has to be built first,
    // and a new size takes effect only after Shutdown and Init.
    tree->BuildTree(size);
    drev->Shutdown();
    EXPECT_TRUE(drev->GetWorldPlanes().empty());
    drev->Init();
    const auto& p = drev->GetWorldPlanes();
    ASSERT_EQ(p.size(), 5u);
    // Read as ax + by + cz + d = 0, with normals pointing into the world: the floor lies at y =
    // -5, and (-1, 0, 0, size) is the wall at x = size. There is no plane above.
    const float want[5][4] = {{0, 1, 0, 5}, {1, 0, 0, 0}, {0, 0, 1, 0}, {-1, 0, 0, size}, {0, 0, -1, size}};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(p[i].a, want[i][0]);
      EXPECT_EQ(p[i].b, want[i][1]);
      EXPECT_EQ(p[i].c, want[i][2]);
      EXPECT_EQ(p[i].d, want[i][3]);
    }
  }
}

TEST_F(PhysicsDrevTest, AtMostOneStepRunsPerTurnWhateverTheTurnsLength) {
  // The length of one fixed step; the rows give their times as parts of it.
  const double s = 1.0 / 60.0;
  const struct {
    double before, frame;
    bool paused;
    int steps;
    // What stays in the accumulator. It may go below zero: after 2.4 steps' worth it is -0.4 of a
    // step, so the next step is due only after another 1.4.
    double after;
  } rows[] = {
      {0, s / 2, false, 0, s / 2},      // short turn: waits
      {0, s, false, 1, 0},              // one step's worth
      {s / 2, s / 2, false, 1, 0},      // two short turns make a step
      {0, 1.5 * s, false, 1, 0.5 * s},  // between one and two: the remainder is kept
      {0, 0.05, false, 1, 0},           // three steps' worth runs one, keeps nothing
      {0, 0.04, false, 1, -0.4 * s},    // 2.4 steps: the next step waits a little longer
      {0, 0.5, false, 1, 0},            // a long turn still runs one step
      {0, 0.5, true, 0, 0},             // paused: nothing, and no time piles up
      {0.9 * s, 0, true, 0, 0.9 * s},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.before) + " + " + std::to_string(r.frame));
    // Each row sets its own starting time, so the rows do not depend on one another.
    drev->SetAccumulator(r.before);
    clock.mDeltaSeconds = r.frame;
    clock.mPaused = r.paused ? 1 : 0;
    // The step count runs on across rows, hence the difference.
    int before = drev->GetStepCount();
    drev->Update();
    EXPECT_EQ(drev->GetStepCount() - before, r.steps);
    // Compared with a tolerance, since sums such as s / 2 + s / 2 are made in floating point.
    EXPECT_NEAR(drev->GetAccumulator(), r.after, 1e-9);
  }
  // Lets the clock run again after the paused rows.
  clock.mPaused = 0;
}

// A rate of n runs one step in every n + 1 calls, skipping first. Nine calls at rate 1 give steps
// on calls 2, 4, 6 and 8, so 4 and not 5; at rate 8 only the ninth runs. Zero and below skip
// nothing.
TEST_F(PhysicsDrevTest, PhysRateSkipsCallsButRegionsUpdateOnEveryCall) {
  MakeComposer("Zone", {COMP_REGIONCOMP});
  Cog* zone = Body("Zone", {500, 0, 500});
  auto* region = static_cast<RegionComp*>(zone->GetComponent(COMP_REGIONCOMP));
  region->UpdateFrequency = 100;  // never due: the timer just counts
  const struct {
    int rate;
    int calls;
    int steps;
  } rows[] = {{0, 9, 9}, {-3, 9, 9}, {1, 9, 4}, {2, 9, 3}, {8, 9, 1}};
  for (const auto& r : rows) {
    // Goes through the console rather than setting the field, so the command and its parsing are
    // covered as well.
    Console::Instance().Execute("PhysRate " + std::to_string(r.rate));
    EXPECT_EQ(drev->PhysRate, r.rate);
    // Clears time left from the row before, which could otherwise shift when a step is due.
    drev->SetAccumulator(0);
    region->SetTimer(0);
    int before = drev->GetStepCount();
    for (int i = 0; i < r.calls; ++i) drev->Update();
    EXPECT_EQ(drev->GetStepCount() - before, r.steps) << r.rate;
    // The timer gains 1/60 per call, skipped calls included: 9 / 60 = 0.15 for every rate.
    EXPECT_NEAR(region->GetTimer(), r.calls / 60.0f, 1e-5);
    drev->PhysRate = 0;
    Console::Instance().Execute("PhysRate 0");
  }
}

TEST_F(PhysicsDrevTest, PauseCommandsStopStepsOrRegions) {
  MakeComposer("Zone", {COMP_REGIONCOMP});
  MakeComposer("Body", {COMP_PHYSICSCOMP});
  Cog* zone = Body("Zone", {500, 0, 500});
  auto* region = static_cast<RegionComp*>(zone->GetComponent(COMP_REGIONCOMP));
  region->UpdateFrequency = 100;
  Cog* body = Body("Body", {500, 100, 500});

  Console::Instance().Execute("PausePhysics");
  // The command flips the Process setting itself, so pausing shows in the settings. Running it
  // again further down flips it back.
  EXPECT_FALSE(drev->GetSettings().Process);
  for (int i = 0; i < 3; ++i) drev->Update();
  EXPECT_FLOAT_EQ(PosOf(body)->Position.y, 100);
  // The body stood still during these three calls, but the regions' time went on.
  EXPECT_NEAR(region->GetTimer(), 3 / 60.0f, 1e-6);
  Console::Instance().Execute("PausePhysics");

  Console::Instance().Execute("pauseregions");  // commands match in any case
  EXPECT_FALSE(drev->RegionsOn());
  drev->Update();
  // Now the other way round: the body falls again, while the region's timer stays at its three
  // turns.
  EXPECT_LT(PosOf(body)->Position.y, 100);
  EXPECT_NEAR(region->GetTimer(), 3 / 60.0f, 1e-6);
  Console::Instance().Execute("PauseRegions");
  EXPECT_TRUE(drev->RegionsOn());
}

TEST_F(PhysicsDrevTest, ResetEmptiesEveryListButTheRegions) {
  // All has a body and so counts among the dynamic colliders; Rock has a collider alone and counts
  // as static.
  MakeComposer("All", {COMP_PHYSICSCOMP, COMP_COLLISIONCOMP, COMP_REGIONCOMP, COMP_SPRINGCAPE});
  MakeComposer("Rock", {COMP_COLLISIONCOMP});
  Body("All", {500, 100, 500});
  Body("Rock", {400, 100, 400});
  EXPECT_EQ(drev->Bodies().Size(), 1u);
  EXPECT_EQ(drev->DynamicColliders().Size(), 1u);
  EXPECT_EQ(drev->StaticColliders().Size(), 1u);
  EXPECT_EQ(drev->Capes().Size(), 1u);
  // The cogs are still alive here. Reset only drops the drev's lists, so the components themselves
  // go on existing without being stepped.
  drev->Reset();
  EXPECT_TRUE(drev->Bodies().Empty());
  EXPECT_TRUE(drev->DynamicColliders().Empty());
  EXPECT_TRUE(drev->StaticColliders().Empty());
  EXPECT_TRUE(drev->Capes().Empty());
  EXPECT_TRUE(drev->GetWorldPlanes().empty());
  // The region stays listed through a reset and leaves only when its own cog is destroyed, as the
  // last check shows.
  EXPECT_EQ(drev->Regions().Size(), 1u);
  // Components that were dropped leave nothing behind when they go.
  CogManager::Instance().DestroyAll();
  EXPECT_TRUE(drev->Regions().Empty());
}

TEST_F(PhysicsDrevTest, RegistersItsSixFactoriesCommandsAndNames) {
  // The component ids the drev answers for. A missing factory would keep composers from creating
  // that component.
  for (uint32_t id : {50u, 51u, 55u, 56u, 57u, 58u}) EXPECT_NE(CogManager::Instance().FindFactory(id), nullptr) << id;
  // The map is keyed by the name in lower case, which is why PausePhysics and pauseregions can
  // both be typed.
  const auto& commands = Console::Instance().Commands();
  const struct {
    const char* name;
    const char* description;
  } rows[] = {
      {"pausephysics", "Toggles Physics (Still updates Regions)"},
      {"pauseregions", "Toggles Updating for Physics Regions"},
      {"physrate", "Change rate of physics updates - takes int, updates to skip"},
      {"toggleterraincheck", "Stops checks with terrain - Still uses QTree Planes"},
  };
  for (const auto& r : rows) {
    auto it = commands.find(r.name);
    // ASSERT, because the next line reads through the iterator and end() must not be dereferenced.
    ASSERT_NE(it, commands.end()) << r.name;
    EXPECT_EQ(it->second.description, r.description);
  }
  EXPECT_EQ(drev->GetName(), "Physics");
  EXPECT_EQ(drev->GetDescription(), "Physics Drev");
  // The global pointer names the fixture's drev only as long as no other is made.
  EXPECT_EQ(GetPhysicsDrev(), drev.get());
  // A second drev in the same process registers nothing twice.
  { PhysicsDrev second; }
  // The going of the second drev leaves the pointer null, not back at the first one, although that
  // one is still alive.
  EXPECT_EQ(GetPhysicsDrev(), nullptr);
}

}  // namespace
