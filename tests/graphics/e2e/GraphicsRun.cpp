/*
 * Builds the XML that a run of the program reads, starts the program on its data folder and reads
 * back what it left there. The free functions only return text: CameraCog passes its component
 * body to CogFile, which puts a Positional made with VectorXml and Real in front of it. The
 * GraphicsRun methods share mData, which Prepare sets, so Prepare has to succeed first. Files are
 * then written before Run, and the log and captures are read after it. A fatal check leaves only
 * the method it is in, so the caller has to test for it.
 */
#include "GraphicsRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "common/ProgramProcess.h"
#include "common/StreamXml.h"

namespace fs = std::filesystem;

namespace gfxrun {

// Nine significant digits are enough to tell any two floats apart: 4.0f / 3 gives 1.33333337. The
// longest results, such as -1.17549435e-38, fit easily in 32 characters.
std::string Real(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(value));
  return text;
}

std::string VectorXml(const std::string& name, float x, float y, float z) {
  return "<vector name=\"" + name + "\"><real name=\"x\">" + Real(x) + "</real><real name=\"y\">" + Real(y) +
         "</real><real name=\"z\">" + Real(z) + "</real></vector>\n";
}

// Inserts body and the names as they are, without escaping, so body must already be well-formed
// XML. The composition has to list component 1 and compID, the pair WriteComposition writes.
std::string CogFile(const std::string& composition, const Pose& pose, const std::string& comp, int compID,
                    const std::string& body) {
  const float* q = pose.orientation;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n<cog CogID=\"" + composition +
         "\">\n<string name=\"cogname\"></string>\n<comp name=\"Positional\" CompID=\"1\">\n" +
         VectorXml("Position", pose.position.x, pose.position.y, pose.position.z) + VectorXml("Velocity", 0, 0, 0) +
         "<quat name=\"Orientation\"><real name=\"x\">" + Real(q[0]) + "</real><real name=\"y\">" + Real(q[1]) +
         "</real><real name=\"z\">" + Real(q[2]) + "</real><real name=\"w\">" + Real(q[3]) +
         "</real></quat>\n<uint name=\"BoundingType\" type=\"BoundingType\">0</uint>\n"
         "<bool name=\"Visible\">true</bool>\n</comp>\n<comp name=\"" +
         comp + "\" CompID=\"" + std::to_string(compID) + "\">\n" + body + "</comp>\n</cog>\n</Stream>\n";
}

// The component number is fixed at 5, so the composition must be written with compID 5 too.
std::string CameraCog(const std::string& composition, const Pose& pose, float farPlane) {
  return CogFile(composition, pose, "Camera", 5,
                 VectorXml("UpVector", 0, 1, 0) + "<real name=\"NearPlane\">1</real>\n<real name=\"FarPlane\">" +
                     Real(farPlane) +
                     "</real>\n<real name=\"AspectRatio\">1.33333337</real>\n"
                     "<real name=\"FOV\">0.785398185</real>\n<real name=\"ZoomLevel\">0</real>\n");
}

bool GraphicsRun::Prepare(const std::string& scriptFile, const std::string& script) {
  // An empty path is how PrepareDataFolder signals failure.
  mData = drevtest::PrepareDataFolder(mDir.Path(), scriptFile, script);
  return !mData.empty();
}

void GraphicsRun::Write(const std::string& name, const std::string& text) const {
  const fs::path path = mData / name;
  // Lets a test name a file in a folder the data copy doesn't have yet; existing folders are left
  // alone.
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the text is flushed before the
  // program can start.
  std::ofstream(path, std::ios::binary) << text;
}

void GraphicsRun::WriteComposition(const std::string& cogName, const std::string& group, int compID) const {
  Write("Compositions/" + cogName + ".xml", drevtest::CompositionFile(cogName, group, {"1", std::to_string(compID)}));
}

void GraphicsRun::Run(double timeoutSeconds) const {
  drevtest::ProgramOutcome run = drevtest::RunProgram(DREV_PROGRAM, mData.string(), timeoutSeconds);
  // Returns on a time-out, so the exit code is only compared for a program that ended by itself.
  ASSERT_FALSE(run.timedOut) << "the program did not end within " << timeoutSeconds << " s";
  EXPECT_EQ(run.exitCode, 0);
}

std::string GraphicsRun::Log() const { return drevtest::ReadFile((mData / "RunTimeLog.xml").string()); }

// Returns void because ASSERT_TRUE needs that; the picture goes out through img. n is the number
// in the file name, so the first capture in a fresh folder is 0.
void GraphicsRun::ReadCapture(int n, plat::DecodedImage* img) const {
  std::string error;
  ASSERT_TRUE(plat::LoadImageFile((mData / ("screenshot" + std::to_string(n) + ".png")).string(), img, &error))
      << error;
}

}  // namespace gfxrun
