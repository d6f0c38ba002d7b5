#pragma once
// The bindings of a control-map file: keys and mouse buttons to function names of the cog,
// and the function that receives the mouse motion.
#include <cstdint>
#include <map>
#include <string>

#include "DREV/stream/Serializable.h"
#include "input/KeyState.h"

namespace DREV {

// Size of the control-map record as it is stored; not a sizeof.
constexpr int kControlMapDataSize = 84;

// One key or button bound to one function, with its own state across turns.
struct Binding {
  std::string CommandName;
  std::string ButtonName;
  int32_t code = 0;  // the ButtonName's code, set when the component attaches
  // A binding that names neither flag fires while held; a file that omits them means press.
  bool SignalPress = true;
  bool SignalRelease = false;
  KeyState state = KEY_UP;
};

// Bindings by function name; equal names keep the order they were read in.
using BindingMap = std::multimap<std::string, Binding>;

struct ControlMapData : public Serializable {
  bool IsActive = true;
  bool MouseMove = false;
  std::string MoveCommand;
  std::string CommandList;  // free text kept with the file
  BindingMap Keys;
  BindingMap MouseKeys;

  // The keys in file order: CommandList, IsActive, MouseMove, MoveCommand, Keys, MouseKeys.
  void Serialize(Stream& stream) override;
  // Reads the one record of a control-map file; false when it could not be opened.
  bool Load(const std::string& fileName);
};

}  // namespace DREV
