/*
 * screen.cpp: what the skin asks of the screen: its dpi, as the skin's
 * scaling reads it (the screen's device context, GetDC of no window, asked
 * for LOGPIXELSX and LOGPIXELSY), and its orientation, which chooses
 * between the skin's P and L keys.
 */
#include "skin.h"

void ReadScreenDpi(int* dpiX, int* dpiY) {
  HDC screen = GetDC(NULL);
  if (!screen) {
    *dpiX = -1;
    *dpiY = -1;
    return;
  }
  *dpiX = GetDeviceCaps(screen, LOGPIXELSX);
  *dpiY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(NULL, screen);
}

bool ScreenIsLandscape() { return GetSystemMetrics(SM_CYSCREEN) < GetSystemMetrics(SM_CXSCREEN); }
