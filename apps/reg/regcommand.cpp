// The commands of selenodia-reg, shared with the device scripts of
// selenodia-today (regcommand.h).
//
// Keys are written with their root first, long or short
// ("HKEY_LOCAL_MACHINE\System\State\DateTime", "HKLM\System\State\DateTime");
// the empty value name "" is a key's default value. Values print as one
// line each on stdout, NAME<TAB>TYPE<TAB>DATA.

#include "regcommand.h"

#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "selenodia/device.h"
#include "selenodia/registry.h"
#include "selenodia/text.h"

namespace selenodia::regcommand {

namespace {

using selenodia::text::Utf16;
using selenodia::text::Utf8;

}  // namespace

// Runs one registry command per call: Run looks the first word up in kCommands and hands the
// remaining words to that command's function. A command checks its argument count first, then
// reaches the registry through a Key, a root and path from ParseKey, or the .reg import and export
// functions. Data typed as text becomes raw bytes in Set, and FormatValue turns stored bytes back
// into a printed line. Errors inside a command travel as a Failure thrown by Fail, which Run turns
// into an exit code and a message. No state is kept here between calls.
const char kHelp[] =
    "usage: selenodia-reg [device options] COMMAND ARGS\n"
    "\n"
    "commands:\n"
    "  query KEY [NAME]         print the key's values, or one value: NAME, TYPE, DATA\n"
    "  set KEY NAME TYPE DATA   create or replace a value (the key is created when missing)\n"
    "                           TYPE: REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ (parts separated by \\0),\n"
    "                           REG_DWORD (decimal, negative or 0x hex), REG_BINARY (hex bytes,\n"
    "                           \"01ab\" or \"01,ab\"), REG_NONE (hex bytes); the REG_ may be left out\n"
    "  delete KEY NAME          delete one value\n"
    "  delete-key KEY           delete a key with all its subkeys and values\n"
    "  list KEY                 print the names of the key's subkeys\n"
    "  export FILE [KEY]        write KEY and its subtree (default: the whole registry) to a\n"
    "                           .reg file, UTF-16LE as the registry editor writes it; FILE - is stdout\n"
    "  import FILE              apply a .reg file (UTF-16LE or UTF-8, or a REGEDIT4 one in the\n"
    "                           device's code page); all or nothing\n"
    "\n"
    "KEY starts with HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT or HKLM, HKCU, HKCR.\n"
    "NAME \"\" is the key's default value.\n"
    "\n"
    "device options:\n";

namespace {

// What Fail throws and Run catches: code becomes Run's answer (kUsage or kFailure), message its
// error text without the program's name in front.
struct Failure {
  int code;
  std::string message;
};

// Being noreturn, it can end a branch that has no value to give, such as the last else of ParseKey
// or the unknown type in Set, where kind would otherwise be left unset. The throw also unwinds the
// command, so an open Key is closed on the way out.
[[noreturn]] void Fail(int code, const std::string& message) { throw Failure{code, message}; }

// Gives the tail of a message whose start names the key or value. A code outside the list keeps
// its number, so 87654 reads "error 87654".
std::string Describe(LONG rc) {
  switch (rc) {
    case ERROR_FILE_NOT_FOUND: return "not found";
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_BAD_PATHNAME: return "bad key path";
    case ERROR_INVALID_PARAMETER: return "invalid name";
    case ERROR_KEY_DELETED: return "the key was deleted";
    case ERROR_REGISTRY_CORRUPT: return "the registry database is damaged";
    case ERROR_REGISTRY_IO_FAILED: return "the registry database cannot be used";
    default: return "error " + std::to_string(rc);
  }
}

// Compares without regard to case for a to z only, whatever the C locale is: 'h' (104) becomes 'H'
// (72), so "hklm" equals "HKLM". Bytes of non-ASCII letters have to match exactly.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// A key split into its predefined root and the rest. An empty path stands for the root itself,
// which DeleteKey relies on to refuse it.
struct KeyPath {
  HKEY root;
  std::u16string path;  // below the root
};

// Splits at the first backslash only: "HKLM\System\State" gives HKLM and "System\State". Without a
// backslash, find answers npos, so substr takes the whole text as the root and the path stays
// empty. An unknown root is a usage error, raised before the registry is touched.
KeyPath ParseKey(const std::string& text) {
  size_t slash = text.find('\\');
  std::string root = text.substr(0, slash);
  KeyPath key{nullptr, slash == std::string::npos ? u"" : Utf16(text.substr(slash + 1))};
  if (SameAscii(root, "HKEY_LOCAL_MACHINE") || SameAscii(root, "HKLM")) key.root = HKEY_LOCAL_MACHINE;
  else if (SameAscii(root, "HKEY_CURRENT_USER") || SameAscii(root, "HKCU")) key.root = HKEY_CURRENT_USER;
  else if (SameAscii(root, "HKEY_CLASSES_ROOT") || SameAscii(root, "HKCR")) key.root = HKEY_CLASSES_ROOT;
  else Fail(kUsage, "bad key '" + text + "': it must start with HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or HKEY_CLASSES_ROOT");
  return key;
}

// An open key, closed when it goes.
class Key {
 public:
  // With create set, a missing key is made, as Set needs; the other callers pass false and get "no
  // such key". A failure throws from the constructor, so the destructor does not run and no
  // unopened handle is closed.
  Key(const std::string& text, bool create) {
    KeyPath k = ParseKey(text);
    LONG rc = create ? RegCreateKeyExW(k.root, k.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr)
                     : RegOpenKeyExW(k.root, k.path.c_str(), 0, KEY_ALL_ACCESS, &key_);
    if (rc == ERROR_FILE_NOT_FOUND) Fail(kFailure, "no such key: " + text);
    if (rc != ERROR_SUCCESS) Fail(kFailure, "cannot open " + text + ": " + Describe(rc));
  }
  ~Key() { RegCloseKey(key_); }
  // Not copyable, because two owners would close the same handle twice.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Answers null for a type not listed, which FormatValue tests before it builds a numbered name.
const char* TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    default: return nullptr;
  }
}

// Two lowercase digits per byte, with the separator between bytes but not at the ends: bytes 1 and
// 171 with " " give "01 ab". The cast to unsigned char keeps bytes above 127 from being
// sign-extended to "ffffffab".
std::string Hex(const std::string& bytes, const char* separator) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
    if (i) out += separator;
    out += buf;
  }
  return out;
}

