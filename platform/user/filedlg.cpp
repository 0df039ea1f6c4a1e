/*
 * filedlg.cpp: GetOpenFileNameW, the device's file chooser (commdlg.h).
 *
 * A full-screen dialog: the folder shown, a list of its sub-folders and of
 * the files that match the chosen filter pair (each pattern of the pair
 * looked up with the file system's own matching), the filters, the name
 * field, and OK and Cancel in the caption. Paths are device paths; ".."
 * and "." in a typed name are resolved before the file system sees it.
 */
#include <algorithm>

#include <commdlg.h>

#include "user/internal.h"

namespace selenodia::user {

namespace {

constexpr int kFolderLabel = 1100, kList = 1101, kFilter = 1102, kName = 1103;

// One row of the list. The ".." row has both flags set, so code that treats it specially must test
// parent before folder.
struct Entry {
  std::u16string name;
  bool folder = false;
  bool parent = false;  // ".."
};

// All the state of one call. It lives on the stack of GetOpenFileNameW, and the dialog and its
// list hold plain pointers to it, so it must outlast both windows.
struct Chooser {
  OPENFILENAMEW* ofn = nullptr;
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  // Counts from 0, while nFilterIndex in the caller's structure counts from 1.
  int filter = 0;
  // Kept in the form Normalise gives: a leading backslash and none at the end, except for the root
  // itself. Join and ParentOf rely on this.
  std::u16string folder = u"\\";
  std::vector<Entry> entries;
  // Both are indices into entries: the highlighted row, -1 for none, and the row drawn at the top.
  int selected = -1, first = 0;
  HWND dialog = nullptr, label = nullptr, list = nullptr, combo = nullptr, name = nullptr;
  HWND typeText = nullptr, nameText = nullptr;
  // refused is set when a name is turned down and stays set, even if a later name is accepted.
  bool chosen = false, refused = false;
  std::u16string result;
  ModalQuestion question;  // what it asks, kept up to date for its watch
  std::unique_ptr<ModalWatch> watch;
};

// The code that CommDlgExtendedError reports, one for the whole process. Callers hold Mutex()
// while they read or write it.
DWORD& LastError() {
  static DWORD e = 0;
  return e;
}

/* "\A\B" from any spelling: separators '\' or '/', "." dropped, ".."
 * going up (never above the root). */
std::u16string Normalise(const std::u16string& path) {
  std::vector<std::u16string> parts;
  size_t at = 0;
  // The bound is inclusive so that a path ending in a separator finishes with one empty part,
  // which is dropped. "\A/.\B\..\C" leaves the parts A and C and gives "\A\C".
  while (at <= path.size()) {
    size_t next = path.find_first_of(u"\\/", at);
    std::u16string part = path.substr(at, next == std::u16string::npos ? std::u16string::npos : next - at);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    if (next == std::u16string::npos) break;
    at = next + 1;
  }
  std::u16string out;
  for (const std::u16string& p : parts) out += u"\\" + p;
  return out.empty() ? u"\\" : out;
}

// The root already ends in its separator, so adding another would give "\\name".
std::u16string Join(const std::u16string& folder, const std::u16string& name) {
  return folder == u"\\" ? u"\\" + name : folder + u"\\" + name;
}

// "\A\B" gives "\A"; "\A" and the root both give the root, so going up stops there.
std::u16string ParentOf(const std::u16string& path) {
  size_t cut = path.find_last_of(u'\\');
  return cut == std::u16string::npos || cut == 0 ? u"\\" : path.substr(0, cut);
}

std::u16string NameOf(const std::u16string& path) {
  size_t cut = path.find_last_of(u'\\');
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

DWORD Attributes(const std::u16string& path) { return GetFileAttributesW(path.c_str()); }
// INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included. Without the first test a
// missing path would count as a folder.
bool IsFolder(const std::u16string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
bool Exists(const std::u16string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

std::u16string Trim(const std::u16string& s) {
  size_t a = s.find_first_not_of(u' '), b = s.find_last_not_of(u' ');
  return a == std::u16string::npos ? std::u16string() : s.substr(a, b - a + 1);
}

/* The names in `folder` matching `pattern`: folders or files. */
std::vector<std::u16string> Find(const std::u16string& folder, const std::u16string& pattern, bool folders) {
  std::vector<std::u16string> out;
  WIN32_FIND_DATAW data;
  // No match and a folder that can't be read look the same to the caller: an empty list.
  HANDLE h = FindFirstFileW(Join(folder, pattern).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder == folders) out.emplace_back(data.cFileName);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return out;
}

int RowHeight() { return SystemTextHeight() + Scale(4); }

// Whole rows between the top and bottom borders; a row cut off at the bottom does not count. An
// inner height of 205 with rows of 20 gives 10. The minimum of 1 keeps a very small list usable
// for scrolling and painting.
int VisibleRows(const Chooser& c) {
  RECT r;
  GetClientRect(c.list, &r);
  return std::max(1, static_cast<int>(r.bottom - 2 * Scale(1)) / RowHeight());
}

// 0 means that everything fits and there is no strip. Painting and the hit test both use this, so
// the strip is where a tap expects it.
int ScrollWidth(const Chooser& c) {
  return static_cast<int>(c.entries.size()) > VisibleRows(c) ? Scale(13) : 0;
}

// Rebuilds the rows from c.folder and the current filter: ".." unless at the root, then the
// sub-folders, then the files, the last two sorted without regard to case. It writes to the label,
// the list and the watch, so these must exist before the first call.
void Relist(Chooser& c) {
  c.entries.clear();
  if (c.folder != u"\\") c.entries.push_back(Entry{u"..", true, true});
  auto byName = [](const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; };
  std::vector<std::u16string> folders = Find(c.folder, u"*", true);
  std::sort(folders.begin(), folders.end(), byName);
  for (const std::u16string& f : folders) c.entries.push_back(Entry{f, true, false});
  std::vector<std::u16string> files;
  std::u16string patterns = c.filters.empty() ? u"*.*" : c.filters[static_cast<size_t>(c.filter)].second;
  size_t at = 0;
  // Takes the patterns between semicolons one by one. A file that matches several, such as a.txt
  // with "*.txt;a*", is added once, as names are compared without regard to case.
  while (at <= patterns.size()) {
    size_t next = patterns.find(u';', at);
    std::u16string p = Trim(patterns.substr(at, next == std::u16string::npos ? std::u16string::npos : next - at));
    if (!p.empty())
      for (const std::u16string& f : Find(c.folder, p, false))
        if (std::none_of(files.begin(), files.end(), [&](const std::u16string& g) { return lstrcmpiW(g.c_str(), f.c_str()) == 0; }))
          files.push_back(f);
    if (next == std::u16string::npos) break;
    at = next + 1;
  }
  std::sort(files.begin(), files.end(), byName);
  for (const std::u16string& f : files) c.entries.push_back(Entry{f, false, false});
  // The old indices belong to the previous rows and could lie past the end of the new ones.
  c.selected = -1;
  c.first = 0;
  SetWindowTextW(c.label, c.folder.c_str());
  InvalidateRect(c.list, nullptr, TRUE);
  c.question.folder = c.folder;
  c.question.listing.clear();
  // The trailing backslash tells folders from files in the listing given to the watch.
  for (const Entry& e : c.entries) c.question.listing.push_back(e.folder ? e.name + u"\\" : e.name);
  c.watch->Changed(c.question);
}

void Open(Chooser& c, const std::u16string& folder) {
  c.folder = folder;
  Relist(c);
}

/* A tap or Return on an entry: a folder opens, a file's name goes into
 * the name field. */
void Pick(Chooser& c, int index, bool confirmFile);

// Acts on the name field: a folder is opened, an acceptable file name ends the dialog, and a
// refused one shows a message and leaves the dialog open for another try.
void Confirm(Chooser& c) {
  WCHAR buffer[MAX_PATH * 2];
  GetWindowTextW(c.name, buffer, MAX_PATH * 2);
  std::u16string typed = Trim(buffer);
  if (typed.empty()) {
    // With nothing typed, OK opens the highlighted folder. Pick does not come back here for a
    // folder, so the two functions can't call each other endlessly.
    if (c.selected >= 0 && c.entries[static_cast<size_t>(c.selected)].folder) Pick(c, c.selected, false);
    return;
  }
  // A name that starts with a separator counts from the root, others from the folder shown. In
  // "\My Documents", "..\a.txt" becomes "\a.txt".
  std::u16string target = Normalise(typed[0] == u'\\' || typed[0] == u'/' ? typed : Join(c.folder, typed));
  if (IsFolder(target)) {
    SetWindowTextW(c.name, u"");
    Open(c, target);
    return;
  }
  DWORD flags = c.ofn->Flags;
  const WCHAR* defExt = c.ofn->lpstrDefExt;
  // Looks at the last part alone, so that a dot in a folder's name does not pass for an extension.
  bool hasExtension = NameOf(target).find(u'.') != std::u16string::npos;
  if (!Exists(target) && defExt && *defExt && !hasExtension) {
    std::u16string withExt = target + u"." + defExt;
    // With "txt" as the default, "notes" becomes "notes.txt" if that file exists or the file need
    // not exist. Otherwise the name stays as typed, and the message below shows it that way.
    if (Exists(withExt) || !(flags & OFN_FILEMUSTEXIST)) target = withExt;
  }
  bool folderMissing = !IsFolder(ParentOf(target));
  bool fileMissing = !Exists(target);
  // A missing folder is refused under either flag, a missing file under OFN_FILEMUSTEXIST alone.
  // With neither flag set any name passes.
  if (((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && folderMissing) ||
      ((flags & OFN_FILEMUSTEXIST) && fileMissing)) {
    c.refused = true;
    bool ja = Japanese();
    std::u16string text = NameOf(target) + (folderMissing ? (ja ? u"\nフォルダが見つかりません。パスを確認してください。"
                                                                 : u"\nThe folder was not found. Check the path.")
                                                          : (ja ? u"\nファイルが見つかりません。ファイル名を確認してください。"
                                                                : u"\nThe file was not found. Check the file name."));
    WCHAR title[128];
    GetWindowTextW(c.dialog, title, 128);
    MessageBoxW(c.dialog, text.c_str(), title, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The result is stored before the dialog ends, because GetOpenFileNameW reads chosen and result
  // once RunDialog returns.
  c.result = target;
  c.chosen = true;
  EndDialog(c.dialog, 1);
}

void Pick(Chooser& c, int index, bool confirmFile) {
  // The list passes its selection here on Return, and that may be -1.
  if (index < 0 || index >= static_cast<int>(c.entries.size())) return;
  // A copy, since Open clears c.entries and a reference into it would dangle.
  Entry e = c.entries[static_cast<size_t>(index)];
  if (e.parent) {
    Open(c, ParentOf(c.folder));
  } else if (e.folder) {
    Open(c, Join(c.folder, e.name));
  } else {
    c.selected = index;
    // Confirm reads the name field and not the selection, so the name has to be there before it is
    // called.
    SetWindowTextW(c.name, e.name.c_str());
    InvalidateRect(c.list, nullptr, FALSE);
    if (confirmFile) Confirm(c);
  }
}

/* ---- The list -------------------------------------------------------------- */

void ShowSelected(Chooser& c) {
  c.first = FirstRowShowing(c.selected, c.first, VisibleRows(c), static_cast<int>(c.entries.size()));
  InvalidateRect(c.list, nullptr, FALSE);
}

void PaintList(HWND hwnd, Chooser& c) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  int border = Scale(1), row = RowHeight(), scroll = ScrollWidth(c);
  FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
  Frame(dc, client, GetSysColor(COLOR_WINDOWFRAME), border);
  int visible = VisibleRows(c), count = static_cast<int>(c.entries.size());
  int icon = std::max(4, SystemTextHeight() - Scale(4));
  // Stops at the last entry or the last whole row, whichever comes first.
  for (int i = c.first; i < std::min(count, c.first + visible); ++i) {
    const Entry& e = c.entries[static_cast<size_t>(i)];
    // FileListProc turns a tap's y back into a row with the same border and row height, so a
    // change to this geometry must be made there too.
    RECT r{border, border + (i - c.first) * row, client.right - border - scroll, border + (i - c.first + 1) * row};
    bool hot = i == c.selected;
    if (hot) FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
    RECT mark{r.left + Scale(3), r.top + (row - icon) / 2, r.left + Scale(3) + icon, r.top + (row - icon) / 2 + icon};
    if (e.folder) {
      FillSolid(dc, mark, RGB(224, 176, 48));  // a folder
      // The tab on the folder's upper left edge.
      FillSolid(dc, RECT{mark.left, mark.top - Scale(1), mark.left + icon / 2, mark.top + Scale(1)}, RGB(224, 176, 48));
    } else {
      // Filled with the window colour even on a highlighted row, so the sheet stands out from the
      // highlight.
      FillSolid(dc, mark, GetSysColor(COLOR_WINDOW));  // a sheet of paper
      Frame(dc, mark, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_BTNSHADOW), Scale(1));
    }
    DrawTextAt(dc, mark.right + Scale(4), r.top + (row - SystemTextHeight()) / 2, e.name,
               GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  }
  if (scroll) {
    RECT strip{client.right - border - scroll, border, client.right - border, client.bottom - border};
    PaintScrollStrip(dc, strip, c.first, visible, count);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK FileListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // ChooserProc fills this slot after the window is created. Messages that arrive before then take
  // the default path.
  auto* c = reinterpret_cast<Chooser*>(GetWindowLongPtrW(hwnd, 0));
  if (!c) return DefWindowProcW(hwnd, msg, wParam, lParam);
  int count = static_cast<int>(c->entries.size());
  switch (msg) {
    case WM_PAINT: PaintList(hwnd, *c); return 0;
    // PaintList fills the whole client area itself, so erasing first would be wasted drawing.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      RECT client;
      GetClientRect(hwnd, &client);
      int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      int visible = VisibleRows(*c);
      // Taps on the strip are handled before the rows: the upper half pages one way, the lower
      // half the other, and the selection stays.
      if (ScrollWidth(*c) && x >= client.right - Scale(1) - ScrollWidth(*c)) {
        c->first = FirstRowAfterPage(c->first, y < client.bottom / 2, visible, count);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      }
      int i = c->first + (y - Scale(1)) / RowHeight();
      // With a border of 1 and rows of 20, y = 45 is the third visible row. The test on y is
      // needed because division rounds towards zero: y = 0 would otherwise land on the first row.
      // A tap below the last whole row does nothing.
      if (y >= Scale(1) && i < std::min(count, c->first + visible)) Pick(*c, i, false);
      return 0;
    }
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_UP:
          // From no selection (-1), Up and Down both go to row 0. In an empty list the selection
          // must stay -1, as 0 would be out of range.
          if (count) c->selected = std::max(0, c->selected - 1);
          ShowSelected(*c);
          break;
        case VK_DOWN:
          if (count) c->selected = std::min(count - 1, c->selected + 1);
          ShowSelected(*c);
          break;
        case VK_BACK:
          if (c->folder != u"\\") Open(*c, ParentOf(c->folder));
          break;
        default: break;
      }
      return 0;
    case WM_CHAR:
      // Return on a file both fills in its name and confirms it; a tap fills in the name and waits
      // for OK.
      if (wParam == u'\r') Pick(*c, c->selected, true);
      return 0;
    case WM_GETDLGCODE: {
      // Return opens or chooses the selected entry; the other keys are the dialog's.
      const auto* m = reinterpret_cast<const MSG*>(lParam);
      // lParam is the message the dialog manager is asking about, or null for a general query.
      bool enter = m && ((m->message == WM_KEYDOWN && m->wParam == VK_RETURN) ||
                         (m->message == WM_CHAR && m->wParam == u'\r'));
      // With no row selected Return is not claimed, so it goes to the dialog's default button, OK.
      return DLGC_WANTARROWS | (enter && c->selected >= 0 ? DLGC_WANTALLKEYS : 0);
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

namespace {

/* ---- The dialog ---------------------------------------------------------------- */

HWND Child(HWND parent, const WCHAR* cls, const WCHAR* text, DWORD style, int id) {
  // Created with no size; Layout gives the children their places once the dialog has its final
  // size.
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

const char16_t* TypeLabel() { return Japanese() ? u"種類:" : u"Type:"; }
const char16_t* NameLabel() { return Japanese() ? u"名前:" : u"Name:"; }

// Places the two field rows from the bottom up and gives the list what is left. With h = 320, a
// caption of 24, text of 14, margins of 4 and rows of 20, the name row starts at 296, the type row
// at 272 and the list at 46, with a height of 222.
void Layout(Chooser& c) {
  RECT client;
  GetClientRect(c.dialog, &client);
  int w = static_cast<int>(client.right), h = static_cast<int>(client.bottom);
  int textH = SystemTextHeight(), captionH = CaptionHeight(), margin = Scale(4), rowH = textH + Scale(6);
  const char16_t* typeLabel = TypeLabel();
  const char16_t* nameLabel = NameLabel();
  // Both labels get the width of the wider one, so the two fields line up in either language.
  int labelW = static_cast<int>(std::max(MeasureText(typeLabel).cx, MeasureText(nameLabel).cx)) + Scale(4);
  SetWindowPos(c.label, nullptr, margin, captionH + margin, w - 2 * margin, textH, SWP_NOZORDER);
  int listTop = captionH + 2 * margin + textH;
  int typeTop = h - 2 * (rowH + margin);
  int nameTop = h - (rowH + margin);
  SetWindowPos(c.list, nullptr, margin, listTop, w - 2 * margin, typeTop - margin - listTop, SWP_NOZORDER);
  SetWindowPos(c.typeText, nullptr, margin, typeTop + (rowH - textH) / 2, labelW, textH, SWP_NOZORDER);
  SetWindowPos(c.nameText, nullptr, margin, nameTop + (rowH - textH) / 2, labelW, textH, SWP_NOZORDER);
  SetWindowPos(c.combo, nullptr, margin + labelW, typeTop, w - 2 * margin - labelW, rowH, SWP_NOZORDER);
  SetWindowPos(c.name, nullptr, margin + labelW, nameTop, w - 2 * margin - labelW, rowH, SWP_NOZORDER);
  PlaceCaptionButtons(GetDlgItem(c.dialog, IDOK), GetDlgItem(c.dialog, IDCANCEL), w, captionH);
}

INT_PTR CALLBACK ChooserProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* c = reinterpret_cast<Chooser*>(lParam);
    // Later messages find the chooser through this slot; until it is set they are left unhandled.
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    c->dialog = hwnd;
    bool ja = Japanese();
    Child(hwnd, u"BUTTON", u"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
    Child(hwnd, u"BUTTON", ja ? u"キャンセル" : u"Cancel", WS_TABSTOP, IDCANCEL);
    c->label = Child(hwnd, u"STATIC", u"", SS_LEFTNOWORDWRAP | SS_NOPREFIX, kFolderLabel);
    c->list = Child(hwnd, kFileListClass, u"", WS_TABSTOP, kList);
    // Must come before Relist, or the list would paint without its rows.
    SetWindowLongPtrW(c->list, 0, reinterpret_cast<LONG_PTR>(c));
    // The combo box's given height makes room for its list.
    c->combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 0, 10,
                               RowHeight() * 7, hwnd, reinterpret_cast<HMENU>(kFilter), nullptr, nullptr);
    c->name = Child(hwnd, u"EDIT", u"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kName);
    c->typeText = Child(hwnd, u"STATIC", TypeLabel(), 0, -1);
    c->nameText = Child(hwnd, u"STATIC", NameLabel(), 0, -1);
    for (const auto& f : c->filters) SendMessageW(c->combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
    SendMessageW(c->combo, CB_SETCURSEL, static_cast<WPARAM>(c->filter), 0);
    if (c->ofn->lpstrFile && c->ofn->nMaxFile) {
      // The search for the terminator stops at nMaxFile, so an unterminated buffer is not read
      // past its end.
      std::u16string given(c->ofn->lpstrFile, std::find(c->ofn->lpstrFile, c->ofn->lpstrFile + c->ofn->nMaxFile, 0));
      SetWindowTextW(c->name, NameOf(given).c_str());
    }
    // Runs after the children are made, because it sets the label's text and redraws the list.
    Relist(*c);
    SetFocus(c->name);
    // Selects the whole name, so the first key typed replaces it.
    SendMessageW(c->name, EM_SETSEL, 0, -1);
    // FALSE keeps the dialog manager from moving the focus away from the name field.
    return FALSE;
  }
  auto* c = reinterpret_cast<Chooser*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (!c) return FALSE;
  if (msg == WM_SIZE && c->list) {
    Layout(*c);  // a full-screen dialog: the screen changed
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    switch (LOWORD(wParam)) {
      case IDOK: Confirm(*c); return TRUE;
      // chosen stays false, which is how GetOpenFileNameW recognises a cancel.
      case IDCANCEL: EndDialog(hwnd, 0); return TRUE;
      case kFilter:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
          // CB_GETCURSEL answers -1 when nothing is selected; the first filter is used then, as
          // Relist indexes filters with this value.
          c->filter = std::max(0, static_cast<int>(SendMessageW(c->combo, CB_GETCURSEL, 0, 0)));
          Relist(*c);
        }
        return TRUE;
      default: return FALSE;
    }
  }
  return FALSE;
}

/* The folder shown first. */
std::u16string StartFolder(const OPENFILENAMEW& ofn) {
  // Tries the caller's initial folder, then the folder of the given file, then "\My Documents",
  // and falls back to the root. A candidate that is not an existing folder is passed over.
  if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) {
    std::u16string d = Normalise(ofn.lpstrInitialDir);
    if (IsFolder(d)) return d;
  }
  if (ofn.lpstrFile && ofn.nMaxFile) {
    std::u16string given(ofn.lpstrFile, std::find(ofn.lpstrFile, ofn.lpstrFile + ofn.nMaxFile, 0));
    // A bare file name says nothing about a folder and would only lead to the root.
    if (given.find(u'\\') != std::u16string::npos) {
      std::u16string d = ParentOf(Normalise(given));
      if (IsFolder(d)) return d;
    }
  }
  if (IsFolder(u"\\My Documents")) return u"\\My Documents";
  return u"\\";
}

std::vector<std::pair<std::u16string, std::u16string>> Filters(const WCHAR* p) {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  // The list is pairs of terminated strings, ended by an empty one: "Text\0*.txt\0\0" gives one
  // pair. A description with no pattern after it ends the list and is dropped. Null gives no
  // pairs.
  while (p && *p) {
    std::u16string description = p;
    p += description.size() + 1;
    if (!*p) break;
    std::u16string pattern = p;
    p += pattern.size() + 1;
    out.emplace_back(description, pattern);
  }
  return out;
}

/* Copies text into a buffer of `size` characters; false when it does not
 * fit with its terminator. */
bool Store(WCHAR* out, DWORD size, const std::u16string& text) {
  // Five characters need a size of at least 6. Nothing is written when the text does not fit.
  if (!out || size <= text.size()) return false;
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return true;
}

}  // namespace

}  // namespace selenodia::user

using namespace selenodia::user;

SELENODIA_API DWORD WINAPI CommDlgExtendedError(void) {
  Lock lock(Mutex());
  return LastError();
}

SELENODIA_API BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  // Records the code for CommDlgExtendedError and gives the FALSE that the caller returns.
  auto fail = [](DWORD error) {
    Lock lock(Mutex());
    LastError() = error;
    return FALSE;
  };
  if (!ofn || (ofn->lStructSize != 76 && ofn->lStructSize != sizeof(OPENFILENAMEW))) return fail(CDERR_STRUCTSIZE);
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) return fail(CDERR_INITIALIZATION);
  // A handle that is no longer a window is treated as no owner.
  HWND owner = ofn->hwndOwner && IsWindow(ofn->hwndOwner) ? ofn->hwndOwner : nullptr;
  Chooser c;
  c.ofn = ofn;
  c.filters = Filters(ofn->lpstrFilter);
  // 0 or an index past the last pair leaves the first filter chosen.
  if (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= c.filters.size()) c.filter = static_cast<int>(ofn->nFilterIndex) - 1;
  c.folder = StartFolder(*ofn);

  c.question.kind = ModalKind::FileChooser;
  c.question.owner = owner;
  c.question.flags = ofn->Flags;
  c.question.filters = c.filters;
  c.question.filterIndex = ofn->nFilterIndex;
  c.question.folder = c.folder;
  // Must come before the dialog is created: WM_INITDIALOG calls Relist, which reports to this
  // watch.
  c.watch = WatchModal(c.question);

  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION;
  t.caption = ofn->lpstrTitle && *ofn->lpstrTitle ? std::u16string(ofn->lpstrTitle)
                                                  : std::u16string(Japanese() ? u"開く" : u"Open");
  // Full screen: the template's size in dialog units does not matter.
  SIZE base{1, 1};
  {
    LONG units = GetDialogBaseUnits();
    base = SIZE{LOWORD(units), HIWORD(units)};
  }
  t.cx = ScreenWidth() * 4 / std::max<LONG>(1, base.cx) + 4;
  t.cy = ScreenHeight() * 8 / std::max<LONG>(1, base.cy) + 8;
  HWND dialog = CreateDialogFromTemplate(ofn->hInstance, t, owner, ChooserProc, reinterpret_cast<LPARAM>(&c), true);
  // Also the first point where c.dialog and the child windows can be relied on, since
  // WM_INITDIALOG sets them.
  if (!dialog) return fail(CDERR_DIALOGFAILURE);
  SetWindowPos(dialog, nullptr, 0, 0, ScreenWidth(), ScreenHeight(), SWP_NOZORDER);
  Layout(c);

  // Its answers are OK and Cancel in the caption; a name is typed into its field.
  for (int id : {IDOK, IDCANCEL}) {
    HWND button = GetDlgItem(dialog, id);
    RECT rc;
    GetClientRect(button, &rc);
    c.question.choices.push_back(ModalChoice{id, WindowText(button), 0, true, button, rc});
  }
  c.question.field = c.name;
  RunDialog(dialog, owner, c.question, *c.watch);
  c.watch->Ended(ModalAnswer(c.chosen ? IDOK : IDCANCEL, c.chosen ? c.result : std::u16string(), c.refused));
  // A cancel returns FALSE with code 0, which lets the caller tell it from an error.
  if (!c.chosen) return fail(0);
  if (!Store(ofn->lpstrFile, ofn->nMaxFile, c.result)) {
    // The first character carries the size needed, terminator included: 21 for a path of 20
    // characters. It is capped at 0xFFFF, the most a character can hold.
    if (ofn->nMaxFile >= 1) ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(c.result.size() + 1, 0xFFFF));
    return fail(FNERR_BUFFERTOOSMALL);
  }
  std::u16string name = NameOf(c.result);
  // For "\My Documents\a.txt" the path has 19 characters and the name 5, so the name starts at 14
  // and the extension at 16.
  ofn->nFileOffset = static_cast<WORD>(c.result.size() - name.size());
  size_t dot = name.find_last_of(u'.');
  // Without a dot the offset points at the terminator, so the extension reads as empty.
  ofn->nFileExtension = static_cast<WORD>(dot == std::u16string::npos ? c.result.size() : ofn->nFileOffset + dot + 1);
  // The title is optional: if its buffer is too small it is left as it was and the call still
  // succeeds.
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) Store(ofn->lpstrFileTitle, ofn->nMaxFileTitle, name);
  ofn->nFilterIndex = static_cast<DWORD>(c.filter + 1);
  {
    // Clears the code of an earlier failed call.
    Lock lock(Mutex());
    LastError() = 0;
  }
  return TRUE;
}
