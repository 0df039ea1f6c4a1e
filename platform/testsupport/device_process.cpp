/*
 * Runs a helper program with its stdin and stdout on pipes and hands its output to the test line
 * by line. The constructor spawns it, ReadLine buffers what arrives, and Finish closes its stdin,
 * collects the remaining lines and reaps it. Kill and the destructor both end in Finish.
 */
#include "device_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace selenodia::test {

DeviceProcess::DeviceProcess(const std::filesystem::path& device, const std::string& program,
                             const std::vector<std::string>& args) {
  int in[2], out[2];
  // Close-on-exec keeps the test's pipe ends out of the child; holding the write end of its own
  // stdin, it would never see end of file.
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string env = "SELENODIA_DEVICE=" + device.string();
  std::vector<char*> envp;
  // Drops an inherited setting, so that the one appended below is the sole entry.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SELENODIA_DEVICE=", 17) != 0) envp.push_back(*e);
  envp.push_back(env.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends must be closed here, or reading its output would never reach the end.
  close(in[0]);
  close(out[1]);
  in_ = in[1];
  out_ = out[0];
}

DeviceProcess::~DeviceProcess() { Finish(); }

bool DeviceProcess::ReadLine(std::string* line) {
  for (;;) {
    size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      *line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return true;
    }
    if (out_ < 0) return false;
    char chunk[512];
    ssize_t n = read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(out_);
      out_ = -1;
      // Output that ends without a line feed still yields its last piece as a line.
      if (buffer_.empty()) return false;
      *line = buffer_;
      buffer_.clear();
      return true;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

bool DeviceProcess::WaitFor(const std::string& wanted) {
  std::string line;
  while (ReadLine(&line))
    if (line == wanted) return true;
  return false;
}

int DeviceProcess::Finish() {
  // A repeated call, such as the destructor's, returns the stored status.
  if (pid_ <= 0) return status_;
  if (in_ >= 0) close(in_);
  in_ = -1;
  // Drained before waitpid, because a child blocked on a full pipe would never exit.
  std::string line;
  while (ReadLine(&line)) rest_.push_back(line);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  pid_ = -1;
  return status_;
}

void DeviceProcess::Kill() {
  if (pid_ > 0) kill(pid_, SIGKILL);
  Finish();
}

}  // namespace selenodia::test
