// The device script check of the Today screen (selenodia::today::CheckScript,
// what a run does with every line before the first one runs): the input is
// the script text. A refused script names, in one line without control
// characters, a line that exists and is the first bad one: the lines before
// it pass on their own and that line alone is refused with the same words.
// An accepted script checks the same again, with every line accepted alone.
// Running is left out: commands wait for programs and dialogs, move the
// clock by years and write files, so a run is neither bounded nor cheap.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "script.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;
using selenodia::today::CheckScript;
using selenodia::today::ScriptResult;

namespace {

const std::string kName = "fuzz.script";

/* The line number a message names ("NAME:LINE: ..."), and the words after
 * it; 0 when the message does not start that way. */
long LineOf(const std::string& message, std::string* words) {
  if (message.compare(0, kName.size() + 1, kName + ":") != 0) return 0;
  size_t at = kName.size() + 1, digits = at;
  while (digits < message.size() && message[digits] >= '0' && message[digits] <= '9') ++digits;
  if (digits == at || digits - at > 9 || message.compare(digits, 2, ": ") != 0) return 0;
  *words = message.substr(digits + 2);
  return std::stol(message.substr(at, digits - at));
}

bool OneLine(const std::string& message) {
  for (char c : message) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

/* The text of each line, as the reader splits them (at line feeds). */
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t at = 0;
  for (;;) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      out.push_back(text.substr(at));
      return out;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDevice();  // the screen that points are checked against
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ScriptResult result = CheckScript(text, kName);
  const std::vector<std::string_view> lines = Lines(text);
  const ScriptResult again = CheckScript(text, kName);
  FuzzCheck(again.status == result.status && again.message == result.message, "a check gives the same answer again");
  if (result.status == 0) {
    FuzzCheck(result.message.empty(), "an accepted script has no message");
    for (std::string_view line : lines)
      FuzzCheck(CheckScript(line, kName).status == 0, "every line of an accepted script passes alone");
    return 0;
  }
  FuzzCheck(result.status == 2, "a refused script is a bad line (status 2)");
  FuzzCheck(OneLine(result.message), "the message is one line without control characters");
  std::string words;
  const long line = LineOf(result.message, &words);
  FuzzCheck(line >= 1 && static_cast<size_t>(line) <= lines.size(), "the message names a line of the script");
  std::string before;
  for (long i = 0; i + 1 < line; ++i) before += std::string(lines[size_t(i)]) + "\n";
  FuzzCheck(CheckScript(before, kName).status == 0, "the lines before the one named pass");
  const ScriptResult alone = CheckScript(lines[size_t(line - 1)], kName);
  std::string aloneWords;
  FuzzCheck(alone.status == 2 && LineOf(alone.message, &aloneWords) == 1 && aloneWords == words,
            "the line named is refused alone with the same words");
  return 0;
}
