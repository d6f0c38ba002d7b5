// Directory listing, current directory and readability checks on POSIX.
#include "platform/sys/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plat {

std::string CurrentDirectory() {
  std::vector<char> buf(1024);
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return std::string(buf.data());
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
}

bool CanReadFile(const std::string& path) {
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return ok;
}

bool MakeFolder(const std::string& path) {
  if (path.empty()) return false;
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

bool EndsWithExtension(const char* name, const std::string& extension) {
  size_t n = std::strlen(name);
  size_t e = extension.size();
  if (n < e + 1) return false;
  if (name[n - e - 1] != '.') return false;
  return ::strcasecmp(name + (n - e), extension.c_str()) == 0;
}

}  // namespace

std::vector<std::string> ListDirectory(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (EndsWithExtension(e->d_name, extension)) names.emplace_back(e->d_name);
  }
  ::closedir(d);
  // Names equal but for case keep a fixed order too.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int c = ::strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

}  // namespace plat
