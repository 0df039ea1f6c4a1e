// setup.h: the setup library, SelenodiaSetup.dll: the installer's four hooks
// and the helpers behind them.
//
// Before the item's library is replaced or removed the hooks switch the
// Today item off (Enabled = 0, then the Today screen told to reload its
// items); when that fails, message 102 asks the user to do it by hand and
// the installation or removal is cancelled. After an installation, while the
// item is enabled, the configuration library beside the item brings the
// stored settings up to date (UpdateRegistry) and the Today screen is told
// to reload. At removal the user is offered to delete the settings.
//
// The registry places are the item's (settings.h): the Today item key, and
// the settings key with its vendor's key above it. The library keeps one
// global: its module handle, for the two strings.
#ifndef SELENODIA_SETUP_H
#define SELENODIA_SETUP_H

#include <windows.h>

#include <ce_setup.h>

// The strings of the library: the question before deleting the settings and
// the message when the item cannot be switched off.
inline constexpr UINT kAskDeleteSettingsString = 101;
inline constexpr UINT kCannotDisableString = 102;

// The configuration library's path buffer, in characters.
inline constexpr int kConfigPathChars = 276;

// WM_WININICHANGE's wParam that makes the Today screen reload its items,
// and how long the library waits for it to do so (milliseconds).
inline constexpr WPARAM kReloadTodayItems = 0xF2;
inline constexpr UINT kReloadTimeoutMs = 7000;
// The pause after the item was switched off, before the installer goes on.
inline constexpr DWORD kAfterDisableMs = 1000;

// Keeps the library's module handle (the attach step) and answers it.
void AttachSetupLibrary(HINSTANCE module);
HINSTANCE SetupModule();

// True only when the Today item key opens and counts as enabled, as the
// Today screen reads it (todayitems.h): "Enabled" a 4-byte REG_DWORD other
// than 0.
BOOL IsTodayItemEnabled();

// Writes "Enabled" = 0 and has the Today screen reload its items, waiting
// for it up to kReloadTimeoutMs. FALSE when the key does not open, the
// value cannot be written or the Today screen does not answer in time; in
// that last case "Enabled" is put back as it was, so that the cancelled
// installation or removal leaves the item shown.
BOOL DisableTodayItem();

// Asks (message 101, No the default) whether to delete the settings when
// the settings key exists; on Yes deletes "Software\Kestu" when it holds
// nothing but "Selenodia", else "Software\Kestu\Selenodia" alone.
void AskDeleteSettings(HWND parent);

// The configuration library's path in `path` (kConfigPathChars): in
// `installDir` when one is given (not NULL, not empty), else beside the
// library that the item key's "DLL" names. FALSE, with `path` empty, when
// there is none or it would not fit the buffer.
BOOL BuildConfigLibraryPath(LPCWSTR installDir, LPWSTR path);

// The hooks, as the exports run them.
codeINSTALL_INIT SetupInstallInit(HWND parent, BOOL firstCall);
codeINSTALL_EXIT SetupInstallExit(LPCWSTR installDir);
codeUNINSTALL_INIT SetupUninstallInit(HWND parent);

#endif
