/*
 * skin.h: the item's skin: the INI reader and the skin values.
 *
 * IniDocument reads a skin file as bytes into ordered maps (section -> key ->
 * value), exactly as stored, and answers typed lookups with caller defaults.
 * SkinSettings holds every skin value; LoadSkin fills it from three layers
 * (built-in defaults, "Default.skn" beside the plug-in, the user's skin named
 * by the SkinFile setting) and clamps the result. ScaleX/ScaleY turn 96-dpi
 * pixel counts into screen pixels from the screen's dpi, read once.
 * LayoutItem turns the skin's margins and paddings and the views' measured
 * sizes into the item's height and one rectangle per view.
 *
 * Nothing here reports errors: every lookup has a default and bad values are
 * replaced or clamped.
 */
#ifndef SELENODIA_PLUGIN_SKIN_H
#define SELENODIA_PLUGIN_SKIN_H

#include <windows.h>

#include <map>
#include <span>
#include <string>

using WideString = std::basic_string<WCHAR>;

/* ---- INI document ----------------------------------------------------- */

/* One section: keys to values, both raw bytes, ordered byte-wise. */
class IniSection {
 public:
  /* The stored value of `key`, or null when the section does not hold it. */
  const std::string* Find(const std::string& key) const;
  /* Adds the pair unless `key` is present already: the first one stays. */
  void Add(const std::string& key, const std::string& value);
  const std::map<std::string, std::string>& Values() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
};

class IniDocument {
 public:
  /* Empties the document, then reads the file at `path` (a device path).
   * True when the file was read to its end; false when it cannot be opened
   * (the document stays empty) or a read fails before the end (the lines
   * read before the failure stay). */
  bool LoadFile(const WCHAR* path);

  /* Typed lookups; each answers `defaultValue` when the section or key is
   * missing or the value does not parse (see the Try forms). */
  LONG GetInt(const char* section, const char* key, LONG defaultValue) const;
  DWORD GetUInt(const char* section, const char* key, DWORD defaultValue) const;
  bool GetBool(const char* section, const char* key, bool defaultValue) const;
  WideString GetString(const char* section, const char* key, const WideString& defaultValue) const;

  /* The same lookups answering whether the stored value was used.
   * Numbers parse as a classic-locale stream extraction: leading white
   * space, one sign, digits up to the first non-digit; hexadecimal (with
   * its "0x" prefix) only when the raw value is longer than two bytes and
   * starts "0x" or "0X". Signed values must fit 32 bits; unsigned ones fit
   * 32 bits in magnitude and a "-" negates modulo 2^32. Strings convert from
   * the ANSI code page. */
  bool TryGetInt(const char* section, const char* key, LONG* value) const;
  bool TryGetUInt(const char* section, const char* key, DWORD* value) const;
  bool TryGetBool(const char* section, const char* key, bool* value) const;
  bool TryGetString(const char* section, const char* key, WideString* value) const;

  /* The stored value, or null. */
  const std::string* Find(const char* section, const char* key) const;
  const std::map<std::string, IniSection>& Sections() const { return sections_; }

 private:
  void AddLine(std::string line);

  std::map<std::string, IniSection> sections_;
  IniSection* current_ = nullptr;
};

/* ---- Screen scaling --------------------------------------------------- */

/* n pixels at 96 dpi at `dpi`: (n * dpi + 48) / 96 truncated, negated for a
 * negative n. */
int ScaleForDpi(int n, int dpi);

/* ScaleForDpi with the screen's horizontal / vertical dpi (GetDeviceCaps
 * LOGPIXELSX / LOGPIXELSY of the screen's DC, -1 when there is no screen
 * DC), read on the first call and kept for the life of the library. */
int ScaleX(int n);
int ScaleY(int n);

/* The screen dpi as ScaleX/ScaleY read it, read now (not cached). */
void ReadScreenDpi(int* dpiX, int* dpiY);

/* The skin's resolution-dependent defaults and limits for one dpi pair. */
struct SkinMetrics {
  static SkinMetrics ForDpi(int dpiX, int dpiY);

  int dpiX = 96;
  int dpiY = 96;
  LONG x1 = 1, x2 = 2, x4 = 4, x8 = 8, x16 = 16;
  LONG y2 = 2, y4 = 4, y16 = 16;
};

/* The metrics of the screen, computed once when the library is loaded. */
const SkinMetrics& ScreenSkinMetrics();

/* The item's fixed spacings and sizes, ScaleX(n) as xN and ScaleY(n) as
 * yN: the layout's gap (y2), the panel's corner (y5) and the moon and
 * rise/set views' spacings and limits. */
