// The property sheet and its pages, driven through the real sheet of the
// real library: what each page shows, what OK writes to the settings key,
// the registration and assignment pages working together, and the checks
// of the location page.

#include "sheet_support.h"

#include <commdlg.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace configtest;

const std::u16string kClockName = TEXT("時計とアラーム");

class Sheet : public SheetDevice {};

// Tells the page by a control that no other page has, looked up while the sheet runs. A start page
// outside 0 to 4 opens the first page, -1 included. Every sheet here is cancelled, so the key must
// still be empty at the end.
TEST_F(Sheet, OpensAtTheStartPageAndOutOfRangeAtTheFirst) {
  struct Case {
    int start;
    int control;  // a control only that page has
  } cases[] = {{0, kSkinEdit}, {1, kSlotList}, {2, kDateList}, {3, kLatitudeEdit}, {4, kLink},
               {5, kSkinEdit}, {99, kSkinEdit}, {-1, kSkinEdit}};
  for (const Case& c : cases) {
    bool found = false;
    EXPECT_TRUE(RunSheet(c.start, [&] {
      found = GetDlgItem(CurrentPage(), c.control) != NULL;
      automation::PressCancel();
    }));
    EXPECT_TRUE(found) << "start page " << c.start;
  }
  EXPECT_EQ(ReadSettingsKey(), KeyContents{});
}

// Walks through the first four pages before pressing OK, because a page must not turn what it
// merely shows into a change.
TEST_F(Sheet, AnEmptyKeyShowsTheDefaultsAndOkWritesTheSixValues) {
  EXPECT_TRUE(RunSheet(0, [] {
    EXPECT_EQ(Text(kSkinEdit), TEXT(""));
    EXPECT_EQ(automation::ControlChecked(kShowRiseSet), BST_CHECKED);
    EXPECT_EQ(automation::ControlChecked(kTapSelect), BST_CHECKED);

    ASSERT_TRUE(automation::ChooseTab(1));
    EXPECT_EQ(Text(kSlotList), TEXT("Action1"));
    EXPECT_EQ(Entries(kSlotList), (std::vector<std::u16string>{TEXT("Action1"), TEXT("Action2"), TEXT("Action3"), TEXT("Action4")}));
    EXPECT_EQ(Text(kSlotFile), TEXT("\\Windows\\clock.exe"));
    EXPECT_EQ(Text(kSlotParam), TEXT(""));
    EXPECT_EQ(Text(kSlotName), kClockName);
    EXPECT_EQ(automation::ControlChecked(kSlotConfirm), BST_UNCHECKED);

    ASSERT_TRUE(automation::ChooseTab(2));
    EXPECT_EQ(Text(kDateList), kClockName);
    EXPECT_EQ(Text(kMoonList), TEXT("表示切替え"));
    EXPECT_EQ(Text(kTimeList), kClockName);
    EXPECT_EQ(Text(kRiseSetList), kClockName);
    // Slots with a file are offered after the two fixed entries, so with the first slot alone
    // filled the list has three.
    EXPECT_EQ(Entries(kMoonList), (std::vector<std::u16string>{TEXT("なし"), TEXT("表示切替え"), kClockName}));

    ASSERT_TRUE(automation::ChooseTab(3));
    EXPECT_EQ(Text(kLatitudeEdit), TEXT("35.658099"));
    EXPECT_EQ(Text(kLongitudeEdit), TEXT("139.741354"));
    automation::PressOk();
  }));
  // Visiting every page changed nothing, the location included.
  KeyContents expected = {
      {"ActionFile", Sz(TEXT("\\Windows\\clock.exe"))}, {"ActionName", Sz(kClockName)},
      {"DateActionID", Dword(2)}, {"MoonActionID", Dword(1)},
      {"TimeActionID", Dword(2)}, {"RiseSetActionID", Dword(2)},
  };
  EXPECT_EQ(ReadSettingsKey(), expected);
}

