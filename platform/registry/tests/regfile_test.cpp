// ".reg" files: what export writes, that import gives back the same bytes,
// the encodings import reads (REGEDIT4's ANSI too), and that a bad file
// changes nothing.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "helpers.h"
#include "selenodia/device.h"
#include "selenodia/registry.h"
#include "selenodia/text.h"
#include "temp_device.h"

namespace selenodia::test {
namespace {

// Moves registry values through ".reg" text in both directions and compares the stored types and
// raw bytes, not just their readable form. Export tests fill keys with the Reg* calls and inspect
// the text or import it again; import tests build files in several encodings and read the keys
// back. Most work from tables of cases, which share one registry within a test, so the loops
// delete the Software\Kestu tree between cases or check that nothing changed. Utf16Le makes the
// UTF-16 inputs, with a byte order mark and the low byte first.
std::string Utf16Le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text::Utf16(utf8)) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

class RegistryFile : public ::testing::Test {
 protected:
  // The framework builds a new fixture for each test, so each one gets its own device object.
  TempDevice device;
};

struct Sample {
  const char16_t* name;
  DWORD type;
  // The data exactly as stored, including any terminating NUL, so a lost or added terminator shows
  // up as a difference.
  std::string bytes;
};

// Holds the values that a text format loses most easily. Unterminated is 4 bytes where Sz would
// give 6, ShortDword has 2 bytes under a 4-byte type, Lines has a line break in its data, and Odd
// has a type number without a name. Negative is stored as 0xFCE00000. The round trip calls this
// twice, to write and to compare, so it must return the same list each time.
std::vector<Sample> Samples() {
  return {
      {u"SkinFile", REG_SZ, Sz(u"\\My Documents\\\"Moon\".skn")},
      {u"", REG_SZ, Sz(u"default")},
      {u"Name \"quoted\" \\", REG_SZ, Sz(u"\u6642\u8a08\u3068\u30a2\u30e9\u30fc\u30e0")},
      {u"Unterminated", REG_SZ, Bytes(u"ab", 4)},
      {u"Lines", REG_SZ, Sz(u"a\r\nb")},
      {u"Latitude", REG_DWORD, Dword(149560907)},
      {u"Negative", REG_DWORD, Dword(static_cast<DWORD>(-52428800))},
      {u"ShortDword", REG_DWORD, "\x01\x02"},
      {u"Blob", REG_BINARY, std::string("\x00\x01\xfe\xff", 4) + std::string(100, '\x5a')},
      {u"EmptyBlob", REG_BINARY, ""},
      {u"Expand", REG_EXPAND_SZ, Sz(u"%windir%\\x")},
      {u"Multi", REG_MULTI_SZ, Bytes(u"a\0b\0\0", 10)},
      {u"None", REG_NONE, "z"},
      {u"Odd", 0x1234, "q"},
  };
}

TEST_F(RegistryFile, ExportThenImportGivesBackEveryValueExactly) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Kestu\\Selenodia");
  for (const Sample& s : Samples()) ASSERT_EQ(Set(key, s.name, s.type, s.bytes), ERROR_SUCCESS);
  // One call makes both levels, so the export has to descend into a key that holds no values of
  // its own.
  HKEY child = Create(key, u"Child\\Grandchild");
  ASSERT_EQ(Set(child, u"Deep", REG_DWORD, Dword(3)), ERROR_SUCCESS);
  RegCloseKey(child);
  // Key names keep spaces at either end.
  for (const char16_t* padded : {u" Lead", u"Trail ", u" Both  "}) RegCloseKey(Create(key, padded));
  RegCloseKey(key);

  std::string exported, error;
  ASSERT_TRUE(registry::ExportRegFile(u"HKCU\\Software\\Kestu", &exported, &error)) << error;
  // With the tree gone, whatever is read below can only have come from the exported file.
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Kestu"), ERROR_SUCCESS);
  ASSERT_TRUE(registry::ImportRegFile(exported, &error)) << error;

