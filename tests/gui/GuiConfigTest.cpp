// GuiConfig.xml of another version: what matches by name is read (its colours and lists
// included), the rest keeps its default and the file is reported once.
#include <gtest/gtest.h>

#include "common/SettingsFiles.h"
#include "common/TempDir.h"
#include "gui/GuiSystem.h"

using DREV::GuiConfig;
using namespace drevtest;

namespace {

// Binary mode keeps the line ends as they are in the file, which matters because a case below
// searches for a tag followed by a newline. A file that cannot be opened gives an empty string,
// with no error here.
std::string Shipped() {
  std::ifstream in(std::string(DREV_SOURCE_DIR) + "/data/Config/GuiConfig.xml", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void ExpectSame(const GuiConfig& a, const GuiConfig& b) {
  EXPECT_EQ(a.Active, b.Active);
  EXPECT_EQ(a.ShowMouse, b.ShowMouse);
  EXPECT_EQ(a.mousetex, b.mousetex);
  EXPECT_EQ(a.MouseIcon, b.MouseIcon);
  EXPECT_EQ(a.PrimaryColor.r, b.PrimaryColor.r);
  EXPECT_EQ(a.PrimaryColor.g, b.PrimaryColor.g);
  EXPECT_EQ(a.SecondaryColor.a, b.SecondaryColor.a);
  EXPECT_EQ(a.Backgrounds, b.Backgrounds);
  // ASSERT leaves this function when the sizes differ, so the loop cannot index past the end of b.
  ASSERT_EQ(a.BitmapFonts.size(), b.BitmapFonts.size());
  for (size_t i = 0; i < a.BitmapFonts.size(); ++i) {
    EXPECT_EQ(a.BitmapFonts[i].texture, b.BitmapFonts[i].texture);
    EXPECT_EQ(a.BitmapFonts[i].widthFile, b.BitmapFonts[i].widthFile);
    EXPECT_EQ(a.BitmapFonts[i].subFont, b.BitmapFonts[i].subFont);
  }
}

}  // namespace

TEST(GuiConfigFile, AFileOfAnotherVersionKeepsWhatItHoldsByName) {
  // The edited fields get values other than their defaults, so a value that was read can be told
  // from one that fell back.
  std::string base = Shipped();
  base = WithFieldValue(base, "Active", "false");
  base = WithFieldValue(base, "ShowMouse", "false");
  base = WithFieldValue(base, "MouseIcon", "2");
  base = WithFieldValue(base, "Red", "0.5");  // the primary colour's
  // What the unbroken base must load as. The paths and fonts repeat the shipped GuiConfig.xml and
  // must be changed with it. Each case's function then alters a copy where a field is lost.
  GuiConfig want;
  want.Active = want.ShowMouse = false;
  want.mousetex = "Textures\\Gui\\Cursor.png";
  want.MouseIcon = 2;
  want.PrimaryColor = {0.5f, 1, 1, 1};
  want.Backgrounds = {"Textures\\Gui\\MenuBack.png"};
  want.BitmapFonts = {{"Fonts\\DejaVuSans.png", "Fonts\\DejaVuSans.dat", 0},
                      {"Fonts\\DejaVuSansBold.png", "Fonts\\DejaVuSansBold.dat", 0}};
  // The last argument gives the outcome when MouseIcon cannot be read: 0 instead of 2.
  auto cases = VersionCases<GuiConfig>(base, "MouseIcon", "uint", "int", "2", [](GuiConfig& s) { s.MouseIcon = 0; });
  // Only the renamed part falls back, from 0.5 to 1; the rest of the colour is still read.
  cases.push_back({"colour part renamed", WithFieldRenamed(base, "Red", "R"),
                   "PrimaryColor.Red is missing; PrimaryColor.R is not known here.",
                   [](GuiConfig& s) { s.PrimaryColor.r = 1; }});
  // Nothing to alter in the expectation: the lost subFont falls back to 0, which is also its
  // shipped value.
  cases.push_back({"font field renamed", WithFieldRenamed(base, "subFont", "sub"),
                   "BitmapFonts[0].subFont is missing; BitmapFonts[0].sub is not known here.", [](GuiConfig&) {}});
  cases.push_back({"list count wrong",
                   [&] {
                     std::string t = base;
                     // 8 is the length of size="2". The stated count is only reported; the two
                     // entries present are still loaded.
                     t.replace(t.find("size=\"2\""), 8, "size=\"3\"");
                     return t;
                   }(),
                   "BitmapFonts says 3 entries and holds 2.", [](GuiConfig&) {}});
  cases.push_back({"list of another type",
                   [&] {
                     std::string t = base;
                     const size_t b = t.find("\t\t<list name=\"Backgrounds\"");
                     // Cuts the whole element, the 8 characters of the closing tag and its newline
                     // included. The string put in its place is not taken as an entry, so the list
                     // ends up empty.
                     t.replace(b, t.find("</list>\n", b) + 8 - b,
                               "\t\t<string name=\"Backgrounds\">Back.png</string>\n");
                     return t;
                   }(),
                   "Backgrounds is of type string, not list.", [](GuiConfig& s) { s.Backgrounds.clear(); }});
  TempDir dir;
  CheckSettingsCases<GuiConfig>(
      dir.File("GuiConfig.xml"), want, cases, [](GuiConfig& s, const std::string& path) { s.Load(path); }, ExpectSame);
}