struct ItemPixels {
  static ItemPixels ForDpi(int dpiX, int dpiY);

  LONG x2 = 2, x3 = 3;
  LONG y1 = 1, y2 = 2, y3 = 3, y5 = 5, y6 = 6, y16 = 16, y18 = 18;
};

/* The item's pixels at the screen's dpi, computed once when the library is
 * loaded. */
const ItemPixels& ScreenItemPixels();

/* Landscape when the screen is less high than wide (GetSystemMetrics),
 * portrait otherwise, a square screen included. The skin's keys ending in
 * L apply in landscape, those ending in P in portrait. */
bool ScreenIsLandscape();

/* ---- Skin settings ---------------------------------------------------- */

/* Where a value came from. */
enum class SkinLayer { Builtin, Default, User };

/*
 * Optional observer of a skin load, for tools that explain a skin. Every
 * callback may be null. Loading without an observer costs nothing extra.
 *   file:  a skin file was tried (its upper-cased path) and loaded or not
 *   value: a key's field was set from `layer` (again for each later layer)
 *   clamp: the final range rule changed a key's field from `original`
 */
struct SkinObserver {
  void* context = nullptr;
  void (*file)(void* context, SkinLayer layer, const WideString& path, bool loaded) = nullptr;
  void (*value)(void* context, const char* section, const char* key, SkinLayer layer) = nullptr;
  void (*clamp)(void* context, const char* section, const char* key, LONG original) = nullptr;
};

/* Date types, the values of the Date section's Type: the locale's long
 * date, its short date, the skin's picture, the picture in the alternative
 * calendar. */
constexpr DWORD kDateLong = 0;
constexpr DWORD kDateShort = 1;
constexpr DWORD kDatePicture = 2;
constexpr DWORD kDateAltPicture = 3;

struct SkinSettings {
  DWORD panelColor = 0;
  LONG panelOpacity = 0;
  LONG panelLeftMargin = 0;
  LONG panelTopMargin = 0;
  LONG panelRightMargin = 0;
  LONG panelBottomMargin = 0;
  LONG panelLeftPadding = 0;
  LONG panelTopPadding = 0;
  LONG panelRightPadding = 0;
  LONG panelBottomPadding = 0;
  bool dateVisible = false;
  bool dateUseThemeColor = false;
  DWORD dateNormalColor = 0;
  DWORD dateHighlightColor = 0;
  LONG dateFontSize = 0;
  DWORD dateHAlignP = 0;
  DWORD dateHAlignL = 0;
  LONG dateLeftMarginP = 0;
  LONG dateLeftMarginL = 0;
  LONG dateRightMarginP = 0;
  LONG dateRightMarginL = 0;
  DWORD dateType = 0;
  WideString dateFormat;
  WideString moonImageFile;
  WideString moonMaskFile;
  bool moonShowAge = false;
  bool moonShowLit = false;
  bool moonUseThemeColor = false;
  DWORD moonNormalColor = 0;
  DWORD moonHighlightColor = 0;
  LONG moonFontSize = 0;
  DWORD moonVAlign = 0;
  WideString timeDigitFile;
  WideString timeMarkerFile;
  DWORD timeLeadingZero = 0;
  LONG timeDigitSpacing = 0;
  LONG timeMarkerSpacing = 0;
  DWORD timeHAlignP = 0;
  DWORD timeHAlignL = 0;
  LONG timeLeftMarginP = 0;
  LONG timeLeftMarginL = 0;
  LONG timeRightMarginP = 0;
  LONG timeRightMarginL = 0;
  DWORD timeVAlign = 0;
  WideString riseSetIconFile;
  DWORD sunBarFrameColor = 0;
  DWORD sunBarDarkColor = 0;
  DWORD sunBarLightColor = 0;
  DWORD moonBarFrameColor = 0;
  DWORD moonBarDarkColor = 0;
  DWORD moonBarLightColor = 0;
  LONG riseSetFontSize = 0;
  bool riseSetUseThemeTextColor = false;
  DWORD sunTextNormalColor = 0;
  DWORD sunTextHighlightColor = 0;
  DWORD moonTextNormalColor = 0;
  DWORD moonTextHighlightColor = 0;

  /* The item's load: moduleDirectory from the file name of `module`, the
   * user's skin from the SkinFile setting, the screen's metrics. Overwrites
   * every field. */
  void LoadSkin(HMODULE module, const SkinObserver* observer = nullptr);

