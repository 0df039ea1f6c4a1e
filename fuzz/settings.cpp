// The settings readers of the item and of the configuration library, and
// the setup library's readers of the Today item key: the input decides,
// value by value, what the user settings key and the item key hold (a name
// from the readers' value table or an unknown one, a type, a size and the
// bytes). Then the item loads (location, skin and views from LoadLocation,
// a paint of its window into its memory device context, the context
// menu's entries) and the configuration library loads its record, saves it
// back and loads it again. Whatever is stored, every field ends as the
// reading rules give it (the stored value when it is a value of the right
// type that fits, else the default), inside its range, no message is
// shown, and the record saved and loaded again is the same record. The
// setup library finds the item enabled exactly when "Enabled" is a 4-byte
// DWORD other than 0, and the configuration library beside the file that
// "DLL" names, in a terminated path that fits its buffer.
#include <windows.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "config.h"
#include "fuzz_support.h"
#include "item_harness.h"
#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "selenodia/text.h"
#include "settings.h"
#include "setup.h"
#include "today_item.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;
using selenodia::fuzz::FuzzInput;

namespace {

using WString = std::basic_string<WCHAR>;

// The value names the readers look up, then a few that none does.
const WCHAR* const kNames[] = {
    TEXT("SkinFile"),        TEXT("ShowRiseSetPage"), TEXT("TapSelectEnabled"), TEXT("ActionFile"),
    TEXT("ActionFile2"),     TEXT("ActionFile3"),     TEXT("ActionFile4"),      TEXT("ActionParam"),
    TEXT("ActionParam2"),    TEXT("ActionParam3"),    TEXT("ActionParam4"),     TEXT("ActionName"),
    TEXT("ActionName2"),     TEXT("ActionName3"),     TEXT("ActionName4"),      TEXT("ActionConfirm"),
    TEXT("ActionConfirm2"),  TEXT("ActionConfirm3"),  TEXT("ActionConfirm4"),   TEXT("DateActionID"),
    TEXT("MoonActionID"),    TEXT("TimeActionID"),    TEXT("RiseSetActionID"),  TEXT("Latitude"),
    TEXT("Longitude"),       TEXT("latitude"),        TEXT("ACTIONNAME2"),      TEXT(""),
    TEXT("ActionFile5"),     TEXT("ActionName0"),     TEXT("Skin File"),        TEXT("DLL"),
};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];
// The Today item key's values (an input's name byte with its top bit set).
const WCHAR* const kItemNames[] = {TEXT("Enabled"), TEXT("DLL"), TEXT("enabled"), TEXT("Name")};

struct Stored {
  DWORD type;
  std::string bytes;
};

// What the keys hold after the input, by upper-cased name (value names
// ignore case).
std::map<WString, Stored> stored, storedItem;

WString Upper(const WCHAR* name) {
  WString s(name);
  for (WCHAR& c : s) c = static_cast<WCHAR>(towupper(c));
  return s;
}

const Stored* Find(const WCHAR* name, const std::map<WString, Stored>& in = stored) {
  auto it = in.find(Upper(name));
  return it == in.end() ? nullptr : &it->second;
}

