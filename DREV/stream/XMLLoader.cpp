/*
 * Answers serializer calls from XML in one of two ways that share the value and attribute methods.
 * In order, StartElement pulls the next tag from mReader and a Value call reads the text at the
 * reader's position, so the calls must follow the file. By name, ReadTree first copies the file
 * into mNodes and closes the reader; StartByName and EndByName then push and pop mFrames, and an
 * open leaf's text waits in mValue. What does not match by name gathers in mMismatches until
 * Close, another open or the destructor logs it.
 */
#include "DREV/stream/XMLLoader.h"

#include <charconv>
#include <cstring>

#include "DREV/base/Assert.h"
#include "DREV/base/Log.h"

namespace DREV {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text without surrounding blanks.
void Trim(const std::string& s, const char*& b, const char*& e) {
  // Both pointers lead into s, so they hold only while s is alive and unchanged. A text of blanks
  // alone gives b == e.
  b = s.data();
  e = b + s.size();
  while (b < e && IsBlank(*b)) ++b;
  while (e > b && IsBlank(e[-1])) --e;
}

// value is written only on success, so a field keeps what it had when the text is no number or
// does not fit T. "12px" gives 12, "3.7" read as an int gives 3, and "-1" read as unsigned fails.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
  const char *b, *e;
  Trim(text, b, e);
  // from_chars takes a minus sign but no plus sign.
  if (b < e && *b == '+') ++b;
  // Like stream extraction: a leading number is taken, whatever follows it.
  T parsed{};
  auto r = std::from_chars(b, e, parsed);
  if (r.ec != std::errc() || r.ptr == b) return false;
  value = parsed;
  return true;
}

// Only the exact lower-case words count; "1" or "True" returns false and leaves value alone.
bool ParseBool(const std::string& text, bool& value) {
  const char *b, *e;
  Trim(text, b, e);
  std::string_view v(b, e - b);
  if (v == "true") {
    value = true;
    return true;
  }
  if (v == "false") {
    value = false;
    return true;
  }
  return false;
}

// name == tag without measuring tag first: every element asks this once or twice.
bool SameName(const std::string& name, const char* tag) {
  const size_t n = name.size();
  for (size_t i = 0; i < n; ++i) {
    // A shorter tag ends at its NUL (a name read from a damaged file may hold one too).
    if (tag[i] == '\0' || tag[i] != name[i]) return false;
  }
  // The tag must end here too, or the name "int" would match the tag "integer".
  return tag[n] == '\0';
}

// Execution goes on after the report, so callers still have to handle the failure themselves.
void Report(const char* expression, int line, const std::string& message) {
  if (ReportAssert(expression, SourceUnit(__FILE__), line, message)) DebugBreak();
}

}  // namespace

XMLLoader::XMLLoader(const std::string& fileName, Match match) : mMatch(match) { Open(fileName); }

XMLLoader::~XMLLoader() { ReportMismatches(); }

void XMLLoader::Open(const std::string& fileName) {
  // Must come before the clearing below: the report on the previous file needs its frames and its
  // name.
  ReportMismatches();
  mNodes.clear();
  mFrames.clear();
  mFileName = fileName;
  mAtEnd = mEmptyValue = mEndConsumed = mFailed = false;
  mValid = mReader.Open(fileName);
  if (!mValid) {
    Report("isvalid", __LINE__, "Error Opening XML File, Filename: " + fileName);
    return;
  }
  if (mMatch == Match::BY_NAME) {
    ReadTree();
  } else {
    SkipRoot();
  }
}

void XMLLoader::OpenText(std::string text, const std::string& name, Match match) {
  // Must come before mMatch changes, since the report is made only if the previous text was read
  // by name.
  ReportMismatches();
  mMatch = match;
  mFileName = name;
  mAtEnd = mEmptyValue = mEndConsumed = mFailed = false;
  mReader.OpenText(std::move(text));
  mValid = true;
  if (mMatch == Match::BY_NAME) {
    ReadTree();
  } else {
    SkipRoot();
  }
}

