// LoadSkin: the three layers, the per-type rules of each pass, the file
// names and the final clamps, at the screen resolutions the item meets.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "skin.h"
#include "selenodia/device.h"
#include "temp_device.h"

namespace {

// The trailing backslash matters: file names are appended straight to this folder, here by Dir and
// in the paths the tests expect. Its case is kept in the skin's fields, unlike a user skin's
// folder, which comes out upper-cased.
const WCHAR kModuleDir[] = TEXT("\\Program Files\\Selenodia\\");
// At 96 dpi a scaled length equals its nominal number, so expected values can be read straight
// off: a margin of 2 stays 2 and the limit of 16 stays 16. At 192 both double.
const SkinMetrics kAt96 = SkinMetrics::ForDpi(96, 96);
const SkinMetrics kAt192 = SkinMetrics::ForDpi(192, 192);

// Records what a load reports.
struct Trace {
  // Keyed by "Section.Key". A later report overwrites an earlier one, so after a load this holds
  // the last layer that supplied the key.
  std::map<std::string, SkinLayer> source;
  // The value before clamping, entered just for keys whose value a clamp reported; a missing entry
  // therefore means no clamp was reported.
  std::map<std::string, LONG> clampedFrom;
  // Parallel to loaded: the file callback appends to both, so files[1] and loaded[1] describe the
  // same attempt. Files that could not be read are listed too, with false in loaded.
  std::vector<std::pair<SkinLayer, WideString>> files;
  std::vector<bool> loaded;

  // The lambdas capture nothing and reach this Trace through the context pointer, so the Trace
  // must stay alive and at the same address while the observer is in use.
  SkinObserver Observer() {
    SkinObserver o;
    o.context = this;
    o.file = [](void* c, SkinLayer layer, const WideString& path, bool ok) {
      static_cast<Trace*>(c)->files.emplace_back(layer, path);
      static_cast<Trace*>(c)->loaded.push_back(ok);
    };
    o.value = [](void* c, const char* s, const char* k, SkinLayer layer) {
      static_cast<Trace*>(c)->source[std::string(s) + "." + k] = layer;
    };
    o.clamp = [](void* c, const char* s, const char* k, LONG original) {
      static_cast<Trace*>(c)->clampedFrom[std::string(s) + "." + k] = original;
    };
    return o;
  }
};

// One skin object serves all the loads of a test, so values left by an earlier load would show up
// in a later one. The device member gives each test its own files and settings.
struct SkinFixture : ::testing::Test {
  selenodia::test::TempDevice device;
  SkinSettings skin;
  Trace trace;

  // The path is relative to the device's root and must name the same folder as kModuleDir, or the
  // load will not find the file. Writing again replaces the previous text, which the table tests
  // rely on.
  void WriteDefault(const std::string& text) { device.WriteFile("Program Files/Selenodia/Default.skn", text); }
  void WriteUser(const std::string& text) { device.WriteFile("Storage Card/Skins/Blue.skn", text); }

