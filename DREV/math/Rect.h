#pragma once
// A rectangle of four signed integers, as the window and GUI code hold them.
#include <cstdint>

namespace DREV {

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

}  // namespace DREV
