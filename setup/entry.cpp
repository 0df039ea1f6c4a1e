// The library's entry point and its four exports, the installer's hooks.
// The hooks use only the arguments they need; see setup.h.

#include <windows.h>

#include "setup.h"

extern "C" BOOL WINAPI DllMain(HANDLE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) AttachSetupLibrary(static_cast<HINSTANCE>(module));
  return TRUE;
}

SETUP_API codeINSTALL_INIT Install_Init(HWND hwndParent, BOOL fFirstCall, BOOL /*fPreviouslyInstalled*/,
                                        LPCTSTR /*pszInstallDir*/) {
  return SetupInstallInit(hwndParent, fFirstCall);
}

SETUP_API codeINSTALL_EXIT Install_Exit(HWND /*hwndParent*/, LPCTSTR pszInstallDir, WORD /*cFailedDirs*/,
                                        WORD /*cFailedFiles*/, WORD /*cFailedRegKeys*/, WORD /*cFailedRegVals*/,
                                        WORD /*cFailedShortcuts*/) {
  return SetupInstallExit(pszInstallDir);
}

SETUP_API codeUNINSTALL_INIT Uninstall_Init(HWND hwndParent, LPCTSTR /*pszInstallDir*/) {
  return SetupUninstallInit(hwndParent);
}

SETUP_API codeUNINSTALL_EXIT Uninstall_Exit(HWND /*hwndParent*/) { return codeUNINSTALL_EXIT_DONE; }
