// The device options and environment values (--at, --tz, --locale,
// --ui-language and their SELENODIA_* variables) as the device programs
// take them: a refused value is one line and exit 2 with device.conf byte
// for byte as it was; a full disk is said and loses nothing; several
// writers at once keep each other's keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "selenodia/device.h"
#include "temp_device.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A device whose device.conf holds a clock, a zone, a program and a theme.
class DeviceOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(conf(), std::ios::binary) << "# kept as it is\n"
                                               "clock=2010-01-01T00:00:00Z\n"
                                               "program:\\Windows\\tool.exe=/bin/true\n"
                                               "theme.highlight=#C01020\n"
                                               "tz=Asia/Tokyo\n";
    before_ = Slurp(conf());
  }

  fs::path conf() const { return device_.folder() / "device.conf"; }

  selenodia::test::Output Run(const std::string& program, std::vector<std::string> args,
                              std::vector<std::string> env = {}) {
    args.insert(args.begin(), {program, "--device", device_.folder().string()});
    return selenodia::test::RunProgram(args, {.unset = {"SELENODIA_*"}, .set = std::move(env)});
  }

  // Exit 2, exactly `line` on standard error, device.conf untouched.
  void ExpectRefused(const selenodia::test::Output& r, const std::string& line, const std::string& what) {
    EXPECT_EQ(2, r.status) << what;
    EXPECT_EQ(line + "\n", r.err) << what;
    EXPECT_EQ(before_, Slurp(conf())) << what;
    EXPECT_FALSE(fs::exists(device_.folder() / "device.conf.new")) << what;
  }

  selenodia::test::TempDevice device_;
  std::string before_;
};

constexpr const char* kInstant = "an instant (ISO 8601 such as 2010-01-01T12:00:00Z, or now)";
constexpr const char* kZone = "a time zone (an IANA name such as Asia/Tokyo, UTC+09:00 or +09:00)";
constexpr const char* kLocale = "a locale (an LCID such as 1041 or 0x0411, or a tag such as ja-JP)";
constexpr const char* kLanguage = "a language (an LCID such as 1041 or 0x0411, or a tag such as ja-JP)";

TEST_F(DeviceOptions, ARefusedValueIsOneLineAndExit2AndTheSettingsStayAsTheyWere) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string line;  // after "selenodia-reg: "
  } cases[] = {
      {{"--tz", "Europe/Berln"}, {}, std::string("--tz 'Europe/Berln': not ") + kZone},
      {{"--tz", "Mars/Olympus"}, {}, std::string("--tz 'Mars/Olympus': not ") + kZone},
      {{"--tz", "+19:00"}, {}, std::string("--tz '+19:00': not ") + kZone},
      {{"--at", "garbage"}, {}, std::string("--at 'garbage': not ") + kInstant},
      {{"--at", "2010-02-30T00:00:00Z"}, {}, std::string("--at '2010-02-30T00:00:00Z': not ") + kInstant},
      {{"--locale", "99999"}, {}, std::string("--locale '99999': not ") + kLocale},
      {{"--locale", "0x-5"}, {}, std::string("--locale '0x-5': not ") + kLocale},
      {{"--ui-language", "klingon-Mars"}, {}, std::string("--ui-language 'klingon-Mars': not ") + kLanguage},
      // A good value beside a bad one is not stored either.
      {{"--tz", "Europe/Berlin", "--at", "garbage"}, {}, std::string("--at 'garbage': not ") + kInstant},
      {{"list", "HKLM"}, {"SELENODIA_TZ=Mars/Olympus"}, std::string("SELENODIA_TZ='Mars/Olympus': not ") + kZone},
      {{"list", "HKLM"}, {"SELENODIA_CLOCK=garbage"}, std::string("SELENODIA_CLOCK='garbage': not ") + kInstant},
      {{"--tz", "UTC"}, {"SELENODIA_LOCALE=99999"}, std::string("SELENODIA_LOCALE='99999': not ") + kLocale},
  };
  for (const auto& c : cases) {
    const std::string what = ::testing::PrintToString(c.args) + ::testing::PrintToString(c.env);
    ExpectRefused(Run(SELENODIA_REG, c.args, c.env), "selenodia-reg: " + c.line, what);
  }
}

TEST_F(DeviceOptions, EveryProgramRefusesABadValueTheSameWay) {
  const struct {
    const char* path;
    const char* name;
  } programs[] = {{SELENODIA_REG, "selenodia-reg"},
                  {SELENODIA_TODAY, "selenodia-today"},
                  {SELENODIA_INSTALL, "selenodia-install"},
                  {SELENODIA_SKINKIT, "selenodia-skinkit"},
                  {SELENODIA_ALMANAC, "selenodia-almanac"}};
  for (const auto& p : programs) {
    ExpectRefused(Run(p.path, {"--tz", "Mars/Olympus"}), std::string(p.name) + ": --tz 'Mars/Olympus': not " + kZone,
                  p.name);
  }
}

