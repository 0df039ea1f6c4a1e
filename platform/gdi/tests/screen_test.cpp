// The screen as a whole: screenshots, and a small test window (frame,
// rounded panel, Latin and Japanese text) drawn through a window's screen
// context and compared pixel for pixel with the committed reference
// pictures in data/ at 96 and 192 dpi.
//
// SELENODIA_UPDATE_REFERENCE=1 makes the reference test write the
// pictures it draws into data/ instead of comparing (see data/README).

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>

#include "gdi/gdi.h"
#include "selenodia/device.h"
#include "selenodia/png.h"
#include "selenodia/screen.h"
#include "surface.h"
#include "reference_picture.h"
#include "temp_device.h"

namespace fs = std::filesystem;

namespace {

// The device's 9-point size scaled to the dpi, as the system font has it.
int Scaled(int n, int dpi) { return (n * dpi + 48) / 96; }

// Colour and alignment are set on every call, so no text inherits them from the one before; the
// background mode and font stay as the caller left them. Without a clip the option is 0 and the
// text may run anywhere inside the context's own clip.
void PutText(HDC dc, int x, int y, UINT align, COLORREF color, const std::u16string& s,
              const RECT* clip = nullptr) {
  SetTextColor(dc, color);
  SetTextAlign(dc, align);
  ExtTextOutW(dc, x, y, clip ? ETO_CLIPPED : 0, clip, s.c_str(), static_cast<UINT>(s.size()), nullptr);
}

// The test window: 200 x 90 pixels at 96 dpi, scaled with the dpi, at
// (8, 40) on the screen.
void DrawTestWindow(int dpi) {
  const int w = Scaled(200, dpi), h = Scaled(90, dpi);
  // The clip is in screen coordinates, while drawing is relative to origin. At 192 dpi the origin
  // is (16, 80), w is 400 and h is 180, so the clip is {16, 80, 416, 260}.
  POINT origin{Scaled(8, dpi), Scaled(40, dpi)};
  RECT clip{origin.x, origin.y, origin.x + w, origin.y + h};
  HDC dc = selenodia::gdi::CreateScreenDC(origin, clip);
  // A failed ASSERT returns from this helper alone; the calling test carries on.
  ASSERT_NE(dc, nullptr);

  HBRUSH background = CreateSolidBrush(RGB(236, 242, 250));
  RECT all{0, 0, w, h};
  FillRect(dc, &all, background);
  // FillRect takes the brush as an argument and does not select it, so it can be deleted at once.
  DeleteObject(background);

  // A one-pixel frame around the window.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // The null brush keeps the background just painted. Right and bottom are exclusive, so the frame
  // lies on column w - 1 and row h - 1, still inside the clip.
  Rectangle(dc, 0, 0, w, h);

  // The rounded panel, as the item draws its own.
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(40, 70, 140));
  HBRUSH brush = CreateSolidBrush(RGB(70, 110, 190));
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  int corner = Scaled(5, dpi);
  RoundRect(dc, Scaled(6, dpi), Scaled(34, dpi), w - Scaled(6, dpi), h - Scaled(6, dpi), corner, corner);
  // The original pen and brush go back first: a GDI object should not be deleted while it is
  // selected, and the reference test compares live object counts.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);

  LOGFONTW lf{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  // Face and height stay those of the stock font; this quality asks for smoothed glyphs, so
  // blended edge pixels are part of the reference picture.
  lf.lfQuality = CLEARTYPE_COMPAT_QUALITY;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  PutText(dc, Scaled(6, dpi), Scaled(4, dpi), TA_LEFT | TA_TOP, RGB(0, 0, 0), u"Selenodia 2026年12月22日");
  PutText(dc, w - Scaled(6, dpi), Scaled(18, dpi), TA_RIGHT | TA_TOP, RGB(160, 30, 30), u"月齢 14.2 満月 98%");
  // At 96 dpi the cell is {10, 38, 190, 58}; the text is centred on x = 100 and whatever exceeds
  // the cell is cut off.
  RECT cell{Scaled(10, dpi), Scaled(38, dpi), w - Scaled(10, dpi), Scaled(58, dpi)};
  PutText(dc, w / 2, cell.top, TA_CENTER | TA_TOP, RGB(255, 255, 255), u"Moon 月の出 05:12 / 月の入り 17:48", &cell);
  // A negative height sets the character height without the internal leading: -18 at 96 dpi, -36
  // at 192.
  lf.lfHeight = -Scaled(18, dpi);
  lf.lfWeight = FW_BOLD;
  HFONT big = CreateFontIndirectW(&lf);
  SelectObject(dc, big);
  // Opaque mode fills the text cell too. The colour equals the panel's brush, so the fill merges
  // with the panel around it.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(70, 110, 190));
  PutText(dc, Scaled(12, dpi), h - Scaled(10, dpi), TA_LEFT | TA_BOTTOM, RGB(255, 240, 160), u"12:34");
  SelectObject(dc, oldFont);
  DeleteObject(font);
  DeleteObject(big);
  selenodia::gdi::DeleteScreenDC(dc);
}

}  // namespace

