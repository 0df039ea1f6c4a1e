/*
 * winreg.h: the device registry.
 *
 * Three roots (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT)
 * hold keys addressed by paths with backslashes. Key and value names compare
 * case-insensitively and keep the case they were created with. Values are
 * typed byte strings, stored exactly as given. Every call returns an error
 * code (ERROR_SUCCESS on success), never sets the thread's last error.
 *
 * As on the device, RegDeleteKeyW removes a key with all its subkeys and
 * values, keys are never volatile and classes are ignored. A handle whose
 * key was deleted meanwhile (by this process or another) answers
 * ERROR_KEY_DELETED to everything but RegCloseKey.
 */
#ifndef SELENODIA_WINREG_H
#define SELENODIA_WINREG_H

#include "windef.h"
#include "winerror.h"

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))

/* Value types. */
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7

/* Access rights. They are accepted and not enforced: the device registry
 * has no security. */
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_READ 0x00020019
#define KEY_WRITE 0x00020006
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0x000F003F

/* RegCreateKeyExW options and dispositions. */
#define REG_OPTION_RESERVED 0x00000000
#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

#ifndef RC_INVOKED
SELENODIA_BEGIN_DECLS

/* Opens `subKey` under `key`, creating it and any missing keys on the way.
 * An empty or null `subKey` opens `key` again. `*disposition`, when asked,
 * tells whether the key was created. ERROR_BAD_PATHNAME for a path with an
 * empty component or a leading backslash. */
SELENODIA_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                   REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                                   LPDWORD disposition);

/* Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist. */
SELENODIA_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);

/* Closes a handle; closing a root is a harmless no-op. */
SELENODIA_API LONG RegCloseKey(HKEY key);

/* Reads a value (null or empty name: the key's default value).
 * `*type` and `*size` are filled whenever the value exists. A null `data`
 * asks only for type and size. A buffer smaller than the value answers
 * ERROR_MORE_DATA with the needed size and leaves the buffer untouched.
 * A missing value answers ERROR_FILE_NOT_FOUND. */
SELENODIA_API LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                    LPDWORD size);

/* Creates or replaces a value with exactly `size` bytes of `data` (a
 * REG_SZ is expected to carry its terminator, (length + 1) * 2 bytes). */
SELENODIA_API LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                  DWORD size);

/* Removes a value; ERROR_FILE_NOT_FOUND when there is none. */
SELENODIA_API LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);

/* Removes `subKey` (an empty one: `key` itself) with all its subkeys and
 * values. Roots cannot be deleted (ERROR_ACCESS_DENIED). */
SELENODIA_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);

/* Counts and sizes of a key: subkeys, longest subkey name (characters,
 * without terminator), values, longest value name (characters), largest
 * value (bytes). The class is always empty and the time is zero. */
SELENODIA_API LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD reserved,
                                    LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                                    LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                    LPDWORD securityDescriptorSize, PFILETIME lastWriteTime);

/* The name of subkey `index` (in case-insensitive name order).
 * `*nameLength` is the buffer's capacity in characters on entry and the
 * name's length without terminator on success; ERROR_MORE_DATA when the
 * name and its terminator do not fit, ERROR_NO_MORE_ITEMS past the end. */
SELENODIA_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                                 LPWSTR keyClass, LPDWORD classLength, PFILETIME lastWriteTime);

/* Value `index` of a key (in the order the values were created): name as
 * for RegEnumKeyExW, then type and data as for RegQueryValueExW. */
SELENODIA_API LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength,
                                 LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);

/* Makes everything written so far durable on the host's disk. */
SELENODIA_API LONG RegFlushKey(HKEY key);

SELENODIA_END_DECLS

#define RegCreateKeyEx RegCreateKeyExW
#define RegOpenKeyEx RegOpenKeyExW
#define RegQueryValueEx RegQueryValueExW
#define RegSetValueEx RegSetValueExW
#define RegDeleteValue RegDeleteValueW
#define RegDeleteKey RegDeleteKeyW
#define RegQueryInfoKey RegQueryInfoKeyW
#define RegEnumKeyEx RegEnumKeyExW
#define RegEnumValue RegEnumValueW
#endif /* RC_INVOKED */

#endif /* SELENODIA_WINREG_H */
