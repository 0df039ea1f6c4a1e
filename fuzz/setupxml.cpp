// The installer's reader of a package's provisioning document (ReadPlan):
// the input is "_setup.xml" of a package holding a fixed set of files.
// A refused document says why in one line. A plan that is read names an
// application a file can be named after, device paths in their one form
// (DevicePath gives them back unchanged) that map into the device's file
// system, only files the package holds, registry keys in their one form
// under the three roots, and values whose names and texts hold no control
// character. Nothing it yields may reach the installer's own state: the
// records under HKLM\Software\Apps and the folder \Windows\AppMgr.
#include <windows.h>

#include <set>

#include "fuzz_support.h"
#include "kernel/kernel.h"
#include "package.h"
#include "selenodia/device.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;
namespace fs = std::filesystem;
namespace install = selenodia::install;

namespace {

// The files the package holds: those of the real package and of the
// installer tests' probe package.
const std::set<std::string> kContents = {
    "Selenodia.dll", "SelenodiaConfig.dll", "SelenodiaSetup.dll", "Default.skn",    "DefMoon.bmp", "DefMoon.mask",
    "DefDigit.bmp",  "DefMarker.bmp",       "DefAstroIcon.bmp",   "ProbeSetup.dll", "probe1.txt",  "notes.txt"};

bool Control(const std::u16string& s) {
  for (char16_t c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool Under(const std::u16string& path, const std::u16string& folder) {
  return path.size() >= folder.size() && selenodia::kernel::SameIgnoringCase(path.substr(0, folder.size()), folder) &&
         (path.size() == folder.size() || path[folder.size()] == u'\\');
}

void CheckDevicePath(const std::u16string& path) {
  std::u16string again;
  FuzzCheck(install::DevicePath(path, u"", &again) && again == path, "a device path is in its one form");
  FuzzCheck(path.size() > 1 && path[0] == u'\\' && path.back() != u'\\', "a device path names something below the root");
  FuzzCheck(!Control(path), "no control character in a path");
  fs::path host;
  FuzzCheck(selenodia::kernel::HostPath(path.c_str(), &host), "a device path maps onto the device");
  const fs::path rel = host.lexically_normal().lexically_relative(selenodia::device::FilesRoot().lexically_normal());
  FuzzCheck(!rel.empty() && *rel.begin() != "..", "its host path is inside the device's files");
  FuzzCheck(!Under(path, u"\\Windows\\AppMgr"), "nothing goes into the installer's own folder");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDevice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string document(reinterpret_cast<const char*>(data), size);
  install::Plan plan;
  std::string error;
  if (!install::ReadPlan(document, kContents, &plan, &error)) {
    FuzzCheck(!error.empty() && error.find_first_of("\r\n") == std::string::npos, "a refused document says why in one line");
    return 0;
  }
  FuzzCheck(!plan.appName.empty() && plan.appName.size() <= 70 && !Control(plan.appName) &&
                plan.appName.find_first_of(u"\\/:*?\"<>|") == std::u16string::npos && plan.appName != u"." &&
                plan.appName != u"..",
            "the application's name can name a file");
  CheckDevicePath(plan.installDir);
  FuzzCheck(plan.setupDll.empty() || kContents.count(plan.setupDll), "the setup library is in the package");
  for (const std::u16string& f : plan.folders) CheckDevicePath(f);
  for (const install::FileToInstall& f : plan.files) {
    CheckDevicePath(f.target);
    FuzzCheck(kContents.count(f.source) == 1, "every file extracted is in the package");
  }
  for (size_t i = 0; i < plan.files.size(); ++i)
    for (size_t j = i + 1; j < plan.files.size(); ++j)
      FuzzCheck(!selenodia::kernel::SameIgnoringCase(plan.files[i].target, plan.files[j].target),
                "no file is extracted twice");
  for (const std::u16string& k : plan.keys) {
    std::u16string again;
    FuzzCheck(install::RegistryKeyPath(k, &again) && again == k, "a key is in its one form");
    FuzzCheck(k.rfind(u"HKLM\\", 0) == 0 || k.rfind(u"HKCU\\", 0) == 0 || k.rfind(u"HKCR\\", 0) == 0,
              "a key is under one of the three roots");
    FuzzCheck(!Control(k) && k.find_first_of(u"[]") == std::u16string::npos && k.find(u"\\\\") == std::u16string::npos,
              "a key's name holds no control character, bracket or empty part");
    FuzzCheck(!Under(k, u"HKLM\\Software\\Apps"), "no key of the installer's records");
  }
  for (const install::RegistryValue& v : plan.values) {
    FuzzCheck(install::HoldsPath(plan.keys, v.key), "every value is of a listed key");
    FuzzCheck(!Control(v.name), "a value's name holds no control character");
    FuzzCheck(v.type == REG_SZ || v.type == REG_DWORD, "values are strings or numbers");
    FuzzCheck(v.type != REG_SZ || !Control(v.text), "a string value holds no control character");
  }
  return 0;
}
