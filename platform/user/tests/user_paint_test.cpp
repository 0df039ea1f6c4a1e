// Painting: update rectangles and WM_PAINT, erasing, the window device
// contexts on the screen surface, and repainting what was drawn over.
#include "user_test_support.h"

#include "gdi/gdi.h"

namespace {

using namespace usertest;
namespace automation = selenodia::automation;
using selenodia::screen::PixelAt;

// Follows invalidation through to its results, seen in three places: the update rectangle before
// painting, the rcPaint logged with WM_PAINT, and the pixels on the screen. A new visible window
// already needs painting, so tests that count messages call Drain first to start from a valid
// window and an empty log. Pixel tests either install a FillWith handler, which paints and logs on
// its own, or draw through a context from GetDC.
class PaintTest : public WindowTest {};

TEST_F(PaintTest, SeveralInvalidationsMakeOnePaintOfTheirUnion) {
  HWND w = Make(nullptr, 0, 0, 100, 100);
  Drain();
  RECT a{10, 10, 20, 20}, b{50, 5, 60, 15}, c{30, 40, 35, 45};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  InvalidateRect(w, &c, FALSE);
  automation::PumpUntilIdle();
  std::vector<Logged> paints = Of(w, WM_PAINT);
  ASSERT_EQ(paints.size(), 1u);
  // The union takes the smallest left and top and the largest right and bottom: left 10 from a,
  // top 5 from b, right 60 from b, bottom 45 from c.
  EXPECT_RECT(paints[0].paint, 10, 5, 60, 45);
  EXPECT_TRUE(Of(w, WM_ERASEBKGND).empty());  // no erase was asked for
}

TEST_F(PaintTest, UpdateRectangleIsClippedToTheClientArea) {
  HWND w = Make(nullptr, 0, 0, 100, 50);
  Drain();
  // Intersected with the 100 by 50 client area, left -20 becomes 0, right 300 becomes 100 and
  // bottom 90 becomes 50, while top 40 stays.
  RECT outside{-20, 40, 300, 90};
  InvalidateRect(w, &outside, FALSE);
  RECT u;
  ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_RECT(u, 0, 40, 100, 50);
  RECT beyond{200, 200, 300, 300};
  // The first rectangle has to go before the next step, or GetUpdateRect would still report it.
  // The one that follows misses the client area entirely, so its intersection is empty and no
  // paint is due.
  ValidateRect(w, nullptr);
  InvalidateRect(w, &beyond, FALSE);
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  automation::PumpUntilIdle();
  EXPECT_TRUE(Of(w, WM_PAINT).empty());
}

TEST_F(PaintTest, EraseOnlyWhenAsked) {
  HWND w = Make(nullptr, 0, 0, 100, 100);
  Drain();
  RECT a{0, 0, 10, 10};
  InvalidateRect(w, &a, FALSE);
  // The two calls merge into one paint, and a single request to erase is enough for it, even after
  // a call without one.
  InvalidateRect(w, &a, TRUE);
  automation::PumpUntilIdle();
  EXPECT_EQ(Of(w, WM_ERASEBKGND).size(), 1u);
  Log().clear();
  // The earlier paint used up the erase request, so this one paints without erasing.
  InvalidateRect(w, &a, FALSE);
  automation::PumpUntilIdle();
  EXPECT_TRUE(Of(w, WM_ERASEBKGND).empty());
  EXPECT_EQ(Of(w, WM_PAINT).size(), 1u);
}

TEST_F(PaintTest, ValidateRectRemovesWhatItCovers) {
  HWND w = Make(nullptr, 0, 0, 100, 100);
  Drain();
  struct Case {
    const char* what;
    RECT validate;
    bool paints;
    RECT left;
  };
  // What remains is reported as one bounding rectangle, so validating shrinks it when a whole side
  // is cut off. From {10, 10, 50, 50}, the top band removes the rows above 30 and the right band
  // the columns from 40 on. The hole touches no side, so all four edges stay.
  const Case cases[] = {
      {"all of it", {0, 0, 100, 100}, false, {}},
      {"the top band", {0, 0, 100, 30}, true, {10, 30, 50, 50}},
      {"the right band", {40, 0, 100, 100}, true, {10, 10, 40, 50}},
      {"a hole keeps the box", {20, 20, 30, 30}, true, {10, 10, 50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log().clear();
    RECT inv{10, 10, 50, 50};
    InvalidateRect(w, &inv, FALSE);
    ValidateRect(w, &c.validate);
    automation::PumpUntilIdle();
    std::vector<Logged> paints = Of(w, WM_PAINT);
    ASSERT_EQ(paints.size(), c.paints ? 1u : 0u);
    if (c.paints) {
      EXPECT_RECT(paints[0].paint, c.left.left, c.left.top, c.left.right, c.left.bottom);
    }
  }
}

TEST_F(PaintTest, HiddenWindowsWaitAndPaintWhenShown) {
  // The final 0 replaces the default WS_VISIBLE style, so the window starts hidden.
  HWND w = Make(nullptr, 0, 0, 100, 100, 0);
  Drain();
  InvalidateRect(w, nullptr, FALSE);
  automation::PumpUntilIdle();
  EXPECT_TRUE(Of(w, WM_PAINT).empty());
  // Showing the window makes its whole client area due, and it arrives as one paint.
  ShowWindow(w, SW_SHOW);
  automation::PumpUntilIdle();
  ASSERT_EQ(Of(w, WM_PAINT).size(), 1u);
  EXPECT_RECT(Of(w, WM_PAINT)[0].paint, 0, 0, 100, 100);
}

TEST_F(PaintTest, ParentsPaintBeforeChildrenAndUpdateWindowPaintsAtOnce) {
  HWND top = Make(nullptr, 0, 0, 100, 100);
  HWND child = Make(top, 10, 10, 20, 20);
  Drain();
  // The child is invalidated first on purpose: the parent still paints first, so the order follows
  // the window tree and not the calls.
  InvalidateRect(child, nullptr, FALSE);
  InvalidateRect(top, nullptr, FALSE);
  automation::PumpUntilIdle();
  std::vector<HWND> order;
  for (const Logged& l : Log())
    if (l.msg == WM_PAINT) order.push_back(l.hwnd);
  EXPECT_EQ(order, (std::vector<HWND>{top, child}));

  Log().clear();
  InvalidateRect(child, nullptr, FALSE);
  // No pump runs here; UpdateWindow delivers WM_PAINT before it returns.
  UpdateWindow(child);
  EXPECT_EQ(Of(child, WM_PAINT).size(), 1u);
  UpdateWindow(child);  // nothing invalid: nothing sent
  EXPECT_EQ(Of(child, WM_PAINT).size(), 1u);
}

TEST_F(PaintTest, ResizingInvalidatesWhatIsNewAndNoRedrawNothing) {
  HWND top = Make(nullptr, 0, 0, 240, 320);
  HWND item = Make(top, 0, 0, 240, 20);
  Drain();
  // The height grows from 20 to 50, so just the new strip from 20 to 50 becomes invalid and the
  // old rows stay valid.
  SetWindowPos(item, nullptr, 0, 0, 240, 50, SWP_NOMOVE | SWP_NOZORDER);
  RECT u;
  ASSERT_TRUE(GetUpdateRect(item, &u, FALSE));
  EXPECT_RECT(u, 0, 20, 240, 50);
  // Both windows are made valid so that the next checks see nothing but the effect of the shrink.
  ValidateRect(item, nullptr);
  ValidateRect(top, nullptr);
  // Shrinking uncovers part of the parent.
  SetWindowPos(item, nullptr, 0, 0, 240, 30, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_FALSE(GetUpdateRect(item, &u, FALSE));
  ASSERT_TRUE(GetUpdateRect(top, &u, FALSE));
  // The item sits at 0,0 in its parent, so the rows it gave up, 30 to 50, have the same numbers in
  // the parent's coordinates.
  EXPECT_RECT(u, 0, 30, 240, 50);
  ValidateRect(top, nullptr);
  // This both moves and enlarges the item, which would otherwise invalidate the item and the
  // parent; SWP_NOREDRAW suppresses both.
  SetWindowPos(item, nullptr, 0, 100, 240, 80, SWP_NOZORDER | SWP_NOREDRAW);
  EXPECT_FALSE(GetUpdateRect(item, &u, FALSE));
  EXPECT_FALSE(GetUpdateRect(top, &u, FALSE));
}

TEST_F(PaintTest, ShrinkingClipsWhatIsStillInvalid) {
  HWND top = Make(nullptr, 0, 0, 240, 320);
  HWND item = Make(top, 0, 0, 240, 80);
  Drain();
  RECT lower{10, 40, 200, 80};
  InvalidateRect(item, &lower, TRUE);
  SetWindowPos(item, nullptr, 0, 0, 120, 60, SWP_NOMOVE | SWP_NOZORDER);
  RECT u;
  ASSERT_TRUE(GetUpdateRect(item, &u, FALSE));
  // The new size of 120 by 60 cuts right from 200 to 120 and bottom from 80 to 60, leaving left
  // and top alone.
  EXPECT_RECT(u, 10, 40, 120, 60);
  ValidateRect(top, nullptr);  // the parent repainting would cover the item again
  automation::PumpUntilIdle();
  std::vector<Logged> paints = Of(item, WM_PAINT);
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_RECT(paints[0].paint, 10, 40, 120, 60);
  // Shrunk to nothing, nothing is left to paint and no erase is pending.
  InvalidateRect(item, nullptr, TRUE);
  Log().clear();
  SetWindowPos(item, nullptr, 0, 0, 240, 0, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_FALSE(GetUpdateRect(item, &u, FALSE));
  // The window gets an area again, but SWP_NOREDRAW adds nothing invalid, so a paint or erase seen
  // below would be left over from before the shrink.
  SetWindowPos(item, nullptr, 0, 0, 240, 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
  ValidateRect(top, nullptr);
  automation::PumpUntilIdle();
  EXPECT_TRUE(Of(item, WM_PAINT).empty());
  EXPECT_TRUE(Of(item, WM_ERASEBKGND).empty());
}

// Fills the whole client area with one colour on every paint.
Handler FillWith(COLORREF color) {
  // The colour is captured by value because the handler is kept in Handlers() after this function
  // has returned. Returning false for other messages leaves them to LoggingProc's default
  // handling.
  return [color](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    // Larger than the windows used here, so the context's clipping alone decides which pixels
    // change.
    RECT all{0, 0, 1000, 1000};
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &all, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    // LoggingProc does not log WM_PAINT on arrival and returns as soon as a handler answers, so
    // without this entry Of(w, WM_PAINT) would stay empty.
    Log().push_back(Logged{h, m, 0, 0, ps.rcPaint});
    *r = 0;
    return true;
  };
}

TEST_F(PaintTest, PaintingLandsOnTheScreenClippedToTheWindow) {
  // On the screen the parent covers 10 to 109 both ways. The child starts at 10+90=100 and 10+5=15
  // and would reach 149,34, but the parent's edge cuts it at 109.
  HWND top = Make(nullptr, 10, 10, 100, 100);
  HWND child = Make(top, 90, 5, 50, 20);  // sticks out of its parent
  Handlers()[top] = FillWith(RGB(0, 0, 255));
  Handlers()[child] = FillWith(RGB(255, 0, 0));
  InvalidateRect(top, nullptr, FALSE);
  automation::PumpUntilIdle();
  EXPECT_EQ(PixelAt(10, 10), static_cast<uint32_t>(RGB(0, 0, 255)));
  EXPECT_EQ(PixelAt(109, 109), static_cast<uint32_t>(RGB(0, 0, 255)));
  EXPECT_NE(PixelAt(110, 110), static_cast<uint32_t>(RGB(0, 0, 255)));
  EXPECT_NE(PixelAt(9, 10), static_cast<uint32_t>(RGB(0, 0, 255)));
  // The child covers its part of the parent, and nothing beyond the parent.
  EXPECT_EQ(PixelAt(100, 15), static_cast<uint32_t>(RGB(255, 0, 0)));
  EXPECT_EQ(PixelAt(109, 34), static_cast<uint32_t>(RGB(255, 0, 0)));
  EXPECT_NE(PixelAt(110, 15), static_cast<uint32_t>(RGB(255, 0, 0)));
  EXPECT_EQ(PixelAt(99, 15), static_cast<uint32_t>(RGB(0, 0, 255)));
}

TEST_F(PaintTest, ABeginPaintContextIsClippedToTheUpdateRectangle) {
  HWND w = Make(nullptr, 0, 0, 100, 100);
  Handlers()[w] = FillWith(RGB(0, 255, 0));
  // The paint due since creation turns the whole window green, the background the partial red
  // paint is compared with.
  automation::PumpUntilIdle();
  Handlers()[w] = FillWith(RGB(255, 0, 0));
  RECT part{10, 10, 20, 20};
  InvalidateRect(w, &part, FALSE);
  automation::PumpUntilIdle();
  EXPECT_EQ(PixelAt(10, 10), static_cast<uint32_t>(RGB(255, 0, 0)));
  EXPECT_EQ(PixelAt(19, 19), static_cast<uint32_t>(RGB(255, 0, 0)));
  // Right and bottom are exclusive: 19,19 is the last pixel of the part and 20,20 keeps the old
  // colour, although the handler tried to fill everything.
  EXPECT_EQ(PixelAt(20, 20), static_cast<uint32_t>(RGB(0, 255, 0)));
}

TEST_F(PaintTest, AWindowDrawnOverIsRepainted) {
  HWND low = Make(nullptr, 0, 0, 100, 100);
  // Made second, so it lies above the first window and covers 40 to 59 on the screen both ways.
  HWND high = Make(nullptr, 40, 40, 20, 20);
  Handlers()[low] = FillWith(RGB(0, 0, 255));
  Handlers()[high] = FillWith(RGB(255, 0, 0));
  automation::PumpUntilIdle();
  ASSERT_EQ(PixelAt(50, 50), static_cast<uint32_t>(RGB(255, 0, 0)));
  Log().clear();
  // The lower window paints all of itself, over the higher one ...
  InvalidateRect(low, nullptr, FALSE);
  automation::PumpUntilIdle();
  // ... which is then repainted where it was drawn over.
  ASSERT_EQ(Of(high, WM_PAINT).size(), 1u);
  // The rectangle is in the higher window's own client coordinates, where the screen position
  // 40,40 is 0,0.
  EXPECT_RECT(Of(high, WM_PAINT)[0].paint, 0, 0, 20, 20);
  EXPECT_EQ(PixelAt(50, 50), static_cast<uint32_t>(RGB(255, 0, 0)));
  // Hiding the higher one repaints what it covered.
  Log().clear();
  ShowWindow(high, SW_HIDE);
  automation::PumpUntilIdle();
  ASSERT_EQ(Of(low, WM_PAINT).size(), 1u);
  EXPECT_RECT(Of(low, WM_PAINT)[0].paint, 40, 40, 60, 60);
  EXPECT_EQ(PixelAt(50, 50), static_cast<uint32_t>(RGB(0, 0, 255)));
}

TEST_F(PaintTest, EraseFillsWithTheClassBrush) {
  HWND w = Make(nullptr, 0, 0, 30, 30);
  Handlers()[w] = FillWith(RGB(255, 0, 0));
  automation::PumpUntilIdle();
  // LoggingProc now calls BeginPaint itself, and the erase falls through to DefWindowProcW, which
  // fills with the white brush registered in SetUp. Nothing else draws, so the red would remain if
  // the erase were missing.
  Handlers().erase(w);  // default processing from here on
  InvalidateRect(w, nullptr, TRUE);
  automation::PumpUntilIdle();
  EXPECT_EQ(PixelAt(5, 5), static_cast<uint32_t>(RGB(255, 255, 255)));
}

TEST_F(PaintTest, WindowContextsAreGivenBack) {
  HWND w = Make(nullptr, 20, 20, 40, 40);
  Drain();
  int before = selenodia::gdi::LiveObjectCounts().dcs;
  HDC dc = GetDC(w);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(selenodia::gdi::LiveObjectCounts().dcs, before + 1);
  // Drawing through it lands at the window's place.
  HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
  RECT r{0, 0, 5, 5};
  FillRect(dc, &r, b);
  DeleteObject(b);
  EXPECT_EQ(PixelAt(20, 20), static_cast<uint32_t>(RGB(0, 255, 0)));
  EXPECT_EQ(ReleaseDC(w, dc), 1);
  // The context was already given back, so a second release reports 0.
  EXPECT_EQ(ReleaseDC(w, dc), 0);
  // A full erase and paint cycle must also return its context, or the count below would be higher
  // than at the start.
  InvalidateRect(w, nullptr, TRUE);
  automation::PumpUntilIdle();
  EXPECT_EQ(selenodia::gdi::LiveObjectCounts().dcs, before);
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x7777)), nullptr);
}

}  // namespace

namespace {

// A context held while its window moves keeps drawing at the window's place.
TEST_F(PaintTest, AnOpenContextFollowsItsWindow) {
  HWND w = Make(nullptr, 0, 0, 20, 20);
  Drain();
  HDC dc = GetDC(w);
  // SWP_NOSIZE makes the two zero sizes irrelevant, and SWP_NOREDRAW keeps the move from causing a
  // repaint.
  SetWindowPos(w, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
  HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 20, 20};
  FillRect(dc, &r, b);
  // The context was obtained while the window was at 0,0, yet the fill lands at 100,100, so
  // drawing must use the window's current position.
  EXPECT_EQ(PixelAt(100, 100), static_cast<uint32_t>(RGB(255, 0, 0)));
  EXPECT_EQ(PixelAt(119, 119), static_cast<uint32_t>(RGB(255, 0, 0)));
  EXPECT_NE(PixelAt(5, 5), static_cast<uint32_t>(RGB(255, 0, 0)));
  // Once the window is hidden its context draws nothing.
  ShowWindow(w, SW_HIDE);
  HBRUSH g = CreateSolidBrush(RGB(0, 255, 0));
  // No pump runs after the hide, so the red pixels are still on the screen and green would show if
  // this fill got through.
  FillRect(dc, &r, g);
  EXPECT_EQ(PixelAt(100, 100), static_cast<uint32_t>(RGB(255, 0, 0)));
  DeleteObject(b);
  DeleteObject(g);
  ReleaseDC(w, dc);
}

}  // namespace
