/*
 * Keeps the attached lights in one static list of plain pointers and offers some setters as named
 * functions. OnAttach adds an entry, RemoveLight takes one out and the destructor removes those
 * that are left, since the list does not own its lights. The position is not stored here but read
 * from the Positional.
 */
#include "graphics/scene/Light.h"

#include <algorithm>

#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"

namespace DREV {

Light::Light() = default;

Light::~Light() {
  // A light attached twice is listed twice; no entry may outlive it.
  auto& l = List();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

std::vector<Light*>& Light::List() {
  // Created on the first call, so the list is ready whenever the first light attaches.
  static std::vector<Light*> lights;
  return lights;
}

void Light::RemoveLight(Light* light) {
  auto& l = List();
  auto it = std::find(l.begin(), l.end(), light);
  // One call removes one entry, so a light attached twice needs two calls to leave the list.
  if (it != l.end()) l.erase(it);
}

void Light::OnAttach() { List().push_back(this); }

// Without a Positional the result is a default Vector3, so callers get no sign that the position
// is missing.
Vector3 Light::GetPosition() const { return mPositional ? mPositional->Position : Vector3{}; }

void Light::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "LightType", LightType);
  SerializeLeaf(s, "Active", Active);
  SerializeLeaf(s, "Attenuation0", Attenuation0);
  SerializeLeaf(s, "Attenuation1", Attenuation1);
  SerializeLeaf(s, "Attenuation2", Attenuation2);
  SerializeLeaf(s, "Falloff", Falloff);
  SerializeLeaf(s, "Range", Range);
  SerializeLeaf(s, "Theta", Theta);
  SerializeLeaf(s, "Phi", Phi);
  SerializeField(s, "Direction", Direction);
  SerializeField(s, "Diffuse", Diffuse);
  SerializeField(s, "Specular", Specular);
}

LightFactory& LightFactory::Instance() {
  static LightFactory f;
  return f;
}

void LightFactory::RegisterFunctions(Archetype& a) {
  // Each name is bound to the method together with COMP_LIGHT, the ID of the component it is meant
  // for.
  a.AddFunction("SetRange", BindComponentMethod(COMP_LIGHT, &Light::SetRange));
  a.AddFunction("SetLightDirection", BindComponentMethod(COMP_LIGHT, &Light::SetLightDirection));
  a.AddFunction("SetColor", BindComponentMethod(COMP_LIGHT, &Light::SetColor));
  a.AddFunction("SetAtt", BindComponentMethod(COMP_LIGHT, &Light::SetAtt));
}

}  // namespace DREV