void XMLLoader::ReadTree() {
  mNodes.clear();
  mFrames.clear();
  mMismatches.clear();
  mNoRecord = mLeafOpen = mReported = mCutShort = false;
  // Taken before any token is read, because BytesLeft answers with it after the reader is closed.
  mDataSize = mReader.BytesLeft();
  mNodes.emplace_back();  // the document
  // Built without recursion, nodes by index, so that no nesting depth can exhaust the stack.
  std::vector<uint32_t> open{0};
  while (mReader.ReadNext()) {
    // A leaf's text is taken by ReadValue below; what arrives here is text after a child or a
    // comment.
    if (mReader.Kind() == XMLReader::TOKEN_TEXT) continue;
    const std::string& tag = mReader.ElementName();
    if (mReader.Kind() == XMLReader::TOKEN_END_TAG) {
      // Closes the innermost open element of that name; a stray end tag is passed over.
      for (size_t i = open.size(); i-- > 1;) {
        if (mNodes[open[i]].tag == tag) {
          open.resize(i);
          break;
        }
      }
      continue;
    }
    if (!tag.empty() && tag[0] == '?') continue;  // the declaration
    Node n;
    n.tag = tag;
    mReader.Attributes(n.attributes);
    for (const auto& [key, value] : n.attributes) {
      if (key == "name") n.name = value;
    }
    const bool opens = !mReader.IsEmpty();
    // A self-closing leaf has no value and leaves its field alone, while a start tag directly
    // followed by its end tag holds the empty string.
    n.noValue = mReader.IsEmpty() && !mReader.IsEmptyPair();
    // Read before the next ReadNext, which would drop leading blanks that belong to a string. For
    // a container this is just the text before its first child.
    if (opens) mReader.ReadValue(n.value);
    const auto index = static_cast<uint32_t>(mNodes.size());
    mNodes[open.back()].children.push_back(index);
    mNodes.push_back(std::move(n));
    if (opens) open.push_back(index);
  }
  // Anything open besides the document lacks its end tag.
  mCutShort = open.size() > 1;
  mReader.Close();
  // The root element (whatever its name) holds the record.
  const std::vector<uint32_t>& top = mNodes[0].children;
  // This bottom frame stands for the root element. In a file without elements it points at the
  // childless document, so the first StartByName finds no record.
  mFrames.push_back(Frame{top.empty() ? 0u : top[0], 0, std::string()});
}

// With only the bottom frame left no call has opened an element, so there is nothing to ask.
const std::string* XMLLoader::NodeAttribute(const char* key) const {
  if (mFrames.size() <= 1) return nullptr;
  for (const auto& [k, v] : mNodes[mFrames.back().node].attributes) {
    if (k == key) return &v;
  }
  return nullptr;
}

// Finds the child of the innermost open element that the call means, marks it used and pushes a
// frame for it. False pushes nothing, which is why no EndElement may follow.
bool XMLLoader::StartByName(const char* typeTag, const char* fieldName, bool leaf) {
  mLeafOpen = false;
  if (!mValid || mFrames.empty()) return false;
  // With only the bottom frame present, the call asks for the record itself.
  const bool record = mFrames.size() == 1;
  Frame& frame = mFrames.back();
  const Node& parent = mNodes[frame.node];
  int64_t found = -1;
  std::string path;
  if (fieldName) {
    path = frame.path.empty() ? std::string(fieldName) : frame.path + "." + fieldName;
    // The order in the file does not matter. Used children are passed over, so asking twice for
    // one name gives its second element, if there is one.
    for (uint32_t c : parent.children) {
      if (!mNodes[c].used && mNodes[c].name == fieldName) {
        found = c;
        break;
      }
    }
  } else {
    // Entries of a list, and the record itself, have no name: they go by order.
    while (frame.cursor < parent.children.size() && mNodes[parent.children[frame.cursor]].used) ++frame.cursor;
    // The cursor has passed the used children, so the path gives the entry's place in the file:
    // the third child of Levels is "Levels[2]".
    path = frame.path + "[" + std::to_string(frame.cursor) + "]";
    if (frame.cursor < parent.children.size()) found = parent.children[frame.cursor++];
  }
  if (found < 0) {
    if (record) {
      // Makes the final report say that there is no record instead of listing fields.
      mNoRecord = true;
    } else {
      mMismatches.push_back(path + " is missing");
    }
    return false;
  }
  Node& n = mNodes[size_t(found)];
  // Set before the type check, so that an element of the wrong type is listed once and not again
  // by NoteUnused.
  n.used = true;
  if (typeTag && n.tag != typeTag) {
    if (record) {
      mNoRecord = true;
    } else {
      mMismatches.push_back(path + " is of type " + n.tag + ", not " + typeTag);
    }
    return false;
  }
  if (leaf && n.noValue) return false;
  // The record's own path would be "[0]"; leaving it empty lets its fields be listed as
  // "AudioScale" and not "[0].AudioScale". The push may move mFrames, so frame must not be used
  // after it.
  mFrames.push_back(Frame{uint32_t(found), 0, record ? std::string() : path});
  if (leaf) {
    mValue = n.value;
    mLeafOpen = true;
  }
  return true;
}

