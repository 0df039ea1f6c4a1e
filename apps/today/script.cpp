/*
 * script.cpp: the device script language. See script.h.
 *
 * Every command is one row of kCommands. Its function gets the line's
 * words and is called twice: first while the whole script is checked
 * (Step::checking, nothing may be done then, only the words judged), then
 * to run. It answers Ok, Bad (the line is wrong: exit 2) or Failed (the
 * line is right but what it asked for did not happen: exit 1).
 */
#include "script.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kernel/kernel.h"
#include "regcommand.h"
#include "settings.h"
#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "selenodia/png.h"
#include "selenodia/programs.h"
#include "selenodia/screen.h"
#include "selenodia/text.h"

namespace selenodia::today {

namespace {

// What a command answers. A default-constructed value means success with no message, which is why
// Ok() can return {}.
struct Outcome {
  enum Kind { Ok, Bad, Failed } kind = Ok;
  std::string message;
};

Outcome Ok() { return {}; }
Outcome Bad(std::string message) { return {Outcome::Bad, std::move(message)}; }
Outcome Failed(std::string message) { return {Outcome::Failed, std::move(message)}; }

struct Step {
  Host* host;  // null while checking
  const std::filesystem::path& folder;
  std::vector<std::string> words;  // after the command's name
  // Quotes and inner spacing survive here while words loses them, so commands that take free text
  // read this: for type "a  b", rest is "a  b" with its quotes and both blanks.
  std::string rest;                // the line after the name, as written
  bool checking;

