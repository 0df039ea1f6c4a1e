// Dialogs made from templates: dialog units, creation, the dialog
// procedure's results, the dialog manager's keys and Tab order.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "dialog_test_support.h"

namespace {

using namespace dialogtest;

// A dialog procedure that logs what it gets and answers through `Answer`
// (kDefault: not handled).
struct Logged {
  // Only the raw values are kept. What a pointer in lParam refers to may be gone by the time a
  // test reads the log, so tests compare the values and do not follow them.
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
// Lives across tests, so the fixture empties it before and after each one.
std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}
// Has to differ from whatever an Answer wants to return: 0 and 1 are real results, and so is a
// brush handle.
constexpr INT_PTR kDefault = -12345;
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>& Answer() {
  static std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> f;
  return f;
}
// Logs first and answers second, so messages that an Answer itself causes come after the one being
// handled. Without an Answer, TRUE for WM_INITDIALOG asks for the default focus and FALSE leaves
// the rest to the dialog manager.
INT_PTR CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Log().push_back(Logged{hwnd, msg, wParam, lParam});
  if (Answer()) {
    INT_PTR r = Answer()(hwnd, msg, wParam, lParam);
    if (r != kDefault) return r;
  }
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// The notification codes of WM_COMMAND from control `id`, in order.
std::vector<UINT> Codes(int id) {
  // The low word of wParam is the control's id and the high word the code, so MAKEWPARAM(IDC_EDIT,
  // EN_CHANGE) adds EN_CHANGE to Codes(IDC_EDIT).
  std::vector<UINT> out;
  for (const Logged& l : Log())
    if (l.msg == WM_COMMAND && LOWORD(l.wParam) == id) out.push_back(HIWORD(l.wParam));
  return out;
}

// Log and Answer are shared by the whole program, so both are reset on each side of a test;
// otherwise one test's procedure would answer the next test's dialog.
class Dialogs : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Log().clear();
    Answer() = nullptr;
  }
  void TearDown() override {
    // The base class goes first, so messages sent while it tears down still reach the test's
    // Answer. The test's locals are gone by then, so a test whose Answer captures by reference has
    // to destroy its dialog itself.
    DialogTest::TearDown();
    Answer() = nullptr;
    Log().clear();
  }
};

