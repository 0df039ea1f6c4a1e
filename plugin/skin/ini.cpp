/*
 * ini.cpp: IniDocument, the lax reader of skin files.
 *
 * A file is bytes: lines end at LF, "#" starts a comment anywhere, lines are
 * trimmed of TAB, LF, VT, FF, CR and SPACE, a line starting "[" names a
 * section (outer brackets stripped), other lines are key=value with key and
 * value kept exactly. Nothing is case-folded or converted until GetString.
 * Whatever is not understood is skipped.
 */
#include "skin.h"

#include <cstdint>
#include <vector>

namespace {

// Turns the bytes of a skin file into typed settings in two stages. LoadFile cuts the bytes into
// lines and AddLine files each key under the section current_ points to, a pointer that is set
// only during a load. Later lookups go through Find and convert the stored text each time they are
// asked. The TryGet methods answer false for a missing or unreadable value and leave the output
// untouched, which the Get methods turn into the caller's default.
bool IsTrimmed(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

/* Parses `raw` as a classic-locale `stream >> int32/uint32` would. */
bool ParseInteger(const std::string& raw, bool isUnsigned, uint32_t* out) {
  // The prefix counts only at the very start of the value. With a blank or sign before it the
  // number is decimal and stops at the x, so "-0x10" reads as 0.
  const bool hex = raw.size() > 2 && raw[0] == '0' && (raw[1] == 'x' || raw[1] == 'X');
  const unsigned base = hex ? 16 : 10;
  size_t i = 0;
  const size_t n = raw.size();
  while (i < n && IsTrimmed(raw[i])) ++i;
  bool negative = false;
  if (i < n && (raw[i] == '+' || raw[i] == '-')) {
    negative = raw[i] == '-';
    ++i;
  }
  if (hex && i + 1 < n && raw[i] == '0' && (raw[i + 1] == 'x' || raw[i + 1] == 'X')) i += 2;

  // Wider than the result so that an overlong number stays visibly out of range instead of
  // wrapping back into it.
  uint64_t magnitude = 0;
  bool anyDigit = false;
  for (; i < n; ++i) {
    const char c = raw[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      // Ends the number without failing: "12px" reads as 12.
      break;
    }
    anyDigit = true;
    // Anything past 2^33 is out of range for both results; stop growing.
    if (magnitude <= (uint64_t{1} << 33)) magnitude = magnitude * base + digit;
  }
  if (!anyDigit) return false;

  // A minus sign is accepted here and wraps modulo 2^32, so "-1" gives 0xFFFFFFFF.
  if (isUnsigned) {
    if (magnitude > 0xFFFFFFFFu) return false;
    const uint32_t m = static_cast<uint32_t>(magnitude);
    *out = negative ? 0u - m : m;
    return true;
  }
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not. Hex
  // gets no exception, so "0xFFFFFFFF" fails as signed and can only be read as unsigned.
  if (negative ? magnitude > 0x80000000u : magnitude > 0x7FFFFFFFu) return false;
  const uint32_t m = static_cast<uint32_t>(magnitude);
  *out = negative ? 0u - m : m;
  return true;
}

}  // namespace

const std::string* IniSection::Find(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void IniSection::Add(const std::string& key, const std::string& value) {
  values_.emplace(key, value);  // keeps an existing key's value
}

/* One line of the file, without its LF. */
void IniDocument::AddLine(std::string line) {
  // Cut before trimming, so that blanks in front of the comment go as well. There is no escape:
  // "A=#12" stores an empty value for A.
  const size_t hash = line.find('#');
  if (hash != std::string::npos) line.erase(hash);
  size_t begin = 0;
  size_t end = line.size();
  while (begin < end && IsTrimmed(line[begin])) ++begin;
  while (end > begin && IsTrimmed(line[end - 1])) --end;
  if (begin == end) return;

  // Runs of brackets are stripped on both sides, so "[[Date]]" names Date, but blanks inside them
  // stay part of the name.
  if (line[begin] == '[') {
    while (begin < end && (line[begin] == '[' || line[begin] == ']')) ++begin;
    while (end > begin && (line[end - 1] == '[' || line[end - 1] == ']')) --end;
    // A line such as "[]" leaves current_ as it was, so the keys after it still go to the previous
    // section.
    if (begin == end) return;
    // A section name seen again continues the same entry, where the first value of a key still
    // wins.
    current_ = &sections_[line.substr(begin, end - begin)];
    return;
  }
  // Keys ahead of the first section header belong nowhere and are dropped.
  if (!current_) return;
  const std::string text = line.substr(begin, end - begin);
  // Only the first equals sign splits: "a = b=c" gives the key "a " with its blank and the value "
  // b=c", so a lookup of "a" does not find it.
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return;
  current_->Add(text.substr(0, equals), text.substr(equals + 1));
}

// The old contents go first, so a file that cannot be opened leaves the document empty. After a
// read error the answer is false too, but the complete lines read before it remain.
bool IniDocument::LoadFile(const WCHAR* path) {
  sections_.clear();
  current_ = nullptr;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;

  std::vector<char> chunk(4096);
  std::string pending;  // the bytes of the line being read
  bool atEnd = false;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, NULL)) break;
    if (got == 0) {
      atEnd = true;
      break;
    }
    size_t start = 0;
    for (size_t i = 0; i < got; ++i) {
      if (chunk[i] != '\n') continue;
      // Joins the part carried over from earlier chunks with the rest of the line, since a line
      // may cross a 4096-byte boundary.
      pending.append(chunk.data() + start, i - start);
      AddLine(std::move(pending));
      // A moved-from string has unspecified contents, so it is cleared before it collects the next
      // line.
      pending.clear();
      start = i + 1;
    }
    pending.append(chunk.data() + start, got - start);
  }
  CloseHandle(file);
  // The last line needs no LF; a line cut short by a read error is dropped.
  if (atEnd && !pending.empty()) AddLine(std::move(pending));
  current_ = nullptr;
  return atEnd;
}

