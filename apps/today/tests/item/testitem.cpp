// A small Today item for the host's tests, written as device code.
//
// It appends one line for each thing that happens to it to the device file
// "\Temp\items.log": "<library> <event> <numbers>", where <library> is its
// own file name without the extension (the tests copy it under several
// names). Events: attach, detach (DllMain), init (the entry at 240), the
// Today messages by number with wParam (1266 and 1267 with 1 when wParam
// is the record the entry point got; 1267 first with the height it
// stored, its answer and whether "SYSTEM/ShellAPIReady" was set), tick
// (the clock's "Time" changed), poked (HKLM\Software\Test "Poke" changed,
// with its value), destroy.
//
// Its behaviour comes from values in its own item key, read at each use:
//   Height   the height it reports (default 20)
//   Silent   1: stores Height in cyp but answers FALSE
//   Refuse   1: refuses the selection (answers 0 to 1268)
//   Color    its colour (0x00BBGGRR, default a grey); selected it paints
//            itself in the host's highlight colour
// A tap-down posts TODAYM_TOOKSELECTION, as a real item does.
#include <windows.h>

#include <regext.h>
#include <todaycmn.h>

namespace {

HINSTANCE module = NULL;
HWND itemWindow = NULL;
WCHAR itemName[MAX_ITEMNAME] = {0};
WCHAR libraryName[64] = {0};
bool selected = false;
TODAYLISTITEM* initRecord = NULL;  // the record the entry point was given
HREGNOTIFY timeNotification = NULL, pokeNotification = NULL;
const UINT kPoked = WM_USER + 5;
const WCHAR kClass[] = TEXT("SelenodiaTestItem");

void Log(const char* event, long a = 0, long b = 0, long c = 0, int count = 0, long d = 0) {
  char line[160];
  int n = 0;
  for (const WCHAR* p = libraryName; *p && n < 60; ++p) line[n++] = static_cast<char>(*p);
  line[n++] = ' ';
  for (const char* p = event; *p && n < 100; ++p) line[n++] = *p;
  long values[4] = {a, b, c, d};
  for (int i = 0; i < count; ++i) {
    char digits[24];
    int d = 0;
    long v = values[i];
    bool negative = v < 0;
    unsigned long u = negative ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
      digits[d++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    line[n++] = ' ';
    if (negative) line[n++] = '-';
    while (d) line[n++] = digits[--d];
  }
  line[n++] = '\n';
  HANDLE f = CreateFileW(TEXT("\\Temp\\items.log"), GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, 0, NULL);
  if (f == INVALID_HANDLE_VALUE) return;
  SetFilePointer(f, 0, NULL, FILE_END);
  DWORD written = 0;
  WriteFile(f, line, static_cast<DWORD>(n), &written, NULL);
  CloseHandle(f);
}

DWORD Setting(const WCHAR* name, DWORD fallback) {
  WCHAR path[128];
  wsprintfW(path, TEXT("Software\\Microsoft\\Today\\Items\\%s"), itemName);
  HKEY key = NULL;
  DWORD value = fallback;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, 0, &key) == ERROR_SUCCESS) {
    DWORD type = 0, size = sizeof(DWORD), v = 0;
    if (RegQueryValueExW(key, name, NULL, &type, reinterpret_cast<BYTE*>(&v), &size) == ERROR_SUCCESS &&
        type == REG_DWORD)
      value = v;
    RegCloseKey(key);
  }
  return value;
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  COLORREF color = selected ? static_cast<COLORREF>(SendMessageW(GetParent(hwnd), TODAYM_GETCOLOR,
                                                                 TODAYCOLOR_HIGHLIGHT, 0))
                            : Setting(TEXT("Color"), RGB(0x80, 0x80, 0x80));
  HBRUSH brush = CreateSolidBrush(color);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ItemProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TODAYCUSTOM_QUERYREFRESHCACHE: {
      TODAYLISTITEM* item = reinterpret_cast<TODAYLISTITEM*>(wParam);
      DWORD height = Setting(TEXT("Height"), 20);
      BOOL answer = FALSE;
      if (item && item->cyp != height) {
        item->cyp = height;
        answer = Setting(TEXT("Silent"), 0) ? FALSE : TRUE;
      }
      // Whether the shell was ready when asked, as a real item checks.
      HANDLE ready = CreateEventW(NULL, TRUE, FALSE, TEXT("SYSTEM/ShellAPIReady"));
      long isReady = ready && WaitForSingleObject(ready, 0) == WAIT_OBJECT_0;
      if (ready) CloseHandle(ready);
      Log("1267", static_cast<long>(height), answer, isReady, 4, item == initRecord);
      return answer;
    }
    case WM_TODAYCUSTOM_RECEIVEDSELECTION: {
      Log("1268", static_cast<long>(wParam), 0, 0, 1);
      if (Setting(TEXT("Refuse"), 0)) return 0;
      selected = true;
      InvalidateRect(hwnd, NULL, FALSE);
      return 1;
    }
    case WM_TODAYCUSTOM_LOSTSELECTION:
      Log("1269", static_cast<long>(wParam), 0, 0, 1);
      selected = false;
      InvalidateRect(hwnd, NULL, FALSE);
      return 0;
    case WM_TODAYCUSTOM_CLEARCACHE:
      Log("1266", wParam == reinterpret_cast<WPARAM>(initRecord), 0, 0, 1);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_TODAYCUSTOM_USERNAVIGATION:
    case WM_TODAYCUSTOM_ACTION: {
      char number[5] = {static_cast<char>('0' + msg / 1000), static_cast<char>('0' + msg / 100 % 10),
                        static_cast<char>('0' + msg / 10 % 10), static_cast<char>('0' + msg % 10), 0};
      Log(number, static_cast<long>(wParam), 0, 0, 1);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
      PostMessageW(GetParent(hwnd), TODAYM_TOOKSELECTION, reinterpret_cast<WPARAM>(hwnd), 0);
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_USER:
      Log("tick");
      return 0;
    case kPoked:
      Log("poked", static_cast<long>(lParam), 0, 0, 1);
      return 0;
    case WM_DESTROY:
      Log("destroy");
      if (timeNotification) RegistryCloseNotification(timeNotification);
      if (pokeNotification) RegistryCloseNotification(pokeNotification);
      timeNotification = pokeNotification = NULL;
      itemWindow = NULL;
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HANDLE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    module = static_cast<HINSTANCE>(instance);
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    DWORD start = 0, end = n;
    for (DWORD i = 0; i < n; ++i) {
      if (path[i] == '\\') start = i + 1;
      if (path[i] == '.') end = i;
    }
    DWORD k = 0;
    for (DWORD i = start; i < end && k < 63; ++i) libraryName[k++] = path[i];
    libraryName[k] = 0;
    Log("attach");
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ItemProc;
    wc.hInstance = module;
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterClassW(kClass, module);
    Log("detach");
  }
  return TRUE;
}