// The general page is left with its edits made, so this also shows that changing tabs does not
// write to the key.
TEST_F(Sheet, CancelWritesNothing) {
  EXPECT_TRUE(RunSheet(0, [] {
    Retype(kSkinEdit, TEXT("\\Skins\\Night.skn"));
    ASSERT_TRUE(automation::ClickControl(kShowRiseSet));
    ASSERT_TRUE(automation::ChooseTab(3));
    Retype(kLatitudeEdit, TEXT("10"));
    automation::PressCancel();
  }));
  EXPECT_EQ(ReadSettingsKey(), KeyContents{});
}

TEST_F(Sheet, TheGeneralPageStoresItsControls) {
  SetSetting(TEXT("SkinFile"), Sz(TEXT("\\Skins\\Night.skn")));
  EXPECT_TRUE(RunSheet(0, [] {
    EXPECT_EQ(Text(kSkinEdit), TEXT("\\Skins\\Night.skn"));
    ASSERT_TRUE(automation::ClickControl(kSkinReset));
    EXPECT_EQ(Text(kSkinEdit), TEXT(""));
    Retype(kSkinEdit, TEXT("  \\Skins\\Day.skn "));
    // Both boxes start checked, as a missing flag counts as on. One click each clears them, and
    // the 0 then differs from what the key yields and is written.
    ASSERT_TRUE(automation::ClickControl(kShowRiseSet));
    ASSERT_TRUE(automation::ClickControl(kTapSelect));
    automation::PressOk();
  }));
  KeyContents key = ReadSettingsKey();
  EXPECT_EQ(key["SkinFile"], Sz(TEXT("\\Skins\\Day.skn")));
  EXPECT_EQ(key["ShowRiseSetPage"], Dword(0));
  EXPECT_EQ(key["TapSelectEnabled"], Dword(0));
}

TEST_F(Sheet, ACaseOnlyChangeOfTheSkinPathWritesNothing) {
  SetSetting(TEXT("SkinFile"), Sz(TEXT("\\Skins\\Night.skn")));
  ConfigSettings record = Loaded();
  SaveSettings(&record);  // the rest of the key as the sheet would leave it
  KeyContents before = ReadSettingsKey();
  EXPECT_TRUE(RunSheet(0, [] {
    Retype(kSkinEdit, TEXT("\\SKINS\\night.SKN"));
    automation::PressOk();
  }));
  EXPECT_EQ(ReadSettingsKey(), before);
}

TEST_F(Sheet, AStoredEmptyNameOfAFileShowsAndSavesTheDerivedName) {
  SetSetting(TEXT("ActionFile"), Sz(TEXT("\\Program Files\\Timer.exe")));
  SetSetting(TEXT("ActionName"), Sz(TEXT("")));
  // The file is not the clock, so the name comes from its path: Timer.exe gives "Timer". Nobody
  // types it, yet OK stores it in place of the empty one.
  EXPECT_TRUE(RunSheet(1, [] {
    EXPECT_EQ(Text(kSlotName), TEXT("Timer"));
    automation::PressOk();
  }));
  EXPECT_EQ(ReadSettingsKey()["ActionName"], Sz(TEXT("Timer")));
}

