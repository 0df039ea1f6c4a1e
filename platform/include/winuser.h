/*
 * winuser.h: windows, the message queue, painting, menus, message boxes,
 * dialogs and their controls (static, edit, button, combo box).
 *
 * Windows belong to the thread that creates them; each thread has one
 * message queue. Sent messages call the window procedure at once; posted
 * messages wait in the queue. GetMessageW and PeekMessageW hand out, in this
 * order: posted messages, WM_QUIT, input (stylus and keys), and last WM_PAINT
 * for a visible window whose update rectangle is not empty. An update
 * rectangle is the bounding box of everything invalidated since the last
 * BeginPaint or ValidateRect, clipped to the client area.
 *
 * Windows have no non-client area: the client rectangle is the window
 * rectangle moved to (0, 0). Child windows are placed in their parent's
 * client coordinates and clipped to it; top-level windows are placed on the
 * screen. Drawing through a window's device context lands on the device
 * screen surface at the window's place.
 *
 * Menus, message boxes and modal dialogs run their own message loop, so
 * posted messages and paints of other windows go on while they are open.
 * They are answered by stylus or keys; without a person at the device and
 * without a scripted answer (selenodia/automation.h) a message box answers
 * its default button, a menu is dismissed and a dialog cancelled.
 *
 * Controls draw in the device's plain style, scaled by the screen's dpi,
 * and tell their parent what happens with WM_COMMAND (the id, a
 * notification code, the control). Before drawing, each asks its parent
 * for colours with a WM_CTLCOLOR* message (statics, check boxes and radio
 * buttons WM_CTLCOLORSTATIC, edits WM_CTLCOLOREDIT, push buttons
 * WM_CTLCOLORBTN, combo boxes WM_CTLCOLORLISTBOX): the brush answered
 * fills the control, and its text is drawn with the text colour and
 * background mode left in the device context (a push button draws its own
 * face and text over the brush).
 */
#ifndef SELENODIA_WINUSER_H
#define SELENODIA_WINUSER_H

#include "windef.h"

/* ---- Window procedures and records ----------------------------------- */

#ifndef RC_INVOKED
typedef DWORD_PTR* PDWORD_PTR;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;
typedef WNDCLASSW WNDCLASS;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *PWINDOWPOS, *LPWINDOWPOS;

typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;
typedef CREATESTRUCTW CREATESTRUCT;
typedef LPCREATESTRUCTW LPCREATESTRUCT;

typedef struct tagTPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;
#endif /* RC_INVOKED */

/* ---- Messages ---------------------------------------------------------- */

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_WININICHANGE 0x001A
#define WM_SETTINGCHANGE WM_WININICHANGE
#define WM_CANCELMODE 0x001F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENUPOPUP 0x0117
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_MOUSELAST 0x0209
#define WM_CAPTURECHANGED 0x0215
#define WM_USER 0x0400
#define WM_APP 0x8000

/* RegisterWindowMessageW answers numbers from here up to 0xFFFF. */
#define SELENODIA_FIRST_REGISTERED_MESSAGE 0xC000

/* Key and button state in the wParam of mouse messages. */
#define MK_LBUTTON 0x0001
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

/* wParam of WM_SIZE. */
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

/* ---- Window styles ------------------------------------------------------ */

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_CHILDWINDOW WS_CHILD
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_NOANIMATION 0x04000000L
#define WS_EX_NOACTIVATE 0x08000000L
/* An OK button in the window's caption (the device's shell). */
#define WS_EX_CAPTIONOKBTN 0x80000000L

/* Class styles. */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_GLOBALCLASS 0x4000

#define CW_USEDEFAULT ((int)0x80000000)

/* ShowWindow commands. */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

/* SetWindowPos flags and insert-after values. */
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400

#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
#define HWND_BROADCAST ((HWND)0xffff)

/* Window longs. Non-negative indexes address the class's window extra
 * bytes. In a dialog (a window of the dialog class, or of a class whose
 * window procedure is DefDlgProcW) the first DLGWINDOWEXTRA bytes hold the
 * dialog's message result, its dialog procedure and a value for the
 * procedure: SetWindowLongW/GetWindowLongW reach them at DWL_MSGRESULT,
 * DWL_DLGPROC and DWL_USER (the device's 32-bit layout), and the
 * pointer-sized calls at DWLP_MSGRESULT, DWLP_DLGPROC and DWLP_USER. A
 * message result written with SetWindowLongW is sign-extended. */
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_WNDPROC GWL_WNDPROC
#define GWLP_HINSTANCE GWL_HINSTANCE
#define GWLP_USERDATA GWL_USERDATA
#define GWLP_ID GWL_ID
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + sizeof(DLGPROC))
#define DLGWINDOWEXTRA ((int)(DWLP_USER + sizeof(LONG_PTR)))

