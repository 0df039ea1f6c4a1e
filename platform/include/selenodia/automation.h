/*
 * selenodia/automation.h: driving the device from a test or a script.
 *
 * Input made here enters the same input queue as a person's, so it reaches
 * windows as stylus and key messages in the usual order (after posted
 * messages, before paints). Positions are screen coordinates. Nothing here
 * sleeps: time passes only when the device clock is advanced, and gesture
 * recognition measures the hold on that clock.
 *
 * Menus and message boxes are answered through input too: a scripted
 * answer becomes a tap on the menu item or the button (or the Escape key
 * to dismiss a menu). Without a scripted answer, and unless a person is at
 * the device (SetInteractive), a message box answers its default button
 * and a menu is dismissed. Every menu and message box shown is recorded,
 * and so is every program start (ShellExecuteEx).
 *
 * The calls that only queue input (Press, MoveTo, Release, KeyDown, KeyUp,
 * Char) may come from any thread, as a display front end's; the others are
 * made on the thread that owns the windows.
 */
#ifndef SELENODIA_AUTOMATION_H
#define SELENODIA_AUTOMATION_H

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "selenodia/programs.h"
#include "windef.h"
#include "winuser.h"

namespace selenodia::automation {

/* ---- Input ------------------------------------------------------------- */

/* Stylus down and up at one point, then PumpUntilIdle. */
void Tap(int x, int y);
/* Stylus down, the clock advanced by the hold time and a little more, up
 * at the same point, then PumpUntilIdle: a tap and hold. */
void Hold(int x, int y);
/* Queue one stylus event without processing it (compose strokes with
 * these, then PumpUntilIdle or AdvanceClock). */
void Press(int x, int y);
void MoveTo(int x, int y);
void Release(int x, int y);

/* Key down and up (a virtual key, VK_RETURN, 'A', ...), then PumpUntilIdle. */
void Key(unsigned virtualKey);
/* Queue a key event without processing it. */
void KeyDown(unsigned virtualKey);
void KeyUp(unsigned virtualKey);
/* WM_CHAR for each UTF-16 unit, then PumpUntilIdle. */
void Type(std::u16string_view text);
/* Queue one WM_CHAR (a UTF-16 unit) without processing it. */
void Char(char16_t unit);

/* The device's tap-and-hold time in milliseconds. */
long long HoldTimeMs();

/* A person feeds input (the display front end): modal menus and message
 * boxes then wait for it instead of answering by default. */
void SetInteractive(bool interactive);

/* Called on the windows' thread whenever a message loop (GetMessageW, a
 * modal menu or message box, gesture recognition) has nothing to do, and
 * again at least every `intervalMs` while it waits: a display front end on
 * that thread reads its events there. Null to stop. */
void SetWaitHook(std::function<void()> hook, long long intervalMs);

/* How every waiting loop passes the time when it has nothing to do: the
 * sleeper is called with the longest the loop may wait in milliseconds
 * (until the clock's next minute; clock::kNever for a fixed clock, when
 * only input, a posted message or a registry change can end the wait) and
 * returns when the wait is over. Without one the loop calls
 * WaitForActivity. A test sets one to let simulated time pass (advance the
 * clock by the time asked and return) and to count how often the loop
 * sleeps. Null restores the default. */
void SetSleeper(std::function<void(long long milliseconds)> sleeper);

/* For a sleeper that waits on events of its own (a display front end's):
 * called once, from whichever thread brings it, when input, a posted
 * message or an invalidation reaches the windows' thread while its
 * sleeper sleeps, so that the sleeper can end its wait. It runs with the
 * window manager's lock held and must not call back into the platform.
 * Null to stop. */
void SetWaker(std::function<void()> waker);

/* Within a sleeper: waits on the calling thread's queue until it has had
 * input, a posted message or an invalidation since its loop last looked,
 * or `milliseconds` have passed (more than a day: for ever); true for the
 * former. */
bool WaitForActivity(long long milliseconds);

/* ---- Answers ------------------------------------------------------------ */

struct MessageBoxRecord;

/* The next message box is answered with this button (IDOK, IDCANCEL,
 * IDYES, IDNO, ...). A button the box does not have is recorded as a
 * mismatch and the box answers its default. Answers queue up in order. */
void AnswerNextMessageBox(int button);
/* The next menu chooses the item with this command; a command it does not
 * hold (or a grayed one) is recorded as a mismatch and the menu is
 * dismissed. */
void ChooseNextMenuCommand(unsigned command);
/* The next menu is dismissed. */
void DismissNextMenu();
/* Scripted answers not yet used. */
size_t PendingAnswers();
/* Drops the scripted answers, modal steps and file chooser answers not
 * yet used, and the step source. */
void ClearAnswers();

/* A message box that no scripted answer is waiting for is put to `asker`
 * first: a program's own way to reach a person (its terminal, the screen
 * of another process of the device). It is called on the box's thread
 * while the box waits, and answers one of the box's buttons, or 0 to leave
 * the box to a person at the device or its default. Null to stop. */
void SetMessageBoxAsker(std::function<int(const MessageBoxRecord& box)> asker);

/* Called with the menu or message box window once it is painted and waits
 * for its answer (for example to take a screenshot); null to stop. */
void OnModalShown(std::function<void(HWND)> observer);

/* ---- Records ------------------------------------------------------------ */

/* Each kind of record (message boxes, menus, file choosers, program
 * starts) keeps the newest kMaxRecords, the oldest going first, so that a
 * long run does not grow without end. */
inline constexpr size_t kMaxRecords = 1000;

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::u16string caption;
  std::u16string text;
  unsigned type = 0;          // the MB_* flags given
  std::vector<int> buttons;   // ids in the order shown
  int defaultButton = 0;      // its id
  int answer = 0;             // the id answered
  bool scripted = false;      // a scripted answer was used
  bool mismatch = false;      // the scripted answer named a missing button
};

