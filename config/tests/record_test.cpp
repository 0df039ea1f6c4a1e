// The settings record: loading with the library's defaults, saving only what
// differs (checked against the whole settings key), the setters, and the
// display names derived from files.

#include "config_device.h"

namespace {

using configtest::Dword;
using configtest::KeyContents;
using configtest::ReadSettingsKey;
using configtest::SetSetting;
using configtest::Sz;
using configtest::WString;

const WString kClockName = TEXT("時計とアラーム");

class Record : public configtest::ConfigDevice {};

TEST_F(Record, EmptyKeyLoadsTheLibraryDefaults) {
  ConfigSettings record = Loaded();
  EXPECT_EQ(record.module, library);
  EXPECT_EQ(WString(record.skinFile), WString());
  EXPECT_EQ(record.showRiseSetPage, 1);
  EXPECT_EQ(record.tapSelectEnabled, 1);
  EXPECT_EQ(WString(record.actions[0].file), WString(TEXT("\\Windows\\clock.exe")));
  EXPECT_EQ(WString(record.actions[0].name), kClockName);
  EXPECT_EQ(WString(record.actions[0].param), WString());
  EXPECT_EQ(record.actions[0].confirm, 0);
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(WString(record.actions[k].file), WString()) << k;
    EXPECT_EQ(WString(record.actions[k].name), WString()) << k;
    EXPECT_EQ(WString(record.actions[k].param), WString()) << k;
  }
  // Action ids: 0 is none, 1 switches the display, and 2 to 5 run slots 0 to 3. Index 1 is the
  // moon, so by default the moon switches the display and the other three areas run the clock in
  // slot 0.
  EXPECT_EQ(record.areaActions[0], 2);
  EXPECT_EQ(record.areaActions[1], 1);
  EXPECT_EQ(record.areaActions[2], 2);
  EXPECT_EQ(record.areaActions[3], 2);
  // The doubles can be compared exactly because an angle is stored as a whole number of 1/4194304
  // degrees, and dividing by a power of two loses nothing: 586117720 / 4194304 reads as
  // 139.74135398864746.
  EXPECT_EQ(record.latitude, 35.65809893608093);
  EXPECT_EQ(record.longitude, 139.74135398864746);
}

// Saving compares with what the key yields, not with the record's defaults. A missing file, name
// or action id counts there as empty or 0, so the clock and the four ids are written, while a
// missing flag or angle already counts as its default and is left out. The whole key is compared,
// so one value too many fails as well.
TEST_F(Record, SavingAFreshRecordWritesExactlyTheSixValues) {
  ConfigSettings record = Loaded();
  SaveSettings(&record);
  KeyContents expected = {
      {"ActionFile", Sz(TEXT("\\Windows\\clock.exe"))},
      {"ActionName", Sz(kClockName)},
      {"DateActionID", Dword(2)},
      {"MoonActionID", Dword(1)},
      {"TimeActionID", Dword(2)},
      {"RiseSetActionID", Dword(2)},
  };
  EXPECT_EQ(ReadSettingsKey(), expected);

  // Loading and saving again changes nothing.
  record = Loaded();
  SaveSettings(&record);
  EXPECT_EQ(ReadSettingsKey(), expected);
}

