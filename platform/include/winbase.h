/*
 * winbase.h: the kernel's services: the last-error value, wide strings,
 * code pages, files, modules and resources, events and timing.
 *
 * Every call keeps the platform's name, signature and result rules. Where
 * the stand-in supports less than the platform (a format directive, a file
 * flag), the call refuses what it does not support with a result the
 * platform documents for bad arguments, never with undefined behaviour.
 */
#ifndef SELENODIA_WINBASE_H
#define SELENODIA_WINBASE_H

#include "windef.h"

#ifndef RC_INVOKED
#include <stdarg.h>
#endif

/* Exported C++ overloads (see the character classes below). */
#define SELENODIA_API_CXX __attribute__((visibility("default")))

/* ---- Last error ------------------------------------------------------- */

#ifndef RC_INVOKED
/* The calling thread's last-error value, as the last failing call left it. */
SELENODIA_API DWORD WINAPI GetLastError(void);
SELENODIA_API void WINAPI SetLastError(DWORD dwErrCode);

/* ---- Wide strings ----------------------------------------------------- */

/* Length in WCHARs without the terminator; 0 for a null pointer. */
SELENODIA_API int WINAPI lstrlenW(LPCWSTR lpString);
/* Copies with the terminator; answers the destination. */
SELENODIA_API LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2);
/* Copies at most iMaxLength - 1 characters and always terminates (for
 * iMaxLength > 0); iMaxLength <= 0 writes nothing. Answers the destination. */
SELENODIA_API LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
/* Appends lpString2 to lpString1; answers lpString1. */
SELENODIA_API LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2);
/* -1, 0 or 1 as lpString1 sorts before, equal to or after lpString2.
 * The order is that of the UTF-16 units; lstrcmpiW compares the units
 * upper-cased with towupper. A null pointer sorts before every string. */
SELENODIA_API int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
SELENODIA_API int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);

/* Formats into lpOut, which holds up to 1024 WCHARs (the platform's limit;
 * longer output is cut and terminated). Answers the number of WCHARs
 * stored without the terminator.
 *
 * Directives: %[-][0][width][l]type with type s (a WCHAR string; a null
 * pointer prints "(null)"), c (one WCHAR), d or i (int), u (unsigned),
 * x or X (unsigned, hexadecimal), and %%. Anything else (a precision, "*",
 * h, ll, %S, %f, %p, ...) is refused: lpOut is set to the empty string,
 * the call answers -1 and the last error is ERROR_INVALID_PARAMETER. */
SELENODIA_API int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
/* wsprintfW with its arguments in a va_list. */
SELENODIA_API int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);

/* Debug output: the string, as UTF-8, to standard error when the
 * environment variable SELENODIA_DEBUG_OUTPUT is set to anything but "" or
 * "0"; nothing otherwise (the device sends it to an attached debugger).
 * NKDbgPrintfW formats as wsprintfW first (at most 1024 units). */
SELENODIA_API void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
SELENODIA_API void WINAPIV NKDbgPrintfW(LPCWSTR lpszFmt, ...);

/* nNumber * nNumerator / nDenominator with a 64-bit product, rounded half
 * away from zero; -1 when nDenominator is 0 or the result overflows. */
SELENODIA_API int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);
#endif /* RC_INVOKED */

/* ---- Code pages ------------------------------------------------------- */

#ifndef CP_ACP
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#endif
#ifndef MB_PRECOMPOSED
#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008
#endif
#ifndef WC_NO_BEST_FIT_CHARS
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400
#endif

#ifndef RC_INVOKED
/* The device's ANSI code page: the device setting "codepage" when it
 * names a supported one (932, 1252, 65001), else 932. CP_ACP and CP_OEMCP
 * both stand for it. */
SELENODIA_API UINT WINAPI GetACP(void);

