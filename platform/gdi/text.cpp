/*
 * gdi/text.cpp: fonts and text: realising a LOGFONTW as installed faces,
 * the text metrics, text extents and ExtTextOutW.
 *
 * A font description (face, height, weight, italic, pitch, smoothness) is
 * realised once per process. The device's own faces come from fixed files
 * (faces.cpp); any other name is fontconfig's first match. A character
 * missing from the font's face is looked up in the Japanese face that
 * goes with its pitch, then in fontconfig's sorted list for the name, in
 * order, and last in the faces of the scripts the others lack (the list
 * leaves those out). Glyphs are rendered by FreeType once per font and
 * character, the first time they are drawn (measuring needs only their
 * advances), and kept, so drawing the same text again only blends stored coverage.
 * Smooth text is drawn from the outlines; aliased text uses a face's
 * embedded bitmaps at the sizes it has them, as the platform does (but
 * for the device's bold file, see faces.cpp).
 *
 * Metrics follow the platform's rules for outline fonts: the em height in
 * pixels is -lfHeight for a negative height; a positive height is the cell
 * (ascent + descent from the face's Windows ascent and descent), so
 * tmHeight then equals lfHeight. Advances are whole pixels (hinted) and no
 * kerning is applied. An underlined font (lfUnderline) draws a line in the
 * text colour under the whole advance, where and as thick as the face
 * says.
 */

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/internal.h"
#include "selenodia/screen.h"
#include "selenodia/text.h"

using namespace selenodia::gdi;
using namespace selenodia::gdi::internal;

