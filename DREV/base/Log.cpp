/*
 * Routes entries through one atomic sink pointer, loaded once per call so that the null test and
 * the call see the same sink.
 */
#include "DREV/base/Log.h"

#include <atomic>
#include <cstdio>

namespace DREV {

namespace {
std::atomic<LogSink*> gSink{nullptr};
}  // namespace

void SetLogSink(LogSink* sink) { gSink = sink; }

void Log(std::string text, int type) {
  if (LogSink* sink = gSink.load()) {
    sink->Write(std::move(text), type);
  } else {
    std::fprintf(stderr, "%d %s\n", type, text.c_str());
  }
}

void CloseLogFile() {
  if (LogSink* sink = gSink.load()) sink->Close();
}

}  // namespace DREV
