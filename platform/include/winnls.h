/*
 * winnls.h: locales, their formats, and date and time formatting.
 *
 * A locale is named by an LCID (0x0411 Japanese, 0x0409 English (United
 * States), 0x0407 German, 0x040C French, ...). LOCALE_USER_DEFAULT and
 * LOCALE_SYSTEM_DEFAULT name the device's locale (device setting "locale",
 * ja-JP when unset). For the user's locale the overrides stored under
 * HKEY_LOCAL_MACHINE "nls\overrides" (STFmt, SLDte, SSDte, ICaln, SDec)
 * take precedence unless LOCALE_NOUSEROVERRIDE is given.
 *
 * Result rules of the Get*W calls: with a buffer size of 0 they answer the
 * size needed in WCHARs including the terminator and write nothing;
 * otherwise they answer the WCHARs written including the terminator, or 0
 * with the last error ERROR_INSUFFICIENT_BUFFER when the text does not fit
 * (the buffer is then left as it was), ERROR_INVALID_PARAMETER for an
 * unknown locale, a negative size or a missing buffer, and
 * ERROR_INVALID_FLAGS for an unknown LCTYPE or flag.
 */
#ifndef SELENODIA_WINNLS_H
#define SELENODIA_WINNLS_H

#include "windef.h"

#ifndef LANG_CHINESE
#define LANG_CHINESE 0x04
#endif
#ifndef LANG_KOREAN
#define LANG_KOREAN 0x12
#endif
#ifndef LANG_THAI
#define LANG_THAI 0x1e
#endif
#ifndef SUBLANG_ENGLISH_US
#define SUBLANG_ENGLISH_US 0x01
#endif
#ifndef SUBLANG_ENGLISH_UK
#define SUBLANG_ENGLISH_UK 0x02
#endif
#ifndef SUBLANG_JAPANESE_JAPAN
#define SUBLANG_JAPANESE_JAPAN 0x01
#endif

#define LOCALE_NEUTRAL 0x0000
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800

/* Flags combined with an LCTYPE or with GetDateFormatW's flags. */
#define LOCALE_NOUSEROVERRIDE 0x80000000
#define LOCALE_USE_CP_ACP 0x40000000

/* LCTYPEs. */
#define LOCALE_ILANGUAGE 0x00000001
#define LOCALE_SLANGUAGE 0x00000002
#define LOCALE_SNATIVELANGNAME 0x00000004
#define LOCALE_SCOUNTRY 0x00000006
#define LOCALE_SDECIMAL 0x0000000E
#define LOCALE_STHOUSAND 0x0000000F
#define LOCALE_SDATE 0x0000001D
#define LOCALE_STIME 0x0000001E
#define LOCALE_SSHORTDATE 0x0000001F
#define LOCALE_SLONGDATE 0x00000020
#define LOCALE_ITIME 0x00000023
#define LOCALE_ITLZERO 0x00000025
#define LOCALE_S1159 0x00000028
#define LOCALE_S2359 0x00000029
#define LOCALE_SDAYNAME1 0x0000002A
#define LOCALE_SDAYNAME2 0x0000002B
#define LOCALE_SDAYNAME3 0x0000002C
#define LOCALE_SDAYNAME4 0x0000002D
#define LOCALE_SDAYNAME5 0x0000002E
#define LOCALE_SDAYNAME6 0x0000002F
#define LOCALE_SDAYNAME7 0x00000030
#define LOCALE_SABBREVDAYNAME1 0x00000031
#define LOCALE_SABBREVDAYNAME2 0x00000032
#define LOCALE_SABBREVDAYNAME3 0x00000033
#define LOCALE_SABBREVDAYNAME4 0x00000034
#define LOCALE_SABBREVDAYNAME5 0x00000035
#define LOCALE_SABBREVDAYNAME6 0x00000036
#define LOCALE_SABBREVDAYNAME7 0x00000037
#define LOCALE_SMONTHNAME1 0x00000038
#define LOCALE_SMONTHNAME2 0x00000039
#define LOCALE_SMONTHNAME3 0x0000003A
#define LOCALE_SMONTHNAME4 0x0000003B
#define LOCALE_SMONTHNAME5 0x0000003C
#define LOCALE_SMONTHNAME6 0x0000003D
#define LOCALE_SMONTHNAME7 0x0000003E
#define LOCALE_SMONTHNAME8 0x0000003F
#define LOCALE_SMONTHNAME9 0x00000040
#define LOCALE_SMONTHNAME10 0x00000041
#define LOCALE_SMONTHNAME11 0x00000042
#define LOCALE_SMONTHNAME12 0x00000043
#define LOCALE_SABBREVMONTHNAME1 0x00000044
#define LOCALE_SABBREVMONTHNAME2 0x00000045
#define LOCALE_SABBREVMONTHNAME3 0x00000046
#define LOCALE_SABBREVMONTHNAME4 0x00000047
#define LOCALE_SABBREVMONTHNAME5 0x00000048
#define LOCALE_SABBREVMONTHNAME6 0x00000049
#define LOCALE_SABBREVMONTHNAME7 0x0000004A
#define LOCALE_SABBREVMONTHNAME8 0x0000004B
#define LOCALE_SABBREVMONTHNAME9 0x0000004C
#define LOCALE_SABBREVMONTHNAME10 0x0000004D
#define LOCALE_SABBREVMONTHNAME11 0x0000004E
#define LOCALE_SABBREVMONTHNAME12 0x0000004F
#define LOCALE_SISO639LANGNAME 0x00000059
#define LOCALE_SISO3166CTRYNAME 0x0000005A
#define LOCALE_STIMEFORMAT 0x00001003
#define LOCALE_ICALENDARTYPE 0x00001009
#define LOCALE_IOPTIONALCALENDAR 0x0000100B
#define LOCALE_IFIRSTDAYOFWEEK 0x0000100C

