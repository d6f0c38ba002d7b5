// Read speed of the XML stream form: our loader against pugixml reading the same file into
// the same records, and the binary form against the XML form of the same data.
#include <malloc.h>
#include <unistd.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <pugixml.hpp>

#include "DREV/stream/BinaryLoader.h"
#include "DREV/stream/BinaryWriter.h"
#include "DREV/stream/Serializable.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLWriter.h"
#include "RatioReporter.h"

namespace {

// A typical data record: position, orientation, a name, a few numbers and flags.
struct Record {
  std::string Name;
  DREV::Vector3 Position;
  DREV::Quat Rotation;
  float Speed = 0;
  int32_t Health = 0;
  uint32_t Kind = 0;
  bool Active = false;
};

// One function serves writing and reading, so both agree on the layout. The order of these calls
// is also the order of the elements in the XML, and BM_PugixmlSameFile walks them by position:
// adding, removing or moving a field here means changing that reader too.
void SerializeRecord(DREV::Stream& s, Record& r) {
  DREV::SerializeLeaf(s, "Name", r.Name);
  DREV::SerializeField(s, "Position", r.Position);
  DREV::SerializeField(s, "Rotation", r.Rotation);
  DREV::SerializeLeaf(s, "Speed", r.Speed);
  DREV::SerializeLeaf(s, "Health", r.Health);
  DREV::SerializeLeaf(s, "Kind", r.Kind);
  DREV::SerializeLeaf(s, "Active", r.Active);
}

struct Level : DREV::Serializable {
  std::vector<Record> Records;
  void Serialize(DREV::Stream& s) override {
    // The list is read or written, and its element closed, only if it could be opened. Otherwise
    // Records stays as it was, which the loader benchmarks notice by comparing the count with
    // kRecords.
    if (s.StartElement("list", "Records", false, 1, &Records)) {
      DREV::SerializeRecordList(s, Records, 64, SerializeRecord);
      s.EndElement("list", false);
    }
  }
};

constexpr int kRecords = 20000;

// MakeFiles fills these before the benchmarks run; the sizes feed the throughput figures.
std::string gXmlPath, gBinPath;
size_t gXmlBytes = 0, gBinBytes = 0;

// Seeks to the end and takes the offset as the size; a file that cannot be opened counts as 0
// bytes.
size_t FileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return static_cast<size_t>(n);
}

// Builds the records from their index alone, so every run reads the same data, then writes them
// once in each form. Record 20, for example, is Zorblin_20 at (7.4, 15.5, -25) with speed 4.4,
// health 80, kind 0 and active.
void MakeFiles() {
  Level level;
  for (int i = 0; i < kRecords; ++i) {
    Record r;
    r.Name = "Zorblin_" + std::to_string(i);
    r.Position = {i * 0.37f, 12.5f + i % 17, -i * 1.25f};
    r.Rotation = {0.7071068f, 0, 0.7071068f * (i % 3), 0};
    r.Speed = 3.5f + (i % 11) * 0.1f;
    r.Health = 100 - i % 100;
    r.Kind = i % 10;
    r.Active = i % 2 == 0;
    level.Records.push_back(r);
  }
  // The process id keeps runs at the same time from overwriting each other's files.
  std::string base = "/tmp/drev_bench_xml_" + std::to_string(::getpid());
  gXmlPath = base + ".xml";
  gBinPath = base + ".bin";
  {
    // The inner scope destroys the writer before its file is measured below.
    DREV::XMLWriter w(gXmlPath);
    w.Serialize(level);
  }
  {
    DREV::BinaryWriter w(gBinPath);
    w.Serialize(level);
  }
  gXmlBytes = FileSize(gXmlPath);
  gBinBytes = FileSize(gBinPath);
}

void BM_DrevXMLLoader(benchmark::State& state) {
  for (auto _ : state) {
    // The level and the loader are made anew in each pass, so opening the file and freeing the
    // records are timed too, as they are for pugixml.
    Level level;
    DREV::XMLLoader l(gXmlPath);
    l.Serialize(level);
    benchmark::DoNotOptimize(level.Records.data());
    if (level.Records.size() != kRecords) state.SkipWithError("records lost");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gXmlBytes));
}

// Takes the first three child elements as x, y and z, whatever their names. A missing child is a
// null node in pugixml and reads as 0.
void ReadVector(const pugi::xml_node& n, float& x, float& y, float& z) {
  pugi::xml_node c = n.first_child();
  x = c.text().as_float();
  c = c.next_sibling();
  y = c.text().as_float();
  c = c.next_sibling();
  z = c.text().as_float();
}

