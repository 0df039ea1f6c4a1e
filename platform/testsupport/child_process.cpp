// The test's child processes: the environment and descriptors a child
// gets, posix_spawn (or fork and exec for a child tied to its thread),
// waiting with a limit, and what it wrote to memory files.
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

extern char** environ;

namespace selenodia::test {
namespace {

using namespace std::chrono_literals;

// What the child's descriptor `target` becomes: `source` (a descriptor of
// the test's), or `path` opened with `flags`.
struct Join {
  int target = -1;
  int source = -1;
  std::string path{};
  int flags = 0;
};

bool Unwanted(const std::string& entry, const SpawnOptions& options) {
  auto named = [&entry](const std::string& name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
  };
  for (const std::string& u : options.unset) {
    const bool prefix = !u.empty() && u.back() == '*';
    if (prefix ? entry.compare(0, u.size() - 1, u, 0, u.size() - 1) == 0 : named(u)) return true;
  }
  for (const std::string& s : options.set)
    if (named(s.substr(0, s.find('=')))) return true;
  return !options.device.empty() && named("SELENODIA_DEVICE");
}

std::vector<std::string> Environment(const SpawnOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!Unwanted(*e, options)) env.emplace_back(*e);
  if (!options.device.empty()) env.push_back("SELENODIA_DEVICE=" + options.device.string());
  env.insert(env.end(), options.set.begin(), options.set.end());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

void CloseFd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

std::string ReadAll(int memory) {
  std::string text;
  if (memory < 0) return text;
  char buffer[4096];
  for (off_t at = 0;;) {
    ssize_t n = pread(memory, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

// In the child after fork(): only calls that are safe there, until exec.
[[noreturn]] void ExecChild(pid_t parent, const std::vector<Join>& joins, int firstClosed, char** argv,
                            char** envp) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  for (const Join& j : joins) {
    int fd = j.source >= 0 ? j.source : open(j.path.c_str(), j.flags, 0644);
    if (fd < 0 || dup2(fd, j.target) < 0) _exit(127);
    if (j.source < 0 && fd != j.target) close(fd);
  }
  close_range(static_cast<unsigned>(firstClosed), ~0U, 0);
  execvpe(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

Child::Child(const std::vector<std::string>& args, const SpawnOptions& options) {
  if (args.empty()) return;
  std::vector<Join> joins;
  std::vector<int> childEnds;  // closed here once the child has them
  bool ready = true;
  auto join = [&](int target, const Stream& stream, int* pipeEnd, int* captured) {
    const bool reading = target == 0;
    switch (stream.kind) {
      case Stream::kInherit:
        break;
      case Stream::kNull:
        joins.push_back({target, -1, "/dev/null", reading ? O_RDONLY : O_WRONLY});
        break;
      case Stream::kFile:
        joins.push_back({target, -1, stream.file.string(), reading ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC});
        break;
      case Stream::kPipe: {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
          ready = false;
          break;
        }
        *pipeEnd = reading ? fds[1] : fds[0];
        childEnds.push_back(reading ? fds[0] : fds[1]);
        joins.push_back({target, childEnds.back()});
        break;
      }
      case Stream::kCapture:
        *captured = memfd_create(target == 1 ? "child-stdout" : "child-stderr", MFD_CLOEXEC);
        if (*captured < 0) ready = false;
        else joins.push_back({target, *captured});
        break;
    }
  };
  int unused = -1;
  join(0, options.in, &in_, &unused);
  join(1, options.out, &out_, &capturedOut_);
  join(2, options.err, &err_, &capturedErr_);
  if (options.fd3 >= 0) joins.push_back({3, options.fd3});
  const int firstClosed = options.fd3 >= 0 ? 4 : 3;

  std::vector<std::string> argStore = args, envStore = Environment(options);
  std::vector<char*> argv = Pointers(argStore), envp = Pointers(envStore);
  if (ready && options.diesWithThread) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) ExecChild(parent, joins, firstClosed, argv.data(), envp.data());
    started_ = pid > 0;
    if (started_) pid_ = pid;
  } else if (ready) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const Join& j : joins) {
      if (j.source >= 0) posix_spawn_file_actions_adddup2(&actions, j.source, j.target);
      else posix_spawn_file_actions_addopen(&actions, j.target, j.path.c_str(), j.flags, 0644);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, firstClosed);
    pid_t pid = -1;
    started_ = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    if (started_) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
  }
  for (int fd : childEnds) close(fd);
  if (!started_) Release();
}

Child::Child(Child&& other) noexcept { *this = std::move(other); }

Child& Child::operator=(Child&& other) noexcept {
  if (this == &other) return *this;
  End();
  started_ = std::exchange(other.started_, false);
  ended_ = std::exchange(other.ended_, false);
  pid_ = std::exchange(other.pid_, -1);
  status_ = std::exchange(other.status_, -1);
  signal_ = std::exchange(other.signal_, 0);
  in_ = std::exchange(other.in_, -1);
  out_ = std::exchange(other.out_, -1);
  err_ = std::exchange(other.err_, -1);
  capturedOut_ = std::exchange(other.capturedOut_, -1);
  capturedErr_ = std::exchange(other.capturedErr_, -1);
  return *this;
}

Child::~Child() { End(); }

void Child::End() {
  if (started_ && !ended_) {
    Kill(SIGKILL);
    Wait();
  }
  Release();
}

void Child::Release() {
  for (int* fd : {&in_, &out_, &err_, &capturedOut_, &capturedErr_}) CloseFd(fd);
}

void Child::CloseIn() { CloseFd(&in_); }

int Child::ReleaseOut() { return std::exchange(out_, -1); }

std::string Child::Out() const { return ReadAll(capturedOut_); }

std::string Child::Err() const { return ReadAll(capturedErr_); }

void Child::Kill(int signal) {
  if (started_ && !ended_) kill(pid_, signal);
}

void Child::Reaped(int status) {
  ended_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

int Child::Wait(std::chrono::milliseconds limit) {
  if (!started_) return -1;
  if (ended_) return status_;
  if (limit != kNoLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Running()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        Kill(SIGKILL);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    if (ended_) return status_;
  }
  int status = 0;
  pid_t r;
  while ((r = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  if (r == pid_) Reaped(status);
  else ended_ = true;  // not ours to wait for any more: nothing is known of its end
  return status_;
}

bool Child::Running() {
  if (!started_ || ended_) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  if (r == pid_) Reaped(status);
  else ended_ = true;
  return false;
}

std::string Child::State() {
  if (!started_) return "did not start";
  if (Running()) return "runs";
  if (signal_) return "ended by signal " + std::to_string(signal_);
  return "exited with status " + std::to_string(status_);
}

Output RunProgram(const std::vector<std::string>& args, const SpawnOptions& options, std::chrono::milliseconds limit) {
  Child child(args, options);
  Output output;
  output.status = child.Wait(limit);
  output.signal = child.signal();
  output.out = child.Out();
  output.err = child.Err();
  return output;
}

}  // namespace selenodia::test
