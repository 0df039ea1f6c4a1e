// selenodia-install: the device's installer of packages.
//
//   install PACKAGE      installs a Cabinet package (FILE.cab) or, for
//                        development, a package folder; a package path
//                        starting with '\' is a device path (every one is
//                        when the device started the installer)
//   remove NAME          removes the application NAME
//   list                 lists the installed applications
//   pack FOLDER OUT.cab  writes the Cabinet of a package folder that holds
//                        a _setup.xml: that file and every file it names
//                        (the host's user only: refused when the device
//                        started the installer)
//   trust CERT.pem       adds a certificate to the device's store: packages
//                        it signs install without a question (the host's
//                        user only, as pack)
//   --answer BUTTON      answers the next question: yes, no, ok, cancel,
//                        abort, retry or ignore (repeat for more)
//   --no-wait            refuses to run while another run works on the
//                        device, instead of waiting for it
//
// The installer's questions (its own about a package's publisher, the
// setup library's message boxes) are answered by --answer in order, else
// on the screen of the device window when one is open, else on the
// terminal when standard input is one; only with nobody to ask do they
// take their default. Each question and its answer is printed.
//
// A package's code runs only with the user's agreement: a Cabinet signed
// (Authenticode) by a certificate of the device's store installs at once;
// any other package (unsigned, a stranger's signature, a folder) is
// installed only when the user answers yes to the question about its
// publisher, before its setup library is loaded or any file is written.
// A signature that does not verify refuses the package.
//
// One run at a time works on a device: an installation or removal holds
// the lock file "install.lock" in the device folder (flock) from its start
// to its end; a second run waits for it, saying so in one line.
//
// An installation runs in the device's order: the package is read and
// checked whole (over the installer's limits, a damaged Cabinet, a
// _setup.xml naming a file the package lacks, a path that would leave the
// device or is too long for the host: refused before anything changes),
// files the package would take from another application are refused, and
// the libraries it replaces must not be in use (but the Today item's own,
// which the setup library switches off) before its setup library is loaded
// from a temporary folder and Install_Init called. Then the files are
// extracted and copied (a file nobody owns that stands in the way is kept
// aside, and comes back at removal), the registry values written, the
// application recorded under HKLM\Software\Apps\NAME, and Install_Exit
// called (with failure counts of 0: it is called only once everything is
// in place); when it answers codeINSTALL_EXIT_UNINSTALL the application is
// removed again. A removal checks that none of its libraries is in use,
// calls Uninstall_Init, deletes the files, folders and keys the package
// installed, puts back what it kept aside, then calls Uninstall_Exit. A
// hook that cancels stops before anything is copied or deleted. Files are
// staged beside their places and swapped in, and the registry's changes
// (the package's values and the record) committed as one batch, so a
// failure leaves the earlier state; the journal, written before the first
// hook, keeps the registry values the hooks change, so that a failed,
// refused or killed run puts them back too. A run that is killed leaves
// its journal, and the next installation or removal of the application
// completes or undoes what it began. Temporary folders go when the run
// ends, however it ends (a guard process removes them when the installer
// is gone), and a run removes those that an earlier one left.
//
// Test seam: with SELENODIA_INSTALL_PAUSE=FILE in the environment an
// installation, once its files are in place and before its registry's
// commit, creates FILE and waits until FILE is gone.
//
// Errors: one line on stderr, exit 2 for bad arguments, 1 for a refused
// package or a failure.

#include <windows.h>

#include <ce_setup.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cab.h"
#include "journal.h"
#include "kernel/kernel.h"
#include "package.h"
#include "selenodia/automation.h"
#include "selenodia/desktop.h"
#include "selenodia/device.h"
#include "selenodia/programs.h"
#include "selenodia/registry.h"
#include "selenodia/screen.h"
#include "selenodia/text.h"
#include "signature.h"
#include "user/user.h"
#include "todayitems.h"

namespace fs = std::filesystem;
namespace install = selenodia::install;
namespace automation = selenodia::automation;
using selenodia::text::Utf16;
using selenodia::text::Utf8;

namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

const char kHelp[] =
    "usage: selenodia-install [device options] [--answer yes|no|ok|cancel|abort|retry|ignore]... [--no-wait] COMMAND ARGS\n"
    "\n"
    "commands:\n"
    "  install PACKAGE      install a package: a Cabinet file (build/package/Selenodia.cab)\n"
    "                       or a package folder (build/package); a path starting with '\\'\n"
    "                       is one on the device\n"
    "  remove NAME          remove the installed application NAME (Selenodia)\n"
    "  list                 list the installed applications\n"
    "  pack FOLDER OUT.cab  write the Cabinet file of a package folder holding _setup.xml\n"
    "  trust CERT.pem       trust the publisher of this certificate: packages it signs\n"
    "                       install without a question\n"
    "\n"
    "A package not signed by a trusted publisher installs only when the question\n"
    "about its publisher is answered yes. The installer's and the setup library's\n"
    "questions are answered by --answer in order, else in the device window when\n"
    "one is open, else on the terminal; with nobody to ask they take their default.\n"
    "One installation or removal runs on a device at a time: another waits for\n"
    "it, or with --no-wait is refused. A package is refused when it goes over the\n"
    "installer's limits:\n"
    "  ";
const char kHelpAfterLimits[] =
    ".\n"
    "\n"
    "device options:\n";

const char16_t kAppsKey[] = u"Software\\Apps";
const char16_t kCertificates[] = u"\\Windows\\Certificates";

struct Failure {
  int code;
  std::string message;
};

[[noreturn]] void Fail(int code, const std::string& message) { throw Failure{code, message}; }

/* Whether anything (a file, a folder, a link) is at `path`; never throws. */
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

/* The host path of a device path, refusing one that leaves the device or
 * that the host's file system cannot name (a name over NAME_MAX bytes, a
 * path over PATH_MAX). */
