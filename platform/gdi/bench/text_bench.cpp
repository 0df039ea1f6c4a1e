// Cost of drawing a date line with ExtTextOutW once the font and glyphs
// are cached, against drawing it with a font size never used before (the
// face lookup and glyph rendering paid each time) and against filling the
// same cell. The cached draw should stay within a small multiple of the
// fill and far below the uncached one.

#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstring>

namespace {

struct Surface {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Surface() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 240;
    info.bmiHeader.biHeight = -40;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
    SetBkMode(dc, TRANSPARENT);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

const WCHAR kText[] = u"2026年12月22日 (火) 12:34";
const RECT kCell{0, 0, 240, 40};

HFONT Font(int height) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfQuality = CLEARTYPE_COMPAT_QUALITY;
  return CreateFontIndirectW(&lf);
}

void Draw(HDC dc, int height) {
  HFONT font = Font(height);
  HGDIOBJ old = SelectObject(dc, font);
  ExtTextOutW(dc, 0, 0, ETO_CLIPPED, &kCell, kText, static_cast<UINT>(std::char_traits<char16_t>::length(kText)),
              nullptr);
  SelectObject(dc, old);
  DeleteObject(font);
}

void BM_TextCached(benchmark::State& state) {
  Surface s;
  Draw(s.dc, -16);
  for (auto _ : state) Draw(s.dc, -16);
}
BENCHMARK(BM_TextCached);

void BM_TextNewSize(benchmark::State& state) {
  Surface s;
  int height = 10;
  for (auto _ : state) {
    Draw(s.dc, -height);
    height = height >= 200 ? 10 : height + 1;  // more sizes than the cache keeps
  }
}
BENCHMARK(BM_TextNewSize);

void BM_FillCell(benchmark::State& state) {
  Surface s;
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  for (auto _ : state) FillRect(s.dc, &kCell, brush);
  DeleteObject(brush);
}
BENCHMARK(BM_FillCell);

}  // namespace