namespace {

constexpr int kMaxPixelHeight = 1024;
constexpr UINT kMaxCharacters = 1u << 20;
// Bounds of the caches: realised fonts, and glyphs kept per font. A cache
// over its bound is emptied before it is used again; nothing holds a font
// or glyph beyond one call.
constexpr size_t kMaxFonts = 64;
constexpr size_t kMaxGlyphs = 8192;

struct FontKey {
  std::u16string face;
  int height;  // LOGFONT height, never 0
  int weight;
  bool italic;
  bool fixedPitch;  // FIXED_PITCH asked for
  bool smooth;
  auto operator<=>(const FontKey&) const = default;
};

struct Glyph {
  int advance = 0;
  FT_Face face = nullptr;  // the face and glyph index it comes from
  FT_UInt index = 0;
  bool rendered = false;   // the fields below are filled in
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;  // width x rows, 0..255
};

struct RealFont {
  FontKey key;
  FT_Face primary = nullptr;
  FT_Face japanese = nullptr;  // looked up first for what primary lacks
  bool thinBold = false;  // primary is the device's bold file (see faces.cpp)
  FcFontSet* fallbacks = nullptr;  // the sorted faces, primary first
  FT_F26Dot6 ppem = 0;
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int underlineOffset = 1;     // top of the underline, pixels below the baseline
  int underlineThickness = 1;
  std::unordered_map<char32_t, Glyph> glyphs;
  RealFont() = default;
  RealFont(const RealFont&) = delete;
  RealFont& operator=(const RealFont&) = delete;
  ~RealFont() {
    if (fallbacks) FcFontSetDestroy(fallbacks);
  }
};

struct Engine {
  bool tried = false;
  FT_Library library = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces;  // nullptr: failed to open
  std::map<FontKey, std::unique_ptr<RealFont>> fonts;
};

Engine& engine() {
  static Engine e;
  return e;
}

bool Ready() {
  Engine& e = engine();
  if (!e.tried) {
    e.tried = true;
    if (!FcInit() || FT_Init_FreeType(&e.library) != 0) e.library = nullptr;
  }
  return e.library != nullptr;
}

/* The scalable face `index` of a font file, opened once per process; null
 * when it cannot be opened or is not scalable. */
FT_Face OpenFile(const std::string& file, int index) {
  Engine& e = engine();
  auto key = std::make_pair(file, index);
  auto it = e.faces.find(key);
  if (it != e.faces.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(e.library, key.first.c_str(), index, &face) != 0) face = nullptr;
  if (face && (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)) {
    FT_Done_Face(face);
    face = nullptr;
  }
  e.faces.emplace(key, face);
  return face;
}

FT_Face OpenFace(FcPattern* font) {
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return nullptr;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  return OpenFile(reinterpret_cast<const char*>(file), index);
}

/* Whether a face of fontconfig's list is a script face or of one's family. */
bool InScriptFaces(FcPattern* font) {
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  auto text = [](const FcChar8* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
  };
  FcPatternGetString(font, FC_FILE, 0, &file);
  FcPatternGetString(font, FC_FAMILY, 0, &family);
  return IsScriptFace(text(file), text(family));
}

std::string FamilyOf(FT_Face face) {
  std::string name = face->family_name ? face->family_name : "";
  if (face->style_name && *face->style_name) name += std::string(" ") + face->style_name;
  return name;
}

long Round(double v) { return std::lround(v); }

void Measure(RealFont& f) {
  FT_Face face = f.primary;
  double upem = face->units_per_EM;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  double winAscent = face->ascender, winDescent = -face->descender;
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    winAscent = os2->usWinAscent;
    winDescent = os2->usWinDescent;
  }
  if (winAscent + winDescent <= 0) {
    winAscent = upem * 0.8;
    winDescent = upem * 0.2;
  }
  double ppem;
  if (f.key.height < 0) {
    ppem = -f.key.height;
    f.ascent = static_cast<int>(Round(winAscent * ppem / upem));
    f.descent = static_cast<int>(Round(winDescent * ppem / upem));
    f.internalLeading = std::max(0, f.ascent + f.descent - static_cast<int>(ppem));
  } else {
    double cell = f.key.height;
    ppem = cell * upem / (winAscent + winDescent);
    f.ascent = static_cast<int>(Round(winAscent * cell / (winAscent + winDescent)));
    f.descent = f.key.height - f.ascent;
    f.internalLeading = std::max(0, f.key.height - static_cast<int>(Round(ppem)));
  }
  f.ppem = std::max<FT_F26Dot6>(64, static_cast<FT_F26Dot6>(Round(ppem * 64)));
  if (hhea) {
    double gap = hhea->Ascender - hhea->Descender + hhea->Line_Gap - (winAscent + winDescent);
    f.externalLeading = std::max(0, static_cast<int>(Round(gap * ppem / upem)));
  }
  if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
    f.aveCharWidth = static_cast<int>(Round(os2->xAvgCharWidth * ppem / upem));
  else
    f.aveCharWidth = static_cast<int>(Round(ppem / 2));
  f.maxCharWidth = static_cast<int>(Round((face->bbox.xMax - face->bbox.xMin) * ppem / upem));
  // The face's underline (its centre below the baseline, and its
  // thickness), at least one pixel thick and below the baseline.
  f.underlineThickness = std::max(1, static_cast<int>(Round(face->underline_thickness * ppem / upem)));
  int centre = static_cast<int>(Round(-face->underline_position * ppem / upem));
  if (face->underline_thickness <= 0 && face->underline_position == 0) centre = std::max(1, f.descent / 2);
  f.underlineOffset = std::clamp(centre - f.underlineThickness / 2, 1, std::max(1, f.descent));
}

