/*
 * selenodia/screen.h: the device's screen, for the programs that show it
 * (the SDL front end), automation and tests.
 *
 * The screen is one pixel surface whose size, depth and dpi come from the
 * device settings "screen" ("WIDTHxHEIGHT", default 240x320), "depth" ("16"
 * default, or "24") and "dpi" (default 96). Windows draw into it through
 * their device contexts. The user's text size, "fontsize" (points, 6 to 36,
 * default 9), is read with them: it is the system font's size and what the
 * shell reports as the user interface font size. The surface is made on first use and made again,
 * cleared, when the device in use changes or Reload() is called; a
 * malformed setting gives the default.
 *
 * Pixels are laid out as a top-down DIB: RGB565 words for depth 16,
 * blue-green-red bytes for depth 24, rows padded to 4 bytes.
 */
#ifndef SELENODIA_SCREEN_H
#define SELENODIA_SCREEN_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace selenodia::screen {

int Width();
int Height();
int Depth();  // 16 or 24
int Dpi();
/* The user's text size in points (the "fontsize" setting). */
int FontPoints();
/* Landscape when the screen is less high than wide. */
bool Landscape();

/* Re-reads the settings and makes a new, cleared surface. */
void Reload();

/* Counts the changes made to the surface, so a front end knows when to
 * show it again. */
unsigned long long Version();

/* A rectangle of the surface. */
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

/* The bounding box of everything drawn on the surface since the last call
 * (the whole surface after it was made), and forgets it: what a display
 * front end uploads after a paint. Empty when nothing was drawn. Meant for
 * one front end at a time. */
Area TakeChanged();

/* Copies `area` of the surface as 8-bit RGBA (alpha 255) into `out`, rows
 * `stride` bytes apart; false, copying nothing, when the area does not lie
 * inside the surface. */
bool CopyRgba(const Area& area, uint8_t* out, size_t stride);

/* The whole surface as 8-bit RGBA (alpha 255), rows top first, tightly
 * packed. */
std::vector<uint8_t> Rgba(int* width, int* height);

/* The pixel at (x, y) as 0x00BBGGRR; 0xFFFFFFFF outside the screen. */
uint32_t PixelAt(int x, int y);

/* Writes the screen as a PNG file; false with `error` set on failure. */
bool Screenshot(const std::filesystem::path& path, std::string* error);

}  // namespace selenodia::screen

#endif
