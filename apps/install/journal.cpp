// The record of installed applications and the journal of a run. See journal.h.

#include "journal.h"

#include <windows.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "kernel/kernel.h"
#include "package.h"
#include "selenodia/device.h"
#include "selenodia/registry.h"
#include "selenodia/text.h"

namespace selenodia::install {

namespace fs = std::filesystem;
using text::Utf16;
using text::Utf8;

namespace {

// Keeps an application's record in the registry and, beside it, a checksummed text journal from
// which an interrupted installation or removal can be finished or taken back. During a run,
// Journal gathers file, folder and registry entries in memory; Write puts them on disk as a whole,
// Close drops the file, and the destructor undoes a journal that was written and not closed.
// Recover reads a journal left behind and compares it with the record: an installation counts as
// committed when the record holds the journal's token, a removal when the record is gone. Entries
// must therefore be written before the changes they describe, and the record's batch is the
// deciding step.
const char16_t kAppsKey[] = u"Software\\Apps";

/* The record's key as a batch names it. */
std::u16string RecordKey(const std::u16string& app) { return u"HKLM\\" + std::u16string(kAppsKey) + u"\\" + app; }

/* A journal larger than this is no journal of ours. */
constexpr std::uintmax_t kMaxJournal = 16u << 20;

// Asks for the size first, then the data. A missing value or one of another type gives an empty
// list.
std::vector<std::u16string> MultiString(HKEY key, const char16_t* name) {
  std::vector<std::u16string> out;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_MULTI_SZ) return out;
  std::u16string data(size / 2 + 1, u'\0');
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    return out;
  data.resize(size / 2);
  for (size_t at = 0; at < data.size();) {
    size_t end = data.find(u'\0', at);
    if (end == std::u16string::npos) end = data.size();
    // Empty strings are dropped, which also drops the closing NUL: "a", NUL, "b", NUL, NUL is five
    // units and gives "a" and "b".
    if (end > at) out.push_back(data.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::u16string String(HKEY key, const char16_t* name) {
  WCHAR buffer[1024] = {};
  // One unit is held back, so 1023 of the 1024 can be filled and the zeroed last one ends the
  // string. A longer value fails the query and reads as empty.
  DWORD type = 0, size = sizeof buffer - sizeof(WCHAR);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return u"";
  return buffer;
}

// A 64-bit FNV-1a hash over the bytes, padded to 16 digits so that the journal's last line has a
// fixed length.
std::string Checksum(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  char out[20];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// Upper case is refused, so a checksum, token or byte string has just one valid spelling.
bool LowerHex(std::string_view s, size_t length) {
  if (s.size() != length) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

/* A path as the journal writes it: components joined by '/', each a name
 * a device file can have (not empty, ".", "..", no control character,
 * '\' or ':'). */
bool JournalPath(std::string_view path) {
  if (path.empty()) return false;
  size_t at = 0;
  while (true) {
    // With no further '/', find gives npos and min turns it into the end of the path.
    const size_t end = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, end - at);
    // An empty part covers a leading, a doubled and a trailing '/': "a/" ends in an empty part and
    // is refused.
    if (part.empty() || part == "." || part == "..") return false;
    for (unsigned char c : part)
      if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
    if (end == path.size()) return true;
    at = end + 1;
  }
}

/* The host path of a journal path; false for one that would leave the
 * device. */
bool HostOfJournalPath(const std::string& path, fs::path* host) {
  // "Windows/a.dll" becomes "\Windows\a.dll", the device form that HostPath takes.
  std::u16string device = u"\\" + Utf16(path);
  for (char16_t& c : device)
    if (c == u'/') c = u'\\';
  return kernel::HostPath(device.c_str(), host);
}

// The opposite of HostOfJournalPath. A host path outside the files' root would come out with ".."
// parts, which JournalPath refuses on reading.
std::string Relative(const fs::path& host) {
  return host.lexically_relative(device::FilesRoot()).generic_string();
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  // The leading 'x' keeps the field from being empty: no bytes give "x", so the line still splits
  // into the right number of fields.
  std::string out = "x";
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

bool FromHex(std::string_view text, std::string* bytes) {
  // A valid text is 'x' and pairs of digits, so its length is odd: "x4100" is five characters for
  // two bytes.
  if (text.empty() || text[0] != 'x' || text.size() % 2 != 1 || !LowerHex(text.substr(1), text.size() - 1))
    return false;
  bytes->clear();
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 1; i < text.size(); i += 2) bytes->push_back(static_cast<char>(digit(text[i]) << 4 | digit(text[i + 1])));
  return true;
}

/* A name's UTF-16 units as little-endian bytes, and back (false for an odd
 * count), so that any name the registry holds is kept exactly. */
std::string UnitBytes(const std::u16string& text) {
  // The low byte goes first, so the letter A (0x0041) becomes 41 00.
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

bool FromUnitBytes(const std::string& bytes, std::u16string* text) {
  if (bytes.size() % 2) return false;
  text->clear();
  // The casts to unsigned char stop a byte of 0x80 or more from spreading its sign over the other
  // half of the unit.
  for (size_t i = 0; i < bytes.size(); i += 2)
    text->push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
  return true;
}

/* The fields of a line, split at single spaces (empty fields kept). */
std::vector<std::string_view> Fields(std::string_view line) {
  // Keeping empty fields lets a doubled or trailing space change the field count, by which
  // ParseJournal refuses the line.
  std::vector<std::string_view> out;
  for (size_t at = 0;;) {
    const size_t space = line.find(' ', at);
    out.push_back(line.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at));
    if (space == std::string_view::npos) return out;
    at = space + 1;
  }
}

bool Decimal(std::string_view text, unsigned long long* value) {
  // Nineteen digits stay below 2^64 (about 1.8e19), so the multiplication below cannot overflow.
  // Twenty digits could.
  if (text.empty() || text.size() > 19) return false;
  *value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    *value = *value * 10 + static_cast<unsigned long long>(c - '0');
  }
  return true;
}

/* A key as a batch names it: a root's short name, then components that
 * are neither empty nor hold a NUL. */
bool BatchKey(std::u16string_view key) {
  for (const char16_t* root : {u"HKLM", u"HKCU", u"HKCR"}) {
    const std::u16string_view name(root);
    if (key.substr(0, 4) != name) continue;
    if (key.size() == 4) return true;
    // Refuses a longer word that merely begins with a root's name, such as HKLMX.
    if (key[4] != u'\\') return false;
    for (size_t at = 5;;) {
      const size_t end = std::min(key.find(u'\\', at), key.size());
      const std::u16string_view part = key.substr(at, end - at);
      // "HKLM\" ends in an empty part and is refused. A NUL would cut the key short where it is
      // passed on as a C string.
      if (part.empty() || part.find(u'\0') != std::u16string_view::npos) return false;
      if (end == key.size()) return true;
      at = end + 1;
    }
  }
  return false;
}

/* A root of the registry and the name a batch gives it. */
struct Root {
  HKEY key;
  const char16_t* name;
};
const Root kRoots[] = {{HKEY_LOCAL_MACHINE, u"HKLM"}, {HKEY_CURRENT_USER, u"HKCU"}, {HKEY_CLASSES_ROOT, u"HKCR"}};

// The map key of a value. The NUL between key and name keeps apart key "HKLM\A" with name "B\C"
// and key "HKLM\A\B" with name "C", since a value's name may hold a backslash.
std::string Folded(const std::u16string& key, const std::u16string& name) {
  return Utf8(FoldedPath(key + u'\0' + name));
}

/* Where ReadKey reads names and data, once for the whole walk: a name of
 * the longest the registry has, data grown to the largest value met. */
struct ReadBuffers {
  std::vector<WCHAR> name = std::vector<WCHAR>(16384);
  std::string data = std::string(4096, '\0');
};

/* Adds the values of `key` (named `path`) and of its subkeys to `state`. */
void ReadKey(HKEY key, const std::u16string& path, RegistryState* state, ReadBuffers& buffers) {
  std::vector<WCHAR>& name = buffers.name;
  std::string& data = buffers.data;
  for (DWORD i = 0;; ++i) {
    // The lengths are set anew in each round, because the call overwrites them with what it found.
    DWORD length = static_cast<DWORD>(name.size()), type = 0, size = static_cast<DWORD>(data.size());
    LONG rc = RegEnumValueW(key, i, name.data(), &length, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    // `size` now holds the bytes needed. The buffer grows, stays grown for later values, and the
    // same index is read again.
    if (rc == ERROR_MORE_DATA) {
      data.resize(size);
      length = static_cast<DWORD>(name.size());
      rc = RegEnumValueW(key, i, name.data(), &length, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    }
    if (rc != ERROR_SUCCESS) break;
    const std::u16string valueName(name.data(), length);
    state->values[Folded(path, valueName)] = {path, valueName, type, data.substr(0, size)};
  }
  // The names are collected before the descent, since each recursive call overwrites the shared
  // name buffer.
  std::vector<std::u16string> subkeys;
  for (DWORD i = 0;; ++i) {
    DWORD length = static_cast<DWORD>(name.size());
    if (RegEnumKeyExW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name.data(), length);
  }
  for (const std::u16string& sub : subkeys) {
    const std::u16string subPath = path + u"\\" + sub;
    // This subtree is left out of the walk, so changes there are neither seen as differences nor
    // put back by an undo.
    if (lstrcmpiW(subPath.c_str(), u"HKLM\\System\\State") == 0) continue;
    HKEY child = nullptr;
    // A subkey that cannot be opened is passed over and its values are missing from the state.
    if (RegOpenKeyExW(key, sub.c_str(), 0, 0, &child) != ERROR_SUCCESS) continue;
    ReadKey(child, subPath, state, buffers);
    RegCloseKey(child);
  }
}

/* The values of the key named `path` ("HKLM\X") and its subkeys. */
RegistryState ReadKeyState(const std::u16string& path) {
  RegistryState state;
  ReadBuffers buffers;
  const size_t slash = path.find(u'\\');
  for (const Root& root : kRoots) {
    // Without a backslash the whole path is compared, so "HKLM" alone matches and `rest` is empty,
    // which opens the root itself.
    if (path.compare(0, slash, root.name) != 0) continue;
    HKEY key = nullptr;
    const std::u16string rest = slash == std::u16string::npos ? u"" : path.substr(slash + 1);
    if (RegOpenKeyExW(root.key, rest.c_str(), 0, 0, &key) != ERROR_SUCCESS) break;
    ReadKey(key, path, &state, buffers);
    RegCloseKey(key);
  }
  return state;
}

/* Puts back the registry's part of a journal, as one batch: each value it
 * kept as it was (the first it says of a value counts), and under each
 * key it kept whole, every value it did not list goes. Values that are as
 * they were are not written. */
LONG UndoRegistry(const std::vector<RegistryEntry>& entries) {
  if (entries.empty()) return ERROR_SUCCESS;
  // emplace keeps the entry already there, which is how the first word on a value wins. KeepKey's
  // entries thus outrank what KeepChanges adds later for the same value.
  std::map<std::string, const RegistryEntry*> kept;
  for (const RegistryEntry& e : entries)
    if (e.kind == RegistryEntry::kValue) kept.emplace(Folded(e.key, e.name), &e);
  const RegistryState now = ReadRegistryState();
  registry::Batch batch;
  // Only values are deleted here, so a subkey made since stays, though empty.
  for (const RegistryEntry& e : entries) {
    if (e.kind != RegistryEntry::kKey) continue;
    for (const auto& [folded, v] : ReadKeyState(e.key).values)
      if (!kept.count(folded)) batch.DeleteValue(v.key, v.name);
  }
  for (const auto& [folded, e] : kept) {
    auto it = now.values.find(folded);
    // Type and bytes must both agree: the same four bytes under another type are still written
    // back.
    const bool same = it != now.values.end() && it->second.type == e->type && it->second.bytes == e->bytes;
    if (e->present && !same) batch.SetValue(e->key, e->name, e->type, e->bytes);
    // A value that was absent before is deleted only if it exists now. One kept as 1 that now
    // reads 2 was set back to 1 by the line above.
    if (!e->present && it != now.values.end()) batch.DeleteValue(e->key, e->name);
  }
  return batch.size() ? batch.Commit() : ERROR_SUCCESS;
}

}  // namespace

RegistryState ReadRegistryState() {
  RegistryState state;
  for (const Root& root : kRoots) {
    RegistryState part = ReadKeyState(root.name);
    // The map keys begin with the root's name, so no two roots can clash in the merge.
    state.values.merge(part.values);
  }
  return state;
}

unsigned long long ProcessStart(int process) {
  if (process <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(process) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // After the program's name in parentheses (which may hold anything):
  // fields 3 (the state) to 21, then 22, the start time.
  const size_t close = stat.rfind(')');
  // For a process that does not exist the text is empty, there is no parenthesis, and the answer
  // is 0, meaning unknown.
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // Passes over fields 3 to 21, nineteen in all, so the next read is field 22.
  for (int i = 3; i <= 21 && fields >> field; ++i) {
  }
  unsigned long long start = 0;
  return fields >> start ? start : 0;
}

// The start time tells the journal's process from a later one given the same id. An unknown start
// (0) never counts as running.
bool ProcessRuns(int process, unsigned long long start) { return start != 0 && ProcessStart(process) == start; }

Record ReadRecord(const std::u16string& app) {
  Record r;
  HKEY key = nullptr;
  std::u16string path = std::u16string(kAppsKey) + u"\\" + app;
  // The code is kept so that a caller can tell a key that is absent from one that could not be
  // opened.
  r.opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, &key);
  if (r.opened != ERROR_SUCCESS) return r;
  r.installed = true;
  r.txn = String(key, u"Txn");
  r.installDir = String(key, u"InstlDir");
  if (r.installDir.empty()) r.installDir = String(key, u"InstallDir");  // the earlier installer's record
  r.setupDll = String(key, u"SetupDLL");
  r.files = MultiString(key, u"Files");
  for (std::u16string& f : r.files)
    if (f.empty() || f[0] != u'\\') f = r.installDir + u"\\" + f;  // the earlier record named files alone
  r.folders = MultiString(key, u"Dirs");
  r.keys = MultiString(key, u"RegKeys");
  r.kept = MultiString(key, u"Kept");
  RegCloseKey(key);
  return r;
}

void WriteRecord(const std::u16string& app, const Record& record, registry::Batch* batch) {
  const std::u16string key = RecordKey(app);
  // Deleting and writing in one batch leaves nothing of an earlier record: an old SetupDLL or Kept
  // value would otherwise outlive a record that has none.
  batch->DeleteKey(key);
  batch->SetDword(key, u"Instl", 1);
  batch->SetString(key, u"InstlDir", record.installDir);
  batch->SetMultiString(key, u"Files", record.files);
  batch->SetMultiString(key, u"Dirs", record.folders);
  batch->SetMultiString(key, u"RegKeys", record.keys);
  if (!record.kept.empty()) batch->SetMultiString(key, u"Kept", record.kept);
  if (!record.setupDll.empty()) batch->SetString(key, u"SetupDLL", record.setupDll);
  // The mark of a committed installation: Recover compares it with the journal's token.
  batch->SetString(key, u"Txn", record.txn);
}

void DeleteRecord(const std::u16string& app, registry::Batch* batch) { batch->DeleteKey(RecordKey(app)); }

// For "dir/a.dll" and ".old" this is "dir/.a.dll.old". Being in the same folder, the file can
// change places with its target by a plain rename.
fs::path Beside(const fs::path& target, const char* suffix) {
  return target.parent_path() / ("." + target.filename().string() + suffix);
}

std::string FormatJournal(const JournalText& journal) {
  std::string text = "txn " + journal.token + "\nkind " + (journal.install ? "install" : "remove") + "\n";
  if (journal.holder > 0)
    text += "holder " + std::to_string(journal.holder) + " " + std::to_string(journal.holderStart) + "\n";
  for (const JournalEntry& e : journal.entries) {
    switch (e.kind) {
      // 2 is a file kept aside, 1 one with an earlier version, 0 a new one. ParseJournal turns 2
      // into both `kept` and `hadEarlier`.
      case JournalEntry::kFile: text += std::string("file ") + (e.kept ? "2 " : e.hadEarlier ? "1 " : "0 "); break;
      case JournalEntry::kFolder: text += "folder "; break;
      case JournalEntry::kObsolete: text += "obsolete "; break;
    }
    // The path ends the line, so it may hold spaces without any escaping.
    text += e.path + "\n";
  }
  for (const RegistryEntry& e : journal.registry) {
    if (e.kind == RegistryEntry::kKey) {
      text += "regkey " + Hex(UnitBytes(e.key)) + "\n";
    } else if (e.present) {
      text += "regvalue 1 " + Hex(UnitBytes(e.key)) + " " + Hex(UnitBytes(e.name)) + " " + std::to_string(e.type) + " " +
              Hex(e.bytes) + "\n";
    } else {
      text += "regvalue 0 " + Hex(UnitBytes(e.key)) + " " + Hex(UnitBytes(e.name)) + "\n";
    }
  }
  // The checksum covers all the lines above it, and being last it also shows a journal that was
  // cut short.
  return text + "end " + Checksum(text) + "\n";
}

bool ParseJournal(const std::string& text, JournalText* journal) {
  *journal = JournalText{};
  if (text.empty() || text.back() != '\n') return false;
  // The search starts before the final newline and so finds the one that ends the line above;
  // `body` is then where "end " begins.
  const size_t last = text.rfind('\n', text.size() - 2);
  const size_t body = last == std::string::npos ? 0 : last + 1;
  // Of the last line, 4 characters are "end " and 1 is the newline, hence the 5 taken off; what
  // remains must be the checksum of everything before `body`.
  if (text.compare(body, 4, "end ") != 0 || text.substr(body + 4, text.size() - body - 5) != Checksum(text.substr(0, body)))
    return false;
  bool haveToken = false, haveKind = false;
  for (size_t at = 0; at < body;) {
    const size_t end = text.find('\n', at);
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return false;
    const std::string_view word = line.substr(0, space), rest = line.substr(space + 1);
    if (!haveToken) {  // the token first, then the kind
      // 24 digits are the three groups of eight that the constructor prints.
      if (word != "txn" || !LowerHex(rest, 24)) return false;
      journal->token = rest;
      haveToken = true;
      continue;
    }
    if (!haveKind) {
      if (word != "kind" || (rest != "install" && rest != "remove")) return false;
      journal->install = rest == "install";
      haveKind = true;
      continue;
    }
    if (word == "holder") {
      const std::vector<std::string_view> f = Fields(rest);
      unsigned long long process = 0;
      // The holder may come once and before any entry. The id must fit a positive int, as it is
      // narrowed below.
      if (journal->holder || !journal->entries.empty() || !journal->registry.empty() || f.size() != 2 ||
          !Decimal(f[0], &process) || process == 0 || process > 0x7FFFFFFF || !Decimal(f[1], &journal->holderStart))
        return false;
      journal->holder = static_cast<int>(process);
      continue;
    }
    if (word == "regkey" || word == "regvalue") {
      const std::vector<std::string_view> f = Fields(rest);
      RegistryEntry r;
      std::string key, name;
      unsigned long long type = 0;
      if (word == "regkey") {
        if (f.size() != 1 || !FromHex(f[0], &key)) return false;
        r.kind = RegistryEntry::kKey;
      } else {
        r.present = !f.empty() && f[0] == "1";
        // A present value has five fields (flag, key, name, type, data), an absent one three. The
        // count is tested before the flag is read, so f[0] exists.
        if (f.size() != (r.present ? 5u : 3u) || (f[0] != "0" && f[0] != "1") || !FromHex(f[1], &key) ||
            !FromHex(f[2], &name))
          return false;
        if (r.present && (!Decimal(f[3], &type) || type > 0xFFFFFFFFull || !FromHex(f[4], &r.bytes))) return false;
        r.type = static_cast<unsigned long>(type);
      }
      // For a "regkey" line `name` is still empty and passes. An empty name is also valid for a
      // value: it is the key's default value.
      if (!FromUnitBytes(key, &r.key) || !FromUnitBytes(name, &r.name) || r.name.find(u'\0') != std::u16string::npos ||
          !BatchKey(r.key))
        return false;
      journal->registry.push_back(std::move(r));
      continue;
    }
    if (!journal->registry.empty()) return false;  // the registry's part comes last
    JournalEntry e;
    if (word == "file") {
      // In "1 Windows/my app.exe" the flag is the first character and the path starts at the
      // third, spaces included.
      if (rest.size() < 2 || rest[0] < '0' || rest[0] > '2' || rest[1] != ' ') return false;
      e.kind = JournalEntry::kFile;
      e.hadEarlier = rest[0] != '0';
      e.kept = rest[0] == '2';
      e.path = rest.substr(2);
    } else if (word == "folder") {
      e.kind = JournalEntry::kFolder;
      e.path = rest;
    } else if (word == "obsolete") {
      e.kind = JournalEntry::kObsolete;
      e.path = rest;
    } else {
      return false;
    }
    if (!JournalPath(e.path)) return false;
    journal->entries.push_back(std::move(e));
  }
  // The kind is read only after the token, so having it means both were there.
  return haveKind;
}

// Collects in memory only; nothing is on disk until Write. The process id and its start time let a
// later Recover see whether this run is still going.
Journal::Journal(const std::u16string& app, const char* kind) : path_(PathOf(app)) {
  std::random_device random;
  char token[40];
  std::snprintf(token, sizeof token, "%08x%08x%08x", random(), random(), random());
  text_.token = token;
  text_.install = std::string(kind) == "install";
  text_.holder = static_cast<int>(getpid());
  text_.holderStart = ProcessStart(text_.holder);
}

Journal::~Journal() {
  // A run that leaves early without Close gets its registry changes taken back here.
  if (written_) Undo();
}

// To be called before anything under the key changes, because the values are read now. The key's
// own entry comes with them, so an undo also removes values that were added since.
void Journal::KeepKey(const std::u16string& key) {
  text_.registry.push_back({RegistryEntry::kKey, key, u"", false, 0, ""});
  for (const auto& [folded, v] : ReadKeyState(key).values)
    text_.registry.push_back({RegistryEntry::kValue, v.key, v.name, true, v.type, v.bytes});
}

// `before` is the state from ahead of the hooks. The differences are only added in memory, so a
// Write must follow for Recover to know of them.
bool Journal::KeepChanges(const RegistryState& before) {
  hooksRan_ = true;
  const RegistryState now = ReadRegistryState();
  bool changed = false;
  for (const auto& [folded, v] : before.values) {
    auto it = now.values.find(folded);
    // Unchanged values are skipped. A value that was changed or deleted is kept with its earlier
    // type and bytes.
    if (it != now.values.end() && it->second.type == v.type && it->second.bytes == v.bytes) continue;
    text_.registry.push_back({RegistryEntry::kValue, v.key, v.name, true, v.type, v.bytes});
    changed = true;
  }
  for (const auto& [folded, v] : now.values) {
    // A value unknown to `before` is new, and is noted as absent so that an undo deletes it.
    if (before.values.count(folded)) continue;
    text_.registry.push_back({RegistryEntry::kValue, v.key, v.name, false, 0, ""});
    changed = true;
  }
  return changed;
}

// Puts back the registry only, not files. The caller must have restored those first, since Close
// then deletes the journal that Recover would have worked from.
void Journal::Undo() {
  if (hooksRan_) UndoRegistry(text_.registry);  // else the run changed no value
  Close();
}

void Journal::File(const fs::path& host, bool hadEarlier, bool kept) {
  // A kept file counts as having an earlier one, the same pairing the flag 2 gives when the
  // journal is read.
  text_.entries.push_back({JournalEntry::kFile, hadEarlier || kept, Relative(host), kept});
}

void Journal::Folder(const fs::path& host) {
  text_.entries.push_back({JournalEntry::kFolder, false, Relative(host)});
}

void Journal::Obsolete(const fs::path& host) {
  text_.entries.push_back({JournalEntry::kObsolete, false, Relative(host)});
}

bool Journal::Write(std::string* error) {
  if (path_.empty()) {
    *error = "the application's name cannot name its journal";
    return false;
  }
  std::error_code ec;
  fs::path folder = path_.parent_path();
  if (!written_) {  // the journal's folder, made for it: a later write keeps it listed
    madeFolders_.clear();
    // Climbs from the journal's folder to the first parent that exists and puts each in front, so
    // outer folders are listed before inner ones.
    for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path())
      madeFolders_.insert(madeFolders_.begin(), {JournalEntry::kFolder, false, Relative(p)});
    fs::create_directories(folder, ec);
    if (ec) {
      *error = "cannot make " + folder.string() + ": " + ec.message();
      return false;
    }
  }
  // The folders go into a copy; added to text_ itself, they would be listed again with each
  // further write.
  JournalText text = text_;
  text.entries.insert(text.entries.end(), madeFolders_.begin(), madeFolders_.end());
  fs::path temp = Beside(path_, ".new");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << FormatJournal(text);
    // Flushing before the test brings out a failed write, such as on a full disk, while the
    // earlier journal is still in place.
    out.flush();
    if (!out) {
      *error = "cannot write " + path_.string();
      out.close();
      fs::remove(temp, ec);
      return false;
    }
  }
  // The rename swaps the journal as a whole, so a reader finds either the earlier text or the new
  // one.
  fs::rename(temp, path_, ec);
  if (ec) {
    *error = "cannot write " + path_.string() + ": " + ec.message();
    return false;
  }
  // From here on the destructor undoes the run unless Close comes first.
  written_ = true;
  return true;
}

void Journal::Close() {
  std::error_code ec;
  fs::remove(path_, ec);
  // Done only if this run made the folder. With another journal in it the removal fails and the
  // error is ignored.
  if (!madeFolders_.empty()) fs::remove(path_.parent_path(), ec);  // only when empty
  written_ = false;
}

std::u16string Journal::Token() const { return Utf16(text_.token); }

fs::path Journal::PathOf(const std::u16string& app) {
  fs::path host;
  // An empty path means the name gives no host path: Write then fails, and Recover finds nothing
  // to do.
  if (!kernel::HostPath((u"\\Windows\\AppMgr\\" + app + u".journal").c_str(), &host)) return {};
  return host;
}

Journal::Recovery Journal::Recover(const std::u16string& app, int* holder) {
  const fs::path path = PathOf(app);
  if (path.empty()) return Recovery::kNone;
  std::error_code ec;
  fs::remove(Beside(path, ".new"), ec);  // a journal never finished: nothing had changed yet
  if (!fs::is_regular_file(path, ec)) return Recovery::kNone;

  JournalText journal;
  struct Entry {
    JournalEntry::Kind kind;
    bool hadEarlier, kept;
    fs::path host;
  };
  std::vector<Entry> entries;
  // Stays false until size, reading, checksum, syntax and every path have passed. No file of the
  // application is touched before that, so a damaged journal changes nothing.
  bool whole = false;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size <= kMaxJournal) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    whole = in.good() || in.eof();
    whole = whole && ParseJournal(text, &journal);
    for (const JournalEntry& e : journal.entries) {
      fs::path host;
      whole = whole && HostOfJournalPath(e.path, &host);
      entries.push_back({e.kind, e.hadEarlier, e.kept, host});
    }
  }
  if (!whole) {
    fs::path aside = path;
    aside += ".bad";
    fs::rename(path, aside, ec);
    // If it cannot be renamed it is deleted, so that the next run does not meet the same
    // unreadable journal.
    if (ec) fs::remove(path, ec);
    return Recovery::kSetAside;
  }

