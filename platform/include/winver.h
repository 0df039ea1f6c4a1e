/*
 * winver.h: version resources of device libraries.
 *
 * A library's version block (its VERSIONINFO resource) is a tree of nodes:
 * the root "VS_VERSION_INFO" holds a VS_FIXEDFILEINFO, then
 * "StringFileInfo" with one table per language and code page
 * ("041104b0") of string values, and "VarFileInfo" with "Translation",
 * pairs of WORDs (language, code page).
 */
#ifndef SELENODIA_WINVER_H
#define SELENODIA_WINVER_H

#include "windef.h"

#ifndef RC_INVOKED
typedef struct tagVS_FIXEDFILEINFO {
  DWORD dwSignature; /* 0xFEEF04BD */
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;
#endif /* RC_INVOKED */

#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VS_FF_DEBUG 0x00000001L
#define VS_FF_PRERELEASE 0x00000002L
#define VS_FF_PATCHED 0x00000004L
#define VS_FF_PRIVATEBUILD 0x00000008L
#define VS_FF_INFOINFERRED 0x00000010L
#define VS_FF_SPECIALBUILD 0x00000020L
#define VOS_UNKNOWN 0x00000000L
#define VOS_WINCE 0x00050000L
#define VOS_NT 0x00040000L
#define VOS__WINDOWS32 0x00000004L
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_UNKNOWN 0x00000000L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L
#define VFT_DRV 0x00000003L
#define VFT_FONT 0x00000004L
#define VFT_STATIC_LIB 0x00000007L
#define VFT2_UNKNOWN 0x00000000L

/* The id of a library's version resource. */
#define VS_VERSION_INFO 1

#ifndef RC_INVOKED
SELENODIA_BEGIN_DECLS

/* The size of the file's version block (read without loading the
 * library); *lpdwHandle is set to 0. 0 when the file cannot be read
 * (the loader's error), has no version block
 * (ERROR_RESOURCE_TYPE_NOT_FOUND), or one whose root node claims more
 * than the block holds (ERROR_INVALID_DATA). */
SELENODIA_API DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
/* Copies the version block, at most dwLen bytes of it. */
SELENODIA_API BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
/*
 * Finds a value in a block GetFileVersionInfoW copied: "\" the
 * VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the language and code page
 * pairs, "\StringFileInfo\041104b0\ProductName" a string (names compared
 * ignoring case). *lplpBuffer points into the block; *puLen is the
 * value's length: characters with the terminator for a string, bytes
 * otherwise, never reaching past the value's node. FALSE, with *puLen 0,
 * when there is no such value, when the root's value is not a
 * VS_FIXEDFILEINFO with its signature (for ""), or when a string has no
 * terminator within its length (ERROR_INVALID_DATA).
 */
SELENODIA_API BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);

SELENODIA_END_DECLS

#define GetFileVersionInfoSize GetFileVersionInfoSizeW
#define GetFileVersionInfo GetFileVersionInfoW
#define VerQueryValue VerQueryValueW
#endif /* RC_INVOKED */

#endif /* SELENODIA_WINVER_H */
