// The library's state (its instance and the user's decimal separator) and
// the version text of the version page. See config.h.

#include "config.h"

namespace {

HINSTANCE configModule = NULL;
WCHAR decimalSeparator[8] = TEXT(".");

bool IsVersionSeparator(WCHAR c) { return c == TEXT(',') || c == TEXT(' '); }

}  // namespace

void AttachConfigLibrary(HINSTANCE module) {
  configModule = module;
  for (WCHAR& c : decimalSeparator) c = 0;
  int got = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimalSeparator, 8);
  decimalSeparator[7] = 0;
  if (got <= 0) lstrcpyW(decimalSeparator, TEXT("."));
}

HINSTANCE ConfigModule() { return configModule; }

LPCWSTR DecimalSeparator() { return decimalSeparator; }

void FormatVersionText(LPWSTR buffer, LPCWSTR format, LPCWSTR fileVersion) {
  constexpr int kPartChars = 128;
  WCHAR parts[3][kPartChars];
  LPCWSTR p = fileVersion;
  for (auto& part : parts) {
    while (IsVersionSeparator(*p)) ++p;
    int n = 0;
    for (; *p && !IsVersionSeparator(*p); ++p)
      if (n < kPartChars - 1) part[n++] = *p;
    if (n == 0) part[n++] = TEXT('?');
    part[n] = 0;
  }
  wsprintfW(buffer, format, parts[0], parts[1], parts[2]);
}
