/*
 * window.cpp: window classes (the platform's built-in ones among them),
 * windows and their geometry, window longs and text, the desktop window,
 * system metrics and registered messages.
 *
 * Handles are numbers that are never reused, so a stale handle is always
 * recognised: every call given one fails with ERROR_INVALID_WINDOW_HANDLE
 * (WindowOrError). Windows have no non-client area.
 */
#include <aygshell.h>

#include <algorithm>
#include <cstring>

#include "registry/registry.h"
#include "selenodia/screen.h"
#include "shell/shell.h"
#include "user/internal.h"

namespace selenodia::user {

namespace {

// One process-wide record shared by the functions below, to be read and changed with Mutex() held.
// The map owns each Window; the stacking list, child lists and owner links hold only handles,
// which are looked up again through Find, so a handle whose window is gone yields null instead of
// a dangling pointer.
struct State {
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> topLevels;  // bottom to top
  // Moves on by 4 for each window, the desktop included: 0x10000, 0x10004, 0x10008.
  uintptr_t nextHandle = 0x10000;
  ATOM nextAtom = 0xC000;
  std::vector<std::u16string> registeredMessages;
  // Null until GetDesktopWindow first makes it. DestroyWindow and SetWindowPos compare against it
  // to leave the desktop alone.
  HWND desktop = nullptr;
};

// Allocated once and not deleted, so the windows and classes still exist for code that runs while
// the process's static objects are being destroyed.
State& S() {
  static State* s = new State;
  return *s;
}

// Builds the key by which class and message names are compared without regard to case. A null
// pointer gives an empty string.
std::u16string Upper(const WCHAR* s) {
  std::u16string out;
  for (; s && *s; ++s) out.push_back(towupper(*s));
  return out;
}

std::u16string Upper(const std::u16string& s) { return Upper(s.c_str()); }

// An atom travels in the pointer argument as a small number, so a name must pass this test before
// it is read as a string.
bool IsAtom(LPCWSTR name) { return IS_INTRESOURCE(name); }

// Appends the class with no check of its arguments and no search for a duplicate: RegisterClassW
// does both before it calls this. The lock must be held. The names are copied, so the caller's
// strings may go away afterwards.
std::shared_ptr<WindowClass> MakeClass(const WNDCLASSW* wc) {
  State& s = S();
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  c->instance = wc->hInstance;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->clsExtra = wc->cbClsExtra;
  c->wndExtra = wc->cbWndExtra;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  if (wc->lpszMenuName && !IsAtom(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
  c->atom = s.nextAtom++;
  // ATOM has 16 bits, so the increment after 0xFFFF gives 0; numbering then starts again at 0xC000
  // and stays out of the range of null and small atoms.
  if (s.nextAtom == 0) s.nextAtom = 0xC000;
  s.classes.push_back(c);
  return c;
}

/* The classes the platform itself provides: the dialog and its controls,
 * the property sheet's tabs, the file chooser's list, and the shell's menu
 * bar and input panel preference. Popups (menus, message boxes, combo
 * lists) register theirs when first shown (modal.cpp). */
struct BuiltInClass {
  const WCHAR* name;
  WNDPROC proc;
  int wndExtra;
};
constexpr BuiltInClass kBuiltInClasses[] = {
    {kDialogClass, DialogClassProc, DLGWINDOWEXTRA},
    {u"STATIC", StaticProc, sizeof(LONG_PTR)},
    {u"EDIT", EditProc, sizeof(LONG_PTR)},
    {u"BUTTON", ButtonProc, sizeof(LONG_PTR)},
    {u"COMBOBOX", ComboProc, sizeof(LONG_PTR)},
    {kTabsClass, TabsProc, 0},
    {kFileListClass, FileListProc, sizeof(LONG_PTR)},
    {shell::kMenuBarClass, shell::MenuBarProc, sizeof(LONG)},
    {WC_SIPPREF, shell::SipPrefProc, 0},
};

// Looks a class up by atom or by name, with the lock held. An atom is matched whatever the
// instance; a name must match the instance too, unless anyInstance allows the second pass. Window
// creation allows it, while unregistering and GetClassInfoW do not.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance, bool anyInstance) {
  State& s = S();
  if (!name) return nullptr;
  // Has to come before the atom test: class atoms are handed out from 0xC000 up, so a search for
  // the predefined dialog atom would not find the class.
  if (name == WC_DIALOG) name = u"#32770";  // the dialog class's atom
  if (IsAtom(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& c : s.classes)
      if (c->atom == atom) return c;
    return nullptr;
  }
  std::u16string key = Upper(name);
  // The caller's own class is searched for first, so a program that registers its own "EDIT" gets
  // that one and not the built-in class of the same name.
  for (auto& c : s.classes)
    if (Upper(c->name) == key && c->instance == instance) return c;
  if (anyInstance)
    for (auto& c : s.classes)
      if (Upper(c->name) == key) return c;
  return nullptr;
}

// The right and bottom edges lie outside: a rectangle from 0 to 10 contains 9 but not 10, so a
// point on the border of two adjoining windows belongs to just one of them.
bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Each side of the result depends only on the same side of the inputs, so `out` may be `a` or `b`
// itself, as VisibleScreenRect and SetWindowPos use it. Rectangles that merely touch do not
// intersect: the result is then all zeros and the answer false.
bool Intersect(RECT* out, const RECT& a, const RECT& b) {
  out->left = std::max(a.left, b.left);
  out->top = std::max(a.top, b.top);
  out->right = std::min(a.right, b.right);
  out->bottom = std::min(a.bottom, b.bottom);
  if (out->left >= out->right || out->top >= out->bottom) {
    *out = RECT{};
    return false;
  }
  return true;
}

/* Inserts a top-level window at the top of its band (topmost windows stay
 * above the others). */
void InsertTopLevel(HWND hwnd, bool topmost) {
  State& s = S();
  auto& v = s.topLevels;
  // Taking the handle out first lets the same function insert a new window and move an existing
  // one without listing it twice.
  v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
  if (topmost) {
    v.push_back(hwnd);
    return;
  }
  // The first topmost window marks the end of the ordinary band. With A, B, T from bottom to top
  // and T topmost, a new C gives A, B, C, T; with no topmost window the search stops at the end
  // and C goes on top.
  auto it = std::find_if(v.begin(), v.end(), [&](HWND h) {
    Window* w = Find(h);
    return w && (w->exStyle & WS_EX_TOPMOST);
  });
  v.insert(it, hwnd);
}

// The answer points into live state, either the parent's child list or the top-level list, so it
// may be used only while the lock is held and the parent exists. Null means that the parent is
// gone.
std::vector<HWND>* SiblingList(Window* w) {
  if (w->parent) {
    Window* p = Find(w->parent);
    return p ? &p->children : nullptr;
  }
  return &S().topLevels;
}

// Changes the stacking order only: it neither repaints nor sends messages, which is left to the
// caller. The lock must be held.
void Restack(Window* w, HWND after) {
  std::vector<HWND>* list = SiblingList(w);
  if (!list) return;
  // For a top-level window these two values also switch the topmost bit, and the bit decides its
  // band from then on. A child has no bands, so for it they mean the same as HWND_TOP further
  // down.
  if (!w->parent && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
    if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    else w->exStyle &= ~WS_EX_TOPMOST;
    InsertTopLevel(w->handle, after == HWND_TOPMOST);
    return;
  }
  // The window leaves the list before the position of `after` is looked up, because erasing would
  // invalidate an iterator found earlier.
  list->erase(std::remove(list->begin(), list->end(), w->handle), list->end());
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    if (w->parent) list->push_back(w->handle);
    else InsertTopLevel(w->handle, (w->exStyle & WS_EX_TOPMOST) != 0);
  } else if (after == HWND_BOTTOM) {
    list->insert(list->begin(), w->handle);
  } else {
    // "After" in z-order terms means just below `after`.
    auto it = std::find(list->begin(), list->end(), after);
    // The list runs from bottom to top, so inserting before `after` puts the window under it: with
    // A, B, C, placing A after C gives B, A, C.
    if (it == list->end()) list->push_back(w->handle);
    else list->insert(it, w->handle);
  }
}

/* What of `a` lies outside `b`, as up to four bands. */
std::vector<RECT> Difference(const RECT& a, const RECT& b) {
  // The top and bottom bands take the full width and the side bands only the height of the
  // overlap, so no two bands overlap. For a = (0,0,100,100) and b = (20,30,60,70) they are
  // (0,0,100,30), (0,70,100,100), (0,30,20,70) and (60,30,100,70). An empty `b` gives back the
  // whole of `a`.
  RECT in;
  if (!Intersect(&in, a, b)) return {a};
  std::vector<RECT> out;
  if (a.top < in.top) out.push_back(RECT{a.left, a.top, a.right, in.top});
  if (in.bottom < a.bottom) out.push_back(RECT{a.left, in.bottom, a.right, a.bottom});
  if (a.left < in.left) out.push_back(RECT{a.left, in.top, in.left, in.bottom});
  if (in.right < a.right) out.push_back(RECT{in.right, in.top, a.right, in.bottom});
  return out;
}

// A parent precedes its children and a lower sibling a higher one, so painting in this order puts
// each window over what lies beneath it, and reading it backwards finds the uppermost window
// first.
void AddInOrder(Window* w, std::vector<Window*>& out) {
  out.push_back(w);
  for (HWND c : w->children)
    if (Window* cw = Find(c)) AddInOrder(cw, out);
}

LRESULT CALLBACK DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT || msg == WM_ERASEBKGND) {
    // Marks the desktop as painted without drawing, so that no paint request stays pending for it.
    ValidateRect(hwnd, nullptr);
    return 1;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Children come before their parent, so DestroyWindow can erase the records in this order and
// still find each parent while its children are being removed.
void CollectSubtree(Window* w, std::vector<HWND>& out) {
  for (HWND c : w->children)
    if (Window* cw = Find(c)) CollectSubtree(cw, out);
  out.push_back(w->handle);
}

// The parent gets WM_DESTROY before its children. The child list is copied after the parent's
// handler has run, and the lock is released before the next messages, so handlers may create or
// destroy windows; a child that is gone by its turn is passed over by Call.
void SendDestroy(HWND hwnd) {
  Call(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> kids;
  {
    Lock lock(Mutex());
    if (Window* w = Find(hwnd)) kids = w->children;
  }
  for (HWND c : kids) SendDestroy(c);
}

// The sign is tested first because a negative index would turn into a huge unsigned one. With 8
// extra bytes, offset 4 is good for a 4-byte value (4 + 4 = 8) but not for an 8-byte one (4 + 8 =
// 12).
bool LongSlot(Window* w, int index, size_t width) {
  return index >= 0 && static_cast<size_t>(index) + width <= w->extra.size();
}

/* A dialog keeps its three slots pointer-sized at DWLP_*; the 32-bit calls
 * name them by the device's DWL_* offsets. Answers the slot's offset, or
 * -1 when the index is an ordinary extra-byte offset. */
int DialogSlot(const Window* w, int index, size_t width) {
  // Only the 32-bit calls on a dialog are translated; pointer-sized calls use the DWLP_* offsets
  // directly as extra bytes. The third answer, -2, makes the callers refuse an offset that would
  // hit part of a slot.
  if (!w->dialog || width != sizeof(LONG) || index < 0) return -1;
  switch (index) {
    case DWL_MSGRESULT: return static_cast<int>(DWLP_MSGRESULT);
    case DWL_DLGPROC: return static_cast<int>(DWLP_DLGPROC);
    case DWL_USER: return static_cast<int>(DWLP_USER);
    default: return index < DLGWINDOWEXTRA ? -2 : -1;  // inside the slots, not at one
  }
}

// Resolves an index in three steps: the predefined GWL_* values, then the dialog slots, then plain
// extra bytes. `ok` tells a refused index apart from a stored value of zero.
LONG_PTR ReadLong(Window* w, int index, size_t width, bool* ok) {
  *ok = true;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    // The two links exclude each other: a child has a parent, and a top-level window has at most
    // an owner.
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWL_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_USERDATA: return w->userData;
    default: break;
  }
  int slot = DialogSlot(w, index, width);
  if (slot == -2) {
    *ok = false;
    return 0;
  }
  if (slot >= 0) {
    // The slot is read at its full width even for a 32-bit call; GetWindowLongW then narrows the
    // result.
    index = slot;
    width = sizeof(LONG_PTR);
  }
  if (!LongSlot(w, index, width)) {
    *ok = false;
    return 0;
  }
  if (width == sizeof(LONG)) {
    LONG v;
    // Extra-byte offsets are chosen by the program and need not be aligned, so the value is copied
    // bytewise and not read through a cast pointer.
    memcpy(&v, &w->extra[index], sizeof v);
    return v;
  }
  LONG_PTR v;
  memcpy(&v, &w->extra[index], sizeof v);
  return v;
}

// Stores the value and does nothing more: a changed style bit here neither repaints, restacks nor
// sends a message. The parent can be read but not replaced, so SetLong answers that index with
// ERROR_INVALID_PARAMETER.
bool WriteLong(Window* w, int index, size_t width, LONG_PTR value) {
  switch (index) {
    case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return true;
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return true;
    case GWL_ID: w->id = value; return true;
    case GWL_STYLE: w->style = static_cast<DWORD>(value); return true;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return true;
    case GWL_USERDATA: w->userData = value; return true;
    case GWL_HWNDPARENT: return false;
    default: break;
  }
  int slot = DialogSlot(w, index, width);
  if (slot == -2) return false;
  if (slot >= 0) {
    // Sign-extended, so that a result such as -1 reads back the same both ways.
    value = static_cast<LONG>(value);
    index = slot;
    width = sizeof(LONG_PTR);
  }
  if (!LongSlot(w, index, width)) return false;
  if (width == sizeof(LONG)) {
    LONG v = static_cast<LONG>(value);
    memcpy(&w->extra[index], &v, sizeof v);
  } else {
    memcpy(&w->extra[index], &value, sizeof value);
  }
  return true;
}

// The old value is read before the new one is written, in one hold of the lock, so a procedure
// swapped in by one thread cannot get lost between the two steps of another.
LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, size_t width) {
  Lock lock(Mutex());
  Window* w = WindowOrError(hwnd);
  if (!w) return 0;
  bool ok;
  LONG_PTR old = ReadLong(w, index, width, &ok);
  if (!ok || !WriteLong(w, index, width, value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The previous value may itself be 0, so the error is cleared on success: a caller that gets 0
  // can tell from GetLastError whether the call failed.
  SetLastError(0);
  return old;
}

LONG_PTR GetLong(HWND hwnd, int index, size_t width) {
  Lock lock(Mutex());
  Window* w = WindowOrError(hwnd);
  if (!w) return 0;
  bool ok;
  LONG_PTR v = ReadLong(w, index, width, &ok);
  if (!ok) SetLastError(ERROR_INVALID_PARAMETER);
  return v;
}

}  // namespace

// Recursive because functions that hold it call others that take it again, as AnswerRect does with
// WindowOrError. It is never deleted, so it can still be locked during process exit.
std::recursive_mutex& Mutex() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

// Takes no lock, so the caller must hold it. The pointer lasts only until the window is destroyed:
// after any step that releases the lock or runs a window procedure, look the handle up again.
Window* Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  State& s = S();
  auto it = s.windows.find(hwnd);
  return it == s.windows.end() ? nullptr : it->second.get();
}

// Its own lock ends on return, so a caller that goes on to use the pointer must already hold the
// lock. SetWindowTextW does not, and uses the answer only as a test for null.
Window* WindowOrError(HWND hwnd) {
  Lock lock(Mutex());
  Window* w = Find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// A window counts as visible only if it and all its ancestors have WS_VISIBLE. Owners are not
// considered, and a chain that ends in a missing parent counts as hidden.
bool Visible(const Window* w) {
  while (w) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->parent) return true;
    w = Find(w->parent);
  }
  return false;
}

