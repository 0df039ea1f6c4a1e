// A device library whose resources come in several languages.
#include <windows.h>

extern "C" int Languages() { return 5; }