// The base units of a Tahoma 9 dialog, measured as the platform does.
SIZE MeasuredBaseUnits(int dpi) {
  LOGFONTW lf{};
  // A negative height asks for the character height without internal leading. 9 points are 12
  // pixels at 96 dpi and 24 at 192.
  lf.lfHeight = -MulDiv(9, dpi, 72);
  lf.lfWeight = FW_NORMAL;
  // sizeof counts the terminator too: seven code units are copied.
  std::memcpy(lf.lfFaceName, u"Tahoma", sizeof u"Tahoma");
  HFONT font = CreateFontIndirectW(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent;
  GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  // The font has to be out of the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  // The width is the average over the 52 letters, rounded to nearest: an extent of 351 gives 351 /
  // 26 = 13, then (13 + 1) / 2 = 7. Extents from 338 to 389 all give 7.
  return SIZE{(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

// Checks the pixels of a dialog and its four items at two resolutions. With a base width of 7, for
// example, 2 units are 14 / 4 = 3.5 pixels and become 4, where truncation would give 3.
TEST_F(Dialogs, DialogUnitsBecomePixelsWithThePlatformsRounding) {
  // Template units (in dialogs.rc) chosen so that halves occur: MulDiv
  // rounds them away from zero where truncation would not.
  struct Case {
    Screen screen;
    // Pixels for 4 horizontal and 8 vertical dialog units; the rectangles below hold only for
    // these.
    SIZE base;
    RECT dialog;    // screen pixels
    // Items 1 to 4 by control id, in this order.
    RECT items[4];  // pixels in the dialog
  } cases[] = {
      {kScreen96, {7, 14}, {5, 9, 182, 74}, {{2, 2, 4, 4}, {4, 5, 13, 17}, {12, 9, 28, 28}, {23, 16, 53, 39}}},
      {kScreen192,
       {14, 29},
       {11, 18, 365, 152},
       {{4, 4, 8, 8}, {7, 11, 25, 36}, {25, 18, 57, 58}, {46, 33, 106, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.dpi);
    UseScreen(c.screen);
    SIZE measured = MeasuredBaseUnits(c.screen.dpi);
    ASSERT_EQ(measured.cx, c.base.cx) << "the Tahoma face changed: the pixel table below follows from the base units";
    ASSERT_EQ(measured.cy, c.base.cy);
    HWND d = Open(IDD_ROUNDING);
    ASSERT_NE(d, nullptr);
    // Mapping 4 by 8 units gives the base units themselves, so this checks the dialog's own idea
    // of them against the measured ones.
    RECT units{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(d, &units));
    EXPECT_RECT_EQ(units, 0, 0, c.base.cx, c.base.cy);
    RECT w;
    GetWindowRect(d, &w);
    EXPECT_RECT_EQ(w, c.dialog.left, c.dialog.top, c.dialog.right, c.dialog.bottom);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      RECT r = RectIn(d, GetDlgItem(d, i + 1));
      const RECT& e = c.items[i];
      EXPECT_RECT_EQ(r, e.left, e.top, e.right, e.bottom);
    }
    DestroyWindow(d);
  }
  // Without a template font the system font gives the units.
  UseScreen(kScreen96);
  // The loop ended at 192 dpi, hence the switch back. The width is in the low word and the height
  // in the high word, and both are compared with Tahoma at 9 points, so the system font must have
  // those metrics.
  LONG system = GetDialogBaseUnits();
  EXPECT_EQ(LOWORD(system), MeasuredBaseUnits(96).cx);
  EXPECT_EQ(HIWORD(system), MeasuredBaseUnits(96).cy);
}

TEST_F(Dialogs, ControlsTakeTheirTemplateRectanglesAndAComboTheFieldHeight) {
  for (const Screen& s : {kScreen96, kScreen192}) {
    SCOPED_TRACE(s.dpi);
    UseScreen(s);
    HWND d = Open(IDD_CONTROLS);
    ASSERT_NE(d, nullptr);
    RECT units{0, 0, 4, 8};
    MapDialogRect(d, &units);
    // Position and size are rounded separately and then added, as the right edge would otherwise
    // be off by a pixel. With a base width of 7, x = 2 and cx = 2 give 4 + 4 = 8, while mapping
    // the edge at 4 units gives 7.
    auto px = [&](int x, int y, int cx, int cy) {
      int l = MulDiv(x, units.right, 4), t = MulDiv(y, units.bottom, 8);
      return RECT{l, t, l + MulDiv(cx, units.right, 4), t + MulDiv(cy, units.bottom, 8)};
    };
    RECT edit = RectIn(d, GetDlgItem(d, IDC_EDIT)), want = px(4, 16, 96, 12);
    EXPECT_TRUE(SameRect(edit, want));
    RECT check = RectIn(d, GetDlgItem(d, IDC_CHECK));
    want = px(4, 46, 130, 10);
    EXPECT_TRUE(SameRect(check, want));
    // A drop-down list is as high as its field (the font's height and a
    // margin), not the 60 units that include its list.
    RECT combo = RectIn(d, GetDlgItem(d, IDC_COMBO));
    // Only the left and right edges of this rectangle apply to the closed combo box; its height is
    // that of the dropped list and is used further down.
    want = px(48, 31, 86, 60);
    EXPECT_EQ(combo.left, want.left);
    EXPECT_EQ(combo.right, want.right);
    // With the base height of 14 at 96 dpi this is 14 + 6 = 20 pixels; with 29 at 192 dpi it is 29
    // + 12 = 41.
    EXPECT_EQ(combo.bottom - combo.top, units.bottom + MulDiv(6, s.dpi, 96));
    RECT dropped;
    // The template's 60 units come back here as the field and its list together: 60 * 14 / 8 = 105
    // pixels at 96 dpi.
    SendDlgItemMessageW(d, IDC_COMBO, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, want.bottom - want.top);
    DestroyWindow(d);
  }
}

// The desktop's shell dialog faces are the device's dialog face.
TEST_F(Dialogs, ShellDialogFaceIsTahoma) {
  HWND d = Open(IDD_SHELL_FONT);
  ASSERT_NE(d, nullptr);
  LOGFONTW lf{};
  // GetObjectW returns the number of bytes it stored, so a full LOGFONTW shows that the handle
  // really is a font.
  ASSERT_EQ(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(d, WM_GETFONT, 0, 0)), sizeof lf, &lf),
            static_cast<int>(sizeof lf));
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");
  // 8 points at 96 dpi: 8 * 96 / 72 = 10.67, which MulDiv rounds to 11.
  EXPECT_EQ(lf.lfHeight, -11);
  DestroyWindow(d);
}

TEST_F(Dialogs, CreationSetsFontsThenInitDialogWithTheFirstTabStop) {
  // Taken before the dialog exists, so that the counts below show both what creation adds and that
  // destruction takes all of it away.
  auto fontsBefore = selenodia::gdi::LiveObjectCounts().fonts;
  size_t windowsBefore = automation::WindowCount();
  HWND d = Open(IDD_CONTROLS, LoggingProc, 0x1234);
  ASSERT_NE(d, nullptr);
  // WM_SETFONT first, then WM_INITDIALOG with the first tab stop (the
  // label is not one) and the creation parameter.
  ASSERT_GE(Log().size(), 2u);
  EXPECT_EQ(Log()[0].msg, static_cast<UINT>(WM_SETFONT));
  // Searched for and not expected at index 1, so other messages may come between the font and
  // WM_INITDIALOG.
  auto init = std::find_if(Log().begin(), Log().end(), [](const Logged& l) { return l.msg == WM_INITDIALOG; });
  ASSERT_NE(init, Log().end());
  EXPECT_EQ(reinterpret_cast<HWND>(init->wParam), GetDlgItem(d, IDC_EDIT));
  EXPECT_EQ(init->lParam, 0x1234);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_EDIT)) << "TRUE from WM_INITDIALOG focuses that control";
  // Every control has the dialog's font: Tahoma at 9 points.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(d, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  for (int id : {IDC_LABEL, IDC_EDIT, IDC_RESET, IDC_CHECK, IDC_COMBO, IDC_LINK, IDOK})
    EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(d, id, WM_GETFONT, 0, 0)), font) << id;
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");
  EXPECT_EQ(lf.lfHeight, -12);
  // One font more, not one for each control: the controls are handed the dialog's handle, as the
  // loop above checks.
  EXPECT_EQ(selenodia::gdi::LiveObjectCounts().fonts, fontsBefore + 1);
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(d, IDC_COMBO)), IDC_COMBO);
  // An id that no control has gives null.
  EXPECT_EQ(GetDlgItem(d, 4242), nullptr);
  DestroyWindow(d);
  EXPECT_EQ(selenodia::gdi::LiveObjectCounts().fonts, fontsBefore) << "the dialog's font goes with it";
  EXPECT_EQ(automation::WindowCount(), windowsBefore);

  // FALSE from WM_INITDIALOG leaves the focus where the procedure put it.
  Answer() = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    // Everything but WM_INITDIALOG falls through to LoggingProc's own result. Returning FALSE here
    // matters: TRUE would move the focus on to the first tab stop, IDC_EDIT, and undo the
    // SetFocus.
    if (msg != WM_INITDIALOG) return kDefault;
    SetFocus(GetDlgItem(hwnd, IDC_RESET));
    return FALSE;
  };
  d = Open(IDD_CONTROLS, LoggingProc);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_RESET));
}

TEST_F(Dialogs, ACaptionedDialogDrawsItsCaptionAndFrameAboveItsControls) {
  UseScreen(Screen{"240x320", "24", 96});
  HWND d = Open(IDD_CAPTIONED);
  ASSERT_NE(d, nullptr);
  RECT units{0, 0, 4, 8};
  MapDialogRect(d, &units);
  int frame = 1, caption = 0;
  RECT label = RectIn(d, GetDlgItem(d, 1));
  // The caption's height is not written down as a number. It is taken from how far below the frame
  // control 1 starts, so that control must sit at the very top of the template.
  caption = label.top - frame;
  EXPECT_EQ(label.left, frame);
  EXPECT_GT(caption, 12) << "the caption strip holds a line of the system font";
  RECT w;
  GetWindowRect(d, &w);
  // The template's 100 by 40 units size the inside; frame and caption are added around it. With a
  // base of 7 by 14 that makes 175 + 2 pixels across and 70 + 2 + caption down.
  EXPECT_EQ(w.right - w.left, MulDiv(100, units.right, 4) + 2 * frame);
  EXPECT_EQ(w.bottom - w.top, MulDiv(40, units.bottom, 8) + 2 * frame + caption);
  // The caption strip is dark blue under white text, the frame black.
  EXPECT_EQ(selenodia::screen::PixelAt(w.left, w.top), RGB(0, 0, 0));
  // Sampled near the right end, away from the text, which starts at the left.
  EXPECT_EQ(selenodia::screen::PixelAt(w.right - 3, w.top + frame + 1), RGB(0, 0, 128));
  bool white = false;
  // Where a stroke falls depends on the face, so one pure white pixel within the first 40 columns
  // is enough.
  for (int x = w.left + 2; x < w.left + 40; ++x)
    for (int y = w.top + frame; y < w.top + frame + caption; ++y) white |= selenodia::screen::PixelAt(x, y) == RGB(255, 255, 255);
  EXPECT_TRUE(white) << "the caption text";
}

