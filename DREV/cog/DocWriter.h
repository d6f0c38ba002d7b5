#pragma once
// The documentation file of a composer: "AutoDoc\<name>.xml", shown through "DocXSLT.xsl".
#include <cstdint>
#include <string>

namespace DREV {

class CogComposer;

// The type names of a signature, joined by ",", one per non-zero byte from the lowest.
std::string SignatureText(uint32_t paramHash);
// The document text of a composer.
std::string ComposerDocText(const CogComposer& composer);
// Writes the document; a name is cleaned so it stays a single file inside "AutoDoc".
bool WriteComposerDoc(const CogComposer& composer);

}  // namespace DREV
