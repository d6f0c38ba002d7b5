/*
 * Serializes one filled sample to XML and to the binary form, damages the result, and loads each
 * damaged copy into a fresh Sample. Damage is either a cut at each possible length or a few random
 * edits. No loaded value is compared afterwards, so a case passes when the load simply returns.
 * The recorder is in scope during the loads to collect the reports they raise.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "../StreamTestSupport.h"
#include "DREV/stream/BinaryLoader.h"
#include "DREV/stream/BinaryWriter.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLWriter.h"

using namespace streamtest;

// Truncated and mutated streams must load without a crash, a hang or a read outside the
// data (the sanitizer build checks the last); reports are expected, not counted.
namespace {

// Fixed arithmetic makes one seed give the same edits on each run, so a failing round can be
// repeated. Next yields 15 bits, 0 to 32767.
struct Lcg {
  uint32_t state;
  uint32_t Next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7fff;
  }
};

// Works on its own copy, so the caller's sample stays whole for the next round. An erase can empty
// the string, and the loop then stops, because the position is taken modulo the size.
std::string Mutate(std::string s, Lcg& rng) {
  static const char kNasty[] = {'<', '>', '/', '"', '&', '=', ' ', '\0', '\n', '9', '-'};
  int edits = 1 + rng.Next() % 4;
  for (int e = 0; e < edits && !s.empty(); ++e) {
    size_t at = rng.Next() % s.size();
    switch (rng.Next() % 4) {
      case 0: s[at] = kNasty[rng.Next() % sizeof kNasty]; break;
      case 1: s.erase(at, 1 + rng.Next() % 8); break;
      case 2: s.insert(at, 1, kNasty[rng.Next() % sizeof kNasty]); break;
      default: s[at] = static_cast<char>(rng.Next()); break;
    }
  }
  return s;
}

std::string SampleXML() {
  Sample s = FilledSample();
  std::string path = TempFile("sample.xml");
  {
    DREV::XMLWriter w(path);
    SerializeRoot(w, s, 1);
  }
  return ReadBytes(path);
}

std::string SampleBinary() {
  Sample s = FilledSample();
  DREV::BinaryWriter w{DREV::BinaryWriter::Memory{}};
  SerializeRoot(w, s, 1);
  w.Close();
  return w.GetData();
}

void LoadXML(const std::string& text) {
  Sample s;
  DREV::XMLLoader l;
  l.OpenText(text, "fuzz.xml");
  SerializeRoot(l, s, 1);
}

void LoadBinary(const std::string& bytes) {
  Sample s;
  DREV::BinaryLoader l{DREV::BinaryLoader::Memory{}, bytes};
  SerializeRoot(l, s, 1);
}

}  // namespace

TEST(StreamRobustness, EveryTruncationLoadsWithoutCrashing) {
  AssertRecorder rec;
  std::string xml = SampleXML();
  for (size_t n = 0; n <= xml.size(); ++n) LoadXML(xml.substr(0, n));
  std::string bin = SampleBinary();
  for (size_t n = 0; n <= bin.size(); ++n) LoadBinary(bin.substr(0, n));
  SUCCEED() << rec.reports.size() << " reports";
}

TEST(StreamRobustness, MutatedInputsLoadWithoutCrashing) {
  AssertRecorder rec;
  Lcg rng{12345};
  std::string xml = SampleXML();
  std::string bin = SampleBinary();
  for (int i = 0; i < 2000; ++i) {
    LoadXML(Mutate(xml, rng));
    LoadBinary(Mutate(bin, rng));
  }
  // A count set to the largest value a file can hold.
  std::string big = xml;
  // The text searched for is 8 characters long, which is the length replaced below.
  size_t at = big.find("size=\"2\"");
  ASSERT_NE(at, std::string::npos);
  big.replace(at, 8, "size=\"4294967295\"");
  LoadXML(big);
  SUCCEED() << rec.reports.size() << " reports";
}