// An in-memory DLGTEMPLATE of the dialog class `dialogClass` (empty: the
// dialog class) with a static and an item of the given class.
std::vector<WORD> TemplateWith(const std::u16string& itemClass, DWORD style, const std::u16string& dialogClass = u"") {
  // The template is a run of WORDs in the order the format demands: style, extended style, item
  // count, rectangle, menu, class, caption, then the items. No font fields follow the caption, so
  // `style` must not contain DS_SETFONT.
  std::vector<WORD> t;
  auto dword = [&](DWORD v) {
    // Low word first, as a DWORD lies in little-endian memory.
    t.push_back(static_cast<WORD>(v & 0xFFFF));
    t.push_back(static_cast<WORD>(v >> 16));
  };
  auto text = [&](const std::u16string& s) {
    for (char16_t c : s) t.push_back(c);
    t.push_back(0);
  };
  dword(style);
  dword(0);
  // Must agree with the calls of item() at the end.
  t.push_back(2);  // two items
  for (WORD v : {0, 0, 100, 50}) t.push_back(v);
  t.push_back(0);  // no menu
  // An empty string adds just its terminator, and that single zero selects the predefined dialog
  // class.
  text(dialogClass);
  t.push_back(0);  // no caption
  auto item = [&](const std::u16string& cls, WORD id) {
    // An even number of WORDs is a multiple of four bytes from the start. With an empty dialog
    // class the header takes 12 WORDs, so the first item needs no padding; the static then takes
    // 19, which makes 31, and one zero moves the second item to 32.
    if (t.size() % 2) t.push_back(0);  // DWORD alignment
    dword(WS_CHILD | WS_VISIBLE);
    dword(0);
    for (WORD v : {0, 0, 20, 10}) t.push_back(v);
    t.push_back(id);
    text(cls);
    text(u"x");
    t.push_back(0);  // no creation data
  };
  // The static comes first on purpose: when the class of item 2 is missing, a child window already
  // exists and has to be cleaned up.
  item(u"STATIC", 1);
  item(itemClass, 2);
  return t;
}

TEST_F(Dialogs, BadTemplatesAndMissingClassesLeaveNothingBehind) {
  auto before = selenodia::gdi::LiveObjectCounts().Total();
  size_t windows = automation::WindowCount();
  // Cleared so that an error left by an earlier call cannot satisfy the check.
  SetLastError(0);
  EXPECT_EQ(CreateDialogParamW(module_, MAKEINTRESOURCEW(999), nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // The two families fail differently: a Create function returns null, a modal one -1, as 0 could
  // be a result passed to EndDialog.
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(999), nullptr, nullptr, 0), -1);

  std::vector<WORD> missing = TemplateWith(u"NoSuchClass", WS_POPUP);
  EXPECT_EQ(CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(missing.data()), nullptr,
                                       nullptr, 0),
            nullptr);
  // The dialog and its static had been made before item 2 failed, so an unchanged count means that
  // both were taken back.
  EXPECT_EQ(automation::WindowCount(), windows);
  // DS_NOFAILCREATE turns the same failure into a dialog that just lacks item 2.
  std::vector<WORD> tolerant = TemplateWith(u"NoSuchClass", WS_POPUP | DS_NOFAILCREATE);
  HWND d = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(tolerant.data()), nullptr,
                                      nullptr, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(GetDlgItem(d, 1), nullptr);
  EXPECT_EQ(GetDlgItem(d, 2), nullptr);
  DestroyWindow(d);
  EXPECT_EQ(automation::WindowCount(), windows);
  EXPECT_EQ(selenodia::gdi::LiveObjectCounts().Total(), before);
}

TEST_F(Dialogs, ATemplateOfAClassWithoutTheDialogsSlotsIsRefused) {
  // A control's class keeps its own state where the dialog's slots would
  // go, and its procedure never reaches the dialog procedure.
  auto before = selenodia::gdi::LiveObjectCounts().Total();
  size_t windows = automation::WindowCount();
  // "Static" is written in mixed case to show that class names are compared without regard to
  // case.
  for (const char16_t* cls : {u"COMBOBOX", u"BUTTON", u"Static"}) {
    // Each UTF-16 unit is narrowed to a char for the trace, which works because these names are
    // ASCII.
    SCOPED_TRACE(std::string(cls, cls + std::char_traits<char16_t>::length(cls)));
    std::vector<WORD> t = TemplateWith(u"BUTTON", WS_POPUP, cls);
    SetLastError(0);
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr,
                                         LoggingProc, 0),
              nullptr);
    // The class does exist; the error is the same as for an unknown one.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, LoggingProc, 0),
              -1);
    EXPECT_EQ(automation::WindowCount(), windows);
  }
  EXPECT_TRUE(Log().empty()) << "no dialog procedure ran";
  // The dialog class named, or a class of the program's with the slots, is a dialog.
  WNDCLASSW wc{};
  // These two settings make a class usable for dialogs: the default dialog procedure, and window
  // extra bytes with room for the result, the procedure and the user value.
  wc.lpfnWndProc = DefDlgProcW;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.lpszClassName = u"OwnDialog";
  ASSERT_NE(RegisterClassW(&wc), 0);
  for (const char16_t* cls : {u"#32770", u"OwnDialog"}) {
    std::vector<WORD> t = TemplateWith(u"BUTTON", WS_POPUP, cls);
    // Emptied for each class, so that the WM_INITDIALOG found below comes from this dialog and not
    // from the one before.
    Log().clear();
    HWND d = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, LoggingProc, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(std::any_of(Log().begin(), Log().end(), [](const Logged& l) { return l.msg == WM_INITDIALOG; }));
    EXPECT_NE(GetDlgItem(d, 2), nullptr);
    DestroyWindow(d);
  }
  // A class can be unregistered only when none of its windows are left, so this also shows that
  // DestroyWindow finished the job.
  EXPECT_TRUE(UnregisterClassW(u"OwnDialog", nullptr));
  EXPECT_EQ(automation::WindowCount(), windows);
  EXPECT_EQ(selenodia::gdi::LiveObjectCounts().Total(), before);
}

