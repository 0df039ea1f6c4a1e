/*
 * Debug output: OutputDebugStringW and NKDbgPrintfW (see winbase.h). The
 * device hands the text to an attached debugger; here it goes to standard
 * error when SELENODIA_DEBUG_OUTPUT asks for it, so that a program's
 * DEBUGMSG lines (dbgapi.h) can be watched, and is dropped otherwise.
 */
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "selenodia/text.h"

namespace {

bool Wanted() {
  const char* value = std::getenv("SELENODIA_DEBUG_OUTPUT");
  return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace

void OutputDebugStringW(LPCWSTR lpOutputString) {
  if (!lpOutputString || !Wanted()) return;
  const std::string text = selenodia::text::Utf8(lpOutputString);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void NKDbgPrintfW(LPCWSTR lpszFmt, ...) {
  if (!Wanted()) return;
  WCHAR buffer[1025];
  va_list ap;
  va_start(ap, lpszFmt);
  const int n = wvsprintfW(buffer, lpszFmt, ap);
  va_end(ap);
  if (n >= 0) OutputDebugStringW(buffer);
}