TEST(GdiScreenshot, WritesTheSurfaceAsPng) {
  selenodia::test::TempDevice device;
  selenodia::device::SetSetting("screen", "30x20");
  // The setting has to be stored before Reload, which rebuilds the surface at the new size.
  selenodia::screen::Reload();
  HDC dc = selenodia::gdi::CreateScreenDC(POINT{0, 0}, RECT{0, 0, 30, 20});
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  // The last pixel of a 30 x 20 surface; with the first one it shows up a wrong row length,
  // flipped rows or swapped red and blue.
  SetPixel(dc, 29, 19, RGB(0, 0, 255));
  selenodia::gdi::DeleteScreenDC(dc);
  fs::path file = device.folder() / "shot.png";
  std::string error;
  ASSERT_TRUE(selenodia::screen::Screenshot(file, &error)) << error;
  selenodia::png::Image image;
  ASSERT_TRUE(selenodia::png::Read(file, &image, &error)) << error;
  ASSERT_EQ(image.width, 30);
  ASSERT_EQ(image.height, 20);
  ASSERT_EQ(image.format, selenodia::png::Format::Rgba);
  const uint8_t* first = image.pixels.data();
  // Rows are packed without padding, four bytes a pixel: (19 * 30 + 29) * 4 = 2396, the last of
  // 600 pixels.
  const uint8_t* last = image.pixels.data() + (19 * 30 + 29) * 4;
  EXPECT_EQ(first[0], 255);
  EXPECT_EQ(first[2], 0);
  EXPECT_EQ(first[3], 255);
  EXPECT_EQ(last[0], 0);
  EXPECT_EQ(last[2], 255);
  EXPECT_EQ(image.pixels[4], 0) << "the rest stays black";
  // Missing folders are not created; the call fails and gives a reason.
  EXPECT_FALSE(selenodia::screen::Screenshot(device.folder() / "no" / "such" / "dir" / "x.png", &error));
  EXPECT_FALSE(error.empty());
  // A new device has a new, cleared screen.
  selenodia::test::TempDevice other;
  EXPECT_EQ(selenodia::screen::Width(), 240);
  EXPECT_EQ(selenodia::screen::PixelAt(0, 0), RGB(0, 0, 0));
  // Column 240 is one past the edge. The value returned there cannot be a colour, since RGB leaves
  // the top byte zero.
  EXPECT_EQ(selenodia::screen::PixelAt(240, 0), 0xFFFFFFFFu);
}

TEST(GdiScreenshot, TestWindowMatchesTheReferenceAt96And192Dpi) {
  struct Case {
    const char* screen;
    const char* depth;
    int dpi;
    const char* file;
  } cases[] = {{"240x320", "16", 96, "window-96dpi.png"}, {"480x640", "24", 192, "window-192dpi.png"}};
  for (const Case& c : cases) {
    // A fresh device per case keeps the settings of one from reaching the next.
    selenodia::test::TempDevice device;
    selenodia::device::SetSetting("screen", c.screen);
    selenodia::device::SetSetting("depth", c.depth);
    selenodia::device::SetSetting("dpi", std::to_string(c.dpi));
    selenodia::screen::Reload();
    // Counted after Reload, so that objects belonging to the surface itself are not taken for
    // leaks of the drawing.
    auto before = selenodia::gdi::LiveObjectCounts();
    DrawTestWindow(c.dpi);
    EXPECT_EQ(selenodia::gdi::LiveObjectCounts().Total(), before.Total()) << "nothing leaks";

    fs::path reference = fs::path(SELENODIA_GDI_TEST_DATA) / c.file;
    fs::path shot = selenodia::test::ShotPath(reference, device.folder());
    std::string error;
    ASSERT_TRUE(selenodia::screen::Screenshot(shot, &error)) << error;
    // The comparison returns a description of the difference; an empty string means the pictures
    // match.
    EXPECT_EQ(selenodia::test::DifferenceFromReference(shot, reference), "");
  }
}

