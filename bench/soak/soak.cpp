// The soak run. See soak.h.
#include "soak.h"

#include <windows.h>
#include <todaycmn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "child_process.h"
#include "gdi/gdi.h"
#include "host.h"
#include "script.h"
#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "temp_device.h"

namespace soak {
namespace {

namespace fs = std::filesystem;
namespace automation = selenodia::automation;
namespace clk = selenodia::clock;
namespace device = selenodia::device;

// LoadedCode finds the item's code by this name, so it must stay equal to the last component of
// kLibraryPath.
const char kLibraryFile[] = "Selenodia.dll";
const char16_t kLibraryPath[] = u"\\Program Files\\Selenodia\\Selenodia.dll";
const char16_t kSettingsKey[] = u"Software\\Kestu\\Selenodia";
const char16_t kUserSkin[] = u"\\My Documents\\Soak.skn";

/* The context menu's commands: the page switch and slot 1. */
// The package the installer's runs install and remove (a folder with
// _setup.xml, no setup library), and what it installs.
const char kInstallerPackage[] =
    "<wap-provisioningdoc>\n"
    "  <characteristic type=\"Install\">\n"
    "    <parm name=\"AppName\" value=\"SoakNotes\"/>\n"
    "    <parm name=\"InstallDir\" value=\"%CE1%\\SoakNotes\"/>\n"
    "  </characteristic>\n"
    "  <characteristic type=\"FileOperation\">\n"
    "    <characteristic type=\"%InstallDir%\">\n"
    "      <characteristic type=\"MakeDir\"/>\n"
    "      <characteristic type=\"notes.txt\">\n"
    "        <characteristic type=\"Extract\"><parm name=\"Source\" value=\"notes.txt\"/></characteristic>\n"
    "      </characteristic>\n"
    "    </characteristic>\n"
    "  </characteristic>\n"
    "  <characteristic type=\"Registry\">\n"
    "    <characteristic type=\"HKLM\\Software\\SoakNotes\"><parm name=\"Runs\" value=\"1\" datatype=\"integer\"/></characteristic>\n"
    "  </characteristic>\n"
    "</wap-provisioningdoc>\n";
const char16_t kInstallerRecord[] = u"Software\\Apps\\SoakNotes";

/* The context menu's commands: the page switch and slot 1. */
constexpr unsigned kSwitchCommand = 40001;
constexpr unsigned kSlotOneCommand = 40002;

constexpr int kMinutesPerDay = 1440;
// Faults beyond this number are still counted, but their texts are dropped, so a fault that
// returns every minute cannot fill the heap being measured.
constexpr size_t kFaultsKept = 40;

/* Days before the heap's growth counts, the days after which the weekly
 * changes repeat (four formats away and back), and the growth allowed a
 * year. */
constexpr int kWarmDays = 28;
// One format changes a week, so four weeks take all of them away and four more bring them back: 8
// x 7 = 56 days. Text size and orientation repeat every four weeks, which fits twice into this.
// Another entry in kFormats would need two more weeks here.
constexpr int kCycleDays = 56;
constexpr double kHeapTrendLimit = 32 * 1024;

/* A time zone and a place in it. */
struct Place {
  const char* zone;
  double latitude;
  double longitude;
};
// SetUp starts in the first entry. ChangeZone steps through the others in this order, one a month,
// and wraps round to the first.
const Place kPlaces[] = {
    {"Asia/Tokyo", 35.658099, 139.741354},      {"America/New_York", 40.7128, -74.0060},
    {"Europe/London", 51.5074, -0.1278},        {"Europe/Oslo", 69.6492, 18.9553},  // Tromsø: polar night, midnight Sun
    {"Australia/Adelaide", -34.9285, 138.6007}, {"Asia/Kolkata", 22.5726, 88.3639},
    {"Asia/Kathmandu", 27.7172, 85.3240},       {"America/St_Johns", 47.5615, -52.7126},
    {"Pacific/Auckland", -36.8485, 174.7633},   {"Pacific/Honolulu", 21.3069, -157.8583},
    {"Atlantic/Reykjavik", 64.1466, -21.9426},  {"Pacific/Chatham", -43.9535, -176.5597},
};
constexpr int kPlaceCount = sizeof(kPlaces) / sizeof(kPlaces[0]);

/* A locale value the item watches, away and back. */
struct Format {
  const char16_t* value;
  const char16_t* away;
  const char16_t* back;
};
// SetUp writes every back value before the item is loaded, so going back restores the state the
// run began with.
const Format kFormats[] = {
    {u"SLDte", u"M'月'd'日'(ddd)", u"yyyy'年'M'月'd'日'"},
    {u"STFmt", u"tt h:mm:ss", u"H:mm:ss"},
    {u"SSDte", u"yy/M/d", u"yyyy/MM/dd"},
    {u"ICaln", u"3", u"1"},
};
constexpr int kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);

/* The user's skin: another panel, the short date (so other formats are
 * watched), leading zeros, no age, other bar colours. */
const char kUserSkinText[] =
    "[Panel]\r\nColor=0x203850\r\nOpacity=70\r\n"
    "[Date]\r\nType=1\r\n"
    "[Time]\r\nLeadingZero=1\r\n"
    "[Moon]\r\nShowAge=0\r\n"
    "[RiseSet]\r\nSunBarLightColor=0x40C0FF\r\nMoonBarLightColor=0xE0E0E0\r\n";

Objects LiveObjects() {
  const selenodia::gdi::ObjectCounts c = selenodia::gdi::LiveObjectCounts();
  return Objects{c.dcs, c.bitmaps, c.pens, c.brushes, c.fonts};
}

std::string Describe(const Objects& o) {
  char text[128];
  std::snprintf(text, sizeof text, "%d (%d DCs, %d bitmaps, %d pens, %d brushes, %d fonts)", o.Total(), o.dcs,
                o.bitmaps, o.pens, o.brushes, o.fonts);
  return text;
}

// Creates the key when it does not exist yet. The size is in bytes, and a key that cannot be
// opened is passed over without a fault.
void WriteValue(HKEY root, const char16_t* path, const char16_t* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, path, 0, nullptr, 0, 0, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}
// A registry string's size is in bytes and includes the terminator: the 7 characters of H:mm:ss
// give (7 + 1) x 2 = 16.
void WriteString(HKEY root, const char16_t* path, const char16_t* name, const std::u16string& text) {
  WriteValue(root, path, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}
void WriteDword(HKEY root, const char16_t* path, const char16_t* name, DWORD value) {
  WriteValue(root, path, name, REG_DWORD, &value, sizeof value);
}
/* An angle as the settings store it: degrees x 2^22, rounded half away
 * from zero. */
DWORD EncodeAngle(double degrees) {
  // The cast cuts toward zero, so the half is added away from zero first. London's longitude
  // -0.1278 gives about -536032.05, then -536032.55, stored as -536032 in two's complement. Even
  // 180 degrees (754974720) fits in 32 bits.
  const double scaled = degrees * 4194304.0;
  return static_cast<DWORD>(static_cast<int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5));
}

class Soak {
 public:
  explicit Soak(const Options& options) : options_(options) {}
  Report Run();

