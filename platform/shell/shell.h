/*
 * shell/shell.h: what the other platform folders need from the shell
 * besides the calls of aygshell.h and shellapi.h: the window classes the
 * window manager registers among its built-in ones, and for automation
 * the tap-and-hold time, the input panel's state and the record of every
 * program start.
 *
 * The rest of the shell's pieces (built-in programs, associations, host
 * programs) stay private to platform/shell (shell/internal.h).
 */
#ifndef SELENODIA_SHELL_SHELL_H
#define SELENODIA_SHELL_SHELL_H

#include <windows.h>

#include <string>
#include <vector>

#include "selenodia/programs.h"

namespace selenodia::shell {

/* The menu bar (SHCreateMenuBar): a band of the colour in its first window
 * long. */
inline constexpr WCHAR kMenuBarClass[] = u"menu_worker";
LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* Gives a menu bar two soft keys, the first two top-level items of
 * `menu` (left, right), for a program that builds its menu at run time
 * (SHCMBF_HMENU takes one from a resource). The bar owns the menu from
 * then on. False when `bar` is no menu bar or `menu` no menu. */
bool SetSoftKeys(HWND bar, HMENU menu);
/* The height of a menu bar at the screen's dpi. */
int MenuBarHeight();
/* The label of soft key 0 (left) or 1 (right); empty when none. */
std::u16string SoftKeyLabel(HWND bar, int key);
/* WC_SIPPREF, the control whose presence in a dialog shows the input
 * panel while an edit control of the dialog has the focus. */
LRESULT CALLBACK SipPrefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

/* The device's tap-and-hold time in milliseconds. */
long long HoldTimeMs();

/* Whether the input panel is shown, and how often it appeared or went. */
bool InputPanelShown();
unsigned InputPanelChanges();

/* Every start made through ShellExecuteEx that named a file, in order. */
std::vector<programs::StartRecord> StartRecords();
/* Waits until every host program started from this process has ended. */
void WaitForStartedPrograms();
/* Forgets the program starts ShellExecuteEx recorded (automation's
 * ClearRecords). */
void ClearStartRecords();

}  // namespace selenodia::shell

#endif
