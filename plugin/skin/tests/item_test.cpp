// What the item itself uses: the screen's dpi through its device context,
// the SkinFile setting, and LoadSkin from the plug-in's own folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "skin.h"
#include "selenodia/device.h"
#include "temp_device.h"

namespace {

const WCHAR kSettingsKey[] = TEXT("Software\\Kestu\\Selenodia");

void SetValue(DWORD type, const void* data, DWORD size) {
  HKEY key = NULL;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, TEXT("SkinFile"), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(key);
}

void SetSkinFile(const WideString& text) {
  SetValue(REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

TEST(ScreenDpi, ReadThroughTheScreensDeviceContext) {
  for (const char* dpi : {"192", "96", "131"}) {
    selenodia::test::TempDevice device;
    selenodia::device::SetSetting("dpi", dpi);
    int x = 0;
    int y = 0;
    ReadScreenDpi(&x, &y);
    EXPECT_EQ(x, std::stoi(dpi));
    EXPECT_EQ(y, std::stoi(dpi));
  }
}

TEST(ScreenDpi, ScaleAndMetricsAreFixedAtLoad) {
  // The dpi was read when the program started; a later device does not
  // change what ScaleX answers or the metrics the item loads with.
  const int before = ScaleX(16);
  const SkinMetrics& metrics = ScreenSkinMetrics();
  EXPECT_EQ(metrics.x16, ScaleForDpi(16, metrics.dpiX));
  EXPECT_EQ(before, metrics.x16);
  EXPECT_EQ(ScaleY(-16), -metrics.y16);
  selenodia::test::TempDevice device;
  selenodia::device::SetSetting("dpi", metrics.dpiX == 192 ? "96" : "192");
  EXPECT_EQ(ScaleX(16), before);
}

TEST(SkinFileSetting, ReadAsTheItemReadsIt) {
  selenodia::test::TempDevice device;
  EXPECT_TRUE(ReadSkinFileSetting().empty());
  // Reading opened the settings key with create semantics.
  HKEY key = NULL;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);

  SetSkinFile(TEXT("\\Storage Card\\Skins\\Blue.skn"));
  EXPECT_EQ(ReadSkinFileSetting(), TEXT("\\Storage Card\\Skins\\Blue.skn"));

  const WideString longest = TEXT("\\") + WideString(259, TEXT('a'));
  SetSkinFile(longest);
  EXPECT_EQ(ReadSkinFileSetting(), longest);
  SetSkinFile(longest + TEXT("b"));
  EXPECT_TRUE(ReadSkinFileSetting().empty());

  const DWORD number = 5;
  SetValue(REG_DWORD, &number, sizeof number);
  EXPECT_TRUE(ReadSkinFileSetting().empty());
}

TEST(ItemLoad, DefaultSkinBesideTheModuleThenTheSetting) {
  // The program's own module is \Windows\<name>.exe, so its folder plays
  // the plug-in's.
  selenodia::test::TempDevice device;
  ASSERT_EQ(ModuleDirectory(NULL), TEXT("\\Windows\\"));
  device.WriteFile("Windows/Default.skn", "[Panel]\nOpacity=50\nLeftMargin=100\n[Moon]\nImageFile=m.bmp\n");
  device.WriteFile("Skins/Blue.skn", "[Time]\nDigitFile=d.bmp\n");

  SkinSettings skin;
  skin.LoadSkin(NULL);
  EXPECT_EQ(skin.panelOpacity, 50);
  EXPECT_EQ(skin.panelLeftMargin, ScaleX(16));
  EXPECT_EQ(skin.moonImageFile, TEXT("\\Windows\\m.bmp"));
  EXPECT_EQ(skin.timeDigitFile, TEXT("\\Windows\\DefDigit.bmp"));
  EXPECT_EQ(skin.timeDigitSpacing, -ScaleX(2));

  SetSkinFile(TEXT("\\Skins\\Blue.skn"));
  skin.LoadSkin(NULL);
  EXPECT_EQ(skin.timeDigitFile, TEXT("\\SKINS\\d.bmp"));
  EXPECT_EQ(skin.panelOpacity, 50);
}

}  // namespace
