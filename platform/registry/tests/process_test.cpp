// Several processes on one registry: concurrent writers lose nothing, and a
// writer killed at any moment leaves an intact database holding either the
// old or the new value.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "child_process.h"
#include "helpers.h"
#include "registry_integrity.h"
#include "selenodia/registry.h"
#include "selenodia/text.h"
#include "temp_device.h"

namespace selenodia::test {
namespace {

TEST(RegistryProcesses, ConcurrentWritersLoseNoWrite) {
  TempDevice device;
  constexpr int kCount = 4000;
  Child a({REGISTRY_TEST_WRITER, "loop", "A", std::to_string(kCount)}, {.device = device.folder()});
  Child b({REGISTRY_TEST_WRITER, "loop", "B", std::to_string(kCount)}, {.device = device.folder()});
  ASSERT_TRUE(a.started());
  ASSERT_TRUE(b.started());
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Stress", 0, 0, &key), ERROR_SUCCESS);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 2u * kCount + 2);
  for (const char* prefix : {"A", "B"}) {
    EXPECT_EQ(Get(key, text::Utf16(prefix)).bytes, Dword(kCount)) << prefix;
    for (DWORD n = 1; n <= kCount; ++n) {
      Read r = Get(key, text::Utf16(std::string(prefix) + "-" + std::to_string(n)));
      ASSERT_EQ(r.bytes, Dword(n)) << prefix << n;
    }
  }
  RegCloseKey(key);
  EXPECT_EQ(IntegrityCheck(registry::DatabasePath()), "ok");
}

// Reads the writer's lines ("n" after each committed write) until it has
// reported `count` of them; the last number seen.
unsigned long ReadProgress(FILE* in, unsigned long count) {
  unsigned long last = 0, n = 0;
  for (unsigned long i = 0; i < count && std::fscanf(in, "%lu", &n) == 1; ++i) last = n;
  return last;
}

TEST(RegistryProcesses, KilledWriterLeavesOldOrNewValue) {
  TempDevice device;
  // Each round kills the writer at a different point of its loop.
  for (unsigned long round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    Child writer({REGISTRY_TEST_WRITER, "forever"}, {.device = device.folder(), .out = Stream::kPipe});
    ASSERT_TRUE(writer.started());
    FILE* in = fdopen(writer.ReleaseOut(), "r");
    ASSERT_NE(in, nullptr);
    unsigned long reported = ReadProgress(in, 20 + round * 7);
    ASSERT_GT(reported, 0u);
    writer.Kill(SIGKILL);
    EXPECT_EQ(writer.Wait(), -1);
    // The last commit the writer reported; the write in flight may or may
    // not have committed before the kill.
    unsigned long rest = 0;
    while (std::fscanf(in, "%lu", &rest) == 1) reported = rest;
    std::fclose(in);

    ASSERT_EQ(IntegrityCheck(registry::DatabasePath()), "ok");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kill", 0, 0, &key), ERROR_SUCCESS);
    Read r = Get(key, u"Blob");
    RegCloseKey(key);
    ASSERT_EQ(r.rc, ERROR_SUCCESS);
    ASSERT_EQ(r.bytes.size(), 64u * 1024);
    DWORD n = 0;
    std::memcpy(&n, r.bytes.data(), 4);
    EXPECT_TRUE(n == reported || n == reported + 1) << "value " << n << " after commit " << reported;
    EXPECT_EQ(r.bytes.find_first_not_of(static_cast<char>(n & 0xFF), 4), std::string::npos) << "torn value";
  }
}

}  // namespace
}  // namespace selenodia::test
