/*
 * surface.cpp: the DIB section behind a surface image, so that the
 * platform's drawing (text, rectangles, the Today watermark) lands in the
 * image's own pixel memory.
 */
#include "dib_internal.h"

namespace graphics_internal {

bool CreateSurfaceBitmap(const BYTE* header, HBITMAP* bitmap, BYTE** pixels) {
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(header),
                               DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!b || !bits) {
    if (b) DeleteObject(b);
    return false;
  }
  *bitmap = b;
  *pixels = static_cast<BYTE*>(bits);
  return true;
}

void DeleteSurfaceBitmap(HBITMAP bitmap) { DeleteObject(bitmap); }

}  // namespace graphics_internal
