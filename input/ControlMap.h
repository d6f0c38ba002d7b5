#pragma once
// The component that turns keys, mouse buttons and mouse motion into named calls on its cog,
// as its control-map file binds them. Run by the IO drev once a turn.
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "input/ControlMapData.h"

namespace DREV {

class ControlMap : public Component {
 public:
  ControlMap() = default;
  // Leaves the IO drev's list.
  ~ControlMap() override;
  ControlMap(const ControlMap&) = delete;
  ControlMap& operator=(const ControlMap&) = delete;

  // The "name" and "CompID" attributes, then SendKeyDown and ControlMapFile.
  void Serialize(Stream& stream) override;
  // Joins the IO drev's list, reads the control-map file and resolves the button names.
  void OnAttach() override;
  std::string GetTypeName() const override { return CompTypeNameOf(COMP_CONTROLMAP); }
  int GetCompID() const override { return COMP_CONTROLMAP; }

  // Compares this turn's raw keyboard and mouse with the bindings and calls what fires.
  void Update();
  // The named function "InputActive".
  void InputActive(bool active) { mData.IsActive = active; }

  const ControlMapData& GetData() const { return mData; }

  // A firing key binding passes the key's name to its function.
  bool SendKeyDown = false;
  std::string ControlMapFile = "Controls.xml";

 private:
  // Codes for every binding; bindings that can never work are logged and dropped.
  void ResolveCodes();

  ControlMapData mData;
};

class ControlMapFactory : public TypedComponentFactory<ControlMap> {
 public:
  // Binds "InputActive".
  void RegisterFunctions(Archetype& archetype) override;
  static ControlMapFactory& Instance();
};

}  // namespace DREV
