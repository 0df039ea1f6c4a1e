// LoadSkin on a device with that skin: the input is the user's skin named
// by the SkinFile setting, or, split at its first NUL byte, the plug-in's
// "Default.skn" followed by the user's skin. Whatever the files say,
// every field ends inside the range the skin format gives it.
#include <windows.h>

#include "fuzz_support.h"
#include "settings.h"
#include "skin.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;

namespace {

const WCHAR kUserSkin[] = TEXT("\\Skins\\User.skn");

void CheckRanges(const SkinSettings& s, const SkinMetrics& m) {
  for (const SkinKeyInfo& key : SkinKeys()) {
    switch (key.type) {
      case SkinKeyType::Colour24:
        FuzzCheck(s.*key.unsignedField <= 0xFFFFFF, "panel, date and moon colours keep 24 bits");
        break;
      case SkinKeyType::Enum:
        FuzzCheck(s.*key.unsignedField <= DWORD(key.high.Resolve(m)), "enumerated values stay in range");
        break;
      case SkinKeyType::Int: {
        const LONG v = s.*key.signedField;
        FuzzCheck(v >= key.low.Resolve(m) && v <= key.high.Resolve(m), "numbers are clamped");
        break;
      }
      case SkinKeyType::FontSize: {
        const LONG v = s.*key.signedField;
        FuzzCheck(v == 0 || (v >= 4 && v <= key.high.Resolve(m)), "font sizes are 0 or clamped");
        break;
      }
      case SkinKeyType::File:
        FuzzCheck(!(s.*key.stringField).empty(), "file keys always name a path");
        break;
      default:
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDevice();
  HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
  FuzzCheck(WriteString(key, TEXT("SkinFile"), kUserSkin), "the SkinFile setting is written");
  CloseKey(key);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  auto& device = FuzzDevice();
  std::error_code ec;
  if (nul == std::string::npos) {
    std::filesystem::remove(device.files() / "Windows" / "Default.skn", ec);
    device.WriteFile("Skins/User.skn", input);
  } else {
    device.WriteFile("Windows/Default.skn", input.substr(0, nul));
    device.WriteFile("Skins/User.skn", input.substr(nul + 1));
  }
  SkinSettings skin;
  skin.LoadSkin(nullptr);  // the program's folder, \Windows, stands for the plug-in's
  CheckRanges(skin, ScreenSkinMetrics());
  return 0;
}
