// selenodia-skinkit build-default: the default skin it draws, read back with
// the item's own readers and judged by what the views do with it: glyph
// cells the time view finds again from the strip's width alone, ink that
// stays inside its cell, a Moon whose mask lights the right side, icons
// whose cores are opaque under the coverage blend, and a Default.skn that
// sets every key.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics.h"
#include "run_skinkit.h"
#include "skin.h"
#include "temp_device.h"

namespace {

namespace fs = std::filesystem;

std::vector<BYTE> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool LoadBmp(DibImage& img, const fs::path& path) {
  const std::vector<BYTE> bytes = ReadBytes(path);
  std::string reason;
  const bool ok = img.LoadBitmapData(bytes.data(), DWORD(bytes.size()), &reason);
  EXPECT_TRUE(ok) << path << ": " << reason;
  return ok;
}

/* The brightest channel of a pixel: the coverage the blend takes. */
int Coverage(const DibImage& img, int x, int y) {
  const BYTE* p = img.pixels + size_t(y) * img.Stride();
  switch (img.Depth()) {
    case 8: {
      const BYTE* e = img.header + 40 + 4 * p[x];
      return std::max({e[0], e[1], e[2]});
    }
    case 24:
      return std::max({p[3 * x], p[3 * x + 1], p[3 * x + 2]});
    case 32:
      return p[4 * x + 3];
  }
  return -1;
}

/* The green channel of a 32-bit pixel. */
int Green(const DibImage& img, int x, int y) { return img.pixels[size_t(y) * img.Stride() + 4 * size_t(x) + 1]; }

/* The mean green of the 3 x 3 pixels around the point of the Moon's near
 * side at selenographic longitude and latitude (degrees, east and north
 * positive), on a picture of the full disc with north up. */
double At(const DibImage& moon, double lon, double lat) {
  const double r = moon.Width() / 2.0, rad = 3.14159265358979 / 180;
  const int x = int(r + r * std::cos(lat * rad) * std::sin(lon * rad));
  const int y = int(r - r * std::sin(lat * rad));
  double sum = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) sum += Green(moon, x + dx, y + dy);
  return sum / 9;
}

/* The box of the pixels of columns [x0, x1) whose coverage is above
 * `threshold`. */
struct InkBox {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  bool Empty() const { return right < 0; }
};
InkBox InkIn(const DibImage& img, int x0, int x1, int threshold = 0) {
  InkBox box;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = x0; x < x1; ++x)
      if (Coverage(img, x, y) > threshold) {
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
      }
  return box;
}

struct BuildDefaultFixture : ::testing::Test {
  selenodia::test::TempDevice device;

