/*
 * Exercises the device settings, folders, change notices and shared command-line options against
 * real folders on disk. Each test first makes a test::TempDevice, which becomes the device in use,
 * so stored settings land in that device's folder. Environment variables belong to the whole
 * process instead, so a test that sets one also unsets it before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "selenodia/device.h"
#include "temp_device.h"

namespace fs = std::filesystem;
using namespace selenodia;

TEST(Device, UseCreatesTheStandardFolders) {
  test::TempDevice dev;
  EXPECT_EQ(device::Folder(), dev.folder());
  EXPECT_TRUE(fs::is_directory(dev.files() / "Windows"));
  EXPECT_TRUE(fs::is_directory(dev.files() / "Program Files"));
  EXPECT_EQ(device::FilesRoot(), dev.files());
}

TEST(Device, SettingsPersistAndEmptyRemoves) {
  test::TempDevice dev;
  EXPECT_EQ(device::Setting("screen", "240x320"), "240x320");
  device::SetSetting("screen", "480x640");
  device::SetSetting("dpi", "192");
  EXPECT_EQ(device::Setting("screen"), "480x640");
  // Reads the file itself, since Setting alone could not show that the value reached the disk.
  std::ifstream in(dev.folder() / "device.conf");
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(all.find("screen=480x640\n"), std::string::npos);
  device::SetSetting("screen", "");
  // The fallback comes back only if the key is gone; the next line checks that removing it left
  // the other key alone.
  EXPECT_EQ(device::Setting("screen", "none"), "none");
  EXPECT_EQ(device::Setting("dpi"), "192");
}

TEST(Device, EnvironmentPinsClockZoneLocaleAndLanguageOnly) {
  test::TempDevice dev;
  device::SetSetting("tz", "Asia/Tokyo");
  device::SetSetting("ui-language", "ja-JP");
  device::SetSetting("dpi", "96");
  setenv("SELENODIA_TZ", "Europe/Berlin", 1);
  setenv("SELENODIA_UI_LANGUAGE", "en-US", 1);
  setenv("SELENODIA_DPI", "192", 1);
  EXPECT_EQ(device::Setting("tz"), "Europe/Berlin");
  EXPECT_EQ(device::StoredSetting("tz"), "Asia/Tokyo");
  EXPECT_EQ(device::Setting("ui-language"), "en-US");
  // The dpi variable is set to 192 as well, yet the stored 96 must win: the override holds for
  // some settings, not for all.
  EXPECT_EQ(device::Setting("dpi"), "96");
  unsetenv("SELENODIA_TZ");
  unsetenv("SELENODIA_UI_LANGUAGE");
  unsetenv("SELENODIA_DPI");
  EXPECT_EQ(device::Setting("tz"), "Asia/Tokyo");
  EXPECT_EQ(device::Setting("ui-language"), "ja-JP");
}

TEST(Device, SettingReaderAnswersAsSettingDoesAfterEveryChange) {
  // Each change a reader must see: a store, the environment's override
  // set, changed and removed, and a switch to another device.
  test::TempDevice first;
  // One reader lives through all the steps, so a value it kept too long would show up at the next
  // check.
  device::SettingReader tz("tz", "Asia/Tokyo");
  EXPECT_EQ(tz.Value(), "Asia/Tokyo");
  device::SetSetting("tz", "UTC+01:00");
  EXPECT_EQ(tz.Value(), "UTC+01:00");
  setenv("SELENODIA_TZ", "Europe/Berlin", 1);
  EXPECT_EQ(tz.Value(), "Europe/Berlin");
  setenv("SELENODIA_TZ", "America/Chicago", 1);
  EXPECT_EQ(tz.Value(), "America/Chicago");
  unsetenv("SELENODIA_TZ");
  EXPECT_EQ(tz.Value(), "UTC+01:00");
  {
    test::TempDevice second;
    EXPECT_EQ(tz.Value(), "Asia/Tokyo") << "the other device stores none";
  }
  EXPECT_EQ(tz.Value(), device::Setting("tz", "Asia/Tokyo"));
}

TEST(Device, ChangeHooksRunAndGenerationAdvances) {
  test::TempDevice first;
  int calls = 0;
  device::OnDeviceChange([&calls] { ++calls; });
  unsigned before = device::Generation();
  {
    test::TempDevice second;
    // The first device was made before the hook was registered, so only the switch to the second
    // is counted.
    EXPECT_EQ(calls, 1);
    EXPECT_GT(device::Generation(), before);
    device::Use(second.folder());  // same folder: no change
    EXPECT_EQ(calls, 1);
  }
}

TEST(Device, CommonOptionsAreConsumed) {
  test::TempDevice dev;
  char a0[] = "prog", a1[] = "--tz", a2[] = "Asia/Tokyo", a3[] = "query", a4[] = "--at",
       a5[] = "2010-01-01T03:00:00Z", a6[] = "x", a7[] = "--ui-language", a8[] = "en-US";
  char* argv[] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, nullptr};
  // Nine arguments hold three options with a value each, so 9 - 6 = 3 remain. The plain words
  // stand between the options to show that they close up in order, with the null pointer moved to
  // follow them.
  int argc = 9;
  std::string error;
  ASSERT_TRUE(device::ApplyCommonOptions(argc, argv, &error)) << error;
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(argv[1], "query");
  EXPECT_STREQ(argv[2], "x");
  EXPECT_EQ(argv[3], nullptr);
  EXPECT_EQ(device::StoredSetting("tz"), "Asia/Tokyo");
  EXPECT_EQ(device::StoredSetting("clock"), "2010-01-01T03:00:00Z");
  EXPECT_EQ(device::StoredSetting("ui-language"), "en-US");

  char b0[] = "prog", b1[] = "--locale";
  // The option comes last with nothing after it, so the call must fail and name it in the error.
  char* bad[] = {b0, b1, nullptr};
  int badc = 2;
  EXPECT_FALSE(device::ApplyCommonOptions(badc, bad, &error));
  EXPECT_EQ(error, "--locale needs a value");
}