/* System metrics. */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXSMICON 49
#define SM_CYSMICON 50

/* ---- Queue ---------------------------------------------------------------- */

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002

/* ---- Keys ----------------------------------------------------------------- */

#define VK_LBUTTON 0x01
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
/* The device's hardware keys. */
#define VK_TSOFT1 VK_F1
#define VK_TSOFT2 VK_F2
#define VK_TTALK VK_F3
#define VK_TEND VK_F4
#define VK_THOME VK_LWIN
#define VK_TBACK VK_ESCAPE
#define VK_TACTION VK_RETURN
#define VK_TUP VK_UP
#define VK_TDOWN VK_DOWN
#define VK_TLEFT VK_LEFT
#define VK_TRIGHT VK_RIGHT

/* ---- Menus ---------------------------------------------------------------- */

#define MF_STRING 0x00000000L
#define MF_BYCOMMAND 0x00000000L
#define MF_ENABLED 0x00000000L
#define MF_UNCHECKED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_HILITE 0x00000080L
#define MF_END 0x00000080L /* last item of a level, in menu templates */
#define MF_OWNERDRAW 0x00000100L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_DEFAULT 0x00001000L

#define TPM_LEFTBUTTON 0x0000L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

/* ---- Message boxes -------------------------------------------------------- */

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
/* The id of controls nothing refers to (resource headers often define it
 * too). */
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

/* Resource types used with menus and dialogs. */
#ifndef RT_MENU
#define RT_MENU MAKEINTRESOURCE(4)
#endif
#ifndef RT_DIALOG
#define RT_DIALOG MAKEINTRESOURCE(5)
#endif

/* ---- Dialog templates ------------------------------------------------------ */

#ifndef RC_INVOKED
/* The in-memory templates (as resources hold them): a DLGTEMPLATE, then the
 * menu, class and caption (each 0x0000 for none, 0xFFFF and an ordinal,
 * or a terminated UTF-16 name), with DS_SETFONT the point size and face,
 * then the items, each DWORD-aligned: a DLGITEMTEMPLATE, class, text and a
 * WORD of creation data bytes. The extended form starts with the WORDs
 * 1 and 0xFFFF and carries help ids, 32-bit item ids and the font's
 * weight, italic flag and character set. */
#pragma pack(push, 2)
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE, DLGTEMPLATEW;
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
} DLGITEMTEMPLATE, DLGITEMTEMPLATEW;
#pragma pack(pop)
typedef DLGTEMPLATE* LPDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
typedef LPDLGTEMPLATEW LPDLGTEMPLATE;
typedef LPCDLGTEMPLATEW LPCDLGTEMPLATE;
#endif /* RC_INVOKED */

/* Dialog styles. */
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x08L
#define DS_NOFAILCREATE 0x10L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

/* The dialog class and the controls' classes, by atom. */
#define WC_DIALOG ((LPCWSTR)(ULONG_PTR)0x8002)
#define WC_BUTTON TEXT("BUTTON")
#define WC_EDIT TEXT("EDIT")
#define WC_STATIC TEXT("STATIC")
#define WC_COMBOBOX TEXT("COMBOBOX")

/* ---- Dialog messages and codes ---------------------------------------------- */

#define WM_NEXTDLGCTL 0x0028
#define WM_GETDLGCODE 0x0087
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

/* Answers of WM_GETDLGCODE. */
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

#ifndef RC_INVOKED
/* WM_NOTIFY carries an NMHDR (or a record that starts with one). */
typedef struct tagNMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;
#endif /* RC_INVOKED */

/* ---- Static controls ------------------------------------------------------- */

#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_BITMAP 0x0000000EL
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_SUNKEN 0x00001000L
#define STN_CLICKED 0
#define STN_DBLCLK 1
#define STN_ENABLE 2
#define STN_DISABLE 3

