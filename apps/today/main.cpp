// selenodia-today: the Today screen of a device.
//
// Starts the Today host on the device, lets it settle, then runs a device
// script (--script) or writes a screenshot (--shot). With neither it opens
// the device window when a display is there, and runs until the window is
// closed; without a display it writes a screenshot to a path it prints.
// Exit status: 0 done, 1 a failure (a failed expectation of a script, a
// screenshot that cannot be written), 2 bad arguments or a bad script line.
// Started by the device, it takes device paths only, for its files and for
// the files its script names.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "background.h"
#include "host.h"
#include "script.h"
#include "window.h"
#include "selenodia/automation.h"
#include "selenodia/device.h"
#include "selenodia/programs.h"
#include "selenodia/screen.h"

namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

const char kHelp[] =
    "usage: selenodia-today [options] [device options]\n"
    "\n"
    "Runs the Today screen of the device: the items enabled under\n"
    "HKLM\\Software\\Microsoft\\Today\\Items, stacked below the title bar.\n"
    "With a display (and neither --shot nor --script) it opens the device\n"
    "window: the mouse is the stylus, the arrow keys the navigation pad,\n"
    "Enter the action key, Escape the back key, F1/F2 the soft keys (the\n"
    "Today settings; a menu of the clock, rotation, a screenshot and the\n"
    "settings), Space, Tab, Backspace, Delete, Home, End and the keypad\n"
    "digits the device's keys, F12 writes a screenshot. Without a display\n"
    "it writes a screenshot.\n"
    "\n"
    "options:\n"
    "  --shot OUT.png        settle, write the screen to OUT.png and exit\n"
    "  --script FILE         run a device script (see the README), then exit\n"
    "  --zoom 1|2            the device window's scale (default: 2 when it fits)\n"
    "  --screen WxH          store the screen size (default 240x320)\n"
    "  --dpi N               store the screen's dpi (default 96)\n"
    "  --depth 16|24         store the screen's colour depth (default 16)\n"
    "  --background FILE     store a PNG or BMP as the Today background\n"
    "                        (\"default\" for the built-in picture)\n"
    "\n"
    "device options:\n";

// Does not return, so callers need no error path of their own. It is called only while the
// arguments are read, before the window and the host exist, so exit() leaves neither of them
// running.
[[noreturn]] void Usage(const std::string& message) {
  std::fprintf(stderr, "selenodia-today: %s\n", message.c_str());
  std::exit(kUsage);
}