RealFont* Realize(const LOGFONTW& lf) {
  if (!Ready()) return nullptr;
  FontKey key;
  const char16_t* name = lf.lfFaceName;
  size_t n = 0;
  while (n < LF_FACESIZE && name[n]) ++n;
  key.face = n ? std::u16string(name, n) : std::u16string(u"Tahoma");
  int height = lf.lfHeight == 0 ? -SystemFontPixelHeight() : static_cast<int>(lf.lfHeight);
  key.height = std::clamp(height, -kMaxPixelHeight, kMaxPixelHeight);
  if (key.height == 0) key.height = -1;
  key.weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<int>(lf.lfWeight, 1000);
  key.italic = lf.lfItalic != 0;
  key.fixedPitch = (lf.lfPitchAndFamily & 3) == FIXED_PITCH;
  key.smooth = lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY ||
               lf.lfQuality == CLEARTYPE_COMPAT_QUALITY;
  Engine& e = engine();
  auto it = e.fonts.find(key);
  if (it != e.fonts.end()) return it->second.get();

  auto font = std::make_unique<RealFont>();
  font->key = key;
  FcPattern* pattern = FcPatternCreate();
  std::string family = selenodia::text::Utf8(key.face);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(key.weight));
  FcPatternAddInteger(pattern, FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  // Untrimmed: a face that the script faces make redundant stays, so the
  // first face of the list holding a character is the same with or
  // without them installed.
  font->fallbacks = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  bool device = FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family.c_str()),
                                   reinterpret_cast<const FcChar8*>("Tahoma")) == 0;
  DeviceFace own = key.weight >= FW_SEMIBOLD ? DeviceFace::TahomaBold : DeviceFace::Tahoma;
  if (device) font->primary = OpenFile(DeviceFaceFile(own), 0);
  bool missing = device && !font->primary;
  if (font->fallbacks) {
    for (int i = 0; i < font->fallbacks->nfont && !font->primary; ++i)
      font->primary = OpenFace(font->fallbacks->fonts[i]);
  }
  if (!font->primary) return nullptr;
  if (missing) ReportMissingFaceFile(own, FamilyOf(font->primary));
  font->thinBold = device && !missing && own == DeviceFace::TahomaBold;
  DeviceFace japanese = key.fixedPitch || FT_IS_FIXED_WIDTH(font->primary) ? DeviceFace::JapaneseFixed
                                                                          : DeviceFace::JapaneseProportional;
  font->japanese = OpenFile(DeviceFaceFile(japanese), 0);
  if (!font->japanese) ReportMissingFaceFile(japanese, "");
  Measure(*font);
  if (e.fonts.size() >= kMaxFonts) e.fonts.clear();
  RealFont* raw = font.get();
  e.fonts.emplace(key, std::move(font));
  return raw;
}

/* Loads glyph g of f into its face's slot at the font's size, slanted
 * and emboldened as the font asks; null when FreeType cannot. */
FT_GlyphSlot LoadGlyph(const RealFont& f, const Glyph& g) {
  FT_Face face = g.face;
  FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_NOMINAL, 0, f.ppem, 0, 0};
  if (FT_Request_Size(face, &request) != 0) return nullptr;
  bool oblique = f.key.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
  FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};
  FT_Set_Transform(face, oblique ? &shear : nullptr, nullptr);
  bool thinBold = f.thinBold && face == f.primary;
  FT_Int32 flags = f.key.smooth || thinBold ? (FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) : FT_LOAD_DEFAULT;
  flags |= f.key.smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
  FT_Error error = FT_Load_Glyph(face, g.index, flags);
  FT_Set_Transform(face, nullptr, nullptr);
  if (error != 0) return nullptr;
  FT_GlyphSlot slot = face->glyph;
  if (f.key.weight >= FW_SEMIBOLD && (thinBold || !(face->style_flags & FT_STYLE_FLAG_BOLD))) {
    // A bold face's own advances are its metrics: only the strokes grow.
    FT_Pos advance = slot->advance.x;
    FT_GlyphSlot_Embolden(slot);
    if (thinBold) slot->advance.x = advance;
  }
  return slot;
}

