// The .def reader's library name in the export table: whatever bytes the
// name holds, the table carries them in a string literal that reads back
// as the name, so no .def file can break or add to the generated source.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "c_literal.h"
#include "def_file.h"

namespace {

using selenodia::test::ReadLiteral;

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

// The reader the test above checks the table with decodes a literal as the
// compiler does, and refuses what a compiler would refuse or read another
// way, so a table that only looks right cannot pass.
TEST(DefFileLibrary, TheLiteralReaderReadsAsTheCompiler) {
  struct {
    const char* source;
    bool ok;
    std::string text;
  } const cases[] = {
      {R"("plain")", true, "plain"},
      {R"("a\"b\\c\?\'")", true, "a\"b\\c?'"},
      {R"("\a\b\f\n\r\t\v")", true, "\a\b\f\n\r\t\v"},
      {R"("\0\101\1012")", true, std::string("\0" "A" "A" "2", 4)},
      {R"("\x41\x4a")", true, "AJ"},
      {R"("\xE6\x9C\x88" "x")", true, "\xE6\x9C\x88"},
      {R"("\q")", false, ""},     // no such escape
      {R"("\x141")", false, ""},  // above 0xFF
      {R"("\400")", false, ""},
      {"\"open\n\"", false, ""},  // not closed on its line
      {R"("open)", false, ""},
      {R"(plain)", false, ""},    // no literal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    std::string text;
    EXPECT_EQ(ReadLiteral(c.source, 0, &text), c.ok);
    if (c.ok) {
      EXPECT_EQ(text, c.text);
    }
  }
}

}  // namespace