  // A journal that names this very process is not taken as live, and one without a holder has
  // start time 0, which ProcessRuns answers with false.
  if (journal.holder != static_cast<int>(getpid()) && ProcessRuns(journal.holder, journal.holderStart)) {
    if (holder) *holder = journal.holder;
    return Recovery::kLive;
  }
  const Record record = ReadRecord(app);
  const bool install = journal.install;
  // For an installation a record alone is not enough: it may be that of an earlier version, whose
  // token differs. A removal is committed once the record is gone.
  const bool committed = install ? record.installed && Utf8(record.txn) == journal.token : !record.installed;
  if (!committed) UndoRegistry(journal.registry);
  // Backwards, so that if a file is listed more than once the latest step is taken back first.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->kind != JournalEntry::kFile) continue;
    // ".old" is the earlier version a run moved out of the way, ".kept" a file that an
    // installation put aside and a later removal returns.
    const fs::path old = Beside(it->host, ".old"), kept = Beside(it->host, ".kept");
    if (committed) {
      fs::remove(old, ec);
      // A removal puts the file it kept aside back.
      if (!install && it->kept && !fs::exists(fs::symlink_status(it->host, ec))) fs::rename(kept, it->host, ec);
    } else if (fs::exists(fs::symlink_status(old, ec))) {
      // Replaces whatever the run had put there. With no ".old" file the earlier one was not yet
      // moved, and it is left as it is.
      fs::rename(old, it->host, ec);
    } else if (install && it->kept && fs::exists(fs::symlink_status(kept, ec))) {
      fs::rename(kept, it->host, ec);
    } else if (install && !it->hadEarlier) {
      // Only for files that had no earlier version; one with hadEarlier set and no ".old" is still
      // the original and must stay.
      fs::remove(it->host, ec);
    }
    // A half-written new version is of no use in either outcome.
    fs::remove(Beside(it->host, ".new"), ec);
  }
  // Obsolete files go only after a commit, as an undone run still needs them. A library in use is
  // left where it is.
  if (committed)
    for (const Entry& e : entries)
      if (e.kind == JournalEntry::kObsolete && !kernel::LibraryInUse(e.host)) fs::remove(e.host, ec);
  // After the file steps, so that a recovery cut short during them finds the journal again, and
  // before the folders, since the journal's own folder may be listed and has to be empty to go.
  fs::remove(path, ec);
  // True in two of the four cases: an installation not committed and a removal that was. Going
  // backwards removes inner folders before the outer ones that hold them.
  if (committed != install)  // an undone installation's folders, a completed removal's
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->kind == JournalEntry::kFolder) fs::remove(it->host, ec);  // only when empty
  return committed ? Recovery::kCompleted : Recovery::kUndone;
}

}  // namespace selenodia::install
