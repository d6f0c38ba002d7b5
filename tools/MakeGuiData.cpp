// Writes the pictures of the GUI: under Textures/Gui the window frames (Frame256.png with 64 /
// 128 / 64 cuts, Frame128.png with 32 / 64 / 32, Panel256.png flat for low panels), the button faces (Button.png:
// background in rows 0-63, highlight in rows 64-127), the check box cells (Check.png, 64-pixel box and tick), the
// slider bar and pointer (Slider.png: bar in rows 0-31, pointer cell 8 of 32-pixel cells), the progress bar sheet
// (Progress.png, 64 wide, empty rows 0-32, full rows 32-63), the combo box sheet (Combo.png: bar, list, highlight,
// arrow in cell 9 of 64-pixel cells), the tool bar frame (ToolBar.png, slate), the minimap sweep (Sweep.png) and icons
// (MapIcons.png: 0 Zorblin, 1 trap, 2 wall, 3 tower), a sheet of button icons (Icons.png, 32-pixel cells), the cursor
// sheet (Cursor.png, 64-pixel cells, each centred on its hot spot) and the menu background (MenuBack.png, a night scene
// at 4:3); and Textures/LifeBackFill.png and Textures/RadarBack.png. Fixed content.
//
// Usage: MakeGuiData <data folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/gfx/ImageFile.h"

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

using Painter = std::function<Rgba(int x, int y)>;

bool Write(const std::string& path, int w, int h, const Painter& paint) {
  plat::Image img;
  img.width = unsigned(w);
  img.height = unsigned(h);
  img.rgba.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgba c = paint(x, y);
      uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (plat::SaveImageFile(path, plat::ImageFileFormat::Png, img)) return true;
  std::fprintf(stderr, "MakeGuiData: cannot write %s\n", path.c_str());
  return false;
}

uint8_t Mix(int a, int b, float t) { return uint8_t(std::clamp(float(a) + (float(b) - float(a)) * t, 0.0f, 255.0f)); }

// A frame: a slate-blue border of width `border` (the buttons' family) with a light rim, a
// translucent dark inside.
Painter Frame(int size, int border, bool raised = true) {
  return [size, border, raised](int x, int y) -> Rgba {
    const int d = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
    if (d < 3) return {175, 190, 220, 255};
    if (!raised && d < border) return {58, 80, 128, 255};
    // The band darkens inward to a groove and a thin light edge round the inside, so the frame
    // reads as raised.
    if (d < border - 4) {
      const float k = float(d - 3) / float(border - 7);
      return {Mix(70, 50, k), Mix(94, 70, k), Mix(146, 114, k), 255};
    }
    if (d < border - 1) return {22, 28, 48, 255};
    if (d < border) return {120, 140, 182, 255};
    const float t = float(y) / float(size);
    return {Mix(20, 10, t), Mix(24, 14, t), Mix(48, 30, t), 200};
  };
}

// The HUD's trap bar: a thin slate border in the buttons' colour with a light rim round a
// translucent dark inside, so the trap icons stand out rather than the frame.
Painter BarFrame(int size, int border) {
  return [size, border](int x, int y) -> Rgba {
    const int d = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
    if (d < 2) return {170, 185, 210, 255};
    if (d < border) return {70, 90, 130, 255};
    const float t = float(y) / float(size);
    return {Mix(24, 14, t), Mix(28, 18, t), Mix(40, 28, t), 190};
  };
}

// A rounded bar, lighter toward the top.
Rgba Bar(int x, int y, int w, int h, int r, int g, int b) {
  const float cx = std::clamp(float(x), float(h) / 2, float(w) - float(h) / 2);
  const float dx = float(x) - cx, dy = float(y) - float(h) / 2;
  if (dx * dx + dy * dy > float(h * h) / 4) return {0, 0, 0, 0};
  const float t = 1.0f - float(y) / float(h) * 0.5f;
  return {Mix(0, r, t), Mix(0, g, t), Mix(0, b, t), 255};
}

bool Disc(int x, int y, int cx, int cy, float radius) {
  const float dx = float(x - cx) + 0.5f, dy = float(y - cy) + 0.5f;
  return dx * dx + dy * dy <= radius * radius;
}