/* ---- Edit controls --------------------------------------------------------- */

#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_COMBOBOX 0x0200L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501

/* ---- Buttons --------------------------------------------------------------- */

#define BS_PUSHBUTTON 0x00000000L
#define BS_TEXT 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

/* ---- Combo boxes ----------------------------------------------------------- */

#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CBS_UPPERCASE 0x2000L
#define CBS_LOWERCASE 0x4000L
/* The extended style of CB_SETEXTENDEDSTYLE: the strings added stay the
 * caller's. */
#define CBS_EX_CONSTSTRINGDATA 0x00000002L

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

/* ---- List boxes and scroll bars ------------------------------------------- */

#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

/* ---- System colours -------------------------------------------------------- */

/* The device's colour indexes carry SYS_COLOR_INDEX_FLAG; GetSysColor and
 * GetSysColorBrush take them with or without it. The plain device style:
 * white windows and statics, black text, light grey button faces, dark
 * blue highlight. */
#define SYS_COLOR_INDEX_FLAG 0x40000000
#define COLOR_SCROLLBAR (0 | SYS_COLOR_INDEX_FLAG)
#define COLOR_BACKGROUND (1 | SYS_COLOR_INDEX_FLAG)
#define COLOR_ACTIVECAPTION (2 | SYS_COLOR_INDEX_FLAG)
#define COLOR_INACTIVECAPTION (3 | SYS_COLOR_INDEX_FLAG)
#define COLOR_MENU (4 | SYS_COLOR_INDEX_FLAG)
#define COLOR_WINDOW (5 | SYS_COLOR_INDEX_FLAG)
#define COLOR_WINDOWFRAME (6 | SYS_COLOR_INDEX_FLAG)
#define COLOR_MENUTEXT (7 | SYS_COLOR_INDEX_FLAG)
#define COLOR_WINDOWTEXT (8 | SYS_COLOR_INDEX_FLAG)
#define COLOR_CAPTIONTEXT (9 | SYS_COLOR_INDEX_FLAG)
#define COLOR_ACTIVEBORDER (10 | SYS_COLOR_INDEX_FLAG)
#define COLOR_INACTIVEBORDER (11 | SYS_COLOR_INDEX_FLAG)
#define COLOR_APPWORKSPACE (12 | SYS_COLOR_INDEX_FLAG)
#define COLOR_HIGHLIGHT (13 | SYS_COLOR_INDEX_FLAG)
#define COLOR_HIGHLIGHTTEXT (14 | SYS_COLOR_INDEX_FLAG)
#define COLOR_BTNFACE (15 | SYS_COLOR_INDEX_FLAG)
#define COLOR_BTNSHADOW (16 | SYS_COLOR_INDEX_FLAG)
#define COLOR_GRAYTEXT (17 | SYS_COLOR_INDEX_FLAG)
#define COLOR_BTNTEXT (18 | SYS_COLOR_INDEX_FLAG)
#define COLOR_INACTIVECAPTIONTEXT (19 | SYS_COLOR_INDEX_FLAG)
#define COLOR_BTNHIGHLIGHT (20 | SYS_COLOR_INDEX_FLAG)
#define COLOR_3DDKSHADOW (21 | SYS_COLOR_INDEX_FLAG)
#define COLOR_3DLIGHT (22 | SYS_COLOR_INDEX_FLAG)
#define COLOR_INFOTEXT (23 | SYS_COLOR_INDEX_FLAG)
#define COLOR_INFOBK (24 | SYS_COLOR_INDEX_FLAG)
#define COLOR_STATIC (25 | SYS_COLOR_INDEX_FLAG)
#define COLOR_STATICTEXT (26 | SYS_COLOR_INDEX_FLAG)
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

#ifndef RC_INVOKED
SELENODIA_BEGIN_DECLS

/* ---- Classes and windows ---------------------------------------------- */

/* Registers a class under its name (case-insensitive) for hInstance;
 * answers a class atom, or 0 with ERROR_CLASS_ALREADY_EXISTS when the name
 * is taken for that instance, ERROR_INVALID_PARAMETER for a missing name
 * or procedure. */
SELENODIA_API ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass);
/* Fails with ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while
 * windows of the class exist. */
SELENODIA_API BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
SELENODIA_API BOOL WINAPI GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass);