  /* The host file a name of the script stands for: a host path, relative
   * to the script's folder; for a Today screen the device started, a
   * device path, relative to the script's folder on the device, and none
   * for a name that would leave the device. Names are checked with the
   * script (CheckFiles), so a line that runs has its files. */
  std::optional<std::filesystem::path> File(const std::string& name) const {
    if (!programs::StartedByDevice()) {
      std::filesystem::path p = name;
      return p.is_absolute() ? p : folder / p;
    }
    std::u16string path = text::Utf16(name);
    if (path.empty() || (path[0] != u'\\' && path[0] != u'/')) {
      std::u16string base = kernel::DevicePath(folder);
      if (base.empty()) return std::nullopt;
      path = base + u"\\" + path;
    }
    std::filesystem::path host;
    if (!kernel::HostPath(path.c_str(), &host)) return std::nullopt;
    return host;
  }
};

/* Refuses, while the script is checked, a line whose file names (the
 * words at `indexes`) name no file the script may use. */
Outcome CheckFiles(const Step& step, std::initializer_list<size_t> indexes) {
  for (size_t i : indexes)
    if (i < step.words.size() && !step.File(step.words[i]))
      return Bad(step.words[i] + " is not a file of the device");
  return Ok();
}

// The word limits are enforced by CheckLines before run is called, so a command function may index
// words up to minWords without testing the size.
struct Command {
  const char* name;
  int minWords, maxWords;  // after the name; -1: any number
  const char* usage;       // the words, for messages
  Outcome (*run)(Step&);
};

// Accepts a text only when all of it is one decimal number: "12x", "+5", " 5" and an empty text
// fail, and so does a value too large for long long. A leading minus passes, so callers check the
// range themselves.
bool ParseInt(const std::string& s, long long* v) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && end == s.data() + s.size();
}

/* A point on the screen. */
Outcome ParsePoint(const Step& step, POINT* p) {
  long long x, y;
  if (!ParseInt(step.words[0], &x) || !ParseInt(step.words[1], &y)) return Bad("X and Y must be whole numbers");
  // The far edges are exclusive: on a 240x320 screen the last point is 239,319. The test runs in
  // the checking pass too, so a point off the screen stops the script before its first command.
  if (x < 0 || y < 0 || x >= screen::Width() || y >= screen::Height())
    return Bad("the point " + step.words[0] + "," + step.words[1] + " is off the " + std::to_string(screen::Width()) +
               "x" + std::to_string(screen::Height()) + " screen");
  *p = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
  return Ok();
}

Outcome RunClock(Step& step) {
  long long ticks;
  if (!clock::ParseDeviceInstant(step.words[0], &ticks)) return Bad("not an instant: '" + step.words[0] + "'");
  if (!step.checking) clock::SetFixed(ticks);
  return Ok();
}

// Splits the word at the first non-digit and multiplies by the unit's milliseconds: "90s" gives n
// = 90 and per = 1000, an advance of 90000 ms. A word without digits, or with an unknown or absent
// unit, is refused.
Outcome RunAdvance(Step& step) {
  const std::string& w = step.words[0];
  size_t digits = 0;
  while (digits < w.size() && w[digits] >= '0' && w[digits] <= '9') ++digits;
  long long n;
  std::string unit = w.substr(digits);
  static const std::pair<const char*, long long> kUnits[] = {
      {"ms", 1}, {"s", 1000}, {"m", 60000}, {"h", 3600000}, {"d", 86400000}};
  long long per = 0;
  for (const auto& [name, ms] : kUnits)
    if (unit == name) per = ms;
  // The order matters: !per is tested before the division by per. Dividing the limit of 3650 days
  // instead of multiplying n keeps the comparison from overflowing; for seconds the largest n is
  // 315360000.
  if (!digits || !ParseInt(w.substr(0, digits), &n) || !per || n > 3650LL * 86400000 / per)
    return Bad("not a duration: '" + w + "' (a number and ms, s, m, h or d, such as 90s)");
  if (!step.checking) automation::AdvanceClock(n * per);
  return Ok();
}

Outcome RunTap(Step& step) {
  POINT p;
  Outcome o = ParsePoint(step, &p);
  if (o.kind == Outcome::Ok && !step.checking) automation::Tap(p.x, p.y);
  return o;
}

Outcome RunHold(Step& step) {
  POINT p;
  Outcome o = ParsePoint(step, &p);
  if (o.kind == Outcome::Ok && !step.checking) automation::Hold(p.x, p.y);
  return o;
}

Outcome RunKey(Step& step) {
  static const std::pair<const char*, unsigned> kKeys[] = {
      {"up", VK_UP},         {"down", VK_DOWN},     {"left", VK_LEFT},       {"right", VK_RIGHT},
      {"enter", VK_RETURN},  {"action", VK_RETURN}, {"escape", VK_ESCAPE},   {"back", VK_ESCAPE},
      {"tab", VK_TAB},       {"space", VK_SPACE},   {"backspace", VK_BACK},  {"delete", VK_DELETE},
      {"home", VK_HOME},     {"end", VK_END},       {"softkey1", VK_TSOFT1}, {"softkey2", VK_TSOFT2},
  };
  const std::string& w = step.words[0];
  unsigned vk = 0;
  for (const auto& [name, code] : kKeys)
    if (w == name) vk = code;
  // The virtual key code of a letter is its capital in ASCII and that of a digit is the digit
  // itself, so "q" becomes 'Q' (0x51) and "7" stays '7' (0x37). Capitals in the script are not
  // accepted.
  if (!vk && w.size() == 1 && ((w[0] >= 'a' && w[0] <= 'z') || (w[0] >= '0' && w[0] <= '9')))
    vk = static_cast<unsigned char>(w[0] >= 'a' ? w[0] - 'a' + 'A' : w[0]);
  if (!vk) return Bad("unknown key '" + w + "' (up, down, left, right, enter, escape, tab, space, a letter, ...)");
  if (!step.checking) automation::Key(vk);
  return Ok();
}

Outcome RunType(Step& step) {
  // Taken from rest and not from words, so runs of blanks inside the text are typed as written.
  // One pair of surrounding quotes is removed, which lets a text begin or end with a blank.
  std::string text = step.rest;
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  if (!step.checking) automation::Type(text::Utf16(text));
  return Ok();
}

// Sets the answer for a message box that is still to come, so the line belongs before the one that
// opens the box.
Outcome RunAnswer(Step& step) {
  static const std::pair<const char*, int> kButtons[] = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},
                                                         {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"yes", IDYES},
                                                         {"no", IDNO}};
  for (const auto& [name, id] : kButtons) {
    if (step.words[0] != name) continue;
    if (!step.checking) automation::AnswerNextMessageBox(id);
    return Ok();
  }
  return Bad("unknown button '" + step.words[0] + "' (ok, cancel, yes, no, abort, retry, ignore)");
}

