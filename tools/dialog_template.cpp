/*
 * dialog_template.cpp: the dialog template writer (see dialog_template.h).
 */
#include "dialog_template.h"

namespace selenodia::dlgtemplate {

namespace {

constexpr uint32_t kSetFont = 0x40;  // DS_SETFONT

void Name(Bytes& b, const NameOrOrdinal& n) {
  if (n.ordinal) {
    b.Word(0xFFFF);
    b.Word(*n.ordinal);
  } else {
    b.Text(n.name);
  }
}

void Rect(Bytes& b, int x, int y, int cx, int cy) {
  for (int v : {x, y, cx, cy}) b.Word(static_cast<uint16_t>(v));
}

}  // namespace

std::vector<uint8_t> Write(const Template& t) {
  Bytes b;
  const uint32_t style = t.font ? t.style | kSetFont : t.style;
  if (t.ex) {
    b.Word(1);
    b.Word(0xFFFF);
    b.Dword(t.helpId);
    b.Dword(t.exStyle);
    b.Dword(style);
  } else {
    b.Dword(style);
    b.Dword(t.exStyle);
  }
  b.Word(static_cast<uint32_t>(t.items.size()));
  Rect(b, t.x, t.y, t.cx, t.cy);
  Name(b, t.menu);
  Name(b, t.className);
  b.Text(t.caption);
  if (t.font) {
    b.Word(t.font->pointSize);
    if (t.ex) {
      b.Word(t.font->weight);
      b.Byte(t.font->italic);
      b.Byte(t.font->charset);
    }
    b.Text(t.font->face);
  }
  for (const Item& item : t.items) {
    b.Align4();
    if (t.ex) {
      b.Dword(item.helpId);
      b.Dword(item.exStyle);
      b.Dword(item.style);
    } else {
      b.Dword(item.style);
      b.Dword(item.exStyle);
    }
    Rect(b, item.x, item.y, item.cx, item.cy);
    if (t.ex) b.Dword(item.id);
    else b.Word(item.id & 0xFFFF);
    Name(b, item.className);
    Name(b, item.text);
    b.Word(0);  // no creation data
  }
  return std::move(b.data);
}

}  // namespace selenodia::dlgtemplate