/* Renders g's coverage. */
void Render(const RealFont& f, Glyph& g) {
  g.rendered = true;
  FT_GlyphSlot slot = LoadGlyph(f, g);
  if (!slot || FT_Render_Glyph(slot, f.key.smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return;
  const FT_Bitmap& bm = slot->bitmap;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  g.coverage.assign(static_cast<size_t>(g.width) * g.rows, 0);
  const size_t width = static_cast<size_t>(g.width);
  for (int r = 0; r < g.rows; ++r) {
    const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
    uint8_t* dst = g.coverage.data() + static_cast<size_t>(r) * width;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      // Eight pixels a source byte, most significant bit first.
      for (size_t c = 0; c < width; c += 8) {
        const uint8_t bits = src[c >> 3];
        uint8_t eight[8];
        for (int k = 0; k < 8; ++k) eight[k] = static_cast<uint8_t>(-((bits >> (7 - k)) & 1));
        std::memcpy(dst + c, eight, std::min<size_t>(8, width - c));
      }
    } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.num_grays == 256) {
      std::memcpy(dst, src, width);
    } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (size_t c = 0; c < width; ++c) dst[c] = static_cast<uint8_t>(src[c] * 255 / (bm.num_grays - 1));
    }
  }
}

/* The glyph of cp in f: its advance, and its coverage when `drawn`
 * (measuring text renders nothing). */
const Glyph& GlyphOf(RealFont& f, char32_t cp, bool drawn) {
  auto [it, added] = f.glyphs.try_emplace(cp);
  Glyph& g = it->second;
  if (added) {
    FT_Face face = f.primary;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 && f.japanese) {
      FT_UInt found = FT_Get_Char_Index(f.japanese, cp);
      if (found) {
        face = f.japanese;
        index = found;
      }
    }
    if (index == 0 && f.fallbacks) {
      for (int i = 0; i < f.fallbacks->nfont && index == 0; ++i) {
        FcCharSet* set = nullptr;
        if (FcPatternGetCharSet(f.fallbacks->fonts[i], FC_CHARSET, 0, &set) != FcResultMatch ||
            !FcCharSetHasChar(set, cp) || InScriptFaces(f.fallbacks->fonts[i]))
          continue;  // the script faces come after the whole list
        FT_Face candidate = OpenFace(f.fallbacks->fonts[i]);
        if (!candidate) continue;
        FT_UInt found = FT_Get_Char_Index(candidate, cp);
        if (found) {
          face = candidate;
          index = found;
        }
      }
    }
    for (const char* file : ScriptFaceFiles()) {
      if (index != 0) break;
      FT_Face candidate = OpenFile(file, 0);
      FT_UInt found = candidate ? FT_Get_Char_Index(candidate, cp) : 0;
      if (found) {
        face = candidate;
        index = found;
      }
    }
    if (index == 0) face = f.primary;  // the primary face's missing-glyph box
    g.face = face;
    g.index = index;
    g.advance = static_cast<int>((f.ppem + 32) >> 7);
    if (FT_GlyphSlot slot = LoadGlyph(f, g)) g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    else g.rendered = true;  // nothing to draw
  }
  if (drawn && !g.rendered) Render(f, g);
  return g;
}

RealFont* FontOf(Dc* dc) {
  Font* font = Find<Font>(dc->font, Kind::Font);
  return font ? Realize(DescriptionOf(*font)) : nullptr;
}

/* A run of characters laid out from pen position 0. */
struct Placed {
  const Glyph* glyph;
  int x;
};

/* Lays out c UTF-16 units; `extents`, when given, receives the pen
 * position after each unit. Answers the total advance. */
int Layout(RealFont& f, const WCHAR* s, int c, const INT* dx, std::vector<Placed>* placed,
           std::vector<int>* extents) {
  if (f.glyphs.size() > kMaxGlyphs) f.glyphs.clear();
  int pen = 0;
  for (int i = 0; i < c;) {
    char32_t cp = s[i];
    int units = 1;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < c && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      units = 2;
    }
    const Glyph& g = GlyphOf(f, cp, placed != nullptr);
    if (placed) placed->push_back(Placed{&g, pen});
    int advance = g.advance;
    if (dx) {
      advance = dx[i];
      if (units == 2) advance += dx[i + 1];
    }
    pen += advance;
    if (extents)
      for (int k = 0; k < units; ++k) extents->push_back(pen);
    i += units;
  }
  return pen;
}

