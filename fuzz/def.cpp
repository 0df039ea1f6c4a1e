// The .def reader: any bytes as a .def file. An accepted file has
// identifier names, unique names and ordinals, ordinals in 1..65535, and
// NONAME exports with an ordinal; its export table names every export.
#include <set>
#include <sstream>

#include "c_literal.h"
#include "def_file.h"
#include "fuzz_support.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::test::ReadLiteral;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  selenodia::def::DefFile def;
  int line = 0;
  std::string error;
  if (!selenodia::def::ParseDefFile(in, &def, &line, &error)) {
    FuzzCheck(line >= 1 && !error.empty(), "a refusal names its line");
    return 0;
  }
  std::set<std::string> names;
  std::set<unsigned> ordinals;
  for (const auto& e : def.exports) {
    FuzzCheck(!e.internal.empty(), "every export has a symbol");
    FuzzCheck(e.ordinal <= 65535, "ordinals in range");
    FuzzCheck(!e.name.empty() || e.ordinal != 0, "NONAME exports have an ordinal");
    if (!e.name.empty()) FuzzCheck(names.insert(e.name).second, "names are unique");
    if (e.ordinal) FuzzCheck(ordinals.insert(e.ordinal).second, "ordinals are unique");
  }
  const std::string table = selenodia::def::ExportTable(def, "fuzz.def");
  for (const auto& e : def.exports)
    FuzzCheck(table.find("__asm__(\"" + e.internal + "\")") != std::string::npos, "the table names every export");
  const std::string before = "SELENODIA_MODULE_ABI,\n    ";
  const size_t at = table.find(before);
  std::string library;
  FuzzCheck(at != std::string::npos && ReadLiteral(table, at + before.size(), &library) && library == def.library,
            "the library's name reads back from the table as it was written");
  return 0;
}