  // An empty skinFile means no user skin: Default.skn is then the one file tried.
  void Load(const WideString& skinFile = WideString(), const SkinMetrics& metrics = kAt96) {
    // Cleared by assignment, so counts and sources belong to this load alone. The member keeps its
    // address, which the observer made on the next line points to.
    trace = Trace();
    const SkinObserver observer = trace.Observer();
    skin.LoadSkinFiles(kModuleDir, skinFile, metrics, &observer);
  }
  void LoadUser(const SkinMetrics& metrics = kAt96) { Load(TEXT("\\Storage Card\\Skins\\Blue.skn"), metrics); }
};

WideString Dir(const WCHAR* name) { return WideString(kModuleDir) + name; }

// Computes n * dpi / 96 with halves rounded away from zero: 3 at 144 is 4.5 and gives 5, and -3
// gives -5. 16 at 128 is 21.33 and gives 21. A dpi of -1 yields a fraction too small to count, so
// 0.
TEST(ScaleForDpi, RoundsToNearestAndMirrorsNegatives) {
  struct {
    int n, dpi, expected;
  } const cases[] = {
      {2, 96, 2},    {16, 96, 16},   {2, 192, 4},     {16, 192, 32},  {2, 128, 3},   {4, 128, 5},
      {8, 128, 11},  {16, 128, 21},  {-16, 128, -21}, {-2, 192, -4},  {0, 192, 0},   {1, 131, 1},
      {16, -1, 0},   {-16, -1, 0},   {1, 144, 2},     {3, 144, 5},    {-3, 144, -5}, {100, 120, 125},
  };
  for (const auto& c : cases) EXPECT_EQ(ScaleForDpi(c.n, c.dpi), c.expected) << c.n << " at " << c.dpi;
}

// A load without any readable file must still fill the whole skin, with picture names beside the
// plug-in, and report each listed key as built in.
TEST_F(SkinFixture, NoFilesGivesTheBuiltInSkin) {
  Load();
  EXPECT_EQ(skin.panelColor, 0u);
  EXPECT_EQ(skin.panelOpacity, 33);
  EXPECT_EQ(skin.panelLeftMargin, 2);
  EXPECT_EQ(skin.panelBottomPadding, 4);
  EXPECT_TRUE(skin.dateVisible);
  EXPECT_TRUE(skin.dateUseThemeColor);
  EXPECT_EQ(skin.dateNormalColor, 0xFFFFFFu);
  EXPECT_EQ(skin.dateFontSize, 0);
  EXPECT_EQ(skin.dateType, 0u);
  EXPECT_TRUE(skin.dateFormat.empty());
  EXPECT_EQ(skin.moonImageFile, Dir(TEXT("DefMoon.bmp")));
  EXPECT_EQ(skin.moonMaskFile, Dir(TEXT("DefMoon.mask")));
  EXPECT_EQ(skin.moonVAlign, 1u);
  EXPECT_EQ(skin.timeDigitFile, Dir(TEXT("DefDigit.bmp")));
  EXPECT_EQ(skin.timeMarkerFile, Dir(TEXT("DefMarker.bmp")));
  EXPECT_EQ(skin.timeLeadingZero, 2u);
  EXPECT_EQ(skin.timeDigitSpacing, -2);
  EXPECT_EQ(skin.timeMarkerSpacing, 1);
  EXPECT_EQ(skin.timeHAlignP, 1u);
  EXPECT_EQ(skin.timeLeftMarginL, 2);
  EXPECT_EQ(skin.riseSetIconFile, Dir(TEXT("DefAstroIcon.bmp")));
  EXPECT_EQ(skin.sunBarDarkColor, 0xCE6D31u);
  EXPECT_EQ(skin.sunBarLightColor, 0x10AEFFu);
  EXPECT_EQ(skin.moonBarLightColor, 0xFFF79Cu);
  EXPECT_TRUE(skin.riseSetUseThemeTextColor);
  for (const SkinKeyInfo& key : SkinKeys())
    EXPECT_EQ(trace.source[std::string(key.section) + "." + key.key], SkinLayer::Builtin) << key.key;
  // The missing Default.skn is still reported, as one failed attempt. Its path is upper-cased for
  // the lookup, while the picture paths above keep the case of kModuleDir.
  ASSERT_EQ(trace.files.size(), 1u);
  EXPECT_EQ(trace.files[0].second, TEXT("\\PROGRAM FILES\\SELENODIA\\DEFAULT.SKN"));
  EXPECT_FALSE(trace.loaded[0]);
}

TEST_F(SkinFixture, ScaledDefaultsFollowTheDpi) {
  // Different dpi for x and y show which axis each default uses. The margin of 2 becomes 4 across
  // and 2.67, so 3, down; the padding of 4 becomes 8 across and 5.33, so 5, down. The spacings and
  // the time margins follow x.
  Load(WideString(), SkinMetrics::ForDpi(192, 128));
  EXPECT_EQ(skin.panelLeftMargin, 4);
  EXPECT_EQ(skin.panelTopMargin, 3);
  EXPECT_EQ(skin.panelRightPadding, 8);
  EXPECT_EQ(skin.panelTopPadding, 5);
  EXPECT_EQ(skin.timeDigitSpacing, -4);
  EXPECT_EQ(skin.timeMarkerSpacing, 2);
  EXPECT_EQ(skin.timeLeftMarginP, 4);
}

TEST_F(SkinFixture, LoadStartsFromTheBuiltInsEveryTime) {
  WriteDefault("[Panel]\nOpacity=50\n[Date]\nFormat=yyyy\n");
  Load();
  ASSERT_EQ(skin.panelOpacity, 50);
  // The file still exists but sets no keys, so the 50 and the format from the first load could
  // survive only if the load did not reset the fields first.
  device.WriteFile("Program Files/Selenodia/Default.skn", "");
  Load();
  EXPECT_EQ(skin.panelOpacity, 33);
  EXPECT_TRUE(skin.dateFormat.empty());
}

TEST_F(SkinFixture, DefaultSkinNamedAsTheUsersIsReadOnce) {
  WriteDefault("[Panel]\nOpacity=50\n[Moon]\nImageFile=m.bmp\n");
  // Same file as Default.skn but in another case: the comparison must ignore case, or the file
  // would be read a second time as the user's and its names would move to the upper-cased folder.
  Load(TEXT("\\program files\\SELENODIA\\default.SKN"));
  ASSERT_EQ(trace.files.size(), 1u);
  EXPECT_EQ(trace.files[0].first, SkinLayer::Default);
  EXPECT_EQ(skin.panelOpacity, 50);
  EXPECT_EQ(trace.source["Panel.Opacity"], SkinLayer::Default);
  // Read as the plug-in's own skin: its names are beside the plug-in.
  EXPECT_EQ(skin.moonImageFile, Dir(TEXT("m.bmp")));
}

// Each file name is resolved against the folder of the skin that supplied it, so one loaded skin
// can mix folders: here the image is the user's, the mask is from Default.skn and the digits are
// built in.
TEST_F(SkinFixture, UserFileNamesAreInTheUpperCasedSkinFolder) {
  WriteDefault("[Moon]\nMaskFile=img\\shadow.mask\n");
  WriteUser("[Moon]\nImageFile=moon.bmp\n[Time]\nDigitFile=\n");
  LoadUser();
  EXPECT_EQ(skin.moonImageFile, TEXT("\\STORAGE CARD\\SKINS\\moon.bmp"));
  EXPECT_EQ(skin.moonMaskFile, Dir(TEXT("img\\shadow.mask")));
  EXPECT_EQ(skin.timeDigitFile, Dir(TEXT("DefDigit.bmp")));  // an empty name keeps the path
  EXPECT_EQ(trace.source["Moon.ImageFile"], SkinLayer::User);
  EXPECT_EQ(trace.source["Moon.MaskFile"], SkinLayer::Default);
  EXPECT_EQ(trace.source["Time.DigitFile"], SkinLayer::Builtin);
  ASSERT_EQ(trace.files.size(), 2u);
  EXPECT_EQ(trace.files[1].second, TEXT("\\STORAGE CARD\\SKINS\\BLUE.SKN"));
  EXPECT_TRUE(trace.loaded[1]);
}

// Unlike the user's skin, where an empty name is ignored, an empty name in Default.skn replaces
// the built-in one, and joining it to the folder leaves the bare folder path.
TEST_F(SkinFixture, EmptyNameInTheDefaultSkinLeavesTheFolder) {
  WriteDefault("[Time]\nMarkerFile=\n");
  Load();
  EXPECT_EQ(skin.timeMarkerFile, WideString(kModuleDir));
}

// With no backslash to cut at, the whole upper-cased name is taken as the folder and a backslash
// is added before the picture's name.
TEST_F(SkinFixture, SkinFileWithoutBackslashIsItsOwnFolder) {
  device.WriteFile("Blue.skn", "[Moon]\nImageFile=m.bmp\n[Panel]\nOpacity=70\n");
  Load(TEXT("Blue.skn"));
  EXPECT_EQ(skin.moonImageFile, TEXT("BLUE.SKN\\m.bmp"));
}

// Opacity through the layers: Default.skn, then the user's skin.
TEST_F(SkinFixture, OpacityLayersAndClamps) {
  // Text that is not a number leaves the value of the layer below, and clamping does not change
  // the reported source. In the last row 150 from Default.skn survives the user's abc, is cut to
  // 100, and is still credited to Default.
  struct {
    const char* defaultSkin;
    const char* userSkin;  // null: none
    LONG expected;
    SkinLayer source;
  } const cases[] = {
      {"Opacity=50", nullptr, 50, SkinLayer::Default},
      {"Opacity=50", "Color=1", 50, SkinLayer::Default},
      {"Opacity=50", "Opacity=150", 100, SkinLayer::User},
      {"Opacity=50", "Opacity=-5", 0, SkinLayer::User},
      {"Opacity=50", "Opacity=abc", 50, SkinLayer::Default},
      {"Opacity=abc", "Opacity=", 33, SkinLayer::Builtin},
      {"Opacity=150", "Opacity=abc", 100, SkinLayer::Default},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.defaultSkin) + " / " + (c.userSkin ? c.userSkin : "-"));
    WriteDefault(std::string("[Panel]\n") + c.defaultSkin + "\n");
    if (c.userSkin) {
      WriteUser(std::string("[Panel]\n") + c.userSkin + "\n");
      // A row without a user skin loads with no skin name instead, so that a Blue.skn on the
      // device plays no part.
      LoadUser();
    } else {
      Load();
    }
    EXPECT_EQ(skin.panelOpacity, c.expected);
    EXPECT_EQ(trace.source["Panel.Opacity"], c.source);
  }
}