  // The earlier handle was closed before the deletion, so the imported key is opened afresh.
  key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestu\\Selenodia", 0, 0, &key), ERROR_SUCCESS);
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(text::Utf8(s.name));
    Read r = Get(key, s.name);
    EXPECT_EQ(r.rc, ERROR_SUCCESS);
    EXPECT_EQ(r.type, s.type);
    EXPECT_EQ(r.bytes, s.bytes);
  }
  child = nullptr;
  ASSERT_EQ(RegOpenKeyExW(key, u"Child\\Grandchild", 0, 0, &child), ERROR_SUCCESS);
  EXPECT_EQ(Get(child, u"Deep").bytes, Dword(3));
  RegCloseKey(child);
  std::vector<WString> subkeys;
  WCHAR name[64];
  DWORD length = 64;
  for (DWORD i = 0; RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i) {
    subkeys.emplace_back(name);
    // The call replaces the buffer size with the length of the name it returned, so the size is
    // restored for the next call. Left at 5 after " Lead", it would be too small for "Child" with
    // its NUL, and the loop would end early.
    length = 64;
  }
  // The expected order is by name, not by creation: a space sorts before the letters, so " Both  "
  // and " Lead" come first.
  EXPECT_EQ(subkeys, (std::vector<WString>{u" Both  ", u" Lead", u"Child", u"Trail "}));
  RegCloseKey(key);

  // A second export of what was imported is the same file.
  std::string again;
  // The root is spelled out here and shortened to HKCU in the first export; both must give
  // identical bytes, including the order of keys and values.
  ASSERT_TRUE(registry::ExportRegFile(u"HKEY_CURRENT_USER\\Software\\Kestu", &again, &error));
  EXPECT_EQ(again, exported);
}

TEST_F(RegistryFile, ExportWritesTheEditorsFormat) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Kestu\\Selenodia");
  ASSERT_EQ(Set(key, u"SkinFile", REG_SZ, Sz(u"\\Moon.skn")), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"MoonActionID", REG_DWORD, Dword(42)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"Short", REG_BINARY, "\x01\xab"), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"Expand", REG_EXPAND_SZ, Sz(u"a")), ERROR_SUCCESS);
  // Sixty bytes need 179 characters as a hex list, more than one line may hold, which forces the
  // wrapping checked below.
  ASSERT_EQ(Set(key, u"Long", REG_BINARY, std::string(60, '\x11')), ERROR_SUCCESS);
  RegCloseKey(Create(key, u"Sub"));
  RegCloseKey(key);

  // The path is asked for in lower case, but the expected text has the names as they were created.
  std::string text = ExportText(u"HKEY_CURRENT_USER\\software\\kestu");
  // Kestu gets a line although it has no values, and the values appear in the order they were set.
  // A string of another type than REG_SZ is written as its UTF-16 bytes: "a" with its NUL becomes
  // 61,00,00,00.
  std::string head =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Kestu]\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Kestu\\Selenodia]\r\n"
      "\"SkinFile\"=\"\\\\Moon.skn\"\r\n"
      "\"MoonActionID\"=dword:0000002a\r\n"
      "\"Short\"=hex:01,ab\r\n"
      "\"Expand\"=hex(2):61,00,00,00\r\n"
      "\"Long\"=hex:";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("\r\n[HKEY_CURRENT_USER\\Software\\Kestu\\Selenodia\\Sub]\r\n"), std::string::npos);
  // Long lists are wrapped with ",\" and lines stay within 80 columns.
  EXPECT_NE(text.find(",\\\r\n  11,"), std::string::npos);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // The length leaves out the CR LF, so the limit applies to the visible text of a line,
    // including the trailing backslash.
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    start = end + 2;
  }
}