// A child's rectangle is relative to its parent, so the origins of all ancestors are added up: a
// child at (10,20) in a top-level window at (100,50) starts at (110,70).
RECT ScreenRect(const Window* w) {
  RECT r = w->rect;
  for (const Window* p = w->parent ? Find(w->parent) : nullptr; p; p = p->parent ? Find(p->parent) : nullptr) {
    r.left += p->rect.left;
    r.right += p->rect.left;
    r.top += p->rect.top;
    r.bottom += p->rect.top;
  }
  return r;
}

// Clips the window to each ancestor and then to the screen. Siblings or other windows lying over
// it are not subtracted, so the result can be covered in part. When the answer is false, `out` is
// empty.
bool VisibleScreenRect(const Window* w, RECT* out) {
  *out = RECT{};
  if (!Visible(w)) return false;
  RECT r = ScreenRect(w);
  for (const Window* p = w->parent ? Find(w->parent) : nullptr; p; p = p->parent ? Find(p->parent) : nullptr) {
    if (!Intersect(&r, r, ScreenRect(p))) return false;
  }
  RECT screen{0, 0, ScreenWidth(), ScreenHeight()};
  return Intersect(out, r, screen);
}

// The desktop is missing here because it is not among the top-level windows. The pointers are good
// only as long as the caller keeps the lock.
std::vector<Window*> PaintOrder() {
  std::vector<Window*> out;
  for (HWND h : S().topLevels)
    if (Window* w = Find(h)) AddInOrder(w, out);
  return out;
}