// Follows one slot through both pages. What a page holds is handed over when its tab is left, so
// the assignment lists show a slot typed a moment ago, and a slot emptied again sets its areas to
// none.
TEST_F(Sheet, ASlotRegisteredIsOfferedInEveryListAndItsRemovalFreesTheAreas) {
  EXPECT_TRUE(RunSheet(1, [] {
    ASSERT_TRUE(automation::ChooseEntry(kSlotList, 1));
    EXPECT_EQ(Text(kSlotFile), TEXT(""));
    Retype(kSlotFile, TEXT("\\Windows\\Timer.exe"));
    Retype(kSlotParam, TEXT("-start"));

    ASSERT_TRUE(automation::ChooseTab(2));
    // The order is none, switch the display, then the slots with a file, which here makes an
    // entry's position equal to its action id: Timer is entry 3.
    const std::vector<std::u16string> offered = {TEXT("なし"), TEXT("表示切替え"), kClockName, TEXT("Timer")};
    for (int list : {kDateList, kMoonList, kTimeList, kRiseSetList}) EXPECT_EQ(Entries(list), offered) << list;
    ASSERT_TRUE(automation::ChooseEntry(kDateList, TEXT("Timer")));
    ASSERT_TRUE(automation::ChooseEntry(kRiseSetList, TEXT("Timer")));
    ASSERT_TRUE(automation::ChooseEntry(kMoonList, TEXT("なし")));

    // Back on the registration page the same slot is shown; emptying its
    // file frees the areas that ran it.
    ASSERT_TRUE(automation::ChooseTab(1));
    EXPECT_EQ(Text(kSlotList), TEXT("Action2"));
    EXPECT_EQ(Text(kSlotName), TEXT("Timer"));
    EXPECT_EQ(Text(kSlotParam), TEXT("-start"));
    // The parameters are left in their edit; without a file they are dropped, and the slot is no
    // longer offered.
    Retype(kSlotFile, TEXT(""));
    ASSERT_TRUE(automation::ChooseTab(2));
    EXPECT_EQ(Entries(kDateList), (std::vector<std::u16string>{TEXT("なし"), TEXT("表示切替え"), kClockName}));
    // The date and the rise and set areas ran the removed slot and fall back to none. The moon was
    // set to none above, and the time still runs the clock, which the removal must leave alone.
    EXPECT_EQ(Text(kDateList), TEXT("なし"));
    EXPECT_EQ(Text(kMoonList), TEXT("なし"));
    EXPECT_EQ(Text(kTimeList), kClockName);
    EXPECT_EQ(Text(kRiseSetList), TEXT("なし"));
    automation::PressOk();
  }));
  KeyContents key = ReadSettingsKey();
  // None (0) is what the comparison takes a missing id for: not written.
  EXPECT_EQ(key.count("DateActionID"), 0u);
  EXPECT_EQ(key.count("MoonActionID"), 0u);
  EXPECT_EQ(key["TimeActionID"], Dword(2));
  EXPECT_EQ(key.count("RiseSetActionID"), 0u);
  EXPECT_EQ(key.count("ActionFile2"), 0u);  // empty, as the item reads a missing one
  EXPECT_EQ(key.count("ActionParam2"), 0u);
}

// The page shows one slot at a time, so choosing another in the list must first store the controls
// of the slot left and then show the new one. Without that the edits would be lost or end up in
// the wrong slot.
TEST_F(Sheet, ChangingTheSlotStoresTheOneLeft) {
  EXPECT_TRUE(RunSheet(1, [] {
    ASSERT_TRUE(automation::ChooseEntry(kSlotList, 3));
    Retype(kSlotFile, TEXT("\\Windows\\calc.exe"));
    // The typed name wins over the derived "calc" and loses its outer spaces on being stored.
    Retype(kSlotName, TEXT("  電卓  "));
    ASSERT_TRUE(automation::ClickControl(kSlotConfirm));
    ASSERT_TRUE(automation::ChooseEntry(kSlotList, 2));
    Retype(kSlotName, TEXT("No file"));  // dropped: slot 3 has no file
    ASSERT_TRUE(automation::ChooseEntry(kSlotList, 3));
    EXPECT_EQ(Text(kSlotName), TEXT("電卓"));
    EXPECT_EQ(automation::ControlChecked(kSlotConfirm), BST_CHECKED);
    ASSERT_TRUE(automation::ChooseEntry(kSlotList, 2));
    EXPECT_EQ(Text(kSlotName), TEXT(""));
    automation::PressOk();
  }));
  KeyContents key = ReadSettingsKey();
  EXPECT_EQ(key["ActionFile4"], Sz(TEXT("\\Windows\\calc.exe")));
  EXPECT_EQ(key["ActionName4"], Sz(TEXT("電卓")));
  EXPECT_EQ(key["ActionConfirm4"], Dword(1));
  EXPECT_EQ(key.count("ActionName3"), 0u);
}

TEST_F(Sheet, ResetRestoresTheClockOnSlotOneAndEmptiesTheOthers) {
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_TRUE(RunSheet(1, [slot] {
      ASSERT_TRUE(automation::ChooseEntry(kSlotList, slot));
      Retype(kSlotFile, TEXT("\\Windows\\pword.exe"));
      Retype(kSlotParam, TEXT("-new"));
      Retype(kSlotName, TEXT("Word"));
      ASSERT_TRUE(automation::ClickControl(kSlotConfirm));
      // Reset acts on the slot shown and refreshes the page at once, undoing all four things
      // changed above.
      ASSERT_TRUE(automation::ClickControl(kSlotReset));
      EXPECT_EQ(Text(kSlotFile), slot == 0 ? TEXT("\\Windows\\clock.exe") : TEXT(""));
      EXPECT_EQ(Text(kSlotParam), TEXT(""));
      EXPECT_EQ(Text(kSlotName), slot == 0 ? kClockName : TEXT(""));
      EXPECT_EQ(automation::ControlChecked(kSlotConfirm), BST_UNCHECKED);
      automation::PressCancel();
    }));
  }
}