TEST_F(RegistryFile, ImportReadsUtf16AndUtf8) {
  // The same content goes through each encoding below. It has a comment, non-ASCII text, a hex
  // list continued on an indented line and a default value.
  const std::string body =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\Software\\Kestu\\Selenodia]\r\n"
      "\"ActionName\"=\"\xE6\x99\x82\xE8\xA8\x88\"\r\n"
      "\"Blob\"=hex:01,02,\\\r\n"
      "  03\r\n"
      "@=dword:00000001\r\n";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-16LE with BOM", Utf16Le(body)},
      {"UTF-8", body},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + body},
      {"UTF-8 with LF line ends", [&] {
         std::string s;
         for (char c : body)
           if (c != '\r') s += c;
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The result is ignored because the first case has nothing to delete; later cases must not
    // pass on the keys of the one before.
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Kestu");
    std::string error;
    ASSERT_TRUE(registry::ImportRegFile(c.bytes, &error)) << error;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestu\\Selenodia", 0, 0, &key), ERROR_SUCCESS);
    EXPECT_EQ(Get(key, u"ActionName").bytes, Sz(u"\u6642\u8a08"));
    EXPECT_EQ(Get(key, u"Blob").bytes, "\x01\x02\x03");
    // The @ of the file stands for the value with the empty name.
    EXPECT_EQ(Get(key, u"").bytes, Dword(1));
    RegCloseKey(key);
  }
}

// A REGEDIT4 file, as the device's tools wrote them: the text in the
// device's ANSI code page (932 by default, 1252 when the device says so),
// and the string types' hex lists as ANSI bytes, stored as UTF-16 as
// RegSetValueExA stores them; other hex lists keep their bytes.
TEST_F(RegistryFile, ImportReadsRegedit4InTheDevicesCodePage) {
  struct Case {
    const char* codepage;
    std::string text;       // the text of a string, in that code page
    std::u16string wanted;  // as UTF-16
  } cases[] = {
      {"932", "\x8E\x9E\x8C\x76\xB1", u"\u6642\u8a08\uff71"},  // 時計ｱ
      {"1252", "Caf\xE9 \x80", u"Caf\u00e9 \u20ac"},
  };
  // Writes bytes as a hex list and adds the terminating NUL: the bytes 61 62 become "61,62,00".
  // The loop variable is unsigned, because a negative char would be widened and print as more than
  // two digits.
  auto hex = [](const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
      // Room for two digits, the comma and the NUL that snprintf adds.
      char two[4];
      std::snprintf(two, sizeof two, "%02x,", b);
      out += two;
    }
    return out + "00";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codepage);
    // Set before the import, since the bytes of the file are read according to this setting.
    selenodia::device::SetSetting("codepage", c.codepage);
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Kestu");
    // The text stands in a key name, a value name and string data, so each of these places must be
    // converted from the code page.
    const std::string file =
        "REGEDIT4\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Kestu\\Selenodia\\" + c.text + "]\r\n"
        "\"ActionName\"=\"" + c.text + "\"\r\n"
        "\"" + c.text + "\"=dword:0000002a\r\n"
        "\"Expand\"=hex(2):" + hex("%windir%\\" + c.text) + "\r\n"
        "\"Multi\"=hex(7):61,00," + hex(c.text) + ",\\\r\n"
        "  00\r\n"
        "\"Sz\"=hex(1):" + hex(c.text) + "\r\n"
        "\"Blob\"=hex:" + hex(c.text) + "\r\n"
        "\"None\"=hex(0):" + hex(c.text) + "\r\n";
    std::string error;
    ASSERT_TRUE(registry::ImportRegFile(file, &error)) << error;
    HKEY key = nullptr;
    // Opening the key by its UTF-16 name checks that the key line was converted as well.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (u"Software\\Kestu\\Selenodia\\" + c.wanted).c_str(), 0, 0, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(Get(key, u"ActionName").bytes, Sz(c.wanted));
    EXPECT_EQ(Get(key, c.wanted).bytes, Dword(42));
    EXPECT_EQ(Get(key, u"Expand").type, DWORD{REG_EXPAND_SZ});
    EXPECT_EQ(Get(key, u"Expand").bytes, Sz(u"%windir%\\" + c.wanted));
    // The expected units are "a", a NUL, the text, its NUL and the closing NUL, which is the
    // text's length plus 4, at two bytes each. For the three characters of the 932 case that makes
    // 14 bytes.
    EXPECT_EQ(Get(key, u"Multi").bytes, Bytes((u"a" + std::u16string(1, 0) + c.wanted + std::u16string(2, 0)).data(),
                                               (c.wanted.size() + 4) * 2));
    EXPECT_EQ(Get(key, u"Sz").bytes, Sz(c.wanted));
    // Binary data is not text, so the code page bytes stay as they are, followed by the 00 that
    // the hex helper added.
    EXPECT_EQ(Get(key, u"Blob").bytes, c.text + std::string(1, '\0'));
    EXPECT_EQ(Get(key, u"None").bytes, c.text + std::string(1, '\0'));
    RegCloseKey(key);
  }
}