std::vector<Window*> AllWindows() {
  std::vector<Window*> out;
  for (auto& [h, w] : S().windows) out.push_back(w.get());
  return out;
}

std::vector<HWND> TopLevelWindows() { return S().topLevels; }

int ScreenWidth() { return screen::Width(); }
int ScreenHeight() { return screen::Height(); }
int Scale(int n) {
  int dpi = screen::Dpi();
  // Rounds to the nearest pixel, with halves going away from zero: at 144 dpi, 13 gives (1872 +
  // 48) / 96 = 20. Negative values are scaled by their magnitude, so -13 gives -20 and stays
  // symmetrical.
  return n >= 0 ? (n * dpi + 48) / 96 : -((-n * dpi + 48) / 96);
}

// Runs the window's procedure directly on the calling thread. Only the procedure's address is read
// under the lock; the call itself is made after its release. Since the lock is recursive, this
// helps only if the caller holds it no longer, so leave your own lock scope before calling.
LRESULT Call(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    Lock lock(Mutex());
    Window* w = WindowOrError(hwnd);
    if (!w) return 0;
    proc = w->proc;
  }
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace selenodia::user

using namespace selenodia::user;
using selenodia::user::Lock;

SELENODIA_API ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  EnsureStarted();
  // The order matters: the name is tested for null and for being an atom before its first
  // character is read.
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IsAtom(wc->lpszClassName) || !*wc->lpszClassName ||
      wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock lock(Mutex());
  State& s = S();
  std::u16string key = Upper(wc->lpszClassName);
  for (auto& c : s.classes)
    if (Upper(c->name) == key && c->instance == wc->hInstance) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  return MakeClass(wc)->atom;
}

