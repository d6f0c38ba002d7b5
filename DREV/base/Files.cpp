/*
 * Splits engine paths by text alone and asks the platform layer about the disk. FileExists and
 * ListFiles resolve their path first, while the name helpers measure from NameStart, so a dot in a
 * folder name is not taken for an extension.
 */
#include "DREV/base/Files.h"

#include "platform/sys/FileSystem.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

std::string gWorkingFolder;

// Start of the file name within path.
size_t NameStart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

void InitWorkingFolder() {
  std::string cwd = plat::CurrentDirectory();
  // Without a readable directory names stay relative rather than pointing at the root.
  gWorkingFolder = cwd.empty() ? std::string() : cwd + "/";
}

std::string GetWorkingFolder() { return gWorkingFolder; }

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  return plat::CanReadFile(plat::ResolvePath(path));
}

bool Exists(std::string path) { return FileExists(path); }

std::string GetFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string GetBaseName(const std::string& path) {
  // The search starts at the name and the folder is kept: "a.b/sky.large.dds" gives "a.b/sky".
  size_t dot = path.find('.', NameStart(path));
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string GetExtension(const std::string& path) {
  size_t start = NameStart(path);
  size_t dot = path.find_last_of('.');
  // In "data.v2/readme" the last dot is at 4 but the name starts at 8, so the result is empty.
  if (dot == std::string::npos || dot < start) return {};
  return path.substr(dot + 1);
}

void ListFiles(std::vector<std::string>& out, const std::string& folder, const std::string& extension) {
  for (std::string& name : plat::ListDirectory(plat::ResolvePath(folder), extension)) {
    out.push_back(std::move(name));
  }
}

}  // namespace DREV
