// The default skin's full Moon, drawn procedurally.
//
// Each pixel is sampled on a grid; a sample inside the disc is a point of a
// sphere seen from far away, turned into selenographic longitude and
// latitude. Its albedo is the highland brightness, lowered inside the maria
// (soft-edged patches at the near side's real places, their borders broken
// by noise), raised around a few young rayed craters, and roughened by a
// fine fractal texture. A mild limb darkening and a warm grey tint finish
// the colour. Everything is deterministic: the noise is a fixed hash.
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
double AngleBetween(const Vec& a, const Vec& b) {
  const double d = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0);
  return std::acos(d) / kDeg;
}

/* A mare: centre, angular radius (degrees), how dark (0..1 of the drop). */
struct Mare {
  double lon, lat, radius, depth;
};
const Mare kMaria[] = {
    {-16, 33, 19, 1.00},   // Imbrium
    {-57, 22, 20, 0.90},   // Procellarum, northern part
    {-50, 0, 17, 0.85},    // Procellarum, southern part
    {-40, 44, 10, 0.75},   // Sinus Roris
    {17, 28, 12, 1.00},    // Serenitatis
    {31, 8, 14, 1.00},     // Tranquillitatis
    {59, 17, 9, 1.00},     // Crisium
    {52, -6, 11, 0.85},    // Fecunditatis
    {35, -15, 7, 0.85},    // Nectaris
    {-17, -20, 11, 0.85},  // Nubium
    {-23, -8, 8, 0.75},    // Cognitum
    {-39, -24, 7, 0.90},   // Humorum
    {4, 13, 7, 0.80},      // Vaporum
    {-31, 8, 8, 0.60},     // Insularum
    {-2, 57, 7, 0.75},     // Frigoris, a chain of patches along the north
    {16, 57, 7, 0.70},
    {-20, 56, 7, 0.70},
    {32, 56, 6, 0.60},
};

/* A bright young crater with its rays. */
struct Crater {
  double lon, lat, radius, brightness, rays;  // rays: reach in degrees, 0 for none
};
const Crater kCraters[] = {
    {-11, -43, 2.5, 0.45, 45},  // Tycho
    {-20, 10, 2.0, 0.30, 18},   // Copernicus
    {-47, 24, 1.2, 0.45, 0},    // Aristarchus
    {-38, 8, 1.4, 0.25, 10},    // Kepler
    {-47, -5, 1.0, 0.20, 0},
    {30, -40, 1.5, 0.15, 0},
    {60, -30, 1.2, 0.15, 0},
};

/* The albedo (0..1) at a point of the near side. */
double Albedo(const Vec& p) {
  // Maria: overlapping soft patches at their places, merged into one field
  // whose threshold is broken by noise, so that their shores are ragged and
  // neighbouring maria run into each other as they do on the Moon.
  const double ragged = 1.5 * Fractal(p.x * 6, p.y * 6, p.z * 6, 4, 11);
  double mare = 0;
  for (const Mare& m : kMaria) {
    const double d = AngleBetween(p, FromLonLat(m.lon, m.lat)) / m.radius + ragged;
    mare = std::max(mare, m.depth * Smooth(std::clamp((1.0 - d) / 0.5 + 0.5, 0.0, 1.0)));
  }
  double albedo = 0.80 - 0.30 * mare;
  // Mottling inside the maria, cratered roughness on the highlands.
  albedo += 0.10 * mare * Fractal(p.x * 9, p.y * 9, p.z * 9, 3, 23);
  albedo += 0.16 * (1 - mare) * Fractal(p.x * 22, p.y * 22, p.z * 22, 3, 29);
  // Bright craters, their haloes and their rays.
  for (const Crater& c : kCraters) {
    const Vec centre = FromLonLat(c.lon, c.lat);
    const double d = AngleBetween(p, centre);
    albedo += c.brightness * std::exp(-(d * d) / (2 * c.radius * c.radius));
    if (c.rays > 0 && d > c.radius && d < c.rays) {
      // Direction around the crater: project onto its tangent plane.
      const Vec east = {std::cos(c.lon * kDeg), 0, -std::sin(c.lon * kDeg)};
      const Vec north = {-std::sin(c.lat * kDeg) * std::sin(c.lon * kDeg), std::cos(c.lat * kDeg),
                         -std::sin(c.lat * kDeg) * std::cos(c.lon * kDeg)};
      const double a = std::atan2(p.x * north.x + p.y * north.y + p.z * north.z,
                                  p.x * east.x + p.y * east.y + p.z * east.z);
      const double ray = std::pow(Noise(a * 2.5 + 10, c.lon, c.lat, 51), 4.0);
      albedo += c.brightness * 0.30 * ray * (1 - d / c.rays);
    }
  }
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
          const double limb = 0.70 + 0.30 * std::pow(p.z, 0.5);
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
