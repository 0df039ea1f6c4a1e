// The device's faces: "Tahoma" (by name in any case, as the empty name and
// as the stock system font) is drawn from fonts-wine's Tahoma-metric files,
// whatever fontconfig would match; Japanese characters come from IPA
// PGothic behind a proportional face and from IPA Gothic behind a
// fixed-pitch one; a missing file falls back to fontconfig, said once;
// the scripts none of them has come from the script faces, last.
//
// The expected numbers are read here from the font files themselves with
// FreeType: the Windows ascent and descent and the average width of the
// OS/2 table scaled to the pixel size, and the glyphs' advances in whole
// pixels, from the outlines for smooth text and from the face's own
// bitmaps (where it has them at that size) for aliased text. The bold
// file's outlines and some of its bitmaps are regular-weight: its
// advances are read from the outlines, and its text must still look bold.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "surface.h"

using gditest::Dib;
using selenodia::gdi::DeviceFace;

namespace {

constexpr const char* kTahoma = "/usr/share/wine/fonts/tahoma.ttf";
constexpr const char* kTahomaBold = "/usr/share/wine/fonts/tahomabd.ttf";
constexpr const char* kPGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
constexpr const char* kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char* kLoma = "/usr/share/fonts/truetype/tlwg/Loma.ttf";
constexpr const char* kLohit = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";
constexpr COLORREF kWhite = RGB(255, 255, 255);

const std::u16string kLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// What a font file says about itself at a pixel size.
struct FileMetrics {
  int ascent, descent, internalLeading, aveCharWidth;
  int lettersWidth;  // the 52 letters' advances
};

class FontFile {
 public:
  explicit FontFile(const char* path, bool bitmaps = true) : bitmaps_(bitmaps) {
    EXPECT_EQ(FT_Init_FreeType(&library_), 0);
    EXPECT_EQ(FT_New_Face(library_, path, 0, &face_), 0) << path << " (is its package installed?)";
  }
  ~FontFile() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  bool ok() const { return face_ != nullptr; }

  // The advance in whole pixels of `cp` at `ppem`.
  int Advance(char32_t cp, int ppem, bool smooth) {
    FT_Set_Pixel_Sizes(face_, 0, ppem);
    FT_Int32 flags = smooth || !bitmaps_ ? FT_LOAD_NO_BITMAP : 0;
    flags |= smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    EXPECT_NE(FT_Get_Char_Index(face_, cp), 0u) << int(cp);
    EXPECT_EQ(FT_Load_Char(face_, cp, flags), 0);
    return static_cast<int>((face_->glyph->advance.x + 32) >> 6);
  }

  FileMetrics At(int ppem, bool smooth) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    double scale = static_cast<double>(ppem) / face_->units_per_EM;
    FileMetrics m{};
    m.ascent = static_cast<int>(std::lround(os2->usWinAscent * scale));
    m.descent = static_cast<int>(std::lround(os2->usWinDescent * scale));
    m.internalLeading = m.ascent + m.descent - ppem;
    m.aveCharWidth = static_cast<int>(std::lround(os2->xAvgCharWidth * scale));
    for (char16_t c : kLetters) m.lettersWidth += Advance(c, ppem, smooth);
    return m;
  }

 private:
  bool bitmaps_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

HFONT MakeFont(int height, BYTE quality, const char16_t* face, int weight = FW_NORMAL,
               BYTE pitch = DEFAULT_PITCH) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitch;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

class Selected {
 public:
  Selected(HDC dc, HFONT font) : dc_(dc), font_(font), old_(SelectObject(dc, font)) {}
  ~Selected() {
    SelectObject(dc_, old_);
    if (font_) DeleteObject(font_);
  }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

int Width(HDC dc, const std::u16string& s) {
  SIZE size{-1, -1};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size));
  return size.cx;
}