 private:
  /* ---- Device and item ---- */
  bool SetUp();
  // Asked of the host each time and not kept, because a reload replaces the window.
  HWND ItemWindow() const { return host_.ItemCount() ? host_.Item(0).hwndCustom : nullptr; }
  RECT ItemRect() const;
  void Settle();

  /* ---- Places to tap (screen coordinates) ---- */
  POINT DatePoint() const;
  POINT MoonPoint() const;
  POINT CellPoint() const;  // the time, or the rise/set bars in the same place
  POINT OutsidePoint() const;
  // Whether minuteBox_ holds for the present layout. MoonPoint and CellPoint are of use only while
  // this is true; DatePoint and OutsidePoint do not need it.
  bool RowKnown() const { return rowKnown_; }
  void ForgetLayout() { rowKnown_ = false; }

  /* ---- What happens ---- */
  void Minute();
  void Events(long long minute);
  void SwitchPage(bool byMenu);
  void Select();
  void Deselect();
  void TapRound(long long round);
  void AskAndAnswer(const char* what, const std::function<void()>& act, bool expectQuestion);
  void CloseStartedPrograms();
  void Reload();
  void ChangeSkin(bool user);
  void ChangeZone();
  void ChangeFormat();
  void ChangeMetrics();
  void InstallerRuns();

  /* ---- Checks ---- */
  void Check(int day);
  void CheckAnswered(const char* when);
  std::vector<uint32_t> Capture() const;
  void Compare(const char* page, const std::vector<uint32_t>& running, const std::vector<uint32_t>& fresh);
  void CheckHeapTrend();
  void Fault(const std::string& what);

  Options options_;
  Report report_;
  selenodia::today::Host host_;
  long long startTicks_ = 0;

