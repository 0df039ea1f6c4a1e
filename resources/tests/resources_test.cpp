// The three libraries' resource scripts: each holds the Japanese block
// (1041) and the English one (1033) of the same resources, and the English
// block keeps what the code relies on: every dialog's style, font and
// controls (ids, classes, styles), every menu command and every string's
// format directives. The scripts are compiled as the build compiles them
// and read back from the block that goes into the library.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "rc_compiler.h"

namespace {

constexpr uint32_t kJapanese = 0x0411, kEnglish = 0x0409;
constexpr uint32_t kMenu = 4, kDialog = 5, kStringBlock = 6, kVersion = 16;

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
      if (!(flags & 0x10)) shape += " command " + std::to_string(r.Word());
      r.Text();
      shape += "\n";
    }
  } else if (type == kDialog) {
    const uint32_t style = r.Dword(), exStyle = r.Dword(), items = r.Word();
    shape += "dialog style " + std::to_string(style) + " " + std::to_string(exStyle);
    for (int i = 0; i < 4; ++i) shape += " " + std::to_string(r.Word());  // x, y, cx, cy
    r.NameOrOrdinal();
    r.NameOrOrdinal();
    r.Text();  // menu, class, caption
    if (style & 0x40) {  // DS_SETFONT
      shape += " font " + std::to_string(r.Word());
      std::u16string face = r.Text();
      shape += " " + std::string(face.begin(), face.end());
    }
    shape += "\n";
    for (uint32_t i = 0; i < items && r.ok; ++i) {
      r.Align();
      const uint32_t itemStyle = r.Dword(), itemExStyle = r.Dword();
      r.at += 8;  // x, y, cx, cy: laid out for each language's texts
      const uint32_t id = r.Word();
      std::u16string cls = r.NameOrOrdinal();
      std::u16string text = r.NameOrOrdinal();
      r.at += r.Word();  // creation data
      shape += "control " + std::to_string(id) + " " + std::string(cls.begin(), cls.end()) + " style " +
               std::to_string(itemStyle) + " " + std::to_string(itemExStyle) + " [" + Directives(text) + "]\n";
    }
  }
  EXPECT_TRUE(r.ok) << "type " << type << ": the resource ends early";
  return shape;
}

struct Key {
  uint32_t type, name;
  auto operator<=>(const Key&) const = default;
};

// The resources of one compiled script: language -> (type, name) -> shape.
std::map<uint32_t, std::map<Key, std::string>> Compiled(const char* script) {
  selenodia::rc::RcOutput out;
  std::string error;
  EXPECT_TRUE(selenodia::rc::Compile(std::string(SELENODIA_RESOURCES) + "/" + script, {}, &out, &error)) << error;
  std::map<uint32_t, std::map<Key, std::string>> languages;
  Reader header{out.block, 8, out.block.size()};
  const uint32_t count = header.Dword();
  for (uint32_t i = 0; i < count; ++i) {
    Reader e{out.block, 12 + 28 * size_t(i), out.block.size()};
    const uint32_t type = e.Dword(), typeName = e.Dword(), name = e.Dword(), nameName = e.Dword();
    const uint32_t language = e.Dword(), offset = e.Dword(), size = e.Dword();
    EXPECT_EQ(typeName | nameName, 0u) << "the libraries' resources have numeric types and names";
    languages[language][Key{type, name}] = Shape(type, out.block, offset, size);
  }
  return languages;
}

class LibraryResources : public ::testing::TestWithParam<const char*> {};

TEST_P(LibraryResources, EnglishMatchesJapaneseResourceForResource) {
  auto languages = Compiled(GetParam());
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

}  // namespace
