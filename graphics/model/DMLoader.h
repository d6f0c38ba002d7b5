#pragma once
// Fills meshes, skeletons, animation sets and distance maps from dmf files. Each loader looks
// for the chunks it needs and skips the rest, so one file may serve several of them. Every
// count is checked against the bytes of its chunk and the tables it indexes: a bad file is
// logged as an error and leaves its asset empty.
#include <string>

namespace DREV {

class AnimationSet;
class DistanceMap;
class Mesh;
class Skeleton;

class DMLoader {
 public:
  // Each makes the asset when given null (one reference for the caller), fills it from the
  // file named as given and answers whether the file was read whole.
  static bool LoadMesh(Mesh*& mesh, const std::string& fileName);
  static bool LoadSkeleton(Skeleton*& skeleton, const std::string& fileName);
  static bool LoadAnimation(AnimationSet*& set, const std::string& fileName);
  static bool LoadDistanceMap(DistanceMap& map, const std::string& fileName);

  // Creators for the managers' get-or-load: a new asset loaded from the file (empty when the
  // file is bad), never null.
  static Skeleton* CreateSkeleton(const std::string& fileName);
  static AnimationSet* CreateAnimationSet(const std::string& fileName);
};

}  // namespace DREV