  /* The soak's idea of the item's state. */
  bool riseSetPage_ = false;
  bool rowKnown_ = false;
  RECT minuteBox_ = {};  // client coordinates: the smallest box a minute invalidated
  // Even turns answer OK, odd ones Cancel. Turns also pass where no question is expected.
  int answerTurn_ = 0;
  int place_ = 0;
  // The place whose coordinates are still to be written, or null. ChangeZone sets it, and the next
  // change back to the default skin writes it and clears it. Points into kPlaces.
  const Place* pendingPlace_ = nullptr;
  // The UT month of the last zone change, so that Events changes the zone once in each new month.
  int lastZoneMonth_ = 0;
  int formatTurn_ = 0;
  bool largeText_ = false;
  bool landscape_ = false;
  // Four turns bring the text size and the orientation back to where they were.
  int metricTurn_ = 0;
  bool pageByMenu_ = false;
};

/* ---- Device and item ---------------------------------------------------- */

bool Soak::SetUp() {
  // The device's settings are written before the screen is reloaded and before the host starts, so
  // that the item is first laid out with them.
  device::SetSetting("screen", "480x640");
  device::SetSetting("depth", "24");
  device::SetSetting("dpi", "96");
  device::SetSetting("fontsize", "9");
  device::SetSetting("tz", kPlaces[0].zone);
  device::SetSetting("locale", "ja-JP");
  selenodia::screen::Reload();
  if (!clk::SetFixed(std::string_view(options_.start))) {
    Fault("the start " + options_.start + " is not an instant");
    return false;
  }
  clk::ParseInstant(options_.start, &startTicks_);

  // The files and the registry entries must be in place before host_.Start, which loads the item
  // from them.
  const fs::path files = device::FilesRoot();
  const fs::path folder = files / "Program Files" / "Selenodia";
  fs::create_directories(folder);
  fs::copy_file(SELENODIA_ITEM_LIBRARY, folder / kLibraryFile, fs::copy_options::overwrite_existing);
  fs::copy_file(SELENODIA_CONFIG_LIBRARY, folder / "SelenodiaConfig.dll", fs::copy_options::overwrite_existing);
  for (const auto& entry : fs::directory_iterator(SELENODIA_DEFAULT_SKIN))
    fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
  fs::create_directories(files / "My Documents");
  std::ofstream(files / "My Documents" / "Soak.skn", std::ios::binary) << kUserSkinText;

  const char16_t items[] = u"Software\\Microsoft\\Today\\Items\\Selenodia";
  WriteString(HKEY_LOCAL_MACHINE, items, u"DLL", kLibraryPath);
  WriteDword(HKEY_LOCAL_MACHINE, items, u"Enabled", 1);
  WriteDword(HKEY_LOCAL_MACHINE, items, u"Options", 1);
  // The settings as installed, with the question before slot 1.
  WriteString(HKEY_CURRENT_USER, kSettingsKey, u"ActionFile", u"\\Windows\\clock.exe");
  WriteString(HKEY_CURRENT_USER, kSettingsKey, u"ActionName", u"時計とアラーム");
  // With the question on, a tap that runs slot 1 shows a message box, which TapRound counts and
  // answers.
  WriteDword(HKEY_CURRENT_USER, kSettingsKey, u"ActionConfirm", 1);
  WriteDword(HKEY_CURRENT_USER, kSettingsKey, u"DateActionID", 2);
  // Differs from the other three, which run slot 1: a tap on the Moon switches the page, which
  // SwitchPage relies on.
  WriteDword(HKEY_CURRENT_USER, kSettingsKey, u"MoonActionID", 1);
  WriteDword(HKEY_CURRENT_USER, kSettingsKey, u"TimeActionID", 2);
  WriteDword(HKEY_CURRENT_USER, kSettingsKey, u"RiseSetActionID", 2);
  for (const Format& f : kFormats) WriteString(HKEY_LOCAL_MACHINE, u"nls\\overrides", f.value, f.back);

  std::string error;
  if (!host_.Start(&error)) {
    Fault("the Today screen does not start: " + error);
    return false;
  }
  Settle();
  // Every later check takes the item to be number 0 and the only one, so the run ends here
  // otherwise.
  if (host_.ItemCount() != 1) {
    Fault("the item is not loaded");
    return false;
  }
  return true;
}

// In screen coordinates; all zeros when there is no item window.
RECT Soak::ItemRect() const {
  RECT r = {};
  if (HWND w = ItemWindow()) GetWindowRect(w, &r);
  return r;
}

// A screen that does not settle is recorded as a fault and the run goes on.
void Soak::Settle() {
  if (!host_.Settle()) Fault("the Today screen does not settle");
}

/* ---- Places ------------------------------------------------------------- */

// The default skin and the user's keep the panel's margins and paddings (6
// pixels at 96 dpi) and the date on top: a point 8 pixels down and 20 in
// is on the date, one 12 in on the row's middle is on the Moon. The row's
// middle and the time come from what a minute invalidates on the time page.

POINT Soak::DatePoint() const {
  // The rectangle is read anew for each tap, since text size, orientation and reloads can move or
  // resize the item.
  RECT r = ItemRect();
  return POINT{r.left + 20, r.top + 8};
}

POINT Soak::MoonPoint() const {
  RECT r = ItemRect();
  // The middle of the minute's box is taken as the middle of the row, which the Moon shares, so
  // the row must be known.
  return POINT{r.left + 12, r.top + (minuteBox_.top + minuteBox_.bottom) / 2};
}

POINT Soak::CellPoint() const {
  RECT r = ItemRect();
  // minuteBox_ is in client coordinates and is moved by the window's corner. A box from (200,30)
  // to (240,60), for example, gives a point 220 in and 45 down.
  return POINT{r.left + (minuteBox_.left + minuteBox_.right) / 2, r.top + (minuteBox_.top + minuteBox_.bottom) / 2};
}

POINT Soak::OutsidePoint() const {
  RECT r = ItemRect();
  // Below the item's lower edge, so the tap lands outside it and takes the selection away.
  return POINT{r.left + 20, r.bottom + 20};
}

/* ---- What happens --------------------------------------------------------- */

void Soak::Minute() {
  // The step is in milliseconds. Nothing else in this class moves the clock on.
  clk::Advance(60 * 1000);
  ++report_.minutes;
  HWND item = ItemWindow();
  int messages = 0;
  MSG msg;
  // The clock message is taken out and dispatched here, before Settle, so that it can be counted
  // and the area it invalidated can be read before it is painted.
  while (item && PeekMessageW(&msg, item, WM_USER, WM_USER, PM_REMOVE)) {
    ++messages;
    DispatchMessageW(&msg);
  }
  // None would mean that the item missed the minute, several that it was told more than once.
  if (messages != 1) Fault("the minute brought " + std::to_string(messages) + " clock messages to the item");
  // Only the time page must change every minute; on the rise/set page a minute without an update
  // is no fault.
  if (!riseSetPage_ && item) {
    RECT box = {};
    if (!GetUpdateRect(item, &box, FALSE)) {
      Fault("the time did not move on the time page");
    } else {
      const long area = static_cast<long>(box.right - box.left) * (box.bottom - box.top);
      const long known = static_cast<long>(minuteBox_.right - minuteBox_.left) * (minuteBox_.bottom - minuteBox_.top);
      // The first box after ForgetLayout is taken whatever its size. Later ones replace it only
      // when smaller, because a minute that changes more than the minute digits invalidates a
      // larger area.
      if (!rowKnown_ || area < known) minuteBox_ = box;
      rowKnown_ = true;
    }
  }
  // Paints what the minute invalidated. Without it the old update area would still be there at the
  // next minute and be merged into that one's box.
  Settle();
}

void Soak::Events(long long minute) {
  const int day = static_cast<int>(minute / kMinutesPerDay);
  const int ofDay = static_cast<int>(minute % kMinutesPerDay);
  if (ofDay == 21 * 60) Check(day + 1);
  if (ofDay == 3 * 60) ChangeSkin(true);
  if (ofDay == 3 * 60 + 30) ChangeSkin(false);
  if (ofDay == 5 * 60 && day % 7 == 2) ChangeFormat();
  if (ofDay == 5 * 60 && day % 7 == 5) ChangeMetrics();
  if (ofDay == 4 * 60 && day % 7 == 4) InstallerRuns();
  if (ofDay == 6 * 60) {
    SYSTEMTIME now;
    GetSystemTime(&now);
    if (now.wMonth != lastZoneMonth_) ChangeZone();
  }
  if (minute % 180 == 97) {
    SwitchPage(pageByMenu_ || !RowKnown());
    pageByMenu_ = !pageByMenu_;
  }
  if (minute % 60 == 41) TapRound(minute / 60);
  if (minute % 60 == 13) {
    if (host_.Selected() == 0) Deselect();
    else Select();
  }
}

/* Two installations of one package, the first held at the installer's
 * test seam (its files in place, its registry not yet committed) until the
 * second says it waits for the device's installer lock; then the removal.
 * Each succeeds, the device holds the package once, and after the removal
 * nothing of it. */
void Soak::InstallerRuns() {
  const fs::path package = device::Folder() / "soak-package";
  fs::create_directories(package);
  std::ofstream(package / "_setup.xml", std::ios::binary) << kInstallerPackage;
  std::ofstream(package / "notes.txt", std::ios::binary) << "notes\n";
  const fs::path pause = device::Folder() / "soak-pause";
  // The installers run on the soak's clock, as programs of the device share
  // its time: with their own, they would write another minute into the
  // registry's "Time" and wake the item.
  const selenodia::test::SpawnOptions options{.device = device::Folder(),
                                              .unset = {"DISPLAY"},
                                              .set = {"SELENODIA_CLOCK=" + clk::FormatInstant(clk::Now())}};
  selenodia::test::SpawnOptions held = options;
  held.set.push_back("SELENODIA_INSTALL_PAUSE=" + pause.string());
  // A package folder is never signed: the user agrees to its publisher.
  const std::vector<std::string> install{SELENODIA_INSTALL, "--answer", "yes", "install", package.string()};
  // Waits up to a minute of real time for `done`.
  auto wait = [](const std::function<bool()>& done) {
    for (int i = 0; i < 6000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  selenodia::test::Child first(install, held);
  if (!wait([&] { return fs::exists(pause); })) Fault("the first installer run did not reach its pause");
  selenodia::test::Child second(install, options);
  const std::string waiting = "selenodia-install: another run of the installer (process " +
                              std::to_string(first.pid()) + ") works on this device: waiting for it to end\n";
  if (wait([&] { return !second.Err().empty(); }) && second.Err() == waiting) ++report_.installerWaits;
  else Fault("the second installer run did not wait for the lock: " + second.Err());
  std::error_code ec;
  fs::remove(pause, ec);
  const int firstStatus = first.Wait(std::chrono::seconds(60)), secondStatus = second.Wait(std::chrono::seconds(60));
  report_.installerRuns += 2;
  if (firstStatus != 0 || secondStatus != 0 || !first.Err().empty())
    Fault("an installer run under the lock failed: " + first.Err() + second.Err());
  const fs::path notes = device::FilesRoot() / "Program Files" / "SoakNotes" / "notes.txt";
  HKEY record = nullptr;
  const bool recorded = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstallerRecord, 0, 0, &record) == ERROR_SUCCESS;
  if (recorded) RegCloseKey(record);
  if (!recorded || !fs::exists(notes)) Fault("the installations under the lock left no whole package");

  selenodia::test::Child removal({SELENODIA_INSTALL, "remove", "SoakNotes"}, options);
  ++report_.installerRuns;
  if (removal.Wait(std::chrono::seconds(60)) != 0) Fault("the removal failed: " + removal.Err());
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstallerRecord, 0, 0, &record) == ERROR_SUCCESS) {
    RegCloseKey(record);
    Fault("the removal left the record");
  }
  if (fs::exists(notes.parent_path()) || fs::exists(device::FilesRoot() / "Windows" / "AppMgr" / "SoakNotes.journal"))
    Fault("the removal left files");
}

