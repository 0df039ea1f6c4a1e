// Reading back a C string literal from generated source, as the compiler
// reads it: for the tests and fuzz targets of the tools that write string
// literals (the export table's library name).
#ifndef SELENODIA_TESTSUPPORT_C_LITERAL_H
#define SELENODIA_TESTSUPPORT_C_LITERAL_H

#include <cstddef>
#include <string>

namespace selenodia::test {

// Decodes the narrow string literal whose opening quote is at `at` in
// `source` into `text`: the simple escapes (\' \" \? \\ \a \b \f \n \r \t
// \v), octal escapes of one to three digits and hexadecimal escapes of any
// length. False when there is no literal at `at`, when it does not close
// on its line, or when it holds what a compiler would refuse or read
// differently: an unknown escape, or an escaped value above 0xFF.
bool ReadLiteral(const std::string& source, size_t at, std::string* text);

}  // namespace selenodia::test

#endif