/* Creates a window of a registered class (looked up for hInstance first,
 * then among all instances). WS_CHILD needs a parent; a window without
 * WS_CHILD is top-level (hWndParent is then its owner). CW_USEDEFAULT
 * places at 0 and sizes a top-level window to the screen, a child to 0.
 * WM_CREATE is sent with the CREATESTRUCTW; -1 from it destroys the window
 * and answers null. A WS_VISIBLE window is invalidated whole. */
SELENODIA_API HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                                          DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                          HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
#define CreateWindowW(c, n, s, x, y, w, h, p, m, i, l) CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, l)

/* Hides the window, sends WM_DESTROY to it and then to each of its
 * children (depth first), drops their queued messages and forgets their
 * handles. */
SELENODIA_API BOOL WINAPI DestroyWindow(HWND hWnd);
SELENODIA_API BOOL WINAPI IsWindow(HWND hWnd);
/* True when the window and all its ancestors have WS_VISIBLE. */
SELENODIA_API BOOL WINAPI IsWindowVisible(HWND hWnd);

/* Default processing: WM_PAINT validates (BeginPaint/EndPaint),
 * WM_ERASEBKGND fills the update area with the class brush and answers 1,
 * WM_CLOSE destroys the window, WM_SETTEXT/WM_GETTEXT keep the window
 * text, WM_WINDOWPOSCHANGED sends WM_SIZE and WM_MOVE; others answer 0. */
SELENODIA_API LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
SELENODIA_API LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                             LPARAM lParam);

/* Answers whether the window was visible before. Showing or hiding sends
 * WM_SHOWWINDOW and WM_WINDOWPOSCHANGED and invalidates what appears or is
 * uncovered; a call that changes nothing sends nothing. */
SELENODIA_API BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
/* Sends WM_PAINT at once when the update rectangle is not empty. */
SELENODIA_API BOOL WINAPI UpdateWindow(HWND hWnd);
SELENODIA_API BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
SELENODIA_API BOOL WINAPI IsWindowEnabled(HWND hWnd);

/* The parent of a child window, the owner of a top-level one (or null). */
SELENODIA_API HWND WINAPI GetParent(HWND hWnd);
SELENODIA_API BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
/* In screen coordinates. */
SELENODIA_API BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
SELENODIA_API BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
SELENODIA_API BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
/* The deepest visible, enabled window under a screen point, or null. */
SELENODIA_API HWND WINAPI WindowFromPoint(POINT Point);

/* Moves, sizes and restacks; sends WM_WINDOWPOSCHANGING and then
 * WM_WINDOWPOSCHANGED with the window's new place (x, y in the parent's
 * client coordinates, cx, cy, and the flags given). Unless SWP_NOREDRAW, a
 * moved or restacked window is invalidated whole, a resized one where it
 * grew (whole with CS_HREDRAW or CS_VREDRAW), and what it uncovers in the
 * windows below is invalidated. Open device contexts of the window follow
 * it. */
SELENODIA_API BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                                       UINT uFlags);
SELENODIA_API BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);

/* A window covering the screen, created on first use. WM_WININICHANGE
 * sent or posted to it is passed on to every top-level window. While
 * another process of the device serves the desktop (the Today screen,
 * selenodia/desktop.h), what is sent or posted to it goes there. */
SELENODIA_API HWND WINAPI GetDesktopWindow(void);
SELENODIA_API int WINAPI GetSystemMetrics(int nIndex);

/* The same number for the same name (case-insensitive), from 0xC000 up;
 * 0 for a null or empty name. */
SELENODIA_API UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString);

/* Indexes as GWL_*; a non-negative index must leave 4 bytes inside the
 * class's cbWndExtra, else 0 with ERROR_INVALID_PARAMETER. The Set calls
 * answer the previous value. */
SELENODIA_API LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);
SELENODIA_API LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex);
/* Pointer-sized variants (for GWL_WNDPROC, GWL_USERDATA and extra bytes
 * holding pointers on hosts whose pointers are wider than LONG). */
SELENODIA_API LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
SELENODIA_API LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);

SELENODIA_API BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
SELENODIA_API int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
SELENODIA_API int WINAPI GetWindowTextLengthW(HWND hWnd);

/* Keys go to the focus window (or, without one, to the topmost visible
 * top-level window of the thread). */
