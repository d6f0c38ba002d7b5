/*
 * Reads and writes a material's fields by one shared list, so both directions keep the same order.
 * Loading goes through the file twice: PresentFields first collects the field names, then the
 * loader reads just those, leaving the others at their current values. Material::Load finally
 * loads the three textures.
 */
#include "graphics/render/Material.h"

#include <set>

#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLReader.h"

namespace DREV {

namespace {

// The field names the file's "material" element holds. Every field is optional while the
// stream is read in order, so the reader is told which ones to expect.
std::set<std::string> PresentFields(const std::string& fileName) {
  std::set<std::string> names;
  XMLReader r;
  if (!r.Open(fileName)) return names;
  int depth = 0;
  bool inside = false;
  while (r.ReadNext()) {
    if (r.Kind() == XMLReader::TOKEN_START_TAG) {
      if (r.ElementName() == "?xml") continue;
      // Tested before depth is raised, so only direct children of "material" count. The material
      // tag raises depth to 1, a child is recorded there and raises it to 2 if it has content, and
      // tags nested inside that child are skipped.
      if (inside && depth == 1) {
        if (const std::string* n = r.FindAttribute("name")) names.insert(*n);
      }
      if (!inside && r.ElementName() == "material") {
        inside = true;
        depth = 0;
      }
      if (inside && !r.IsEmpty() && !r.IsEmptyPair()) ++depth;
    } else if (r.Kind() == XMLReader::TOKEN_END_TAG && inside) {
      if (--depth <= 0) break;
    }
  }
  return names;
}

// The fields in file order, only those the filter lets through.
template <class Has>
void SerializeFields(Stream& s, Material& m, Has has) {
  if (has("Diffuse")) m.Diffuse.Serialize(s, "Diffuse");
  if (has("Normal")) m.Normal.Serialize(s, "Normal");
  if (has("Effect")) m.Effect.Serialize(s, "Effect");
  if (has("AmbientColor")) SerializeField(s, "AmbientColor", m.AmbientColor);
  if (has("DiffuseColor")) SerializeField(s, "DiffuseColor", m.DiffuseColor);
  if (has("SpecularColor")) SerializeField(s, "SpecularColor", m.SpecularColor);
  if (has("Power")) SerializeLeaf(s, "Power", m.Power);
  if (has("Params")) SerializeField(s, "Params", m.Params);
}

}  // namespace

void SerializeMaterial(Stream& s, Material& m) {
  // No field is filtered out here, so a written file holds the complete list.
  SerializeFields(s, m, [](const char*) { return true; });
}

Material::Material() = default;

bool LoadMaterialFile(const std::string& fileName, Material& material) {
  std::set<std::string> present = PresentFields(fileName);
  XMLLoader loader(fileName);
  if (!loader.IsValid()) return false;
  if (loader.StartElement("material", nullptr, false, 1, &material)) {
    SerializeFields(loader, material, [&](const char* n) { return present.count(n) != 0; });
    loader.EndElement("material", false);
  }
  loader.Close();
  return true;
}

bool Material::Load(std::string fileName) {
  bool ok = LoadMaterialFile(fileName, *this);
  // The textures are loaded even when the file could not be read, using whatever the handles hold
  // already. The result tells only whether the file opened.
  Diffuse.Load();
  Normal.Load();
  Effect.Load();
  return ok;
}

}  // namespace DREV