// What a display front end uploads after a paint: the bounding box of what
// each drawing call touched, limited to the context's clip, and nothing for
// drawing elsewhere.
TEST(GdiScreenshot, TheChangedAreaIsWhatWasDrawn) {
  using selenodia::screen::Area;
  selenodia::test::TempDevice device;
  selenodia::device::SetSetting("screen", "100x80");
  selenodia::device::SetSetting("depth", "24");
  selenodia::screen::Reload();
  // TakeChanged also resets the area. The new surface's own area has to be drained here, or it
  // would swallow the first case's result.
  Area made = selenodia::screen::TakeChanged();
  EXPECT_EQ(made.width * made.height, 100 * 80) << "a new surface is new everywhere";
  EXPECT_TRUE(selenodia::screen::TakeChanged().Empty());

  // A context at (10, 20) clipped to 50 x 40 pixels.
  HDC dc = selenodia::gdi::CreateScreenDC(POINT{10, 20}, RECT{10, 20, 60, 60});
  HDC memory = CreateCompatibleDC(dc);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 8;
  bmi.bmiHeader.biHeight = 8;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Wanted areas are in screen coordinates: the drawn rectangle moved by (10, 20), then cut to the
  // clip. The BitBlt to (30, 35) covers rows 55 to 62 on the screen, but the clip ends at 60,
  // which leaves a height of 5.
  struct Case {
    const char* what;
    std::function<void()> draw;
    Area want;
  } cases[] = {
      {"FillRect", [&] { RECT r{2, 3, 12, 8}; FillRect(dc, &r, red); }, {12, 23, 10, 5}},
      {"FillRect past the clip", [&] { RECT r{40, 30, 90, 90}; FillRect(dc, &r, red); }, {50, 50, 10, 10}},
      {"FillRect outside the clip", [&] { RECT r{-30, -30, -20, -20}; FillRect(dc, &r, red); }, {}},
      {"SetPixel", [&] { SetPixel(dc, 5, 6, RGB(1, 2, 3)); }, {15, 26, 1, 1}},
      {"Rectangle", [&] { Rectangle(dc, 1, 1, 5, 4); }, {11, 21, 4, 3}},
      {"BitBlt", [&] { BitBlt(dc, 30, 35, 8, 8, memory, 0, 0, SRCCOPY); }, {40, 55, 8, 5}},
      {"BitBlt BLACKNESS", [&] { BitBlt(dc, 0, 0, 3, 2, nullptr, 0, 0, BLACKNESS); }, {10, 20, 3, 2}},
      {"two calls", [&] {
         // Two single pixels give one box spanning both, 10 x 5. The first also leaves (10, 20)
         // coloured for the CopyRgba check at the end, so later cases must not draw over it.
         SetPixel(dc, 0, 0, RGB(9, 9, 9));
         SetPixel(dc, 9, 4, RGB(9, 9, 9));
       }, {10, 20, 10, 5}},
      {"ExtTextOutW clipped", [&] {
         // The wanted area is the whole clip rectangle, 16 x 10, not the bounds of the glyphs'
         // ink.
         RECT r{4, 4, 20, 14};
         ExtTextOutW(dc, 4, 4, ETO_CLIPPED, &r, u"Ab", 2, nullptr);
       }, {14, 24, 16, 10}},
      {"drawing in memory", [&] { RECT r{0, 0, 8, 8}; FillRect(memory, &r, red); }, {}},
  };
  for (const Case& c : cases) {
    c.draw();
    // Taken after every case, including those that expect nothing, so changes do not pile up into
    // the next.
    Area got = selenodia::screen::TakeChanged();
    EXPECT_EQ(got.x, c.want.x) << c.what;
    EXPECT_EQ(got.y, c.want.y) << c.what;
    EXPECT_EQ(got.width, c.want.width) << c.what;
    EXPECT_EQ(got.height, c.want.height) << c.what;
  }
  // The bitmap must be out of the memory context before it is deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  DeleteObject(red);
  selenodia::gdi::DeleteScreenDC(dc);

  // The area's pixels, as PixelAt sees them; nothing for an area off the surface.
  std::vector<uint8_t> rgba(3 * 2 * 4, 0);
  // The area starts one pixel up and left of the context's origin, so it mixes pixels outside and
  // inside the clip. The last argument is the bytes per row, 12 here.
  ASSERT_TRUE(selenodia::screen::CopyRgba(Area{9, 19, 3, 2}, rgba.data(), 3 * 4));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint32_t c = selenodia::screen::PixelAt(9 + x, 19 + y);
      const uint8_t* p = &rgba[(y * 3 + x) * 4];
      EXPECT_EQ(RGB(p[0], p[1], p[2]), c) << x << "," << y;
      EXPECT_EQ(p[3], 255);
    }
  // (10, 20) is column 1 of row 1 in the copy: (1 * 3 + 1) * 4 = 16.
  EXPECT_EQ(RGB(rgba[16], rgba[17], rgba[18]), RGB(9, 9, 9)) << "the pixel set at (10, 20)";
  // Columns 98 to 100 overrun the width of 100 by one; a partly outside area is refused whole, not
  // trimmed.
  EXPECT_FALSE(selenodia::screen::CopyRgba(Area{98, 0, 3, 1}, rgba.data(), 12));
  EXPECT_FALSE(selenodia::screen::CopyRgba(Area{0, -1, 1, 1}, rgba.data(), 12));
}
