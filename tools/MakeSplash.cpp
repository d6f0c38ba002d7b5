// Draws the start-up splash picture ZorblinLoading.bmp: a night sky over a green hill with a
// Zorblin, the title and "LOADING". Fixed, no outside assets. Usage: MakeSplash <output.bmp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The picture is painted back to front into a memory buffer, where later shapes cover earlier
// ones, and then saved as a BMP in one go. DrawSplash sets the order: sky, stars, hill, creature
// and finally the text. All drawing ends in Picture::Set, which clips at the edges. Positions are
// fixed numbers chosen for this canvas size, so changing the size means revisiting them.
constexpr int kWidth = 256;
constexpr int kHeight = 265;

struct Rgb {
  uint8_t r, g, b;
};

// Pixels are stored row by row from the top left, with y growing downwards, and start black.
class Picture {
 public:
  Picture(int w, int h) : mW(w), mH(h), mPixels(static_cast<size_t>(w) * h, Rgb{0, 0, 0}) {}
  // Points outside the picture are ignored, so callers such as Disc and DrawText need no bounds
  // checks.
  void Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < mW && y < mH) mPixels[static_cast<size_t>(y) * mW + x] = c;
  }
  void Disc(double cx, double cy, double r, Rgb c) {
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r) + 1; ++y) {
      for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r) + 1; ++x) {
        // Distance is measured from the pixel's centre, which keeps the disc symmetric: radius 34
        // around 128 fills columns 94 to 161.
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (dx * dx + dy * dy <= r * r) Set(x, y, c);
      }
    }
  }
  // Writes a 24-bit uncompressed BMP, rows bottom-up, each padded to four bytes.
  bool SaveBmp(const std::string& path) const {
    // Rounds up to a multiple of four: 256 pixels take 768 bytes and need no padding, while 257
    // would take 771 and be padded to 772.
    const uint32_t rowSize = (static_cast<uint32_t>(mW) * 3 + 3) & ~3u;
    const uint32_t imageSize = rowSize * static_cast<uint32_t>(mH);
    std::vector<uint8_t> out;
    // Writing byte by byte gives little-endian fields whatever the host's byte order.
    auto u16 = [&](uint32_t v) {
      out.push_back(v & 0xFF);
      out.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&](uint32_t v) {
      u16(v & 0xFFFF);
      u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    // The pixels start after 54 bytes, the 14-byte file header plus the 40-byte info header.
    u32(54 + imageSize);
    u32(0);
    u32(54);
    u32(40);
    u32(static_cast<uint32_t>(mW));
    // A positive height declares bottom-up rows, so it must agree with the loop below that starts
    // at the last row.
    u32(static_cast<uint32_t>(mH));
    u16(1);
    u16(24);
    u32(0);
    u32(imageSize);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = mH - 1; y >= 0; --y) {
      for (int x = 0; x < mW; ++x) {
        const Rgb& p = mPixels[static_cast<size_t>(y) * mW + x];
        // BMP stores blue first.
        out.push_back(p.b);
        out.push_back(p.g);
        out.push_back(p.r);
      }
      for (uint32_t pad = static_cast<uint32_t>(mW) * 3; pad < rowSize; ++pad) out.push_back(0);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first so the file is closed even after a short write; its result counts because
    // buffered data may fail only at that point.
    return std::fclose(f) == 0 && ok;
  }

 private:
  int mW, mH;
  std::vector<Rgb> mPixels;
};

// A 5 x 7 pixel font of the letters the picture needs.
struct Glyph {
  char c;
  // Each string must have five characters, since DrawText reads columns 0 to 4 of every row.
  const char* rows[7];
};
const Glyph kFont[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
};

// Returns null for a character without a glyph; lower-case letters have none.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kFont) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

// Draws text centred on cx with its top at y, each font pixel scale x scale, with a shadow.
void DrawText(Picture& pic, const std::string& text, int cx, int y, int scale, Rgb colour) {
  const int advance = 6 * scale;
  // The last letter's trailing gap is left out of the width. "BASE" at scale 4 is 4 * 24 - 4 = 92
  // wide, so it starts at 128 - 46 = 82.
  int x0 = cx - (static_cast<int>(text.size()) * advance - scale) / 2;
  // The whole shadow is drawn before any letter, so no shadow falls on a neighbouring letter.
  for (int pass = 0; pass < 2; ++pass) {
    Rgb c = pass == 0 ? Rgb{10, 10, 30} : colour;
    int off = pass == 0 ? scale / 2 + 1 : 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const Glyph* g = FindGlyph(text[i]);
      // An unknown character still takes up its advance and shows as a gap.
      if (!g) continue;
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          if (g->rows[row][col] != '#') continue;
          for (int sy = 0; sy < scale; ++sy) {
            for (int sx = 0; sx < scale; ++sx) {
              pic.Set(x0 + static_cast<int>(i) * advance + col * scale + sx + off, y + row * scale + sy + off, c);
            }
          }
        }
      }
    }
  }
}

