/*
 * tchar.h: the generic-text names of the C runtime for the wide build
 * (_UNICODE, as every device program is built): _T and _TEXT literals,
 * _TCHAR, and the _tcs and _t names mapped to the wide functions the
 * platform's runtime has (see winbase.h).
 */
#ifndef SELENODIA_TCHAR_H
#define SELENODIA_TCHAR_H

#include "windef.h"

#ifndef _TEXT
#define _TEXT(x) TEXT(x)
#endif

#ifndef RC_INVOKED
#include "winbase.h"

typedef WCHAR _TCHAR;
typedef WCHAR _TSCHAR;
typedef WCHAR _TUCHAR;
typedef WCHAR _TXCHAR;
typedef int _TINT;

#define _tWinMain wWinMain
#define _tmain wmain

#define _tcslen wcslen
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscat wcscat
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcsicmp _wcsicmp
#define _tcsnicmp _wcsnicmp
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _ttoi _wtoi
#define _ttol _wtol
#define _tstof _wtof
#define _totupper towupper
#define _totlower towlower
#define _istspace iswspace
#define _istdigit iswdigit
#endif /* RC_INVOKED */

#endif /* SELENODIA_TCHAR_H */
