// Objects, handles and device contexts: what the platform answers for
// selection, deletion, stock objects, descriptions, DIB section layouts,
// device capabilities and the live object counts.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "gdi/gdi.h"
#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "surface.h"
#include "temp_device.h"

using gditest::Dib;
using gditest::MakeInfo;
using selenodia::gdi::LiveObjectCounts;

// Code that reads or writes these structures byte by byte needs them at their Win32 sizes. In
// LOGFONTW, five 4-byte fields and eight 1-byte ones put lfFaceName at 28, and its 32 two-byte
// characters end the structure at 92, the size the GetObjectW tests below expect back.
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(LOGFONTW) == 92);
static_assert(offsetof(LOGFONTW, lfFaceName) == 28);

// Counts are compared with a snapshot taken first, so objects already alive elsewhere in the
// process do not matter. The bitmap count rises by one for the DIB section alone: the bitmap a new
// memory dc starts with is not counted.
TEST(GdiObjects, CountsFollowEachKindAndReturnToTheStart) {
  auto before = LiveObjectCounts();
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  HFONT font = gditest::MakeFont(-12);
  gditest::Info info = MakeInfo(4, 4, 24);
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(dc && pen && brush && font && bm);
  auto during = LiveObjectCounts();
  EXPECT_EQ(during.dcs, before.dcs + 1);
  EXPECT_EQ(during.pens, before.pens + 1);
  EXPECT_EQ(during.brushes, before.brushes + 1);
  EXPECT_EQ(during.fonts, before.fonts + 1);
  EXPECT_EQ(during.bitmaps, before.bitmaps + 1);
  // One object of each of the five kinds was made, hence the 5. The Win32 query must agree with
  // the platform's own total.
  EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), static_cast<DWORD>(before.Total() + 5));

  // Stock objects are not counted, however often they are asked for.
  for (int i : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, NULL_PEN, SYSTEM_FONT})
    EXPECT_NE(GetStockObject(i), nullptr) << i;
  EXPECT_EQ(LiveObjectCounts().Total(), during.Total());

  // Nothing was selected into the dc, so the objects can be deleted before it.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(bm));
  EXPECT_TRUE(DeleteDC(dc));
  auto after = LiveObjectCounts();
  EXPECT_EQ(after.Total(), before.Total());
  EXPECT_EQ(after.dcs, before.dcs);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
}

// DeleteDC must refuse a screen context and leave it alive; DeleteScreenDC is what ends it. Only
// after that does the count drop and the handle answer type 0.
TEST(GdiObjects, ScreenContextsAreCountedUntilDeleted) {
  auto before = LiveObjectCounts();
  HDC dc = selenodia::gdi::CreateScreenDC(POINT{0, 0}, RECT{0, 0, 10, 10});
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
  EXPECT_EQ(LiveObjectCounts().dcs, before.dcs + 1);
  EXPECT_FALSE(DeleteDC(dc)) << "a window's context is released, not deleted";
  selenodia::gdi::DeleteScreenDC(dc);
  EXPECT_EQ(LiveObjectCounts().dcs, before.dcs);
  EXPECT_EQ(GetObjectType(dc), 0u);
}

// A new dc starts with the stock black pen, white brush and system font, so the first selection of
// a kind answers the stock object. The steps build on each other: what is selected or deleted
// early decides the later answers.
TEST(GdiObjects, SelectObjectAnswersThePreviousObjectAndRefusesBadHandles) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
  // This also takes the red pen out of the dc, which is why deleting it further down succeeds
  // while the brush, still selected, is refused first.
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(NULL_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));

  // The address of a local int stands for a pointer that was never a handle: it must be refused
  // like null, without being used as an object.
  int bogus = 0;
  EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
  EXPECT_EQ(SelectObject(dc, &bogus), nullptr);
  EXPECT_EQ(SelectObject(dc, dc), nullptr) << "a dc is not selectable";
  EXPECT_EQ(SelectObject(nullptr, pen), nullptr);
  EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(pen), brush), nullptr) << "a pen is not a dc";
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush) << "refusals leave the selection alone";

  // A selected object cannot be deleted; once selected out it can.
  EXPECT_FALSE(DeleteObject(brush));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(pen));
  // A deleted handle is stale everywhere.
  EXPECT_EQ(SelectObject(dc, pen), nullptr);
  // The second delete of the same handle fails, and so does describing it: GetObjectW answers 0
  // bytes.
  EXPECT_FALSE(DeleteObject(pen));
  LOGPEN lp;
  EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), 0);
  // Deleting a dc frees what was selected into it.
  gditest::Info info = MakeInfo(2, 2, 32);
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(SelectObject(dc, bm), nullptr);
  EXPECT_FALSE(DeleteObject(bm)) << "still selected";
  // Deleting the dc only ends the selection. The bitmap itself lives on and still has to be
  // deleted by its owner, which now works.
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(bm));
  EXPECT_FALSE(DeleteDC(dc));
  // Calls on a deleted dc answer their own failure values: CLR_INVALID for a colour, 0 for a
  // capability.
  EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0);
}

