/*
 * gdi/objects.cpp: the object table, device contexts, DIB sections, pens,
 * brushes and fonts as objects, stock objects, device capabilities and the
 * object counts.
 *
 * A handle is the key of its object in one table; deleting an object
 * removes the key, so a stale handle is refused like any unknown value.
 * Objects selected into a device context cannot be deleted until they are
 * selected out (or the context is deleted), so a context never points at a
 * freed object.
 */

#include <cstring>
#include <unordered_map>

#include "gdi/gdi.h"
#include "device/device.h"
#include "gdi/internal.h"
#include "selenodia/screen.h"

namespace selenodia::gdi {
namespace internal {

namespace {

// Exported GDI calls take the lock, turn handles into objects through Find, and act on the one
// table behind table(). Creating calls fill an object completely and hand it to Add, which owns it
// from then on and counts it unless it is stock. Select is the path by which a context's slots
// change, keeping each object's selections count in step, and DeleteObject relies on that count.
// Drawing code asks TargetOf for a surface, origin and clip, which come from the live screen or
// from the selected bitmap. The internal helpers take no lock themselves, so their callers must
// hold it.
constexpr int kMaxDibSide = 16384;
// The side limit alone does not bound the memory: 16384 x 16384 at 32 bits would be 1 GiB. At 8
// bits the same size is exactly 256 MiB and still passes.
constexpr uint64_t kMaxDibBytes = 256ull << 20;

struct Table {
  std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
  // The next key to hand out. It only grows, which is what keeps a deleted object's handle from
  // ever naming a newer object.
  uintptr_t next = 0x10000;
  ObjectCounts counts;
  // Indexed by the GetStockObject constants. Slots EnsureStock does not fill stay null, and
  // callers get that null.
  HGDIOBJ stock[16] = {};
  HGDIOBJ placeholderBitmap = nullptr;
  bool stockMade = false;
};

// Built on first use, so the table exists whichever source file's code runs first.
Table& table() {
  static Table t;
  return t;
}

// Add and Remove dereference the result unchecked, so a new Kind needs a case here before any
// object of it is added.
int* CounterOf(Table& t, Kind kind) {
  switch (kind) {
    case Kind::Dc: return &t.counts.dcs;
    case Kind::Bitmap: return &t.counts.bitmaps;
    case Kind::Pen: return &t.counts.pens;
    case Kind::Brush: return &t.counts.brushes;
    case Kind::Font: return &t.counts.fonts;
  }
  return nullptr;
}

// The stock flag must be set before this call and left alone afterwards: Add and Remove both read
// it, and a change in between would leave the live counts off by one. Keys run 0x10000, 0x10008,
// 0x10010 and so on.
HGDIOBJ Add(std::unique_ptr<Object> object) {
  Table& t = table();
  uintptr_t key = t.next;
  t.next += 8;
  if (!object->stock) ++*CounterOf(t, object->kind);
  t.objects.emplace(key, std::move(object));
  return reinterpret_cast<HGDIOBJ>(key);
}

void Remove(const void* handle) {
  Table& t = table();
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.objects.end()) return;
  if (!it->second->stock) --*CounterOf(t, it->second->kind);
  t.objects.erase(it);
}

HGDIOBJ MakeStockBrush(bool null, COLORREF color) {
  auto b = std::make_unique<Brush>();
  b->stock = true;
  b->null = null;
  b->color = color;
  return Add(std::move(b));
}

// The width stays 0, which DrawShape raises to a one-pixel outline.
HGDIOBJ MakeStockPen(int style, COLORREF color) {
  auto p = std::make_unique<Pen>();
  p->stock = true;
  p->style = style;
  p->color = color;
  return Add(std::move(p));
}

// Runs its body once. Find and NewDc call it first, so a context can never be made before its
// default pen, brush and font exist.
void EnsureStock() {
  Table& t = table();
  if (t.stockMade) return;
  t.stockMade = true;
  t.stock[WHITE_BRUSH] = MakeStockBrush(false, RGB(255, 255, 255));
  t.stock[LTGRAY_BRUSH] = MakeStockBrush(false, RGB(192, 192, 192));
  t.stock[GRAY_BRUSH] = MakeStockBrush(false, RGB(128, 128, 128));
  t.stock[DKGRAY_BRUSH] = MakeStockBrush(false, RGB(64, 64, 64));
  t.stock[BLACK_BRUSH] = MakeStockBrush(false, RGB(0, 0, 0));
  t.stock[NULL_BRUSH] = MakeStockBrush(true, 0);
  t.stock[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
  t.stock[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
  t.stock[NULL_PEN] = MakeStockPen(PS_NULL, 0);
  auto f = std::make_unique<Font>();
  f->stock = true;
  f->system = true;
  t.stock[SYSTEM_FONT] = Add(std::move(f));
  // The placeholder has a size but no memory, so View gives an empty surface and drawing on a new
  // memory context does nothing until a real bitmap is selected. GetObjectW still reports these
  // dimensions.
  auto bm = std::make_unique<Bitmap>();
  bm->stock = true;
  bm->placeholder = true;
  bm->width = 1;
  bm->height = 1;
  bm->bitCount = 1;
  bm->stride = 2;
  t.placeholderBitmap = Add(std::move(bm));
}

// Moves one context slot to another object and keeps both selection counts right. Null on either
// side is fine, since Find returns null for it, and selecting the same object again takes one off
// and puts one back.
void Select(HGDIOBJ* slot, HGDIOBJ next) {
  if (Object* old = Find(*slot)) --old->selections;
  *slot = next;
  if (Object* o = Find(next)) ++o->selections;
}

HDC NewDc(bool screen) {
  EnsureStock();
  Table& t = table();
  auto dc = std::make_unique<Dc>();
  dc->screen = screen;
  // The raw pointer stays good after the move: the table owns the object through a unique_ptr, so
  // growing the map moves the pointer and not the object.
  Dc* raw = dc.get();
  HDC h = static_cast<HDC>(Add(std::move(dc)));
  Select(&raw->pen, t.stock[BLACK_PEN]);
  Select(&raw->brush, t.stock[WHITE_BRUSH]);
  Select(&raw->font, t.stock[SYSTEM_FONT]);
  // A screen context keeps a null bitmap slot, because TargetOf takes its pixels from the live
  // screen.
  if (!screen) Select(&raw->bitmap, t.placeholderBitmap);
  return h;
}

// Must run before the context is removed. Otherwise its pen, brush, font and bitmap would keep a
// selection nobody can undo, and DeleteObject would refuse them for good.
void ReleaseSelections(Dc* dc) {
  Select(&dc->pen, nullptr);
  Select(&dc->brush, nullptr);
  Select(&dc->font, nullptr);
  Select(&dc->bitmap, nullptr);
}

// Accepts just the two 16-bit layouts that Encode and Decode handle, 5-6-5 and 5-5-5. On false,
// *format is left untouched.
bool ValidBitfields16(const DWORD* m, Format* format) {
  if (m[0] == 0xF800 && m[1] == 0x07E0 && m[2] == 0x001F) { *format = Format::Rgb565; return true; }
  if (m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F) { *format = Format::Rgb555; return true; }
  return false;
}

}  // namespace

// The pointer is borrowed from the table and is good only while the lock is held and the object is
// not removed.
Object* Find(const void* handle) {
  if (!handle) return nullptr;
  EnsureStock();
  Table& t = table();
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second.get();
}

// The surface points into this bitmap's memory and palette, so it must not outlive the bitmap. A
// null top tells TargetOf there is nothing to draw on.
Surface Bitmap::View() {
  Surface s;
  if (placeholder || !memory) return s;
  s.width = width;
  s.height = height;
  s.format = format;
  if (topDown) {
    s.top = memory.get();
    s.step = stride;
  } else {
    // A bottom-up bitmap stores its last row first. With height 3 and stride 8, the top row is at
    // byte 16 and the step is -8, so row 2 lands on byte 0.
    s.top = memory.get() + static_cast<ptrdiff_t>(height - 1) * stride;
    s.step = -static_cast<ptrdiff_t>(stride);
  }
  s.palette = palette;
  s.paletteSize = paletteSize;
  return s;
}

bool TargetOf(Dc* dc, Target* target) {
  if (!dc) return false;
  *target = Target{};
  if (dc->screen) {
    screen::Surface live = screen::Live();
    if (!live.pixels) return false;
    Surface& s = target->surface;
    s.top = live.pixels;
    s.step = static_cast<ptrdiff_t>(live.stride);
    s.width = live.width;
    s.height = live.height;
    s.format = live.depth == 24 ? Format::Bgr24 : Format::Rgb565;
    target->origin = dc->origin;
    // Limiting the clip to the surface here, on each call, is what lets the fill and copy loops
    // write without bounds checks of their own. The stored clip may reach past the screen.
    target->clip = Intersect(dc->clip, RECT{0, 0, live.width, live.height});
    return true;
  }
  Bitmap* bm = Find<Bitmap>(dc->bitmap, Kind::Bitmap);
  if (!bm) return false;
  target->surface = bm->View();
  if (!target->surface.top) return false;
  target->clip = RECT{0, 0, bm->width, bm->height};
  return true;
}

void Touched(Dc* dc, const Target& target, const RECT& drawn) {
  if (!dc || !dc->screen) return;
  RECT r = Intersect(drawn, target.clip);
  if (!Empty(r)) screen::Touch(r.left, r.top, r.right, r.bottom);
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  // Disjoint inputs give crossed edges: 0..10 and 20..30 across yield left 20, right 10. They
  // become all zeros, so callers see one form of empty.
  if (Empty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

LOGFONTW SystemLogFont() {
  LOGFONTW lf{};
  // A negative lfHeight asks for a character height; a positive one would mean the cell height,
  // which includes internal leading.
  lf.lfHeight = -SystemFontPixelHeight();
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  const char16_t face[] = u"Tahoma";
  std::memcpy(lf.lfFaceName, face, sizeof face);
  return lf;
}

// The system font is described afresh on each call, so its height follows the current dpi. The
// logFont stored in that object is never filled in.
LOGFONTW DescriptionOf(const Font& font) { return font.system ? SystemLogFont() : font.logFont; }

}  // namespace internal

using namespace internal;

HDC CreateScreenDC(POINT origin, const RECT& clip) {
  std::lock_guard lock(Lock());
  HDC h = NewDc(true);
  Dc* dc = FindDc(h);
  dc->origin = origin;
  dc->clip = clip;
  return h;
}

// Screen and memory contexts are deleted by separate calls: this one ignores memory contexts, and
// DeleteDC refuses screen ones.
void DeleteScreenDC(HDC hdc) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc || !dc->screen) return;
  ReleaseSelections(dc);
  Remove(hdc);
}

bool SetScreenDCGeometry(HDC hdc, POINT origin, const RECT& clip) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc || !dc->screen) return false;
  dc->origin = origin;
  dc->clip = clip;
  return true;
}

