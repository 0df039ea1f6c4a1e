// The time's glyph strips, rendered with FreeType: grey coverage on black.
//
// Each glyph is loaded as an outline with light hinting (vertical only),
// moved by a fraction of a pixel so that its ink sits exactly centred in
// its cell, and rendered with 256 levels of coverage.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

#include "art.h"

namespace skinkit::art {
namespace {

/* The ink box of a glyph outline in 26.6 pixels, y up. */
struct Ink {
  FT_Pos left = 0, right = 0, bottom = 0, top = 0;
  FT_Pos Width() const { return right - left; }
  FT_Pos Height() const { return top - bottom; }
};

class Font {
 public:
  ~Font() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }

  bool Open(const std::string& path, std::string* error) {
    if (FT_Init_FreeType(&library_)) {
      *error = "FreeType cannot start";
      return false;
    }
    if (FT_New_Face(library_, path.c_str(), 0, &face_)) {
      *error = "cannot read the font '" + path + "'";
      face_ = nullptr;
      return false;
    }
    return true;
  }

  bool SetSize(int pixels) { return FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels)) == 0; }

  /* The advance of the glyph loaded last, 26.6 pixels. */
  FT_Pos Advance() const { return face_->glyph->advance.x; }

  /* The kerning between two characters, 26.6 pixels. */
  FT_Pos Kerning(char a, char b) const {
    FT_Vector k{0, 0};
    if (FT_HAS_KERNING(face_))
      FT_Get_Kerning(face_, FT_Get_Char_Index(face_, FT_ULong(a)), FT_Get_Char_Index(face_, FT_ULong(b)),
                     FT_KERNING_UNFITTED, &k);
    return k.x;
  }

  /* Loads `c` as a hinted outline; false when the font lacks it. */
  bool Load(char c, Ink* ink) {
    const FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(c));
    if (!index || FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT)) return false;
    if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_BBox box;
    FT_Outline_Get_CBox(&face_->glyph->outline, &box);
    *ink = {box.xMin, box.xMax, box.yMin, box.yMax};
    return true;
  }

  /* Renders the loaded glyph into `out` with its outline origin moved to
   * (originX, baseline) of `out`, originX in 26.6 pixels, and its coverage
   * added (saturating) to what is there. */
  void Draw(FT_Pos originX, int baseline, Raster& out) {
    FT_GlyphSlot slot = face_->glyph;
    FT_Outline_Translate(&slot->outline, originX & 63, 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int left = int(originX >> 6) + slot->bitmap_left;
    const int top = baseline - slot->bitmap_top;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
      const int y = top + int(r);
      if (y < 0 || y >= out.height) continue;
      const unsigned char* src = bitmap.buffer + ptrdiff_t(r) * bitmap.pitch;
      for (unsigned c = 0; c < bitmap.width; ++c) {
        const int x = left + int(c);
        if (x < 0 || x >= out.width || !src[c]) continue;
        uint8_t* p = out.At(x, y);
        *p = uint8_t(std::min(255, *p + src[c]));
      }
    }
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

constexpr char kDigits[] = "0123456789";

/* The union of the ink of the ten figures at the font's current size. */
bool FigureInk(Font& font, Ink* all, std::string* error) {
  bool first = true;
  for (const char* c = kDigits; *c; ++c) {
    Ink ink;
    if (!font.Load(*c, &ink)) {
      *error = std::string("the font has no glyph for '") + *c + "'";
      return false;
    }
    if (first) {
      *all = ink;
      first = false;
    } else {
      all->left = std::min(all->left, ink.left);
      all->right = std::max(all->right, ink.right);
      all->bottom = std::min(all->bottom, ink.bottom);
      all->top = std::max(all->top, ink.top);
    }
  }
  return true;
}

/* Renders `text` so that its ink is centred horizontally in the columns
 * [cellLeft, cellLeft + cellWidth) of `out`, on `baseline`. */
bool DrawCentred(Font& font, const char* text, int cellLeft, int cellWidth, int baseline, Raster& out,
                 std::string* error) {
  // Measure: advances of the unhinted-width light outlines, and the ink.
  struct Placed {
    char c;
    FT_Pos x;
  };
  std::vector<Placed> placed;
  FT_Pos pen = 0, inkLeft = 0, inkRight = 0;
  for (const char* c = text; *c; ++c) {
    Ink ink;
    if (!font.Load(*c, &ink)) {
      *error = std::string("the font has no glyph for '") + *c + "'";
      return false;
    }
    if (c != text) pen += font.Kerning(c[-1], *c);
    if (c == text) inkLeft = pen + ink.left;
    inkRight = pen + ink.right;
    placed.push_back({*c, pen});
    pen += font.Advance();
  }
  if (placed.empty()) return true;
  const FT_Pos origin = FT_Pos(cellLeft) * 64 + (FT_Pos(cellWidth) * 64 - (inkRight - inkLeft)) / 2 - inkLeft;
  for (const Placed& p : placed) {
    Ink ink;
    font.Load(p.c, &ink);
    font.Draw(origin + p.x, baseline, out);
  }
  return true;
}

/* The width of the ink of `text` at the current size, 26.6 pixels. */
FT_Pos TextInkWidth(Font& font, const char* text) {
  FT_Pos pen = 0, left = 0, right = 0;
  for (const char* c = text; *c; ++c) {
    Ink ink;
    if (!font.Load(*c, &ink)) return 0;
    if (c != text) pen += font.Kerning(c[-1], *c);
    if (c == text) left = pen + ink.left;
    right = pen + ink.right;
    pen += font.Advance();
  }
  return right - left;
}

FT_Pos Round64(FT_Pos v) { return (v + 32) & ~FT_Pos(63); }

}  // namespace

