// A throw-away device for one test: a fresh folder under the build tree's
// scratch space, made the process's device for the test's lifetime.
#ifndef SELENODIA_TESTSUPPORT_TEMP_DEVICE_H
#define SELENODIA_TESTSUPPORT_TEMP_DEVICE_H

#include <filesystem>
#include <string>

namespace selenodia::test {

class TempDevice {
 public:
  TempDevice();
  ~TempDevice();
  TempDevice(const TempDevice&) = delete;
  TempDevice& operator=(const TempDevice&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path files() const { return folder_ / "files"; }

  // Writes a file below files/ (a relative host path such as
  // "Program Files/Selenodia/Default.skn"), creating its folders.
  void WriteFile(const std::string& relative, const std::string& bytes) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace selenodia::test

#endif
