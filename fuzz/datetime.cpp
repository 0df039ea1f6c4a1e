// GetDateFormatW and GetTimeFormatW: any picture, on any valid date and
// time, in a choice of locales (or any LCID), with any flags. The size
// asked for with a zero count is what the call writes; a buffer one unit
// short is refused; the text is terminated where the count says.
#include <windows.h>

#include <vector>

#include "fuzz_support.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;
using selenodia::fuzz::FuzzInput;

namespace {

const LCID kLocales[] = {LOCALE_USER_DEFAULT, 0x0411, 0x0409, 0x0407, 0x040C, 0x0804,
                         0x0404,              0x041E, 0x0412, 0x0401, 0x040D, 0x0419};

// Calls `format` with a count of 0, then exactly that count, then one
// less; each answer must agree with the others.
template <typename Call>
void CheckSizes(Call format) {
  SetLastError(0);
  const int need = format(nullptr, 0);
  if (need == 0) {
    FuzzCheck(GetLastError() != 0, "a failure sets the last error");
    return;
  }
  std::vector<WCHAR> buffer(size_t(need) + 1, WCHAR(0x7777));
  FuzzCheck(format(buffer.data(), need) == need, "the size asked for is the size written");
  FuzzCheck(buffer[size_t(need) - 1] == 0 && buffer[size_t(need)] == 0x7777, "terminated, nothing past the count");
  for (int i = 0; i + 1 < need; ++i) FuzzCheck(buffer[size_t(i)] != 0, "no terminator inside the text");
  if (need > 1) {
    SetLastError(0);
    FuzzCheck(format(buffer.data(), need - 1) == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER,
              "one unit short is refused");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDevice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t choice = in.Byte();
  const LCID lcid = (choice & 0x80) ? in.Dword() : kLocales[(choice & 0x7F) % std::size(kLocales)];
  const uint8_t flagBits = in.Byte();
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(1601 + in.Word() % 8400);
  t.wMonth = static_cast<WORD>(1 + in.Byte() % 12);
  t.wDay = static_cast<WORD>(1 + in.Byte() % 31);
  t.wHour = static_cast<WORD>(in.Byte() % 24);
  t.wMinute = static_cast<WORD>(in.Byte() % 60);
  t.wSecond = static_cast<WORD>(in.Byte() % 60);
  std::u16string picture = in.RestUtf16();
  const size_t nul = picture.find(u'\0');
  if (nul != std::u16string::npos) picture.resize(nul);
  const bool usePicture = !(flagBits & 0x80);

  DWORD dateFlags = 0;
  if (!usePicture) dateFlags |= (flagBits & 1) ? DATE_LONGDATE : DATE_SHORTDATE;
  if (flagBits & 2) dateFlags |= DATE_USE_ALT_CALENDAR;
  if (flagBits & 4) dateFlags |= LOCALE_NOUSEROVERRIDE;
  DWORD timeFlags = 0;
  if (flagBits & 8) timeFlags |= TIME_NOSECONDS;
  if (flagBits & 16) timeFlags |= TIME_NOMINUTESORSECONDS;
  if (flagBits & 32) timeFlags |= TIME_NOTIMEMARKER;
  if (flagBits & 64) timeFlags |= TIME_FORCE24HOURFORMAT;
  const WCHAR* format = usePicture ? picture.c_str() : nullptr;

  CheckSizes([&](LPWSTR out, int count) { return GetDateFormatW(lcid, dateFlags, &t, format, out, count); });
  CheckSizes([&](LPWSTR out, int count) { return GetTimeFormatW(lcid, timeFlags, &t, format, out, count); });
  return 0;
}