SELENODIA_API BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance) {
  Lock lock(Mutex());
  State& s = S();
  auto c = FindClass(name, instance, false);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Each window counts itself in its class, from creation until its record is erased, so a class
  // cannot vanish from the list while windows of it exist.
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  s.classes.erase(std::remove(s.classes.begin(), s.classes.end(), c), s.classes.end());
  return TRUE;
}

SELENODIA_API BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSW out) {
  Lock lock(Mutex());
  auto c = FindClass(name, instance, false);
  if (!c || !out) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *out = WNDCLASSW{c->style, c->proc, c->clsExtra, c->wndExtra, c->instance, c->icon,
                   c->cursor, c->background, nullptr, c->name.c_str()};
  return TRUE;
}

// Works in two stages: under the lock the window is recorded and stacked, then its messages are
// sent without the lock. During WM_CREATE the handle is therefore already valid and the window
// already appears among its siblings, though still hidden.
SELENODIA_API HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                                          int x, int y, int width, int height, HWND parent, HMENU menu,
                                          HINSTANCE instance, LPVOID param) {
  EnsureStarted();
  HWND hwnd;
  CREATESTRUCTW cs{};
  {
    Lock lock(Mutex());
    State& s = S();
    auto cls = FindClass(className, instance, true);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // The desktop as parent means no parent. A window with WS_CHILD therefore fails just below
    // when it names the desktop.
    if (parent == s.desktop) parent = nullptr;
    Window* pw = parent ? WindowOrError(parent) : nullptr;
    if (parent && !pw) return nullptr;
    bool child = (style & WS_CHILD) != 0;
    if (child && !pw) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // The default is recognised by x alone, and then y is ignored; the same holds for width and
    // height. By default a child gets size 0 and a top-level window the whole screen.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
      if (child) width = height = 0;
      else {
        width = ScreenWidth();
        height = ScreenHeight();
      }
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;

    auto w = std::make_unique<Window>();
    hwnd = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 4;
    w->handle = hwnd;
    w->cls = cls;
    w->proc = cls->proc;
    w->instance = instance;
    // WS_VISIBLE is held back so that ShowWindow at the end sees a real change. With the bit
    // already set it would return at once, without WM_SHOWWINDOW and without invalidating
    // anything.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    if (child) w->parent = parent;
    else w->owner = parent;
    w->rect = RECT{x, y, x + width, y + height};
    if (windowName) w->text = windowName;
    // For a child the menu argument carries the control's id.
    if (child) w->id = reinterpret_cast<LONG_PTR>(menu);
    w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
    w->thread = std::this_thread::get_id();
    cls->windows++;
    s.windows.emplace(hwnd, std::move(w));
    if (child) pw->children.push_back(hwnd);
    else InsertTopLevel(hwnd, (exStyle & WS_EX_TOPMOST) != 0);

    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
  }
  if (Call(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    // The handler's refusal still takes the normal way out, WM_DESTROY included. The error is set
    // afterwards, so that nothing done during the destruction overwrites it.
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A WM_CREATE handler may destroy its own window, and so may the size, move and show handlers;
  // hence this test and the one at the return.
  if (!IsWindow(hwnd)) return nullptr;
  Call(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
  Call(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// Goes in stages: owned windows first, then focus, hiding, WM_DESTROY down the tree, unlinking,
// and last the records. The lock is released whenever a procedure may run, so each stage finds the
// window anew and stops if it has gone meanwhile.
SELENODIA_API BOOL WINAPI DestroyWindow(HWND hwnd) {
  std::vector<HWND> owned;
  {
    Lock lock(Mutex());
    Window* w = WindowOrError(hwnd == S().desktop ? nullptr : hwnd);  // the desktop stays
    if (!w) return FALSE;
    // A handler that calls DestroyWindow again on the same window comes back here at once, which
    // prevents endless recursion.
    if (w->destroying) return TRUE;
    w->destroying = true;
    for (HWND t : S().topLevels)
      if (Window* tw = Find(t); tw && tw->owner == hwnd) owned.push_back(t);
  }
  // The handles were collected beforehand because each of these calls changes the top-level list.
  for (HWND o : owned) DestroyWindow(o);
  // The focus leaves first, so its window and the observers hear of it.
  if (HWND f = GetFocus(); f && IsInside(f, hwnd)) SetFocus(nullptr);
  {
    Lock lock(Mutex());
    Window* w = Find(hwnd);
    if (!w) return TRUE;
    RECT vis;
    if (VisibleScreenRect(w, &vis)) {
      // The bit is cleared before the area is invalidated, and the visible part had to be computed
      // before that, since a hidden window has none.
      w->style &= ~WS_VISIBLE;
      InvalidateScreenBelow(vis, w);
    }
    w->style &= ~WS_VISIBLE;
  }
  SendDestroy(hwnd);
  std::vector<HWND> doomed;
  {
    Lock lock(Mutex());
    Window* w = Find(hwnd);
    if (!w) return TRUE;
    // Collected only after the WM_DESTROY handlers have run, so children they added are included
    // and those they destroyed are not. Until then the whole tree could still be used by the
    // handlers.
    CollectSubtree(w, doomed);
    if (std::vector<HWND>* list = SiblingList(w))
      list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
  }
  {
    Lock lock(Mutex());
    FollowWindows();  // contexts still open draw nowhere now
  }
  for (HWND d : doomed) {
    // Called before the lock is taken, unlike the clean-up steps after it.
    selenodia::registry::ForgetWindow(d);
    Lock lock(Mutex());
    ForgetInputWindow(d);
    ForgetDialog(d);
    ForgetMenuBar(d);
    DropMessagesOf(d);
    DropTimersOf(d);
    auto it = S().windows.find(d);
    if (it != S().windows.end()) {
      // The count must drop before the erase, because the class is reached through the record
      // about to be freed.
      it->second->cls->windows--;
      S().windows.erase(it);
    }
  }
  return TRUE;
}

SELENODIA_API BOOL WINAPI IsWindow(HWND hwnd) {
  Lock lock(Mutex());
  return Find(hwnd) != nullptr;
}

SELENODIA_API BOOL WINAPI IsWindowVisible(HWND hwnd) {
  Lock lock(Mutex());
  Window* w = Find(hwnd);
  return w && Visible(w);
}

// Calls the given procedure without looking at the window, as a subclass needs to pass messages on
// to the procedure it replaced.
SELENODIA_API LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

SELENODIA_API LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty begin and end pair validates the window; a procedure that left WM_PAINT
      // unanswered would otherwise keep receiving it.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = nullptr;
      RECT rc{};
      {
        Lock lock(Mutex());
        Window* w = Find(hwnd);
        if (!w) return 0;
        brush = w->cls->background;
        rc = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
      }
      // Without a background brush nothing is drawn, and 0 tells the sender that the background
      // was not erased.
      if (!brush) return 0;
      // A system colour index plus one (COLOR_WINDOW + 1) stands for that colour.
      uintptr_t value = reinterpret_cast<uintptr_t>(brush) & ~static_cast<uintptr_t>(SYS_COLOR_INDEX_FLAG);
      // With the flag bit masked off, COLOR_WINDOW + 1 is 6, and subtracting one gives back colour
      // index 5. Larger values are taken for real brush handles.
      if (value <= 64) brush = GetSysColorBrush(static_cast<int>(value) - 1);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
      return 1;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return DefaultControlColors(reinterpret_cast<HDC>(wParam), msg);
    case WM_SETTEXT: {
      Lock lock(Mutex());
      Window* w = Find(hwnd);
      if (!w) return FALSE;
      // A null text empties the window's text. Nothing is invalidated here.
      const WCHAR* t = reinterpret_cast<const WCHAR*>(lParam);
      w->text = t ? std::u16string(t) : std::u16string();
      return TRUE;
    }
    case WM_GETTEXTLENGTH: {
      Lock lock(Mutex());
      Window* w = Find(hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_GETTEXT: {
      Lock lock(Mutex());
      Window* w = Find(hwnd);
      return w ? CopyText(w->text, wParam, lParam) : 0;
    }
    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!wp) return 0;
      // WM_SIZE and WM_MOVE after a SetWindowPos come from here, so a window that handles
      // WM_WINDOWPOSCHANGED itself must pass it on to receive them. ShowWindow sets both flags and
      // so causes neither.
      if (!(wp->flags & SWP_NOSIZE)) SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(wp->cx, wp->cy));
      if (!(wp->flags & SWP_NOMOVE)) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(wp->x, wp->y));
      return 0;
    }
    default:
      return 0;
  }
}

// Answers whether the window's own WS_VISIBLE bit was set before, whatever its ancestors show. A
// call that changes nothing returns early, with no message and no repaint.
SELENODIA_API BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
  bool show = cmd != SW_HIDE;
  bool wasVisible;
  {
    Lock lock(Mutex());
    Window* w = WindowOrError(hwnd);
    if (!w) return FALSE;
    wasVisible = (w->style & WS_VISIBLE) != 0;
    if (wasVisible == show) return wasVisible;
  }
  Call(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  WINDOWPOS wp{};
  {
    Lock lock(Mutex());
    // Looked up again because the WM_SHOWWINDOW handler ran without the lock and may have
    // destroyed the window.
    Window* w = Find(hwnd);
    if (!w) return wasVisible;
    if (show) {
      w->style |= WS_VISIBLE;
      InvalidateSubtree(w, true);
    } else {
      RECT vis;
      if (VisibleScreenRect(w, &vis)) {
        // The bit goes off before the invalidation so that the uncovered area is repainted without
        // this window. It is cleared again below for a window that had no visible part, such as
        // one inside a hidden parent.
        w->style &= ~WS_VISIBLE;
        InvalidateScreenBelow(vis, w);
      }
      w->style &= ~WS_VISIBLE;
      if (GetFocus() == hwnd) SetFocusWindow(nullptr);
    }
    FollowWindows();
    wp = WINDOWPOS{hwnd, nullptr, static_cast<int>(w->rect.left), static_cast<int>(w->rect.top),
                   static_cast<int>(w->rect.right - w->rect.left), static_cast<int>(w->rect.bottom - w->rect.top),
                   static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                                     (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW))};
  }
  Call(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  WakeAll();
  return wasVisible;
}

SELENODIA_API BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled;
  {
    Lock lock(Mutex());
    Window* w = WindowOrError(hwnd);
    if (!w) return FALSE;
    wasDisabled = (w->style & WS_DISABLED) != 0;
    // Nothing to do when the state already fits: a disabled window (true) asked to be disabled
    // (!FALSE is true) returns here, so WM_ENABLE is sent only for a real change.
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
  }
  Call(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

SELENODIA_API BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  Lock lock(Mutex());
  Window* w = WindowOrError(hwnd);
  return w && !(w->style & WS_DISABLED);
}

SELENODIA_API HWND WINAPI GetParent(HWND hwnd) {
  Lock lock(Mutex());
  Window* w = WindowOrError(hwnd);
  if (!w) return nullptr;
  // For a top-level window the answer is its owner, which may be null.
  return w->parent ? w->parent : w->owner;
}

UINT selenodia::user::UiMetricChangeMessage() {
  static const UINT message = RegisterWindowMessageW(SH_UIMETRIC_CHANGE);
  return message;
}

namespace {
/* The desktop always covers the screen of the device in use. */
void FollowScreen(Window* w) {
  // No one needs to resize the desktop when the screen changes: its rectangle is refreshed here
  // each time it is asked for.
  if (w && w->handle == S().desktop) w->rect = RECT{0, 0, ScreenWidth(), ScreenHeight()};
}

/* Answers of(window) in *rect; ERROR_INVALID_WINDOW_HANDLE for a bad
 * window or a null rect. */
template <class Of>
BOOL AnswerRect(HWND hwnd, LPRECT rect, Of of) {
  Lock lock(Mutex());
  Window* w = WindowOrError(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  FollowScreen(w);
  *rect = of(w);
  return TRUE;
}
}  // namespace

SELENODIA_API BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  return AnswerRect(hwnd, rect, [](const Window* w) {
    // With no non-client area, the client rectangle is the window's own size moved to the origin.
    return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  });
}

SELENODIA_API BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) { return AnswerRect(hwnd, rect, ScreenRect); }

