// The rise/set page's icons: the Sun and the Moon, each a square of
// `size` pixels, on black with the colour multiplied by its coverage (the
// item blends them by their brightest channel).
//
// Shapes are described by signed distance functions in the icon's own
// units (the square spans -1..1) and sampled on a grid per pixel, so edges
// are anti-aliased at any size.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "art.h"

namespace skinkit::art {
namespace {

struct Colour {
  double r, g, b;
};

/* Coverage of a shape from its signed distance (negative inside), with a
 * one-pixel ramp; `pixel` is the size of a pixel in icon units. */
double Cover(double distance, double pixel) { return std::clamp(0.5 - distance / pixel, 0.0, 1.0); }

/* The Sun at (u, v): a disc with a warm radial gradient and eight rays. */
void Sun(double u, double v, double pixel, Colour* c, double* coverage) {
  const double rho = std::hypot(u, v);
  const double disc = Cover(rho - 0.50, pixel);
  // Rays: short tapering spokes between 0.66 and 0.98, eight of them.
  const double angle = std::atan2(v, u);
  const double sector = std::numbers::pi / 4;
  const double nearest = std::round(angle / sector) * sector;
  const double across = std::fabs(std::sin(angle - nearest)) * rho;  // distance from the spoke's axis
  const double along = std::cos(angle - nearest) * rho;
  const double halfWidth = 0.11 * (1 - (along - 0.66) / 0.32 * 0.6);
  const double ray = (along > 0.66 && along < 0.98) ? Cover(across - halfWidth, pixel) *
                                                          Cover(std::max(0.66 - along, along - 0.98), pixel)
                                                    : 0.0;
  const double t = std::clamp(rho / 0.5, 0.0, 1.0);
  const Colour core{1.0, 0.96, 0.62}, rim{1.0, 0.66, 0.10}, rays{1.0, 0.74, 0.18};
  const Colour disk{core.r + (rim.r - core.r) * t * t, core.g + (rim.g - core.g) * t * t,
                    core.b + (rim.b - core.b) * t * t};
  *coverage = std::max(disc, ray);
  const double w = disc >= ray ? 1.0 : 0.0;
  *c = {disk.r * w + rays.r * (1 - w), disk.g * w + rays.g * (1 - w), disk.b * w + rays.b * (1 - w)};
}

/* The Moon at (u, v): a waxing crescent, pale yellow, warmer towards its
 * inner edge. */
void Moon(double u, double v, double pixel, Colour* c, double* coverage) {
  const double outer = std::hypot(u, v) - 0.80;
  const double inner = std::hypot(u + 0.38, v - 0.16) - 0.66;  // the part in shadow
  const double crescent = std::max(outer, -inner);
  *coverage = Cover(crescent, pixel);
  // Full red keeps the coverage whole (the blend takes the brightest
  // channel); towards the terminator the light turns warmer.
  const double shade = std::clamp(-inner / 0.5, 0.0, 1.0);
  *c = {1.0, 0.86 + 0.10 * shade, 0.62 + 0.20 * shade};
}

}  // namespace

Raster DrawAstroIcons(int size) {
  Raster out(2 * size, size, 3);
  constexpr int kGrid = 5;
  const double pixel = 2.0 / size;
  for (int icon = 0; icon < 2; ++icon) {
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        double r = 0, g = 0, b = 0;
        for (int sy = 0; sy < kGrid; ++sy) {
          for (int sx = 0; sx < kGrid; ++sx) {
            const double u = (x + (sx + 0.5) / kGrid) * pixel - 1;
            const double v = 1 - (y + (sy + 0.5) / kGrid) * pixel;
            Colour c;
            double k;
            (icon == 0 ? Sun : Moon)(u, v, pixel / kGrid, &c, &k);
            r += c.r * k, g += c.g * k, b += c.b * k;
          }
        }
        constexpr double n = kGrid * kGrid;
        uint8_t* px = out.At(icon * size + x, y);
        auto channel = [](double c) { return uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
        px[0] = channel(b / n), px[1] = channel(g / n), px[2] = channel(r / n);
      }
    }
  }
  return out;
}

}  // namespace skinkit::art
