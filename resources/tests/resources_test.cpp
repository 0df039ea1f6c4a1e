// The three libraries' resource scripts: each holds the Japanese block
// (1041) and the English one (1033) of the same resources, and the English
// block keeps what the code relies on: every dialog's style, font and
// controls (ids, classes, styles), every menu command and every string's
// format directives. Every dialog, drawn by the platform at 96 and 192
// dpi, shows each text whole and no control over another. The scripts are
// compiled as the build compiles them and read back from the block that
// goes into the library.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "rc_compiler.h"
#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "selenodia/text.h"
#include "temp_device.h"

namespace {

constexpr uint32_t kJapanese = 0x0411, kEnglish = 0x0409;
constexpr uint32_t kMenu = 4, kDialog = 5, kStringBlock = 6, kVersion = 16;  // RT_MENU, RT_DIALOG, ...

// Little-endian fields of a compiled resource.
struct Reader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  size_t end = 0;
  bool ok = true;
  uint32_t Word() {
    if (at + 2 > end) {
      ok = false;
      return 0;
    }
    uint32_t v = bytes[at] | (bytes[at + 1] << 8);
    at += 2;
    return v;
  }
  uint32_t Dword() {
    uint32_t lo = Word();
    return lo | (Word() << 16);
  }
  std::u16string Text() {
    std::u16string s;
    for (uint32_t c; ok && (c = Word()) != 0;) s += static_cast<char16_t>(c);
    return s;
  }
  // A name or an ordinal (written "#n").
  std::u16string NameOrOrdinal() {
    if (at + 2 <= end && bytes[at] == 0xFF && bytes[at + 1] == 0xFF) {
      Word();
      std::string n = "#" + std::to_string(Word());
      return std::u16string(n.begin(), n.end());
    }
    return Text();
  }
  void Align() { at = (at + 3) & ~size_t(3); }
};

// The printf directives of a text, in order ("%s", "%d", ...).
std::string Directives(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') continue;
    size_t j = i + 1;
    while (j < text.size() && !((text[j] >= u'a' && text[j] <= u'z') || (text[j] >= u'A' && text[j] <= u'Z') ||
                                text[j] == u'%'))
      ++j;
    if (j < text.size()) {
      out += '%';
      for (size_t k = i + 1; k <= j; ++k) out += static_cast<char>(text[k]);
      i = j;
    }
  }
  return out;
}

// A DIALOG template's header and controls.
struct Control {
  uint32_t style = 0, exStyle = 0, id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::u16string cls, text;          // an ordinal class is "#n"
};
struct Dialog {
  uint32_t style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  uint32_t fontSize = 0;
  std::u16string face;
  std::vector<Control> controls;
};

Dialog ParseDialog(Reader& r) {
  Dialog d;
  d.style = r.Dword();
  d.exStyle = r.Dword();
  const uint32_t items = r.Word();
  d.x = static_cast<int16_t>(r.Word());
  d.y = static_cast<int16_t>(r.Word());
  d.cx = static_cast<int16_t>(r.Word());
  d.cy = static_cast<int16_t>(r.Word());
  r.NameOrOrdinal();
  r.NameOrOrdinal();
  r.Text();  // menu, class, caption
  if (d.style & DS_SETFONT) {
    d.fontSize = r.Word();
    d.face = r.Text();
  }
  for (uint32_t i = 0; i < items && r.ok; ++i) {
    r.Align();
    Control c;
    c.style = r.Dword();
    c.exStyle = r.Dword();
    c.x = static_cast<int16_t>(r.Word());
    c.y = static_cast<int16_t>(r.Word());
    c.cx = static_cast<int16_t>(r.Word());
    c.cy = static_cast<int16_t>(r.Word());
    c.id = r.Word();
    c.cls = r.NameOrOrdinal();
    c.text = r.NameOrOrdinal();
    r.at += r.Word();  // creation data
    d.controls.push_back(c);
  }
  return d;
}


