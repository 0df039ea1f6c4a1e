// Dialog templates (DIALOG and DIALOGEX) as the dialog manager reads them:
// the input's first byte says how the dialog is made, the rest is the
// template, kept as dialog 100 of a library loaded with
// LoadLibraryExW(LOAD_LIBRARY_AS_DATAFILE).
//
//   bit 0  modal: DialogBoxParamW, ended by a queued automation step
//          (which walks the dialog first); else CreateDialogParamW
//   bit 1  the indirect form too (CreateDialogIndirectParamW or
//          DialogBoxIndirectParamW) on a copy of exactly the template's
//          size, when the template is whole
//   bit 2  a parent window (which a WS_CHILD template needs)
//   bit 3  a modeless dialog is shown and painted
//   bit 4  the template is also the one page of a property sheet
//          (PropertySheetW, ended by a queued step that walks the page
//          and presses Cancel)
//
// Checked: a template that is not whole is refused; a dialog that is made
// holds, in order, every control the template declares (with
// DS_NOFAILCREATE: every one whose class exists), each with its id,
// class, style and text, found by GetDlgItem; every text comes back
// terminated in buffers of any size; a modal dialog answers EndDialog's
// result (a sheet 0 for Cancel); the indirect form makes the same dialog;
// and once the dialog is destroyed the window and GDI object counts are
// where they started.
#include <windows.h>
#include <prsht.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gdi/gdi.h"
#include "selenodia/automation.h"
#include "user/user.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;
namespace automation = selenodia::automation;

namespace {

const WORD kDialogId = 100;
const INT_PTR kEnded = 4242;

// ---- What the template declares -------------------------------------------
// An independent reading of the format, to know what the dialog must hold.

struct Declared {
  std::u16string className;  // the class ordinal's name for ordinals 0x80..0x85
  DWORD style = 0;
  int id = 0;
  std::u16string text;
  bool textOrdinal = false;
};

struct Declaration {
  DWORD style = 0;
  std::u16string caption;
  std::vector<Declared> items;
};

class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : b_(bytes) {}
  bool ok() const { return ok_; }
  uint32_t Word() {
    if (b_.size() - at_ < 2) {
      ok_ = false;
      at_ = b_.size();
      return 0;
    }
    uint32_t w = static_cast<uint8_t>(b_[at_]) | static_cast<uint8_t>(b_[at_ + 1]) << 8;
    at_ += 2;
    return w;
  }
  uint32_t Dword() {
    uint32_t lo = Word();
    return lo | Word() << 16;
  }
  void Skip(size_t n) {
    if (b_.size() - at_ < n) ok_ = false;
    at_ = std::min(b_.size(), at_ + n);
  }
  void Align() { Skip(((at_ + 3) & ~size_t(3)) - at_); }
  std::u16string Text() {
    std::u16string s;
    for (uint32_t c = Word(); ok_ && c; c = Word()) s += static_cast<char16_t>(c);
    return s;
  }
  // A name, or 0xFFFF and an ordinal (answered in `ordinal`).
  std::u16string NameOr(uint32_t* ordinal) {
    *ordinal = 0;
    if (b_.size() - at_ >= 2 && b_[at_] == '\xFF' && b_[at_ + 1] == '\xFF') {
      at_ += 2;
      *ordinal = Word();
      return std::u16string();
    }
    return Text();
  }

 private:
  std::string_view b_;
  size_t at_ = 0;
  bool ok_ = true;
};

bool Declare(std::string_view bytes, Declaration* d) {
  static const char16_t* const kOrdinalClasses[] = {u"BUTTON", u"EDIT", u"STATIC", u"LISTBOX", u"SCROLLBAR",
                                                    u"COMBOBOX"};
  Cursor c(bytes);
  const uint32_t first = c.Word(), second = c.Word();
  const bool ex = first == 1 && second == 0xFFFF;
  if (ex) {
    c.Dword();  // help id
    c.Dword();  // extended style
    d->style = c.Dword();
  } else {
    d->style = first | second << 16;
    c.Dword();
  }
  const uint32_t count = c.Word();
  c.Skip(8);  // x, y, cx, cy
  uint32_t ordinal;
  c.NameOr(&ordinal);  // menu
  c.NameOr(&ordinal);  // class
  d->caption = c.Text();
  if (d->style & DS_SETFONT) {
    c.Skip(ex ? 6 : 2);
    c.Text();
  }
  for (uint32_t i = 0; i < count && c.ok(); ++i) {
    c.Align();
    Declared item;
    if (ex) {
      c.Dword();  // help id
      c.Dword();  // extended style
      item.style = c.Dword();
    } else {
      item.style = c.Dword();
      c.Dword();  // extended style
    }
    c.Skip(8);  // x, y, cx, cy
    item.id = ex ? static_cast<int>(c.Dword()) : static_cast<int>(c.Word());
    item.className = c.NameOr(&ordinal);
    if (ordinal) item.className = ordinal >= 0x80 && ordinal <= 0x85 ? kOrdinalClasses[ordinal - 0x80] : u"";
    item.text = c.NameOr(&ordinal);
    item.textOrdinal = ordinal != 0;
    c.Skip(c.Word());  // creation data
    d->items.push_back(std::move(item));
  }
  return c.ok();
}