Picture DrawSplash() {
  Picture pic(kWidth, kHeight);
  // Night sky: deep blue at the top to violet at the horizon.
  for (int y = 0; y < kHeight; ++y) {
    // Dividing by kHeight - 1 makes t reach exactly 1 on the last row.
    double t = static_cast<double>(y) / (kHeight - 1);
    Rgb c{static_cast<uint8_t>(20 + 70 * t), static_cast<uint8_t>(16 + 24 * t), static_cast<uint8_t>(60 + 70 * t)};
    for (int x = 0; x < kWidth; ++x) pic.Set(x, y, c);
  }
  // Stars on a fixed pattern.
  uint32_t s = 12345;
  for (int i = 0; i < 60; ++i) {
    // The high bits are used because the low bits of this generator vary poorly. Rows stay below
    // 150, above the hill's crest.
    s = s * 214013u + 2531011u;
    int x = static_cast<int>((s >> 16) % kWidth);
    s = s * 214013u + 2531011u;
    int y = static_cast<int>((s >> 16) % 150);
    pic.Set(x, y, Rgb{230, 230, 200});
  }
  // Rolling hill.
  for (int x = 0; x < kWidth; ++x) {
    int top = 200 + static_cast<int>(8 * std::sin(x * 0.035));
    for (int y = top; y < kHeight; ++y) {
      // Darkens by one for every two rows of depth; at most about 72 rows lie below the crest, so
      // the value stays well above zero.
      uint8_t g = static_cast<uint8_t>(110 - (y - top) / 2);
      pic.Set(x, y, Rgb{30, g, 40});
    }
  }
  // The Zorblin: a green body, two big eyes, an antenna.
  const double cx = 128, cy = 170;
  pic.Disc(cx, cy + 26, 22, Rgb{40, 120, 40});        // feet shadow
  // The outline is three pixels larger than the body drawn over it, which leaves a dark ring.
  pic.Disc(cx, cy, 34, Rgb{20, 90, 20});              // outline
  pic.Disc(cx, cy, 31, Rgb{90, 200, 70});             // body
  pic.Disc(cx - 8, cy - 10, 12, Rgb{130, 230, 100});  // sheen
  for (int side = -1; side <= 1; side += 2) {
    pic.Disc(cx + side * 12, cy - 4, 9, Rgb{250, 250, 240});
    // The offset is the same for both eyes rather than mirrored, so they look the same way.
    pic.Disc(cx + side * 12 + 2, cy - 3, 4, Rgb{20, 20, 20});
  }
  // Runs up from row 138, inside the outline, to 117, where the ball drawn next covers its tip.
  for (int y = 0; y < 22; ++y) pic.Set(static_cast<int>(cx), static_cast<int>(cy) - 32 - y, Rgb{20, 90, 20});
  pic.Disc(cx, cy - 56, 5, Rgb{240, 90, 60});
  // Mouth.
  for (int x = -10; x <= 10; ++x) {
    // Row 187 in the middle and 184 at the ends; as y grows downwards, this curves into a smile.
    int y = static_cast<int>(cy + 14 + (100 - x * x) / 30.0);
    pic.Set(static_cast<int>(cx) + x, y, Rgb{20, 60, 20});
  }
  DrawText(pic, "BASE", 128, 18, 4, Rgb{250, 210, 60});
  DrawText(pic, "ZORBLINS", 128, 54, 4, Rgb{250, 210, 60});
  DrawText(pic, "LOADING...", 128, 240, 2, Rgb{220, 220, 240});
  return pic;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeSplash <output.bmp>\n");
    return 2;
  }
  // A failed save exits with 1, distinct from 2 for wrong usage.
  if (!DrawSplash().SaveBmp(argv[1])) {
    std::fprintf(stderr, "MakeSplash: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
