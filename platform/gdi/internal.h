/*
 * gdi/internal.h: the GDI stand-in's own object model, shared by its source
 * files (objects.cpp, raster.cpp, text.cpp, faces.cpp) and by nothing
 * outside platform/gdi, which uses gdi/gdi.h.
 *
 * Every handle is a key into one table of objects; a handle that is not in
 * the table (never made, or deleted) is refused by every call. Handles are
 * never reused within a process. All of it is guarded by Lock(), the
 * screen's drawing lock.
 */
#ifndef SELENODIA_GDI_INTERNAL_H
#define SELENODIA_GDI_INTERNAL_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/device.h"
#include "gdi/gdi.h"

namespace selenodia::gdi::internal {

/* The one lock of GDI state: the screen's (device/device.h), since device
 * contexts draw straight into its surface. */
inline std::recursive_mutex& Lock() { return screen::DrawingLock(); }

enum class Kind { Dc, Bitmap, Pen, Brush, Font };

enum class Format { Indexed8, Rgb555, Rgb565, Bgr24, Bgrx32 };

/* A pixel surface addressed top row first: row y starts at top + y * step
 * (step is negative for a bottom-up DIB). */
struct Surface {
  uint8_t* top = nullptr;
  ptrdiff_t step = 0;
  int width = 0;
  int height = 0;
  Format format = Format::Bgrx32;
  const RGBQUAD* palette = nullptr;
  int paletteSize = 0;
  uint8_t* Row(int y) const { return top + y * step; }
};

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  int selections = 0;  // device contexts this object is selected into
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  std::unique_ptr<uint8_t[]> memory;
  int width = 0;
  int height = 0;  // rows; positive
  int bitCount = 0;
  int stride = 0;
  bool topDown = false;
  bool placeholder = false;  // the 1x1 stock bitmap of a new memory dc
  Format format = Format::Bgrx32;
  BITMAPINFOHEADER header{};
  DWORD masks[3] = {0, 0, 0};
  RGBQUAD palette[256]{};
  int paletteSize = 0;
  Surface View();
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 0;
  COLORREF color = 0;
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  bool null = false;
  COLORREF color = 0;
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  bool system = false;  // the stock system font: follows the screen's dpi
  LOGFONTW logFont{};
};

struct Dc : Object {
  Dc() : Object(Kind::Dc) {}
  bool screen = false;
  POINT origin{0, 0};  // device position of logical (0,0)
  RECT clip{0, 0, 0, 0};  // screen dcs: device clipping rectangle
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ bitmap = nullptr;  // memory dcs only
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
};

/* Looks a handle up; null when it is not a live object of that kind. */
Object* Find(const void* handle);
template <class T>
T* Find(const void* handle, Kind kind) {
  Object* o = Find(handle);
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
inline Dc* FindDc(HDC hdc) { return Find<Dc>(hdc, Kind::Dc); }

/* Where a dc draws: its surface, the device position of logical (0,0)
 * and the device rectangle it may touch (within the surface). False when
 * the dc has nothing to draw on. */
struct Target {
  Surface surface;
  POINT origin{0, 0};
  RECT clip{0, 0, 0, 0};
};
bool TargetOf(Dc* dc, Target* target);
/* Marks the screen changed where `dc` drew on it: `drawn` in device
 * coordinates, limited to the dc's clip. Nothing for other surfaces. */
void Touched(Dc* dc, const Target& target, const RECT& drawn);

/* Pixel conversion for one surface format. */
uint32_t Encode(const Surface& s, COLORREF color);
COLORREF Decode(const Surface& s, const uint8_t* row, int x);
void Store(const Surface& s, uint8_t* row, int x, uint32_t packed);
void FillSpan(const Surface& s, uint8_t* row, int x0, int x1, uint32_t packed);
/* Fills a device rectangle, already clipped. */
void FillDeviceRect(const Surface& s, const RECT& r, COLORREF color);

/* Rectangle helpers. */
RECT Intersect(const RECT& a, const RECT& b);
inline bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

/* The description of a font object (the system font's depends on dpi). */
LOGFONTW DescriptionOf(const Font& font);
LOGFONTW SystemLogFont();

/* The font file a device face is drawn from now (faces.cpp). */
std::string DeviceFaceFile(DeviceFace face);
/* The files drawn for a character that neither the device faces nor
 * fontconfig's list has, in the order tried (faces.cpp); and whether a face
 * of fontconfig's list, by its file and family, is one of them or of their
 * families, which the list leaves out. */
std::span<const char* const> ScriptFaceFiles();
bool IsScriptFace(std::string_view file, std::string_view family);
/* Says on standard error, once per file, that the file of `face` cannot be
 * opened and what draws instead (empty: fontconfig's match). */
void ReportMissingFaceFile(DeviceFace face, const std::string& instead);
/* Drops every realised font, so the next use realises it again (text.cpp). */
void ForgetRealizedFonts();

}  // namespace selenodia::gdi::internal

#endif
