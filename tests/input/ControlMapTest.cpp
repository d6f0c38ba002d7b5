// Control maps: firing by the press and release flags, shared keys and names, the key name as
// argument, mouse buttons and motion, bad bindings, and the control-map file itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLWriter.h"
#include "IOTestSupport.h"
#include "input/ControlMapData.h"
#include "input/TextStream.h"

using namespace DREV;
using namespace iotest;

namespace {

using ControlMapTest = IOFixture;

// W down in turns 1-3 and 6, as the rows below expect.
const bool kPattern[] = {false, true, true, true, false, false, true, false, false};

TEST_F(ControlMapTest, KeyBindingFiresByItsFlags) {
  const struct {
    bool press, release;
    std::vector<int> firingTurns;
  } rows[] = {
      {true, false, {1, 6}},
      {false, true, {4, 7}},
      {true, true, {1, 4, 6, 7}},
      {false, false, {2, 3}},  // every held turn, not the turn it went down
  };
  Start();
  for (const auto& r : rows) {
    CogManager::Instance().DestroyAll();
    Calls().clear();
    ASSERT_NE(MakeControlled(ControlsText(true, false, "", {{"Press", "W", r.press, r.release}}, {})), nullptr);
    std::vector<int> fired;
    for (int turn = 0; turn < int(std::size(kPattern)); ++turn) {
      size_t before = Calls().size();
      if (kPattern[turn])
        TurnWith({kW});
      else
        TurnWith({});
      if (Calls().size() > before) fired.push_back(turn);
    }
    EXPECT_EQ(fired, r.firingTurns) << r.press << r.release;
  }
}

TEST_F(ControlMapTest, TwoBindingsOnOneKeyFireInNameOrder) {
  Start();
  ASSERT_NE(MakeControlled(ControlsText(true, false, "",
                                        {{"Beta", "W", true, false},
                                         {"Alpha", "W", true, false},
                                         {"Press", "S", true, false},
                                         {"Press", "D", true, false}},
                                        {})),
            nullptr);
  TurnWith({kW});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Alpha", "Beta"}));
  Calls().clear();
  // One name on two keys: each key keeps its own state.
  TurnWith({kS});
  TurnWith({kS, kD});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Press", "Press"}));
}

TEST_F(ControlMapTest, SendKeyDownPassesTheKeyName) {
  Start();
  ASSERT_NE(MakeControlled(
                ControlsText(true, false, "", {{"Named", "Esc", true, false}, {"Press", "W", true, false}}, {}), true),
            nullptr);
  TurnWith({kEsc, kW});
  // The name argument reaches the string function; the function without parameters refuses it.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Named Esc"}));
}

TEST_F(ControlMapTest, MouseButtonsAndMotion) {
  Start();
  Cog* cog = MakeControlled(ControlsText(
      true, true, "Look", {},
      {{"Press", "Mouse2", true, false}, {"Release", "Mouse2", false, true}, {"Alpha", "Mouse1", false, false}}));
  ASSERT_NE(cog, nullptr);
  ASSERT_EQ(MapOf(cog)->GetData().MouseKeys.size(), 3u);  // "Mouse1" is code 0, and known
  system->SetButton(1, true);
  system->SetButton(0, true);
  io->Update();
  io->Update();
  system->SetButton(1, false);
  io->Update();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Press", "Release"}));  // neither flag: never
  Calls().clear();
  system->TurnWheel(120);
  io->Update();
  EXPECT_TRUE(Calls().empty());  // the wheel alone is no motion
  system->MoveMouse(3, -4);
  io->Update();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Look 3 -4"}));
}

TEST_F(ControlMapTest, UnknownNamesAndButtonsBeyondTheMouseAreDropped) {
  Start();
  Cog* cog = MakeControlled(ControlsText(
      true, false, "", {{"Press", "NoSuchKey", true, false}, {"Alpha", "W", true, false}},
      {{"Press", "Mouse5", true, false}, {"Press", "Bogus", true, false}, {"Beta", "Mouse4", true, false}}));
  ASSERT_NE(cog, nullptr);
  const ControlMapData& data = MapOf(cog)->GetData();
  ASSERT_EQ(data.Keys.size(), 1u);
  EXPECT_EQ(data.Keys.begin()->second.code, kW);
  ASSERT_EQ(data.MouseKeys.size(), 1u);
  EXPECT_EQ(data.MouseKeys.begin()->second.code, 3);
  EXPECT_TRUE(Logged("NoSuchKey"));
  EXPECT_TRUE(Logged("Mouse5"));
  EXPECT_TRUE(Logged("Bogus"));
  // An unknown mouse name does not turn into the left button.
  system->SetButton(0, true);
  io->Update();
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ControlMapTest, InactiveCapturedOrSwitchedOffFreezesBindings) {
  Start();
  Cog* cog = MakeControlled(ControlsText(true, false, "", {{"Press", "W", true, true}}, {}));
  ASSERT_NE(cog, nullptr);
  // A text stream holding the keyboard: no binding fires, none changes state.
  MakeComposer("Typist", {COMP_TEXTSTREAM, kRecorderID});
  Cog* typist = CogManager::Instance().Create("Typist");
  auto* text = static_cast<TextStream*>(typist->GetComponent(COMP_TEXTSTREAM));
  text->Activate();
  TurnWith({kW});
  EXPECT_EQ(MapOf(cog)->GetData().Keys.begin()->second.state, KEY_UP);
  text->Deactivate();
  Calls().clear();
  TurnWith({kW});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Press"}));

  // "InputActive" false through the named call.
  ArgumentCursor args = ArgumentBuffer::AcquireWith(false);
  cog->CallFunction("InputActive", args);
  args.Release();
  Calls().clear();
  TurnWith({});
  TurnWith({kW});
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(MapOf(cog)->GetData().Keys.begin()->second.state, KEY_TRIGGERED);
}

TEST_F(ControlMapTest, FileNotActiveOrMissing) {
  Start();
  Cog* off = MakeControlled(ControlsText(false, true, "Look", {{"Press", "W", true, false}}, {}));
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(MapOf(off)->GetData().IsActive);
  MakeComposer("NoFile", {COMP_CONTROLMAP, kRecorderID});
  Cog* none = CogManager::Instance().Allocate("NoFile");
  MapOf(none)->ControlMapFile = dir.File("missing.xml");
  AssertRecorder reports;
  none->Init();
  EXPECT_TRUE(reports.messages.empty());
  EXPECT_TRUE(MapOf(none)->GetData().Keys.empty());
  system->MoveMouse(1, 1);
  TurnWith({kW});
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ControlMapTest, DestroyedMapLeavesTheDrev) {
  Start();
  Cog* cog = MakeControlled(ControlsText(true, false, "", {{"Press", "W", true, false}}, {}));
  ASSERT_NE(cog, nullptr);
  cog->Destroy();
  CogManager::Instance().DestroyQueued();
  TurnWith({kW});  // would reach the deleted component
  EXPECT_TRUE(Calls().empty());
}

TEST(ControlMapCogData, SendKeyDownAndFileAsACogFileHoldsThem) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n"
      "\t<comp name=\"ControlMap\" CompID=\"30\">\n"
      "\t\t<bool name=\"SendKeyDown\">true</bool>\n"
      "\t\t<file name=\"ControlMapFile\">Data\\Keys.xml</file>\n"
      "\t</comp>\n</Stream>";
  drevtest::TempDir out;
  {
    ControlMap map;
    map.SendKeyDown = true;
    map.ControlMapFile = "Data\\Keys.xml";
    XMLWriter w(out.File("cog.xml"));
    ASSERT_TRUE(w.StartElement("comp", nullptr, false, TYPE_COMP, &map));
    map.Serialize(w);
    w.EndElement("comp", false);
  }
  EXPECT_EQ(drevtest::ReadFile(out.File("cog.xml")), text);

