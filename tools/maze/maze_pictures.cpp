#include "tools/maze/maze_pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace maze_tool {

namespace {

using Rgb = std::array<double, 3>;

// Colours of the brightest band, by control points along each ramp.
struct ControlPoint {
  int entry;
  Rgb rgb;
};

Rgb along(const std::vector<ControlPoint>& points, int entry) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (entry <= points[i].entry) {
      const ControlPoint& a = points[i - 1];
      const ControlPoint& b = points[i];
      const double t = double(entry - a.entry) / (b.entry - a.entry);
      return {a.rgb[0] + (b.rgb[0] - a.rgb[0]) * t, a.rgb[1] + (b.rgb[1] - a.rgb[1]) * t,
              a.rgb[2] + (b.rgb[2] - a.rgb[2]) * t};
    }
  }
  return points.back().rgb;
}

uint8_t component(double value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 63L));
}

// Colours 1 to 14: blue-black shadow up to bare, cold steel; colour 15 is
// the dull green-grey of grime.
const std::vector<ControlPoint> kLowRamp = {{1, {0, 2, 4}},     {3, {4, 7, 10}},
                                            {6, {12, 16, 19}},  {9, {22, 28, 31}},
                                            {12, {35, 41, 43}}, {14, {48, 53, 54}}};
constexpr Rgb kGrime = {12, 16, 14};
// Colours 128 to 142: dark teal paint up to a warm, lit khaki, rising fast
// out of the dark so that most of the panel stands in the light.
const std::vector<ControlPoint> kHighRamp = {{128, {10, 16, 16}}, {130, {15, 22, 20}},
                                             {132, {19, 27, 23}}, {136, {27, 35, 25}},
                                             {140, {35, 42, 25}}, {142, {39, 44, 25}}};
// The farthest band of the upper half, entry by entry.
const std::vector<ControlPoint> kHighShadow = {{128, {0, 2, 2}}, {142, {0, 6, 0}}};
// How far the upper half's bands have gone towards their farthest: slowly
// over the near bands, where most walls are seen, faster beyond.
constexpr double kHighFalloff = 1.5;

// A small integer hash for repeatable noise.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x85EBCA6Bu;
  h ^= h >> 16;
  return h;
}
double noise01(int x, int y, uint32_t seed) {
  return (hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) & 0xFFFF) / 65535.0;
}
// Smooth value noise with cells of `cell` pixels, wrapping at the picture's
// side so neighbouring panels join.
double smooth_noise(int x, int y, int cell, uint32_t seed) {
  const int cells = kSide / cell;
  const int cx = x / cell, cy = y / cell;
  const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
  const auto at = [&](int i, int j) {
    return noise01((i + cells) % cells, (j + cells) % cells, seed);
  };
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double top = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * sx;
  const double bottom = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * sx;
  return top + (bottom - top) * sy;
}

// Brightness 0 (black) to 1 over a picture.
struct Canvas {
  std::vector<double> value = std::vector<double>(kSide * kSide, 0.0);
  double& at(int x, int y) { return value[static_cast<std::size_t>(y * kSide + x)]; }
  void fill(int x0, int y0, int x1, int y1, double v) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) at(x, y) = v;
  }
  void add(int x0, int y0, int x1, int y1, double dv) {
    for (int y = std::max(y0, 0); y <= std::min(y1, kSide - 1); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, kSide - 1); ++x) at(x, y) += dv;
  }
};

// A raised bevelled rectangle: lit top and left edges, shaded bottom and
// right, `depth` pixels wide.
void bevel(Canvas& c, int x0, int y0, int x1, int y1, int depth, double light, double shade) {
  for (int d = 0; d < depth; ++d) {
    for (int x = x0 + d; x <= x1 - d; ++x) {
      c.at(x, y0 + d) += light;
      c.at(x, y1 - d) -= shade;
    }
    for (int y = y0 + d + 1; y < y1 - d; ++y) {
      c.at(x0 + d, y) += light * 0.6;
      c.at(x1 - d, y) -= shade * 0.8;
    }
  }
}

