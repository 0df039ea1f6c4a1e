/*
 * answers.cpp: automation's hook into modal windows (user/user.h). Each
 * window, as it opens, is recorded (menus, message boxes, file choosers)
 * and watched: once it waits, a scripted answer of its kind becomes the
 * input a person would give, a tap at the centre of the choice it names
 * (or the arrow keys to one out of view, typed text first where the
 * window has a field); dialogs and file choosers then run the queued
 * steps. A message box with no scripted answer is put to the program's
 * asker, when it has one. ClearRecords also forgets the program starts the
 * shell records.
 */
#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <type_traits>

#include "automation/internal.h"
#include "automation/records.h"
#include "selenodia/automation.h"
#include "shell/shell.h"

namespace selenodia::automation {

namespace {

using user::ModalKind;

struct State {
  std::mutex mutex;
  std::array<std::deque<Scripted>, static_cast<size_t>(ModalKind::FileChooser) + 1> answers;
  std::deque<std::function<void()>> steps;
  std::function<bool()> stepSource;
  std::function<void(HWND)> shown;
  std::function<int(const MessageBoxRecord&)> asker;
  RecordLog<MessageBoxRecord> boxes;
  RecordLog<MenuRecord> menus;
  RecordLog<FileChooserRecord> files;
  size_t generation = 0;  // counts ClearRecords: a window open meanwhile has lost its record
};

State& S() {
  static auto* s = new State;
  return *s;
}

std::deque<Scripted>& AnswersFor(ModalKind kind) { return S().answers[static_cast<size_t>(kind)]; }

/* What a message box asks, as it is recorded. */
MessageBoxRecord Record(const user::ModalQuestion& q) {
  MessageBoxRecord r;
  r.owner = q.owner;
  r.caption = q.caption;
  r.text = q.text;
  r.type = q.flags;
  for (const user::ModalChoice& c : q.choices) r.buttons.push_back(c.id);
  r.defaultButton = q.current >= 0 ? q.choices[static_cast<size_t>(q.current)].id : 0;
  return r;
}

/* Gives the window the answer as a person would: the typed text into its
 * field, then a tap at the centre of the first choice that can be chosen
 * and has the answer's id or text, or, when that choice is out of view,
 * the arrow keys from the current choice and Return. An answer naming no
 * such choice, or none at all, is the window's default key. False when
 * the answer named a choice the window does not offer. */
bool Deliver(HWND window, const user::ModalQuestion& question, const Scripted& answer) {
  if (answer.typed && question.field) {
    SetFocus(question.field);
    SendMessageW(question.field, EM_SETSEL, 0, -1);
    long long now = user::NowMs();
    for (char16_t c : *answer.typed) user::PushInput(user::InputEvent{user::InputKind::Char, POINT{}, c, now});
  }
  const std::vector<user::ModalChoice>& choices = question.choices;
  auto named = std::find_if(choices.begin(), choices.end(), [&](const user::ModalChoice& c) {
    return c.enabled && (answer.text ? c.text == *answer.text : answer.id && c.id == *answer.id);
  });
  if (named == choices.end()) {
    user::PushKeyPress(question.defaultKey);
    return !answer.id && !answer.text;
  }
  const RECT& r = named->rect;
  if (r.right > r.left && r.bottom > r.top) {
    user::TapClientCentre(named->window ? named->window : window, r);
    return true;
  }
  int index = static_cast<int>(named - choices.begin());
  int from = std::max(0, question.current);
  UINT key = index > from ? VK_DOWN : VK_UP;
  for (int i = 0; i < std::abs(index - from); ++i) user::PushKeyPress(key);
  user::PushKeyPress(VK_RETURN);
  return true;
}

bool RunStep() {
  std::function<void()> step;
  std::function<bool()> source;
  {
    std::lock_guard lock(S().mutex);
    auto& q = S().steps;
    if (!q.empty()) {
      step = std::move(q.front());
      q.pop_front();
    } else {
      source = S().stepSource;
    }
  }
  if (step) {
    step();
    return true;
  }
  return source && source();
}

class Watch : public user::ModalWatch {
 public:
  Watch(ModalKind kind, size_t record, size_t generation) : kind_(kind), record_(record), generation_(generation) {}

  void Shown(HWND window) override {
    std::function<void(HWND)> observer;
    {
      std::lock_guard lock(S().mutex);
      observer = S().shown;
    }
    if (observer) observer(window);
  }

  bool Answer(HWND window, const user::ModalQuestion& question) override {
    Scripted answer;
    if (!TakeAnswer(kind_, &answer)) return AskPerson(window, question);
    bool offered = Deliver(window, question, answer);
    Edit([&](auto& r) {
      r.scripted = true;
      if constexpr (requires { r.mismatch; }) r.mismatch = !offered;
    });
    return true;
  }

  /* Modal dialogs, sheets and file choosers run the queued steps. */
  bool Step() override { return (kind_ == ModalKind::Dialog || kind_ == ModalKind::FileChooser) && RunStep(); }

  void Changed(const user::ModalQuestion& question) override {
    Edit([&](auto& r) {
      if constexpr (std::is_same_v<std::decay_t<decltype(r)>, FileChooserRecord>) {
        r.lastFolder = question.folder;
        r.entries = question.listing;
      }
    });
  }