TEST_F(Record, StoredValuesLoadTrimmedAndSaveUnchanged) {
  SetSetting(TEXT("SkinFile"), Sz(TEXT("  \\My Skins\\Night.skn\t")));
  SetSetting(TEXT("ShowRiseSetPage"), Dword(0));
  // A flag is read as zero or non-zero: 7 loads as 1, as does the 3 of ActionConfirm3 below.
  SetSetting(TEXT("TapSelectEnabled"), Dword(7));
  // The first slot's values carry no number and the others count from 2, so ActionFile3 belongs to
  // actions[2].
  SetSetting(TEXT("ActionFile3"), Sz(TEXT(" \\Program Files\\Notes.exe ")));
  SetSetting(TEXT("ActionParam3"), Sz(TEXT(" -new ")));
  SetSetting(TEXT("ActionName3"), Sz(TEXT(" メモ ")));
  SetSetting(TEXT("ActionConfirm3"), Dword(3));
  SetSetting(TEXT("MoonActionID"), Dword(4));
  // -12.5 * 4194304 = -52428800; the cast keeps the bits, so the key holds 0xFCE00000 and loading
  // must read it as signed.
  SetSetting(TEXT("Latitude"), Dword(static_cast<DWORD>(-52428800)));  // -12.5
  ConfigSettings record = Loaded();
  EXPECT_EQ(WString(record.skinFile), WString(TEXT("\\My Skins\\Night.skn")));
  EXPECT_EQ(record.showRiseSetPage, 0);
  EXPECT_EQ(record.tapSelectEnabled, 1);
  EXPECT_EQ(WString(record.actions[2].file), WString(TEXT("\\Program Files\\Notes.exe")));
  EXPECT_EQ(WString(record.actions[2].param), WString(TEXT("-new")));
  EXPECT_EQ(WString(record.actions[2].name), WString(TEXT("メモ")));
  EXPECT_EQ(record.actions[2].confirm, 1);
  EXPECT_EQ(record.areaActions[1], 4);
  EXPECT_EQ(record.latitude, -12.5);

  // Saving writes the trimmed texts and the flags as 0 or 1; what already
  // matches stays as stored.
  SaveSettings(&record);
  KeyContents key = ReadSettingsKey();
  EXPECT_EQ(key["SkinFile"], Sz(TEXT("\\My Skins\\Night.skn")));
  EXPECT_EQ(key["ShowRiseSetPage"], Dword(0));
  EXPECT_EQ(key["TapSelectEnabled"], Dword(7));  // non-zero is already "on"
  EXPECT_EQ(key["ActionFile3"], Sz(TEXT("\\Program Files\\Notes.exe")));
  EXPECT_EQ(key["ActionParam3"], Sz(TEXT("-new")));
  EXPECT_EQ(key["ActionName3"], Sz(TEXT("メモ")));
  EXPECT_EQ(key["ActionConfirm3"], Dword(3));
  EXPECT_EQ(key["MoonActionID"], Dword(4));
  EXPECT_EQ(key["Latitude"], Dword(static_cast<DWORD>(-52428800)));
  EXPECT_EQ(key.count("Longitude"), 0u);
}

TEST_F(Record, MissingOrBadSlotValues) {
  // A name without a file is dropped, as are parameters; a file without a
  // name gets the derived name, and so does a name too long for its buffer;
  // a name of white space only counts as none; values of the wrong type
  // read as the defaults.
  SetSetting(TEXT("ActionParam2"), Sz(TEXT("-x")));
  SetSetting(TEXT("ActionName2"), Sz(TEXT("Orphan")));
  SetSetting(TEXT("ActionFile3"), Sz(TEXT("\\Windows\\Timer.exe")));
  // A name has room for 16 characters and its terminator. Loading does not cut a longer one as
  // SetActionName does, but drops it and derives "Timer" from the file.
  SetSetting(TEXT("ActionName3"), Sz(TEXT("0123456789abcdefg")));  // 17 characters
  SetSetting(TEXT("ActionFile4"), Sz(TEXT("\\Windows\\calc.exe")));
  SetSetting(TEXT("ActionName4"), Sz(TEXT("   ")));
  SetSetting(TEXT("ActionFile"), Dword(1));
  SetSetting(TEXT("Longitude"), Sz(TEXT("586117720")));
  ConfigSettings record = Loaded();
  EXPECT_EQ(WString(record.actions[0].file), WString(TEXT("\\Windows\\clock.exe")));
  EXPECT_EQ(WString(record.actions[0].name), kClockName);
  EXPECT_EQ(WString(record.actions[1].param), WString());
  EXPECT_EQ(WString(record.actions[1].name), WString());
  EXPECT_EQ(WString(record.actions[2].name), WString(TEXT("Timer")));
  EXPECT_EQ(WString(record.actions[3].name), WString(TEXT("calc")));
  EXPECT_EQ(record.longitude, 139.74135398864746);

  // Saving replaces what the item could not use.
  SaveSettings(&record);
  KeyContents key = ReadSettingsKey();
  // The orphaned values are overwritten with empty texts, not deleted, so their entries stay in
  // the key.
  EXPECT_EQ(key["ActionParam2"], Sz(TEXT("")));
  EXPECT_EQ(key["ActionName2"], Sz(TEXT("")));
  EXPECT_EQ(key["ActionName3"], Sz(TEXT("Timer")));
  EXPECT_EQ(key["ActionName4"], Sz(TEXT("calc")));
  EXPECT_EQ(key["ActionFile"], Sz(TEXT("\\Windows\\clock.exe")));
  EXPECT_EQ(key["Longitude"], Sz(TEXT("586117720")));  // decodes as the default: nothing to write
}