// The ink of `s` drawn black at (2, 2), cut to its bounding box.
std::vector<COLORREF> InkOf(HFONT font, const std::u16string& s) {
  Dib dib(160, 50, 24);
  dib.Fill(0xFF);
  Selected f(dib.dc(), font);
  SetBkMode(dib.dc(), TRANSPARENT);
  SetTextColor(dib.dc(), RGB(0, 0, 0));
  ExtTextOutW(dib.dc(), 2, 2, 0, nullptr, s.c_str(), static_cast<UINT>(s.size()), nullptr);
  RECT box = dib.InkBox(kWhite);
  std::vector<COLORREF> ink{static_cast<COLORREF>(box.right - box.left)};
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) ink.push_back(dib.At(x, y));
  return ink;
}

// Restores the built-in files however a test ends.
struct RestoreFaces {
  ~RestoreFaces() {
    for (DeviceFace f : {DeviceFace::Tahoma, DeviceFace::TahomaBold, DeviceFace::JapaneseProportional,
                         DeviceFace::JapaneseFixed})
      selenodia::gdi::SetDeviceFaceFile(f, nullptr);
  }
};

}  // namespace

// The dialogs' 9 points and the item's sizes (8 to 14 points at 96 dpi, 9
// points at 192 dpi), regular and bold, smooth as the item draws and
// aliased as the dialogs do.
TEST(GdiFaces, TahomaHasTheMetricsOfItsFile) {
  FontFile regular(kTahoma), bold(kTahomaBold, false);
  ASSERT_TRUE(regular.ok() && bold.ok());
  Dib dib(4, 4, 16);
  for (int height : {-11, -12, -13, -16, -19, -24}) {
    for (bool isBold : {false, true}) {
      for (BYTE quality : {CLEARTYPE_COMPAT_QUALITY, DEFAULT_QUALITY}) {
        bool smooth = quality != DEFAULT_QUALITY;
        FileMetrics want = (isBold ? bold : regular).At(-height, smooth);
        Selected f(dib.dc(), MakeFont(height, quality, u"Tahoma", isBold ? FW_BOLD : FW_NORMAL));
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dib.dc(), &tm));
        std::string what = std::to_string(height) + (isBold ? " bold" : "") + (smooth ? " smooth" : " aliased");
        EXPECT_EQ(tm.tmAscent, want.ascent) << what;
        EXPECT_EQ(tm.tmDescent, want.descent) << what;
        EXPECT_EQ(tm.tmHeight, want.ascent + want.descent) << what;
        EXPECT_EQ(tm.tmInternalLeading, want.internalLeading) << what;
        EXPECT_EQ(tm.tmAveCharWidth, want.aveCharWidth) << what;
        EXPECT_EQ(Width(dib.dc(), kLetters), want.lettersWidth) << what;
      }
    }
    for (BYTE quality : {CLEARTYPE_COMPAT_QUALITY, DEFAULT_QUALITY}) {
      auto ink = [&](int weight) {
        std::vector<COLORREF> pixels = InkOf(MakeFont(height, quality, u"Tahoma", weight), u"Selenodia");
        int dark = 0;
        for (size_t i = 1; i < pixels.size(); ++i) dark += 255 - GetGValue(pixels[i]);
        return dark;
      };
      EXPECT_GT(ink(FW_BOLD), ink(FW_NORMAL) * 5 / 4) << height << " quality " << int(quality) << ": bold strokes";
    }
  }
}

// Every way of asking for the device face reaches the same file: the name
// in another case, the empty name, and the stock system font (9 points at
// the test screen's 96 dpi).
TEST(GdiFaces, EveryNameOfTheSystemFaceIsTahoma) {
  FontFile regular(kTahoma);
  ASSERT_TRUE(regular.ok());
  const int ppem = selenodia::gdi::SystemFontPixelHeight();
  ASSERT_EQ(ppem, 12);
  const int want = regular.At(ppem, false).lettersWidth;
  Dib dib(4, 4, 16);
  EXPECT_EQ(Width(dib.dc(), kLetters), want) << "the stock system font of a new dc";
  for (const char16_t* name : {u"TAHOMA", u"tahoma", u""}) {
    Selected f(dib.dc(), MakeFont(-ppem, DEFAULT_QUALITY, name));
    EXPECT_EQ(Width(dib.dc(), kLetters), want) << std::string(name, name + std::char_traits<char16_t>::length(name));
  }
}

