/*
 * wingdi.h: device contexts, bitmaps, pens, brushes, fonts and text.
 *
 * Drawing goes to one of two kinds of surface: the device screen (through
 * a window's device context) or a DIB section selected into a memory
 * device context. Both are device-independent bitmaps in the platform's
 * layout: 8-bit indexed, 16-bit RGB565 (or X1R5G5B5 for plain BI_RGB),
 * 24-bit blue-green-red, 32-bit blue-green-red-unused; rows padded to four
 * bytes; bottom row first for a positive biHeight, top row first for a
 * negative one. Pixel memory of a DIB section belongs to the caller to read
 * and write directly.
 *
 * Shapes follow the platform's pixel rules: a rectangle covers left..right-1
 * and top..bottom-1; inverted and empty rectangles draw nothing; nothing is
 * written outside a surface or the device context's clipping rectangle.
 * Calls refuse a null or stale handle, or a handle of the wrong kind, with
 * their documented failure result and never touch memory they do not own.
 *
 * Every object made here is counted by kind; GetGuiResources answers the
 * total. Stock objects (GetStockObject) are not counted and survive
 * DeleteObject.
 */
#ifndef SELENODIA_WINGDI_H
#define SELENODIA_WINGDI_H

#include "windef.h"

/* ---- Records ----------------------------------------------------------- */

#ifndef RC_INVOKED
typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  LONG lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;
#endif /* RC_INVOKED */

#define LF_FACESIZE 32

#ifndef RC_INVOKED
typedef struct tagLOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
typedef LOGFONTW LOGFONT;
typedef LPLOGFONTW LPLOGFONT;

typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;
typedef TEXTMETRICW TEXTMETRIC;
typedef LPTEXTMETRICW LPTEXTMETRIC;
#endif /* RC_INVOKED */

/* ---- Constants --------------------------------------------------------- */

/* Bitmap compression and colour table use. */
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

/* Raster operations of BitBlt. */
#define SRCCOPY ((DWORD)0x00CC0020)
#define SRCPAINT ((DWORD)0x00EE0086)
#define SRCAND ((DWORD)0x008800C6)
#define SRCINVERT ((DWORD)0x00660046)
#define PATCOPY ((DWORD)0x00F00021)
#define DSTINVERT ((DWORD)0x00550009)
#define BLACKNESS ((DWORD)0x00000042)
#define WHITENESS ((DWORD)0x00FF0062)

/* Stock objects. */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15

/* Object types (GetObjectType, GetCurrentObject). */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

/* Pen and brush styles. */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_NULL 5
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

/* Background modes. */
#define TRANSPARENT 1
#define OPAQUE 2

/* Text alignment. */
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

/* ExtTextOutW options. */
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

/* GetDeviceCaps indexes. */
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define DT_RASDISPLAY 1

/* Font weights, character sets, qualities, pitch and family. */
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define CLEARTYPE_COMPAT_QUALITY 6
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

/* Failure results. */
#define CLR_INVALID ((COLORREF)0xFFFFFFFF)
#define GDI_ERROR ((DWORD)0xFFFFFFFF)
#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)

/* GetGuiResources flags. */
#define GR_GDIOBJECTS 0
#define GR_USEROBJECTS 1

/* ---- Device contexts and objects --------------------------------------- */

#ifndef RC_INVOKED
SELENODIA_BEGIN_DECLS

/* A memory device context compatible with hdc (or with the screen when hdc
 * is null), holding a 1x1 stock bitmap until a bitmap is selected. Null
 * for a bad hdc. */
SELENODIA_API HDC WINAPI CreateCompatibleDC(HDC hdc);

/* Deletes a memory device context; the objects selected into it become
 * free (they stay alive: their creator deletes them). A window's device
 * context is not deleted here but released with ReleaseDC. */
SELENODIA_API BOOL WINAPI DeleteDC(HDC hdc);

/* Selects a pen, brush, font or bitmap; answers the object it replaces, or
 * null when hdc or h is bad, h is a device context, or h is a bitmap that
 * is already selected elsewhere or the dc is not a memory dc. */
SELENODIA_API HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);

/* Deletes a pen, brush, font or bitmap. Refuses (FALSE) bad handles,
 * device contexts and objects still selected into a device context; a
 * stock object is left alone and TRUE answered. */
SELENODIA_API BOOL WINAPI DeleteObject(HGDIOBJ ho);

SELENODIA_API HGDIOBJ WINAPI GetStockObject(int i);

/* Copies the object's description: LOGPEN, LOGBRUSH, LOGFONTW, BITMAP or
 * (when c is at least its size and the bitmap is a DIB section)
 * DIBSECTION. With pv null answers the size needed; 0 on failure. */
SELENODIA_API int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv);
#define GetObject GetObjectW

/* OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_DC or OBJ_MEMDC; 0 for a
 * bad handle. */
SELENODIA_API DWORD WINAPI GetObjectType(HGDIOBJ h);

/* The object of type OBJ_PEN, OBJ_BRUSH, OBJ_FONT or OBJ_BITMAP selected
 * into hdc. */
SELENODIA_API HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);

/* HORZRES, VERTRES, BITSPIXEL, PLANES, LOGPIXELSX, LOGPIXELSY, NUMCOLORS,
 * TECHNOLOGY of the screen the context belongs to; 0 for a bad hdc or an
 * unknown index. */
