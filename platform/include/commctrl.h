/*
 * commctrl.h: the common controls: property sheets (prsht.h), their
 * version, and the styles of the other common controls.
 */
#ifndef SELENODIA_COMMCTRL_H
#define SELENODIA_COMMCTRL_H

#include "windef.h"
#include "winuser.h"
#include "prsht.h"

/* The version a property sheet callback answers to PSCB_GETVERSION for
 * the device's current style. */
#define COMCTL32_VERSION 0x020E

#ifndef RC_INVOKED
typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
#endif /* RC_INVOKED */

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_DATE_CLASSES 0x00000100

/* The tab strip of a property sheet. */
#define WC_TABCONTROL TEXT("SysTabControl32")

/* Trackbar styles. */
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010

/* Up-down control styles. */
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080

#ifndef RC_INVOKED
SELENODIA_BEGIN_DECLS

/* The controls are always there; these answer TRUE for a good record. */
SELENODIA_API void WINAPI InitCommonControls(void);
SELENODIA_API BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* lpInitCtrls);

SELENODIA_END_DECLS
#endif /* RC_INVOKED */

#endif /* SELENODIA_COMMCTRL_H */
