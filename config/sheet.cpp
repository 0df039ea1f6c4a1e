// The property sheet around the five pages, and the file chooser that two
// pages share.

#include <windows.h>
#include <aygshell.h>
#include <commctrl.h>
#include <commdlg.h>
#include <imm.h>
#include <prsht.h>

#include "config.h"
#include "pages.h"

namespace {

constexpr int kPageCount = 5;

struct PageInfo {
  WORD dialog;
  WORD title;
  DLGPROC procedure;
};
const PageInfo kPages[kPageCount] = {
    {201, 302, GeneralPageProc},  {202, 303, ActionRegistrationPageProc}, {203, 304, ActionAssignmentPageProc},
    {204, 305, LocationPageProc}, {205, 306, VersionPageProc},
};

// The sheet's version question, answered with the version of the sheet
// this library is written for.
constexpr UINT kSheetVersionQuery = 3;
constexpr int kSheetVersion = 0x20E;

// The outside chooser: same parameters and result as GetOpenFileNameW.
typedef BOOL(WINAPI* OutsideChooser)(OPENFILENAMEW*);

}  // namespace

// The sheet's callback: an empty menu bar once the sheet is made.
int CALLBACK PropertySheetCallback(HWND sheet, UINT message, LPARAM /*parameter*/) {
  if (message == PSCB_INITIALIZED) {
    SHMENUBARINFO bar = {};
    bar.cbSize = sizeof bar;
    bar.hwndParent = sheet;
    bar.dwFlags = SHCMBF_EMPTYBAR;
    bar.nToolBarId = 0;
    bar.hInstRes = ConfigModule();
    SHCreateMenuBar(&bar);
    return 0;
  }
  if (message == kSheetVersionQuery) return kSheetVersion;
  return 0;
}

extern "C" void ShowConfigDialog(HWND owner, int startPage) {
  ConfigSettings record;
  LoadSettings(&record, ConfigModule());

  HPROPSHEETPAGE pages[kPageCount];
  UINT made = 0;
  for (const PageInfo& info : kPages) {
    PROPSHEETPAGEW page = {};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USETITLE | PSP_PREMATURE;
    page.hInstance = ConfigModule();
    page.pszTemplate = MAKEINTRESOURCEW(info.dialog);
    page.pfnDlgProc = info.procedure;
    page.pszTitle = MAKEINTRESOURCEW(info.title);
    page.lParam = reinterpret_cast<LPARAM>(&record);
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
    if (handle) pages[made++] = handle;
  }

  PROPSHEETHEADERW header = {};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_USECALLBACK | PSH_MAXIMIZE;
  header.hwndParent = owner;
  header.hInstance = ConfigModule();
  header.pszCaption = TEXT("Selenodia");
  header.nPages = made;
  header.nStartPage = startPage >= 0 && startPage < kPageCount ? static_cast<UINT>(startPage) : 0;
  header.phpage = pages;
  header.pfnCallback = PropertySheetCallback;

  HIMC context = ImmGetContext(owner);
  if (!context) ImmEnableIME(0);
  INT_PTR shown = PropertySheetW(&header);
  if (context) ImmReleaseContext(owner, context);
  // A sheet that was shown destroyed its pages as it closed; only pages it
  // never took are destroyed here.
  if (shown < 0)
    for (UINT i = 0; i < made; ++i) DestroyPropertySheetPage(pages[i]);
}

BOOL ChooseFile(OPENFILENAMEW* parameters) {
  // Only the copy in \Windows is taken, never one found elsewhere.
  HMODULE outside = LoadLibraryW(TEXT("\\Windows\\gsgetfile.dll"));
  if (outside) {
    OutsideChooser choose = reinterpret_cast<OutsideChooser>(GetProcAddressW(outside, TEXT("gsGetOpenFileName")));
    if (choose) {
      BOOL chosen = choose(parameters);
      FreeLibrary(outside);
      return chosen;
    }
    FreeLibrary(outside);
  }
  return GetOpenFileNameW(parameters);
}
