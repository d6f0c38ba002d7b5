#pragma once
// Stands in for the Win32 directory search (FindFirstFileA / FindNextFileA), the current
// directory and the open-to-test checks, on POSIX. Paths given here are already native:
// callers pass engine paths through ResolvePath first.
#include <string>
#include <vector>

namespace plat {

// The current directory, however long; empty when it cannot be read.
std::string CurrentDirectory();

// True when path names something that is not a folder and can be opened for reading.
bool CanReadFile(const std::string& path);

// Makes the folder (its parent must exist); true when it exists afterwards as a folder.
bool MakeFolder(const std::string& path);

// Names (without folder) of the entries of folder whose names end in "." + extension, compared
// without regard to case as the Windows wildcard "*.ext" does; folders that match are listed
// too. Sorted by name without regard to case. A folder that cannot be read gives nothing.
std::vector<std::string> ListDirectory(const std::string& folder, const std::string& extension);

}  // namespace plat
