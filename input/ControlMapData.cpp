/*
 * Moves a control-map record between memory and a stream, with the same field calls serving both
 * directions. Load opens the file and hands the loader to Serialize, which takes the four plain
 * settings and then the key and mouse lists through one shared list routine.
 */
#include "input/ControlMapData.h"

#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"

namespace DREV {

namespace {

// The code and the state are not stored: ControlMap looks the code up after loading, and the state
// belongs to the running turn.
void SerializeBindingFields(Stream& s, Binding& b) {
  SerializeLeaf(s, "SignalPress", b.SignalPress);
  SerializeLeaf(s, "SignalRelease", b.SignalRelease);
  SerializeLeaf(s, "CommandName", b.CommandName);
  SerializeLeaf(s, "ButtonName", b.ButtonName);
}

// A "list" of bindings, one entryTag element each, in map order.
void SerializeBindings(Stream& s, const char* fieldName, const char* entryTag, BindingMap& map) {
  if (!s.StartElement("list", fieldName, false, 1, &map)) return;
  uint32_t count = 0;
  if (s.IsWriting()) {
    count = static_cast<uint32_t>(map.size());
    s.AttributeUInt("size", count);
    s.AttributeText("type", entryTag);
    for (auto& entry : map) {
      if (s.StartElement(entryTag, nullptr, false, 1, &entry.second)) {
        SerializeBindingFields(s, entry.second);
        s.EndElement(entryTag, false);
      }
    }
  } else {
    s.AttributeUInt("size", count);
    map.clear();
    // The map is already cleared, so a count that fails this check leaves it empty.
    if (ContainerCountFits(s, count)) {
      // One working binding for every entry: a field an entry leaves out keeps the value
      // the entry before gave it.
      Binding work;
      for (uint32_t i = 0; i < count; ++i) {
        if (!s.StartElement(entryTag, nullptr, false, 1, &work)) continue;
        SerializeBindingFields(s, work);
        s.EndElement(entryTag, false);
        // The key is a copy of the entry's own CommandName, so two keys bound to one command stay
        // two entries.
        map.insert({work.CommandName, work});
      }
    }
  }
  s.EndElement("list", false);
}

}  // namespace

void ControlMapData::Serialize(Stream& s) {
  SerializeLeaf(s, "CommandList", CommandList);
  SerializeLeaf(s, "IsActive", IsActive);
  SerializeLeaf(s, "MouseMove", MouseMove);
  SerializeLeaf(s, "MoveCommand", MoveCommand);
  SerializeBindings(s, "Keys", "Key", Keys);
  SerializeBindings(s, "MouseKeys", "MouseButton", MouseKeys);
}

bool ControlMapData::Load(const std::string& fileName) {
  XMLLoader loader(fileName);
  // True tells only that the file opened: without the record element the fields keep their values
  // and the result is the same.
  bool opened = loader.IsValid();
  if (loader.StartElement("serializable", nullptr, false, kControlMapDataSize, this)) {
    Serialize(loader);
    loader.EndElement("serializable", false);
  }
  loader.Close();
  return opened;
}

}  // namespace DREV
