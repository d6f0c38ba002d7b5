#pragma once
// Reads the geometry of a 3D Studio (3DS) file into a static mesh with computed normals: each
// triangle-mesh object becomes a sub-mesh with positions, faces and texture coordinates;
// materials, smoothing groups, axes and key frames are skipped. The chunks met are traced to
// "output.txt" in the working folder, made anew on every load.
#include <string>

namespace DREV {

class Mesh;

class ThreeDSReader {
 public:
  // Makes the mesh when given null. A file that cannot be opened is logged and leaves the mesh
  // empty and unbuilt; so does a bad one (a chunk that overruns its parent or the file, faces
  // naming vertices not present, more coordinates than vertices).
  static bool Load(Mesh*& mesh, const std::string& fileName);
};

}  // namespace DREV
