// pages.h: what the property sheet and its five pages share inside the
// library: the page procedures, the file chooser, and the steps every page
// takes at creation and for the sheet's notifications.
#ifndef SELENODIA_CONFIG_PAGES_H
#define SELENODIA_CONFIG_PAGES_H

#include <windows.h>
#include <commdlg.h>

INT_PTR CALLBACK GeneralPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ActionRegistrationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ActionAssignmentPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LocationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK VersionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Shows an open-file dialog with `parameters`: the optional outside
// chooser in \Windows when it is there, else the platform's own. Non-zero
// when a file was chosen; its full path is then in the file buffer.
BOOL ChooseFile(OPENFILENAMEW* parameters);

#endif
