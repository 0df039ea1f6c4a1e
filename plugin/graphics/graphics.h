/*
 * graphics.h: the item's pixel surfaces and the operations that combine them.
 *
 * DibImage holds one device-independent bitmap in the layout of a Windows
 * DIB: a bitmap information header (40 bytes; 52 with the RGB565 bit masks
 * of a 16-bit image), then for 8-bit images a 256-entry palette at header
 * offset 40, and rows of pixels stored top row first, each padded to a
 * multiple of 4 bytes. Depths are 8 (indexed), 16 (RGB565), 24 (BGR) and 32
 * (BGRA, alpha 255 opaque). An image is either a memory image (one block
 * with header and pixels), a surface image (a DIB section the platform can
 * draw into) or a mask image (an 8-bit memory image plus compressed
 * coverage frames, one of them decoded into the pixels).
 *
 * The rectangle operations (Copy, CopyAll, BlendOpacity, BlendCoverage,
 * SetAlphaFromLevels) work on the pixels directly through lookup tables:
 * no multiply or divide per pixel, no allocation, and every rectangle is
 * clipped to both images. They answer false only when they cannot work at
 * all (an empty image, a depth pair they do not handle). RotateImage turns
 * a whole image about its centre, resampled bilinearly, for the Moon's
 * picture as it lies on the sky.
 *
 * Over them: the fonts and text colours of the item's views, and the
 * painting of the item from its canvas (window, selection, memory device
 * context, the two buffers) and the skin's panel values, with the views'
 * own drawing passed in.
 *
 * Everything here runs on the item window's thread; the tables are
 * read-only.
 */
#ifndef SELENODIA_GRAPHICS_H
#define SELENODIA_GRAPHICS_H

#include <windows.h>

#include <array>
#include <string>

/* Flags of DibImage::Create. */
constexpr DWORD kDibSurface = 1;  // make a DIB section the platform can draw into

/* Largest width and height of any image. */
constexpr int kDibMaxSize = 8192;

struct DibImage {
  BYTE* block;          // memory image: header followed by the pixels; null for a surface
  BYTE* header;         // bitmap information header, then masks or palette
  bool ownsHeader;      // header is its own allocation (surface images)
  BYTE* pixels;         // first byte of the top row
  HBITMAP bitmap;       // surface images: the DIB section whose memory is `pixels`
  DWORD headerSize;     // bytes from `header` to the first pixel, or the header allocation
  DWORD paletteSize;    // bytes of palette in `header` (1024 for 8-bit images)
  BYTE** frameTable;    // mask images: one pointer per frame record into `frameData`
  BYTE* frameData;      // mask images: the file after its 8-byte head
  int frameCount;       // 1 for a plain image, the frame count of a mask, 0 when empty
  int currentFrame;     // mask images: the frame decoded into `pixels`, -1 when none
  DWORD frameDataSize;  // bytes in `frameData`

  DibImage();
  ~DibImage();  // releases, in case an owner forgot
  DibImage(const DibImage&) = delete;
  DibImage& operator=(const DibImage&) = delete;

  /* Makes an image of width x |height| pixels at `depth` (8, 16, 24, 32).
   * A positive height says the given pixels are stored bottom row first
   * (as in a BMP file), a negative one top row first. `pixelsToCopy`, when
   * given, holds Stride() x |height| bytes; otherwise the pixels are zero.
   * `palette` (8-bit only) holds 256 entries of blue, green, red, reserved;
   * without one the palette is all zero. kDibSurface in `flags` makes a
   * surface image. Fails, leaving the image empty, for a width or height
   * outside 1..8192, another depth, a palette for a depth other than 8, or
   * when memory or the DIB section cannot be had. */
  bool Create(int width, int height, int depth, DWORD flags, const void* pixelsToCopy,
              const void* palette);

  /* Frees everything owned and empties the image (currentFrame -1). */
  void Release();

  /* Reads a BMP file (device path) into a memory image. Accepted: 8-bit
   * indexed, 16-bit RGB565 bit fields, 24-bit and 32-bit uncompressed,
   * bottom-up or top-down, info header of 40 bytes or more. An 8-bit file
   * whose palette is short or not at offset 40 (longer info headers) is
   * rebuilt so that 256 entries sit at offset 40, missing ones black.
   * `reason`, when given, receives why a file was refused. */
  bool LoadBitmapFile(LPCWSTR path, std::string* reason = nullptr);
  /* The same on the bytes of a whole BMP file already in memory. */
  bool LoadBitmapData(const BYTE* data, DWORD size, std::string* reason = nullptr);