// A dialog procedure returns only whether it handled a message; the message's own result travels
// in the DWLP_MSGRESULT slot. The cases store it through the 32-bit and the pointer-sized call and
// then look at what SendMessageW returns.
TEST_F(Dialogs, TheMessageResultGoesThroughTheDialogsSlots) {
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  struct Case {
    const char* what;
    // Sent as NMHDR::code, which picks the branch of the Answer below.
    UINT code;
    LRESULT want;
  } cases[] = {
      {"32-bit result, sign-extended", 1, -1},
      {"pointer-sized result", 2, static_cast<LRESULT>(0x123456789LL)},
      {"FALSE: the result is not used", 3, 0},
      {"TRUE without a result", 4, 0},
  };
  Answer() = [](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
    if (msg != WM_NOTIFY) return kDefault;
    switch (reinterpret_cast<NMHDR*>(lParam)->code) {
      // Without sign extension the caller would see 4294967295 and not -1.
      case 1: SetWindowLongW(hwnd, DWL_MSGRESULT, -1); return TRUE;
      // 0x123456789 needs 33 bits; cut to 32 it would come back as 0x23456789.
      case 2: SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, static_cast<LONG_PTR>(0x123456789LL)); return TRUE;
      // 77 is stored but must not be returned. The next case runs on the same dialog and expects
      // 0, so it also shows that the slot does not carry this 77 over.
      case 3: SetWindowLongW(hwnd, DWL_MSGRESULT, 77); return FALSE;
      default: return TRUE;
    }
  };
  HWND d = Open(IDD_CONTROLS, LoggingProc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // May live on the stack, because SendMessageW returns only when the procedure is done with it.
    NMHDR n{d, 0, c.code};
    EXPECT_EQ(SendMessageW(d, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n)), c.want);
  }
  // WM_CTLCOLOR* answers come straight from the procedure.
  Answer() = [brush](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    // The return value is the brush handle itself here, not a TRUE that points to the result slot.
    return msg == WM_CTLCOLORSTATIC ? reinterpret_cast<INT_PTR>(brush) : kDefault;
  };
  HDC dc = GetDC(d);
  EXPECT_EQ(SendMessageW(d, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0), reinterpret_cast<LRESULT>(brush));
  ReleaseDC(d, dc);
  // The 32-bit names and the pointer-sized ones reach the same slots.
  SetWindowLongW(d, DWL_USER, 7);
  EXPECT_EQ(GetWindowLongPtrW(d, DWLP_USER), 7);
  EXPECT_EQ(GetWindowLongPtrW(d, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&LoggingProc));
  SetLastError(0);
  // Offset 2 falls in the middle of the first slot. As 0 is also a legal value of a slot, only the
  // last error, cleared just before, tells the refusal apart.
  EXPECT_EQ(GetWindowLongW(d, 2), 0) << "inside a slot";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DeleteObject(brush);
}

// ---- The dialog manager's keys, in a modal dialog ------------------------

int FocusedId() { return GetDlgCtrlID(GetFocus()); }

// The dialog is driven from a queued step, since DialogBoxParamW does not return before the dialog
// has ended. The step records which control has the focus after each Tab, forwards and then
// backwards.
TEST_F(Dialogs, TabOrderRunsThroughTheTabStopsSkippingDisabledAndHidden) {
  std::vector<int> forward, backward;
  // Start values that the final checks would reject, so an EM_GETSEL that writes nothing is
  // noticed.
  DWORD selStart = 99, selEnd = 0;
  Answer() = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) {
      // Four characters, which is why the selection is expected to run from 0 to 4.
      SetDlgItemTextW(hwnd, IDC_EDIT, u"text");
      // The disabled edit and the hidden button are both missing from the expected lists, which
      // shows that neither can be tabbed to.
      EnableWindow(GetDlgItem(hwnd, IDC_NARROW), FALSE);
      ShowWindow(GetDlgItem(hwnd, IDC_RESET), SW_HIDE);
      return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
      EndDialog(hwnd, LOWORD(wParam));
      return TRUE;
    }
    return kDefault;
  };
  // Queued before the dialog is opened. Capturing by reference is fine, as the step runs inside
  // the DialogBoxParamW call while these locals are alive.
  automation::QueueModalStep([&] {
    forward.push_back(FocusedId());
    for (int i = 0; i < 5; ++i) {
      automation::Key(VK_TAB);
      forward.push_back(FocusedId());
    }
    // Shift and Tab go back; tabbing into an edit selects its text.
    automation::KeyDown(VK_SHIFT);
    for (int i = 0; i < 5; ++i) {
      automation::Key(VK_TAB);
      backward.push_back(FocusedId());
    }
    automation::KeyUp(VK_SHIFT);
    // Lets the queued keys take effect before the selection is read.
    automation::PumpUntilIdle();
    SendMessageW(GetFocus(), EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
  });
  INT_PTR result = DialogBoxParamW(module_, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, LoggingProc, 0);
  // The starting focus and five Tabs make six entries; the fifth Tab wraps from Cancel to the
  // edit. The way back starts at that edit, so its first entry is Cancel.
  EXPECT_EQ(forward, (std::vector<int>{IDC_EDIT, IDC_CHECK, IDC_COMBO, IDOK, IDCANCEL, IDC_EDIT}));
  EXPECT_EQ(backward, (std::vector<int>{IDCANCEL, IDOK, IDC_COMBO, IDC_CHECK, IDC_EDIT}));
  EXPECT_EQ(selStart, 0u);
  EXPECT_EQ(selEnd, 4u);
  EXPECT_EQ(result, IDCANCEL) << "headless, the dialog is cancelled once its steps are done";
}

TEST_F(Dialogs, ReturnAndEscapeSendTheDialogsCommands) {
  struct Case {
    const char* what;
    // Runs inside the modal dialog, hence the use of ActiveDialog() to find its window.
    std::function<void()> step;
    INT_PTR result;
    std::vector<int> commands;  // ids of WM_COMMAND from buttons, in order
  } cases[] = {
      {"Return in the edit: the default button", [] { automation::Key(VK_RETURN); }, IDOK, {IDOK}},
      {"Return on a push button: that button",
       [] {
         // This button's command does not end the dialog, as the Answer handles only IDOK and
         // IDCANCEL, so Escape has to follow.
         SetFocus(GetDlgItem(automation::ActiveDialog(), IDC_RESET));
         automation::Key(VK_RETURN);
         automation::Key(VK_ESCAPE);
       },
       IDCANCEL,
       {IDC_RESET, IDCANCEL}},
      {"Escape: IDCANCEL", [] { automation::Key(VK_ESCAPE); }, IDCANCEL, {IDCANCEL}},
      {"Space on the check box toggles it, Return still answers the default",
       [] {
         SetFocus(GetDlgItem(automation::ActiveDialog(), IDC_CHECK));
         automation::Key(VK_SPACE);
         automation::Key(VK_RETURN);
       },
       IDOK,
       {IDC_CHECK, IDOK}},
      {"a tap on OK", [] { automation::ClickControl(IDOK); }, IDOK, {IDOK}},
      {"PressCancel taps the Cancel button", [] { automation::PressCancel(); }, IDCANCEL, {IDCANCEL}},
  };
  Answer() = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
      EndDialog(hwnd, LOWORD(wParam));
      return TRUE;
    }
    return kDefault;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One log serves all cases, and each must count only its own commands.
    Log().clear();
    automation::QueueModalStep(c.step);
    INT_PTR result = DialogBoxParamW(module_, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, LoggingProc, 0);
    EXPECT_EQ(result, c.result);
    std::vector<int> commands;
    // BN_CLICKED is 0, so a command that no control sent can look the same; a non-null lParam
    // singles out those that name a control. IDOK is also accepted without one, IDCANCEL is not,
    // so the cases that expect IDCANCEL also check that it comes with the button's handle.
    for (const Logged& l : Log())
      if (l.msg == WM_COMMAND && HIWORD(l.wParam) == BN_CLICKED && l.lParam) commands.push_back(LOWORD(l.wParam));
      else if (l.msg == WM_COMMAND && HIWORD(l.wParam) == BN_CLICKED && LOWORD(l.wParam) == IDOK)
        commands.push_back(IDOK);
    EXPECT_EQ(commands, c.commands);
  }
}

