// The real SelenodiaSetup.dll on a temporary device, its hooks called as the
// installer calls them: switching the Today item off before installing and
// removing (and message 102 with cancellation, the item left on, when the
// Today screen does not answer), the settings update and the Today reload after installing, the
// question before deleting the settings at removal (in the device's
// language), and the configuration library's path that never overruns its
// buffer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <ce_setup.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device_process.h"
#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "selenodia/text.h"
#include "temp_device.h"

namespace {

namespace fs = std::filesystem;
namespace automation = selenodia::automation;
namespace clock = selenodia::clock;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Relative to HKEY_LOCAL_MACHINE. The tests that need the key gone delete "Selenodia" below its
// parent path, so a change here must be made there as well.
const char16_t kItemKey[] = TEXT("Software\\Microsoft\\Today\\Items\\Selenodia");
// Its folder is kInstallDir, so the route by install folder and the route by "DLL" end at the same
// configuration library.
const char16_t kItemDll[] = TEXT("\\Program Files\\Selenodia\\Selenodia.dll");
const char16_t kInstallDir[] = TEXT("\\Program Files\\Selenodia");

// The library's two messages, as the user reads them.
const char16_t kAskDelete[] = TEXT("オプション設定がレジストリに記憶されています。消去しますか?");
const char16_t kAskDeleteEnglish[] = TEXT("Selenodia's settings are stored in the registry. Delete them?");
// The adjacent literals join into one string that is compared whole with the box's text, line
// break included.
const char16_t kCannotDisable[] =
    TEXT("Selenodiaの表示をOFFに出来ませんでした。\nTodayの設定画面を開いて、Selenodiaのチェックを外してから、")
    TEXT("再試行してください。");

/* A registry value for the tests: type and bytes. */
struct Value {
  // REG_NONE with no bytes stands for a missing value, so a missing value can be compared before
  // and after a call like a stored one.
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};
// Copies the four bytes of the by-value parameter in the host's byte order, as RegSetValueExW
// expects them for a REG_DWORD.
Value Dword(DWORD v) { return {REG_DWORD, std::vector<BYTE>(reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + 4)}; }
// The terminator is stored too: "1" becomes two characters, 4 bytes. That is exactly the size of a
// DWORD, so a check of "Enabled" by size alone would take this string for a number.
Value Sz(const std::u16string& s) {
  const BYTE* b = reinterpret_cast<const BYTE*>(s.c_str());
  return {REG_SZ, std::vector<BYTE>(b, b + (s.size() + 1) * 2)};
}

// Creates the key with any missing key above it, so writing to Software\Kestu\Selenodia brings
// Kestu into being as well. A failed ASSERT leaves only this helper: the failure is recorded and
// the calling test runs on.
void Set(HKEY root, const std::u16string& path, const char16_t* name, const Value& v) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size())), ERROR_SUCCESS);
  RegCloseKey(key);
}

/* A value as stored; REG_NONE and no bytes when it is missing. */
Value Read(HKEY root, const std::u16string& path, const char16_t* name) {
  Value v;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, 0, &key) != ERROR_SUCCESS) return v;
  // Room for the "Enabled" values read here, 8 bytes at the longest. A value over 64 bytes would
  // make the query fail and be reported as missing.
  BYTE data[64];
  DWORD type = 0, size = sizeof data;
  if (RegQueryValueExW(key, name, nullptr, &type, data, &size) == ERROR_SUCCESS) v = Value{type, {data, data + size}};
  RegCloseKey(key);
  return v;
}

/* Deletes `name` below `parent` with all it holds, when it is there. */
void DeleteKey(HKEY root, const std::u16string& parent, const char16_t* name) {
  // A key that does not open counts as already deleted, so cases can call this without knowing
  // what the one before left behind.
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, parent.c_str(), 0, 0, &key) != ERROR_SUCCESS) return;
  RegDeleteKeyW(key, name);
  RegCloseKey(key);
}

bool KeyExists(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, 0, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

/* A DWORD value, or -1 when it is missing or not a DWORD. */
long long ReadDword(HKEY root, const std::u16string& path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, 0, &key) != ERROR_SUCCESS) return -1;
  // The size offered is 4, so a longer value fails the query and gives -1. The result is a long
  // long so that a stored 0xFFFFFFFF (4294967295) stays distinct from that -1.
  DWORD type = 0, v = 0, size = 4;
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long long>(v) : -1;
}

