// The journal a killed installer run leaves (Journal::Recover): the input
// is one byte choosing the application (bit 0: "Selenodia", recorded as
// installed by the run of token kToken, or "Fresh", not installed), then
// \Windows\AppMgr\NAME.journal itself, on a device that holds both
// applications' files, staged and set-aside copies, another program's
// files and empty folders. Whatever the journal says, the next run
// neither crashes nor loops, and changes only what a journal read whole
// names (a file, its staged, set-aside and kept copies, an obsolete file,
// an empty folder, registry values) and the journal itself; a torn or damaged journal
// (ParseJournal refuses it) changes nothing but is set aside. A journal
// that is read is the text FormatJournal makes of what was read.
#include <windows.h>

#include <fstream>
#include <map>
#include <set>
#include <utility>

#include "fuzz_support.h"
#include "journal.h"
#include "kernel/kernel.h"
#include "selenodia/device.h"
#include "selenodia/text.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;
namespace fs = std::filesystem;
namespace install = selenodia::install;

namespace {

const char kToken[] = "0123456789abcdef01234567";

// The device's files before the journal is read (a trailing '/': a folder).
const char* const kLayout[] = {
    "Program Files/Selenodia/Selenodia.dll",
    "Program Files/Selenodia/.Selenodia.dll.old",
    "Program Files/Selenodia/Default.skn",
    "Program Files/Selenodia/.Default.skn.new",
    "Program Files/Selenodia/img/",
    "Program Files/Fresh/a.txt",
    "Program Files/Fresh/.a.txt.old",
    "Program Files/Fresh/.b.txt.new",
    "Program Files/Other/other.dll",
    "Program Files/Empty/",
    "Windows/AppMgr/Selenodia.dll",
    "Windows/AppMgr/Other.journal",
    "Windows/other.dll",
    "My Documents/notes.txt",
    "Temp/",
};

const char* const kTop[] = {"Program Files", "Windows", "My Documents", "Temp"};

using Snapshot = std::map<std::string, std::string>;  // host path: contents, or "<folder>"

Snapshot Take() {
  Snapshot out;
  const fs::path root = selenodia::device::FilesRoot();
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    std::string& v = out[e.path().native()];
    if (e.is_directory()) {
      v = fs::is_empty(e.path()) ? "<empty folder>" : "<folder>";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      v.assign(std::istreambuf_iterator<char>(in), {});
    }
  }
  return out;
}

Snapshot baseline;  // the device laid out
uint64_t inputs = 0;

void Lay() {
  const fs::path root = selenodia::device::FilesRoot();
  for (const char* top : kTop) fs::remove_all(root / top);
  for (const char* entry : kLayout) {
    const std::string e = entry;
    if (e.back() == '/') fs::create_directories(root / e);
    else FuzzDevice().WriteFile(e, "contents of " + e);
  }
  baseline = Take();
}

// Puts back what an input changed (`now`: the files after it).
void Restore(const Snapshot& now) {
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (!baseline.count(it->first)) fs::remove_all(it->first);
  for (const auto& [p, v] : baseline) {
    auto it = now.find(p);
    if (it != now.end() && it->second == v) continue;
    if (v[0] == '<') {
      fs::create_directories(p);
    } else {
      fs::remove_all(p);
      std::ofstream(p, std::ios::binary | std::ios::trunc) << v;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDevice();
  Lay();
  HKEY key = nullptr;
  FuzzCheck(RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Apps\\Selenodia"), 0, nullptr, 0, 0, nullptr, &key,
                            nullptr) == ERROR_SUCCESS,
            "the record is made");
  const std::u16string token(kToken, kToken + sizeof kToken - 1), dir = u"\\Program Files\\Selenodia";
  RegSetValueExW(key, TEXT("Txn"), 0, REG_SZ, reinterpret_cast<const BYTE*>(token.c_str()),
                 DWORD((token.size() + 1) * 2));
  RegSetValueExW(key, TEXT("InstlDir"), 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                 DWORD((dir.size() + 1) * 2));
  RegCloseKey(key);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::u16string app = data[0] & 1 ? u"Fresh" : u"Selenodia";
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fs::path journalPath = install::Journal::PathOf(app);
  FuzzCheck(!journalPath.empty(), "the application has a journal");
  std::ofstream(journalPath, std::ios::binary | std::ios::trunc) << text;

  // What the journal may change, if it is read whole (host paths).
  install::JournalText journal;
  const bool whole = install::ParseJournal(text, &journal);
  const std::string journalHost = journalPath.native(), bad = journalHost + ".bad";
  std::set<std::string> mayChange{journalHost, install::Beside(journalPath, ".new").native(), bad};
  std::set<std::string> emptyFolders;
  bool maps = true;
  if (whole) {
    FuzzCheck(install::FormatJournal(journal) == text, "a journal read whole is the text of what was read");
    for (const install::JournalEntry& e : journal.entries) {
      // The path as Recover maps it: UTF-8, '/' between components.
      std::u16string u16 = u"\\" + selenodia::text::Utf16(e.path);
      for (char16_t& c : u16)
        if (c == u'/') c = u'\\';
      fs::path host;
      if (!selenodia::kernel::HostPath(u16.c_str(), &host)) {
        maps = false;
        continue;
      }
      const fs::path rel = host.lexically_relative(selenodia::device::FilesRoot());
      FuzzCheck(!rel.empty() && *rel.begin() != "..", "a journal path stays on the device");
      switch (e.kind) {
        case install::JournalEntry::kFile:
          mayChange.insert({host.native(), install::Beside(host, ".old").native(),
                            install::Beside(host, ".new").native(), install::Beside(host, ".kept").native()});
          break;
        case install::JournalEntry::kObsolete: mayChange.insert(host.native()); break;
        case install::JournalEntry::kFolder: emptyFolders.insert(host.native()); break;
      }
    }
  }
  Snapshot before = baseline;  // Restore put the device back after the last input
  before[journalHost] = text;
  const install::Journal::Recovery done = install::Journal::Recover(app);
  const Snapshot after = Take();

  FuzzCheck((done == install::Journal::Recovery::kSetAside) == !(whole && maps),
            "a journal is set aside exactly when it cannot be read whole");
  FuzzCheck(!after.count(journalHost), "the journal is gone once it has been read");
  std::set<std::string> paths;
  for (const auto& [p, v] : before) paths.insert(p);
  for (const auto& [p, v] : after) paths.insert(p);
  for (const std::string& p : paths) {
    const auto b = std::as_const(before).find(p);
    const auto a = after.find(p);
    const bool same = b != before.end() && a != after.end() && b->second == a->second;
    if (same) continue;
    if (whole && maps) {
      if (mayChange.count(p)) continue;
      if (emptyFolders.count(p) && b != before.end() && b->second == "<empty folder>" && a == after.end()) continue;
      // A folder that became empty or not because of what it holds.
      if (b != before.end() && a != after.end() && b->second[0] == '<' && a->second[0] == '<') continue;
    } else if (p == journalHost || p == bad) {
      continue;
    }
    std::fprintf(stderr, "changed: %s\n", p.c_str());
    FuzzCheck(false, "nothing changes but what a journal read whole names");
  }
  Restore(after);
  if (++inputs % 256 == 0) FuzzCheck(Take() == baseline, "the device is laid out again after each input");
  return 0;
}