TEST_F(Dialogs, AModalDialogDisablesItsOwnerAndAnswersEndDialogsResult) {
  HWND owner = Open(IDD_CAPTIONED);
  bool ownerDisabled = false;
  Answer() = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) {
      // The result has to survive until creation is over: DialogBoxParamW returns 42 with no step
      // queued to close the dialog.
      EndDialog(hwnd, 42);  // ended before it was ever shown
      return TRUE;
    }
    return kDefault;
  };
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(IDD_CONTROLS), owner, LoggingProc, 0), 42);
  Answer() = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return kDefault; };
  // Looks at the owner while the second dialog is open, the only time at which it should be
  // disabled.
  automation::QueueModalStep([&] { ownerDisabled = !IsWindowEnabled(owner); });
  // A procedure that ignores IDCANCEL: headless, the dialog still ends.
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(IDD_CONTROLS), owner, LoggingProc, 0), IDCANCEL);
  EXPECT_TRUE(ownerDisabled);
  // The owner must be usable again even though the dialog was closed without the procedure's help.
  EXPECT_TRUE(IsWindowEnabled(owner));
}

// ---- Controls ---------------------------------------------------------------

struct EditCase {
  const char* what;
  int id;                 // the edit
  const char16_t* text;   // WM_SETTEXT first
  int limit;              // EM_LIMITTEXT, -1 for the default
  // Called with the edit focused, its text set and the log empty.
  std::function<void(HWND edit)> act;
  const char16_t* want;
  // Equal values mean a caret without a selection.
  DWORD selStart, selEnd;
  int changes;            // EN_CHANGE after the first WM_SETTEXT
  int maxText;            // EN_MAXTEXT
};

TEST_F(Dialogs, EditLimitsSelectionAndKeys) {
  // The helpers below build the `act` of a case. Each returns a closure that holds its arguments
  // by value, since it runs long after the helper has returned.
  auto type = [](const char16_t* t) { return [t](HWND) { automation::Type(t); }; };
  auto keys = [](std::vector<UINT> vks, bool shift = false) {
    return [vks, shift](HWND) {
      // Shift is held down for the whole run of keys and released before the pump, so it cannot
      // leak into the next action.
      if (shift) automation::KeyDown(VK_SHIFT);
      for (UINT vk : vks) automation::Key(vk);
      if (shift) automation::KeyUp(VK_SHIFT);
      automation::PumpUntilIdle();
    };
  };
  auto sel = [](int a, int b) {
    // The arguments go through unchanged: 0 and -1 select everything, and a start of -1 drops the
    // selection, with the caret staying at its end (1 to 4 becomes 4).
    return [a, b](HWND e) { SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(a), static_cast<LPARAM>(b)); };
  };
  auto both = [](std::function<void(HWND)> a, std::function<void(HWND)> b) {
    return [a, b](HWND e) {
      a(e);
      b(e);
    };
  };
  // Each refused character counts as one EN_MAXTEXT. With a limit of 5, "abcdefg" gives five
  // changes and two refusals, for f and g. EM_REPLACESEL is one operation: "ab" with a limit of 4
  // has room for two, so "12" goes in at the caret, which is at 0, with one EN_CHANGE and one
  // EN_MAXTEXT.
  const EditCase cases[] = {
      {"typing at the caret", IDC_EDIT, u"", -1, type(u"abc"), u"abc", 3, 3, 3, 0},
      {"typing past the limit stops at it", IDC_EDIT, u"", 5, type(u"abcdefg"), u"abcde", 5, 5, 5, 2},
      {"typing replaces the selection", IDC_EDIT, u"abcde", 5, both(sel(1, 3), type(u"X")), u"aXde", 2, 2, 1, 0},
      {"a full edit refuses even a replacement that would not fit", IDC_EDIT, u"abcde", 5,
       both(sel(5, 5), type(u"Z")), u"abcde", 5, 5, 0, 1},
      {"WM_SETTEXT is not limited, typing then is", IDC_EDIT, u"abcdef", 3, both(sel(6, 6), type(u"g")), u"abcdef",
       6, 6, 0, 1},
      {"select all, type", IDC_EDIT, u"hello", -1, both(sel(0, -1), type(u"z")), u"z", 1, 1, 1, 0},
      {"start -1 deselects", IDC_EDIT, u"hello", -1, both(sel(1, 4), sel(-1, 0)), u"hello", 4, 4, 0, 0},
      {"an end past the text is the text's end", IDC_EDIT, u"hello", -1, sel(2, 99), u"hello", 2, 5, 0, 0},
      {"Home, Right, Shift+Right selects one", IDC_EDIT, u"hello", -1,
       both(keys({VK_HOME, VK_RIGHT}), keys({VK_RIGHT}, true)), u"hello", 1, 2, 0, 0},
      {"Delete removes the selection", IDC_EDIT, u"hello", -1, both(sel(1, 3), keys({VK_DELETE})), u"hlo", 1, 1, 1, 0},
      {"Delete at the end does nothing", IDC_EDIT, u"hi", -1, both(sel(2, 2), keys({VK_DELETE})), u"hi", 2, 2, 0, 0},
      {"Backspace removes the character before", IDC_EDIT, u"hello", -1, both(sel(5, 5), type(u"\b\b")), u"hel",
       3, 3, 2, 0},
      {"Backspace at the start does nothing", IDC_EDIT, u"hi", -1, both(sel(0, 0), type(u"\b")), u"hi", 0, 0, 0, 0},
      {"control characters are not typed", IDC_EDIT, u"", -1, type(u"a\x01\tb"), u"ab", 2, 2, 2, 0},
      {"End, Shift+Left twice, Left collapses to the start", IDC_EDIT, u"hello", -1,
       both(both(keys({VK_END}), keys({VK_LEFT, VK_LEFT}, true)), keys({VK_LEFT})), u"hello", 3, 3, 0, 0},
      {"EM_REPLACESEL takes what fits", IDC_EDIT, u"ab", 4,
       [](HWND e) { SendMessageW(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"123")); }, u"12ab", 2, 2, 1, 1},
  };
  // One dialog serves every case, so the loop sets limit, text and focus anew each time; otherwise
  // a limit of 3 would reach the cases after it.
  HWND d = Open(IDD_CONTROLS, LoggingProc);
  ASSERT_NE(d, nullptr);
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = GetDlgItem(d, c.id);
    SendMessageW(e, EM_LIMITTEXT, c.limit < 0 ? 30000 : c.limit, 0);
    // Leaves the caret at 0. Cases that act at the end of the text therefore move it there with
    // sel() first.
    SetWindowTextW(e, c.text);
    SetFocus(e);
    automation::PumpUntilIdle();
    // Cleared only now, because setting the text sends EN_CHANGE as well and would add one to
    // every count.
    Log().clear();
    c.act(e);
    EXPECT_EQ(Text(e), c.want);
    DWORD a = 0, b = 0;
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, c.selStart);
    EXPECT_EQ(b, c.selEnd);
    std::vector<UINT> codes = Codes(c.id);
    // Numbers only; the order of the codes is checked after the loop.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), c.changes);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), c.maxText);
  }
  HWND e = GetDlgItem(d, IDC_EDIT);
  SendMessageW(e, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE) << "0 means the largest limit";
  EXPECT_EQ(SendDlgItemMessageW(d, IDC_NARROW, EM_GETLIMITTEXT, 0, 0), 30000) << "the limit at first";
  // WM_SETTEXT sends EN_CHANGE too, and leaves the caret at the start.
  Log().clear();
  SetDlgItemTextW(d, IDC_EDIT, u"set");
  EXPECT_EQ(Codes(IDC_EDIT), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
  // With null pointers the selection comes back packed in the result, start in the low word and
  // end in the high word.
  EXPECT_EQ(SendMessageW(e, EM_GETSEL, 0, 0), MAKELRESULT(0, 0));
  WCHAR small[3];
  // The size includes the terminator: a buffer of 3 takes "se" and the return value is 2, not the
  // full length of 3.
  EXPECT_EQ(GetDlgItemTextW(d, IDC_EDIT, small, 3), 2u);
  EXPECT_EQ(std::u16string(small), u"se");
  EXPECT_EQ(GetWindowTextLengthW(e), 3);
}

