/*
 * dialog_template.h: writes dialog templates in the platform's binary
 * layout, for the resource compiler (DIALOG and DIALOGEX resources) and
 * for programs that build a dialog in memory (DialogBoxIndirectParamW).
 *
 * A DLGTEMPLATE is the header (style, extended style, item count,
 * position and size in dialog units), the menu, the window class, the
 * caption, the font when the style has DS_SETFONT, then each item at a
 * 4-byte boundary from the template's start: style, extended style,
 * rectangle, id, class, text and the count of creation data bytes (none
 * here). A DLGTEMPLATEEX starts with 1, 0xFFFF and a help id, puts the
 * extended style before the style, gives each item a help id and a 32-bit
 * id, and its font a weight, an italic flag and a character set. Numbers
 * are little-endian; texts are UTF-16 and end with a 0. Bytes, the
 * appender the template is written with, writes the platform's other
 * resource layouts too (the resource compiler's string tables, menus,
 * version blocks).
 */
#ifndef SELENODIA_TOOLS_DIALOG_TEMPLATE_H
#define SELENODIA_TOOLS_DIALOG_TEMPLATE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selenodia::dlgtemplate {

/* Little-endian numbers and UTF-16 texts appended to `data`. */
struct Bytes {
  std::vector<uint8_t> data;
  void Byte(uint8_t v) { data.push_back(v); }
  void Word(uint32_t v) {  // the low 16 bits
    data.push_back(static_cast<uint8_t>(v));
    data.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Dword(uint32_t v) {
    Word(v & 0xFFFF);
    Word(v >> 16);
  }
  /* The text's units, then a 0 unless `terminate` is false. */
  void Text(const std::u16string& s, bool terminate = true) {
    for (char16_t c : s) Word(c);
    if (terminate) Word(0);
  }
  /* Zeros up to the next 4-byte boundary from the start. */
  void Align4() {
    while (data.size() % 4) data.push_back(0);
  }
  /* Overwrites the word at `at` (a length known once what follows is written). */
  void SetWord(size_t at, uint32_t v) {
    data[at] = static_cast<uint8_t>(v);
    data[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  size_t size() const { return data.size(); }
};

/* A menu, class or text: a name, or an ordinal (written 0xFFFF, ordinal).
 * An empty name is written as the single 0 that means none. */
struct NameOrOrdinal {
  std::u16string name;
  std::optional<uint16_t> ordinal;
};
inline NameOrOrdinal Ordinal(uint16_t ordinal) { return NameOrOrdinal{{}, ordinal}; }

/* The atoms of the platform's control classes. */
constexpr uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84,
                   kComboBox = 0x85;

struct Item {
  uint32_t helpId = 0;  // DLGTEMPLATEEX only
  uint32_t style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units, each kept to 16 bits
  uint32_t id = 0;                   // 16 bits in a DLGTEMPLATE
  NameOrOrdinal className, text;
};

struct Font {
  uint16_t pointSize = 0;
  uint16_t weight = 0;  // DLGTEMPLATEEX only, as the next two
  uint8_t italic = 0;
  uint8_t charset = 1;  // DEFAULT_CHARSET
  std::u16string face;
};

struct Template {
  bool ex = false;
  uint32_t helpId = 0;  // DLGTEMPLATEEX only
  uint32_t style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu, className;
  std::u16string caption;
  std::optional<Font> font;  // written with DS_SETFONT added to the style
  std::vector<Item> items;
};

/* The template's bytes. Its length is a multiple of 2; the caller keeps
 * them at a 4-byte boundary, as the platform reads templates. */
std::vector<uint8_t> Write(const Template& t);

}  // namespace selenodia::dlgtemplate

#endif
