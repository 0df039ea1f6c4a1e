// A device library for the SDK test: one export by ordinal only, one by name.
#include <windows.h>

extern "C" int Entry() { return 240; }
extern "C" int Named() { return 1; }
