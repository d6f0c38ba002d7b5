/*
 * Splits XML text held whole in mData into tokens, one for each ReadNext, with mPos marking where
 * the next one starts. ReadNext finds a tag's bounds and ParseTag takes its name; the attributes
 * stay a mere range until they are asked for. ReadValue reads from the same mPos, so it must
 * directly follow the start tag whose text is wanted. Attributes are kept as offsets into mData
 * and are given up at the next ReadNext or Close.
 */
#include "DREV/stream/XMLReader.h"

#include <cstdio>
#include <cstring>

#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// length counts the whole name with its '&' and ';' and must agree with it, as it is both compared
// and skipped.
struct Entity {
  const char* name;
  size_t length;
  char value;
};
// Numeric references are not in the table, so "&#65;" passes through unchanged.
constexpr Entity kEntities[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

}  // namespace

// Appends without clearing out. Decoded text is not looked at again, so "&amp;lt;" becomes "&lt;"
// and not "<".
void AppendXMLDecoded(std::string& out, const char* begin, const char* end) {
  const char* p = begin;
  while (p < end) {
    const char* amp = static_cast<const char*>(std::memchr(p, '&', end - p));
    if (!amp) {
      out.append(p, end);
      return;
    }
    out.append(p, amp);
    p = amp;
    bool decoded = false;
    for (const Entity& e : kEntities) {
      // The length is tested first so that the comparison cannot run past end; a cut "&am" stays
      // as it is.
      if (static_cast<size_t>(end - p) >= e.length && std::memcmp(p, e.name, e.length) == 0) {
        out.push_back(e.value);
        p += e.length;
        decoded = true;
        break;
      }
    }
    if (!decoded) out.push_back(*p++);  // a lone '&' stays as it is
  }
}

bool XMLReader::Open(const std::string& fileName) {
  Close();
  if (!plat::ReadDataFile(fileName, &mData)) return false;
  // Whatever stands before the first '<', such as a byte order mark, is skipped. Without any '<'
  // the position is the end, and ReadNext returns false at once.
  const void* lt = std::memchr(mData.data(), '<', mData.size());
  mPos = lt ? static_cast<const char*>(lt) - mData.data() : mData.size();
  return true;
}

void XMLReader::OpenText(std::string text) {
  Close();
  mData = std::move(text);
  const void* lt = std::memchr(mData.data(), '<', mData.size());
  mPos = lt ? static_cast<const char*>(lt) - mData.data() : mData.size();
}

void XMLReader::Close() {
  mData.clear();
  // clear alone would keep the capacity of a large file.
  mData.shrink_to_fit();
  mPos = 0;
  mKind = TOKEN_NONE;
  mName.clear();
  mText.clear();
  mEmpty = mEmptyPair = false;
  mAttributes.clear();
  mAttributeCount = 0;
  mAttributesParsed = true;  // nothing left to parse them from
}

// At the end of the data it returns false and leaves mKind and mName as the last token set them.
bool XMLReader::ReadNext() {
  mEmpty = mEmptyPair = false;
  // Text and end tags thereby have no attributes, rather than those of the tag before.
  mAttributeCount = 0;
  mAttributesParsed = true;
  const char* data = mData.data();
  const char* end = data + mData.size();
  const char* p = data + mPos;
  for (;;) {
    while (p < end && IsBlank(*p)) ++p;
    if (p >= end) {
      mPos = mData.size();
      return false;
    }
    if (*p != '<') {
      // Text runs from its first non-blank character up to the next tag.
      const char* lt = static_cast<const char*>(std::memchr(p, '<', end - p));
      const char* stop = lt ? lt : end;
      mText.clear();
      AppendXMLDecoded(mText, p, stop);
      mKind = TOKEN_TEXT;
      mPos = stop - data;
      return true;
    }
    if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
      const char* close = nullptr;
      // Starts behind the opening dashes, so "<!-->" does not close itself.
      for (const char* q = p + 4; q + 3 <= end; ++q) {
        if (q[0] == '-' && q[1] == '-' && q[2] == '>') {
          close = q;
          break;
        }
      }
      if (!close) {
        mPos = mData.size();
        return false;
      }
      p = close + 3;
      continue;
    }
    // A tag runs to the first '>' outside a quoted attribute value.
    // Quoted values are skipped whole with memchr: most tags hold one, and scanning them
    // byte by byte was most of the reading.
    const char* q = p + 1;
    while (q < end) {
      char c = *q;
      if (c == '>') break;
      if (c == '"' || c == '\'') {
        const char* close = static_cast<const char*>(std::memchr(q + 1, c, size_t(end - q - 1)));
        // An unclosed quote runs to the end and makes the tag unterminated.
        q = close ? close + 1 : end;
        continue;
      }
      ++q;
    }
    if (q >= end) {  // an unterminated tag ends the data
      mPos = mData.size();
      return false;
    }
    if (p[1] == '!') {  // other markup declarations carry nothing for a stream
      p = q + 1;
      continue;
    }
    // Set before ParseTag, which looks at the text behind the tag from here and may move mPos on.
    mPos = (q + 1) - data;
    ParseTag(p + 1, q);
    return true;
  }
}

