/*
 * host.cpp: the Today screen's windows, items, layout, selection, reload,
 * background and title bar. See host.h.
 *
 * Each item keeps its TODAYLISTITEM at a fixed address for as long as it
 * is loaded (the item may keep the pointer) and the height last given to
 * its window, which changes only when the item answers TRUE to the
 * refresh query. The stack is laid out from those heights alone.
 */
#include "host.h"

#include <aygshell.h>
#include <regext.h>
#include <shellapi.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "background.h"
#include "settings.h"
#include "todayitems.h"
#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "selenodia/desktop.h"
#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "selenodia/text.h"
#include "shell/shell.h"
#include "user/user.h"

namespace selenodia::today {

namespace {

const WCHAR kTodayClass[] = TEXT("SelenodiaToday");
const WCHAR kTitleClass[] = TEXT("SelenodiaTodayTitle");
// A manual-reset event: Start creates it unset, sets it once the items are loaded, and Stop resets
// it before closing the handle.
const WCHAR kReadyEvent[] = TEXT("SYSTEM/ShellAPIReady");

/* Messages the title bar gets from its registry notifications. */
constexpr UINT kClockChanged = WM_USER + 1;

/* The title bar's height at 96 dpi. */
constexpr int kTitleHeight96 = 26;

/* The commands of the menu bar's soft keys and of the right one's menu. */
enum : UINT {
  kCommandSettings = 100,  // the left soft key, and last in the menu
  kCommandClock,
  kCommandRotate,
  kCommandScreenshot,
};

/* Longest time between two refresh queries while messages keep coming. */
constexpr long long kQueryIntervalMs = 2000;

// Adding 48, half of 96, rounds to the nearest pixel: 26 at 120 dpi is (3120 + 48) / 96 = 33. This
// holds for lengths of zero or more, so a negative font height is negated after scaling.
int Scale(int n) { return (n * screen::Dpi() + 48) / 96; }

// The record is held by pointer so that its address stays the same when the vector grows or is
// swapped. The height is 0 until the item first answers TRUE to a refresh query; until then it
// takes no room and cannot be reached with the arrow keys.
struct LoadedItem {
  std::unique_ptr<TODAYLISTITEM> record;
  DWORD height = 0;  // given to the window
};

}  // namespace

// Takes exactly '#' and six hex digits of either case, and writes `color` only on success.
// "#1E90FF" becomes v = 0x1E90FF and then RGB(0x1E, 0x90, 0xFF), which as a COLORREF is
// 0x00FF901E.
bool ParseColor(std::string_view text, COLORREF* color) {
  if (text.size() != 7 || text[0] != '#') return false;
  unsigned v = 0;
  for (char c : text.substr(1)) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | static_cast<unsigned>(d);
  }
  *color = RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF);
  return true;
}

// A setting that is empty or malformed leaves the colour Theme started with, because ParseColor
// does not touch its output when it fails.
Theme ThemeFromSettings() {
  Theme t;
  ParseColor(device::Setting("theme.text"), &t.text);
  ParseColor(device::Setting("theme.highlight"), &t.highlight);
  ParseColor(device::Setting("theme.highlightedtext"), &t.highlightedText);
  return t;
}

int TitleBarHeight() { return Scale(kTitleHeight96); }

// The caller owns the bitmap and frees it with DeleteObject; `*pixels` points into it and dies
// with it. On failure the result is null. Each row is padded to a multiple of four bytes, which
// whoever writes the pixels has to allow for.
HBITMAP CreateTopDownDib(int width, int height, int bitsPerPixel, void** pixels) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  // A negative height puts the first row in memory at the top of the picture, the same order as
  // Picture's rows.
  bmi.bmiHeader.biHeight = -height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
  bmi.bmiHeader.biCompression = BI_RGB;
  *pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, pixels, nullptr, 0);
  if (bitmap && !*pixels) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  return bitmap;
}

SoftKeyLabels TodaySoftKeys() {
  if (user::Japanese()) return {u"設定", u"メニュー"};
  return {u"Settings", u"Menu"};
}

// A 240x320 screen is stored as "320x240". The setting is written before the change is posted, so
// a window handling the message finds the new size already there.
void RotateScreen() {
  device::SetSetting("screen", std::to_string(screen::Height()) + "x" + std::to_string(screen::Width()));
  automation::PostUiMetricsChange();
}

