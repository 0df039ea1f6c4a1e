/*
 * shell/shell.h: what the other platform folders need from the shell
 * besides the calls of aygshell.h and shellapi.h: the window classes the
 * window manager registers among its built-in ones, and the forgetting of
 * the program starts for automation.
 *
 * The rest of the shell's pieces (built-in programs, associations, host
 * programs) stay private to platform/shell (shell/internal.h).
 */
#ifndef SELENODIA_SHELL_SHELL_H
#define SELENODIA_SHELL_SHELL_H

#include <windows.h>

namespace selenodia::shell {

/* The menu bar (SHCreateMenuBar): a band of the colour in its first window
 * long. */
inline constexpr WCHAR kMenuBarClass[] = u"menu_worker";
LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* WC_SIPPREF, the control whose presence in a dialog shows the input
 * panel while an edit control of the dialog has the focus. */
LRESULT CALLBACK SipPrefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

/* Forgets the program starts ShellExecuteEx recorded (automation's
 * ClearRecords). */
void ClearStartRecords();

}  // namespace selenodia::shell

#endif
