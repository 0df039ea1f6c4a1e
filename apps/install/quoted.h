/*
 * quoted.h: text of a package (a file name, a value) as a message of the
 * installer shows it, with its control characters escaped ("\n", "\x01"),
 * so that a message stays one line whatever the package holds.
 */
#ifndef SELENODIA_INSTALL_QUOTED_H
#define SELENODIA_INSTALL_QUOTED_H

#include <string>

#include "selenodia/text.h"

namespace selenodia::install {

inline std::string Shown(const std::string& text) { return selenodia::text::EscapeControls(text); }

/* Shown, in double quotes. */
inline std::string Quoted(const std::string& text) { return "\"" + Shown(text) + "\""; }

}  // namespace selenodia::install

#endif
