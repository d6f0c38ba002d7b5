#pragma once
// A colour of four unclamped floats.
namespace DREV {

struct Color {
  float r = 0, g = 0, b = 0, a = 0;
};

}  // namespace DREV
