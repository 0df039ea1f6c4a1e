/*
 * dbgapi.h: the debug output macros of device code. With DEBUG defined,
 * DEBUGMSG(cond, (fmt, ...)) and RETAILMSG(cond, (fmt, ...)) print their
 * wsprintfW-formatted message through OutputDebugStringW when cond holds,
 * and ASSERT(exp) prints the file and line of an expression that is false;
 * without DEBUG each is compiled out, its arguments not evaluated. A
 * module's DBGPARAM (its name and debug zones) is declared for code that
 * names one; the zones are not consulted.
 */
#ifndef SELENODIA_DBGAPI_H
#define SELENODIA_DBGAPI_H

#include "windef.h"

#ifndef RC_INVOKED
#include "winbase.h"

typedef struct _DBGPARAM {
  WCHAR lpszName[32];
  WCHAR rglpszZones[16][32];
  ULONG ulZoneMask;
} DBGPARAM, *LPDBGPARAM;

#define DEBUGZONE(n) (1u << (n))

#ifdef DEBUG
#define DEBUGMSG(cond, printf_exp) ((void)((cond) ? (NKDbgPrintfW printf_exp), 1 : 0))
#define RETAILMSG(cond, printf_exp) DEBUGMSG(cond, printf_exp)
#define ASSERT(exp) \
  ((void)((exp) ? 1 : (NKDbgPrintfW(TEXT("ASSERT failed: %s line %d\r\n"), TEXT(__FILE__), __LINE__), 0)))
#define DEBUGCHK(exp) ASSERT(exp)
#else
#define DEBUGMSG(cond, printf_exp) ((void)0)
#define RETAILMSG(cond, printf_exp) ((void)0)
#define ASSERT(exp) ((void)0)
#define DEBUGCHK(exp) ((void)0)
#endif
#endif /* RC_INVOKED */

#endif /* SELENODIA_DBGAPI_H */
