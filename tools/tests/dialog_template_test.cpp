// The dialog template writer makes the bytes the resource compiler made of
// templates.rc before it wrote its templates through the writer (recorded
// in templates.hex), both when a program builds the templates itself and
// when the compiler reads them from the script.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "rc_compiler.h"

namespace {

namespace dt = selenodia::dlgtemplate;

using Templates = std::map<uint32_t, std::vector<uint8_t>>;

const std::filesystem::path kData = SELENODIA_TOOLS_TEST_DATA;

// templates.hex: "ID HEX" lines, '#' comments.
Templates Recorded() {
  // A file that does not open yields no lines, so the result is an empty map rather than an error
  // here.
  std::ifstream in(kData / "templates.hex");
  Templates out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    uint32_t id = 0;
    std::string hex;
    fields >> id >> hex;
    // Two hex digits make one byte, so "0A1F" appends 0x0A and then 0x1F; an odd digit at the end
    // is dropped. Bytes are appended, so a second line with the same id continues that template.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out[id].push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

dt::NameOrOrdinal Name(const char16_t* name) { return dt::NameOrOrdinal{name, {}}; }

// The templates of templates.rc, as a program would build them.
Templates Written() {
  dt::Template one;
  one.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  one.exStyle = WS_EX_TOPMOST;
  one.x = 10;
  one.y = -20;
  one.cx = 138;
  one.cy = 80;
  one.menu = dt::Ordinal(135);
  one.className = Name(u"Panel");
  one.caption = u"Today";
  one.font = dt::Font{9, 0, 0, DEFAULT_CHARSET, u"Tahoma"};
  const uint32_t child = WS_CHILD | WS_VISIBLE;
  // Fields an item leaves out keep their defaults. The id 0xFFFF is -1 in the 16-bit id of a plain
  // item.
  one.items = {
      {.style = child | SS_LEFT | WS_GROUP, .x = 4, .y = 4, .cx = 130, .cy = 10, .id = 0xFFFF,
       .className = dt::Ordinal(dt::kStatic), .text = Name(u"Items shown:")},
      {.style = child | BS_AUTOCHECKBOX | WS_TABSTOP, .x = 4, .y = 17, .cx = 88, .cy = 12, .id = 1000,
       .className = dt::Ordinal(dt::kButton), .text = Name(u"Selenodia")},
      {.style = child | WS_TABSTOP, .exStyle = WS_EX_CLIENTEDGE, .x = 4, .y = 30, .cx = 80, .cy = 12, .id = 1001,
       .className = Name(u"msctls_trackbar32"), .text = Name(u"")},
      {.style = child | SS_ICON, .x = 90, .y = 30, .cx = 10, .cy = 10, .id = 1002,
       .className = dt::Ordinal(dt::kStatic), .text = dt::Ordinal(7)},
      {.style = child | BS_DEFPUSHBUTTON | WS_TABSTOP, .x = 60, .y = 66, .cx = 36, .cy = 12, .id = IDOK,
       .className = dt::Ordinal(dt::kButton), .text = Name(u"OK")},
  };

  dt::Template two;
  // The extended form is needed here: a help id has no place in a plain template, and the item id
  // 0x12345 below does not fit in 16 bits.
  two.ex = true;
  two.helpId = 77;
  two.style = WS_CHILD | DS_CONTROL;
  two.exStyle = WS_EX_CONTROLPARENT;
  two.cx = 100;
  two.cy = 40;
  two.menu = Name(u"OptionsMenu");
  two.font = dt::Font{8, 700, 1, 0x80, u"MS Shell Dlg"};
  two.items = {
      {.style = child | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, .exStyle = WS_EX_CLIENTEDGE, .x = 4, .y = 4,
       .cx = 60, .cy = 12, .id = 0x12345, .className = dt::Ordinal(dt::kEdit), .text = Name(u"")},
      {.style = child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = 4, .y = 20, .cx = 60, .cy = 50, .id = 3,
       .className = dt::Ordinal(dt::kComboBox), .text = Name(u"")},
  };

  // The bare case: no items, font, caption, menu or class are set, so the writer's defaults for
  // them are what gets compared.
  dt::Template three;
  three.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
  three.cx = 1;
  three.cy = 1;

  // The keys have to match the ids in templates.hex, because the recorded bytes are looked up by
  // them.
  return {{1, dt::Write(one)}, {2, dt::Write(two)}, {3, dt::Write(three)}};
}

// The dialogs of a compiled resource block, by numeric id.
Templates CompiledDialogs(const std::vector<uint8_t>& block) {
  // Puts four bytes together lowest first, so 05 00 00 00 reads as 5 whatever the byte order of
  // the host.
  auto u32 = [&](size_t at) {
    return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
           uint32_t(block[at + 3]) << 24;
  };
  Templates out;
  for (uint32_t i = 0; i < u32(8); ++i) {
    // The entry count is at offset 8 and the 28-byte entries start at 12, so entry 2 starts at 12
    // + 56 = 68.
    const size_t entry = 12 + 28 * size_t(i);
    // 5 is RT_DIALOG; entries of other types are skipped.
    if (u32(entry) != 5) continue;
    // The data offset counts from the start of the block, not from the entry.
    const uint32_t data = u32(entry + 20), size = u32(entry + 24);
    out[u32(entry + 8)] = std::vector<uint8_t>(block.begin() + data, block.begin() + data + size);
  }
  return out;
}

TEST(DialogTemplate, WrittenTemplatesHaveTheRecordedBytes) {
  const Templates recorded = Recorded();
  // Without this stop, an empty recording would let the loop below pass with nothing compared.
  ASSERT_EQ(recorded.size(), 3u);
  const Templates written = Written();
  for (const auto& [id, bytes] : recorded) {
    SCOPED_TRACE(id);
    // at() throws for an id that was not written, which fails the test instead of comparing with
    // an empty template.
    EXPECT_EQ(written.at(id), bytes);
  }
}

TEST(DialogTemplate, CompiledTemplatesHaveTheRecordedBytes) {
  selenodia::rc::RcOptions options;
  options.includes = {SELENODIA_PLATFORM_HEADERS};
  selenodia::rc::RcOutput out;
  std::string error;
  ASSERT_TRUE(selenodia::rc::Compile(kData / "templates.rc", options, &out, &error)) << error;
  // Comparing whole maps also catches a dialog that is missing or extra, not just differing bytes.
  EXPECT_EQ(CompiledDialogs(out.block), Recorded());
}

}  // namespace