void Soak::SwitchPage(bool byMenu) {
  ++report_.pageSwitches;
  if (byMenu) {
    ++report_.holds;
    // The choice must be scripted before the hold, which opens the menu that uses it.
    automation::ChooseNextMenuCommand(kSwitchCommand);
    POINT p = DatePoint();
    automation::Hold(p.x, p.y);
    CheckAnswered("the switch from the menu");
  } else {
    ++report_.taps;
    POINT p = MoonPoint();
    automation::Tap(p.x, p.y);
  }
  Settle();
  riseSetPage_ = !riseSetPage_;
}

// Expects that the item is not selected yet; both Events and Check ask first or have just reloaded
// it.
void Soak::Select() {
  ++report_.selections;
  automation::Key(VK_DOWN);
  Settle();
  if (host_.Selected() != 0) Fault("the down key did not select the item");
}

void Soak::Deselect() {
  ++report_.selections;
  ++report_.taps;
  POINT p = OutsidePoint();
  automation::Tap(p.x, p.y);
  Settle();
  // The host gives -1 when nothing is selected. This also holds when nothing was selected before,
  // as TapRound may call it then.
  if (host_.Selected() != -1) Fault("a tap beside the item left it selected");
}

/* Scripts the next answer, acts, and checks that the question came and
 * was answered; an OK starts slot 1's program, which is closed again. */
