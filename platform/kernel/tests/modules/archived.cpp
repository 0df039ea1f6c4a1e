// A device library whose entry point lives in a static library member
// that nothing else references (archived_entry.cpp).
#include <windows.h>

int archivedAttaches = 0;

extern "C" int ArchivedAttachCount() { return archivedAttaches; }
