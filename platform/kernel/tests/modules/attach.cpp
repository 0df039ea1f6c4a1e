// A device library for the loader tests: counts its entry point's calls.
#include <windows.h>

namespace {
int attaches = 0;
HANDLE self = nullptr;
int* detachWatch = nullptr;
struct Static {
  int value = 0;
  Static() { value = 42; }  // built before DllMain runs
} staticObject;
}  // namespace

extern "C" BOOL WINAPI DllMain(HANDLE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (staticObject.value != 42) return FALSE;
    ++attaches;
    self = module;
  } else if (reason == DLL_PROCESS_DETACH && detachWatch) {
    ++*detachWatch;
  }
  return TRUE;
}

extern "C" int Answer() { return 42; }
extern "C" int Unnamed() { return 240; }
extern "C" int Both() { return 7; }
extern "C" int InternalName() { return 9; }
extern "C" int AttachCount() { return attaches; }
extern "C" HANDLE StoredModule() { return self; }
extern "C" void WatchDetach(int* counter) { detachWatch = counter; }
extern "C" int NotExported() { return -1; }
