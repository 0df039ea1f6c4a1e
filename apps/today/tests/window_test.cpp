// The device window on a virtual X server of the test's own (Xvfb on a
// free display, started for each test program and stopped after it): a
// person's clicks, holds and keys through xdotool, the window's pixels
// through import, compared pixel for pixel with the headless run's
// screenshots of the same state; and a whole session in this process, for
// the items' messages and the GDI objects left after closing.
//
// SELENODIA_UPDATE_REFERENCE=1 makes the window test write its captures of
// the default item into the screenshots folder instead (see its README).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "selenodia/png.h"
#include "today_test_support.h"
#include "window.h"
#include "x_close.h"

namespace todaytest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/* ---- Processes ------------------------------------------------------------ */

/* Starts `args` with the display `display` (none: no display) and none of
 * our device overrides, its stdout and stderr going to the files given
 * (none: /dev/null) and `fd3`, when not -1, as its descriptor 3. The
 * child is killed when the thread that started it ends (the test program
 * failing, say), so no program or X server outlives its test. */
selenodia::test::Child Spawn(const std::vector<std::string>& args, const std::string& display, const fs::path& out = {},
                             const fs::path& err = {}, int fd3 = -1) {
  using selenodia::test::Stream;
  selenodia::test::SpawnOptions options{.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SELENODIA_*"},
                                        .out = out.empty() ? Stream(Stream::kNull) : Stream::File(out),
                                        .err = err.empty() ? Stream(Stream::kNull) : Stream::File(err),
                                        .fd3 = fd3,
                                        .diesWithThread = true};
  if (!display.empty()) options.set.push_back("DISPLAY=" + display);
  return selenodia::test::Child(args, options);
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/* Runs a tool to its end; its standard output, and its status in `status`. */
std::string RunTool(const std::vector<std::string>& args, const std::string& display, const fs::path& scratch,
                    int* status = nullptr) {
  fs::path out = scratch / "tool-out.txt";
  int s = Spawn(args, display, out, scratch / "tool-err.txt").Wait(20s);
  if (status) *status = s;
  return ReadText(out);
}

/* Polls `done` every few milliseconds until it holds or `timeout` passes. */
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(30ms);
  }
  return done();
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

/* ---- The X server ----------------------------------------------------------- */

