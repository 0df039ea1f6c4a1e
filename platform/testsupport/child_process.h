// A program a test starts: the one way the tests start another process
// (a device program on the test's device, a host tool such as Xvfb or
// gcab). SpawnOptions say what the child's environment and standard
// streams are; Child owns the running process, its pipes and what it
// wrote; RunProgram() starts a program and waits for its end.
//
// A child never outlives its Child: the destructor kills (SIGKILL) and
// reaps one that still runs. A program named without a '/' is looked up
// in PATH. Descriptors of the test other than those the options name are
// not passed on.
#ifndef SELENODIA_TESTSUPPORT_CHILD_PROCESS_H
#define SELENODIA_TESTSUPPORT_CHILD_PROCESS_H

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace selenodia::test {

// Where one of the child's standard streams goes.
struct Stream {
  enum Kind {
    kInherit,  // the test's own
    kNull,     // /dev/null
    kPipe,     // a pipe; the test's end is Child::in(), out() or err()
    kCapture,  // kept in memory (no file): Child::Out(), Err(), Output
    kFile,     // the file `file`: read for stdin, else created or emptied
  };
  Stream(Kind k) : kind(k) {}  // NOLINT: `.out = Stream::kPipe` reads as meant
  static Stream File(const std::filesystem::path& path) {
    Stream s(kFile);
    s.file = path;
    return s;
  }
  Kind kind;
  std::filesystem::path file;
};

struct SpawnOptions {
  // The environment is the test's own, less `unset` (names; "NAME*" leaves
  // out every name that starts with NAME), with SELENODIA_DEVICE set to
  // `device` when it is not empty, then `set` ("NAME=value") on top.
  std::filesystem::path device{};
  std::vector<std::string> unset{};
  std::vector<std::string> set{};

  Stream in = Stream::kNull;
  Stream out = Stream::kCapture;
  Stream err = Stream::kCapture;
  // A descriptor of the test's that the child gets as its descriptor 3
  // (Xvfb's -displayfd 3, say); -1 for none.
  int fd3 = -1;

  // The child is killed (SIGKILL) when the thread that started it ends,
  // even by a crash, so that no server outlives a failed test program.
  // Such a child is started with fork() and exec, since posix_spawn cannot
  // ask for that; every other child with posix_spawn.
  bool diesWithThread = false;
};

// No limit on a wait.
inline constexpr std::chrono::milliseconds kNoLimit = std::chrono::milliseconds::max();

class Child {
 public:
  Child() = default;  // no process: started() is false
  // Starts `args` (args[0] the program) as `options` say; started() tells
  // whether it could be.
  explicit Child(const std::vector<std::string>& args, const SpawnOptions& options = {});
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  bool started() const { return started_; }
  pid_t pid() const { return pid_; }

  // The test's ends of kPipe streams (-1 for other kinds), owned by the
  // Child. CloseIn() ends the child's stdin; ReleaseOut() hands the read
  // end of its stdout over to the caller (for fdopen, say).
  int in() const { return in_; }
  int out() const { return out_; }
  int err() const { return err_; }
  void CloseIn();
  int ReleaseOut();

  // What it wrote so far to a kCapture stdout or stderr.
  std::string Out() const;
  std::string Err() const;

  // Sends it `signal` (it is reaped by Wait()).
  void Kill(int signal = SIGKILL);
  // Waits for its end: its exit status, or -1 when it ended by a signal or
  // did not start. One that has not ended after `limit` is killed
  // (SIGKILL) first.
  int Wait(std::chrono::milliseconds limit = kNoLimit);
  // Whether it still runs; once it has ended, Wait() answers at once.
  bool Running();
  // The signal that ended it, 0 when it exited by itself (or still runs).
  int signal() const { return signal_; }
  // For messages: "runs", "exited with status N", "ended by signal N" or
  // "did not start".
  std::string State();

 private:
  void Reaped(int status);
  void End();      // kills and reaps it if it runs, closes its descriptors
  void Release();  // closes its descriptors

  bool started_ = false;
  bool ended_ = false;
  pid_t pid_ = -1;
  int status_ = -1;
  int signal_ = 0;
  int in_ = -1, out_ = -1, err_ = -1;
  int capturedOut_ = -1, capturedErr_ = -1;
};

// A program run to its end.
struct Output {
  int status = -1;  // as Child::Wait()
  std::string out, err;
  int signal = 0;  // as Child::signal()
};

// Runs `args` as `options` say and waits for its end, killing it after
// `limit`; what it wrote to kCapture streams comes back in Output.
Output RunProgram(const std::vector<std::string>& args, const SpawnOptions& options = {},
           std::chrono::milliseconds limit = kNoLimit);

}  // namespace selenodia::test

#endif