/*
 * Conversions between a code page (CP_ACP, CP_OEMCP, 932, 1252, CP_UTF8)
 * and UTF-16, with the platform's rules:
 *  - a source length of -1 means "up to and including the terminator",
 *    which is then converted and counted;
 *  - a destination size of 0 asks for the size needed, in units of the
 *    destination, and writes nothing;
 *  - a destination too small fails with ERROR_INSUFFICIENT_BUFFER (nothing
 *    is written then); a zero source length, a null source or an unknown
 *    code page fails with ERROR_INVALID_PARAMETER; flags other than those
 *    listed below fail with ERROR_INVALID_FLAGS. Failures answer 0.
 * MultiByteToWideChar takes MB_PRECOMPOSED (nothing to do: the code pages
 * hold no combining sequences) and MB_ERR_INVALID_CHARS, which turns an
 * invalid or unmapped byte sequence into a failure with
 * ERROR_NO_UNICODE_TRANSLATION; without it such a sequence becomes the
 * code page's default character (U+30FB for 932, U+FFFD for UTF-8).
 * WideCharToMultiByte takes WC_NO_BEST_FIT_CHARS (always in effect: a
 * character that the code page lacks becomes the default character,
 * lpDefaultChar's first byte or '?', and *lpUsedDefaultChar is set) and,
 * for CP_UTF8, WC_ERR_INVALID_CHARS (an unpaired surrogate fails with
 * ERROR_NO_UNICODE_TRANSLATION instead of becoming U+FFFD); for CP_UTF8
 * lpDefaultChar and lpUsedDefaultChar must be null.
 */
SELENODIA_API int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                             int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
SELENODIA_API int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                             int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                             LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);

/* ---- Handles ---------------------------------------------------------- */

/* Closes a handle of any kernel object kind (file, search, event, ...).
 * FALSE with ERROR_INVALID_HANDLE when it is not open. */
SELENODIA_API BOOL WINAPI CloseHandle(HANDLE hObject);
#endif /* RC_INVOKED */

/* ---- Files ------------------------------------------------------------ */

/*
 * Device paths name files in the device's file system: "\" is its root,
 * components are separated by '\' (or '/'), and each component matches an
 * existing file or folder case-insensitively. A path that could leave the
 * root (a ".." component, a drive letter, a link pointing out) is refused
 * with ERROR_ACCESS_DENIED.
 */
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#ifndef RC_INVOKED
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

/* The device's layout of a search result (it has an object id and no
 * short name). */
typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwOID;
  WCHAR cFileName[MAX_PATH];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;
typedef WIN32_FIND_DATAW WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAW LPWIN32_FIND_DATA;

/* Opens or creates a file (GENERIC_READ and/or GENERIC_WRITE; the five
 * dispositions). INVALID_HANDLE_VALUE on failure: ERROR_FILE_NOT_FOUND,
 * ERROR_PATH_NOT_FOUND (a folder on the way is missing), ERROR_FILE_EXISTS
 * (CREATE_NEW), ERROR_ACCESS_DENIED (a folder, a refused path, no host
 * permission). CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed
 * with the last error set to ERROR_ALREADY_EXISTS, else to 0. Sharing
 * modes, attributes and flags are accepted and not enforced. */
SELENODIA_API HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                        LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                        DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                        HANDLE hTemplateFile);
/* Reads up to nNumberOfBytesToRead bytes; at the end of the file it
 * succeeds with 0 bytes read. lpOverlapped must be null. */
SELENODIA_API BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                   LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
SELENODIA_API BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                    LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
/* The low 32 bits of the size (the high ones in *lpFileSizeHigh when given);
 * INVALID_FILE_SIZE with the last error set on failure. */
SELENODIA_API DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
/* Moves the file pointer; answers its new low 32 bits. A position before
 * the start fails with ERROR_NEGATIVE_SEEK; failures answer
 * INVALID_SET_FILE_POINTER. */
SELENODIA_API DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                          DWORD dwMoveMethod);
/* Cuts or extends the file at the file pointer. */
SELENODIA_API BOOL WINAPI SetEndOfFile(HANDLE hFile);
SELENODIA_API BOOL WINAPI FlushFileBuffers(HANDLE hFile);
/* FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for a file
 * (plus FILE_ATTRIBUTE_READONLY when it cannot be written);
 * INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND
 * when missing. */
SELENODIA_API DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
/* ERROR_ALREADY_EXISTS when it exists, ERROR_PATH_NOT_FOUND when its
 * parent does not. */
