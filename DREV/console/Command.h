#pragma once
// A console command: a binding with its own way of being called. The console and the script
// system own the commands given to them.
#include <cstdint>

#include "DREV/call/ArgumentBuffer.h"

namespace DREV {

class Command {
 public:
  virtual ~Command() = default;
  virtual uint32_t ParamHash() const = 0;
  // Runs the function when the block's type word equals the signature; true when it ran.
  virtual bool Call(ArgumentCursor& args) = 0;
  // Runs the function with a fresh block (so only a function without parameters runs).
  virtual bool CallNoArgs() = 0;
};

}  // namespace DREV