TEST_F(Record, EmptyStoredNameWithAFileLoadsAndSavesTheDerivedName) {
  // The clock is recognised in capitals too and gets its display name, not the base name CLOCK;
  // the path itself is saved as it was stored.
  SetSetting(TEXT("ActionFile"), Sz(TEXT("\\Windows\\CLOCK.EXE")));
  SetSetting(TEXT("ActionName"), Sz(TEXT("")));
  SetSetting(TEXT("ActionFile2"), Sz(TEXT("\\Windows\\pword.exe")));
  SetSetting(TEXT("ActionName2"), Sz(TEXT("")));
  ConfigSettings record = Loaded();
  EXPECT_EQ(WString(record.actions[0].name), kClockName);
  EXPECT_EQ(WString(record.actions[1].name), WString(TEXT("pword")));
  SaveSettings(&record);
  KeyContents key = ReadSettingsKey();
  EXPECT_EQ(key["ActionName"], Sz(kClockName));
  EXPECT_EQ(key["ActionName2"], Sz(TEXT("pword")));
  EXPECT_EQ(key["ActionFile"], Sz(TEXT("\\Windows\\CLOCK.EXE")));
}

TEST_F(Record, LetterCaseChangesOfPathsAreNotWrittenButOfNamesAre) {
  ConfigSettings record = Loaded();
  // Written straight into the buffers, past the setters, so nothing is trimmed or derived before
  // SaveSettings sees these texts.
  lstrcpyW(record.skinFile, TEXT("\\Skins\\Night.skn"));
  lstrcpyW(record.actions[1].file, TEXT("\\Windows\\Notes.exe"));
  lstrcpyW(record.actions[1].param, TEXT("-New"));
  lstrcpyW(record.actions[1].name, TEXT("Notes"));
  SaveSettings(&record);
  KeyContents before = ReadSettingsKey();

  // Skin, file and parameters are compared without regard to letter case, so "-New" and "-new"
  // count as equal and the key keeps the older spelling.
  lstrcpyW(record.skinFile, TEXT("\\SKINS\\night.SKN"));
  lstrcpyW(record.actions[1].file, TEXT("\\windows\\notes.exe"));
  lstrcpyW(record.actions[1].param, TEXT("-new"));
  SaveSettings(&record);
  EXPECT_EQ(ReadSettingsKey(), before);

  // The name is compared exactly: a change from "Notes" to "notes" alone is enough to write it.
  lstrcpyW(record.actions[1].name, TEXT("notes"));
  SaveSettings(&record);
  EXPECT_EQ(ReadSettingsKey()["ActionName2"], Sz(TEXT("notes")));
}

TEST_F(Record, AnglesAreWrittenOnlyWhenTheDecodedValueDiffers) {
  ConfigSettings record = Loaded();
  SaveSettings(&record);
  KeyContents key = ReadSettingsKey();
  EXPECT_EQ(key.count("Latitude"), 0u);
  EXPECT_EQ(key.count("Longitude"), 0u);

  // An angle is stored as degrees * 4194304: 85 gives 356515840. 0.0000001 gives about 0.42, which
  // must become 0 for either sign; rounding down would turn the negative one into -1. The record
  // sets no range of its own, so a latitude of 180 is stored as it is.
  struct Case {
    double degrees;
    LONG stored;
  } cases[] = {{-12.5, -52428800}, {0.0000001, 0}, {139.741354, 586117720}, {85.0, 356515840}, {180.0, 754974720}};
  // The cases share one key, and each save is compared with what the case before left there, so
  // neighbouring cases need different stored values for a write to be seen.
  for (const Case& c : cases) {
    record.latitude = c.degrees;
    record.longitude = -c.degrees;
    SaveSettings(&record);
    key = ReadSettingsKey();
    EXPECT_EQ(key["Latitude"], Dword(static_cast<DWORD>(c.stored))) << c.degrees;
    EXPECT_EQ(key["Longitude"], Dword(static_cast<DWORD>(-c.stored))) << c.degrees;
  }
}

