// The options' save (SaveSettings) killed with SIGKILL at random points:
// a second process saves two records by turns, and after each kill the
// registry passes SQLite's integrity check and holds every value either as
// one record has it or as the other has it, never cut short or mixed
// within itself. Most kills fall inside a save, so the values then come
// from both records.
#include <gtest/gtest.h>
#include <signal.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "config.h"
#include "records.h"
#include "registry_integrity.h"
#include "selenodia/registry.h"
#include "settings.h"
#include "temp_device.h"

namespace {

using selenodia::test::Child;
using selenodia::test::IntegrityCheck;
using selenodia::test::Stream;

/* A value as stored: its type and bytes. */
struct Stored {
  DWORD type = 0;
  std::string bytes;
  bool operator==(const Stored&) const = default;
};
using Values = std::map<std::u16string, Stored>;

/* Every value under the settings key. */
Values ReadSettings() {
  Values values;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, 0, &key) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD length = 256, type = 0, size = 0;
    if (RegEnumValueW(key, i, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    Stored v;
    v.type = type;
    v.bytes.resize(size);
    length = 256;
    RegEnumValueW(key, i, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(v.bytes.data()), &size);
    values[std::u16string(name, length)] = v;
  }
  RegCloseKey(key);
  return values;
}

/* What a complete save of `variant` stores, over a key holding the other
 * one (so that every value is written). */
Values StoredRecord(int variant) {
  ConfigSettings records[2];
  killedsave::MakeRecord(0, &records[0]);
  killedsave::MakeRecord(1, &records[1]);
  SaveSettings(&records[1 - variant]);
  SaveSettings(&records[variant]);
  return ReadSettings();
}

TEST(KilledSave, EveryValueIsOneRecordsOrTheOthersAfterAKillAnywhere) {
  selenodia::test::TempDevice device;
  const Values first = StoredRecord(0);
  const Values second = StoredRecord(1);
  ASSERT_EQ(first.size(), second.size());
  ASSERT_GE(first.size(), 22u);  // the skin, two flags, 4 x 4 slot values, four areas, two angles
  for (const auto& [name, value] : first) {
    ASSERT_TRUE(second.count(name)) << "only the first record has a value";
    EXPECT_FALSE(second.at(name) == value) << "both records store the same value";
  }

  std::mt19937 random(240);
  std::chrono::microseconds save = std::chrono::milliseconds(2);
  int mixed = 0;
  for (int round = 0; round < 50; ++round) {
    const std::chrono::microseconds delay(std::uniform_int_distribution<long>(0, save.count())(random));
    SCOPED_TRACE(testing::Message() << "round " << round << ", killed " << delay.count() << " us into a save");
    Child writer({CONFIG_SAVE_LOOP}, {.device = device.folder(), .out = Stream::kPipe});
    ASSERT_TRUE(writer.started());
    FILE* in = fdopen(writer.ReleaseOut(), "r");
    ASSERT_NE(in, nullptr);
    // A few whole saves first (their pace sets how long a save takes), then
    // the kill somewhere in a later one.
    const auto began = std::chrono::steady_clock::now();
    const long wanted = 3 + round % 4;
    long done = 0;
    while (done < wanted && std::fscanf(in, "%ld", &done) == 1) {
    }
    ASSERT_EQ(done, wanted);
    save = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began) / wanted;
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    writer.Kill(SIGKILL);
    EXPECT_EQ(writer.Wait(), -1);
    std::fclose(in);

    ASSERT_EQ(IntegrityCheck(selenodia::registry::DatabasePath()), "ok");
    const Values now = ReadSettings();
    int fromFirst = 0, fromSecond = 0;
    for (const auto& [name, value] : now) {
      auto a = first.find(name);
      ASSERT_NE(a, first.end()) << "a value no record has";
      if (value == a->second) ++fromFirst;
      else if (value == second.at(name)) ++fromSecond;
      else ADD_FAILURE() << "a torn value";
    }
    EXPECT_EQ(now.size(), first.size());
    if (fromFirst && fromSecond) ++mixed;
    if (HasFailure()) break;
  }
  EXPECT_GE(mixed, 25);

  // The options save whole again afterwards.
  EXPECT_EQ(StoredRecord(0), first);
}

}  // namespace
