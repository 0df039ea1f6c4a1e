// Another process of the test's device that the test talks to a line at a
// time: a program started (as a Child) with SELENODIA_DEVICE set to the
// device's folder, its stdin and stdout joined to the test by pipes, its
// stderr the test's own.
#ifndef SELENODIA_TESTSUPPORT_DEVICE_PROCESS_H
#define SELENODIA_TESTSUPPORT_DEVICE_PROCESS_H

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"

namespace selenodia::test {

class DeviceProcess {
 public:
  // Starts `program` with `args` on the device in `device`.
  DeviceProcess(const std::filesystem::path& device, const std::string& program,
                const std::vector<std::string>& args);
  ~DeviceProcess();  // Finish()
  DeviceProcess(const DeviceProcess&) = delete;
  DeviceProcess& operator=(const DeviceProcess&) = delete;

  bool started() const { return child_.started(); }

  // The next line it writes, without the line feed; false once its output
  // has ended.
  bool ReadLine(std::string* line);
  // Reads lines until one equals `line`; false when the output ends first.
  bool WaitFor(const std::string& line);

  // Ends its stdin, reads the rest of its output and waits for it to end;
  // its exit status (-1 when it did not exit by itself). Lines read before
  // stay out of Rest().
  int Finish();
  // What it wrote after the lines read, once Finish() returned.
  const std::vector<std::string>& Rest() const { return rest_; }

  // Kills it at once (SIGKILL) and waits for it.
  void Kill();

 private:
  Child child_;
  std::string buffer_;
  bool outputEnded_ = false;
  bool finished_ = false;
  std::vector<std::string> rest_;
};

}  // namespace selenodia::test

#endif
