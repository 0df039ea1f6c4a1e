/*
 * imm.cpp: input method contexts (imm.h): handed out and given back, with
 * their use counted for automation (CurrentImeUse).
 */
#include <imm.h>

#include <set>

#include "user/internal.h"

namespace selenodia::user {
namespace {

struct Ime {
  bool off = false;
  std::set<HIMC> out;
  uintptr_t next = 0x40000;
  ImeUse use;  // contextsOut is counted when asked
};

Ime& M() {
  static auto* m = new Ime;
  return *m;
}

}  // namespace

ImeUse CurrentImeUse() {
  Lock lock(Mutex());
  ImeUse use = M().use;
  use.contextsOut = static_cast<int>(M().out.size());
  return use;
}

}  // namespace selenodia::user

using namespace selenodia::user;

SELENODIA_API HIMC WINAPI ImmGetContext(HWND hwnd) {
  Lock lock(Mutex());
  if (!Find(hwnd) || M().off) return nullptr;
  auto h = reinterpret_cast<HIMC>(M().next);
  M().next += 4;
  M().out.insert(h);
  M().use.contextsTaken++;
  return h;
}

SELENODIA_API BOOL WINAPI ImmReleaseContext(HWND, HIMC himc) {
  Lock lock(Mutex());
  if (!M().out.erase(himc)) return FALSE;
  return TRUE;
}

SELENODIA_API BOOL WINAPI ImmEnableIME(DWORD thread) {
  Lock lock(Mutex());
  M().use.enableCalls.push_back(thread);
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