// A small hash of a pixel, for stars: the same picture on every run.
float Hash(int x, int y) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// The start window's backdrop, seen at 4:3: a night sky over two rows of hills, the moon on the
// right, the tower dark against the sky on the left and Zorblins coming down under their
// parachutes either side of the menu in the middle. Blue throughout, so the lettering and the
// panels stay the brightest things on the screen.
Rgba MenuBackdrop(int x, int y) {
  const float w = 1024, h = 768;
  const float u = (float(x) + 0.5f) / w, v = (float(y) + 0.5f) / h;
  const float px = u * 4.0f / 3.0f;  // across, in the units of v
  auto mixTo = [](Rgba a, Rgba b, float t) -> Rgba {
    t = std::clamp(t, 0.0f, 1.0f);
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), 255};
  };
  // Sky from deep night at the top to a violet glow at the horizon.
  const float horizon = std::clamp(v / 0.75f, 0.0f, 1.0f);
  Rgba c = mixTo({8, 10, 30, 255}, {64, 56, 112, 255}, horizon * horizon);
  // Stars, fewer and fainter toward the horizon.
  if (v < 0.62f) {
    const float s = Hash(x / 2, y / 2);
    const float fade = 1.0f - v / 0.62f;
    if (s > 0.9965f) c = mixTo(c, {220, 225, 255, 255}, fade * (0.5f + (s - 0.9965f) * 140.0f));
  }
  // The moon and its halo.
  const float mx = 0.80f * 4.0f / 3.0f, my = 0.17f;
  const float md = std::sqrt((px - mx) * (px - mx) + (v - my) * (v - my));
  if (md < 0.30f) c = mixTo(c, {120, 130, 190, 255}, (0.30f - md) / 0.30f * 0.45f);
  if (md < 0.065f) {
    // Two darker seas on its face.
    const float sea =
        (std::hypot(px - mx + 0.02f, v - my + 0.015f) < 0.018f || std::hypot(px - mx - 0.018f, v - my - 0.02f) < 0.013f)
            ? 1.0f
            : 0.0f;
    c = mixTo({228, 230, 242, 255}, {188, 192, 214, 255}, sea);
  }
  // Zorblins under parachutes: a dark canopy with a lit rim, two lines, a round body.
  const struct {
    float x, y, size;
  } chutes[] = {{0.09f, 0.20f, 1.0f}, {0.20f, 0.46f, 0.7f}, {0.88f, 0.45f, 0.9f}, {0.93f, 0.27f, 0.55f}};
  for (const auto& k : chutes) {
    const float cx = k.x * 4.0f / 3.0f, r = 0.045f * k.size;
    const float dx = px - cx, dy = v - k.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (dy <= 0 && d < r) {
      const bool gore = int((std::atan2(dy, dx) + 3.1416f) / 0.4488f) % 2 == 0;
      c = d > r * 0.88f ? Rgba{138, 128, 196, 255} : gore ? Rgba{88, 74, 146, 255} : Rgba{60, 52, 108, 255};
    }
    const float body = std::hypot(dx, dy - r * 1.6f);
    if (body < r * 0.32f) c = body < r * 0.22f && dx > 0 ? Rgba{44, 70, 80, 255} : Rgba{30, 46, 58, 255};
    // The lines from the canopy's ends to the body.
    for (float side : {-1.0f, 1.0f}) {
      const float t = dy / (r * 1.6f);
      if (t > 0 && t < 1 && std::fabs(dx - side * r * (1.0f - t)) < 0.0016f) c = {40, 40, 76, 255};
    }
  }
  // Far hills, then near hills.
  const float far = 0.70f + 0.035f * std::sin(u * 7.0f + 1.0f) + 0.015f * std::sin(u * 19.0f + 0.3f);
  if (v > far) c = mixTo({36, 38, 78, 255}, {26, 28, 60, 255}, (v - far) / 0.1f);
  const float nearHill = 0.80f + 0.045f * std::sin(u * 4.5f + 2.2f) + 0.015f * std::sin(u * 13.0f + 0.7f);
  if (v > nearHill) c = mixTo({18, 20, 42, 255}, {10, 11, 26, 255}, (v - nearHill) / 0.15f);
  // The tower on the near hill: a column with battlements, a pointed roof, a flag and lit windows.
  const float tx = 0.145f, half = 0.030f, top = 0.44f;
  const float du = std::fabs(u - tx);
  const Rgba tower{16, 18, 38, 255};
  const float base = 0.80f + 0.045f * std::sin(tx * 4.5f + 2.2f) + 0.015f * std::sin(tx * 13.0f + 0.7f) + 0.01f;
  if (du < half && v > top && v < base) c = u - tx > half * 0.6f ? Rgba{32, 34, 66, 255} : tower;
  if (du < half * 1.25f && v > top - 0.02f && v < top + 0.015f) c = tower;
  if (du < half * 1.25f && v > top - 0.04f && v <= top - 0.02f && int((u - tx + 1.0f) / 0.0125f) % 2 == 0) c = tower;
  const float roofTop = top - 0.17f;
  if (v > roofTop && v < top - 0.035f && du < half * 1.1f * (v - roofTop) / (top - 0.035f - roofTop)) c = tower;
  if (std::fabs(u - tx) < 0.0015f && v > roofTop - 0.05f && v < roofTop) c = tower;
  if (u > tx && u < tx + 0.03f && v > roofTop - 0.05f && v < roofTop - 0.05f + 0.018f * (1.0f - (u - tx) / 0.03f))
    c = {150, 40, 44, 255};
  const struct { float x, y; } windows[] = {{tx - 0.012f, 0.52f}, {tx + 0.010f, 0.60f}, {tx - 0.008f, 0.70f}};
  for (const auto& wdw : windows)
    if (std::fabs(u - wdw.x) < 0.0045f && std::fabs(v - wdw.y) < 0.016f) c = {236, 196, 96, 255};
  // A soft darkening toward the corners.
  const float ex = u - 0.5f, ey = v - 0.5f;
  const float shade = 1.0f - std::clamp((ex * ex + ey * ey - 0.12f) * 1.2f, 0.0f, 0.35f);
  return {uint8_t(float(c.r) * shade), uint8_t(float(c.g) * shade), uint8_t(float(c.b) * shade), 255};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: MakeGuiData <data folder>\n");
    return 2;
  }
  const std::string t = std::string(argv[1]) + "/Textures";
  const std::string g = t + "/Gui";
  bool ok = true;
  ok &= Write(g + "/Frame256.png", 256, 256, Frame(256, 64));
  ok &= Write(g + "/Frame128.png", 128, 128, Frame(128, 32));
  // A panel too low for the frame's groove (the start window's title): the border band flat.
  ok &= Write(g + "/Panel256.png", 256, 256, Frame(256, 64, false));
  ok &= Write(g + "/ToolBar.png", 128, 128, BarFrame(128, 8));
  ok &= Write(g + "/Button.png", 256, 128, [](int x, int y) -> Rgba {
    if (y < 64) return Bar(x, y, 256, 64, 70, 90, 130);
    const Rgba c = Bar(x, y - 64, 256, 64, 250, 150, 30);
    return c;
  });
  ok &= Write(g + "/Check.png", 128, 64, [](int x, int y) -> Rgba {
    if (x < 64) {
      const int d = std::min(std::min(x, y), std::min(63 - x, 63 - y));
      if (d < 4) return {0, 0, 0, 0};
      if (d < 10) return {220, 220, 230, 255};
      return {40, 40, 60, 255};
    }
    // The tick: a short stroke down to its foot in the lower middle, a long one up to the top
    // right. Row 0 is the top of the picture, so the foot has the larger y.
    const float px = float(x - 64), py = float(y);
    const float a = std::fabs((py - 46) - (px - 26)) / 1.41f, b = std::fabs((py - 46) + (px - 26) * 1.25f) / 1.6f;
    if ((a < 5 && px >= 12 && px <= 26) || (b < 5 && px >= 26 && px <= 52)) return {60, 230, 60, 255};
    return {0, 0, 0, 0};
  });
  ok &= Write(g + "/Slider.png", 256, 64, [](int x, int y) -> Rgba {
    if (y < 32) return Bar(x, y - 8, 256, 16, 120, 130, 160);
    if (x < 32) return Disc(x, y, 16, 48, 14) ? Rgba{240, 200, 60, 255} : Rgba{0, 0, 0, 0};
    return {0, 0, 0, 0};
  });
  ok &= Write(g + "/Progress.png", 64, 64, [](int x, int y) -> Rgba {
    if (y < 32) return Bar(x, y, 64, 32, 60, 60, 70);
    return Bar(x, y - 32, 64, 32, 60, 210, 80);
  });
  ok &= Write(g + "/Combo.png", 256, 256, [](int x, int y) -> Rgba {
    if (y < 32) return Bar(x, y, 256, 32, 70, 90, 130);
    if (y < 64) return {20, 24, 48, 220};
    if (y < 96) return {90, 120, 200, 255};
    if (y >= 128 && y < 192 && x >= 64 && x < 128) {
      // Cell 9: a downward arrow.
      const int ax = x - 64, ay = y - 128;
      if (ay >= 20 && ay < 44 && std::abs(ax - 32) <= (44 - ay)) return {230, 230, 240, 255};
      return {70, 90, 130, 255};
    }
    return {0, 0, 0, 0};
  });
  ok &= Write(g + "/Sweep.png", 256, 256, [](int x, int y) -> Rgba {
    const float dx = float(x) - 128, dy = float(y) - 128;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float a = std::atan2(-dy, dx);
    if (r > 120 || a < 0 || a > 0.6f) return {0, 0, 0, 0};
    return {80, 255, 120, uint8_t(160 * (1 - a / 0.6f))};
  });
  ok &= Write(g + "/MapIcons.png", 128, 32, [](int x, int y) -> Rgba {
    const Rgba colours[4] = {{255, 60, 60, 255}, {255, 220, 40, 255}, {160, 160, 170, 255}, {60, 140, 255, 255}};
    const int cell = x / 32;
    return Disc(x % 32, y, 16, 16, 12) ? colours[cell] : Rgba{0, 0, 0, 0};
  });
  ok &= Write(g + "/Icons.png", 256, 32, [](int x, int y) -> Rgba {
    const int cell = x / 32, cx = x % 32;
    const uint8_t r = uint8_t(60 + 25 * cell), gr = uint8_t(220 - 20 * cell), b = uint8_t(100 + 18 * cell);
    if (cell % 2 == 0) return Disc(cx, y, 16, 16, 13) ? Rgba{r, gr, b, 255} : Rgba{0, 0, 0, 0};
    return (cx > 3 && cx < 29 && y > 3 && y < 29) ? Rgba{r, gr, b, 255} : Rgba{0, 0, 0, 0};
  });
  ok &= Write(g + "/Cursor.png", 256, 64, [](int x, int y) -> Rgba {
    const int cell = x / 64, cx = x % 64;
    const float dx = float(cx) - 31.5f, dy = float(y) - 31.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (cell == 0) {
      // A ring with a dot: the hot spot is the centre.
      if (r < 3) return {255, 255, 255, 255};
      if (r > 10 && r < 14) return {255, 255, 255, 255};
      if (r >= 14 && r < 16) return {0, 0, 0, 255};
      return {0, 0, 0, 0};
    }
    if (cell == 1) {
      if ((std::fabs(dx) < 2 || std::fabs(dy) < 2) && r < 20) return {255, 255, 255, 255};
      return {0, 0, 0, 0};
    }
    return r < 12 ? Rgba{255, 200, 40, 200} : Rgba{0, 0, 0, 0};
  });
  ok &= Write(g + "/MenuBack.png", 1024, 768, MenuBackdrop);
  ok &= Write(t + "/LifeBackFill.png", 32, 128, [](int x, int y) -> Rgba {
    const float edge = std::min(float(x), 31.0f - float(x)) / 16.0f;
    const uint8_t v = Mix(170, 255, std::min(1.0f, edge));
    (void)y;
    return {v, v, v, 255};
  });
  ok &= Write(t + "/RadarBack.png", 256, 256, [](int x, int y) -> Rgba {
    const float dx = float(x) - 127.5f, dy = float(y) - 127.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (r > 124) return {0, 0, 0, 0};
    if (r > 120 || std::fabs(r - 80) < 1 || std::fabs(r - 40) < 1) return {80, 200, 100, 255};
    return {10, 40, 20, 230};
  });
  return ok ? 0 : 1;
}