// Like answer, this prepares the next menu and has to stand before the line that opens it. The
// number is the command id of the entry, not its position.
Outcome RunMenu(Step& step) {
  if (step.words[0] == "dismiss") {
    if (!step.checking) automation::DismissNextMenu();
    return Ok();
  }
  long long command;
  if (!ParseInt(step.words[0], &command) || command <= 0 || command > 0xFFFF)
    return Bad("a menu command is a number from 1 to 65535, or dismiss");
  if (!step.checking) automation::ChooseNextMenuCommand(static_cast<unsigned>(command));
  return Ok();
}

/* Whether the line may write `name` (a file of the script's): there is no
 * such file yet, or it already begins as the files the command writes do
 * (one of `heads`). A file of another kind, a document, is not the
 * script's to replace. */
Outcome MayWrite(const Step& step, const std::string& name, std::span<const std::string_view> heads,
                 const char* kind) {
  const std::filesystem::path file = *step.File(name);
  std::error_code ec;
  if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) return Ok();
  std::ifstream in(file, std::ios::binary);
  char bytes[64];
  in.read(bytes, sizeof bytes);
  const std::string_view head(bytes, static_cast<size_t>(in.gcount()));
  for (std::string_view h : heads)
    if (head.substr(0, h.size()) == h) return Ok();
  return Failed(name + " is not " + kind + "; not replaced");
}

constexpr std::string_view kPngHeads[] = {{"\x89PNG\r\n\x1a\n", 8}};
/* A registry file's first line, as the registry writes it (UTF-16LE with a
 * byte order mark) and as import also reads it (UTF-8, with or without
 * one; the older REGEDIT4). */
constexpr std::string_view kRegistryFileHeads[] = {
    {"\xFF\xFEW\0i\0n\0d\0o\0w\0s\0 \0R\0e\0g\0i\0s\0t\0r\0y\0", 34},
    "\xEF\xBB\xBFWindows Registry", "Windows Registry", "REGEDIT4"};

Outcome RunReg(Step& step) {
  static const char* const kSub[] = {"set", "delete", "delete-key", "import", "query", "list", "export"};
  bool known = false;
  for (const char* s : kSub) known = known || step.words[0] == s;
  if (!known) return Bad("unknown reg command '" + step.words[0] + "' (set, delete, delete-key, import, ...)");
  const bool withFile = (step.words[0] == "import" || step.words[0] == "export") && step.words.size() >= 2 &&
                        step.words[1] != "-";
  if (step.checking) return withFile ? CheckFiles(step, {1}) : Ok();
  std::vector<std::string> words = step.words;
  if (withFile && words[0] == "export") {
    Outcome o = MayWrite(step, words[1], kRegistryFileHeads, "a registry file");
    if (o.kind != Outcome::Ok) return o;
  }
  if (withFile) words[1] = step.File(words[1])->string();
  std::string error;
  int rc = regcommand::Run(words, &error);
  if (rc == regcommand::kUsage) return Bad(error);
  if (rc != 0) return Failed(error);
  return Ok();
}

Outcome RunShot(Step& step) {
  if (step.checking) return CheckFiles(step, {0});
  Outcome o = MayWrite(step, step.words[0], kPngHeads, "a PNG picture");
  if (o.kind != Outcome::Ok) return o;
  std::string error;
  if (!automation::Screenshot(*step.File(step.words[0]), &error)) return Failed(error);
  return Ok();
}