struct Host::State {
  HWND title = nullptr;
  HWND today = nullptr;
  HWND menuBar = nullptr;
  std::function<void()> takeScreenshot;
  std::vector<LoadedItem> items;
  unsigned itemsGeneration = 0;  // counts loads, so a loop over items sees a reload
  // An index into `items`, or -1 for none. It is set to -1 before an item is told that it lost the
  // selection, so code reached from that message does not see the old one.
  int selected = -1;
  Theme theme;
  // The picture is kept twice: here for reading single pixels (BackgroundPixel, the edge colour in
  // DrawWatermark), and as a bitmap selected into `backgroundDc` for copying to windows.
  // MakeBackground fills both from the same pixels.
  Picture background;
  HDC backgroundDc = nullptr;
  HBITMAP backgroundBitmap = nullptr;
  // The bitmap the DC was created with; it has to be selected back before the DC and our bitmap
  // are deleted.
  HGDIOBJ backgroundOld = nullptr;
  HANDLE ready = nullptr;
  std::vector<HREGNOTIFY> notifications;
  // When Query last finished; Run uses it to query even while messages keep coming.
  long long lastQueryMs = 0;

  // Loads the enabled items; answers what opening the items key answered.
  LONG LoadItems();
  void UnloadItems();
  void Reload();
  bool Query();
  void Layout();
  int IndexOf(HWND window) const;
  void Select(int index, WPARAM key);
  void Navigate(WPARAM key);
  void Action();
  bool MakeBackground(std::string* warning);
  void ReleaseBackground();
  void PaintToday();
  void PaintTitle();
  void DrawWatermark(const TODAYDRAWWATERMARKINFO& info);
  void PlaceWindows();
  void FollowScreen();
  bool MakeMenuBar();
  void Command(UINT id);
};

