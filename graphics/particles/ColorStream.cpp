/*
 * Loads colour keys and turns them into colours over time. Sample finds the pair of keys around a
 * time and blends between them, while SlopeToKey gives a rate for stepping a colour towards a key.
 * Both work on ColorKeys as stored and change nothing.
 */
#include "graphics/particles/ColorStream.h"

#include <cmath>

#include "DREV/base/Files.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "graphics/particles/LoadReport.h"

namespace DREV {

namespace {

constexpr int kColorKeySize = 20;

Color Blend(const Color& a, const Color& b, float e) { return a * (1 - e) + b * e; }

}  // namespace

void ColorStream::Serialize(Stream& s) {
  SerializeLeaf(s, "Looping", Looping);
  if (s.StartElement("list", "ColorKeys", false, 1, &ColorKeys)) {
    SerializeContainer(s, ColorKeys, "ColorKey", false, kColorKeySize, [](Stream& st, ColorKey& k) {
      SerializeLeaf(st, "Time", k.Time, ValueRange{0, 1e6});
      SerializeField(st, "Color", k.color);
    });
    s.EndElement("list", false);
  }
}

bool ColorStream::Load(const std::string& fileName) {
  if (fileName.empty()) return false;
  if (!Exists(fileName)) {
    ReportBadFileOnce("Colour stream file not found", fileName);
    return false;
  }
  // Reading goes into a separate stream that replaces this one after the file has proved valid to
  // its end.
  ColorStream read;
  XMLLoader loader(fileName);
  bool ok = loader.IsValid() && loader.StartElement("ColorStream", nullptr, false, 1, &read);
  if (ok) {
    read.Serialize(loader);
    loader.EndElement("ColorStream", false);
    ok = loader.IsValid();
  }
  loader.Close();
  if (!ok) {
    ReportBadFileOnce("Colour stream file could not be read", fileName);
    return false;
  }
  *this = std::move(read);
  return true;
}

Color ColorStream::Sample(int hint, float t) const {
  const int n = int(ColorKeys.size());
  if (n == 0) return Color{1, 1, 1, 1};
  const int last = n - 1;
  const float lastTime = ColorKeys[size_t(last)].Time;
  // A last key at 0 or before would never let the reduction end: such a stream does not loop.
  const bool loops = Looping && lastTime > 0;
  // With the last key at 2, time 5 becomes 1, and time 4 gives remainder 0 and so becomes 2.
  if (loops && t > lastTime) {
    t = std::fmod(t, lastTime);
    if (t == 0) t = lastTime;  // whole periods land on the last key, as repeated subtraction does
  }
  int i = hint < 0 ? 0 : hint;
  if (i > last) i = last;
  // The search runs forward from the hint and relies on keys in ascending time. With keys at 0, 2
  // and 4, hint 0 and time 3, the second pair matches with weight 0.5.
  for (; i != last; ++i) {
    const ColorKey& a = ColorKeys[size_t(i)];
    const ColorKey& b = ColorKeys[size_t(i + 1)];
    if (t <= b.Time) {
      const float span = b.Time - a.Time;
      // Two keys at the same time make a hard colour change; the later one wins and the division
      // by zero is avoided.
      if (span == 0) return b.color;
      return Blend(a.color, b.color, (t - a.Time) / span);
    }
  }
  const ColorKey& end = ColorKeys[size_t(last)];
  // Past its end, a stream that does not loop holds its last colour.
  if (!loops) return end.color;
  // The wrap from the last key back to key 0 takes as long as key 0's time.
  const float first = ColorKeys[0].Time;
  if (first <= 0) return ColorKeys[0].color;
  return Blend(end.color, ColorKeys[0].color, (t - end.Time) / first);
}

Color ColorStream::SlopeToKey(int k, const Color& c, float t) const {
  if (k < 0 || size_t(k) >= ColorKeys.size()) return Color{};
  const ColorKey& key = ColorKeys[size_t(k)];
  const float span = key.Time - t;
  if (span == 0) return Color{};
  // If red must go from 0 at time 1 to 1 at time 3, the slope is 1 / 2 = 0.5 a second.
  return (key.color - c) / span;
}

}  // namespace DREV