// Reinterprets raw bytes as UTF-16 units in the machine's byte order, copying them so that
// alignment does not matter. An odd last byte would be dropped, so FormatValue checks for an even
// size first.
std::u16string Chars(const std::string& bytes) {
  std::u16string s(bytes.size() / 2, u'\0');
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

// Builds NAME, TYPE and DATA with tabs between. Stored data need not fit its type: a string of odd
// length or a DWORD that is not 4 bytes falls through to the hex form instead of being misread.
std::string FormatValue(const std::u16string& name, DWORD type, const std::string& bytes) {
  std::string line = name.empty() ? "(Default)" : Utf8(name);
  line += '\t';
  const char* known = TypeName(type);
  line += known ? known : "REG_TYPE_" + std::to_string(type);
  line += '\t';
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && bytes.size() % 2 == 0) {
    std::u16string s = Chars(bytes);
    // Cuts at the first NUL, which is normally the stored terminator; data without one is printed
    // whole, since substr accepts npos as a length.
    line += Utf8(s.substr(0, s.find(u'\0')));
  } else if (type == REG_MULTI_SZ && bytes.size() % 2 == 0) {
    std::u16string s = Chars(bytes);
    while (s.size() >= 2 && s[s.size() - 1] == 0 && s[s.size() - 2] == 0) s.pop_back();
    // The loop above reduces the closing NULs to one and this drops that one, so the units a 0 b 0
    // 0 become a 0 b and print as a\0b, the form Set accepts.
    if (!s.empty() && s.back() == 0) s.pop_back();
    std::string joined;
    for (char16_t c : s) joined += c ? Utf8(std::u16string(1, c)) : std::string("\\0");
    line += joined;
  } else if (type == REG_DWORD && bytes.size() == 4) {
    DWORD v;
    std::memcpy(&v, bytes.data(), 4);
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%08x (%lu)", v, static_cast<unsigned long>(v));
    line += buf;
  } else {
    line += Hex(bytes, " ");
  }
  return line;
}

// Accepts what fits 32 bits read either as signed or unsigned, -2147483648 to 4294967295; "-1" is
// stored as 0xffffffff. The value is written only on success.
bool ParseDword(const std::string& text, DWORD* value) {
  if (text.empty()) return false;
  // strtoull and strtoll report overflow through errno but never clear it, so an old error would
  // make a good number look bad.
  errno = 0;
  char* end = nullptr;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    unsigned long long v = std::strtoull(text.c_str() + 2, &end, 16);
    // strtoull takes a sign itself and wraps negatives, so "0x-ffffffffffffffff" would pass as 1
    // without the sign test. A nonzero *end means characters were left over after the number.
    if (*end || errno || v > 0xFFFFFFFFull || text[2] == '-' || text[2] == '+') return false;
    *value = static_cast<DWORD>(v);
    return true;
  }
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end || errno || v > 0xFFFFFFFFll || v < -2147483648ll) return false;
  *value = static_cast<DWORD>(v);
  return true;
}

