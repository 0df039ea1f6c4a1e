// The .def reader's library name in the export table: whatever bytes the
// name holds, the table carries them in a string literal that reads back
// as the name, so no .def file can break or add to the generated source.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "def_file.h"

namespace {

// The C string literal at `at` (simple and octal escapes), or nothing when
// it does not close on its line.
bool ReadLiteral(const std::string& source, size_t at, std::string* text) {
  if (at >= source.size() || source[at] != '"') return false;
  text->clear();
  for (size_t i = at + 1; i < source.size(); ++i) {
    char c = source[i];
    if (c == '\n') return false;
    if (c == '"') return true;
    if (c == '\\' && i + 1 < source.size()) {
      c = source[++i];
      if (c >= '0' && c <= '7') {
        int v = 0;
        for (int k = 0; k < 3 && source[i] >= '0' && source[i] <= '7'; ++k, ++i) v = v * 8 + (source[i] - '0');
        --i;
        c = static_cast<char>(v);
      }
    }
    *text += c;
  }
  return false;
}

std::string LibraryInTable(const std::string& defText, std::string* parsed) {
  std::istringstream in(defText);
  selenodia::def::DefFile def;
  int line = 0;
  std::string error;
  EXPECT_TRUE(selenodia::def::ParseDefFile(in, &def, &line, &error)) << error;
  *parsed = def.library;
  const std::string table = selenodia::def::ExportTable(def, "x.def");
  const std::string before = "SELENODIA_MODULE_ABI,\n    ";
  const size_t at = table.find(before);
  std::string literal;
  EXPECT_NE(at, std::string::npos);
  EXPECT_TRUE(ReadLiteral(table, at + before.size(), &literal)) << table;
  return literal;
}

TEST(DefFileLibrary, AnyNameReadsBackFromTheTable) {
  struct {
    const char* what;
    std::string line;  // after "LIBRARY "
    std::string name;
  } const cases[] = {
      {"plain", "Selenodia", "Selenodia"},
      {"a quote inside", "Sele\"nodia", "Sele\"nodia"},
      {"a quote and code", "x\",0,0},{0}\"", "x\",0,0},{0}\""},
      {"a backslash", "a\\b", "a\\b"},
      {"a trailing backslash", "a\\", "a\\"},
      {"a NUL byte", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"bytes above ASCII, then digits", "\xE6\x9C\x88" "123", "\xE6\x9C\x88" "123"},
      {"quoted", "\"Quoted\"", "Quoted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string parsed;
    EXPECT_EQ(LibraryInTable("LIBRARY " + c.line + "\nEXPORTS\n  A @1\n", &parsed), c.name);
    EXPECT_EQ(parsed, c.name);
  }
}

}  // namespace
