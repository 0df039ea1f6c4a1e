// PNG reading and writing with libpng. See selenodia/png.h.

#include "selenodia/png.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace selenodia::png {
namespace {

// Writes 8-bit grey or RGBA pixels to a PNG file and reads PNG files into one of those two
// formats, using libpng. Both directions open the file, create libpng's structures and then arm a
// setjmp target; a later libpng error jumps there, where the structures are destroyed and false is
// returned. Read checks the size in the header before allocating pixels, and fills the caller's
// image only after the file is read to its end, so a failed read leaves it as it was.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// libpng prints nothing of its own: a file that cannot be read is told by
// the caller, in one line.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// Deflate codes at most 1032 bytes in one: a file cannot hold more
// scanline data than 1032 times its own size.
constexpr unsigned long long kMaxDeflateRatio = 1032;

}  // namespace

// `stride` is the distance in bytes between rows and may exceed a row's pixels: an RGBA picture 10
// wide with stride 64 uses 40 bytes of each 64.
bool Write(const std::filesystem::path& path, int width, int height, Format format,
           const uint8_t* pixels, size_t stride, std::string* error) {
  if (width <= 0 || height <= 0 || !pixels) {
    SetError(error, "cannot write an empty picture");
    return false;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    SetError(error, "cannot write " + path.string());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // Stays null when png is null, so the one test below covers both failures.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    SetError(error, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    SetError(error, "cannot write " + path.string());
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               format == Format::Rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Data may still sit in stdio's buffer, so a full disk can show up only here; the closing of the
  // file reports nothing.
  if (std::fflush(file.get()) != 0) {
    SetError(error, "cannot write " + path.string());
    return false;
  }
  return true;
}

bool Read(const std::filesystem::path& path, Image* image, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    SetError(error, "cannot read " + path.string());
    return false;
  }
  std::error_code sizeError;
  const unsigned long long fileSize = std::filesystem::file_size(path, sizeError);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    SetError(error, "out of memory");
    return false;
  }
  // Filled before the jump target is armed so that libpng's longjmp cannot
  // leave it half-built.
  Image result;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    SetError(error, path.string() + " is not a readable PNG file");
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  int colour = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  // The limit also bounds the later allocation: 16384 by 16384 at 4 bytes a pixel is 2^30 bytes.
  if (width == 0 || height == 0 || width > 16384 || height > 16384) {
    png_destroy_read_struct(&png, &info, nullptr);
    SetError(error, path.string() + ": unsupported picture size");
    return false;
  }
  // A size that the file's data cannot fill is refused before anything is
  // allocated for it.
  const unsigned long long scanlines =
      height * (1 + (static_cast<unsigned long long>(width) * png_get_channels(png, info) * depth + 7) / 8);
  // A row is one filter byte plus its pixels packed into whole bytes: 1000 by 1000 in 8-bit RGBA
  // makes 1000 * 4001 = 4001000 bytes, so a file under 3877 bytes is refused.
  if (sizeError || scanlines > fileSize * kMaxDeflateRatio) {
    png_destroy_read_struct(&png, &info, nullptr);
    SetError(error, path.string() + ": the picture is larger than its data");
    return false;
  }
  if (depth == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  // Grey with transparency needs an alpha channel, so it is read as RGBA.
  bool grey = colour == PNG_COLOR_TYPE_GRAY && !png_get_valid(png, info, PNG_INFO_tRNS);
  if (!grey) {
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque alpha only where there is none; libpng leaves an existing alpha channel
    // alone.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  // Must follow the transformation calls and come before the rows are read, because it puts them
  // into effect.
  png_read_update_info(png, info);
  // Has to agree with the transformations above, as libpng fills this many bytes through each row
  // pointer.
  size_t rowBytes = static_cast<size_t>(width) * (grey ? 1 : 4);
  result.width = static_cast<int>(width);
  result.height = static_cast<int>(height);
  result.format = grey ? Format::Grey : Format::Rgba;
  result.pixels.resize(rowBytes * height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = result.pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  *image = std::move(result);
  return true;
}

}  // namespace selenodia::png