fs::path HostOf(const std::u16string& devicePath) {
  fs::path host;
  if (!selenodia::kernel::HostPath(devicePath.c_str(), &host))
    Fail(kFailure, "refused: \"" + Utf8(devicePath) + "\" leaves the device");
  size_t longest = 0;
  for (const fs::path& part : host) longest = std::max(longest, part.native().size());
  if (longest > NAME_MAX || host.native().size() >= PATH_MAX)
    Fail(kFailure, "refused: \"" + Utf8(devicePath) + "\" is too long for the host's file system (" +
                       (longest > NAME_MAX ? "a name of " + std::to_string(longest) + " bytes, at most " +
                                                 std::to_string(NAME_MAX)
                                           : std::to_string(host.native().size()) + " bytes, at most " +
                                                 std::to_string(PATH_MAX - 1)) +
                       ")");
  return host;
}

/* One line for a copy that failed: running out of room says so. */
std::string CopyError(const std::error_code& ec) {
  if (ec == std::errc::no_space_on_device || ec == std::errc::file_too_large) return "no space left";
  return ec.message();
}

/* ---- Temporary folders ---------------------------------------------------- */

/* The temporary folders of this run. A guard process, started first,
 * removes them when the installer is gone, however it ended (a setup
 * library that crashed, a run killed); the run itself removes them as it
 * ends normally. */
class Leftovers {
 public:
  /* Starts the guard. */
  static void Guard() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const pid_t guard = fork();
    if (guard < 0) {
      close(fds[0]);
      close(fds[1]);
      return;
    }
    if (guard == 0) {
      // The guard: every line the installer writes is a folder; the pipe's
      // end is the installer's.
      close(fds[1]);
      const int null = open("/dev/null", O_RDWR);
      for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
      std::string text;
      char buffer[4096];
      for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;)
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR) break;
      std::error_code ec;
      for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        fs::remove_all(text.substr(at, end - at), ec);
      _exit(0);
    }
    close(fds[0]);
    pipe_ = fds[1];
  }

  /* A folder of the run, for the guard. */
  static void Add(const fs::path& folder) {
    if (pipe_ < 0) return;
    const std::string line = folder.native() + "\n";
    if (write(pipe_, line.data(), line.size()) < 0) return;  // no guard: the run's own end removes it
  }

  /* A temporary folder on the host for this run: $TMPDIR (or /tmp)
   * "/selenodia-install-PID-XXXXXX". */
  static fs::path MakeHostFolder() {
    std::string pattern = (HostTemp() / ("selenodia-install-" + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) Fail(kFailure, "cannot make a temporary folder in " + HostTemp().string());
    Add(pattern);
    return pattern;
  }

  /* Removes what earlier runs left: the host's folders of runs whose
   * process is gone, and the device's \Temp\setup-* (no other run works on
   * the device while this one holds the lock). */
  static void RemoveStale() {
    std::error_code ec;
    const std::string prefix = "selenodia-install-";
    for (fs::directory_iterator it(HostTemp(), ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const long process = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (process <= 0 || (kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH)) {
        std::error_code gone;
        fs::remove_all(it->path(), gone);
      }
    }
    fs::path temp;
    if (!selenodia::kernel::HostPath(u"\\Temp", &temp)) return;
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string().rfind("setup-", 0) == 0 && IsFolder(it->path())) {
        std::error_code gone;
        fs::remove_all(it->path(), gone);
      }
  }

 private:
  static fs::path HostTemp() {
    const char* temp = std::getenv("TMPDIR");
    return temp && *temp ? fs::path(temp) : fs::path("/tmp");
  }

  static inline int pipe_ = -1;
};

/* ---- One run at a time ----------------------------------------------------- */

/* The device's installer lock, held from Take to the end of the process. */
class InstallerLock {
 public:
  InstallerLock() = default;
  InstallerLock(const InstallerLock&) = delete;
  InstallerLock& operator=(const InstallerLock&) = delete;
  ~InstallerLock() {
    if (fd_ >= 0) close(fd_);
  }

  /* Takes the lock; another run holding it is waited for (`wait`, with one
   * line saying so) or refuses this one. */
  void Take(bool wait) {
    const fs::path file = selenodia::device::Folder() / "install.lock";
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) Fail(kFailure, "cannot open " + file.string() + ": " + std::strerror(errno));
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) Fail(kFailure, "cannot lock " + file.string() + ": " + std::strerror(errno));
      std::string holder;
      for (const selenodia::kernel::FileHolder& h : selenodia::kernel::FileHolders(file))
        holder = " (process " + std::to_string(h.process) + ")";
      const std::string other = "another run of the installer" + holder + " works on this device";
      if (!wait) Fail(kFailure, "refused: " + other + " (--no-wait)");
      std::fprintf(stderr, "selenodia-install: %s: waiting for it to end\n", other.c_str());
      while (flock(fd_, LOCK_EX) != 0)
        if (errno != EINTR) Fail(kFailure, "cannot lock " + file.string() + ": " + std::strerror(errno));
    }
  }

 private:
  int fd_ = -1;
};

/* The test seam: waits while the file SELENODIA_INSTALL_PAUSE names is
 * there, after making it. */