SELENODIA_API HWND WINAPI SetFocus(HWND hWnd);
SELENODIA_API HWND WINAPI GetFocus(void);
SELENODIA_API HWND WINAPI GetForegroundWindow(void);
SELENODIA_API BOOL WINAPI SetForegroundWindow(HWND hWnd);
/* Stylus messages go to the capture window while it is set. */
SELENODIA_API HWND WINAPI SetCapture(HWND hWnd);
SELENODIA_API BOOL WINAPI ReleaseCapture(void);
SELENODIA_API HWND WINAPI GetCapture(void);

/* ---- Messages ------------------------------------------------------------ */

/* Calls the window procedure and answers its result; 0 with
 * ERROR_INVALID_WINDOW_HANDLE for a bad window. HWND_BROADCAST sends to
 * every top-level window. */
SELENODIA_API LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/* As SendMessageW; stores the result and answers nonzero, or 0 for a bad
 * window. Only the desktop window of another process can fail to answer:
 * then 0 with ERROR_TIMEOUT once uTimeout milliseconds of device time have
 * passed (selenodia/desktop.h); every other receiver runs on the caller's
 * thread and cannot hang. */
SELENODIA_API LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam,
                                                 UINT fuFlags, UINT uTimeout, PDWORD_PTR lpdwResult);
/* Queues the message for the window's thread (a null window: the calling
 * thread, as a thread message; HWND_BROADCAST: every top-level window). */
SELENODIA_API BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
SELENODIA_API void WINAPI PostQuitMessage(int nExitCode);

/* Waits for the next message for hWnd (null: any window of the thread, and
 * thread messages) within wMsgFilterMin..wMsgFilterMax (both 0: all).
 * Answers 0 for WM_QUIT, -1 for a bad window, nonzero otherwise. While it
 * waits, the device notices registry changes made elsewhere and the clock's
 * new minutes. */
SELENODIA_API BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
/* As GetMessageW without waiting; answers whether a message was there. */
SELENODIA_API BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                       UINT wRemoveMsg);
/* Posts WM_CHAR for a WM_KEYDOWN of a key that makes a character. */
SELENODIA_API BOOL WINAPI TranslateMessage(const MSG* lpMsg);
SELENODIA_API LRESULT WINAPI DispatchMessageW(const MSG* lpMsg);
/* The time (device clock, milliseconds) and screen position of the last
 * message retrieved. */
SELENODIA_API LONG WINAPI GetMessageTime(void);
SELENODIA_API DWORD WINAPI GetMessagePos(void);

/* ---- Painting ------------------------------------------------------------- */

/* Adds the rectangle (null: the whole client area) to the update
 * rectangle; bErase asks for WM_ERASEBKGND at the next BeginPaint. A null
 * window invalidates every window. */
SELENODIA_API BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
/* Removes the rectangle (null: everything) from the update rectangle; a
 * rectangle that does not cover a whole side of it leaves it as it was. */
SELENODIA_API BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect);
/* The update rectangle; answers whether it is not empty. */
SELENODIA_API BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);

/* Takes the update rectangle into rcPaint and empties it, sends
 * WM_ERASEBKGND when an erase was asked for, and answers a device context
 * clipped to rcPaint. */
SELENODIA_API HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
SELENODIA_API BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

/* A device context for the window's client area (null: the screen),
 * clipped to what of it lies on the screen; give it back with ReleaseDC. */
SELENODIA_API HDC WINAPI GetDC(HWND hWnd);
SELENODIA_API HDC WINAPI GetWindowDC(HWND hWnd);
SELENODIA_API int WINAPI ReleaseDC(HWND hWnd, HDC hDC);

/* ---- Menus ------------------------------------------------------------------ */

/* Loads a menu resource (the platform's menu template: a header of two
 * WORDs, then items as flags WORD, id WORD unless MF_POPUP, and a
 * terminated UTF-16 text; MF_END closes a level). Null when the resource
 * is missing or malformed. */
SELENODIA_API HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
SELENODIA_API HMENU WINAPI CreateMenu(void);
SELENODIA_API HMENU WINAPI CreatePopupMenu(void);
/* Destroys the menu and its sub-menus. */
SELENODIA_API BOOL WINAPI DestroyMenu(HMENU hMenu);
SELENODIA_API BOOL WINAPI IsMenu(HMENU hMenu);
SELENODIA_API HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);
/* -1 for a bad menu. */
SELENODIA_API int WINAPI GetMenuItemCount(HMENU hMenu);
/* The command of the item at a position; -1 for a sub-menu or a bad
 * position (0 for a separator). */
