#pragma once
// One run of the real program for the graphics checks: a copy of the built data folder whose
// start-up script is the test's own, the composition and cog files the script makes, the run to
// a clean end within its time-out, and its log and captures read back. Failures are reported
// through gtest; call the steps under ASSERT_NO_FATAL_FAILURE.
#include <filesystem>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "platform/gfx/ImageFile.h"

namespace gfxrun {

struct Vec3 {
  float x, y, z;
};

// A Positional's place and facing (a quaternion).
struct Pose {
  Vec3 position{0, 0, 0};
  float orientation[4] = {0, 0, 0, 1};
};

// A real as the stream writes it: enough digits to read back the same float.
std::string Real(float value);
// <vector name="name"> with its three reals.
std::string VectorXml(const std::string& name, float x, float y, float z);
// A cog file of a composition: its Positional at the pose, then one more component's body.
std::string CogFile(const std::string& composition, const Pose& pose, const std::string& comp, int compID,
                    const std::string& body);
// A camera cog looking down its local -z with y up, 45 degrees high on a 4:3 screen.
std::string CameraCog(const std::string& composition, const Pose& pose, float farPlane = 1000);

class GraphicsRun {
 public:
  // Copies the built data folder with scriptFile (holding script) as its start-up script; false
  // when config.xml names no start-up script to replace.
  bool Prepare(const std::string& scriptFile, const std::string& script);
  const std::filesystem::path& Data() const { return mData; }
  // Writes a file of the data folder, making its folders.
  void Write(const std::string& name, const std::string& text) const;
  // Compositions/<cogName>.xml: a Positional and the component compID, no functions of its own.
  void WriteComposition(const std::string& cogName, const std::string& group, int compID) const;
  // Runs the program to its end; a fatal failure when it outlives timeoutSeconds, a failure when
  // it ends with another code than 0.
  void Run(double timeoutSeconds) const;
  // The run-time log the program left.
  std::string Log() const;
  // Reads screenshot<n>.png; a fatal failure when it is missing or unreadable.
  void ReadCapture(int n, plat::DecodedImage* img) const;

 private:
  drevtest::TempDir mDir;
  std::filesystem::path mData;
};

}  // namespace gfxrun