// The range lies between '<' and '>', both excluded.
void XMLReader::ParseTag(const char* begin, const char* end) {
  const char* p = begin;
  if (p < end && *p == '/') {
    mKind = TOKEN_END_TAG;
    ++p;
    while (p < end && IsBlank(*p)) ++p;
    const char* n = p;
    while (p < end && !IsBlank(*p)) ++p;
    mName.assign(n, p);
    return;
  }
  mKind = TOKEN_START_TAG;
  bool selfClosing = end > p && end[-1] == '/';
  // Keeps the slash out of the name and the attributes: "<a/>" is named "a".
  if (selfClosing) --end;
  const char* n = p;
  while (p < end && !IsBlank(*p)) ++p;
  mName.assign(n, p);
  mAttributesBegin = size_t(p - mData.data());
  mAttributesEnd = size_t(end - mData.data());
  mAttributesParsed = false;
  if (selfClosing) {
    mEmpty = true;
    return;
  }
  // A start tag directly followed by its own end tag is one element with an empty value.
  const char* data = mData.data();
  const char* fileEnd = data + mData.size();
  const char* r = data + mPos;
  // Only an end tag with nothing before it counts; "<a> </a>" holds a blank and is read as an
  // ordinary element.
  if (fileEnd - r >= 2 && r[0] == '<' && r[1] == '/') {
    const char* s = r + 2;
    if (static_cast<size_t>(fileEnd - s) >= mName.size() && std::memcmp(s, mName.data(), mName.size()) == 0) {
      s += mName.size();
      while (s < fileEnd && IsBlank(*s)) ++s;
      // Rejects a longer name that merely begins alike, as in "<a></ab>".
      if (s < fileEnd && *s == '>') {
        // The end tag is consumed here and no token will come for it; mEmptyPair tells the caller
        // so.
        mPos = (s + 1) - data;
        mEmpty = mEmptyPair = true;
      }
    }
  }
}

void XMLReader::ParseAttributes(const char* p, const char* end) const {
  while (p < end) {
    while (p < end && IsBlank(*p)) ++p;
    if (p >= end) return;
    const char* k = p;
    while (p < end && *p != '=' && !IsBlank(*p)) ++p;
    const char* kEnd = p;
    while (p < end && IsBlank(*p)) ++p;
    if (p >= end || *p != '=') {
      if (kEnd == k) ++p;  // stray character (such as the '?' closing the declaration)
      // A key without '=' is dropped.
      continue;
    }
    ++p;
    while (p < end && IsBlank(*p)) ++p;
    const char* v = p;
    const char* vEnd;
    // A quoted value ends at the same kind of quote, so it may hold the other kind; an unquoted
    // one ends at a blank.
    if (p < end && (*p == '"' || *p == '\'')) {
      char quote = *p++;
      v = p;
      while (p < end && *p != quote) ++p;
      vEnd = p;
      if (p < end) ++p;
    } else {
      while (p < end && !IsBlank(*p)) ++p;
      vEnd = p;
    }
    const char* data = mData.data();
    Attribute* slot = nullptr;
    for (size_t i = 0; i < mAttributeCount; ++i) {
      Attribute& a = mAttributes[i];
      if (a.keyLength == static_cast<size_t>(kEnd - k) && std::memcmp(data + a.key, k, kEnd - k) == 0) {
        slot = &a;  // a later duplicate replaces the earlier one
        break;
      }
    }
    if (!slot) {
      // Slots are reused from tag to tag so that reading does not allocate.
      if (mAttributeCount == mAttributes.size()) mAttributes.emplace_back();
      // The slot's address is taken after the possible growth above, which may move the slots.
      slot = &mAttributes[mAttributeCount++];
      slot->key = size_t(k - data);
      slot->keyLength = size_t(kEnd - k);
    }
    slot->value = size_t(v - data);
    slot->valueLength = size_t(vEnd - v);
    // A reused slot may still hold the decoded text of an earlier tag.
    slot->ready = false;
  }
}

// A missing attribute and an empty one look alike here; FindAttribute tells them apart by null.
std::string XMLReader::GetAttribute(const std::string& name) const {
  const std::string* v = FindAttribute(name);
  return v ? *v : std::string();
}

const std::string* XMLReader::FindAttribute(const std::string& name) const {
  EnsureAttributes();
  const char* data = mData.data();
  for (size_t i = 0; i < mAttributeCount; ++i) {
    const Attribute& a = mAttributes[i];
    if (a.keyLength != name.size() || std::memcmp(data + a.key, name.data(), name.size()) != 0) continue;
    // Decoded at the first request and kept for later ones on the same tag. The returned pointer
    // leads into the slot, so copy the text before reading on.
    if (!a.ready) {
      a.decoded.clear();
      AppendXMLDecoded(a.decoded, data + a.value, data + a.value + a.valueLength);
      a.ready = true;
    }
    return &a.decoded;
  }
  return nullptr;
}

// Gives copies, which outlast the reader's data, in the order the keys first appear.
void XMLReader::Attributes(std::vector<std::pair<std::string, std::string>>& out) const {
  out.clear();
  EnsureAttributes();
  const char* data = mData.data();
  for (size_t i = 0; i < mAttributeCount; ++i) {
    const Attribute& a = mAttributes[i];
    std::string value;
    AppendXMLDecoded(value, data + a.value, data + a.value + a.valueLength);
    out.emplace_back(std::string(data + a.key, a.keyLength), std::move(value));
  }
}

// Keeps leading blanks, unlike a text token, and stops at the next '<' even if that opens a
// comment: "5<!-- x -->6" gives "5". Standing at a '<' already, it gives an empty text and does
// not move.
void XMLReader::ReadValue(std::string& out) {
  out.clear();
  const char* data = mData.data();
  const char* p = data + mPos;
  const char* end = data + mData.size();
  const char* lt = static_cast<const char*>(std::memchr(p, '<', end - p));
  const char* stop = lt ? lt : end;
  AppendXMLDecoded(out, p, stop);
  mPos = stop - data;
}

}  // namespace DREV