// A dome-headed rivet: lit on its upper left, shadowed below right, with a
// drop shadow on the plate.
void rivet(Canvas& c, int cx, int cy, double radius) {
  const int r = static_cast<int>(std::ceil(radius)) + 2;
  for (int y = cy - r; y <= cy + r; ++y) {
    for (int x = cx - r; x <= cx + r; ++x) {
      if (x < 0 || y < 0 || x >= kSide || y >= kSide) continue;
      const double dx = x - cx, dy = y - cy;
      const double d2 = dx * dx + dy * dy;
      if (d2 <= radius * radius) {
        const double lit = -(dx + dy) / (radius * 1.6);
        c.at(x, y) = 0.62 + 0.38 * lit;
      } else {
        const double sx = dx - 1.2, sy = dy - 1.2;
        if (sx * sx + sy * sy <= radius * radius) c.at(x, y) -= 0.28;
      }
    }
  }
}

// Rust and dirt running down from a point, thinning out.
void streak(Canvas& c, int x, int y, int length, double strength, uint32_t seed) {
  for (int i = 0; i < length && y + i < kSide; ++i) {
    const double fade = strength * (1.0 - double(i) / length);
    const int wobble = static_cast<int>(smooth_noise(x, y + i, 10, seed) * 3) - 1;
    for (int w = -1; w <= 1; ++w) {
      const int px = x + w + wobble;
      if (px < 0 || px >= kSide) continue;
      c.at(px, y + i) -= fade * (w == 0 ? 1.0 : 0.45) * (0.6 + 0.4 * noise01(px, y + i, seed));
    }
  }
}

// Quantises onto a ramp of colours with a little noise, as hand dithering
// would break up the bands; brightness goes through the power `tone` first
// (below 1 lifts the middle of the ramp).
std::vector<uint8_t> quantise(Canvas& c, const std::vector<uint8_t>& ramp, double tone,
                              uint32_t seed) {
  std::vector<uint8_t> pixels(kSide * kSide);
  const int levels = static_cast<int>(ramp.size());
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double v = std::pow(std::clamp(c.at(x, y), 0.0, 1.0), tone);
      const double jitter = (noise01(x, y, seed) - 0.5) * 0.9;
      const int level =
          std::clamp(static_cast<int>(std::floor(v * (levels - 1) + 0.5 + jitter)), 0, levels - 1);
      pixels[static_cast<std::size_t>(y * kSide + x)] = ramp[static_cast<std::size_t>(level)];
    }
  }
  return pixels;
}

// Grime: the dull grime colour 15 wherever the grime painted between
// `clean` and `dirty` darkened the picture by more than `threshold`.
void stain(std::vector<uint8_t>& pixels, const Canvas& clean, const Canvas& dirty,
           double threshold) {
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (clean.value[i] - dirty.value[i] > threshold) pixels[i] = 15;
  }
}

}  // namespace

Palette maze_palette() {
  Palette palette{};
  // The lower half: each band gives up an eighth of the nearest band's light,
  // and at least 2 of each component.
  for (int entry = 1; entry < 16; ++entry) {
    const Rgb base = entry == 15 ? kGrime : along(kLowRamp, entry);
    for (int band = 0; band < 8; ++band) {
      for (int i = 0; i < 3; ++i) {
        palette[static_cast<std::size_t>(16 * band + entry)][i] =
            component(std::floor(std::min(base[i] * (8 - band) / 8, base[i] - 2 * band)));
      }
    }
  }
  for (int entry = 128; entry < 143; ++entry) {
    const Rgb base = along(kHighRamp, entry);
    const Rgb dark = along(kHighShadow, entry);
    for (int band = 0; band < 8; ++band) {
      const double towards_dark = std::pow(band / 7.0, kHighFalloff);
      std::array<uint8_t, 3>& colour = palette[static_cast<std::size_t>(entry + 16 * band)];
      for (int i = 0; i < 3; ++i)
        colour[i] = component(base[i] + (dark[i] - base[i]) * towards_dark);
      // Rounding must not leave a band as bright as the one before it.
      if (band > 0) {
        const std::array<uint8_t, 3>& nearer =
            palette[static_cast<std::size_t>(entry + 16 * band - 16)];
        for (int i = 0; i < 3; ++i) colour[i] = std::min(colour[i], nearer[i]);
        if (colour == nearer) {
          const auto brightest = std::max_element(colour.begin(), colour.end());
          if (*brightest > 0) --*brightest;
        }
      }
    }
  }
  palette[255] = {63, 63, 63};
  return palette;
}

Palette picture1_palette() {
  Palette palette = maze_palette();
  palette[0] = {8, 8, 10};
  return palette;
}

