// The version page with item library files of chosen version blocks, the
// link's look, and the five pages as a person sees them on a Japanese
// 240x320 device at 96 dpi and on a US English one at 96 and 192 dpi,
// compared pixel for pixel with the committed pictures
// (SELENODIA_UPDATE_REFERENCE=1 writes them anew).

#include "sheet_support.h"

#include <cstdlib>
#include <ostream>

#include "reference_picture.h"
#include "selenodia/png.h"
#include "selenodia/programs.h"

namespace {

using namespace configtest;
namespace fs = std::filesystem;

// Fixture for the fifth page. Its controls exist only while the sheet is open, so what a test
// needs from them must be copied out inside the steps of RunSheet.
class VersionPage : public SheetDevice {
 protected:
  struct Texts {
    std::u16string product, version, copyright;
  };
  Texts Shown() {
    Texts texts;
    EXPECT_TRUE(RunSheet(4, [&] {
      texts = {Text(kProductName), Text(kVersionText), Text(kCopyright)};
      automation::PressCancel();
    }));
    return texts;
  }
};

// The cases put their files under the same name, so the sheet has to read the version block afresh
// at each opening. A version without its third part shows "?" there.
TEST_F(VersionPage, ShowsTheItemLibrarysVersionBlock) {
  struct Case {
    const char* file;
    const char16_t* product;
    const char16_t* version;
    const char16_t* copyright;
  } cases[] = {
      {SELENODIA_VERSION_1234, TEXT("Selenodia"), TEXT("version 1.2.3"), TEXT("Copyright (C) 2010 Kestu")},
      {SELENODIA_VERSION_12, TEXT("Selenodia"), TEXT("version 1.2.?"), TEXT("")},
      {SELENODIA_VERSION_NONE, TEXT(""), TEXT("Unknown"), TEXT("")},
      {SELENODIA_ITEM_LIBRARY, TEXT("Selenodia"), TEXT("version 1.0.0"), TEXT("Copyright (C) 2010 Kestu")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Install(c.file, "Selenodia.dll");
    Texts texts = Shown();
    EXPECT_EQ(texts.product, c.product);
    EXPECT_EQ(texts.version, c.version);
    EXPECT_EQ(texts.copyright, c.copyright);
  }
  // Without the item library beside it.
  fs::remove(device.files() / kInstallFolder / "Selenodia.dll");
  Texts texts = Shown();
  EXPECT_EQ(texts.product, TEXT(""));
  EXPECT_EQ(texts.version, TEXT("Unknown"));
}

// The rectangle of a control of the page shown, in screen coordinates.
RECT ScreenRect(int id) {
  RECT r = {};
  GetWindowRect(GetDlgItem(CurrentPage(), id), &r);
  return r;
}

// Runs the sheet twice: the first run finds where the two controls lie, the second reads the
// pixels there. This relies on the sheet opening at the same place both times.
TEST_F(VersionPage, TheLinkIsDrawnBlueAndUnderlined) {
  Install(SELENODIA_ITEM_LIBRARY, "Selenodia.dll");
  RECT link = {}, version = {};
  EXPECT_TRUE(RunSheet(4, [&] {
    link = ScreenRect(kLink);
    version = ScreenRect(kVersionText);
    automation::PressCancel();
  }));
  // The screen as the sheet left it is gone; draw it again to look at it.
  EXPECT_TRUE(RunSheet(4, [&] {
    // left starts at the right edge and right at the left edge, so the first blue pixel moves
    // both. right is one past the last blue pixel: blue from x = 10 to 29 gives 10 and 30, a width
    // of 20, and the longest run must then be at least 18.
    int blue = 0, widestRun = 0, left = link.right, right = link.left;
    for (int y = link.top; y < link.bottom; ++y) {
      int run = 0;
      for (int x = link.left; x < link.right; ++x) {
        if (selenodia::screen::PixelAt(x, y) == RGB(0, 0, 255)) {
          ++blue;
          ++run;
          left = std::min(left, x);
          right = std::max(right, x + 1);
          widestRun = std::max(widestRun, run);
        } else {
          run = 0;
        }
      }
    }
    EXPECT_GT(blue, 50) << "the link's text is pure blue";
    EXPECT_GE(widestRun, (right - left) * 9 / 10) << "one row of blue runs under the whole text";
    int otherBlue = 0;
    for (int y = version.top; y < version.bottom; ++y)
      for (int x = version.left; x < version.right; ++x)
        otherBlue += selenodia::screen::PixelAt(x, y) == RGB(0, 0, 255);
    EXPECT_EQ(otherBlue, 0) << "other texts keep their colour";
    automation::PressCancel();
  }));
}

TEST_F(VersionPage, TheLinkOpensTheWebPageThroughTheShell) {
  std::string error;
  // Gives the browser's path on the device a host program to run, which must be in place before
  // the click; /bin/true ends at once with success.
  ASSERT_TRUE(selenodia::programs::Register(TEXT("\\Windows\\iexplore.exe"), "/bin/true", &error)) << error;
  EXPECT_TRUE(RunSheet(4, [] {
    ASSERT_TRUE(automation::ClickControl(kLink));
    automation::PressCancel();
  }));
  automation::WaitForStartedPrograms();
  std::vector<automation::StartRecord> starts = automation::Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].file, TEXT("https://www.kestu.example/selenodia/"));
  EXPECT_EQ(starts[0].verb, TEXT("open"));
  EXPECT_EQ(starts[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(starts[0].outcome, automation::StartOutcome::HostProgram);
  EXPECT_EQ(starts[0].program, TEXT("\\Windows\\iexplore.exe"));
  EXPECT_EQ(starts[0].arguments, std::vector<std::u16string>{TEXT("https://www.kestu.example/selenodia/")});
  EXPECT_EQ(automation::MessageBoxes().size(), 0u);
}

// ---- Screenshots ------------------------------------------------------------------

// One device the five pages are drawn on, and the prefix of their pictures'
// names.
struct PageSet {
  const char* locale;
  const char* screen;
  const char* dpi;
  const char* prefix;
};

// googletest finds this by the argument's type, so it must stay in the namespace of PageSet.
void PrintTo(const PageSet& set, std::ostream* out) { *out << set.locale << " " << set.dpi << " dpi"; }

class PageShots : public SheetDevice, public ::testing::WithParamInterface<PageSet> {
 protected:
  // The locale has to be known when the device is built, so it is taken here; GetParam is static
  // and can be called this early. Screen size and dpi follow in the test, where they replace the
  // values from SetUp.
  PageShots() : SheetDevice(GetParam().locale) {}
};

TEST_P(PageShots, TheFivePagesMatchTheirPictures) {
  const PageSet& set = GetParam();
  selenodia::device::SetSetting("screen", set.screen);
  selenodia::device::SetSetting("dpi", set.dpi);
  selenodia::screen::Reload();
  Install(SELENODIA_ITEM_LIBRARY, "Selenodia.dll");
  // A second slot with a file and no name shows the derived name "Timer". Action ids 0 and 1 are
  // none and switching the display, so 3 is the second slot and the time list shows it.
  SetSetting(TEXT("ActionFile2"), Sz(TEXT("\\Program Files\\Timer.exe")));
  SetSetting(TEXT("TimeActionID"), Dword(3));
  std::vector<std::string> names;
  for (const char* page : {"page1-general.png", "page2-registration.png", "page3-assignment.png",
                           "page4-location.png", "page5-version.png"})
    names.push_back(std::string(set.prefix) + page);
  std::vector<fs::path> shots;
  EXPECT_TRUE(RunSheet(0, [&] {
    for (int page = 0; page < 5; ++page) {
      ASSERT_TRUE(automation::ChooseTab(page));
      // The focus on the tab strip, so that no caret or focus mark depends
      // on where the last tap was.
      SetFocus(PropSheet_GetTabControl(automation::ActiveDialog()));
      automation::PumpUntilIdle();
      fs::path shot = selenodia::test::ShotPath(fs::path(SELENODIA_CONFIG_TEST_DATA) / names[page], device.folder());
      std::string error;
      ASSERT_TRUE(automation::Screenshot(shot, &error)) << error;
      shots.push_back(shot);
    }
    automation::PressCancel();
  }));
  // A failed ASSERT in the steps ends them with fewer shots, so this must stop the test before the
  // loop indexes all five.
  ASSERT_EQ(shots.size(), 5u);
  for (int page = 0; page < 5; ++page)
    EXPECT_EQ(selenodia::test::DifferenceFromReference(shots[page], fs::path(SELENODIA_CONFIG_TEST_DATA) / names[page]), "");
}

INSTANTIATE_TEST_SUITE_P(Devices, PageShots,
                         ::testing::Values(PageSet{"ja-JP", "240x320", "96", ""},
                                           PageSet{"en-US", "240x320", "96", "en-US-"},
                                           PageSet{"en-US", "480x640", "192", "en-US-192dpi-"}),
                         [](const ::testing::TestParamInfo<PageSet>& info) {
                           // Test names may hold only letters, digits and underscores, hence ja-JP
                           // at 96 dpi becomes ja_JP_96dpi. The dpi is part of the name because
                           // en-US occurs twice and names must differ.
                           std::string name = std::string(info.param.locale) + "_" + info.param.dpi + "dpi";
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
