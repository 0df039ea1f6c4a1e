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
// An installation runs in the device's order: the package is read and
// checked whole (a damaged Cabinet, a _setup.xml naming a file the package
// lacks, a path that would leave the device: refused before anything
// changes), its setup library is loaded from a temporary folder and
// Install_Init called, the files are extracted and copied, the registry
// values written, the application recorded under HKLM\Software\Apps\NAME,
// and Install_Exit called (with failure counts of 0: it is called only
// once everything is in place). A removal calls Uninstall_Init, deletes the
// files, folders and keys the package installed, then calls
// Uninstall_Exit. A hook that cancels stops before anything is copied or
// deleted. Files are staged beside their places and swapped in, and the
// registry's changes (the package's values and the record) committed as
// one batch, so a failure leaves the earlier state; a run that is killed
// leaves a journal, and the next installation or removal of the
// application completes or undoes what it began. A library some process
// of the device has loaded is in use and is never replaced or deleted.
// Errors: one line on stderr, exit 2 for bad arguments, 1 for a refused
// package or a failure.

#include <windows.h>

#include <ce_setup.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>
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

namespace fs = std::filesystem;
namespace install = selenodia::install;
namespace automation = selenodia::automation;
using selenodia::text::Utf16;
using selenodia::text::Utf8;

namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

const char kHelp[] =
    "usage: selenodia-install [device options] [--answer yes|no|ok|cancel|abort|retry|ignore]... COMMAND ARGS\n"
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
    "\n"
    "device options:\n";

const char16_t kAppsKey[] = u"Software\\Apps";
const char16_t kCertificates[] = u"\\Windows\\Certificates";

struct Failure {
  int code;
  std::string message;
};

[[noreturn]] void Fail(int code, const std::string& message) { throw Failure{code, message}; }

/* The host path of a device path, refusing one that leaves the device. */
fs::path HostOf(const std::u16string& devicePath) {
  fs::path host;
  if (!selenodia::kernel::HostPath(devicePath.c_str(), &host))
    Fail(kFailure, "refused: \"" + Utf8(devicePath) + "\" leaves the device");
  return host;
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
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
      std::string name = e.path().filename().string();
      if (name[0] == '.' || e.is_directory(ec)) continue;
      names.insert(name);
      contents_[name] = e.path();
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
    std::string pattern = (fs::temp_directory_path() / "selenodia-install-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail(kFailure, "cannot make a temporary folder");
    temp_ = pattern;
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
 * new files are staged beside their places, earlier ones moved aside. */
class FileSwap {
 public:
  ~FileSwap() {
    if (!committed_) Undo();
  }

  void Stage(const fs::path& source, const fs::path& target) {
    fs::path temp = install::Beside(target, ".new");
    std::error_code ec;
    fs::remove(temp, ec);
    entries_.push_back({target, temp, {}, false});
    if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec))
      Fail(kFailure, "cannot copy to " + target.string() + ": " + ec.message());
  }

  /* A file to take away (at removal). */
  void Drop(const fs::path& target) { entries_.push_back({target, {}, {}, false}); }

  void Swap() {
    for (Entry& e : entries_) {
      std::error_code ec;
      if (fs::is_directory(fs::symlink_status(e.target)))
        Fail(kFailure, "cannot replace " + e.target.string() + ": a folder is in the way");
      if (fs::exists(fs::symlink_status(e.target))) {
        e.backup = install::Beside(e.target, ".old");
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
      if (!e.backup.empty()) fs::remove(e.backup, ec);
  }

 private:
  struct Entry {
    fs::path target, temp, backup;
    bool placed;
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
    for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p)); p = p.parent_path())
      missing.push_back(p);
    std::error_code ec;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (!fs::create_directory(*it, ec) && ec) Fail(kFailure, "cannot make " + it->string() + ": " + ec.message());
      made_.push_back(*it);
    }
    if (!fs::is_directory(folder)) Fail(kFailure, "cannot make " + folder.string() + ": a file is in the way");
  }
  void Keep() { kept_ = true; }

 private:
  std::vector<fs::path> made_;
  bool kept_ = false;
};

void RefuseInUse(const fs::path& file, const std::u16string& devicePath) {
  if (selenodia::kernel::LibraryInUse(file))
    Fail(kFailure, "cannot replace " + Utf8(devicePath) + ": it is in use (loaded by a program of the device)");
}