RECT ToDevice(const Target& t, const RECT& r) {
  auto clampLong = [](int64_t v) {
    return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  return RECT{clampLong(static_cast<int64_t>(r.left) + t.origin.x),
              clampLong(static_cast<int64_t>(r.top) + t.origin.y),
              clampLong(static_cast<int64_t>(r.right) + t.origin.x),
              clampLong(static_cast<int64_t>(r.bottom) + t.origin.y)};
}

void BlendGlyph(const Surface& s, const RECT& clip, const Glyph& g, int64_t gx, int64_t gy,
                COLORREF color, uint32_t packed) {
  int tr = GetRValue(color), tg = GetGValue(color), tb = GetBValue(color);
  for (int r = 0; r < g.rows; ++r) {
    int64_t y = gy + r;
    if (y < clip.top || y >= clip.bottom) continue;
    uint8_t* row = s.Row(static_cast<int>(y));
    const uint8_t* cov = g.coverage.data() + static_cast<size_t>(r) * g.width;
    // Computed in 64 bits: a glyph far outside the surface is more than
    // the int range away from the clip.
    int64_t from = std::max<int64_t>(0, clip.left - gx), to = std::min<int64_t>(g.width, clip.right - gx);
    if (from >= to) continue;
    int c0 = static_cast<int>(from), c1 = static_cast<int>(to);
    for (int c = c0; c < c1; ++c) {
      int a = cov[c];
      if (a == 0) continue;
      int x = static_cast<int>(gx + c);
      if (a == 255) {
        Store(s, row, x, packed);
        continue;
      }
      COLORREF d = Decode(s, row, x);
      int dr = GetRValue(d), dg = GetGValue(d), db = GetBValue(d);
      dr += ((tr - dr) * a + (tr >= dr ? 127 : -127)) / 255;
      dg += ((tg - dg) * a + (tg >= dg ? 127 : -127)) / 255;
      db += ((tb - db) * a + (tb >= db ? 127 : -127)) / 255;
      Store(s, row, x, Encode(s, RGB(dr, dg, db)));
    }
  }
}

}  // namespace

void selenodia::gdi::internal::ForgetRealizedFonts() { engine().fonts.clear(); }

SELENODIA_API BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc || !lptm) return FALSE;
  RealFont* f = FontOf(dc);
  if (!f) return FALSE;
  Font* font = Find<Font>(dc->font, Kind::Font);
  LOGFONTW lf = DescriptionOf(*font);
  TEXTMETRICW tm{};
  tm.tmAscent = f->ascent;
  tm.tmDescent = f->descent;
  tm.tmHeight = f->ascent + f->descent;
  tm.tmInternalLeading = f->internalLeading;
  tm.tmExternalLeading = f->externalLeading;
  tm.tmAveCharWidth = f->aveCharWidth;
  tm.tmMaxCharWidth = f->maxCharWidth;
  tm.tmWeight = f->key.weight;
  tm.tmDigitizedAspectX = selenodia::screen::Dpi();
  tm.tmDigitizedAspectY = tm.tmDigitizedAspectX;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = f->key.italic ? 255 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 255 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 255 : 0;
  tm.tmPitchAndFamily = 0x07 | FF_SWISS;  // variable pitch, outline, TrueType
  tm.tmCharSet = lf.lfCharSet;
  *lptm = tm;
  return TRUE;
}

