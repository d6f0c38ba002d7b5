#pragma once
// An archetype that makes its composition's cog and reads its values from a cog file, keeping
// a binary image of the first result so later cogs skip the XML.
#include <string>

#include "DREV/cog/Archetype.h"

namespace DREV {

class FileArchetype : public Archetype {
 public:
  FileArchetype(const std::string& composition, const std::string& file) : mComposition(composition), mFile(file) {}

  Cog* CreateCog(uint32_t id) override;
  // The composition's name, not the name the archetype is registered under.
  std::string GetName() const override { return mComposition; }
  void WriteDoc() override {}

  bool IsCached() const { return mCached; }
  // Back to reading the cog file (its composition was replaced).
  void DropImage();
  const std::string& GetFile() const { return mFile; }

 private:
  std::string mComposition;
  std::string mFile;
  std::string mImage;  // the binary image once cached
  bool mCached = false;
  bool mBusy = false;  // making a cog right now
};

}  // namespace DREV
