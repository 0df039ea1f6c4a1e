// ".reg" import: any bytes as a registry file. A refused file changes
// nothing and says why; an imported one exports to a file that imports
// again to the same registry (export, wipe, import, export gives the same
// bytes). The registry is wiped after each input.
#include <windows.h>

#include <vector>

#include "fuzz_support.h"
#include "selenodia/registry.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;

namespace {

const HKEY kRoots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT};

// Deletes every key and value below the three roots.
void Wipe() {
  static std::vector<WCHAR> name(32768);
  for (HKEY root : kRoots) {
    for (DWORD index = 0;;) {
      DWORD length = DWORD(name.size());
      if (RegEnumKeyExW(root, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      if (RegDeleteKeyW(root, name.data()) != ERROR_SUCCESS) ++index;  // a name no call can spell
    }
    for (DWORD index = 0;;) {
      DWORD length = DWORD(name.size());
      if (RegEnumValueW(root, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      if (RegDeleteValueW(root, name.data()) != ERROR_SUCCESS) ++index;
    }
  }
}

std::string ExportAll(bool* ok) {
  std::string out, error;
  *ok = selenodia::registry::ExportRegFile(u"", &out, &error);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDevice();
  Wipe();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool exported = false;
  const std::string before = ExportAll(&exported);
  FuzzCheck(exported, "an empty registry exports");
  std::string error;
  if (!selenodia::registry::ImportRegFile(std::string_view(reinterpret_cast<const char*>(data), size), &error)) {
    FuzzCheck(!error.empty(), "a refused file says why");
    FuzzCheck(ExportAll(&exported) == before && exported, "a refused file changes nothing");
    return 0;
  }
  const std::string first = ExportAll(&exported);
  Wipe();
  if (exported) {  // names with line breaks have no .reg form
    FuzzCheck(selenodia::registry::ImportRegFile(first, &error), "an export imports again");
    FuzzCheck(ExportAll(&exported) == first, "to the same registry");
    Wipe();
  }
  return 0;
}