// Handles are cast to the wrong type on purpose, since the compiler would otherwise reject them;
// the kind has to be checked at run time, by each call.
TEST(GdiObjects, WrongKindsAreRefused) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  RECT r{0, 0, 1, 1};
  EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(pen)), 0);
  EXPECT_FALSE(DeleteObject(dc)) << "a dc is deleted with DeleteDC";
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(pen)));
  // A null dc is a valid argument here and means the screen, so a handle of the wrong kind must
  // fail and not be taken for null.
  EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(pen)), nullptr);
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, reinterpret_cast<HDC>(pen), 0, 0, SRCCOPY));
  EXPECT_EQ(CreatePen(7, 1, 0), nullptr) << "unsupported style";
  EXPECT_EQ(CreatePen(PS_SOLID, -1, 0), nullptr);
  EXPECT_EQ(GetStockObject(99), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
  DeleteObject(pen);
  DeleteDC(dc);
}

// DeleteObject answers success for a stock object but does nothing: the same handle still has its
// type and its colour afterwards.
TEST(GdiObjects, StockObjectsSurviveDeleteObject) {
  HGDIOBJ black = GetStockObject(BLACK_BRUSH);
  EXPECT_TRUE(DeleteObject(black));
  EXPECT_EQ(GetObjectType(black), static_cast<DWORD>(OBJ_BRUSH));
  LOGBRUSH lb;
  // On success GetObjectW answers the number of bytes written, so each size check also proves that
  // the structure was filled.
  ASSERT_EQ(GetObjectW(black, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(0, 0, 0));
  ASSERT_EQ(GetObjectW(GetStockObject(NULL_BRUSH), sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_NULL));
  // A bitmap selected into two dcs at once is refused; stock pens may be
  // in any number of dcs.
  Dib a(2, 2, 32);
  // The bitmap is already selected into the Dib's own dc, so a second dc must refuse it.
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, a.bitmap()), nullptr);
  EXPECT_NE(SelectObject(other, GetStockObject(BLACK_PEN)), nullptr);
  DeleteDC(other);
}

