/*
 * paint.cpp: painting the item. The item never draws straight into its
 * window: the background buffer holds the Today screen's picture behind
 * the item (or its highlight colour while selected) with the skin's
 * translucent rounded panel, the compose buffer holds that plus the views'
 * drawing, and a paint copies only the invalid rectangle to the window.
 * The background is rebuilt only when the item asks for it; the views are
 * drawn by the item's own procedure, between the rebuild and the copy.
 */
#include <todaycmn.h>

#include "graphics.h"
#include "skin.h"

void PaintItem(HDC dc, const RECT& paintRect, ItemCanvas& canvas, const SkinSettings& skin,
               bool rebuildBackground, PaintViewsProc paintViews, void* context) {
  if (rebuildBackground) {
    PaintBackground(dc, canvas, skin);
    CopyAll(canvas.composeBuffer, canvas.backgroundBuffer);
  }
  paintViews(context, rebuildBackground);

  const LONG bufferHeight = canvas.composeBuffer.Height();
  const LONG top = paintRect.top >= bufferHeight - 1 ? bufferHeight - 1 : paintRect.top;
  const LONG bottom = paintRect.bottom >= bufferHeight ? bufferHeight : paintRect.bottom;
  BitBlt(dc, paintRect.left, top, paintRect.right - paintRect.left, bottom - top, canvas.memoryDc,
         paintRect.left, top, SRCCOPY);
}

void PaintBackground(HDC dc, ItemCanvas& canvas, const SkinSettings& skin) {
  DibImage& background = canvas.backgroundBuffer;
  const int w = background.Width();
  const int h = background.Height();
  DibImage scratch;
  scratch.Create(w, h, background.Depth(), kDibSurface, NULL, NULL);

  HDC scratchDc = CreateCompatibleDC(dc);
  HGDIOBJ previousBitmap = SelectObject(scratchDc, scratch.bitmap);

  const HWND parent = GetParent(canvas.window);
  if (canvas.selected) {
    HBRUSH brush = CreateSolidBrush(
        static_cast<COLORREF>(SendMessageW(parent, TODAYM_GETCOLOR, TODAYCOLOR_HIGHLIGHT, 0)));
    const RECT all = {0, 0, w, h};
    FillRect(scratchDc, &all, brush);
    DeleteObject(brush);
  } else {
    TODAYDRAWWATERMARKINFO info = {};
    info.hdc = scratchDc;
    info.rc = {0, 0, w, h};
    info.hwnd = canvas.window;
    SendMessageW(parent, TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LPARAM>(&info));
  }
  CopyAll(background, scratch);

  const RECT panel = {skin.panelLeftMargin, skin.panelTopMargin, w - skin.panelRightMargin,
                      h - skin.panelBottomMargin};
  const LONG corner = ScreenItemPixels().y5;
  HPEN pen = CreatePen(PS_SOLID, 0, skin.panelColor);
  HBRUSH brush = CreateSolidBrush(skin.panelColor);
  HGDIOBJ previousPen = SelectObject(scratchDc, pen);
  HGDIOBJ previousBrush = SelectObject(scratchDc, brush);
  RoundRect(scratchDc, panel.left, panel.top, panel.right, panel.bottom, corner, corner);
  SelectObject(scratchDc, previousBrush);
  SelectObject(scratchDc, previousPen);
  DeleteObject(brush);
  DeleteObject(pen);

  BlendOpacity(background, panel.left, panel.top, panel.right - panel.left, panel.bottom - panel.top,
               scratch, panel.left, panel.top, skin.panelOpacity * 255 / 100);

  SelectObject(scratchDc, previousBitmap);
  DeleteDC(scratchDc);
  scratch.Release();
}