int SystemFontPixelHeight() {
  int dpi = screen::Dpi();
  // A point is 1/72 inch, and adding 36 rounds to nearest: 9 points at 100 dpi is (900 + 36) / 72
  // = 13, where plain division would give 12.
  return (screen::FontPoints() * dpi + 36) / 72;
}

HBRUSH SystemBrush(COLORREF color) {
  std::lock_guard lock(Lock());
  // One entry per colour, kept for the life of the process. The map is never destroyed, so calls
  // made during shutdown still find it.
  static auto* made = new std::unordered_map<COLORREF, HGDIOBJ>;
  // Dropping the high byte makes 0x01FFFFFF and 0x00FFFFFF share one brush.
  color &= 0xFFFFFF;
  auto it = made->find(color);
  if (it != made->end()) return static_cast<HBRUSH>(it->second);
  HGDIOBJ brush = MakeStockBrush(false, color);
  made->emplace(color, brush);
  return static_cast<HBRUSH>(brush);
}

ObjectCounts LiveObjectCounts() {
  std::lock_guard lock(Lock());
  return table().counts;
}

}  // namespace selenodia::gdi

using namespace selenodia::gdi;
using namespace selenodia::gdi::internal;

// The argument is only checked for being a live context; nothing is copied from it, and null is
// accepted.
SELENODIA_API HDC WINAPI CreateCompatibleDC(HDC hdc) {
  std::lock_guard lock(Lock());
  if (hdc && !FindDc(hdc)) return nullptr;
  return NewDc(false);
}

