// The C string literal reader: one escape at a time, each checked before
// it is taken.
#include "c_literal.h"

namespace selenodia::test {

namespace {

// The value of a hexadecimal digit, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character a simple escape stands for, or -1.
int Simple(char c) {
  switch (c) {
    case '\'': case '"': case '?': case '\\': return c;
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return -1;
  }
}

}  // namespace

bool ReadLiteral(const std::string& source, size_t at, std::string* text) {
  if (at >= source.size() || source[at] != '"') return false;
  text->clear();
  size_t i = at + 1;
  while (i < source.size()) {
    const char c = source[i++];
    if (c == '"') return true;
    if (c == '\n') return false;
    if (c != '\\') {
      *text += c;
      continue;
    }
    if (i == source.size()) return false;
    const char e = source[i++];
    unsigned value = 0;
    if (e >= '0' && e <= '7') {
      value = static_cast<unsigned>(e - '0');
      for (int k = 1; k < 3 && i < source.size() && source[i] >= '0' && source[i] <= '7'; ++k)
        value = value * 8 + static_cast<unsigned>(source[i++] - '0');
    } else if (e == 'x') {
      if (i == source.size() || HexDigit(source[i]) < 0) return false;
      for (; i < source.size() && HexDigit(source[i]) >= 0; ++i) {
        value = value * 16 + static_cast<unsigned>(HexDigit(source[i]));
        if (value > 0xFF) return false;
      }
    } else if (Simple(e) >= 0) {
      value = static_cast<unsigned>(Simple(e));
    } else {
      return false;
    }
    if (value > 0xFF) return false;
    *text += static_cast<char>(value);
  }
  return false;
}

}  // namespace selenodia::test