SELENODIA_API BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT pt) {
  Lock lock(Mutex());
  Window* w = WindowOrError(hwnd);
  if (!w || !pt) return FALSE;
  RECT r = ScreenRect(w);
  pt->x += r.left;
  pt->y += r.top;
  return TRUE;
}

SELENODIA_API BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT pt) {
  Lock lock(Mutex());
  Window* w = WindowOrError(hwnd);
  if (!w || !pt) return FALSE;
  RECT r = ScreenRect(w);
  pt->x -= r.left;
  pt->y -= r.top;
  return TRUE;
}

SELENODIA_API HWND WINAPI WindowFromPoint(POINT pt) {
  Lock lock(Mutex());
  std::vector<Window*> order = PaintOrder();
  // Goes from the top down, and the first window containing the point decides: if that one is
  // disabled, the answer is null and not the window beneath it.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Window* w = *it;
    RECT vis;
    if (!VisibleScreenRect(w, &vis) || !Contains(vis, pt)) continue;
    // A disabled window (or one inside a disabled parent) takes no input.
    for (Window* p = w; p; p = p->parent ? Find(p->parent) : nullptr)
      if (p->style & WS_DISABLED) return nullptr;
    return w->handle;
  }
  return nullptr;
}

// Fills in a WINDOWPOS, lets the window adjust it, applies it under the lock, invalidates what
// changed and reports the outcome. The two messages are sent between and after the lock scopes, so
// the window is looked up again in the second one.
SELENODIA_API BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS wp{};
  {
    Lock lock(Mutex());
    Window* w = WindowOrError(hwnd == S().desktop ? nullptr : hwnd);  // the desktop stays
    if (!w) return FALSE;
    // Values that are to stay are replaced by the current ones, so the handler sees a complete
    // position whatever the caller passed.
    if (flags & SWP_NOMOVE) {
      x = w->rect.left;
      y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
      cx = w->rect.right - w->rect.left;
      cy = w->rect.bottom - w->rect.top;
    }
    wp = WINDOWPOS{hwnd, after, x, y, std::max(cx, 0), std::max(cy, 0), flags};
  }
  if (!(flags & SWP_NOSENDCHANGING)) Call(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  {
    Lock lock(Mutex());
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // Clamped a second time, because the WM_WINDOWPOSCHANGING handler may have written a negative
    // size into the structure.
    wp.cx = std::max(wp.cx, 0);
    wp.cy = std::max(wp.cy, 0);
    RECT oldRect = w->rect;
    RECT oldVis;
    // Must be taken before the new rectangle is stored and before any visibility change, for
    // afterwards the old visible area can no longer be worked out.
    bool wasVisible = VisibleScreenRect(w, &oldVis);
    RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
                 (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
    w->rect = newRect;
    if (sized) {
      // What was invalid outside the new client area is gone with it.
      RECT client{0, 0, newRect.right - newRect.left, newRect.bottom - newRect.top};
      // The pending update area is clipped in place. If nothing of it is left, the request to
      // erase the background lapses too.
      if (!Intersect(&w->update, w->update, client)) w->erase = false;
    }
    bool restacked = false;
    if (!(flags & SWP_NOZORDER)) {
      Restack(w, wp.hwndInsertAfter);
      restacked = true;
    }
    bool shown = false, hidden = false;
    if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
      w->style |= WS_VISIBLE;
      shown = true;
    } else if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
      w->style &= ~WS_VISIBLE;
      hidden = true;
    }
    if (!(flags & SWP_NOREDRAW)) {
      if (wasVisible && (moved || sized || hidden)) {
        RECT newVis;
        if (hidden || !VisibleScreenRect(w, &newVis)) newVis = RECT{};
        // Only what the window no longer covers is repainted below it: a 100-pixel-wide window
        // moved 30 to the right uncovers a strip 30 wide at its old left edge. A hidden window has
        // an empty new area, so its whole old one is repainted.
        for (const RECT& r : Difference(oldVis, newVis)) InvalidateScreenBelow(r, w);
      }
      // A call without SWP_NOZORDER counts as restacked even if the order stays the same, and so
      // repaints the whole subtree; pass the flag when only the size changes to get the cheaper
      // path below.
      if (moved || shown || restacked) {
        InvalidateSubtree(w, true);
      } else if (sized) {
        // Either class style makes any change of size repaint everything, whichever dimension
        // changed.
        bool whole = (w->cls->style & (CS_HREDRAW | CS_VREDRAW)) != 0;
        LONG oldW = oldRect.right - oldRect.left, oldH = oldRect.bottom - oldRect.top;
        LONG newW = newRect.right - newRect.left, newH = newRect.bottom - newRect.top;
        if (whole) {
          InvalidateSubtree(w, true);
        } else {
          // Without those styles only the gained strips are invalidated. Growing from 100x50 to
          // 120x60 gives (100,0,120,60) and (0,50,120,60), which share the corner; shrinking
          // invalidates nothing in the window itself.
          if (newW > oldW) {
            RECT r{oldW, 0, newW, newH};
            InvalidateClient(w, &r, true);
          }
          if (newH > oldH) {
            RECT r{0, oldH, newW, newH};
            InvalidateClient(w, &r, true);
          }
        }
      }
    }
    FollowWindows();
    wp.hwndInsertAfter = after;
    wp.x = newRect.left;
    wp.y = newRect.top;
    wp.cx = newRect.right - newRect.left;
    wp.cy = newRect.bottom - newRect.top;
  }
  Call(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  WakeAll();
  return TRUE;
}

