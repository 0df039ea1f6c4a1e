// regcommand.h: the commands of selenodia-reg (query, set, delete,
// delete-key, list, export, import), for the program itself and for the
// device scripts that change the registry the same way.
#ifndef SELENODIA_REGCOMMAND_H
#define SELENODIA_REGCOMMAND_H

#include <string>
#include <vector>

namespace selenodia::regcommand {

inline constexpr int kFailure = 1;  // a missing key or value, an unreadable file, a registry error
inline constexpr int kUsage = 2;    // bad arguments

/* The usage text of the commands, ending with the line that introduces
 * the device options. */
extern const char kHelp[];

/* Runs `words` (the command's name, then its arguments) on the device in
 * use; what it prints goes to stdout. Answers 0, kFailure or kUsage, with
 * a one-line `error` for the last two. */
int Run(const std::vector<std::string>& words, std::string* error);

}  // namespace selenodia::regcommand

#endif