// ---- Choosing files -------------------------------------------------------------

class Choosing : public SheetDevice {
 protected:
  // The base must come first, as it sets up the device. The files are real ones because a chooser
  // refuses a path that does not exist, as the skin test shows.
  void SetUp() override {
    SheetDevice::SetUp();
    device.WriteFile("Program Files/Tools/Timer.exe", "program");
    device.WriteFile("Skins/Night.skn", "[Skin]\n");
  }
};

TEST_F(Choosing, AProgramChosenReplacesTheOptionsAndNamesTheSlot) {
  EXPECT_TRUE(RunSheet(1, [] {
    Retype(kSlotParam, TEXT("-alarm"));
    // The answer is laid ready before the click because the chooser is modal: it has opened and
    // closed by the time ClickControl returns.
    automation::AnswerNextFileChooser(TEXT("\\Program Files\\Tools\\Timer.exe"));
    ASSERT_TRUE(automation::ClickControl(kSlotChoose));
    EXPECT_EQ(Text(kSlotFile), TEXT("\\Program Files\\Tools\\Timer.exe"));
    EXPECT_EQ(Text(kSlotParam), TEXT(""));
    EXPECT_EQ(Text(kSlotName), TEXT("Timer"));

    // A cancelled chooser must leave the slot as it was. It still gets a record, so two are
    // counted below.
    automation::CancelNextFileChooser();
    ASSERT_TRUE(automation::ClickControl(kSlotChoose));
    EXPECT_EQ(Text(kSlotFile), TEXT("\\Program Files\\Tools\\Timer.exe"));
    automation::PressOk();
  }));
  std::vector<automation::FileChooserRecord> choosers = automation::FileChoosers();
  ASSERT_EQ(choosers.size(), 2u);
  using Filters = std::vector<std::pair<std::u16string, std::u16string>>;
  EXPECT_EQ(choosers[0].filters, (Filters{{TEXT("All file(*.*)"), TEXT("*.*")}}));
  EXPECT_TRUE(choosers[0].flags & OFN_FILEMUSTEXIST);
  EXPECT_EQ(choosers[0].answer, TEXT("\\Program Files\\Tools\\Timer.exe"));
  KeyContents key = ReadSettingsKey();
  EXPECT_EQ(key["ActionFile"], Sz(TEXT("\\Program Files\\Tools\\Timer.exe")));
  EXPECT_EQ(key["ActionName"], Sz(TEXT("Timer")));
  EXPECT_EQ(key.count("ActionParam"), 0u);
}

TEST_F(Choosing, ASkinChosenMustExist) {
  EXPECT_TRUE(RunSheet(0, [] {
    automation::AnswerNextFileChooser(TEXT("\\Skins\\Missing.skn"));  // refused, then cancelled
    ASSERT_TRUE(automation::ClickControl(kSkinChoose));
    EXPECT_EQ(Text(kSkinEdit), TEXT(""));
    automation::AnswerNextFileChooser(TEXT("\\Skins\\Night.skn"));
    ASSERT_TRUE(automation::ClickControl(kSkinChoose));
    EXPECT_EQ(Text(kSkinEdit), TEXT("\\Skins\\Night.skn"));
    automation::PressOk();
  }));
  std::vector<automation::FileChooserRecord> choosers = automation::FileChoosers();
  ASSERT_EQ(choosers.size(), 2u);
  using Filters = std::vector<std::pair<std::u16string, std::u16string>>;
  EXPECT_EQ(choosers[0].filters, (Filters{{TEXT("Skin file(*.skn)"), TEXT("*.skn")}}));
  EXPECT_TRUE(choosers[0].refused);
  EXPECT_EQ(ReadSettingsKey()["SkinFile"], Sz(TEXT("\\Skins\\Night.skn")));
}

