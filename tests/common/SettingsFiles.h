#pragma once
// Shared fixtures of the settings readers' tests: the log's error entries captured while a test
// runs, and a settings file (one "serializable" record, one field a line) as an older or newer
// version would have it: a field missing, added, renamed, of another type, moved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/base/Log.h"
#include "DREV/console/Console.h"
#include "common/LogCapture.h"

namespace drevtest {

// The line of the file holding the field's start tag, or npos.
inline size_t FieldLine(const std::string& text, const std::string& field, size_t* end) {
  const size_t at = text.find("name=\"" + field + "\"");
  if (at == std::string::npos) return at;
  const size_t begin = text.rfind('\n', at) + 1;
  const size_t close = text.find("</", at);
  *end = text.find('\n', close);
  return begin;
}

// The file without the field's line (a leaf field).
inline std::string WithoutField(std::string text, const std::string& field) {
  size_t end;
  const size_t begin = FieldLine(text, field, &end);
  if (begin != std::string::npos) text.erase(begin, end + 1 - begin);
  return text;
}

// The file with one field more, of a name no version knows, first in the record.
inline std::string WithExtraField(std::string text) {
  const size_t at = text.find("<serializable>");
  const size_t inner = at == std::string::npos ? text.find("<EngineConfig>") : at;
  const size_t line = text.find('\n', inner);
  text.insert(line + 1,
              "\t\t<int name=\"FromANewerVersion\">7</int>\n\t\t<list name=\"NewList\" size=\"1\" "
              "type=\"uint\">\n\t\t\t<uint>3</uint>\n\t\t</list>\n");
  return text;
}

inline std::string WithFieldRenamed(std::string text, const std::string& field, const std::string& name) {
  const std::string from = "name=\"" + field + "\"";
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), "name=\"" + name + "\"");
  return text;
}

// The field's line as another type's leaf holding value.
inline std::string WithFieldRetyped(std::string text, const std::string& field, const std::string& tag,
                                    const std::string& value) {
  size_t end;
  const size_t begin = FieldLine(text, field, &end);
  if (begin == std::string::npos) return text;
  text.replace(begin, end - begin, "\t\t<" + tag + " name=\"" + field + "\">" + value + "</" + tag + ">");
  return text;
}

// The field's value text replaced (a leaf field).
inline std::string WithFieldValue(std::string text, const std::string& field, const std::string& value) {
  const size_t at = text.find("name=\"" + field + "\"");
  if (at == std::string::npos) return text;
  const size_t b = text.find('>', at) + 1;
  text.replace(b, text.find('<', b) - b, value);
  return text;
}

// The field's line moved to the end of the record.
inline std::string WithFieldMovedLast(std::string text, const std::string& field) {
  size_t end;
  const size_t begin = FieldLine(text, field, &end);
  if (begin == std::string::npos) return text;
  const std::string line = text.substr(begin, end + 1 - begin);
  text.erase(begin, end + 1 - begin);
  size_t close = text.find("</serializable>");
  if (close == std::string::npos) close = text.find("</EngineConfig>");
  text.insert(text.rfind('\n', close) + 1, line);
  return text;
}

// One file a reader is given: the part of its one error entry ("" for none) and how the values
// read differ from those of the file it was made from.
template <class T>
struct SettingsCase {
  std::string what;
  std::string text;
  std::string report;
  std::function<void(T&)> expect;
};

// The versions every reader is tried with, made from base (a file whose values all differ from
// the defaults): field moved last, missing, renamed and of type otherTag holding otherValue; a
// field added; an empty file and one that is no XML. keep puts the field's default back.
template <class T>
std::vector<SettingsCase<T>> VersionCases(const std::string& base, const std::string& field,
                                          const std::string& fieldTag, const std::string& otherTag,
                                          const std::string& otherValue, std::function<void(T&)> keep) {
  const std::string v = "is from another version: ";
  const std::string none = "holds no settings record: every setting keeps its value";
  auto same = [](T&) {};
  auto defaults = [](T& t) { t = T{}; };
  return {
      {"same version", base, "", same},
      {"moved", WithFieldMovedLast(base, field), "", same},
      {"missing", WithoutField(base, field), v + field + " is missing.", keep},
      {"extra", WithExtraField(base), v + "FromANewerVersion is not known here; NewList is not known here.", same},
      {"renamed", WithFieldRenamed(base, field, field + "Old"),
       v + field + " is missing; " + field + "Old is not known here.", keep},
      {"other type", WithFieldRetyped(base, field, otherTag, otherValue),
       v + field + " is of type " + otherTag + ", not " + fieldTag + ".", keep},
      {"empty file", "", none, defaults},
      {"not XML", "[Settings]\n" + field + " = 1\n", none, defaults},
  };
}

// Writes each case as path, reads it with load and checks the values (want with the case's
// changes, compared by expectSame), the one error entry naming the file, that no assertion
// report was raised and that the file's bytes are as written.
template <class T>
void CheckSettingsCases(const std::string& path, const T& want, const std::vector<SettingsCase<T>>& cases,
                        const std::function<void(T&, const std::string&)>& load,
                        const std::function<void(const T&, const T&)>& expectSame) {
  for (const SettingsCase<T>& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    LogCapture::Instance().Clear();
    std::vector<std::string> asserts;
    DREV::SetAssertHandler([&](const std::string&, const std::string&, const std::string& m) {
      asserts.push_back(m);
      return false;
    });
    T read;
    load(read, path);
    DREV::SetAssertHandler(nullptr);
    EXPECT_EQ(asserts, std::vector<std::string>{});
    T expected = want;
    c.expect(expected);
    expectSame(read, expected);
    const std::vector<std::string> errors = LogCapture::Instance().Errors("Settings file");
    if (c.report.empty()) {
      EXPECT_EQ(errors, std::vector<std::string>{});
    } else {
      ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0]);
      EXPECT_EQ(errors[0].rfind("Settings file " + path + " ", 0), 0u) << errors[0];
      EXPECT_NE(errors[0].find(c.report), std::string::npos) << errors[0];
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), c.text) << "the file was changed";
  }
}

}  // namespace drevtest
