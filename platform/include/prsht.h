/*
 * prsht.h: property sheets.
 *
 * A property sheet shows pages (dialogs made from templates) one at a time,
 * with their tabs along the bottom and OK and Cancel in its title bar. The
 * records keep the platform's field order; on the device (32-bit pointers)
 * PROPSHEETPAGEW and PROPSHEETHEADERW are 40 bytes each.
 */
#ifndef SELENODIA_PRSHT_H
#define SELENODIA_PRSHT_H

#include "windef.h"
#include "winuser.h"

#ifndef RC_INVOKED
/* HPROPSHEETPAGE is declared in windef.h. */
struct _PROPSHEETPAGEW;

typedef UINT(CALLBACK* LPFNPSPCALLBACKW)(HWND hwnd, UINT uMsg, struct _PROPSHEETPAGEW* ppsp);
typedef int(CALLBACK* PFNPROPSHEETCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam);

typedef struct _PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;
    LPCDLGTEMPLATEW pResource;
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
} PROPSHEETPAGEW, *LPPROPSHEETPAGEW;
typedef const PROPSHEETPAGEW* LPCPROPSHEETPAGEW;
typedef PROPSHEETPAGEW PROPSHEETPAGE;
typedef LPPROPSHEETPAGEW LPPROPSHEETPAGE;
typedef LPCPROPSHEETPAGEW LPCPROPSHEETPAGE;

typedef struct _PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEW ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
} PROPSHEETHEADERW, *LPPROPSHEETHEADERW;
typedef const PROPSHEETHEADERW* LPCPROPSHEETHEADERW;
typedef PROPSHEETHEADERW PROPSHEETHEADER;
typedef LPPROPSHEETHEADERW LPPROPSHEETHEADER;
typedef LPCPROPSHEETHEADERW LPCPROPSHEETHEADER;
#endif /* RC_INVOKED */

/* Page flags. */
#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080
/* The page's dialog is made when the sheet is, not when it is first shown. */
#define PSP_PREMATURE 0x00000400

/* Messages of a page's callback. */
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

/* Sheet flags. */
#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSH_RTLREADING 0x00000800
/* The device's full-screen sheet. */
#define PSH_MAXIMIZE 0x00002000

/* Messages of the sheet's callback. */
#define PSCB_INITIALIZED 1  /* lParam: the PROPSHEETHEADERW */
#define PSCB_PRECREATE 2
#define PSCB_GETVERSION 3   /* hwnd null; answers the version wanted */

/* Notifications to a page (WM_NOTIFY with a PSHNOTIFY); a page answers
 * through its dialog's message result. */
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)  /* TRUE keeps the page */
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_QUERYCANCEL (PSN_FIRST - 9) /* TRUE keeps the sheet open */

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

#ifndef RC_INVOKED
typedef struct _PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;
#endif /* RC_INVOKED */

/* Messages to the sheet. */
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)

#define PSBTN_OK 3
#define PSBTN_CANCEL 5

#define PropSheet_SetCurSel(hDlg, hpage, index) \
  SendMessageW(hDlg, PSM_SETCURSEL, (WPARAM)(index), (LPARAM)(hpage))
#define PropSheet_Changed(hDlg, hwnd) SendMessageW(hDlg, PSM_CHANGED, (WPARAM)(hwnd), 0)
#define PropSheet_UnChanged(hDlg, hwnd) SendMessageW(hDlg, PSM_UNCHANGED, (WPARAM)(hwnd), 0)
#define PropSheet_PressButton(hDlg, button) SendMessageW(hDlg, PSM_PRESSBUTTON, (WPARAM)(button), 0)
#define PropSheet_GetTabControl(hDlg) ((HWND)SendMessageW(hDlg, PSM_GETTABCONTROL, 0, 0))
#define PropSheet_GetCurrentPageHwnd(hDlg) ((HWND)SendMessageW(hDlg, PSM_GETCURRENTPAGEHWND, 0, 0))

#ifndef RC_INVOKED
SELENODIA_BEGIN_DECLS

/*
 * Makes a page from the record (dwSize at least the record's size; the
 * bytes up to dwSize are copied, so data after the record comes along).
 * The page's dialog procedure gets the copy's address as WM_INITDIALOG's
 * lParam. With PSP_USECALLBACK the callback is told PSPCB_CREATE (0 from it
 * refuses the page) and PSPCB_RELEASE when the page is destroyed. Null for
 * a bad record.
 */
SELENODIA_API HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW lppsp);
/* FALSE for a handle that is not a page (any more). */
SELENODIA_API BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPage);

/*
 * Shows a modal property sheet (PSH_MODELESS is not supported: -1).
 * In order: with PSH_USECALLBACK the callback gets PSCB_GETVERSION (hwnd
 * null); the sheet is made with its OK and Cancel buttons and its tabs,
 * then the PSP_PREMATURE pages' dialogs in page order (WM_INITDIALOG each);
 * the callback gets PSCB_INITIALIZED with the header's address; the start
 * page (nStartPage, the first page when it is out of range) is made if it
 * is not yet, gets PSN_SETACTIVE and is shown. A tab change sends
 * PSN_KILLACTIVE to the page shown (TRUE keeps it), then makes the new
 * page if needed, sends it PSN_SETACTIVE and shows it. OK sends
 * PSN_KILLACTIVE to the page shown (TRUE keeps the sheet open), then
 * PSN_APPLY (lParam TRUE) to every page made so far in page order
 * (PSNRET_INVALID shows that page and keeps the sheet open,
 * PSNRET_INVALID_NOCHANGEPAGE keeps it open), and closes: 1. Cancel sends
 * PSN_QUERYCANCEL to the page shown (TRUE keeps the sheet open), then
 * PSN_RESET to every page made, and closes: 0. Closing destroys the
 * pages' dialogs with the sheet and then the pages themselves (the
 * handles given are gone afterwards). A full-screen sheet (PSH_MAXIMIZE)
 * covers the screen down to a menu bar made for it. -1 for a bad header
 * or no page.
 */
SELENODIA_API INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph);

SELENODIA_END_DECLS

#define CreatePropertySheetPage CreatePropertySheetPageW
#define PropertySheet PropertySheetW
#endif /* RC_INVOKED */

#endif /* SELENODIA_PRSHT_H */
