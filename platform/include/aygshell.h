/*
 * aygshell.h: the device shell's services for applications: tap-and-hold
 * recognition, the user interface metrics, menu bars and the input
 * panel's preference control.
 *
 * The shell posts the registered message named SH_UIMETRIC_CHANGE to the
 * windows when the user interface metrics (the system font size, the
 * screen's resolution) change; applications register the same name with
 * RegisterWindowMessageW to recognise it.
 */
#ifndef SELENODIA_AYGSHELL_H
#define SELENODIA_AYGSHELL_H

#include "windef.h"
#include "winerror.h"
#include "winuser.h"

#ifndef HRESULT_FROM_WIN32
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))
#endif

/* ---- Tap and hold ------------------------------------------------------- */

#ifndef RC_INVOKED
typedef struct tagSHRGINFO {
  DWORD cbSize;
  HWND hwndClient;
  POINT ptDown;
  DWORD dwFlags;
} SHRGINFO, *PSHRGINFO;
#endif /* RC_INVOKED */

/* dwFlags of SHRGINFO. */
#define SHRG_RETURNCMD 0x00000001
#define SHRG_NOTIFYPARENT 0x00000002
#define SHRG_LONGDELAY 0x00000008
#define SHRG_NOANIMATION 0x00000010

/* Result of a recognised tap and hold. */
#define GN_CONTEXTMENU 1000

/* ---- User interface metrics --------------------------------------------- */

#ifndef RC_INVOKED
typedef enum tagSHUIMETRIC {
  SHUIM_INVALID = 0,
  SHUIM_FONTSIZE_POINT = 1,
  SHUIM_FONTSIZE_PIXEL = 2,
  SHUIM_FONTSIZE_PERCENTAGE = 3
} SHUIMETRIC;
#endif /* RC_INVOKED */

#define SH_UIMETRIC_CHANGE TEXT("SH_UIMETRIC_CHANGE")

/* ---- Menu bars ---------------------------------------------------------- */

#ifndef RC_INVOKED
/* The device's record is 36 bytes (32-bit pointers). */
typedef struct tagSHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  int nBmpId;
  int cBmpImages;
  HWND hwndMB;
  COLORREF clrBk;
} SHMENUBARINFO, *PSHMENUBARINFO;
#endif /* RC_INVOKED */

#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010

/* A window style: the navigation bar shows no Done button for it. */
#define WS_NONAVDONEBUTTON WS_MINIMIZEBOX

/* ---- Input panel ---------------------------------------------------------- */

/* A dialog holding a (hidden) child of this class gets the input panel
 * while one of its edit controls has the focus. */
#define WC_SIPPREF TEXT("SIPPREF")

#ifndef RC_INVOKED
SELENODIA_BEGIN_DECLS

/*
 * Recognises tap and hold for the stroke whose stylus-down the calling
 * window is handling (ptDown in the client coordinates of hwndClient). It
 * watches the stroke until the stylus has stayed down, and within a few
 * pixels of ptDown, for the device's hold time (500 ms of the device clock,
 * twice that with SHRG_LONGDELAY). Then it answers GN_CONTEXTMENU, posts
 * WM_CONTEXTMENU (wParam the client window, lParam the screen point) to
 * the client window and takes the rest of the stroke, so the window sees no
 * stylus-up for it. A release or a larger move before that ends the
 * recognition: the answer is 0 and the stroke goes on as usual.
 * cbSize must be 20 (the device's record) or sizeof(SHRGINFO).
 */
SELENODIA_API DWORD WINAPI SHRecognizeGesture(SHRGINFO* shrg);

/*
 * Reads one metric into pvBuffer (a DWORD for each of the three font
 * metrics): the system font's size in points, in pixels, or as a
 * percentage of the standard size. With pcbRequired, stores the size the
 * metric needs. E_INVALIDARG for an unknown metric or a missing buffer,
 * HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) when cbBufferSize is too
 * small.
 */
SELENODIA_API HRESULT WINAPI SHGetUIMetrics(SHUIMETRIC shuim, PVOID pvBuffer, DWORD cbBufferSize,
                                            DWORD* pcbRequired);

/*
 * Makes a menu bar for hwndParent along the bottom of the screen, a
 * window owned by it (destroyed with it), and answers it in hwndMB. With
 * SHCMBF_EMPTYBAR it holds no commands; with SHCMBF_HMENU nToolBarId is
 * a menu resource of hInstRes whose first two top-level items are the
 * soft keys (a command is posted to hwndParent as WM_COMMAND, a popup
 * opens above its key); SHCMBF_HIDDEN leaves it hidden; SHCMBF_COLORBK
 * paints it clrBk. cbSize must be 36 (the device's record)
 * or sizeof(SHMENUBARINFO). FALSE for a bad record or parent, or a menu
 * resource that cannot be loaded.
 */
SELENODIA_API BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* pmbi);

SELENODIA_END_DECLS
#endif /* RC_INVOKED */

#endif /* SELENODIA_AYGSHELL_H */
