/*
 * dialog_template.cpp: the dialog template writer (see dialog_template.h).
 */
#include "dialog_template.h"

namespace selenodia::dlgtemplate {

namespace {

constexpr uint32_t kSetFont = 0x40;  // DS_SETFONT

class Writer {
 public:
  std::vector<uint8_t> bytes;

  void Word(uint32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Dword(uint32_t v) {
    Word(v & 0xFFFF);
    Word(v >> 16);
  }
  void Byte(uint8_t v) { bytes.push_back(v); }
  void Text(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  void Name(const NameOrOrdinal& n) {
    if (n.ordinal) {
      Word(0xFFFF);
      Word(*n.ordinal);
    } else {
      Text(n.name);
    }
  }
  void Rect(int x, int y, int cx, int cy) {
    for (int v : {x, y, cx, cy}) Word(static_cast<uint16_t>(v));
  }
  void Align4() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
};

}  // namespace

std::vector<uint8_t> Write(const Template& t) {
  Writer w;
  const uint32_t style = t.font ? t.style | kSetFont : t.style;
  if (t.ex) {
    w.Word(1);
    w.Word(0xFFFF);
    w.Dword(t.helpId);
    w.Dword(t.exStyle);
    w.Dword(style);
  } else {
    w.Dword(style);
    w.Dword(t.exStyle);
  }
  w.Word(static_cast<uint32_t>(t.items.size()));
  w.Rect(t.x, t.y, t.cx, t.cy);
  w.Name(t.menu);
  w.Name(t.className);
  w.Text(t.caption);
  if (t.font) {
    w.Word(t.font->pointSize);
    if (t.ex) {
      w.Word(t.font->weight);
      w.Byte(t.font->italic);
      w.Byte(t.font->charset);
    }
    w.Text(t.font->face);
  }
  for (const Item& item : t.items) {
    w.Align4();
    if (t.ex) {
      w.Dword(item.helpId);
      w.Dword(item.exStyle);
      w.Dword(item.style);
    } else {
      w.Dword(item.style);
      w.Dword(item.exStyle);
    }
    w.Rect(item.x, item.y, item.cx, item.cy);
    if (t.ex) w.Dword(item.id);
    else w.Word(item.id & 0xFFFF);
    w.Name(item.className);
    w.Name(item.text);
    w.Word(0);  // no creation data
  }
  return std::move(w.bytes);
}

}  // namespace selenodia::dlgtemplate
