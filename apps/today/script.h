/*
 * script.h: device scripts, run against a running Today host.
 *
 * A script is UTF-8 text, one command a line; blank lines and lines whose
 * first non-blank character is '#' are skipped. Words are separated by
 * blanks; a word in double quotes may hold blanks (there are no escapes
 * inside). Commands run in the order written, and after each one the host
 * settles (messages dispatched, items asked for their height, until
 * nothing changes). The commands are one table in script.cpp: its name,
 * the number of words it takes, its usage and the function that runs it.
 *
 * File names in a script are relative to the script's own folder.
 */
#ifndef SELENODIA_TODAY_SCRIPT_H
#define SELENODIA_TODAY_SCRIPT_H

#include <filesystem>
#include <string>
#include <string_view>

#include "host.h"

namespace selenodia::today {

struct ScriptResult {
  /* 0 when every line ran; 1 when a command failed (an expectation not
   * met, a screenshot or registry change that could not be made); 2 for a
   * bad line (unknown command, wrong words) or an unreadable file. */
  int status = 0;
  /* "FILE:LINE: what went wrong", one line. */
  std::string message;
};

/* Checks script text the way a run does before its first line, running
 * nothing: status 0 when every line is right, else 2 and the first bad
 * line in `message`, named `name`. */
ScriptResult CheckScript(std::string_view text, const std::string& name);

/* Runs the script file. */
ScriptResult RunScriptFile(Host& host, const std::filesystem::path& file);

/* Runs script text; `name` names it in messages and `folder` is where its
 * file names start. Nothing of a line after the first one that fails
 * runs; a bad line anywhere stops the run before it starts, so a script
 * with a typo changes nothing. */
ScriptResult RunScript(Host& host, std::string_view text, const std::string& name,
                       const std::filesystem::path& folder);

}  // namespace selenodia::today

#endif