SELENODIA_API BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
/* Removes an empty folder (ERROR_DIR_NOT_EMPTY otherwise; ERROR_DIRECTORY
 * for a file; the root cannot be removed). */
SELENODIA_API BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName);
/* Deletes a file (not a folder: ERROR_ACCESS_DENIED). */
SELENODIA_API BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
/* Copies a file; with bFailIfExists an existing target fails with
 * ERROR_FILE_EXISTS, else it is replaced. */
SELENODIA_API BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
/* Renames a file or folder; an existing target fails with
 * ERROR_ALREADY_EXISTS. */
SELENODIA_API BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
/* Searches a folder: the last component of lpFileName is a pattern with
 * '*' and '?' matched case-insensitively ("*.*" matches every name). The
 * entries come in byte order of their names, without "." and "..".
 * INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches,
 * ERROR_PATH_NOT_FOUND when the folder is missing. FindNextFileW fails
 * with ERROR_NO_MORE_FILES after the last entry. */
SELENODIA_API HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
SELENODIA_API BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
SELENODIA_API BOOL WINAPI FindClose(HANDLE hFindFile);
#endif /* RC_INVOKED */

/* ---- Modules ---------------------------------------------------------- */

#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
#define DLL_PROCESS_DETACH 0
#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002

#ifndef RC_INVOKED
/*
 * Device libraries are loaded by device path. A name without a separator
 * ("Selenodia.dll") is looked up in \Windows only (".dll" is added when it
 * has no extension). Loading a library already loaded (the same file by
 * any spelling) adds a reference and answers the same module. A library's
 * DllMain, when it has one, is called with DLL_PROCESS_ATTACH after its
 * static objects are built (a FALSE answer unloads it again:
 * ERROR_DLL_INIT_FAILED) and with DLL_PROCESS_DETACH when its last
 * reference is freed, or at process exit (lpReserved then non-null) for a
 * library still loaded. Failures answer NULL: ERROR_MOD_NOT_FOUND (no such
 * file), ERROR_ACCESS_DENIED (a path refused by the device),
 * ERROR_BAD_EXE_FORMAT (not a device library of this platform, told from
 * the file's bytes before anything of it runs), ERROR_BAD_FORMAT (a device
 * library the host cannot link, or one of another module ABI).
 */
SELENODIA_API HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
/* dwFlags 0 is LoadLibraryW. LOAD_LIBRARY_AS_DATAFILE maps only the
 * library's resources, read from its file: none of its code runs (no
 * static objects, no DllMain), GetProcAddressW finds nothing, and each
 * such load is a module of its own until FreeLibrary. hFile must be NULL;
 * other flags fail with ERROR_INVALID_PARAMETER. */
SELENODIA_API HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
SELENODIA_API BOOL WINAPI FreeLibrary(HMODULE hLibModule);
/* A named export, or one by ordinal when lpProcName is a MAKEINTRESOURCE
 * value below 65536. NULL with ERROR_PROC_NOT_FOUND when missing. */
SELENODIA_API FARPROC WINAPI GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName);
#define GetProcAddress GetProcAddressW
/* The device path the module was loaded by (a bare name as
 * \Windows\name). For NULL, the program itself, which is named
 * "\Windows\<program file name>.exe". Answers the length without the
 * terminator; a buffer too small receives the path cut to nSize - 1
 * characters and terminated, and the call answers nSize with
 * ERROR_INSUFFICIENT_BUFFER. 0 with ERROR_INVALID_HANDLE for an unknown
 * module. */
SELENODIA_API DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
/* A loaded module by file name or device path (case-insensitive), without
 * adding a reference; NULL answers the program itself. */
SELENODIA_API HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
#endif /* RC_INVOKED */

/* ---- Resources -------------------------------------------------------- */

#ifndef RT_STRING
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_VERSION MAKEINTRESOURCE(16)
#endif

