/*
 * Wide strings and the last-error value: the lstr*W family, wsprintfW,
 * MulDiv, the WCHAR character classes and C runtime helpers.
 *
 * Case mapping is Unicode simple case mapping of one UTF-16 unit, taken
 * from ICU, so that the result does not depend on the host's locale.
 */
#include <windows.h>

#include <unicode/uchar.h>

#include <charconv>
#include <cstdarg>
#include <cstdlib>
#include <string>

#include "kernel/kernel.h"

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

WCHAR MapUnit(WCHAR c, UChar32 (*map)(UChar32)) {
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  UChar32 m = map(c);
  return m > 0xFFFF ? c : static_cast<WCHAR>(m);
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
  void Field(const std::u16string& body, size_t width, bool left, bool zero) {
    size_t pad = body.size() < width ? width - body.size() : 0;
    size_t start = 0;
    if (!left && zero && pad && !body.empty() && body[0] == u'-') {
      Put(u'-');  // zero padding goes after the sign
      start = 1;
    }
    if (!left)
      for (size_t i = 0; i < pad; ++i) Put(zero ? u'0' : u' ');
    for (size_t i = start; i < body.size(); ++i) Put(body[i]);
    if (left)
      for (size_t i = 0; i < pad; ++i) Put(u' ');
  }
};

std::u16string Number(unsigned long long v, int base, bool upper, bool negative) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, base);
  std::u16string s;
  if (negative) s += u'-';
  for (char* p = buf; p != r.ptr; ++p)
    s += static_cast<char16_t>(upper && *p >= 'a' ? *p - 'a' + 'A' : *p);
  return s;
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
  if (!lpOut || !fmt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Output o{lpOut};
  va_list ap;
  va_start(ap, fmt);
  bool refused = false;
  for (const WCHAR* p = fmt; *p && !refused; ++p) {
    if (*p != u'%') {
      o.Put(*p);
      continue;
    }
    ++p;
    if (*p == u'%') {
      o.Put(u'%');
      continue;
    }
    bool left = false, zero = false;
    for (;; ++p) {
      if (*p == u'-') left = true;
      else if (*p == u'0') zero = true;
      else break;
    }
    size_t width = 0;
    while (*p >= u'0' && *p <= u'9' && width < Output::kLimit) width = width * 10 + (*p++ - u'0');
    if (*p == u'l') ++p;
    switch (*p) {
      case u's': {
        const WCHAR* s = va_arg(ap, const WCHAR*);
        o.Field(s ? std::u16string(s) : std::u16string(u"(null)"), width, left, false);
        break;
      }
      case u'c':
        o.Field(std::u16string(1, static_cast<WCHAR>(va_arg(ap, int))), width, left, false);
        break;
      case u'd':
      case u'i': {
        long long v = va_arg(ap, int);
        o.Field(Number(v < 0 ? -v : v, 10, false, v < 0), width, left, zero);
        break;
      }
      case u'u':
        o.Field(Number(va_arg(ap, unsigned), 10, false, false), width, left, zero);
        break;
      case u'x':
      case u'X':
        o.Field(Number(va_arg(ap, unsigned), 16, *p == u'X', false), width, left, zero);
        break;
      default:
        refused = true;
    }
  }
  va_end(ap);
  if (refused) {
    lpOut[0] = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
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

WCHAR towupper(WCHAR c) { return MapUnit(c, u_toupper); }
WCHAR towlower(WCHAR c) { return MapUnit(c, u_tolower); }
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
