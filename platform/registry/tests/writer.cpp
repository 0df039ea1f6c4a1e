// registry_test_writer: a second device process for the registry tests.
//
//   registry_test_writer set KEY NAME TEXT    one REG_SZ write under HKCU
//   registry_test_writer loop PREFIX COUNT    COUNT writes of PREFIX-n and the
//                                              counter PREFIX under
//                                              HKCU\Software\Stress
//   registry_test_writer forever              rewrites HKCU\Software\Kill
//                                              "Blob" with generation n and
//                                              prints n after each commit
//   registry_test_writer batches              commits batch n (see
//                                              CommitBatch) and prints n
//                                              after it, for ever larger n
// The device comes from SELENODIA_DEVICE. Exit 0 when every write succeeded.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "selenodia/registry.h"
#include "selenodia/text.h"

namespace {

HKEY Create(const char* path) {
  HKEY key = nullptr;
  std::u16string p = selenodia::text::Utf16(path);
  LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, p.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) {
    std::fprintf(stderr, "create %s: %ld\n", path, static_cast<long>(rc));
    std::exit(1);
  }
  return key;
}

// Batch n: HKCU\Software\Batch holds V0..V15 = n and a subkey Sub, made
// anew, holding N = n; every value says n, so a torn batch would show.
constexpr int kBatchValues = 16;

void CommitBatch(DWORD n) {
  selenodia::registry::Batch batch;
  for (int i = 0; i < kBatchValues; ++i)
    batch.SetDword(u"HKCU\\Software\\Batch", selenodia::text::Utf16("V" + std::to_string(i)), n);
  batch.DeleteKey(u"HKCU\\Software\\Batch\\Sub");
  batch.SetDword(u"HKCU\\Software\\Batch\\Sub", u"N", n);
  LONG rc = batch.Commit();
  if (rc != ERROR_SUCCESS) {
    std::fprintf(stderr, "batch %lu: %ld\n", static_cast<unsigned long>(n), static_cast<long>(rc));
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "set" && argc == 5) {
    HKEY key = Create(argv[2]);
    std::u16string name = selenodia::text::Utf16(argv[3]), text = selenodia::text::Utf16(argv[4]);
    LONG rc = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 0 : 1;
  }
  if (mode == "loop" && argc == 4) {
    HKEY key = Create("Software\\Stress");
    std::string prefix = argv[2];
    std::u16string counter = selenodia::text::Utf16(prefix);
    long count = std::atol(argv[3]);
    for (DWORD n = 1; n <= static_cast<DWORD>(count); ++n) {
      std::u16string name = selenodia::text::Utf16(prefix + "-" + std::to_string(n));
      LONG a = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4);
      LONG b = RegSetValueExW(key, counter.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4);
      if (a != ERROR_SUCCESS || b != ERROR_SUCCESS) {
        std::fprintf(stderr, "write %lu: %ld %ld\n", static_cast<unsigned long>(n), static_cast<long>(a),
                     static_cast<long>(b));
        return 1;
      }
    }
    RegCloseKey(key);
    return 0;
  }
  if (mode == "forever") {
    HKEY key = Create("Software\\Kill");
    std::vector<unsigned char> blob(64 * 1024);
    for (DWORD n = 1;; ++n) {
      // Every byte of generation n says n, so a torn value would show.
      std::memset(blob.data(), static_cast<int>(n & 0xFF), blob.size());
      std::memcpy(blob.data(), &n, 4);
      if (RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size())) !=
          ERROR_SUCCESS)
        return 1;
      std::printf("%lu\n", static_cast<unsigned long>(n));
      std::fflush(stdout);
    }
  }
  if (mode == "batches") {
    for (DWORD n = 1;; ++n) {
      CommitBatch(n);
      std::printf("%lu\n", static_cast<unsigned long>(n));
      std::fflush(stdout);
    }
  }
  std::fprintf(stderr, "usage: registry_test_writer set KEY NAME TEXT | loop PREFIX COUNT | forever | batches\n");
  return 2;
}