SELENODIA_API BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

SELENODIA_API HWND WINAPI GetDesktopWindow(void) {
  EnsureStarted();
  Lock lock(Mutex());
  State& s = S();
  if (s.desktop && Find(s.desktop)) {
    FollowScreen(Find(s.desktop));
    return s.desktop;
  }
  // This class is not added to the registered ones, so FindClass cannot find it and a program
  // cannot create a second desktop window by its name.
  auto cls = std::make_shared<WindowClass>();
  cls->name = u"#32769";
  cls->proc = DesktopProc;
  auto w = std::make_unique<Window>();
  HWND hwnd = reinterpret_cast<HWND>(s.nextHandle);
  s.nextHandle += 4;
  w->handle = hwnd;
  w->cls = cls;
  w->proc = DesktopProc;
  w->style = WS_VISIBLE;
  w->rect = RECT{0, 0, ScreenWidth(), ScreenHeight()};
  w->thread = std::this_thread::get_id();
  cls->windows = 1;
  s.windows.emplace(hwnd, std::move(w));
  s.desktop = hwnd;  // not in the z-order: it is behind everything and never painted
  return hwnd;
}

namespace selenodia::user {
HWND DesktopHandle() {
  Lock lock(Mutex());
  return S().desktop;
}
}  // namespace selenodia::user