std::vector<uint8_t> picture1_pixels() {
  Canvas c;
  // The plate: brushed metal, brighter towards the lit top.
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double brushed = (noise01(x / 6, y, 11) - 0.5) * 0.05;
      const double blotch = (smooth_noise(x, y, 25, 12) - 0.5) * 0.2;
      const double light = 0.22 * std::max(0.0, 1.0 - y / 70.0) - 0.08 * (y / 150.0);
      c.at(x, y) = 0.6 + brushed + blotch + light;
    }
  }
  // The frame: a raised border with its top edge in full light.
  bevel(c, 0, 0, kSide - 1, kSide - 1, 3, 0.22, 0.3);
  c.add(0, 0, kSide - 1, 1, 0.25);
  // The groove inside the frame and the sunken inner panel.
  for (int d = 0; d < 2; ++d) {
    for (int x = 12 + d; x <= kSide - 13 - d; ++x) {
      c.at(x, 12 + d) = 0.12 + 0.05 * d;
      c.at(x, kSide - 13 - d) = 0.85 - 0.1 * d;
    }
    for (int y = 12 + d; y <= kSide - 13 - d; ++y) {
      c.at(12 + d, y) = 0.14 + 0.05 * d;
      c.at(kSide - 13 - d, y) = 0.75 - 0.1 * d;
    }
  }
  c.add(14, 14, kSide - 15, 18, -0.1);  // the frame's shadow on the inner panel
  // A seam across the inner panel with a lit lower lip.
  for (int x = 14; x <= kSide - 15; ++x) {
    c.at(x, 74) = 0.08;
    c.at(x, 75) = 0.18;
    c.at(x, 76) = 0.82;
  }
  // Rivets along the frame and either side of the seam.
  for (int i = 0; i < 6; ++i) {
    const int p = 10 + i * 26;
    rivet(c, p, 6, 2.6);
    rivet(c, p, kSide - 7, 2.6);
    if (i > 0 && i < 5) {
      rivet(c, 6, p, 2.6);
      rivet(c, kSide - 7, p, 2.6);
    }
  }
  for (int i = 0; i < 5; ++i) {
    rivet(c, 30 + i * 22, 70, 2.0);
    rivet(c, 30 + i * 22, 81, 2.0);
  }
  // Grime: streaks from the rivets and the seam, dirt gathered at the foot.
  const Canvas clean = c;
  for (int i = 0; i < 5; ++i) streak(c, 30 + i * 22, 84, 18 + 7 * (i % 3), 0.4, 30 + i);
  for (int i = 0; i < 6; ++i) streak(c, 10 + i * 26, kSide - 4, 4, 0.2, 40 + i);
  for (int i = 0; i < 9; ++i) {
    const int x = 18 + static_cast<int>(hash(i, 1, 50) % 114);
    streak(c, x, 19, 10 + static_cast<int>(hash(i, 2, 50) % 40), 0.12, 60 + i);
  }
  const Canvas grimy = c;
  for (int y = 110; y < kSide - 13; ++y) {
    for (int x = 14; x < kSide - 14; ++x)
      c.at(x, y) -= 0.3 * (y - 110) / 27.0 * smooth_noise(x, y, 10, 70);
  }
  // Specks of dirt and chipped paint.
  for (int i = 0; i < 160; ++i) {
    const int x = static_cast<int>(hash(i, 3, 80) % kSide);
    const int y = static_cast<int>(hash(i, 4, 80) % kSide);
    c.at(x, y) -= 0.15 + 0.2 * noise01(i, 5, 80);
  }
  // The shadows in the dark steel colours 1 to 5 and the grime colour 15,
  // the paint in the lit ramp 128 to 142 above them.
  std::vector<uint8_t> ramp = {1, 2, 3, 4, 5, 15};
  for (int i = 128; i <= 142; ++i) ramp.push_back(static_cast<uint8_t>(i));
  std::vector<uint8_t> pixels = quantise(c, ramp, 0.9, 90);
  stain(pixels, clean, grimy, 0.2);
  // Chipped paint showing bare steel, most of it along the raised frame.
  for (int i = 0; i < 90; ++i) {
    int x = static_cast<int>(hash(i, 9, 81) % kSide);
    int y = static_cast<int>(hash(i, 10, 81) % kSide);
    if (i % 3 != 0) {
      // Pushed out to the frame, 1 to 10 pixels in from the edge.
      const int in = 1 + static_cast<int>(hash(i, 11, 81) % 10);
      switch (i % 4) {
        case 0: y = in; break;
        case 1: y = kSide - 1 - in; break;
        case 2: x = in; break;
        default: x = kSide - 1 - in; break;
      }
    }
    pixels[static_cast<std::size_t>(y * kSide + x)] =
        static_cast<uint8_t>(10 + hash(i, 12, 81) % 5);
  }
  // The deepest groove corners stay black.
  for (const auto& [x, y] : {std::pair{12, 12}, std::pair{kSide - 13, 12},
                             std::pair{12, kSide - 13}, std::pair{kSide - 13, kSide - 13}})
    pixels[static_cast<std::size_t>(y * kSide + x)] = 0;
  return pixels;
}

