/*
 * quoted.h: text of a package (a file name, a value) as a message of the
 * installer shows it, with its control characters escaped ("\n", "\x01"),
 * so that a message stays one line whatever the package holds.
 */
#ifndef SELENODIA_INSTALL_QUOTED_H
#define SELENODIA_INSTALL_QUOTED_H

#include <string>

namespace selenodia::install {

inline std::string Shown(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (b < 0x20 || b == 0x7F) out += std::string("\\x") + hex[b >> 4] + hex[b & 15];
    else out += c;
  }
  return out;
}

/* Shown, in double quotes. */
inline std::string Quoted(const std::string& text) { return "\"" + Shown(text) + "\""; }

}  // namespace selenodia::install

#endif