std::u16string ReadString(HKEY root, const std::u16string& path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, 0, &key) != ERROR_SUCCESS) return TEXT("<no key>");
  WCHAR buffer[300] = {};
  // Offers 598 of the buffer's 600 bytes. The last character stays 0, which ends the string even
  // when the value was stored without a terminator.
  DWORD type = 0, size = sizeof buffer - 2;
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_SZ ? std::u16string(buffer) : TEXT("<none>");
}

// Where CountingProc records, since a window procedure has no access to the fixture. SetUp points
// it at seenReloads and TearDown sets it back to null; while it is null nothing is recorded.
std::vector<WPARAM>* reloads = nullptr;
// Sees sent and posted messages alike. A test tells them apart by looking at seenReloads before
// and after the message loop has run.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_WININICHANGE && reloads) reloads->push_back(wParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Runs the built library on a device of its own for each test: files and registry start fresh, the
// clock stands still and waits are recorded instead of spent. Tests set up the registry, call a
// hook through its exported pointer, then check the return value, the registry, the message boxes,
// the reloads and the sleeps.
class SetupDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // With a fixed clock, time moves only where the sleeper below advances it, so the waits can be
    // compared exactly.
    clock::SetFixed(std::string_view("2010-01-01T12:00:00Z"));
    fs::create_directories(device.files() / "Temp" / "Setup");
    // The library has to lie inside the device's file tree, because LoadLibraryW below is given a
    // device path.
    fs::copy_file(SELENODIA_SETUP_LIBRARY, device.files() / "Temp" / "Setup" / "SelenodiaSetup.dll");
    PutConfigLibrary(device.files() / "Program Files" / "Selenodia");
    library = LoadLibraryW(TEXT("\\Temp\\Setup\\SelenodiaSetup.dll"));
    ASSERT_NE(library, nullptr);
    installInit = reinterpret_cast<pfnINSTALL_INIT>(GetProcAddressW(library, szINSTALL_INIT));
    installExit = reinterpret_cast<pfnINSTALL_EXIT>(GetProcAddressW(library, szINSTALL_EXIT));
    uninstallInit = reinterpret_cast<pfnUNINSTALL_INIT>(GetProcAddressW(library, szUNINSTALL_INIT));
    uninstallExit = reinterpret_cast<pfnUNINSTALL_EXIT>(GetProcAddressW(library, szUNINSTALL_EXIT));
    // When this or the ASSERT on the library fails, the test body is skipped but TearDown still
    // runs, which is why it checks `parent` and `library` before using them.
    ASSERT_TRUE(installInit && installExit && uninstallInit && uninstallExit);

    // The installer's window, and a window that sees the Today reloads
    // while no Today screen runs (the desktop passes them on).
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = TEXT("SetupTestWindow");
    RegisterClassW(&wc);
    parent = CreateWindowExW(0, TEXT("SetupTestWindow"), TEXT("Installer"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    reloads = &seenReloads;
    // Records and scripted answers are kept outside the fixture, so they are cleared here as well
    // as in TearDown.
    automation::ClearRecords();
    automation::ClearAnswers();
    // Takes the place of real waiting: each wait is noted and the clock moved on by the same
    // amount, so a time-out measured on that clock still expires. The 7000 ms wait for a silent
    // Today screen thus shows up as one entry in `sleeps`.
    automation::SetSleeper([this](long long ms) {
      sleeps.push_back(ms);
      clock::Advance(ms);
    });
  }

  void TearDown() override {
    // The sleeper holds `this`, so it must be gone before the fixture is destroyed.
    automation::SetSleeper(nullptr);
    automation::ClearAnswers();
    automation::ClearRecords();
    // Cleared before the window is destroyed, so that no late message is written into a fixture
    // about to go.
    reloads = nullptr;
    if (parent) DestroyWindow(parent);
    UnregisterClassW(TEXT("SetupTestWindow"), nullptr);
    // Comes last because the hook pointers point into the library. The device itself outlives this
    // call, being a member destroyed after TearDown.
    if (library) FreeLibrary(library);
  }

  void PutConfigLibrary(const fs::path& folder) const {
    // Overwriting is needed because the path test asks for the same folder twice (255 and 256
    // characters each occur in two cases); a plain copy would throw the second time.
    fs::create_directories(folder);
    fs::copy_file(SELENODIA_CONFIG_LIBRARY, folder / "SelenodiaConfig.dll", fs::copy_options::overwrite_existing);
  }

  // Can be called again to change "Enabled" alone, since "DLL" gets the same string each time.
  void InstallItem(DWORD enabled) {
    Set(HKEY_LOCAL_MACHINE, kItemKey, TEXT("DLL"), Sz(kItemDll));
    Set(HKEY_LOCAL_MACHINE, kItemKey, TEXT("Enabled"), Dword(enabled));
  }

  // Runs what is pending (posted reloads) and answers the reloads seen.
  std::vector<WPARAM> Reloads() {
    automation::PumpUntilIdle();
    // The list grows over the whole test, so tests with several cases clear seenReloads before
    // each one.
    return seenReloads;
  }

  // Declared first, so it exists before the other members and is destroyed after them.
  selenodia::test::TempDevice device;
  HMODULE library = nullptr;
  pfnINSTALL_INIT installInit = nullptr;
  pfnINSTALL_EXIT installExit = nullptr;
  pfnUNINSTALL_INIT uninstallInit = nullptr;
  pfnUNINSTALL_EXIT uninstallExit = nullptr;
  HWND parent = nullptr;
  std::vector<WPARAM> seenReloads;
  std::vector<long long> sleeps;  // what the library waited, in device milliseconds
};

