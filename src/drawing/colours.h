// The colour maps of the picture.
#pragma once

#include <cmath>
#include <cstdint>

#include "drawing/viridis.h"

namespace regrid2x {

// A pixel as cairo's RGB24 images hold it: 0x00RRGGBB.
using Pixel = std::uint32_t;

constexpr Pixel pixel(int r, int g, int b) {
  return static_cast<Pixel>(r) << 16 | static_cast<Pixel>(g) << 8 | static_cast<Pixel>(b);
}

// What a NaN is drawn as in either map: a colour neither map holds.
inline constexpr Pixel nan_colour = pixel(0, 0, 0);

// Viridis at t in [0, 1] (clamped): the nearest of its 256 entries.
inline Pixel sequential(double t) {
  if (std::isnan(t)) return nan_colour;
  const double c = t < 0 ? 0 : t > 1 ? 1 : t;
  const auto& v = viridis[static_cast<std::size_t>(std::lround(c * 255))];
  return pixel(static_cast<int>(std::lround(v[0] * 255)), static_cast<int>(std::lround(v[1] * 255)),
               static_cast<int>(std::lround(v[2] * 255)));
}

// A diverging map for t in [-1, 1] (clamped): blue below 0, red above, and
// 0 exactly the neutral light grey.  Linear between the eleven colours of
// ColorBrewer's RdBu scheme (Cynthia Brewer, Pennsylvania State University;
// Apache License 2.0), reversed so that negative is blue.
inline constexpr int diverging_stops[11][3] = {{5, 48, 97},     {33, 102, 172},  {67, 147, 195},  {146, 197, 222},
                                               {209, 229, 240}, {247, 247, 247}, {253, 219, 199}, {244, 165, 130},
                                               {214, 96, 77},   {178, 24, 43},   {103, 0, 31}};
inline constexpr Pixel neutral_colour = pixel(247, 247, 247);

inline Pixel diverging(double t) {
  if (std::isnan(t)) return nan_colour;
  if (t == 0) return neutral_colour;
  const double c = t < -1 ? -1 : t > 1 ? 1 : t;
  const double at = (c + 1) * 5;  // 0..10 over the stops
  const int lo = at >= 10 ? 9 : static_cast<int>(at);
  const double f = at - lo;
  int rgb[3];
  for (int n = 0; n < 3; ++n) {
    rgb[n] = static_cast<int>(std::lround(diverging_stops[lo][n] * (1 - f) + diverging_stops[lo + 1][n] * f));
  }
  return pixel(rgb[0], rgb[1], rgb[2]);
}

}  // namespace regrid2x
