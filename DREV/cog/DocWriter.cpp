/*
 * Builds an XML page listing a composer's bound functions with their parameter types, and saves it
 * to disk. WriteComposerDoc opens a file under a cleaned name and writes the text from
 * ComposerDocText, which gets each parameter list from SignatureText.
 */
#include "DREV/cog/DocWriter.h"

#include <cstdio>

#include "DREV/base/TypeCode.h"
#include "DREV/call/BoundFunction.h"
#include "DREV/cog/CogComposer.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

// Names come from data files: keep the document well-formed whatever they hold.
std::string Escape(const std::string& text) {
  // Works on the source characters one at a time, so the ampersands it adds are not escaped again.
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

// One file name: no folder parts, no characters a file system rejects.
std::string CleanFileName(const std::string& name) {
  std::string out;
  for (char c : name) {
    // Where char is signed, bytes from 128 up would be negative and count as control characters.
    unsigned char u = static_cast<unsigned char>(c);
    bool bad = u < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
               c == '>' || c == '|';
    out += bad ? '_' : c;
  }
  // An empty name becomes "_" and ".." becomes "_..".
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

}  // namespace

std::string SignatureText(uint32_t paramHash) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    // Zero bytes are skipped wherever they stand: 0x00020001 gives the names of codes 1 and 2,
    // just as 0x0201 does.
    uint32_t code = (paramHash >> (8 * i)) & 0xFF;
    if (!code) continue;
    if (!out.empty()) out += ",";
    out += TypeCodeDocName(code);
  }
  return out;
}

std::string ComposerDocText(const CogComposer& composer) {
  std::string t;
  t += "<?xml version=\"1.0\" ?> \n";
  t += "<?xml-stylesheet type=\"text/xsl\" href=\"DocXSLT.xsl\" ?>\n";
  t += "<CogDoc name=\"" + Escape(composer.GetName()) + "\">\n";
  t += "<MappedData>\n";
  // No data-member tables are filled, so no DataMember entries.
  t += "</MappedData>\n";
  t += "<MappedFuncs>\n";
  for (const auto& [name, binding] : composer.GetFunctions()) {
    t += "<Func>\n";
    t += "<Name>" + Escape(name) + "</Name>\n";
    t += "<Params> (" + SignatureText(binding->ParamHash()) + ") </Params></Func>\n";
  }
  t += "</MappedFuncs>\n";
  t += "</CogDoc>\n";
  return t;
}

bool WriteComposerDoc(const CogComposer& composer) {
  std::string path = plat::ResolvePath("AutoDoc\\" + CleanFileName(composer.GetName()) + ".xml");
  // Binary mode keeps the line ends as written. fopen creates no folders, so a missing "AutoDoc"
  // returns false.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::string text = ComposerDocText(composer);
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  std::fclose(f);
  return ok;
}

}  // namespace DREV