// What of a resource must not differ between languages, as text.
std::string Shape(uint32_t type, const std::vector<uint8_t>& bytes, size_t offset, size_t size) {
  Reader r{bytes, offset, offset + size};
  std::string shape;
  if (type == kStringBlock) {
    for (int i = 0; i < 16; ++i) {
      uint32_t n = r.Word();
      std::u16string s;
      for (uint32_t k = 0; k < n; ++k) s += static_cast<char16_t>(r.Word());
      if (!s.empty()) shape += "string " + std::to_string(i) + " [" + Directives(s) + "]\n";
    }
  } else if (type == kMenu) {
    r.Word();
    r.at += r.Word();  // version, header
    while (r.ok && r.at < r.end) {
      uint32_t flags = r.Word();
      shape += "flags " + std::to_string(flags);
      if (!(flags & MF_POPUP)) shape += " command " + std::to_string(r.Word());
      r.Text();
      shape += "\n";
    }
  } else if (type == kDialog) {
    const Dialog d = ParseDialog(r);
    shape += "dialog style " + std::to_string(d.style) + " " + std::to_string(d.exStyle) + " size " +
             std::to_string(d.cx) + "x" + std::to_string(d.cy) + " font " + std::to_string(d.fontSize) + " " +
             selenodia::text::Utf8(d.face) + "\n";
    // Positions and sizes are laid out for each language's texts.
    for (const Control& c : d.controls)
      shape += "control " + std::to_string(c.id) + " " + selenodia::text::Utf8(c.cls) + " style " +
               std::to_string(c.style) + " " + std::to_string(c.exStyle) + " [" + Directives(c.text) + "]\n";
  }
  EXPECT_TRUE(r.ok) << "type " << type << ": the resource ends early";
  return shape;
}

struct Key {
  uint32_t type, name;
  auto operator<=>(const Key&) const = default;
};

// One compiled script: its block and where each resource lies in it.
struct Entry {
  uint32_t type, name, language, offset, size;
};
struct Script {
  std::vector<uint8_t> block;
  std::vector<Entry> entries;
};

Script Compiled(const char* script) {
  selenodia::rc::RcOutput out;
  std::string error;
  EXPECT_TRUE(selenodia::rc::Compile(std::string(SELENODIA_RESOURCES) + "/" + script, {}, &out, &error)) << error;
  Script compiled{out.block, {}};
  Reader header{out.block, 8, out.block.size()};
  const uint32_t count = header.Dword();
  for (uint32_t i = 0; i < count; ++i) {
    Reader e{out.block, 12 + 28 * size_t(i), out.block.size()};
    const uint32_t type = e.Dword(), typeName = e.Dword(), name = e.Dword(), nameName = e.Dword();
    EXPECT_EQ(typeName | nameName, 0u) << "the libraries' resources have numeric types and names";
    const uint32_t language = e.Dword(), offset = e.Dword(), size = e.Dword();
    compiled.entries.push_back({type, name, language, offset, size});
  }
  return compiled;
}

// The shapes of a script's resources: language -> (type, name) -> shape.
std::map<uint32_t, std::map<Key, std::string>> Shapes(const Script& script) {
  std::map<uint32_t, std::map<Key, std::string>> languages;
  for (const Entry& e : script.entries)
    languages[e.language][Key{e.type, e.name}] = Shape(e.type, script.block, e.offset, e.size);
  return languages;
}

class LibraryResources : public ::testing::TestWithParam<const char*> {};