  ControlMap read;
  EXPECT_FALSE(read.SendKeyDown);
  EXPECT_EQ(read.ControlMapFile, "Controls.xml");
  XMLLoader l;
  l.OpenText(text, "cog.xml");
  ASSERT_TRUE(l.StartElement("comp", nullptr, false, TYPE_COMP, &read));
  read.Serialize(l);
  l.EndElement("comp", false);
  EXPECT_TRUE(read.SendKeyDown);
  EXPECT_EQ(read.ControlMapFile, "Data\\Keys.xml");
}

TEST(ControlMapShippedData, SampleReadsAndWritesBackAsShipped) {
  std::string path = std::string(DREV_SOURCE_DIR) + "/data/Controls.xml";
  AssertRecorder reports;
  ControlMapData data;
  ASSERT_TRUE(data.Load(path));
  EXPECT_TRUE(reports.messages.empty());
  EXPECT_TRUE(data.IsActive);
  EXPECT_FALSE(data.Keys.empty());
  EXPECT_FALSE(data.MouseKeys.empty());
  drevtest::TempDir out;
  {
    XMLWriter w(out.File("Controls.xml"));
    w.Serialize(data);
  }
  EXPECT_EQ(drevtest::ReadFile(out.File("Controls.xml")), drevtest::ReadFile(path));
}

}  // namespace
