/*
 * shellapi.h: starting programs and opening documents through the shell.
 *
 * The emulator cannot run device programs, so ShellExecuteEx starts what
 * stands in for the program named (selenodia/programs.h): a built-in
 * stand-in such as the clock for "\Windows\clock.exe", or a host program
 * the user registered for that device path. A document or a web address
 * opens through the device's association for its extension or scheme,
 * which names a device program, started the same way. Every start is
 * recorded (selenodia/automation.h).
 */
#ifndef SELENODIA_SHELLAPI_H
#define SELENODIA_SHELLAPI_H

#include "windef.h"
#include "winreg.h"

#ifndef RC_INVOKED
/*
 * The device's record is 60 bytes (32-bit pointers and handles); here the
 * same fields, in the same order, have the host's widths. cbSize is 60 or
 * sizeof(SHELLEXECUTEINFO).
 */
typedef struct _SHELLEXECUTEINFO {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  /* Optional members, read only with the mask flags that name them. */
  LPVOID lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
} SHELLEXECUTEINFO, *LPSHELLEXECUTEINFO;
typedef SHELLEXECUTEINFO SHELLEXECUTEINFOW;
typedef LPSHELLEXECUTEINFO LPSHELLEXECUTEINFOW;
#endif /* RC_INVOKED */

/* The size of the device's record. */
#define SHELLEXECUTEINFO_DEVICE_SIZE 60

/* fMask flags. */
#define SEE_MASK_CLASSNAME 0x00000001
#define SEE_MASK_CLASSKEY 0x00000003
#define SEE_MASK_IDLIST 0x00000004
#define SEE_MASK_HOTKEY 0x00000020
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_DDEWAIT 0x00000100
#define SEE_MASK_FLAG_NO_UI 0x00000400

/* hInstApp after a failure. */
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

#ifndef RC_INVOKED
SELENODIA_BEGIN_DECLS

/*
 * Starts lpFile with lpParameters: a program (a device path; a bare name
 * is looked up in \Windows), a document, or a web address ("scheme:...").
 * lpVerb is null, empty or "open"; lpDirectory is not used; nShow is
 * passed to a built-in stand-in's window. fMask may hold
 * SEE_MASK_FLAG_NO_UI (no message box on failure) and
 * SEE_MASK_FLAG_DDEWAIT (no effect); other flags are refused.
 *
 * TRUE, with hInstApp above 32, when a stand-in was started. FALSE with
 * the last error and hInstApp set:
 *  - ERROR_INVALID_PARAMETER: a null record, a wrong cbSize, an unsupported
 *    flag, no file;
 *  - ERROR_NO_ASSOCIATION (SE_ERR_NOASSOC): another verb, or a document or
 *    scheme without an association;
 *  - ERROR_ACCESS_DENIED (SE_ERR_ACCESSDENIED): a path that would leave
 *    the device ("..", a host path, a drive);
 *  - ERROR_FILE_NOT_FOUND (SE_ERR_FNF): a document that does not exist,
 *    or a program for which nothing stands in, as a missing program on
 *    the device.
 * Failures other than ERROR_INVALID_PARAMETER show a message box owned by
 * hwnd (unless SEE_MASK_FLAG_NO_UI), as the device's shell reports them.
 */
SELENODIA_API BOOL WINAPI ShellExecuteEx(LPSHELLEXECUTEINFO lpExecInfo);
#define ShellExecuteExW ShellExecuteEx

SELENODIA_END_DECLS
#endif /* RC_INVOKED */

#endif /* SELENODIA_SHELLAPI_H */
