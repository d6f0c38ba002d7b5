#include "DREV/math/Color.h"

#include "DREV/base/Assert.h"

namespace DREV {

// Packed into argument buffers and streams as four floats r, g, b, a.
static_assert(sizeof(Color) == 16);

namespace {

// One channel as a byte: truncated, clamped (NaN counts as 0).
uint32_t ChannelByte(float c) {
  float v = c * 255.0f;
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint32_t>(v);
}

}  // namespace

Color Color::FromBytes(int red, int green, int blue, int alpha) {
  const float k = 0.003921569f;
  return {red * k, green * k, blue * k, alpha * k};
}

float& Color::operator[](int i) {
  DREV_ASSERT(i >= 0 && i < 4, "Color channel index out of range");
  switch (i) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    default: return a;
  }
}

float Color::operator[](int i) const { return const_cast<Color&>(*this)[i]; }

Color& Color::OneMinus() {
  r = 1 - r;
  g = 1 - g;
  b = 1 - b;
  a = 1 - a;
  return *this;
}

Color Color::Lerp(const Color& from, const Color& to, float t) {
  return {from.r * (1 - t) + to.r * t, from.g * (1 - t) + to.g * t, from.b * (1 - t) + to.b * t,
          from.a * (1 - t) + to.a * t};
}

uint32_t Color::ToARGB() const {
  return (ChannelByte(a) << 24) | (ChannelByte(r) << 16) | (ChannelByte(g) << 8) | ChannelByte(b);
}

}  // namespace DREV