void Soak::AskAndAnswer(const char* what, const std::function<void()>& act, bool expectQuestion) {
  // Five of the six kinds of round take a turn, so when none is skipped each kind alternates by
  // itself: the date takes turn 0 (OK), then turn 5 (Cancel).
  const int answer = answerTurn_++ % 2 == 0 ? IDOK : IDCANCEL;
  if (expectQuestion) automation::AnswerNextMessageBox(answer);
  // The records pile up until they are cleared, so only the difference tells how many questions
  // this act brought.
  const size_t boxes = automation::MessageBoxes().size();
  act();
  Settle();
  const size_t asked = automation::MessageBoxes().size() - boxes;
  if (asked != (expectQuestion ? 1u : 0u))
    Fault(std::string(what) + ": " + std::to_string(asked) + " questions instead of " + (expectQuestion ? "1" : "0"));
  report_.questions += static_cast<long long>(asked);
  // Must come before CloseStartedPrograms, which clears the records that this reads.
  CheckAnswered(what);
  CloseStartedPrograms();
}

void Soak::TapRound(long long round) {
  switch (round % 6) {
    case 0: {  // the date runs slot 1 after the question
      ++report_.taps;
      POINT p = DatePoint();
      AskAndAnswer("a tap on the date", [p] { automation::Tap(p.x, p.y); }, true);
      break;
    }
    case 1: {  // so do the time and the rise/set bars
      // After a reload or a change of layout the box is unknown until a minute passes on the time
      // page. Such rounds are counted as skipped, not as faults.
      if (!RowKnown()) {
        ++report_.positionsSkipped;
        break;
      }
      ++report_.taps;
      POINT p = CellPoint();
      AskAndAnswer(riseSetPage_ ? "a tap on the rise/set bars" : "a tap on the time",
                   [p] { automation::Tap(p.x, p.y); }, true);
      break;
    }
    case 2: {  // the menu's slot 1 runs without the question
      ++report_.holds;
      automation::ChooseNextMenuCommand(kSlotOneCommand);
      POINT p = DatePoint();
      AskAndAnswer("slot 1 from the menu", [p] { automation::Hold(p.x, p.y); }, false);
      break;
    }
    case 3: {  // a menu dismissed
      ++report_.holds;
      automation::DismissNextMenu();
      POINT p = DatePoint();
      AskAndAnswer("a dismissed menu", [p] { automation::Hold(p.x, p.y); }, false);
      break;
    }
    case 4: {  // the action key asks only while the item is selected
      ++report_.keys;
      // Read before the key is sent: this is the state that decides whether a question is
      // expected.
      const bool selected = host_.Selected() == 0;
      AskAndAnswer("the action key", [] { automation::Key(VK_RETURN); }, selected);
      break;
    }
    default:
      // The sixth kind taps beside the item, which starts nothing and asks nothing.
      Deselect();
      break;
  }
}

void Soak::CloseStartedPrograms() {
  // Records without a window, or whose window is already gone, are passed over. WM_CLOSE is sent,
  // not posted, so the window must be gone when the call returns.
  for (const automation::StartRecord& s : automation::Starts()) {
    if (!s.window || !IsWindow(s.window)) continue;
    SendMessageW(s.window, WM_CLOSE, 0, 0);
    if (IsWindow(s.window)) Fault("the started clock does not close");
  }
  // The records are added to the report before they are cleared; a count taken later would lose
  // them.
  report_.starts += static_cast<long long>(automation::Starts().size());
  report_.menus += static_cast<long long>(automation::Menus().size());
  automation::ClearRecords();
  Settle();
}

void Soak::Reload() {
  ++report_.reloads;
  SendMessageW(GetDesktopWindow(), WM_WININICHANGE, TODAY_RELOAD_ITEMS, 0);
  Settle();
  // A newly loaded item starts on the time page, and its row must be measured again.
  riseSetPage_ = false;
  ForgetLayout();
  if (host_.ItemCount() != 1) Fault("the reload did not load the item");
}

/* As the user does it: the Today settings screen, the item's options, the
 * skin chosen with the file chooser (or reset to the default), OK in the
 * sheet (which saves the settings) and OK in the settings screen (which
 * makes the Today screen reload its items). */
void Soak::ChangeSkin(bool user) {
  ++report_.skinChanges;
  // The coordinates are written just before the script, so the item that its last OK loads finds
  // them. As zones change later in the day than skins, a new zone's coordinates follow on the next
  // day.
  if (!user && pendingPlace_) {
    WriteDword(HKEY_CURRENT_USER, kSettingsKey, u"Latitude", EncodeAngle(pendingPlace_->latitude));
    WriteDword(HKEY_CURRENT_USER, kSettingsKey, u"Longitude", EncodeAngle(pendingPlace_->longitude));
    pendingPlace_ = nullptr;
  }
  const char* script = user ? "settings\n"
                              "click 2100\n"
                              "file \\My Documents\\Soak.skn\n"
                              "click 1002\n"
                              "expect-text 1001 \\My Documents\\Soak.skn\n"
                              "ok\n"
                              "ok\n"
                            : "settings\n"
                              "click 2100\n"
                              "click 1003\n"
                              "expect-text 1001\n"
                              "ok\n"
                              "ok\n";
  // The script itself makes the Today screen reload, so the reload is counted here and Reload is
  // not called.
  ++report_.reloads;
  const selenodia::today::ScriptResult r = selenodia::today::RunScript(host_, script, "options", device::Folder());
  if (r.status != 0) Fault("the options: " + r.message);
  Settle();
  riseSetPage_ = false;
  ForgetLayout();
  if (host_.ItemCount() != 1) Fault("the reload after the options did not load the item");
  WCHAR skin[MAX_PATH] = {};
  HKEY key = nullptr;
  // One character less than the buffer, which is zeroed, so the text ends even if the stored value
  // has no terminator. A missing key or value leaves the buffer empty.
  DWORD size = sizeof skin - sizeof(WCHAR);
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, 0, &key) == ERROR_SUCCESS) {
    RegQueryValueExW(key, u"SkinFile", nullptr, nullptr, reinterpret_cast<BYTE*>(skin), &size);
    RegCloseKey(key);
  }
  if (std::u16string(skin) != (user ? kUserSkin : u"")) Fault("the options did not save the skin");
  // Must come before CloseStartedPrograms, which clears the records.
  report_.fileChoosers += static_cast<long long>(automation::FileChoosers().size());
  CloseStartedPrograms();  // the records of the run
}