// runNext settles the host after every successful command but ignores the result; this command is
// how a script turns a device that does not come to rest into a failure.
Outcome RunWaitIdle(Step& step) {
  if (!step.checking && !step.host->Settle()) return Failed("the device did not settle");
  return Ok();
}

/* Reads two PNG files; the number of pixels that differ, or -1 (with the
 * reason) when they cannot be compared. */
long long CountDifferences(const Step& step, std::string* reason) {
  png::Image a, b;
  if (!png::Read(*step.File(step.words[0]), &a, reason)) return -1;
  if (!png::Read(*step.File(step.words[1]), &b, reason)) return -1;
  if (a.width != b.width || a.height != b.height) return static_cast<long long>(std::max(a.width * a.height, b.width * b.height));
  if (a.format != b.format) return static_cast<long long>(a.width) * a.height;
  size_t bytes = a.format == png::Format::Rgba ? 4 : 1;
  long long n = 0;
  for (size_t i = 0; i < a.pixels.size(); i += bytes)
    if (std::memcmp(&a.pixels[i], &b.pixels[i], bytes) != 0) ++n;
  return n;
}

Outcome RunExpectSame(Step& step) {
  if (step.checking) return CheckFiles(step, {0, 1});
  std::string reason;
  long long n = CountDifferences(step, &reason);
  if (n < 0) return Failed(reason);
  if (n) return Failed(step.words[0] + " and " + step.words[1] + " differ in " + std::to_string(n) + " pixels");
  return Ok();
}

Outcome RunExpectDiffer(Step& step) {
  if (step.checking) return CheckFiles(step, {0, 1});
  std::string reason;
  long long n = CountDifferences(step, &reason);
  if (n < 0) return Failed(reason);
  if (!n) return Failed(step.words[0] + " and " + step.words[1] + " are the same picture");
  return Ok();
}

Outcome RunExpectPixel(Step& step) {
  POINT p;
  Outcome o = ParsePoint(step, &p);
  if (o.kind != Outcome::Ok) return o;
  const std::string& c = step.words[2];
  COLORREF wanted = 0;
  if (!ParseColor(c, &wanted)) return Bad("a colour is #RRGGBB");
  if (step.checking) return Ok();
  uint32_t bgr = screen::PixelAt(p.x, p.y) & 0xFFFFFF;
  if (bgr != wanted) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16);
    return Failed("the pixel at " + step.words[0] + "," + step.words[1] + " is " + text + ", not " + c);
  }
  return Ok();
}

/* A program start was recorded for FILE (ignoring case, as device paths
 * compare), with exactly PARAMS when given, whatever stood in for it. */
Outcome RunExpectStarted(Step& step) {
  if (step.checking) return Ok();
  std::u16string file = text::Utf16(step.words[0]);
  bool withParams = step.words.size() > 1;
  std::u16string params = withParams ? text::Utf16(step.words[1]) : std::u16string();
  std::vector<automation::StartRecord> starts = automation::Starts();
  for (const automation::StartRecord& s : starts)
    if (lstrcmpiW(s.file.c_str(), file.c_str()) == 0 && (!withParams || s.parameters == params)) return Ok();
  std::string seen;
  for (const automation::StartRecord& s : starts)
    seen += (seen.empty() ? "" : ", ") + text::Utf8(s.file) + " [" + text::Utf8(s.parameters) + "]";
  return Failed("no start of " + step.words[0] + (withParams ? " [" + step.words[1] + "]" : "") +
                " was recorded (" + (seen.empty() ? "none was" : "recorded: " + seen) + ")");
}

/* ---- Dialogs, property sheets, the file chooser ------------------------- */

/* A control id: a whole number, IDOK and IDCANCEL by name too. */
Outcome ParseId(const std::string& word, int* id) {
  if (word == "IDOK" || word == "ok") {
    *id = IDOK;
    return Ok();
  }
  if (word == "IDCANCEL" || word == "cancel") {
    *id = IDCANCEL;
    return Ok();
  }
  long long v;
  if (!ParseInt(word, &v) || v < -1 || v > 0xFFFF) return Bad("a control id is a number from 0 to 65535");
  *id = static_cast<int>(v);
  return Ok();
}