SELENODIA_API UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
/* MF_STRING (uIDNewItem the command, lpNewItem the text), MF_SEPARATOR,
 * MF_POPUP (uIDNewItem the sub-menu), with MF_GRAYED and MF_CHECKED. */
SELENODIA_API BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
SELENODIA_API BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                      LPCWSTR lpNewItem);
/* Removes an item by command (searching sub-menus) or by position; a
 * removed sub-menu is destroyed. */
SELENODIA_API BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
SELENODIA_API BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
/* Previous state (MF_ENABLED/MF_GRAYED, MF_CHECKED/MF_UNCHECKED), or -1. */
SELENODIA_API DWORD WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
SELENODIA_API DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
SELENODIA_API int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);

/* Shows the popup at the screen point (kept on the screen) and runs a modal
 * loop until an item is chosen or the menu is dismissed. With
 * TPM_RETURNCMD answers the chosen command (0 when dismissed); otherwise
 * posts WM_COMMAND with it to hWnd and answers nonzero when one was
 * chosen. */
SELENODIA_API BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd,
                                           LPTPMPARAMS lptpm);
SELENODIA_API BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                                         const RECT* prcRect);

/* ---- Message boxes ---------------------------------------------------------- */

/* Shows the text with the caption (null: "Error", in the device's
 * language), the buttons (labelled in that language) and icon of
 * uType, over hWnd, and waits modally for a button: answers IDOK, IDCANCEL,
 * IDYES, IDNO, ... ; 0 for an unknown button set. */
SELENODIA_API int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

/* ---- Dialogs ------------------------------------------------------------------ */

/*
 * Creates a dialog from a template (a DIALOG or DIALOGEX resource named by
 * lpTemplateName in hInstance, or one in memory). Dialog units become
 * pixels from the template's font (DS_SETFONT; else the system font): the
 * horizontal base unit is the average width of the 52 Latin letters,
 * (extent / 26 + 1) / 2, the vertical one the font's height, and a
 * rectangle maps as MulDiv(x, base x, 4), MulDiv(y, base y, 8). A template
 * with WS_CAPTION gets a caption strip of the system font's height plus a
 * margin at its top, and its controls are placed below it. Each control is
 * created in template order, sent WM_SETFONT with the dialog's font, and a
 * control whose class does not exist fails the dialog unless
 * DS_NOFAILCREATE. Then WM_INITDIALOG goes to the dialog procedure with
 * wParam the first visible, enabled WS_TABSTOP control and lParam
 * dwInitParam; a TRUE answer gives that control the focus. A WS_VISIBLE
 * dialog is shown. The dialog's font is deleted with the dialog. Null, with
 * nothing left behind, when the template is missing or malformed, or names
 * a dialog class whose windows have fewer than DLGWINDOWEXTRA extra bytes
 * (ERROR_CANNOT_FIND_WND_CLASS).
 */
SELENODIA_API HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                             DLGPROC lpDialogFunc, LPARAM dwInitParam);
SELENODIA_API HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate,
                                                     HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
#define CreateDialogW(i, t, p, f) CreateDialogParamW(i, t, p, f, 0)
#define CreateDialogIndirectW(i, t, p, f) CreateDialogIndirectParamW(i, t, p, f, 0)
/*
 * A modal dialog: created as above, shown, and run with its owner disabled
 * until EndDialog; answers EndDialog's result (-1 when the dialog could not
 * be made). The loop passes messages through IsDialogMessageW. Without a
 * person at the device, and once the queued automation steps are used up,
 * the dialog is sent Escape (IDCANCEL); if that does not end it, it is
 * ended with IDCANCEL.
 */
SELENODIA_API INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                             DLGPROC lpDialogFunc, LPARAM dwInitParam);
SELENODIA_API INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                                     HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
#define DialogBoxW(i, t, p, f) DialogBoxParamW(i, t, p, f, 0)
#define DialogBoxIndirectW(i, t, p, f) DialogBoxIndirectParamW(i, t, p, f, 0)
/* Ends a modal dialog with nResult once its procedure returns (a modeless
 * dialog is hidden). */