TEST(GdiObjects, GetObjectDescribesEachKind) {
  LOGFONTW lf{};
  lf.lfHeight = -17;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = 1;
  lf.lfQuality = CLEARTYPE_QUALITY;
  const char16_t face[] = u"DejaVu Serif";
  // sizeof includes the terminator. The rest of lf was zeroed, so the whole structure, the unused
  // end of the name included, can be compared with memcmp below.
  std::memcpy(lf.lfFaceName, face, sizeof face);
  HFONT font = CreateFontIndirectW(&lf);
  LOGFONTW back{};
  // With a null buffer the call answers the size needed; with a buffer shorter than that it
  // answers 0.
  EXPECT_EQ(GetObjectW(font, 0, nullptr), 92);
  EXPECT_EQ(GetObjectW(font, 10, &back), 0) << "too small a buffer";
  ASSERT_EQ(GetObjectW(font, sizeof back, &back), 92);
  EXPECT_EQ(std::memcmp(&lf, &back, sizeof lf), 0);
  DeleteObject(font);

  HPEN pen = CreatePen(PS_SOLID, 3, RGB(10, 20, 30));
  LOGPEN lp;
  ASSERT_EQ(GetObjectW(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(10, 20, 30));
  DeleteObject(pen);

  // A row of 5 pixels at 16 bits takes 10 bytes, padded to 12, and three rows make the 36 bytes of
  // biSizeImage. The negative height means top-down rows.
  Dib dib(5, -3, 16);
  ASSERT_TRUE(dib.ok());
  BITMAP bm;
  ASSERT_EQ(GetObjectW(dib.bitmap(), sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 5);
  // BITMAP gives the height without its sign; the row order is visible only in the DIBSECTION
  // header, where it stays -3.
  EXPECT_EQ(bm.bmHeight, 3);
  EXPECT_EQ(bm.bmWidthBytes, 12);
  EXPECT_EQ(bm.bmBitsPixel, 16);
  EXPECT_EQ(bm.bmBits, dib.pixels());
  // The size passed in selects the description: the same bitmap answers a BITMAP or the longer
  // DIBSECTION.
  DIBSECTION ds;
  ASSERT_EQ(GetObjectW(dib.bitmap(), sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBmih.biHeight, -3);
  EXPECT_EQ(ds.dsBmih.biCompression, static_cast<DWORD>(BI_BITFIELDS));
  EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
  EXPECT_EQ(ds.dsBmih.biSizeImage, 36u);

  // The system font follows the screen's dpi.
  ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof back, &back), 92);
  // A negative lfHeight asks for a character height in pixels, without the internal leading.
  EXPECT_EQ(back.lfHeight, -selenodia::gdi::SystemFontPixelHeight());
  EXPECT_EQ(std::u16string(back.lfFaceName), u"Tahoma");
}

// Stride and where pixel (0,0) lives, per format and row order.
TEST(GdiDibSection, LayoutPerFormat) {
  // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes and so 12, one
  // pixel at 16 bits takes 2 and so 4.
  struct Case {
    int bits;
    int width;
    int stride;
  } cases[] = {{8, 3, 4}, {16, 3, 8}, {24, 3, 12}, {32, 3, 12}, {24, 4, 12}, {8, 4, 4}, {16, 1, 4}};
  for (const Case& c : cases) {
    for (int height : {2, -2}) {
      Dib dib(c.width, height, c.bits);
      ASSERT_TRUE(dib.ok()) << c.bits;
      BITMAP bm;
      GetObjectW(dib.bitmap(), sizeof bm, &bm);
      EXPECT_EQ(bm.bmWidthBytes, c.stride) << c.bits << "x" << c.width;
      // White has 0xFF as its first byte in every format tested, and a new section is all zero, so
      // one byte at the start of each row tells where row 0 is. With height 2 and stride 12 it is
      // found at byte 12, with height -2 at byte 0.
      EXPECT_EQ(SetPixel(dib.dc(), 0, 0, RGB(255, 255, 255)), RGB(255, 255, 255));
      // Top-down keeps row 0 first in memory, bottom-up last.
      const uint8_t* first = dib.pixels();
      const uint8_t* last = dib.pixels() + c.stride;
      EXPECT_EQ(first[0], height < 0 ? 0xFF : 0) << c.bits << " height " << height;
      EXPECT_EQ(last[0], height < 0 ? 0 : 0xFF) << c.bits << " height " << height;
    }
  }
}

// One-row, top-down bitmaps put pixel (0,0) at the first byte. The three channels differ, so a
// swapped order cannot pass.
TEST(GdiDibSection, PixelEncodingIsThePlatforms) {
  Dib d16(2, -1, 16), d24(2, -1, 24), d32(2, -1, 32);
  for (Dib* d : {&d16, &d24, &d32}) SetPixel(d->dc(), 0, 0, RGB(0x12, 0x34, 0x56));
  // RGB565 little-endian: red in the top five bits.
  unsigned v = d16.pixels()[0] | (d16.pixels()[1] << 8);
  // The channels become 2, 13 and 10, which pack to 0x11AA. Low bits are dropped, not rounded.
  EXPECT_EQ(v, ((0x12u >> 3) << 11) | ((0x34u >> 2) << 5) | (0x56u >> 3));
  // 24 and 32 bits store blue first, then green, then red.
  EXPECT_EQ(d24.pixels()[0], 0x56);
  EXPECT_EQ(d24.pixels()[1], 0x34);
  EXPECT_EQ(d24.pixels()[2], 0x12);
  EXPECT_EQ(d32.pixels()[0], 0x56);
  EXPECT_EQ(d32.pixels()[2], 0x12);

  // 8 bits: the nearest palette entry.
  gditest::Info info = MakeInfo(2, -1, 8);
  // RGBQUAD is ordered blue, green, red, so this entry is RGB(200, 0, 0). The colour drawn below
  // is near it but not equal, and reading the pixel back gives the entry's colour, not the one
  // asked for.
  info.colors[7] = RGBQUAD{0, 0, 200, 0};
  Dib d8(2, -1, 8, &info);
  SetPixel(d8.dc(), 1, 0, RGB(210, 5, 0));
  EXPECT_EQ(d8.pixels()[1], 7);
  EXPECT_EQ(GetPixel(d8.dc(), 1, 0), RGB(200, 0, 0));

  // X1R5G5B5 for a plain 16-bit DIB.
  gditest::Info plain = MakeInfo(1, -1, 16);
  plain.header.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&plain), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bm, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  // Full red is 31 in bits 10 to 14, which is 0x7C00; with the 5-6-5 masks it would be 0xF800.
  EXPECT_EQ(*static_cast<uint16_t*>(bits), 0x7C00);
  // The bitmap has to leave the dc first, since a selected one cannot be deleted.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

TEST(GdiDibSection, RefusesWhatItCannotHold) {
  // Each case spoils a valid 4 by 4, 16-bit description in one respect. "too many bytes" is about
  // the product: 16384 rows of 32768 bytes are 512 MiB. "odd masks" widens the green mask so that
  // it overlaps red.
  struct Case {
    const char* what;
    void (*change)(gditest::Info&);
  } cases[] = {
      {"4 bits", [](gditest::Info& i) { i.header.biBitCount = 4; }},
      {"1 bit", [](gditest::Info& i) { i.header.biBitCount = 1; }},
      {"16 bits without masks", [](gditest::Info& i) { i.header.biCompression = 7; }},
      {"16 bits odd masks", [](gditest::Info& i) { reinterpret_cast<DWORD*>(i.colors)[1] = 0x0FE0; }},
      {"width 0", [](gditest::Info& i) { i.header.biWidth = 0; }},
      {"negative width", [](gditest::Info& i) { i.header.biWidth = -4; }},
      {"height 0", [](gditest::Info& i) { i.header.biHeight = 0; }},
      {"huge", [](gditest::Info& i) { i.header.biWidth = 1 << 20; }},
      {"too many bytes", [](gditest::Info& i) { i.header.biWidth = 16384; i.header.biHeight = -16384; }},
      {"short header", [](gditest::Info& i) { i.header.biSize = 12; }},
      {"two planes", [](gditest::Info& i) { i.header.biPlanes = 2; }},
  };
  for (const Case& c : cases) {
    gditest::Info info = MakeInfo(4, 4, 16);
    c.change(info);
    // A non-null start value shows that a refusal clears the caller's pointer and does not just
    // leave it alone.
    void* bits = reinterpret_cast<void*>(1);
    auto before = LiveObjectCounts().bitmaps;
    EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
        << c.what;
    EXPECT_EQ(bits, nullptr) << c.what;
    EXPECT_EQ(LiveObjectCounts().bitmaps, before) << c.what;
  }
  gditest::Info info = MakeInfo(4, 4, 24);
  void* bits = nullptr;
  // The description is valid this time; palette-index colours alone are the reason to refuse.
  EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(GdiDevice, CapabilitiesFollowTheDeviceSettings) {
  selenodia::test::TempDevice device;
  // The system font is 9 points, so its height is 9 * dpi / 72: 12 pixels at 96 dpi, 16 at 128 and
  // 24 at 192. The last two cases hold unusable values, and each setting falls back to its
  // default: 240x320, 16 bits, 96 dpi.
  struct Case {
    const char* screen;
    const char* depth;
    const char* dpi;
    int width, height, bits, logpixels, systemHeight;
  } cases[] = {
      {"240x320", "16", "96", 240, 320, 16, 96, 12},
      {"480x640", "24", "192", 480, 640, 24, 192, 24},
      {"320x240", "24", "128", 320, 240, 24, 128, 16},
      {"junk", "32", "-5", 240, 320, 16, 96, 12},
      {"0x100", "", "", 240, 320, 16, 96, 12},
  };
  for (const Case& c : cases) {
    selenodia::device::SetSetting("screen", c.screen);
    selenodia::device::SetSetting("depth", c.depth);
    selenodia::device::SetSetting("dpi", c.dpi);
    // The settings must be stored before Reload, and the dc made after it, for a case to measure
    // its own values.
    selenodia::screen::Reload();
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width) << c.screen;
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height) << c.screen;
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bits) << c.depth;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.logpixels) << c.dpi;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.logpixels) << c.dpi;
    EXPECT_EQ(selenodia::gdi::SystemFontPixelHeight(), c.systemHeight) << c.dpi;
    EXPECT_EQ(selenodia::screen::Landscape(), c.height < c.width) << c.screen;
    DeleteDC(dc);
  }
}

