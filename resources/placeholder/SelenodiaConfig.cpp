// Stand-in exports of SelenodiaConfig.dll until the configuration library
// is built: both report that nothing was done.
#include <windows.h>

extern "C" BOOL ShowConfigDialog(HWND) { return FALSE; }

extern "C" BOOL UpdateRegistry(void) { return FALSE; }
