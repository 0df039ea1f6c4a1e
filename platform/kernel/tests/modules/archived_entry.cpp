// The entry point of archived.dll, alone in its archive member.
#include <windows.h>

extern int archivedAttaches;

BOOL WINAPI DllMain(HANDLE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) ++archivedAttaches;
  return TRUE;
}
