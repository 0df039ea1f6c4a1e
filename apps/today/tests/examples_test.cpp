// The README's examples, read from the README itself: every device script
// it shows is the file of apps/today/examples/ it names, every file there
// has a command in it, and each command runs as printed, in the README's
// order, on one new device with the package installed as tools/run.sh
// installs it; the places it works out are the item's encoding of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "selenodia/png.h"
#include "settings.h"
#include "temp_device.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// What the README says about the examples.
struct Readme {
  std::map<std::string, std::string> scripts;     // file name: the text shown
  std::vector<std::vector<std::string>> commands;  // each "tools/run.sh ..." naming an example, in order
  std::vector<std::vector<std::string>> places;    // the place table's rows
};

/* The example a script's first line names ("# NAME.txt: what it does"), or
 * "" when the line is no such heading. */
std::string ScriptHeading(const std::string& line) {
  if (line.rfind("# ", 0) != 0) return "";
  const size_t colon = line.find(": ", 2);
  if (colon == std::string::npos || colon < 2 + 5) return "";
  const std::string name = line.substr(2, colon - 2);
  if (name.compare(name.size() - 4, 4, ".txt") != 0) return "";
  for (size_t i = 0; i + 4 < name.size(); ++i)
    if (!((name[i] >= 'a' && name[i] <= 'z') || name[i] == '-')) return "";
  return name;
}

/* Whether `text` is an angle as the place table writes it: an optional
 * minus, digits, a point and six digits. */
bool SixDecimals(const std::string& text) {
  size_t i = text.rfind('-', 0) == 0 ? 1 : 0;
  const size_t point = text.find('.');
  if (point == std::string::npos || point == i || text.size() - point - 1 != 6) return false;
  for (; i < text.size(); ++i)
    if (i != point && !(text[i] >= '0' && text[i] <= '9')) return false;
  return true;
}

Readme ReadReadme() {
  Readme r;
  std::istringstream in(ReadAll(fs::path(SELENODIA_SOURCE_DIR) / "README.md"));
  // Commands in order, each once: on a line of a code block, or in
  // backticks in a paragraph, which may break it over two lines. A command
  // runs from "tools/run.sh " to the end of the example's path (a blank or
  // a backtick), with no backtick between.
  auto findCommands = [&](const std::string& text) {
    const std::string start = "tools/run.sh ", example = "apps/today/examples/";
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
      const size_t tick = text.find('`', at);
      const size_t path = text.find(example, at);
      if (path == std::string::npos || (tick != std::string::npos && tick < path)) continue;
      const size_t end = text.find_first_of("` ", path);
      std::vector<std::string> words = Words(text.substr(at, end == std::string::npos ? end : end - at));
      if (std::find(r.commands.begin(), r.commands.end(), words) == r.commands.end()) r.commands.push_back(words);
    }
  };
  bool inBlock = false, inText = false;
  std::string name, text, paragraph;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      if (inText && !name.empty()) r.scripts[name] = text;
      inBlock = !inBlock;
      inText = inBlock && line == "```text";
      name.clear();
      text.clear();
      continue;
    }
    if (inBlock) {
      if (inText && text.empty()) name = ScriptHeading(line);
      text += line + "\n";
      findCommands(line);
      continue;
    }
    if (line.empty()) {
      findCommands(paragraph);
      paragraph.clear();
    } else {
      paragraph += line + " ";
    }
    if (line.rfind("| ", 0) == 0) {
      std::vector<std::string> cells;
      std::istringstream row(line.substr(1));
      for (std::string cell; std::getline(row, cell, '|');) {
        size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
        cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
      }
      if (cells.size() == 5 && SixDecimals(cells[1])) r.places.push_back(cells);
    }
  }
  findCommands(paragraph);
  return r;
}

// The file a command's --script names, relative to the repository.
std::string ScriptOf(const std::vector<std::string>& command) {
  for (size_t i = 0; i + 1 < command.size(); ++i)
    if (command[i] == "--script") return command[i + 1];
  return "";
}

