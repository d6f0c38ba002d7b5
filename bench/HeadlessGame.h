#pragma once
// The whole game for a benchmark, without a window or a sound card: audio (OpenAL's null
// output), physics, graphics on the recording device and the logic, stepped by a fixed clock
// from the built data folder. Its settings folder under the system temp folder holds copies of
// the data folder's Config files it names and the start-up script it is given.
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/sys/Clock.h"

namespace DREV {
class CoreEngine;
class GraphicsDrev;
class LogicDrev;
}  // namespace DREV

namespace benchtools {

class HeadlessGame {
 public:
  // One engine turn of game time.
  static constexpr double kStep = 1.0 / 60.0;

  // bench names the settings folder (<bench>_config) and the messages; graphicsSetUp, when
  // given, sees the graphics drev before its device is made.
  HeadlessGame(const std::string& bench, std::initializer_list<const char*> configFiles,
               const std::string& startupScript, std::function<void(DREV::GraphicsDrev&)> graphicsSetUp = {});
  // Ends the engine and every cog left.
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Starts the engine and seeds the random numbers; the logic drev, or null (said on standard
  // output) when it did not start.
  DREV::LogicDrev* Start();
  DREV::CoreEngine& Engine() { return *mEngine; }

 private:
  std::string mBench;
  plat::SteppedTimeSource mTime;
  plat::ScopedTimeSource mScopedTime{&mTime};
  DREV::CoreEngine* mEngine = nullptr;
};

}  // namespace benchtools