SELENODIA_API BOOL WINAPI DeleteDC(HDC hdc) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc || dc->screen) return FALSE;
  ReleaseSelections(dc);
  Remove(hdc);
  return TRUE;
}

SELENODIA_API HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  Object* o = Find(h);
  if (!dc || !o) return nullptr;
  HGDIOBJ previous = nullptr;
  switch (o->kind) {
    case Kind::Pen: previous = dc->pen; Select(&dc->pen, h); break;
    case Kind::Brush: previous = dc->brush; Select(&dc->brush, h); break;
    case Kind::Font: previous = dc->font; Select(&dc->font, h); break;
    case Kind::Bitmap: {
      if (dc->screen) return nullptr;
      // Must come before the next test: the bitmap already counts this context's own selection, so
      // selecting it again would look like a conflict.
      if (dc->bitmap == h) return h;
      // A bitmap belongs to one context at a time, while pens, brushes and fonts may be shared.
      // The stock placeholder is exempt because each new memory context starts with it.
      if (o->selections > 0 && !o->stock) return nullptr;  // held by another dc
      previous = dc->bitmap;
      Select(&dc->bitmap, h);
      break;
    }
    case Kind::Dc: return nullptr;
  }
  return previous;
}

SELENODIA_API BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  std::lock_guard lock(Lock());
  Object* o = Find(ho);
  if (!o || o->kind == Kind::Dc) return FALSE;
  // Stock objects report success though nothing is freed, and this is tested first because they
  // are usually selected somewhere.
  if (o->stock) return TRUE;
  if (o->selections > 0) return FALSE;
  Remove(ho);
  return TRUE;
}

