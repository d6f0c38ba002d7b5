// The real program with its sound device open, ended by an assertion's "Exit" again and again:
// the exit code is always 1, never OpenAL Soft's abort on a device left open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/ProgramProcess.h"
#include "common/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 50;
constexpr int kAtOnce = 4;
constexpr double kTimeoutSeconds = 60.0;

// A cog file of the shipped viewer's composition whose model component lacks its fields:
// reading it raises an assertion, which answers "Exit" in a test run.
const char* kBroken = R"(<?xml version="1.0" encoding="UTF-8"?>
<Stream version="2.0">
	<cog CogID="ZorblinViewer">
		<string name="cogname"></string>
		<comp name="Positional" CompID="1">
			<vector name="Position"><real name="x">0</real><real name="y">0</real><real name="z">0</real></vector>
			<vector name="Velocity"><real name="x">0</real><real name="y">0</real><real name="z">0</real></vector>
			<quat name="Orientation"><real name="x">0</real><real name="y">0</real><real name="z">0</real><real name="w">1</real></quat>
			<uint name="BoundingType" type="BoundingType">0</uint>
			<bool name="Visible">true</bool>
		</comp>
		<comp name="SkinModel" CompID="6">
		</comp>
	</cog>
</Stream>
)";

// Sound plays, then the broken cog is made a few turns in.
const char* kStartup = R"(D.Mes("exit run")
function DUpdate()
  if CoreTime > 0.2 then D.Create("Cogs\\Broken.xml") end
end
)";

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(ExitRun, AnAssertionsExitWithTheSoundDeviceOpenAlwaysEndsWithCodeOne) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  drevtest::TempDir dir;
  std::vector<fs::path> folders;
  for (int i = 0; i < kAtOnce; ++i) {
    const fs::path folder = fs::path(dir.Path()) / std::to_string(i);
    fs::create_directories(folder);
    fs::path data = drevtest::PrepareDataFolder(folder.string(), "ExitRun.lua", kStartup);
    ASSERT_FALSE(data.empty());
    Write(data / "Cogs" / "Broken.xml", kBroken);
    folders.push_back(data);
  }
  const std::vector<std::string> env = {"ALSOFT_DRIVERS=null", "DREV_FIXED_STEP_MS=16"};
  int runs = 0;
  while (runs < kRuns) {
    std::vector<std::unique_ptr<drevtest::ProgramProcess>> batch;
    for (int i = 0; i < kAtOnce && runs + int(batch.size()) < kRuns; ++i) {
      batch.push_back(std::make_unique<drevtest::ProgramProcess>());
      ASSERT_TRUE(batch.back()->Start(DREV_PROGRAM, folders[size_t(i)].string(), env));
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kTimeoutSeconds);
    for (size_t i = 0; i < batch.size(); ++i) {
      while (!batch[i]->Ended()) {
        ASSERT_TRUE(std::chrono::steady_clock::now() < deadline) << "run " << runs + int(i) << " did not end";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::string err = drevtest::ReadFile((folders[i] / "stderr.txt").string());
      ASSERT_EQ(batch[i]->ExitCode(), 1) << "run " << runs + int(i) << "\n" << err;
      EXPECT_NE(err.find("XML File is not correct"), std::string::npos) << "ended by the assertion\n" << err;
      EXPECT_EQ(err.find("device not closed"), std::string::npos) << err;
    }
    runs += int(batch.size());
  }
}
