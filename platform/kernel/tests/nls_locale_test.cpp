// GetLocaleInfoW: the values the item reads, for the device locale and for
// explicit LCIDs, the user's overrides, and the platform's result rules.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "nls_test_util.h"
#include "selenodia/device.h"
#include "temp_device.h"

using nls_test::SetOverride;
using nls_test::U8;

namespace {

// Gives the value, or a marker with the error code, so a failed call shows up as text in the
// caller's comparison. The last error is cleared first, so the code cannot stem from an earlier
// call.
std::u16string Info(LCID lcid, LCTYPE type) {
  WCHAR buf[128];
  SetLastError(0);
  const int n = GetLocaleInfoW(lcid, type, buf, 128);
  if (n <= 0) return u"<failed " + selenodia::text::Utf16(std::to_string(GetLastError())) + u">";
  // The string built from buf ends at its first terminator, so a count that is off by one shows
  // here: "Sunday" must give 7.
  EXPECT_EQ(static_cast<size_t>(n), std::u16string(buf).size() + 1) << "result counts the terminator";
  return buf;
}

// The framework builds a new fixture for each test, so every test starts with its own device and
// sets up the settings and overrides it needs.
class LocaleInfo : public ::testing::Test {
 protected:
  selenodia::test::TempDevice device;
};

// One row: what a given LCTYPE must read for a given LCID. The expected value is text even for the
// numeric types, since the call returns their digits as characters.
struct Case {
  LCID lcid;
  LCTYPE type;
  const char16_t* expected;
};

TEST_F(LocaleInfo, ValuesFromLocaleData) {
  // ITIME 1 is the 24-hour clock and ITLZERO 1 a two-digit hour, so HH:mm:ss reads 1 and 1,
  // h:mm:ss tt reads 0 and 0. Day names count Monday as 1, but IFIRSTDAYOFWEEK counts it as 0:
  // Sunday is SDAYNAME7 in the one and 6 in the other.
  const Case cases[] = {
      {0x0411, LOCALE_SDECIMAL, u"."},
      {0x0411, LOCALE_STHOUSAND, u","},
      {0x0407, LOCALE_SDECIMAL, u","},
      {0x0407, LOCALE_STHOUSAND, u"."},
      {0x040C, LOCALE_SDECIMAL, u","},
      {0x0409, LOCALE_SDECIMAL, u"."},
      {0x0411, LOCALE_STIMEFORMAT, u"H:mm:ss"},
      {0x0411, LOCALE_ITIME, u"1"},
      {0x0411, LOCALE_ITLZERO, u"0"},
      {0x0409, LOCALE_STIMEFORMAT, u"h:mm:ss tt"},
      {0x0409, LOCALE_ITIME, u"0"},
      {0x0409, LOCALE_ITLZERO, u"0"},
      {0x0407, LOCALE_STIMEFORMAT, u"HH:mm:ss"},
      {0x0407, LOCALE_ITIME, u"1"},
      {0x0407, LOCALE_ITLZERO, u"1"},
      {0x0411, LOCALE_STIME, u":"},
      {0x0411, LOCALE_SSHORTDATE, u"yyyy/MM/dd"},
      {0x0409, LOCALE_SSHORTDATE, u"M/d/yyyy"},
      {0x0407, LOCALE_SSHORTDATE, u"dd.MM.yyyy"},
      // The platform's own long dates where ICU's full patterns differ.
      {0x0411, LOCALE_SLONGDATE, u"yyyy'年'M'月'd'日'"},
      {0x0409, LOCALE_SLONGDATE, u"dddd, MMMM dd, yyyy"},
      {0x0407, LOCALE_SLONGDATE, u"dddd, d. MMMM yyyy"},
      {0x0411, LOCALE_SDATE, u"/"},
      {0x0407, LOCALE_SDATE, u"."},
      {0x0411, LOCALE_S1159, u"午前"},
      {0x0411, LOCALE_S2359, u"午後"},
      {0x0409, LOCALE_S1159, u"AM"},
      {0x0409, LOCALE_S2359, u"PM"},
      {0x0411, LOCALE_ICALENDARTYPE, u"1"},
      {0x0411, LOCALE_IOPTIONALCALENDAR, u"3"},
      {0x0409, LOCALE_IOPTIONALCALENDAR, u"0"},
      {0x041E, LOCALE_ICALENDARTYPE, u"7"},  // Thai: Buddhist calendar
      {0x0411, LOCALE_SDAYNAME1, u"月曜日"},
      {0x0411, LOCALE_SDAYNAME7, u"日曜日"},
      {0x0411, LOCALE_SABBREVDAYNAME5, u"金"},
      {0x0409, LOCALE_SDAYNAME1, u"Monday"},
      {0x0409, LOCALE_SDAYNAME7, u"Sunday"},
      {0x0409, LOCALE_SABBREVDAYNAME3, u"Wed"},
      {0x0407, LOCALE_SDAYNAME6, u"Samstag"},
      {0x0411, LOCALE_SMONTHNAME1, u"1月"},
      {0x0411, LOCALE_SMONTHNAME12, u"12月"},
      {0x0409, LOCALE_SMONTHNAME9, u"September"},
      {0x0409, LOCALE_SABBREVMONTHNAME12, u"Dec"},
      {0x0411, LOCALE_SABBREVMONTHNAME1, u"1"},
      {0x0411, LOCALE_SABBREVMONTHNAME12, u"12"},
      {0x0407, LOCALE_SMONTHNAME3, u"März"},
      {0x0407, LOCALE_SABBREVMONTHNAME3, u"Mrz"},
      {0x0407, LOCALE_SABBREVDAYNAME1, u"Mo"},
      {0x0419, LOCALE_SMONTHNAME1, u"январь"},  // nominative; dates use the genitive
      {0x0411, LOCALE_ILANGUAGE, u"0411"},
      {0x0411, LOCALE_SISO639LANGNAME, u"ja"},
      {0x0407, LOCALE_SISO3166CTRYNAME, u"DE"},
      {0x0409, LOCALE_IFIRSTDAYOFWEEK, u"6"},  // Sunday
      {0x0407, LOCALE_IFIRSTDAYOFWEEK, u"0"},  // Monday
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(c.expected), U8(Info(c.lcid, c.type))) << std::hex << "lcid 0x" << c.lcid << " type 0x" << c.type;
}

TEST_F(LocaleInfo, DefaultLocalesFollowTheDeviceSetting) {
  EXPECT_EQ(0x0411u, GetUserDefaultLCID());  // unset: Japanese
  EXPECT_EQ(0x0411u, GetSystemDefaultLCID());
  EXPECT_EQ(u"午前", Info(LOCALE_USER_DEFAULT, LOCALE_S1159));

  // A tag, a hexadecimal LCID and a tag with an underscore all name a locale. An unknown one falls
  // back to Japanese and not to the setting before it: 0x7777 follows fr-FR here and still gives
  // 0x0411.
  const struct {
    const char* setting;
    LCID lcid;
  } settings[] = {{"de-DE", 0x0407}, {"0x0409", 0x0409}, {"en_US", 0x0409}, {"fr-FR", 0x040C},
                  {"0x7777", 0x0411}, {"no-such-tag!", 0x0411}};
  for (const auto& s : settings) {
    selenodia::device::SetSetting("locale", s.setting);
    EXPECT_EQ(s.lcid, GetUserDefaultLCID()) << s.setting;
    EXPECT_EQ(s.lcid, GetSystemDefaultLCID()) << s.setting;
    // The language id is the low 16 bits of the LCID, so it has to move with the same setting.
    EXPECT_EQ(LANGIDFROMLCID(s.lcid), GetUserDefaultLangID()) << s.setting;
  }
  // The user default, the system default and LOCALE_NEUTRAL all resolve to the device's locale, so
  // German values must come back through each of the three.
  selenodia::device::SetSetting("locale", "de-DE");
  EXPECT_EQ(u",", Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL));
  EXPECT_EQ(u",", Info(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL));
  EXPECT_EQ(u"Montag", Info(LOCALE_NEUTRAL, LOCALE_SDAYNAME1));
}