TEST_P(LibraryResources, EnglishMatchesJapaneseResourceForResource) {
  auto languages = Shapes(Compiled(GetParam()));
  ASSERT_EQ(languages.size(), 2u) << "a Japanese and an English block";
  const auto& japanese = languages[kJapanese];
  const auto& english = languages[kEnglish];
  std::set<Key> expected;
  for (const auto& [key, shape] : japanese)
    if (key.type != kVersion) expected.insert(key);  // the version block describes the file, once
  std::set<Key> got;
  for (const auto& [key, shape] : english) got.insert(key);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(got, expected);
  for (const Key& key : expected) {
    auto it = english.find(key);
    if (it == english.end()) continue;
    EXPECT_EQ(it->second, japanese.at(key)) << "type " << key.type << " name " << key.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, LibraryResources,
                         ::testing::Values("Selenodia.rc", "SelenodiaConfig.rc", "SelenodiaSetup.rc"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// ---- Layout ---------------------------------------------------------------

// The lines a text takes in a static control `width` pixels wide, broken
// at the last space that lets a line fit (anywhere between Japanese
// characters); -1 when a word of Latin letters would have to be cut.
int LinesOf(HDC dc, const std::u16string& text, int width) {
  int lines = 0;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(u'\n', start);
    std::u16string para = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    do {
      int fit = 0;
      SIZE size{};
      GetTextExtentExPointW(dc, para.c_str(), static_cast<int>(para.size()), width, &fit, nullptr, &size);
      size_t take = static_cast<size_t>(fit);
      if (take < para.size()) {
        size_t space = para.substr(0, take + 1).find_last_of(u' ');
        if (space != std::u16string::npos && space > 0) {
          take = space;
        } else if (take == 0 || (para[take - 1] < 0x3000 && para[take] < 0x3000)) {
          return -1;
        }
      }
      ++lines;
      para.erase(0, take);
      while (!para.empty() && para.front() == u' ') para.erase(0, 1);
    } while (!para.empty());
    if (end == std::u16string::npos) return lines;
    start = end + 1;
  }
}

int TextWidth(HDC dc, const std::u16string& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

struct Screen {
  uint32_t language;
  const char* size;
  const char* dpi;
};

void PrintTo(const Screen& s, std::ostream* out) {
  *out << std::hex << s.language << std::dec << " " << s.dpi << " dpi";
}

class DialogLayout : public ::testing::TestWithParam<Screen> {};

TEST_P(DialogLayout, EveryTextShowsWholeAndNoControlCoversAnother) {
  selenodia::test::TempDevice device;
  selenodia::device::SetSetting("screen", GetParam().size);
  selenodia::device::SetSetting("dpi", GetParam().dpi);
  selenodia::screen::Reload();
  HWND owner = CreateWindowExW(0, TEXT("STATIC"), TEXT(""), WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  int dialogs = 0;
  for (const char* name : {"Selenodia.rc", "SelenodiaConfig.rc", "SelenodiaSetup.rc"}) {
    const Script script = Compiled(name);
    for (const Entry& e : script.entries) {
      if (e.type != kDialog || e.language != GetParam().language) continue;
      SCOPED_TRACE(std::string(name) + " dialog " + std::to_string(e.name));
      ++dialogs;
      std::vector<uint32_t> aligned((e.size + 3) / 4);
      std::memcpy(aligned.data(), script.block.data() + e.offset, e.size);
      HWND dialog = CreateDialogIndirectParamW(NULL, reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()), owner,
                                               NoDialogProc, 0);
      ASSERT_NE(dialog, nullptr);
      Reader reader{script.block, e.offset, e.offset + e.size};
      const Dialog d = ParseDialog(reader);
      RECT page{0, 0, d.cx, d.cy};
      MapDialogRect(dialog, &page);
      HDC dc = GetDC(dialog);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      std::vector<RECT> boxes;
      for (const Control& c : d.controls) {
        SCOPED_TRACE("control " + std::to_string(c.id) + " \"" + selenodia::text::Utf8(c.text) + "\"");
        // A control with an id where the platform put it (a combo box takes
        // the height of its field), a label where its template puts it.
        RECT r{c.x, c.y, c.x + c.cx, c.y + c.cy};
        HWND window = c.id != 0xFFFF ? GetDlgItem(dialog, static_cast<int>(c.id)) : NULL;
        if (window) {
          GetWindowRect(window, &r);
          POINT a{r.left, r.top}, b{r.right, r.bottom};
          ScreenToClient(dialog, &a);
          ScreenToClient(dialog, &b);
          r = RECT{a.x, a.y, b.x, b.y};
        } else {
          MapDialogRect(dialog, &r);
        }
        EXPECT_TRUE(r.left >= page.left && r.top >= page.top && r.right <= page.right && r.bottom <= page.bottom)
            << "outside the page";
        for (const RECT& other : boxes)
          EXPECT_FALSE(std::max(r.left, other.left) < std::min(r.right, other.right) &&
                       std::max(r.top, other.top) < std::min(r.bottom, other.bottom))
              << "over another control";
        boxes.push_back(r);
        const int width = r.right - r.left, height = r.bottom - r.top;
        if (c.text.empty()) continue;
        if (c.cls == u"#130") {  // static
          const int lines = LinesOf(dc, c.text, width);
          EXPECT_GT(lines, 0) << "a word is cut";
          EXPECT_LE(lines * metrics.tmHeight, height) << lines << " lines";
        } else if (c.cls == u"#128") {  // button: a check box's text follows its box, as wide as it is high
          const uint32_t kind = c.style & BS_TYPEMASK;
          const bool box = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
          EXPECT_LE(TextWidth(dc, c.text) + (box ? height : 0), width);
        }
      }
      SelectObject(dc, old);
      ReleaseDC(dialog, dc);
      DestroyWindow(dialog);
    }
  }
  EXPECT_EQ(dialogs, 6) << "dialog 500 and the five pages";
  DestroyWindow(owner);
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogLayout,
                         ::testing::Values(Screen{kJapanese, "240x320", "96"}, Screen{kJapanese, "480x640", "192"},
                                           Screen{kEnglish, "240x320", "96"}, Screen{kEnglish, "480x640", "192"}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           return std::string(info.param.language == kJapanese ? "Japanese" : "English") + "_" +
                                  info.param.dpi + "dpi";
                         });

}  // namespace