SELENODIA_API HGDIOBJ WINAPI GetStockObject(int i) {
  std::lock_guard lock(Lock());
  EnsureStock();
  if (i < 0 || i >= 16) return nullptr;
  return table().stock[i];
}

SELENODIA_API DWORD WINAPI GetObjectType(HGDIOBJ h) {
  std::lock_guard lock(Lock());
  Object* o = Find(h);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Dc: return static_cast<Dc*>(o)->screen ? OBJ_DC : OBJ_MEMDC;
  }
  return 0;
}

SELENODIA_API HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
  }
}

namespace {
template <class T>
int CopyOut(const T& value, int c, LPVOID pv) {
  if (!pv) return static_cast<int>(sizeof(T));
  if (c < static_cast<int>(sizeof(T))) return 0;
  std::memcpy(pv, &value, sizeof(T));
  return static_cast<int>(sizeof(T));
}
}  // namespace

SELENODIA_API int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv) {
  std::lock_guard lock(Lock());
  Object* o = Find(h);
  if (!o || c < 0) return 0;
  switch (o->kind) {
    case Kind::Pen: {
      auto* p = static_cast<Pen*>(o);
      LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color};
      return CopyOut(lp, c, pv);
    }
    case Kind::Brush: {
      auto* b = static_cast<Brush*>(o);
      LOGBRUSH lb{static_cast<UINT>(b->null ? BS_NULL : BS_SOLID), b->null ? 0 : b->color, 0};
      return CopyOut(lb, c, pv);
    }
    case Kind::Font: return CopyOut(DescriptionOf(*static_cast<Font*>(o)), c, pv);
    case Kind::Bitmap: {
      auto* bm = static_cast<Bitmap*>(o);
      BITMAP b{0, bm->width, bm->height, bm->stride, 1, static_cast<WORD>(bm->bitCount),
               bm->placeholder ? nullptr : bm->memory.get()};
      // The buffer size picks the answer: room for a DIBSECTION gets the full one, less room gets
      // the plain BITMAP. A size query with a null buffer reports the BITMAP size.
      if (pv && !bm->placeholder && c >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = b;
        ds.dsBmih = bm->header;
        std::memcpy(ds.dsBitfields, bm->masks, sizeof ds.dsBitfields);
        return CopyOut(ds, c, pv);
      }
      return CopyOut(b, c, pv);
    }
    case Kind::Dc: return 0;
  }
  return 0;
}