void XMLLoader::EndByName() {
  mLeafOpen = false;
  // The bottom frame stays, because StartByName needs a parent to search.
  if (mFrames.size() <= 1) return;
  NoteUnused(mFrames.back());
  mFrames.pop_back();
}

// An unknown element is listed once, without its contents. One without a name is shown by its tag,
// as in "<int>".
void XMLLoader::NoteUnused(const Frame& frame) {
  const std::vector<uint32_t>& children = mNodes[frame.node].children;
  for (uint32_t c : children) {
    const Node& n = mNodes[c];
    if (n.used) continue;
    const std::string name = n.name.empty() ? "<" + n.tag + ">" : n.name;
    bool twice = false;
    // An unused child sharing its name with a used one is a duplicate, not an unknown field.
    for (uint32_t o : children) twice = twice || (mNodes[o].used && !n.name.empty() && mNodes[o].name == n.name);
    mMismatches.push_back((frame.path.empty() ? name : frame.path + "." + name) +
                          (twice ? " is given twice (the first is read)" : " is not known here"));
  }
}

// Needs the leaf's frame still open, since the path comes from it.
void XMLLoader::NoteBadValue(const char* type) {
  mMismatches.push_back(mFrames.back().path + " holds \"" + mValue + "\", not a value of type " + type);
}

void XMLLoader::ReportMismatches() {
  if (mMatch != Match::BY_NAME || mReported || mFrames.empty()) return;
  // Set first, so that Close followed by the destructor logs once.
  mReported = true;
  // What the record's element holds beyond it, and anything beside the record in the file.
  while (mFrames.size() > 1) EndByName();
  // The bottom frame is not popped by EndByName, so its leftovers, the elements beside the record,
  // are listed here.
  if (!mNoRecord) NoteUnused(mFrames[0]);
  if (mNoRecord) {
    Log("Settings file " + mFileName +
            " holds no settings record: every setting keeps its value; the file is left as it is",
        LOG_ERROR);
    return;
  }
  if (mMismatches.empty()) return;
  std::string text = "Settings file " + mFileName + " is from another version: ";
  for (size_t i = 0; i < mMismatches.size(); ++i) text += (i ? "; " : "") + mMismatches[i];
  text += ". Those settings keep their values, the rest are read; the file is left as it is";
  Log(text, LOG_ERROR);
}

void XMLLoader::SkipRoot() {
  // The declaration is optional; the root tag after it is taken whatever its name.
  if (!mReader.ReadNext()) return;
  // Without a declaration the first token was the root tag itself, and it is already read.
  if (mReader.Kind() == XMLReader::TOKEN_START_TAG && mReader.ElementName() == "?xml") { mReader.ReadNext(); }
}

void XMLLoader::Close() {
  ReportMismatches();
  mReader.Close();
}

bool XMLLoader::NextTag() {
  while (mReader.ReadNext()) {
    if (mReader.Kind() != XMLReader::TOKEN_TEXT) return true;
  }
  return false;
}

// Makes IsValid false but does not stop the reading. Callers at the end of the data set mAtEnd
// first, since the reader's name would still be that of an earlier tag.
void XMLLoader::ReportMismatch(const char* which, const char* expected) {
  mFailed = true;
  std::string found = mAtEnd ? std::string("end of file") : mReader.ElementName();
  Report("Reader->ElementName() == nametype", __LINE__,
         std::string("XML File is not correct: ") + which + "!=ExpectedTag " + found + " != " + expected +
             "\nIn file " + mFileName);
}

bool XMLLoader::StartElement(const char* typeTag, const char* fieldName, bool leaf, int code, void* address) {
  (void)code;
  (void)address;
  if (mMatch == Match::BY_NAME) return StartByName(typeTag, fieldName, leaf);
  mEmptyValue = mEndConsumed = false;
  // After the end of the data every further call is skipped here, which keeps it to one report.
  if (!mValid || mAtEnd) return false;
  if (!NextTag()) {
    mAtEnd = true;
    mFailed = true;
    if (typeTag) ReportMismatch("StartFileTag", typeTag);
    return false;
  }
  bool isStart = mReader.Kind() == XMLReader::TOKEN_START_TAG;
  // A start tag of another type is reported and still opened, so its value is read into the field.
  if (typeTag && (!isStart || !SameName(mReader.ElementName(), typeTag))) { ReportMismatch("StartFileTag", typeTag); }
  if (!isStart) return false;  // an end tag opens nothing
  if (mReader.IsEmptyPair()) {
    // <string name="s"></string> holds the empty string; its end tag is already read.
    if (leaf) {
      // TakeValue then gives an empty text and EndElement reads no further tag.
      mEmptyValue = mEndConsumed = true;
      return true;
    }
    // An empty container is skipped whole: no EndElement follows, so nothing may stay pending
    // for the parent's end tag.
    return false;
  }
  return !mReader.IsEmpty();
}