// "Enabled" counts only as a 4-byte REG_DWORD other than 0. The cases vary type, size and value
// one at a time; 0x80000000 shows that the value is not read as a signed number that must be
// positive.
TEST_F(SetupDevice, InstallInitSwitchesAnEnabledItemOffOnItsFirstCallOnly) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char16_t*, Value>> values;  // of the item key; none: no key
    BOOL firstCall;
    bool switchedOff;
  } cases[] = {
      {"no item key", {}, TRUE, false},
      {"Enabled 0", {{TEXT("Enabled"), Dword(0)}}, TRUE, false},
      {"Enabled missing", {{TEXT("DLL"), Sz(kItemDll)}}, TRUE, false},
      {"Enabled a string", {{TEXT("Enabled"), Sz(TEXT("1"))}}, TRUE, false},
      {"Enabled 4 binary bytes", {{TEXT("Enabled"), Value{REG_BINARY, {1, 0, 0, 0}}}}, TRUE, false},
      {"Enabled 8 binary bytes", {{TEXT("Enabled"), Value{REG_BINARY, {1, 0, 0, 0, 0, 0, 0, 0}}}}, TRUE, false},
      {"Enabled 1, not the first call", {{TEXT("Enabled"), Dword(1)}}, FALSE, false},
      {"Enabled 1", {{TEXT("Enabled"), Dword(1)}}, TRUE, true},
      {"Enabled 0x80000000", {{TEXT("Enabled"), Dword(0x80000000u)}}, TRUE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from no key, so that no value of the case before remains; the case without values
    // then really has no item key.
    DeleteKey(HKEY_LOCAL_MACHINE, TEXT("Software\\Microsoft\\Today\\Items"), TEXT("Selenodia"));
    for (const auto& [name, value] : c.values) Set(HKEY_LOCAL_MACHINE, kItemKey, name, value);
    seenReloads.clear();
    sleeps.clear();
    automation::ClearRecords();
    Value before = Read(HKEY_LOCAL_MACHINE, kItemKey, TEXT("Enabled"));

    // The installer may go on in every case here: there is either nothing to switch off or the
    // switching off succeeds.
    EXPECT_EQ(installInit(parent, c.firstCall, FALSE, kInstallDir), codeINSTALL_INIT_CONTINUE);
    EXPECT_THAT(automation::MessageBoxes(), IsEmpty());
    if (c.switchedOff) {
      EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kItemKey, TEXT("Enabled")), 0);
      EXPECT_EQ(Reloads(), std::vector<WPARAM>{0xF2});  // sent, so seen before it returned
      // Only the pause after switching off. The reload message was answered at once, so the
      // time-out adds no entry.
      EXPECT_EQ(sleeps, std::vector<long long>{1000});
    } else {
      EXPECT_THAT(Reloads(), IsEmpty());
      EXPECT_THAT(sleeps, IsEmpty());  // no wait
      Value after = Read(HKEY_LOCAL_MACHINE, kItemKey, TEXT("Enabled"));
      // A value that does not count as enabled must keep its type and bytes, not be normalised to
      // a DWORD 0; a missing one must not be created.
      EXPECT_EQ(after.type, before.type);
      EXPECT_EQ(after.data, before.data);
    }
  }
}

