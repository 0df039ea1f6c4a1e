// Registry change notifications: one message per real change of a watched
// value, from this process or another, and silence afterwards.

#include <gtest/gtest.h>
#include <regext.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "child_process.h"
#include "helpers.h"
#include "registry/registry.h"
#include "selenodia/registry.h"
#include "temp_device.h"

namespace selenodia::test {
namespace {

// Registers watches on registry values, changes those values and compares the messages that come
// out. The fixture installs a poster that appends to a global list under a mutex, and its watch
// helper keeps the handles for the teardown to close. A write made in this process is checked
// straight after it returns, with no waiting, so its messages must already be in the list by then.
// A write by a child process reaches the list later, so that test waits on the condition variable
// first. Window handles are plain numbers here and no message loop runs.
struct Posted {
  HWND window;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Posted&) const = default;
};

// Posts come from the writing thread, or from the registry's file watch.
std::mutex postedMutex;
// Goes with postedMutex: Record signals it after an append, and TakeWhenPosted waits on it.
std::condition_variable postedChanged;
std::vector<Posted> posted;
void Record(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  std::lock_guard lock(postedMutex);
  posted.push_back({w, m, wp, lp});
  postedChanged.notify_all();
}

// The number only identifies the registration in the comparisons; no window is created for it.
HWND Window(uintptr_t n) { return reinterpret_cast<HWND>(n); }

class RegistryNotify : public ::testing::Test {
 protected:
  // The list is global and outlives a test, so leftovers are dropped before the poster goes in.
  // The device member is built with the fixture, so it exists before the first registry call here.
  void SetUp() override {
    Take();
    registry::SetNotificationPoster(Record);
    time = Create(HKEY_LOCAL_MACHINE, u"System\\State\\DateTime");
    ASSERT_NE(time, nullptr);
  }
  // A handle that a test closed itself is still in the list and is closed a second time here; that
  // result is ignored.
  void TearDown() override {
    for (HREGNOTIFY n : handles) RegistryCloseNotification(n);
    RegCloseKey(time);
    registry::SetNotificationPoster(nullptr);
  }
  // The user argument comes back as the message's wParam. A failed registration is recorded with
  // EXPECT, because ASSERT cannot be used in a function that returns a value.
  HREGNOTIFY Watch(HKEY key, const char16_t* sub, const char16_t* value, HWND window, UINT msg, DWORD user = 0) {
    HREGNOTIFY n = nullptr;
    EXPECT_EQ(RegistryNotifyWindow(key, sub, value, window, msg, user, nullptr, &n), S_OK);
    handles.push_back(n);
    return n;
  }
  // The notifications posted since the last call.
  std::vector<Posted> Take() {
    std::lock_guard lock(postedMutex);
    std::vector<Posted> out;
    // Swapping with an empty vector hands over the messages and clears the list under one lock, so
    // a post from another thread lands either in this result or in the next one.
    out.swap(posted);
    return out;
  }
  // Waits until something was posted (giving up after a long while, for a
  // broken watch), then takes it.
  std::vector<Posted> TakeWhenPosted() {
    {
      std::unique_lock lock(postedMutex);
      // The predicate covers a message that arrived before the wait began, as well as spurious
      // wakeups. On a timeout the caller gets an empty list and its comparison fails.
      postedChanged.wait_for(lock, std::chrono::seconds(20), [] { return !posted.empty(); });
    }
    // The inner scope has released the mutex by now; Take locks it again, and std::mutex may not
    // be locked twice by one thread.
    return Take();
  }