SELENODIA_API int WINAPI GetDeviceCaps(HDC hdc, int index) {
  std::lock_guard lock(Lock());
  if (!FindDc(hdc)) return 0;
  switch (index) {
    case HORZRES: return selenodia::screen::Width();
    case VERTRES: return selenodia::screen::Height();
    case BITSPIXEL: return selenodia::screen::Depth();
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return selenodia::screen::Dpi();
    case NUMCOLORS: return -1;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres from pixels, with 25.4 mm per inch kept in integers: 800 pixels at 96 dpi is
    // 203200 / 960 = 211.
    case HORZSIZE: return selenodia::screen::Width() * 254 / (selenodia::screen::Dpi() * 10);
    case VERTSIZE: return selenodia::screen::Height() * 254 / (selenodia::screen::Dpi() * 10);
    default: return 0;
  }
}

SELENODIA_API DWORD WINAPI GetGuiResources(HANDLE, DWORD uiFlags) {
  if (uiFlags != GR_GDIOBJECTS) return 0;
  return static_cast<DWORD>(LiveObjectCounts().Total());
}

SELENODIA_API HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage,
                                              void** ppvBits, HANDLE hSection, DWORD offset) {
  std::lock_guard lock(Lock());
  // Cleared before any check, so every failure below leaves the caller with a null pointer.
  if (ppvBits) *ppvBits = nullptr;
  if (hdc && !FindDc(hdc)) return nullptr;
  if (!pbmi || usage != DIB_RGB_COLORS || hSection || offset) return nullptr;
  const BITMAPINFOHEADER& h = pbmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1) return nullptr;
  // These limits come before the arithmetic that needs them: they make the negation of biHeight
  // safe from overflow and keep width times bit count within an int.
  if (h.biWidth < 1 || h.biWidth > kMaxDibSide || h.biHeight == 0 || h.biHeight < -kMaxDibSide ||
      h.biHeight > kMaxDibSide)
    return nullptr;
  auto bm = std::make_unique<Bitmap>();
  bm->width = h.biWidth;
  bm->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  bm->topDown = h.biHeight < 0;
  bm->bitCount = h.biBitCount;
  // Masks follow a 40-byte header, or sit at the same offset inside a
  // larger one.
  const DWORD* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const uint8_t*>(pbmi) + 40);
  switch (h.biBitCount) {
    case 8: {
      if (h.biCompression != BI_RGB) return nullptr;
      bm->format = Format::Indexed8;
      // Zero or an excessive count means the full 256, so the caller must supply that many colours
      // after the header. Indexes at or beyond a shorter palette decode as black.
      int entries = h.biClrUsed == 0 || h.biClrUsed > 256 ? 256 : static_cast<int>(h.biClrUsed);
      const RGBQUAD* colors =
          reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(pbmi) + h.biSize);
      std::memcpy(bm->palette, colors, sizeof(RGBQUAD) * entries);
      bm->paletteSize = entries;
      break;
    }
    case 16:
      if (h.biCompression == BI_RGB) {
        bm->format = Format::Rgb555;
        bm->masks[0] = 0x7C00; bm->masks[1] = 0x03E0; bm->masks[2] = 0x001F;
      } else if (h.biCompression == BI_BITFIELDS && ValidBitfields16(masks, &bm->format)) {
        std::memcpy(bm->masks, masks, sizeof bm->masks);
      } else {
        return nullptr;
      }
      break;
    case 24:
      if (h.biCompression != BI_RGB) return nullptr;
      bm->format = Format::Bgr24;
      break;
    case 32:
      if (h.biCompression == BI_BITFIELDS) {
        if (masks[0] != 0xFF0000 || masks[1] != 0xFF00 || masks[2] != 0xFF) return nullptr;
        std::memcpy(bm->masks, masks, sizeof bm->masks);
      } else if (h.biCompression != BI_RGB) {
        return nullptr;
      }
      bm->format = Format::Bgrx32;
      break;
    default: return nullptr;
  }
  // Rows are padded to 4 bytes. Width 5 at 24 bits is 120 bits, and (120 + 31) / 32 * 4 gives 16
  // bytes.
  bm->stride = ((bm->width * bm->bitCount + 31) / 32) * 4;
  uint64_t bytes = static_cast<uint64_t>(bm->stride) * static_cast<uint64_t>(bm->height);
  if (bytes > kMaxDibBytes) return nullptr;
  // The trailing () zeroes the pixels, and nothrow turns a failed allocation into the null tested
  // next instead of an exception.
  bm->memory.reset(new (std::nothrow) uint8_t[bytes]());
  if (!bm->memory) return nullptr;
  // The copy keeps the sign of biHeight, so GetObjectW still tells top-down from bottom-up, while
  // the sizes are replaced with the real ones.
  bm->header = h;
  bm->header.biSize = sizeof(BITMAPINFOHEADER);
  bm->header.biSizeImage = static_cast<DWORD>(bytes);
  // The pixels stay at this address when the bitmap moves into the table. They belong to the
  // bitmap and go away with it, so the caller must not free them.
  if (ppvBits) *ppvBits = bm->memory.get();
  return static_cast<HBITMAP>(Add(std::move(bm)));
}