TEST_F(SetupDevice, ATodayScreenThatDoesNotAnswerGivesMessage102AndCancels) {
  // Another process serves the desktop and never handles a message.
  selenodia::test::DeviceProcess today(device.folder(), DESKTOP_PEER, {"hang"});
  // The hooks may only be called once the other process serves the desktop; before that the reload
  // could be answered and the time-out never reached.
  ASSERT_TRUE(today.WaitFor("ready"));
  InstallItem(1);
  Set(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia"), TEXT("DateActionID"), Dword(3));

  EXPECT_EQ(installInit(parent, TRUE, TRUE, kInstallDir), codeINSTALL_INIT_CANCEL);
  // A single entry also proves that the 1000 ms pause was skipped, since SwitchItemOff returns
  // before it on failure.
  EXPECT_EQ(sleeps, std::vector<long long>{7000});  // the time-out on the device clock, no second wait
  // Written before the Today screen was asked, and put back when it did not answer.
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kItemKey, TEXT("Enabled")), 1);
  // 5 counts as enabled but is not 1, so the check below passes only when the earlier value itself
  // is restored, not a fixed "on".
  InstallItem(5);
  EXPECT_EQ(uninstallInit(parent, kInstallDir), codeUNINSTALL_INIT_CANCEL);
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kItemKey, TEXT("Enabled")), 5);

  std::vector<automation::MessageBoxRecord> boxes = automation::MessageBoxes();
  // One box for each cancelled hook. The uninstall hook returns before AskDeleteSettings, so the
  // settings stay as well.
  ASSERT_EQ(boxes.size(), 2u);  // no question about the settings
  for (const automation::MessageBoxRecord& box : boxes) {
    EXPECT_EQ(box.owner, parent);
    EXPECT_EQ(box.caption, TEXT("Selenodia"));
    EXPECT_EQ(box.text, kCannotDisable);
    EXPECT_EQ(box.type, static_cast<unsigned>(MB_ICONERROR));
  }
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia"), TEXT("DateActionID")), 3);
  EXPECT_THAT(Reloads(), IsEmpty());  // it went to the Today screen, not here
}

