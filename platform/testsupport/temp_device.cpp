// TempDevice: a mkdtemp folder under $SELENODIA_TEST_SCRATCH (else the
// host's temporary folder), made the device with device::Use() and removed
// with all it holds at the end.
#include "temp_device.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "selenodia/device.h"

namespace selenodia::test {
namespace fs = std::filesystem;

TempDevice::TempDevice() {
  const char* scratch = std::getenv("SELENODIA_TEST_SCRATCH");
  fs::path base = scratch && *scratch ? fs::path(scratch) : fs::temp_directory_path();
  fs::create_directories(base);
  std::string pattern = (base / "device-XXXXXX").string();
  // Replaces the X characters in place, so pattern then holds the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  device::Use(folder_);
}

TempDevice::~TempDevice() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(folder_, ec);
}

void TempDevice::WriteFile(const std::string& relative, const std::string& bytes) const {
  fs::path target = files() / relative;
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace selenodia::test
