/*
 * commdlg.h: the standard open-file dialog.
 *
 * OPENFILENAMEW keeps the platform's field order; on the device (32-bit
 * pointers) it is 76 bytes, and lStructSize may say either that or this
 * platform's sizeof(OPENFILENAMEW).
 */
#ifndef SELENODIA_COMMDLG_H
#define SELENODIA_COMMDLG_H

#include "windef.h"

#ifndef RC_INVOKED
typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;       /* pairs of description and pattern ("*.skn;*.ini"), then an empty string */
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;        /* 1-based; the pair chosen is answered here */
  LPWSTR lpstrFile;          /* the name shown first; the full path answered */
  DWORD nMaxFile;            /* characters, the terminator included */
  LPWSTR lpstrFileTitle;     /* the file's name alone */
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;          /* where the name starts in lpstrFile */
  WORD nFileExtension;       /* where the extension starts (the terminator without one) */
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
} OPENFILENAMEW, *LPOPENFILENAMEW;
typedef OPENFILENAMEW OPENFILENAME;
typedef LPOPENFILENAMEW LPOPENFILENAME;
#endif /* RC_INVOKED */

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000

/* CommDlgExtendedError. */
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

#ifndef RC_INVOKED
SELENODIA_BEGIN_DECLS

/*
 * The device's file chooser, full screen over the device's file system:
 * the folder shown, its sub-folders and the files matching the chosen
 * filter pair (a tap on a folder opens it, ".." goes up, a tap on a file
 * puts its name into the name field), the filters, the name, OK and
 * Cancel. It starts in lpstrInitialDir, else the folder of lpstrFile,
 * else "\My Documents" when it exists, else "\". OK takes the name field:
 * a folder is opened; with OFN_FILEMUSTEXIST (or OFN_PATHMUSTEXIST for its
 * folder) a missing one is refused with a message box; lpstrDefExt is
 * added to a name without extension. Answers TRUE with the full device
 * path in lpstrFile, its name in lpstrFileTitle and the filter chosen in
 * nFilterIndex; FALSE for Cancel (CommDlgExtendedError 0), for a path
 * longer than nMaxFile (FNERR_BUFFERTOOSMALL, the characters needed in
 * the first WORD of lpstrFile) or a bad record (CDERR_STRUCTSIZE).
 * Without a person at the device and without a queued answer
 * (selenodia/automation.h) it is cancelled.
 */
SELENODIA_API BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn);
SELENODIA_API DWORD WINAPI CommDlgExtendedError(void);

SELENODIA_END_DECLS

#define GetOpenFileName GetOpenFileNameW
#endif /* RC_INVOKED */

#endif /* SELENODIA_COMMDLG_H */