namespace {

// The window procedures find their state here, so one process has at most one running Host. Start
// sets it before creating the windows and Stop clears it after destroying them.
Host::State* running = nullptr;

// The number is assigned by the system at run time, so it cannot be a case label; TodayProc
// compares against it in its default branch.
UINT UiMetricMessage() {
  static UINT message = RegisterWindowMessageW(SH_UIMETRIC_CHANGE);
  return message;
}

long long NowMs() { return clock::Now() / clock::kTicksPerMillisecond; }

LRESULT CALLBACK TodayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Host::State* s = running;
  // While CreateWindowExW is still running, `today` is null, so the creation messages take the
  // default path.
  if (!s || s->today != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      s->PaintToday();
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is erased: PaintToday copies the picture over the rows that need it,
      // and erasing first would only flicker.
      return 1;
    case TODAYM_GETCOLOR:
      switch (wParam) {
        case TODAYCOLOR_TEXT: return static_cast<LRESULT>(s->theme.text);
        case TODAYCOLOR_HIGHLIGHT: return static_cast<LRESULT>(s->theme.highlight);
        case TODAYCOLOR_HIGHLIGHTEDTEXT: return static_cast<LRESULT>(s->theme.highlightedText);
        default: return 0;
      }
    case TODAYM_DRAWWATERMARK: {
      auto* info = reinterpret_cast<const TODAYDRAWWATERMARKINFO*>(lParam);
      if (!info || !info->hdc) return FALSE;
      s->DrawWatermark(*info);
      return TRUE;
    }
    case TODAYM_TOOKSELECTION: {
      // A window that is not a loaded item's gives -1 and is ignored. Key 0 tells the item that
      // the selection did not come from an arrow key.
      int index = s->IndexOf(reinterpret_cast<HWND>(wParam));
      if (index >= 0) s->Select(index, 0);
      return 0;
    }
    // Keys arrive here only while the Today window has the focus, which is why Start and Reload
    // set it.
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) s->Navigate(wParam);
      else if (wParam == VK_RETURN) s->Action();
      else if ((wParam == VK_TSOFT1 || wParam == VK_TSOFT2) && s->menuBar)
        SendMessageW(s->menuBar, WM_KEYDOWN, wParam, lParam);  // the soft keys are the menu bar's
      return 0;
    case WM_COMMAND:
      s->Command(LOWORD(wParam));
      return 0;
    // The state is decided each time a menu opens, so a screenshot taker set or removed later is
    // respected. A menu without this command is left unchanged.
    case WM_INITMENUPOPUP:
      EnableMenuItem(reinterpret_cast<HMENU>(wParam), kCommandScreenshot,
                     s->takeScreenshot ? MF_ENABLED : MF_GRAYED);
      return 0;
    case WM_LBUTTONDOWN:
      // A tap on the Today screen outside every item clears the selection.
      s->Select(-1, 0);
      return 0;
    case WM_WININICHANGE:
      if (wParam == TODAY_RELOAD_ITEMS) s->Reload();
      return 0;
    default:
      if (msg == UiMetricMessage()) {
        s->FollowScreen();
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK TitleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Host::State* s = running;
  if (!s || s->title != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      s->PaintTitle();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    // Sent by the registry notifications Start sets up for the time and the date and time formats.
    // PaintTitle reads the current time and formats itself, so a repaint is enough.
    case kClockChanged:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// The classes stay registered after Stop, so a later Start in the same process has to find them
// rather than register them twice, which would fail.
bool RegisterClasses() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = TodayProc;
  wc.lpszClassName = kTodayClass;
  if (!GetClassInfoW(nullptr, kTodayClass, &wc) && !RegisterClassW(&wc)) return false;
  WNDCLASSW tc{};
  tc.lpfnWndProc = TitleProc;
  tc.lpszClassName = kTitleClass;
  if (!GetClassInfoW(nullptr, kTitleClass, &tc) && !RegisterClassW(&tc)) return false;
  return true;
}

}  // namespace

/* ---- Items -------------------------------------------------------------- */

LONG Host::State::LoadItems() {
  // Counted before anything changes, so that a Query loop further up the call stack sees that its
  // index and record pointer are out of date.
  ++itemsGeneration;
  LONG opened = ERROR_SUCCESS;
  for (const TodayItemEntry& e : ReadTodayItems(&opened)) {
    if (!e.enabled) continue;
    auto record = std::make_unique<TODAYLISTITEM>();
    // Fields not set below, the height `cyp` among them, reach the item as zero.
    std::memset(record.get(), 0, sizeof(TODAYLISTITEM));
    lstrcpynW(record->szName, e.name, MAX_ITEMNAME);
    record->tlit = tlitCustom;
    // An entry without an order number gets the count of items loaded so far, so the third one
    // loaded gets 2. This only fills the record: the items are stacked in the order ReadTodayItems
    // gives them.
    record->dwOrderNumber = e.hasOrder ? e.order : static_cast<DWORD>(items.size());
    record->fEnabled = TRUE;
    record->fOptions = e.options;
    record->grfFlags = e.flags;
    // The record holds what fits of the path; the library is the whole one.
    lstrcpynW(record->szDLLPath, e.dll, MAX_PATH);

    HMODULE library = LoadLibraryW(e.dll);
    // An item that cannot be loaded is passed over, and the rest still load.
    if (!library) continue;
    // A library has one item: a second key naming it (by any spelling of
    // its path) is left out, since initialising the item again would give
    // two records one window.
    const auto same = std::find_if(items.begin(), items.end(), [library](const LoadedItem& item) {
      return item.record->hinstDLL == reinterpret_cast<HINSTANCE>(library);
    });
    if (same != items.end()) {
      std::fprintf(stderr, "selenodia-today: item %s left out: its library %s is item %s's\n",
                   text::Utf8(e.name).c_str(), text::Utf8(e.dll).c_str(), text::Utf8(same->record->szName).c_str());
      // Gives back only the reference LoadLibraryW has just added; the first item keeps its own.
      FreeLibrary(library);
      continue;
    }
    auto init = reinterpret_cast<PFNCUSTOMINITIALIZEITEM>(
        GetProcAddressW(library, MAKEINTRESOURCE(ORDINAL_INITIALIZEITEM)));
    // Set before the call so that the item can use its module handle while initialising.
    // `hwndCustom` can only follow, as the window is what the call returns.
    record->hinstDLL = reinterpret_cast<HINSTANCE>(library);
    HWND window = init ? init(record.get(), today) : nullptr;
    // Covers a library without the initialising ordinal as well as an item that made no window.
    // The record is freed when the loop goes on.
    if (!window || !IsWindow(window)) {
      FreeLibrary(library);
      continue;
    }
    record->hwndCustom = window;
    items.push_back(LoadedItem{std::move(record), 0});
  }
  return opened;
}

// The selected item gets no lost-selection message here. Each item is told to clear its cache
// while its record and window still exist, then loses its window, and last its library.
void Host::State::UnloadItems() {
  ++itemsGeneration;
  selected = -1;
  std::vector<LoadedItem> gone;
  // The list is emptied before any message is sent, so a call that comes back here meanwhile finds
  // no half-destroyed items. The records live in `gone` until the function ends.
  gone.swap(items);
  for (LoadedItem& item : gone) {
    TODAYLISTITEM* r = item.record.get();
    if (IsWindow(r->hwndCustom)) {
      SendMessageW(r->hwndCustom, WM_TODAYCUSTOM_CLEARCACHE, reinterpret_cast<WPARAM>(r), 0);
      DestroyWindow(r->hwndCustom);
    }
    // Must come after DestroyWindow, since the window's procedure is code in this library.
    FreeLibrary(reinterpret_cast<HMODULE>(r->hinstDLL));
  }
  InvalidateRect(today, nullptr, FALSE);
}

// New items have height 0, so without the query they would stay invisible.
void Host::State::Reload() {
  UnloadItems();
  LoadItems();
  Query();
  // The focus may have been in an item window that is now destroyed; without this the arrow and
  // soft keys would not reach TodayProc.
  SetFocus(today);
}

int Host::State::IndexOf(HWND window) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].record->hwndCustom == window) return static_cast<int>(i);
  return -1;
}