bool ParseInt(const char* text, int* value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // strtol turns an empty text into 0 with end at the terminator, hence the separate test for it;
  // *end catches trailing characters, as in "96dpi". An overflow comes back as LONG_MAX or
  // LONG_MIN, which the limits refuse, and the limits also keep the cast to int exact.
  if (!*text || *end || v < -1000000 || v > 1000000) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!selenodia::device::ApplyCommonOptions(argc, argv, &error)) Usage(error);
  std::string shot, script;
  selenodia::today::WindowOptions windowOptions;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf("%s%s", kHelp, selenodia::device::CommonOptionsHelp());
      return 0;
    }
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(a + " needs a value");
      return argv[++i];
    };
    // A file: a device path when the device started the program.
    auto file = [&]() -> std::string {
      std::string v = value();
      std::filesystem::path host;
      if (!selenodia::programs::ArgumentFile(v, &host, &error)) Usage("bad " + a + ": " + error);
      return host.string();
    };
    if (a == "--shot") {
      shot = file();
    } else if (a == "--script") {
      script = file();
    } else if (a == "--zoom") {
      std::string v = value();
      if (v != "1" && v != "2") Usage("bad --zoom '" + v + "' (1 or 2)");
      windowOptions.zoom = v[0] - '0';
    } else if (a == "--screen") {
      std::string v = value();
      size_t x = v.find_first_of("xX");
      int w = 0, h = 0;
      if (x == std::string::npos || !ParseInt(v.substr(0, x).c_str(), &w) || !ParseInt(v.substr(x + 1).c_str(), &h) ||
          w < 1 || h < 1 || w > 4096 || h > 4096)
        Usage("bad --screen '" + v + "' (WIDTHxHEIGHT, 1 to 4096 each)");
      selenodia::device::SetSetting("screen", std::to_string(w) + "x" + std::to_string(h));
    } else if (a == "--dpi") {
      std::string v = value();
      int dpi = 0;
      if (!ParseInt(v.c_str(), &dpi) || dpi < 24 || dpi > 960) Usage("bad --dpi '" + v + "' (24 to 960)");
      selenodia::device::SetSetting("dpi", std::to_string(dpi));
    } else if (a == "--depth") {
      std::string v = value();
      if (v != "16" && v != "24") Usage("bad --depth '" + v + "' (16 or 24)");
      selenodia::device::SetSetting("depth", v);
    } else if (a == "--background") {
      std::string v = value();
      if (v == "default") {
        selenodia::device::SetSetting("background", "");
      } else {
        std::error_code ec;
        std::filesystem::path file = v;
        if (v[0] != '\\') {
          if (!selenodia::programs::ArgumentFile(v, &file, &error)) Usage("bad --background '" + v + "': " + error);
          file = std::filesystem::absolute(file, ec);
        }
        selenodia::today::Picture pic;
        std::string reason;
        if (!selenodia::today::LoadPicture(file.string(), &pic, &reason))
          Usage("bad --background '" + v + "': " + reason);
        selenodia::device::SetSetting("background", file.string());
      }
    } else {
      Usage("unknown argument '" + a + "' (see --help)");
    }
  }
  selenodia::screen::Reload();

  // The window opens first, so that a display that cannot be reached is
  // known before the items start.
  selenodia::today::DeviceWindow window;
  std::string displayProblem = "no display";
  bool windowed = false;
  if (shot.empty() && script.empty() && selenodia::today::DisplayNamed()) {
    windowed = window.Open(windowOptions, &displayProblem);
  }

  selenodia::today::Host host;
  std::string warning;
  if (!host.Start(&error, &warning)) {
    std::fprintf(stderr, "selenodia-today: %s\n", error.c_str());
    return kFailure;
  }
  for (size_t at = 0; at < warning.size();) {
    const size_t end = std::min(warning.find('\n', at), warning.size());
    std::fprintf(stderr, "selenodia-today: %.*s\n", static_cast<int>(end - at), warning.c_str() + at);
    at = end + 1;
  }
  host.Settle();
  // A person looking at an empty Today screen learns how to fill it.
  if (shot.empty() && script.empty() && host.ItemCount() == 0)
    std::printf("selenodia-today: no Today item on this device; install one with: selenodia-install --device %s "
                "install Selenodia.cab (the build writes it to build/package)\n",
                selenodia::device::Folder().c_str());

  if (windowed) {
    std::printf("selenodia-today: the Today screen of %s in the device window (%dx%d at %dx); close it to end\n",
                selenodia::device::Folder().c_str(), selenodia::screen::Width(), selenodia::screen::Height(),
                window.Zoom());
    std::fflush(stdout);
    int code = window.Run(host);
    window.Close();
    host.Stop();
    return code == 0 ? 0 : kFailure;
  }

  int status = 0;
  if (!script.empty()) {
    selenodia::today::ScriptResult r = selenodia::today::RunScriptFile(host, script);
    if (r.status != 0) {
      std::fprintf(stderr, "selenodia-today: %s\n", r.message.c_str());
      return r.status;
    }
  }
  if (!shot.empty() || script.empty()) {
    std::string path = shot.empty() ? (selenodia::device::Folder() / "today.png").string() : shot;
    if (!selenodia::automation::Screenshot(path, &error)) {
      std::fprintf(stderr, "selenodia-today: %s\n", error.c_str());
      status = kFailure;
    } else if (shot.empty()) {
      std::printf("selenodia-today: %s; wrote the screen to %s\n", displayProblem.c_str(), path.c_str());
    }
  }
  host.Stop();
  return status;
}