void Soak::ChangeZone() {
  ++report_.zoneChanges;
  SYSTEMTIME now;
  GetSystemTime(&now);
  lastZoneMonth_ = now.wMonth;
  // A run from December 27 moves to New York in January and on by one place a month, so a year
  // visits all twelve and is back in Tokyo in December.
  place_ = (place_ + 1) % kPlaceCount;
  device::SetSetting("tz", kPlaces[place_].zone);
  // Only the zone changes now. Until the coordinates are written, the item runs with the old place
  // in the new zone.
  pendingPlace_ = &kPlaces[place_];
}

void Soak::ChangeFormat() {
  ++report_.formatChanges;
  // Turns 0 to 3 take the four formats away, turns 4 to 7 bring them back. Turn 5, for example,
  // gives entry 5 % 4 = 1, the time format, and 5 / 4 = 1 is odd, so its back value is written.
  const Format& f = kFormats[formatTurn_ % kFormatCount];
  const bool away = (formatTurn_ / kFormatCount) % 2 == 0;
  ++formatTurn_;
  WriteString(HKEY_LOCAL_MACHINE, u"nls\\overrides", f.value, away ? f.away : f.back);
  Settle();
  // Another format may change the widths and so where the time stands.
  ForgetLayout();
}

/* By turns the user's text size (9 or 12 points) and the screen's
 * orientation (480x640 or 640x480), then the shell's message. */
void Soak::ChangeMetrics() {
  ++report_.metricChanges;
  // From the start: 12 points, landscape, 9 points, portrait. All four combinations of size and
  // orientation occur.
  if (metricTurn_++ % 2 == 0) {
    largeText_ = !largeText_;
    device::SetSetting("fontsize", largeText_ ? "12" : "9");
  } else {
    landscape_ = !landscape_;
    device::SetSetting("screen", landscape_ ? "640x480" : "480x640");
  }
  automation::ChangeUiMetrics();
  Settle();
  ForgetLayout();
}

/* ---- Checks ------------------------------------------------------------- */

void Soak::Fault(const std::string& what) {
  ++report_.faultCount;
  // Each text begins with the simulated instant, so that a fault can be found again by running up
  // to it.
  if (report_.faults.size() < kFaultsKept) report_.faults.push_back(clk::FormatInstant(clk::Now()) + ": " + what);
}

void Soak::CheckAnswered(const char* when) {
  if (automation::PendingAnswers() != 0) {
    Fault(std::string(when) + ": a scripted answer was not used");
    // A left answer would be used by the next question and make every later round fail as well.
    automation::ClearAnswers();
  }
  // Goes through all records since the last clearing, not just those of the last act.
  for (const automation::MessageBoxRecord& b : automation::MessageBoxes())
    if (!b.scripted || b.mismatch) Fault(std::string(when) + ": a question went unanswered by the script");
  for (const automation::MenuRecord& m : automation::Menus())
    if (!m.scripted || m.mismatch) Fault(std::string(when) + ": a menu went unanswered by the script");
}

std::vector<uint32_t> Soak::Capture() const {
  RECT r = ItemRect();
  std::vector<uint32_t> pixels;
  // The two extra entries in front are width and height. They keep pictures of the same area
  // apart: 480x40 and 240x80 both have 19200 pixels.
  pixels.reserve(static_cast<size_t>(r.right - r.left) * static_cast<size_t>(r.bottom - r.top) + 2);
  pixels.push_back(static_cast<uint32_t>(r.right - r.left));
  pixels.push_back(static_cast<uint32_t>(r.bottom - r.top));
  // Reads the screen itself, row by row, so it must be called after Settle, when the item is
  // painted.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) pixels.push_back(selenodia::screen::PixelAt(x, y));
  return pixels;
}

void Soak::Compare(const char* page, const std::vector<uint32_t>& running, const std::vector<uint32_t>& fresh) {
  ++report_.pixelComparisons;
  // Equal width and height also mean equal length, which the loop below relies on when it indexes
  // both pictures with i.
  if (running.size() < 2 || fresh.size() < 2 || running[0] != fresh[0] || running[1] != fresh[1]) {
    Fault(std::string("the ") + page + " is not the size a fresh item has");
    return;
  }
  const int width = static_cast<int>(running[0]);
  size_t differ = 0;
  // The box starts inside out, so the first differing pixel sets all four sides. Right and bottom
  // are exclusive, hence the + 1 below.
  int left = width, top = 1 << 30, right = -1, bottom = -1;
  for (size_t i = 2; i < running.size(); ++i) {
    if (running[i] == fresh[i]) continue;
    ++differ;
    // Undoes Capture's order, less the two size entries: at width 480, i = 1000 gives 998, which
    // is x = 38 in row y = 2.
    const int x = static_cast<int>((i - 2) % width), y = static_cast<int>((i - 2) / width);
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + 1);
    bottom = std::max(bottom, y + 1);
  }
  report_.pixelsCompared += static_cast<long long>(running.size() - 2);
  if (differ)
    Fault(std::string("the ") + page + " differs from a fresh item's in " + std::to_string(differ) + " pixels within (" +
          std::to_string(left) + "," + std::to_string(top) + ")-(" + std::to_string(right) + "," +
          std::to_string(bottom) + ")");
}