void PauseForTest() {
  const char* file = std::getenv("SELENODIA_INSTALL_PAUSE");
  if (!file || !*file) return;
  { std::ofstream(file) << getpid() << "\n"; }
  while (Exists(file)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

/* ---- The package -------------------------------------------------------- */

class Package {
 public:
  ~Package() {
    std::error_code ec;
    if (!temp_.empty()) fs::remove_all(temp_, ec);
  }

  /* Reads and checks the package at `where`. */
  void Open(const std::string& where) {
    fs::path path = where;
    // Started by the device, the installer takes device paths only.
    if ((!where.empty() && where[0] == '\\') || selenodia::programs::StartedByDevice()) path = HostOf(Utf16(where));
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      OpenFolder(path);
    } else if (fs::is_regular_file(path, ec)) {
      OpenCabinet(path);
    } else {
      Fail(kUsage, "no package at " + where);
    }
  }

  const install::Plan& plan() const { return plan_; }
  fs::path File(const std::string& name) const { return contents_.at(name); }
  install::Publisher publisher() const { return publisher_; }

 private:
  void OpenFolder(const fs::path& folder) {
    std::error_code ec;
    std::set<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      std::error_code kind;
      if (name[0] == '.' || it->is_directory(kind)) continue;
      names.insert(name);
      contents_[name] = it->path();
    }
    if (ec) Fail(kFailure, "cannot read " + folder.string() + ": " + ec.message());
    if (names.count("_setup.xml")) {
      names.erase("_setup.xml");
      ReadPlan(contents_["_setup.xml"], names);
      return;
    }
    if (!names.count("Selenodia.dll"))
      Fail(kUsage, "not a package folder (neither _setup.xml nor Selenodia.dll): " + folder.string());
    plan_ = install::EarlierFormPlan(names);
  }

  void OpenCabinet(const fs::path& cab) {
    temp_ = Leftovers::MakeHostFolder();
    std::string error;
    fs::path scratch = temp_ / "signature";
    fs::create_directory(scratch);
    publisher_ = install::CheckSignature(cab, HostOf(kCertificates), scratch, &error);
    if (publisher_ == install::Publisher::kBroken) Fail(kFailure, "refused: " + error);
    fs::path files = temp_ / "files";
    fs::create_directory(files);
    if (!install::ReadCabinet(cab, files, &contents_, &error)) Fail(kFailure, "refused: " + error);
    if (!contents_.count("_setup.xml")) Fail(kFailure, "refused: " + cab.filename().string() + " holds no _setup.xml");
    std::set<std::string> names;
    for (const auto& [name, file] : contents_)
      if (name != "_setup.xml") names.insert(name);
    ReadPlan(contents_["_setup.xml"], names);
  }

  void ReadPlan(const fs::path& document, const std::set<std::string>& names) {
    std::ifstream in(document, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!in.good() && !in.eof()) Fail(kFailure, "cannot read " + document.string());
    if (!install::ReadPlan(text, names, &plan_, &error)) Fail(kFailure, "refused: " + error);
  }

  fs::path temp_;
  std::map<std::string, fs::path> contents_;
  install::Plan plan_;
  install::Publisher publisher_ = install::Publisher::kUnsigned;
};

/* Commits the registry's part of a run, all or nothing. */
void CommitRegistry(const selenodia::registry::Batch& batch) {
  LONG rc = batch.Commit();
  if (rc != ERROR_SUCCESS) Fail(kFailure, "cannot write the registry: " + selenodia::registry::DescribeError(rc));
}

/* ---- Files ----------------------------------------------------------------- */

/* Puts files in place or takes them away, undoing everything on failure:
 * new files are staged beside their places, earlier ones moved aside (or,
 * when nobody owned them, kept aside for good). */
class FileSwap {
 public:
  ~FileSwap() {
    if (!committed_) Undo();
  }

  /* A file to place; `keep`: the one there now is nobody's, and is kept. */
  void Stage(const fs::path& source, const fs::path& target, bool keep = false) {
    fs::path temp = install::Beside(target, ".new");
    std::error_code ec;
    fs::remove(temp, ec);
    entries_.push_back({target, temp, {}, false, keep});
    if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec))
      Fail(kFailure, "cannot copy to " + target.string() + ": " + CopyError(ec));
  }

  /* A file to take away (at removal). */
  void Drop(const fs::path& target) { entries_.push_back({target, {}, {}, false, false}); }

  void Swap() {
    for (Entry& e : entries_) {
      std::error_code ec;
      if (IsFolder(e.target)) Fail(kFailure, "cannot replace " + e.target.string() + ": a folder is in the way");
      if (Exists(e.target)) {
        e.backup = install::Beside(e.target, e.keep ? ".kept" : ".old");
        fs::remove(e.backup, ec);
        fs::rename(e.target, e.backup, ec);
        if (ec) {
          e.backup.clear();
          Fail(kFailure, "cannot replace " + e.target.string() + ": " + ec.message());
        }
      }
      if (e.temp.empty()) continue;
      fs::rename(e.temp, e.target, ec);
      if (ec) Fail(kFailure, "cannot install " + e.target.string() + ": " + ec.message());
      e.placed = true;
    }
  }

  void Commit() {
    committed_ = true;
    std::error_code ec;
    for (Entry& e : entries_)
      if (!e.backup.empty() && !e.keep) fs::remove(e.backup, ec);
  }

 private:
  struct Entry {
    fs::path target, temp, backup;
    bool placed, keep;
  };

  void Undo() {
    std::error_code ec;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->placed) fs::remove(it->target, ec);
      if (!it->backup.empty()) fs::rename(it->backup, it->target, ec);
      if (!it->temp.empty()) fs::remove(it->temp, ec);
    }
  }

  std::vector<Entry> entries_;
  bool committed_ = false;
};

/* Folders made for an installation; removed again unless kept. */
class MadeFolders {
 public:
  ~MadeFolders() {
    if (kept_) return;
    std::error_code ec;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ec);
  }
  /* Makes the folder and its missing parents. */
  void Make(const fs::path& folder) {
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty() && !Exists(p); p = p.parent_path()) missing.push_back(p);
    std::error_code ec;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (!fs::create_directory(*it, ec) && ec) Fail(kFailure, "cannot make " + it->string() + ": " + CopyError(ec));
      made_.push_back(*it);
    }
    if (!IsFolder(folder)) Fail(kFailure, "cannot make " + folder.string() + ": a file is in the way");
  }
  void Keep() { kept_ = true; }

 private:
  std::vector<fs::path> made_;
  bool kept_ = false;
};

/* ---- Libraries in use ------------------------------------------------------- */

/* The libraries of the Today screen's enabled items (folded device paths):
 * it holds them while it shows the items, and lets them go when a setup
 * library switches its item off. */