  /* Reads a mask file (device path) into an 8-bit grey image and decodes
   * frame 0 (the load succeeds even when that frame is malformed). */
  bool LoadMaskFile(LPCWSTR path, std::string* reason = nullptr);
  /* The same on the bytes of a whole mask file already in memory. */
  bool LoadMaskData(const BYTE* data, DWORD size, std::string* reason = nullptr);

  /* Decodes frame `index` of a mask image into the pixels: the coded
   * upper half (bytes a frame does not code are 0), then the lower half
   * mirrored from it; an odd middle row keeps what the frame coded (a run
   * or back-reference frame may code past the half, into that row).
   * Selecting the frame already decoded does nothing. Fails for an index
   * out of range and for a malformed frame (coded data running past the
   * file, output past the image, a back-reference before the first byte, a
   * plain level above 127); either way the levels of the frame selected
   * last stay, or, when no frame decoded yet, the pixels are cleared and
   * currentFrame stays -1. */
  bool SelectFrame(int index);

  /* Reverses the order of the rows in place. */
  void FlipRows();

  int Width() const;   // 0 when empty
  int Height() const;  // 0 when empty
  int Depth() const;   // 0 when empty
  int Stride() const;  // bytes per row, a multiple of 4; 0 when empty

  /* Header field helpers (little-endian, any alignment). */
  static DWORD HeaderDword(const BYTE* header, int offset);
  static WORD HeaderWord(const BYTE* header, int offset);

 private:
  /* Decodes frame `index` into the pixels; false for a malformed frame,
   * whose partial output stays in them. */
  bool DecodeFrame(int index);
};

/* Bytes per row of `width` pixels at `depth`, padded to a multiple of 4. */
inline int DibStride(int width, int depth) { return ((width * (depth / 8)) + 3) & ~3; }

/* Conversion and product tables, exact by their rules:
 *   Expand5[i] = round(i * 255 / 31), Expand6[i] = round(i * 255 / 63),
 *   Expand7[i] = round(i * 255 / 127), Reduce5[i] = round(i * 31 / 255),
 *   Reduce6[i] = round(i * 63 / 255),
 *   BlendTable[a * 256 + x] = round(a * x / 255). */
extern const std::array<BYTE, 32> Expand5;
extern const std::array<BYTE, 64> Expand6;
extern const std::array<BYTE, 128> Expand7;
extern const std::array<BYTE, 256> Reduce5;
extern const std::array<BYTE, 256> Reduce6;
extern const std::array<BYTE, 65536> BlendTable;

/*
 * Rectangle operations: destination, its x and y, width, height, source,
 * its x and y. Clipping first moves both origins right (down) together
 * until neither is negative, then shortens the rectangle to fit the
 * destination and then the source. Source and destination must be distinct
 * images.
 */

/* Copies pixels, converting through 8-bit channels between depths; a
 * 32-bit destination gets alpha 255. Pairs: equal depths; 16 <- 8, 24, 32;
 * 24 <- 8, 16, 32; 32 <- 8, 16, 24. */
bool Copy(DibImage& dst, int dx, int dy, int width, int height, const DibImage& src, int sx,
          int sy);

/* Copy of the destination's whole size from the source's top-left corner. */
bool CopyAll(DibImage& dst, const DibImage& src);

/* out = source x opacity + destination x (255 - opacity), per channel, for
 * 16 <- 16 and 24 <- 24. Opacity 0 does nothing (true); 255 is Copy;
 * opacities outside 0..255 fail. */
bool BlendOpacity(DibImage& dst, int dx, int dy, int width, int height, const DibImage& src,
                  int sx, int sy, int opacity);

/* Draws the source over a 16- or 24-bit destination by per-pixel coverage:
 * a 32-bit source by its alpha (straight), an 8-, 16- or 24-bit source by
 * its brightest channel, its colour taken as already multiplied by it
 * (black is transparent, white opaque). */