bool IsSpace(WCHAR c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

WString Trimmed(WString s) {
  size_t a = 0, b = s.size();
  while (a < b && IsSpace(s[a])) ++a;
  while (b > a && IsSpace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// The reading rule of a string: a REG_SZ that fits `bytes` with its text
// and a terminator, else the default.
WString ExpectString(const WCHAR* name, DWORD bytes, const WCHAR* fallback) {
  const Stored* v = Find(name);
  if (v && v->type == REG_SZ && v->bytes.size() <= bytes) {
    WString text;
    for (size_t i = 0; i < v->bytes.size() / 2; ++i) {
      const WCHAR c = static_cast<WCHAR>(uint8_t(v->bytes[2 * i]) | uint8_t(v->bytes[2 * i + 1]) << 8);
      if (!c) break;
      text += c;
    }
    if (text.size() < bytes / 2) return text;
  }
  return fallback;
}

// The reading rule of a DWORD: a REG_DWORD of 4 bytes, else the default.
DWORD ExpectDword(const WCHAR* name, DWORD fallback) {
  const Stored* v = Find(name);
  if (!v || v->type != REG_DWORD || v->bytes.size() != 4) return fallback;
  DWORD d = 0;
  for (int i = 3; i >= 0; --i) d = d << 8 | uint8_t(v->bytes[size_t(i)]);
  return d;
}

bool SameText(const WCHAR* field, const WString& want) { return WString(field) == want; }

void CheckRecord(const ConfigSettings& r) {
  FuzzCheck(SameText(r.skinFile, Trimmed(ExpectString(TEXT("SkinFile"), kPathBufferBytes, TEXT("")))),
            "the record's skin is the stored one, trimmed, or empty");
  FuzzCheck(r.showRiseSetPage == (ExpectDword(TEXT("ShowRiseSetPage"), 1) != 0), "ShowRiseSetPage is 0 or 1");
  FuzzCheck(r.tapSelectEnabled == (ExpectDword(TEXT("TapSelectEnabled"), 1) != 0), "TapSelectEnabled is 0 or 1");
  for (int k = 0; k < kSlotCount; ++k) {
    const ActionSlot& slot = r.actions[k];
    const WString digit = k ? WString(1, WCHAR('1' + k)) : WString();
    const WString file = Trimmed(ExpectString((TEXT("ActionFile") + digit).c_str(), kPathBufferBytes,
                                              k == 0 ? kClockFile : TEXT("")));
    FuzzCheck(SameText(slot.file, file), "a slot's file is the stored one, trimmed, or its default");
    if (file.empty()) {
      FuzzCheck(!slot.param[0] && !slot.name[0], "a slot without a file has no parameters and no name");
    } else {
      FuzzCheck(SameText(slot.param, Trimmed(ExpectString((TEXT("ActionParam") + digit).c_str(), kPathBufferBytes,
                                                          TEXT("")))),
                "a slot's parameters are the stored ones, trimmed");
      const WString name =
          Trimmed(ExpectString((TEXT("ActionName") + digit).c_str(), kNameBufferBytes, TEXT("")));
      if (!name.empty()) FuzzCheck(SameText(slot.name, name), "a slot's stored name is kept, trimmed");
    }
    FuzzCheck(lstrlenW(slot.name) < kNameChars && lstrlenW(slot.file) < kPathChars &&
                  lstrlenW(slot.param) < kPathChars,
              "the slot's texts fit their fields");
    FuzzCheck(slot.confirm == (ExpectDword((TEXT("ActionConfirm") + digit).c_str(), 0) != 0), "confirm is 0 or 1");
  }
  static const WCHAR* const kAreas[] = {TEXT("DateActionID"), TEXT("MoonActionID"), TEXT("TimeActionID"),
                                        TEXT("RiseSetActionID")};
  static const DWORD kAreaDefaults[] = {2, 1, 2, 2};
  for (int a = 0; a < kAreaCount; ++a)
    FuzzCheck(static_cast<DWORD>(r.areaActions[a]) == ExpectDword(kAreas[a], kAreaDefaults[a]),
              "an area's id is the stored one or its default");
  // The location page shows the angles and must take them back as they
  // are: a stored angle never makes leaving it show the angle message.
  WCHAR text[kDegreesTextChars];
  double back = 0;
  FormatDegrees(text, r.latitude);
  FuzzCheck(ParseDegrees(text, kLatitude, &back), "the location page accepts the loaded latitude");
  FormatDegrees(text, r.longitude);
  FuzzCheck(ParseDegrees(text, kLongitude, &back), "the location page accepts the loaded longitude");
}

bool SameRecord(const ConfigSettings& a, const ConfigSettings& b) {
  bool same = lstrcmpiW(a.skinFile, b.skinFile) == 0 && a.showRiseSetPage == b.showRiseSetPage &&
              a.tapSelectEnabled == b.tapSelectEnabled && a.latitude == b.latitude && a.longitude == b.longitude;
  for (int k = 0; k < kSlotCount; ++k)
    same = same && lstrcmpiW(a.actions[k].file, b.actions[k].file) == 0 &&
           lstrcmpiW(a.actions[k].param, b.actions[k].param) == 0 &&
           lstrcmpW(a.actions[k].name, b.actions[k].name) == 0 && a.actions[k].confirm == b.actions[k].confirm;
  for (int a2 = 0; a2 < kAreaCount; ++a2) same = same && a.areaActions[a2] == b.areaActions[a2];
  return same;
}

void CheckItem(const TodayItem& item) {
  const double lat = item.astro.latitude, lon = item.astro.longitude;
  FuzzCheck(std::isfinite(lat) && lat >= -90 && lat <= 90, "the item's latitude stays within +-90");
  FuzzCheck(std::isfinite(lon) && lon >= -180 && lon <= 180, "the item's longitude stays within +-180");
  FuzzCheck((item.riseSetView != nullptr) == (ExpectDword(TEXT("ShowRiseSetPage"), 1) != 0),
            "the rise/set view is there exactly when ShowRiseSetPage is not 0");
  // The context menu: the page switch when ShowRiseSetPage is not 0, then
  // every slot with a file under its name (the plug-in's defaults: empty).
  HMENU menu = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, kSwitchCommand, TEXT("switch"));
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), TEXT("item"));
  HMENU built = TodayItem::BuildItemMenu(menu, 0);
  int expected = ExpectDword(TEXT("ShowRiseSetPage"), 1) != 0 ? 1 : 0;
  bool separator = expected == 1;
  for (int slot = 1; slot <= 4; ++slot) {
    const WString digit = slot > 1 ? WString(1, WCHAR('0' + slot)) : WString();
    if (Trimmed(ExpectString((TEXT("ActionFile") + digit).c_str(), kPathBufferBytes, TEXT(""))).empty()) continue;
    const WString name = Trimmed(ExpectString((TEXT("ActionName") + digit).c_str(), kNameBufferBytes, TEXT("")));
    if (separator) ++expected, separator = false;
    FuzzCheck(built != nullptr, "a menu with entries is built");
    WCHAR shown[64] = {};
    GetMenuStringW(built, kSwitchCommand + UINT(slot), shown, 64, MF_BYCOMMAND);
    FuzzCheck(name == shown, "a slot's menu entry is its stored name, trimmed, or empty");
    ++expected;
  }
  FuzzCheck(built ? GetMenuItemCount(built) == expected : expected == 0, "the menu holds the switch and the slots");
  DestroyMenu(menu);
}

