#pragma once
// The seed inputs of a fuzz target, made by the target itself at start: written to a private
// folder under /tmp (removed at exit) and handed to libFuzzer with -seed_inputs, so every run,
// bounded or not, starts from the same few valid files and no corpus has to be kept anywhere.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// A shipped data file of the source tree (relative to data/), so the seeds follow the data; empty
// when it is missing.
inline std::string DataFile(const std::string& name) {
  std::ifstream in(std::string(DREV_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes a private working folder under /tmp (removed at exit) the current one, so the inputs the
// target writes and the relative names the readers open stay inside it. False when it failed.
inline bool WorkInPrivateFolder() {
  struct Work {
    std::string path;
    Work() {
      char pattern[] = "/tmp/drev-fuzz-work-XXXXXX";
      if (const char* made = mkdtemp(pattern)) path = made;
    }
    ~Work() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static Work work;
  return !work.path.empty() && ::chdir(work.path.c_str()) == 0;
}

// Writes bytes to a file of the working folder, making its folders.
inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::error_code ignored;
  const std::filesystem::path path(name);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace fuzzseeds