TEST_F(Choosing, TheOutsideChooserInWindowsIsUsedInstead) {
  // Beside the library it is not taken ...
  Install(SELENODIA_OUTSIDE_CHOOSER, "gsgetfile.dll");
  EXPECT_TRUE(RunSheet(1, [] {
    automation::CancelNextFileChooser();
    ASSERT_TRUE(automation::ClickControl(kSlotChoose));
    EXPECT_EQ(Text(kSlotFile), TEXT("\\Windows\\clock.exe"));
    automation::PressCancel();
  }));
  // One record means that the system's file chooser was opened, so the copy beside the library was
  // not used.
  EXPECT_EQ(automation::FileChoosers().size(), 1u);

  // ... in \Windows it is, for both pages.
  std::filesystem::create_directories(device.files() / "Windows");
  std::filesystem::copy_file(SELENODIA_OUTSIDE_CHOOSER, device.files() / "Windows" / "gsgetfile.dll");
  automation::ClearRecords();
  EXPECT_TRUE(RunSheet(1, [] {
    // No answer is prepared: the outside chooser returns a path by itself. The skin page below
    // takes it too, although it does not end in .skn.
    ASSERT_TRUE(automation::ClickControl(kSlotChoose));
    EXPECT_EQ(Text(kSlotFile), TEXT("\\Outside\\Chosen.exe"));
    EXPECT_EQ(Text(kSlotName), TEXT("Chosen"));
    ASSERT_TRUE(automation::ChooseTab(0));
    ASSERT_TRUE(automation::ClickControl(kSkinChoose));
    EXPECT_EQ(Text(kSkinEdit), TEXT("\\Outside\\Chosen.exe"));
    automation::PressCancel();
  }));
  EXPECT_EQ(automation::FileChoosers().size(), 0u);
}

// ---- The location page ------------------------------------------------------

struct AngleCase {
  const char16_t* latitude;
  const char16_t* longitude;
  int failing;      // 0, or the edit that keeps the focus
  // In degrees, after the longitude has been brought into the half turn either side of 0; left
  // empty where the case is refused.
  double stored[2];  // the angles written when accepted
};

class Location : public SheetDevice {
 protected:
  // The message is a parameter next to the locale because its text follows the device's language;
  // a fixture for another language passes both.
  explicit Location(const char* locale = "ja-JP", const char16_t* invalidAngle = TEXT("正しい角度を入力してください。"))
      : SheetDevice(locale), invalidAngle(invalidAngle) {}

  // Types both angles, presses OK and checks one of two outcomes. An accepted pair closes the
  // sheet without a message and is stored encoded. A refused one brings one warning, keeps the
  // sheet open with the focus in the edit at fault, and leaves the key alone.
  void Check(const AngleCase& c) {
    SCOPED_TRACE(selenodia::text::Utf8(c.latitude) + " / " + selenodia::text::Utf8(c.longitude));
    // Known values for every case: a refused one must leave exactly these, and nothing from the
    // case before can make an accepted one pass.
    SetSetting(TEXT("Latitude"), Dword(static_cast<DWORD>(kDefaultLatitude)));
    SetSetting(TEXT("Longitude"), Dword(static_cast<DWORD>(kDefaultLongitude)));
    automation::ClearRecords();
    HWND focus = NULL, failingEdit = NULL;
    bool panel = false;
    EXPECT_TRUE(RunSheet(3, [&] {
      Retype(kLatitudeEdit, c.latitude);
      Retype(kLongitudeEdit, c.longitude);
      panel = automation::InputPanelShown();
      automation::PressOk();
      // An accepted OK has closed the sheet, so there is no page to look at and nothing to cancel.
      // After a refusal it is still open: the focus must be read now, and the cancel has to end
      // it.
      if (!c.failing) return;  // closed
      focus = GetFocus();
      failingEdit = GetDlgItem(CurrentPage(), c.failing);
      EXPECT_NE(failingEdit, nullptr);
      automation::PressCancel();
    }));
    EXPECT_TRUE(panel) << "the input panel follows the page's edits";
    std::vector<automation::MessageBoxRecord> boxes = automation::MessageBoxes();
    KeyContents key = ReadSettingsKey();
    if (c.failing) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, invalidAngle);
      EXPECT_EQ(boxes[0].caption, TEXT("Selenodia"));
      EXPECT_EQ(boxes[0].type, static_cast<unsigned>(MB_ICONWARNING | MB_OK));
      EXPECT_EQ(focus, failingEdit);
      EXPECT_EQ(key["Latitude"], Dword(static_cast<DWORD>(kDefaultLatitude)));
      EXPECT_EQ(key["Longitude"], Dword(static_cast<DWORD>(kDefaultLongitude)));
    } else {
      EXPECT_EQ(boxes.size(), 0u);
      EXPECT_EQ(key["Latitude"], Dword(static_cast<DWORD>(EncodeLocation(c.stored[0]))));
      EXPECT_EQ(key["Longitude"], Dword(static_cast<DWORD>(EncodeLocation(c.stored[1]))));
    }
  }

  const char16_t* invalidAngle;  // message 501 in the device's language
};