// The update depends on finding the configuration library, the reload only on the item being
// enabled. A folder that is given but lacks the library is not followed by a second try beside
// "DLL", although that one would succeed.
TEST_F(SetupDevice, InstallExitUpdatesTheSettingsAndReloadsOnlyForAnEnabledItem) {
  struct Case {
    const char* what;
    DWORD enabled;
    const char16_t* installDir;  // null: none given
    bool updated;
  } cases[] = {
      {"item off", 0, kInstallDir, false},
      {"install folder given", 1, kInstallDir, true},
      {"no install folder: beside DLL", 1, nullptr, true},
      {"empty install folder: beside DLL", 1, TEXT(""), true},
      {"folder without the library", 1, TEXT("\\Program Files\\Elsewhere"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes what the case before wrote, so the settings key can only exist afterwards if
    // UpdateRegistry ran in this case.
    DeleteKey(HKEY_CURRENT_USER, TEXT("Software"), TEXT("Kestu"));
    InstallItem(c.enabled);
    seenReloads.clear();
    // The hook answers "done" even when the library could not be loaded: a missed update does not
    // fail the installation.
    EXPECT_EQ(installExit(parent, c.installDir, 0, 0, 0, 0, 0), codeINSTALL_EXIT_DONE);
    if (c.updated) {
      // UpdateRegistry's defaults on a fresh system.
      EXPECT_EQ(ReadString(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia"), TEXT("ActionFile")), TEXT("\\Windows\\clock.exe"));
      EXPECT_EQ(ReadString(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia"), TEXT("ActionName")), TEXT("時計とアラーム"));
      EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia"), TEXT("MoonActionID")), 1);
    } else {
      EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia")));
    }
    // Posted: nothing arrives before the installer's loop runs.
    EXPECT_THAT(seenReloads, IsEmpty());
    // The folder without the library still expects one reload; only the item that is off expects
    // none.
    EXPECT_EQ(Reloads(), c.enabled ? std::vector<WPARAM>{0xF2} : std::vector<WPARAM>{});
  }
  EXPECT_THAT(automation::MessageBoxes(), IsEmpty());
  EXPECT_THAT(sleeps, IsEmpty());
  EXPECT_EQ(uninstallExit(parent), codeUNINSTALL_EXIT_DONE);
}

// Tries the longest path that fits and the first that does not, by both routes. From "DLL", 256
// characters are read whole (271 characters with file name and terminator, 542 bytes) and refused
// by the length check, while 400 already fail in the registry query (830 bytes against 552).
TEST_F(SetupDevice, TheConfigurationLibrarysPathNeverOverrunsItsBuffer) {
  // A folder of `length` characters that holds the configuration library.
  auto folderOf = [&](size_t length) {
    std::u16string path;
    while (path.size() < length) {
      // One character goes to the backslash and at most 100 to the name. 255 is built as 101 + 101
      // + 53.
      size_t part = std::min<size_t>(100, length - path.size() - 1);
      // A backslash needs at least one character after it. For a length of 102 the first part
      // fills 101, so the last name is made one longer instead of starting a new one.
      if (part == 0) {  // one character left: lengthen the last part instead
        path.back() = u'z';
        path += u'z';
        break;
      }
      // The letter follows from the length so far: 'a' at 0, 'd' at 101 (101 % 7 = 3), 'g' at 202,
      // so neighbouring folders have different names.
      path += u'\\' + std::u16string(part, u'a' + static_cast<char16_t>(path.size() % 7));
    }
    // Without its leading separator the path is relative; an absolute one would replace
    // device.files() in the join below instead of extending it.
    std::string relative = selenodia::text::Utf8(path.substr(1));
    for (char& ch : relative)
      if (ch == '\\') ch = '/';
    // The library is put there even when the path is too long, so a case that does not load is
    // explained by the length and not by a missing file.
    PutConfigLibrary(device.files() / relative);
    return path;
  };
  struct Case {
    size_t folder;  // characters of the folder
    bool viaDll;    // the folder comes from "DLL" rather than the install folder
    bool loads;
  } cases[] = {
      {255, false, true},   // folder, '\', 19 characters and the terminator: 276
      {256, false, false},  // one too many: treated as a library that does not load
      {255, true, true},
      {256, true, false},
      {400, true, false},  // a "DLL" longer than the 552 bytes read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.folder) + (c.viaDll ? " via DLL" : " as install folder"));
    std::u16string folder = folderOf(c.folder);
    ASSERT_EQ(folder.size(), c.folder);
    DeleteKey(HKEY_CURRENT_USER, TEXT("Software"), TEXT("Kestu"));
    // The hook returns at once for an item that is off, before any path is built.
    Set(HKEY_LOCAL_MACHINE, kItemKey, TEXT("Enabled"), Dword(1));
    // With an install folder given, "DLL" names a folder that does hold the library. Falling back
    // to it for the 256-character folder would write the settings and fail the case.
    Set(HKEY_LOCAL_MACHINE, kItemKey, TEXT("DLL"), Sz(c.viaDll ? folder + TEXT("\\Selenodia.dll") : kItemDll));
    seenReloads.clear();
    EXPECT_EQ(installExit(parent, c.viaDll ? nullptr : folder.c_str(), 0, 0, 0, 0, 0), codeINSTALL_EXIT_DONE);
    EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia")), c.loads);
    EXPECT_EQ(Reloads(), std::vector<WPARAM>{0xF2});  // reloaded either way
  }
}

// Yes deletes the whole Kestu key only when Selenodia is its single subkey and it has no values;
// otherwise just the Selenodia key goes. No item key is set up, so the hook passes straight to the
// question.
TEST_F(SetupDevice, UninstallInitAsksBeforeDeletingTheSettings) {
  enum class Kestu { None, OnlySelenodia, AnotherSubkey, AValue };
  struct Case {
    const char* what;
    Kestu before;
    int answer;  // 0: none scripted, the box's default
    bool asked;
    bool selenodiaLeft, kestuLeft;
  } cases[] = {
      {"no settings key", Kestu::None, IDYES, false, false, false},
      {"answered no", Kestu::OnlySelenodia, IDNO, true, true, true},
      {"not answered: No is the default", Kestu::OnlySelenodia, 0, true, true, true},
      {"yes, nothing else in Kestu", Kestu::OnlySelenodia, IDYES, true, false, false},
      {"yes, another subkey", Kestu::AnotherSubkey, IDYES, true, false, true},
      {"yes, a value in Kestu", Kestu::AValue, IDYES, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteKey(HKEY_CURRENT_USER, TEXT("Software"), TEXT("Kestu"));
    // Creates Kestu along with the settings key, which gives it one subkey and no values. The next
    // two lines each break one of these conditions.
    if (c.before != Kestu::None) Set(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia"), TEXT("DateActionID"), Dword(2));
    if (c.before == Kestu::AnotherSubkey) Set(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Other"), TEXT("X"), Dword(1));
    if (c.before == Kestu::AValue) Set(HKEY_CURRENT_USER, TEXT("Software\\Kestu"), TEXT("X"), Dword(1));
    automation::ClearRecords();
    // The first case scripts a Yes that no box uses up; left in place it could answer the box of
    // the next case.
    automation::ClearAnswers();
    if (c.answer) automation::AnswerNextMessageBox(c.answer);

    // The answer decides only about the settings: the removal goes on after a No too.
    EXPECT_EQ(uninstallInit(parent, kInstallDir), codeUNINSTALL_INIT_CONTINUE);
    std::vector<automation::MessageBoxRecord> boxes = automation::MessageBoxes();
    ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes[0].owner, parent);
      EXPECT_EQ(boxes[0].caption, TEXT("Selenodia"));
      EXPECT_EQ(boxes[0].text, kAskDelete);
      EXPECT_EQ(boxes[0].type, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
      EXPECT_THAT(boxes[0].buttons, ElementsAre(IDYES, IDNO));
      // No is the default, so dismissing the question without thinking keeps the settings.
      EXPECT_EQ(boxes[0].defaultButton, IDNO);
    }
    EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia")), c.selenodiaLeft);
    EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, TEXT("Software\\Kestu")), c.kestuLeft);
    if (c.before == Kestu::AnotherSubkey) {
      EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Other"), TEXT("X")), 1);
    }
    if (c.before == Kestu::AValue) {
      EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, TEXT("Software\\Kestu"), TEXT("X")), 1);
    }
    EXPECT_THAT(sleeps, IsEmpty());  // the item was off: nothing to wait for
  }
}

// Follows the whole removal with the item on: switched off, reloaded, a pause, then the question.
// The single box is the question, so message 102 did not appear.
TEST_F(SetupDevice, UninstallInitSwitchesAnEnabledItemOffBeforeAsking) {
  InstallItem(1);
  Set(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia"), TEXT("DateActionID"), Dword(2));
  automation::AnswerNextMessageBox(IDYES);
  EXPECT_EQ(uninstallInit(parent, kInstallDir), codeUNINSTALL_INIT_CONTINUE);
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kItemKey, TEXT("Enabled")), 0);
  EXPECT_EQ(Reloads(), std::vector<WPARAM>{0xF2});
  EXPECT_EQ(sleeps, std::vector<long long>{1000});
  // Selenodia was the only thing in Kestu, so the vendor key is gone with it.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, TEXT("Software\\Kestu")));
  ASSERT_EQ(automation::MessageBoxes().size(), 1u);
  EXPECT_EQ(automation::MessageBoxes()[0].text, kAskDelete);
}

// Languages other than Japanese get the English text, as fr-FR shows. The string is loaded each
// time the question is asked, so the library loaded in SetUp follows a change of language without
// being loaded again.
TEST_F(SetupDevice, TheQuestionIsInTheDevicesLanguage) {
  Set(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia"), TEXT("DateActionID"), Dword(2));
  const struct {
    const char* language;  // "" for unset: the locale's, Japanese
    const char16_t* text;
  } cases[] = {{"", kAskDelete}, {"en-US", kAskDeleteEnglish}, {"fr-FR", kAskDeleteEnglish}, {"ja-JP", kAskDelete}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    selenodia::device::SetSetting("ui-language", c.language);
    automation::ClearRecords();
    // No keeps the settings key, without which the next round would ask nothing.
    automation::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(uninstallInit(parent, kInstallDir), codeUNINSTALL_INIT_CONTINUE);
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, c.text);
    EXPECT_EQ(automation::MessageBoxes()[0].buttons, (std::vector<int>{IDYES, IDNO}));
  }
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia")));
}

}  // namespace
