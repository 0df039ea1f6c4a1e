// A Today item with options, written as device code, for the tests of the
// settings screen and of the device scripts' dialog commands.
//
// Its window is a 20-pixel grey strip. Its options dialog (500, procedure
// at 241) hides itself, posts itself WM_USER + 99 and, there, runs a
// two-page property sheet: page 201 holds the skin path (1001, filled by
// the file chooser behind "..." 1002) and a check box 1004, page 202 a
// drop-down list 1005 of four actions. OK writes HKCU\Software\Test\Options
// "Skin", "Show" and "Slot"; the dialog ends when the sheet closes. Each
// run of the procedure adds one to "Runs" there, with the instance it got.
#include <windows.h>

#include <aygshell.h>
#include <commctrl.h>
#include <commdlg.h>
#include <todaycmn.h>

#include <string.h>

namespace {

HINSTANCE module = NULL;
const WCHAR kClass[] = TEXT("SelenodiaOptionsItem");
const UINT kOpenSheet = WM_USER + 99;

HKEY OptionsKey() {
  // The key is created on first use, so reading before anything was written works too. The caller
  // owns the returned handle and closes it, as the three helpers below do.
  HKEY key = NULL;
  RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Test\\Options"), 0, NULL, 0, 0, NULL, &key, NULL);
  return key;
}

void WriteDword(const WCHAR* name, DWORD value) {
  HKEY key = OptionsKey();
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void WriteText(const WCHAR* name, const WCHAR* text) {
  HKEY key = OptionsKey();
  // REG_SZ sizes are in bytes and include the terminating null: "ab" is stored as (2 + 1) * 2 = 6
  // bytes.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

DWORD ReadDword(const WCHAR* name) {
  HKEY key = OptionsKey();
  // The value starts at 0 and keeps it when the name is missing, so the first count of "Runs"
  // comes out as 0 + 1 = 1.
  DWORD value = 0, size = sizeof value;
  RegQueryValueExW(key, name, NULL, NULL, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

// A dialog procedure's own return value just says that the message was handled. The sheet reads
// the answer to a notification from DWL_MSGRESULT, so it has to be stored there before TRUE is
// returned.
BOOL Answer(HWND page, LRESULT result) {
  SetWindowLongW(page, DWL_MSGRESULT, static_cast<LONG>(result));
  return TRUE;
}

INT_PTR CALLBACK SkinPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // 260 characters and the terminating null fill the 261-character buffer that PSN_APPLY reads
      // into. Change the two together.
      SendDlgItemMessageW(page, 1001, EM_LIMITTEXT, 260, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == 1002) {
        // The chooser takes the buffer's content as the initial file name, so it must start as an
        // empty string.
        WCHAR file[261] = {0};
        OPENFILENAMEW ofn;
        memset(&ofn, 0, sizeof ofn);
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = page;
        // The filter is a list of name and pattern pairs ended by an empty string. The literal's
        // own null after the written \0 makes that end.
        ofn.lpstrFilter = TEXT("Skin file(*.skn)\0*.skn\0");
        ofn.lpstrFile = file;
        ofn.nMaxFile = 260;
        ofn.Flags = OFN_FILEMUSTEXIST;
        if (GetOpenFileNameW(&ofn)) SetDlgItemTextW(page, 1001, file);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code == PSN_APPLY) {
        WCHAR text[261];
        GetDlgItemTextW(page, 1001, text, 261);
        WriteText(TEXT("Skin"), text);
        WriteDword(TEXT("Show"), IsDlgButtonChecked(page, 1004));
      }
      // Zero accepts an apply and also lets the page gain or lose the focus, so one answer serves
      // the other notifications too.
      return Answer(page, 0);
    default: return FALSE;
  }
}

INT_PTR CALLBACK SlotPageProc(HWND page, UINT msg, WPARAM, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      const WCHAR* names[] = {TEXT("Action1"), TEXT("Action2"), TEXT("Action3"), TEXT("Action4")};
      for (const WCHAR* n : names) SendDlgItemMessageW(page, 1005, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
      // With the first entry selected from the start, applying without a choice writes "Slot" 0
      // rather than CB_ERR.
      SendDlgItemMessageW(page, 1005, CB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code == PSN_APPLY)
        WriteDword(TEXT("Slot"), static_cast<DWORD>(SendDlgItemMessageW(page, 1005, CB_GETCURSEL, 0, 0)));
      return Answer(page, 0);
    default: return FALSE;
  }
}

// The sheet asks for the version through its return value. PSCB_INITIALIZED comes once the sheet
// window exists, which the menu bar needs as its parent.
int CALLBACK SheetCallback(HWND sheet, UINT msg, LPARAM) {
  if (msg == PSCB_INITIALIZED) {
    SHMENUBARINFO mb;
    memset(&mb, 0, sizeof mb);
    mb.cbSize = sizeof mb;
    mb.hwndParent = sheet;
    mb.dwFlags = SHCMBF_EMPTYBAR;
    mb.hInstRes = module;
    SHCreateMenuBar(&mb);
  }
  return msg == PSCB_GETVERSION ? COMCTL32_VERSION : 0;
}

void ShowSheet(HWND owner) {
  // The sheet is modal, so these local arrays live until it has closed. PropertySheetW takes over
  // the page handles, and nothing here destroys them.
  PROPSHEETPAGEW pages[2];
  memset(pages, 0, sizeof pages);
  DLGPROC procs[2] = {SkinPageProc, SlotPageProc};
  const WCHAR* titles[2] = {TEXT("全般"), TEXT("Act.登録")};
  HPROPSHEETPAGE handles[2];
  for (int i = 0; i < 2; ++i) {
    pages[i].dwSize = sizeof pages[i];
    // PSP_PREMATURE creates both pages with the sheet, so the second page is there to answer
    // PSN_APPLY even if its tab was never opened.
    pages[i].dwFlags = PSP_USETITLE | PSP_PREMATURE;
    pages[i].hInstance = module;
    // Page 0 uses template 201 and page 1 template 202; procs and titles must keep the same order.
    pages[i].pszTemplate = MAKEINTRESOURCEW(201 + i);
    pages[i].pszTitle = titles[i];
    pages[i].pfnDlgProc = procs[i];
    handles[i] = CreatePropertySheetPageW(&pages[i]);
  }
  PROPSHEETHEADERW header;
  memset(&header, 0, sizeof header);
  header.dwSize = sizeof header;
  header.dwFlags = PSH_USECALLBACK | PSH_MAXIMIZE;
  header.hwndParent = owner;
  header.hInstance = module;
  header.pszCaption = TEXT("Options");
  header.nPages = 2;
  header.phpage = handles;
  header.pfnCallback = SheetCallback;
  PropertySheetW(&header);
}

LRESULT CALLBACK ItemProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TODAYCUSTOM_QUERYREFRESHCACHE: {
      TODAYLISTITEM* item = reinterpret_cast<TODAYLISTITEM*>(wParam);
      // TRUE tells the Today screen that the item changed. The first query sets the height to 20
      // and returns TRUE, and later ones find 20 and return FALSE, which avoids endless redrawing.
      if (!item || item->cyp == 20) return FALSE;
      item->cyp = 20;
      return TRUE;
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      HBRUSH brush = CreateSolidBrush(RGB(128, 128, 128));
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      DeleteObject(brush);
      return 1;
    }
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HANDLE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) module = static_cast<HINSTANCE>(instance);
  return TRUE;
}

extern "C" HWND InitializeCustomItem(TODAYLISTITEM* item, HWND parent) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = ItemProc;
  wc.hInstance = module;
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, kClass, TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 240, 20, parent, NULL, module, NULL);
  if (item) item->hwndCustom = hwnd;
  return hwnd;
}

extern "C" INT_PTR CALLBACK CustomItemOptionsDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      WriteDword(TEXT("Runs"), ReadDword(TEXT("Runs")) + 1);
      WriteDword(TEXT("SameModule"), reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWL_HINSTANCE)) == module);
      // One pixel at (-1, -1) lies outside the screen, yet the dialog still exists and can own the
      // sheet.
      SetWindowPos(dialog, NULL, -1, -1, 1, 1, SWP_NOZORDER | SWP_NOREDRAW);
      // Posting lets WM_INITDIALOG return before the modal sheet starts its own message loop.
      PostMessageW(dialog, kOpenSheet, 0, 0);
      return TRUE;
    case kOpenSheet:
      ShowSheet(dialog);
      // Reached once the sheet has closed. The posted wParam was 0, so the dialog's result is 0.
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}