TEST_F(LocaleInfo, TheUiLanguageIsTheLocalesLanguageUnlessSetApart) {
  const struct {
    const char* locale;
    const char* uiLanguage;  // null: unset
    // A language id keeps the region in its upper bits, above the ten bits of the language. "en"
    // has no region and gives 0x0009, where "en-US" gives 0x0409.
    LANGID expected;
  } cases[] = {
      {"ja-JP", nullptr, 0x0411}, {"de-DE", nullptr, 0x0407}, {"0x0409", nullptr, 0x0409},
      {"ja-JP", "en-US", 0x0409}, {"ja-JP", "0x0809", 0x0809}, {"en-US", "ja_JP", 0x0411},
      {"de-DE", "en", 0x0009},  // a language without a region
      {"de-DE", "0x7777", 0x0407}, {"fr-FR", "no-such-tag!", 0x040C},  // unknown: the locale's
  };
  for (const auto& c : cases) {
    selenodia::device::SetSetting("locale", c.locale);
    // The rows share one device, so a row without a UI language has to store the empty text, which
    // reads as unset; otherwise the language of an earlier row would stay in force.
    selenodia::device::SetSetting("ui-language", c.uiLanguage ? c.uiLanguage : "");
    SCOPED_TRACE(std::string(c.locale) + " / " + (c.uiLanguage ? c.uiLanguage : "unset"));
    EXPECT_EQ(c.expected, GetUserDefaultUILanguage());
    EXPECT_EQ(c.expected, GetSystemDefaultUILanguage());
  }
  // The locale's own values do not follow the language of the texts.
  selenodia::device::SetSetting("locale", "de-DE");
  // Locale and texts are set to different languages, so a mix-up of the two would show as a
  // Japanese day name.
  selenodia::device::SetSetting("ui-language", "ja-JP");
  EXPECT_EQ(0x0407u, GetUserDefaultLCID());
  EXPECT_EQ(u"Montag", Info(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1));
}

