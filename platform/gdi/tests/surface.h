// A DIB section selected into its own memory dc, with the tests' own
// reading of its pixel memory in the platform's layout, so that a test
// checks both what was drawn and where the bytes went.
#ifndef SELENODIA_GDI_TESTS_SURFACE_H
#define SELENODIA_GDI_TESTS_SURFACE_H

#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace gditest {

struct Info {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

inline Info MakeInfo(int width, int height, int bits) {
  Info info;
  std::memset(&info, 0, sizeof info);
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bits);
  info.header.biCompression = BI_RGB;
  if (bits == 16) {
    info.header.biCompression = BI_BITFIELDS;
    DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(info.colors, masks, sizeof masks);
  }
  if (bits == 8) {  // a grey ramp
    for (int i = 0; i < 256; ++i)
      info.colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  }
  return info;
}

class Dib {
 public:
  // height > 0: bottom-up, as the platform stores it; < 0: top-down.
  Dib(int width, int height, int bits, const Info* custom = nullptr) : width_(width), bits_(bits) {
    Info info = custom ? *custom : MakeInfo(width, height, bits);
    height_ = height < 0 ? -height : height;
    topDown_ = height < 0;
    stride_ = ((width * bits + 31) / 32) * 4;
    dc_ = CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    bitmap_ = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
    pixels_ = static_cast<uint8_t*>(pixels);
    previous_ = SelectObject(dc_, bitmap_);
    if (bits == 8) std::memcpy(palette_, info.colors, sizeof palette_);
  }
  ~Dib() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  bool ok() const { return dc_ && bitmap_ && pixels_ && previous_; }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }
  uint8_t* pixels() const { return pixels_; }
  int stride() const { return stride_; }

  uint8_t* Row(int y) const { return pixels_ + (topDown_ ? y : height_ - 1 - y) * stride_; }

  COLORREF At(int x, int y) const {
    const uint8_t* p = Row(y);
    switch (bits_) {
      case 8: {
        const RGBQUAD& q = palette_[p[x]];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
      case 16: {
        unsigned v = p[2 * x] | (p[2 * x + 1] << 8);
        unsigned r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
      }
      case 24: return RGB(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
      default: return RGB(p[4 * x + 2], p[4 * x + 1], p[4 * x]);
    }
  }

  // Fills the memory directly (white is all ones in every format here).
  void Fill(uint8_t byte) {
    for (int y = 0; y < height_; ++y) std::memset(Row(y), byte, stride_);
  }

  // The picture as text: each pixel's colour mapped to a letter, '?' for
  // any other colour.
  std::vector<std::string> Picture(const std::map<COLORREF, char>& legend) const {
    std::vector<std::string> rows;
    for (int y = 0; y < height_; ++y) {
      std::string row;
      for (int x = 0; x < width_; ++x) {
        auto it = legend.find(At(x, y));
        row += it == legend.end() ? '?' : it->second;
      }
      rows.push_back(row);
    }
    return rows;
  }

  // Pixels that differ from `background`.
  int Ink(COLORREF background) const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += At(x, y) != background;
    return n;
  }

  // Bounding box of the pixels that differ from `background`; empty
  // (all zero) when there are none.
  RECT InkBox(COLORREF background) const {
    RECT r{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (At(x, y) != background) {
          if (x < r.left) r.left = x;
          if (y < r.top) r.top = y;
          if (x + 1 > r.right) r.right = x + 1;
          if (y + 1 > r.bottom) r.bottom = y + 1;
        }
    if (r.right == 0) r = RECT{0, 0, 0, 0};
    return r;
  }

 private:
  int width_, height_, bits_, stride_;
  bool topDown_ = false;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint8_t* pixels_ = nullptr;
  RGBQUAD palette_[256]{};
};

// A font made from a LOGFONTW with the given height, quality and face.
inline HFONT MakeFont(int height, BYTE quality = ANTIALIASED_QUALITY, const char16_t* face = u"",
                      int weight = FW_NORMAL) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = quality;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

}  // namespace gditest

#endif
