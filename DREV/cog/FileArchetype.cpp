#include "DREV/cog/FileArchetype.h"

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogFiles.h"
#include "DREV/cog/CogManager.h"
#include "DREV/console/Console.h"

namespace DREV {

Cog* FileArchetype::CreateCog(uint32_t id) {
  CogManager& manager = CogManager::Instance();
  // Archetypes registered by hand could name each other in a ring.
  if (mBusy) return nullptr;
  mBusy = true;
  Cog* cog = manager.CreateFromArchetype(mComposition, id);
  mBusy = false;
  if (!cog) return nullptr;
  bool loaded;
  if (mCached) {
    loaded = LoadCogImage(mImage, *cog);
  } else {
    loaded = LoadCogData(mFile, *cog);
    if (loaded && manager.CacheBinaryArchetypes) {
      Console::Instance().Log("Saving Archetype: " + mComposition, LOG_ENGINE);
      mImage = SaveCogImage(*cog);
      mCached = true;
    }
  }
  if (!loaded) {
    // A bad file makes no cog: take back what making it did.
    manager.LeaveGroup(cog->GetArchetype()->GetGroupName(), id);
    delete cog;
    return nullptr;
  }
  return cog;
}

void FileArchetype::DropImage() {
  mImage.clear();
  mImage.shrink_to_fit();
  mCached = false;
}

}  // namespace DREV
