// Device tests' and the item benchmark's fixture: a temporary Tokyo device (ja-JP) with the real
// Selenodia.dll and the default skin installed in "\Program Files\Selenodia"
// and listed as an enabled Today item, and the real Today host to run it.
#ifndef SELENODIA_INSTALLED_ITEM_H
#define SELENODIA_INSTALLED_ITEM_H

#include <windows.h>
#include <todaycmn.h>

#include <filesystem>
#include <string>

#include "host.h"
#include "item_harness.h"

namespace itemtest {

/* The library's install folder below files/. */
inline const char kInstallFolder[] = "Program Files/Selenodia";
inline const WCHAR kLibraryPath[] = TEXT("\\Program Files\\Selenodia\\Selenodia.dll");

/* Copies the library and the default skin drawn for `dpi` (96 or 192) into
 * the device and writes the Today item key (DLL, Enabled 1). */
inline void InstallItem(const Device& device, int dpi = 96) {
  namespace fs = std::filesystem;
  const fs::path folder = device.files() / kInstallFolder;
  fs::create_directories(folder);
  fs::copy_file(SELENODIA_ITEM_LIBRARY, folder / "Selenodia.dll", fs::copy_options::overwrite_existing);
  const fs::path skin = dpi == 192 ? SELENODIA_DEFAULT_SKIN_192 : SELENODIA_DEFAULT_SKIN_96;
  for (const auto& entry : fs::directory_iterator(skin))
    fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);

  HKEY key = NULL;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Microsoft\\Today\\Items\\Selenodia"), 0, NULL, 0, 0,
                  NULL, &key, NULL);
  RegSetValueExW(key, TEXT("DLL"), 0, REG_SZ, reinterpret_cast<const BYTE*>(kLibraryPath),
                 sizeof(kLibraryPath));
  const DWORD enabled = 1;
  RegSetValueExW(key, TEXT("Enabled"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enabled), sizeof(enabled));
  RegCloseKey(key);
}

/* Writes a string value under HKEY_LOCAL_MACHINE. */
inline void SetMachineString(const WCHAR* path, const WCHAR* name, const std::u16string& value) {
  HKEY key = NULL;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, NULL, 0, 0, NULL, &key, NULL);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

/* Writes a DWORD setting of the item. */
inline void SetItemSetting(const WCHAR* name, DWORD value) {
  HKEY key = NULL;
  RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia"), 0, NULL, 0, 0, NULL, &key, NULL);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

/* The item's window rectangle in the Today window's client coordinates. */
inline RECT ItemRect(const selenodia::today::Host& host, size_t index) {
  RECT r = {};
  GetWindowRect(host.Item(index).hwndCustom, &r);
  POINT a = {r.left, r.top};
  POINT b = {r.right, r.bottom};
  ScreenToClient(host.TodayWindow(), &a);
  ScreenToClient(host.TodayWindow(), &b);
  return RECT{a.x, a.y, b.x, b.y};
}

}  // namespace itemtest

#endif
