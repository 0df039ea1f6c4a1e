/*
 * bitmaps.cpp: CreateCompatibleBitmap, a bitmap in the pixel format of a
 * device context's surface (see wingdi.h), made as a DIB section of that
 * format.
 */
#include <windows.h>

#include <cstring>

#include "gdi/internal.h"
#include "selenodia/screen.h"

namespace selenodia::gdi::internal {
namespace {

struct Info {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

/* The format of the surface hdc draws on: the selected DIB section of a
 * memory dc, else the screen's. */
Info FormatOf(const Dc& dc) {
  Info info{};
  const auto* bm = dc.bitmap ? Find<Bitmap>(dc.bitmap, Kind::Bitmap) : nullptr;
  if (!dc.screen && bm && !bm->placeholder) {
    info.header = bm->header;
    if (bm->bitCount == 8) std::memcpy(info.colors, bm->palette, sizeof(RGBQUAD) * bm->paletteSize);
    else std::memcpy(info.colors, bm->masks, sizeof bm->masks);
    info.header.biClrUsed = bm->bitCount == 8 ? static_cast<DWORD>(bm->paletteSize) : 0;
    return info;
  }
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(screen::Depth());
  info.header.biCompression = BI_RGB;
  if (info.header.biBitCount == 16) {
    info.header.biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(info.colors, masks, sizeof masks);
  }
  return info;
}

}  // namespace
}  // namespace selenodia::gdi::internal

using namespace selenodia::gdi::internal;

SELENODIA_API HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  std::lock_guard lock(Lock());
  const Dc* dc = FindDc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (cx <= 0 || cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Info info = FormatOf(*dc);
  info.header.biWidth = cx;
  info.header.biHeight = -cy;  // top-down, as the screen
  info.header.biSizeImage = 0;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  if (!bitmap) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return bitmap;
}