TEST_F(Location, AcceptedAndRefusedAngles) {
  // Latitudes pass up to 85 either way, the limit included. A longitude of 360 passes and -360.5
  // does not; what passes is wrapped to above -180 and up to 180: 190 - 360 = -170, and -180
  // becomes 180. Text after a space is ignored, text right after the number is not, and an empty
  // edit counts as 0. Exponents are read; hexadecimal, inf, nan and a value too large for a double
  // are refused.
  const AngleCase cases[] = {
      {TEXT("85"), TEXT("0"), 0, {85, 0}},
      {TEXT("-85"), TEXT("0"), 0, {-85, 0}},
      {TEXT("85.000001"), TEXT("0"), kLatitudeEdit, {}},
      {TEXT("0"), TEXT("360"), 0, {0, 0}},
      {TEXT("0"), TEXT("-360.5"), kLongitudeEdit, {}},
      {TEXT("0"), TEXT("180"), 0, {0, 180}},
      {TEXT("0"), TEXT("-180"), 0, {0, 180}},
      {TEXT("0"), TEXT("190"), 0, {0, -170}},
      {TEXT("12.5x"), TEXT("0"), kLatitudeEdit, {}},
      {TEXT("12.5 x"), TEXT("0"), 0, {12.5, 0}},
      {TEXT(""), TEXT(""), 0, {0, 0}},
      {TEXT("inf"), TEXT("0"), kLatitudeEdit, {}},
      {TEXT("0"), TEXT("nan"), kLongitudeEdit, {}},
      {TEXT("0x1p3"), TEXT("0"), kLatitudeEdit, {}},
      {TEXT("0"), TEXT("1e400"), kLongitudeEdit, {}},
      {TEXT("1e1"), TEXT("-1.5e2"), 0, {10, -150}},
      {TEXT("91"), TEXT("abc"), kLatitudeEdit, {}},  // both wrong: the latitude first
  };
  for (const AngleCase& c : cases) Check(c);
}

// An OK on another page never touches a stored location, in range or not.
TEST_F(Location, AnOkElsewhereKeepsAStoredLocationOffTheRange) {
  // 90 and 200 lie outside what the location page would store, yet fit the stored form, which
  // reaches to 512 degrees. The page is not visited here, so its limits must not be applied.
  const DWORD latitude = static_cast<DWORD>(EncodeLocation(90));
  const DWORD longitude = static_cast<DWORD>(EncodeLocation(200));
  SetSetting(TEXT("Latitude"), Dword(latitude));
  SetSetting(TEXT("Longitude"), Dword(longitude));
  EXPECT_TRUE(RunSheet(0, [] { automation::PressOk(); }));
  KeyContents key = ReadSettingsKey();
  EXPECT_EQ(key["Latitude"], Dword(latitude));
  EXPECT_EQ(key["Longitude"], Dword(longitude));
}

