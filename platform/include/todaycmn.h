/*
 * todaycmn.h: what passes between the Today screen and the items on it.
 *
 * The Today screen lists its items under HKLM\Software\Microsoft\Today\Items.
 * For a custom item it loads the item's library, calls the export at ordinal
 * 240 with a TODAYLISTITEM it owns and its own window, and keeps the child
 * window answered. From then on it asks the item for its height with
 * WM_TODAYCUSTOM_QUERYREFRESHCACHE (the item writes `cyp` and answers TRUE
 * when it changed it), tells it of selection and the action key, and
 * answers the TODAYM_* messages the item sends to its parent. The item's
 * options are dialog 500 of its library run with the export at ordinal 241
 * as the dialog procedure.
 */
#ifndef SELENODIA_TODAYCMN_H
#define SELENODIA_TODAYCMN_H

#include "windef.h"
#include "winuser.h"

/* ---- The item record ---------------------------------------------------- */

#define MAX_ITEMNAME 32

#ifndef RC_INVOKED
typedef enum _TODAYLISTITEMTYPE {
  tlitOwnerInfo = 0,
  tlitAppointments,
  tlitMail,
  tlitTasks,
  tlitCustom,
  tlitNil
} TODAYLISTITEMTYPE;

typedef struct _TODAYLISTITEM {
  WCHAR szName[MAX_ITEMNAME];  // the item's key name
  TODAYLISTITEMTYPE tlit;
  DWORD dwOrderNumber;         // position from the top
  DWORD cyp;                   // the item's height in pixels, set by the item
  BOOL fEnabled;
  BOOL fOptions;               // the item has an options dialog
  DWORD grfFlags;              // the item key's Flags value
  WCHAR szDLLPath[MAX_PATH];   // the item key's DLL value
  HINSTANCE hinstDLL;          // the loaded library
  HWND hwndCustom;             // the item window
  BOOL fSizeOnDraw;
  BYTE* prgbCachedData;
  DWORD cbCachedData;
} TODAYLISTITEM;

/* lParam of TODAYM_DRAWWATERMARK: draw the Today background that lies
 * behind `rc` of `hwnd` (in that window's coordinates) into `hdc`. */
typedef struct {
  HDC hdc;
  RECT rc;
  HWND hwnd;
} TODAYDRAWWATERMARKINFO;
#endif /* RC_INVOKED */

/* ---- Messages from the Today screen to an item --------------------------- */

#define WM_TODAYCUSTOM_CLEARCACHE (WM_USER + 242)          /* 1266 */
#define WM_TODAYCUSTOM_QUERYREFRESHCACHE (WM_USER + 243)   /* 1267 */
#define WM_TODAYCUSTOM_RECEIVEDSELECTION (WM_USER + 244)   /* 1268 */
#define WM_TODAYCUSTOM_LOSTSELECTION (WM_USER + 245)       /* 1269 */
#define WM_TODAYCUSTOM_USERNAVIGATION (WM_USER + 246)      /* 1270 */
#define WM_TODAYCUSTOM_ACTION (WM_USER + 247)              /* 1271 */

/* ---- Messages from an item to the Today screen (its parent) -------------- */

#define TODAYM_GETCOLOR (WM_USER + 100)       /* 1124: wParam a TODAYCOLOR_* */
#define TODAYM_DRAWWATERMARK (WM_USER + 101)  /* 1125: lParam a TODAYDRAWWATERMARKINFO* */
#define TODAYM_TOOKSELECTION (WM_USER + 102)  /* 1126: wParam the item window */

/* wParam of TODAYM_GETCOLOR: the theme's colours, answered as 0x00BBGGRR. */
#define TODAYCOLOR_TEXT 0x10000004
#define TODAYCOLOR_HIGHLIGHT 0x10000022
#define TODAYCOLOR_HIGHLIGHTEDTEXT 0x10000023

/* ---- The item library's exports ------------------------------------------ */

#define ORDINAL_INITIALIZEITEM 240
#define ORDINAL_OPTIONSDIALOGPROC 241

/* The item's options dialog in its library's resources. */
#define IDD_TODAY_CUSTOM 500

/* The wParam of WM_WININICHANGE that makes the Today screen reload its
 * items. */
#define TODAY_RELOAD_ITEMS 0xF2

#ifndef RC_INVOKED
typedef HWND (*PFNCUSTOMINITIALIZEITEM)(TODAYLISTITEM*, HWND);
typedef DLGPROC PFNCUSTOMOPTIONSDLGPROC;
#endif /* RC_INVOKED */

#endif /* SELENODIA_TODAYCMN_H */