// Asks each item whether its contents changed; on TRUE, takes the height it left in its record and
// stacks the items again. Answers whether any height was taken, even if it is the same as before.
bool Host::State::Query() {
  bool changed = false;
  unsigned generation = itemsGeneration;
  for (size_t i = 0; i < items.size() && generation == itemsGeneration; ++i) {
    TODAYLISTITEM* r = items[i].record.get();
    if (!IsWindow(r->hwndCustom)) continue;
    // The item can cause a reload while it handles this message. Then `r` and `items[i]` no longer
    // belong together or are gone, so the generation is compared before either is used.
    if (SendMessageW(r->hwndCustom, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(r), 0) &&
        generation == itemsGeneration) {
      items[i].height = r->cyp;
      changed = true;
    }
  }
  lastQueryMs = NowMs();
  if (changed && generation == itemsGeneration) Layout();
  return changed;
}

// Stacks the items from the top at full width: heights 20, 0 and 36 give tops 0, 20 and 20.
void Host::State::Layout() {
  RECT client{};
  GetClientRect(today, &client);
  int width = client.right - client.left;
  int top = 0;
  for (LoadedItem& item : items) {
    HWND w = item.record->hwndCustom;
    // The height comes from the item as a DWORD; the cap keeps a huge value from turning negative
    // as an int.
    int height = static_cast<int>(std::min<DWORD>(item.height, 0x7FFF));
    RECT r{};
    GetWindowRect(w, &r);
    // GetWindowRect answers in screen coordinates, while a child window is placed in those of its
    // parent, so the corner is converted before comparing. Windows already in place are not moved,
    // which spares the items needless size messages.
    POINT at{r.left, r.top};
    ScreenToClient(today, &at);
    if (at.x != 0 || at.y != top || r.right - r.left != width || r.bottom - r.top != height)
      SetWindowPos(w, nullptr, 0, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    top += height;
  }
}

/* ---- Selection ---------------------------------------------------------- */

void Host::State::Select(int index, WPARAM key) {
  // An index of -1 clears the selection. Selecting the current item again sends it nothing.
  if (index == selected) return;
  if (selected >= 0 && selected < static_cast<int>(items.size())) {
    HWND old = items[selected].record->hwndCustom;
    selected = -1;
    SendMessageW(old, WM_TODAYCUSTOM_LOSTSELECTION, 0, 0);
  }
  selected = -1;
  // The range is checked only now, because the item that lost the selection may have changed the
  // list while handling the message.
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  // An item may refuse by answering FALSE; then nothing is selected, as the old item has already
  // been told of its loss.
  if (SendMessageW(items[index].record->hwndCustom, WM_TODAYCUSTOM_RECEIVEDSELECTION, key, 0)) selected = index;
}

// The selected item gets the key first and keeps it by answering TRUE. Otherwise the selection
// goes to the next item in that direction that has a height and accepts it, without wrapping round
// at the ends.
void Host::State::Navigate(WPARAM key) {
  int count = static_cast<int>(items.size());
  if (selected >= 0 &&
      SendMessageW(items[selected].record->hwndCustom, WM_TODAYCUSTOM_USERNAVIGATION, key, 0))
    return;  // the item moved within itself
  int step = key == VK_DOWN ? 1 : -1;
  // With four items and none selected, Down starts at 0 and Up at 3; with item 2 selected, Down
  // starts at 3.
  int from = selected >= 0 ? selected + step : (step > 0 ? 0 : count - 1);
  bool lost = false;
  for (int i = from; i >= 0 && i < count; i += step) {
    if (items[i].height == 0) continue;  // nothing to see: not selectable
    // The old item is told only when there is a visible candidate, and only once. So Down on the
    // last visible item keeps the selection, but if each candidate refuses, nothing is selected in
    // the end.
    if (!lost && selected >= 0) {
      lost = true;
      HWND old = items[selected].record->hwndCustom;
      selected = -1;
      SendMessageW(old, WM_TODAYCUSTOM_LOSTSELECTION, 0, 0);
    }
    if (SendMessageW(items[i].record->hwndCustom, WM_TODAYCUSTOM_RECEIVEDSELECTION, key, 0)) {
      selected = i;
      return;
    }
  }
}

void Host::State::Action() {
  if (selected >= 0 && selected < static_cast<int>(items.size()))
    SendMessageW(items[selected].record->hwndCustom, WM_TODAYCUSTOM_ACTION, VK_RETURN, 0);
}

/* ---- Background and painting -------------------------------------------- */

bool Host::State::MakeBackground(std::string* warning) {
  ReleaseBackground();
  // The picture lies under the title bar down to the foot of the screen,
  // its lowest rows behind the menu bar, so that the Today screen above
  // the bar shows it as a screen without one would.
  int width = std::max(1, screen::Width());
  // A screen 320 high at 96 dpi gives 320 - 26 = 294 rows. The inner minimum and the floor of 1
  // keep the picture at least one pixel in size, on which the clamping in DrawWatermark depends.
  int height = std::max(1, screen::Height() - std::min(TitleBarHeight(), screen::Height()));
  Picture pic = TodayBackground(device::Setting("background"), width, height, screen::Dpi(), warning);
  // Done before the copy into the bitmap, so that BackgroundPixel and the screen agree.
  if (screen::Depth() == 16) DitherTo565(&pic);
  background = std::move(pic);

  void* bits = nullptr;
  backgroundBitmap = CreateTopDownDib(width, height, 24, &bits);
  if (!backgroundBitmap) return false;
  // DIB rows are padded to four bytes: a width of 241 needs 723 bytes and takes 724.
  size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(bits) + y * stride;
    const uint8_t* src = &background.rgb[static_cast<size_t>(y) * width * 3];
    for (int x = 0; x < width; ++x) {
      // A 24-bit DIB stores blue first, Picture red first.
      row[x * 3] = src[x * 3 + 2];
      row[x * 3 + 1] = src[x * 3 + 1];
      row[x * 3 + 2] = src[x * 3];
    }
  }
  backgroundDc = CreateCompatibleDC(nullptr);
  backgroundOld = SelectObject(backgroundDc, backgroundBitmap);
  return true;
}