/* The rest of the line after the first word, without surrounding quotes. */
std::string TextAfterFirstWord(const Step& step) {
  std::string text = step.rest.substr(std::min(step.rest.size(), step.words[0].size()));
  size_t first = text.find_first_not_of(" \t");
  text = first == std::string::npos ? std::string() : text.substr(first);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

Outcome NoDialog() { return Failed("no dialog is open"); }

// The settings dialog is modal, so this call returns only when it closes; the following lines of
// the script work on it meanwhile, through the step source that RunScript sets.
Outcome RunSettingsScreen(Step& step) {
  if (!step.checking) RunSettings(step.host->TodayWindow());
  return Ok();
}

Outcome RunClick(Step& step) {
  int id;
  Outcome o = ParseId(step.words[0], &id);
  if (o.kind != Outcome::Ok || step.checking) return o;
  // Asked first so that the message can tell a missing dialog from a dialog without that control.
  // The other dialog commands make the same distinction.
  if (!automation::ActiveDialog()) return NoDialog();
  if (!automation::ClickControl(id)) return Failed("the dialog has no control " + step.words[0] + " to tap");
  return Ok();
}

Outcome RunChoose(Step& step) {
  int id;
  Outcome o = ParseId(step.words[0], &id);
  if (o.kind != Outcome::Ok || step.checking) return o;
  if (!automation::ActiveDialog()) return NoDialog();
  std::u16string text = text::Utf16(TextAfterFirstWord(step));
  if (!automation::ChooseEntry(id, text)) return Failed("the dialog has no combo box " + step.words[0]);
  // ChooseEntry's result only tells whether the combo box is there. Reading the text back shows
  // whether the entry was found, and it must equal the wanted text exactly.
  if (automation::ControlText(id).value_or(u"") != text)
    return Failed("combo box " + step.words[0] + " has no entry '" + TextAfterFirstWord(step) + "'");
  return Ok();
}

Outcome RunTab(Step& step) {
  long long n;
  if (!ParseInt(step.words[0], &n) || n < 0 || n > 255) return Bad("a tab is a number from 0 (the first)");
  if (step.checking) return Ok();
  if (!automation::ActiveDialog()) return NoDialog();
  if (!automation::ChooseTab(static_cast<int>(n))) return Failed("no property sheet with a tab " + step.words[0]);
  return Ok();
}

Outcome RunOk(Step& step) {
  if (step.checking) return Ok();
  if (!automation::ActiveDialog()) return NoDialog();
  if (!automation::PressOk()) return Failed("the dialog has no OK");
  return Ok();
}

Outcome RunCancel(Step& step) {
  if (step.checking) return Ok();
  if (!automation::ActiveDialog()) return NoDialog();
  if (!automation::PressCancel()) return Failed("the dialog has no Cancel");
  return Ok();
}

// Prepares the next file chooser, so it stands before the line that opens one. The quotes come off
// before the comparison, so a quoted "cancel" cancels as well.
Outcome RunFile(Step& step) {
  if (step.checking) return Ok();
  std::string path = step.rest;
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  if (path == "cancel") automation::CancelNextFileChooser();
  else automation::AnswerNextFileChooser(text::Utf16(path));
  return Ok();
}

Outcome RunExpectText(Step& step) {
  int id;
  Outcome o = ParseId(step.words[0], &id);
  if (o.kind != Outcome::Ok || step.checking) return o;
  std::optional<std::u16string> text = automation::ControlText(id);
  // No text means either no dialog or no such control; ActiveDialog decides which message is
  // given. An empty control still has a text, so it can be compared with an expected empty one.
  if (!text) return automation::ActiveDialog() ? Failed("the dialog has no control " + step.words[0]) : NoDialog();
  std::string want = TextAfterFirstWord(step), got = text::Utf8(*text);
  if (got != want) return Failed("control " + step.words[0] + " shows '" + got + "', not '" + want + "'");
  return Ok();
}

Outcome RunExpectChecked(Step& step) {
  int id;
  Outcome o = ParseId(step.words[0], &id);
  if (o.kind != Outcome::Ok) return o;
  if (step.words[1] != "0" && step.words[1] != "1") return Bad("checked is 0 or 1");
  if (step.checking) return Ok();
  int state = automation::ControlChecked(id);
  if (state < 0) return automation::ActiveDialog() ? Failed("the dialog has no control " + step.words[0]) : NoDialog();
  int want = step.words[1] == "1" ? 1 : 0;
  if (state != want)
    return Failed("control " + step.words[0] + " is " + (state ? "checked" : "not checked") + " (expected " +
                  (want ? "checked" : "not checked") + ")");
  return Ok();
}

/* Starts a device program through the shell, as a tap on it would, and
 * runs the Today screen until it ends; it must end with STATUS (0 unless
 * given). */
Outcome RunProgram(Step& step) {
  long long expected = 0;
  if (step.words.size() > 2 && (!ParseInt(step.words[2], &expected) || expected < 0 || expected > 255))
    return Bad("an exit status is a number from 0 to 255");
  if (step.checking) return Ok();
  std::u16string file = text::Utf16(step.words[0]);
  std::u16string params = step.words.size() > 1 ? text::Utf16(step.words[1]) : std::u16string();
  // The number of starts before the call is the index that the new record will have, which finds
  // it even when the same program was started earlier.
  size_t index = automation::Starts().size();
  SHELLEXECUTEINFO info{};
  info.cbSize = sizeof info;
  // Keeps the shell from showing an error box of its own, so that a program that cannot start ends
  // in this command's message.
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpFile = file.c_str();
  info.lpParameters = params.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteEx(&info);
  std::vector<automation::StartRecord> starts = automation::Starts();
  // The record, not the return value of ShellExecuteEx, decides. Only a start taken over by a host
  // program has an exit status to wait for.
  if (index >= starts.size() || starts[index].outcome != automation::StartOutcome::HostProgram)
    return Failed("no program of the host stands in for " + step.words[0]);
  automation::PumpUntil([&] {
    // Fetches the records anew each time, since the earlier list is a copy that would never show
    // the end. If the record is gone the wait ends too, and the status of -1 below cannot equal an
    // expected 0 to 255.
    std::vector<automation::StartRecord> now = automation::Starts();
    return index >= now.size() || now[index].ended;
  });
  starts = automation::Starts();
  int status = index < starts.size() ? starts[index].exitStatus : -1;
  if (status != expected)
    return Failed(step.words[0] + " ended with status " + std::to_string(status) + ", not " + std::to_string(expected));
  return Ok();
}

/* The host shows (or does not show) the item NAME, ignoring case. */
Outcome ExpectItem(Step& step, bool shown) {
  if (step.checking) return Ok();
  std::u16string name = text::Utf16(step.words[0]);
  std::string names;
  bool found = false;
  // Goes through all items even after a match, because names lists the whole screen for the
  // failure message.
  for (size_t i = 0; i < step.host->ItemCount(); ++i) {
    const WCHAR* n = step.host->Item(i).szName;
    found = found || lstrcmpiW(n, name.c_str()) == 0;
    names += (names.empty() ? "" : ", ") + text::Utf8(n);
  }
  if (found == shown) return Ok();
  return Failed("the Today screen " + std::string(shown ? "does not show " : "shows ") + step.words[0] + " (items: " +
                (names.empty() ? "none" : names) + ")");
}
Outcome RunExpectItem(Step& step) { return ExpectItem(step, true); }
Outcome RunExpectNoItem(Step& step) { return ExpectItem(step, false); }

// A new command needs only its function and a row here: CheckLines looks up the name, applies the
// word limits and prints the usage text. The rows with -1 take free text or pass their words on to
// a further parser.
const Command kCommands[] = {
    {"clock", 1, 1, "ISO8601-INSTANT", RunClock},
    {"advance", 1, 1, "DURATION (90s, 5m, 2h, 1d)", RunAdvance},
    {"tap", 2, 2, "X Y", RunTap},
    {"hold", 2, 2, "X Y", RunHold},
    {"key", 1, 1, "KEY", RunKey},
    {"type", 1, -1, "TEXT", RunType},
    {"answer", 1, 1, "ok|cancel|yes|no|abort|retry|ignore", RunAnswer},
    {"menu", 1, 1, "COMMAND|dismiss", RunMenu},
    {"reg", 1, -1, "set|delete|delete-key|import ... (as selenodia-reg)", RunReg},
    {"shot", 1, 1, "FILE.png", RunShot},
    {"wait-idle", 0, 0, "", RunWaitIdle},
    {"expect-same", 2, 2, "A.png B.png", RunExpectSame},
    {"expect-differ", 2, 2, "A.png B.png", RunExpectDiffer},
    {"expect-pixel", 3, 3, "X Y #RRGGBB", RunExpectPixel},
    {"expect-started", 1, 2, "FILE [PARAMS]", RunExpectStarted},
    {"settings", 0, 0, "", RunSettingsScreen},
    {"click", 1, 1, "ID", RunClick},
    {"choose", 2, -1, "ID TEXT", RunChoose},
    {"tab", 1, 1, "N (0 the first)", RunTab},
    {"ok", 0, 0, "", RunOk},
    {"cancel", 0, 0, "", RunCancel},
    {"file", 1, -1, "DEVICE-PATH|cancel", RunFile},
    {"expect-text", 1, -1, "ID TEXT", RunExpectText},
    {"expect-checked", 2, 2, "ID 0|1", RunExpectChecked},
    {"expect-item", 1, 1, "NAME", RunExpectItem},
    {"expect-no-item", 1, 1, "NAME", RunExpectNoItem},
    {"run", 1, 3, "PROGRAM [PARAMS [STATUS]]", RunProgram},
};

/* Splits a line into words; false for an unterminated quote. */
bool SplitWords(std::string_view line, std::vector<std::string>* words) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    // A quote opens a quoted word only where a word begins: it"s is one word that keeps its quote,
    // while "a b"c gives the two words a b and c. An empty pair of quotes gives an empty word,
    // which counts towards the limits.
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      word = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      size_t end = line.find_first_of(" \t", i);
      if (end == std::string_view::npos) end = line.size();
      word = line.substr(i, end - i);
      i = end;
    }
    words->push_back(std::move(word));
  }
  return true;
}

