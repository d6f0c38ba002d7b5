#pragma once
// The tokenizer under the XML stream loader; the cog manager and the widget loader also use it
// to look at a file's root element. It reads the text form the XML writer produces.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace DREV {

class XMLReader {
 public:
  enum TokenKind { TOKEN_NONE, TOKEN_TEXT, TOKEN_START_TAG, TOKEN_END_TAG };

  // Opens a file relative to the working folder and goes to its first tag.
  bool Open(const std::string& fileName);
  // Reads text held in memory as if it were a file's content.
  void OpenText(std::string text);
  void Close();

  // Reads the next tag or text; false at the end of the data.
  bool ReadNext();

  // The name of the last tag read ("?xml" for the declaration).
  const std::string& ElementName() const { return mName; }
  // The current element has no value: a self-closing tag, or a start tag directly followed
  // by its own end tag.
  bool IsEmpty() const { return mEmpty; }
  // The start tag was directly followed by its own end tag, which was read with it.
  bool IsEmptyPair() const { return mEmptyPair; }
  TokenKind Kind() const { return mKind; }
  // The current text token, entities decoded.
  const std::string& Text() const { return mText; }
  // An attribute of the current start tag; "" when it has none of that name.
  std::string GetAttribute(const std::string& name) const;
  // The same, or null when the tag has no such attribute.
  const std::string* FindAttribute(const std::string& name) const;
  // Every attribute of the current start tag, decoded, in order; a later duplicate replaces the
  // earlier one in place.
  void Attributes(std::vector<std::pair<std::string, std::string>>& out) const;

  // The value text right after the start tag just read, up to the next tag, every byte kept
  // and entities decoded.
  void ReadValue(std::string& out);
  // Bytes not read yet.
  size_t BytesLeft() const { return mData.size() - mPos; }

 private:
  void ParseTag(const char* begin, const char* end);
  void ParseAttributes(const char* p, const char* end) const;
  // Parses the current tag's attributes the first time one is asked for.
  void EnsureAttributes() const {
    if (mAttributesParsed) return;
    mAttributesParsed = true;
    ParseAttributes(mData.data() + mAttributesBegin, mData.data() + mAttributesEnd);
  }

  std::string mData;
  size_t mPos = 0;
  TokenKind mKind = TOKEN_NONE;
  std::string mName;
  std::string mText;
  bool mEmpty = false;
  bool mEmptyPair = false;
  // The current tag's attributes as places in the data; a value is decoded only when asked for
  // (the loader asks for few, and most tags carry a "name" nobody reads).
  struct Attribute {
    size_t key = 0, keyLength = 0, value = 0, valueLength = 0;
    mutable std::string decoded;
    mutable bool ready = false;
  };
  // The attributes are parsed from the tag's text only when one is first asked for.
  mutable std::vector<Attribute> mAttributes;  // the first mAttributeCount are current
  mutable size_t mAttributeCount = 0;
  mutable bool mAttributesParsed = true;
  size_t mAttributesBegin = 0, mAttributesEnd = 0;  // the tag's text after its name
};

// Appends [begin, end) to out with the entities &amp; &lt; &gt; &quot; &apos; decoded.
void AppendXMLDecoded(std::string& out, const char* begin, const char* end);

}  // namespace DREV