TEST(ReadmeExamples, EveryScriptShownIsAnExampleFileWithACommand) {
  Readme readme = ReadReadme();
  const fs::path examples = fs::path(SELENODIA_SOURCE_DIR) / "apps" / "today" / "examples";
  ASSERT_THAT(readme.scripts, ::testing::Contains(::testing::Key("select.txt")));
  std::vector<std::string> named;
  for (const auto& command : readme.commands) named.push_back(fs::path(ScriptOf(command)).filename().string());
  for (const auto& [name, text] : readme.scripts) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadAll(examples / name), text) << "the README shows the file as it is";
    EXPECT_THAT(named, ::testing::Contains(name)) << "the README says how to run it";
  }
  for (const auto& entry : fs::directory_iterator(examples)) {
    if (entry.path().extension() != ".txt") continue;
    EXPECT_THAT(named, ::testing::Contains(entry.path().filename().string())) << "the README names every example";
  }
  for (const auto& command : readme.commands)
    EXPECT_TRUE(fs::exists(fs::path(SELENODIA_SOURCE_DIR) / ScriptOf(command))) << ScriptOf(command);
}

// What tools/run.sh does after its build, on a new device that every
// command then shares: the build's certificate trusted and the package
// installed, then selenodia-today with the
// command's arguments. The scripts run from a copy of apps/today/examples
// (the scripts alone, no screenshots of an earlier run), so their
// screenshots land there, each checked.
TEST(ReadmeExamples, EachCommandRunsAsPrinted) {
  Readme readme = ReadReadme();
  ASSERT_THAT(readme.commands, ::testing::Not(::testing::IsEmpty()));
  selenodia::test::TempDevice device;
  const fs::path copy = device.folder() / "checkout";
  fs::create_directories(copy / "apps" / "today" / "examples");
  for (const auto& entry : fs::directory_iterator(fs::path(SELENODIA_SOURCE_DIR) / "apps" / "today" / "examples"))
    if (entry.path().extension() == ".txt")
      fs::copy_file(entry.path(), copy / "apps" / "today" / "examples" / entry.path().filename());
  const selenodia::test::SpawnOptions options{.device = device.folder(),
                                              .unset = {"DISPLAY", "WAYLAND_DISPLAY", "SELENODIA_*"}};
  selenodia::test::Output trusted = selenodia::test::RunProgram({SELENODIA_INSTALL, "trust", SELENODIA_SIGNING_CERT}, options);
  ASSERT_EQ(trusted.status, 0) << trusted.err;
  selenodia::test::Output installed =
      selenodia::test::RunProgram({SELENODIA_INSTALL, "install", SELENODIA_PACKAGE "/Selenodia.cab"}, options);
  ASSERT_EQ(installed.status, 0) << installed.err;

  for (const auto& command : readme.commands) {
    std::string printed;
    for (const std::string& w : command) printed += (printed.empty() ? "" : " ") + w;
    SCOPED_TRACE(printed);
    ASSERT_EQ(command[0], "tools/run.sh");
    std::vector<std::string> args = {SELENODIA_TODAY};
    for (size_t i = 1; i < command.size(); ++i)
      args.push_back(command[i] == ScriptOf(command) ? (copy / command[i]).string() : command[i]);
    selenodia::test::Output run = selenodia::test::RunProgram(args, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::istringstream script(ReadAll(copy / ScriptOf(command)));
    for (std::string line; std::getline(script, line);) {
      std::vector<std::string> words = Words(line);
      if (words.size() != 2 || words[0] != "shot") continue;
      selenodia::png::Image shot;
      const fs::path file = (copy / ScriptOf(command)).parent_path() / words[1];
      EXPECT_TRUE(selenodia::png::Read(file, &shot, nullptr)) << file;
      EXPECT_EQ(shot.width, 240);
      EXPECT_EQ(shot.height, 320);
    }
  }
}

// The place table: each row's numbers are its degrees as the item stores
// them, and the selenodia-reg lines write one row's numbers.
TEST(ReadmeExamples, ThePlacesAreEncodedAsTheItemEncodesThem) {
  Readme readme = ReadReadme();
  ASSERT_GE(readme.places.size(), 2u);
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& row : readme.places) {
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(std::to_string(EncodeLocation(std::strtod(row[1].c_str(), nullptr))), row[3]);
    EXPECT_EQ(std::to_string(EncodeLocation(std::strtod(row[2].c_str(), nullptr))), row[4]);
    rows.emplace_back(row[3], row[4]);
  }
  std::istringstream in(ReadAll(fs::path(SELENODIA_SOURCE_DIR) / "README.md"));
  std::string latitude, longitude;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> w = Words(line);
    if (w.size() != 6 || w[1] != "set" || w[4] != "REG_DWORD") continue;
    if (w[3] == "Latitude") latitude = w[5];
    if (w[3] == "Longitude") longitude = w[5];
  }
  EXPECT_THAT(rows, ::testing::Contains(std::make_pair(latitude, longitude)));
}

}  // namespace