TEST_F(LocaleInfo, ResultAndBufferRules) {
  WCHAR buf[8];
  // Size query: characters including the terminator, nothing written.
  buf[0] = u'#';
  // "Sunday" has six characters, so the query answers 7. A size of 0 makes the call a query with
  // or without a buffer, and the '#' shows that a given buffer is left alone.
  EXPECT_EQ(7, GetLocaleInfoW(0x0409, LOCALE_SDAYNAME7, nullptr, 0));
  EXPECT_EQ(7, GetLocaleInfoW(0x0409, LOCALE_SDAYNAME7, buf, 0));
  EXPECT_EQ(u'#', buf[0]);
  // Exact fit, and one character short.
  EXPECT_EQ(7, GetLocaleInfoW(0x0409, LOCALE_SDAYNAME7, buf, 7));
  EXPECT_EQ(u"Sunday", std::u16string(buf));
  buf[0] = u'#';
  SetLastError(0);
  // One character short fails as a whole: no cut-off "Sunda" is left behind and '#' stays. The
  // result is 0 and not the size needed, so a caller has to ask for that with a size of 0.
  EXPECT_EQ(0, GetLocaleInfoW(0x0409, LOCALE_SDAYNAME7, buf, 6));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  EXPECT_EQ(u'#', buf[0]);

  // An unknown type or flag gives ERROR_INVALID_FLAGS; a bad LCID, size or buffer gives
  // ERROR_INVALID_PARAMETER. A null buffer is an error only with a size other than 0, as the query
  // above shows.
  const struct {
    LCID lcid;
    LCTYPE type;
    WCHAR* buffer;
    int size;
    DWORD error;
  } failures[] = {
      {0x0409, 0x7FFF, buf, 8, ERROR_INVALID_FLAGS},                     // unknown LCTYPE
      {0x0409, LOCALE_SDECIMAL | 0x20000000, buf, 8, ERROR_INVALID_FLAGS},  // unsupported flag
      {0x7777, LOCALE_SDECIMAL, buf, 8, ERROR_INVALID_PARAMETER},        // unknown LCID
      {0x0409, LOCALE_SDECIMAL, buf, -1, ERROR_INVALID_PARAMETER},
      {0x0409, LOCALE_SDECIMAL, nullptr, 8, ERROR_INVALID_PARAMETER},
  };
  for (const auto& f : failures) {
    SetLastError(0);
    EXPECT_EQ(0, GetLocaleInfoW(f.lcid, f.type, f.buffer, f.size)) << std::hex << f.lcid << " " << f.type;
    EXPECT_EQ(f.error, GetLastError()) << std::hex << f.lcid << " " << f.type;
  }
}