// A value out of range is dropped, not clamped, and the layer below stands: HAlignP=5 gives 2 over
// a Default.skn that says 2, but 0, the built-in value, when Default.skn itself says 5. A -1 is
// out of range as well.
TEST_F(SkinFixture, EnumerationsOutOfRangeFallBack) {
  struct {
    const char* defaultSkin;
    const char* userSkin;
    DWORD hAlignP, type, leadingZero, vAlign;
  } const cases[] = {
      {"", "", 0, 0, 2, 1},
      {"HAlignP=2\nType=3", "HAlignP=5\nType=4", 2, 3, 2, 1},
      {"HAlignP=2\nType=3", "HAlignP=-1\nType=-1", 2, 3, 2, 1},
      {"HAlignP=5\nType=4", "", 0, 0, 2, 1},
      {"HAlignP=5\nType=4", "HAlignP=1\nType=2", 1, 2, 2, 1},
      {"LeadingZero=3\nVAlign=3", "", 0, 0, 2, 1},
      {"LeadingZero=0\nVAlign=2", "LeadingZero=3\nVAlign=9", 0, 0, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.defaultSkin) + " / " + c.userSkin);
    // The same keys in Date and Time; HAlignP/Type are read from Date,
    // LeadingZero/VAlign from Time.
    WriteDefault(std::string("[Date]\n") + c.defaultSkin + "\n[Time]\n" + c.defaultSkin + "\n");
    WriteUser(std::string("[Date]\n") + c.userSkin + "\n[Time]\n" + c.userSkin + "\n");
    LoadUser();
    EXPECT_EQ(skin.dateHAlignP, c.hAlignP);
    EXPECT_EQ(skin.dateType, c.type);
    EXPECT_EQ(skin.timeLeadingZero, c.leadingZero);
    EXPECT_EQ(skin.timeVAlign, c.vAlign);
  }
}

