/*
 * script.cpp: scripted answers for menus, message boxes, drop-down lists
 * and file choosers, the steps queued for modal dialogs, and the record of
 * every menu, message box and file chooser shown (ClearRecords also
 * forgets the program starts that platform/shell records).
 */
#include "shell/shell.h"
#include "user/internal.h"

namespace selenodia::user {

namespace {

// DismissNextMenu stores {true, 0} and ChooseNextMenuCommand {false, command}. Both go into one
// deque, so picks and dismissals are used up in the order they were scripted; command means
// nothing when dismiss is set.
struct MenuAnswer {
  bool dismiss;
  UINT command;
};

// Guarded by Mutex(). The deques are consumed from the front, one entry per take. The record
// vectors only grow until ClearRecords, so an index handed out by an Add function names the same
// record until then.
struct Script {
  std::deque<int> boxAnswers;
  std::deque<MenuAnswer> menuAnswers;
  std::deque<std::function<void()>> modalSteps;
  std::function<bool()> stepSource;
  std::deque<FileAnswer> fileAnswers;
  // A single slot, not a queue: a second SetListAnswer before the take replaces the first.
  bool hasListAnswer = false;
  ListAnswer listAnswer;
  std::vector<automation::MessageBoxRecord> boxes;
  std::vector<automation::MenuRecord> menus;
  std::vector<automation::FileChooserRecord> files;
};

// Allocated once and never freed, so it can still be used while other statics are destroyed at
// exit. It takes no lock itself; the caller holds Mutex().
Script& Sc() {
  static auto* s = new Script;
  return *s;
}

}  // namespace

// Returns false and leaves *button alone when nothing is scripted, so the caller can tell that
// from an answer of 0.
bool TakeMessageBoxAnswer(int* button) {
  Lock lock(Mutex());
  auto& q = Sc().boxAnswers;
  if (q.empty()) return false;
  *button = q.front();
  q.pop_front();
  return true;
}

bool TakeMenuAnswer(bool* dismiss, UINT* command) {
  Lock lock(Mutex());
  auto& q = Sc().menuAnswers;
  if (q.empty()) return false;
  *dismiss = q.front().dismiss;
  *command = q.front().command;
  q.pop_front();
  return true;
}

size_t AddMessageBoxRecord(const automation::MessageBoxRecord& record) {
  Lock lock(Mutex());
  Sc().boxes.push_back(record);
  return Sc().boxes.size() - 1;
}

// The change runs with Mutex() held and gets a reference into the vector. It must not keep that
// reference, as a later record can move the elements. An index past the end, such as one kept
// across ClearRecords, is ignored.
void UpdateMessageBoxRecord(size_t index, const std::function<void(automation::MessageBoxRecord&)>& change) {
  Lock lock(Mutex());
  if (index < Sc().boxes.size()) change(Sc().boxes[index]);
}

size_t AddMenuRecord(const automation::MenuRecord& record) {
  Lock lock(Mutex());
  Sc().menus.push_back(record);
  return Sc().menus.size() - 1;
}

void UpdateMenuRecord(size_t index, const std::function<void(automation::MenuRecord&)>& change) {
  Lock lock(Mutex());
  if (index < Sc().menus.size()) change(Sc().menus[index]);
}

// Queued steps go before the step source, which is asked only when the queue is empty. True means
// that something ran.
bool RunModalStep() {
  std::function<void()> step;
  std::function<bool()> source;
  {
    Lock lock(Mutex());
    auto& q = Sc().modalSteps;
    if (!q.empty()) {
      // The step leaves the queue before it runs, and it runs after the lock is released. If it
      // opens another dialog that calls this function, that call gets the next step and not the
      // same one again.
      step = std::move(q.front());
      q.pop_front();
    } else {
      // Copied, so that ClearAnswers can drop the stored source while this copy is running.
      source = Sc().stepSource;
    }
  }
  if (step) {
    step();
    return true;
  }
  return source && source();
}

bool TakeListAnswer(ListAnswer* answer) {
  Lock lock(Mutex());
  if (!Sc().hasListAnswer) return false;
  *answer = Sc().listAnswer;
  Sc().hasListAnswer = false;
  return true;
}

void SetListAnswer(const ListAnswer& answer) {
  Lock lock(Mutex());
  Sc().listAnswer = answer;
  Sc().hasListAnswer = true;
}

bool TakeFileAnswer(FileAnswer* answer) {
  Lock lock(Mutex());
  auto& q = Sc().fileAnswers;
  if (q.empty()) return false;
  *answer = q.front();
  q.pop_front();
  return true;
}

size_t AddFileChooserRecord(const automation::FileChooserRecord& record) {
  Lock lock(Mutex());
  Sc().files.push_back(record);
  return Sc().files.size() - 1;
}

void UpdateFileChooserRecord(size_t index, const std::function<void(automation::FileChooserRecord&)>& change) {
  Lock lock(Mutex());
  if (index < Sc().files.size()) change(Sc().files[index]);
}

// Down and up carry one timestamp, so the press has no duration.
void PushKeyPress(UINT vk) {
  long long now = NowMs();
  PushInput(InputEvent{InputKind::KeyDown, POINT{}, vk, now});
  PushInput(InputEvent{InputKind::KeyUp, POINT{}, vk, now});
}

void PushTap(POINT screen) {
  long long now = NowMs();
  PushInput(InputEvent{InputKind::Down, screen, 0, now});
  PushInput(InputEvent{InputKind::Up, screen, 0, now});
}

}  // namespace selenodia::user