  void Ended(const user::ModalAnswer& answer) override {
    Edit([&](auto& r) {
      using R = std::decay_t<decltype(r)>;
      if constexpr (std::is_same_v<R, MenuRecord>) {
        r.chosen = static_cast<unsigned>(answer.id);
      } else if constexpr (std::is_same_v<R, MessageBoxRecord>) {
        r.answer = answer.id;
      } else {
        r.answer = answer.path;
        r.refused = answer.refused;
      }
    });
  }

 private:
  /* Changes the window's record, while it is kept. */
  template <class Change>
  void Edit(Change change) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.generation != generation_) return;
    auto at = [&](auto& records) {
      if (auto* record = records.Find(record_)) change(*record);
    };
    switch (kind_) {
      case ModalKind::Menu: at(s.menus); break;
      case ModalKind::MessageBox: at(s.boxes); break;
      case ModalKind::FileChooser: at(s.files); break;
      default: break;
    }
  }

  /* A message box with no scripted answer goes to the asker: its answer
   * is given as a person's would be (a tap on the button). */
  bool AskPerson(HWND window, const user::ModalQuestion& question) {
    if (kind_ != ModalKind::MessageBox) return false;
    std::function<int(const MessageBoxRecord&)> asker;
    {
      std::lock_guard lock(S().mutex);
      asker = S().asker;
    }
    if (!asker) return false;
    MessageBoxRecord box = Record(question);
    int id = asker(box);
    if (std::find(box.buttons.begin(), box.buttons.end(), id) == box.buttons.end()) return false;
    return Deliver(window, question, Scripted{id, {}, {}});
  }

  ModalKind kind_;
  size_t record_;
  size_t generation_;
};

/* The hook: records the window and watches it. */
std::unique_ptr<user::ModalWatch> Open(const user::ModalQuestion& q) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  size_t record = 0;
  switch (q.kind) {
    case ModalKind::Menu: {
      MenuRecord r;
      r.owner = q.owner;
      r.at = q.at;
      for (const user::ModalChoice& c : q.choices)
        r.items.push_back(MenuItemRecord{static_cast<unsigned>(c.id), c.text, c.flags});
      record = s.menus.Add(std::move(r));
      break;
    }
    case ModalKind::MessageBox: record = s.boxes.Add(Record(q)); break;
    case ModalKind::FileChooser: {
      FileChooserRecord r;
      r.owner = q.owner;
      r.filters = q.filters;
      r.filterIndex = q.filterIndex;
      r.folder = q.folder;
      r.flags = q.flags;
      record = s.files.Add(std::move(r));
      break;
    }
    default: break;
  }
  return std::make_unique<Watch>(q.kind, record, s.generation);
}

[[maybe_unused]] const bool hooked = (user::SetModalHook(&Open), true);

}  // namespace

void QueueAnswer(ModalKind kind, Scripted answer) {
  std::lock_guard lock(S().mutex);
  AnswersFor(kind).push_back(std::move(answer));
}

bool TakeAnswer(ModalKind kind, Scripted* answer) {
  std::lock_guard lock(S().mutex);
  auto& q = AnswersFor(kind);
  if (q.empty()) return false;
  *answer = std::move(q.front());
  q.pop_front();
  return true;
}

void AnswerNextMessageBox(int button) { QueueAnswer(ModalKind::MessageBox, Scripted{button, {}, {}}); }

void ChooseNextMenuCommand(unsigned command) {
  QueueAnswer(ModalKind::Menu, Scripted{static_cast<int>(command), {}, {}});
}

void DismissNextMenu() { QueueAnswer(ModalKind::Menu, Scripted{}); }

void AnswerNextFileChooser(std::u16string_view path) {
  QueueAnswer(ModalKind::FileChooser, Scripted{IDOK, {}, std::u16string(path)});
}

void CancelNextFileChooser() { QueueAnswer(ModalKind::FileChooser, Scripted{IDCANCEL, {}, {}}); }

size_t PendingAnswers() {
  std::lock_guard lock(S().mutex);
  size_t n = 0;
  for (const auto& q : S().answers) n += q.size();
  return n;
}

void ClearAnswers() {
  std::lock_guard lock(S().mutex);
  for (auto& q : S().answers) q.clear();
  S().steps.clear();
  S().stepSource = nullptr;
}

void QueueModalStep(std::function<void()> step) {
  std::lock_guard lock(S().mutex);
  S().steps.push_back(std::move(step));
}

void SetModalStepSource(std::function<bool()> source) {
  std::lock_guard lock(S().mutex);
  S().stepSource = std::move(source);
}

size_t PendingModalSteps() {
  std::lock_guard lock(S().mutex);
  return S().steps.size();
}

void SetMessageBoxAsker(std::function<int(const MessageBoxRecord&)> asker) {
  std::lock_guard lock(S().mutex);
  S().asker = std::move(asker);
}

void OnModalShown(std::function<void(HWND)> observer) {
  std::lock_guard lock(S().mutex);
  S().shown = std::move(observer);
}

std::vector<MessageBoxRecord> MessageBoxes() {
  std::lock_guard lock(S().mutex);
  return S().boxes.All();
}

std::vector<MenuRecord> Menus() {
  std::lock_guard lock(S().mutex);
  return S().menus.All();
}

std::vector<FileChooserRecord> FileChoosers() {
  std::lock_guard lock(S().mutex);
  return S().files.All();
}

void ClearRecords() {
  {
    std::lock_guard lock(S().mutex);
    S().boxes.Clear();
    S().menus.Clear();
    S().files.Clear();
    ++S().generation;
  }
  shell::ClearStartRecords();
}

}  // namespace selenodia::automation