extern "C" HWND InitializeCustomItem(TODAYLISTITEM* item, HWND parent) {
  if (!item) return NULL;
  lstrcpynW(itemName, item->szName, MAX_ITEMNAME);
  initRecord = item;
  Log("init", static_cast<long>(item->dwOrderNumber), 0, 0, 1);
  itemWindow = CreateWindowExW(0, kClass, kClass, WS_CHILD | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                               GetSystemMetrics(SM_CXSCREEN), 0, parent, NULL, module, NULL);
  // The minute, as a real item ticks, and a value the tests poke.
  RegistryNotifyWindow(HKEY_LOCAL_MACHINE, TEXT("System\\State\\DateTime"), TEXT("Time"), itemWindow, WM_USER, 0,
                       NULL, &timeNotification);
  HKEY test = NULL;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Test"), 0, NULL, 0, 0, NULL, &test, NULL);
  RegistryNotifyWindow(test, NULL, TEXT("Poke"), itemWindow, kPoked, 0, NULL, &pokeNotification);
  RegCloseKey(test);
  return itemWindow;
}

// Fills a 24-bit image of width x height with `fill`, asks the host to draw
// its watermark behind `rc` of the item window into it, and copies the
// result into `pixels` (0x00BBGGRR, rows top first). FALSE when the host
// answered FALSE or nothing could be made.
extern "C" BOOL TestWatermark(const RECT* rc, int width, int height, COLORREF fill, DWORD* pixels) {
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = -height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  void* bits = NULL;
  HBITMAP bitmap = CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
  if (!bitmap) return FALSE;
  HDC dc = CreateCompatibleDC(NULL);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(fill);
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  TODAYDRAWWATERMARKINFO info = {dc, *rc, itemWindow};
  BOOL ok = static_cast<BOOL>(SendMessageW(GetParent(itemWindow), TODAYM_DRAWWATERMARK, 0,
                                           reinterpret_cast<LPARAM>(&info)));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[y * width + x] = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return ok;
}

// The colour the item paints itself with now.
extern "C" COLORREF TestPixel() {
  return selected ? static_cast<COLORREF>(SendMessageW(GetParent(itemWindow), TODAYM_GETCOLOR, TODAYCOLOR_HIGHLIGHT, 0))
                  : Setting(TEXT("Color"), RGB(0x80, 0x80, 0x80));
}
