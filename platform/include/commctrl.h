/*
 * commctrl.h: the common controls: property sheets (prsht.h) and their
 * version.
 */
#ifndef SELENODIA_COMMCTRL_H
#define SELENODIA_COMMCTRL_H

#include "windef.h"
#include "winuser.h"
#include "prsht.h"

/* The version a property sheet callback answers to PSCB_GETVERSION for
 * the device's current style. */
#define COMCTL32_VERSION 0x020E

typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_DATE_CLASSES 0x00000100

/* The tab strip of a property sheet. */
#define WC_TABCONTROL TEXT("SysTabControl32")

SELENODIA_BEGIN_DECLS

/* The controls are always there; these answer TRUE for a good record. */
SELENODIA_API void WINAPI InitCommonControls(void);
SELENODIA_API BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* lpInitCtrls);

SELENODIA_END_DECLS

#endif /* SELENODIA_COMMCTRL_H */
