/*
 * automation/internal.h: the scripted answers waiting for modal windows,
 * shared by the files of platform/automation.
 */
#ifndef SELENODIA_AUTOMATION_INTERNAL_H
#define SELENODIA_AUTOMATION_INTERNAL_H

#include <optional>
#include <string>

#include "user/user.h"

namespace selenodia::automation {

/* A scripted answer: the choice with this id or showing this text (neither:
 * answer as by default, with the window's default key), after typing
 * `typed` into the window's field. */
struct Scripted {
  std::optional<int> id;
  std::optional<std::u16string> text;
  std::optional<std::u16string> typed;
};

/* Answers wait, in order, for the next modal window of their kind. */
void QueueAnswer(user::ModalKind kind, Scripted answer);
/* Takes the oldest waiting answer for `kind`; false when none waits. */
bool TakeAnswer(user::ModalKind kind, Scripted* answer);

}  // namespace selenodia::automation

#endif