// A bitmap cannot be deleted while it is selected into a DC, hence the order. The handles are
// cleared so that a second call does nothing.
void Host::State::ReleaseBackground() {
  if (backgroundDc) {
    SelectObject(backgroundDc, backgroundOld);
    DeleteDC(backgroundDc);
  }
  if (backgroundBitmap) DeleteObject(backgroundBitmap);
  backgroundDc = nullptr;
  backgroundBitmap = nullptr;
  backgroundOld = nullptr;
}

void Host::State::PlaceWindows() {
  int width = screen::Width(), height = screen::Height();
  int titleHeight = std::min(TitleBarHeight(), height);
  // The menu bar's height counts only once the bar exists, so Start calls this after MakeMenuBar.
  // On a very low screen the Today window shrinks to nothing instead of getting a negative height.
  int todayHeight = std::max(0, height - titleHeight - (menuBar ? shell::MenuBarHeight() : 0));
  SetWindowPos(title, nullptr, 0, 0, width, titleHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(today, nullptr, 0, titleHeight, width, todayHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

/* The device's menu bar below the Today screen: the left soft key opens
 * the Today settings, the right one a menu of the device's commands. */
bool Host::State::MakeMenuBar() {
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = today;
  // The bar starts without keys of its own; SetSoftKeys gives it the menu built below.
  info.dwFlags = SHCMBF_EMPTYBAR;
  if (!SHCreateMenuBar(&info)) return false;
  menuBar = info.hwndMB;
  bool ja = user::Japanese();
  SoftKeyLabels labels = TodaySoftKeys();
  HMENU commands = CreatePopupMenu();
  AppendMenuW(commands, MF_STRING, kCommandClock, ja ? u"時計" : u"Clock");
  AppendMenuW(commands, MF_STRING, kCommandRotate, ja ? u"画面の回転" : u"Rotate screen");
  AppendMenuW(commands, MF_STRING, kCommandScreenshot, ja ? u"スクリーンショット" : u"Screenshot");
  AppendMenuW(commands, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(commands, MF_STRING, kCommandSettings, ja ? u"Today の設定" : u"Today settings");
  // The first entry becomes the left soft key and the second the right one. Appending `commands`
  // as a popup makes it part of `keys`, so it is not destroyed separately.
  HMENU keys = CreateMenu();
  AppendMenuW(keys, MF_STRING, kCommandSettings, labels.left.c_str());
  AppendMenuW(keys, MF_POPUP, reinterpret_cast<UINT_PTR>(commands), labels.right.c_str());
  return shell::SetSoftKeys(menuBar, keys);
}

void Host::State::Command(UINT id) {
  switch (id) {
    case kCommandSettings:
      RunSettings(today);  // the device's Settings > Today
      break;
    case kCommandClock: {
      // As a tap on the clock would start it.
      SHELLEXECUTEINFO info{};
      info.cbSize = sizeof info;
      // If the program cannot be started, no error box appears and the command does nothing.
      info.fMask = SEE_MASK_FLAG_NO_UI;
      info.hwnd = today;
      info.lpFile = u"\\Windows\\clock.exe";
      info.nShow = SW_SHOWNORMAL;
      ShellExecuteEx(&info);
      break;
    }
    case kCommandRotate:
      RotateScreen();
      break;
    case kCommandScreenshot:
      // Calling an empty std::function would throw, so this is checked even though the menu entry
      // is greyed then.
      if (takeScreenshot) takeScreenshot();
      break;
    default:
      break;
  }
}

void Host::State::FollowScreen() {
  // The screen's size or dpi changed: new places, a new picture, and the
  // items stacked again at their full width.
  PlaceWindows();
  // No warning is asked for here: a picture that cannot be used just gives way to the default one.
  MakeBackground(nullptr);
  // Comes after PlaceWindows because it reads the new width from the Today window.
  Layout();
  InvalidateRect(title, nullptr, FALSE);
  InvalidateRect(today, nullptr, FALSE);
}

// Copies the part of the picture that lies behind `info.rc`. The rectangle is in the coordinates
// of `info.hwnd`, or in the Today window's when no valid window is given.
void Host::State::DrawWatermark(const TODAYDRAWWATERMARKINFO& info) {
  POINT origin{0, 0};
  if (info.hwnd && IsWindow(info.hwnd)) {
    // Finds where the item's corner lies in the Today window, whose origin is also the picture's.
    // For an item 40 rows down, an `rc.top` of 5 gives source row 45.
    ClientToScreen(info.hwnd, &origin);
    ScreenToClient(today, &origin);
  }
  const RECT& rc = info.rc;
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  // What lies beyond the picture (an item reaching below the screen) takes
  // the colour of the picture's nearest edge row or column.
  int sx = origin.x + rc.left, sy = origin.y + rc.top;
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (sx < 0 || sy < 0 || sx + w > background.width || sy + h > background.height) {
    // The colour is taken at the rectangle's middle, moved into the picture. With 294 rows, a
    // rectangle from row 280 and 40 high has its middle at 300, so row 293 is used. The copy below
    // then covers whatever part the picture does have.
    int cx = std::clamp(sx + w / 2, 0, background.width - 1);
    int cy = std::clamp(sy + h / 2, 0, background.height - 1);
    // At answers 0x00BBGGRR, which is the layout of a COLORREF.
    HBRUSH edge = CreateSolidBrush(background.At(cx, cy));
    FillRect(info.hdc, &rc, edge);
    DeleteObject(edge);
  }
  BitBlt(info.hdc, rc.left, rc.top, w, h, backgroundDc, sx, sy, SRCCOPY);
}

void Host::State::PaintToday() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(today, &ps);
  // Only the rows that no item window covers across the whole width: an
  // item paints its own place.
  RECT area = ps.rcPaint;
  std::vector<std::pair<LONG, LONG>> covered;
  for (const LoadedItem& item : items) {
    RECT r{};
    if (!IsWindowVisible(item.record->hwndCustom) || !GetWindowRect(item.record->hwndCustom, &r)) continue;
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(today, &a);
    ScreenToClient(today, &b);
    // A window that leaves part of the painted width free does not count, so its rows are painted
    // with the picture as well.
    if (a.x <= area.left && b.x >= area.right && b.y > a.y) covered.emplace_back(a.y, b.y);
  }
  // Sorted by top, the gaps come out in one pass. With area rows 0 to 200 and windows at 0-40 and
  // 60-100, the loop fills 40-60 and the last call fills 100-200.
  std::sort(covered.begin(), covered.end());
  LONG y = area.top;
  auto fill = [&](LONG from, LONG to) {
    if (to > from) BitBlt(dc, area.left, from, area.right - area.left, to - from, backgroundDc, area.left, from, SRCCOPY);
  };
  for (const auto& [top, bottom] : covered) {
    if (top >= area.bottom) break;
    fill(y, std::min(top, area.bottom));
    // The maximum matters when windows overlap: a short one inside a taller one must not move `y`
    // back up.
    y = std::max(y, bottom);
  }
  fill(y, area.bottom);
  EndPaint(today, &ps);
}

void Host::State::PaintTitle() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(title, &ps);
  RECT client{};
  GetClientRect(title, &client);
  int height = client.bottom;
  // A dark band lit a little at the top, with a thin line at the bottom.
  for (int y = 0; y < height; ++y) {
    // A bar one row high would otherwise divide by zero.
    double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0;
    int r = static_cast<int>(34 - 26 * t), g = static_cast<int>(48 - 34 * t), b = static_cast<int>(96 - 58 * t);
    HBRUSH band = CreateSolidBrush(y == height - 1 ? RGB(90, 110, 170) : RGB(r, g, b));
    RECT row{0, y, client.right, y + 1};
    FillRect(dc, &row, band);
    DeleteObject(band);
  }

  LOGFONTW lf{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  // A negative height asks for the size of the characters rather than of the whole text cell.
  lf.lfHeight = -Scale(12);
  lf.lfWeight = FW_BOLD;
  lf.lfQuality = ANTIALIASED_QUALITY;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));

  WCHAR time[64] = {}, date[128] = {};
  GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, time, 64);
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, nullptr, nullptr, date, 128);
  int margin = Scale(6);
  SIZE timeSize{}, dateSize{};
  GetTextExtentPoint32W(dc, time, lstrlenW(time), &timeSize);
  GetTextExtentPoint32W(dc, date, lstrlenW(date), &dateSize);
  // Three margins are reserved: left, right and between the texts. On a bar 240 wide at 96 dpi the
  // margin is 6, so the long date stays if both texts together take at most 222.
  if (margin + dateSize.cx + 2 * margin + timeSize.cx > client.right) {
    // The long date does not fit beside the time: the short one.
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 128);
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int y = (height - tm.tmHeight) / 2;
  RECT clip = client;
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  ExtTextOutW(dc, margin, y, ETO_CLIPPED, &clip, date, static_cast<UINT>(lstrlenW(date)), nullptr);
  // With right alignment the x given is the text's right edge, so the time ends one margin from
  // the border whatever its width.
  SetTextAlign(dc, TA_RIGHT | TA_TOP);
  ExtTextOutW(dc, client.right - margin, y, ETO_CLIPPED, &clip, time, static_cast<UINT>(lstrlenW(time)), nullptr);

  SelectObject(dc, oldFont);
  DeleteObject(font);
  EndPaint(title, &ps);
}

