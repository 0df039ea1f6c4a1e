// Stand-in exports of Selenodia.dll until the item is built: the entry
// point creates no item window, and the options procedure handles nothing.
#include <windows.h>

extern "C" HWND InitializeCustomItem(void* /*TODAYLISTITEM*/, HWND /*parent*/) { return NULL; }

extern "C" BOOL CustomItemOptionsDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
