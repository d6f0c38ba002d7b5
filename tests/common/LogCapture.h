#pragma once
// Every log entry from the first use on, handed on to the console as well. One capture for a
// whole test program: the log has one sink.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "DREV/base/Log.h"
#include "DREV/console/Console.h"

namespace drevtest {

class LogCapture : public DREV::LogSink {
 public:
  static LogCapture& Instance() {
    static LogCapture capture;
    static bool installed = (DREV::SetLogSink(&capture), true);
    (void)installed;
    return capture;
  }
  void Write(std::string text, int type) override {
    {
      std::lock_guard<std::mutex> lock(mLock);
      mEntries.push_back({text, type});
    }
    DREV::Console::Instance().Log(std::move(text), type);
  }
  void Close() override { DREV::Console::Instance().CloseLog(); }
  void Clear() {
    std::lock_guard<std::mutex> lock(mLock);
    mEntries.clear();
  }
  // The error entries since Clear that hold part.
  std::vector<std::string> Errors(const std::string& part = "") {
    std::lock_guard<std::mutex> lock(mLock);
    std::vector<std::string> out;
    for (const Entry& e : mEntries) {
      if (e.type == DREV::LOG_ERROR && e.text.find(part) != std::string::npos) out.push_back(e.text);
    }
    return out;
  }
  // How many entries since Clear hold part.
  int Count(const std::string& part) {
    std::lock_guard<std::mutex> lock(mLock);
    int n = 0;
    for (const Entry& e : mEntries) n += e.text.find(part) != std::string::npos;
    return n;
  }
  // Every entry's text since Clear.
  std::vector<std::string> Entries() {
    std::lock_guard<std::mutex> lock(mLock);
    std::vector<std::string> out;
    for (const Entry& e : mEntries) out.push_back(e.text);
    return out;
  }

 private:
  struct Entry {
    std::string text;
    int type;
  };
  std::mutex mLock;
  std::vector<Entry> mEntries;
};

}  // namespace drevtest