/* Completes or undoes what a killed run of `app` left (see journal.h). */
void Recover(const std::u16string& app) {
  if (install::Journal::Recover(app) == install::Journal::Recovery::kSetAside)
    std::fprintf(stderr, "selenodia-install: the journal of an interrupted run of %s is damaged: set aside as "
                 "\\Windows\\AppMgr\\%s.journal.bad, nothing done with it\n", Utf8(app).c_str(), Utf8(app).c_str());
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
    if (!fs::copy_file(file, tempFolder_ / name, ec))
      Fail(kFailure, "cannot copy the setup library: " + ec.message());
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
  fs::path installDir = HostOf(plan.installDir);
  std::u16string keptSetup;
  if (!plan.setupDll.empty()) keptSetup = u"\\Windows\\AppMgr\\" + plan.appName + u".dll";
  fs::path keptSetupHost = keptSetup.empty() ? fs::path() : HostOf(keptSetup);

  ConfirmPublisher(package);
  Recover(plan.appName);
  SetupLibrary setup;
  if (!plan.setupDll.empty()) setup.LoadFromPackage(package.File(plan.setupDll), plan.setupDll);
  install::Record earlier = install::ReadRecord(plan.appName);
  HWND window = InstallerWindow();
  if (auto init = setup.Hook<pfnINSTALL_INIT>(szINSTALL_INIT)) {
    codeINSTALL_INIT answer = init(window, TRUE, earlier.installed ? TRUE : FALSE, plan.installDir.c_str());
    ReportMessageBoxes();
    if (answer != codeINSTALL_INIT_CONTINUE) Fail(kFailure, "the setup library cancelled the installation");
  }

  for (size_t i = 0; i < targets.size(); ++i) RefuseInUse(targets[i], plan.files[i].target);

  // What the earlier installation had and this one has not: deleted once
  // the new one is committed.
  std::vector<std::u16string> files;
  for (const install::FileToInstall& f : plan.files) files.push_back(f.target);
  std::vector<std::u16string> now = files;
  if (!keptSetup.empty()) now.push_back(keptSetup);
  if (!earlier.setupDll.empty()) earlier.files.push_back(earlier.setupDll);
  std::vector<fs::path> obsolete;
  for (const std::u16string& old : earlier.files) {
    if (install::HoldsPath(now, old)) continue;
    fs::path host;
    if (selenodia::kernel::HostPath(old.c_str(), &host)) obsolete.push_back(host);
  }

  // The journal, before anything changes: the files, the folders still to
  // make (parents first), what goes after the commit.
  std::error_code ec;
  install::Journal journal(plan.appName, "install");
  for (const fs::path& t : targets) journal.File(t, fs::exists(fs::symlink_status(t, ec)));
  if (!keptSetupHost.empty()) journal.File(keptSetupHost, fs::exists(fs::symlink_status(keptSetupHost, ec)));
  std::vector<fs::path> toMake = folders;
  for (const fs::path& t : targets) toMake.push_back(t.parent_path());
  if (!keptSetupHost.empty()) toMake.push_back(keptSetupHost.parent_path());
  std::set<fs::path> listed;
  for (const fs::path& f : toMake) {
    std::vector<fs::path> missing;
    for (fs::path p = f; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) missing.push_back(p);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
      if (listed.insert(*it).second) journal.Folder(*it);
  }
  for (const fs::path& o : obsolete) journal.Obsolete(o);
  std::string journalError;
  if (!journal.Write(&journalError)) Fail(kFailure, journalError);

  // The package's folders (its MakeDir ones, and those of an earlier
  // installation) go at removal when nothing else is left in them; folders
  // made only to hold a file are left undone on failure like the others.
  MadeFolders made;
  std::vector<std::u16string> madeFolders = plan.folders;
  for (const fs::path& f : folders) made.Make(f);
  for (const fs::path& t : targets) made.Make(t.parent_path());
  if (!keptSetupHost.empty()) made.Make(keptSetupHost.parent_path());
  for (const std::u16string& f : earlier.folders)
    if (!install::HoldsPath(madeFolders, f)) madeFolders.push_back(f);

  FileSwap swap;
  for (size_t i = 0; i < targets.size(); ++i) swap.Stage(package.File(plan.files[i].source), targets[i]);
  if (!keptSetupHost.empty()) swap.Stage(package.File(plan.setupDll), keptSetupHost);
  swap.Swap();

  selenodia::registry::Batch registry;
  for (const std::u16string& k : plan.keys) registry.CreateKey(k);
  for (const install::RegistryValue& v : plan.values) {
    if (v.type == REG_DWORD) registry.SetDword(v.key, v.name, v.number);
    else registry.SetString(v.key, v.name, v.text);
  }
  install::WriteRecord(plan.appName,
                       {.installed = true, .txn = journal.Token(), .installDir = plan.installDir, .setupDll = keptSetup,
                        .files = files, .folders = madeFolders, .keys = plan.keys},
                       &registry);
  CommitRegistry(registry);
  swap.Commit();
  made.Keep();
  for (const fs::path& o : obsolete)
    if (!selenodia::kernel::LibraryInUse(o)) fs::remove(o, ec);
  journal.Close();

  if (auto exit = setup.Hook<pfnINSTALL_EXIT>(szINSTALL_EXIT)) {
    exit(window, plan.installDir.c_str(), 0, 0, 0, 0, 0);
    ReportMessageBoxes();
  }
  std::printf("installed %s: %zu files into %s\n", Utf8(plan.appName).c_str(), files.size(),
              Utf8(plan.installDir).c_str());
  return 0;
}