SELENODIA_API HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
  std::lock_guard lock(Lock());
  if ((iStyle != PS_SOLID && iStyle != PS_DASH && iStyle != PS_NULL) || cWidth < 0) return nullptr;
  auto p = std::make_unique<Pen>();
  p->style = iStyle;
  p->width = cWidth;
  p->color = color & 0xFFFFFF;
  return static_cast<HPEN>(Add(std::move(p)));
}

SELENODIA_API HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  std::lock_guard lock(Lock());
  auto b = std::make_unique<Brush>();
  b->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(Add(std::move(b)));
}

SELENODIA_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
  std::lock_guard lock(Lock());
  if (!lplf) return nullptr;
  auto f = std::make_unique<Font>();
  f->logFont = *lplf;
  // Forces a terminator, so a caller's name that fills the whole array cannot be read past its
  // end.
  f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Add(std::move(f)));
}

SELENODIA_API COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->textColor;
  // With the high byte cleared, no stored colour can equal CLR_INVALID, so callers can tell
  // failure from an old colour.
  dc->textColor = color & 0xFFFFFF;
  return old;
}

SELENODIA_API COLORREF WINAPI GetTextColor(HDC hdc) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  return dc ? dc->textColor : CLR_INVALID;
}

SELENODIA_API COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->bkColor;
  dc->bkColor = color & 0xFFFFFF;
  return old;
}

SELENODIA_API COLORREF WINAPI GetBkColor(HDC hdc) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  return dc ? dc->bkColor : CLR_INVALID;
}

SELENODIA_API int WINAPI SetBkMode(HDC hdc, int mode) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  // Only the two known modes are stored, and both are nonzero, so 0 clearly means failure.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}

SELENODIA_API int WINAPI GetBkMode(HDC hdc) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  return dc ? dc->bkMode : 0;
}

SELENODIA_API UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return GDI_ERROR;
  UINT old = dc->textAlign;
  // The flags are stored as given, with no check of their combination.
  dc->textAlign = align;
  return old;
}

SELENODIA_API UINT WINAPI GetTextAlign(HDC hdc) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  return dc ? dc->textAlign : GDI_ERROR;
}
