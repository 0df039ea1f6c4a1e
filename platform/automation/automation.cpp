/*
 * automation.cpp: input, time, waiting and message pumping for tests and
 * scripts (selenodia/automation.h), driving dialogs and sheets through
 * their controls, and what the window manager and the shell count for
 * them. Input goes into the device's input queue like a person's; the
 * answers of modal windows and their records are in answers.cpp.
 */
#include "selenodia/automation.h"

#include <algorithm>

#include "automation/internal.h"
#include "selenodia/clock.h"
#include "selenodia/screen.h"
#include "shell/shell.h"
#include "user/user.h"

namespace selenodia::automation {

namespace {

void Push(user::InputKind kind, int x, int y, unsigned code = 0) {
  user::PushInput(user::InputEvent{kind, POINT{x, y}, code, user::NowMs()});
}

}  // namespace


void Press(int x, int y) { Push(user::InputKind::Down, x, y); }
void MoveTo(int x, int y) { Push(user::InputKind::Move, x, y); }
void Release(int x, int y) { Push(user::InputKind::Up, x, y); }

void Tap(int x, int y) {
  Press(x, y);
  Release(x, y);
  PumpUntilIdle();
}

void Hold(int x, int y) {
  Press(x, y);
  clock::Advance(HoldTimeMs() + 100);
  Release(x, y);
  PumpUntilIdle();
}

void KeyDown(unsigned vk) { Push(user::InputKind::KeyDown, 0, 0, vk); }
void KeyUp(unsigned vk) { Push(user::InputKind::KeyUp, 0, 0, vk); }

void Key(unsigned vk) {
  KeyDown(vk);
  KeyUp(vk);
  PumpUntilIdle();
}

void Type(std::u16string_view text) {
  for (char16_t c : text) Push(user::InputKind::Char, 0, 0, c);
  PumpUntilIdle();
}

void Char(char16_t unit) { Push(user::InputKind::Char, 0, 0, unit); }

long long HoldTimeMs() { return shell::HoldTimeMs(); }

void SetInteractive(bool interactive) { user::SetInteractive(interactive); }

void SetWaitHook(std::function<void()> hook, long long intervalMs) { user::SetWaitHook(std::move(hook), intervalMs); }

void SetSleeper(std::function<void(long long)> sleeper) { user::SetSleeper(std::move(sleeper)); }

void SetWaker(std::function<void()> waker) { user::SetWaker(std::move(waker)); }

bool WaitForActivity(long long milliseconds) { return user::WaitInSleeper(milliseconds); }

void AdvanceClock(long long milliseconds) {
  clock::Advance(milliseconds);
  PumpUntilIdle();
}

size_t PumpUntilIdle(size_t limit) {
  size_t n = 0;
  MSG msg;
  while (n < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // As a program's loop does for its dialogs: their keys go through the
    // dialog manager.
    HWND dialog = user::DialogAncestor(msg.hwnd);
    if (!dialog || !IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    ++n;
  }
  return n;
}

namespace {

/* Every window but the desktop window. */
std::vector<HWND> DeviceWindows() {
  std::vector<HWND> windows = user::WindowHandles();
  windows.erase(std::remove(windows.begin(), windows.end(), user::DesktopHandle()), windows.end());
  return windows;
}

/* The control `id` of the active dialog, in the current page of a sheet
 * first; null when there is none. */
HWND ControlOf(int id) {
  HWND dialog = ActiveDialog();
  if (!dialog) return nullptr;
  if (user::IsSheet(dialog))
    if (HWND page = user::SheetCurrentPage(dialog))
      if (HWND c = user::FindControl(page, id)) return c;
  return user::FindControl(dialog, id);
}

bool TapControl(HWND control) {
  if (!control || !IsWindowVisible(control)) return false;
  RECT client;
  GetClientRect(control, &client);
  user::TapClientCentre(control, client);
  PumpUntilIdle();
  return true;
}

/* Taps the combo box `id` with the answer waiting for the list it opens. */
bool Choose(int id, Scripted answer) {
  HWND combo = ControlOf(id);
  if (!combo || user::ClassNameOf(combo) != u"COMBOBOX" || !IsWindowEnabled(combo)) return false;
  QueueAnswer(user::ModalKind::List, std::move(answer));
  bool tapped = TapControl(combo);
  Scripted unused;
  bool opened = !TakeAnswer(user::ModalKind::List, &unused);  // the list took it
  return tapped && opened;
}

/* OK or Cancel: a sheet's button, a dialog's button, else the key. */
bool PressButton(int id, UINT key) {
  HWND dialog = ActiveDialog();
  if (!dialog) return false;
  HWND button = GetDlgItem(dialog, id);
  if (button && IsWindowVisible(button) && IsWindowEnabled(button)) return TapControl(button);
  if (user::IsSheet(dialog)) return false;
  if (HWND focus = user::FocusInside(dialog); !focus) SetFocus(dialog);
  Key(key);
  return true;
}

}  // namespace

HWND ActiveDialog() { return user::ActiveDialogWindow(); }

bool ClickControl(int id) { return TapControl(ControlOf(id)); }

bool ChooseEntry(int id, int index) { return Choose(id, Scripted{index, {}, {}}); }

bool ChooseEntry(int id, std::u16string_view text) { return Choose(id, Scripted{{}, std::u16string(text), {}}); }

bool ChooseTab(int index) {
  HWND dialog = ActiveDialog();
  if (!dialog || !user::IsSheet(dialog) || !user::TapSheetTab(dialog, index)) return false;
  PumpUntilIdle();
  return true;
}

bool PressOk() { return PressButton(IDOK, VK_RETURN); }
bool PressCancel() { return PressButton(IDCANCEL, VK_ESCAPE); }

std::optional<std::u16string> ControlText(int id) {
  HWND c = ControlOf(id);
  if (!c) return std::nullopt;
  int n = GetWindowTextLengthW(c);
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  n = GetWindowTextW(c, text.data(), n + 1);
  text.resize(static_cast<size_t>(std::max(0, n)));
  return text;
}

int ControlChecked(int id) {
  HWND c = ControlOf(id);
  return c ? static_cast<int>(SendMessageW(c, BM_GETCHECK, 0, 0)) : -1;
}

size_t WindowCount() { return DeviceWindows().size(); }

void PumpUntil(const std::function<bool()>& done) {
  for (;;) {
    unsigned long long stamp = user::ActivityStamp();
    PumpUntilIdle();
    if (done()) return;
    user::Idle(user::UntilDue(), stamp);
  }
}

void ChangeUiMetrics() {
  PostUiMetricsChange();
  PumpUntilIdle();
}

void PostUiMetricsChange() {
  screen::Reload();
  UINT message = user::UiMetricChangeMessage();
  for (HWND h : DeviceWindows()) PostMessageW(h, message, 0, 0);
}

bool Screenshot(const std::filesystem::path& path, std::string* error) { return screen::Screenshot(path, error); }

bool InputPanelShown() { return shell::InputPanelShown(); }

unsigned InputPanelChanges() { return shell::InputPanelChanges(); }

ImeRecord Ime() {
  user::ImeUse use = user::CurrentImeUse();
  return ImeRecord{use.contextsOut, use.contextsTaken, std::move(use.enableCalls)};
}

std::vector<StartRecord> Starts() { return shell::StartRecords(); }

void WaitForStartedPrograms() { shell::WaitForStartedPrograms(); }

}  // namespace selenodia::automation
