#include "platform/sys/PathResolver.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

namespace plat {

namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals name ignoring case, or empty when none does.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string NativeSeparators(const std::string& enginePath) {
  std::string p = enginePath;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

std::string ResolvePath(const std::string& enginePath) {
  std::string p = NativeSeparators(enginePath);
  if (p.empty() || Exists(p)) return p;

  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    if (slash == std::string::npos) slash = p.size();
    parts.push_back(p.substr(start, slash - start));
    start = slash + 1;
  }
  std::string built = (p[0] == '/') ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;
    std::string candidate = built.empty() || built == "/" ? built + part : built + "/" + part;
    if (part != "." && part != ".." && !Exists(candidate)) {
      std::string match = FindNoCase(built, part);
      if (match.empty()) return p;
      candidate = built.empty() || built == "/" ? built + match : built + "/" + match;
    }
    built = candidate;
  }
  return built;
}

}  // namespace plat
