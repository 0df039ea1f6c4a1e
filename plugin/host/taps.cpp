/*
 * taps.cpp: the item's answers to the stylus, the Today screen's action
 * key and the context menu.
 *
 * A tap-down may take the Today screen's selection and starts tap-and-hold
 * recognition (a hold comes back as WM_CONTEXTMENU); a tap-up runs the
 * action assigned to the view under the stylus. An action is the page
 * switch or one of four registered programs, started through the shell,
 * after a question when the slot asks for one. The context menu offers the
 * switch and the registered actions, which run without the question.
 * Every setting is read from the registry at the moment it is used.
 */
#include "today_item.h"

#include <windows.h>
#include <aygshell.h>
#include <shellapi.h>
#include <todaycmn.h>

#include "settings.h"
#include "views.h"

namespace {

/* Resources of the library. */
constexpr UINT kItemMenu = 135;
constexpr UINT kConfirmQuestion = 137;

constexpr int kSlots = 4;

/* Room for a value name with its slot digit. */
constexpr int kValueNameLength = 32;

/* `base` for slot 1, `base` followed by the slot's digit for 2 to 4. */
void SlotValueName(LPCWSTR base, int slot, LPWSTR name) {
  lstrcpynW(name, base, kValueNameLength - 1);
  if (slot > 1) {
    WCHAR digit[2] = {static_cast<WCHAR>(TEXT('0') + slot), 0};
    lstrcatW(name, digit);
  }
}

/* Reads the slot's string value into `buffer` of `bytes` bytes (default
 * empty) and trims it. */
void ReadSlotText(HKEY key, LPCWSTR base, int slot, LPWSTR buffer, DWORD bytes) {
  WCHAR name[kValueNameLength];
  SlotValueName(base, slot, name);
  ReadString(key, name, buffer, bytes, TEXT(""));
  TrimSpaces(buffer);
}

/* The cell of `view` holds (x, y): right and bottom edges are outside. */
bool CellContains(const SkinView* view, int x, int y) {
  return view && x >= view->x && x < view->x + view->width && y >= view->y && y < view->y + view->height;
}

/* Asks over `owner` whether to run the slot, with its display name; true
 * for OK. */
bool ConfirmSlot(HWND owner, HKEY key, int slot) {
  WCHAR name[kNameBufferBytes / sizeof(WCHAR)];
  ReadSlotText(key, TEXT("ActionName"), slot, name, kNameBufferBytes);
  WCHAR format[128];
  if (LoadStringW(moduleInstance, kConfirmQuestion, format, 128) <= 0) format[0] = 0;
  WCHAR question[1024];
  wsprintfW(question, format, name);
  return MessageBoxW(owner, question, TEXT("Selenodia"),
                     MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
}

}  // namespace

LRESULT TodayItem::OnTapDown(int x, int y) {
  HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
  DWORD tapSelect = ReadDword(key, TEXT("TapSelectEnabled"), 1);
  CloseKey(key);
  if (tapSelect != 0) {
    PostMessageW(GetParent(window), TODAYM_TOOKSELECTION, reinterpret_cast<WPARAM>(window), 0);
  }
  SHRGINFO gesture = {};
  gesture.cbSize = sizeof(SHRGINFO);
  gesture.hwndClient = window;
  gesture.ptDown.x = x;
  gesture.ptDown.y = y;
  gesture.dwFlags = SHRG_RETURNCMD;
  SHRecognizeGesture(&gesture);
  return 0;
}

void TodayItem::OnTapUp(int x, int y, bool confirm) {
  LPCWSTR valueName = NULL;
  if (dateView && CellContains(dateView, x, y)) {
    valueName = TEXT("DateActionID");
  } else if (CellContains(moonView, x, y)) {
    valueName = TEXT("MoonActionID");
  } else if (!onRiseSetPage && CellContains(timeView, x, y)) {
    valueName = TEXT("TimeActionID");
  } else if (onRiseSetPage && riseSetView && CellContains(riseSetView, x, y)) {
    valueName = TEXT("RiseSetActionID");
  }
  if (!valueName) return;
  HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
  DWORD id = ReadDword(key, valueName, static_cast<DWORD>(-1));
  RunAction(id, confirm);
  CloseKey(key);
}

void TodayItem::RunAction(DWORD id, bool confirm) {
  if (id == kSwitchPageAction) {
    SwitchPage();
    return;
  }
  if (id < kFirstSlotAction || id > kLastSlotAction) return;
  const int slot = static_cast<int>(id) - 1;
  HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
  WCHAR name[kValueNameLength];
  if (confirm) {
    SlotValueName(TEXT("ActionConfirm"), slot, name);
    if (ReadDword(key, name, 0) != 0 && !ConfirmSlot(window, key, slot)) {
      CloseKey(key);
      return;
    }
  }
  WCHAR file[kPathBufferBytes / sizeof(WCHAR)];
  WCHAR parameters[kPathBufferBytes / sizeof(WCHAR)];
  ReadSlotText(key, TEXT("ActionFile"), slot, file, kPathBufferBytes);
  SlotValueName(TEXT("ActionParam"), slot, name);
  ReadString(key, name, parameters, kPathBufferBytes, TEXT(""));
  if (file[0] != 0) {
    SHELLEXECUTEINFO execute = {};
    execute.cbSize = sizeof(SHELLEXECUTEINFO);
    execute.fMask = 0;
    execute.hwnd = NULL;
    execute.lpVerb = NULL;
    execute.lpFile = file;
    execute.lpParameters = parameters;
    execute.lpDirectory = NULL;
    execute.nShow = SW_SHOWNORMAL;
    ShellExecuteEx(&execute);
  }
  CloseKey(key);
}

void TodayItem::SwitchPage() {
  if (!riseSetView) return;
  onRiseSetPage = !onRiseSetPage;
  pageChanged = 1;
  const SkinView* timeCell = timeView;
  const SkinView* riseSetCell = riseSetView;
  RECT both = {riseSetCell->x, riseSetCell->y, riseSetCell->x + riseSetCell->width,
               riseSetCell->y + riseSetCell->height};
  if (timeCell) {
    if (timeCell->x < both.left) both.left = timeCell->x;
    if (timeCell->y < both.top) both.top = timeCell->y;
    if (timeCell->x + timeCell->width > both.right) both.right = timeCell->x + timeCell->width;
    if (timeCell->y + timeCell->height > both.bottom) both.bottom = timeCell->y + timeCell->height;
  }
  Copy(composeBuffer, both.left, both.top, both.right - both.left, both.bottom - both.top,
       backgroundBuffer, both.left, both.top);
  InvalidateRect(window, &both, FALSE);
  if (moonView) moonView->Tick(false);
  if (onRiseSetPage) {
    riseSetView->Tick(false);
  } else if (timeView) {
    timeView->Tick(false);
  }
}

LRESULT TodayItem::ShowItemMenu(int x, int y) {
  HMENU menu = LoadMenuW(moduleInstance, MAKEINTRESOURCE(kItemMenu));
  if (!menu) return 0;
  HMENU popup = BuildItemMenu(menu, 0);
  if (!popup) {
    DestroyMenu(menu);
    return 0;
  }
  UINT command = static_cast<UINT>(TrackPopupMenuEx(popup, TPM_RETURNCMD, x, y, window, NULL));
  DestroyMenu(menu);
  if (command == kSwitchCommand) {
    RunAction(kSwitchPageAction, false);
  } else if (command > kSwitchCommand && command <= kLastSlotCommand) {
    RunAction(command - kSwitchCommand + kSwitchPageAction, false);
  }
  return 0;
}

HMENU TodayItem::BuildItemMenu(HMENU menu, int position) {
  HMENU popup = GetSubMenu(menu, position);
  if (!popup) return NULL;
  HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
  int count = 1;
  bool separator = true;
  if (ReadDword(key, TEXT("ShowRiseSetPage"), 1) == 0) {
    DeleteMenu(popup, kSwitchCommand, MF_BYCOMMAND);
    count = 0;
    separator = false;
  }
  for (int slot = 1; slot <= kSlots; ++slot) {
    WCHAR file[kPathBufferBytes / sizeof(WCHAR)];
    ReadSlotText(key, TEXT("ActionFile"), slot, file, kPathBufferBytes);
    if (file[0] == 0) continue;
    WCHAR name[kNameBufferBytes / sizeof(WCHAR)];
    ReadSlotText(key, TEXT("ActionName"), slot, name, kNameBufferBytes);
    if (separator) {
      AppendMenuW(popup, MF_SEPARATOR, 0, NULL);
      separator = false;
    }
    AppendMenuW(popup, MF_STRING, kSwitchCommand + slot, name);
    ++count;
  }
  CloseKey(key);
  return count > 0 ? popup : NULL;
}
