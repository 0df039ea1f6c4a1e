/*
 * imm.cpp: input method contexts (imm.h): handed out and given back, with
 * the calls recorded for automation.
 */
#include <imm.h>

#include <set>

#include "user/internal.h"

namespace selenodia::user {
namespace {

// Hands out input contexts as plain numbers and remembers which are still out, so each can be
// released once. One switch for the whole process makes ImmGetContext answer null, and automation
// reads the counts under the same lock.
struct Ime {
  bool off = false;
  std::set<HIMC> out;
  // A counter, not an address: handles run 0x40000, 0x40004, 0x40008, and a release does not step
  // it back.
  uintptr_t next = 0x40000;
  automation::ImeRecord record;
};

Ime& M() {
  static auto* m = new Ime;
  return *m;
}

}  // namespace
}  // namespace selenodia::user

using namespace selenodia::user;

SELENODIA_API HIMC WINAPI ImmGetContext(HWND hwnd) {
  Lock lock(Mutex());
  if (!Find(hwnd) || M().off) return nullptr;
  auto h = reinterpret_cast<HIMC>(M().next);
  M().next += 4;
  M().out.insert(h);
  M().record.contextsOut = static_cast<int>(M().out.size());
  M().record.contextsTaken++;
  return h;
}

SELENODIA_API BOOL WINAPI ImmReleaseContext(HWND, HIMC himc) {
  Lock lock(Mutex());
  // Nothing is erased for an unknown or already released handle, so the record stays unchanged.
  if (!M().out.erase(himc)) return FALSE;
  M().record.contextsOut = static_cast<int>(M().out.size());
  return TRUE;
}

SELENODIA_API BOOL WINAPI ImmEnableIME(DWORD thread) {
  Lock lock(Mutex());
  // Recorded before the check, so refused thread ids are listed too.
  M().record.enableCalls.push_back(thread);
  if (thread != 0 && thread != static_cast<DWORD>(-1)) return FALSE;
  M().off = false;
  return TRUE;
}

SELENODIA_API BOOL WINAPI ImmDisableIME(DWORD thread) {
  Lock lock(Mutex());
  if (thread != 0 && thread != static_cast<DWORD>(-1)) return FALSE;
  // Contexts already out can still be released.
  M().off = true;
  return TRUE;
}

namespace selenodia::automation {

ImeRecord Ime() {
  user::Lock lock(user::Mutex());
  // The copy is made before the lock is released.
  return user::M().record;
}

}  // namespace selenodia::automation
