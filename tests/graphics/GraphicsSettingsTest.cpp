// Graphics.xml of another version: what matches by name is read, the rest keeps its default and
// the file is reported once.
#include <gtest/gtest.h>

#include "common/SettingsFiles.h"
#include "common/TempDir.h"
#include "graphics/GraphicsSettings.h"

using DREV::GraphicsSettings;
using namespace drevtest;

namespace {

// Copies the whole file in binary mode, so the text the cases edit has the same bytes as the file
// on disk. If the file can't be opened, the result is an empty string, not a failure here.
std::string Shipped() {
  std::ifstream in(std::string(DREV_DATA_DIR) + "/Config/Graphics.xml", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Uses a separate EXPECT for each field, so one failing case names all the fields that differ. A
// field added to GraphicsSettings goes unchecked until it has a line here.
void ExpectSame(const GraphicsSettings& a, const GraphicsSettings& b) {
  EXPECT_EQ(a.Fullscreen, b.Fullscreen);
  EXPECT_EQ(a.VSync, b.VSync);
  EXPECT_EQ(a.ResolutionWidth, b.ResolutionWidth);
  EXPECT_EQ(a.ResolutionHeight, b.ResolutionHeight);
  EXPECT_EQ(a.RefreshRate, b.RefreshRate);
  EXPECT_EQ(a.MultiSample, b.MultiSample);
  EXPECT_EQ(a.HardwareVertexProcessing, b.HardwareVertexProcessing);
  EXPECT_EQ(a.CompressTextures, b.CompressTextures);
  EXPECT_EQ(a.ShowFPS, b.ShowFPS);
  EXPECT_EQ(a.StopOnFailure, b.StopOnFailure);
  EXPECT_EQ(a.ConsoleBackground, b.ConsoleBackground);
}

}  // namespace

TEST(GraphicsSettingsFile, AFileOfAnotherVersionKeepsWhatItHoldsByName) {
  // Every value differs from the default, so each one read shows.
  std::string base = Shipped();
  GraphicsSettings want;
  const struct {
    const char* field;
    const char* value;
  } values[] = {{"Fullscreen", "true"},
                {"VSync", "false"},
                {"ResolutionWidth", "1024"},
                {"ResolutionHeight", "768"},
                {"RefreshRate", "75"},
                {"MultiSample", "4"},
                {"HardwareVertexProcessing", "false"},
                {"CompressTextures", "true"},
                {"ShowFPS", "true"},
                {"StopOnFailure", "true"},
                {"ConsoleBackground", "Textures\\Other.png"}};
  // Each pass edits the text the pass before returned, so base ends up holding all eleven values
  // at once.
  for (const auto& v : values) base = WithFieldValue(base, v.field, v.value);
  // These lines repeat the table above by hand. A value changed in one place has to be changed in
  // the other, or the cases compare against the wrong settings.
  want.Fullscreen = true;
  want.VSync = false;
  want.ResolutionWidth = 1024;
  want.ResolutionHeight = 768;
  want.RefreshRate = 75;
  want.MultiSample = 4;
  want.HardwareVertexProcessing = false;
  want.CompressTextures = want.ShowFPS = want.StopOnFailure = true;
  want.ConsoleBackground = "Textures\\Other.png";

  auto cases = VersionCases<GraphicsSettings>(base, "MultiSample", "uint", "bool", "true",
                                              [](GraphicsSettings& s) { s.MultiSample = 0; });
  // base holds false for VSync, so the expected true shows that the file's earlier value is not
  // what comes through once the type is wrong.
  cases.push_back({"string for a bool", WithFieldRetyped(base, "VSync", "string", "on"),
                   "VSync is of type string, not bool.", [](GraphicsSettings& s) { s.VSync = true; }});
  // The type still matches here and only the value is out of range: width goes to 800 while its
  // neighbour, height, must still come through as 768.
  cases.push_back({"negative width", WithFieldValue(base, "ResolutionWidth", "-1024"),
                   "ResolutionWidth holds \"-1024\", not a value of type uint.",
                   [](GraphicsSettings& s) { s.ResolutionWidth = 800; }});
  TempDir dir;
  // Load is expected to return true in these cases too: a field that can't be used is reported but
  // doesn't make the load fail.
  CheckSettingsCases<GraphicsSettings>(
      dir.File("Config/Graphics.xml"), want, cases,
      [](GraphicsSettings& s, const std::string& path) { EXPECT_TRUE(s.Load(path)); }, ExpectSame);
}