  /* The load itself. `moduleDirectory` ends with its backslash; `skinFile`
   * is the SkinFile value as stored (empty: no user skin). */
  void LoadSkinFiles(const WideString& moduleDirectory, const WideString& skinFile,
                     const SkinMetrics& metrics, const SkinObserver* observer = nullptr);
};

/* The SkinFile setting: at most 260 characters, empty when missing, not a
 * string or longer. Opens the settings key with create semantics. */
WideString ReadSkinFileSetting();

/* The directory part of a module's file name, with its trailing backslash;
 * empty when the name cannot be had. */
WideString ModuleDirectory(HMODULE module);

/* ---- The skin format, as data (for tools) ----------------------------- */

enum class SkinKeyType {
  Colour24,  /* colour keeping its low 24 bits */
  Colour32,  /* colour kept as read */
  Int,       /* signed number, clamped */
  Bool,
  FontSize,  /* points as an absolute value; 0, or 4 to the limit */
  Enum,      /* 0 .. high; beyond falls back */
  Text,      /* wide string used unchanged */
  File,      /* file name, stored as a full path */
};

/* A number of the format: `value`, or when `scaled` is set, `sign` times
 * that metric. */
struct SkinQuantity {
  LONG value = 0;
  LONG SkinMetrics::*scaled = nullptr;
  int sign = 1;
  LONG Resolve(const SkinMetrics& metrics) const { return scaled ? sign * (metrics.*scaled) : value; }
};

struct SkinKeyInfo {
  const char* section;
  const char* key;
  SkinKeyType type;
  DWORD SkinSettings::*unsignedField;    /* Colour24, Colour32, Enum */
  LONG SkinSettings::*signedField;       /* Int, FontSize */
  bool SkinSettings::*boolField;         /* Bool */
  WideString SkinSettings::*stringField; /* Text, File */
  SkinQuantity defaultValue;             /* numbers and Bool (0/1) */
  SkinQuantity low, high;                /* Int range; Enum and FontSize use high */
  const WCHAR* defaultName;              /* File: the built-in file name */
};

/* Every key of the format, in the order of the record's fields. */
std::span<const SkinKeyInfo> SkinKeys();

/* ---- Item layout ------------------------------------------------------
 *
 * The item is a column inside the panel's margins and paddings: an optional
 * date line across the content width, then a row of the moon picture on the
 * left and the time (or the rise/set bars, in the same place) to its right.
 */

/* Alignment codes of the skin's HAlign and VAlign keys and of the views'
 * Layout slot. */
constexpr int kAlignStart = 0;   /* left or top */
constexpr int kAlignCentre = 1;
constexpr int kAlignEnd = 2;     /* right or bottom */

/* What the layout takes of the views, as their Load measured them; 0 for a
 * view the item does not have. */
struct ItemViewSizes {
  bool hasDate = false;          /* the item shows the date line */
  LONG dateHeight = 0;
  LONG dateInternalLeading = 0;  /* of the date font: taken off the top padding */
  LONG moonWidth = 0;
  LONG moonHeight = 0;
  LONG timeHeight = 0;
  LONG riseSetHeight = 0;
};

/* A view's rectangle (item coordinates) with the alignments its Layout
 * slot takes. */
struct ViewPlacement {
  RECT rect;
  int hAlign;
  int vAlign;
};

struct ItemLayout {
  LONG height;            /* the item's height, the one the Today screen gets */
  ViewPlacement date;     /* meaningful only with a date line */
  ViewPlacement moon;
  ViewPlacement time;
  ViewPlacement riseSet;  /* the time's rectangle, aligned left and as the moon */
};

/* The layout of an item `width` pixels wide: the insets are the panel's
 * margins plus paddings (the top padding less the date font's internal
 * leading, not below 0); the date line, ScaleY(2) above the row, takes the
 * date margins; the time area starts right of the moon and takes the time
 * margins; both margins of a line are cut so that 8 pixels of width remain
 * and are never below 0. `landscape` picks the L keys over the P keys. */
ItemLayout LayoutItem(const SkinSettings& skin, const ItemViewSizes& views, LONG width, bool landscape);

/* The item window's client rectangle with its right edge replaced by that
 * of the parent's client rectangle. */
void GetItemRect(HWND window, RECT* rect);

/* Resizes the item window to the parent's client width (keeping its client
 * height, without moving it or changing its z-order) when the right edges
 * of the two client rectangles differ; true when it did. */
bool FitWidthToParent(HWND window);

#endif /* SELENODIA_PLUGIN_SKIN_H */
