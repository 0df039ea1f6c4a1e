// ".reg" export and import. See selenodia/registry.h for the format.
//
// A REGEDIT4 file is the same syntax in the device's ANSI code page: its
// text is converted to UTF-16 as a whole, and so are the bytes of its
// hex(1), hex(2) and hex(7) lists, which hold ANSI strings where version 5
// has UTF-16 ones (as RegSetValueExA converts the string types).
//
// Import first parses the whole text into one Batch, so a malformed line
// is found before anything is touched; the batch then commits all or
// nothing, and a step that fails is reported with its line.

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "registry/internal.h"
#include "registry/store.h"
#include "selenodia/registry.h"
#include "selenodia/text.h"

namespace selenodia::registry {

namespace {

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::string_view kAnsiHeader = "REGEDIT4";
// Checked after a comma has been appended, so it is a threshold and not a hard limit. A
// continuation line starts with two spaces and takes three characters per byte, so it breaks after
// 25 bytes (2 + 25 * 3 = 77) and is 78 long with its backslash.
constexpr size_t kWrapColumn = 77;

// The reverse of ParseFullPath. The root is written by its RootName whatever spelling a caller
// used to name it.
std::u16string JoinPath(KeyId root, const std::vector<std::u16string>& parts) {
  std::u16string out = RootName(root);
  for (const auto& p : parts) {
    out += u'\\';
    out += p;
  }
  return out;
}

// Escapes the same two characters that ParseQuoted unescapes: the name a\b is written "a\\b". Line
// breaks pass through unchanged, so callers must rule them out first.
std::u16string Quote(std::u16string_view s) {
  std::u16string out = u"\"";
  for (char16_t c : s) {
    if (c == u'\\' || c == u'"') out += u'\\';
    out += c;
  }
  out += u'"';
  return out;
}

// A REG_SZ that the quoted form carries exactly: whole characters, one
// terminator at the end and nowhere else, no line breaks.
bool PlainString(const std::string& bytes, std::u16string* text) {
  // Data that is empty or has an odd byte count cannot be terminated UTF-16 text. ValueLine then
  // writes it as hex, which keeps the exact bytes.
  if (bytes.size() < 2 || bytes.size() % 2) return false;
  std::u16string s(bytes.size() / 2, u'\0');
  std::memcpy(s.data(), bytes.data(), bytes.size());
  if (s.back() != 0) return false;
  s.pop_back();
  for (char16_t c : s)
    if (c == 0 || c == u'\r' || c == u'\n') return false;
  *text = std::move(s);
  return true;
}

// Appends the bytes to `line`, moving each full line to `out`. On return `line` holds the
// unfinished last line, which the caller must still write. The text already in `line`, such as the
// value name, counts towards the wrap column.
void AppendHex(std::u16string* line, std::u16string* out, const std::string& bytes) {
  static const char16_t digits[] = u"0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    *line += digits[b >> 4];
    *line += digits[b & 15];
    // The comma, and with it a possible wrap, comes only between bytes. The list therefore never
    // ends in a comma, which ParseHexBytes would reject as an empty item.
    if (i + 1 < bytes.size()) {
      *line += u',';
      if (line->size() >= kWrapColumn) {
        *out += *line;
        *out += u"\\\r\n";
        *line = u"  ";
      }
    }
  }
}

std::u16string ValueLine(const ValueData& v) {
  // The unnamed value is written as a bare @. A value whose name really is "@" goes through Quote
  // and keeps its quotes, so the two stay distinct on import.
  std::u16string line = v.name.empty() ? u"@" : Quote(v.name);
  line += u'=';
  std::u16string text;
  if (v.type == REG_SZ && PlainString(v.bytes, &text)) return line + Quote(text) + u"\r\n";
  // A REG_DWORD of another size falls through to the typed hex form, since eight digits could not
  // show its real length. A stored 31 becomes dword:0000001f.
  if (v.type == REG_DWORD && v.bytes.size() == 4) {
    DWORD dw;
    std::memcpy(&dw, v.bytes.data(), 4);
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", dw);
    return line + text::Utf16(buf) + u"\r\n";
  }
  if (v.type == REG_BINARY) {
    // The plain prefix stands for REG_BINARY alone. Other types carry their number in hex, so type
    // 11 gives hex(b): and ParseData reads it back with the same base.
    line += u"hex:";
  } else {
    char buf[24];
    std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
    line += text::Utf16(buf);
  }
  std::u16string out;
  AppendHex(&line, &out, v.bytes);
  return out + line + u"\r\n";
}

// A name the format cannot carry: a line break would split its line.
bool BreaksLine(std::u16string_view name) { return name.find_first_of(u"\r\n") != std::u16string_view::npos; }

// Writes a key and its subtree. ERROR_INVALID_DATA, with `badName` set, for a
// key or value name that no ".reg" line can hold.
LONG ExportKey(Store* store, KeyId root, std::vector<std::u16string>& parts, KeyId key, std::u16string* out,
               std::u16string* badName) {
  std::u16string path = JoinPath(root, parts);
  // Each key line spells out the full path, so the parts above the exported key are checked as
  // well as the key's own name.
  if (std::any_of(parts.begin(), parts.end(), [](const std::u16string& p) { return BreaksLine(p); })) {
    *badName = path;
    return ERROR_INVALID_DATA;
  }
  *out += u'[' + path + u"]\r\n";
  std::vector<ValueData> values;
  // Values are written before the subkeys because a value line belongs to the nearest [key] line
  // above it.
  LONG rc = store->ListValues(key, &values);
  if (rc != ERROR_SUCCESS) return rc;
  for (const auto& v : values) {
    if (BreaksLine(v.name)) {
      *badName = path + u'\\' + v.name;
      return ERROR_INVALID_DATA;
    }
    *out += ValueLine(v);
  }
  *out += u"\r\n";
  std::vector<std::u16string> names;
  std::vector<KeyId> ids;
  rc = store->ListSubkeys(key, &names, &ids);
  if (rc != ERROR_SUCCESS) return rc;
  for (size_t i = 0; i < names.size(); ++i) {
    // `parts` is shared by the whole recursion and extended for one child at a time. It is popped
    // before rc is tested, so the caller gets it back unchanged even when the child fails.
    parts.push_back(names[i]);
    rc = ExportKey(store, root, parts, ids[i], out, badName);
    parts.pop_back();
    if (rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

// ---- import ----

// A batch with the line of each of its steps.
struct Import {
  Batch batch;
  std::vector<size_t> lines;
};

// Turns the file's bytes into UTF-16, choosing the encoding by the byte order mark. Text without a
// mark is taken as UTF-8.
bool Decode(std::string_view bytes, std::u16string* text, std::string* error) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    bytes.remove_prefix(2);
    if (bytes.size() % 2) {
      *error = "the UTF-16 text ends in the middle of a character";
      return false;
    }
    text->resize(bytes.size() / 2);
    // Characters are put together low byte first, so 41 00 gives 0x0041 whatever the byte order or
    // alignment of the host.
    for (size_t i = 0; i < text->size(); ++i)
      (*text)[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return true;
  }
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
      static_cast<unsigned char>(bytes[1]) == 0xFF) {
    *error = "big-endian UTF-16 is not supported (use UTF-16LE or UTF-8)";
    return false;
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  *text = text::Utf16(bytes);
  return true;
}

// A REGEDIT4 file: its first line that is not blank is REGEDIT4. Read from
// the bytes, since the header decides how the text is encoded.
bool IsAnsiFile(std::string_view bytes) {
  size_t at = bytes.find_first_not_of(" \t\r\n");
  if (at == std::string_view::npos || bytes.substr(at, kAnsiHeader.size()) != kAnsiHeader) return false;
  size_t end = bytes.find_first_not_of(" \t\r", at + kAnsiHeader.size());
  return end == std::string_view::npos || bytes[end] == '\n';
}

// Text in the device's ANSI code page as UTF-16; a byte sequence that the
// code page does not map becomes its default character, as on the device.
bool DecodeAnsi(std::string_view bytes, std::u16string* text, std::string* error) {
  text->clear();
  if (bytes.empty()) return true;
  if (bytes.size() > static_cast<size_t>(INT_MAX / 2)) {
    *error = "the file is too large";
    return false;
  }
  const int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  text->resize(static_cast<size_t>(n));
  if (n == 0 || MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, text->data(), n) != n) {
    *error = "the text cannot be read in the device's code page";
    return false;
  }
  return true;
}

// Also strips a trailing carriage return, because Parse splits at the line feed only and leaves
// the \r of a CRLF pair on the line.
std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r')) s.remove_suffix(1);
  return s;
}

// Reads a quoted string at the start of `s`; leaves `s` after it.
bool ParseQuoted(std::u16string_view* s, std::u16string* out, std::string* what) {
  if (s->empty() || s->front() != u'"') {
    *what = "expected a quoted string";
    return false;
  }
  out->clear();
  // Starts at 1 to skip the opening quote. An escaped quote is consumed together with its
  // backslash, so it cannot end the string. On failure `s` has not moved, but `out` may hold part
  // of the text.
  for (size_t i = 1; i < s->size(); ++i) {
    char16_t c = (*s)[i];
    if (c == u'"') {
      s->remove_prefix(i + 1);
      return true;
    }
    if (c == u'\\') {
      if (i + 1 >= s->size() || ((*s)[i + 1] != u'\\' && (*s)[i + 1] != u'"')) {
        *what = "a backslash in a string must be written \\\\ (or \\\" for a quote)";
        return false;
      }
      c = (*s)[++i];
    }
    *out += c;
  }
  *what = "a string is not closed";
  return false;
}

bool ParseHexBytes(std::u16string_view s, std::string* bytes, std::string* what) {
  bytes->clear();
  s = Trim(s);
  // An empty list is valid and means a value with no data; ValueLine writes such values with
  // nothing after the colon.
  if (s.empty()) return true;
  size_t start = 0;
  while (true) {
    size_t comma = s.find(u',', start);
    std::u16string_view item = Trim(s.substr(start, comma == std::u16string_view::npos ? comma : comma - start));
    // One digit is enough for a byte, so "a" reads as 0a. An empty item, from a doubled or
    // trailing comma, is an error.
    if (item.empty() || item.size() > 2) {
      *what = "a hex list must be bytes like 0a,ff separated by commas";
      return false;
    }
    unsigned value = 0;
    for (char16_t c : item) {
      int d = (c >= u'0' && c <= u'9') ? c - u'0'
              : (c >= u'a' && c <= u'f') ? c - u'a' + 10
              : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                         : -1;
      if (d < 0) {
        *what = "a hex list must be bytes like 0a,ff separated by commas";
        return false;
      }
      value = value * 16 + static_cast<unsigned>(d);
    }
    *bytes += static_cast<char>(value);
    if (comma == std::u16string_view::npos) return true;
    start = comma + 1;
  }
}

bool ParseHexNumber(std::u16string_view s, size_t maxDigits, DWORD* value) {
  // The digit limit is what prevents overflow: eight hex digits just fill the 32 bits of a DWORD.
  if (s.empty() || s.size() > maxDigits) return false;
  DWORD v = 0;
  for (char16_t c : s) {
    int d = (c >= u'0' && c <= u'9') ? c - u'0'
            : (c >= u'a' && c <= u'f') ? c - u'a' + 10
            : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                       : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<DWORD>(d);
  }
  *value = v;
  return true;
}

// What a value line asks: its removal, or a type and bytes.
struct ValueLineData {
  bool remove = false;
  DWORD type = REG_NONE;
  std::string bytes;
};

// Parses the data after '=' of a value line of a version 5 file, or of a
// REGEDIT4 one (`ansi`).
bool ParseData(std::u16string_view data, bool ansi, ValueLineData* value, std::string* what) {
  data = Trim(data);
  if (data == u"-") {
    value->remove = true;
    return true;
  }
  if (!data.empty() && data.front() == u'"') {
    std::u16string text;
    if (!ParseQuoted(&data, &text, what)) return false;
    if (!Trim(data).empty()) {
      *what = "unexpected text after the string";
      return false;
    }
    value->type = REG_SZ;
    value->bytes.assign(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(char16_t));
    return true;
  }
  if (data.substr(0, 6) == u"dword:") {
    DWORD v;
    if (!ParseHexNumber(data.substr(6), 8, &v)) {
      *what = "a dword must be written dword: and up to 8 hex digits";
      return false;
    }
    value->type = REG_DWORD;
    value->bytes.assign(reinterpret_cast<const char*>(&v), 4);
    return true;
  }
  if (data.substr(0, 4) == u"hex:") {
    value->type = REG_BINARY;
    return ParseHexBytes(data.substr(4), &value->bytes, what);
  }
  if (data.substr(0, 4) == u"hex(") {
    size_t close = data.find(u"):");
    DWORD type;
    if (close == std::u16string_view::npos || !ParseHexNumber(data.substr(4, close - 4), 8, &type)) {
      *what = "a typed hex list must start hex(N): with N in hex";
      return false;
    }
    value->type = type;
    if (!ParseHexBytes(data.substr(close + 2), &value->bytes, what)) return false;
    if (ansi && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
      std::u16string wide;
      if (!DecodeAnsi(value->bytes, &wide, what)) return false;
      value->bytes.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t));
    }
    return true;
  }
  *what = "unknown value data (expected \"text\", dword:, hex:, hex(N): or -)";
  return false;
}

