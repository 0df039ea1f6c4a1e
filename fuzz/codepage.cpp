// MultiByteToWideChar for each code page (932, 1252, UTF-8 and the ANSI
// and OEM aliases), with and without MB_ERR_INVALID_CHARS, counted or
// terminated: the size asked for is the size written, a buffer one unit
// short is refused, and strict UTF-8 that converts comes back unchanged
// through WideCharToMultiByte.
#include <windows.h>

#include <vector>

#include "fuzz_support.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;
using selenodia::fuzz::FuzzInput;

namespace {

const UINT kCodePages[] = {932, 1252, CP_UTF8, CP_ACP, CP_OEMCP};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDevice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t choice = in.Byte();
  const UINT codePage = kCodePages[(choice & 0x0F) % std::size(kCodePages)];
  const DWORD flags = ((choice & 0x10) ? MB_ERR_INVALID_CHARS : 0) | ((choice & 0x20) ? MB_PRECOMPOSED : 0);
  const bool terminated = (choice & 0x40) != 0;
  std::string bytes(in.Rest());
  if (terminated) bytes.resize(std::min(bytes.size(), bytes.find('\0')));
  if (bytes.empty()) return 0;
  const int length = terminated ? -1 : int(bytes.size());

  SetLastError(0);
  const int need = MultiByteToWideChar(codePage, flags, bytes.c_str(), length, nullptr, 0);
  if (need == 0) {
    FuzzCheck(GetLastError() == ERROR_NO_UNICODE_TRANSLATION && (flags & MB_ERR_INVALID_CHARS),
              "only strict conversions fail, and as invalid text");
    return 0;
  }
  std::vector<WCHAR> wide(size_t(need) + 1, WCHAR(0x7777));
  FuzzCheck(MultiByteToWideChar(codePage, flags, bytes.c_str(), length, wide.data(), need) == need,
            "the size asked for is the size written");
  FuzzCheck(wide[size_t(need)] == 0x7777, "nothing written past the count");
  if (terminated) FuzzCheck(wide[size_t(need) - 1] == 0, "a terminated source converts its terminator");
  if (need > 1) {
    SetLastError(0);
    FuzzCheck(MultiByteToWideChar(codePage, flags, bytes.c_str(), length, wide.data(), need - 1) == 0 &&
                  GetLastError() == ERROR_INSUFFICIENT_BUFFER,
              "one unit short is refused");
  }

  // And back: the size query and the conversion agree; strict UTF-8 comes
  // back byte for byte.
  const UINT back = codePage;
  const int narrow = WideCharToMultiByte(back, 0, wide.data(), need, nullptr, 0, nullptr, nullptr);
  FuzzCheck(narrow > 0, "converted text converts back");
  std::string out(size_t(narrow), '\0');
  FuzzCheck(WideCharToMultiByte(back, 0, wide.data(), need, out.data(), narrow, nullptr, nullptr) == narrow,
            "the size asked for is the size written back");
  if (codePage == CP_UTF8 && (flags & MB_ERR_INVALID_CHARS)) {
    const std::string original = terminated ? bytes + '\0' : bytes;
    FuzzCheck(out == original, "strict UTF-8 comes back unchanged");
  }
  return 0;
}