void XMLLoader::EndElement(const char* typeTag, bool leaf) {
  (void)leaf;
  if (mMatch == Match::BY_NAME) {
    EndByName();
    return;
  }
  mEmptyValue = false;
  if (mEndConsumed) {
    mEndConsumed = false;
    return;
  }
  if (!mValid || mAtEnd) return;
  // If the leaf's value was never asked for, its text is still ahead and NextTag passes over it.
  if (!NextTag()) {
    mAtEnd = true;
    mFailed = true;
    if (typeTag) ReportMismatch("EndFileTag", typeTag);
    return;
  }
  if (typeTag && (mReader.Kind() != XMLReader::TOKEN_END_TAG || !SameName(mReader.ElementName(), typeTag))) {
    ReportMismatch("EndFileTag", typeTag);
  }
}

bool XMLLoader::TakeValue() {
  if (mMatch == Match::BY_NAME) return mLeafOpen;
  if (!mValid || mAtEnd) return false;
  // The reader already stands behind the end tag, so ReadValue would pick up the blanks before the
  // next element.
  if (mEmptyValue) {
    mValue.clear();
    return true;
  }
  // Moves the reader to the next tag, so a leaf's text can be taken only once.
  mReader.ReadValue(mValue);
  return true;
}

void XMLLoader::ValueString(std::string& value) {
  if (TakeValue()) value = mValue;
}

// Takes the first character's code, not a number: "7" gives 55.
void XMLLoader::ValueByte(uint8_t& value) {
  if (TakeValue() && !mValue.empty()) value = static_cast<uint8_t>(mValue[0]);
}

void XMLLoader::ValueChar(char& value) {
  if (TakeValue() && !mValue.empty()) value = mValue[0];
}

void XMLLoader::ValueBool(bool& value) {
  // In order, an unusable text just leaves the flag as it was.
  if (TakeValue() && !ParseBool(mValue, value) && mMatch == Match::BY_NAME) NoteBadValue("bool");
}

template <class T>
void XMLLoader::ValueNumber(T& value, const char* type) {
  if (!TakeValue() || ParseNumber(mValue, value)) return;
  // By name the field's entry in the file's report says it; no second report.
  if (mMatch == Match::BY_NAME) {
    NoteBadValue(type);
  } else {
    // Kept until TakeUnreadValue asks, so one query can cover several fields.
    mUnreadValue = true;
  }
}

void XMLLoader::ValueUInt(uint32_t& value) { ValueNumber(value, "uint"); }
void XMLLoader::ValueDouble(double& value) { ValueNumber(value, "real"); }
void XMLLoader::ValueInt(int32_t& value) { ValueNumber(value, "int"); }
void XMLLoader::ValueFloat(float& value) { ValueNumber(value, "real"); }

// In order these are the attributes of the tag read last, so they must be asked for before a child
// is started. By name they belong to the innermost open element.
const std::string* XMLLoader::FindAttribute(const char* key) const {
  if (!key) return nullptr;
  return mMatch == Match::BY_NAME ? NodeAttribute(key) : mReader.FindAttribute(key);
}

void XMLLoader::AttributeString(const char* key, std::string& value) {
  if (const std::string* v = FindAttribute(key)) value = *v;
}

void XMLLoader::AttributeUInt(const char* key, uint32_t& value) {
  const std::string* v = FindAttribute(key);
  if (mMatch == Match::BY_NAME && mFrames.size() > 1 && key && std::strcmp(key, "size") == 0) {
    // A list holds the entries it holds, whatever its count says.
    const auto held = static_cast<uint32_t>(mNodes[mFrames.back().node].children.size());
    uint32_t said = 0;
    if (!v || !ParseNumber(*v, said) || said != held) {
      mMismatches.push_back(mFrames.back().path + " says " + (v ? *v : std::string("no")) + " entries and holds " +
                            std::to_string(held));
    }
    value = held;
    return;
  }
  if (v) ParseNumber(*v, value);
}

void XMLLoader::AttributeBool(const char* key, bool& value) {
  if (const std::string* v = FindAttribute(key)) ParseBool(*v, value);
}

}  // namespace DREV
