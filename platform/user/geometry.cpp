/*
 * geometry.cpp: rectangles and points between windows (SetRect, EqualRect,
 * MapWindowPoints; see winuser.h).
 */
#include "user/internal.h"

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (!lprc) return FALSE;
  *lprc = RECT{xLeft, yTop, xRight, yBottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL EqualRect(const RECT* lprc1, const RECT* lprc2) {
  if (!lprc1 || !lprc2) return FALSE;
  return lprc1->left == lprc2->left && lprc1->top == lprc2->top && lprc1->right == lprc2->right &&
         lprc1->bottom == lprc2->bottom;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  // The screen position of each client area's origin.
  POINT from{0, 0}, to{0, 0};
  if ((hWndFrom != HWND_DESKTOP && !ClientToScreen(hWndFrom, &from)) ||
      (hWndTo != HWND_DESKTOP && !ClientToScreen(hWndTo, &to))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const int dx = from.x - to.x, dy = from.y - to.y;
  for (UINT i = 0; lpPoints && i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  return static_cast<int>(static_cast<WORD>(dx) | static_cast<DWORD>(static_cast<WORD>(dy)) << 16);
}
