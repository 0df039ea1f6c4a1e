// The host tests' fixture: a fresh device (fixed clock, 24-bit screen so
// colours compare exactly) with copies of the test item library installed
// under the names the tests give them, and the item's log.
#ifndef SELENODIA_TODAY_TEST_SUPPORT_H
#define SELENODIA_TODAY_TEST_SUPPORT_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "selenodia/text.h"
#include "temp_device.h"

namespace todaytest {

class TodayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    selenodia::device::SetSetting("depth", "24");
    selenodia::screen::Reload();
    selenodia::clock::SetFixed(std::string_view("2010-01-01T12:00:00Z"));
  }

  /* Copies the test item to "\Program Files\Test\<name>.dll" and writes its
   * item key as an installer does, with DLL and Enabled 1, then the DWORD
   * values given (Enabled, Order, Height, Silent, Refuse, Color, ...). */
  void AddItem(const std::string& name, const std::vector<std::pair<std::string, DWORD>>& values) {
    std::filesystem::path target = device.files() / "Program Files" / "Test" / (name + ".dll");
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(TODAY_TEST_ITEM, target, std::filesystem::copy_options::overwrite_existing);
    std::u16string dll = u"\\Program Files\\Test\\" + selenodia::text::Utf16(name) + u".dll";
    SetString(name, u"DLL", dll);
    SetDword(name, "Enabled", 1);
    for (const auto& [value, data] : values) SetDword(name, value, data);
  }

  /* Stores `size` bytes of `type` as value `name` of the item's key. */
  void SetValue(const std::string& item, const std::u16string& name, DWORD type, const void* data, size_t size) {
    HKEY key = ItemKey(item);
    RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
    RegCloseKey(key);
  }

  void SetDword(const std::string& item, const std::string& name, DWORD value) {
    SetValue(item, selenodia::text::Utf16(name), REG_DWORD, &value, sizeof value);
  }

  void SetString(const std::string& item, const std::u16string& name, const std::u16string& value,
                 DWORD type = REG_SZ) {
    SetValue(item, name, type, value.c_str(), (value.size() + 1) * 2);
  }

  /* The item log's lines, and forgetting them. */
  std::vector<std::string> Log() const {
    std::ifstream in(device.files() / "Temp" / "items.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void ClearLog() const { std::filesystem::remove(device.files() / "Temp" / "items.log"); }

  /* The item window's rectangle in the Today window's client coordinates. */
  RECT ItemRect(const selenodia::today::Host& host, size_t index) const {
    RECT r{};
    GetWindowRect(host.Item(index).hwndCustom, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(host.TodayWindow(), &a);
    ScreenToClient(host.TodayWindow(), &b);
    return RECT{a.x, a.y, b.x, b.y};
  }

  selenodia::test::TempDevice device;

 private:
  static HKEY ItemKey(const std::string& item) {
    HKEY key = nullptr;
    std::u16string path = u"Software\\Microsoft\\Today\\Items\\" + selenodia::text::Utf16(item);
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr);
    return key;
  }
};

/* The lines of `log` that start with `prefix`. */
inline std::vector<std::string> Matching(const std::vector<std::string>& log, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : log)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

/* `log` without the refresh queries (they come after every burst). */
inline std::vector<std::string> WithoutQueries(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& l : log)
    if (l.find(" 1267 ") == std::string::npos) out.push_back(l);
  return out;
}

}  // namespace todaytest

#endif
