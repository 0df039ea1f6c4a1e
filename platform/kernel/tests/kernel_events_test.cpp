// Events: manual and auto reset, named events shared in the process,
// waits with zero, finite and unlimited time-outs.
#include <gtest/gtest.h>

#include <thread>
#include <windows.h>

#include "temp_device.h"

// Runs the event calls on real handles and reads an event's state from the result of a wait,
// usually with a zero time-out so that nothing blocks. The wait can itself change what it reads,
// since a successful one clears an auto-reset event, so the order of the expectations matters.
// Named events are one object behind several handles, and the last test shows that an open handle
// of another kind is refused.
TEST(KernelEvents, ManualAndAutoReset) {
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(manual, nullptr);
  ASSERT_NE(automatic, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);  // stays set
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 1), WAIT_TIMEOUT);

  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);  // initially set
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);   // the wait reset it
  EXPECT_TRUE(PulseEvent(automatic));                           // nobody waiting: nothing kept
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(manual));
  EXPECT_TRUE(CloseHandle(automatic));

  // No handle is created after the two closes above, so the old value has not been given out again
  // and must be refused.
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetEvent(manual));
}

TEST(KernelEvents, NamedEventsAreSharedWhileOpen) {
  const WCHAR* name = TEXT("SYSTEM/ShellAPIReady");
  SetLastError(0);
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, name), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // The failed open left ERROR_FILE_NOT_FOUND behind, so the 0 checked next means that a
  // successful create clears the last error itself.
  HANDLE host = CreateEventW(nullptr, TRUE, FALSE, name);
  EXPECT_EQ(GetLastError(), 0u);
  HANDLE item = CreateEventW(nullptr, FALSE, FALSE, name);  // the same event, state kept
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(item, host);
  HANDLE opened = OpenEventW(SYNCHRONIZE, FALSE, name);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, TEXT("system/shellapiready")), nullptr);  // names are case-sensitive

  EXPECT_TRUE(SetEvent(host));
  // The second create asked for auto reset, but the event keeps its first mode: this wait leaves
  // it set for the next one.
  EXPECT_EQ(WaitForSingleObject(item, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);  // manual reset: still set
  CloseHandle(host);
  EXPECT_EQ(WaitForSingleObject(item, 0), WAIT_OBJECT_0);  // alive through the other handles
  CloseHandle(item);
  CloseHandle(opened);
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, name), nullptr);  // gone with its last handle
  HANDLE fresh = CreateEventW(nullptr, TRUE, FALSE, name);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
  CloseHandle(fresh);
}

TEST(KernelEvents, WaitsForAnotherThread) {
  HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([&] {
    EXPECT_EQ(WaitForSingleObject(ready, INFINITE), WAIT_OBJECT_0);
    SetEvent(done);
  });
  // The signal may come before the worker waits; ready then stays set until that wait takes it.
  SetEvent(ready);
  EXPECT_EQ(WaitForSingleObject(done, 60000), WAIT_OBJECT_0);
  // The worker may still be inside SetEvent when done is seen, so it has to end before the handles
  // are closed.
  worker.join();
  EXPECT_EQ(WaitForSingleObject(ready, 0), WAIT_TIMEOUT);  // the worker's wait consumed it
  CloseHandle(ready);
  CloseHandle(done);
}

TEST(KernelEvents, FilesCannotBeWaitedOn) {
  selenodia::test::TempDevice device;
  HANDLE file = CreateFileW(TEXT("\\Temp\\wait.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WaitForSingleObject(file, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(file));
  CloseHandle(file);
  DeleteFileW(TEXT("\\Temp\\wait.txt"));
}
