/*
 * settings.cpp: the Today settings screen. See settings.h.
 *
 * The dialog is made from a template built here in memory, in dialog
 * units of the device's Tahoma 9 like the device's own settings pages; it
 * then takes the whole screen, with OK and Cancel in its caption.
 */
#include "settings.h"

#include <todaycmn.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "todayitems.h"

namespace selenodia::today {

namespace {

void WriteEnabled(const TodayItemEntry& item, bool enabled) {
  HKEY key = nullptr;
  std::u16string path = std::u16string(kTodayItemsKeyPath) + TEXT("\\") + item.name;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, &key) != ERROR_SUCCESS) return;
  WriteDword(key, TEXT("Enabled"), enabled ? 1 : 0);
  RegCloseKey(key);
}

/* ---- The template --------------------------------------------------------- */

class Template {
 public:
  Template(DWORD style, const std::u16string& caption, int cx, int cy) {
    Dword(style | DS_SETFONT);
    Dword(0);
    count_ = words_.size();
    words_.push_back(0);
    for (int v : {0, 0, cx, cy}) words_.push_back(static_cast<WORD>(v));
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the dialog class
    Text(caption);
    words_.push_back(9);
    Text(TEXT("Tahoma"));
  }
  void Add(WORD atom, const std::u16string& text, DWORD style, int x, int y, int cx, int cy, int id) {
    if (words_.size() % 2) words_.push_back(0);  // DWORD alignment
    Dword(WS_CHILD | WS_VISIBLE | style);
    Dword(0);
    for (int v : {x, y, cx, cy}) words_.push_back(static_cast<WORD>(v));
    words_.push_back(static_cast<WORD>(id));
    words_.push_back(0xFFFF);
    words_.push_back(atom);
    Text(text);
    words_.push_back(0);  // no creation data
    ++words_[count_];
  }
  LPCDLGTEMPLATEW Get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(words_.data()); }

 private:
  void Dword(DWORD v) {
    words_.push_back(static_cast<WORD>(v & 0xFFFF));
    words_.push_back(static_cast<WORD>(v >> 16));
  }
  void Text(const std::u16string& s) {
    for (char16_t c : s) words_.push_back(c);
    words_.push_back(0);
  }
  std::vector<WORD> words_;
  size_t count_ = 0;
};

constexpr WORD kButton = 0x80, kStatic = 0x82;

bool Japanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

struct Screen {
  std::vector<TodayItemEntry> items;
};

/* Runs an item's options: its dialog 500 with its export 241. */
void RunOptions(HWND owner, const TodayItemEntry& item) {
  HMODULE library = LoadLibraryW(item.dll);
  if (!library) return;
  auto proc = reinterpret_cast<DLGPROC>(GetProcAddressW(library, MAKEINTRESOURCEW(ORDINAL_OPTIONSDIALOGPROC)));
  if (proc) DialogBoxParamW(library, MAKEINTRESOURCEW(500), owner, proc, 0);
  FreeLibrary(library);
}

void PlaceButtons(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  int scale = GetDeviceCaps(dc, LOGPIXELSY);
  int pad = MulDiv(2, scale, 96), captionH = tm.tmHeight + MulDiv(8, scale, 96);
  int right = client.right - pad;
  for (int id : {IDOK, IDCANCEL}) {
    HWND button = GetDlgItem(dialog, id);
    WCHAR text[32];
    int n = GetWindowTextW(button, text, 32);
    SIZE size;
    GetTextExtentPoint32W(dc, text, n, &size);
    int width = size.cx + MulDiv(12, scale, 96);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), FALSE);
    SetWindowPos(button, nullptr, right - width, pad, width, captionH - 2 * pad, SWP_NOZORDER);
    right -= width + pad;
  }
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
}

INT_PTR CALLBACK SettingsProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* screen = reinterpret_cast<Screen*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      screen = reinterpret_cast<Screen*>(lParam);
      SetWindowPos(dialog, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SWP_NOZORDER);
      for (size_t i = 0; i < screen->items.size(); ++i) {
        CheckDlgButton(dialog, kSettingsCheck + static_cast<int>(i), screen->items[i].enabled ? BST_CHECKED : BST_UNCHECKED);
        EnableWindow(GetDlgItem(dialog, kSettingsOptions + static_cast<int>(i)), screen->items[i].options);
      }
      PlaceButtons(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == IDOK) {
        for (size_t i = 0; i < screen->items.size(); ++i)
          WriteEnabled(screen->items[i], IsDlgButtonChecked(dialog, kSettingsCheck + static_cast<int>(i)) == BST_CHECKED);
        SendMessageW(GetDesktopWindow(), WM_WININICHANGE, 0xF2, 0);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      size_t index = static_cast<size_t>(id - kSettingsOptions);
      if (id >= kSettingsOptions && index < screen->items.size() && HIWORD(wParam) == BN_CLICKED) {
        RunOptions(dialog, screen->items[index]);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace

INT_PTR RunSettings(HWND owner) {
  Screen screen;
  screen.items = ReadTodayItems();
  bool ja = Japanese();
  int rows = static_cast<int>(screen.items.size());
  Template t(WS_POPUP | WS_CAPTION, TEXT("Today"), 138, 20 + 14 * std::max(rows, 1));
  t.Add(kStatic, ja ? TEXT("Today に表示する項目:") : TEXT("Items shown on the Today screen:"), SS_LEFT, 4, 4, 130, 10,
        -1);
  for (int i = 0; i < rows; ++i) {
    t.Add(kButton, screen.items[static_cast<size_t>(i)].name, BS_AUTOCHECKBOX | WS_TABSTOP, 4, 17 + 14 * i, 88, 12,
          kSettingsCheck + i);
    t.Add(kButton, ja ? TEXT("オプション...") : TEXT("Options..."), BS_PUSHBUTTON | WS_TABSTOP, 94, 17 + 14 * i, 40, 12,
          kSettingsOptions + i);
  }
  t.Add(kButton, TEXT("OK"), BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 1, 1, IDOK);
  t.Add(kButton, ja ? TEXT("キャンセル") : TEXT("Cancel"), BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 1, 1, IDCANCEL);
  return DialogBoxIndirectParamW(nullptr, t.Get(), owner, SettingsProc, reinterpret_cast<LPARAM>(&screen));
}

}  // namespace selenodia::today
