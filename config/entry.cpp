// The library's entry point and its two exports: the property sheet for the
// item's options and the registry update after installation.

#include <windows.h>

#include "config.h"

extern "C" BOOL WINAPI DllMain(HANDLE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) AttachConfigLibrary(static_cast<HINSTANCE>(module));
  return TRUE;
}

// Loads every setting with the library's defaults and writes each one that
// differs from what is stored; shows nothing.
extern "C" void UpdateRegistry(void) {
  ConfigSettings record;
  LoadSettings(&record, ConfigModule());
  SaveSettings(&record);
}