TEST_F(Dialogs, AnEditWithoutAutoScrollTakesOnlyWhatFitsItsWidth) {
  HWND d = Open(IDD_CONTROLS, LoggingProc);
  HWND narrow = GetDlgItem(d, IDC_NARROW);
  SetFocus(narrow);
  Log().clear();
  // Twenty of a wide letter, chosen to overflow the field; the two checks below fail if the field
  // is ever made wide enough for all of them.
  automation::Type(u"WWWWWWWWWWWWWWWWWWWW");
  std::u16string kept = Text(narrow);
  EXPECT_GT(kept.size(), 0u);
  EXPECT_LT(kept.size(), 20u);
  std::vector<UINT> codes = Codes(IDC_NARROW);
  // Each letter that does not fit is refused by itself: if 8 were kept, there would be 12
  // notifications.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), static_cast<long>(20 - kept.size()));
  // What it kept fits inside the border and margins; one more would not.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(narrow, WM_GETFONT, 0, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  // Measured in the edit's own font, as the stock font of a new DC would give other widths.
  SelectObject(dc, font);
  SIZE keptSize, more;
  GetTextExtentPoint32W(dc, kept.c_str(), static_cast<int>(kept.size()), &keptSize);
  std::u16string plus = kept + u"W";
  GetTextExtentPoint32W(dc, plus.c_str(), static_cast<int>(plus.size()), &more);
  DeleteDC(dc);
  RECT client;
  GetClientRect(narrow, &client);
  // The border is counted as part of the client area, so 3 pixels go on each side, 6 in all. The
  // numbers are for 96 dpi and do not scale.
  int inner = client.right - 2 * (1 + 2);  // border and margin at 96 dpi
  EXPECT_LE(keptSize.cx, inner);
  EXPECT_GT(more.cx, inner);
  // The auto-scrolling edit takes it all and keeps the caret in view.
  HWND wide = GetDlgItem(d, IDC_EDIT);
  SetFocus(wide);
  automation::Type(u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  // Typed into a field that scrolls, no letter may be lost for lack of width.
  EXPECT_EQ(Text(wide).size(), 30u);
  // A tap puts the caret at the nearest character boundary.
  RECT r;
  GetWindowRect(wide, &r);
  // One pixel inside the left edge, at half the height.
  automation::Tap(r.left + 1, (r.top + r.bottom) / 2);
  // 99 would fail the comparison with 30, so the check also shows that the message wrote its
  // results.
  DWORD a = 99, b = 99;
  SendMessageW(wide, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, b);
  // Not expected to be 0: the text had been scrolled to show its end, so the character at the left
  // edge need not be the first.
  EXPECT_LT(a, 30u) << "the text scrolled back under the stylus";
}

TEST_F(Dialogs, CheckBoxesToggleByStylusSpaceAndClick) {
  struct Case {
    const char* what;
    // Starts from an unchecked box and an empty log.
    std::function<void(HWND dialog, HWND box)> act;
    UINT state;
    int clicks;  // BN_CLICKED
  } cases[] = {
      {"a tap checks", [](HWND, HWND b) { TapAt(Centre(b)); }, BST_CHECKED, 1},
      {"a second tap clears", [](HWND, HWND b) { TapAt(Centre(b)); TapAt(Centre(b)); }, BST_UNCHECKED, 2},
      {"Space with the focus",
       [](HWND, HWND b) {
         SetFocus(b);
         automation::Key(VK_SPACE);
       },
       BST_CHECKED, 1},
      {"down inside, up outside: no click",
       [](HWND, HWND b) {
         POINT c = Centre(b);
         automation::Press(c.x, c.y);
         // The box is 10 units high, about 18 pixels at 96 dpi, so 40 pixels below its centre is
         // well outside.
         automation::MoveTo(c.x, c.y + 40);
         automation::Release(c.x, c.y + 40);
         automation::PumpUntilIdle();
       },
       BST_UNCHECKED, 0},
      {"BM_SETCHECK does not notify", [](HWND, HWND b) { SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0); },
       BST_CHECKED, 0},
      {"CheckDlgButton", [](HWND d, HWND) { CheckDlgButton(d, IDC_CHECK, BST_CHECKED); }, BST_CHECKED, 0},
      {"BM_CLICK toggles and notifies", [](HWND, HWND b) { SendMessageW(b, BM_CLICK, 0, 0); }, BST_CHECKED, 1},
      {"a disabled box ignores taps",
       [](HWND, HWND b) {
         EnableWindow(b, FALSE);
         TapAt(Centre(b));
         // Enabled again because the dialog is shared and goes on being used.
         EnableWindow(b, TRUE);
       },
       BST_UNCHECKED, 0},
  };
  HWND d = Open(IDD_CONTROLS, LoggingProc);
  HWND box = GetDlgItem(d, IDC_CHECK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Makes the cases independent of each other; without it a second case would toggle what the
    // first one left.
    CheckDlgButton(d, IDC_CHECK, BST_UNCHECKED);
    Log().clear();
    c.act(d, box);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_CHECK), c.state);
    std::vector<UINT> codes = Codes(IDC_CHECK);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), BN_CLICKED), c.clicks);
  }
  // Auto radio buttons of one group clear each other.
  HWND page = Open(IDD_KINDS_MORE, LoggingProc, 0, d);
  ASSERT_NE(page, nullptr);
  // The first tap gives the group a checked button, so that the second has something to clear.
  TapAt(Centre(GetDlgItem(page, IDC_RADIO1)));
  EXPECT_EQ(IsDlgButtonChecked(page, IDC_RADIO1), BST_CHECKED);
  TapAt(Centre(GetDlgItem(page, IDC_RADIO2)));
  EXPECT_EQ(IsDlgButtonChecked(page, IDC_RADIO1), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, IDC_RADIO2), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, IDC_LABEL), 0u) << "a static is never checked";
}