void CheckSetup() {
  const Stored* enabled = Find(TEXT("Enabled"), storedItem);
  bool on = enabled && enabled->type == REG_DWORD && enabled->bytes.size() == 4 &&
            enabled->bytes != std::string(4, '\0');
  FuzzCheck(IsTodayItemEnabled() == (on ? TRUE : FALSE), "the item is enabled only by a 4-byte DWORD not 0");
  // The library beside "DLL": what precedes its last backslash, within the
  // bytes read and before a terminator.
  WCHAR path[kConfigPathChars + 8];
  for (WCHAR& c : path) c = 0xFFFF;
  const BOOL built = BuildConfigLibraryPath(NULL, path);
  const Stored* dll = Find(TEXT("DLL"), storedItem);
  WString expected;
  bool found = false;
  if (dll && dll->type == REG_SZ && dll->bytes.size() <= kConfigPathChars * sizeof(WCHAR)) {
    WString text;
    for (size_t i = 0; i < dll->bytes.size() / 2; ++i) {
      const WCHAR c = static_cast<WCHAR>(uint8_t(dll->bytes[2 * i]) | uint8_t(dll->bytes[2 * i + 1]) << 8);
      if (!c) break;
      text += c;
    }
    const size_t slash = text.rfind(WCHAR('\\'));
    expected = (slash == WString::npos ? WString() : text.substr(0, slash + 1)) + TEXT("SelenodiaConfig.dll");
    found = expected.size() < size_t(kConfigPathChars);
  }
  FuzzCheck(built == (found ? TRUE : FALSE), "the configuration library is found only beside a string that fits");
  FuzzCheck(found ? WString(path) == expected : path[0] == 0, "its path is the folder of DLL and the library's name");
  for (int i = kConfigPathChars; i < kConfigPathChars + 8; ++i)
    FuzzCheck(path[i] == 0xFFFF, "nothing is written past the path's buffer");
}