std::unordered_set<std::u16string> TodayItemLibraries() {
  std::unordered_set<std::u16string> libraries;
  for (const TodayItemEntry& item : ReadTodayItems())
    if (item.enabled) libraries.insert(install::FoldedPath(item.dll));
  return libraries;
}

/* Refuses the run when one of `files` (host paths, with their device
 * paths) is a library that a process of the device has loaded, naming the
 * processes and what to close. `spared` libraries (folded device paths)
 * are not checked. `verb` is what the run would do: "replace", "delete". */
void RefuseInUse(const std::vector<fs::path>& files, const std::vector<std::u16string>& devicePaths, const char* verb,
                 const std::unordered_set<std::u16string>& spared = {}) {
  for (size_t i = 0; i < files.size(); ++i) {
    if (spared.count(install::FoldedPath(devicePaths[i])) || !selenodia::kernel::LibraryInUse(files[i])) continue;
    std::string by;
    for (const selenodia::kernel::FileHolder& h : selenodia::kernel::FileHolders(files[i]))
      by += (by.empty() ? "" : ", ") + Utf8(h.program) + " (process " + std::to_string(h.process) + ")";
    const bool item = TodayItemLibraries().count(install::FoldedPath(devicePaths[i])) != 0;
    Fail(kFailure, std::string("cannot ") + verb + " " + Utf8(devicePaths[i]) + ": it is in use by " +
                       (by.empty() ? "a program of the device" : by) + "; " +
                       (item ? "switch its Today item off in the Today settings"
                             : "close what uses it there (an item's options, a window of that program)") +
                       " or close the program, then try again");
  }
}

/* Completes or undoes what a killed run of `app` left (see journal.h). */
void Recover(const std::u16string& app) {
  int holder = 0;
  switch (install::Journal::Recover(app, &holder)) {
    case install::Journal::Recovery::kSetAside:
      std::fprintf(stderr, "selenodia-install: the journal of an interrupted run of %s is damaged: set aside as "
                   "\\Windows\\AppMgr\\%s.journal.bad, nothing done with it\n", Utf8(app).c_str(), Utf8(app).c_str());
      break;
    case install::Journal::Recovery::kLive:
      Fail(kFailure, "a run of the installer (process " + std::to_string(holder) + ") still works on " + Utf8(app) +
                         ": nothing done");
    default: break;
  }
}

/* The files every other installed application owns (folded device path
 * to the application's name). */
std::unordered_map<std::u16string, std::u16string> OtherOwners(const std::u16string& app) {
  std::unordered_map<std::u16string, std::u16string> owners;
  HKEY apps = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppsKey, 0, 0, &apps) != ERROR_SUCCESS) return owners;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(apps, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (lstrcmpiW(name, app.c_str()) == 0) continue;
    install::Record r = install::ReadRecord(name);
    for (const std::u16string& f : r.files) owners.emplace(install::FoldedPath(f), name);
    if (!r.setupDll.empty()) owners.emplace(install::FoldedPath(r.setupDll), name);
  }
  RegCloseKey(apps);
  return owners;
}

/* What an installation may do with the files already at its places. */
struct Ownership {
  std::vector<bool> keep;            // by file: the one there is nobody's, and is kept aside
  std::vector<std::u16string> kept;  // every file of the package standing in for one kept aside
};

/* Refuses an installation of `app` that would take a file another
 * application owns (one of `files`, at `targets`, or its kept setup
 * library `keptSetup`); a file there that nobody owns is kept aside, and
 * comes back at removal, as are those the earlier installation kept. */
Ownership CheckOwnership(const std::u16string& app, const std::vector<std::u16string>& files,
                         const std::vector<fs::path>& targets, const install::Record& earlier,
                         const std::u16string& keptSetup) {
  const std::unordered_map<std::u16string, std::u16string> owners = OtherOwners(app);
  std::unordered_set<std::u16string> ours, keptBefore;
  for (const std::u16string& f : earlier.files) ours.insert(install::FoldedPath(f));
  for (const std::u16string& f : earlier.kept) keptBefore.insert(install::FoldedPath(f));
  Ownership owned{std::vector<bool>(targets.size(), false), {}};
  for (size_t i = 0; i < targets.size(); ++i) {
    const std::u16string folded = install::FoldedPath(files[i]);
    auto owner = owners.find(folded);
    if (owner != owners.end())
      Fail(kFailure, "refused: " + Utf8(files[i]) + " belongs to the application " + Utf8(owner->second));
    if (keptBefore.count(folded)) {
      owned.kept.push_back(files[i]);
    } else if (!ours.count(folded) && Exists(targets[i]) && !IsFolder(targets[i])) {
      owned.keep[i] = true;
      owned.kept.push_back(files[i]);
    }
  }
  auto owner = keptSetup.empty() ? owners.end() : owners.find(install::FoldedPath(keptSetup));
  if (owner != owners.end())
    Fail(kFailure, "refused: " + Utf8(keptSetup) + " belongs to the application " + Utf8(owner->second));
  return owned;
}

/* ---- The setup library ---------------------------------------------------- */

/* The installer's window, the parent of the hooks' message boxes. */
HWND InstallerWindow() {
  static HWND window = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"SelenodiaInstaller";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"SelenodiaInstaller", u"Installer", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                           nullptr);
  }();
  return window;
}

/* ---- Questions -------------------------------------------------------------- */

/* The buttons by the names --answer and the terminal take. */
const std::pair<int, const char*> kButtonNames[] = {{IDYES, "yes"},     {IDNO, "no"},         {IDOK, "ok"},
                                                    {IDCANCEL, "cancel"}, {IDABORT, "abort"}, {IDRETRY, "retry"},
                                                    {IDIGNORE, "ignore"}};

const char* ButtonName(int id) {
  for (const auto& [button, name] : kButtonNames)
    if (button == id) return name;
  return "?";
}

/* A caption or text as one line of plain text, whatever the library put in it. */
std::string Printable(const std::u16string& text) { return selenodia::text::EscapeControls(Utf8(text)); }

