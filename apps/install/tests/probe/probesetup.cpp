// A setup library for the installer's tests, written as device code.
//
// Each hook appends one line to the device file "\Temp\hooks.log": its
// name, its arguments, and whether the package's file "Probe.txt" is in
// the install folder at that moment ("file=1") and whether the package's
// key HKLM\Software\Probe is ("key=1"). A hook answers cancel
// when HKLM\Software\Test "Cancel" (REG_SZ) holds its name (Install_Exit
// then answers codeINSTALL_EXIT_UNINSTALL), and crashes when "Crash"
// does. With "Switch" (any value) there, Install_Init and Uninstall_Init
// first write HKLM\Software\Probe "Count" = 0, as a setup library
// switches its Today item off. When that key holds "Ask" (REG_SZ),
// Install_Init shows it in a message box (caption "Probe<tab>setup", OK
// and Cancel) and cancels when it is answered Cancel.
#include <windows.h>

#include <ce_setup.h>

namespace {

const WCHAR* folder = TEXT("");
WCHAR lastFolder[300] = {0};

void Log(const WCHAR* text) {
  char line[600];
  int n = 0;
  for (const WCHAR* p = text; *p && n < 590; ++p) line[n++] = *p < 128 ? static_cast<char>(*p) : '?';
  line[n++] = '\n';
  HANDLE f = CreateFileW(TEXT("\\Temp\\hooks.log"), GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, 0, NULL);
  if (f == INVALID_HANDLE_VALUE) return;
  SetFilePointer(f, 0, NULL, FILE_END);
  DWORD written = 0;
  WriteFile(f, line, static_cast<DWORD>(n), &written, NULL);
  CloseHandle(f);
}

// Whether Probe.txt is in the install folder now.
int FileThere(LPCWSTR dir) {
  WCHAR path[400];
  if (!dir || lstrlenW(dir) > 300) return 0;
  wsprintfW(path, TEXT("%s\\Probe.txt"), dir);
  return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

// Whether the package's key HKLM\Software\Probe is there now.
int KeyThere() {
  HKEY key = NULL;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Probe"), 0, 0, &key) != ERROR_SUCCESS) return 0;
  RegCloseKey(key);
  return 1;
}

// A REG_SZ value of HKLM\Software\Test into `value` (64 characters);
// false when missing or of another type.
bool TestValue(const WCHAR* name, WCHAR* value) {
  HKEY key = NULL;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Test"), 0, 0, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 63 * sizeof(WCHAR);
  bool found = RegQueryValueExW(key, name, NULL, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
               type == REG_SZ;
  RegCloseKey(key);
  value[found ? size / sizeof(WCHAR) : 0] = 0;
  return found;
}

// Whether HKLM\Software\Test `name` is there at all.
bool TestHas(const WCHAR* name) {
  HKEY key = NULL;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Test"), 0, 0, &key) != ERROR_SUCCESS) return false;
  bool there = RegQueryValueExW(key, name, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
  RegCloseKey(key);
  return there;
}

// Whether HKLM\Software\Test `name` holds the name of `hook`.
bool TestNames(const WCHAR* name, const WCHAR* hook) {
  WCHAR value[64];
  return TestValue(name, value) && lstrcmpW(value, hook) == 0;
}

bool Cancels(const WCHAR* hook) {
  if (TestNames(TEXT("Crash"), hook)) *static_cast<volatile int*>(NULL) = 0;
  return TestNames(TEXT("Cancel"), hook);
}

// The question of "Ask", when there is one: false when answered Cancel.
bool AskedAndAgreed(HWND parent) {
  WCHAR text[64];
  return !TestValue(TEXT("Ask"), text) || MessageBoxW(parent, text, TEXT("Probe\tsetup"), MB_OKCANCEL) != IDCANCEL;
}

// With "Switch" set: Count = 0, the hook's own change of the registry.
void SwitchOff() {
  if (!TestHas(TEXT("Switch"))) return;
  HKEY key = NULL;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Probe"), 0, 0, &key) != ERROR_SUCCESS) return;
  DWORD off = 0;
  RegSetValueExW(key, TEXT("Count"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
  RegCloseKey(key);
}

}  // namespace

SETUP_API codeINSTALL_INIT Install_Init(HWND hwndParent, BOOL fFirstCall, BOOL fPreviouslyInstalled,
                                        LPCTSTR pszInstallDir) {
  WCHAR line[500];
  wsprintfW(line, TEXT("Install_Init window=%d first=%d previous=%d dir=%s file=%d key=%d"), hwndParent ? 1 : 0,
            fFirstCall, fPreviouslyInstalled, pszInstallDir ? pszInstallDir : folder, FileThere(pszInstallDir),
            KeyThere());
  Log(line);
  SwitchOff();
  if (!AskedAndAgreed(hwndParent)) return codeINSTALL_INIT_CANCEL;
  return Cancels(TEXT("Install_Init")) ? codeINSTALL_INIT_CANCEL : codeINSTALL_INIT_CONTINUE;
}

SETUP_API codeINSTALL_EXIT Install_Exit(HWND hwndParent, LPCTSTR pszInstallDir, WORD cFailedDirs, WORD cFailedFiles,
                                        WORD cFailedRegKeys, WORD cFailedRegVals, WORD cFailedShortcuts) {
  WCHAR line[500];
  wsprintfW(line, TEXT("Install_Exit window=%d dir=%s failed=%d,%d,%d,%d,%d file=%d key=%d"), hwndParent ? 1 : 0,
            pszInstallDir ? pszInstallDir : folder, cFailedDirs, cFailedFiles, cFailedRegKeys, cFailedRegVals,
            cFailedShortcuts, FileThere(pszInstallDir), KeyThere());
  Log(line);
  if (pszInstallDir) lstrcpynW(lastFolder, pszInstallDir, 300);
  return Cancels(TEXT("Install_Exit")) ? codeINSTALL_EXIT_UNINSTALL : codeINSTALL_EXIT_DONE;
}

SETUP_API codeUNINSTALL_INIT Uninstall_Init(HWND hwndParent, LPCTSTR pszInstallDir) {
  WCHAR line[500];
  wsprintfW(line, TEXT("Uninstall_Init window=%d dir=%s file=%d key=%d"), hwndParent ? 1 : 0,
            pszInstallDir ? pszInstallDir : folder, FileThere(pszInstallDir), KeyThere());
  Log(line);
  if (pszInstallDir) lstrcpynW(lastFolder, pszInstallDir, 300);
  SwitchOff();
  return Cancels(TEXT("Uninstall_Init")) ? codeUNINSTALL_INIT_CANCEL : codeUNINSTALL_INIT_CONTINUE;
}

SETUP_API codeUNINSTALL_EXIT Uninstall_Exit(HWND hwndParent) {
  WCHAR line[500];
  wsprintfW(line, TEXT("Uninstall_Exit window=%d file=%d key=%d"), hwndParent ? 1 : 0, FileThere(lastFolder),
            KeyThere());
  Log(line);
  return codeUNINSTALL_EXIT_DONE;
}
