/*
 * gdi/faces.cpp: which font file draws each of the device's own faces, and
 * the script faces behind them.
 *
 * The device's dialogs, its system font and the item's texts are set in
 * "Tahoma"; their widths decide how much text fits in a view and how many
 * pixels a dialog unit is. So the device faces are drawn from fixed files
 * whose metrics are the device's, not from whatever fontconfig ranks first
 * for the name (its usual match, DejaVu Sans, is about 15 % wider):
 *
 *   device face                    file (Debian package)
 *   "Tahoma", the system font      /usr/share/wine/fonts/tahoma.ttf (fonts-wine)
 *   "Tahoma" at weight >= 600      /usr/share/wine/fonts/tahomabd.ttf (fonts-wine)
 *   Japanese in a proportional     /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
 *     face (Tahoma and the rest)     (IPA PGothic, fonts-ipafont-gothic)
 *   Japanese in a fixed-pitch      /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
 *     face                           (IPA Gothic, fonts-ipafont-gothic)
 *
 * fonts-wine's Tahoma and Tahoma Bold are free faces drawn to Tahoma's
 * advance widths and vertical metrics. The Japanese device links its
 * proportional UI face behind Tahoma for the characters Tahoma lacks, so a
 * character missing from a proportional face comes from IPA PGothic
 * (proportional kana and punctuation); behind a fixed-pitch face it comes
 * from IPA Gothic, whose full-width characters are all one em. Characters
 * neither face has come from fontconfig's sorted list for the name.
 *
 * Between them these faces and fonts-dejavu-core (fontconfig's usual
 * match) draw Latin, Greek, Cyrillic, Hebrew, Arabic, kana and the kanji.
 * The scripts none of them has are drawn from three more files, tried in
 * this order for a character that nothing before has:
 *
 *   script                         file (Debian package, installed size)
 *   Hangul, Chinese hanzi,         /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
 *     bopomofo                       (WenQuanYi Micro Hei, fonts-wqy-microhei, 5.1 MB)
 *   Thai                           /usr/share/fonts/truetype/tlwg/Loma.ttf
 *                                    (Loma, fonts-tlwg-loma-ttf, 0.4 MB)
 *   Devanagari                     /usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf
 *                                    (Lohit Devanagari, fonts-lohit-deva, 0.2 MB)
 *
 * They come last and are left out of fontconfig's list (every file of their
 * families, the packages' other styles too), so a character that any other
 * face has is drawn as it was before they were installed: they only replace
 * what would otherwise be the missing-glyph box. One that cannot be opened
 * is skipped without a word; its characters stay boxes.
 *
 * fonts-wine's Tahoma Bold has Tahoma Bold's advance widths but the
 * regular face's outlines, and some of its embedded bitmaps (13, 15 and 16
 * pixels) are the regular ones. Its glyphs are therefore always drawn from
 * the outlines, thickened as a synthetic bold is, while each keeps the
 * file's advance: widths stay the bold face's, strokes look bold.
 *
 * A file that cannot be opened (a machine without the package) is said
 * once on standard error; the face is then fontconfig's best match, as any
 * other name is, and text still draws.
 */

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "gdi/gdi.h"
#include "gdi/internal.h"

namespace selenodia::gdi {
namespace {

constexpr std::array<const char*, 4> kBuiltIn = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
};

constexpr std::array<const char*, 4> kNames = {
    "Tahoma", "Tahoma Bold", "Japanese proportional face (IPA PGothic)",
    "Japanese fixed-pitch face (IPA Gothic)",
};

struct Mapping {
  std::array<std::string, 4> files;
  std::set<std::string> reported;
  Mapping() {
    for (size_t i = 0; i < kBuiltIn.size(); ++i) files[i] = kBuiltIn[i];
  }
};

Mapping& mapping() {
  static Mapping m;
  return m;
}

size_t Slot(DeviceFace face) { return static_cast<size_t>(face); }

struct ScriptFace {
  const char* file;
  const char* family;  // fontconfig's name of it, its other styles too
};
constexpr std::array<ScriptFace, 3> kScriptFaces = {{
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "WenQuanYi Micro Hei"},
    {"/usr/share/fonts/truetype/tlwg/Loma.ttf", "Loma"},
    {"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf", "Lohit Devanagari"},
}};

constexpr std::array<const char*, kScriptFaces.size()> kScriptFaceFiles = [] {
  std::array<const char*, kScriptFaces.size()> files{};
  for (size_t i = 0; i < files.size(); ++i) files[i] = kScriptFaces[i].file;
  return files;
}();

}  // namespace

void SetDeviceFaceFile(DeviceFace face, const char* path) {
  std::lock_guard lock(internal::Lock());
  size_t i = Slot(face);
  if (i >= kBuiltIn.size()) return;
  mapping().files[i] = path ? path : kBuiltIn[i];
  internal::ForgetRealizedFonts();
}

namespace internal {

std::string DeviceFaceFile(DeviceFace face) {
  size_t i = Slot(face);
  return i < kBuiltIn.size() ? mapping().files[i] : std::string();
}

std::span<const char* const> ScriptFaceFiles() { return kScriptFaceFiles; }

bool IsScriptFace(std::string_view file, std::string_view family) {
  return std::any_of(kScriptFaces.begin(), kScriptFaces.end(),
                     [&](const ScriptFace& f) { return file == f.file || family == f.family; });
}

void ReportMissingFaceFile(DeviceFace face, const std::string& instead) {
  size_t i = Slot(face);
  if (i >= kBuiltIn.size()) return;
  const std::string& file = mapping().files[i];
  if (!mapping().reported.insert(file).second) return;
  std::fprintf(stderr, "selenodia: font file %s for %s cannot be opened; using %s instead\n",
               file.c_str(), kNames[i], instead.empty() ? "fontconfig's match" : instead.c_str());
}

}  // namespace internal
}  // namespace selenodia::gdi