bool Parse(const std::u16string& text, bool ansi, Import* import, std::string* error) {
  std::vector<std::u16string_view> lines;
  std::u16string_view all(text);
  size_t start = 0;
  while (start <= all.size()) {
    size_t nl = all.find(u'\n', start);
    lines.push_back(all.substr(start, nl == std::u16string_view::npos ? nl : nl - start));
    if (nl == std::u16string_view::npos) break;
    start = nl + 1;
  }
  size_t i = 0;
  while (i < lines.size() && Trim(lines[i]).empty()) ++i;
  if (i == lines.size() || (!ansi && Trim(lines[i]) != kHeader)) {
    *error = "not a registry file: the first line must be \"Windows Registry Editor Version 5.00\" or REGEDIT4";
    return false;
  }
  ++i;
  enum { kNone, kOpen, kDeleted } section = kNone;
  std::u16string key;
  for (; i < lines.size(); ++i) {
    size_t lineNo = i + 1;
    std::u16string_view line = Trim(lines[i]);
    if (line.empty() || line.front() == u';') continue;
    std::string what;
    auto fail = [&](const std::string& message) {
      *error = "line " + std::to_string(lineNo) + ": " + message;
      return false;
    };
    if (line.front() == u'[') {
      if (line.back() != u']') return fail("a key line must end with ]");
      // Only the start is trimmed: a key name may end in spaces.
      std::u16string_view path = line.substr(1, line.size() - 2);
      while (!path.empty() && (path.front() == u' ' || path.front() == u'\t')) path.remove_prefix(1);
      bool remove = !path.empty() && path.front() == u'-';
      if (remove) path.remove_prefix(1);
      KeyId root = 0;
      std::vector<std::u16string> parts;
      if (ParseFullPath(path, &root, &parts) != ERROR_SUCCESS)
        return fail("bad key path \"" + text::Utf8(path) +
                    "\" (it must start with HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or HKEY_CLASSES_ROOT)");
      if (remove && parts.empty()) return fail("a root key cannot be deleted");
      for (const auto& part : parts)
        if (part.find(u'\0') != std::u16string::npos) return fail("a key name cannot hold a NUL character");
      key = path;
      if (remove) import->batch.DeleteKey(key);
      else import->batch.CreateKey(key);
      import->lines.push_back(lineNo);
      section = remove ? kDeleted : kOpen;
      continue;
    }
    if (section != kOpen)
      return fail(section == kNone ? "a value before the first [key] line" : "a value in a deleted [-key] section");
    std::u16string name;
    std::u16string_view rest = line;
    if (rest.front() == u'@') {
      rest.remove_prefix(1);
    } else if (!ParseQuoted(&rest, &name, &what)) {
      return fail(what);
    }
    if (name.find(u'\0') != std::u16string::npos) return fail("a value name cannot hold a NUL character");
    rest = Trim(rest);
    if (rest.empty() || rest.front() != u'=') return fail("expected = after the value name");
    rest.remove_prefix(1);
    // Hex lists may go on over lines that end with a backslash.
    std::u16string joined;
    std::u16string_view data = Trim(rest);
    if (data.substr(0, 3) == u"hex") {
      joined = data;
      while (!joined.empty() && joined.back() == u'\\') {
        joined.pop_back();
        if (++i >= lines.size()) return fail("a continued hex list ends with the file");
        joined += Trim(lines[i]);
      }
      data = joined;
    }
    ValueLineData value;
    if (!ParseData(data, ansi, &value, &what)) return fail(what);
    if (value.remove) import->batch.DeleteValue(key, name);
    else import->batch.SetValue(key, name, value.type, value.bytes);
    import->lines.push_back(lineNo);
  }
  return true;
}

}  // namespace

