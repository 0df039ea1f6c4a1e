// Batches of registry changes: what each step does, that a failing step
// leaves the registry as it was, and that another process sees a batch only
// whole, even when the process committing it is killed.

#include <gtest/gtest.h>
#include <signal.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "helpers.h"
#include "selenodia/registry.h"
#include "child_process.h"
#include "temp_device.h"

namespace selenodia::test {
namespace {

// Runs batches of registry changes and checks them from three sides: the effect of each step, the
// state after a failing step, and what a second process sees while batches are being committed. A
// batch collects its steps, and Commit() carries them out in order as a unit. It also reports how
// far it got: the number of steps on success, the index of the failing step otherwise. The checks
// read back through the Reg* calls or through ExportText, whose text makes whole subtrees
// comparable at once. Only the first test uses the fixture; the others make their own device, one
// of them a new one for each case.
class RegistryBatch : public ::testing::Test {
 protected:
  TempDevice device;
};

TEST_F(RegistryBatch, StepsRunInOrderAndSeeTheOnesBefore) {
  // This handle stays open across the commit, and the later reads through it must see what the
  // batch wrote.
  HKEY t = Create(HKEY_CURRENT_USER, u"Software\\T");
  ASSERT_EQ(Set(t, u"Drop", REG_DWORD, Dword(2)), ERROR_SUCCESS);
  HKEY deeper = Create(t, u"Gone\\Deeper");
  ASSERT_EQ(Set(deeper, u"Old", REG_DWORD, Dword(3)), ERROR_SUCCESS);
  RegCloseKey(deeper);

  registry::Batch batch;
  batch.SetString(u"HKCU\\Software\\T", u"S", u"text");
  batch.SetDword(u"HKCU\\Software\\T", u"D", 0x2A);
  batch.SetMultiString(u"HKCU\\Software\\T", u"M", {u"a", u"bc"});
  // An empty list is stored as a lone terminator, 2 bytes, and not as a value without data.
  batch.SetMultiString(u"HKCU\\Software\\T", u"E", {});
  // The length is given because the data starts with a zero byte, where a plain C string would
  // end.
  batch.SetValue(u"HKEY_CURRENT_USER\\Software\\T", u"B", REG_BINARY, std::string("\x00\xff", 2));
  batch.SetDword(u"HKCU\\Software\\T", u"Twice", 1);
  // Another casing of both path and name reaches the value of the step before, so one value
  // remains, with the data 2.
  batch.SetDword(u"HKCU\\software\\t", u"TWICE", 2);
  batch.DeleteValue(u"HKCU\\Software\\T", u"drop");
  // Deleting what is not there counts as done in a batch, whether the value, its key or a whole
  // path is missing. RegDeleteValueW answers ERROR_FILE_NOT_FOUND in such a case.
  batch.DeleteValue(u"HKCU\\Software\\T", u"Missing");
  batch.DeleteValue(u"HKCU\\Software\\Nowhere", u"X");
  batch.DeleteKey(u"HKCU\\Software\\T\\Gone");
  batch.DeleteKey(u"HKCU\\Software\\Never\\There");
  batch.SetDword(u"HKCU\\Software\\T\\Gone", u"Again", 4);  // made anew, without the old subtree
  batch.CreateKey(u"HKLM\\Software\\Empty\\Key");
  batch.SetDword(u"HKCU", u"AtTheRoot", 5);
  // A start value that no outcome of this batch can produce, so the check below proves that
  // Commit() set it.
  size_t failed = 99;
  ASSERT_EQ(batch.Commit(&failed), ERROR_SUCCESS);
  EXPECT_EQ(failed, batch.size());

  struct Expect {
    const char16_t* name;
    DWORD type;
    std::string bytes;
  } expected[] = {
      {u"S", REG_SZ, Sz(u"text")},
      {u"D", REG_DWORD, Dword(0x2A)},
      {u"M", REG_MULTI_SZ, Bytes(u"a\0bc\0\0", 12)},
      {u"E", REG_MULTI_SZ, Bytes(u"\0", 2)},
      {u"B", REG_BINARY, std::string("\x00\xff", 2)},
      {u"Twice", REG_DWORD, Dword(2)},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(text::Utf8(e.name));
    Read r = Get(t, e.name);
    EXPECT_EQ(r.rc, ERROR_SUCCESS);
    EXPECT_EQ(r.type, e.type);
    EXPECT_EQ(r.bytes, e.bytes);
  }
  WCHAR name[16];
  DWORD length = 16;
  // Values are listed in creation order. With Drop gone the order is S, D, M, E, B, Twice, so
  // Twice has index 5.
  ASSERT_EQ(RegEnumValueW(t, 5, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(WString(name), u"Twice") << "a value keeps its first spelling";
  EXPECT_EQ(Get(t, u"Drop").rc, ERROR_FILE_NOT_FOUND);
  // The export holds only Again: neither the value Old nor the subkey Deeper came back with the
  // new key.
  EXPECT_EQ(ExportText(u"HKCU\\Software\\T\\Gone"),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\T\\Gone]\r\n\"Again\"=dword:00000004\r\n\r\n");
  EXPECT_EQ(ExportText(u"HKLM\\Software\\Empty"),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Empty]\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Empty\\Key]\r\n\r\n");
  EXPECT_EQ(Get(HKEY_CURRENT_USER, u"AtTheRoot").bytes, Dword(5));
  HKEY probe = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nowhere", 0, 0, &probe), ERROR_FILE_NOT_FOUND)
      << "deleting a value makes no key";
  RegCloseKey(t);
}

// Four good steps come first and the step under test last, so a failure always happens with
// changes already made.
TEST(RegistryBatchFailures, AFailingStepLeavesTheRegistryAsItWas) {
  // Exactly the longest names allowed. The cases use them as they are, which must succeed, and
  // with one unit added, which must fail.
  const WString longest(16383, u'v'), key255(255, u'k');
  struct Case {
    const char* what;
    std::function<void(registry::Batch*)> last;
    LONG rc;
  } cases[] = {
      {"the longest value name", [&](registry::Batch* b) { b->SetDword(u"HKCU\\X", longest, 1); }, ERROR_SUCCESS},
      {"the longest key name", [&](registry::Batch* b) { b->CreateKey(u"HKCU\\" + key255); }, ERROR_SUCCESS},
      {"a value name too long", [&](registry::Batch* b) { b->SetDword(u"HKCU\\X", longest + u'v', 1); },
       ERROR_INVALID_PARAMETER},
      {"a NUL in a value name", [](registry::Batch* b) { b->SetDword(u"HKCU\\X", WString(u"a\0b", 3), 1); },
       ERROR_INVALID_PARAMETER},
      {"a key name too long", [&](registry::Batch* b) { b->CreateKey(u"HKCU\\" + key255 + u'k'); },
       ERROR_INVALID_PARAMETER},
      {"a NUL in a key name", [](registry::Batch* b) { b->SetDword(WString(u"HKCU\\a\0b", 8), u"V", 1); },
       ERROR_INVALID_PARAMETER},
      {"an unknown root", [](registry::Batch* b) { b->CreateKey(u"HKEY_USERS\\X"); }, ERROR_BAD_PATHNAME},
      {"an empty component", [](registry::Batch* b) { b->DeleteValue(u"HKCU\\Software\\\\T", u"V"); },
       ERROR_BAD_PATHNAME},
      {"deleting a root", [](registry::Batch* b) { b->DeleteKey(u"HKLM"); }, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new device for each case, as the cases that succeed leave their changes behind.
    TempDevice device;
    HKEY t = Create(HKEY_CURRENT_USER, u"Software\\T");
    ASSERT_EQ(Set(t, u"Marker", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    ASSERT_EQ(Set(t, u"Doomed", REG_DWORD, Dword(2)), ERROR_SUCCESS);
    RegCloseKey(Create(t, u"Sub\\Deeper"));
    // The empty path exports the whole registry, so a change left anywhere in the exported text
    // would show.
    const std::string before = ExportText(u"");
    // Every kind of step changes something before the last one.
    registry::Batch batch;
    batch.SetDword(u"HKCU\\Software\\T", u"Marker", 2);
    batch.DeleteValue(u"HKCU\\Software\\T", u"Doomed");
    batch.DeleteKey(u"HKCU\\Software\\T\\Sub");
    batch.CreateKey(u"HKCU\\Software\\Made");
    c.last(&batch);
    size_t failed = 99;
    EXPECT_EQ(batch.Commit(&failed), c.rc);
    if (c.rc == ERROR_SUCCESS) {
      EXPECT_EQ(failed, batch.size());
      EXPECT_EQ(Get(t, u"Marker").bytes, Dword(2));
    } else {
      // The batch has five steps here and the last one fails, so the index reported is 4.
      EXPECT_EQ(failed, batch.size() - 1);
      EXPECT_EQ(ExportText(u""), before);
    }
    RegCloseKey(t);
  }
}

// The values of HKCU\Software\Batch in one export (one snapshot), as the
// writer's batches leave them: every one is its generation.
std::vector<DWORD> BatchValues() {
  std::vector<DWORD> out;
  // Each REG_DWORD appears in the export as "=dword:" and eight hexadecimal digits;
  // "=dword:0000002a" gives 42.
  const std::string text = ExportText(u"HKCU\\Software\\Batch"), mark = "=dword:";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
    out.push_back(static_cast<DWORD>(std::stoul(text.substr(at + mark.size(), 8), nullptr, 16)));
  return out;
}

TEST(RegistryBatchProcesses, AnotherProcessSeesABatchOnlyWhole) {
  TempDevice device;
  SpawnOptions options;
  options.device = device.folder();
  options.out = Stream::kPipe;
  Child writer({REGISTRY_TEST_WRITER, "batches"}, options);
  ASSERT_TRUE(writer.started());
  // The stream takes over the pipe's descriptor, and the fclose() further down closes it.
  FILE* in = fdopen(writer.ReleaseOut(), "r");
  ASSERT_NE(in, nullptr);
  unsigned long committed = 0;
  // Waits until the writer has reported its first number, so that the key and its values exist
  // before the first look.
  ASSERT_EQ(std::fscanf(in, "%lu", &committed), 1);

  // The writer goes on committing while this process looks, again and
  // again, at what it wrote.
  std::set<DWORD> generations;
  // Looks until 20 different generations were seen. The upper limit ends the loop if the writer
  // stands still.
  for (int look = 0; generations.size() < 20 && look < 100000; ++look) {
    std::vector<DWORD> values = BatchValues();
    ASSERT_EQ(values.size(), 17u) << "look " << look;
    // All 17 values carry the number of their batch, so two different numbers in one look would
    // mean that half a batch was visible.
    ASSERT_EQ(std::set<DWORD>(values.begin(), values.end()).size(), 1u) << "a torn batch at look " << look;
    generations.insert(values[0]);
  }
  EXPECT_EQ(generations.size(), 20u) << "the looks saw the writer at work";
  // SIGKILL cannot be caught, so the writer gets no chance to finish or roll back the batch it is
  // in.
  writer.Kill(SIGKILL);
  EXPECT_EQ(writer.Wait(), -1);
  // What the writer reported before its death can still be read from the pipe. The separate
  // variable keeps the last number when the scan reaches the end.
  unsigned long n = 0;
  while (std::fscanf(in, "%lu", &n) == 1) committed = n;
  std::fclose(in);

  // Killed in the middle of some batch: the last one it reported, or the
  // one after it, whole.
  std::vector<DWORD> values = BatchValues();
  ASSERT_EQ(values.size(), 17u);
  EXPECT_EQ(std::set<DWORD>(values.begin(), values.end()).size(), 1u);
  // After a report of 57, both 57 and 58 are right: the kill may have come after batch 58 was
  // committed but before it was reported.
  EXPECT_TRUE(values[0] == committed || values[0] == committed + 1) << values[0] << " after " << committed;
}

}  // namespace
}  // namespace selenodia::test
