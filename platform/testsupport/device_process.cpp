// DeviceProcess over Child: its stdin and stdout are pipes, its output is
// read a line at a time.
#include "device_process.h"

#include <unistd.h>

#include <cerrno>

namespace selenodia::test {

namespace {

// Puts the program before its arguments for the Child, then turns raw pipe reads into lines.
// ReadLine() keeps the bytes after a line feed in buffer_ for the next call, and WaitFor() and
// Finish() are loops over it, so each line is handed out once.
std::vector<std::string> Command(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

}  // namespace

DeviceProcess::DeviceProcess(const std::filesystem::path& device, const std::string& program,
                             const std::vector<std::string>& args)
    : child_(Command(program, args),
             {.device = device, .in = Stream::kPipe, .out = Stream::kPipe, .err = Stream::kInherit}) {}

DeviceProcess::~DeviceProcess() { Finish(); }

bool DeviceProcess::ReadLine(std::string* line) {
  for (;;) {
    size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      *line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return true;
    }
    if (outputEnded_ || child_.out() < 0) return false;
    char chunk[512];
    ssize_t n = read(child_.out(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A read error counts as the end too. An unfinished last line is still handed out, so "a", a
      // line feed and "b" give "a", "b", then false.
      outputEnded_ = true;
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
  if (!finished_ && child_.started()) {
    // Closing stdin lets a program that reads to its end finish, and draining before Wait() keeps
    // it from blocking on a full pipe.
    child_.CloseIn();
    std::string line;
    while (ReadLine(&line)) rest_.push_back(line);
  }
  finished_ = true;
  return child_.Wait();
}

void DeviceProcess::Kill() {
  child_.Kill(SIGKILL);
  Finish();
}

}  // namespace selenodia::test
