#pragma once
// Stands in for the case-insensitive Windows file system: every file open goes through here.
// The engine builds paths with "\" and its data is named without regard to case; on Linux "\"
// becomes "/" and a path component that does not exist as written is matched case-insensitively.
#include <string>

namespace plat {

// The path to open on disk for an engine path; when nothing matches, the slash-converted path.
std::string ResolvePath(const std::string& enginePath);

// Only the separators converted, for files about to be created.
std::string NativeSeparators(const std::string& enginePath);

}  // namespace plat