  fs::path Build(const std::string& options = "") {
    const fs::path out = device.folder() / "skin";
    const skinkit::test::Run run =
        skinkit::test::RunSkinkit(device.folder(), "build-default '" + out.string() + "' --font '" SKIN_FONT "' " + options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return out;
  }
};

int Scale(int n, int dpi) { return (n * dpi + 48) / 96; }

struct Dpi : BuildDefaultFixture, ::testing::WithParamInterface<int> {};

TEST_P(Dpi, DigitStripCellsAreFoundFromItsWidthAndKeepTheirInkInside) {
  const int dpi = GetParam();
  const fs::path dir = Build("--dpi " + std::to_string(dpi));
  DibImage digits;
  ASSERT_TRUE(LoadBmp(digits, dir / "DefDigit.bmp"));
  EXPECT_EQ(digits.Depth(), 8);
  EXPECT_GE(digits.Height(), 32);  // the time cell is then exactly the strip
  // The time view's own rule for the cell widths.
  const int w = digits.Width();
  int dw = w * 10 / 115, cw = w - 11 * dw;
  if (dw < 2 * cw) ++dw, cw = w - 11 * dw;
  EXPECT_EQ(dw, Scale(24, dpi));
  EXPECT_EQ(cw, dw / 2);

  const InkBox oneCore = InkIn(digits, dw, 2 * dw, 128);
  for (int g = 0; g < 10; ++g) {
    SCOPED_TRACE(g);
    const InkBox box = InkIn(digits, g * dw, (g + 1) * dw);
    ASSERT_FALSE(box.Empty());
    EXPECT_GT(box.left, g * dw);            // a clear column on each side,
    EXPECT_LT(box.right, (g + 1) * dw - 1);  // so neighbours never touch
    EXPECT_GE(box.bottom - box.top + 1, digits.Height() * 6 / 10);
    if (g == 2 || g == 4 || g == 7) {
      EXPECT_EQ(InkIn(digits, g * dw, (g + 1) * dw, 128).bottom, oneCore.bottom);  // one baseline
    }
  }
  EXPECT_TRUE(InkIn(digits, 10 * dw, 11 * dw).Empty());  // the blank glyph

  // The colon: two dots, clear of the cell's sides, which the neighbouring
  // cells' restores may overwrite.
  const int side = Scale(2, dpi);
  const InkBox colon = InkIn(digits, 11 * dw, w);
  ASSERT_FALSE(colon.Empty());
  EXPECT_GE(colon.left, 11 * dw + side);
  EXPECT_LT(colon.right, w - side);
  int dots = 0;
  const int middle = (colon.left + colon.right) / 2;
  for (int y = 0; y < digits.Height(); ++y)
    if (Coverage(digits, middle, y) > 128 && (y == 0 || Coverage(digits, middle, y - 1) <= 128)) ++dots;
  EXPECT_EQ(dots, 2);
  // The dots are centred on the figures' height, to the pixel.
  const InkBox eight = InkIn(digits, 8 * dw, 9 * dw);
  EXPECT_LE(std::abs((colon.top + colon.bottom) - (eight.top + eight.bottom)), 2)
      << "colon rows " << colon.top << ".." << colon.bottom << ", figures " << eight.top << ".." << eight.bottom;

  // The marker pair: AM and PM, each within its half, standing on the
  // figures' baseline where the view puts it (bottom row one above the cell's).
  DibImage marker;
  ASSERT_TRUE(LoadBmp(marker, dir / "DefMarker.bmp"));
  EXPECT_EQ(marker.Depth(), 8);
  ASSERT_EQ(marker.Width() % 2, 0);
  const int half = marker.Width() / 2;
  const InkBox am = InkIn(marker, 0, half), pm = InkIn(marker, half, 2 * half);
  ASSERT_FALSE(am.Empty());
  ASSERT_FALSE(pm.Empty());
  EXPECT_GT(am.left, 0);
  EXPECT_LT(am.right, half - 1);
  EXPECT_GT(pm.left, half);
  EXPECT_LT(pm.right, 2 * half - 1);
  const int markerTop = digits.Height() - marker.Height() - 1;
  EXPECT_EQ(markerTop + InkIn(marker, 0, half, 128).bottom, oneCore.bottom);
  bool differ = false;
  for (int y = 0; y < marker.Height() && !differ; ++y)
    for (int x = 0; x < half && !differ; ++x) differ = Coverage(marker, x, y) != Coverage(marker, half + x, y);
  EXPECT_TRUE(differ);
}

TEST_P(Dpi, MoonIsASoftDiscWithGreyMariaInPlaceAndItsMaskLightsTheRightSide) {
  const int dpi = GetParam();
  const fs::path dir = Build("--dpi " + std::to_string(dpi));
  DibImage moon;
  ASSERT_TRUE(LoadBmp(moon, dir / "DefMoon.bmp"));
  const int size = moon.Width();
  EXPECT_EQ(moon.Depth(), 32);
  EXPECT_EQ(moon.Height(), size);
  EXPECT_EQ(size, (Scale(44, dpi) + 1) & ~1);
  EXPECT_EQ(Coverage(moon, 0, 0), 0);
  EXPECT_EQ(Coverage(moon, size - 1, size - 1), 0);
  EXPECT_EQ(Coverage(moon, size / 2, size / 2), 255);
  double alpha = 0, west = 0, east = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      alpha += Coverage(moon, x, y);
      if (Coverage(moon, x, y) == 255) (x < size / 2 ? west : east) += Green(moon, x, y);
    }
  EXPECT_NEAR(alpha / (255.0 * size * size), 3.14159265 / 4, 0.02);

