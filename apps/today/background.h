/*
 * background.h: the Today screen's background picture.
 *
 * The picture behind the items is either the one the project draws (a
 * night sky over hills, made for any size and dpi, the same pixels every
 * time) or a user's PNG or BMP file scaled to cover the Today area, centred,
 * with what overflows cut off. Pictures are 8-bit RGB, rows top first,
 * tightly packed.
 */
#ifndef SELENODIA_TODAY_BACKGROUND_H
#define SELENODIA_TODAY_BACKGROUND_H

#include <cstdint>
#include <string>
#include <vector>

namespace selenodia::today {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, red first

  bool empty() const { return width <= 0 || height <= 0; }
  /* The pixel at (x, y) as 0x00BBGGRR; the caller keeps (x, y) inside. */
  uint32_t At(int x, int y) const;
};

/* The default background at width x height for a screen of `dpi`. */
Picture DefaultBackground(int width, int height, int dpi);

/* Reads a PNG or BMP file: a host path, or a device path when it starts
 * with a backslash. False with a one-line `reason` when the file cannot be
 * read or is neither format (or a form of them that is not accepted). */
bool LoadPicture(const std::string& path, Picture* out, std::string* reason);

/* `source` scaled to cover width x height and centred: area-averaged when
 * it shrinks, bilinear when it grows. */
Picture ScaleToFill(const Picture& source, int width, int height);

/* The picture behind the items, width x height: `file` (LoadPicture's
 * path; empty for none) scaled to fill, else the default background. A
 * file that cannot be used is told in `warning` (when given), one line. */
Picture TodayBackground(const std::string& file, int width, int height, int dpi, std::string* warning);

/* Dithers the picture (ordered, 4x4) to the colours an RGB565 screen
 * shows, each stored as the 8-bit value that such a screen turns back
 * into the same 565 colour: gradients keep no bands on a 16-bit device. */
void DitherTo565(Picture* pic);

}  // namespace selenodia::today

#endif