std::u16string Upper(std::u16string s) {
  for (char16_t& ch : s)
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - 32);
  return s;
}

bool ClassExists(HINSTANCE instance, const std::u16string& name) {
  if (name.empty()) return false;
  WNDCLASSW wc;
  return GetClassInfoW(nullptr, name.c_str(), &wc) || GetClassInfoW(instance, name.c_str(), &wc);
}

// ---- What the dialog holds -----------------------------------------------------

// The window's text read with GetWindowTextW into buffers of every kind,
// each answer terminated and as long as fits.
std::u16string CheckedText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  FuzzCheck(length >= 0, "a text length is not negative");
  std::vector<WCHAR> whole(size_t(length) + 1, 0xFFFF);
  FuzzCheck(GetWindowTextW(hwnd, whole.data(), length + 1) == length && whole[size_t(length)] == 0,
            "the whole text fits a buffer of its length and the terminator");
  for (int size : {1, 2, 5}) {
    WCHAR small[5] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const int n = GetWindowTextW(hwnd, small, size);
    FuzzCheck(n == std::min(length, size - 1) && small[n] == 0, "a short buffer takes the start, terminated");
    for (int i = 0; i < n; ++i) FuzzCheck(small[i] == whole[size_t(i)], "the start is the text's start");
  }
  return std::u16string(whole.data(), size_t(length));
}

// The dialog against its declaration.
void Walk(HWND dialog, HINSTANCE instance, const Declaration& d) {
  FuzzCheck(IsWindow(dialog), "the dialog made is a window");
  FuzzCheck(CheckedText(dialog) == d.caption, "the dialog's text is its caption");
  std::vector<const Declared*> expected;
  for (const Declared& item : d.items)
    if (!(d.style & DS_NOFAILCREATE) || ClassExists(instance, item.className)) expected.push_back(&item);
  const std::vector<HWND> controls = selenodia::user::Children(dialog);
  FuzzCheck(controls.size() == expected.size(), "the dialog holds every control its template declares");
  for (size_t i = 0; i < controls.size(); ++i) {
    const HWND c = controls[i];
    const Declared& item = *expected[i];
    FuzzCheck(GetParent(c) == dialog && GetDlgCtrlID(c) == item.id, "a control has its template's id");
    HWND found = GetDlgItem(dialog, item.id);
    FuzzCheck(found && GetDlgCtrlID(found) == item.id, "GetDlgItem finds a control of each id");
    FuzzCheck(selenodia::user::ClassNameOf(c) == Upper(item.className), "a control is of its template's class");
    const DWORD style = static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE));
    FuzzCheck(((style ^ (item.style | WS_CHILD)) & ~DWORD(WS_VISIBLE)) == 0, "a control has its template's style");
    const std::u16string text = CheckedText(c);
    const std::u16string cls = Upper(item.className);
    if (cls == u"STATIC" || cls == u"BUTTON" || cls == u"EDIT")
      FuzzCheck(text == item.text, "a control's text is its template's");
  }
}

// ---- Making the dialog ----------------------------------------------------------

HWND initialised = nullptr;

INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    initialised = hwnd;
    return TRUE;
  }
  return FALSE;
}