// Japanese text in Tahoma: each character comes from IPA PGothic, whose
// small kana are narrower than an em; a fixed-pitch font takes them from
// IPA Gothic, where every one is an em wide.
TEST(GdiFaces, JapaneseInTahomaComesFromTheJapaneseFace) {
  FontFile proportional(kPGothic), fixed(kGothic);
  ASSERT_TRUE(proportional.ok() && fixed.ok());
  const std::u16string text = u"月齢ッの";
  int wantProportional = 0, wantFixed = 0;
  for (char16_t c : text) {
    wantProportional += proportional.Advance(c, 16, true);
    wantFixed += fixed.Advance(c, 16, true);
  }
  ASSERT_NE(wantProportional, wantFixed) << "the two faces must tell apart";
  Dib dib(4, 4, 16);
  {
    Selected f(dib.dc(), MakeFont(-16, ANTIALIASED_QUALITY, u"Tahoma"));
    EXPECT_EQ(Width(dib.dc(), text), wantProportional);
    EXPECT_EQ(Width(dib.dc(), u"Age 14月"), Width(dib.dc(), u"Age 14") + proportional.Advance(u'月', 16, true));
  }
  {
    Selected f(dib.dc(), MakeFont(-16, ANTIALIASED_QUALITY, u"Tahoma", FW_NORMAL, FIXED_PITCH));
    EXPECT_EQ(Width(dib.dc(), text), wantFixed);
  }
  // Drawn, the character is IPA PGothic's own glyph.
  EXPECT_EQ(InkOf(MakeFont(-16, ANTIALIASED_QUALITY, u"Tahoma"), u"ッ"),
            InkOf(MakeFont(-16, ANTIALIASED_QUALITY, u"IPAPGothic"), u"ッ"));
  EXPECT_NE(InkOf(MakeFont(-16, ANTIALIASED_QUALITY, u"Tahoma"), u"ッ"),
            InkOf(MakeFont(-16, ANTIALIASED_QUALITY, u"IPAGothic"), u"ッ"));
}

// A face pointed at another file is drawn from it; a file that cannot be
// opened gives fontconfig's match for the name and one line on standard
// error, however many fonts use it; text still draws, Japanese included.
TEST(GdiFaces, MappedFilesAndMissingOnes) {
  RestoreFaces restore;
  FontFile regular(kTahoma), bold(kTahomaBold);
  ASSERT_TRUE(regular.ok() && bold.ok());
  Dib dib(120, 30, 24);

  selenodia::gdi::SetDeviceFaceFile(DeviceFace::Tahoma, kTahomaBold);
  {
    Selected f(dib.dc(), MakeFont(-20, ANTIALIASED_QUALITY, u"Tahoma"));
    EXPECT_EQ(Width(dib.dc(), kLetters), bold.At(20, true).lettersWidth) << "regular drawn from the bold file";
  }

  // fontconfig's own answer for the name, asked here.
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Tahoma"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  ASSERT_NE(match, nullptr);
  FcChar8* family = nullptr;
  ASSERT_EQ(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
  std::u16string matched(reinterpret_cast<const char*>(family), reinterpret_cast<const char*>(family) +
                                                                    std::char_traits<char>::length(reinterpret_cast<const char*>(family)));
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  int fontconfigWidth = 0;
  {
    Selected f(dib.dc(), MakeFont(-12, ANTIALIASED_QUALITY, matched.c_str()));
    fontconfigWidth = Width(dib.dc(), kLetters);
  }
  ASSERT_NE(fontconfigWidth, regular.At(12, true).lettersWidth) << "fontconfig's match must not be Tahoma's file";

  testing::internal::CaptureStderr();
  selenodia::gdi::SetDeviceFaceFile(DeviceFace::Tahoma, "/nonexistent/tahoma.ttf");
  selenodia::gdi::SetDeviceFaceFile(DeviceFace::JapaneseProportional, "/nonexistent/ipagp.ttf");
  for (int height : {-12, -16, -12}) {
    Selected f(dib.dc(), MakeFont(height, ANTIALIASED_QUALITY, u"Tahoma"));
    if (height == -12) {
      EXPECT_EQ(Width(dib.dc(), kLetters), fontconfigWidth);
    }
    dib.Fill(0xFF);
    SetBkMode(dib.dc(), TRANSPARENT);
    EXPECT_TRUE(ExtTextOutW(dib.dc(), 1, 1, 0, nullptr, u"Moon 月齢", 7, nullptr));
    EXPECT_GT(dib.Ink(kWhite), 40) << height;
    EXPECT_GE(Width(dib.dc(), u"月"), -height - 2) << "Japanese still drawn from a face that has it";
  }
  std::string said = testing::internal::GetCapturedStderr();
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("/nonexistent/tahoma.ttf"), 1u) << said;
  EXPECT_EQ(count("/nonexistent/ipagp.ttf"), 1u) << said;
  EXPECT_EQ(count("\n"), 2u) << said;

  selenodia::gdi::SetDeviceFaceFile(DeviceFace::Tahoma, nullptr);
  selenodia::gdi::SetDeviceFaceFile(DeviceFace::JapaneseProportional, nullptr);
  Selected f(dib.dc(), MakeFont(-12, ANTIALIASED_QUALITY, u"Tahoma"));
  EXPECT_EQ(Width(dib.dc(), kLetters), regular.At(12, true).lettersWidth) << "the built-in file again";
}

