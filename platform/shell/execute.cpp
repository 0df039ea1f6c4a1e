/*
 * execute.cpp: ShellExecuteEx and the record of every program start.
 *
 * A start goes through three steps: what to run (a web address or a
 * document becomes the program of its association, a bare name a program
 * in \Windows, a path that would leave the device is refused), what stands
 * in for that program (programs.cpp), and starting it. The start is
 * recorded before any message box about it is shown. A host program runs
 * on its own; a waiter thread collects its exit status, so none is left
 * behind as a zombie.
 */
#include <shellapi.h>
#include <windows.h>

#include <sys/wait.h>

#include <cerrno>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "selenodia/programs.h"
#include "selenodia/text.h"
#include "automation/records.h"
#include "shell/internal.h"
#include "user/user.h"

namespace selenodia::shell {
namespace {

using programs::StartOutcome;
using programs::StartRecord;

struct Records {
  std::mutex mutex;
  std::condition_variable ended;
  automation::RecordLog<StartRecord> starts;  // a late waiter finds its record gone once dropped
  int running = 0;        // host programs not yet ended
};

Records& R() {
  static auto* r = new Records;
  return *r;
}

size_t AddRecord(const StartRecord& record) {
  Records& r = R();
  std::lock_guard lock(r.mutex);
  return r.starts.Add(record);
}

void WatchChild(pid_t pid, size_t index) {
  {
    std::lock_guard lock(R().mutex);
    ++R().running;
  }
  std::thread([pid, index] {
    int status = 0;
    pid_t got;
    do {
      got = waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    Records& r = R();
    {
      std::lock_guard lock(r.mutex);
      if (StartRecord* start = r.starts.Find(index)) {
        start->ended = true;
        start->exitStatus = got == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      --r.running;
      r.ended.notify_all();
    }
    // A message loop waiting for the program's end looks again.
    user::WakeAll();
  }).detach();
}

/* The message the device's shell shows for a failed start. */
std::u16string FailureText(StartOutcome outcome, const std::u16string& what) {
  bool ja = user::Japanese();
  switch (outcome) {
    case StartOutcome::NotAvailable:
      return ja ? what + u" はエミュレーターでは使えません。" : what + u" is not available in the emulator.";
    case StartOutcome::NotFound:
      return ja ? what + u" が見つかりません。" : what + u" cannot be found.";
    case StartOutcome::NoAssociation:
      return ja ? what + u" を開くプログラムがありません。" : u"There is no program to open " + what + u".";
    case StartOutcome::Refused:
      return ja ? what + u" はデバイスの外を指しています。" : what + u" lies outside the device.";
    default:
      return what;
  }
}

bool IsOpenVerb(const WCHAR* verb) { return !verb || !*verb || lstrcmpiW(verb, u"open") == 0; }

/* "scheme:" at the start of a web address: a letter, then letters, digits,
 * '+', '-' or '.', two characters at least (so a drive "C:" is none). */
bool WebScheme(std::u16string_view file, std::u16string* scheme) {
  size_t colon = file.find(u':');
  if (colon == std::u16string_view::npos || colon < 2) return false;
  auto alpha = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (!alpha(file[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    char16_t c = file[i];
    if (!alpha(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return false;
  }
  *scheme = std::u16string(file.substr(0, colon));
  return true;
}

/* The extension of the last component (".txt"), empty when it has none. */
std::u16string Extension(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash) || dot + 1 == path.size())
    return {};
  return path.substr(dot);
}

/* The normalized device path of what a start names, a file or a program
 * (a bare name lies in \Windows). False for a path that could leave the
 * device or names its root. */
bool StartPath(const std::u16string& named, std::u16string* normalized) {
  std::u16string path = named;
  if (path.find_first_of(u"\\/") == std::u16string::npos) path = u"\\Windows\\" + path;
  return programs::NormalizeDevicePath(path, normalized) && *normalized != u"\\";
}

struct Outcome {
  StartOutcome kind;
  DWORD error;
  int seErr;
  std::u16string subject;  // what the message names
};

/* Turns the association's command line into the program and its
 * arguments: the template is split first and "%1" replaced in each
 * argument, so a document or address always stays within its argument. */
bool ApplyAssociation(const std::u16string& command, const std::u16string& target, StartRecord* r) {
  std::vector<std::u16string> parts = programs::SplitCommandLine(command);
  if (parts.empty()) return false;
  r->program = parts[0];
  bool used = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::u16string arg;
    const std::u16string& p = parts[i];
    for (size_t j = 0; j < p.size(); ++j) {
      if (p[j] == u'%' && j + 1 < p.size() && p[j + 1] == u'1') {
        arg += target;
        used = true;
        ++j;
      } else {
        arg += p[j];
      }
    }
    r->arguments.push_back(std::move(arg));
  }
  if (!used) r->arguments.push_back(target);
  return true;
}

/* Resolves and starts what the record names; *child gets a host
 * program's process. */
Outcome Start(const SHELLEXECUTEINFO& info, StartRecord* r, pid_t* child) {
  *child = -1;
  if (!IsOpenVerb(info.lpVerb)) return {StartOutcome::NoAssociation, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC, r->file};

  std::u16string scheme;
  if (WebScheme(r->file, &scheme)) {
    std::u16string command;
    if (!FindAssociation(scheme, &command) || !ApplyAssociation(command, r->file, r))
      return {StartOutcome::NoAssociation, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC, r->file};
  } else {
    std::u16string normalized;
    if (!StartPath(r->file, &normalized))
      return {StartOutcome::Refused, ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED, r->file};
    std::u16string ext = Extension(normalized);
    if (!ext.empty() && lstrcmpiW(ext.c_str(), u".exe") != 0) {
      DWORD attributes = GetFileAttributesW(normalized.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {StartOutcome::NotFound, ERROR_FILE_NOT_FOUND, SE_ERR_FNF, normalized};
      std::u16string command;
      if (!FindAssociation(ext, &command) || !ApplyAssociation(command, normalized, r))
        return {StartOutcome::NoAssociation, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC, normalized};
    } else {
      r->program = normalized;
      r->arguments = programs::SplitCommandLine(r->parameters);
    }
  }

  // The association's program is a device path like any other.
  std::u16string program;
  if (!StartPath(r->program, &program)) {
    std::u16string named = r->program;
    r->program.clear();
    return {StartOutcome::Refused, ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED, named};
  }
  r->program = program;

  std::filesystem::path host;
  if (RegisteredHostProgram(program, &host)) {
    r->hostProgram = host.string();
    int error = 0;
    if (SpawnHostProgram(host, program, r->arguments, child, &error)) return {StartOutcome::HostProgram, 0, 0, program};
    return {StartOutcome::NotAvailable, ERROR_FILE_NOT_FOUND, SE_ERR_FNF, program};
  }
  std::u16string tablePath;
  if (BuiltInProc start = FindBuiltIn(program, &tablePath)) {
    BuiltInStart s{info.hwnd, info.nShow, r->arguments};
    if (HWND window = start(s)) {
      r->builtIn = tablePath;
      r->window = window;
      return {StartOutcome::BuiltIn, 0, 0, program};
    }
  }
  return {StartOutcome::NotAvailable, ERROR_FILE_NOT_FOUND, SE_ERR_FNF, program};
}

}  // namespace

std::vector<StartRecord> StartRecords() {
  Records& r = R();
  std::lock_guard lock(r.mutex);
  return r.starts.All();
}

void WaitForStartedPrograms() {
  Records& r = R();
  std::unique_lock lock(r.mutex);
  r.ended.wait(lock, [&] { return r.running == 0; });
}

void ClearStartRecords() {
  Records& r = R();
  std::lock_guard lock(r.mutex);
  r.starts.Clear();
}

}  // namespace selenodia::shell

using namespace selenodia::shell;

SELENODIA_API BOOL WINAPI ShellExecuteEx(LPSHELLEXECUTEINFO info) {
  if (!info || (info->cbSize != SHELLEXECUTEINFO_DEVICE_SIZE && info->cbSize != sizeof(SHELLEXECUTEINFO)) ||
      (info->fMask & ~static_cast<ULONG>(SEE_MASK_FLAG_NO_UI | SEE_MASK_FLAG_DDEWAIT)) || !info->lpFile ||
      !*info->lpFile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  StartRecord record;
  record.file = info->lpFile;
  record.parameters = info->lpParameters ? info->lpParameters : u"";
  record.verb = info->lpVerb ? info->lpVerb : u"";
  record.show = info->nShow;
  pid_t child = -1;
  Outcome outcome = Start(*info, &record, &child);
  record.outcome = outcome.kind;
  record.error = outcome.error;
  const size_t index = AddRecord(record);
  if (child > 0) WatchChild(child, index);

  if (outcome.error == 0) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
    SetLastError(0);
    return TRUE;
  }
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(outcome.seErr));
  if (!(info->fMask & SEE_MASK_FLAG_NO_UI))
    MessageBoxW(info->hwnd, FailureText(outcome.kind, outcome.subject).c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
  SetLastError(outcome.error);
  return FALSE;
}
