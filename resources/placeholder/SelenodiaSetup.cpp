// Stand-in exports of SelenodiaSetup.dll until the setup library is built:
// each hook lets the installer continue (code 0).
#include <windows.h>

extern "C" int Install_Init(HWND, BOOL, BOOL, LPCWSTR) { return 0; }
extern "C" int Install_Exit(HWND, LPCWSTR, BOOL, WORD, WORD, WORD, WORD) { return 0; }
extern "C" int Uninstall_Init(HWND, LPCWSTR) { return 0; }
extern "C" int Uninstall_Exit(HWND) { return 0; }
