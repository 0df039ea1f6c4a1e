// A device library for the loader tests: counts its entry point's calls.
#include <windows.h>

#include <cstring>

namespace {
int attaches = 0;
HANDLE self = nullptr;
int* detachWatch = nullptr;
struct Static {
  int value = 0;
  Static() { value = 42; }  // built before DllMain runs
  ~Static() { value = 0; }  // destroyed after DLL_PROCESS_DETACH
} staticObject;
}  // namespace

// At process exit, leaves a note of whether its static object still lived.
void NoteExit() {
  HANDLE f = CreateFileW(TEXT("\\Temp\\detach.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  const char* note = staticObject.value == 42 ? "alive" : "gone";
  DWORD n = 0;
  WriteFile(f, note, static_cast<DWORD>(std::strlen(note)), &n, nullptr);
  CloseHandle(f);
}

extern "C" BOOL WINAPI DllMain(HANDLE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (staticObject.value != 42) return FALSE;
    ++attaches;
    self = module;
  } else if (reason == DLL_PROCESS_DETACH) {
    if (detachWatch) ++*detachWatch;
    if (reserved) NoteExit();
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