TEST_F(Dialogs, ComboBoxEntriesAnswerTheirMessages) {
  HWND d = Open(IDD_CONTROLS, LoggingProc);
  HWND c = GetDlgItem(d, IDC_COMBO);
  // Returns the raw result, so failures show up as CB_ERR, which is -1.
  auto send = [&](UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(c, m, w, l); };
  auto text = [](const char16_t* t) { return reinterpret_cast<LPARAM>(t); };
  EXPECT_EQ(send(CB_GETCOUNT), 0);
  EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
  EXPECT_EQ(send(CB_ADDSTRING, 0, text(u"なし")), 0);
  EXPECT_EQ(send(CB_ADDSTRING, 0, text(u"表示切替え")), 1);
  EXPECT_EQ(send(CB_ADDSTRING, 0, text(u"Action1")), 2);
  // Inserting at 1 moves the later entries up: the list is now なし, inserted, 表示切替え, Action1. Index
  // 9 is past the end and adds nothing, so the count stays at 4.
  EXPECT_EQ(send(CB_INSERTSTRING, 1, text(u"inserted")), 1);
  EXPECT_EQ(send(CB_INSERTSTRING, 9, text(u"bad")), CB_ERR);
  EXPECT_EQ(send(CB_GETCOUNT), 4);
  struct Case {
    const char* what;
    UINT msg;
    WPARAM w;
    LRESULT want;
    // What CB_GETCURSEL returns afterwards; -1 means that nothing is selected.
    int selectedAfter;
  } cases[] = {
      {"select 3", CB_SETCURSEL, 3, 3, 3},
      {"out of range clears the selection", CB_SETCURSEL, 4, CB_ERR, -1},
      {"-1 clears it", CB_SETCURSEL, static_cast<WPARAM>(-1), CB_ERR, -1},
      {"select 2", CB_SETCURSEL, 2, 2, 2},
      {"the length of 2", CB_GETLBTEXTLEN, 2, 5, 2},
      {"no such entry", CB_GETLBTEXTLEN, 7, CB_ERR, 2},
      {"deleting before the selection moves it", CB_DELETESTRING, 0, 3, 1},
      {"deleting the selection clears it", CB_DELETESTRING, 1, 2, -1},
  };
  // The order matters, as each case starts from the state the one before it left. With entry 2
  // selected, deleting entry 0 leaves 3 entries and the selection at 1; deleting entry 1 then
  // leaves 2 entries and no selection. What remains is inserted and Action1.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(send(k.msg, k.w), k.want);
    EXPECT_EQ(send(CB_GETCURSEL), k.selectedAfter);
  }
  WCHAR buffer[32];
  EXPECT_EQ(send(CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 8);
  EXPECT_EQ(std::u16string(buffer), u"inserted");
  // A start of -1 searches from the first entry. The match must be of the whole text, so "Action"
  // does not find "Action1".
  EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text(u"action1")), 1) << "ignoring case";
  EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text(u"Action")), CB_ERR);
  EXPECT_EQ(send(CB_SETITEMDATA, 1, 77), CB_OKAY);
  EXPECT_EQ(send(CB_GETITEMDATA, 1), 77);
  send(CB_SETCURSEL, 1);
  EXPECT_EQ(Text(c), u"Action1") << "the window text is the selected entry";
  EXPECT_EQ(send(CB_RESETCONTENT), CB_OKAY);
  EXPECT_EQ(send(CB_GETCOUNT), 0);
  EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
  // CBN codes are for what the user does; a program that changes the list by message hears nothing
  // back.
  EXPECT_TRUE(Codes(IDC_COMBO).empty()) << "messages never notify";
}