/* ---- Host ---------------------------------------------------------------- */

Host::Host() : state_(std::make_unique<State>()) {}

Host::~Host() { Stop(); }

bool Host::Start(std::string* error, std::string* warning) {
  if (running) {
    if (error) *error = "a Today screen is already running in this process";
    return false;
  }
  if (!RegisterClasses()) {
    if (error) *error = "cannot register the Today window classes";
    return false;
  }
  // What the device's programs send or post to the desktop comes here.
  // On a device folder that cannot be written there is no desktop to serve
  // (its lock and socket live there): the screen runs for itself alone.
  std::string why, notes;
  if (!desktop::Serve(&why)) {
    // Serving may fail only because the folder is read-only or access is denied; then the screen
    // goes on with a note. A failure on a writable folder, or for another reason, ends the start.
    // `errno` is read only after access() has failed.
    if (access(device::Folder().c_str(), W_OK) == 0 || (errno != EROFS && errno != EACCES)) {
      if (error) *error = why;
      return false;
    }
    notes = "the device folder " + device::Folder().string() +
            " cannot be written: other programs cannot reach this Today screen, and what it stores is lost";
  }
  State& s = *state_;
  // Must be set before anything below can fail: Stop does nothing unless this Host is the running
  // one, and the error paths rely on it to clean up.
  running = &s;
  s.theme = ThemeFromSettings();
  s.title = CreateWindowExW(0, kTitleClass, TEXT("Today"), WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr,
                            nullptr, nullptr);
  s.today = CreateWindowExW(0, kTodayClass, TEXT("Desktop"), WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr,
                            nullptr, nullptr);
  if (!s.title || !s.today || !s.MakeMenuBar()) {
    if (error) *error = "cannot create the Today windows";
    Stop();
    return false;
  }
  s.PlaceWindows();
  std::string pictureNote;
  if (!s.MakeBackground(&pictureNote)) {
    if (error) *error = "cannot make the background picture";
    Stop();
    return false;
  }
  if (!pictureNote.empty()) notes += (notes.empty() ? "" : "\n") + pictureNote;
  if (warning) *warning = notes;
  // The title bar follows the clock's minute and the locale's formats.
  HKEY dateTime = nullptr, overrides = nullptr;
  // The keys are created if absent, so that they can be watched before any value is written to
  // them.
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("System\\State\\DateTime"), 0, nullptr, 0, 0, nullptr, &dateTime, nullptr);
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("nls\\overrides"), 0, nullptr, 0, 0, nullptr, &overrides, nullptr);
  struct Watch {
    HKEY key;
    const WCHAR* value;
  } watches[] = {{dateTime, TEXT("Time")},     {overrides, TEXT("STFmt")}, {overrides, TEXT("SLDte")},
                 {overrides, TEXT("SSDte")},   {overrides, TEXT("ICaln")}};
  for (const Watch& w : watches) {
    HREGNOTIFY n = nullptr;
    // A watch that cannot be set is left out; the screen still runs, and the title bar just does
    // not follow that value.
    if (w.key && RegistryNotifyWindow(w.key, nullptr, w.value, s.title, kClockChanged, 0, nullptr, &n) == S_OK)
      s.notifications.push_back(n);
  }
  if (dateTime) RegCloseKey(dateTime);
  if (overrides) RegCloseKey(overrides);

  SetFocus(s.today);
  s.ready = CreateEventW(nullptr, TRUE, FALSE, kReadyEvent);
  const LONG opened = s.LoadItems();
  // A missing items key means a Today screen without items, which is no error.
  if (opened != ERROR_SUCCESS && opened != ERROR_FILE_NOT_FOUND) {
    if (error) *error = "cannot read the Today items: the registry cannot be opened";
    Stop();
    return false;
  }
  // Set only after loading, so a program waiting on the event does not go ahead before the items
  // exist.
  if (s.ready) SetEvent(s.ready);
  s.Query();
  return true;
}

