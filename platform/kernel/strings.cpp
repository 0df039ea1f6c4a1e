/*
 * Wide strings and the last-error value: the lstr*W family, wsprintfW,
 * MulDiv, the WCHAR character classes and C runtime helpers.
 *
 * Case mapping works on one UTF-16 unit with Unicode's simple mappings,
 * taken from ICU so that the result does not depend on the host's locale,
 * and, as the platform's tables, changes a unit only where the mapping goes
 * both ways: µ, dotless i, long s, the title-case digraphs and final sigma
 * stay, because their upper-case forms lower to other characters.
 *
 * wsprintfW takes the platform's directives %[-#0][width][.precision]
 * [h|l|I64]type with the types c C d i u x X s S: the precision is the
 * most units of a string and the least digits of a number (at least one);
 * '#' puts 0x or 0X before a hexadecimal number; c and s are wide and C
 * and S narrow (the device's ANSI code page), h makes both narrow and l
 * both wide; a zero character prints nothing. A '%' before any other
 * character prints that character, and a '%' that ends the format prints
 * nothing. The output stops at 1023 units and the terminator.
 */
#include <windows.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/kernel.h"

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Maps c with `map` where `back` maps the result to c again; else c.
WCHAR MapUnit(WCHAR c, UChar32 (*map)(UChar32), UChar32 (*back)(UChar32)) {
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  UChar32 m = map(c);
  if (m > 0xFFFF || back(m) != c) return c;
  return static_cast<WCHAR>(m);
}

// Compares two units after `fold`; both strings must be non-null.
template <typename Fold>
int Compare(const WCHAR* a, const WCHAR* b, size_t n, Fold fold) {
  for (size_t i = 0; i < n; ++i) {
    WCHAR x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

WCHAR Same(WCHAR c) { return c; }
WCHAR Upper(WCHAR c) { return towupper(c); }
// The C runtime's case-insensitive compares fold to lower case, which
// orders the ASCII characters between 'Z' and 'a' ("[\\]^_`") before
// the letters.
WCHAR Lower(WCHAR c) { return towlower(c); }

// Null pointers sort before every string.
bool NullOrder(const void* a, const void* b, int* result) {
  if (a && b) return false;
  *result = a ? 1 : (b ? -1 : 0);
  return true;
}

// The output of wsprintfW, bounded to the platform's 1024 units.
struct Output {
  static constexpr size_t kLimit = 1024;
  WCHAR* out;
  size_t n = 0;
  void Put(WCHAR c) {
    if (n + 1 < kLimit) out[n++] = c;
  }
  // Writes prefix + body padded to `width`: with blanks on the right when
  // `left`, else with zeros between prefix and body when `zero`, else with
  // blanks on the left.
  void Field(const std::u16string& prefix, const std::u16string& body, size_t width, bool left, bool zero) {
    size_t size = prefix.size() + body.size();
    size_t pad = size < width ? width - size : 0;
    if (!left && !zero)
      for (size_t i = 0; i < pad; ++i) Put(u' ');
    for (WCHAR c : prefix) Put(c);
    if (!left && zero)
      for (size_t i = 0; i < pad; ++i) Put(u'0');
    for (WCHAR c : body) Put(c);
    if (left)
      for (size_t i = 0; i < pad; ++i) Put(u' ');
  }
};

// One directive: %[flags][width][.precision][size]type.
struct Directive {
  bool left = false, alternate = false, zero = false;
  size_t width = 0;
  size_t precision = 0;
  bool hasPrecision = false;
  enum class Size { Default, Short, Long, Wide } size = Size::Default;
  WCHAR type = 0;
};

// Whether a c, C, s or S directive's text is wide: l makes it wide and h
// narrow, else the lower-case type is wide.
bool WideText(const Directive& d) {
  using Size = Directive::Size;
  return d.size == Size::Long || ((d.type == u'c' || d.type == u's') && d.size != Size::Short);
}

// Reads a decimal count, capped at the output limit.
size_t Count(const WCHAR*& p) {
  size_t v = 0;
  while (*p >= u'0' && *p <= u'9') v = std::min(v * 10 + (*p++ - u'0'), Output::kLimit);
  return v;
}

// Parses the directive after a '%'; p is left on its type character (the
// terminator when the format ends first).
Directive Parse(const WCHAR*& p) {
  Directive d;
  for (;; ++p) {
    if (*p == u'-') d.left = true;
    else if (*p == u'#') d.alternate = true;
    else if (*p == u'0') d.zero = true;
    else break;
  }
  d.width = Count(p);
  if (*p == u'.') {
    ++p;
    d.hasPrecision = true;
    d.precision = Count(p);
  }
  if (*p == u'h') {
    d.size = Directive::Size::Short;
    ++p;
  } else if (*p == u'l') {
    d.size = Directive::Size::Long;
    ++p;
  } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
    d.size = Directive::Size::Wide;
    p += 3;
  }
  d.type = *p;
  return d;
}

std::u16string Digits(unsigned long long v, int base, bool upper, size_t precision) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, base);
  std::u16string s;
  size_t n = static_cast<size_t>(r.ptr - buf);
  if (n < precision) s.assign(precision - n, u'0');
  for (char* p = buf; p != r.ptr; ++p)
    s += static_cast<char16_t>(upper && *p >= 'a' ? *p - 'a' + 'A' : *p);
  return s;
}

