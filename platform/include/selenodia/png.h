/*
 * selenodia/png.h: PNG files for screenshots, skin tools and tests.
 *
 * Pixels are 8-bit RGBA (4 bytes a pixel, red first) or 8-bit grey (1 byte a
 * pixel), rows top first, `stride` bytes from one row to the next. Writing
 * is deterministic: the same pixels always give the same bytes.
 */
#ifndef SELENODIA_PNG_H
#define SELENODIA_PNG_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace selenodia::png {

enum class Format { Rgba, Grey };

struct Image {
  int width = 0;
  int height = 0;
  Format format = Format::Rgba;
  std::vector<uint8_t> pixels;  // tightly packed rows
};

/* Writes the pixels to `path`. Returns false with `error` set (one line)
 * when the file cannot be written or the size is not positive. */
bool Write(const std::filesystem::path& path, int width, int height, Format format,
           const uint8_t* pixels, size_t stride, std::string* error);

/* Reads any PNG, converted to 8-bit RGBA (or kept as 8-bit grey for a grey
 * file without alpha). Returns false with `error` set on a bad file. */
bool Read(const std::filesystem::path& path, Image* image, std::string* error);

}  // namespace selenodia::png

#endif