// Drops commas and spaces wherever they stand, then pairs the digits: "01,ab" and "01ab" both give
// the bytes 01 and ab. An odd count such as "01a" is refused before anything is appended. Empty
// text is valid and gives no bytes.
bool ParseHexBytes(const std::string& text, std::string* bytes) {
  std::string digits;
  for (char c : text) {
    if (c == ',' || c == ' ') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    digits += c;
  }
  if (digits.size() % 2) return false;
  for (size_t i = 0; i < digits.size(); i += 2)
    bytes->push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return true;
}

// The extra unit counted for the terminator is the NUL that c_str() guarantees after the text, so
// "A" with a terminator is 4 bytes.
std::string Bytes(const std::u16string& s, bool terminator) {
  return std::string(reinterpret_cast<const char*>(s.c_str()), (s.size() + (terminator ? 1 : 0)) * 2);
}

// Prints one named value, or enumerates them all when NAME is absent. An empty NAME still counts
// as an argument and asks for the default value.
int Query(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) Fail(kUsage, "query needs KEY [NAME]");
  Key key(args[0], false);
  if (args.size() == 2) {
    std::u16string name = Utf16(args[1]);
    DWORD type = 0, size = 0;
    // Called with no buffer, this reports only the type and size; the second call below fills a
    // buffer of that size.
    LONG rc = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND) Fail(kFailure, "no such value: " + args[1] + " in " + args[0]);
    std::string bytes(size, '\0');
    if (rc == ERROR_SUCCESS)
      rc = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
    if (rc != ERROR_SUCCESS) Fail(kFailure, "cannot read " + args[1] + ": " + Describe(rc));
    // The second call sets size to the bytes it delivered, so the buffer is trimmed to match.
    bytes.resize(size);
    std::printf("%s\n", FormatValue(name, type, bytes).c_str());
    return 0;
  }
  for (DWORD index = 0;; ++index) {
    // Room for the longest value name Windows allows, 16383 characters, and its NUL.
    WCHAR name[16384];
    DWORD length = 16384, type = 0, size = 0;
    LONG rc = RegEnumValueW(key.get(), index, name, &length, nullptr, &type, nullptr, &size);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    std::string bytes(size, '\0');
    // The first call replaced length with the name's own length, without the NUL. It must be the
    // buffer's capacity again, or the second call would find the name too long.
    length = 16384;
    if (rc == ERROR_SUCCESS)
      rc = RegEnumValueW(key.get(), index, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
    if (rc != ERROR_SUCCESS) Fail(kFailure, "cannot read the values of " + args[0] + ": " + Describe(rc));
    bytes.resize(size);
    std::printf("%s\n", FormatValue(name, type, bytes).c_str());
  }
  return 0;
}

int Set(const std::vector<std::string>& args) {
  if (args.size() != 4) Fail(kUsage, "set needs KEY NAME TYPE DATA");
  std::string type = args[2];
  // Makes the prefix optional in any case, so "reg_sz" and "SZ" are the same. The unknown-type
  // message below quotes args[2], the type as it was typed.
  if (type.size() > 4 && SameAscii(type.substr(0, 4), "REG_")) type = type.substr(4);
  const std::string& data = args[3];
  DWORD kind;
  std::string bytes;
  if (SameAscii(type, "SZ") || SameAscii(type, "EXPAND_SZ")) {
    kind = SameAscii(type, "SZ") ? REG_SZ : REG_EXPAND_SZ;
    bytes = Bytes(Utf16(data), true);
  } else if (SameAscii(type, "MULTI_SZ")) {
    kind = REG_MULTI_SZ;
    std::u16string parts;
    size_t start = 0;
    while (true) {
      // Looks for the two typed characters, a backslash and a zero, not for a NUL byte; hence the
      // step of 2 past each separator.
      size_t sep = data.find("\\0", start);
      parts += Utf16(data.substr(start, sep == std::string::npos ? sep : sep - start));
      parts += u'\0';
      if (sep == std::string::npos) break;
      start = sep + 2;
    }
    // Each part already ends in a NUL, and the terminator adds the one that closes the list: a\0b
    // becomes a 0 b 0 0, 10 bytes.
    bytes = Bytes(parts, true);
  } else if (SameAscii(type, "DWORD")) {
    kind = REG_DWORD;
    DWORD v;
    if (!ParseDword(data, &v)) Fail(kUsage, "bad DWORD '" + data + "' (decimal, negative, or 0x and hex digits)");
    bytes.assign(reinterpret_cast<const char*>(&v), 4);
  } else if (SameAscii(type, "BINARY") || SameAscii(type, "NONE")) {
    kind = SameAscii(type, "BINARY") ? REG_BINARY : REG_NONE;
    if (!ParseHexBytes(data, &bytes)) Fail(kUsage, "bad hex bytes '" + data + "' (pairs of hex digits, commas allowed)");
  } else {
    Fail(kUsage, "unknown type '" + args[2] + "' (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_BINARY, REG_NONE)");
  }
  // Opened only after type and data have been parsed, so a usage error does not leave a newly
  // created key behind.
  Key key(args[0], true);
  std::u16string name = Utf16(args[1]);
  LONG rc = RegSetValueExW(key.get(), name.c_str(), 0, kind, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size()));
  if (rc != ERROR_SUCCESS) Fail(kFailure, "cannot set " + args[1] + ": " + Describe(rc));
  return 0;
}

