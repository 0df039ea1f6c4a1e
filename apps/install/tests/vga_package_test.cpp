// The two packages of the build on the screens they are made for: the
// installer's one warning line when a package's pictures are made for
// another resolution than the device's screen, and the VGA package on a
// 480x640, 192-dpi device in portrait and landscape, both pages, compared
// pixel for pixel with the pictures in data/ (a Japanese device in Tokyo on
// 2010-01-01 at 12:00 local time).
//
// SELENODIA_UPDATE_REFERENCE=1 makes the test write the pictures it takes
// into data/ instead of comparing (see data/README).
#include <gtest/gtest.h>

#include <cstdlib>

#include "install_test_support.h"
#include "reference_picture.h"
#include "temp_device.h"

namespace installtest {
namespace {

const std::string kPackages = SELENODIA_PACKAGES;
const char kWarning[] = "selenodia-install: warning: the package's pictures are made for ";

/* A device of `screen` and `dpi` with the clock fixed, as selenodia-today
 * stores them. */
void MakeDevice(const fs::path& device, const std::string& screen, const std::string& dpi) {
  fs::create_directories(device);
  const Result r = RunProgram(SELENODIA_TODAY,
                              {"--screen", screen, "--dpi", dpi, "--depth", "16", "--tz", "Asia/Tokyo", "--at",
                               "2010-01-01T12:00:00+09:00", "--shot", (device / "empty.png").string()},
                              device);
  ASSERT_EQ(r.status, 0) << r.err;
}

TEST(VgaPackage, TheInstallerWarnsOnceOfPicturesForAnotherScreen) {
  struct Case {
    const char* cab;
    const char* dpi;
    const char* warning;  // the line's end, or null for none
  } cases[] = {
      {"Selenodia.cab", "96", nullptr},
      {"Selenodia-VGA.cab", "192", nullptr},
      {"Selenodia.cab", "192", "96 dpi, the device's screen has 192 dpi; installing it anyway\n"},
      {"Selenodia-VGA.cab", "96", "192 dpi, the device's screen has 96 dpi; installing it anyway\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cab) + " on " + c.dpi + " dpi");
    selenodia::test::TempDevice device;
    MakeDevice(device.folder(), "480x640", c.dpi);
    TrustBuildCertificate(device.files());
    const Result r = RunProgram(SELENODIA_INSTALL, {"install", kPackages + "/" + c.cab}, device.folder());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.warning ? std::string(kWarning) + c.warning : std::string());
    EXPECT_TRUE(fs::exists(device.folder() / "files/Program Files/Selenodia/Selenodia.dll"));
  }
}

TEST(VgaPackage, TheVgaItemInPortraitAndLandscapeMatchesItsPictures) {
  selenodia::test::TempDevice device;
  MakeDevice(device.folder(), "480x640", "192");
  TrustBuildCertificate(device.files());
  const Result installed =
      RunProgram(SELENODIA_INSTALL, {"install", kPackages + "/Selenodia-VGA.cab"}, device.folder());
  ASSERT_EQ(installed.status, 0) << installed.err;

  // The Moon at twice its 96-dpi place (28, 68) switches the page.
  WriteFile(device.folder() / "pages.txt", "shot time.png\ntap 56 136\nshot riseset.png\n");
  for (const char* screen : {"480x640", "640x480"}) {
    SCOPED_TRACE(screen);
    const Result r = RunProgram(
        SELENODIA_TODAY, {"--screen", screen, "--script", (device.folder() / "pages.txt").string()}, device.folder());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* page : {"time", "riseset"}) {
      const std::string name = std::string("vga-") + screen + "-" + page + ".png";
      const fs::path taken = device.folder() / (std::string(page) + ".png");
      const fs::path reference = fs::path(SELENODIA_INSTALL_TEST_DATA) / name;
      if (selenodia::test::UpdatingReferences()) {
        fs::copy_file(taken, reference, fs::copy_options::overwrite_existing);
        continue;
      }
      EXPECT_EQ(selenodia::test::DifferenceFromReference(taken, reference), "");
    }
  }
}

}  // namespace
}  // namespace installtest
