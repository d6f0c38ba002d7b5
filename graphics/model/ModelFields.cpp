/*
 * Reads and writes the fields that model components have in common, and draws an object's bounds
 * for debugging. The stream helpers open an element, pass the value through and close it, and do
 * nothing when the element is not opened. The bounds drawing borrows a unit mesh from the shared
 * store and scales it to fit.
 */
#include "graphics/model/ModelFields.h"

#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"
#include "graphics/model/AnimationObj.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/ModelContext.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/scene/SceneManager.h"

namespace DREV {

namespace {

const char* const kUnitCube = "Models/UnitCube.dmf";
const char* const kUnitSphere = "Models/UnitSphere.dmf";

}  // namespace

// The range is only passed on as attributes. The value is not clamped to it here, so callers must
// cope with one outside lo and hi.
void SerializeRangedReal(Stream& s, const char* name, float& value, float lo, float hi, float inc) {
  if (s.StartElement("real", name, true, TYPE_FLOAT, &value)) {
    // Loaders step over the constants (the binary form stores them too).
    s.AttributeConstFloat("min", lo);
    s.AttributeConstFloat("max", hi);
    s.AttributeConstFloat("inc", inc);
    s.ValueFloat(value);
    s.EndElement("real", true);
  }
}

void SerializeShaderName(Stream& s, std::string& value) {
  if (s.StartElement("string", "shader", true, TYPE_STRING, &value)) {
    s.AttributeText("type", "FileShader");
    s.ValueString(value);
    s.EndElement("string", true);
  }
}

// The flag given to EndElement has to match the one given to StartElement: false for this list,
// true for the single values above.
void SerializeFileList(Stream& s, const char* name, std::vector<std::string>& files) {
  if (s.StartElement("list", name, false, 1, &files)) {
    SerializeList(s, files, "file", 1);
    s.EndElement("list", false);
  }
}

void SerializeAnimationFields(Stream& s, AnimationObj& a) {
  SerializeLeaf(s, "AnimationActive", a.AnimationActive);
  SerializeLeaf(s, "CurAnimation", a.CurAnimation);
  SerializeLeaf(s, "CurTime", a.CurTime);
  SerializeLeaf(s, "AnimationRate", a.AnimationRate);
  SerializeLeaf(s, "LoopAnimation", a.LoopAnimation);
  SerializeFileList(s, "FileAnimations", a.FileAnimations);
}

// Returns before a mesh is taken when there is nothing to draw, so each Get is matched by the
// Release at the end.
void DrawPositionalBounds(plat::GfxDevice& device, ShaderMethod& method, const Positional& p, const Color& color) {
  ModelContext* g = ModelContext::Current();
  if (!g || !p.Visible) return;
  const float c[4] = {color.r, color.g, color.b, color.a};
  method.SetColor(ShaderMethod::MODEL_COLOR, c);
  Matrix4 world;
  Mesh* unit = nullptr;
  if (p.BoundingType == 1) {
    unit = g->GetMeshes().Get(kUnitCube);
    // The box takes a separate scale on each axis and no rotation, so it is drawn aligned to the
    // world axes.
    world = Matrix4::FromRotationScale3Translation(IdentityQuat, p.GetBoxSize(), p.GetWorldCenter());
  } else {
    unit = g->GetMeshes().Get(kUnitSphere);
    world = Matrix4::FromRotationScaleTranslation(p.Position + p.GetLocalSphereCenter(), IdentityQuat, p.GetRadius());
  }
  method.SetWorld(world);
  method.CommitChanges();
  for (unsigned pass = 0; pass < method.GetPassCount(); ++pass) {
    method.BeginPass(pass);
    unit->DrawAll(device);
    method.EndPass();
  }
  unit->Release();
}

}  // namespace DREV
