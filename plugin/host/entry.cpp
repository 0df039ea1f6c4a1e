/*
 * entry.cpp: the library's entry points and the item window. Attach
 * registers the window class and the shell's metrics message; the Today
 * screen's entry point creates the one item window, reads the observer's
 * location, rebuilds the item and asks the registry to post the clock
 * minute and the locale's date and time formats to the window. From then
 * on everything happens in the window procedure.
 */
#include <windows.h>
#include <aygshell.h>
#include <regext.h>
#include <todaycmn.h>

#include "today_item.h"

namespace {

const WCHAR kClassName[] = TEXT("SelenodiaWM");
const WCHAR kUiMetricMessage[] = TEXT("SH_UIMETRIC_CHANGE");

/* Messages the registry posts: the clock's minute, then the time format,
 * long date, short date and calendar of the locale. */
constexpr UINT kTimeChanged = WM_USER;
constexpr UINT kTimeFormatChanged = WM_USER + 1;
constexpr UINT kLongDateChanged = WM_USER + 2;
constexpr UINT kShortDateChanged = WM_USER + 3;
constexpr UINT kCalendarChanged = WM_USER + 4;

TodayItem theItem;

HWND itemWindow = NULL;
UINT uiMetricMessage = 0;
HKEY dateTimeKey = NULL;
HKEY nlsOverridesKey = NULL;
HREGNOTIFY timeNotification = NULL;
HREGNOTIFY timeFormatNotification = NULL;
HREGNOTIFY longDateNotification = NULL;
HREGNOTIFY shortDateNotification = NULL;
HREGNOTIFY calendarNotification = NULL;

LRESULT CALLBACK ItemWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterItemClass() {
  WNDCLASSW windowClass = {};
  windowClass.style = 0;
  windowClass.lpfnWndProc = ItemWindowProc;
  windowClass.hInstance = moduleInstance;
  windowClass.hIcon = NULL;
  windowClass.hCursor = NULL;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);
}

HKEY OpenMachineKey(LPCWSTR path) {
  HKEY key = NULL;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return NULL;
  return key;
}

/* Posts `message` to the item window on every change of `value`; the
 * handle stays null when the key is not open or registering fails. */
void Watch(HKEY key, LPCWSTR value, UINT message, HREGNOTIFY* handle) {
  *handle = NULL;
  if (!key) return;
  HREGNOTIFY made = NULL;
  if (SUCCEEDED(RegistryNotifyWindow(key, TEXT(""), value, itemWindow, message, 0, NULL, &made))) {
    *handle = made;
  }
}

void CloseNotification(HREGNOTIFY* handle) {
  if (*handle) RegistryCloseNotification(*handle);
  *handle = NULL;
}

void CloseMachineKey(HKEY* key) {
  if (*key) RegCloseKey(*key);
  *key = NULL;
}

void OnItemDestroy() {
  CloseNotification(&timeNotification);
  CloseNotification(&timeFormatNotification);
  CloseNotification(&longDateNotification);
  CloseNotification(&shortDateNotification);
  CloseNotification(&calendarNotification);
  CloseMachineKey(&dateTimeKey);
  CloseMachineKey(&nlsOverridesKey);
  theItem.ReleaseItem();
}

/* The x and y of a stylus or menu message, each 16 bits taken unsigned. */
int LowWord(LPARAM lParam) { return static_cast<int>(static_cast<DWORD>(lParam) & 0xFFFF); }
int HighWord(LPARAM lParam) { return static_cast<int>((static_cast<DWORD>(lParam) >> 16) & 0xFFFF); }

LRESULT CALLBACK ItemWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      OnItemDestroy();
      return 0;
    case WM_PAINT:
      theItem.OnItemPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_WINDOWPOSCHANGED:
      theItem.OnWindowPosChanged(reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_CONTEXTMENU:
      return theItem.ShowItemMenu(LowWord(lParam), HighWord(lParam));
    case WM_LBUTTONDOWN:
      return theItem.OnTapDown(LowWord(lParam), HighWord(lParam));
    case WM_LBUTTONUP:
      theItem.OnTapUp(LowWord(lParam), HighWord(lParam), true);
      return 0;
    case kTimeChanged:
      theItem.TickItem(false);
      return 0;
    case kTimeFormatChanged:
    case kLongDateChanged:
    case kShortDateChanged:
    case kCalendarChanged:
      theItem.RebuildItem();
      return 0;
    case WM_TODAYCUSTOM_QUERYREFRESHCACHE:
      return theItem.QueryRefreshCache(reinterpret_cast<TODAYLISTITEM*>(wParam));
    case WM_TODAYCUSTOM_RECEIVEDSELECTION:
      theItem.SelectItem();
      return 1;
    case WM_TODAYCUSTOM_LOSTSELECTION:
      theItem.DeselectItem();
      return 0;
    case WM_TODAYCUSTOM_ACTION:
      theItem.RunAction(kFirstSlotAction, true);
      return 0;
    default:
      if (message == uiMetricMessage && uiMetricMessage != 0) {
        theItem.RebuildItem();
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HANDLE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    moduleInstance = static_cast<HINSTANCE>(module);
    uiMetricMessage = RegisterWindowMessageW(kUiMetricMessage);
    UnregisterClassW(kClassName, moduleInstance);
    RegisterItemClass();
    itemWindow = NULL;
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterClassW(kClassName, moduleInstance);
    moduleInstance = NULL;
  }
  return TRUE;
}

extern "C" HWND InitializeCustomItem(TODAYLISTITEM* item, HWND parent) {
  if (!item) return NULL;
  itemWindow = CreateWindowExW(0, kClassName, kClassName, WS_CHILD | WS_VISIBLE, CW_USEDEFAULT,
                               CW_USEDEFAULT, GetSystemMetrics(SM_CXSCREEN), 0, parent, NULL,
                               moduleInstance, NULL);
  if (!itemWindow) return NULL;
  ShowWindow(itemWindow, SW_SHOWNORMAL);
  UpdateWindow(itemWindow);
  theItem.LoadLocation(itemWindow);

  dateTimeKey = OpenMachineKey(TEXT("System\\State\\DateTime"));
  nlsOverridesKey = OpenMachineKey(TEXT("nls\\overrides"));
  const DWORD dateType = theItem.skin.dateType;
  Watch(dateTimeKey, TEXT("Time"), kTimeChanged, &timeNotification);
  Watch(nlsOverridesKey, TEXT("STFmt"), kTimeFormatChanged, &timeFormatNotification);
  if (dateType == kDateLong) Watch(nlsOverridesKey, TEXT("SLDte"), kLongDateChanged, &longDateNotification);
  if (dateType == kDateShort) Watch(nlsOverridesKey, TEXT("SSDte"), kShortDateChanged, &shortDateNotification);
  if (dateType != kDateAltPicture) Watch(nlsOverridesKey, TEXT("ICaln"), kCalendarChanged, &calendarNotification);
  return itemWindow;
}