// The sign is dropped first, then the size is held between 4 and a maximum that differs by
// section: 36 for Date, 14 for Moon, 12 for RiseSet. So -3 becomes 3 and then 4, and 13 is cut in
// RiseSet alone. Zero is exempt from the minimum and stays 0. The most negative LONG has no
// positive counterpart, yet must still end at the maximum.
TEST_F(SkinFixture, FontSizesArePositiveAndClamped) {
  struct {
    const char* raw;
    LONG date, moon, riseSet;
  } const cases[] = {
      {"-12", 12, 12, 12}, {"2", 4, 4, 4},       {"-3", 4, 4, 4},   {"100", 36, 14, 12},
      {"0", 0, 0, 0},      {"13", 13, 13, 12},   {"36", 36, 14, 12}, {"-2147483648", 36, 14, 12},
      {"x", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    const std::string line = std::string("FontSize=") + c.raw + "\n";
    WriteDefault("[Date]\n" + line + "[Moon]\n" + line + "[RiseSet]\n" + line);
    Load();
    EXPECT_EQ(skin.dateFontSize, c.date);
    EXPECT_EQ(skin.moonFontSize, c.moon);
    EXPECT_EQ(skin.riseSetFontSize, c.riseSet);
  }
}

TEST_F(SkinFixture, FontSizeOfTheUserSkinOverDefault) {
  WriteDefault("[Date]\nFontSize=-20\n");
  WriteUser("[Date]\nFontSize=-2\n[Moon]\nFontSize=bad\n");
  LoadUser();
  EXPECT_EQ(skin.dateFontSize, 4);
  // The recorded original is 2, not -2, because the sign is removed before the clamp sees the
  // value.
  EXPECT_EQ(trace.clampedFrom["Date.FontSize"], 2);
  EXPECT_EQ(skin.moonFontSize, 0);
}

// Panel, Date and Moon colours lose their top byte, so 0x01FF8040 becomes 0xFF8040 and -1 becomes
// 0xFFFFFF. RiseSet colours keep all 32 bits. Both passes have to agree on this, hence the loop.
TEST_F(SkinFixture, ColoursKeep24BitsExceptRiseSet) {
  const std::string colours =
      "[Panel]\nColor=0x01FF8040\n[Date]\nNormalColor=0xFF123456\nHighlightColor=-1\n"
      "[Moon]\nNormalColor=0x7F000001\n[RiseSet]\nSunBarLightColor=0x01FF8040\nMoonTextNormalColor=-1\n";
  for (bool inUserSkin : {false, true}) {
    SCOPED_TRACE(inUserSkin ? "user skin" : "Default.skn");
    if (inUserSkin) {
      // Default.skn still holds the colours from the first turn; emptying it makes the user's skin
      // their sole source.
      WriteDefault("");
      WriteUser(colours);
      LoadUser();
    } else {
      WriteDefault(colours);
      Load();
    }
    EXPECT_EQ(skin.panelColor, 0xFF8040u);
    EXPECT_EQ(skin.dateNormalColor, 0x123456u);
    EXPECT_EQ(skin.dateHighlightColor, 0xFFFFFFu);
    EXPECT_EQ(skin.moonNormalColor, 0x000001u);
    EXPECT_EQ(skin.sunBarLightColor, 0x01FF8040u);
    EXPECT_EQ(skin.moonTextNormalColor, 0xFFFFFFFFu);
  }
}

// Panel margins, paddings and spacings have limits that grow with the dpi: LeftMargin=100 is cut
// to 16 at 96 dpi and to 32 at 192. DigitSpacing stops at minus that same limit, MarkerSpacing at
// half of it. The P and L margins stop at 1024 at either dpi, and negative margins become 0.
TEST_F(SkinFixture, MarginsAndSpacingsClampAtTheScreenResolution) {
  struct {
    const SkinMetrics* metrics;
    LONG left, top, padding, digitSpacing, markerSpacing;
  } const cases[] = {
      {&kAt96, 16, 0, 16, -16, 8},
      {&kAt192, 32, 0, 32, -32, 16},
  };
  WriteDefault(
      "[Panel]\nLeftMargin=100\nTopMargin=-3\nBottomPadding=1000\n"
      "[Time]\nDigitSpacing=-100\nMarkerSpacing=100\nRightMarginL=-1\n"
      "[Date]\nLeftMarginP=2000\nRightMarginP=1024\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.metrics->dpiX);
    Load(WideString(), *c.metrics);
    EXPECT_EQ(skin.panelLeftMargin, c.left);
    EXPECT_EQ(skin.panelTopMargin, c.top);
    EXPECT_EQ(skin.panelBottomPadding, c.padding);
    EXPECT_EQ(skin.timeDigitSpacing, c.digitSpacing);
    EXPECT_EQ(skin.timeMarkerSpacing, c.markerSpacing);
    EXPECT_EQ(skin.timeRightMarginL, 0);
    EXPECT_EQ(skin.dateLeftMarginP, 1024);
    EXPECT_EQ(skin.dateRightMarginP, 1024);
    EXPECT_EQ(trace.clampedFrom["Panel.LeftMargin"], 100);
    EXPECT_EQ(trace.clampedFrom["Time.DigitSpacing"], -100);
    // Exactly 1024 is within the limit, so no clamp is reported. The check uses count because
    // indexing the map would insert an entry.
    EXPECT_EQ(trace.clampedFrom.count("Date.RightMarginP"), 0u);
  }
}

// An empty Format in the user's skin counts as a value and clears the one from Default.skn, unlike
// an empty file name. Leaving the key out, as in the second half, keeps it.
TEST_F(SkinFixture, FormatOfTheUserSkin) {
  WriteDefault("[Date]\nType=2\nFormat=yyyy/MM/dd\n");
  WriteUser("[Date]\nFormat=\n");
  LoadUser();
  EXPECT_TRUE(skin.dateFormat.empty());
  EXPECT_EQ(trace.source["Date.Format"], SkinLayer::User);

  WriteUser("[Date]\nType=3\n");
  LoadUser();
  EXPECT_EQ(skin.dateFormat, TEXT("yyyy/MM/dd"));
  EXPECT_EQ(skin.dateType, 3u);
}

TEST_F(SkinFixture, FormatConvertsFromShiftJis) {
  selenodia::device::SetSetting("codepage", "932");
  // The literal is split before the d because d is a hex digit and would otherwise be read as part
  // of the \x8e escape. The byte pairs are the two characters in code page 932, so the page must
  // be set before the load.
  WriteUser("[Date]\nFormat=M\x8c\x8e" "d\x93\xfa\n");  // "M月d日"
  LoadUser();
  EXPECT_EQ(skin.dateFormat, TEXT("M\u6708d\u65E5"));
}

TEST_F(SkinFixture, EmptyOrMissingUserSkinKeepsTheFirstPass) {
  WriteDefault("[Panel]\nOpacity=50\n[Moon]\nImageFile=m.bmp\nShowAge=0\n[Time]\nLeadingZero=1\n");
  Load();
  // A copy, since the loads below overwrite skin. Digit spacing is not set in Default.skn, so the
  // comparison covers a built-in value as well as values read from the file.
  const SkinSettings firstPass = skin;

  for (bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "empty user skin" : "missing user skin");
    if (exists) WriteUser("");
    // None.skn is never written, so the Blue.skn left by the first turn does not affect the
    // second. The fields come out the same both times; the loaded flag is what tells an empty file
    // from a missing one.
    Load(exists ? TEXT("\\Storage Card\\Skins\\Blue.skn") : TEXT("\\Storage Card\\Skins\\None.skn"));
    EXPECT_EQ(skin.panelOpacity, firstPass.panelOpacity);
    EXPECT_EQ(skin.moonImageFile, firstPass.moonImageFile);
    EXPECT_EQ(skin.moonShowAge, firstPass.moonShowAge);
    EXPECT_EQ(skin.timeLeadingZero, firstPass.timeLeadingZero);
    EXPECT_EQ(skin.timeDigitSpacing, firstPass.timeDigitSpacing);
    ASSERT_EQ(trace.loaded.size(), 2u);
    EXPECT_EQ(trace.loaded[1], exists);
  }
}