struct Line {
  int number;
  // Points into kCommands, which lives as long as the program, so it stays valid when the vector
  // of lines grows.
  const Command* command;
  std::vector<std::string> words;
  std::string rest;
};

/* A message of the script, with the control characters of the script's
 * text that it quotes escaped, so that it stays one line. */
ScriptResult Stopped(int status, const std::string& message) {
  return {status, selenodia::text::EscapeControls(message)};
}

/* Splits the script into its lines and checks each one (nothing runs);
 * on a bad line the result says where, and `lines` is incomplete. */
ScriptResult CheckLines(std::string_view text, const std::string& name, const std::filesystem::path& folder,
                        std::vector<Line>* lines) {
  auto where = [&](int line) { return name + ":" + std::to_string(line) + ": "; };
  int number = 0;
  size_t at = 0;
  // The equal sign admits the empty line after a final newline and an empty script; the breaks on
  // end == text.size() then finish the loop.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(at, end - at);
    at = end + 1;
    // Counted before blank lines and comments are skipped, so messages give the number an editor
    // shows.
    ++number;
    // Lets a script with CRLF line ends read the same as one with LF.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    size_t first = raw.find_first_not_of(" \t");
    if (first == std::string_view::npos || raw[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    // From here the line starts with a character that is neither blank nor '#', so SplitWords
    // yields at least one word and words[0] exists.
    raw = raw.substr(first);
    std::vector<std::string> words;
    if (!SplitWords(raw, &words)) return Stopped(2, where(number) + "a quote is not closed");
    const Command* command = nullptr;
    for (const Command& c : kCommands)
      if (words[0] == c.name) command = &c;
    if (!command) return Stopped(2, where(number) + "unknown command '" + words[0] + "'");
    Line line{number, command, std::vector<std::string>(words.begin() + 1, words.end()), ""};
    size_t gap = raw.find_first_of(" \t");
    if (gap != std::string_view::npos) {
      std::string_view rest = raw.substr(gap);
      // When only blanks follow the name, find_first_not_of returns npos, and the min turns that
      // into removing all of rest.
      rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
      line.rest = rest;
    }
    int count = static_cast<int>(line.words.size());
    if (count < command->minWords || (command->maxWords >= 0 && count > command->maxWords))
      return Stopped(2, where(number) + "usage: " + command->name + (*command->usage ? " " : "") + command->usage);
    // The same function that will run the command judges its words here, so the two passes cannot
    // disagree about what is right. The null host holds because commands return before using it
    // while checking.
    Step check{nullptr, folder, line.words, line.rest, true};
    Outcome o = command->run(check);
    if (o.kind != Outcome::Ok)
      return Stopped(o.kind == Outcome::Bad ? 2 : 1, where(number) + command->name + ": " + o.message);
    lines->push_back(std::move(line));
    if (end == text.size()) break;
  }
  return {};
}

}  // namespace

