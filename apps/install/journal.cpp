// The record of installed applications and the journal of a run. See journal.h.

#include "journal.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "kernel/kernel.h"
#include "selenodia/device.h"
#include "selenodia/registry.h"
#include "selenodia/text.h"

namespace selenodia::install {

namespace fs = std::filesystem;
using text::Utf16;
using text::Utf8;

namespace {

const char16_t kAppsKey[] = u"Software\\Apps";

/* The record's key as a batch names it. */
std::u16string RecordKey(const std::u16string& app) { return u"HKLM\\" + std::u16string(kAppsKey) + u"\\" + app; }

/* A journal larger than this is no journal of ours. */
constexpr std::uintmax_t kMaxJournal = 16u << 20;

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
    if (end > at) out.push_back(data.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::u16string String(HKEY key, const char16_t* name) {
  WCHAR buffer[1024] = {};
  DWORD type = 0, size = sizeof buffer - sizeof(WCHAR);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return u"";
  return buffer;
}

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
    const size_t end = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, end - at);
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
  std::u16string device = u"\\" + Utf16(path);
  for (char16_t& c : device)
    if (c == u'/') c = u'\\';
  return kernel::HostPath(device.c_str(), host);
}

std::string Relative(const fs::path& host) {
  return host.lexically_relative(device::FilesRoot()).generic_string();
}

}  // namespace

Record ReadRecord(const std::u16string& app) {
  Record r;
  HKEY key = nullptr;
  std::u16string path = std::u16string(kAppsKey) + u"\\" + app;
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
  RegCloseKey(key);
  return r;
}

void WriteRecord(const std::u16string& app, const Record& record, registry::Batch* batch) {
  const std::u16string key = RecordKey(app);
  batch->DeleteKey(key);
  batch->SetDword(key, u"Instl", 1);
  batch->SetString(key, u"InstlDir", record.installDir);
  batch->SetMultiString(key, u"Files", record.files);
  batch->SetMultiString(key, u"Dirs", record.folders);
  batch->SetMultiString(key, u"RegKeys", record.keys);
  if (!record.setupDll.empty()) batch->SetString(key, u"SetupDLL", record.setupDll);
  batch->SetString(key, u"Txn", record.txn);
}

void DeleteRecord(const std::u16string& app, registry::Batch* batch) { batch->DeleteKey(RecordKey(app)); }

fs::path Beside(const fs::path& target, const char* suffix) {
  return target.parent_path() / ("." + target.filename().string() + suffix);
}

std::string FormatJournal(const JournalText& journal) {
  std::string text = "txn " + journal.token + "\nkind " + (journal.install ? "install" : "remove") + "\n";
  for (const JournalEntry& e : journal.entries) {
    switch (e.kind) {
      case JournalEntry::kFile: text += std::string("file ") + (e.hadEarlier ? "1 " : "0 "); break;
      case JournalEntry::kFolder: text += "folder "; break;
      case JournalEntry::kObsolete: text += "obsolete "; break;
    }
    text += e.path + "\n";
  }
  return text + "end " + Checksum(text) + "\n";
}

bool ParseJournal(const std::string& text, JournalText* journal) {
  *journal = JournalText{};
  if (text.empty() || text.back() != '\n') return false;
  const size_t last = text.rfind('\n', text.size() - 2);
  const size_t body = last == std::string::npos ? 0 : last + 1;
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
    JournalEntry e;
    if (word == "file") {
      if (rest.size() < 2 || (rest[0] != '0' && rest[0] != '1') || rest[1] != ' ') return false;
      e.kind = JournalEntry::kFile;
      e.hadEarlier = rest[0] == '1';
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
  return haveKind;
}

Journal::Journal(const std::u16string& app, const char* kind) : path_(PathOf(app)) {
  std::random_device random;
  char token[40];
  std::snprintf(token, sizeof token, "%08x%08x%08x", random(), random(), random());
  text_.token = token;
  text_.install = std::string(kind) == "install";
}

Journal::~Journal() {
  if (written_) Close();
}

void Journal::File(const fs::path& host, bool hadEarlier) {
  text_.entries.push_back({JournalEntry::kFile, hadEarlier, Relative(host)});
}

void Journal::Folder(const fs::path& host) { text_.entries.push_back({JournalEntry::kFolder, false, Relative(host)}); }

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
  JournalText text = text_;
  std::vector<JournalEntry> made;
  for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path())
    made.insert(made.begin(), {JournalEntry::kFolder, false, Relative(p)});
  text.entries.insert(text.entries.end(), made.begin(), made.end());
  fs::create_directories(folder, ec);
  madeFolder_ = !made.empty();
  fs::path temp = Beside(path_, ".new");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << FormatJournal(text);
    out.flush();
    if (!out) {
      *error = "cannot write " + path_.string();
      return false;
    }
  }
  fs::rename(temp, path_, ec);
  if (ec) {
    *error = "cannot write " + path_.string() + ": " + ec.message();
    return false;
  }
  written_ = true;
  return true;
}

void Journal::Close() {
  std::error_code ec;
  fs::remove(path_, ec);
  if (madeFolder_) fs::remove(path_.parent_path(), ec);  // only when empty
  written_ = false;
}

std::u16string Journal::Token() const { return Utf16(text_.token); }

fs::path Journal::PathOf(const std::u16string& app) {
  fs::path host;
  if (!kernel::HostPath((u"\\Windows\\AppMgr\\" + app + u".journal").c_str(), &host)) return {};
  return host;
}

Journal::Recovery Journal::Recover(const std::u16string& app) {
  const fs::path path = PathOf(app);
  if (path.empty()) return Recovery::kNone;
  std::error_code ec;
  fs::remove(Beside(path, ".new"), ec);  // a journal never finished: nothing had changed yet
  if (!fs::is_regular_file(path, ec)) return Recovery::kNone;

  JournalText journal;
  struct Entry {
    JournalEntry::Kind kind;
    bool hadEarlier;
    fs::path host;
  };
  std::vector<Entry> entries;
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
      entries.push_back({e.kind, e.hadEarlier, host});
    }
  }
  if (!whole) {
    fs::path aside = path;
    aside += ".bad";
    fs::rename(path, aside, ec);
    if (ec) fs::remove(path, ec);
    return Recovery::kSetAside;
  }

  const Record record = ReadRecord(app);
  const bool install = journal.install;
  const bool committed = install ? record.installed && Utf8(record.txn) == journal.token : !record.installed;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->kind != JournalEntry::kFile) continue;
    const fs::path old = Beside(it->host, ".old");
    if (committed) {
      fs::remove(old, ec);
    } else if (fs::exists(fs::symlink_status(old, ec))) {
      fs::rename(old, it->host, ec);
    } else if (install && !it->hadEarlier) {
      fs::remove(it->host, ec);
    }
    fs::remove(Beside(it->host, ".new"), ec);
  }
  if (committed)
    for (const Entry& e : entries)
      if (e.kind == JournalEntry::kObsolete && !kernel::LibraryInUse(e.host)) fs::remove(e.host, ec);
  fs::remove(path, ec);
  if (committed != install)  // an undone installation's folders, a completed removal's
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->kind == JournalEntry::kFolder) fs::remove(it->host, ec);  // only when empty
  return committed ? Recovery::kCompleted : Recovery::kUndone;
}

}  // namespace selenodia::install