SELENODIA_API BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult);
/*
 * The dialog window procedure: calls the dialog procedure first. For
 * WM_INITDIALOG, WM_CTLCOLOR* and a few others its answer is the result;
 * for the rest a TRUE answer makes DWLP_MSGRESULT the result (it is set to
 * 0 before each call), and FALSE leaves the message to the default
 * handling: WM_CTLCOLOR* give the system colours, WM_CLOSE becomes
 * WM_COMMAND IDCANCEL, WM_ERASEBKGND fills with COLOR_WINDOW, WM_GETFONT
 * answers the dialog's font, DM_GETDEFID / DM_SETDEFID the default button.
 */
SELENODIA_API LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
/*
 * The dialog manager's keys for a message of hDlg or a window inside it
 * (FALSE for others): Tab and Shift+Tab move the focus along the visible,
 * enabled WS_TABSTOP controls (into children with WS_EX_CONTROLPARENT) and
 * select an edit's text; Return sends WM_COMMAND with the focused push
 * button, else the default button, else IDOK; Escape sends IDCANCEL; a
 * control's WM_GETDLGCODE keeps the keys it wants. Other messages are
 * translated and dispatched. TRUE when the message was dealt with.
 */
SELENODIA_API BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
/* The next (or previous) WS_TABSTOP control after hCtl, wrapping round. */
SELENODIA_API HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
/* Dialog units of hDlg to pixels, with the platform's rounding. */
SELENODIA_API BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);
/* The system font's base units: MAKELONG(x, y). */
SELENODIA_API LONG WINAPI GetDialogBaseUnits(void);

/* The dialog manager. */
SELENODIA_API HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
SELENODIA_API int WINAPI GetDlgCtrlID(HWND hWnd);
SELENODIA_API BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
SELENODIA_API UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
SELENODIA_API BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
SELENODIA_API UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
SELENODIA_API LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                                 LPARAM lParam);
SELENODIA_API BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
SELENODIA_API UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton);
SELENODIA_API BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);

/* ---- Colours and keys -------------------------------------------------------- */

SELENODIA_API DWORD WINAPI GetSysColor(int nIndex);
/* A brush of the system colour; owned by the system (not counted, not
 * deleted). */
SELENODIA_API HBRUSH WINAPI GetSysColorBrush(int nIndex);
/* Bit 15 set while the key is down (from the keys the windows of the
 * process have taken from the input queue). */
SELENODIA_API SHORT WINAPI GetKeyState(int nVirtKey);
SELENODIA_API SHORT WINAPI GetAsyncKeyState(int vKey);

SELENODIA_END_DECLS

/* The platform's names without the W. */
#define RegisterClass RegisterClassW
#define UnregisterClass UnregisterClassW
#define GetClassInfo GetClassInfoW
#define CreateWindowEx CreateWindowExW
#define CreateWindow CreateWindowW
#define DefWindowProc DefWindowProcW
#define CallWindowProc CallWindowProcW
#define RegisterWindowMessage RegisterWindowMessageW
#define SetWindowLong SetWindowLongW
#define GetWindowLong GetWindowLongW
#define SetWindowLongPtr SetWindowLongPtrW
#define GetWindowLongPtr GetWindowLongPtrW
#define SetWindowText SetWindowTextW
#define GetWindowText GetWindowTextW
#define GetWindowTextLength GetWindowTextLengthW
#define SendMessage SendMessageW
#define SendMessageTimeout SendMessageTimeoutW
#define PostMessage PostMessageW
#define GetMessage GetMessageW
#define PeekMessage PeekMessageW
#define DispatchMessage DispatchMessageW
#define LoadMenu LoadMenuW
#define AppendMenu AppendMenuW
#define InsertMenu InsertMenuW
#define GetMenuString GetMenuStringW
#define MessageBox MessageBoxW
#define CreateDialogParam CreateDialogParamW
#define CreateDialogIndirectParam CreateDialogIndirectParamW
#define CreateDialog CreateDialogW
#define DialogBoxParam DialogBoxParamW
#define DialogBoxIndirectParam DialogBoxIndirectParamW
#define DialogBox DialogBoxW
#define DefDlgProc DefDlgProcW
#define IsDialogMessage IsDialogMessageW
#define SetDlgItemText SetDlgItemTextW
#define GetDlgItemText GetDlgItemTextW
#define SendDlgItemMessage SendDlgItemMessageW
#endif /* RC_INVOKED */