  // The near side as seen from the north, north up: grey maria at their
  // places, soft against the highlands (neither missing nor black), the
  // western half the darker (the great western maria), Tycho bright in the
  // southern highlands.
  const double highlands = (At(moon, 5, -25) + At(moon, 30, -40) + At(moon, -55, -40)) / 3;
  const struct {
    const char* name;
    double lon, lat;
  } maria[] = {{"Imbrium", -16, 33},
               {"Serenitatis", 18, 28},
               {"Tranquillitatis", 30, 9},
               {"Crisium", 59, 17},
               {"Procellarum", -55, 15}};
  for (const auto& m : maria) {
    const double ratio = At(moon, m.lon, m.lat) / highlands;
    EXPECT_GT(ratio, 0.6) << m.name;
    EXPECT_LT(ratio, 0.88) << m.name;
  }
  EXPECT_LT(west / east, 0.98);
  EXPECT_GT(At(moon, -11, -43), highlands * 1.03) << "Tycho";
  // Brightness changes gently from pixel to pixel inside the disc: soft
  // shores, no blots or speckle. 95 % of the steps between neighbours are
  // within 13 % of the highlands' brightness at the 96-dpi size, and
  // proportionally less on a larger Moon.
  std::vector<int> steps;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x + 1 < size; ++x) {
      const double dx = x + 1 - size / 2.0, dy = y + 0.5 - size / 2.0;
      if (dx * dx + dy * dy < 0.16 * size * size) steps.push_back(std::abs(Green(moon, x, y) - Green(moon, x + 1, y)));
    }
  std::sort(steps.begin(), steps.end());
  EXPECT_LE(steps[steps.size() * 95 / 100] * size / 44.0, 0.13 * highlands);
  // The colour goes on past the limb: a mask's soft edge shows no dark rim.
  const BYTE* limb = moon.pixels + size_t(size / 2) * moon.Stride();
  EXPECT_GT(std::max({limb[0], limb[1], limb[2]}), 100);

  const std::vector<BYTE> bytes = ReadBytes(dir / "DefMoon.mask");
  DibImage mask;
  std::string reason;
  ASSERT_TRUE(mask.LoadMaskData(bytes.data(), DWORD(bytes.size()), &reason)) << reason;
  EXPECT_EQ(mask.frameCount, 101);
  EXPECT_EQ(mask.Width(), size);
  EXPECT_EQ(mask.Height(), size);
  auto sum = [&](int x0, int x1) {
    long s = 0;
    for (int y = 0; y < size; ++y)
      for (int x = x0; x < x1; ++x) s += Coverage(mask, x, y);
    return s;
  };
  ASSERT_TRUE(mask.SelectFrame(0));
  EXPECT_EQ(sum(0, size), 0);
  ASSERT_TRUE(mask.SelectFrame(100));
  EXPECT_EQ(Coverage(mask, size / 2, size / 2), 255);
  EXPECT_EQ(Coverage(mask, 0, 0), 0);
  const long full = sum(0, size);
  ASSERT_TRUE(mask.SelectFrame(25));
  EXPECT_EQ(sum(0, size / 2), 0);
  EXPECT_NEAR(double(sum(size / 2, size)) / full, 0.25, 0.02);
}

TEST_P(Dpi, IconsAreTwoSquaresWithOpaqueCores) {
  const int dpi = GetParam();
  const fs::path dir = Build("--dpi " + std::to_string(dpi));
  DibImage icons;
  ASSERT_TRUE(LoadBmp(icons, dir / "DefAstroIcon.bmp"));
  const int size = icons.Height();
  EXPECT_EQ(size, Scale(18, dpi));
  EXPECT_EQ(icons.Width(), 2 * size);
  EXPECT_EQ(icons.Depth(), 24);
  // The Sun's disc is opaque at its centre; the crescent is opaque on its
  // lit limb (right of centre) and clear where the shadow cuts it.
  EXPECT_EQ(Coverage(icons, size / 2, size / 2), 255);
  const InkBox sun = InkIn(icons, 0, size), moon = InkIn(icons, size, 2 * size);
  ASSERT_FALSE(sun.Empty());
  ASSERT_FALSE(moon.Empty());
  EXPECT_LT(sun.right, size);
  EXPECT_GE(moon.left, size);
  EXPECT_EQ(Coverage(icons, size + size * 85 / 100, size / 2), 255);
  EXPECT_EQ(Coverage(icons, size + size / 3, size / 2), 0);
}

TEST_P(Dpi, DefaultSknSetsEveryKeyAndNamesFilesThatExist) {
  const int dpi = GetParam();
  const fs::path dir = Build("--dpi " + std::to_string(dpi));
  const fs::path plugin = device.files() / "Program Files" / "Selenodia";
  fs::create_directories(plugin);
  for (const auto& entry : fs::directory_iterator(dir)) fs::copy_file(entry.path(), plugin / entry.path().filename());

  const skinkit::test::Run json = skinkit::test::RunSkinkit(device.folder(), "check --json");
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.out.find("\"builtin\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"Panel.LeftMargin\": {\"value\": " + std::to_string(Scale(2, dpi)) + ","),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"Moon.ImageFile\": {\"value\": \"\\\\Program Files\\\\Selenodia\\\\DefMoon.bmp\""),
            std::string::npos)
      << json.out;
  const skinkit::test::Run text = skinkit::test::RunSkinkit(device.folder(), "check");
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out.find("missing"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Time.DigitFile: \\Program Files\\Selenodia\\DefDigit.bmp exists"), std::string::npos)
      << text.out;
}

INSTANTIATE_TEST_SUITE_P(Screens, Dpi, ::testing::Values(96, 192));

TEST_F(BuildDefaultFixture, BadArgumentsAndAMissingFontAreRefused) {
  const std::string out = "'" + (device.folder() / "skin").string() + "'";
  struct Case {
    std::string arguments;
    int exitCode;
    const char* says;
  } cases[] = {
      {"", 2, "needs OUTDIR"},
      {out + " --dpi 7", 2, "--dpi wants"},
      {out + " --dpi 96x", 2, "--dpi wants"},
      {out + " --frobnicate", 2, "unknown option"},
      {out + " " + out, 2, "more than one"},
      {out + " --font '" + (device.folder() / "none.ttf").string() + "'", 1, "cannot read the font"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const skinkit::test::Run run = skinkit::test::RunSkinkit(device.folder(), "build-default " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(device.folder() / "skin" / "Default.skn"));
}

}  // namespace