/* Xvfb on the first free display, which it reports through -displayfd. */
class XServer {
 public:
  bool Start(std::string* why) {
    int fds[2];
    if (pipe(fds) != 0) {
      *why = "no pipe";
      return false;
    }
    xvfb_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, "",
                  {}, {}, fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (xvfb_.started() && number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[16];
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (!xvfb_.started() || number.find('\n') == std::string::npos) {
      *why = "Xvfb did not report its display";
      Stop();
      return false;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    return true;
  }

  void Stop() {
    xvfb_.Kill(SIGTERM);
    xvfb_.Wait(10s);
    xvfb_ = {};
  }

  const std::string& display() const { return display_; }

 private:
  selenodia::test::Child xvfb_;
  std::string display_;
};

XServer& Server() {
  static XServer server;
  return server;
}

bool serverStarted = false;
std::string serverProblem;

bool CloseWindow(const std::string& display, unsigned long window) {
  return SendWindowClose(display.c_str(), window);
}

/* A picture of a window (import -window), as RGBA. */
bool Capture(const std::string& display, unsigned long window, const fs::path& scratch, selenodia::png::Image* out) {
  fs::path file = scratch / "capture.png";
  fs::remove(file);
  int status = -1;
  RunTool({"import", "-window", std::to_string(window), "png:" + file.string()}, display, scratch, &status);
  std::string error;
  return status == 0 && selenodia::png::Read(file, out, &error) && out->format == selenodia::png::Format::Rgba;
}

/* The number of screen pixels in `window` (a capture) that differ from
 * `screen` (a screenshot) shown at `zoom`; all of them when the capture
 * is too small to hold it. */
size_t Differing(const selenodia::png::Image& window, const selenodia::png::Image& screen, int zoom) {
  if (window.width < screen.width * zoom || window.height < screen.height * zoom || screen.width <= 0 ||
      window.pixels.size() != static_cast<size_t>(window.width) * window.height * 4 ||
      screen.pixels.size() != static_cast<size_t>(screen.width) * screen.height * 4)
    return std::max<size_t>(1, static_cast<size_t>(screen.width) * screen.height);
  size_t n = 0;
  for (int y = 0; y < screen.height * zoom; ++y)
    for (int x = 0; x < window.width && x < screen.width * zoom; ++x) {
      const uint8_t* a = &window.pixels[(static_cast<size_t>(y) * window.width + x) * 4];
      const uint8_t* b = &screen.pixels[(static_cast<size_t>(y / zoom) * screen.width + x / zoom) * 4];
      n += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
    }
  return n;
}

/* ---- selenodia-today in its window ---------------------------------------------- */

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!OnPath("Xvfb")) return;
    serverStarted = Server().Start(&serverProblem);
  }
  static void TearDownTestSuite() {
    Server().Stop();
    serverStarted = false;
  }

  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (tools/bootstrap.sh installs it with xvfb)";
    ASSERT_TRUE(serverStarted) << serverProblem;
    display_ = Server().display();
    scratch_ = device_.folder() / "scratch";
    fs::create_directories(scratch_);
    int status = -1;
    RunTool({SELENODIA_INSTALL, "--device", device_.folder().string(), "--answer", "yes", "install", SELENODIA_PACKAGE}, "", scratch_,
            &status);
    ASSERT_EQ(status, 0) << "the package installs";
    // A tap on the Moon switches to the rise/set page.
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestu\\Selenodia", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    DWORD one = 1;
    RegSetValueExW(key, u"MoonActionID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
  }

  void TearDown() override {
    program_.Kill(SIGKILL);
    program_.Wait(5s);
  }

  /* Tokyo on 2010-01-01 at 12:00 local time, the fixed clock of every run. */
  std::vector<std::string> Options(const std::vector<std::string>& more) const {
    std::vector<std::string> args = {SELENODIA_TODAY,  "--device", device_.folder().string(), "--at",
                                     "2010-01-01T03:00:00Z", "--tz", "Asia/Tokyo", "--locale", "ja-JP"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  /* The headless run of `script` ("shot NAME.png" lines among its taps):
   * the pictures it wrote, by name. */
  std::map<std::string, selenodia::png::Image> Headless(const std::string& script,
                                                        const std::vector<std::string>& more = {}) {
    fs::path file = scratch_ / "reference.script";
    std::ofstream(file) << script;
    std::vector<std::string> args = Options(more);
    args.insert(args.end(), {"--script", file.string()});
    int status = -1;
    RunTool(args, "", scratch_, &status);
    EXPECT_EQ(status, 0) << ReadText(scratch_ / "tool-err.txt");
    std::map<std::string, selenodia::png::Image> shots;
    std::stringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("shot ", 0) != 0) continue;
      std::string name = line.substr(5), error;
      EXPECT_TRUE(selenodia::png::Read(scratch_ / name, &shots[name], &error)) << error;
    }
    return shots;
  }

  /* Starts selenodia-today with a display and finds its window by the
   * device folder in its title. */
  void Open(const std::vector<std::string>& more) {
    program_ = Spawn(Options(more), display_, scratch_ / "out.txt", scratch_ / "err.txt");
    ASSERT_TRUE(program_.started());
    std::string title = "Selenodia Today - " + device_.folder().string();
    std::string pattern;
    for (char c : title) pattern += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : std::string(".");
    ASSERT_TRUE(PollUntil([&] {
      std::string found = RunTool({"xdotool", "search", "--onlyvisible", "--name", pattern}, display_, scratch_);
      window_ = std::strtoul(found.c_str(), nullptr, 10);
      return window_ != 0;
    })) << "no window titled " << title << "; " << ReadText(scratch_ / "err.txt");
  }

  /* The window's size, from xwininfo. */
  std::pair<int, int> Size() {
    std::string info = RunTool({"xwininfo", "-id", std::to_string(window_)}, display_, scratch_);
    auto field = [&](const std::string& name) {
      size_t at = info.find(name);
      return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
    };
    return {field("Width:"), field("Height:")};
  }

  /* A capture of the window; empty while it cannot be had (the window
   * not mapped yet). */
  selenodia::png::Image Shot() {
    selenodia::png::Image image;
    if (!Capture(display_, window_, scratch_, &image)) image = selenodia::png::Image{};
    return image;
  }

  /* A capture once the window has changed from `from` (by more than
   * `pixels`) and then stays as it is; empty when it does not. */
  selenodia::png::Image ChangedFrom(const selenodia::png::Image& from, size_t pixels = 0) {
    selenodia::png::Image last;
    bool settled = PollUntil([&] {
      selenodia::png::Image now = Shot();
      bool same = !now.pixels.empty() && now.pixels == last.pixels && Differing(now, from, 1) > pixels;
      last = std::move(now);
      return same;
    });
    return settled ? last : selenodia::png::Image{};
  }

  /* Polls the window until it shows `screen` at `zoom`; the differing
   * pixels of the last capture. */
  size_t WaitFor(const selenodia::png::Image& screen, int zoom = 1) {
    size_t differing = 0;
    PollUntil([&] {
      differing = Differing(Shot(), screen, zoom);
      return differing == 0;
    });
    if (differing)
      ADD_FAILURE() << "the program " << program_.State() << "; its errors: " << ReadText(scratch_ / "err.txt");
    return differing;
  }

  void Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    int status = -1;
    RunTool(all, display_, scratch_, &status);
    EXPECT_EQ(status, 0) << "xdotool " << args.at(0);
  }

  /* xdotool's mousemove to a point of the window, then what follows. */
  void At(int x, int y, const std::vector<std::string>& then) {
    std::vector<std::string> args = {"mousemove", "--window", std::to_string(window_), std::to_string(x),
                                     std::to_string(y)};
    args.insert(args.end(), then.begin(), then.end());
    Xdotool(args);
  }

  /* Closes the window and waits for the program's end: its exit status. */
  int Close() {
    EXPECT_TRUE(CloseWindow(display_, window_));
    return program_.Wait(20s);
  }

  selenodia::test::TempDevice device_;
  fs::path scratch_;
  std::string display_;
  selenodia::test::Child program_;
  unsigned long window_ = 0;
};

