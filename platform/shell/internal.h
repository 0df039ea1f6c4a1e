/*
 * shell/internal.h: the pieces of ShellExecuteEx, for the files of
 * platform/shell only; other folders use shell/shell.h.
 */
#ifndef SELENODIA_SHELL_INTERNAL_H
#define SELENODIA_SHELL_INTERNAL_H

#include <windows.h>

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace selenodia::shell {

/* What a built-in stand-in is started with. */
struct BuiltInStart {
  HWND owner = nullptr;
  int show = SW_SHOWNORMAL;
  std::vector<std::u16string> arguments;
};
/* Starts a built-in stand-in on the calling thread; its window, or null
 * when it could not be made. */
using BuiltInProc = HWND (*)(const BuiltInStart& start);

/* The built-in stand-in for a normalized device path (ignoring case), or
 * null; *devicePath gets the path in the table's spelling. */
BuiltInProc FindBuiltIn(std::u16string_view devicePath, std::u16string* tablePath);

/* The clock (\Windows\clock.exe): a window of the device's time and date.
 * A second start brings the open one to the front. */
HWND StartClock(const BuiltInStart& start);

/* The host program registered for a normalized device path. */
bool RegisteredHostProgram(std::u16string_view devicePath, std::filesystem::path* hostProgram);

/* The command line of the association for ".ext" or a scheme (see
 * selenodia/programs.h); false when there is none. */
bool FindAssociation(std::u16string_view extensionOrScheme, std::u16string* command);

/* The variable that tells a host program the device started it: the
 * device path of the program it stands in for. */
inline constexpr char kProgramVariable[] = "SELENODIA_PROGRAM";

/* Starts a host program, standing in for the device program `devicePath`,
 * with these arguments (argv[0] is its path), without a shell; false, with
 * errno's value in *error, when it could not be started. */
bool SpawnHostProgram(const std::filesystem::path& program, std::u16string_view devicePath,
                      const std::vector<std::u16string>& arguments, pid_t* pid, int* error);

}  // namespace selenodia::shell

#endif
