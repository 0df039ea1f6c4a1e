/*
 * rc_compiler.h: the resource compiler behind selenodia-rc, callable.
 *
 * Compile() reads a .rc file (UTF-8, UTF-16 or ANSI with #pragma code_page)
 * with its includes and the icon and bitmap files it names, and answers the
 * resources as one block in the platform's binary layouts (see
 * selenodia/module.h) and as the C++ source that puts that block and the
 * resource table `selenodia_module_resources` into a library. Files are
 * read through a RcFiles (the real file system unless one is given), so
 * that a caller can compile text it holds in memory.
 *
 * Errors come back as one line, "file:line: message".
 */
#ifndef SELENODIA_TOOLS_RC_COMPILER_H
#define SELENODIA_TOOLS_RC_COMPILER_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace selenodia::rc {

/* Where the compiler's files come from. */
class RcFiles {
 public:
  virtual ~RcFiles() = default;
  virtual bool Exists(const std::filesystem::path& path) const;
  /* The whole file as bytes; false when it cannot be read. */
  virtual bool Read(const std::filesystem::path& path, std::string* bytes) const;
  /* The names in a folder (none when it cannot be listed). */
  virtual std::vector<std::string> List(const std::filesystem::path& folder) const;
};

struct RcOptions {
  // -I folders: searched after the including file's own folder for
  // #include "file", alone for #include <file>. The platform's headers
  // folder is one of them for scripts that include <windows.h>.
  std::vector<std::filesystem::path> includes;
  std::map<std::string, std::string> defines;     // -D NAME=value
  const RcFiles* files = nullptr;                 // null: the real file system
};

struct RcOutput {
  std::vector<uint8_t> block;            // every resource, as the library file keeps them
  std::string source;                    // the C++ source holding the block and the table
  std::set<std::string> dependencies;    // the files read (absolute), for a depfile
};

/* Compiles `input`. False, with `error` set, when a file cannot be read or
 * the script is outside the accepted subset. */
bool Compile(const std::filesystem::path& input, const RcOptions& options, RcOutput* output, std::string* error);

}  // namespace selenodia::rc

#endif