struct MenuItemRecord {
  unsigned command = 0;  // 0 for separators and sub-menus
  std::u16string text;
  unsigned flags = 0;    // MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_POPUP
};

struct MenuRecord {
  HWND owner = nullptr;
  POINT at{};                         // the screen point asked for
  std::vector<MenuItemRecord> items;  // as shown, top to bottom
  unsigned chosen = 0;                // 0 when dismissed
  bool scripted = false;
  bool mismatch = false;
};

/* The record of each program start (selenodia/programs.h). */
using programs::StartOutcome;
using programs::StartRecord;

std::vector<MessageBoxRecord> MessageBoxes();
std::vector<MenuRecord> Menus();
std::vector<StartRecord> Starts();
/* Waits until every host program started from this process has ended, so
 * that its exit status and whatever it wrote can be read. */
void WaitForStartedPrograms();
/* Forgets the records of menus, message boxes, file choosers and program
 * starts. */
void ClearRecords();

/* ---- Dialogs, property sheets, file choosers ----------------------------- */

/* Modal dialogs, property sheets and file choosers run steps queued here:
 * each time such a loop has nothing left to do it runs the next step;
 * when none is queued it asks the step source (which answers false when it
 * has none left). Only then, without a person at the device, does the
 * dialog answer as by default (Escape: Cancel). A step usually calls the
 * functions below; steps queue up in order and run on the windows'
 * thread. */
void QueueModalStep(std::function<void()> step);
void SetModalStepSource(std::function<bool()> source);
size_t PendingModalSteps();

/* The dialog the calls below act on: the innermost modal dialog, sheet or
 * file chooser running, else the topmost visible dialog. Null when none. */
HWND ActiveDialog();

/* These act through input as a person would (taps, keys), then
 * PumpUntilIdle; false when what they need is not there. Controls are
 * found by id in the active dialog, in the current page of a sheet
 * first. */
bool ClickControl(int id);  // taps the control's centre
/* Opens a combo box's list with a tap and taps the entry (walking to it
 * with the keys when it is out of view); an entry it does not hold closes
 * the list unchanged. */
bool ChooseEntry(int id, int index);
bool ChooseEntry(int id, std::u16string_view text);
/* Taps the tab of a property sheet (scrolling the tabs into view first). */
bool ChooseTab(int index);
/* A sheet's OK or Cancel; a dialog's IDOK or IDCANCEL button, or Return or
 * Escape when it has none. */
bool PressOk();
bool PressCancel();
/* A control's text (a combo box: its selected entry); none when the
 * control is not there. */
std::optional<std::u16string> ControlText(int id);
/* BM_GETCHECK of a control; -1 when the control is not there. */
int ControlChecked(int id);

/* The next file chooser answers with this device path (typed into its
 * name field and confirmed, so a file that must exist and does not is
 * refused and the chooser then cancelled), or with Cancel. Answers queue
 * up in order. */
void AnswerNextFileChooser(std::u16string_view path);
void CancelNextFileChooser();

struct FileChooserRecord {
  HWND owner = nullptr;
  std::vector<std::pair<std::u16string, std::u16string>> filters;  // description, pattern
  unsigned filterIndex = 0;     // as given (1-based)
  std::u16string folder;        // the folder shown first
  std::u16string lastFolder;    // the folder shown last
  std::vector<std::u16string> entries;  // what it listed last, folders with a trailing backslash
  unsigned flags = 0;           // OFN_* given
  std::u16string answer;        // the full path answered; empty when cancelled
  bool scripted = false;        // a queued answer was used
  bool refused = false;         // a name was refused (must exist, ...)
};
std::vector<FileChooserRecord> FileChoosers();

/* The input panel: shown while an edit control has the focus whose dialog
 * holds a "SIPPREF" control; `changes` counts how often it appeared or
 * went. */
bool InputPanelShown();
unsigned InputPanelChanges();

/* Input-method contexts handed out by ImmGetContext and not yet released,
 * and the thread ids ImmEnableIME was called with, in order. */
struct ImeRecord {
  int contextsOut = 0;
  int contextsTaken = 0;
  std::vector<unsigned long> enableCalls;
};
ImeRecord Ime();

/* Windows that exist (the desktop window not counted). */
size_t WindowCount();

/* ---- Time, messages, screen --------------------------------------------- */

/* Advances the device clock (which writes the minute value when the minute
 * changes), then PumpUntilIdle. */
void AdvanceClock(long long milliseconds);

/* Dispatches this thread's messages (posted, input, paints) until none is
 * left, letting the registry and the clock notice changes. Answers the
 * number dispatched; stops after `limit` (a window that never validates
 * keeps making WM_PAINT) and at WM_QUIT, which stays queued. */
size_t PumpUntilIdle(size_t limit = 100000);

/* Runs this thread's messages as a message loop does until `done`
 * answers true, asking it after each round; between rounds it waits as
 * every loop does (the sleeper or wait hook, else until input, a posted
 * message, a registry change, the end of a program started through the
 * shell, or the clock's next minute). */
void PumpUntil(const std::function<bool()>& done);

/* Re-reads the screen settings (size, depth, dpi, text size), then posts the
 * registered message SH_UIMETRIC_CHANGE to every window, as the shell tells
 * applications that the user interface metrics changed, and pumps. */
void ChangeUiMetrics();
/* The same without the pump, for a front end inside a waiting loop: the
 * loop dispatches the messages. */
void PostUiMetricsChange();

/* Writes the device screen as PNG. */
bool Screenshot(const std::filesystem::path& path, std::string* error);

}  // namespace selenodia::automation

#endif /* SELENODIA_AUTOMATION_H */