// Hangul, simplified hanzi, Thai and Devanagari in Tahoma: each character
// is its script face's glyph (its advance, and ink other than the
// missing-glyph box of a character no face has). A character that a face
// before them has (Ĳ: DejaVu Sans, fontconfig's first, has it; Tahoma and
// IPA PGothic do not; the script faces do) still comes from that face.
TEST(GdiFaces, ScriptsTheDeviceFacesLackComeFromTheScriptFaces) {
  struct Case {
    const char* file;
    std::u16string text;
  } cases[] = {
      {kMicroHei, u"한국어"},
      {kMicroHei, u"简体"},
      {kLoma, u"ภาษาไทย"},
      {kLohit, u"हिन्दी"},
  };
  Dib dib(4, 4, 16);
  for (BYTE quality : {ANTIALIASED_QUALITY, DEFAULT_QUALITY}) {
    const bool smooth = quality != DEFAULT_QUALITY;
    const std::vector<COLORREF> box = InkOf(MakeFont(-16, quality, u"Tahoma"), u"\u0378");
    ASSERT_GT(box.size(), 1u) << "the missing-glyph box has ink";
    for (const Case& c : cases) {
      FontFile file(c.file);
      ASSERT_TRUE(file.ok());
      for (char16_t ch : c.text) {
        SCOPED_TRACE(std::string(c.file) + " U+" + std::to_string(int(ch)) + (smooth ? " smooth" : " aliased"));
        {
          Selected f(dib.dc(), MakeFont(-16, quality, u"Tahoma"));
          EXPECT_EQ(Width(dib.dc(), std::u16string(1, ch)), file.Advance(ch, 16, smooth));
        }
        std::vector<COLORREF> ink = InkOf(MakeFont(-16, quality, u"Tahoma"), std::u16string(1, ch));
        EXPECT_GT(ink.size(), 1u);
        EXPECT_NE(ink, box);
      }
    }
    FontFile dejavu(kDejaVu), microHei(kMicroHei);
    ASSERT_TRUE(dejavu.ok() && microHei.ok());
    ASSERT_NE(dejavu.Advance(u'Ĳ', 16, smooth), microHei.Advance(u'Ĳ', 16, smooth)) << "the faces must tell apart";
    Selected f(dib.dc(), MakeFont(-16, quality, u"Tahoma"));
    EXPECT_EQ(Width(dib.dc(), u"Ĳ"), dejavu.Advance(u'Ĳ', 16, smooth));
  }
}
