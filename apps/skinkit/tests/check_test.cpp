// selenodia-skinkit check: what a skin author sees, run as the program in a
// throw-away device.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_skinkit.h"
#include "selenodia/device.h"
#include "temp_device.h"

namespace {

using CheckRun = skinkit::test::Run;

void SetString(HKEY root, const WCHAR* path, const WCHAR* name, const std::u16string& text, DWORD type = REG_SZ) {
  HKEY key = NULL;
  ASSERT_EQ(RegCreateKeyExW(root, path, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

struct CheckFixture : ::testing::Test {
  selenodia::test::TempDevice device;

  // The arguments pass through a shell, so callers put device paths in single quotes to keep the
  // backslashes.
  CheckRun Check(const std::string& arguments) {
    return skinkit::test::RunSkinkit(device.folder(), "check " + arguments);
  }
};

// Prints the whole output when the text is absent and lets the test go on, so one run can report
// several mismatches.
#define EXPECT_HAS(haystack, needle) EXPECT_NE((haystack).find(needle), std::string::npos) << (haystack)

TEST_F(CheckFixture, NothingInstalledShowsTheBuiltInSkin) {
  const CheckRun run = Check("--json");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_HAS(run.out, R"("Panel.Opacity": {"value": 33, "source": "builtin", "clamped": false})");
  EXPECT_HAS(run.out, R"("Moon.ImageFile": {"value": "\\Program Files\\Selenodia\\DefMoon.bmp", )"
                      R"("source": "builtin", "clamped": false})");
  // JSON gives colours in decimal: 1093375 is 0x10AEFF.
  EXPECT_HAS(run.out, R"("RiseSet.SunBarLightColor": {"value": 1093375, "source": "builtin")");
  EXPECT_HAS(run.out, R"("Date.Visible": {"value": true, )");
  EXPECT_HAS(run.out, R"("Date.Format": {"value": "", )");
  EXPECT_HAS(run.out, R"("Time.DigitSpacing": {"value": -2, )");
}

TEST_F(CheckFixture, UserSkinOverDefaultWithClampsAndFiles) {
  device.WriteFile("Program Files/Selenodia/Default.skn", "[Panel]\nOpacity=50\nColor=0x123456\n");
  device.WriteFile("Program Files/Selenodia/DefDigit.bmp", "BM");
  // The Format value is four characters, a quoted d and a backslash, and three of them need
  // escaping in JSON.
  device.WriteFile("Skins/Blue.skn",
                   "[Panel]\nOpacity=150\n[Moon]\nImageFile=moon.bmp\n[Date]\nFormat=\"d\"\\\n");
  device.WriteFile("Skins/moon.bmp", "BM");

  const CheckRun json = Check("--json '\\Skins\\Blue.skn'");
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_HAS(json.out, R"("Panel.Opacity": {"value": 100, "source": "user", "clamped": true})");
  // The user skin sets no Color, so Default.skn supplies it: 0x123456 is 1193046.
  EXPECT_HAS(json.out, R"("Panel.Color": {"value": 1193046, "source": "default", "clamped": false})");
  // A bare file name in a skin is looked up in that skin's own folder.
  EXPECT_HAS(json.out, R"("Moon.ImageFile": {"value": "\\SKINS\\moon.bmp", "source": "user")");
  EXPECT_HAS(json.out, R"("Date.Format": {"value": "\"d\"\\", "source": "user")");

  const CheckRun text = Check("'\\Skins\\Blue.skn'");
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // The text form also gives the number read from the file; the JSON entry has just 100 and the
  // flag.
  EXPECT_HAS(text.out, "Opacity = 100  (user skin, clamped from 150)");
  EXPECT_HAS(text.out, "Color = 0x123456  (Default.skn)");
  // The file holds two bytes, so "exists" reports presence and not a readable bitmap.
  EXPECT_HAS(text.out, "Moon.ImageFile: \\SKINS\\moon.bmp exists");
  EXPECT_HAS(text.out, "Moon.MaskFile: \\Program Files\\Selenodia\\DefMoon.mask missing");
  EXPECT_HAS(text.out, "Time.DigitFile: \\Program Files\\Selenodia\\DefDigit.bmp exists");
}

TEST_F(CheckFixture, FolderAndSkinComeFromTheRegistry) {
  // The folder part of this path replaces \Program Files\Selenodia for Default.skn and the
  // built-in image names.
  SetString(HKEY_LOCAL_MACHINE, TEXT("Software\\Microsoft\\Today\\Items\\Selenodia"), TEXT("DLL"),
            TEXT("\\Apps\\Sel\\Selenodia.dll"));
  SetString(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia"), TEXT("SkinFile"), TEXT("\\Skins\\Red.skn"));
  device.WriteFile("Apps/Sel/Default.skn", "[Panel]\nOpacity=60\n");
  device.WriteFile("Skins/Red.skn", "[Time]\nDigitFile=red.bmp\n");

  const CheckRun run = Check("--json");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_HAS(run.out, R"("Panel.Opacity": {"value": 60, "source": "default", )");
  EXPECT_HAS(run.out, R"("Moon.ImageFile": {"value": "\\Apps\\Sel\\DefMoon.bmp", )");
  EXPECT_HAS(run.out, R"("Time.DigitFile": {"value": "\\SKINS\\red.bmp", "source": "user", )");

  // An argument replaces the setting.
  device.WriteFile("Skins/Green.skn", "[Panel]\nOpacity=70\n");
  // Red.skn is then left out entirely: DigitFile falls back to the built-in name, still in the
  // registry's folder.
  const CheckRun other = Check("--json '\\Skins\\Green.skn'");
  ASSERT_EQ(other.exitCode, 0) << other.err;
  EXPECT_HAS(other.out, R"("Panel.Opacity": {"value": 70, "source": "user", )");
  EXPECT_HAS(other.out, R"("Time.DigitFile": {"value": "\\Apps\\Sel\\DefDigit.bmp", "source": "builtin", )");
}

TEST_F(CheckFixture, PluginFolderIsWhereTheLoaderFindsTheDll) {
  // The DLL value as the Today host passes it to LoadLibraryW.
  struct {
    const char16_t* dll;
    DWORD type;
    const char* imageFile;
  } const cases[] = {
      {u"Selenodia.dll", REG_SZ, R"(\\Windows\\DefMoon.bmp)"},
      {u"Apps/Sel/Selenodia.dll", REG_SZ, R"(\\Apps\\Sel\\DefMoon.bmp)"},
      {u"Apps\\Sel\\Selenodia.dll", REG_SZ, R"(\\Apps\\Sel\\DefMoon.bmp)"},
      {u"\\Apps\\Exp\\Selenodia.dll", REG_EXPAND_SZ, R"(\\Apps\\Exp\\DefMoon.bmp)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.imageFile);
    SetString(HKEY_LOCAL_MACHINE, TEXT("Software\\Microsoft\\Today\\Items\\Selenodia"), TEXT("DLL"), c.dll, c.type);
    const CheckRun run = Check("--json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_HAS(run.out, std::string(R"("Moon.ImageFile": {"value": ")") + c.imageFile + "\"");
  }
}

TEST_F(CheckFixture, DefaultsAndLimitsFollowTheDevicesDpi) {
  selenodia::device::SetSetting("dpi", "192");
  device.WriteFile("Program Files/Selenodia/Default.skn", "[Panel]\nTopMargin=100\n");
  const CheckRun run = Check("--json");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_HAS(run.out, R"("Panel.LeftMargin": {"value": 4, "source": "builtin", "clamped": false})");
  // The 100 from Default.skn is cut to 32, the limit at 192 dpi, so clamping applies to the
  // default skin too.
  EXPECT_HAS(run.out, R"("Panel.TopMargin": {"value": 32, "source": "default", "clamped": true})");
}

TEST_F(CheckFixture, UnreadableUserSkinIsRefused) {
  // A user skin that was asked for must be readable, whereas a missing Default.skn is no error in
  // the first test.
  const CheckRun run = Check("'\\Skins\\Missing.skn'");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_HAS(run.err, "cannot read the skin '\\SKINS\\MISSING.SKN'");
  EXPECT_TRUE(run.out.empty()) << run.out;
}

TEST_F(CheckFixture, BadArguments) {
  EXPECT_EQ(Check("--bogus").exitCode, 2);
  EXPECT_EQ(Check("a.skn b.skn").exitCode, 2);
  const CheckRun missing = Check("'/no/such/folder/Blue.skn'");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.err, "selenodia-skinkit check: no skin file '/no/such/folder/Blue.skn'\n");
  const CheckRun bare = skinkit::test::RunSkinkit(device.folder(), "");
  EXPECT_EQ(bare.exitCode, 2);
  EXPECT_EQ(bare.err, "selenodia-skinkit: no command given (see --help)\n");
}

// A skin on the host, as an author works on it: checked as it would be on
// the device, with its pictures beside it, the paths shown the host's, and
// nothing left on the device. One inside the device is its device file.
TEST_F(CheckFixture, AHostSkinIsCheckedFromItsFolder) {
  const std::filesystem::path work = device.folder().parent_path() / (device.folder().filename().string() + "-work");
  std::filesystem::create_directories(work / "Night Sky");
  const std::filesystem::path skin = work / "Night Sky" / "Night.skn";
  std::ofstream(skin, std::ios::binary) << "[Panel]\nOpacity=40\n[Moon]\nImageFile=Moon.bmp\n";
  std::ofstream(work / "Night Sky" / "Moon.bmp", std::ios::binary) << "BM";

  const CheckRun run = Check("'" + skin.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_HAS(run.out, "user skin: " + skin.string() + " (read)");
  EXPECT_HAS(run.out, "Opacity = 40  (user skin)");
  EXPECT_HAS(run.out, "Moon.ImageFile: " + (work / "Night Sky" / "Moon.bmp").string() + " exists");
  EXPECT_FALSE(std::filesystem::exists(device.folder() / "files" / "Temp") &&
               !std::filesystem::is_empty(device.folder() / "files" / "Temp"));

  device.WriteFile("Skins/Blue.skn", "[Panel]\nOpacity=30\n");
  const CheckRun inside = Check("'" + (device.folder() / "files" / "Skins" / "Blue.skn").string() + "'");
  ASSERT_EQ(inside.exitCode, 0) << inside.err;
  EXPECT_HAS(inside.out, "user skin: \\SKINS\\BLUE.SKN (read)");
  std::filesystem::remove_all(work);
}

// A skin is text in the device's ANSI code page (932 here): a UTF-8 one, or
// one with a byte-order mark, gets one warning line; Shift-JIS and ASCII
// do not.
TEST_F(CheckFixture, ASkinNotInTheDevicesCodePageIsWarnedOf) {
  struct Case {
    const char* what;
    std::string bytes;
    bool warned;
  } cases[] = {
      {"ASCII", "[Date]\nFormat=\"d\"\n", false},
      {"Shift-JIS", "[Date]\nFormat=\"yyyy\x94\x4e\"\n", false},
      {"UTF-8", "[Date]\nFormat=\"yyyy\xe5\xb9\xb4\"\n", true},
      {"UTF-8 with a byte-order mark", "\xef\xbb\xbf[Date]\nFormat=\"d\"\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device.WriteFile("Skins/Text.skn", c.bytes);
    const CheckRun run = Check("'\\Skins\\Text.skn'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    if (c.warned)
      EXPECT_EQ(run.err,
                "selenodia-skinkit check: warning: '\\SKINS\\TEXT.SKN' is not text in the device's code page 932 "
                "(a UTF-8 file?); its texts read garbled on the device\n");
    else
      EXPECT_EQ(run.err, "");
  }
}

}  // namespace
