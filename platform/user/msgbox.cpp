/*
 * msgbox.cpp: MessageBoxW, a modal window in the device's plain style: a
 * dark blue caption bar, the icon, the text broken into lines, and a row of
 * buttons with the default one framed twice. A tap on a button answers it;
 * Return answers the focused button (the default one at first), Tab moves
 * the focus, Escape answers Cancel when there is one (OK in a box with OK
 * alone). Button texts and the caption used for a null one are in the
 * device's language, Japanese or English. A change of the screen's size
 * lays the box out again, centred on the new screen.
 */
#include <algorithm>

#include "user/internal.h"

namespace selenodia::user {

namespace {

// The label points at a string literal returned by Label, so nothing here owns or frees it. The
// rectangle stays zero until MessageBoxW lays out the buttons.
struct Button {
  int id;
  const char16_t* label;
  RECT rect;  // client coordinates
};

struct Box {
  std::u16string caption;
  std::u16string body;
  std::vector<std::u16string> lines;
  UINT icon = 0;
  std::vector<Button> buttons;
  int focus = 0;
  int pressed = -1;
  bool done = false;
  int answer = 0;
  int captionH = 0, lineH = 0, textLeft = 0, textTop = 0, iconSize = 0;
  ModalQuestion* question = nullptr;  // its answers' places follow the layout
};

Box* BoxOf(HWND hwnd) { return static_cast<Box*>(PopupState(hwnd)); }

/* The button's text in the device's language (Japanese or English). */
const char16_t* Label(int id) {
  bool ja = Japanese();
  switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return ja ? u"キャンセル" : u"Cancel";
    case IDABORT: return ja ? u"中止" : u"Abort";
    case IDRETRY: return ja ? u"再試行" : u"Retry";
    case IDIGNORE: return ja ? u"無視" : u"Ignore";
    case IDYES: return ja ? u"はい" : u"Yes";
    case IDNO: return ja ? u"いいえ" : u"No";
    default: return u"";
  }
}

// Fills the list in the order the buttons stand from left to right, which is also the order the
// default-button number counts in. A type outside these six gives false, and MessageBoxW then
// fails before it records or shows anything.
bool ButtonSet(UINT type, std::vector<Button>* out) {
  std::vector<int> ids;
  switch (type & MB_TYPEMASK) {
    case MB_OK: ids = {IDOK}; break;
    case MB_OKCANCEL: ids = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: ids = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: ids = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: ids = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: ids = {IDRETRY, IDCANCEL}; break;
    default: return false;
  }
  for (int id : ids) out->push_back(Button{id, Label(id), RECT{}});
  return true;
}

int ButtonAt(const Box& b, POINT p) { return IndexAt(b.buttons, p); }

// Stores the button's id and raises `done`, which hooks.done reports to the modal run. An index
// outside the list, such as the -1 of a tap beside the buttons, changes nothing.
void Answer(Box& b, int index) {
  if (index < 0 || static_cast<size_t>(index) >= b.buttons.size()) return;
  b.answer = b.buttons[static_cast<size_t>(index)].id;
  b.done = true;
}

void DrawIcon(HDC dc, const Box& b) {
  if (!b.icon) return;
  // Red for the stop icon, amber for the exclamation mark, blue for the question and information
  // icons.
  COLORREF color = b.icon == MB_ICONHAND ? RGB(192, 0, 0) : b.icon == MB_ICONEXCLAMATION ? RGB(224, 160, 0)
                                                                                        : RGB(0, 64, 192);
  const char16_t* mark = b.icon == MB_ICONHAND ? u"×" : b.icon == MB_ICONEXCLAMATION ? u"!" : b.icon == MB_ICONQUESTION ? u"?" : u"i";
  int x = Scale(8), y = b.textTop;
  HBRUSH brush = CreateSolidBrush(color);
  HPEN pen = CreatePen(PS_SOLID, 0, color);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // Corner ellipses as large as the rectangle itself turn it into a full circle.
  RoundRect(dc, x, y, x + b.iconSize, y + b.iconSize, b.iconSize, b.iconSize);
  // The old brush and pen go back first, because a GDI object must not be deleted while it is
  // selected into a context.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  SIZE s = MeasureText(mark);
  DrawTextAt(dc, x + (b.iconSize - s.cx) / 2, y + (b.iconSize - s.cy) / 2, mark, RGB(255, 255, 255));
}

void Paint(HWND hwnd, Box& b) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  // The whole client area is filled here, which is why BoxProc can answer WM_ERASEBKGND with 1 and
  // leave the background alone.
  FillSolid(dc, client, RGB(255, 255, 255));
  FillSolid(dc, RECT{0, 0, client.right, b.captionH}, RGB(0, 0, 128));
  DrawTextAt(dc, Scale(6), (b.captionH - b.lineH) / 2, b.caption, RGB(255, 255, 255));
  Frame(dc, client, RGB(0, 0, 0), Scale(1));
  DrawIcon(dc, b);
  for (size_t i = 0; i < b.lines.size(); ++i)
    DrawTextAt(dc, b.textLeft, b.textTop + static_cast<int>(i) * b.lineH, b.lines[i], RGB(0, 0, 0));
  for (size_t i = 0; i < b.buttons.size(); ++i) {
    const Button& btn = b.buttons[i];
    bool pressed = static_cast<int>(i) == b.pressed;
    FillSolid(dc, btn.rect, pressed ? RGB(0, 0, 128) : RGB(224, 224, 224));
    Frame(dc, btn.rect, RGB(0, 0, 0), Scale(static_cast<int>(i) == b.focus ? 2 : 1));
    SIZE s = MeasureText(btn.label);
    // Centres the label on both axes. With a button from x 10 to 70 and a label 20 wide, the text
    // starts at (10 + 70 - 20) / 2 = 30, leaving 20 on either side.
    DrawTextAt(dc, (btn.rect.left + btn.rect.right - s.cx) / 2, (btn.rect.top + btn.rect.bottom - s.cy) / 2, btn.label,
               pressed ? RGB(255, 255, 255) : RGB(0, 0, 0));
  }
  EndPaint(hwnd, &ps);
}