std::vector<uint8_t> picture2_pixels() {
  Canvas c;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double blotch = (smooth_noise(x, y, 30, 21) - 0.5) * 0.16;
      const double fine = (noise01(x, y / 3, 22) - 0.5) * 0.06;
      c.at(x, y) = 0.36 + blotch + fine + 0.12 * std::max(0.0, 1.0 - y / 50.0);
    }
  }
  bevel(c, 0, 0, kSide - 1, kSide - 1, 4, 0.3, 0.3);
  c.add(0, 0, kSide - 1, 1, 0.2);
  // The grille: a recessed frame holding eleven slats over a black hollow.
  bevel(c, 24, 22, kSide - 25, kSide - 23, 3, -0.25, -0.25);
  const int first = 28, last = kSide - 29;
  for (int y = first; y <= last; ++y) {
    const int phase = (y - first) % 9;
    for (int x = 28; x <= kSide - 29; ++x) {
      if (phase < 3) {
        c.at(x, y) = -1;  // the hollow between two slats
      } else {
        // A slat: lit top face, then its front darkening downward.
        const double face = phase == 3 ? 0.92 : phase == 4 ? 0.7 : 0.55 - 0.07 * (phase - 5);
        c.at(x, y) = face + (noise01(x, y, 23) - 0.5) * 0.08;
      }
    }
  }
  // Bolts in the corners, grime below the grille and down the plate.
  for (const auto& [x, y] : {std::pair{11, 11}, std::pair{kSide - 12, 11},
                             std::pair{11, kSide - 12}, std::pair{kSide - 12, kSide - 12}})
    rivet(c, x, y, 3.2);
  const Canvas clean = c;
  for (int i = 0; i < 7; ++i) streak(c, 34 + i * 14, kSide - 24, 16 + 5 * (i % 3), 0.3, 24 + i);
  const Canvas grimy = c;
  for (int i = 0; i < 120; ++i) {
    const int x = static_cast<int>(hash(i, 6, 25) % kSide);
    const int y = static_cast<int>(hash(i, 7, 25) % kSide);
    if (c.at(x, y) > 0) c.at(x, y) -= 0.12 + 0.15 * noise01(i, 8, 25);
  }
  // Steel from blue-black to bare and bright; grime in colour 15 where the
  // streaks below the grille darken the plate.
  std::vector<uint8_t> ramp;
  for (int i = 1; i <= 14; ++i) ramp.push_back(static_cast<uint8_t>(i));
  std::vector<uint8_t> pixels = quantise(c, ramp, 1.0, 26);
  stain(pixels, clean, grimy, 0.12);
  // The hollow: colour 16 in the depth, 0 where a slat's edge meets it.
  for (int y = first; y <= last; ++y) {
    for (int x = 28; x <= kSide - 29; ++x) {
      const int phase = (y - first) % 9;
      if (phase < 3) pixels[static_cast<std::size_t>(y * kSide + x)] = phase == 0 ? 0 : 16;
    }
  }
  return pixels;
}

std::vector<uint8_t> picture_block(int picture) {
  if (picture != 1 && picture != 2) throw std::invalid_argument("picture is neither 1 nor 2");
  std::vector<uint8_t> block(6, 0);
  for (const char ch : {'R', 'I', 'X', '3'}) block.push_back(static_cast<uint8_t>(ch));
  for (int i = 0; i < 2; ++i) {
    block.push_back(kSide & 0xFF);
    block.push_back(kSide >> 8);
  }
  block.push_back(0xAF);
  block.push_back(0x00);
  const Palette palette = picture == 1 ? picture1_palette() : maze_palette();
  for (const auto& entry : palette) block.insert(block.end(), entry.begin(), entry.end());
  const std::vector<uint8_t> pixels = picture == 1 ? picture1_pixels() : picture2_pixels();
  block.insert(block.end(), pixels.begin(), pixels.end());
  if (block.size() != kBlockBytes) throw std::logic_error("picture block has the wrong size");
  return block;
}

}  // namespace maze_tool