// The rule behind the table: a write happens exactly when the value to save differs from what the
// stored one reads as. 1 and 2 read as themselves and the larger values tested as 0, so a stored 7
// saved as 0 stays 7, and saved as 1 becomes 1.
TEST_F(Record, MoonOrientationLoadsAsItReadsAndIsWrittenOnlyWhenThatDiffers) {
  // Stored value, what the record loads, what the key holds after the
  // record is saved with orientation `saved`.
  struct Case {
    bool present;
    DWORD stored, loaded, saved;
    bool written;
  } cases[] = {
      {false, 0, 0, 0, false}, {false, 0, 0, 2, true}, {true, 1, 1, 1, false}, {true, 2, 2, 0, true},
      {true, 7, 0, 0, false},  {true, 7, 0, 1, true},  {true, 0xFFFFFFFF, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.present << " " << c.stored << " saved as " << c.saved);
    HKEY settings = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
    // The key lives on through the loop, so the value of the case before must go, or the absent
    // cases would find it.
    RegDeleteValueW(settings, TEXT("MoonOrientation"));
    CloseKey(settings);
    if (c.present) SetSetting(TEXT("MoonOrientation"), Dword(c.stored));
    ConfigSettings record = Loaded();
    EXPECT_EQ(record.moonOrientation, c.loaded);
    record.moonOrientation = c.saved;
    SaveSettings(&record);
    KeyContents key = ReadSettingsKey();
    if (c.written) {
      EXPECT_EQ(key["MoonOrientation"], Dword(c.saved));
    } else if (c.present) {
      EXPECT_EQ(key["MoonOrientation"], Dword(c.stored));
    } else {
      EXPECT_EQ(key.count("MoonOrientation"), 0u);
    }
  }
  ConfigSettings record = Loaded();
  SetMoonOrientation(&record, 2);
  EXPECT_EQ(record.moonOrientation, 2u);
  // 3 is past the last orientation and is ignored; the setter does not fall back to 0 as loading
  // does with 7.
  SetMoonOrientation(&record, 3);
  EXPECT_EQ(record.moonOrientation, 2u);
}

TEST_F(Record, ResetActionSlot) {
  ConfigSettings record = Loaded();
  for (UINT k = 0; k < 4; ++k) {
    lstrcpyW(record.actions[k].file, TEXT("\\x.exe"));
    lstrcpyW(record.actions[k].param, TEXT("p"));
    lstrcpyW(record.actions[k].name, TEXT("n"));
    record.actions[k].confirm = 1;
  }
  ConfigSettings before = record;
  // There are four slots, so 4 is the first index out of range; the whole record is compared byte
  // for byte to show that nothing was touched.
  ResetActionSlot(&record, 4);
  EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0);

  for (UINT k = 0; k < 4; ++k) {
    ResetActionSlot(&record, k);
    const ActionSlot& slot = record.actions[k];
    EXPECT_EQ(WString(slot.file), WString(k == 0 ? TEXT("\\Windows\\clock.exe") : TEXT(""))) << k;
    EXPECT_EQ(WString(slot.name), k == 0 ? kClockName : WString()) << k;
    EXPECT_EQ(WString(slot.param), WString()) << k;
    EXPECT_EQ(slot.confirm, 0) << k;
  }
}

// The last argument of SetActionParam and SetActionName asks for a check against the slot's file,
// so with true SetActionFile has to run before them. Checked, both texts are emptied in a slot
// without a file, and an empty name in a slot with one is derived from it. With false the slot's
// file plays no part.
TEST_F(Record, SettersCutTrimAndFollowTheFile) {
  ConfigSettings record = Loaded();
  const WString longText(300, TEXT('a'));

  SetActionFile(&record, (TEXT("  ") + longText).c_str(), 1);
  EXPECT_EQ(WString(record.actions[1].file), WString(258, TEXT('a')));  // 260 taken, then trimmed
  SetActionFile(&record, TEXT(" \\Windows\\Timer.exe "), 1);
  EXPECT_EQ(WString(record.actions[1].file), WString(TEXT("\\Windows\\Timer.exe")));

  SetActionParam(&record, longText.c_str(), 1, true);
  EXPECT_EQ(WString(record.actions[1].param), WString(260, TEXT('a')));
  SetActionName(&record, TEXT("0123456789abcdefXYZ"), 1, true);
  EXPECT_EQ(WString(record.actions[1].name), WString(TEXT("0123456789abcdef")));
  SetActionName(&record, TEXT("   "), 1, true);  // empty with a file: derived
  EXPECT_EQ(WString(record.actions[1].name), WString(TEXT("Timer")));
  SetActionName(&record, TEXT(""), 1, false);  // without check: stays empty
  EXPECT_EQ(WString(record.actions[1].name), WString());

  // Without a file, checked parameters and names are emptied.
  SetActionFile(&record, TEXT("   "), 2);
  SetActionParam(&record, TEXT("-x"), 2, true);
  SetActionName(&record, TEXT("Name"), 2, true);
  EXPECT_EQ(WString(record.actions[2].param), WString());
  EXPECT_EQ(WString(record.actions[2].name), WString());
  SetActionParam(&record, TEXT("-x"), 2, false);
  SetActionName(&record, TEXT("Name"), 2, false);
  EXPECT_EQ(WString(record.actions[2].param), WString(TEXT("-x")));
  EXPECT_EQ(WString(record.actions[2].name), WString(TEXT("Name")));

  SetActionConfirm(&record, true, 3);
  EXPECT_EQ(record.actions[3].confirm, 1);
  SetActionConfirm(&record, false, 3);
  EXPECT_EQ(record.actions[3].confirm, 0);

  // Out of range slots, areas and ids change nothing.
  ConfigSettings before = record;
  SetActionFile(&record, TEXT("x"), 4);
  SetActionParam(&record, TEXT("x"), 4, false);
  SetActionName(&record, TEXT("x"), 4, false);
  SetActionConfirm(&record, true, 4);
  SetAreaAction(&record, 4, 1);
  // Ids run from 0 to 5, so 6 is the first one refused; -1 wraps round to 4294967295 and is
  // refused too.
  SetAreaAction(&record, 0, 6);
  SetAreaAction(&record, 0, static_cast<UINT>(-1));
  EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0);
  SetAreaAction(&record, 3, 5);
  EXPECT_EQ(record.areaActions[3], 5);
}

