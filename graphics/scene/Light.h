#pragma once
// A local light source on a cog: kind, colour, attenuation, range and cone. Attached lights
// are listed for the drawing code that reads them.
#include <string>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Color.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class Light : public Component {
 public:
  Light();
  ~Light() override;  // takes every entry of this light out of the list
  void Serialize(Stream& stream) override;
  void OnAttach() override;
  std::string GetTypeName() const override { return CompTypeNameOf(COMP_LIGHT); }
  int GetCompID() const override { return COMP_LIGHT; }
  Vector3 GetPosition() const;

  // The named functions.
  void SetRange(float range) { Range = range; }
  void SetLightDirection(Vector3 direction) { Direction = direction; }
  void SetColor(Color color) { Diffuse = color; }
  void SetAtt(float a0, float a1, float a2) {
    Attenuation0 = a0;
    Attenuation1 = a1;
    Attenuation2 = a2;
  }

  // Every attached light, in attach order (a light attached twice is listed twice).
  static std::vector<Light*>& List();
  // Takes out the first entry of light; nothing when it is not listed.
  static void RemoveLight(Light* light);

  bool Active = true;
  std::string LightType = "Point";
  float Attenuation0 = 0;
  float Attenuation1 = 0;
  float Attenuation2 = 0;
  float Falloff = 0;
  float Range = 0;
  float Theta = 0;
  float Phi = 0;
  Vector3 Direction;
  Color Diffuse{1, 1, 1, 1};
  Color Specular{1, 1, 1, 1};
};

class LightFactory : public TypedComponentFactory<Light> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static LightFactory& Instance();
};

}  // namespace DREV