/* Asks on the terminal: the caption, the text, the buttons as numbered
 * choices with the default marked. A number or a button's name chooses;
 * Enter, and the end of input, take the default. */
int AskOnTerminal(const automation::MessageBoxRecord& box) {
  std::fprintf(stderr, "%s\n%s\n", Printable(box.caption).c_str(), Printable(box.text).c_str());
  for (size_t i = 0; i < box.buttons.size(); ++i)
    std::fprintf(stderr, "  %zu) %s%s\n", i + 1, ButtonName(box.buttons[i]),
                 box.buttons[i] == box.defaultButton ? " (default)" : "");
  char* line = nullptr;
  size_t capacity = 0;
  int answer = 0;
  while (!answer) {
    std::fprintf(stderr, "answer 1-%zu, Enter for %s: ", box.buttons.size(), ButtonName(box.defaultButton));
    std::fflush(stderr);
    ssize_t n = getline(&line, &capacity, stdin);
    if (n < 0) {
      std::fprintf(stderr, "\nno more input: %s, the default\n", ButtonName(box.defaultButton));
      answer = box.defaultButton;
      break;
    }
    std::string typed(line, static_cast<size_t>(n));
    while (!typed.empty() && (typed.back() == '\n' || typed.back() == '\r' || typed.back() == ' ')) typed.pop_back();
    typed.erase(0, typed.find_first_not_of(' '));
    if (typed.empty()) answer = box.defaultButton;
    for (size_t i = 0; i < box.buttons.size() && !answer; ++i)
      if (typed == std::to_string(i + 1) || strcasecmp(typed.c_str(), ButtonName(box.buttons[i])) == 0)
        answer = box.buttons[i];
    if (!answer) std::fprintf(stderr, "not a choice: %s\n", selenodia::text::EscapeControls(typed).c_str());
  }
  std::free(line);
  return answer;
}

/* A question --answer left open goes to a person: in the device window
 * when one is open (and, should it close first, on), on the terminal. */
int AskPerson(const automation::MessageBoxRecord& box) {
  int answer = 0;
  if (selenodia::desktop::AskServer(box.caption, box.text, box.type, &answer)) return answer;
  if (isatty(STDIN_FILENO)) return AskOnTerminal(box);
  return 0;  // nobody to ask: the default
}

/* Tells what was asked and how it was answered. */
void ReportMessageBoxes() {
  static size_t reported = 0;
  std::vector<automation::MessageBoxRecord> boxes = automation::MessageBoxes();
  for (; reported < boxes.size(); ++reported) {
    const automation::MessageBoxRecord& b = boxes[reported];
    std::printf("%s: %s [%s]\n", Printable(b.caption).c_str(), Printable(b.text).c_str(), ButtonName(b.answer));
  }
  std::fflush(stdout);
}

/* The question before a package's code runs: a package its publisher's
 * certificate does not vouch for installs only when the user agrees. It is
 * in the device's language, as the box's buttons are. */
void ConfirmPublisher(const Package& package) {
  if (package.publisher() == install::Publisher::kTrusted) return;
  const std::u16string& app = package.plan().appName;
  const std::u16string text = selenodia::user::Japanese()
                                  ? app + u"の発行元を確認できません。インストールしますか?"
                                  : u"The publisher of " + app + u" cannot be verified. Install it anyway?";
  int answer = MessageBoxW(InstallerWindow(), text.c_str(), app.c_str(), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
  ReportMessageBoxes();
  if (answer != IDYES) Fail(kFailure, "not installed: the publisher of " + Utf8(app) + " cannot be verified");
}

class SetupLibrary {
 public:
  ~SetupLibrary() {
    if (module_) FreeLibrary(module_);
    std::error_code ec;
    if (!tempFolder_.empty()) fs::remove_all(tempFolder_, ec);
  }

  /* Loads the library at a device path. */
  void Load(const std::u16string& devicePath) {
    module_ = LoadLibraryW(devicePath.c_str());
    if (!module_) Fail(kFailure, "the setup library " + Utf8(devicePath) + " does not load");
  }

  /* Copies the package's setup library into a temporary folder of the
   * device and loads it from there. */
  void LoadFromPackage(const fs::path& file, const std::string& name) {
    fs::path temp = HostOf(u"\\Temp");
    std::error_code ec;
    fs::create_directories(temp, ec);
    std::string pattern = (temp / "setup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail(kFailure, "cannot make a temporary folder on the device");
    tempFolder_ = pattern;
    Leftovers::Add(tempFolder_);
    if (!fs::copy_file(file, tempFolder_ / name, ec))
      Fail(kFailure, "cannot copy the setup library: " + CopyError(ec));
    Load(u"\\Temp\\" + Utf16(tempFolder_.filename().string()) + u"\\" + Utf16(name));
  }

  template <typename F>
  F Hook(const char16_t* name) const {
    return module_ ? reinterpret_cast<F>(GetProcAddressW(module_, name)) : nullptr;
  }

  /* Frees the library before its file goes. */
  void Free() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }

 private:
  HMODULE module_ = nullptr;
  fs::path tempFolder_;
};

/* Runs a hook; the registry values it changed go into the journal (written
 * again), so that an undo puts them back. */
template <typename Call>
auto RunHook(install::Journal* journal, Call call) {
  const install::RegistryState before = install::ReadRegistryState();
  auto answer = call();
  ReportMessageBoxes();
  std::string error;
  if (journal->KeepChanges(before) && !journal->Write(&error)) Fail(kFailure, error);
  return answer;
}

/* ---- Commands ------------------------------------------------------------- */

/* One line when the package's pictures are made for another screen
 * resolution than the device's (the 96-dpi package on a VGA device): the
 * item would come out at another size. The package is installed anyway. */
void WarnOfAnotherDpi(const Package& package) {
  std::set<int> others;
  for (const install::FileToInstall& f : package.plan().files) {
    const std::string& name = f.source;
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".bmp") != 0) continue;
    std::ifstream in(package.File(name), std::ios::binary);
    std::string head(54, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    const int dpi = install::BitmapDpi(head);
    if (dpi != 0 && dpi != selenodia::screen::Dpi()) others.insert(dpi);
  }
  if (others.empty()) return;
  std::string made;
  for (int dpi : others) made += (made.empty() ? "" : " and ") + std::to_string(dpi);
  std::fprintf(stderr,
               "selenodia-install: warning: the package's pictures are made for %s dpi, the device's screen has "
               "%d dpi; installing it anyway\n",
               made.c_str(), selenodia::screen::Dpi());
}