#ifndef RC_INVOKED
/* Loads string uID of a module's string tables into lpBuffer: at most
 * cchBufferMax - 1 characters, always terminated; answers the number of
 * characters copied. With cchBufferMax 0, *(LPCWSTR*)lpBuffer receives a
 * read-only pointer to the string in the module (not terminated) and the
 * call answers its length. With lpBuffer null and cchBufferMax 0 the call
 * answers the string itself, terminated and read-only, as an int to cast
 * to LPCWSTR (it lies below 2 GB, so the int holds it). A missing or empty
 * string answers 0 (with lpBuffer set to the empty string when there is
 * room) and ERROR_RESOURCE_NAME_NOT_FOUND. */
SELENODIA_API int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);

/* A module's resource by type and name (MAKEINTRESOURCE values or
 * strings); the data stays valid while the module is loaded. */
SELENODIA_API HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
SELENODIA_API HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
SELENODIA_API LPVOID WINAPI LockResource(HGLOBAL hResData);
SELENODIA_API DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
#endif /* RC_INVOKED */

/* ---- Memory ------------------------------------------------------------ */

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define HEAP_NO_SERIALIZE 0x00000001
#define HEAP_ZERO_MEMORY 0x00000008
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010

/*
 * Local and heap blocks: fixed memory (an HLOCAL is the block's address),
 * zeroed with LMEM_ZEROINIT / HEAP_ZERO_MEMORY; the process heap is the
 * only heap. LocalAlloc refuses LMEM_MOVEABLE (ERROR_INVALID_PARAMETER), as
 * the device has no moveable blocks; LocalReAlloc may move a block only
 * with LMEM_MOVEABLE, and HeapReAlloc unless HEAP_REALLOC_IN_PLACE_ONLY
 * (a block that cannot grow in place: null with ERROR_NOT_ENOUGH_MEMORY,
 * the block unchanged). Growing zeroes the new bytes when asked to.
 * LocalFree answers null, or the handle with ERROR_INVALID_HANDLE when it
 * is not a live block (null is nothing to free: null); HeapFree answers
 * FALSE with ERROR_INVALID_HANDLE for one (TRUE for null). LocalSize/HeapSize answer the
 * size asked for, 0 (LocalSize) or (SIZE_T)-1 (HeapSize) with
 * ERROR_INVALID_HANDLE for a stranger. Out of memory: null with
 * ERROR_NOT_ENOUGH_MEMORY.
 */
#ifndef RC_INVOKED
SELENODIA_API HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
SELENODIA_API HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
SELENODIA_API HLOCAL WINAPI LocalFree(HLOCAL hMem);
SELENODIA_API SIZE_T WINAPI LocalSize(HLOCAL hMem);
SELENODIA_API HANDLE WINAPI GetProcessHeap(void);
SELENODIA_API LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
SELENODIA_API LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes);
SELENODIA_API BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
SELENODIA_API SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);
#endif /* RC_INVOKED */

/* ---- Events, waiting and time ----------------------------------------- */

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define EVENT_ALL_ACCESS 0x001F0003u
#define EVENT_MODIFY_STATE 0x00000002u
#define SYNCHRONIZE 0x00100000u

#ifndef RC_INVOKED
/* An event, manual-reset or auto-reset (a wait that sees it set resets
 * it). A named event is shared by every module of the process while a
 * handle to it is open; names are case-sensitive. Creating an existing
 * name answers a new handle to it (its state unchanged) with the last
 * error ERROR_ALREADY_EXISTS, else the last error is 0. */
SELENODIA_API HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                                         BOOL bInitialState, LPCWSTR lpName);
/* A new handle to an existing named event; NULL with ERROR_FILE_NOT_FOUND
 * when there is none. */
SELENODIA_API HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
SELENODIA_API BOOL WINAPI SetEvent(HANDLE hEvent);
SELENODIA_API BOOL WINAPI ResetEvent(HANDLE hEvent);
/* Sets the event, releases what waits on it (all waiters of a manual-reset
 * event, one of an auto-reset one) and resets it. */
SELENODIA_API BOOL WINAPI PulseEvent(HANDLE hEvent);
/* WAIT_OBJECT_0 when the object is signalled within dwMilliseconds (0:
 * test only; INFINITE: no limit), WAIT_TIMEOUT otherwise, WAIT_FAILED with
 * ERROR_INVALID_HANDLE for a handle that cannot be waited on. */
