/*
 * settings.cpp: the Today settings screen. See settings.h.
 *
 * The dialog is made from a template built here in memory (with the
 * dialog template writer), in dialog units of the device's Tahoma 9 like
 * the device's own settings pages; it then takes the whole screen, with OK
 * and Cancel in its caption where the platform's full-screen dialogs put
 * theirs, and keeps it when the screen turns.
 */
#include "settings.h"

#include <todaycmn.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "todayitems.h"
#include "user/user.h"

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

using dlgtemplate::kButton;
using dlgtemplate::kStatic;

/* A control of the template: visible, as a child of the dialog. */
void AddControl(dlgtemplate::Template* t, uint16_t atom, const std::u16string& text, DWORD style, int x, int y,
                int cx, int cy, int id) {
  t->items.push_back({.style = DWORD{WS_CHILD | WS_VISIBLE} | style, .x = x, .y = y, .cx = cx, .cy = cy,
                      .id = static_cast<DWORD>(id), .className = dlgtemplate::Ordinal(atom), .text = {text, {}}});
}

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

/* OK and Cancel in the caption, where the platform's full-screen dialogs
 * have them. */
void PlaceButtons(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  user::PlaceCaptionButtons(GetDlgItem(dialog, IDOK), GetDlgItem(dialog, IDCANCEL), client.right,
                            user::CaptionHeight());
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
    case WM_SIZE:
      // The platform keeps a full-screen dialog over a turned screen.
      PlaceButtons(dialog);
      return TRUE;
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
  bool ja = user::Japanese();
  int rows = static_cast<int>(screen.items.size());
  dlgtemplate::Template t;
  t.style = WS_POPUP | WS_CAPTION;
  t.cx = 138;
  t.cy = 20 + 14 * std::max(rows, 1);
  t.caption = TEXT("Today");
  t.font = dlgtemplate::Font{9, 0, 0, DEFAULT_CHARSET, TEXT("Tahoma")};
  AddControl(&t, kStatic, ja ? TEXT("Today に表示する項目:") : TEXT("Items shown on the Today screen:"),
             SS_LEFT, 4, 4, 130, 10, -1);
  for (int i = 0; i < rows; ++i) {
    AddControl(&t, kButton, screen.items[static_cast<size_t>(i)].name, BS_AUTOCHECKBOX | WS_TABSTOP, 4, 17 + 14 * i,
               88, 12, kSettingsCheck + i);
    AddControl(&t, kButton, ja ? TEXT("オプション...") : TEXT("Options..."), BS_PUSHBUTTON | WS_TABSTOP, 94,
               17 + 14 * i, 40, 12, kSettingsOptions + i);
  }
  AddControl(&t, kButton, TEXT("OK"), BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 1, 1, IDOK);
  AddControl(&t, kButton, ja ? TEXT("キャンセル") : TEXT("Cancel"), BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 1, 1, IDCANCEL);
  std::vector<uint8_t> bytes = dlgtemplate::Write(t);
  return DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner, SettingsProc,
                                 reinterpret_cast<LPARAM>(&screen));
}

}  // namespace selenodia::today
