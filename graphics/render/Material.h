#pragma once
// A named surface description shared through the "Materials" manager: three textures, three
// colours, a specular power and a free parameter vector.
#include <string>

#include "DREV/asset/Asset.h"
#include "DREV/math/Color.h"
#include "DREV/math/Vector3.h"
#include "graphics/render/TextureHandle.h"

namespace DREV {

class Stream;

class Material : public Asset {
 public:
  Material();
  // Reads the "material" file, then loads its textures.
  bool Load(std::string fileName);
  Material* AddRef() {
    Asset::AddRef();
    return this;
  }

  TextureHandle Diffuse;
  TextureHandle Normal;
  TextureHandle Effect;
  Color AmbientColor{1, 1, 1, 1};
  Color DiffuseColor{1, 1, 1, 1};
  Color SpecularColor{1, 1, 1, 1};
  float Power = 0;
  Vector3 Params;

 protected:
  ~Material() override = default;
};

// Reads the fields the file holds; absent ones keep their values. False when it did not open.
bool LoadMaterialFile(const std::string& fileName, Material& material);
// Every field of a material file in its order (textures by name); what a writer writes and
// LoadMaterialFile reads back.
void SerializeMaterial(Stream& stream, Material& material);

}  // namespace DREV