int RemoveApp(const std::u16string& app, bool hooks);

int Install(const std::vector<std::string>& args) {
  if (args.size() != 1) Fail(kUsage, "install needs one PACKAGE");
  Package package;
  package.Open(args[0]);
  const install::Plan& plan = package.plan();
  WarnOfAnotherDpi(package);

  // Everything maps onto the device before anything happens.
  std::vector<fs::path> folders, targets;
  for (const std::u16string& f : plan.folders) folders.push_back(HostOf(f));
  for (const install::FileToInstall& f : plan.files) targets.push_back(HostOf(f.target));
  std::u16string keptSetup;
  if (!plan.setupDll.empty()) keptSetup = u"\\Windows\\AppMgr\\" + plan.appName + u".dll";
  fs::path keptSetupHost = keptSetup.empty() ? fs::path() : HostOf(keptSetup);

  // Nothing of the package runs before the user agrees to its publisher.
  ConfirmPublisher(package);
  // The setup library loads (its file and its form checked) before the
  // device's state is looked at; its hooks run later.
  SetupLibrary setup;
  if (!plan.setupDll.empty()) setup.LoadFromPackage(package.File(plan.setupDll), plan.setupDll);

  Recover(plan.appName);
  install::Record earlier = install::ReadRecord(plan.appName);
  std::vector<std::u16string> files;
  for (const install::FileToInstall& f : plan.files) files.push_back(f.target);

  const Ownership owned = CheckOwnership(plan.appName, files, targets, earlier, keptSetup);
  const std::vector<bool>& keep = owned.keep;

  // Nothing to replace may be in use; the Today screen's items are let go
  // when the setup library switches them off, and checked again after.
  RefuseInUse(targets, files, "replace", TodayItemLibraries());

  // What the earlier installation had and this one has not: deleted once
  // the new one is committed.
  std::unordered_set<std::u16string> now;
  for (const std::u16string& f : files) now.insert(install::FoldedPath(f));
  if (!keptSetup.empty()) now.insert(install::FoldedPath(keptSetup));
  if (!earlier.setupDll.empty()) earlier.files.push_back(earlier.setupDll);
  std::vector<fs::path> obsolete;
  for (const std::u16string& old : earlier.files) {
    if (now.count(install::FoldedPath(old))) continue;
    fs::path host;
    if (selenodia::kernel::HostPath(old.c_str(), &host)) obsolete.push_back(host);
  }

  // The journal, before any hook runs: the files, the folders still to
  // make (parents first), what goes after the commit, and the registry
  // keys the package and its earlier installation write.
  install::Journal journal(plan.appName, "install");
  for (size_t i = 0; i < targets.size(); ++i) journal.File(targets[i], Exists(targets[i]), keep[i]);
  if (!keptSetupHost.empty()) journal.File(keptSetupHost, Exists(keptSetupHost));
  std::vector<fs::path> toMake = folders;
  for (const fs::path& t : targets) toMake.push_back(t.parent_path());
  if (!keptSetupHost.empty()) toMake.push_back(keptSetupHost.parent_path());
  std::set<fs::path> listed;
  for (const fs::path& f : toMake) {
    std::vector<fs::path> missing;
    for (fs::path p = f; !p.empty() && !Exists(p); p = p.parent_path()) missing.push_back(p);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
      if (listed.insert(*it).second) journal.Folder(*it);
  }
  for (const fs::path& o : obsolete) journal.Obsolete(o);
  std::vector<std::u16string> written = plan.keys;
  written.insert(written.end(), earlier.keys.begin(), earlier.keys.end());
  std::unordered_set<std::u16string> keysKept;
  for (const std::u16string& k : written) {
    std::u16string key;
    if (install::RegistryKeyPath(k, &key) && keysKept.insert(install::FoldedPath(key)).second) journal.KeepKey(key);
  }
  std::string journalError;
  if (!journal.Write(&journalError)) Fail(kFailure, journalError);

  HWND window = InstallerWindow();
  if (auto init = setup.Hook<pfnINSTALL_INIT>(szINSTALL_INIT)) {
    codeINSTALL_INIT answer = RunHook(
        &journal, [&] { return init(window, TRUE, earlier.installed ? TRUE : FALSE, plan.installDir.c_str()); });
    if (answer != codeINSTALL_INIT_CONTINUE) Fail(kFailure, "the setup library cancelled the installation");
  }
  RefuseInUse(targets, files, "replace");

  // The package's folders (its MakeDir ones, and those of an earlier
  // installation) go at removal when nothing else is left in them; folders
  // made only to hold a file are left undone on failure like the others.
  MadeFolders made;
  std::vector<std::u16string> madeFolders = plan.folders;
  for (const fs::path& f : folders) made.Make(f);
  for (const fs::path& t : targets) made.Make(t.parent_path());
  if (!keptSetupHost.empty()) made.Make(keptSetupHost.parent_path());
  std::unordered_set<std::u16string> madeFolded;
  for (const std::u16string& f : madeFolders) madeFolded.insert(install::FoldedPath(f));
  for (const std::u16string& f : earlier.folders)
    if (madeFolded.insert(install::FoldedPath(f)).second) madeFolders.push_back(f);

  FileSwap swap;
  for (size_t i = 0; i < targets.size(); ++i) swap.Stage(package.File(plan.files[i].source), targets[i], keep[i]);
  if (!keptSetupHost.empty()) swap.Stage(package.File(plan.setupDll), keptSetupHost);
  swap.Swap();
  PauseForTest();

  selenodia::registry::Batch registry;
  for (const std::u16string& k : plan.keys) registry.CreateKey(k);
  for (const install::RegistryValue& v : plan.values) {
    if (v.type == REG_DWORD) registry.SetDword(v.key, v.name, v.number);
    else registry.SetString(v.key, v.name, v.text);
  }
  install::WriteRecord(plan.appName,
                       {.installed = true, .txn = journal.Token(), .installDir = plan.installDir, .setupDll = keptSetup,
                        .files = files, .folders = madeFolders, .keys = plan.keys, .kept = owned.kept},
                       &registry);
  CommitRegistry(registry);
  swap.Commit();
  made.Keep();
  std::error_code ec;
  for (const fs::path& o : obsolete) {
    if (selenodia::kernel::LibraryInUse(o)) continue;
    fs::remove(o, ec);
    // A file the earlier installation had kept aside comes back.
    const fs::path aside = install::Beside(o, ".kept");
    if (Exists(aside)) fs::rename(aside, o, ec);
  }
  journal.Close();

  if (auto exit = setup.Hook<pfnINSTALL_EXIT>(szINSTALL_EXIT)) {
    const codeINSTALL_EXIT answer = exit(window, plan.installDir.c_str(), 0, 0, 0, 0, 0);
    ReportMessageBoxes();
    if (answer == codeINSTALL_EXIT_UNINSTALL) {
      // The setup library asks for the application to go again: removed
      // without its hooks, which have had their say.
      setup.Free();
      RemoveApp(plan.appName, false);
      Fail(kFailure, "the setup library undid the installation of " + Utf8(plan.appName) + ": it is removed again");
    }
  }
  std::printf("installed %s: %zu files into %s\n", Utf8(plan.appName).c_str(), files.size(),
              Utf8(plan.installDir).c_str());
  return 0;
}

