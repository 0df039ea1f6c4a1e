// The date view on a Japanese device in Tokyo: its measure, the ticks that
// change the date (only the first after local midnight invalidates, and
// only the cell), the date types and the text's alignment in the cell.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "item_harness.h"
#include "today_item.h"
#include "views.h"

namespace {

std::u16string Text(const DateView& view) {
  WCHAR text[256] = {};
  const int length = view.FormatDate(text);
  return length > 1 ? std::u16string(text, size_t(length - 1)) : std::u16string();
}

class DateViewTest : public ::testing::Test {
 protected:
  void Load(const std::string& skin = "") {
    // A black background without panel, white text, so that ink shows.
    device.WriteText("Windows/Default.skn",
                     "[Panel]\r\nOpacity=0\r\n[Date]\r\nUseThemeColor=0\r\n" + skin);
    live.today.solidWatermark = true;
    live.Load();
    ASSERT_NE(live.item->dateView, nullptr);
    view = live.item->dateView;
  }

  /* The columns of the cell holding ink, first and last; -1 when none. */
  void InkColumns(int* first, int* last) const {
    *first = -1;
    *last = -1;
    for (LONG x = view->x; x < view->x + view->width; ++x) {
      for (LONG y = view->y; y < view->y + view->height; ++y) {
        if (itemtest::ImagePixel(live.item->composeBuffer, x, y) != RGB(0, 0, 0)) {
          if (*first < 0) *first = x;
          *last = x;
          break;
        }
      }
    }
  }

  itemtest::Device device{"2010-01-01T23:59:00+09:00"};
  itemtest::LiveItem live;
  DateView* view = nullptr;
};

TEST_F(DateViewTest, MeasuresItsFont) {
  Load();
  HDC dc = live.item->memoryDc;
  HFONT font = CreateViewFont(dc, 0, 0);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  DeleteObject(font);
  EXPECT_EQ(view->height, metrics.tmHeight + metrics.tmExternalLeading);
  EXPECT_EQ(view->internalLeading, metrics.tmInternalLeading);
  EXPECT_GT(view->height, 0);
  // The cell spans the content width of the built-in skin.
  EXPECT_EQ(view->x, 6);
  EXPECT_EQ(view->width, 228);
}

TEST_F(DateViewTest, OnlyTheFirstTickOfANewLocalDayInvalidatesTheCell) {
  Load();
  EXPECT_EQ(view->shownDate.wDay, 1);
  EXPECT_EQ(view->shownDate.wHour, 0);
  EXPECT_EQ(view->shownDate.wDayOfWeek, 5);  // a Friday

  live.Validate();
  device.SetClock("2010-01-01T23:59:59+09:00");
  live.item->now = CurrentMjd();
  EXPECT_FALSE(view->Tick(false));
  RECT invalid = {};
  EXPECT_FALSE(live.Invalid(&invalid));

  device.SetClock("2010-01-02T00:00:00+09:00");
  live.item->now = CurrentMjd();
  EXPECT_TRUE(view->Tick(false));
  EXPECT_TRUE(view->dirty);
  EXPECT_EQ(view->shownDate.wDay, 2);
  ASSERT_TRUE(live.Invalid(&invalid));
  EXPECT_EQ(invalid.left, view->x);
  EXPECT_EQ(invalid.top, view->y);
  EXPECT_EQ(invalid.right, view->x + view->width);
  EXPECT_EQ(invalid.bottom, view->y + view->height);

  EXPECT_TRUE(view->Paint(false));
  EXPECT_FALSE(view->dirty);
  EXPECT_FALSE(view->Paint(false));  // nothing changed since
  EXPECT_FALSE(view->Tick(false));
  EXPECT_TRUE(view->Tick(true));
}

TEST_F(DateViewTest, DateTypes) {
  struct Case {
    const char* skin;
    std::u16string expected;
  } cases[] = {
      {"Type=0\r\n", TEXT("2010年1月1日")},
      {"Type=1\r\n", TEXT("2010/01/01")},
      {"Type=2\r\nFormat=M/d (ddd)\r\n", TEXT("1/1 (金)")},
      {"Type=2\r\n", TEXT("2010/01/01")},  // no picture: the default for flags 0
      // Skin files are in the ANSI code page: 0x94 0x4E is the year sign in
      // code page 932.
      {"Type=3\r\nFormat=gg y\x94\x4E\r\n", TEXT("平成 22年")},
      {"Type=7\r\n", TEXT("2010年1月1日")},  // out of range: the long date
  };
  Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    device.WriteText("Windows/Default.skn", std::string("[Date]\r\n") + c.skin);
    live.item->RebuildItem();
    view = live.item->dateView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Text(*view), c.expected);
  }
}

TEST_F(DateViewTest, AlignmentsPlaceTheTextInTheCell) {
  Load("HAlignP=0\r\n");
  HDC dc = live.item->memoryDc;
  WCHAR text[256] = {};
  const int length = view->FormatDate(text);
  ASSERT_GT(length, 1);
  HFONT font = CreateViewFont(dc, 0, 0);
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE extent = {};
  GetTextExtentExPointW(dc, text, length - 1, 0, NULL, NULL, &extent);
  SelectObject(dc, previous);
  DeleteObject(font);

  int leftFirst = 0;
  int leftLast = 0;
  InkColumns(&leftFirst, &leftLast);
  ASSERT_GE(leftFirst, view->x);
  // The left-aligned text box starts at x: its ink lies within x .. x + extent.
  EXPECT_LT(leftLast, view->x + extent.cx);

  struct Case {
    DWORD align;
    LONG boxLeft;  // where the text box starts
  } cases[] = {{2, view->x + view->width - 1 - extent.cx}, {1, view->x + view->width / 2 - extent.cx / 2}};
  for (const Case& c : cases) {
    live.item->skin.dateHAlignP = c.align;
    view->hAlign = LONG(c.align);
    view->Paint(true);
    int first = 0;
    int last = 0;
    InkColumns(&first, &last);
    // The same ink, moved by where the box starts.
    EXPECT_EQ(first - leftFirst, c.boxLeft - view->x) << c.align;
    EXPECT_EQ(last - leftLast, c.boxLeft - view->x) << c.align;
  }
}

TEST_F(DateViewTest, NoDateViewWhenTheDateIsHidden) {
  device.WriteText("Windows/Default.skn", "[Date]\r\nVisible=0\r\n");
  live.Load();
  EXPECT_EQ(live.item->dateView, nullptr);
  EXPECT_EQ(live.item->timeView->y, 6);  // the row starts at the content top
}

}  // namespace
