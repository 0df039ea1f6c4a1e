// Angles as the location page shows and reads them. See config.h.
//
// The reader accepts plain decimal numbers only, so that words the
// standard number readers take ("inf", "nan", hexadecimal) never become
// angles. The text is checked here and converted by std::from_chars, which
// rounds correctly and does not depend on the process's locale.

#include "config.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

// The white space that may surround a number (the class TrimSpaces uses).
bool IsSpace(WCHAR c) {
  return c == TEXT(' ') || c == TEXT('\t') || c == TEXT('\n') || c == TEXT('\v') || c == TEXT('\f') ||
         c == TEXT('\r');
}

bool IsControl(WCHAR c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool IsDigit(WCHAR c) { return c >= TEXT('0') && c <= TEXT('9'); }

// The length of the user's decimal separator at `text`, or 0.
int SeparatorAt(LPCWSTR text) {
  LPCWSTR separator = DecimalSeparator();
  if (!separator[0] || (separator[0] == TEXT('.') && !separator[1])) return 0;
  int n = 0;
  for (; separator[n]; ++n)
    if (text[n] != separator[n]) return 0;
  return n;
}

// A decimal number read from the start of a text.
struct ScannedNumber {
  LPCWSTR end;        // just after the number; the text's start when there is none
  std::string ascii;  // its characters for from_chars: period as decimal point, no plus sign
  long long scale;    // power of ten of its first significant digit (0 when all digits are 0)
};

// Reads optional white space, an optional sign, digits with at most one
// decimal mark and an optional exponent from the start of `text`.
ScannedNumber ScanNumber(LPCWSTR text) {
  ScannedNumber number{text, {}, 0};
  LPCWSTR p = text;
  while (IsSpace(*p)) ++p;
  if (*p == TEXT('+') || *p == TEXT('-')) {
    if (*p == TEXT('-')) number.ascii += '-';
    ++p;
  }
  long long digits = 0;        // digits read
  long long pointAt = -1;      // digits before the decimal mark, when there is one
  long long firstNonZero = -1; // index of the first digit that is not 0
  auto readDigits = [&] {
    for (; IsDigit(*p); ++p, ++digits) {
      if (*p != TEXT('0') && firstNonZero < 0) firstNonZero = digits;
      number.ascii += static_cast<char>(*p);
    }
  };
  readDigits();
  int mark = *p == TEXT('.') ? 1 : SeparatorAt(p);
  if (mark && (digits > 0 || IsDigit(p[mark]))) {
    pointAt = digits;
    number.ascii += '.';
    p += mark;
    readDigits();
  }
  if (digits == 0) return number;

  long long exponent = 0;
  if (*p == TEXT('e') || *p == TEXT('E')) {
    LPCWSTR q = p + 1;
    bool negative = *q == TEXT('-');
    if (*q == TEXT('+') || *q == TEXT('-')) ++q;
    if (IsDigit(*q)) {
      number.ascii += negative ? "e-" : "e";
      for (; IsDigit(*q); ++q) {
        number.ascii += static_cast<char>(*q);
        if (exponent < 1000000) exponent = exponent * 10 + (*q - TEXT('0'));
      }
      if (negative) exponent = -exponent;
      p = q;
    }
  }
  if (firstNonZero >= 0) {
    long long integerDigits = pointAt < 0 ? digits : pointAt;
    number.scale = integerDigits - firstNonZero - 1 + exponent;
  }
  number.end = p;
  return number;
}

}  // namespace

void FormatDegrees(LPWSTR buffer, double degrees) {
  double rounded = degrees >= 0 ? degrees + 0.0000005 : degrees - 0.0000005;
  LONG u = static_cast<LONG>(rounded * 1000000.0);
  DWORD magnitude = u < 0 ? 0u - static_cast<DWORD>(u) : static_cast<DWORD>(u);
  wsprintfW(buffer, TEXT("%s%u%s%06u"), u < 0 ? TEXT("-") : TEXT(""), magnitude / 1000000, DecimalSeparator(),
            magnitude % 1000000);
}

bool ParseDegrees(LPCWSTR text, AngleKind kind, double* degrees) {
  *degrees = 0;
  if (!text) return false;
  ScannedNumber number = ScanNumber(text);
  LPCWSTR after = number.end;
  if (after == text)  // no number: only white space reads as 0
    while (IsSpace(*after)) ++after;
  if (*after && !IsControl(*after) && !IsSpace(*after)) return false;

  double v = 0;
  if (number.end != text) {
    const char* first = number.ascii.data();
    const char* last = first + number.ascii.size();
    std::from_chars_result r = std::from_chars(first, last, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
      // Too large for a double is no angle; too small is zero.
      if (number.scale >= 0) return false;
      v = 0;
    } else if (r.ec != std::errc() || r.ptr != last) {
      return false;
    }
  }

  if (kind == kLatitude) {
    if (std::fabs(v) > 85.0) return false;
  } else {
    if (std::fabs(v) > 360.0) return false;
    v -= std::floor(v / 360.0) * 360.0;
    if (v > 180.0) v -= 360.0;
  }
  *degrees = v;
  return true;
}