TEST_F(RegistryFile, ImportDeletesKeysAndValues) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Kestu\\Selenodia");
  ASSERT_EQ(Set(key, u"Keep", REG_DWORD, Dword(1)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"Drop", REG_DWORD, Dword(2)), ERROR_SUCCESS);
  RegCloseKey(Create(key, u"Old\\Older"));
  std::string error;
  // The file writes "drop" for a value stored as "Drop", so names match without regard to case.
  // Deleting a key or value that does not exist is not an error.
  ASSERT_TRUE(registry::ImportRegFile("Windows Registry Editor Version 5.00\n"
                                      "[-HKEY_CURRENT_USER\\Software\\Kestu\\Selenodia\\Old]\n"
                                      "[-HKEY_CURRENT_USER\\Software\\Never\\There]\n"
                                      "[HKEY_CURRENT_USER\\Software\\Kestu\\Selenodia]\n"
                                      "\"drop\"=-\n"
                                      "\"NotThere\"=-\n",
                                      &error))
      << error;
  EXPECT_EQ(Get(key, u"Keep").rc, ERROR_SUCCESS);
  EXPECT_EQ(Get(key, u"Drop").rc, ERROR_FILE_NOT_FOUND);
  HKEY probe = nullptr;
  // Old had a subkey, and one deletion line removes both.
  EXPECT_EQ(RegOpenKeyExW(key, u"Old", 0, 0, &probe), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryFile, ABadFileChangesNothing) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Kestu\\Selenodia");
  ASSERT_EQ(Set(key, u"Marker", REG_DWORD, Dword(1)), ERROR_SUCCESS);
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  // Each file first changes Marker and makes a key, then has its fault.
  const std::string good =
      "[HKEY_CURRENT_USER\\Software\\Kestu\\Selenodia]\n\"Marker\"=dword:00000002\n"
      "[HKEY_CURRENT_USER\\Software\\Made]\n";
  struct Case {
    const char* what;
    std::string bytes;
    // Only a part of the error text, so the rest of the wording may change without breaking the
    // test.
    const char* message;
  } cases[] = {
      {"no header", good, "not a registry file"},
      {"another header", "REGEDIT5\n\n" + good, "not a registry file"},
      {"REGEDIT4 then more", "REGEDIT4 x\n\n" + good, "not a registry file"},
      {"a bad line of a REGEDIT4 file", "REGEDIT4\n\n" + good + "\"V\"=hex(2):1,2g\n", "line 6"},
      {"bad dword", header + good + "\"V\"=dword:12345678a\n", "line 6"},
      {"bad hex", header + good + "\"V\"=hex:1,2g\n", "line 6"},
      {"unclosed string", header + good + "\"V\"=\"abc\n", "line 6"},
      {"text after a string", header + good + "\"V\"=\"abc\" x\n", "line 6"},
      {"bad escape", header + good + "\"V\"=\"a\\b\"\n", "line 6"},
      {"unknown data", header + good + "\"V\"=qword:1\n", "line 6"},
      {"missing =", header + good + "\"V\" dword:1\n", "line 6"},
      {"unknown root", header + good + "[HKEY_USERS\\X]\n", "line 6"},
      {"deleting a root", header + good + "[-HKEY_LOCAL_MACHINE]\n", "line 6"},
      {"unclosed key", header + good + "[HKEY_CURRENT_USER\\X\n", "line 6"},
      {"empty path component", header + good + "[HKEY_CURRENT_USER\\X\\\\Y]\n", "line 6"},
      // No Reg* call can name a key or value with a NUL in its name.
      {"NUL in a key name", header + good + "[HKEY_CURRENT_USER\\A" + std::string(1, '\0') + "B]\n", "line 6"},
      {"NUL in a value name", header + good + "\"A" + std::string(1, '\0') + "B\"=dword:1\n", "line 6"},
      // Found only as the batch is applied: the line of its step is named.
      {"a value name too long", header + good + "\"" + std::string(16384, 'v') + "\"=dword:1\n",
       "line 6: a key or value name is too long"},
      {"value after a deleted key", header + good + "[-HKEY_CURRENT_USER\\X]\n\"V\"=-\n", "line 7"},
      {"value before any key", header + "\"V\"=dword:1\n" + good, "line 3"},
      {"continued list ends with the file", header + good + "\"V\"=hex:01,\\\n", "line 6"},
      {"odd UTF-16 length", Utf16Le(header + good) + "x", "UTF-16"},
      {"big-endian UTF-16", "\xFE\xFF" + std::string("\0W", 2), "big-endian"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(registry::ImportRegFile(c.bytes, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    // Had the good lines been applied before the fault was met, Marker would be 2 and
    // Software\Made would exist. This holds too for the name that is too long, which is found only
    // while the batch is being applied.
    EXPECT_EQ(Get(key, u"Marker").bytes, Dword(1));
    HKEY probe = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Made", 0, 0, &probe), ERROR_FILE_NOT_FOUND);
  }
  RegCloseKey(key);
}

TEST_F(RegistryFile, ExportRefusesNamesWithLineBreaks) {
  // A line break in a name would split its line and the file would not
  // import; export says so instead of writing such a file.
  struct Case {
    const char* what;
    const char16_t* key;
    const char16_t* value;
    // The path as the error shows it, with the line break spelled as a backslash and a letter, so
    // that the message itself stays on one line.
    const char* shown;
  } cases[] = {
      {"value name with LF", u"Software\\Kestu", u"a\nb", "Software\\Kestu\\a\\nb"},
      {"value name with CR", u"Software\\Kestu", u"a\rb", "Software\\Kestu\\a\\rb"},
      {"key name with LF", u"Software\\Kestu\\x\ny", u"v", "Software\\Kestu\\x\\ny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HKEY key = Create(HKEY_CURRENT_USER, c.key);
    ASSERT_NE(key, nullptr);
    // The registry itself accepts such names; it is the text format that cannot hold them.
    ASSERT_EQ(Set(key, c.value, REG_DWORD, Dword(1)), ERROR_SUCCESS);
    RegCloseKey(key);
    // Starts at the key, at its parent and at the whole registry: the offending name lies below
    // each of them, so the export must fail however far up it begins.
    for (const char16_t* from : {u"HKCU\\Software\\Kestu", u"HKCU\\Software", u""}) {
      std::string out, error;
      EXPECT_FALSE(registry::ExportRegFile(from, &out, &error)) << text::Utf8(from);
      EXPECT_NE(error.find(c.shown), std::string::npos) << error;
      EXPECT_NE(error.find("line break"), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
    // Otherwise the next case could be refused because of this one's name.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Kestu"), ERROR_SUCCESS);
  }
  // The key of the export itself counts too.
  RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\x\ny\\Inner"));
  std::string out, error;
  EXPECT_FALSE(registry::ExportRegFile(u"HKCU\\Software\\x\ny\\Inner", &out, &error));
  EXPECT_NE(error.find("line break"), std::string::npos) << error;
}

TEST_F(RegistryFile, ExportOfAMissingKeyFails) {
  std::string out, error;
  EXPECT_FALSE(registry::ExportRegFile(u"HKEY_CURRENT_USER\\Software\\Nothing", &out, &error));
  EXPECT_NE(error.find("no such key"), std::string::npos);
  // A root that is not known fails in the same way as a missing key, without falling back to
  // another root.
  EXPECT_FALSE(registry::ExportRegFile(u"HKEY_NOWHERE\\X", &out, &error));
  // The whole registry exports from its roots.
  std::string all = ExportText(u"");
  // This test creates no keys, so the key must already be there on a new device.
  EXPECT_NE(all.find("[HKEY_LOCAL_MACHINE\\System\\State\\DateTime]\r\n"), std::string::npos);
  EXPECT_NE(all.find("[HKEY_CURRENT_USER]\r\n"), std::string::npos);
}

}  // namespace
}  // namespace selenodia::test
