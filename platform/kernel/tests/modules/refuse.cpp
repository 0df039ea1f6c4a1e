// A device library whose entry point (C++ linkage, HINSTANCE) refuses to attach.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) { return reason != DLL_PROCESS_ATTACH; }

extern "C" int Anything() { return 1; }