/* Whether the reference pictures are being made again. */
bool Updating() {
  const char* update = std::getenv("SELENODIA_UPDATE_REFERENCE");
  return update && std::string(update) == "1";
}

/* Keeps the last capture as a picture of the screenshots folder when the
 * references are made again. */
void KeepCapture(const fs::path& scratch, const std::string& name) {
  if (Updating())
    fs::copy_file(scratch / "capture.png", fs::path(SELENODIA_SCREENSHOTS) / name, fs::copy_options::overwrite_existing);
}

TEST_F(WindowTest, TheWindowShowsTheScreenAtItsZoomAndTakesTaps) {
  auto shots = Headless("shot time.png\ntap 28 68\nshot riseset.png\n");
  for (int zoom : {1, 2}) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    Open({"--zoom", std::to_string(zoom)});
    EXPECT_EQ(Size(), std::make_pair(240 * zoom, (320 + selenodia::today::FrameHeight()) * zoom));
    EXPECT_EQ(WaitFor(shots["time.png"], zoom), 0u) << "the time page, as the headless run draws it";
    KeepCapture(scratch_, "window-" + std::to_string(zoom) + "x.png");
    // The Moon, wherever the zoom puts it.
    At(28 * zoom + zoom / 2, 68 * zoom + zoom / 2, {"click", "1"});
    EXPECT_EQ(WaitFor(shots["riseset.png"], zoom), 0u) << "the rise/set page, selected by the tap";
    EXPECT_EQ(Close(), 0);
    EXPECT_NE(ReadText(scratch_ / "out.txt").find("at " + std::to_string(zoom) + "x"), std::string::npos)
        << ReadText(scratch_ / "out.txt");
  }
}