SELENODIA_API int WINAPI GetDeviceCaps(HDC hdc, int index);

/* Live GDI objects of the process for GR_GDIOBJECTS (device contexts,
 * bitmaps, pens, brushes and fonts; stock objects not counted). The
 * process handle is ignored: there is one process. */
SELENODIA_API DWORD WINAPI GetGuiResources(HANDLE hProcess, DWORD uiFlags);

/* ---- Bitmaps ------------------------------------------------------------ */

/* A DIB section of 8 (palette from bmiColors), 16 (BI_BITFIELDS with the
 * RGB565 masks, or BI_RGB for X1R5G5B5), 24 or 32 bits per pixel, 1 to
 * 16384 pixels each way; the zeroed pixel memory is stored in *ppvBits.
 * Only DIB_RGB_COLORS and no file section are supported. Null (and
 * *ppvBits null) on refusal. */
SELENODIA_API HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage,
                                              void** ppvBits, HANDLE hSection, DWORD offset);
/* A cx x cy bitmap (black) in the pixel format of hdc's surface: that of
 * the DIB section selected into a memory dc, else the screen's (a memory
 * dc still holding its 1x1 stock bitmap counts as the screen: the
 * platform has no monochrome bitmaps). Null with ERROR_INVALID_HANDLE for
 * a bad dc, ERROR_INVALID_PARAMETER for a side below 1, and
 * ERROR_NOT_ENOUGH_MEMORY past the DIB section limits. */
SELENODIA_API HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);

/* Copies the cx x cy block at (x1, y1) of hdcSrc to (x, y) of hdc,
 * converting between pixel formats. Clipped to both surfaces and to the
 * destination's clipping rectangle; pixels whose source lies outside the
 * source surface are left alone. SRCCOPY, PATCOPY, BLACKNESS, WHITENESS and
 * DSTINVERT are supported (hdcSrc is not used by the last four). */
SELENODIA_API BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                                 DWORD rop);

SELENODIA_API COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
/* CLR_INVALID outside the surface or the clipping rectangle. */
SELENODIA_API COLORREF WINAPI GetPixel(HDC hdc, int x, int y);

/* ---- Pens, brushes and shapes ------------------------------------------- */

/* PS_SOLID, PS_DASH (drawn solid) or PS_NULL; width 0 and 1 draw one
 * pixel, a wider pen draws its width inside the shape. */
SELENODIA_API HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
SELENODIA_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);

/* Frame in the pen, inside in the brush. With a null pen the shape is one
 * pixel narrower and shorter and only filled. */
SELENODIA_API BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);

/* As Rectangle, with each corner cut by an ellipse width x height (limited
 * to the rectangle's size). */
SELENODIA_API BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width,
                                    int height);

/* Fills left..right-1 x top..bottom-1 with the brush (the dc's selected
 * brush is not used). */
SELENODIA_API int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);

/* ---- Text ---------------------------------------------------------------- */

/* Previous colour or mode; CLR_INVALID / 0 / GDI_ERROR for a bad hdc. */
SELENODIA_API COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
SELENODIA_API COLORREF WINAPI GetTextColor(HDC hdc);
SELENODIA_API COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
SELENODIA_API COLORREF WINAPI GetBkColor(HDC hdc);
SELENODIA_API int WINAPI SetBkMode(HDC hdc, int mode);
SELENODIA_API int WINAPI GetBkMode(HDC hdc);
SELENODIA_API UINT WINAPI SetTextAlign(HDC hdc, UINT align);
SELENODIA_API UINT WINAPI GetTextAlign(HDC hdc);

/* A font from the fields lfHeight (negative: character height, positive:
 * cell height, 0: the system size), lfWeight, lfItalic, lfQuality, the
 * pitch of lfPitchAndFamily and lfFaceName ("Tahoma" when empty); the
 * device's faces come from their own font files, other names from the
 * installed faces, each character falling back to a face that has it. */
SELENODIA_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf);
#define CreateFontIndirect CreateFontIndirectW

SELENODIA_API BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
#define GetTextMetrics GetTextMetricsW

/* Size of the first c characters in the selected font (cy is tmHeight).
 * With lpnFit, how many characters fit in nMaxExtent; with lpnDx, the
 * extent after each character. */
SELENODIA_API BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString,
                                                int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                                                LPSIZE lpSize);
SELENODIA_API BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
#define GetTextExtentExPoint GetTextExtentExPointW
#define GetTextExtentPoint32 GetTextExtentPoint32W

/* Draws c characters at (x, y) as the text alignment places them (TA_LEFT,
 * TA_CENTER, TA_RIGHT with TA_TOP, TA_BOTTOM, TA_BASELINE), in the text
 * colour; in OPAQUE mode the text cell is first filled with the background
 * colour. ETO_OPAQUE fills lprect with the background colour, ETO_CLIPPED
 * clips the text to lprect. lpDx, when given, holds each character's
 * advance. */
SELENODIA_API BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                                      LPCWSTR lpString, UINT c, const INT* lpDx);
#define ExtTextOut ExtTextOutW

SELENODIA_END_DECLS
#endif /* RC_INVOKED */

#endif /* SELENODIA_WINGDI_H */