// A stored angle off the page's range shows inside it; leaving the page as
// shown writes nothing back, so the stored values stay as they were.
TEST_F(Location, AStoredAngleOutOfRangeShowsInsideItAndLeavesWithoutAMessage) {
  // The smallest LONG, written as a subtraction because 2147483648 does not fit an int. Divided by
  // 4194304 it is -512.
  const DWORD latitude = static_cast<DWORD>(-2147483647 - 1);  // -512 degrees
  const DWORD longitude = static_cast<DWORD>(EncodeLocation(400));
  SetSetting(TEXT("Latitude"), Dword(latitude));
  SetSetting(TEXT("Longitude"), Dword(longitude));
  automation::ClearRecords();
  EXPECT_TRUE(RunSheet(3, [] {
    // The two are brought into range differently: the latitude stops at its limit, so -512 shows
    // as -85, while the longitude wraps, 400 - 360 = 40.
    EXPECT_EQ(Text(kLatitudeEdit), TEXT("-85.000000"));
    EXPECT_EQ(Text(kLongitudeEdit), TEXT("40.000000"));
    automation::PressOk();
  }));
  EXPECT_TRUE(automation::MessageBoxes().empty());
  KeyContents key = ReadSettingsKey();
  EXPECT_EQ(key["Latitude"], Dword(latitude));
  EXPECT_EQ(key["Longitude"], Dword(longitude));

  // What the user types is stored, in range.
  EXPECT_TRUE(RunSheet(3, [] {
    // Only the latitude is typed. The longitude still reads as shown, so its stored 400 degrees
    // stay even though this OK saves the page.
    Retype(kLatitudeEdit, TEXT("-84"));
    automation::PressOk();
  }));
  key = ReadSettingsKey();
  EXPECT_EQ(key["Latitude"], Dword(static_cast<DWORD>(EncodeLocation(-84))));
  EXPECT_EQ(key["Longitude"], Dword(longitude));
}

TEST_F(Location, TheShownAngleKeepsTheStoredPrecision) {
  // 35.65809893608093 shows as 35.658099; leaving the text as shown keeps
  // the stored value instead of rounding it to the text.
  EXPECT_TRUE(RunSheet(3, [] {
    EXPECT_EQ(Text(kLatitudeEdit), TEXT("35.658099"));
    // The edit has been typed in but ends with the same text; what counts is the text, not whether
    // the user touched it.
    Retype(kLongitudeEdit, TEXT("139.741354"));  // typed again, the same as shown
    automation::PressOk();
  }));
  KeyContents key = ReadSettingsKey();
  // Both angles kept their defaults at full precision, and a missing angle counts as its default,
  // so neither is written.
  EXPECT_EQ(key.count("Latitude"), 0u);
  EXPECT_EQ(key.count("Longitude"), 0u);
}

TEST_F(Location, TheMoonOrientationListShowsWhatIsStoredAndOkWritesTheChoice) {
  // The position in the list is the stored number, 0 to 2; the stored 9 below shows the first
  // entry.
  const std::vector<std::u16string> offered = {TEXT("北を上に"), TEXT("南半球では逆さに"), TEXT("空に見える向き")};
  struct Case {
    bool present;
    DWORD stored;
    const char16_t* shown;
    const char16_t* chosen;  // nullptr: left as shown
    DWORD written;           // what the key holds after OK
  } cases[] = {
      {false, 0, TEXT("北を上に"), nullptr, 0xFFFFFFFF},
      {false, 0, TEXT("北を上に"), TEXT("空に見える向き"), 2},
      {true, 2, TEXT("空に見える向き"), TEXT("南半球では逆さに"), 1},
      {true, 9, TEXT("北を上に"), nullptr, 9},  // reads as 0, so stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.present << " " << c.stored);
    HKEY settings = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
    RegDeleteValueW(settings, TEXT("MoonOrientation"));
    CloseKey(settings);
    if (c.present) SetSetting(TEXT("MoonOrientation"), Dword(c.stored));
    EXPECT_TRUE(RunSheet(3, [&] {
      EXPECT_EQ(Entries(kOrientationList), offered);
      EXPECT_EQ(Text(kOrientationList), c.shown);
      if (c.chosen) {
        EXPECT_TRUE(automation::ChooseEntry(kOrientationList, c.chosen));
      }
      automation::PressOk();
    }));
    KeyContents key = ReadSettingsKey();
    if (c.written == 0xFFFFFFFF) {
      EXPECT_EQ(key.count("MoonOrientation"), 0u);
    } else {
      EXPECT_EQ(key["MoonOrientation"], Dword(c.written));
    }
  }
  // Cancel writes nothing.
  EXPECT_TRUE(RunSheet(3, [&] {
    EXPECT_TRUE(automation::ChooseEntry(kOrientationList, TEXT("空に見える向き")));
    automation::PressCancel();
  }));
  // 9 is what the last case left, so the cancelled choice of 2 has not been written.
  EXPECT_EQ(ReadSettingsKey()["MoonOrientation"], Dword(9));
}

