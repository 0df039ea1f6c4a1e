// A device program written only against the installed SDK: opens a file by
// a path in another case, is refused a path out of the device, loads a
// library by device path, calls its unnamed ordinal export, reads its file
// name and a Japanese string resource. Exits 0 when all of that holds.
#include <windows.h>

#include <cstdio>

static int failures = 0;

static void Check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s (last error %u)\n", what, static_cast<unsigned>(GetLastError()));
    ++failures;
  }
}

int main() {
  HANDLE skin = CreateFileW(TEXT("\\PROGRAM FILES\\selenodia\\DEFAULT.SKN"), GENERIC_READ, FILE_SHARE_READ, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  Check(skin != INVALID_HANDLE_VALUE, "open the skin by an upper-cased path");
  if (skin != INVALID_HANDLE_VALUE) {
    char text[16] = {0};
    DWORD read = 0;
    Check(ReadFile(skin, text, sizeof text - 1, &read, NULL) && read == 7, "read the skin");
    Check(lstrcmpW(TEXT("x"), TEXT("x")) == 0 && text[0] == '[', "skin contents");
    CloseHandle(skin);
  }

  HANDLE passwd = CreateFileW(TEXT("\\..\\..\\etc\\passwd"), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  Check(passwd == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED, "refuse a path out of the device");

  const WCHAR* path = TEXT("\\Program Files\\Selenodia\\SdkTest.dll");
  HMODULE library = LoadLibraryW(path);
  Check(library != NULL, "load the library by device path");
  if (!library) return 1;

  typedef int (*EntryProc)(void);
  EntryProc entry = reinterpret_cast<EntryProc>(reinterpret_cast<void (*)()>(GetProcAddressW(library, MAKEINTRESOURCE(240))));
  Check(entry != NULL && entry() == 240, "call the export with ordinal 240");
  Check(GetProcAddressW(library, TEXT("Entry")) == NULL, "the ordinal export has no name");
  Check(GetProcAddressW(library, TEXT("Named")) != NULL, "the named export");

  WCHAR name[MAX_PATH];
  DWORD length = GetModuleFileNameW(library, name, MAX_PATH);
  Check(length == static_cast<DWORD>(lstrlenW(path)) && lstrcmpW(name, path) == 0, "the module file name");

  WCHAR question[64];
  int n = LoadStringW(library, 137, question, 64);
  Check(n == 12 && lstrcmpW(question, TEXT("「%s」を実行しますか?")) == 0, "the Japanese string 137");
  WCHAR text[128];
  wsprintfW(text, question, TEXT("時計"));
  Check(lstrcmpW(text, TEXT("「時計」を実行しますか?")) == 0, "format the question");

  Check(FreeLibrary(library) != FALSE, "free the library");
  if (failures == 0) std::printf("SDK program: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