SELENODIA_API int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return ScreenWidth();
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN: return ScreenHeight();
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return Scale(2);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return Scale(13);
    case SM_CYCAPTION:
    case SM_CYMENU: return Scale(26);
    case SM_CXICON:
    case SM_CYICON: return Scale(32);
    case SM_CXSMICON:
    case SM_CYSMICON: return Scale(16);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return Scale(4);
    default: return 0;
  }
}

SELENODIA_API UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock lock(Mutex());
  auto& v = S().registeredMessages;
  std::u16string key = Upper(name);
  // The number follows from the position in the list, the third name getting the first value plus
  // 2. Entries must therefore never be removed or reordered, or numbers already handed out would
  // change their meaning. Asking again for a known name, in any case, gives the same number.
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == key) return static_cast<UINT>(SELENODIA_FIRST_REGISTERED_MESSAGE + i);
  // Keeps the highest number handed out at 0xFFFF.
  if (v.size() >= 0x10000 - SELENODIA_FIRST_REGISTERED_MESSAGE) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  v.push_back(key);
  return static_cast<UINT>(SELENODIA_FIRST_REGISTERED_MESSAGE + v.size() - 1);
}

SELENODIA_API LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetLong(hwnd, index, value, sizeof(LONG)));
}
SELENODIA_API LONG WINAPI GetWindowLongW(HWND hwnd, int index) {
  // Narrowed to 32 bits, so a pointer wider than that, such as a window procedure, comes back
  // whole only from the Ptr variant.
  return static_cast<LONG>(GetLong(hwnd, index, sizeof(LONG)));
}
SELENODIA_API LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  return SetLong(hwnd, index, value, sizeof(LONG_PTR));
}
SELENODIA_API LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) {
  return GetLong(hwnd, index, sizeof(LONG_PTR));
}