itemtest::LiveItem* live = nullptr;
HMODULE configLibrary = NULL;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDevice();
  // A Japanese device in Tokyo with its clock stopped: every paint the same.
  selenodia::device::SetSetting("screen", "240x320");
  selenodia::device::SetSetting("depth", "24");
  selenodia::device::SetSetting("dpi", "96");
  selenodia::device::SetSetting("tz", "Asia/Tokyo");
  selenodia::device::SetSetting("locale", "ja-JP");
  selenodia::screen::Reload();
  selenodia::clock::SetFixed(std::string_view("2010-01-01T12:00:00+09:00"));
  // The configuration library's strings (the clock's name) come from its
  // own resources.
  FuzzDevice().WriteFile("Windows/SelenodiaConfig.dll", [] {
    std::ifstream in(SELENODIA_CONFIG_LIBRARY, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  configLibrary = LoadLibraryExW(TEXT("\\Windows\\SelenodiaConfig.dll"), NULL, LOAD_LIBRARY_AS_DATAFILE);
  FuzzCheck(configLibrary != NULL, "the configuration library's resources load");
  AttachConfigLibrary(configLibrary);
  live = new itemtest::LiveItem;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKeyPath);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kTodayItemKeyPath);
  stored.clear();
  storedItem.clear();
  FuzzInput in(data, size);
  HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
  HKEY itemKey = OpenSettingsKey(HKEY_LOCAL_MACHINE, kTodayItemKeyPath);
  FuzzCheck(key != NULL && itemKey != NULL, "the settings key and the item key open");
  for (int n = 0; n < 64 && !in.Rest().empty(); ++n) {
    const uint8_t which = in.Byte();
    const bool inItemKey = (which & 0x80) != 0;
    const WCHAR* name = inItemKey ? kItemNames[which % 4] : kNames[which % kNameCount];
    const uint8_t kind = in.Byte();
    // Mostly the types the readers know; now and then any type at all.
    const DWORD type = kind < 0xF0 ? kind % 8 : in.Dword();
    size_t length = in.Byte();
    if (length >= 0xF0) length = 256 + in.Word() % 1024;
    std::string bytes(in.Rest().substr(0, length));
    bytes.resize(length, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) in.Byte();
    if (RegSetValueExW(inItemKey ? itemKey : key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                       DWORD(bytes.size())) == ERROR_SUCCESS)
      (inItemKey ? storedItem : stored)[Upper(name)] = {type, bytes};
  }
  CloseKey(key);
  CloseKey(itemKey);
  selenodia::automation::ClearRecords();

  // The item: its location, skin and views, a paint, the context menu.
  live->Load();
  UpdateWindow(live->window);
  CheckItem(*live->item);

  // The configuration library: load, save, load again.
  ConfigSettings record{}, again{};
  LoadSettings(&record, configLibrary);
  CheckRecord(record);
  SaveSettings(&record);
  LoadSettings(&again, configLibrary);
  FuzzCheck(SameRecord(record, again), "a record saved and loaded again is the same");

  CheckSetup();
  FuzzCheck(selenodia::automation::MessageBoxes().empty(), "no message is shown");
  return 0;
}
