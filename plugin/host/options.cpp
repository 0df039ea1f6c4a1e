/*
 * options.cpp: the item's options entry. The Today settings run dialog 500
 * with CustomItemOptionsDlgProc; the dialog makes itself practically
 * invisible and, once it is up, loads the configuration library from the
 * item's own folder, shows its property sheet over the hidden dialog,
 * unloads it and ends. Without the library (or its export) the dialog ends
 * at once.
 */
#include <windows.h>

#include "skin.h"
#include "today_item.h"

namespace {

/* Posted by the dialog to itself to open the sheet after WM_INITDIALOG. */
constexpr UINT kOpenSheet = WM_USER + 99;

typedef void (*ShowConfigDialogProc)(HWND owner, int startPage);

/* Shows the configuration library's sheet over `dialog` and waits for it. */
void ShowConfigSheet(HWND dialog) {
  const WideString folder = ModuleDirectory(moduleInstance);
  const WideString path = folder + TEXT("SelenodiaConfig.dll");
  if (folder.empty() || path.size() > MAX_PATH) return;
  HMODULE library = LoadLibraryW(path.c_str());
  if (!library) return;
  ShowConfigDialogProc show =
      reinterpret_cast<ShowConfigDialogProc>(GetProcAddressW(library, TEXT("ShowConfigDialog")));
  if (show) show(dialog, 0);
  FreeLibrary(library);
}

}  // namespace

extern "C" INT_PTR CALLBACK CustomItemOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      MoveWindow(dialog, -1, -1, 1, 1, FALSE);
      PostMessageW(dialog, kOpenSheet, 0, 0);
      return TRUE;
    case kOpenSheet:
      ShowConfigSheet(dialog);
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}