// Text in the device's ANSI code page as UTF-16, at most `limit` bytes.
std::u16string FromAnsi(const char* s, size_t limit) {
  size_t n = 0;
  while (n < limit && s[n]) ++n;
  std::u16string w(n, u'\0');
  int got = n ? MultiByteToWideChar(CP_ACP, 0, s, static_cast<int>(n), w.data(), static_cast<int>(n)) : 0;
  w.resize(static_cast<size_t>(std::max(got, 0)));
  return w;
}

// Writes one directive's field, taking its argument from `ap`. A type that
// is no directive is written as itself and takes no argument.
void Format(Output& o, const Directive& d, va_list* ap) {
  using Size = Directive::Size;
  const bool zero = d.zero && !d.left;
  const size_t digits = d.hasPrecision && d.precision > 0 ? d.precision : 1;
  switch (d.type) {
    case u'c':
    case u'C': {
      bool wide = WideText(d);
      int v = va_arg(*ap, int);
      std::u16string body;
      if (wide && static_cast<WCHAR>(v) != 0) {
        body.assign(1, static_cast<WCHAR>(v));
      } else if (!wide && static_cast<char>(v) != 0) {
        char byte = static_cast<char>(v);
        body = FromAnsi(&byte, 1);
      }
      o.Field(u"", body, d.width, d.left, false);
      break;
    }
    case u's':
    case u'S': {
      bool wide = WideText(d);
      size_t limit = d.hasPrecision ? d.precision : SIZE_MAX;
      std::u16string body;
      if (wide) {
        const WCHAR* s = va_arg(*ap, const WCHAR*);
        if (!s) s = u"(null)";
        for (size_t i = 0; i < limit && s[i]; ++i) body += s[i];
      } else {
        // The precision counts characters; a character takes at most two
        // bytes, so no more than twice as many bytes are read.
        const char* s = va_arg(*ap, const char*);
        body = FromAnsi(s ? s : "(null)", limit > SIZE_MAX / 2 ? SIZE_MAX : 2 * limit);
        if (body.size() > limit) body.resize(limit);
      }
      o.Field(u"", body, d.width, d.left, false);
      break;
    }
    case u'd':
    case u'i': {
      long long v = d.size == Size::Wide    ? va_arg(*ap, int64_t)
                    : d.size == Size::Short ? static_cast<short>(va_arg(*ap, int))
                                            : va_arg(*ap, int);
      unsigned long long magnitude = v < 0 ? 0ull - static_cast<unsigned long long>(v) : v;
      o.Field(v < 0 ? u"-" : u"", Digits(magnitude, 10, false, digits), d.width, d.left, zero);
      break;
    }
    case u'u':
    case u'x':
    case u'X': {
      unsigned long long v = d.size == Size::Wide    ? va_arg(*ap, uint64_t)
                             : d.size == Size::Short ? static_cast<unsigned short>(va_arg(*ap, unsigned))
                                                     : va_arg(*ap, unsigned);
      bool hex = d.type != u'u', upper = d.type == u'X';
      std::u16string prefix = hex && d.alternate ? (upper ? u"0X" : u"0x") : u"";
      o.Field(prefix, Digits(v, hex ? 16 : 10, upper, digits), d.width, d.left, zero);
      break;
    }
    default:
      o.Put(d.type);
  }
}

// Copies the ASCII prefix of s usable by a number parser, after white space.
std::string AsciiPrefix(const WCHAR* s, size_t* skipped) {
  size_t i = 0;
  while (iswspace(s[i])) ++i;
  *skipped = i;
  std::string a;
  for (; s[i] > 0 && s[i] < 0x80; ++i) a += static_cast<char>(s[i]);
  return a;
}
}  // namespace

DWORD GetLastError(void) { return lastError; }
void SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

int lstrlenW(LPCWSTR s) {
  if (!s) return 0;
  int n = 0;
  while (s[n]) ++n;
  return n;
}

LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src) {
  if (!dst || !src) return nullptr;
  LPWSTR d = dst;
  while ((*d++ = *src++)) {
  }
  return dst;
}

LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max) {
  if (!dst || !src) return nullptr;
  if (max <= 0) return dst;
  int i = 0;
  for (; i < max - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src) {
  if (!dst || !src) return nullptr;
  lstrcpyW(dst + lstrlenW(dst), src);
  return dst;
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  int r;
  if (NullOrder(a, b, &r)) return r;
  return Compare(a, b, SIZE_MAX, Same);
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  int r;
  if (NullOrder(a, b, &r)) return r;
  return Compare(a, b, SIZE_MAX, Upper);
}

int wsprintfW(LPWSTR lpOut, LPCWSTR fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = wvsprintfW(lpOut, fmt, ap);
  va_end(ap);
  return n;
}

int wvsprintfW(LPWSTR lpOut, LPCWSTR fmt, va_list arglist) {
  if (!lpOut || !fmt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Output o{lpOut};
  va_list ap;
  va_copy(ap, arglist);
  for (const WCHAR* p = fmt; *p; ++p) {
    if (*p != u'%') {
      o.Put(*p);
      continue;
    }
    ++p;
    Directive d = Parse(p);
    if (!d.type) break;  // a '%' at the very end prints nothing
    Format(o, d, &ap);
  }
  va_end(ap);
  lpOut[o.n] = 0;
  return static_cast<int>(o.n);
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long product = static_cast<long long>(number) * numerator;
  int sign = Sign(number) * Sign(numerator) * Sign(denominator);
  unsigned long long p = product < 0 ? -static_cast<unsigned long long>(product) : product;
  unsigned long long d = denominator < 0 ? -static_cast<long long>(denominator) : denominator;
  unsigned long long q = (p + d / 2) / d;
  if (q > 0x7FFFFFFFull) return -1;
  return sign < 0 ? -static_cast<int>(q) : static_cast<int>(q);
}

WCHAR towupper(WCHAR c) { return MapUnit(c, u_toupper, u_tolower); }
WCHAR towlower(WCHAR c) { return MapUnit(c, u_tolower, u_toupper); }
int iswspace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
int iswdigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

size_t wcslen(const WCHAR* s) { return static_cast<size_t>(lstrlenW(s)); }
WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) { return lstrcpyW(dst, src); }
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}
WCHAR* wcscat(WCHAR* dst, const WCHAR* src) { return lstrcatW(dst, src); }
int wcscmp(const WCHAR* a, const WCHAR* b) { return Compare(a, b, SIZE_MAX, Same); }
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n) { return Compare(a, b, n, Same); }
int _wcsicmp(const WCHAR* a, const WCHAR* b) { return Compare(a, b, SIZE_MAX, Lower); }
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n) { return Compare(a, b, n, Lower); }
const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
  for (;; ++s) {
    if (*s == c) return s;
    if (!*s) return nullptr;
  }
}
WCHAR* wcschr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c)); }
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
  const WCHAR* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return found;
  }
}
WCHAR* wcsrchr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c)); }

namespace {
long ParseLong(const WCHAR* s, WCHAR** end, int base) {
  size_t skipped;
  std::string a = AsciiPrefix(s, &skipped);
  char* e = nullptr;
  long v = std::strtol(a.c_str(), &e, base);
  size_t used = static_cast<size_t>(e - a.c_str());
  if (end) *end = const_cast<WCHAR*>(used ? s + skipped + used : s);
  return v;
}

double ParseDouble(const WCHAR* s, WCHAR** end) {
  size_t skipped;
  std::string a = AsciiPrefix(s, &skipped);
  // from_chars knows no leading '+' and is independent of the C locale.
  size_t start = (!a.empty() && a[0] == '+') ? 1 : 0;
  double v = 0;
  auto r = std::from_chars(a.data() + start, a.data() + a.size(), v);
  size_t used = r.ec == std::errc() || r.ec == std::errc::result_out_of_range
                    ? static_cast<size_t>(r.ptr - a.data()) : 0;
  if (start && used > 0 && a.size() > 1 && a[1] == '-') used = 0;
  if (!used) v = 0;
  if (end) *end = const_cast<WCHAR*>(used ? s + skipped + used : s);
  return v;
}

}  // namespace

int _wtoi(const WCHAR* s) { return static_cast<int>(ParseLong(s, nullptr, 10)); }
long _wtol(const WCHAR* s) { return ParseLong(s, nullptr, 10); }
double _wtof(const WCHAR* s) { return ParseDouble(s, nullptr); }
