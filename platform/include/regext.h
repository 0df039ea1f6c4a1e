/*
 * regext.h: registry change notifications, and the one-call readers and
 * writers of DWORD and string values.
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
#ifndef ERROR_DATATYPE_MISMATCH
#define ERROR_DATATYPE_MISMATCH 1629L
#endif
#ifndef E_DATATYPE_MISMATCH
#define E_DATATYPE_MISMATCH HRESULT_FROM_WIN32(ERROR_DATATYPE_MISMATCH)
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

/*
 * One value in one call: the value `valueName` (null or "": the key's
 * default value) of the key `subKey` below `key` (null or "": `key`
 * itself), opened and closed by the call. S_OK on success; E_INVALIDARG
 * for a null output or string; E_DATATYPE_MISMATCH when the value is not
 * a 4-byte REG_DWORD (RegistryGetDWORD) or not a REG_SZ
 * (RegistryGetString); otherwise the error of RegOpenKeyExW,
 * RegQueryValueExW, RegCreateKeyExW or RegSetValueExW as an HRESULT
 * (HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a missing key or value).
 * The setters create the key when it does not exist.
 *
 * RegistryGetString fills `data` (cchData units, terminator included);
 * a string that does not fit is HRESULT_FROM_WIN32(ERROR_MORE_DATA), with
 * `data` set to the empty string.
 */
SELENODIA_API HRESULT RegistryGetDWORD(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD* data);
SELENODIA_API HRESULT RegistrySetDWORD(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD data);
SELENODIA_API HRESULT RegistryGetString(HKEY key, LPCWSTR subKey, LPCWSTR valueName, LPWSTR data, UINT cchData);
SELENODIA_API HRESULT RegistrySetString(HKEY key, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR data);

SELENODIA_END_DECLS
#endif /* RC_INVOKED */

#endif /* SELENODIA_REGEXT_H */