TEST_F(WindowTest, AHeldPressOpensTheMenuAndAClickOrEscapeAnswersIt) {
  auto shots = Headless("tap 28 68\nshot riseset.png\ntap 28 68\nshot time.png\n");
  Open({"--zoom", "1"});
  At(28, 68, {"click", "1"});
  ASSERT_EQ(WaitFor(shots["riseset.png"]), 0u);

  // Held until the menu shows (its first row just below and right of the
  // stylus), then let go: the menu stays for a choice.
  auto menuShown = [&] {
    selenodia::png::Image now = Shot();
    return Differing(now, shots["riseset.png"], 1) != 0;
  };
  At(60, 60, {"mousedown", "1"});
  EXPECT_TRUE(PollUntil(menuShown)) << "the context menu opens on a held press";
  Xdotool({"mouseup", "1"});
  EXPECT_TRUE(menuShown()) << "and stays after the stylus is lifted";
  // Its one item switches the page.
  At(100, 71, {"click", "1"});
  EXPECT_EQ(WaitFor(shots["time.png"]), 0u) << "the menu's page switch";

  // Escape dismisses the menu and changes nothing.
  At(60, 60, {"mousedown", "1"});
  EXPECT_TRUE(PollUntil([&] { return Differing(Shot(), shots["time.png"], 1) != 0; }));
  Xdotool({"mouseup", "1"});
  Xdotool({"key", "Escape"});
  EXPECT_EQ(WaitFor(shots["time.png"]), 0u) << "Escape closes the menu";
  EXPECT_EQ(Close(), 0);
}

TEST_F(WindowTest, TheOrientationSwitchTurnsTheScreenAndScreenshotsAreWritten) {
  auto landscape = Headless("shot landscape.png\n", {"--screen", "320x240"});
  Open({"--zoom", "1", "--screen", "240x320"});
  const int frame = selenodia::today::FrameHeight();
  ASSERT_EQ(Size(), std::make_pair(240, 320 + frame));
  // The switch: the left one of the two small buttons in the frame's middle.
  const int size = frame - 6;
  At(240 / 2 - 2 - size / 2, 320 + frame / 2, {"click", "1"});
  EXPECT_TRUE(PollUntil([&] { return Size() == std::make_pair(320, 240 + frame); })) << "the window turns";
  EXPECT_EQ(WaitFor(landscape["landscape.png"]), 0u) << "the screen as a landscape device starts";

  // F12, then the camera button: each a new file whose path is printed,
  // with the screen in it.
  fs::path out = scratch_ / "out.txt";
  auto written = [&](size_t count) {
    std::vector<std::string> paths;
    PollUntil([&] {
      paths.clear();
      std::stringstream text(ReadText(out));
      for (std::string line; std::getline(text, line);)
        if (line.rfind("selenodia-today: wrote the screen to ", 0) == 0) paths.push_back(line.substr(37));
      return paths.size() >= count;
    });
    return paths;
  };
  At(10, 10, {"key", "F12"});
  ASSERT_EQ(written(1).size(), 1u);
  At(320 / 2 + 2 + size / 2, 240 + frame / 2, {"click", "1"});
  std::vector<std::string> paths = written(2);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_NE(paths[0], paths[1]);
  for (const std::string& path : paths) {
    selenodia::png::Image picture;
    std::string error;
    ASSERT_TRUE(selenodia::png::Read(path, &picture, &error)) << error;
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(Differing(picture, landscape["landscape.png"], 1), 0u) << path;
  }

  // SIGTERM ends it as closing does.
  program_.Kill(SIGTERM);
  EXPECT_EQ(program_.Wait(20s), 0);
  EXPECT_NE(ReadText(device_.folder() / "device.conf").find("screen=320x240"), std::string::npos)
      << "the device keeps its new orientation";
}