// Opens the key without creating it, so a missing key and a missing value give different messages,
// both with kFailure.
int Delete(const std::vector<std::string>& args) {
  if (args.size() != 2) Fail(kUsage, "delete needs KEY NAME");
  Key key(args[0], false);
  LONG rc = RegDeleteValueW(key.get(), Utf16(args[1]).c_str());
  if (rc == ERROR_FILE_NOT_FOUND) Fail(kFailure, "no such value: " + args[1] + " in " + args[0]);
  if (rc != ERROR_SUCCESS) Fail(kFailure, "cannot delete " + args[1] + ": " + Describe(rc));
  return 0;
}

int DeleteKey(const std::vector<std::string>& args) {
  if (args.size() != 1) Fail(kUsage, "delete-key needs KEY");
  KeyPath k = ParseKey(args[0]);
  // An empty path would direct the deletion at the root itself, so it is stopped here as a usage
  // error.
  if (k.path.empty()) Fail(kUsage, "a root key cannot be deleted");
  LONG rc = RegDeleteKeyW(k.root, k.path.c_str());
  if (rc == ERROR_FILE_NOT_FOUND) Fail(kFailure, "no such key: " + args[0]);
  if (rc != ERROR_SUCCESS) Fail(kFailure, "cannot delete " + args[0] + ": " + Describe(rc));
  return 0;
}

// Prints the direct subkeys' names only, by index until the registry says there are no more. Names
// printed before an error stay on stdout.
int List(const std::vector<std::string>& args) {
  if (args.size() != 1) Fail(kUsage, "list needs KEY");
  Key key(args[0], false);
  for (DWORD index = 0;; ++index) {
    // A key name has at most 255 characters, plus the NUL.
    WCHAR name[256];
    DWORD length = 256;
    LONG rc = RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) Fail(kFailure, "cannot list " + args[0] + ": " + Describe(rc));
    std::printf("%s\n", Utf8(name).c_str());
  }
  return 0;
}

int Export(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) Fail(kUsage, "export needs FILE [KEY]");
  std::u16string key;
  if (args.size() == 2) {
    // The result is dropped; the call matters for its throw, which makes a bad root a usage error.
    // ExportRegFile gets the full text with its root, or an empty key for the whole registry.
    ParseKey(args[1]);  // a clear message for a bad root
    key = Utf16(args[1]);
  }
  std::string bytes, error;
  // The whole export is built in memory before the file is opened, so a failure here does not
  // truncate an existing file.
  if (!selenodia::registry::ExportRegFile(key, &bytes, &error)) Fail(kFailure, error);
  if (args[0] == "-") {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
  }
  std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a write error that appears only then is still caught by
  // the test below.
  out.close();
  if (!out) Fail(kFailure, "cannot write " + args[0] + ": " + std::strerror(errno));
  return 0;
}

// Reads the file completely before ImportRegFile sees any of it, so a read error changes nothing
// in the registry.
int Import(const std::vector<std::string>& args) {
  if (args.size() != 1) Fail(kUsage, "import needs FILE");
  std::ifstream in(args[0], std::ios::binary);
  if (!in) Fail(kFailure, "cannot read " + args[0] + ": " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Fail(kFailure, "cannot read " + args[0]);
  std::string error;
  if (!selenodia::registry::ImportRegFile(bytes, &error)) Fail(kFailure, args[0] + ": " + error);
  return 0;
}

struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>&);
};

// Run searches this table in order; a new command needs an entry here and its lines in kHelp.
const Command kCommands[] = {
    {"query", Query}, {"set", Set},       {"delete", Delete}, {"delete-key", DeleteKey},
    {"list", List},   {"export", Export}, {"import", Import},
};

}  // namespace

// Sets error only when the answer is not 0. Only Failure is caught, so another exception, such as
// one for lack of memory, passes to the caller.
int Run(const std::vector<std::string>& words, std::string* error) {
  if (words.empty()) {
    *error = "no command given (see --help)";
    return kUsage;
  }
  std::vector<std::string> args(words.begin() + 1, words.end());
  for (const Command& c : kCommands) {
    // Command names must match exactly, case included, unlike roots and types.
    if (words[0] != c.name) continue;
    try {
      return c.run(args);
    } catch (const Failure& f) {
      *error = f.message;
      return f.code;
    }
  }
  *error = "unknown command '" + words[0] + "' (see --help)";
  return kUsage;
}

}  // namespace selenodia::regcommand
