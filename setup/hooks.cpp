// The setup library's hooks and helpers. See setup.h.

#include "setup.h"

#include "settings.h"
#include "todayitems.h"

namespace {

HINSTANCE setupModule = NULL;

const WCHAR kCaption[] = TEXT("Selenodia");
const WCHAR kConfigLibraryName[] = TEXT("SelenodiaConfig.dll");

// Shows string `id` of the library in a message box; answers the button.
int ShowString(HWND parent, UINT id, UINT type) {
  WCHAR text[256];
  text[0] = 0;
  LoadStringW(setupModule, id, text, 256);
  return MessageBoxW(parent, text, kCaption, type);
}

// Switches the item off; on failure tells the user to do it by hand. On
// success waits a moment, so that the Today screen has let the library go.
bool SwitchItemOff(HWND parent) {
  if (!DisableTodayItem()) {
    ShowString(parent, kCannotDisableString, MB_ICONERROR);
    return false;
  }
  Sleep(kAfterDisableMs);
  return true;
}

}  // namespace

void AttachSetupLibrary(HINSTANCE module) { setupModule = module; }

HINSTANCE SetupModule() { return setupModule; }

BOOL IsTodayItemEnabled() {
  HKEY key = NULL;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTodayItemKeyPath, 0, 0, &key) != ERROR_SUCCESS) return FALSE;
  const bool enabled = IsTodayItemKeyEnabled(key);
  RegCloseKey(key);
  return enabled ? TRUE : FALSE;
}

BOOL DisableTodayItem() {
  HKEY key = NULL;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTodayItemKeyPath, 0, 0, &key) != ERROR_SUCCESS) return FALSE;
  // The earlier value, put back when the Today screen does not answer.
  DWORD earlier = 0, read = 0;
  const bool hadEarlier =
      QueryTypedValue(key, TEXT("Enabled"), REG_DWORD, &earlier, sizeof earlier, &read) && read == sizeof earlier;
  DWORD off = 0;
  LONG rc = RegSetValueExW(key, TEXT("Enabled"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
  if (rc != ERROR_SUCCESS) {
    RegCloseKey(key);
    return FALSE;
  }
  DWORD_PTR result = 0;
  const BOOL answered = SendMessageTimeoutW(GetDesktopWindow(), WM_WININICHANGE, kReloadTodayItems, 0, SMTO_NORMAL,
                                            kReloadTimeoutMs, &result) != 0;
  if (!answered && hadEarlier)
    RegSetValueExW(key, TEXT("Enabled"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&earlier), sizeof earlier);
  RegCloseKey(key);
  return answered;
}

void AskDeleteSettings(HWND parent) {
  HKEY key = NULL;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, 0, &key) != ERROR_SUCCESS) return;
  RegCloseKey(key);
  if (ShowString(parent, kAskDeleteSettingsString, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;

  HKEY vendor = NULL;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kVendorKeyPath, 0, 0, &vendor) != ERROR_SUCCESS) return;
  DWORD subKeys = 0, values = 0;
  LONG rc = RegQueryInfoKeyW(vendor, NULL, NULL, NULL, &subKeys, NULL, NULL, &values, NULL, NULL, NULL, NULL);
  if (rc == ERROR_SUCCESS && subKeys <= 1 && values == 0) {
    // Nothing but the settings key in it: the vendor key goes as a whole.
    RegCloseKey(vendor);
    HKEY software = NULL;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSoftwareKeyPath, 0, 0, &software) != ERROR_SUCCESS) return;
    RegDeleteKeyW(software, kVendorKeyName);
    RegCloseKey(software);
    return;
  }
  RegDeleteKeyW(vendor, kSettingsKeyName);
  RegCloseKey(vendor);
}

BOOL BuildConfigLibraryPath(LPCWSTR installDir, LPWSTR path) {
  const int nameLength = lstrlenW(kConfigLibraryName);
  path[0] = 0;
  if (installDir && installDir[0]) {
    // "<folder>\SelenodiaConfig.dll" and the terminator must fit.
    if (lstrlenW(installDir) + 1 + nameLength + 1 > kConfigPathChars) return FALSE;
    wsprintfW(path, TEXT("%s\\%s"), installDir, kConfigLibraryName);
    return TRUE;
  }
  HKEY key = NULL;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTodayItemKeyPath, 0, 0, &key) != ERROR_SUCCESS) return FALSE;
  // At most 552 bytes: the whole buffer.
  DWORD type = 0, size = kConfigPathChars * sizeof(WCHAR);
  LONG rc = RegQueryValueExW(key, TEXT("DLL"), NULL, &type, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(key);
  int length = static_cast<int>(size / sizeof(WCHAR));
  if (rc != ERROR_SUCCESS || type != REG_SZ) {
    path[0] = 0;
    return FALSE;
  }
  // The value need not end in a terminator: only what was read counts.
  int end = 0;
  while (end < length && path[end]) ++end;
  int cut = 0;  // just after the last backslash
  for (int i = 0; i < end; ++i)
    if (path[i] == TEXT('\\')) cut = i + 1;
  if (cut + nameLength + 1 > kConfigPathChars) {
    path[0] = 0;
    return FALSE;
  }
  lstrcpyW(path + cut, kConfigLibraryName);
  return TRUE;
}

codeINSTALL_INIT SetupInstallInit(HWND parent, BOOL firstCall) {
  if (!firstCall || !IsTodayItemEnabled()) return codeINSTALL_INIT_CONTINUE;
  return SwitchItemOff(parent) ? codeINSTALL_INIT_CONTINUE : codeINSTALL_INIT_CANCEL;
}

codeINSTALL_EXIT SetupInstallExit(LPCWSTR installDir) {
  if (!IsTodayItemEnabled()) return codeINSTALL_EXIT_DONE;
  WCHAR path[kConfigPathChars];
  if (BuildConfigLibraryPath(installDir, path)) {
    if (HMODULE config = LoadLibraryW(path)) {
      typedef void (*UpdateRegistryProc)(void);
      if (FARPROC update = GetProcAddressW(config, TEXT("UpdateRegistry")))
        reinterpret_cast<UpdateRegistryProc>(update)();
      FreeLibrary(config);
    }
  }
  PostMessageW(GetDesktopWindow(), WM_WININICHANGE, kReloadTodayItems, 0);
  return codeINSTALL_EXIT_DONE;
}

codeUNINSTALL_INIT SetupUninstallInit(HWND parent) {
  if (IsTodayItemEnabled() && !SwitchItemOff(parent)) return codeUNINSTALL_INIT_CANCEL;
  AskDeleteSettings(parent);
  return codeUNINSTALL_INIT_CONTINUE;
}
