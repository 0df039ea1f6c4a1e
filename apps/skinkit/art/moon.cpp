// The default skin's full Moon, drawn procedurally.
//
// Each pixel is sampled on a grid; a sample inside the disc is a point of a
// sphere seen from far away. Its albedo is the highland brightness, lowered
// softly inside the maria (patches at the near side's real places, their
// shores wandering a little), raised around a few young craters (Tycho and
// Copernicus with faint rays), with a faint mottling. A gentle limb
// darkening and a warm grey tint finish the colour. Everything is
// deterministic: the noise is a fixed hash.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "art.h"

namespace skinkit::art {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

/* A fixed hash of integer lattice points to [0, 1). */
double Hash(int x, int y, int z, int seed) {
  uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ uint32_t(z) * 0xCB1AB31Fu ^
               uint32_t(seed) * 0x9E3779B9u;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return double(h & 0xFFFFFF) / double(0x1000000);
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

/* Value noise in 3-D, [0, 1). */
double Noise(double x, double y, double z, int seed) {
  const int ix = int(std::floor(x)), iy = int(std::floor(y)), iz = int(std::floor(z));
  const double fx = Smooth(x - ix), fy = Smooth(y - iy), fz = Smooth(z - iz);
  double v[2][2][2];
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int c = 0; c < 2; ++c) v[a][b][c] = Hash(ix + a, iy + b, iz + c, seed);
  auto lerp = [](double p, double q, double t) { return p + (q - p) * t; };
  const double x00 = lerp(v[0][0][0], v[1][0][0], fx), x10 = lerp(v[0][1][0], v[1][1][0], fx);
  const double x01 = lerp(v[0][0][1], v[1][0][1], fx), x11 = lerp(v[0][1][1], v[1][1][1], fx);
  return lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz);
}

/* Fractal sum of `octaves` noises, roughly [-0.5, 0.5]. */
double Fractal(double x, double y, double z, int octaves, int seed) {
  double sum = 0, amplitude = 0.5, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * (Noise(x, y, z, seed + o) - 0.5);
    total += amplitude;
    x *= 2.03, y *= 2.03, z *= 2.03;
    amplitude *= 0.5;
  }
  return sum / total;
}

/* A point on the unit sphere from selenographic longitude and latitude
 * (degrees): x to the east limb (right), y north (up), z towards Earth. */
struct Vec {
  double x, y, z;
};
Vec FromLonLat(double lon, double lat) {
  return {std::cos(lat * kDeg) * std::sin(lon * kDeg), std::sin(lat * kDeg), std::cos(lat * kDeg) * std::cos(lon * kDeg)};
}
Vec Normalized(const Vec& v) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / n, v.y / n, v.z / n};
}
double AngleBetween(const Vec& a, const Vec& b) {
  const double d = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0);
  return std::acos(d) / kDeg;
}

/* A mare: centre, angular radius (degrees), how dark (0..1 of the drop),
 * and how far its outline wanders (0 a smooth disc, 1 fully ragged). */
struct Mare {
  double lon, lat, radius, depth, ragged;
};
const Mare kMaria[] = {
    {-16, 33, 17, 0.95, 0.6},      // Imbrium
    {-32, 45, 6, 0.80, 1},         // Sinus Iridum
    {-9, 14, 6, 0.55, 1},          // Sinus Aestuum
    {-56, 28, 20, 0.90, 0.8},      // Oceanus Procellarum: large patches down the west
    {-60, 8, 18, 0.90, 0.8},
    {-45, -5, 13, 0.80, 0.8},
    {-38, 20, 13, 0.80, 0.8},
    {-47, 48, 10, 0.75, 1},        // and Sinus Roris
    {-30, 5, 9, 0.50, 1},          // Insularum, lighter
    {18, 28, 11, 0.80, 0.45},      // Serenitatis, a little lighter than its neighbour
    {25, 18, 7, 0.85, 1},          // where Serenitatis opens into Tranquillitatis
    {30, 9, 12, 1.00, 0.8},        // Tranquillitatis
    {40, 3, 8, 0.85, 1},
    {44, -3, 6, 0.75, 1},          // and its necks to Fecunditatis and Nectaris
    {33, -8, 5, 0.75, 1},
    {59, 17, 8.5, 1.00, 0.25},     // Crisium
    {52, -6, 10, 0.75, 1},         // Fecunditatis
    {35, -15, 5.5, 0.80, 0.5},     // Nectaris
    {-16, -20, 11, 0.70, 1},       // Nubium
    {-22, -9, 8, 0.60, 1},         // Cognitum
    {-39, -24, 7, 0.85, 0.4},      // Humorum
    {4, 13, 5, 0.40, 1},           // Vaporum
    {2, 2, 3.5, 0.35, 1},          // Sinus Medii
    {-68, -5, 3, 0.90, 0.3},       // Grimaldi, the dark floor near the west limb
    {-28, 57, 7, 0.50, 1},         // Frigoris, a band along the north
    {-8, 58, 7, 0.55, 1},
    {12, 57, 7, 0.55, 1},
    {32, 56, 6, 0.50, 1},
};

/* A bright young crater: its halo and, when `reach` is not 0, rays out to
 * `reach` degrees. */
struct Crater {
  double lon, lat, radius, brightness, reach, rays;  // rays: their brightness
};
const Crater kCraters[] = {
    {-11, -43, 1.6, 0.26, 45, 0.02},   // Tycho
    {-20, 10, 1.3, 0.16, 15, 0.015},   // Copernicus
    {-47, 24, 0.9, 0.35, 0, 0},        // Aristarchus, the brightest spot
    {-38, 8, 0.9, 0.14, 8, 0.015},     // Kepler
    {47, 16, 0.8, 0.15, 0, 0},         // Proclus
};