ScriptResult CheckScript(std::string_view text, const std::string& name) {
  std::vector<Line> lines;
  // The folder does not matter here: commands resolve file names only when they run. Points are
  // still judged against the current screen size.
  return CheckLines(text, name, ".", &lines);
}

ScriptResult RunScript(Host& host, std::string_view text, const std::string& name,
                       const std::filesystem::path& folder) {
  auto where = [&](int line) { return name + ":" + std::to_string(line) + ": "; };
  std::vector<Line> lines;
  ScriptResult checked = CheckLines(text, name, folder, &lines);
  if (checked.status) return checked;
  // A line that opens a modal dialog (settings, a tap that opens the file
  // chooser, ...) returns only when it closes; the lines after it run
  // meanwhile, one each time the dialog has nothing left to do. A failure
  // leaves the dialogs still open to their default answer (Cancel).
  size_t next = 0;
  ScriptResult result;
  // Runs one line and tells whether there may be more; false means the script is at its end or has
  // stopped. Both the loop below and an open modal dialog call it, and they share next and result.
  auto runNext = [&]() -> bool {
    if (result.status || next >= lines.size()) return false;
    // next moves on before the command runs, because the command may open a dialog that calls
    // runNext again. With the lines settings, expect-text and ok, the call for settings is still
    // active while nested calls run the other two.
    const Line& line = lines[next++];
    Step step{&host, folder, line.words, line.rest, false};
    Outcome o = line.command->run(step);
    if (o.kind != Outcome::Ok) {
      result = Stopped(o.kind == Outcome::Bad ? 2 : 1, where(line.number) + line.command->name + ": " + o.message);
      return false;
    }
    host.Settle();
    return true;
  };
  automation::SetModalStepSource(runNext);
  while (runNext()) {
  }
  // runNext refers to local variables of this function, so the source must be cleared before they
  // go out of scope.
  automation::SetModalStepSource(nullptr);
  return result;
}

ScriptResult RunScriptFile(Host& host, const std::filesystem::path& file) {
  // Binary mode hands over the bytes unchanged on every platform; CheckLines deals with the line
  // ends.
  std::ifstream in(file, std::ios::binary);
  if (!in) return {2, file.string() + ": cannot read the script"};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::path folder = file.parent_path();
  // A bare file name has no parent path; its folder is then the current directory.
  if (folder.empty()) folder = ".";
  return RunScript(host, text, file.string(), folder);
}

}  // namespace selenodia::today