bool RenderGlyphStrips(const std::string& fontPath, int height, int digitWidth, GlyphStrips* strips,
                       std::string* error) {
  if (height < 8 || digitWidth < 4 || digitWidth % 2) {
    *error = "the digit cells must be at least 4 x 8 pixels with an even width";
    return false;
  }
  Font font;
  if (!font.Open(fontPath, error)) return false;
  const int colonWidth = digitWidth / 2;
  const int sideMargin = std::max(2, int(std::lround(digitWidth * 0.1)));
  const int topMargin = std::max(1, int(std::lround(height * 0.1)));

  // The largest size whose figures fit their cells inside the margins.
  Ink figures;
  int size = 2 * height;
  for (; size >= 4; --size) {
    if (!font.SetSize(size)) continue;
    if (!FigureInk(font, &figures, error)) return false;
    if (figures.Width() <= FT_Pos(digitWidth - 2 * sideMargin) * 64 &&
        figures.Height() <= FT_Pos(height - 2 * topMargin) * 64)
      break;
  }
  if (size < 4) {
    *error = "the font's figures do not fit the cells";
    return false;
  }

  // One baseline for every figure: the union of their ink centred in the rows.
  const FT_Pos inkTop64 = (FT_Pos(height) * 64 - figures.Height()) / 2;
  const int baseline = int(Round64(inkTop64 + figures.top) >> 6);

  Raster digits(11 * digitWidth + colonWidth, height, 1);
  for (int g = 0; g < 10; ++g) {
    const char text[2] = {kDigits[g], 0};
    if (!DrawCentred(font, text, g * digitWidth, digitWidth, baseline, digits, error)) return false;
  }
  // Glyph 10 stays blank. The colon: its dots centred on the figures.
  Ink colon;
  if (!font.Load(':', &colon)) {
    *error = "the font has no glyph for ':'";
    return false;
  }
  const FT_Pos shift = (figures.top + figures.bottom) / 2 - (colon.top + colon.bottom) / 2;
  if (!DrawCentred(font, ":", 11 * digitWidth, colonWidth, baseline - int(Round64(shift) >> 6), digits, error))
    return false;

  // The marker: capitals about a third of the figures' height, standing on
  // the figures' baseline once the view places the pair at the cell's foot.
  Ink m;
  int markerSize = size / 3;
  for (; markerSize > 4; --markerSize) {
    font.SetSize(markerSize);
    if (!font.Load('M', &m)) {
      *error = "the font has no glyph for 'M'";
      return false;
    }
    if (m.Height() <= figures.top * 36 / 100) break;
  }
  const int capHeight = int(Round64(m.Height()) >> 6);
  const int belowBaseline = std::max(0, height - 1 - baseline);
  const int markerHeight = 1 + capHeight + belowBaseline;
  const FT_Pos widest = std::max(TextInkWidth(font, "AM"), TextInkWidth(font, "PM"));
  int half = int((widest + 63) >> 6) + 2;
  half += half % 2;
  Raster marker(2 * half, markerHeight, 1);
  if (!DrawCentred(font, "AM", 0, half, 1 + capHeight, marker, error) ||
      !DrawCentred(font, "PM", half, half, 1 + capHeight, marker, error))
    return false;

  strips->digits = std::move(digits);
  strips->marker = std::move(marker);
  strips->digitWidth = digitWidth;
  strips->colonWidth = colonWidth;
  return true;
}

}  // namespace skinkit::art