/* A mare's coverage, 0..1: full inside 0.6 of its radius, none beyond
 * 1.3 radii, `shore` moving the line. */
double MareCover(const Mare& m, const Vec& p, double shore) {
  const double t = AngleBetween(p, FromLonLat(m.lon, m.lat)) / m.radius + shore;
  return m.depth * (1 - Smooth(std::clamp((t - 0.6) / 0.7, 0.0, 1.0)));
}

/* Brightness added by a crater's halo and rays at a point. */
double CraterLight(const Crater& c, const Vec& p) {
  const Vec centre = FromLonLat(c.lon, c.lat);
  const double d = AngleBetween(p, centre);
  double light = c.brightness * std::exp(-(d * d) / (2 * c.radius * c.radius));
  if (c.reach > 0 && d > c.radius && d < c.reach) {
    // The direction around the crater, on its tangent plane; narrow rays
    // where a noise around that circle peaks, fading with distance.
    const Vec east = {std::cos(c.lon * kDeg), 0, -std::sin(c.lon * kDeg)};
    const Vec north = {-std::sin(c.lat * kDeg) * std::sin(c.lon * kDeg), std::cos(c.lat * kDeg),
                       -std::sin(c.lat * kDeg) * std::cos(c.lon * kDeg)};
    const double a = std::atan2(p.x * north.x + p.y * north.y + p.z * north.z,
                                p.x * east.x + p.y * east.y + p.z * east.z);
    const double ray = std::pow(Noise(7 * std::cos(a) + 9, 7 * std::sin(a) + 9, c.lat, 51), 6.0);
    light += c.rays * 8 * ray * std::pow(1 - d / c.reach, 1.5);
  }
  return light;
}

/* The albedo (0..1) at a point of the near side. */
double Albedo(const Vec& p) {
  // Maria: soft patches at their places, the darkest one wins where they
  // overlap; their shores wander a little with a slow noise, so that they
  // are not circles, but stay smooth: grey seas, not blots.
  // The point is moved by a slow noise first (a warp), which bends every
  // patch's outline into bays and capes instead of a circle.
  const Vec q = {p.x + 0.45 * Fractal(p.x * 2.5 + 3, p.y * 2.5, p.z * 2.5, 3, 11),
                 p.y + 0.45 * Fractal(p.x * 2.5, p.y * 2.5 + 3, p.z * 2.5, 3, 12),
                 p.z + 0.45 * Fractal(p.x * 2.5, p.y * 2.5, p.z * 2.5 + 3, 3, 13)};
  const double shore = 0.30 * Fractal(p.x * 6, p.y * 6, p.z * 6, 3, 14);
  double mare = 0;
  for (const Mare& m : kMaria) {
    const Vec w = Normalized({p.x + m.ragged * (q.x - p.x), p.y + m.ragged * (q.y - p.y), p.z + m.ragged * (q.z - p.z)});
    mare = std::max(mare, MareCover(m, w, m.ragged * shore));
  }
  // The highlands, a touch brighter in the cratered south, with a faint
  // mottling; the maria a little lighter and darker in places.
  double albedo = 0.84 + 0.03 * std::max(0.0, -p.y) + 0.04 * Fractal(p.x * 5, p.y * 5, p.z * 5, 3, 29);
  albedo -= 0.22 * mare;
  albedo += 0.07 * mare * Fractal(p.x * 4, p.y * 4, p.z * 4, 3, 23);
  albedo += 0.02 * Fractal(p.x * 24, p.y * 24, p.z * 24, 2, 31);
  for (const Crater& c : kCraters) albedo += CraterLight(c, p);
  return std::clamp(albedo, 0.05, 1.0);
}

}  // namespace

Raster DrawMoon(int size) {
  Raster out(size, size, 4);
  constexpr int kGrid = 4;  // samples per axis per pixel
  const double radius = size / 2.0;
  const double edge = std::max(0.75, size / 48.0);  // width of the soft edge, pixels
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, b = 0, coverage = 0;
      for (int sy = 0; sy < kGrid; ++sy) {
        for (int sx = 0; sx < kGrid; ++sx) {
          const double u = (x + (sx + 0.5) / kGrid - radius) / radius;
          const double v = (radius - (y + (sy + 0.5) / kGrid)) / radius;
          const double rho = std::sqrt(u * u + v * v);
          // Colour: points beyond the limb take the limb's colour.
          const double k = rho > 0.999 ? 0.999 / rho : 1.0;
          const double pu = u * k, pv = v * k;
          const Vec p{pu, pv, std::sqrt(std::max(0.0, 1 - pu * pu - pv * pv))};
          const double limb = 0.82 + 0.18 * std::pow(p.z, 0.6);  // the full Moon darkens little
          const double a = Albedo(p) * limb;
          r += a * 1.00, g += a * 0.975, b += a * 0.92;
          coverage += std::clamp((radius - rho * radius) / edge + 0.5, 0.0, 1.0);
        }
      }
      constexpr double n = kGrid * kGrid;
      uint8_t* px = out.At(x, y);
      auto channel = [](double c) { return uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
      px[0] = channel(b / n), px[1] = channel(g / n), px[2] = channel(r / n), px[3] = channel(coverage / n);
    }
  }
  return out;
}

}  // namespace skinkit::art
