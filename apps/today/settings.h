/*
 * settings.h: the Today settings screen of the emulator.
 *
 * A full-screen dialog listing every Today item registered under
 * HKLM\Software\Microsoft\Today\Items that names a library (DLL), read
 * and ordered as the host reads them (todayitems.h): a check box with the
 * item's name, ticked when the item is enabled (its `Enabled` a 4-byte
 * REG_DWORD other than 0), and an Options button, usable when the item's
 * `Options` is not 0. Options loads the item's library and runs its
 * dialog 500 with its export 241 as the dialog procedure
 * (DialogBoxParamW with that module), over the settings screen, then
 * frees the library. OK writes every item's `Enabled` (0 or 1) and sends
 * WM_WININICHANGE 0xF2 to the desktop window, so the Today screen reloads
 * its items; Cancel writes nothing.
 *
 * Control ids, for scripts: item i (from 0, in the order shown) has its
 * check box at kSettingsCheck + i and its Options button at
 * kSettingsOptions + i; OK and Cancel are IDOK and IDCANCEL.
 */
#ifndef SELENODIA_TODAY_SETTINGS_H
#define SELENODIA_TODAY_SETTINGS_H

#include <windows.h>

namespace selenodia::today {

constexpr int kSettingsCheck = 2000;
constexpr int kSettingsOptions = 2100;

/* Runs the screen modally over `owner`; answers IDOK or IDCANCEL (-1 when
 * it could not be made). */
INT_PTR RunSettings(HWND owner);

}  // namespace selenodia::today

#endif