// Undoes Start, also one that failed halfway, which is why the handles are checked. A second call,
// or one on a Host that is not running, returns at once.
void Host::Stop() {
  State& s = *state_;
  if (running != &s) return;
  // The items go first, while the Today window they were created for still exists.
  s.UnloadItems();
  // Closed before the title window that receives them is destroyed.
  for (HREGNOTIFY n : s.notifications) RegistryCloseNotification(n);
  s.notifications.clear();
  if (s.ready) {
    // Other holders of the event may keep it alive after our handle is closed, so it is reset to
    // stop it from saying the screen is ready.
    ResetEvent(s.ready);
    CloseHandle(s.ready);
    s.ready = nullptr;
  }
  if (s.today) DestroyWindow(s.today);  // and its menu bar
  if (s.title) DestroyWindow(s.title);
  s.today = s.title = s.menuBar = nullptr;
  s.ReleaseBackground();
  running = nullptr;
  desktop::StopServing();
}

void Host::ReloadItems() { state_->Reload(); }

bool Host::QueryItems() { return state_->Query(); }

// Handling messages can make an item want a refresh, and a new height can cause more messages, so
// both repeat until a round brings neither. False means that `rounds` rounds were not enough.
bool Host::Settle(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    size_t dispatched = automation::PumpUntilIdle();
    bool changed = state_->Query();
    if (dispatched == 0 && !changed) return true;
  }
  return false;
}