// Any non-zero number is true, so the user's Visible=2 overrides 0. Words are not numbers and
// change nothing: yes leaves the built-in true, and no leaves the 0 from Default.skn.
TEST_F(SkinFixture, BoolsAndTheDateLine) {
  WriteDefault("[Date]\nVisible=0\nUseThemeColor=yes\n[Moon]\nShowLit=0\n[RiseSet]\nUseThemeTextColor=0\n");
  WriteUser("[Date]\nVisible=2\n[Moon]\nShowLit=no\n");
  LoadUser();
  EXPECT_TRUE(skin.dateVisible);
  EXPECT_TRUE(skin.dateUseThemeColor);
  EXPECT_FALSE(skin.moonShowLit);
  EXPECT_FALSE(skin.riseSetUseThemeTextColor);
}

TEST_F(SkinFixture, EveryKeyReachesItsOwnField) {
  // Every key with a value unlike its default and unlike every other key's.
  WriteUser(
      "[Panel]\nColor=101\nOpacity=102\nLeftMargin=3\nTopMargin=4\nRightMargin=5\nBottomMargin=6\n"
      "LeftPadding=7\nTopPadding=8\nRightPadding=9\nBottomPadding=10\n"
      "[Date]\nVisible=0\nUseThemeColor=0\nNormalColor=111\nHighlightColor=112\nFontSize=13\n"
      "HAlignP=1\nHAlignL=2\nLeftMarginP=114\nLeftMarginL=115\nRightMarginP=116\nRightMarginL=117\n"
      "Type=3\nFormat=f\n"
      "[Moon]\nImageFile=i\nMaskFile=m\nShowAge=0\nShowLit=0\nUseThemeColor=0\nNormalColor=121\n"
      "HighlightColor=122\nFontSize=11\nVAlign=2\n"
      "[Time]\nDigitFile=d\nMarkerFile=k\nLeadingZero=1\nDigitSpacing=12\nMarkerSpacing=-7\n"
      "HAlignP=0\nHAlignL=2\nLeftMarginP=131\nLeftMarginL=132\nRightMarginP=133\nRightMarginL=134\n"
      "VAlign=0\n"
      "[RiseSet]\nIconFile=c\nSunBarFrameColor=141\nSunBarDarkColor=142\nSunBarLightColor=143\n"
      "MoonBarFrameColor=144\nMoonBarDarkColor=145\nMoonBarLightColor=146\nFontSize=9\n"
      "UseThemeTextColor=0\nSunTextNormalColor=147\nSunTextHighlightColor=148\n"
      "MoonTextNormalColor=149\nMoonTextHighlightColor=150\n");
  LoadUser();
  // The folder is upper-cased while the names after it keep the case written in the skin.
  const WideString dir = TEXT("\\STORAGE CARD\\SKINS\\");
  EXPECT_EQ(skin.panelColor, 101u);
  EXPECT_EQ(skin.panelOpacity, 100);  // clamped from 102
  EXPECT_EQ(skin.panelLeftMargin, 3);
  EXPECT_EQ(skin.panelTopMargin, 4);
  EXPECT_EQ(skin.panelRightMargin, 5);
  EXPECT_EQ(skin.panelBottomMargin, 6);
  EXPECT_EQ(skin.panelLeftPadding, 7);
  EXPECT_EQ(skin.panelTopPadding, 8);
  EXPECT_EQ(skin.panelRightPadding, 9);
  EXPECT_EQ(skin.panelBottomPadding, 10);
  EXPECT_FALSE(skin.dateVisible);
  EXPECT_FALSE(skin.dateUseThemeColor);
  EXPECT_EQ(skin.dateNormalColor, 111u);
  EXPECT_EQ(skin.dateHighlightColor, 112u);
  EXPECT_EQ(skin.dateFontSize, 13);
  EXPECT_EQ(skin.dateHAlignP, 1u);
  EXPECT_EQ(skin.dateHAlignL, 2u);
  EXPECT_EQ(skin.dateLeftMarginP, 114);
  EXPECT_EQ(skin.dateLeftMarginL, 115);
  EXPECT_EQ(skin.dateRightMarginP, 116);
  EXPECT_EQ(skin.dateRightMarginL, 117);
  EXPECT_EQ(skin.dateType, 3u);
  EXPECT_EQ(skin.dateFormat, TEXT("f"));
  EXPECT_EQ(skin.moonImageFile, dir + TEXT("i"));
  EXPECT_EQ(skin.moonMaskFile, dir + TEXT("m"));
  EXPECT_FALSE(skin.moonShowAge);
  EXPECT_FALSE(skin.moonShowLit);
  EXPECT_FALSE(skin.moonUseThemeColor);
  EXPECT_EQ(skin.moonNormalColor, 121u);
  EXPECT_EQ(skin.moonHighlightColor, 122u);
  EXPECT_EQ(skin.moonFontSize, 11);
  EXPECT_EQ(skin.moonVAlign, 2u);
  EXPECT_EQ(skin.timeDigitFile, dir + TEXT("d"));
  EXPECT_EQ(skin.timeMarkerFile, dir + TEXT("k"));
  EXPECT_EQ(skin.timeLeadingZero, 1u);
  EXPECT_EQ(skin.timeDigitSpacing, 12);
  EXPECT_EQ(skin.timeMarkerSpacing, -7);
  EXPECT_EQ(skin.timeHAlignP, 0u);
  EXPECT_EQ(skin.timeHAlignL, 2u);
  EXPECT_EQ(skin.timeLeftMarginP, 131);
  EXPECT_EQ(skin.timeLeftMarginL, 132);
  EXPECT_EQ(skin.timeRightMarginP, 133);
  EXPECT_EQ(skin.timeRightMarginL, 134);
  EXPECT_EQ(skin.timeVAlign, 0u);
  EXPECT_EQ(skin.riseSetIconFile, dir + TEXT("c"));
  EXPECT_EQ(skin.sunBarFrameColor, 141u);
  EXPECT_EQ(skin.sunBarDarkColor, 142u);
  EXPECT_EQ(skin.sunBarLightColor, 143u);
  EXPECT_EQ(skin.moonBarFrameColor, 144u);
  EXPECT_EQ(skin.moonBarDarkColor, 145u);
  EXPECT_EQ(skin.moonBarLightColor, 146u);
  EXPECT_EQ(skin.riseSetFontSize, 9);
  EXPECT_FALSE(skin.riseSetUseThemeTextColor);
  EXPECT_EQ(skin.sunTextNormalColor, 147u);
  EXPECT_EQ(skin.sunTextHighlightColor, 148u);
  EXPECT_EQ(skin.moonTextNormalColor, 149u);
  EXPECT_EQ(skin.moonTextHighlightColor, 150u);
  // Walks the key table itself, so a key added there also needs a line in the skin text above.
  for (const SkinKeyInfo& key : SkinKeys())
    EXPECT_EQ(trace.source[std::string(key.section) + "." + key.key], SkinLayer::User) << key.key;
  // Opacity is the one clamp expected, so the other numbers in the text must stay inside the
  // limits for 96 dpi, such as 12 for DigitSpacing and 9 for the RiseSet font.
  EXPECT_EQ(trace.clampedFrom.size(), 1u);
}

}  // namespace
