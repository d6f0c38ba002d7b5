// The stream readers' reports name the source file by itself, as every other report does, never
// the path the build compiled it from.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../StreamTestSupport.h"
#include "DREV/stream/BinaryLoader.h"
#include "DREV/stream/XMLLoader.h"

using namespace streamtest;

// Each case provokes one failure in a different source file. The location must begin with the bare
// file name, which rfind from position 0 checks, and must hold no slash.
TEST(ReportLocation, StreamReadersNameTheSourceFileOnly) {
  const struct {
    const char* reader;
    std::function<void()> fail;
    const char* unit;
  } cases[] = {
      {"XML loader", [] { DREV::XMLLoader l(TempFile("nosuch.xml")); }, "XMLLoader.cpp Line Number "},
      {"binary loader", [] { DREV::BinaryLoader l(TempFile("nosuch.bin")); }, "BinaryLoader.cpp Line Number "},
      {"serialization",
       [] {
         std::vector<uint32_t> v;
         // The magic is right and the count claims 2147483647 elements with no data behind it. The
         // loader itself is therefore satisfied, and the last report comes from the container
         // check in the serialization code.
         DREV::BinaryLoader l{DREV::BinaryLoader::Memory{}, std::string("drev\xff\xff\xff\x7f", 8)};
         DREV::SerializeList(l, v);
       },
       "Serialization.cpp Line Number "},
  };
  for (const auto& c : cases) {
    AssertRecorder rec;
    c.fail();
    ASSERT_FALSE(rec.reports.empty()) << c.reader;
    EXPECT_EQ(rec.reports.back().location.rfind(c.unit, 0), 0u) << c.reader << ": " << rec.reports.back().location;
    EXPECT_EQ(rec.reports.back().location.find('/'), std::string::npos) << c.reader;
  }
}