/* ---- Formatted text and rectangles ---------------------------------------- */

/* DrawTextW formats. */
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
#define DT_INTERNAL 0x1000
#define DT_END_ELLIPSIS 0x8000

/* The desktop window as a coordinate space: the screen. */
#define HWND_DESKTOP ((HWND)0)

#define USER_TIMER_MINIMUM 0x0000000A

#ifndef RC_INVOKED
SELENODIA_BEGIN_DECLS

/*
 * Draws text (cchText units, or up to its terminator when -1) in lpRect
 * with the context's font, text colour and background mode: lines broken
 * at line feeds (a CR LF pair is one break), and with DT_WORDBREAK also
 * after the last space that fits the rectangle's width (else after the last
 * character that fits); DT_SINGLELINE keeps the text on one line.
 * DT_LEFT/DT_CENTER/DT_RIGHT place each line; DT_TOP/DT_VCENTER/DT_BOTTOM
 * place a single line. Clipped to lpRect unless DT_NOCLIP. "&" marks a
 * prefix character unless DT_NOPREFIX: it is dropped ("&&" is one "&").
 * DT_CALCRECT draws nothing and sets lpRect's right and bottom to the
 * text's extent (one line: its width; several: the widest line).
 * Answers the height of the text, or with DT_VCENTER/DT_BOTTOM the
 * distance from lpRect's top to the text's bottom; 0 with
 * ERROR_INVALID_PARAMETER for a null context, text or rectangle. The
 * context's text alignment is not used (the text starts at the top left).
 * DT_EXPANDTABS, DT_TABSTOP, DT_EXTERNALLEADING, DT_INTERNAL and
 * DT_END_ELLIPSIS are accepted and change nothing.
 */
SELENODIA_API int WINAPI DrawTextW(HDC hdc, LPCWSTR lpString, int cchText, LPRECT lpRect, UINT uFormat);

SELENODIA_API BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
SELENODIA_API BOOL WINAPI SetRectEmpty(LPRECT lprc);
/* TRUE when the four edges are equal; FALSE for a null pointer. */
SELENODIA_API BOOL WINAPI EqualRect(const RECT* lprc1, const RECT* lprc2);
/* Maps cPoints points from hWndFrom's client coordinates to hWndTo's
 * (HWND_DESKTOP: the screen's). Answers the horizontal offset in the low
 * word and the vertical one in the high word; 0 with
 * ERROR_INVALID_WINDOW_HANDLE for a bad window. */
SELENODIA_API int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);

/* The top-level window, from the top of the z-order down, of the class
 * (a name or an atom; null: any) and title (null: any), both compared
 * without regard to case; null when there is none. */
SELENODIA_API HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
/* SendMessageW for a window of the calling thread; for another thread's,
 * the message is posted and the call returns at once. HWND_BROADCAST: each
 * top-level window so. FALSE with ERROR_INVALID_WINDOW_HANDLE for a bad
 * window. */
SELENODIA_API BOOL WINAPI SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

/* ---- Timers ---------------------------------------------------------------- */

typedef VOID(CALLBACK* TIMERPROC)(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

/*
 * A timer of the calling thread: every uElapse milliseconds (at least
 * USER_TIMER_MINIMUM) of the device clock a WM_TIMER (wParam the id,
 * lParam the procedure) comes out of the thread's queue once nothing else
 * is waiting; DispatchMessageW calls lpTimerFunc with it when there is one,
 * else the window procedure. A window's timer is named by nIDEvent and
 * setting it again restarts it (SetTimer answers nIDEvent, 1 for id 0);
 * without a window SetTimer answers a new id, or nIDEvent when that is a
 * timer of the thread, which it restarts. 0 with
 * ERROR_INVALID_WINDOW_HANDLE for a bad window, ERROR_ACCESS_DENIED for a
 * window of another thread. A window's timers end with it. KillTimer ends
 * a timer; FALSE with ERROR_INVALID_PARAMETER when there is no such timer
 * of the thread.
 */
SELENODIA_API UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
SELENODIA_API BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);

SELENODIA_END_DECLS

#define DrawText DrawTextW
#define FindWindow FindWindowW
#define SendNotifyMessage SendNotifyMessageW
#endif /* RC_INVOKED */

#endif /* SELENODIA_WINUSER_H */
