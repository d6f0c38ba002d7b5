#pragma once
// A cog written in one of the stream forms and read back into a new cog of its archetype: the XML
// cog file read by the cog manager, or the binary image read into a freshly made cog.
#include <gtest/gtest.h>

#include <string>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogFiles.h"
#include "DREV/cog/CogManager.h"
#include "DREV/stream/Serialization.h"
#include "common/TempDir.h"

namespace drevtest {

enum class StreamForm { Xml, Binary };

inline const char* FormName(StreamForm f) { return f == StreamForm::Xml ? "xml" : "binary"; }

// The copy, initialised; null (with a test failure) when it could not be read. The caller runs
// in a folder of its own: the XML form writes a file there.
inline DREV::Cog* RoundTrip(DREV::Cog& cog, StreamForm form, const std::string& archetype) {
  DREV::CogManager& cm = DREV::CogManager::Instance();
  if (form == StreamForm::Xml) {
    const std::string file = "roundtrip-" + archetype + ".xml";
    EXPECT_TRUE(DREV::SaveCogToXmlFile(cog, file));
    DREV::Cog* back = cm.Create(file);
    EXPECT_NE(back, nullptr) << ReadFile(file);
    return back;
  }
  const std::string image = DREV::SaveCogImage(cog);
  DREV::Cog* back = cm.Allocate(archetype);
  EXPECT_NE(back, nullptr);
  if (!back) return nullptr;
  EXPECT_TRUE(DREV::LoadCogImage(image, *back));
  back->Init();
  return back;
}

}  // namespace drevtest