namespace selenodia::automation {

void AnswerNextMessageBox(int button) {
  user::Lock lock(user::Mutex());
  user::Sc().boxAnswers.push_back(button);
}

void ChooseNextMenuCommand(unsigned command) {
  user::Lock lock(user::Mutex());
  user::Sc().menuAnswers.push_back(user::MenuAnswer{false, command});
}

void DismissNextMenu() {
  user::Lock lock(user::Mutex());
  user::Sc().menuAnswers.push_back(user::MenuAnswer{true, 0});
}

// Modal steps, which have their own count, and the list answer are left out.
size_t PendingAnswers() {
  user::Lock lock(user::Mutex());
  return user::Sc().boxAnswers.size() + user::Sc().menuAnswers.size() + user::Sc().fileAnswers.size();
}

void ClearAnswers() {
  user::Lock lock(user::Mutex());
  user::Sc().boxAnswers.clear();
  user::Sc().menuAnswers.clear();
  user::Sc().modalSteps.clear();
  user::Sc().stepSource = nullptr;
  user::Sc().fileAnswers.clear();
  // Lowering the flag is enough, as TakeListAnswer reads listAnswer only when it is set.
  user::Sc().hasListAnswer = false;
}

void QueueModalStep(std::function<void()> step) {
  user::Lock lock(user::Mutex());
  user::Sc().modalSteps.push_back(std::move(step));
}

void SetModalStepSource(std::function<bool()> source) {
  user::Lock lock(user::Mutex());
  user::Sc().stepSource = std::move(source);
}

size_t PendingModalSteps() {
  user::Lock lock(user::Mutex());
  return user::Sc().modalSteps.size();
}

void AnswerNextFileChooser(std::u16string_view path) {
  user::Lock lock(user::Mutex());
  user::Sc().fileAnswers.push_back(user::FileAnswer{false, std::u16string(path)});
}

void CancelNextFileChooser() {
  user::Lock lock(user::Mutex());
  user::Sc().fileAnswers.push_back(user::FileAnswer{true, {}});
}

// Returns a copy made under the lock, which the caller can read while more records are added.
std::vector<FileChooserRecord> FileChoosers() {
  user::Lock lock(user::Mutex());
  return user::Sc().files;
}

std::vector<MessageBoxRecord> MessageBoxes() {
  user::Lock lock(user::Mutex());
  return user::Sc().boxes;
}

std::vector<MenuRecord> Menus() {
  user::Lock lock(user::Mutex());
  return user::Sc().menus;
}

void ClearRecords() {
  user::Lock lock(user::Mutex());
  user::Sc().boxes.clear();
  user::Sc().menus.clear();
  user::Sc().files.clear();
  // The shell's records are cleared without holding this module's mutex.
  lock.unlock();
  shell::ClearStartRecords();
}

}  // namespace selenodia::automation