SELENODIA_API BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString,
                                                int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                                                LPSIZE lpSize) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc || !lpSize || cchString < 0 || static_cast<UINT>(cchString) > kMaxCharacters ||
      (cchString > 0 && !lpszString))
    return FALSE;
  RealFont* f = FontOf(dc);
  if (!f) return FALSE;
  std::vector<int> extents;
  extents.reserve(cchString);
  int width = Layout(*f, lpszString, cchString, nullptr, nullptr, &extents);
  int fit = cchString;
  if (lpnFit) {
    fit = 0;
    while (fit < cchString && extents[fit] <= nMaxExtent) ++fit;
    *lpnFit = fit;
  }
  if (lpnDx)
    for (int i = 0; i < fit; ++i) lpnDx[i] = extents[i];
  lpSize->cx = width;
  lpSize->cy = f->ascent + f->descent;
  return TRUE;
}

SELENODIA_API BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
  return GetTextExtentExPointW(hdc, lpString, c, 0, nullptr, nullptr, psizl);
}

SELENODIA_API BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                                      LPCWSTR lpString, UINT c, const INT* lpDx) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc || c > kMaxCharacters || (c > 0 && !lpString)) return FALSE;
  Target t;
  if (!TargetOf(dc, &t)) return TRUE;
  RealFont* f = FontOf(dc);
  if (!f) return FALSE;
  RECT clip = t.clip;
  bool filled = false;  // an opaque rectangle may reach beyond the text's clip
  if (lprect) {
    RECT r = ToDevice(t, *lprect);
    filled = (options & ETO_OPAQUE) != 0;
    if (filled) FillDeviceRect(t.surface, Intersect(t.clip, r), dc->bkColor);
    if (options & ETO_CLIPPED) clip = Intersect(clip, r);
  }
  std::vector<Placed> placed;
  placed.reserve(c);
  int width = Layout(*f, lpString, static_cast<int>(c), lpDx, &placed, nullptr);
  int64_t left = static_cast<int64_t>(x) + t.origin.x;
  switch (dc->textAlign & TA_CENTER) {
    case TA_CENTER: left -= width / 2; break;
    case TA_RIGHT: left -= width; break;
    default: break;
  }
  int64_t baseline = static_cast<int64_t>(y) + t.origin.y;
  switch (dc->textAlign & TA_BASELINE) {
    case TA_BASELINE: break;
    case TA_BOTTOM: baseline -= f->descent; break;
    default: baseline += f->ascent; break;
  }
  if (dc->bkMode == OPAQUE && c > 0) {
    RECT cell{static_cast<LONG>(std::clamp<int64_t>(left, clip.left, clip.right)),
              static_cast<LONG>(std::clamp<int64_t>(baseline - f->ascent, clip.top, clip.bottom)),
              static_cast<LONG>(std::clamp<int64_t>(left + width, clip.left, clip.right)),
              static_cast<LONG>(std::clamp<int64_t>(baseline + f->descent, clip.top, clip.bottom))};
    FillDeviceRect(t.surface, Empty(cell) ? RECT{0, 0, 0, 0} : cell, dc->bkColor);
  }
  if (!Empty(clip)) {
    uint32_t packed = Encode(t.surface, dc->textColor);
    for (const Placed& p : placed) {
      const Glyph& g = *p.glyph;
      if (g.rows == 0) continue;
      BlendGlyph(t.surface, clip, g, left + p.x + g.left, baseline - g.top, dc->textColor, packed);
    }
    Font* font = Find<Font>(dc->font, Kind::Font);
    if (font && DescriptionOf(*font).lfUnderline && width > 0) {
      int64_t top = baseline + f->underlineOffset;
      RECT line{static_cast<LONG>(std::clamp<int64_t>(left, clip.left, clip.right)),
                static_cast<LONG>(std::clamp<int64_t>(top, clip.top, clip.bottom)),
                static_cast<LONG>(std::clamp<int64_t>(left + width, clip.left, clip.right)),
                static_cast<LONG>(std::clamp<int64_t>(top + f->underlineThickness, clip.top, clip.bottom))};
      if (!Empty(line)) FillDeviceRect(t.surface, line, dc->textColor);
    }
  }
  Touched(dc, t, filled ? t.clip : clip);
  return TRUE;
}
