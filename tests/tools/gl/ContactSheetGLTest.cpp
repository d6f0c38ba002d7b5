// The contact sheets drawn by the engine's renderer: every contract model in every animation
// comes out as a cell that shows something of more than one colour and within its budget, and
// the sheets and the picture sheet are written; a model that draws nothing, or too many
// triangles, fails the run with its name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/TempDir.h"
#include "tools/DmfWriter.h"
#include "tools/ModelShapes.h"
#include "tools/art/ArtContract.h"

namespace fs = std::filesystem;

namespace {

struct SheetRun {
  int exitCode = -1;
  std::string output;
};

SheetRun DrawSheets(const std::string& data, const std::string& out, const std::string& only = "") {
  SheetRun run;
  std::string command = std::string(DREV_CONTACT_SHEET) + " '" + data + "' '" + out + "' " + only + " 2>&1";
#ifdef DREV_E2E_KEEP_LOADED
  // Under the leak checker the GL driver stays loaded to the end, and what it and the display
  // libraries keep until exit is theirs.
  command = "LSAN_OPTIONS=suppressions='" + std::string(DREV_SOURCE_DIR) +
            "/tests/common/lsan.supp' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" LD_PRELOAD='" +
            DREV_E2E_KEEP_LOADED + "' " + command;
#endif
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buf[512];
  while (fgets(buf, sizeof buf, pipe)) run.output += buf;
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ContactSheetGL, EveryContractModelDrawsInEveryAnimation) {
  drevtest::TempDir out;
  const SheetRun run = DrawSheets(DREV_DATA_DIR, out.Path());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("0 problem(s)"), std::string::npos) << run.output;
  for (const char* sheet : {"SheetZorblin1.png", "SheetHand1.png", "SheetTower1.png", "SheetTrap1.png",
                            "SheetWall1.png", "SheetProp1.png", "SheetDoodad1.png", "SheetPictures.png"})
    EXPECT_TRUE(fs::is_regular_file(fs::path(out.Path()) / sheet)) << sheet;
}

// A copy of the built data whose wall model is replaced.
std::string DataWithWall(const drevtest::TempDir& dir, const drevtools::Shape& wall) {
  const fs::path copy = fs::path(dir.Path()) / "data";
  fs::copy(DREV_DATA_DIR, copy, fs::copy_options::recursive);
  float radius, min[3], max[3];
  drevtools::Bounds({&wall}, radius, min, max);
  drevtools::DmfWriter w;
  w.Mesh(radius, min, max, drevtools::kDmfStatic, {drevtools::ToSubMesh(wall)});
  EXPECT_TRUE(w.Save((copy / "Models/Wall.dmf").string()));
  return copy.string();
}

TEST(ContactSheetGL, AModelThatShowsNothingFailsWithItsName) {
  drevtest::TempDir dir, out;
  drevtools::Shape speck;
  drevtools::AddBox(speck, {0, 2, 0}, {0.001f, 0.001f, 0.001f});
  drevtools::AddBox(speck, {0, 0, 0}, {0.001f, 0.001f, 0.001f});
  const SheetRun run = DrawSheets(DataWithWall(dir, speck), out.Path(), "Models/Wall.dmf");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("Models/Wall.dmf: empty cell"), std::string::npos) << run.output;
}

TEST(ContactSheetGL, AModelOverItsBudgetFails) {
  drevtools::Shape dense;
  drevtools::AddSphere(dense, {0, 2, 0}, 2.0f, 30, 40);
  ASSERT_GT(int(dense.indices.size() / 3), drevtools::art::FindModel("Models/Wall.dmf")->triangleBudget);
  drevtest::TempDir dir, out;
  const SheetRun run = DrawSheets(DataWithWall(dir, dense), out.Path(), "Models/Wall.dmf");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("Models/Wall.dmf: over its budget of 800 triangles"), std::string::npos) << run.output;
}

}  // namespace
