/*
 * def_file.h: the .def reader and the export-table writer behind
 * selenodia-deftool, callable.
 *
 * The .def subset: "LIBRARY [name]" (other module statements such as
 * DESCRIPTION or VERSION are ignored), then "EXPORTS" and one export a
 * line: `name[=internal] [@ordinal [NONAME]] [PRIVATE] [DATA]`; ';' starts
 * a comment. ExportTable() writes the C++ source that defines
 * `selenodia_module_info` (see selenodia/module.h) with the table, the
 * library's DllMain when it has one (found through weak references, so the
 * .def need not list it) and its resources when an .rc file was compiled
 * in; VersionScript() makes that record the library's only exported
 * symbol.
 */
#ifndef SELENODIA_TOOLS_DEF_FILE_H
#define SELENODIA_TOOLS_DEF_FILE_H

#include <istream>
#include <string>
#include <vector>

namespace selenodia::def {

struct Export {
  std::string name;      // as looked up by GetProcAddressW; empty for NONAME
  std::string internal;  // the symbol in the library
  unsigned ordinal = 0;
  bool data = false;
};

struct DefFile {
  std::string library;  // as written, or the text inside its quotes
  std::vector<Export> exports;
};

/* Reads a .def file's text. False with the line number (1-based) and a
 * message when a line is outside the subset. */
bool ParseDefFile(std::istream& in, DefFile* def, int* errorLine, std::string* error);

/* The export table's C++ source; `defPath` is named in its first line. */
std::string ExportTable(const DefFile& def, const std::string& defPath);

/* The linker version script that exports `selenodia_module_info` alone. */
std::string VersionScript();

}  // namespace selenodia::def

#endif
