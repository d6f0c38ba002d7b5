#pragma once
// The seed inputs of a fuzz target, made by the target itself at start: written to a private
// folder under /tmp (removed at exit) and handed to libFuzzer with -seed_inputs, so every run,
// bounded or not, starts from the same few valid files and no corpus has to be kept anywhere.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzzseeds {

class SeedFolder {
 public:
  SeedFolder() {
    char pattern[] = "/tmp/drev-fuzz-seeds-XXXXXX";
    if (const char* made = mkdtemp(pattern)) mFolder = made;
  }
  ~SeedFolder() {
    std::error_code ignored;
    if (!mFolder.empty()) std::filesystem::remove_all(mFolder, ignored);
  }
  SeedFolder(const SeedFolder&) = delete;
  SeedFolder& operator=(const SeedFolder&) = delete;

  // Adds a seed holding these bytes.
  void Add(const std::string& name, const std::string& bytes) {
    std::string path = Reserve(name);
    if (path.empty()) return;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  // The path of a seed that the caller writes itself (through the engine's own writers).
  std::string Reserve(const std::string& name) {
    if (mFolder.empty()) return std::string();
    mFiles.push_back(mFolder + "/" + name);
    return mFiles.back();
  }
  // Adds -seed_inputs naming every seed to the fuzzer's arguments, unless the caller gave one.
  void Use(int* argc, char*** argv) {
    if (mFiles.empty()) return;
    for (int i = 1; i < *argc; ++i)
      if (std::strncmp((*argv)[i], "-seed_inputs=", 13) == 0) return;
    mFlag = "-seed_inputs=";
    for (size_t i = 0; i < mFiles.size(); ++i) mFlag += (i ? "," : "") + mFiles[i];
    mArgs.assign(*argv, *argv + *argc);
    mArgs.push_back(mFlag.data());
    mArgs.push_back(nullptr);
    *argc += 1;
    *argv = mArgs.data();
  }

 private:
  std::string mFolder;
  std::vector<std::string> mFiles;
  std::string mFlag;
  std::vector<char*> mArgs;
};

// The one seed folder of the running target.
inline SeedFolder& Folder() {
  static SeedFolder folder;
  return folder;
}

}  // namespace fuzzseeds