// A German device: its numbers take a comma, its texts are the English ones.
class CommaLocation : public Location {
 protected:
  CommaLocation() : Location("de-DE", TEXT("Please enter a valid angle.")) {}
};

TEST_F(CommaLocation, AnglesShowWithACommaAndReadWithEither) {
  SetSetting(TEXT("Latitude"), Dword(static_cast<DWORD>(EncodeLocation(35.5))));
  EXPECT_TRUE(RunSheet(3, [] {
    EXPECT_EQ(Text(kLatitudeEdit), TEXT("35,500000"));
    EXPECT_EQ(Text(kLongitudeEdit), TEXT("139,741354"));
    automation::PressCancel();
  }));
  // Check stores the default location first, so the longitude typed in the first case equals the
  // text shown and keeps its full precision. A point is read as well as a comma, -190.5 + 360 =
  // 169.5, but not both in one number.
  const AngleCase cases[] = {
      {TEXT("35,500000"), TEXT("139,741354"), 0, {35.5, 139.74135398864746}},
      {TEXT("12,5"), TEXT("-190.5"), 0, {12.5, 169.5}},
      {TEXT("12,5x"), TEXT("0"), kLatitudeEdit, {}},
      {TEXT("1.234,5"), TEXT("0"), kLatitudeEdit, {}},
  };
  for (const AngleCase& c : cases) Check(c);
}

TEST_F(Sheet, TheInputMethodContextIsTakenAndGivenBack) {
  automation::ImeRecord before = automation::Ime();
  EXPECT_TRUE(RunSheet(0, [] { automation::PressCancel(); }));  // no owner: no context
  automation::ImeRecord withoutOwner = automation::Ime();
  // Without an owner the sheet makes exactly one enable call, with 0; the run with an owner below
  // adds none and holds one context while it is open.
  ASSERT_EQ(withoutOwner.enableCalls.size(), before.enableCalls.size() + 1);
  EXPECT_EQ(withoutOwner.enableCalls.back(), 0u);

  HWND owner = CreateWindowExW(0, TEXT("STATIC"), TEXT(""), WS_VISIBLE, 0, 0, 240, 320, NULL, NULL, NULL, NULL);
  ASSERT_NE(owner, nullptr);
  int inside = -1;
  EXPECT_TRUE(RunSheet(0, [&] {
    inside = automation::Ime().contextsOut;
    automation::PressCancel();
  }, owner));
  automation::ImeRecord after = automation::Ime();
  EXPECT_EQ(inside, withoutOwner.contextsOut + 1);
  EXPECT_EQ(after.contextsOut, withoutOwner.contextsOut);
  EXPECT_EQ(after.enableCalls.size(), withoutOwner.enableCalls.size());
  DestroyWindow(owner);
}

TEST_F(Sheet, NothingIsLeftAfterTheSheetCloses) {
  // Opened twice: the version page's underlined font is made anew each time
  // and deleted with the page.
  size_t windows = automation::WindowCount();
  // Taken after SetUp has settled and before the first sheet opens, so both rounds are measured
  // against the same start.
  DWORD objects = GetGuiResources(NULL, GR_GDIOBJECTS);
  for (int run = 0; run < 2; ++run) {
    DWORD during = 0;
    EXPECT_TRUE(RunSheet(4, [&] {
      during = GetGuiResources(NULL, GR_GDIOBJECTS);
      automation::PressOk();
    }));
    // Shows that the open sheet does hold drawing objects; without it the equal counts below could
    // pass with nothing ever made.
    EXPECT_GT(during, objects);
    EXPECT_EQ(automation::WindowCount(), windows) << run;
    EXPECT_EQ(GetGuiResources(NULL, GR_GDIOBJECTS), objects) << run;
  }
}

}  // namespace
