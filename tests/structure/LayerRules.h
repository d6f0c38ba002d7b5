#pragma once
// The layer order of the source tree: which folder may include which. A folder sees the
// folders ranked below it and its own; folders of equal rank do not see each other.
#include <optional>
#include <string>

namespace layers {

struct Place {
  std::string module;  // top folder: platform, DREV, graphics, ...
  std::string area;    // sub-folder inside it ("" for files at the module's top)
};

// The place of a source-relative path such as "DREV/cog/Cog.h"; none outside the ranked tree.
std::optional<Place> PlaceOf(const std::string& path);

// True when a file at from may include a header at to.
bool MayInclude(const Place& from, const Place& to);

}  // namespace layers
