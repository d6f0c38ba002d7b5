#pragma once
// Shared fixtures of the stream tests: a recording assertion handler, temporary files and a
// record with one field of every kind.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/stream/Serializable.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/Stream.h"

namespace streamtest {

struct Report {
  std::string expression, location, message;
};

// Records every assertion report while it lives and answers "Exit" (which, with a handler
// installed, lets the caller go on).
class AssertRecorder {
 public:
  AssertRecorder() {
    DREV::SetAssertHandler([this](const std::string& e, const std::string& l, const std::string& m) {
      reports.push_back({e, l, m});
      return false;
    });
  }
  ~AssertRecorder() { DREV::SetAssertHandler(nullptr); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const Report& r : reports) out.push_back(r.message);
    return out;
  }
  std::vector<Report> reports;
};

// A file name private to the running test.
inline std::string TempFile(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : test) {
    if (c == '/') c = '_';
  }
  return ::testing::TempDir() + "drev_" + std::to_string(::getpid()) + "_" + test + "_" + name;
}

inline std::string ReadBytes(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The quad-tree settings record.
struct QTreeSettings : DREV::Serializable {
  float WorldCubeSize = 0;
  int32_t QuadTreeDepth = 0;
  void Serialize(DREV::Stream& s) override {
    DREV::SerializeLeaf(s, "WorldCubeSize", WorldCubeSize);
    DREV::SerializeLeaf(s, "QuadTreeDepth", QuadTreeDepth);
  }
};

// Writes or reads a record as the one "serializable" element of a file.
inline void SerializeRoot(DREV::Stream& s, DREV::Serializable& record, int size) {
  if (s.StartElement("serializable", nullptr, false, size, &record)) {
    record.Serialize(s);
    s.EndElement("serializable", false);
  }
}

struct Entry {
  float Weight = 0;
  int32_t Uses = 0;
  bool operator==(const Entry&) const = default;
};

inline void SerializeEntry(DREV::Stream& s, Entry& e) {
  DREV::SerializeLeaf(s, "Weight", e.Weight);
  DREV::SerializeLeaf(s, "Uses", e.Uses);
}

// One field of every kind the serializers use.
struct Sample : DREV::Serializable {
  uint32_t Count = 0;
  int32_t Offset = 0;
  float Scale = 0;
  bool Visible = false;
  std::string Label;
  char Key = '-';
  DREV::Vector3 Position;
  DREV::Quat Rotation;
  DREV::Color Tint;
  DREV::Rect Area;
  int32_t Mode = 0;
  uint32_t BoundingType = 0;
  std::vector<uint32_t> Components;
  std::vector<std::string> Files;
  std::vector<Entry> Entries;
  std::map<std::string, Entry> Table;
  std::string Empty = "default";

  void Serialize(DREV::Stream& s) override {
    using namespace DREV;
    SerializeLeaf(s, "Count", Count);
    SerializeLeaf(s, "Offset", Offset);
    SerializeLeaf(s, "Scale", Scale);
    SerializeLeaf(s, "Visible", Visible);
    SerializeLeaf(s, "Label", Label);
    SerializeLeaf(s, "Key", Key);
    SerializeField(s, "Position", Position);
    SerializeField(s, "Rotation", Rotation);
    SerializeField(s, "Tint", Tint);
    SerializeField(s, "Area", Area);
    SerializeEnumInt(s, "Mode", "ModeType", Mode);
    SerializeEnumUInt(s, "BoundingType", "BoundingType", BoundingType);
    if (s.StartElement("list", "Components", false, 1, &Components)) {
      SerializeContainer(s, Components, "CompID", true, 1, [](Stream& st, uint32_t& v) { st.ValueUInt(v); });
      s.EndElement("list", false);
    }
    if (s.StartElement("list", "Files", false, 1, &Files)) {
      SerializeList(s, Files, "file", 1);
      s.EndElement("list", false);
    }
    if (s.StartElement("list", "Entries", false, 1, &Entries)) {
      SerializeRecordList(s, Entries, 8, SerializeEntry);
      s.EndElement("list", false);
    }
    if (s.StartElement("list", "Table", false, 1, &Table)) {
      SerializeMap(s, Table, 8, SerializeEntry);
      s.EndElement("list", false);
    }
    SerializeLeaf(s, "Empty", Empty);
  }
};

// A sample with every field away from its default.
inline Sample FilledSample() {
  Sample s;
  s.Count = 7;
  s.Offset = -3;
  s.Scale = 1.5f;
  s.Visible = true;
  s.Label = "Zorblin & <Co> \"x\"";
  s.Key = 'k';
  s.Position = {1, 2, 3};
  s.Rotation = {1, 0, 0, 0};
  s.Tint = {0.25f, 0.5f, 0.75f, 1};
  s.Area = {10, 20, 30, 40};
  s.Mode = 2;
  s.BoundingType = 1;
  s.Components = {1, 4};
  s.Files = {"Data\\a.xml", "b.xml"};
  s.Entries = {{0.5f, 3}};
  s.Table = {{"alpha", {0.125f, 1}}, {"beta", {2, -2}}};
  s.Empty = "";
  return s;
}

inline void ExpectSameSample(const Sample& a, const Sample& b) {
  EXPECT_EQ(a.Count, b.Count);
  EXPECT_EQ(a.Offset, b.Offset);
  EXPECT_EQ(a.Scale, b.Scale);
  EXPECT_EQ(a.Visible, b.Visible);
  EXPECT_EQ(a.Label, b.Label);
  EXPECT_EQ(a.Key, b.Key);
  EXPECT_EQ(a.Position.x, b.Position.x);
  EXPECT_EQ(a.Position.y, b.Position.y);
  EXPECT_EQ(a.Position.z, b.Position.z);
  EXPECT_EQ(a.Rotation.w, b.Rotation.w);
  EXPECT_EQ(a.Rotation.x, b.Rotation.x);
  EXPECT_EQ(a.Rotation.y, b.Rotation.y);
  EXPECT_EQ(a.Rotation.z, b.Rotation.z);
  EXPECT_EQ(a.Tint.r, b.Tint.r);
  EXPECT_EQ(a.Tint.g, b.Tint.g);
  EXPECT_EQ(a.Tint.b, b.Tint.b);
  EXPECT_EQ(a.Tint.a, b.Tint.a);
  EXPECT_EQ(a.Area.left, b.Area.left);
  EXPECT_EQ(a.Area.top, b.Area.top);
  EXPECT_EQ(a.Area.right, b.Area.right);
  EXPECT_EQ(a.Area.bottom, b.Area.bottom);
  EXPECT_EQ(a.Mode, b.Mode);
  EXPECT_EQ(a.BoundingType, b.BoundingType);
  EXPECT_EQ(a.Components, b.Components);
  EXPECT_EQ(a.Files, b.Files);
  EXPECT_EQ(a.Entries, b.Entries);
  EXPECT_EQ(a.Table, b.Table);
  EXPECT_EQ(a.Empty, b.Empty);
}

}  // namespace streamtest