void Soak::Check(int day) {
  // The running item on its rise/set page, selected.
  if (!riseSetPage_) SwitchPage(true);
  if (host_.Selected() != 0) Select();
  CheckAnswered("the check");
  // Closes programs and drops the records before anything is measured, so that they do not count
  // in the sample.
  CloseStartedPrograms();
  MSG msg;
  // Looks without removing. A message still waiting could change the item between the
  // measurements.
  if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) Fault("a message is left after the Today screen settled");

  Sample s;
  s.day = day;
  std::snprintf(s.when, sizeof s.when, "%s", clk::FormatInstant(clk::Now()).c_str());
  s.objects = LiveObjects();
  s.processHeap = ProcessHeapBytes();
  // The range must be taken while this library is loaded; it is used again after the reload to
  // look for what the old one left.
  const CodeRange running = LoadedCode(kLibraryFile);
  // Counted on the rise/set page with the item selected, and the fresh item is brought to that
  // same state before it is counted.
  s.item = LiveBlocks(running);
  const std::vector<uint32_t> riseSet = Capture();
  SwitchPage(true);
  const std::vector<uint32_t> time = Capture();

  // A fresh item at the same instant, brought to the same state.
  const uint64_t reloadedAt = NextSequence();
  // The fresh item stays loaded and goes on as the running item until the next reload.
  Reload();
  const Blocks left = LiveBlocks(running, 0, reloadedAt);
  if (left.count)
    Fault("the unloaded item left " + std::to_string(left.count) + " heap blocks (" + std::to_string(left.bytes) +
          " bytes)");
  // The captures of the running item were made with it selected, so the fresh one must be selected
  // too. The time page is compared first because a load starts there.
  Select();
  Compare("time page", time, Capture());
  SwitchPage(true);
  Compare("rise/set page", riseSet, Capture());
  CloseStartedPrograms();
  const Objects fresh = LiveObjects();
  // Only blocks numbered from the reload on, so anything the old item left is not counted twice.
  s.fresh = LiveBlocks(LoadedCode(kLibraryFile), reloadedAt);
  if (!(fresh == s.objects))
    Fault("GDI objects " + Describe(s.objects) + " where a fresh item has " + Describe(fresh));
  // The counts must agree exactly, not within a margin: the same state at the same instant should
  // need the same blocks.
  if (s.fresh.bytes != s.item.bytes || s.fresh.count != s.item.count)
    Fault("the item holds " + std::to_string(s.item.count) + " heap blocks (" + std::to_string(s.item.bytes) +
          " bytes) where a fresh one holds " + std::to_string(s.fresh.count) + " (" + std::to_string(s.fresh.bytes) +
          ")");
  // The first sample is the baseline, so this finds a growth in GDI objects that the running and
  // the fresh item share.
  if (!report_.samples.empty() && !(s.objects == report_.samples.front().objects))
    Fault("GDI objects " + Describe(s.objects) + " where the baseline had " +
          Describe(report_.samples.front().objects));
  report_.samples.push_back(s);
  if (options_.verbose)
    std::printf("day %d %s objects %d heap %zu item %zu/%zu fresh %zu/%zu\n", s.day, s.when,
                s.objects.Total(), s.processHeap, s.item.count, s.item.bytes, s.fresh.count, s.fresh.bytes);
}

/* The process's heap may grow while caches fill (glyphs of new dates, the
 * platform's per-format data) but not for good. The heap's level depends
 * on the state of the week (text size, the locale's formats), which
 * repeats every kCycleDays; so the growth is measured between checks a
 * whole cycle apart, after the first four weeks, averaged and taken to a
 * year. A library load that kept 80 bytes, five loads a day, shows as
 * 100 KB a year; without it the year's estimate stays within a few KB. */
void Soak::CheckHeapTrend() {
  std::map<int, size_t> byDay;
  // The last day is checked twice under the same number, in the evening and at the end of the run.
  // emplace keeps the first, so the samples compared are taken at the same time of day.
  for (const Sample& s : report_.samples) byDay.emplace(s.day, s.processHeap);
  double sum = 0;
  int count = 0;
  for (const auto& [day, heap] : byDay) {
    // The first day that counts is 84, compared with day 28, so both ends lie after the warm-up
    // weeks.
    if (day < kWarmDays + kCycleDays) continue;
    auto earlier = byDay.find(day - kCycleDays);
    if (earlier == byDay.end()) continue;
    // Taken as doubles, because the heap may also have shrunk and an unsigned difference would
    // wrap.
    sum += static_cast<double>(heap) - static_cast<double>(earlier->second);
    ++count;
  }
  if (count == 0) return;  // too short a run to tell
  // An average growth of 1120 bytes between checks 56 days apart, for example, gives 1120 x 365 /
  // 56 = 7300 bytes a year.
  report_.heapTrendPerYear = sum / count * 365.0 / kCycleDays;
  report_.heapTrendKnown = true;
  if (report_.heapTrendPerYear > kHeapTrendLimit)
    Fault("the process heap grows by " + std::to_string(static_cast<long>(report_.heapTrendPerYear)) +
          " bytes a year");
}

/* ---- The run ------------------------------------------------------------ */