// The base name is what follows the last backslash, up to the last dot, with outer spaces trimmed:
// archive.tar.gz gives "archive.tar", .profile gives nothing. The display name is the same except
// for the clock's path.
TEST_F(Record, FileBaseNameAndDisplayName) {
  ConfigSettings record = Loaded();
  struct Case {
    const WCHAR* path;
    // In bytes, with the terminator: 34 is room for 16 characters and 8 for three, hence "clo" and
    // "時計と".
    DWORD size;
    const WCHAR* baseName;
    const WCHAR* displayName;
  } cases[] = {
      {TEXT("\\Windows\\clock.exe"), 34, TEXT("clock"), TEXT("時計とアラーム")},
      {TEXT("\\windows\\CLOCK.EXE"), 34, TEXT("CLOCK"), TEXT("時計とアラーム")},
      {TEXT("\\Windows\\clock.exe"), 8, TEXT("clo"), TEXT("時計と")},
      {TEXT("\\Program Files\\Timer.exe"), 34, TEXT("Timer"), TEXT("Timer")},
      {TEXT("\\My Documents\\notes"), 34, TEXT("notes"), TEXT("notes")},
      {TEXT("\\My Documents\\.profile"), 34, TEXT(""), TEXT("")},
      {TEXT("\\A.dir\\archive.tar.gz"), 34, TEXT("archive.tar"), TEXT("archive.tar")},
      {TEXT("\\Temp\\abcdefghijklmnopqrst"), 34, TEXT("abcdefghijklmnop"), TEXT("abcdefghijklmnop")},
      {TEXT("\\Temp\\  spaced  .exe"), 34, TEXT("spaced"), TEXT("spaced")},
      {TEXT("Timer.exe"), 34, TEXT("Timer"), TEXT("Timer")},
      {TEXT("\\Windows\\"), 34, TEXT(""), TEXT("")},
      {TEXT(""), 34, TEXT(""), TEXT("")},
  };
  for (const Case& c : cases) {
    WCHAR buffer[17];
    FileBaseName(buffer, c.size, c.path);
    EXPECT_EQ(WString(buffer), WString(c.baseName)) << selenodia::text::Utf8(c.path) << " " << c.size;
    DisplayNameForFile(&record, buffer, c.size, c.path);
    EXPECT_EQ(WString(buffer), WString(c.displayName)) << selenodia::text::Utf8(c.path) << " " << c.size;
  }

  // Buffers of 2 bytes or less stay untouched.
  for (DWORD size : {0u, 1u, 2u}) {
    // Two bytes hold a terminator and nothing else, and even that is not written. The buffer stays
    // without one, so its characters are checked singly and not as a string.
    WCHAR buffer[2] = {TEXT('z'), TEXT('z')};
    FileBaseName(buffer, size, TEXT("\\Windows\\Timer.exe"));
    DisplayNameForFile(&record, buffer, size, TEXT("\\Windows\\clock.exe"));
    EXPECT_EQ(buffer[0], TEXT('z')) << size;
    EXPECT_EQ(buffer[1], TEXT('z')) << size;
  }
}

}  // namespace