// Parses the file into a document, then copies it into the same Record type, so both sides end
// with equal results and not just a parsed tree.
void BM_PugixmlSameFile(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_file(gXmlPath.c_str())) state.SkipWithError("pugixml failed");
    std::vector<Record> records;
    pugi::xml_node list = doc.child("Stream").child("serializable").child("list");
    // The list's size attribute lets the vector allocate once; without it the value is 0 and the
    // vector simply grows.
    records.reserve(list.attribute("size").as_uint());
    for (pugi::xml_node e : list.children("serializable")) {
      Record r;
      // Fields are reached by stepping from sibling to sibling, which spares pugixml a search by
      // name but relies on the order set in SerializeRecord.
      pugi::xml_node f = e.first_child();
      r.Name = f.child_value();
      f = f.next_sibling();
      ReadVector(f, r.Position.x, r.Position.y, r.Position.z);
      f = f.next_sibling();
      pugi::xml_node q = f.first_child();
      r.Rotation.x = q.text().as_float();
      q = q.next_sibling();
      r.Rotation.y = q.text().as_float();
      q = q.next_sibling();
      r.Rotation.z = q.text().as_float();
      q = q.next_sibling();
      r.Rotation.w = q.text().as_float();
      f = f.next_sibling();
      r.Speed = f.text().as_float();
      f = f.next_sibling();
      r.Health = f.text().as_int();
      f = f.next_sibling();
      r.Kind = f.text().as_uint();
      f = f.next_sibling();
      r.Active = f.text().as_bool();
      records.push_back(std::move(r));
    }
    benchmark::DoNotOptimize(records.data());
    if (records.size() != kRecords) state.SkipWithError("records lost");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gXmlBytes));
}

void BM_DrevBinaryLoader(benchmark::State& state) {
  for (auto _ : state) {
    Level level;
    DREV::BinaryLoader l(gBinPath);
    l.Serialize(level);
    benchmark::DoNotOptimize(level.Records.data());
    if (level.Records.size() != kRecords) state.SkipWithError("records lost");
  }
  // Bytes are those of the binary file, so this rate is not comparable with the XML ones; the time
  // per pass is, since both hold the same records.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gBinBytes));
}

BENCHMARK(BM_DrevXMLLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlSameFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrevBinaryLoader)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Both readers allocate a buffer the size of the file on every read. Left to the default, a
  // block that large is a fresh mapping each time, and the first touch of its pages (not the
  // parsing) dominates; keeping freed blocks in the heap lets both reuse warm memory alike.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  // Freed memory at the top of the heap is likewise kept until it exceeds 1 GiB, so it is not
  // handed back between passes.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  MakeFiles();
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.ns;
  // The times are in milliseconds, the unit the benchmarks are registered with. For example,
  // 5242880 bytes in 50 ms are 5 MiB in 0.05 s, which gives 100.
  auto mbps = [](size_t bytes, double ms) { return bytes / (ms / 1000.0) / (1024.0 * 1024.0); };
  std::printf("\nStream file: %d records, XML %zu bytes, binary %zu bytes\n", kRecords, gXmlBytes, gBinBytes);
  // Checking with count first matters because a filtered run may lack a name, and operator[] would
  // insert it with a time of 0.
  if (t.count("BM_DrevXMLLoader") && t.count("BM_PugixmlSameFile")) {
    double ours = t["BM_DrevXMLLoader"], pugi = t["BM_PugixmlSameFile"];
    std::printf("XMLLoader %.1f MB/s, pugixml %.1f MB/s, XMLLoader time / pugixml time = %.2f\n", mbps(gXmlBytes, ours),
                mbps(gXmlBytes, pugi), ours / pugi);
  }
  if (t.count("BM_DrevXMLLoader") && t.count("BM_DrevBinaryLoader")) {
    double xml = t["BM_DrevXMLLoader"], bin = t["BM_DrevBinaryLoader"];
    // The same two times are given both ways round: 5 ms against 50 ms prints 0.100 and 10.0x.
    std::printf("Same data: binary read time / XML read time = %.3f (binary %.1fx faster)\n", bin / xml, xml / bin);
  }
  std::remove(gXmlPath.c_str());
  std::remove(gBinPath.c_str());
  benchmark::Shutdown();
  return 0;
}
