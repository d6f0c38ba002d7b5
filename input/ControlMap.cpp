#include "input/ControlMap.h"

#include "DREV/base/Files.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/console/Console.h"
#include "DREV/stream/Serialization.h"
#include "input/IODrev.h"
#include "input/KeyNameTable.h"
#include "platform/input/InputDevice.h"

namespace DREV {

namespace {

// A name the table knows; the table answers 0 for unknown names, but 0 is also a real code.
bool IsKnownName(const std::string& name) {
  const KeyNameTable& table = KeyNameTable::Instance();
  return table.GetCode(name) != 0 || table.GetName(0) == name;
}

// The binding's new state for this turn, and whether it fires. heldFires: a binding with
// neither flag fires in every held turn (keys only).
bool Step(Binding& b, bool down, bool heldFires) {
  b.state = NextKeyState(b.state, down);
  switch (b.state) {
    case KEY_TRIGGERED: return b.SignalPress;
    case KEY_RELEASED: return b.SignalRelease;
    case KEY_HELD: return heldFires && !b.SignalPress && !b.SignalRelease;
    default: return false;
  }
}

}  // namespace

ControlMap::~ControlMap() {
  if (IODrev* io = IODrev::Instance()) io->RemoveControlMap(this);
}

void ControlMap::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "SendKeyDown", SendKeyDown);
  SerializeTextLeaf(s, "file", 1, "ControlMapFile", ControlMapFile);
}

void ControlMap::OnAttach() {
  if (IODrev* io = IODrev::Instance()) io->AddControlMap(this);
  // Without the file the component has no bindings; that is not an error.
  if (!FileExists(ControlMapFile)) return;
  mData.Load(ControlMapFile);
  ResolveCodes();
}

void ControlMap::ResolveCodes() {
  const KeyNameTable& table = KeyNameTable::Instance();
  for (auto it = mData.Keys.begin(); it != mData.Keys.end();) {
    if (!IsKnownName(it->second.ButtonName)) {
      Console::Instance().Log(
          "Unknown Key Name: " + it->second.ButtonName + " for " + it->first + " in " + ControlMapFile, LOG_ERROR);
      it = mData.Keys.erase(it);
      continue;
    }
    it->second.code = table.GetCode(it->second.ButtonName);
    ++it;
  }
  for (auto it = mData.MouseKeys.begin(); it != mData.MouseKeys.end();) {
    const std::string& name = it->second.ButtonName;
    int code = table.GetCode(name);
    // The mouse state holds four buttons; a higher number would read past them.
    if (!IsKnownName(name) || code < 0 || code >= int(plat::kMouseButtonCount)) {
      Console::Instance().Log("Bad Mouse Button: " + name + " for " + it->first + " in " + ControlMapFile, LOG_ERROR);
      it = mData.MouseKeys.erase(it);
      continue;
    }
    it->second.code = code;
    ++it;
  }
}

void ControlMap::Update() {
  IODrev* io = IODrev::Instance();
  if (!io || !mOwner) return;
  if (!mData.IsActive || io->IsKeyboardCaptured()) return;

  const plat::MouseState& mouse = io->GetMouseState();
  if (io->HasMouseMoved() && mData.MouseMove) {
    ArgumentCursor args = ArgumentBuffer::AcquireWith(int32_t(mouse.x), int32_t(mouse.y));
    mOwner->CallFunction(mData.MoveCommand, args);
    args.Release();
  }

  const plat::KeyboardState& keyboard = io->GetKeyboardBuffer();
  for (auto& [name, binding] : mData.Keys) {
    bool down =
        binding.code >= 0 && binding.code < int(plat::kKeyCount) && (keyboard.keys[binding.code] & plat::kDownBit);
    if (!Step(binding, down, true)) continue;
    if (SendKeyDown) {
      ArgumentCursor args = ArgumentBuffer::AcquireWith(KeyNameTable::Instance().GetName(binding.code));
      mOwner->CallFunction(binding.CommandName, args);
      args.Release();
    } else {
      mOwner->CallFunctionNoArgs(binding.CommandName);
    }
  }
  for (auto& [name, binding] : mData.MouseKeys) {
    bool down = mouse.buttons[binding.code] & plat::kDownBit;  // codes were checked on attach
    if (Step(binding, down, false)) mOwner->CallFunctionNoArgs(binding.CommandName);
  }
}

void ControlMapFactory::RegisterFunctions(Archetype& archetype) {
  archetype.AddFunction("InputActive", BindComponentMethod(COMP_CONTROLMAP, &ControlMap::InputActive));
}

ControlMapFactory& ControlMapFactory::Instance() {
  static ControlMapFactory factory;
  return factory;
}

}  // namespace DREV
