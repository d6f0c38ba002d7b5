#include "platform/sys/PathResolver.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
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

std::FILE* OpenDataFile(const std::string& enginePath) {
  if (enginePath.empty()) return nullptr;
  std::FILE* f = std::fopen(ResolvePath(enginePath).c_str(), "rb");
  if (!f) return nullptr;
  struct stat st;
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

bool ReadDataFile(const std::string& enginePath, std::string* out, size_t maxBytes) {
  out->clear();
  std::FILE* f = OpenDataFile(enginePath);
  if (!f) return false;
  struct stat st;
  if (::fstat(::fileno(f), &st) == 0) out->reserve(std::min(static_cast<size_t>(st.st_size), maxBytes));
  // A file that grew since fstat still reads whole.
  char buf[65536];
  while (out->size() < maxBytes && !std::ferror(f)) {
    size_t want = std::min(sizeof buf, maxBytes - out->size());
    size_t n = std::fread(buf, 1, want, f);
    if (n == 0) break;
    out->append(buf, n);
  }
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) out->clear();
  return ok;
}

}  // namespace plat