// One dialog made one way; true when it was made.
bool Make(HINSTANCE module, const void* indirect, bool modal, bool paint, HWND parent, const Declaration& d) {
  initialised = nullptr;
  if (modal) {
    bool walked = false;
    automation::QueueModalStep([&] {
      FuzzCheck(initialised != nullptr, "a modal dialog got WM_INITDIALOG before its loop");
      Walk(initialised, module, d);
      walked = true;
      EndDialog(initialised, kEnded);
    });
    const INT_PTR result =
        indirect ? DialogBoxIndirectParamW(module, static_cast<LPCDLGTEMPLATEW>(indirect), parent, Proc, 0)
                 : DialogBoxParamW(module, MAKEINTRESOURCEW(kDialogId), parent, Proc, 0);
    automation::ClearAnswers();
    FuzzCheck(result == (walked ? kEnded : -1), "a modal dialog answers EndDialog's result, or -1");
    FuzzCheck(!parent || IsWindowEnabled(parent), "the owner is enabled again");
    return walked;
  }
  HWND dialog = indirect ? CreateDialogIndirectParamW(module, static_cast<LPCDLGTEMPLATEW>(indirect), parent, Proc, 0)
                         : CreateDialogParamW(module, MAKEINTRESOURCEW(kDialogId), parent, Proc, 0);
  if (!dialog) return false;
  FuzzCheck(initialised == dialog, "a dialog gets WM_INITDIALOG");
  Walk(dialog, module, d);
  if (paint) {
    ShowWindow(dialog, SW_SHOW);
    automation::PumpUntilIdle(200);
  }
  FuzzCheck(DestroyWindow(dialog), "a dialog is destroyed");
  return true;
}

// The template as the one page of a property sheet; true when the page
// was made.
bool MakeSheet(HINSTANCE module, HWND parent, const Declaration& d) {
  initialised = nullptr;
  bool walked = false;
  automation::QueueModalStep([&] {
    FuzzCheck(initialised != nullptr && GetParent(initialised) == automation::ActiveDialog(),
              "a sheet shows its page");
    Walk(initialised, module, d);
    walked = true;
    FuzzCheck(automation::PressCancel(), "a sheet has its Cancel");
  });
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.hInstance = module;
  page.pszTemplate = MAKEINTRESOURCEW(kDialogId);
  page.pfnDlgProc = Proc;
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.hwndParent = parent;
  header.hInstance = module;
  header.pszCaption = TEXT("sheet");
  header.nPages = 1;
  header.ppsp = &page;
  const INT_PTR result = PropertySheetW(&header);
  automation::ClearAnswers();
  FuzzCheck(result == (walked ? 0 : -1), "a sheet answers 0 for Cancel, or -1 without a page");
  return walked;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDevice();
  automation::PumpUntilIdle();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string_view tmpl(reinterpret_cast<const char*>(data) + 1, size - 1);
  Declaration d;
  const bool whole = Declare(tmpl, &d);

  const size_t windows = automation::WindowCount();
  const int objects = selenodia::gdi::LiveObjectCounts().Total();
  FuzzDevice().WriteFile("Windows/dlg.dll",
                         selenodia::fuzz::ResourceLibrary(selenodia::fuzz::OneResourceBlock(5, kDialogId, 0x411, tmpl)));
  HMODULE module = LoadLibraryExW(TEXT("\\Windows\\dlg.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  FuzzCheck(module != nullptr, "the library file loads");
  HWND parent = nullptr;
  if (mode & 4) {
    parent = CreateWindowExW(0, TEXT("STATIC"), TEXT("parent"), WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                             nullptr, nullptr, nullptr);
    FuzzCheck(parent != nullptr, "the parent window is made");
  }
  const bool modal = mode & 1, paint = (mode & 8) != 0;

  SetLastError(0);
  const bool made = Make(module, nullptr, modal, paint, parent, d);
  if (!whole) {
    FuzzCheck(!made, "a template that is not whole is refused");
    if (!modal) FuzzCheck(GetLastError() == ERROR_INVALID_DATA, "a template that is not whole is invalid data");
  } else if (mode & 2) {
    // The same template from memory, in a buffer of exactly its size: the
    // reader must not look past it.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[tmpl.size()]);
    std::copy(tmpl.begin(), tmpl.end(), copy.get());
    FuzzCheck(Make(module, copy.get(), modal, paint, parent, d) == made, "the indirect form makes the same dialog");
  }
  if (mode & 16) {
    const bool page = MakeSheet(module, parent, d);
    FuzzCheck(whole || !page, "a template that is not whole makes no page");
  }
  if (parent) FuzzCheck(DestroyWindow(parent), "the parent is destroyed");
  automation::PumpUntilIdle(200);
  FuzzCheck(FreeLibrary(module), "a data library is freed");
  FuzzCheck(automation::WindowCount() == windows, "every window made is gone");
  FuzzCheck(selenodia::gdi::LiveObjectCounts().Total() == objects, "every GDI object made is deleted");
  return 0;
}
