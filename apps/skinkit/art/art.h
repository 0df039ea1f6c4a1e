// The default skin's pictures, drawn by code: the Moon, the rise/set icons,
// and the time's glyph strips rendered from a font file with FreeType; plus
// writing them as BMP files the item's reader accepts.
//
// Every picture is a Raster of 8-bit channels, rows top first. Pictures meant
// for the coverage blend (glyphs, icons) are drawn on black with their colour
// already multiplied by their coverage, so that the brightest channel of a
// pixel is its coverage. The Moon keeps straight colour and a separate alpha.
// Sizes are device pixels; the callers scale them to the target dpi.
#ifndef SELENODIA_SKINKIT_ART_H
#define SELENODIA_SKINKIT_ART_H

#include <cstdint>
#include <string>
#include <vector>

namespace skinkit::art {

/* Pixels with `channels` bytes each: 1 grey, 3 blue-green-red, 4 with alpha. */
struct Raster {
  int width = 0;
  int height = 0;
  int channels = 1;
  std::vector<uint8_t> data;  // width * channels bytes a row, no padding

  Raster() = default;
  Raster(int w, int h, int c) : width(w), height(h), channels(c), data(size_t(w) * h * c, 0) {}
  uint8_t* At(int x, int y) { return data.data() + (size_t(y) * width + x) * channels; }
  const uint8_t* At(int x, int y) const { return data.data() + (size_t(y) * width + x) * channels; }
};

/* The full Moon as seen from the northern hemisphere, `size` x `size`
 * pixels, blue-green-red-alpha: a disc filling the square with the near
 * side's maria, a few bright rayed craters, a fine regolith texture and
 * a gentle darkening towards the limb. Alpha is the disc's coverage with a
 * soft edge; the colour outside the disc continues the limb's, so that an
 * alpha drawn over it from elsewhere (a phase mask) shows no dark fringe. */
Raster DrawMoon(int size);

/* The rise/set icon strip: two `size` x `size` icons side by side on black,
 * the Sun (a glowing disc with rays) at x = 0 and the Moon (a crescent) at
 * x = size, blue-green-red with the colour multiplied by its coverage. */
Raster DrawAstroIcons(int size);

/* Glyphs of the time, grey coverage on black, rendered with FreeType. */
struct GlyphStrips {
  Raster digits;  // 0..9, a blank, the colon: 11 cells of `digitWidth`, then `colonWidth`
  Raster marker;  // "AM" then "PM", each half the width
  int digitWidth = 0;
  int colonWidth = 0;
};

/* Renders the digit strip, `height` rows high with digit cells
 * `digitWidth` wide (even; the colon's cell is half of it, so the item
 * finds the widths again from the strip's width alone), and the AM/PM
 * marker pair, from the font file at `fontPath`. The figures are as large
 * as fits their cells with a margin, centred in the cells on one baseline;
 * the colon's dots are centred on the figures' height and keep clear of the
 * cell's sides. The marker is drawn for the time view's placement (its
 * bottom row one pixel above the cell's bottom) so that its letters stand
 * on the figures' baseline. False with `error` set when the font cannot be
 * read or lacks a glyph. */
bool RenderGlyphStrips(const std::string& fontPath, int height, int digitWidth, GlyphStrips* strips,
                       std::string* error);

/* Writes a bottom-up BMP with a 40-byte info header the item's reader
 * accepts: a grey Raster as 8 bits with a grey palette, 3 channels as 24
 * bits, 4 channels as 32 bits with their alpha; its resolution fields say
 * `dpi`. False with `error` set when the file cannot be written. */
bool WriteBmp(const std::string& path, const Raster& image, int dpi, std::string* error);

}  // namespace skinkit::art

#endif