/* Lays the box out for the screen as it is: as wide as the screen allows
 * less a margin, the text wrapped to it, the buttons centred below it;
 * answers where the box goes, centred on the screen. */
RECT LayOut(Box& b) {
  int margin = Scale(8);
  int screenW = ScreenWidth(), screenH = ScreenHeight();
  int width = std::max(Scale(120), screenW - 2 * margin);
  b.lineH = std::max(1, SystemTextHeight());
  b.captionH = b.lineH + Scale(8);
  b.iconSize = b.icon ? Scale(24) : 0;
  b.textLeft = margin + (b.icon ? b.iconSize + margin : 0);
  b.textTop = b.captionH + margin;
  b.lines = WrapText(b.body, width - b.textLeft - margin);
  int textH = std::max(static_cast<int>(b.lines.size()) * b.lineH, b.iconSize);
  int buttonH = b.lineH + Scale(10);
  int gap = Scale(6);
  int buttonsW = 0;
  for (Button& btn : b.buttons) {
    int w = std::max(Scale(56), static_cast<int>(MeasureText(btn.label).cx) + Scale(16));
    btn.rect = RECT{0, 0, w, buttonH};
    buttonsW += w;
  }
  buttonsW += gap * static_cast<int>(b.buttons.size() - 1);
  int buttonsTop = b.textTop + textH + margin;
  int height = std::min(buttonsTop + buttonH + margin, screenH);
  int bx = (width - buttonsW) / 2;
  for (Button& btn : b.buttons) {
    int w = btn.rect.right;
    btn.rect = RECT{bx, buttonsTop, bx + w, buttonsTop + buttonH};
    bx += w + gap;
  }
  int left = (screenW - width) / 2;
  int top = std::max(0, (screenH - height) / 2);
  return RECT{left, top, left + width, top + height};
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Box* b = BoxOf(hwnd);
  if (!b) return DefWindowProcW(hwnd, msg, wParam, lParam);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, *b);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      b->pressed = ButtonAt(*b, p);  // outside the box nothing happens
      if (b->pressed >= 0) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      int at = ButtonAt(*b, p);
      if (at >= 0 && at == b->pressed) Answer(*b, at);
      b->pressed = -1;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_SPACE) {
        Answer(*b, b->focus);
      } else if (wParam == VK_TAB || wParam == VK_RIGHT || wParam == VK_LEFT) {
        int n = static_cast<int>(b->buttons.size());
        b->focus = (b->focus + (wParam == VK_LEFT ? n - 1 : 1)) % n;
        InvalidateRect(hwnd, nullptr, FALSE);
      } else if (wParam == VK_ESCAPE) {
        for (size_t i = 0; i < b->buttons.size(); ++i)
          if (b->buttons[i].id == IDCANCEL) Answer(*b, static_cast<int>(i));
        if (!b->done && b->buttons.size() == 1 && b->buttons[0].id == IDOK) Answer(*b, 0);
      }
      return 0;
    default:
      if (msg == UiMetricChangeMessage()) {
        // The screen turned or changed its size: laid out again for it.
        RECT r = LayOut(*b);
        if (b->question)
          for (size_t i = 0; i < b->buttons.size() && i < b->question->choices.size(); ++i)
            b->question->choices[i].rect = b->buttons[i].rect;
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

const WCHAR kBoxClass[] = u"#32770MessageBox";

}  // namespace

}  // namespace selenodia::user

using namespace selenodia::user;
using selenodia::user::Lock;

SELENODIA_API int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  Box b;
  if (!ButtonSet(type, &b.buttons)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (owner && !IsWindow(owner)) owner = nullptr;
  b.caption = caption ? std::u16string(caption) : std::u16string(Japanese() ? u"エラー" : u"Error");
  b.body = text ? std::u16string(text) : std::u16string();
  const std::u16string& body = b.body;
  UINT icon = type & MB_ICONMASK;
  b.icon = (icon == MB_ICONHAND || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION || icon == MB_ICONASTERISK)
               ? icon
               : 0;
  size_t def = (type & MB_DEFMASK) >> 8;
  if (def >= b.buttons.size()) def = 0;
  b.focus = static_cast<int>(def);

  RECT place = LayOut(b);

  // The buttons are offered; Return answers the default one.
  ModalQuestion question;
  question.kind = ModalKind::MessageBox;
  question.owner = owner;
  question.caption = b.caption;
  question.text = body;
  question.flags = type;
  for (const Button& btn : b.buttons) question.choices.push_back(ModalChoice{btn.id, btn.label, 0, true, nullptr, btn.rect});
  question.current = static_cast<int>(def);
  question.defaultKey = VK_RETURN;
  std::unique_ptr<ModalWatch> watch = WatchModal(question);
  b.question = &question;

  ModalHooks hooks;
  hooks.done = [&] { return b.done; };
  ModalPopup popup{kBoxClass, BoxProc, b.caption.c_str(), place, owner, SW_SHOW};
  if (!RunModalPopup(popup, &b, question, *watch, hooks)) return 0;

  int answer = b.done ? b.answer : b.buttons[def].id;
  watch->Ended(ModalAnswer(answer));
  return answer;
}
