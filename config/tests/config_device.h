// The configuration library's test fixture: a temporary Japanese device with
// the real SelenodiaConfig.dll in "\Windows", loaded so that the record's
// strings come from its resources, and helpers to read and write the user
// settings key whole.
#ifndef SELENODIA_CONFIG_DEVICE_H
#define SELENODIA_CONFIG_DEVICE_H

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "config.h"
#include "selenodia/device.h"
#include "selenodia/text.h"
#include "settings.h"
#include "temp_device.h"

namespace configtest {

using WString = std::basic_string<WCHAR>;

// Where the libraries are installed, below files/ and as a device path.
inline const char kInstallFolder[] = "Program Files/Selenodia";
inline const WCHAR kLibraryPath[] = TEXT("\\Program Files\\Selenodia\\SelenodiaConfig.dll");

// One stored value: its type and bytes.
struct StoredValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool operator==(const StoredValue&) const = default;
};
using KeyContents = std::map<std::string, StoredValue>;

inline void PrintTo(const StoredValue& value, std::ostream* out) {
  *out << "type " << value.type << " bytes";
  for (BYTE b : value.data) *out << ' ' << static_cast<int>(b);
}

// Every value of the user settings key, by name (UTF-8).
inline KeyContents ReadSettingsKey() {
  KeyContents contents;
  HKEY key = NULL;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, 0, &key) != ERROR_SUCCESS) return contents;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD nameLength = 256;
    BYTE data[2048];
    DWORD size = sizeof data;
    DWORD type = 0;
    if (RegEnumValueW(key, i, name, &nameLength, NULL, &type, data, &size) != ERROR_SUCCESS) break;
    contents[selenodia::text::Utf8(name)] = StoredValue{type, std::vector<BYTE>(data, data + size)};
  }
  RegCloseKey(key);
  return contents;
}

inline StoredValue Sz(const WString& text) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  return StoredValue{REG_SZ, std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(WCHAR))};
}

inline StoredValue Dword(DWORD value) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&value);
  return StoredValue{REG_DWORD, std::vector<BYTE>(bytes, bytes + 4)};
}

inline void SetSetting(const WCHAR* name, const StoredValue& value) {
  HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(RegSetValueExW(key, name, 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size())),
            ERROR_SUCCESS);
  CloseKey(key);
}

// A temporary device (ja-JP unless told) with the real library installed
// in "\Program Files\Selenodia" and loaded from there. The library state of this process's copy of the record code is
// attached to the loaded library, as its own entry point does for its copy.
class ConfigDevice : public ::testing::Test {
 protected:
  explicit ConfigDevice(const char* locale = "ja-JP") : locale_(locale) {}

  void SetUp() override {
    selenodia::device::SetSetting("locale", locale_);
    Install(SELENODIA_CONFIG_LIBRARY, "SelenodiaConfig.dll");
    library = LoadLibraryW(kLibraryPath);
    ASSERT_NE(library, nullptr);
    AttachConfigLibrary(library);
  }

  void TearDown() override {
    if (library) FreeLibrary(library);
  }

  // Copies a host file into the install folder as `name`.
  void Install(const std::filesystem::path& from, const char* name) const {
    std::filesystem::create_directories(device.files() / kInstallFolder);
    std::filesystem::copy_file(from, device.files() / kInstallFolder / name,
                               std::filesystem::copy_options::overwrite_existing);
  }

  // A record loaded from the device's settings key.
  ConfigSettings Loaded() const {
    ConfigSettings record;
    std::memset(&record, 0x5A, sizeof record);
    LoadSettings(&record, library);
    return record;
  }

  selenodia::test::TempDevice device;
  HMODULE library = NULL;

 private:
  const char* locale_;
};

}  // namespace configtest

#endif