// What a reading command says when the registry cannot be opened, which
// is not taken for an empty one.
constexpr const char* kNoRegistry = "the registry cannot be opened";

/* Removes the installed application `app`, calling its setup library's
 * hooks when `hooks`. */
int RemoveApp(const std::u16string& app, bool hooks) {
  Recover(app);
  install::Record record = install::ReadRecord(app);
  if (!record.installed && record.opened != ERROR_FILE_NOT_FOUND) Fail(kFailure, kNoRegistry);
  if (!record.installed) Fail(kFailure, Utf8(app) + " is not installed on this device");

  // Everything the record names maps onto the device, before anything happens.
  std::vector<fs::path> files, folders;
  for (const std::u16string& f : record.files) files.push_back(HostOf(f));
  for (const std::u16string& f : record.folders) folders.push_back(HostOf(f));
  std::vector<std::u16string> keys;
  for (const std::u16string& k : record.keys) {
    std::u16string key;
    if (!install::RegistryKeyPath(k, &key)) Fail(kFailure, "the record of " + Utf8(app) + " names a bad key");
    keys.push_back(key);
  }
  std::unordered_set<std::u16string> kept;
  for (const std::u16string& f : record.kept) kept.insert(install::FoldedPath(f));
  RefuseInUse(files, record.files, "delete", TodayItemLibraries());

  install::Journal journal(app, "remove");
  for (size_t i = 0; i < files.size(); ++i)
    if (Exists(files[i])) journal.File(files[i], true, kept.count(install::FoldedPath(record.files[i])) != 0);
  for (const fs::path& f : folders) journal.Folder(f);
  fs::path keptSetupHost;
  if (!record.setupDll.empty() && selenodia::kernel::HostPath(record.setupDll.c_str(), &keptSetupHost))
    journal.Obsolete(keptSetupHost);
  for (const std::u16string& k : keys) journal.KeepKey(k);
  std::string journalError;
  if (!journal.Write(&journalError)) Fail(kFailure, journalError);

  SetupLibrary setup;
  HWND window = InstallerWindow();
  if (hooks && !record.setupDll.empty()) setup.Load(record.setupDll);
  if (auto init = hooks ? setup.Hook<pfnUNINSTALL_INIT>(szUNINSTALL_INIT) : nullptr) {
    codeUNINSTALL_INIT answer = RunHook(&journal, [&] { return init(window, record.installDir.c_str()); });
    if (answer != codeUNINSTALL_INIT_CONTINUE) Fail(kFailure, "the setup library cancelled the removal");
  }
  RefuseInUse(files, record.files, "delete");

  FileSwap swap;
  for (size_t i = 0; i < files.size(); ++i)
    if (Exists(files[i])) swap.Drop(files[i]);
  swap.Swap();
  selenodia::registry::Batch registry;
  for (const std::u16string& k : keys) registry.DeleteKey(k);
  install::DeleteRecord(app, &registry);
  CommitRegistry(registry);
  swap.Commit();
  std::error_code ec;
  for (size_t i = 0; i < files.size(); ++i)  // what the package's files stood in for comes back
    if (kept.count(install::FoldedPath(record.files[i])) && !Exists(files[i]))
      fs::rename(install::Beside(files[i], ".kept"), files[i], ec);
  for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    if (IsFolder(*it) && fs::is_empty(*it, ec)) fs::remove(*it, ec);

  if (auto exit = hooks ? setup.Hook<pfnUNINSTALL_EXIT>(szUNINSTALL_EXIT) : nullptr) {
    exit(window);
    ReportMessageBoxes();
  }
  setup.Free();
  if (!keptSetupHost.empty()) fs::remove(keptSetupHost, ec);
  journal.Close();
  return 0;
}

int Remove(const std::vector<std::string>& args) {
  if (args.size() != 1) Fail(kUsage, "remove needs the application's NAME");
  std::u16string app = Utf16(args[0]);
  if (app.empty() || app.find_first_of(u"\\/") != std::u16string::npos)
    Fail(kUsage, "not an application name: " + args[0]);
  RemoveApp(app, true);
  std::printf("removed %s\n", args[0].c_str());
  return 0;
}

