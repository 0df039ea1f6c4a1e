// GetDateFormatW and GetTimeFormatW: locale dates, pictures, the Japanese
// era calendar, flags and buffer rules.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "nls_test_util.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "temp_device.h"

using nls_test::Day;
using nls_test::SetOverride;
using nls_test::U8;

namespace {

// A failure comes back as text with the error code, so a mismatch in a table shows why the call
// failed. The returned count includes the terminator, hence the + 1.
std::string Date(LCID lcid, DWORD flags, const SYSTEMTIME& date, const WCHAR* picture) {
  WCHAR buf[256];
  SetLastError(0);
  const int n = GetDateFormatW(lcid, flags, &date, picture, buf, 256);
  if (n <= 0) return "<failed " + std::to_string(GetLastError()) + ">";
  EXPECT_EQ(static_cast<size_t>(n), std::u16string(buf).size() + 1);
  return U8(buf);
}

// Works as Date does, without the check of the count.
std::string Time(LCID lcid, DWORD flags, const SYSTEMTIME& time, const WCHAR* picture) {
  WCHAR buf[128];
  SetLastError(0);
  const int n = GetTimeFormatW(lcid, flags, &time, picture, buf, 128);
  if (n <= 0) return "<failed " + std::to_string(GetLastError()) + ">";
  return U8(buf);
}

class DateFormat : public ::testing::Test {
 protected:
  selenodia::test::TempDevice device;
};

TEST_F(DateFormat, LocaleLongAndShortDates) {
  // A Friday, in year 22 of Heisei (2010 - 1989 + 1). Day and month are both 1, so zero padding
  // shows in each locale's picture.
  const SYSTEMTIME newYear = Day(2010, 1, 1);
  const struct {
    LCID lcid;
    DWORD flags;
    const char* expected;
  } cases[] = {
      {LOCALE_USER_DEFAULT, DATE_LONGDATE, "2010年1月1日"},  // the platform's: no day name
      {LOCALE_USER_DEFAULT, DATE_SHORTDATE, "2010/01/01"},
      {LOCALE_USER_DEFAULT, 0, "2010/01/01"},  // no flag and no picture: the short date
      {0x0409, DATE_LONGDATE, "Friday, January 01, 2010"},
      {0x0409, DATE_SHORTDATE, "1/1/2010"},
      {0x0407, DATE_LONGDATE, "Freitag, 1. Januar 2010"},
      {0x0407, DATE_SHORTDATE, "01.01.2010"},
      {0x040C, DATE_LONGDATE, "vendredi 1 janvier 2010"},
      {0x0411, DATE_LONGDATE | DATE_USE_ALT_CALENDAR, "平成 22年1月1日"},
      {0x0411, DATE_SHORTDATE | DATE_USE_ALT_CALENDAR, "平成 22/1/1"},
      {0x0409, DATE_LONGDATE | DATE_USE_ALT_CALENDAR, "Friday, January 01, 2010"},  // no optional calendar
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, Date(c.lcid, c.flags, newYear, nullptr)) << std::hex << c.lcid << " flags " << c.flags;
}

TEST_F(DateFormat, JapaneseEraPicture) {
  // The pairs around 7/8 January 1989 and 30 April/1 May 2019 sit on either side of an era change,
  // so the era must follow the day and not the year. The year counts from 1 in the era's first
  // calendar year: 2026 - 2019 + 1 is 8, and yy pads it to 08.
  const struct {
    SYSTEMTIME date;
    const char* expected;
  } cases[] = {
      {Day(1989, 1, 7), "昭和64年1月7日"},
      {Day(1989, 1, 8), "平成01年1月8日"},
      {Day(2019, 4, 30), "平成31年4月30日"},
      {Day(2019, 5, 1), "令和01年5月1日"},
      {Day(2026, 12, 22), "令和08年12月22日"},
      {Day(1926, 12, 25), "昭和01年12月25日"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, Date(LOCALE_USER_DEFAULT, DATE_USE_ALT_CALENDAR, c.date, u"ggyy'年'M'月'd'日'"))
        << c.date.wYear << "-" << c.date.wMonth << "-" << c.date.wDay;
  // Single y: the year of the era without a leading zero; without the
  // flag the same picture is Gregorian.
  EXPECT_EQ("令和1年", Date(0x0411, DATE_USE_ALT_CALENDAR, Day(2019, 5, 1), u"ggy'年'"));
  EXPECT_EQ("西暦2019年", Date(0x0411, 0, Day(2019, 5, 1), u"ggyyyy'年'"));
}

TEST_F(DateFormat, PictureFields) {
  const SYSTEMTIME d = Day(2009, 3, 7);  // a Saturday
  // The number of repeated letters picks the form: one is the bare number, two a padded one, three
  // the short name, four the full name. A fifth d still gives the full name. Characters that are
  // no field, such as the brackets and x, are copied. An empty picture gives empty text, while a
  // null one would give the locale's short date.
  const struct {
    LCID lcid;
    const char16_t* picture;
    const char* expected;
  } cases[] = {
      {0x0409, u"d dd ddd dddd", "7 07 Sat Saturday"},
      {0x0409, u"ddddd", "Saturday"},
      {0x0409, u"M MM MMM MMMM", "3 03 Mar March"},
      {0x0409, u"y yy yyyy", "9 09 2009"},
      {0x0409, u"gg", "A.D."},  // the platform's era name
      {0x0409, u"'d' is d", "d is 7"},
      {0x0409, u"[d/M] x", "[7/3] x"},
      {0x0409, u"", ""},
      {0x0411, u"ddd dddd", "土 土曜日"},
      {0x0411, u"MMM/MMMM", "3/3月"},  // the platform's abbreviated months are numbers
      {0x0411, u"ggyyyy", "西暦2009"},
      {0x0407, u"dddd, d. MMM", "Samstag, 7. Mrz"},
      {0x0407, u"ddd MMM", "Sa Mrz"},
      // Genitive month names where a day number is shown, the nominative
      // otherwise.
      {0x0419, u"d MMMM yyyy", "7 марта 2009"},
      {0x0419, u"MMMM yyyy", "март 2009"},
      {0x0419, u"dddd MMMM", "суббота март"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, Date(c.lcid, 0, d, c.picture)) << U8(c.picture);
}

// Quoted text in date and time pictures: a quote opens a literal that runs
// to the next lone quote, two quotes inside it are one quote character, ''
// alone is an empty literal, and an unclosed literal runs to the end. Each
// picture is checked for its text, its count with the terminator, the size
// query, and a buffer one unit too small.
TEST_F(DateFormat, QuotedLiterals) {
  const SYSTEMTIME when = nls_test::At(2009, 3, 7, 13, 45, 30);  // a Saturday
  // In 'don''t' d the first quote opens the literal, the pair inside gives one quote, the next
  // lone quote closes it, and d is a field again: don't 7. In '''' the outer quotes delimit and
  // the middle pair is the text. In h''mm the empty literal leaves nothing between 1 and 45.
  const struct {
    bool time;
    const char16_t* picture;
    const char16_t* expected;
  } cases[] = {
      {false, u"''", u""},
      {false, u"''d''", u"7"},
      {false, u"d''d", u"77"},
      {false, u"'don''t' d", u"don't 7"},
      {false, u"'abc''bar'", u"abc'bar"},
      {false, u"''''", u"'"},
      {false, u"'''d'''", u"'d'"},
      {false, u"ddd',' MMM dd yy", u"Sat, Mar 07 09"},
      {false, u"'MMMM'MMMM", u"MMMMMarch"},
      {false, u"d 'unclosed", u"7 unclosed"},
      {false, u"d 'it''s", u"7 it's"},
      {false, u"d'", u"7"},
      {true, u"''", u""},
      {true, u"h''mm", u"145"},
      {true, u"hh 'o''clock'", u"01 o'clock"},
      {true, u"H'h'mm", u"13h45"},
      {true, u"'tt' tt", u"tt PM"},
      {true, u"h:mm 'unclosed tt", u"1:45 unclosed tt"},
  };
  for (const auto& c : cases) {
    // Both calls take the same arguments, so one lambda lets every row run the same size checks on
    // either.
    auto format = [&](WCHAR* buf, int size) {
      return c.time ? GetTimeFormatW(0x0409, 0, &when, c.picture, buf, size)
                    : GetDateFormatW(0x0409, 0, &when, c.picture, buf, size);
    };
    const std::string what = U8(c.picture);
    // UTF-16 units plus the terminator, the same for the size query and the real call.
    const int count = static_cast<int>(std::u16string(c.expected).size()) + 1;
    EXPECT_EQ(count, format(nullptr, 0)) << what;
    WCHAR buf[64];
    EXPECT_EQ(count, format(buf, count)) << what;
    EXPECT_EQ(std::u16string(c.expected), std::u16string(buf)) << what;
    // With empty text, count - 1 would be 0, which is a size query that succeeds and not a buffer
    // that is too small.
    if (count > 1) {
      SetLastError(0);
      EXPECT_EQ(0, format(buf, count - 1)) << what;
      EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError()) << what;
    }
  }
}

TEST_F(DateFormat, DateOverridesAndCalendarType) {
  // SLDte feeds the long date and SSDte the short one. Both belong to the user's settings, so
  // LOCALE_NOUSEROVERRIDE brings back the locale's own pictures.
  SetOverride(u"SLDte", u"yyyy'年'M'月'd'日'(ddd)");
  SetOverride(u"SSDte", u"yy/M/d");
  EXPECT_EQ("2010年1月1日(金)", Date(LOCALE_USER_DEFAULT, DATE_LONGDATE, Day(2010, 1, 1), nullptr));
  EXPECT_EQ("2010年1月1日", Date(LOCALE_USER_DEFAULT, DATE_LONGDATE | LOCALE_NOUSEROVERRIDE, Day(2010, 1, 1), nullptr));
  EXPECT_EQ("10/1/1", Date(LOCALE_USER_DEFAULT, DATE_SHORTDATE, Day(2010, 1, 1), nullptr));
  EXPECT_EQ("2010/01/01", Date(LOCALE_USER_DEFAULT, DATE_SHORTDATE | LOCALE_NOUSEROVERRIDE, Day(2010, 1, 1), nullptr));
  // The alternative calendar takes its own pictures, not the overrides.
  EXPECT_EQ("平成 22年1月1日",
            Date(LOCALE_USER_DEFAULT, DATE_LONGDATE | DATE_USE_ALT_CALENDAR, Day(2010, 1, 1), nullptr));
  // ICaln switches the user's calendar itself.
  SetOverride(u"ICaln", u"3");
  // With calendar type 3 the era year appears without DATE_USE_ALT_CALENDAR: 2010 is Heisei 22.
  EXPECT_EQ("平成22", Date(LOCALE_USER_DEFAULT, 0, Day(2010, 1, 1), u"ggyy"));
  // Ignoring the overrides also ignores ICaln, so the year is Gregorian again.
  EXPECT_EQ("2010", Date(LOCALE_USER_DEFAULT | 0, LOCALE_NOUSEROVERRIDE, Day(2010, 1, 1), u"yyyy"));
}

TEST_F(DateFormat, FlagAndDateErrors) {
  const SYSTEMTIME good = Day(2010, 1, 1);
  // A date flag is refused next to an explicit picture, since it would choose a second one, and
  // the two date flags exclude each other. The bad dates are a 29 February outside a leap year,
  // months 13 and 0, day 0, and the last day before 1601, where the calendar range starts.
  const struct {
    LCID lcid;
    DWORD flags;
    SYSTEMTIME date;
    const char16_t* picture;
    DWORD error;
  } cases[] = {
      {0x0411, DATE_SHORTDATE | DATE_LONGDATE, good, nullptr, ERROR_INVALID_FLAGS},
      {0x0411, DATE_LONGDATE, good, u"yyyy", ERROR_INVALID_FLAGS},
      {0x0411, DATE_SHORTDATE, good, u"yyyy", ERROR_INVALID_FLAGS},
      {0x0411, 0x100, good, nullptr, ERROR_INVALID_FLAGS},
      {0x7777, 0, good, nullptr, ERROR_INVALID_PARAMETER},
      {0x0411, 0, Day(2010, 2, 29), nullptr, ERROR_INVALID_PARAMETER},
      {0x0411, 0, Day(2010, 13, 1), nullptr, ERROR_INVALID_PARAMETER},
      {0x0411, 0, Day(2010, 0, 1), nullptr, ERROR_INVALID_PARAMETER},
      {0x0411, 0, Day(2010, 4, 0), nullptr, ERROR_INVALID_PARAMETER},
      {0x0411, 0, Day(1600, 12, 31), nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    WCHAR buf[64];
    // Cleared for each row, so the error of the row before cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(0, GetDateFormatW(c.lcid, c.flags, &c.date, c.picture, buf, 64)) << c.flags;
    EXPECT_EQ(c.error, GetLastError()) << std::hex << c.lcid << " flags " << c.flags << " month " << c.date.wMonth;
  }
  // LOCALE_USE_CP_ACP is a valid flag of both calls.
  EXPECT_EQ("2010/01/01", Date(0x0411, DATE_SHORTDATE | LOCALE_USE_CP_ACP, good, nullptr));
  EXPECT_EQ("0:00:00", Time(0x0411, LOCALE_USE_CP_ACP, good, nullptr));
  // Leap day and the time fields: only the date is read.
  SYSTEMTIME leap = nls_test::At(2012, 2, 29, 99, 99, 99);
  EXPECT_EQ("2012/02/29", Date(0x0411, 0, leap, nullptr));
}

TEST_F(DateFormat, BufferRules) {
  const SYSTEMTIME d = Day(2010, 1, 1);
  WCHAR buf[16];
  // A marker: it must survive the calls that are not allowed to write.
  buf[0] = u'#';
  // Ten characters of 2010/01/01 and the terminator. A size of 0 asks for this count with or
  // without a buffer.
  EXPECT_EQ(11, GetDateFormatW(0x0411, DATE_SHORTDATE, &d, nullptr, nullptr, 0));
  EXPECT_EQ(11, GetDateFormatW(0x0411, DATE_SHORTDATE, &d, nullptr, buf, 0));
  EXPECT_EQ(u'#', buf[0]);
  EXPECT_EQ(11, GetDateFormatW(0x0411, DATE_SHORTDATE, &d, nullptr, buf, 11));
  EXPECT_EQ(u"2010/01/01", std::u16string(buf));
  buf[0] = u'#';
  SetLastError(0);
  // Room for the text but not for its terminator: the call fails and writes nothing, not even a
  // shortened date.
  EXPECT_EQ(0, GetDateFormatW(0x0411, DATE_SHORTDATE, &d, nullptr, buf, 10));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  EXPECT_EQ(u'#', buf[0]);
  SetLastError(0);
  // A null buffer is accepted with size 0 alone; a negative size is refused even with a real
  // buffer.
  EXPECT_EQ(0, GetDateFormatW(0x0411, DATE_SHORTDATE, &d, nullptr, nullptr, 16));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  EXPECT_EQ(0, GetDateFormatW(0x0411, DATE_SHORTDATE, &d, nullptr, buf, -2));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST_F(DateFormat, NullDateIsTodayInTheDeviceZone) {
  // Tokyo is nine hours ahead, so 15:30Z on 31 December is already 1 January there. An answer in
  // UTC would show the wrong day and year.
  selenodia::device::SetSetting("tz", "Asia/Tokyo");
  ASSERT_TRUE(selenodia::clock::SetFixed(std::string_view("2009-12-31T15:30:00Z")));  // 00:30 in Tokyo
  WCHAR buf[32];
  ASSERT_GT(GetDateFormatW(0x0411, DATE_SHORTDATE, nullptr, nullptr, buf, 32), 0);
  EXPECT_EQ(u"2010/01/01", std::u16string(buf));
  ASSERT_GT(GetTimeFormatW(0x0411, 0, nullptr, nullptr, buf, 32), 0);
  EXPECT_EQ(u"0:30:00", std::u16string(buf));
}

TEST_F(DateFormat, TimePictures) {
  // Hour 0 separates the clocks: 12 AM on the 12-hour one, 00 on the German 24-hour one.
  const SYSTEMTIME morning = nls_test::At(2010, 1, 1, 0, 7, 5);
  const SYSTEMTIME afternoon = nls_test::At(2010, 1, 1, 13, 45, 30);
  // The flags change the picture before it is filled in. Leaving out seconds, minutes or the
  // marker also drops the separator beside them, so tt h:mm without its marker is 1:45 with no
  // leading space. TIME_FORCE24HOURFORMAT makes hh count to 23, giving 13.
  const struct {
    LCID lcid;
    DWORD flags;
    SYSTEMTIME time;
    const char16_t* picture;
    const char* expected;
  } cases[] = {
      {0x0411, 0, afternoon, nullptr, "13:45:30"},
      {0x0409, 0, afternoon, nullptr, "1:45:30 PM"},
      {0x0409, 0, morning, nullptr, "12:07:05 AM"},
      {0x0407, 0, morning, nullptr, "00:07:05"},
      {0x0409, 0, afternoon, u"hh:mm:ss t", "01:45:30 P"},
      {0x0411, 0, afternoon, u"tt h'時'm'分'", "午後 1時45分"},
      {0x0409, TIME_NOSECONDS, afternoon, nullptr, "1:45 PM"},
      {0x0409, TIME_NOMINUTESORSECONDS, afternoon, nullptr, "1 PM"},
      {0x0409, TIME_NOTIMEMARKER, afternoon, nullptr, "1:45:30"},
      {0x0409, TIME_FORCE24HOURFORMAT, afternoon, u"hh:mm", "13:45"},
      {0x0411, TIME_NOTIMEMARKER, afternoon, u"tt h:mm", "1:45"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, Time(c.lcid, c.flags, c.time, c.picture)) << c.flags;

  // The override replaces the whole time picture, while the marker text still comes from the
  // locale.
  SetOverride(u"STFmt", u"hh:mm tt");
  EXPECT_EQ("01:45 午後", Time(LOCALE_USER_DEFAULT, 0, afternoon, nullptr));

  WCHAR buf[16];
  SYSTEMTIME bad = afternoon;
  // Unlike GetDateFormatW, which ignores the time fields, this call checks them: 60 is one past
  // the last minute.
  bad.wMinute = 60;
  SetLastError(0);
  EXPECT_EQ(0, GetTimeFormatW(0x0411, 0, &bad, nullptr, buf, 16));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  SetLastError(0);
  EXPECT_EQ(0, GetTimeFormatW(0x0411, 0x40, &afternoon, nullptr, buf, 16));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_FLAGS), GetLastError());
  // Eight characters of 13:45:30 and the terminator.
  EXPECT_EQ(9, GetTimeFormatW(0x0411, 0, &afternoon, nullptr, nullptr, 0));
}

TEST_F(DateFormat, EveryLcidIcuKnowsAnswers) {
  const SYSTEMTIME d = Day(2010, 1, 1);
  const LCTYPE types[] = {LOCALE_SDECIMAL, LOCALE_STHOUSAND, LOCALE_STIMEFORMAT, LOCALE_SSHORTDATE,
                          LOCALE_SLONGDATE, LOCALE_S1159,      LOCALE_SDAYNAME1,   LOCALE_SMONTHNAME1,
                          LOCALE_ICALENDARTYPE, LOCALE_IOPTIONALCALENDAR};
  int known = 0;
  // Tries 255 primary languages with two sublanguages each; 0x11 with sublanguage 1 gives 0x0411.
  for (LCID lang = 1; lang < 0x100; ++lang) {
    for (LCID sub = 1; sub <= 2; ++sub) {
      const LCID lcid = MAKELCID(MAKELANGID(lang, sub), SORT_DEFAULT);
      // A locale without a language id is unknown here and is skipped, not failed.
      if (GetLocaleInfoW(lcid, LOCALE_ILANGUAGE, nullptr, 0) == 0) continue;
      ++known;
      for (LCTYPE type : types) {
        WCHAR buf[256];
        // The size query and the real call must agree, or a caller that allocates by the first
        // would fail in the second.
        const int need = GetLocaleInfoW(lcid, type, nullptr, 0);
        ASSERT_GT(need, 0) << std::hex << lcid << " " << type;
        EXPECT_EQ(need, GetLocaleInfoW(lcid, type, buf, 256)) << std::hex << lcid << " " << type;
      }
      for (DWORD flags : {DWORD{DATE_SHORTDATE}, DWORD{DATE_LONGDATE}, DWORD{DATE_LONGDATE | DATE_USE_ALT_CALENDAR}}) {
        WCHAR buf[256];
        const int need = GetDateFormatW(lcid, flags, &d, nullptr, nullptr, 0);
        // More than 1, as a count of 1 would be the terminator of an empty date.
        EXPECT_GT(need, 1) << std::hex << lcid << " flags " << flags;
        EXPECT_EQ(need, GetDateFormatW(lcid, flags, &d, nullptr, buf, 256)) << std::hex << lcid;
      }
    }
  }
  // Guards the loop itself: if every LCID were skipped, the checks above would pass without having
  // run.
  EXPECT_GT(known, 50);
}

}  // namespace