// What a reading command says when the registry cannot be opened, which
// is not taken for an empty one.
constexpr const char* kNoRegistry = "the registry cannot be opened";

int Remove(const std::vector<std::string>& args) {
  if (args.size() != 1) Fail(kUsage, "remove needs the application's NAME");
  std::u16string app = Utf16(args[0]);
  if (app.empty() || app.find_first_of(u"\\/") != std::u16string::npos)
    Fail(kUsage, "not an application name: " + args[0]);
  Recover(app);
  install::Record record = install::ReadRecord(app);
  if (!record.installed && record.opened != ERROR_FILE_NOT_FOUND) Fail(kFailure, kNoRegistry);
  if (!record.installed) Fail(kFailure, args[0] + " is not installed on this device");

  // Everything the record names maps onto the device, before anything happens.
  std::vector<fs::path> files, folders;
  for (const std::u16string& f : record.files) files.push_back(HostOf(f));
  for (const std::u16string& f : record.folders) folders.push_back(HostOf(f));
  std::vector<std::u16string> keys;
  for (const std::u16string& k : record.keys) {
    std::u16string key;
    if (!install::RegistryKeyPath(k, &key)) Fail(kFailure, "the record of " + args[0] + " names a bad key");
    keys.push_back(key);
  }

  SetupLibrary setup;
  if (!record.setupDll.empty()) setup.Load(record.setupDll);
  HWND window = InstallerWindow();
  if (auto init = setup.Hook<pfnUNINSTALL_INIT>(szUNINSTALL_INIT)) {
    codeUNINSTALL_INIT answer = init(window, record.installDir.c_str());
    ReportMessageBoxes();
    if (answer != codeUNINSTALL_INIT_CONTINUE) Fail(kFailure, "the setup library cancelled the removal");
  }

  install::Journal journal(app, "remove");
  FileSwap swap;
  std::error_code ec;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!fs::exists(fs::symlink_status(files[i], ec))) continue;
    RefuseInUse(files[i], record.files[i]);
    swap.Drop(files[i]);
    journal.File(files[i], true);
  }
  for (const fs::path& f : folders) journal.Folder(f);
  fs::path keptSetupHost;
  if (!record.setupDll.empty() && selenodia::kernel::HostPath(record.setupDll.c_str(), &keptSetupHost))
    journal.Obsolete(keptSetupHost);
  std::string journalError;
  if (!journal.Write(&journalError)) Fail(kFailure, journalError);
  swap.Swap();
  selenodia::registry::Batch registry;
  for (const std::u16string& k : keys) registry.DeleteKey(k);
  install::DeleteRecord(app, &registry);
  CommitRegistry(registry);
  swap.Commit();
  for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    if (fs::is_directory(*it, ec) && fs::is_empty(*it, ec)) fs::remove(*it, ec);

  if (auto exit = setup.Hook<pfnUNINSTALL_EXIT>(szUNINSTALL_EXIT)) {
    exit(window);
    ReportMessageBoxes();
  }
  setup.Free();
  if (!keptSetupHost.empty()) fs::remove(keptSetupHost, ec);
  journal.Close();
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
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file(ec)) names.insert(e.path().filename().string());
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
  try {
    // Options may stand anywhere; --answer keeps its order.
    std::vector<int> answers;
    for (size_t i = 0; i < args.size();) {
      if (args[i] == "--help" || args[i] == "-h") {
        std::printf("%s%s", kHelp, selenodia::device::CommonOptionsHelp());
        return 0;
      }
      if (args[i].rfind("--", 0) != 0) {
        ++i;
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
    if (command == "install") return Install(args);
    if (command == "remove") return Remove(args);
    if (command == "list") return List(args);
    Fail(kUsage, "unknown command '" + command + "' (see --help)");
  } catch (const Failure& f) {
    ReportMessageBoxes();
    std::fprintf(stderr, "selenodia-install: %s\n", f.message.c_str());
    return f.code;
  }
}
