#pragma once
// A key-framed colour track: colour keys along time, sampled with linear interpolation and
// optionally looping. Sun light, effect sprites and texts, and particles take their colours
// from these.
#include <string>
#include <vector>

#include "DREV/math/Color.h"

namespace DREV {

class Stream;

struct ColorKey {
  float Time = 0;
  Color color{1, 1, 1, 1};
};

class ColorStream {
 public:
  // "Looping" then the list "ColorKeys" of "ColorKey" elements.
  void Serialize(Stream& stream);
  // Reads one "ColorStream" element of an XML stream file. A file that cannot be opened or read
  // is reported by name and leaves the stream as it was; false then.
  bool Load(const std::string& fileName);

  // The colour at time t, the search starting at key hint. A stream without keys is white; a
  // time before the hint's key is extrapolated from it and the next key.
  Color Sample(int hint, float t) const;
  // The per-second change that takes colour c at time t to key k's colour at key k's time;
  // zero when key k does not exist or lies at t.
  Color SlopeToKey(int k, const Color& c, float t) const;

  bool Looping = false;
  std::vector<ColorKey> ColorKeys;
};

}  // namespace DREV