const std::string* IniDocument::Find(const char* section, const char* key) const {
  auto it = sections_.find(section);
  return it == sections_.end() ? nullptr : it->second.Find(key);
}

bool IniDocument::TryGetInt(const char* section, const char* key, LONG* value) const {
  const std::string* raw = Find(section, key);
  uint32_t bits;
  if (!raw || !ParseInteger(*raw, false, &bits)) return false;
  *value = static_cast<LONG>(bits);
  return true;
}

bool IniDocument::TryGetUInt(const char* section, const char* key, DWORD* value) const {
  const std::string* raw = Find(section, key);
  uint32_t bits;
  if (!raw || !ParseInteger(*raw, true, &bits)) return false;
  *value = bits;
  return true;
}

// Goes through the signed parser, so "2" and "-1" are true, while a word such as "yes" fails for
// want of a digit.
bool IniDocument::TryGetBool(const char* section, const char* key, bool* value) const {
  LONG number;
  if (!TryGetInt(section, key, &number)) return false;
  *value = number != 0;
  return true;
}

bool IniDocument::TryGetString(const char* section, const char* key, WideString* value) const {
  const std::string* raw = Find(section, key);
  if (!raw) return false;
  // A key present with nothing after the equals sign succeeds and overrides the default. It is
  // handled apart because MultiByteToWideChar fails on a length of 0.
  if (raw->empty()) {
    value->clear();
    return true;
  }
  if (raw->size() > 0x7FFFFFFF) return false;
  const int length = static_cast<int>(raw->size());
  // The first call only measures. With an explicit length no terminator is counted, so the size is
  // exactly that of the text.
  const int needed = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, raw->data(), length, NULL, 0);
  if (needed <= 0) return false;
  WideString wide(static_cast<size_t>(needed), WCHAR{0});
  const int done = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, raw->data(), length, wide.data(), needed);
  if (done <= 0) return false;
  wide.resize(static_cast<size_t>(done));
  *value = std::move(wide);
  return true;
}

LONG IniDocument::GetInt(const char* section, const char* key, LONG defaultValue) const {
  LONG value;
  return TryGetInt(section, key, &value) ? value : defaultValue;
}

DWORD IniDocument::GetUInt(const char* section, const char* key, DWORD defaultValue) const {
  DWORD value;
  return TryGetUInt(section, key, &value) ? value : defaultValue;
}

bool IniDocument::GetBool(const char* section, const char* key, bool defaultValue) const {
  bool value;
  return TryGetBool(section, key, &value) ? value : defaultValue;
}

WideString IniDocument::GetString(const char* section, const char* key,
                                  const WideString& defaultValue) const {
  WideString value;
  return TryGetString(section, key, &value) ? value : defaultValue;
}