bool ExportRegFile(std::u16string_view keyPath, std::string* out, std::string* error) {
  // The text is built aside and copied to `out` at the very end, so a failed export leaves the
  // caller's string as it was.
  std::u16string textOut(kHeader);
  textOut += u"\r\n\r\n";
  {
    std::lock_guard lock(Lock());
    Store* store = Store::Current();
    if (!store) {
      *error = "the registry database cannot be opened";
      return false;
    }
    Store::Transaction t(store, false);
    if (!t.ok()) {
      *error = "the registry database cannot be read";
      return false;
    }
    std::vector<KeyId> roots;
    std::vector<std::u16string> parts;
    KeyId key = 0;
    if (keyPath.empty()) {
      roots = {kLocalMachineId, kCurrentUserId, kClassesRootId};
    } else {
      KeyId root = 0;
      if (ParseFullPath(keyPath, &root, &parts) != ERROR_SUCCESS) {
        *error = "bad key path \"" + text::Utf8(keyPath) + "\"";
        return false;
      }
      // KeyPath overwrites root and parts with the path as the store gives it, so the export does
      // not depend on how the caller spelt it.
      if (!store->FindPath(root, parts, &key) || !KeyPath(store, key, &root, &parts)) {
        *error = "no such key: " + text::Utf8(keyPath);
        return false;
      }
      roots = {root};
    }
    for (KeyId root : roots) {
      // A root's id is also its key id. `parts` is still empty for each root because ExportKey
      // restores it.
      if (keyPath.empty()) key = root;
      std::u16string badName;
      LONG rc = ExportKey(store, root, parts, key, &textOut, &badName);
      if (rc == ERROR_INVALID_DATA) {
        std::u16string shown;
        // Line breaks are shown as \r and \n so that the message stays on one line.
        for (char16_t c : badName) {
          if (c == u'\r') shown += u"\\r";
          else if (c == u'\n') shown += u"\\n";
          else shown += c;
        }
        *error = "\"" + text::Utf8(shown) + "\" has a line break in its name, which a .reg file cannot hold";
        return false;
      }
      if (rc != ERROR_SUCCESS) {
        *error = "the registry cannot be read (error " + std::to_string(rc) + ")";
        return false;
      }
    }
    t.Commit();
  }
  // Byte order mark and low byte first, the layout Decode recognises: "A" is written as 41 00.
  out->assign("\xFF\xFE");
  for (char16_t c : textOut) {
    *out += static_cast<char>(c & 0xFF);
    *out += static_cast<char>(c >> 8);
  }
  return true;
}

bool ImportRegFile(std::string_view bytes, std::string* error) {
  const bool ansi = IsAnsiFile(bytes);
  std::u16string text;
  if (!(ansi ? DecodeAnsi(bytes, &text, error) : Decode(bytes, &text, error))) return false;
  Import import;
  if (!Parse(text, ansi, &import, error)) return false;
  size_t failed = 0;
  LONG rc = import.batch.Commit(&failed);
  if (rc == ERROR_SUCCESS) return true;
  *error = (failed < import.lines.size() ? "line " + std::to_string(import.lines[failed]) + ": " : "") +
           DescribeError(rc);
  return false;
}

}  // namespace selenodia::registry