TEST_F(LocaleInfo, TimeFormatOverrideDrivesTwelveHourAndLeadingZero) {
  // ITIME and ITLZERO follow from the hour field of the format in force: a capital H means 24
  // hours, a doubled letter a leading zero, so hh:mm:ss tt reads 0 and 1. In the quoted row,
  // taking the literal h for the field would give 0 and 0 instead of 1 and 1.
  const struct {
    const char16_t* format;
    const char16_t* itime;
    const char16_t* itlzero;
  } cases[] = {
      {u"h:mm:ss tt", u"0", u"0"},
      {u"hh:mm:ss tt", u"0", u"1"},
      {u"HH:mm:ss", u"1", u"1"},
      {u"H:mm", u"1", u"0"},
      {u"tt h'時'mm'分'", u"0", u"0"},
      {u"'h' HH.mm", u"1", u"1"},  // quoted letters are no field
  };
  for (const auto& c : cases) {
    SetOverride(u"STFmt", c.format);
    EXPECT_EQ(U8(c.format), U8(Info(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT)));
    EXPECT_EQ(U8(c.itime), U8(Info(LOCALE_USER_DEFAULT, LOCALE_ITIME))) << U8(c.format);
    EXPECT_EQ(U8(c.itlzero), U8(Info(LOCALE_USER_DEFAULT, LOCALE_ITLZERO))) << U8(c.format);
  }
  // The override belongs to the user's locale, however it is named, and
  // LOCALE_NOUSEROVERRIDE or another locale ignores it.
  SetOverride(u"STFmt", u"hh:mm tt");
  // 0x0411 is the user's locale on this device, so its explicit LCID sees the 12-hour override as
  // well. With LOCALE_NOUSEROVERRIDE the value comes from the locale's own H:mm:ss again, hence 1.
  EXPECT_EQ(u"0", Info(0x0411, LOCALE_ITIME));
  EXPECT_EQ(u"1", Info(LOCALE_USER_DEFAULT, LOCALE_ITIME | LOCALE_NOUSEROVERRIDE));
  EXPECT_EQ(u"HH:mm:ss", Info(0x0407, LOCALE_STIMEFORMAT));
  // Removing it brings the locale's own format back.
  SetOverride(u"STFmt", nullptr);
  EXPECT_EQ(u"H:mm:ss", Info(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT));
  EXPECT_EQ(u"1", Info(LOCALE_USER_DEFAULT, LOCALE_ITIME));
}

TEST_F(LocaleInfo, OtherOverrides) {
  SetOverride(u"SDec", u",");
  SetOverride(u"SLDte", u"d MMMM");
  SetOverride(u"SSDte", u"yy-M-d");
  SetOverride(u"ICaln", u"3");
  EXPECT_EQ(u",", Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL));
  EXPECT_EQ(u"d MMMM", Info(LOCALE_USER_DEFAULT, LOCALE_SLONGDATE));
  EXPECT_EQ(u"yy-M-d", Info(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE));
  // The date separator has no override of its own here; it is taken from the short date override,
  // and yy-M-d separates with "-".
  EXPECT_EQ(u"-", Info(LOCALE_USER_DEFAULT, LOCALE_SDATE));
  EXPECT_EQ(u"3", Info(LOCALE_USER_DEFAULT, LOCALE_ICALENDARTYPE));
  EXPECT_EQ(u".", Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE));
  EXPECT_EQ(u"1", Info(LOCALE_USER_DEFAULT, LOCALE_ICALENDARTYPE | LOCALE_NOUSEROVERRIDE));

  // Values that cannot be used read as unset.
  const char16_t* badCalendars[] = {u"", u"99", u"x", u"0"};
  for (const char16_t* bad : badCalendars) {
    SetOverride(u"ICaln", bad);
    EXPECT_EQ(u"1", Info(LOCALE_USER_DEFAULT, LOCALE_ICALENDARTYPE)) << U8(bad);
  }
  SetOverride(u"SDec", u"");
  EXPECT_EQ(u".", Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL));
}

TEST_F(LocaleInfo, EraCalendarTakesItsOwnDatePictures) {
  // With the Japanese era calendar as the user's calendar and no date
  // overrides, the date pictures are that calendar's.
  SetOverride(u"ICaln", u"3");
  EXPECT_EQ(U8(u"gg y'年'M'月'd'日'"), U8(Info(LOCALE_USER_DEFAULT, LOCALE_SLONGDATE)));
  EXPECT_EQ(U8(u"gg y/M/d"), U8(Info(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE)));
  EXPECT_EQ(U8(u"yyyy'年'M'月'd'日'"), U8(Info(LOCALE_USER_DEFAULT, LOCALE_SLONGDATE | LOCALE_NOUSEROVERRIDE)));
}

TEST_F(LocaleInfo, OverrideOfAnotherTypeIsIgnored) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"nls\\overrides", 0, nullptr, 0, 0, nullptr, &key,
                                           nullptr));
  // Written through the registry because a number is needed where the override is read as text.
  // The name is right and only the type is wrong, so the separator must stay the locale's "." and
  // the call must still succeed.
  const DWORD value = 44;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"SDec", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4));
  RegCloseKey(key);
  EXPECT_EQ(u".", Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL));
}

}  // namespace
