#pragma once
// A colour of four unclamped floats r, g, b, a, nominally 0..1.
#include <cstdint>

namespace DREV {

struct Color {
  float r = 0, g = 0, b = 0, a = 0;

  Color() = default;
  Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
  // All four channels v.
  explicit Color(float v) : r(v), g(v), b(v), a(v) {}

  void Set(float red, float green, float blue, float alpha) { *this = Color(red, green, blue, alpha); }
  // From four bytes 0..255.
  static Color FromBytes(int red, int green, int blue, int alpha);

  // Channel by index 0..3 (r, g, b, a).
  float& operator[](int i);
  float operator[](int i) const;

  Color& operator+=(const Color& c) {
    r += c.r;
    g += c.g;
    b += c.b;
    a += c.a;
    return *this;
  }
  Color& operator*=(const Color& c) {
    r *= c.r;
    g *= c.g;
    b *= c.b;
    a *= c.a;
    return *this;
  }
  Color& operator+=(float v) {
    r += v;
    g += v;
    b += v;
    a += v;
    return *this;
  }
  Color& operator-=(float v) {
    r -= v;
    g -= v;
    b -= v;
    a -= v;
    return *this;
  }
  Color& operator*=(float v) {
    r *= v;
    g *= v;
    b *= v;
    a *= v;
    return *this;
  }
  Color& operator/=(float v) { return *this *= 1 / v; }

  Color operator+(const Color& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
  Color operator-(const Color& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
  Color operator+(float v) const { return {r + v, g + v, b + v, a + v}; }
  Color operator-(float v) const { return {r - v, g - v, b - v, a - v}; }
  Color operator*(float v) const { return {r * v, g * v, b * v, a * v}; }
  Color operator/(float v) const { return *this * (1 / v); }
  bool operator==(const Color&) const = default;

  // Every channel, alpha included, becomes 1 - c.
  Color& OneMinus();
  // from * (1 - t) + to * t.
  static Color Lerp(const Color& from, const Color& to, float t);
  // The device's packed A8R8G8B8 word, each channel scaled by 255 and clamped to 0..255.
  uint32_t ToARGB() const;
};

inline Color operator*(float v, const Color& c) { return c * v; }

}  // namespace DREV
