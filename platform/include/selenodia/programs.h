/*
 * selenodia/programs.h: what stands in for the device's programs.
 *
 * The emulator runs no device code, so ShellExecuteEx (shellapi.h) starts
 * a stand-in for the device program it is asked for, looked up in this
 * order:
 *   1. a host program the user registered for that device path, as the
 *      device setting "program:<device path>" = <absolute host path>
 *      (one line of device.conf; nothing is registered by default);
 *   2. a built-in stand-in of the platform: "\Windows\clock.exe" is a clock
 *      window showing the device's time and date.
 * Device paths compare ignoring case, as on the device.
 *
 * A registered host program is started directly (never through a shell)
 * with the parameters split into arguments by the platform's command-line
 * rules (SplitCommandLine), so no character of a parameter can make it run
 * anything else. It inherits the environment, with SELENODIA_DEVICE set to
 * the device's folder and SELENODIA_PROGRAM to the device path it stands
 * in for, and none of the platform's open files. What it is given comes
 * from the device: from registry values and files any package may write.
 * The project's own programs know the start by SELENODIA_PROGRAM
 * (StartedByDevice) and then take device paths only.
 *
 * Documents and web addresses open through the device's associations:
 * HKEY_CLASSES_ROOT "<.ext>" or "<scheme>" (whose default value may name a
 * class key instead), then "Shell\Open\Command" below it, whose default
 * value is a command line: a device program and its arguments, with "%1"
 * standing for the document's device path or the web address (appended as
 * the last argument when no "%1" appears). Without such a key, "http",
 * "https", ".htm" and ".html" open with "\Windows\iexplore.exe", as on the
 * device; a web address reaches the host's browser only when the user
 * registered it for that program.
 *
 * Every start is recorded (StartRecord), for automation to read
 * (selenodia/automation.h: Starts).
 */
#ifndef SELENODIA_PROGRAMS_H
#define SELENODIA_PROGRAMS_H

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "windef.h"

namespace selenodia::programs {

/* The device path in its one form: components separated by '\' from the
 * root, empty and "." components dropped ("Windows//./clock.exe" is
 * "\Windows\clock.exe"). False for a path that could leave the device: a
 * ".." component, a drive or stream colon, a host absolute path (a leading
 * '/'). */
bool NormalizeDevicePath(std::u16string_view path, std::u16string* normalized);

/* Registers `hostProgram` (an absolute host path) for the device path, as
 * the device setting above. False, with a one-line `error`, for a device
 * path that NormalizeDevicePath refuses or that holds '=' or a line break,
 * and for a host path that is not absolute or holds a line break. */
bool Register(std::u16string_view devicePath, const std::filesystem::path& hostProgram, std::string* error);

/* Removes the registration of the device path (compared ignoring case). */
void Unregister(std::u16string_view devicePath);

struct Registration {
  std::u16string devicePath;
  std::filesystem::path hostProgram;
};
/* The registered host programs, in device-path order. */
std::vector<Registration> Registered();

/* The device paths that have a built-in stand-in. */
std::vector<std::u16string> BuiltIns();

/* Splits a command line into arguments by the platform's rules: arguments
 * are separated by spaces and tabs; double quotes group, and may start and
 * end anywhere in an argument; inside quotes two double quotes make one;
 * 2n backslashes before a double quote make n backslashes, 2n+1 make n and
 * a literal double quote; other backslashes are literal. */
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

/* Whether this process was started by the device's shell as the host
 * program registered for a device program (SELENODIA_PROGRAM is set). A
 * program of the project started so acts for the device: it reads and
 * writes no host file outside it and refuses what only the host's user
 * may ask for. */
bool StartedByDevice();

/* The host file a path argument of a program names: for a program
 * StartedByDevice, a device path (mapped as every device path is; a path
 * that would leave the device, such as a host path "/...", is refused with
 * a one-line `error`); otherwise a host path, as given. */
bool ArgumentFile(std::string_view argument, std::filesystem::path* host, std::string* error);

/* What came of a start. */
enum class StartOutcome {
  BuiltIn,        // a built-in stand-in started
  HostProgram,    // a registered host program started
  NotAvailable,   // nothing stands in for the program (or its host program could not start)
  NotFound,       // a document that does not exist
  NoAssociation,  // a verb other than "open", or a document or scheme without an association
  Refused,        // a path that would leave the device
};

/* One call of ShellExecuteEx that named a file. */
struct StartRecord {
  std::u16string file;        // lpFile as given
  std::u16string parameters;  // lpParameters as given
  std::u16string verb;        // lpVerb as given (empty for none)
  int show = 0;               // nShow
  std::u16string program;     // the device program to run (after the association); empty when refused
  std::vector<std::u16string> arguments;  // what the program was given, split
  StartOutcome outcome = StartOutcome::NotAvailable;
  std::u16string builtIn;     // the device path of the built-in stand-in started
  HWND window = nullptr;      // the built-in stand-in's window
  std::string hostProgram;    // the host program registered for the program
  unsigned long error = 0;    // the last error ShellExecuteEx left (0 on success)
  int exitStatus = -1;        // a host program's exit status, once it has ended
  bool ended = false;         // the host program has ended
};

}  // namespace selenodia::programs

#endif /* SELENODIA_PROGRAMS_H */