bool BlendCoverage(DibImage& dst, int dx, int dy, int width, int height, const DibImage& src,
                   int sx, int sy);

/* Writes the 8-bit source levels into the alpha bytes of a 32-bit
 * destination, colours untouched; `mirror` reads each source row
 * backwards. */
bool SetAlphaFromLevels(DibImage& dst, int dx, int dy, int width, int height,
                        const DibImage& src, int sx, int sy, bool mirror);

/* Turns `src` about its centre by `degrees` counterclockwise as seen on
 * the screen (rows run downward: a quarter turn takes the right edge to the
 * top) into `dst`, which has the source's size and depth: 8 (levels) or 32
 * (BGRA). Bilinear: levels and alpha count 0 beyond the source, so a shape
 * keeps its coverage and what comes from outside is transparent; colours
 * beyond it are the nearest edge's. Quarter turns of a square image are
 * exact permutations; 0 is a copy. False, touching nothing, for an empty
 * image, another depth or sizes that differ. */
bool RotateImage(DibImage& dst, const DibImage& src, int degrees);

/* ---- Text of the item's views --------------------------------------------
 *
 * The fonts reach the platform through the device context they are made
 * for (the item's memory device context); the colour asks the Today
 * screen, the item window's parent, for its theme. The caller owns a
 * returned font and deletes it.
 */

/* A font `points` high at the vertical dpi of `dc` (negative: a character
 * height; 0: the user's interface font size), weight `weight`. */
HFONT CreateViewFont(HDC dc, LONG points, LONG weight);

/* The system font's description with lfHeight `height` (pixels; 0: the
 * user's interface font size, else 9 points at the vertical dpi of `dc`),
 * DEFAULT_CHARSET and weight `weight`, at the best quality the platform
 * makes: ClearType compatible, ClearType, antialiased, draft, default. Null
 * when none can be made. */
HFONT CreateFontWithHeight(HDC dc, LONG height, LONG weight);

/* The text colour: with `useTheme` the text colour of the Today screen that
 * is the parent of `itemWindow` (highlighted text when `selected`), else
 * `highlight` when `selected` and `normal` otherwise. */
COLORREF ViewTextColor(HWND itemWindow, bool selected, bool useTheme, COLORREF normal,
                       COLORREF highlight);

/* ---- The item's painting -------------------------------------------------
 *
 * The item never draws straight into its window. Its background buffer (a
 * memory image) holds the Today screen's picture behind the item, or the
 * screen's highlight colour while the item is selected, with the skin's
 * translucent rounded panel on top; its compose buffer (a surface image
 * kept selected into the memory device context) holds that plus what the
 * views drew. Both have the item's size.
 */

struct SkinSettings;

/* What painting draws with: the item window (a child of the Today screen,
 * which draws the watermark and answers the colours), the selection, the
 * memory device context and the two buffers. */
struct ItemCanvas {
  HWND window = NULL;         /* the item window */
  BYTE selected = 0;          /* the item holds the Today screen's selection */
  HDC memoryDc = NULL;        /* compatible with the item window */
  DibImage composeBuffer;     /* surface image selected into memoryDc */
  DibImage backgroundBuffer;  /* memory image of the same size and depth */
};

/* Draws the views into the compose buffer, each part first restored from
 * the background; `force` redraws everything. */
using PaintViewsProc = void (*)(void* context, bool force);

/* One paint of the item window through `dc` (from BeginPaint): with
 * `rebuildBackground`, PaintBackground and the whole compose buffer
 * restored from the background; then `paintViews` with `context`, forced
 * after a rebuild; then `paintRect`, its top and bottom cut to the compose
 * buffer's rows, copied from the memory device context to `dc`. */
void PaintItem(HDC dc, const RECT& paintRect, ItemCanvas& canvas, const SkinSettings& skin,
               bool rebuildBackground, PaintViewsProc paintViews, void* context);

/* The background buffer made afresh: the Today screen's highlight colour
 * when selected, else its watermark behind the item, drawn through a
 * temporary surface compatible with `dc`; then the skin's panel (Color,
 * inside the panel margins, corners ScaleY(5)) blended on top at the
 * skin's Opacity. */
void PaintBackground(HDC dc, ItemCanvas& canvas, const SkinSettings& skin);

#endif /* SELENODIA_GRAPHICS_H */