TEST_F(WindowTest, TheSoftKeysAreLabelledAndOpenTheMenuAndTheSettings) {
  for (const char* locale : {"ja-JP", "en-US"}) {
    SCOPED_TRACE(locale);
    auto shots = Headless("shot today.png\n", {"--locale", locale});
    Open({"--zoom", "1", "--locale", locale});
    ASSERT_EQ(WaitFor(shots["today.png"]), 0u) << "the Today screen with its menu bar";
    KeepCapture(scratch_, std::string("window-") + locale + ".png");
    // The right soft key: its menu over the screen; Escape closes it.
    At(5, 335, {"key", "F2"});
    EXPECT_TRUE(PollUntil([&] { return Differing(Shot(), shots["today.png"], 1) != 0; })) << "F2 opens the menu";
    if (std::string(locale) == "ja-JP") KeepCapture(scratch_, "window-menu.png");
    Xdotool({"key", "Escape"});
    EXPECT_EQ(WaitFor(shots["today.png"]), 0u) << "Escape closes it";
    EXPECT_EQ(Close(), 0);
  }
}

// Space ticks the focused check box of the settings screen (the item's),
// and OK writes it: the item goes.
TEST_F(WindowTest, SpaceTicksTheFocusedCheckBox) {
  Open({"--zoom", "1"});
  auto today = ChangedFrom({});
  At(5, 335, {"key", "F1"});
  auto enabled = [] {
    HKEY key = nullptr;
    DWORD v = 0xDEAD, size = sizeof v;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Today\\Items\\Selenodia", 0, 0, &key) == ERROR_SUCCESS) {
      RegQueryValueExW(key, u"Enabled", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
      RegCloseKey(key);
    }
    return v;
  };
  ASSERT_EQ(enabled(), 1u);
  auto settings = ChangedFrom(today, 1000);
  ASSERT_FALSE(settings.pixels.empty()) << "F1 opens the settings screen";
  Xdotool({"key", "space"});
  EXPECT_FALSE(ChangedFrom(settings).pixels.empty()) << "Space unticks the item";
  Xdotool({"key", "Return"});
  EXPECT_TRUE(PollUntil([&] { return enabled() == 0; })) << "OK writes it";
  EXPECT_EQ(Close(), 0);
}

// The item's options sheet, opened in portrait, then the screen turned:
// the sheet as it opens on a landscape screen, its tabs on the screen.
TEST_F(WindowTest, TheOptionsSheetFollowsARotation) {
  auto landscape = Headless("settings\nclick 2100\nshot sheet.png\ncancel\ncancel\n", {"--screen", "320x240"});
  Open({"--zoom", "1", "--screen", "240x320"});
  auto today = ChangedFrom({});
  At(5, 335, {"key", "F1"});
  auto settings = ChangedFrom(today, 1000);
  ASSERT_FALSE(settings.pixels.empty()) << "the settings screen";
  Xdotool({"key", "Tab", "Return"});  // Options of the first item
  ASSERT_FALSE(ChangedFrom(settings, 1000).pixels.empty()) << "the options sheet";
  const int frame = selenodia::today::FrameHeight(), size = frame - 6;
  At(240 / 2 - 2 - size / 2, 320 + frame / 2, {"click", "1"});
  ASSERT_TRUE(PollUntil([&] { return Size() == std::make_pair(320, 240 + frame); })) << "the window turns";
  EXPECT_EQ(WaitFor(landscape["sheet.png"]), 0u) << "the sheet laid out for the turned screen";
  KeepCapture(scratch_, "window-options-rotated.png");
  EXPECT_EQ(Close(), 0);
}