/* Calendar ids, as LOCALE_ICALENDARTYPE and LOCALE_IOPTIONALCALENDAR
 * answer them. */
#define CAL_GREGORIAN 1
#define CAL_GREGORIAN_US 2
#define CAL_JAPAN 3
#define CAL_TAIWAN 4
#define CAL_KOREA 5
#define CAL_HIJRI 6
#define CAL_THAI 7
#define CAL_HEBREW 8

/* GetDateFormatW flags. */
#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002
#define DATE_USE_ALT_CALENDAR 0x00000004

/* GetTimeFormatW flags. */
#define TIME_NOMINUTESORSECONDS 0x00000001
#define TIME_NOSECONDS 0x00000002
#define TIME_NOTIMEMARKER 0x00000004
#define TIME_FORCE24HOURFORMAT 0x00000008

#ifndef RC_INVOKED
SELENODIA_BEGIN_DECLS

/* The device's locale (both are the device setting "locale"). */
SELENODIA_API LCID WINAPI GetUserDefaultLCID(void);
SELENODIA_API LCID WINAPI GetSystemDefaultLCID(void);
SELENODIA_API LANGID WINAPI GetUserDefaultLangID(void);
SELENODIA_API LANGID WINAPI GetSystemDefaultLangID(void);

/* The device's user interface language (both are the device setting
 * "ui-language", by default the language of the device locale): the
 * language of the resources FindResourceW picks and of the platform's own
 * texts. */
SELENODIA_API LANGID WINAPI GetUserDefaultUILanguage(void);
SELENODIA_API LANGID WINAPI GetSystemDefaultUILanguage(void);

/* One value of a locale as text (numbers as decimal digits). */
SELENODIA_API int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);

/* Formats the date of lpDate (the local time now when null; only wYear,
 * wMonth and wDay are read and checked, ERROR_INVALID_PARAMETER when they
 * name no day) by the picture lpFormat, or by the locale's short date
 * (flags 0 or DATE_SHORTDATE) or long date (DATE_LONGDATE) when lpFormat
 * is null. A picture together with DATE_SHORTDATE or DATE_LONGDATE, both
 * of them at once, or an unknown flag fail with ERROR_INVALID_FLAGS.
 * DATE_USE_ALT_CALENDAR formats in the locale's optional calendar (the
 * Japanese era calendar for ja-JP) and then takes that calendar's own
 * short or long date.
 *
 * Picture: d, dd (day, with a leading zero), ddd, dddd (abbreviated and
 * full day name), M, MM, MMM, MMMM (month; the names are genitive where the
 * language has such forms and the picture shows a day), y, yy (year of the
 * century, or of the era), yyyy (full year), g, gg (era), 'text' copied,
 * '' a single quote, any other character copied. */
SELENODIA_API int WINAPI GetDateFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCWSTR lpFormat,
                                        LPWSTR lpDateStr, int cchDate);

/* Formats the time of lpTime (local time now when null; hours, minutes and
 * seconds are checked) by the picture lpFormat or the locale's time format
 * (LOCALE_STIMEFORMAT). Picture: h, hh (12-hour), H, HH (24-hour), m, mm,
 * s, ss, t (first character of the marker), tt (marker), quoted text as in
 * dates. TIME_NOSECONDS and TIME_NOMINUTESORSECONDS drop those fields with
 * the separator before them, TIME_NOTIMEMARKER the marker, and
 * TIME_FORCE24HOURFORMAT shows 12-hour fields as 24-hour ones. */
SELENODIA_API int WINAPI GetTimeFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCWSTR lpFormat,
                                        LPWSTR lpTimeStr, int cchTime);

SELENODIA_END_DECLS

/* The platform's names without the W. */
#define GetLocaleInfo GetLocaleInfoW
#define GetDateFormat GetDateFormatW
#define GetTimeFormat GetTimeFormatW
#endif /* RC_INVOKED */

#endif /* SELENODIA_WINNLS_H */
