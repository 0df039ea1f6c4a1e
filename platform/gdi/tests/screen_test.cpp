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
#include <filesystem>
#include <string>

#include "gdi/gdi.h"
#include "selenodia/device.h"
#include "selenodia/png.h"
#include "selenodia/screen.h"
#include "surface.h"
#include "temp_device.h"

namespace fs = std::filesystem;

namespace {

// The device's 9-point size scaled to the dpi, as the system font has it.
int Scaled(int n, int dpi) { return (n * dpi + 48) / 96; }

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
  POINT origin{Scaled(8, dpi), Scaled(40, dpi)};
  RECT clip{origin.x, origin.y, origin.x + w, origin.y + h};
  HDC dc = selenodia::gdi::CreateScreenDC(origin, clip);
  ASSERT_NE(dc, nullptr);

  HBRUSH background = CreateSolidBrush(RGB(236, 242, 250));
  RECT all{0, 0, w, h};
  FillRect(dc, &all, background);
  DeleteObject(background);

  // A one-pixel frame around the window.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, 0, 0, w, h);

  // The rounded panel, as the item draws its own.
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(40, 70, 140));
  HBRUSH brush = CreateSolidBrush(RGB(70, 110, 190));
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  int corner = Scaled(5, dpi);
  RoundRect(dc, Scaled(6, dpi), Scaled(34, dpi), w - Scaled(6, dpi), h - Scaled(6, dpi), corner, corner);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);

  LOGFONTW lf{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  lf.lfQuality = CLEARTYPE_COMPAT_QUALITY;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  PutText(dc, Scaled(6, dpi), Scaled(4, dpi), TA_LEFT | TA_TOP, RGB(0, 0, 0), u"Selenodia 2026年12月22日");
  PutText(dc, w - Scaled(6, dpi), Scaled(18, dpi), TA_RIGHT | TA_TOP, RGB(160, 30, 30), u"月齢 14.2 満月 98%");
  RECT cell{Scaled(10, dpi), Scaled(38, dpi), w - Scaled(10, dpi), Scaled(58, dpi)};
  PutText(dc, w / 2, cell.top, TA_CENTER | TA_TOP, RGB(255, 255, 255), u"Moon 月の出 05:12 / 月の入り 17:48", &cell);
  lf.lfHeight = -Scaled(18, dpi);
  lf.lfWeight = FW_BOLD;
  HFONT big = CreateFontIndirectW(&lf);
  SelectObject(dc, big);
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
  selenodia::screen::Reload();
  HDC dc = selenodia::gdi::CreateScreenDC(POINT{0, 0}, RECT{0, 0, 30, 20});
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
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
  const uint8_t* last = image.pixels.data() + (19 * 30 + 29) * 4;
  EXPECT_EQ(first[0], 255);
  EXPECT_EQ(first[2], 0);
  EXPECT_EQ(first[3], 255);
  EXPECT_EQ(last[0], 0);
  EXPECT_EQ(last[2], 255);
  EXPECT_EQ(image.pixels[4], 0) << "the rest stays black";
  EXPECT_FALSE(selenodia::screen::Screenshot(device.folder() / "no" / "such" / "dir" / "x.png", &error));
  EXPECT_FALSE(error.empty());
  // A new device has a new, cleared screen.
  selenodia::test::TempDevice other;
  EXPECT_EQ(selenodia::screen::Width(), 240);
  EXPECT_EQ(selenodia::screen::PixelAt(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(selenodia::screen::PixelAt(240, 0), 0xFFFFFFFFu);
}

TEST(GdiScreenshot, TestWindowMatchesTheReferenceAt96And192Dpi) {
  struct Case {
    const char* screen;
    const char* depth;
    int dpi;
    const char* file;
  } cases[] = {{"240x320", "16", 96, "window-96dpi.png"}, {"480x640", "24", 192, "window-192dpi.png"}};
  const char* update = std::getenv("SELENODIA_UPDATE_REFERENCE");
  bool updating = update && std::string(update) == "1";
  for (const Case& c : cases) {
    selenodia::test::TempDevice device;
    selenodia::device::SetSetting("screen", c.screen);
    selenodia::device::SetSetting("depth", c.depth);
    selenodia::device::SetSetting("dpi", std::to_string(c.dpi));
    selenodia::screen::Reload();
    auto before = selenodia::gdi::LiveObjectCounts();
    DrawTestWindow(c.dpi);
    EXPECT_EQ(selenodia::gdi::LiveObjectCounts().Total(), before.Total()) << "nothing leaks";

    fs::path reference = fs::path(SELENODIA_GDI_TEST_DATA) / c.file;
    fs::path shot = updating ? reference : device.folder() / c.file;
    std::string error;
    ASSERT_TRUE(selenodia::screen::Screenshot(shot, &error)) << error;
    if (updating) continue;
    selenodia::png::Image want, got;
    ASSERT_TRUE(selenodia::png::Read(reference, &want, &error)) << error;
    ASSERT_TRUE(selenodia::png::Read(shot, &got, &error)) << error;
    ASSERT_EQ(got.width, want.width) << c.file;
    ASSERT_EQ(got.height, want.height) << c.file;
    size_t differing = 0;
    for (size_t i = 0; i + 3 < got.pixels.size(); i += 4)
      differing += got.pixels[i] != want.pixels[i] || got.pixels[i + 1] != want.pixels[i + 1] ||
                   got.pixels[i + 2] != want.pixels[i + 2];
    if (differing) {
      fs::path kept = fs::temp_directory_path() / (std::string("actual-") + c.file);
      fs::copy_file(shot, kept, fs::copy_options::overwrite_existing);
      ADD_FAILURE() << c.file << ": " << differing << " pixels differ; the picture drawn is at " << kept;
    }
  }
}
