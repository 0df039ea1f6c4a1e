/*
 * regext.h: registry change notifications.
 *
 * RegistryNotifyWindow watches one value: the value `valueName` of the key
 * `subKey` below `key`. Whenever that value's content changes (it is created,
 * deleted, or set to different bytes or a different type; writing the same
 * content again is no change), `msg` is posted to `window` with wParam = the
 * registration's `userData` and lParam = the new value when it is a 4-byte
 * REG_DWORD, otherwise 0. Changes made by this process are posted at once,
 * those of other processes when the message loop next looks (within a
 * second). The watched key need not exist yet. Registrations of a window
 * that is destroyed fall silent; their handles must still be closed.
 */
#ifndef SELENODIA_REGEXT_H
#define SELENODIA_REGEXT_H

#include "windef.h"
#include "winerror.h"
#include "winreg.h"

#ifndef HRESULT_FROM_WIN32
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))
#endif
#ifndef E_NOTIMPL
#define E_NOTIMPL ((HRESULT)0x80004001L)
#endif

#ifndef RC_INVOKED
DECLARE_HANDLE(HREGNOTIFY);

typedef enum tagREG_COMPARISONTYPE {
  REG_CT_EQUAL,
  REG_CT_NOT_EQUAL,
  REG_CT_GREATER,
  REG_CT_GREATER_OR_EQUAL,
  REG_CT_LESS,
  REG_CT_LESS_OR_EQUAL,
  REG_CT_CONTAINS,
  REG_CT_STARTS_WITH,
  REG_CT_ENDS_WITH,
  REG_CT_ANYCHANGE
} REG_COMPARISONTYPE;

typedef struct tagNOTIFICATIONCONDITION {
  REG_COMPARISONTYPE ctComparisonType;
  DWORD dwMask;
  union {
    LPCWSTR psz;
    DWORD dw;
  } TargetValue;
} NOTIFICATIONCONDITION;

SELENODIA_BEGIN_DECLS

/* Registers a window notification as described above. `condition` must be
 * null or REG_CT_ANYCHANGE (E_NOTIMPL for the others); E_INVALIDARG for a
 * null window, a null `result` or a handle that is not an open key;
 * HRESULT_FROM_WIN32(ERROR_KEY_DELETED) when `key` was deleted. */
SELENODIA_API HRESULT RegistryNotifyWindow(HKEY key, LPCWSTR subKey, LPCWSTR valueName, HWND window, UINT msg,
                                           DWORD userData, NOTIFICATIONCONDITION* condition,
                                           HREGNOTIFY* result);

/* Ends a registration; E_INVALIDARG for an unknown handle. */
SELENODIA_API HRESULT RegistryCloseNotification(HREGNOTIFY notification);

SELENODIA_END_DECLS
#endif /* RC_INVOKED */

#endif /* SELENODIA_REGEXT_H */
