// Start-up of the IO drev, its per-turn read, its console commands and SimpleWASDMove.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "DREV/cog/BoundCogFunction.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Command.h"
#include "DREV/stream/XMLWriter.h"
#include "IOTestSupport.h"
#include "input/IOConfig.h"

using namespace DREV;
using namespace iotest;
using plat::InputCall;
using plat::InputDeviceKind;

namespace {

std::string InitFailure(IODrev& io) {
  try {
    io.Init();
  } catch (const std::exception& e) { return e.what(); }
  return "";
}

using IODrevInit = IOFixture;

TEST_F(IODrevInit, EachFailingDeviceStepThrowsItsMessage) {
  const struct {
    InputDeviceKind kind;
    InputCall call;
    const char* message;
  } rows[] = {
      {InputDeviceKind::Mouse, InputCall::Create, "Failed to Create Mouse"},
      {InputDeviceKind::Mouse, InputCall::SetDataFormat, "Failed to Set Mouse Format"},
      {InputDeviceKind::Keyboard, InputCall::Create, "Failed to Create Keyboard"},
      {InputDeviceKind::Keyboard, InputCall::SetDataFormat, "Failed to Set Keyboard Data Format"},
      {InputDeviceKind::Keyboard, InputCall::SetCooperativeLevel, "Failed to Set Keyboard Cooperative Level"},
      {InputDeviceKind::Mouse, InputCall::SetCooperativeLevel, "Failed to Set Mouse Cooperative Level"},
  };
  for (const auto& r : rows) {
    io->SetSystemMaker([&] {
      auto s = std::make_unique<plat::ScriptedInputSystem>();
      s->SetFailing(r.kind, r.call, true);
      return s;
    });
    EXPECT_EQ(InitFailure(*io), r.message);
    // Nothing half-made stays behind: the turn after a failed start does nothing.
    io->Update();
    EXPECT_FALSE(io->HasMouseMoved());
  }
  io->SetSystemMaker([] { return std::unique_ptr<plat::InputSystem>(); });
  EXPECT_EQ(InitFailure(*io), "Failed to Create Direct Input");
}

TEST_F(IODrevInit, ExclusiveBackgroundLevelsAreRefused) {
  WriteText(dir.File("IOConfig.xml"), IOConfigText(true, false, false, true, 0));
  EXPECT_EQ(InitFailure(*io), "Failed to Set Keyboard Cooperative Level");
  WriteText(dir.File("IOConfig.xml"), IOConfigText(false, true, true, true, 0));
  EXPECT_EQ(InitFailure(*io), "Failed to Set Mouse Cooperative Level");
}

TEST(IOConfigFlags, ForegroundOrBackgroundWithExclusiveOrNot) {
  EXPECT_EQ(CooperativeFlags(true, true), 5u);
  EXPECT_EQ(CooperativeFlags(false, true), 9u);
  EXPECT_EQ(CooperativeFlags(true, false), 6u);
  EXPECT_EQ(CooperativeFlags(false, false), 10u);
}

TEST_F(IODrevInit, ReadsIOConfigFromTheConsoleConfigFolder) {
  WriteText(dir.File("IOConfig.xml"), IOConfigText(false, false, true, true, 2));
  Start();
  const IOConfig& c = io->GetConfig();
  EXPECT_FALSE(c.MouseForeground);
  EXPECT_FALSE(c.MouseExclusive);
  EXPECT_TRUE(c.KeyboardForeground);
  EXPECT_TRUE(c.KeyboardExclusive);
  EXPECT_EQ(c.PrimaryInput, 2);
  // The primary button is the middle one now.
  system->SetButton(0, true);
  io->Update();
  EXPECT_FALSE(io->IsPrimaryDown());
  system->SetButton(2, true);
  io->Update();
  EXPECT_TRUE(io->IsPrimaryDown());
}

TEST_F(IODrevInit, MissingConfigIsReportedAndDefaultsStart) {
  std::remove(dir.File("IOConfig.xml").c_str());
  AssertRecorder reports;
  Start();
  ASSERT_EQ(reports.messages.size(), 1u);
  EXPECT_NE(reports.messages[0].find("IOConfig.xml"), std::string::npos);
  EXPECT_TRUE(io->GetConfig().MouseForeground);
  EXPECT_FALSE(io->GetConfig().MouseExclusive);
  EXPECT_EQ(io->GetConfig().PrimaryInput, 0);
}

TEST_F(IODrevInit, PrimaryButtonOutsideTheMouseIsLoggedAndLeftUsed) {
  WriteText(dir.File("IOConfig.xml"), IOConfigText(true, false, true, false, 7));
  Start();
  EXPECT_TRUE(Logged("Bad PrimaryInput 7"));
  system->SetButton(0, true);
  io->Update();
  EXPECT_TRUE(io->IsPrimaryDown());
}

TEST(IODrevShippedData, IOConfigReadsAndWritesBackAsShipped) {
  std::string path = std::string(DREV_SOURCE_DIR) + "/data/Config/IOConfig.xml";
  AssertRecorder reports;
  IOConfig c;
  c.MouseForeground = false;
  c.PrimaryInput = 3;
  ASSERT_TRUE(c.Load(path));
  EXPECT_TRUE(reports.messages.empty());
  EXPECT_TRUE(c.MouseForeground);
  EXPECT_EQ(c.PrimaryInput, 0);
  drevtest::TempDir out;
  {
    XMLWriter w(out.File("IOConfig.xml"));
    w.Serialize(c);
  }
  EXPECT_EQ(drevtest::ReadFile(out.File("IOConfig.xml")), drevtest::ReadFile(path));
}

TEST(IODrevNames, NameAndDescription) {
  IODrev io;
  EXPECT_EQ(io.GetName(), "IO Drev");
  EXPECT_EQ(io.GetDescription(), "Contorls Peripheral Input and Output");
  EXPECT_EQ(IODrev::Instance(), &io);
}

using IODrevUpdate = IOFixture;

TEST_F(IODrevUpdate, ConsoleLineDropsHeldKeysButNotButtons) {
  Start();
  system->SetButton(0, true);
  TurnWith({kW});
  EXPECT_EQ(io->GetKeyState(kW), KEY_TRIGGERED);
  SetConsoleOpen(true);
  TurnWith({kW});
  // Straight to up, without a released turn; the button goes on.
  EXPECT_EQ(io->GetKeyState(kW), KEY_UP);
  EXPECT_FALSE(io->IsKeyDown("W"));
  EXPECT_EQ(io->GetMouseButtonState(0), KEY_HELD);
  SetConsoleOpen(false);
  TurnWith({kW});
  EXPECT_EQ(io->GetKeyState(kW), KEY_TRIGGERED);
}

TEST_F(IODrevUpdate, LostFocusLetsKeysGoAndRunsNoComponent) {
  Start();
  Cog* cog = MakeControlled(ControlsText(true, false, "", {{"Press", "W", false, false}}, {}));
  ASSERT_NE(cog, nullptr);
  TurnWith({kW});
  system->SetFocus(false);
  TurnWith({kW});
  EXPECT_EQ(io->GetKeyState(kW), KEY_RELEASED);
  TurnWith({kW});
  EXPECT_EQ(io->GetKeyState(kW), KEY_UP);
  EXPECT_TRUE(Calls().empty());
  // Focus back: the read acquires again and the key is seen going down anew.
  system->SetFocus(true);
  TurnWith({kW});
  TurnWith({kW});
  EXPECT_TRUE(io->IsKeyDown("W"));
}

TEST_F(IODrevUpdate, CharactersLookUpTheirKeysInEitherCase) {
  Start();
  TurnWith({24});  // O
  EXPECT_TRUE(io->IsCharKeyTriggered('o'));
  EXPECT_TRUE(io->IsCharKeyDown('O'));
  TurnWith({24});
  EXPECT_FALSE(io->IsCharKeyTriggered('O'));
  EXPECT_TRUE(io->IsCharKeyDown('o'));
}

TEST_F(IODrevUpdate, FullScreenPositionIsClampedToTheScreen) {
  Start();
  io->SetScreen(800, 600, true);
  EXPECT_TRUE(io->IsFullScreen());
  system->MoveMouse(695, -90);  // from (100, 100)
  io->Update();
  system->MoveMouse(20, -30);
  io->Update();
  EXPECT_EQ(io->GetPreviousMousePosition().x, 795);
  EXPECT_EQ(io->GetPreviousMousePosition().y, 10);
  EXPECT_EQ(io->GetMousePosition().x, 800);
  EXPECT_EQ(io->GetMousePosition().y, 0);
  EXPECT_EQ(io->GetMouseDelta().x, 20);
  EXPECT_EQ(io->GetMouseDelta().y, -30);
  io->SetScreen(800, 600, false);
  system->SetCursor(-5, 900);
  io->Update();
  EXPECT_EQ(io->GetMousePosition().x, -5);
  EXPECT_EQ(io->GetMousePosition().y, 900);
}

// Runs a console command with one argument and answers its bool result.
template <class T>
bool RunCommand(const char* name, T value) {
  Command* c = Console::Instance().FindCommand(name);
  EXPECT_NE(c, nullptr) << name;
  if (!c) return false;
  ArgumentCursor args = ArgumentBuffer::AcquireWith(value);
  EXPECT_TRUE(c->Call(args)) << name;
  args.SeekStart();
  bool result = args.Pop<bool>();
  args.Release();
  return result;
}

TEST_F(IODrevUpdate, KeyAndMouseCommandsAnswerThisTurnsState) {
  Start();
  system->SetButton(1, true);
  TurnWith({kW});
  EXPECT_TRUE(RunCommand("KeyPressed", std::string("W")));
  EXPECT_TRUE(RunCommand("KeyTriggered", std::string("W")));
  EXPECT_FALSE(RunCommand("KeyPressed", std::string("w")));  // names are case-sensitive
  EXPECT_FALSE(RunCommand("KeyPressed", std::string("NoSuchKey")));
  EXPECT_TRUE(RunCommand("MousePressed", int32_t(1)));
  EXPECT_TRUE(RunCommand("MouseTriggered", int32_t(1)));
  EXPECT_FALSE(RunCommand("MousePressed", int32_t(4)));
  EXPECT_FALSE(RunCommand("MousePressed", int32_t(-1)));
  TurnWith({kW});
  EXPECT_TRUE(RunCommand("KeyPressed", std::string("W")));
  EXPECT_FALSE(RunCommand("KeyTriggered", std::string("W")));
  EXPECT_FALSE(RunCommand("MouseTriggered", int32_t(1)));
  EXPECT_EQ(Console::Instance().Commands().at("keypressed").description, "Test If Key is Pressed");
}

struct MoveRow {
  std::initializer_list<int> keys;
  Quat orientation;
  Vector3 expect;
};

TEST_F(IODrevUpdate, SimpleWASDMoveStepsOneUnitAndOppositeKeysResolve) {
  Start();
  auto* composer = new CogComposer;
  composer->SetName("Walker");
  composer->AddComponent(COMP_POSITIONAL, &PositionalFactory::Instance());
  composer->AddMappedUpdateFunction(CogManager::Instance().FindMappedFunction("SimpleWASDMove"));
  CogManager::Instance().RegisterArchetype("Walker", composer);
  Cog* cog = CogManager::Instance().Create("Walker");
  ASSERT_NE(cog, nullptr);
  auto* p = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL));

  const float h = std::sqrt(0.5f);
  const Quat yaw90{h, 0, h, 0};  // a quarter turn about y
  const MoveRow rows[] = {
      {{}, {}, {0, 0, 0}},      {{kW}, {}, {0, 0, -1}},   {{kS}, {}, {0, 0, 1}},      {{kW, kS}, {}, {0, 0, -1}},
      {{kD}, {}, {-1, 0, 0}},   {{kA}, {}, {1, 0, 0}},    {{kD, kA}, {}, {-1, 0, 0}}, {{kW, kD}, {}, {-1, 0, -1}},
      {{kW}, yaw90, {1, 0, 0}}, {{kA}, yaw90, {0, 0, 1}},  // the side turns with the forward axis
  };
  for (const MoveRow& r : rows) {
    p->Orientation = r.orientation;
    p->SetPosition(0, 0, 0);
    TurnWith(r.keys);
    cog->Update();
    EXPECT_NEAR(p->Position.x, r.expect.x, 1e-5);
    EXPECT_NEAR(p->Position.y, r.expect.y, 1e-5);
    EXPECT_NEAR(p->Position.z, r.expect.z, 1e-5);
  }
  p->Orientation = Quat{};
  p->SetPosition(0, 0, 0);
  TurnWith({kW});
  SetConsoleOpen(true);
  cog->Update();
  EXPECT_EQ(p->Position.z, 0);
}

}  // namespace