int List(const std::vector<std::string>& args) {
  if (!args.empty()) Fail(kUsage, "list takes no arguments");
  HKEY apps = nullptr;
  const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppsKey, 0, 0, &apps);
  if (opened == ERROR_FILE_NOT_FOUND) return 0;
  if (opened != ERROR_SUCCESS) Fail(kFailure, kNoRegistry);
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(apps, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    install::Record r = install::ReadRecord(name);
    std::printf("%s\t%s\n", Utf8(name).c_str(), Utf8(r.installDir).c_str());
  }
  RegCloseKey(apps);
  return 0;
}

/* Adds a certificate to the device's store, under its file name. */
int Trust(const std::vector<std::string>& args) {
  if (args.size() != 1) Fail(kUsage, "trust needs one CERT.pem");
  fs::path cert = args[0];
  std::error_code ec;
  if (!fs::is_regular_file(cert, ec)) Fail(kUsage, "no certificate at " + args[0]);
  if (!install::IsCertificate(cert)) Fail(kFailure, "refused: " + args[0] + " is not a PEM certificate");
  std::string name = cert.filename().string();
  if (cert.extension() != ".pem") name += ".pem";
  fs::path store = HostOf(kCertificates);
  fs::create_directories(store, ec);
  fs::path temp = install::Beside(store / name, ".new");
  if (!fs::copy_file(cert, temp, fs::copy_options::overwrite_existing, ec))
    Fail(kFailure, "cannot write " + (store / name).string() + ": " + ec.message());
  fs::rename(temp, store / name, ec);
  if (ec) Fail(kFailure, "cannot write " + (store / name).string() + ": " + ec.message());
  std::printf("trusted %s: packages it signs install without a question\n", name.c_str());
  return 0;
}

int Pack(const std::vector<std::string>& args) {
  if (args.size() != 2) Fail(kUsage, "pack needs FOLDER and OUT.cab");
  fs::path folder = args[0];
  std::error_code ec;
  if (!fs::is_regular_file(folder / "_setup.xml", ec)) Fail(kUsage, "no _setup.xml in " + folder.string());
  std::set<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (std::error_code kind; it->is_regular_file(kind)) names.insert(it->path().filename().string());
  std::ifstream in(folder / "_setup.xml", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  install::Plan plan;
  std::string error;
  if (!install::ReadPlan(text, names, &plan, &error)) Fail(kFailure, error);
  // _setup.xml, then each file it names once, in its order.
  std::vector<std::pair<std::string, fs::path>> files{{"_setup.xml", folder / "_setup.xml"}};
  auto add = [&](const std::string& name) {
    for (const auto& f : files)
      if (f.first == name) return;
    files.emplace_back(name, folder / name);
  };
  for (const install::FileToInstall& f : plan.files) add(f.source);
  if (!plan.setupDll.empty()) add(plan.setupDll);
  if (!install::WriteCabinet(args[1], files, &error)) Fail(kFailure, error);
  std::printf("wrote %s: %zu files\n", args[1].c_str(), files.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!selenodia::device::ApplyCommonOptions(argc, argv, &error)) {
    std::fprintf(stderr, "selenodia-install: %s\n", error.c_str());
    return kUsage;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  InstallerLock lock;  // held to the end of the run
  try {
    // Options may stand anywhere; --answer keeps its order.
    std::vector<int> answers;
    bool wait = true;
    for (size_t i = 0; i < args.size();) {
      if (args[i] == "--help" || args[i] == "-h") {
        std::printf("%s%s%s%s", kHelp, install::DescribeLimits(install::Limits{}).c_str(), kHelpAfterLimits,
                    selenodia::device::CommonOptionsHelp());
        return 0;
      }
      if (args[i].rfind("--", 0) != 0) {
        ++i;
        continue;
      }
      if (args[i] == "--no-wait") {
        wait = false;
        args.erase(args.begin() + static_cast<long>(i));
        continue;
      }
      if (args[i] != "--answer") Fail(kUsage, "unknown option '" + args[i] + "' (see --help)");
      if (i + 1 >= args.size()) Fail(kUsage, "--answer needs a button: yes, no, ok, cancel, abort, retry or ignore");
      int id = 0;
      for (const auto& [button, name] : kButtonNames)
        if (args[i + 1] == name) id = button;
      if (!id) Fail(kUsage, "bad --answer '" + args[i + 1] + "' (yes, no, ok, cancel, abort, retry or ignore)");
      answers.push_back(id);
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    }
    if (args.empty()) Fail(kUsage, "no command given (see --help)");
    std::string command = args[0];
    args.erase(args.begin());
    // What only the host's user may ask for: a Cabinet written to a host
    // file, a publisher trusted.
    if ((command == "pack" || command == "trust") && selenodia::programs::StartedByDevice())
      Fail(kUsage, command + " is the host user's: not for a start by the device");
    if (command == "pack") return Pack(args);
    if (command == "trust") return Trust(args);
    for (int id : answers) automation::AnswerNextMessageBox(id);
    automation::SetMessageBoxAsker(AskPerson);
    if (command == "list") return List(args);
    if (command != "install" && command != "remove") Fail(kUsage, "unknown command '" + command + "' (see --help)");
    // A file size limit makes writes fail (and be reported) instead of
    // ending the run.
    signal(SIGXFSZ, SIG_IGN);
    Leftovers::Guard();
    lock.Take(wait);
    Leftovers::RemoveStale();
    return command == "install" ? Install(args) : Remove(args);
  } catch (const Failure& f) {
    ReportMessageBoxes();
    std::fprintf(stderr, "selenodia-install: %s\n", f.message.c_str());
    return f.code;
  } catch (const std::exception& e) {  // no call should throw; if one does, the run still undoes itself
    std::fprintf(stderr, "selenodia-install: %s\n", selenodia::text::EscapeControls(e.what()).c_str());
    return kFailure;
  }
}
