// selenodia-skinkit build-default OUTDIR [--font FILE] [--dpi N]
//
// Builds the skin that ships beside the plug-in: "Default.skn" and its
// images, drawn here from code and a font file:
//   DefMoon.bmp       the full Moon, 32 bits with a soft-edged alpha
//   DefMoon.mask      its phase shadows, 101 frames (0..100 percent lit)
//   DefDigit.bmp      the digits, a blank and the colon, 8-bit grey coverage
//   DefMarker.bmp     "AM" and "PM", 8-bit grey coverage
//   DefAstroIcon.bmp  the Sun and the Moon of the rise/set page, 24 bits
// Pictures and pixel values are made for a screen of N dpi (default 96):
// skin values are device pixels, so a skin fits one resolution. FILE is
// the font of the digits and markers (default: DejaVu Sans Bold as Debian
// installs it). OUTDIR is a host folder, created when missing.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "art/art.h"
#include "command.h"
#include "mask_writer.h"

namespace {

constexpr char kName[] = "build-default";
constexpr char kUsage[] = "OUTDIR [--font FILE] [--dpi N]";
constexpr char kDefaultFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

/* Sizes at 96 dpi. */
constexpr int kMoonSize = 44;
constexpr int kDigitHeight = 36;
constexpr int kDigitWidth = 24;
constexpr int kIconSize = 18;

/* n pixels at 96 dpi on a screen of `dpi`, as the item scales its own. */
int Scale(int n, int dpi) { return n < 0 ? -Scale(-n, dpi) : (n * dpi + 48) / 96; }
int ScaleEven(int n, int dpi) { return (Scale(n, dpi) + 1) & ~1; }

/* The text of Default.skn: every key of the format, pixel values for `dpi`. */
std::string SkinText(int dpi) {
  const auto px = [dpi](int n) { return std::to_string(Scale(n, dpi)); };
  std::string t;
  t += "# Selenodia's own skin, read before the user's: every key the item knows,\n";
  t += "# with the value it takes unless a user's skin sets its own. Colours are\n";
  t += "# 0xBBGGRR; sizes and spacings are device pixels (this file: " + std::to_string(dpi) + " dpi);\n";
  t += "# font sizes are points, 0 for the system's size.\n\n";
  t += "[Panel]\n";
  t += "Color=0x2A1A0E        # a deep blue-black plate\n";
  t += "Opacity=40            # percent\n";
  t += "LeftMargin=" + px(2) + "\nTopMargin=" + px(2) + "\nRightMargin=" + px(2) + "\nBottomMargin=" + px(2) + "\n";
  t += "LeftPadding=" + px(4) + "\nTopPadding=" + px(4) + "\nRightPadding=" + px(4) + "\nBottomPadding=" + px(4) +
       "\n\n";
  t += "[Date]\n";
  t += "Visible=1\nUseThemeColor=1       # the Today theme's text colour\n";
  t += "NormalColor=0xFFFFFF\nHighlightColor=0xFFFFFF\nFontSize=0\n";
  t += "HAlignP=0\nHAlignL=0\n";
  t += "LeftMarginP=0\nLeftMarginL=0\nRightMarginP=0\nRightMarginL=0\n";
  t += "Type=0                # 0 long date, 1 short date, 2 Format, 3 Format in the alternative calendar\n";
  t += "Format=\n\n";
  t += "[Moon]\n";
  t += "ImageFile=DefMoon.bmp\nMaskFile=DefMoon.mask\n";
  t += "ShowAge=1\nShowLit=1\nUseThemeColor=1\nNormalColor=0xFFFFFF\nHighlightColor=0xFFFFFF\nFontSize=0\n";
  t += "VAlign=1\n\n";
  t += "[Time]\n";
  t += "DigitFile=DefDigit.bmp\nMarkerFile=DefMarker.bmp\n";
  t += "LeadingZero=2         # 0 never, 1 always, 2 as the locale says\n";
  t += "DigitSpacing=0        # the digit cells carry their own spacing\n";
  t += "MarkerSpacing=" + px(2) + "\n";
  t += "HAlignP=1\nHAlignL=1\n";
  t += "LeftMarginP=" + px(2) + "\nLeftMarginL=" + px(2) + "\nRightMarginP=0\nRightMarginL=0\n";
  t += "VAlign=1\n\n";
  t += "[RiseSet]\n";
  t += "IconFile=DefAstroIcon.bmp\n";
  t += "SunBarFrameColor=0xC0C0C0\nSunBarDarkColor=0x7A4A24\nSunBarLightColor=0x10AEFF\n";
  t += "MoonBarFrameColor=0xC0C0C0\nMoonBarDarkColor=0x7A4A24\nMoonBarLightColor=0xFFF79C\n";
  t += "FontSize=0\nUseThemeTextColor=1\n";
  t += "SunTextNormalColor=0xFFFFFF\nSunTextHighlightColor=0xFFFFFF\n";
  t += "MoonTextNormalColor=0xFFFFFF\nMoonTextHighlightColor=0xFFFFFF\n";
  return t;
}

bool WriteBytes(const std::filesystem::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), std::streamsize(size));
  out.close();
  if (out) return true;
  std::fprintf(stderr, "selenodia-skinkit %s: cannot write '%s'\n", kName, path.string().c_str());
  return false;
}