Report Soak::Run() {
  // Room for the baseline, one check a day and the final check. Reserved ahead so that the vector
  // does not grow during the run and show up in the process heap.
  report_.samples.reserve(static_cast<size_t>(options_.days) + 2);
  report_.faults.reserve(kFaultsKept);
  // Returns with the fault and without samples, which main reports as a failure.
  if (!SetUp()) return report_;
  const auto began = std::chrono::steady_clock::now();

  // Warm-up: every zone, format, skin and text size once, so that what the
  // platform caches for good (time zone rules, fonts) is in before the
  // baseline.
  for (int i = 0; i < kPlaceCount; ++i) {
    // Starts with the second place and ends with the first, so the run begins in the zone that
    // SetUp chose.
    device::SetSetting("tz", kPlaces[(i + 1) % kPlaceCount].zone);
    automation::ChangeUiMetrics();
    Settle();
  }
  for (const Format& f : kFormats) {
    // Written directly and not through ChangeFormat, so formatTurn_ is still 0 when the counted
    // days begin.
    WriteString(HKEY_LOCAL_MACHINE, u"nls\\overrides", f.value, f.away);
    Settle();
  }
  for (const Format& f : kFormats) {
    WriteString(HKEY_LOCAL_MACHINE, u"nls\\overrides", f.value, f.back);
    Settle();
  }
  ChangeSkin(true);
  for (int i = 0; i < 4; ++i) ChangeMetrics();  // both text sizes, both orientations
  ChangeSkin(false);
  // One round of each kind. The row is not known yet, so the second kind is skipped here.
  for (int i = 0; i < 6; ++i) TapRound(i);
  SYSTEMTIME now;
  GetSystemTime(&now);
  lastZoneMonth_ = now.wMonth;
  // The warm-up's counts are dropped. The new report's vectors have no room of their own, so it is
  // reserved again.
  report_ = Report{};
  report_.samples.reserve(static_cast<size_t>(options_.days) + 2);
  report_.faults.reserve(kFaultsKept);
  for (int i = 0; i < 2; ++i) Minute();  // the row's place on the time page
  // The baseline comes last in the warm-up, after the caches are filled; Check(day) compares later
  // GDI counts with it.
  Check(0);

  const long long total = static_cast<long long>(options_.days) * kMinutesPerDay;
  // Two minutes were already run above, so the count of ticks ends at days x 1440: 525600 for 365
  // days.
  for (long long m = 2; m < total; ++m) {
    Minute();
    Events(m);
  }
  Check(options_.days);
  CheckHeapTrend();
  report_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  // After the time is taken, so stopping the host is not part of the seconds reported.
  host_.Stop();
  return report_;
}

}  // namespace

Report Run(const Options& options) {
  // Declared before the soak so that it is destroyed after it: the host inside the soak needs the
  // device until its own end.
  selenodia::test::TempDevice device;
  Soak soak(options);
  return soak.Run();
}

std::string FormatReport(const Options& options, const Report& r) {
  std::string out;
  char line[512];
  auto add = [&](const char* format, auto... args) {
    std::snprintf(line, sizeof line, format, args...);
    out += line;
  };
  add("Simulated: %d days from %s (%lld minute ticks)\n", options.days, options.start.c_str(), r.minutes);
  add("Wall time: %.1f s, %.1f s per simulated year\n\n", r.seconds,
      options.days > 0 ? r.seconds * 365.0 / options.days : 0.0);
  if (!r.samples.empty()) {
    const Sample& a = r.samples.front();
    const Sample& b = r.samples.back();
    size_t low = a.processHeap, high = a.processHeap;
    for (const Sample& s : r.samples) {
      low = std::min(low, s.processHeap);
      high = std::max(high, s.processHeap);
    }
    add("| | start (%s) | end (%s) |\n|---|---|---|\n", a.when, b.when);
    add("| GDI objects | %s | %s |\n", Describe(a.objects).c_str(), Describe(b.objects).c_str());
    add("| process heap in use | %zu bytes | %zu bytes |\n", a.processHeap, b.processHeap);
    add("| item's heap blocks | %zu (%zu bytes) | %zu (%zu bytes) |\n", a.item.count, a.item.bytes, b.item.count,
        b.item.bytes);
    add("| fresh item's heap blocks | %zu (%zu bytes) | %zu (%zu bytes) |\n\n", a.fresh.count, a.fresh.bytes,
        b.fresh.count, b.fresh.bytes);
    add("Process heap over the %zu daily samples: %zu to %zu bytes", r.samples.size(), low, high);
    if (r.heapTrendKnown)
      add("; growth between checks %d days apart, from day %d on: %+.0f bytes a year (limit %.0f).\n", kCycleDays,
          kWarmDays, r.heapTrendPerYear, kHeapTrendLimit);
    else
      add(" (too short a run for its growth, which needs %d days).\n", kWarmDays + kCycleDays);
  }
  add("Fresh-item comparisons: %lld (%lld pixels), every one of both pages.\n", r.pixelComparisons, r.pixelsCompared);
  add("Events: %lld page switches, %lld taps, %lld holds, %lld action keys, %lld selection changes, %lld questions, "
      "%lld menus, %lld program starts, %lld skin changes through the options (%lld file choosers), %lld time zones, "
      "%lld locale formats, %lld screen metrics, %lld reloads (%lld taps skipped before the row was known), "
      "%lld installer runs (%lld waited for the lock).\n",
      r.pageSwitches, r.taps, r.holds, r.keys, r.selections, r.questions, r.menus, r.starts, r.skinChanges, r.fileChoosers,
      r.zoneChanges, r.formatChanges, r.metricChanges, r.reloads, r.positionsSkipped, r.installerRuns,
      r.installerWaits);
  add("Faults: %zu\n", r.faultCount);
  for (const std::string& f : r.faults) out += "  " + f + "\n";
  return out;
}

}  // namespace soak
