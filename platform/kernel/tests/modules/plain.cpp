// A device library without an entry point.
#include <windows.h>

extern "C" int Plain() { return 3; }
