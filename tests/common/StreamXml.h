#pragma once
// Builds fixture files in the stream's XML form: the document head, an element with named
// leaves, lists and nested records, each text escaped, closed in order by Text().
//   StreamXml("EngineConfig").String("MotD", "Hello").Int("WindowX", 800).Text()
#include <string>
#include <vector>

namespace drevtest {

class StreamXml {
 public:
  explicit StreamXml(const std::string& root) { Open(root); }

  StreamXml& String(const std::string& name, const std::string& value) { return Leaf("string", name, Escape(value)); }
  StreamXml& Bool(const std::string& name, bool value) { return Leaf("bool", name, value ? "true" : "false"); }
  StreamXml& Int(const std::string& name, long long value) { return Leaf("int", name, std::to_string(value)); }
  StreamXml& Uint(const std::string& name, unsigned long long value) {
    return Leaf("uint", name, std::to_string(value));
  }
  // Reals as written text, so a fixture can hold exactly what a file would.
  StreamXml& Real(const std::string& name, const std::string& text) { return Leaf("real", name, text); }
  StreamXml& Vector(const std::string& name, const std::string& x, const std::string& y, const std::string& z) {
    return Open("vector", name).Real("x", x).Real("y", y).Real("z", z).Close();
  }
  // Any leaf element: <type name="name">text</type>, the text as given.
  StreamXml& Leaf(const std::string& type, const std::string& name, const std::string& text) {
    mText += Indent() + "<" + type + " name=\"" + Escape(name) + "\">" + text + "</" + type + ">\n";
    return *this;
  }
  // A list of items <itemType>text</itemType>.
  StreamXml& List(const std::string& name, const std::string& itemType, const std::vector<std::string>& items) {
    mText += Indent() + "<list name=\"" + Escape(name) + "\" size=\"" + std::to_string(items.size()) + "\" type=\"" +
             Escape(itemType) + "\">\n";
    for (const std::string& item : items)
      mText += Indent() + "\t<" + itemType + ">" + Escape(item) + "</" + itemType + ">\n";
    mText += Indent() + "</list>\n";
    return *this;
  }
  // A nested element, with a name attribute when one is given and any further attributes as
  // written ("CompID=\"5\"").
  StreamXml& Open(const std::string& tag, const std::string& name = "", const std::string& attributes = "") {
    mText += Indent() + "<" + tag;
    if (!name.empty()) mText += " name=\"" + Escape(name) + "\"";
    if (!attributes.empty()) mText += " " + attributes;
    mText += ">\n";
    mOpen.push_back(tag);
    return *this;
  }
  StreamXml& Close() {
    if (mOpen.empty()) return *this;
    std::string tag = mOpen.back();
    mOpen.pop_back();
    mText += Indent() + "</" + tag + ">\n";
    return *this;
  }
  // Lines written as they are, for what the builder does not know.
  StreamXml& Raw(const std::string& text) {
    mText += text;
    return *this;
  }
  // The whole document, every open element closed.
  std::string Text() const {
    StreamXml copy = *this;
    while (!copy.mOpen.empty()) copy.Close();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n" + copy.mText + "</Stream>\n";
  }

  static std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
      }
    }
    return out;
  }

 private:
  std::string Indent() const { return std::string(mOpen.size(), '\t'); }

  std::string mText;
  std::vector<std::string> mOpen;
};

// A composition file of the given components (CompIDs as text) with no functions, update
// functions or archetypes of its own.
inline std::string CompositionFile(const std::string& cogName, const std::string& group,
                                   const std::vector<std::string>& compIDs) {
  return StreamXml("FileComposition")
      .String("CogName", cogName)
      .String("GroupName", group)
      .List("Components", "CompID", compIDs)
      .List("Functions", "Funcmapping", {})
      .List("UpdateList", "func", {})
      .List("Archetypes", "Archetype", {})
      .Text();
}

}  // namespace drevtest