  TempDevice device;
  HKEY time = nullptr;
  std::vector<HREGNOTIFY> handles;
};

TEST_F(RegistryNotify, OneMessagePerChangeOfContent) {
  Watch(time, u"", u"Time", Window(0x100), 1024, 5);
  // The steps share one key and run in order, so each expected count depends on what the step
  // before left behind. "same content again" is silent only because "created" wrote those bytes.
  struct Step {
    const char* what;
    // Returns ERROR_SUCCESS when the step went as planned; the second deletion therefore turns its
    // expected ERROR_FILE_NOT_FOUND into 0.
    LONG (*write)(HKEY);
    size_t messages;
  } steps[] = {
      {"created", [](HKEY k) { return Set(k, u"Time", REG_BINARY, "\x01\x02"); }, 1},
      {"same content again", [](HKEY k) { return Set(k, u"Time", REG_BINARY, "\x01\x02"); }, 0},
      {"different bytes", [](HKEY k) { return Set(k, u"Time", REG_BINARY, "\x01\x03"); }, 1},
      {"same bytes, other type", [](HKEY k) { return Set(k, u"Time", REG_NONE, "\x01\x03"); }, 1},
      {"name in other case, same content", [](HKEY k) { return Set(k, u"TIME", REG_NONE, "\x01\x03"); }, 0},
      {"another value of the key", [](HKEY k) { return Set(k, u"Other", REG_NONE, "x"); }, 0},
      {"deleted", [](HKEY k) { return RegDeleteValueW(k, u"Time"); }, 1},
      {"deleted again (fails)", [](HKEY k) { return static_cast<LONG>(RegDeleteValueW(k, u"Time") == ERROR_FILE_NOT_FOUND ? 0 : 1); }, 0},
      {"created again", [](HKEY k) { return Set(k, u"Time", REG_NONE, "\x01\x03"); }, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_EQ(s.write(time), ERROR_SUCCESS);
    std::vector<Posted> got = Take();
    ASSERT_EQ(got.size(), s.messages);
    if (s.messages) {
      // The lParam is 0 since no step writes a REG_DWORD; the 5 is the user value given to Watch.
      EXPECT_EQ(got[0], (Posted{Window(0x100), 1024, 5, 0}));
    }
  }
}

TEST_F(RegistryNotify, DwordValuesTravelInLParam) {
  Watch(time, nullptr, u"Ticks", Window(1), 1024);
  ASSERT_EQ(Set(time, u"Ticks", REG_DWORD, Dword(0x2A)), ERROR_SUCCESS);
  EXPECT_EQ(Take(), (std::vector<Posted>{{Window(1), 1024, 0, 0x2A}}));
  ASSERT_EQ(RegDeleteValueW(time, u"Ticks"), ERROR_SUCCESS);
  // A deletion has no data to carry, so lParam falls back to 0 although the value held 0x2A.
  EXPECT_EQ(Take(), (std::vector<Posted>{{Window(1), 1024, 0, 0}}));
}

TEST_F(RegistryNotify, WatchedKeysMayComeAndGo) {
  // The item's form: an open key, an empty sub-key, a value. Here the
  // watched key does not exist yet and is named through the sub-key.
  Watch(HKEY_LOCAL_MACHINE, u"nls\\overrides\\Deeper", u"STFmt", Window(2), 1025);
  HKEY deeper = Create(HKEY_LOCAL_MACHINE, u"nls\\overrides\\Deeper");
  EXPECT_TRUE(Take().empty()) << "a new empty key changes no value";
  ASSERT_EQ(Set(deeper, u"STFmt", REG_SZ, Sz(u"H:mm")), ERROR_SUCCESS);
  EXPECT_EQ(Take().size(), 1u);
  // This names the parent of Deeper, so the watched value goes together with its whole subtree.
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"nls\\overrides"), ERROR_SUCCESS);
  EXPECT_EQ(Take().size(), 1u) << "deleting an ancestor deletes the value";
  // The old handle belongs to the deleted key, so a new one is opened. The watch is not renewed:
  // the first registration must also report the value in the recreated key.
  HKEY again = Create(HKEY_LOCAL_MACHINE, u"nls\\overrides\\Deeper");
  ASSERT_EQ(Set(again, u"STFmt", REG_SZ, Sz(u"H:mm")), ERROR_SUCCESS);
  EXPECT_EQ(Take().size(), 1u);
  RegCloseKey(again);
  RegCloseKey(deeper);
}