// A close from the window manager ends the program in every state: the
// Today screen, a menu, the settings screen, the item's sheet over it, a
// held stylus; and whatever SDL is told by the environment.
TEST_F(WindowTest, CloseEndsTheProgramInEveryState) {
  struct Case {
    const char* state;
    std::vector<std::vector<std::string>> steps;  // xdotool commands, each awaited by a change of the screen
  } cases[] = {
      {"the Today screen", {}},
      {"the right soft key's menu", {{"key", "F2"}}},
      {"the settings screen", {{"key", "F1"}}},
      {"the item's options sheet", {{"key", "F1"}, {"key", "Tab", "Return"}}},
      {"the context menu", {{"mousemove", "--window", "WINDOW", "60", "60", "mousedown", "1"}}},
      // SDL's hint from the environment: no SDL_QUIT for the last window's close.
      {"the Today screen, SDL_QUIT_ON_LAST_WINDOW_CLOSE=0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    if (std::string(c.state).find("=0") != std::string::npos) setenv("SDL_QUIT_ON_LAST_WINDOW_CLOSE", "0", 1);
    Open({"--zoom", "1"});
    unsetenv("SDL_QUIT_ON_LAST_WINDOW_CLOSE");
    auto before = ChangedFrom({});
    At(5, 335, {});
    for (std::vector<std::string> step : c.steps) {
      for (std::string& word : step)
        if (word == "WINDOW") word = std::to_string(window_);
      Xdotool(step);
      before = ChangedFrom(before);
      ASSERT_FALSE(before.pixels.empty()) << "xdotool " << step[0] << " changed nothing";
    }
    EXPECT_TRUE(CloseWindow(display_, window_));
    EXPECT_EQ(program_.Wait(5s), 0) << "the close was answered; the program " << program_.State() << "; its errors: "
                                    << ReadText(scratch_ / "err.txt") << ReadText(scratch_ / "out.txt");
    Xdotool({"mouseup", "1"});
  }
}

TEST_F(WindowTest, WithoutAReachableDisplayItWritesAScreenshot) {
  // A display that names no server: the screenshot, as with no display.
  EXPECT_EQ(Spawn(Options({}), ":" + std::to_string(4000 + getpid() % 1000), scratch_ / "out.txt", scratch_ / "err.txt")
                .Wait(20s),
            0);
  std::string out = ReadText(scratch_ / "out.txt");
  EXPECT_NE(out.find("cannot open the display"), std::string::npos) << out;
  EXPECT_NE(out.find("wrote the screen to"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(device_.folder() / "today.png"));
}

// A device without any Today item says in one line how to install one; a
// device with the item says nothing of it.
TEST_F(WindowTest, AFreshDeviceSaysHowToInstallThePackage) {
  fs::path fresh = scratch_ / "fresh";
  for (const fs::path& folder : {fresh, device_.folder()}) {
    SCOPED_TRACE(folder.string());
    EXPECT_EQ(Spawn({SELENODIA_TODAY, "--device", folder.string()}, "", scratch_ / "out.txt").Wait(20s), 0);
    std::string out = ReadText(scratch_ / "out.txt");
    std::string hint = "install one with: selenodia-install --device " + folder.string() + " install Selenodia.cab";
    EXPECT_EQ(out.find(hint) != std::string::npos, folder == fresh) << out;
  }
}

/* ---- A session in this process ---------------------------------------------------- */

class WindowSessionTest : public TodayTest {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (tools/bootstrap.sh installs it with xvfb)";
    ASSERT_TRUE(serverStarted) << serverProblem;
    TodayTest::SetUp();
    setenv("DISPLAY", Server().display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
  }
  static void SetUpTestSuite() {
    if (!OnPath("Xvfb") || serverStarted) return;
    serverStarted = Server().Start(&serverProblem);
  }
  static void TearDownTestSuite() {
    Server().Stop();
    serverStarted = false;
  }
};

// Keys move the selection between two items, Enter runs the second item's
// dialog, typed text (non-ASCII too) reaches its edit and Enter confirms
// it; Escape cancels it the next time; the left soft key opens the Today
// settings screen, whose OK reloads the items; closing the window ends the loop
// with 0, and once the host stops the items are destroyed and detached and
// every GDI object made is gone.
TEST_F(WindowSessionTest, KeysAndTypingReachTheItemsAndClosingEndsCleanly) {
  AddItem("First", {{"Order", 1}, {"Height", 30}});
  AddItem("Second", {{"Order", 2}, {"Height", 30}, {"Typing", 1}});
  selenodia::today::DeviceWindow window;
  std::string error;
  ASSERT_TRUE(window.Open(selenodia::today::WindowOptions{1, device.folder()}, &error)) << error;
  DWORD gdiAtStart = GetGuiResources(nullptr, GR_GDIOBJECTS);
  selenodia::today::Host host;
  ASSERT_TRUE(host.Start(&error)) << error;
  host.Settle();
  ClearLog();

  const std::string display = Server().display();
  fs::path scratch = device.folder() / "scratch";
  fs::create_directories(scratch);
  std::atomic<bool> driven{false};
  std::string problem;
  auto logHas = [&](const std::string& line) {
    std::string text = ReadText(device.files() / "Temp" / "items.log");
    return text.find(line + "\n") != std::string::npos;
  };
  std::thread person([&] {
    unsigned long id = 0;
    PollUntil([&] {
      id = std::strtoul(RunTool({"xdotool", "search", "--onlyvisible", "--name", "Selenodia Today"}, display, scratch).c_str(),
                        nullptr, 10);
      return id != 0;
    });
    auto xdotool = [&](std::vector<std::string> args) {
      args.insert(args.begin(), "xdotool");
      RunTool(args, display, scratch);
    };
    // The pointer over the frame, where it is no stylus, so keys go here.
    xdotool({"mousemove", "--window", std::to_string(id), "5", "335"});
    xdotool({"key", "Down", "Down"});
    if (!PollUntil([&] { return logHas("Second 1268 40"); })) problem = "Down, Down did not select Second";
    xdotool({"key", "Return"});
    if (problem.empty() && !PollUntil([&] { return logHas("Second dialog open"); })) problem = "Enter opened no dialog";
    if (!MapCharacters(display.c_str(), U"\u00E9\u65E5")) problem = "no keys for the characters";
    xdotool({"type", "A\xC3\xA9\xE6\x97\xA5"});  // "Aé日"
    xdotool({"key", "Return"});
    if (problem.empty() && !PollUntil([&] { return logHas("Second typed 26085"); })) problem = "the text did not arrive";
    // Again, and Escape cancels it.
    xdotool({"key", "Return"});
    if (problem.empty() && !PollUntil([&] { return Matching(Log(), "Second dialog open").size() == 2; }))
      problem = "Enter did not open the dialog again";
    xdotool({"key", "Escape"});
    if (problem.empty() && !PollUntil([&] { return logHas("Second dialog cancelled"); }))
      problem = "Escape did not close the dialog";
    // The left soft key: the Today settings screen, whose OK reloads the items.
    xdotool({"key", "F1"});
    xdotool({"key", "Return"});
    if (problem.empty() && !PollUntil([&] { return Matching(Log(), "First init").size() == 1; }))
      problem = "F1 and Enter did not reload the items through the settings screen";
    driven = true;
    CloseWindow(display, id);
  });
  int code = window.Run(host);
  person.join();
  EXPECT_TRUE(driven);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(code, 0);
  window.Close();
  host.Stop();

  std::vector<std::string> log = WithoutQueries(Log());
  // Down selects First; the next Down is First's to use first (1270), then
  // moves on to Second; Enter is Second's action, twice; 1266 as the
  // settings screen's reload unloads the items and as the host stops.
  EXPECT_THAT(Matching(log, "First 12"), ::testing::ElementsAre("First 1268 40", "First 1270 40", "First 1269 0",
                                                                "First 1266 1", "First 1266 1"));
  EXPECT_THAT(Matching(log, "Second 12"), ::testing::ElementsAre("Second 1268 40", "Second 1271 13", "Second 1271 13",
                                                                 "Second 1266 1", "Second 1266 1"));
  EXPECT_THAT(Matching(log, "Second typed"),
              ::testing::ElementsAre("Second typed 65", "Second typed 233", "Second typed 26085"));
  // Once unloaded by the settings screen's reload and loaded again, once at
  // the end.
  EXPECT_THAT(Matching(log, "First init"), ::testing::SizeIs(1));
  EXPECT_THAT(Matching(log, "First destroy"), ::testing::SizeIs(2));
  EXPECT_THAT(Matching(log, "Second detach"), ::testing::SizeIs(2));
  EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), gdiAtStart) << "every GDI object made is gone";
}

}  // namespace
}  // namespace todaytest