TEST_F(DeviceOptions, GoodValuesAreStoredAndKeepTheOtherKeys) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* key;
    const char* stored;  // "" : the key removed
  } cases[] = {
      {{"--tz", "+09:00"}, {}, "tz", "+09:00"},
      {{"--tz", "UTC-05:30"}, {}, "tz", "UTC-05:30"},
      {{"--tz", "Tokyo Standard Time"}, {}, "tz", "Tokyo Standard Time"},
      {{"--at", "2010-01-01T12:00:00+09:00"}, {}, "clock", "2010-01-01T03:00:00Z"},
      // Without a zone an instant is local time, in the zone given beside it
      // or else the device's.
      {{"--at", "2010-07-01T12:00:00", "--tz", "Europe/Berlin"}, {}, "clock", "2010-07-01T10:00:00Z"},
      {{"--at", "2010-01-01T12:00:00"}, {}, "clock", "2010-01-01T03:00:00Z"},
      {{"--at", "2010-01-01T12:00:00"}, {"SELENODIA_TZ=UTC"}, "clock", "2010-01-01T12:00:00Z"},
      {{"--at", "now"}, {}, "clock", ""},
      {{"--at", ""}, {}, "clock", ""},
      {{"--tz", ""}, {}, "tz", ""},  // back to the default zone
      {{"--locale", "1041"}, {}, "locale", "1041"},
      {{"--locale", "0x0409"}, {}, "locale", "0x0409"},
      {{"--ui-language", "en_US"}, {}, "ui-language", "en_US"},
  };
  for (const auto& c : cases) {
    SetUp();
    const std::string what = ::testing::PrintToString(c.args);
    auto args = c.args;
    args.push_back("--help");
    const auto r = Run(SELENODIA_REG, args, c.env);
    EXPECT_EQ(0, r.status) << what << r.err;
    EXPECT_EQ("", r.err) << what;
    const std::string text = Slurp(conf());
    if (*c.stored) {
      EXPECT_NE(std::string::npos, text.find(std::string(c.key) + "=" + c.stored + "\n")) << what << text;
    } else {
      EXPECT_EQ(std::string::npos, text.find("\n" + std::string(c.key) + "=")) << what << text;
    }
    EXPECT_NE(std::string::npos, text.find("program:\\Windows\\tool.exe=/bin/true\n")) << what;
    EXPECT_NE(std::string::npos, text.find("theme.highlight=#C01020\n")) << what;
  }
}

TEST_F(DeviceOptions, AFullDiskIsSaidAndTheFileStaysWhole) {
  // A file size limit of one block stops the new file part way, as a full
  // disk does (with SIGXFSZ ignored, the write answers an error), and
  // leaves room for the one line on standard error.
  std::ofstream(conf(), std::ios::app) << "background=/" << std::string(8192, 'x') << "\n";
  before_ = Slurp(conf());
  const auto r = selenodia::test::RunProgram(
      {"/bin/sh", "-c", "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\"", SELENODIA_REG, "--device",
       device_.folder().string(), "--tz", "Europe/Berlin", "--help"},
      {.unset = {"SELENODIA_*"}});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("selenodia-reg: cannot store the device's settings: cannot write " +
                (device_.folder() / "device.conf.new").string() + ": File too large\n",
            r.err);
  EXPECT_EQ(before_, Slurp(conf()));
  EXPECT_FALSE(fs::exists(device_.folder() / "device.conf.new"));
}

TEST_F(DeviceOptions, SeveralWritersAtOnceLoseNothing) {
  // Processes storing the four options and threads of this process storing
  // program registrations, all at once, with new values each round; every
  // key written is there at the end of each round.
  const char* zones[] = {"Europe/Berlin", "UTC", "America/New_York", "+01:00", "Asia/Tokyo"};
  const char* locales[] = {"de-DE", "fr-FR", "en-US", "it-IT", "ja-JP"};
  selenodia::device::Use(device_.folder());
  std::vector<std::string> programs;
  for (int round = 0; round < 5; ++round) {
    const std::string instant = "2011-01-0" + std::to_string(round + 1) + "T00:00:00Z";
    const std::vector<std::vector<std::string>> options = {
        {"--tz", zones[round]}, {"--locale", locales[round]}, {"--ui-language", locales[4 - round]}, {"--at", instant}};
    std::vector<selenodia::test::Child> children;
    for (const auto& o : options) {
      std::vector<std::string> args = {SELENODIA_REG, "--device", device_.folder().string()};
      args.insert(args.end(), o.begin(), o.end());
      args.push_back("--help");
      children.emplace_back(args, selenodia::test::SpawnOptions{.unset = {"SELENODIA_*"},
                                                                .out = selenodia::test::Stream::kNull});
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      programs.push_back("program:\\Windows\\p" + std::to_string(round) + "_" + std::to_string(t) + ".exe");
      threads.emplace_back([key = programs.back()] { selenodia::device::SetSetting(key, "/bin/true"); });
    }
    for (auto& t : threads) t.join();
    for (auto& c : children) EXPECT_EQ(0, c.Wait()) << c.Err();
    const std::string text = Slurp(conf());
    std::vector<std::string> lines = {std::string("tz=") + zones[round], std::string("locale=") + locales[round],
                                      std::string("ui-language=") + locales[4 - round], "clock=" + instant,
                                      "theme.highlight=#C01020"};
    for (const auto& key : programs) lines.push_back(key + "=/bin/true");
    for (const auto& line : lines) EXPECT_NE(std::string::npos, text.find(line + "\n")) << round << ": " << line << "\n" << text;
  }
}

}  // namespace