TEST_F(RegistryNotify, ClosedAndForgottenRegistrationsFallSilent) {
  HREGNOTIFY a = Watch(time, u"", u"Time", Window(10), 1024);
  Watch(time, u"", u"Time", Window(11), 1024);
  Watch(time, u"", u"Time", Window(12), 1024);
  // Drops registrations by window, without needing their handles; only window 12 is left to hear
  // of the write below.
  registry::ForgetWindow(Window(11));
  EXPECT_EQ(RegistryCloseNotification(a), S_OK);
  EXPECT_EQ(RegistryCloseNotification(a), E_INVALIDARG);
  ASSERT_EQ(Set(time, u"Time", REG_DWORD, Dword(1)), ERROR_SUCCESS);
  EXPECT_EQ(Take(), (std::vector<Posted>{{Window(12), 1024, 0, 1}}));
}

TEST_F(RegistryNotify, BadRegistrationsAreRefused) {
  HREGNOTIFY n = nullptr;
  EXPECT_EQ(RegistryNotifyWindow(time, u"", u"Time", nullptr, 1024, 0, nullptr, &n), E_INVALIDARG);
  EXPECT_EQ(RegistryNotifyWindow(time, u"", u"Time", Window(1), 1024, 0, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(RegistryNotifyWindow(reinterpret_cast<HKEY>(0x4444), u"", u"Time", Window(1), 1024, 0, nullptr, &n),
            E_INVALIDARG);
  // A condition that is not supported is refused at registration instead of being ignored, which
  // would post more messages than the caller asked for.
  NOTIFICATIONCONDITION greater{};
  greater.ctComparisonType = REG_CT_GREATER;
  EXPECT_EQ(RegistryNotifyWindow(time, u"", u"Time", Window(1), 1024, 0, &greater, &n), E_NOTIMPL);
  // The handle is opened before the deletion, so it is a known handle to a key that is gone. That
  // gives its own error, unlike the made-up handle above.
  HKEY doomed = Create(HKEY_CURRENT_USER, u"Software\\Doomed");
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Doomed"), ERROR_SUCCESS);
  EXPECT_EQ(RegistryNotifyWindow(doomed, u"", u"V", Window(1), 1024, 0, nullptr, &n),
            HRESULT_FROM_WIN32(ERROR_KEY_DELETED));
  RegCloseKey(doomed);
}

TEST_F(RegistryNotify, ChangesWithoutAPosterAreDropped) {
  Watch(time, u"", u"Time", Window(1), 1024);
  registry::SetNotificationPoster(nullptr);
  ASSERT_EQ(Set(time, u"Time", REG_DWORD, Dword(1)), ERROR_SUCCESS);
  registry::SetNotificationPoster(Record);
  // Polling gives the registry a chance to find the missed write again; it must count as already
  // seen.
  registry::PollForChanges();
  EXPECT_TRUE(Take().empty()) << "a dropped change is not posted later";
  ASSERT_EQ(Set(time, u"Time", REG_DWORD, Dword(2)), ERROR_SUCCESS);
  EXPECT_EQ(Take().size(), 1u);
}

// The poster runs without the registry's lock: it may use the registry.
HKEY reentrantKey;
DWORD seenByPoster;
// The key to read and the result pass through globals, since a poster's parameters carry neither.
void ReadingPoster(HWND, UINT, WPARAM, LPARAM) {
  DWORD size = 4;
  RegQueryValueExW(reentrantKey, u"Time", nullptr, nullptr, reinterpret_cast<BYTE*>(&seenByPoster), &size);
}

TEST_F(RegistryNotify, PosterMayReadTheRegistry) {
  Watch(time, u"", u"Time", Window(1), 1024);
  reentrantKey = time;
  // Cleared first, so that 77 can only come from the poster's own read.
  seenByPoster = 0;
  registry::SetNotificationPoster(ReadingPoster);
  ASSERT_EQ(Set(time, u"Time", REG_DWORD, Dword(77)), ERROR_SUCCESS);
  EXPECT_EQ(seenByPoster, 77u);
}

TEST_F(RegistryNotify, ImportedChangesNotify) {
  Watch(time, u"", u"Time", Window(1), 1024);
  std::string error;
  ASSERT_TRUE(registry::ImportRegFile("Windows Registry Editor Version 5.00\n\n"
                                      "[HKEY_LOCAL_MACHINE\\System\\State\\DateTime]\n\"Time\"=dword:00000009\n",
                                      &error))
      << error;
  EXPECT_EQ(Take(), (std::vector<Posted>{{Window(1), 1024, 0, 9}}));
}

TEST_F(RegistryNotify, ABatchNotifiesOncePerValueItChanged) {
  // The starting values are written before the watches exist, so they post nothing.
  for (const char16_t* name : {u"A", u"B", u"C"}) ASSERT_EQ(Set(time, name, REG_DWORD, Dword(1)), ERROR_SUCCESS);
  Watch(time, nullptr, u"A", Window(1), 1024);
  Watch(time, nullptr, u"B", Window(2), 1024);
  Watch(time, nullptr, u"C", Window(3), 1024);
  const char16_t kTime[] = u"HKLM\\System\\State\\DateTime";
  registry::Batch batch;
  batch.SetDword(kTime, u"A", 5);
  batch.SetDword(kTime, u"A", 6);  // two steps, one change
  batch.SetDword(kTime, u"B", 9);
  batch.SetDword(kTime, u"B", 1);  // back as it was: no change
  batch.DeleteValue(kTime, u"C");
  ASSERT_EQ(batch.Commit(), ERROR_SUCCESS);
  // Changes are judged by comparing before and after the whole batch: A went from 1 to 6 and posts
  // once with 6, B ended at its old 1, and C was deleted.
  EXPECT_EQ(Take(), (std::vector<Posted>{{Window(1), 1024, 0, 6}, {Window(3), 1024, 0, 0}}));

  registry::Batch failing;
  failing.SetDword(kTime, u"A", 7);
  // Deleting a root is refused, which fails the commit; the write of 7 queued before it must not
  // be announced.
  failing.DeleteKey(u"HKLM");
  EXPECT_EQ(failing.Commit(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(Take().empty()) << "a batch that changed nothing notifies nothing";
}

TEST_F(RegistryNotify, ChangesOfAnotherProcessArriveAtOnce) {
  Watch(HKEY_CURRENT_USER, u"Software\\Kestu\\Selenodia", u"SkinFile", Window(3), 1024, 99);
  registry::PollForChanges();
  EXPECT_TRUE(Take().empty());

  // Another process sets the value; its exit status.
  auto setSkinFile = [this](const char* value) {
    return RunProgram({REGISTRY_TEST_WRITER, "set", "Software\\Kestu\\Selenodia", "SkinFile", value},
                      {.device = device.folder()})
        .status;
  };

  // The file watch notices the write; no message loop has to look.
  ASSERT_EQ(setSkinFile("a.skn"), 0);
  EXPECT_EQ(TakeWhenPosted(), (std::vector<Posted>{{Window(3), 1024, 99, 0}}));
  // The file watch has already reported this write, so an explicit look must not report it again.
  registry::PollForChanges();
  EXPECT_TRUE(Take().empty()) << "a change is posted once";

  ASSERT_EQ(setSkinFile("a.skn"), 0);
  // No message is expected, so there is nothing to wait for; polling makes this process look at
  // the database now.
  registry::PollForChanges();
  EXPECT_TRUE(Take().empty()) << "the same content again is no change";

  ASSERT_EQ(setSkinFile("b.skn"), 0);
  EXPECT_EQ(TakeWhenPosted().size(), 1u);
}

}  // namespace
}  // namespace selenodia::test