// A compatible bitmap takes the format of the surface the dc draws on:
// the memory dc's DIB section (its palette too), else the screen's depth.
TEST(GdiObjects, CompatibleBitmapsHaveTheFormatOfTheDcsSurface) {
  selenodia::test::TempDevice device;
  // EXPECT is used because ASSERT cannot return from a lambda that has a result. If the call
  // fails, the zeroed structure makes the later checks fail too.
  auto described = [](HBITMAP b) {
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectW(b, sizeof ds, &ds), static_cast<int>(sizeof ds));
    return ds;
  };
  gditest::Info grey = MakeInfo(2, 2, 8);
  grey.colors[7] = RGBQUAD{3, 2, 1, 0};  // RGB(1, 2, 3)
  for (int bits : {8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    Dib dib(2, 2, bits, bits == 8 ? &grey : nullptr);
    HBITMAP b = CreateCompatibleBitmap(dib.dc(), 5, 3);
    ASSERT_NE(b, nullptr);
    const DIBSECTION ds = described(b);
    EXPECT_EQ(ds.dsBm.bmWidth, 5);
    EXPECT_EQ(ds.dsBm.bmHeight, 3);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, bits);
    EXPECT_EQ(ds.dsBmih.biCompression, static_cast<DWORD>(bits == 16 ? BI_BITFIELDS : BI_RGB));
    if (bits == 16) {
      EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);
    }
    // What is drawn into it reads back as drawn in the source's format.
    HDC dc = CreateCompatibleDC(dib.dc());
    HGDIOBJ old = SelectObject(dc, b);
    // SetPixel answers the colour really stored, so equal answers mean equal formats. At 8 bits
    // this shows the palette was copied: entry 7 holds exactly this colour. (4, 2) is the last
    // pixel of the 5 by 3 bitmap.
    EXPECT_EQ(SetPixel(dc, 4, 2, RGB(1, 2, 3)), SetPixel(dib.dc(), 0, 0, RGB(1, 2, 3)));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
  }
  for (const char* depth : {"16", "24"}) {
    SCOPED_TRACE(depth);
    selenodia::device::SetSetting("depth", depth);
    selenodia::screen::Reload();
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(nullptr);  // its stock bitmap: the screen's format too
    for (HDC dc : {screen, memory}) {
      HBITMAP b = CreateCompatibleBitmap(dc, 4, 4);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(described(b).dsBm.bmBitsPixel, std::atoi(depth));
      DeleteObject(b);
    }
    // The two contexts end differently: the memory dc is deleted, the one from GetDC released.
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  const auto before = LiveObjectCounts();
  HDC dc = CreateCompatibleDC(nullptr);
  for (SIZE size : {SIZE{0, 4}, SIZE{4, -1}}) {
    // Clearing the error first proves that this call set it, and not the one before.
    SetLastError(0);
    EXPECT_EQ(CreateCompatibleBitmap(dc, size.cx, size.cy), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  DeleteDC(dc);
  // The dc is gone, so the size is fine but the handle is not. The last error still held the
  // invalid parameter code, so the new value must come from this call.
  EXPECT_EQ(CreateCompatibleBitmap(dc, 4, 4), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(LiveObjectCounts().Total(), before.Total());
}

// Several threads making, using and deleting objects at once leave the
// counts where they started and every drawing intact.
TEST(GdiObjects, ObjectsFromSeveralThreads) {
  auto before = LiveObjectCounts();
  std::vector<std::thread> threads;
  // Each thread writes only its own element, so no lock is needed. Failures are noted here and
  // checked on the main thread after the joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 50; ++i) {
        // Threads 0 to 3 draw at 16, 24, 32 and 16 bits, and the font heights run from 10 to 16
        // pixels, so the threads ask for the same fonts at overlapping times.
        Dib dib(40, 16, 16 + 8 * (t % 3));
        HFONT font = gditest::MakeFont(-10 - (i % 7));
        HGDIOBJ old = SelectObject(dib.dc(), font);
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        RECT r{0, 0, 40, 16};
        FillRect(dib.dc(), &r, brush);
        SetBkMode(dib.dc(), TRANSPARENT);
        SetTextColor(dib.dc(), RGB(255, 255, 255));
        ExtTextOutW(dib.dc(), 0, 0, 0, nullptr, u"月12", 3, nullptr);
        // A drawing is intact if the text left enough ink on the blue and the far corner still has
        // the brush's colour.
        if (dib.Ink(RGB(0, 0, 255)) < 10 || dib.At(39, 15) != RGB(0, 0, 255)) ++failures[t];
        // The font must be selected out before it is deleted, or the delete is refused and the
        // final count is too high. The brush was only passed to FillRect, never selected.
        SelectObject(dib.dc(), old);
        DeleteObject(font);
        DeleteObject(brush);
      }
    });
  }
  // All threads must have ended before the failures and the counts are read; the vector they write
  // to lives in this function.
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << t;
  EXPECT_EQ(LiveObjectCounts().Total(), before.Total());
}