TEST_F(Dialogs, ComboBoxSelectionByStylusAndKeysNotifies) {
  HWND d = Open(IDD_CONTROLS, LoggingProc);
  HWND c = GetDlgItem(d, IDC_COMBO);
  for (const char16_t* t : {u"Action1", u"Action2", u"Action3", u"Action4"})
    SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessageW(c, CB_SETCURSEL, 0, 0);
  // The list opens under the field.
  RECT list{}, field;
  GetWindowRect(c, &field);
  // Notes where the popup is each time the list opens; the position is compared after the loop.
  automation::OnModalShown([&](HWND popup) { GetWindowRect(popup, &list); });
  struct Case {
    const char* what;
    // Must return true even for the entry that does not exist. The key cases have nothing to
    // report and return true just to fit.
    std::function<bool()> act;
    int selected;
    // The exact sequence, not a count. CBN_SETFOCUS appears in the first case only, as the combo
    // box keeps the focus from then on.
    std::vector<UINT> codes;
  } cases[] = {
      {"choosing another entry", [] { return automation::ChooseEntry(IDC_COMBO, 2); }, 2,
       {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
      {"choosing the selected one again: no change", [] { return automation::ChooseEntry(IDC_COMBO, 2); }, 2,
       {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}},
      {"by its text", [] { return automation::ChooseEntry(IDC_COMBO, u"Action4"); }, 3,
       {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
      {"an entry it lacks closes the list", [] { return automation::ChooseEntry(IDC_COMBO, 9); }, 3,
       {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}},
      {"Up with the focus", [] { automation::Key(VK_UP); return true; }, 2, {CBN_SELCHANGE}},
      {"Home", [] { automation::Key(VK_HOME); return true; }, 0, {CBN_SELCHANGE}},
      {"Up at the top stays", [] { automation::Key(VK_UP); return true; }, 0, {}},
  };
  // The selection carries over from case to case: 0, then 2, 2, 3, 3, 2 after Up, 0 after Home,
  // and 0 again because Up stops at the first entry.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Log().clear();
    EXPECT_TRUE(k.act());
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), k.selected);
    EXPECT_EQ(Codes(IDC_COMBO), k.codes);
    EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  }
  // The list lines up with the field on both sides and starts where the field ends, without a gap.
  EXPECT_EQ(list.left, field.left);
  EXPECT_EQ(list.top, field.bottom);
  EXPECT_EQ(list.right, field.right);
  EXPECT_EQ(automation::ControlText(IDC_COMBO), u"Action1");
}

TEST_F(Dialogs, AComboBoxListLongerThanItsRoomIsWalkedWithKeys) {
  HWND d = Open(IDD_CONTROLS, LoggingProc);
  HWND c = GetDlgItem(d, IDC_COMBO);
  // Entry i has the text "entry i", so index and text agree.
  for (int i = 0; i < 20; ++i) {
    WCHAR t[16];
    wsprintfW(t, u"entry %d", i);
    SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  }
  RECT list{};
  automation::OnModalShown([&](HWND popup) { GetWindowRect(popup, &list); });
  EXPECT_TRUE(automation::ChooseEntry(IDC_COMBO, 17));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 17);
  // All 20 entries at a text height of 14 pixels would need at least 280, so a lower popup cannot
  // be showing them all.
  EXPECT_LT(list.bottom - list.top, 20 * 14) << "the list shows some of its entries";
  // A tap outside the open list closes it unchanged.
  automation::OnModalShown([](HWND) { automation::Tap(1, 1); });
  // The hook above is in place before the tap that opens the list, as its own tap at (1, 1) has to
  // come while the list is open. It also replaces the first hook, so `list` is no longer written.
  Log().clear();
  TapAt(Centre(c));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 17);
  EXPECT_EQ(Codes(IDC_COMBO), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(Dialogs, AStaticNotifiesItsClicksOnlyWithSsNotify) {
  HWND d = Open(IDD_CONTROLS, LoggingProc);
  Log().clear();
  // This static must stay silent; the next one, tapped in the same way, proves that taps do
  // arrive.
  TapAt(Centre(GetDlgItem(d, IDC_CENTERED)));
  EXPECT_TRUE(Codes(IDC_CENTERED).empty());
  TapAt(Centre(GetDlgItem(d, IDC_LINK)));
  EXPECT_EQ(Codes(IDC_LINK), (std::vector<UINT>{STN_CLICKED}));
  auto it = std::find_if(Log().begin(), Log().end(), [](const Logged& l) { return l.msg == WM_COMMAND; });
  ASSERT_NE(it, Log().end());
  // The notification names the control by its window handle in lParam as well as by its id in
  // wParam.
  EXPECT_EQ(reinterpret_cast<HWND>(it->lParam), GetDlgItem(d, IDC_LINK));
  EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_EDIT)) << "a static takes no focus";
}

// Counts the screen pixels of each colour inside a window.
std::map<COLORREF, int> Colours(HWND hwnd) {
  // Screen coordinates, as PixelAt reads the screen and not the window; the right and bottom edges
  // are exclusive. Colours that do not occur are not in the map, and looking one up with [] gives
  // 0.
  RECT r;
  GetWindowRect(hwnd, &r);
  std::map<COLORREF, int> out;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out[selenodia::screen::PixelAt(x, y)]++;
  return out;
}

TEST_F(Dialogs, CtlColorStaticAnswersReachTheScreen) {
  UseScreen(Screen{"240x320", "24", 96});
  // Both brushes must live as long as the dialog, because the Answer hands them out again at every
  // repaint.
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  HBRUSH grey = CreateSolidBrush(RGB(200, 200, 200));
  Answer() = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    // Other messages take LoggingProc's usual results, so the dialog comes up as in the other
    // tests.
    if (msg != WM_CTLCOLORSTATIC) return kDefault;
    HDC dc = reinterpret_cast<HDC>(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control == GetDlgItem(hwnd, IDC_LINK)) {
      // Blue text straight on the answered brush.
      SetTextColor(dc, RGB(0, 0, 255));
      SetBkMode(dc, TRANSPARENT);
      // The returned brush fills the control, while the colours set on the DC apply to its text.
      // In transparent mode the yellow shows between the strokes; in the opaque mode used for the
      // other control each text cell is filled with the background colour first.
      return reinterpret_cast<INT_PTR>(yellow);
    }
    if (control == GetDlgItem(hwnd, IDC_CENTERED)) {
      // Red text in green cells on a grey control.
      SetTextColor(dc, RGB(255, 0, 0));
      SetBkColor(dc, RGB(0, 255, 0));
      SetBkMode(dc, OPAQUE);
      return reinterpret_cast<INT_PTR>(grey);
    }
    return kDefault;
  };
  HWND d = Open(IDD_CONTROLS, LoggingProc);
  std::map<COLORREF, int> link = Colours(GetDlgItem(d, IDC_LINK));
  // The colours are matched exactly, so at least some pixels of each must be pure and not blended
  // with their neighbours.
  EXPECT_GT(link[RGB(255, 255, 0)], 0);
  EXPECT_GT(link[RGB(0, 0, 255)], 0);
  EXPECT_EQ(link[RGB(255, 255, 255)], 0) << "no white: the brush answered fills it";
  std::map<COLORREF, int> centred = Colours(GetDlgItem(d, IDC_CENTERED));
  EXPECT_GT(centred[RGB(200, 200, 200)], 0);
  EXPECT_GT(centred[RGB(0, 255, 0)], 0) << "the text cells in the background colour";
  EXPECT_GT(centred[RGB(255, 0, 0)], 0);
  // This control gets kDefault from the Answer and so shows the colours used when a procedure
  // stays out of it.
  std::map<COLORREF, int> plain = Colours(GetDlgItem(d, IDC_RIGHT));
  EXPECT_GT(plain[RGB(255, 255, 255)], 0) << "by default: black on white";
  EXPECT_GT(plain[RGB(0, 0, 0)], 0);
  // Comes before the brushes are deleted and before `yellow` and `grey`, which the Answer captures
  // by reference, go out of scope.
  DestroyWindow(d);
  DeleteObject(yellow);
  DeleteObject(grey);
}

}  // namespace