bool WriteImage(const std::filesystem::path& path, const skinkit::art::Raster& image, int dpi) {
  std::string error;
  if (skinkit::art::WriteBmp(path.string(), image, dpi, &error)) return true;
  std::fprintf(stderr, "selenodia-skinkit %s: %s\n", kName, error.c_str());
  return false;
}

int RunBuildDefault(int argc, char** argv) {
  std::string output, font = kDefaultFont;
  long dpi = 96;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "--font") && i + 1 < argc) {
      font = argv[++i];
    } else if (!std::strcmp(a, "--dpi") && i + 1 < argc) {
      char* end = nullptr;
      dpi = std::strtol(argv[++i], &end, 10);
      if (!*argv[i] || *end || dpi < 48 || dpi > 480) {
        std::fprintf(stderr, "selenodia-skinkit %s: --dpi wants 48..480, not '%s'\n", kName, argv[i]);
        return 2;
      }
    } else if (!std::strcmp(a, "--help")) {
      std::printf("usage: selenodia-skinkit %s %s\n", kName, kUsage);
      return 0;
    } else if (a[0] == '-' && a[1]) {
      std::fprintf(stderr, "selenodia-skinkit %s: unknown option '%s'\n", kName, a);
      return 2;
    } else if (output.empty()) {
      output = a;
    } else {
      std::fprintf(stderr, "selenodia-skinkit %s: more than one output folder\n", kName);
      return 2;
    }
  }
  if (output.empty()) {
    std::fprintf(stderr, "selenodia-skinkit %s: needs OUTDIR\n", kName);
    return 2;
  }
  const int d = int(dpi);
  skinkit::art::GlyphStrips strips;
  std::string error;
  if (!skinkit::art::RenderGlyphStrips(font, Scale(kDigitHeight, d), ScaleEven(kDigitWidth, d), &strips, &error)) {
    std::fprintf(stderr, "selenodia-skinkit %s: %s\n", kName, error.c_str());
    return 1;
  }
  const int moonSize = ScaleEven(kMoonSize, d);
  const std::vector<BYTE> mask = BuildPhaseMaskFile(moonSize, 101, -1);
  if (mask.empty()) {
    std::fprintf(stderr, "selenodia-skinkit %s: no phase mask for a Moon of %d pixels\n", kName, moonSize);
    return 1;
  }
  const std::filesystem::path dir(output);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string skin = SkinText(d);
  if (!WriteBytes(dir / "Default.skn", skin.data(), skin.size()) ||
      !WriteImage(dir / "DefMoon.bmp", skinkit::art::DrawMoon(moonSize), d) ||
      !WriteBytes(dir / "DefMoon.mask", mask.data(), mask.size()) ||
      !WriteImage(dir / "DefDigit.bmp", strips.digits, d) || !WriteImage(dir / "DefMarker.bmp", strips.marker, d) ||
      !WriteImage(dir / "DefAstroIcon.bmp", skinkit::art::DrawAstroIcons(Scale(kIconSize, d)), d))
    return 1;
  std::printf("%s: the default skin for %ld dpi (Moon %d px, digits %dx%d, icons %d px)\n", output.c_str(), dpi,
              moonSize, strips.digitWidth, strips.digits.height, Scale(kIconSize, d));
  return 0;
}

const SkinkitCommand command{kName, kUsage, "build the skin that ships beside the plug-in", RunBuildDefault};

}  // namespace