SELENODIA_API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
/* Lets dwMilliseconds of device time pass: in real time while the device
 * clock runs; on a fixed clock it moves the clock on instead (what a
 * script or test drives does not wait); a test's sleeper
 * (automation::SetSleeper) passes the time when one is set. */
SELENODIA_API void WINAPI Sleep(DWORD dwMilliseconds);
/* Milliseconds since the process started (the host's monotonic clock,
 * wrapping at 2^32), for measuring intervals. */
SELENODIA_API DWORD WINAPI GetTickCount(void);

#ifdef __cplusplus
/*
 * Character classes and the C runtime's wide helpers for WCHAR strings.
 * The host's C library declares the same names for wchar_t/wint_t; these
 * are C++ overloads taking WCHAR, so a call with a WCHAR argument picks
 * them whatever else the program includes.
 *
 * towupper/towlower map one UTF-16 unit by Unicode simple case mapping
 * (a unit that is a surrogate or whose mapping leaves the BMP is
 * unchanged). iswspace is true for space, tab, line feed, vertical tab,
 * form feed and carriage return.
 */
SELENODIA_API_CXX WCHAR towupper(WCHAR c);
SELENODIA_API_CXX WCHAR towlower(WCHAR c);
SELENODIA_API_CXX int iswspace(WCHAR c);
SELENODIA_API_CXX int iswdigit(WCHAR c);

SELENODIA_API_CXX size_t wcslen(const WCHAR* s);
SELENODIA_API_CXX WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
/* Copies at most n units and pads with terminators up to n; like the C
 * runtime's, it does not terminate a source of n units or more. */
SELENODIA_API_CXX WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n);
SELENODIA_API_CXX WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
SELENODIA_API_CXX int wcscmp(const WCHAR* a, const WCHAR* b);
SELENODIA_API_CXX int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n);
/* Case-insensitive as the C runtime's: both units folded with towlower,
 * so "_" sorts before "a" (lstrcmpiW folds to upper case instead). */
SELENODIA_API_CXX int _wcsicmp(const WCHAR* a, const WCHAR* b);
SELENODIA_API_CXX int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n);
SELENODIA_API_CXX const WCHAR* wcschr(const WCHAR* s, WCHAR c);
SELENODIA_API_CXX WCHAR* wcschr(WCHAR* s, WCHAR c);
SELENODIA_API_CXX const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
SELENODIA_API_CXX WCHAR* wcsrchr(WCHAR* s, WCHAR c);
/* Decimal numbers at the start of a WCHAR string, leading white space
 * skipped, as the device's C runtime answers them (0 when there is none).
 * (The C library's wcstol/wcstod are not overloaded for WCHAR: the
 * standard library takes their addresses.) */
SELENODIA_API_CXX int _wtoi(const WCHAR* s);
SELENODIA_API_CXX long _wtol(const WCHAR* s);
SELENODIA_API_CXX double _wtof(const WCHAR* s);
#endif

/* The platform's names without the W. */
#define lstrlen lstrlenW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW
#define lstrcpy lstrcpyW
#define lstrcpyn lstrcpynW
#define lstrcat lstrcatW
#define wsprintf wsprintfW
#define wvsprintf wvsprintfW
#define OutputDebugString OutputDebugStringW
#define CreateFile CreateFileW
#define CopyFile CopyFileW
#define MoveFile MoveFileW
#define DeleteFile DeleteFileW
#define CreateDirectory CreateDirectoryW
#define RemoveDirectory RemoveDirectoryW
#define GetFileAttributes GetFileAttributesW
#define FindFirstFile FindFirstFileW
#define FindNextFile FindNextFileW
#define LoadLibrary LoadLibraryW
#define LoadLibraryEx LoadLibraryExW
#define GetModuleFileName GetModuleFileNameW
#define GetModuleHandle GetModuleHandleW
#define LoadString LoadStringW
#define FindResource FindResourceW
#define CreateEvent CreateEventW
#define OpenEvent OpenEventW
#endif /* RC_INVOKED */

#endif /* SELENODIA_WINBASE_H */