SELENODIA_API BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!WindowOrError(hwnd)) return FALSE;
  // Goes through a message and not straight to the stored text, so that a window procedure with
  // its own idea of text can handle it.
  return static_cast<BOOL>(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}
SELENODIA_API int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int max) {
  if (!text || max <= 0) return 0;
  // The buffer is made an empty string first, so the caller finds one even when no procedure fills
  // it in.
  text[0] = 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(text)));
}
SELENODIA_API int WINAPI GetWindowTextLengthW(HWND hwnd) {
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

namespace selenodia::user {
namespace {
std::vector<std::function<void(HWND, HWND)>>& FocusObservers() {
  static auto* v = new std::vector<std::function<void(HWND, HWND)>>;
  return *v;
}
}  // namespace

void AddFocusObserver(std::function<void(HWND from, HWND to)> observer) {
  Lock lock(Mutex());
  FocusObservers().push_back(std::move(observer));
}

std::u16string ClassNameOf(HWND hwnd) {
  Lock lock(Mutex());
  Window* w = Find(hwnd);
  return w ? Upper(w->cls->name) : std::u16string();
}

// A window counts as inside itself. Only parent links are followed, so a dialog is not inside the
// window that owns it. A bad handle gives false.
bool IsInside(HWND hwnd, HWND ancestor) {
  Lock lock(Mutex());
  for (Window* w = Find(hwnd); w; w = w->parent ? Find(w->parent) : nullptr)
    if (w->handle == ancestor) return true;
  return false;
}

void RegisterBuiltInClasses() {
  Lock lock(Mutex());
  for (const BuiltInClass& b : kBuiltInClasses) {
    // The instance stays null, so programs reach these classes through the any-instance pass of
    // FindClass. MakeClass does not look for duplicates, so a second call would list every class
    // twice.
    WNDCLASSW wc{};
    wc.lpfnWndProc = b.proc;
    wc.cbWndExtra = b.wndExtra;
    wc.lpszClassName = b.name;
    MakeClass(&wc);
  }
}

// A copy, so the caller may create or destroy windows while going through it; the handles in it
// can become stale in the meantime.
std::vector<HWND> Children(HWND hwnd) {
  Lock lock(Mutex());
  Window* w = Find(hwnd);
  return w ? w->children : std::vector<HWND>();
}

std::vector<HWND> WindowHandles() {
  Lock lock(Mutex());
  std::vector<HWND> out;
  for (auto& [h, w] : S().windows) out.push_back(h);
  return out;
}
}  // namespace selenodia::user

// The focus is already changed when the messages go out, so GetFocus inside the WM_KILLFOCUS
// handler gives the new window. Setting the focus to where it already is sends nothing.
SELENODIA_API HWND WINAPI SetFocus(HWND hwnd) {
  HWND old;
  std::vector<std::function<void(HWND, HWND)>> observers;
  {
    Lock lock(Mutex());
    if (hwnd && !WindowOrError(hwnd)) return nullptr;
    old = FocusWindow();
    if (old == hwnd) return old;
    SetFocusWindow(hwnd);
    // Copied so that the observers can run without the lock, and so that one which adds another
    // observer does not disturb the loop.
    observers = FocusObservers();
  }
  if (old) Call(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd) Call(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  // Read again because a handler may have moved the focus on. If focus goes from A to B and B's
  // handler passes it to C, the inner call reports B to C and this one A to C, never the outdated
  // B.
  const HWND now = GetFocus();
  RememberDialogFocus(now);
  for (auto& f : observers) f(old, now);
  return old;
}

SELENODIA_API HWND WINAPI GetFocus(void) {
  Lock lock(Mutex());
  return FocusWindow();
}

// The foreground window is simply the uppermost visible top-level window; the focus plays no part
// in it.
SELENODIA_API HWND WINAPI GetForegroundWindow(void) {
  Lock lock(Mutex());
  auto& v = S().topLevels;
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (Window* w = Find(*it); w && Visible(w)) return *it;
  return nullptr;
}

SELENODIA_API BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  Lock lock(Mutex());
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  while (w->parent) w = Find(w->parent);
  // A child stands for its top-level window, which rises only to the top of its own band: an
  // ordinary window stays below the topmost ones. The focus is not moved.
  Restack(w, HWND_TOP);
  return TRUE;
}

SELENODIA_API HWND WINAPI SetCapture(HWND hwnd) {
  Lock lock(Mutex());
  HWND old = CaptureWindow();
  // A null or bad handle ends the capture instead of failing.
  SetCaptureWindow(Find(hwnd) ? hwnd : nullptr);
  return old;
}

SELENODIA_API BOOL WINAPI ReleaseCapture(void) {
  Lock lock(Mutex());
  SetCaptureWindow(nullptr);
  return TRUE;
}

SELENODIA_API HWND WINAPI GetCapture(void) {
  Lock lock(Mutex());
  return CaptureWindow();
}