int Host::Run() {
  State& s = *state_;
  MSG msg{};
  BOOL got;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; the first ends Run with the quit
  // message's exit code, the second with -1.
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0 && got != -1) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    MSG next;
    // Items are queried when the queue runs empty. A steady stream of messages would put that off
    // without end, so after two seconds a query is made anyway.
    if (!PeekMessageW(&next, nullptr, 0, 0, PM_NOREMOVE) || NowMs() - s.lastQueryMs >= kQueryIntervalMs) s.Query();
  }
  return got == 0 ? static_cast<int>(msg.wParam) : -1;
}

void Host::SetScreenshotTaker(std::function<void()> take) { state_->takeScreenshot = std::move(take); }

HWND Host::TodayWindow() const { return state_->today; }
HWND Host::MenuBar() const { return state_->menuBar; }
HWND Host::TitleWindow() const { return state_->title; }
size_t Host::ItemCount() const { return state_->items.size(); }
// An index out of range throws. The reference is good only until the items are next unloaded.
const TODAYLISTITEM& Host::Item(size_t index) const { return *state_->items.at(index).record; }
int Host::Selected() const { return state_->selected; }
const Theme& Host::CurrentTheme() const { return state_->theme; }

uint32_t Host::BackgroundPixel(int x, int y) const {
  const Picture& p = state_->background;
  // Cannot be mistaken for a pixel, whose top byte is 0. The coordinates count from the picture's
  // corner, just below the title bar.
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return 0xFFFFFFFFu;
  return p.At(x, y);
}

}  // namespace selenodia::today
