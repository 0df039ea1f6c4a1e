/*
 * journal.h: the record of installed applications and the journal of a
 * run in progress.
 *
 * An installed application is recorded under HKLM\Software\Apps\NAME: its
 * install folder, files, folders, registry keys, the kept copy of its
 * setup library and the token of the run that wrote the record ("Txn").
 *
 * A run that is killed (or a device that loses its power) leaves its
 * staged files, the earlier files moved aside, the folders it made and,
 * after the registry's commit, what it had still to delete. So before it
 * touches any file a run writes what it is about to do into
 * \Windows\AppMgr\NAME.journal, with a token that the registry's commit
 * stores in the application's record, and deletes the journal when it is
 * done. The next installation or removal of the application finds a
 * journal left behind and completes it when the commit happened (an
 * installation's token is in the record; a removal's record is gone): the
 * files moved aside and the obsolete ones go. Otherwise it undoes it: the
 * earlier files come back, the staged and placed ones go, and the folders
 * the run made go when they are empty.
 *
 * The registry's part: the setup library's hooks run inside the run and
 * may change any value (the item switched off, the settings deleted). The
 * journal keeps, before the first hook, the keys the package and its
 * earlier installation write, whole, and after each hook every value the
 * hook changed, as it was before; undoing the run puts all of it back.
 *
 * The journal names the process that writes it (its id and start time),
 * so that a journal whose run is still at work is never recovered.
 *
 * The journal is text, one line an entry:
 *
 *   txn TOKEN                 24 lowercase hex digits
 *   kind install|remove
 *   holder PID START          the run's process and its start time (clock
 *                             ticks since boot); optional
 *   file 0|1|2 PATH           a file placed (1: it replaces one; 2: it replaces
 *                             one nobody owns, which is kept aside beside
 *                             it, and comes back at removal) or taken away
 *                             (2: and the file kept aside put back)
 *   folder PATH               a folder the run makes when missing
 *   obsolete PATH             a file to delete once the run is committed
 *   regkey xKEY               a key kept whole: at undo, the values below
 *                             it that the journal does not list go
 *   regvalue 1 xKEY xNAME TYPE xDATA   a value as it was, put back at undo
 *   regvalue 0 xKEY xNAME     a value that was missing, deleted at undo
 *   end CHECKSUM              16 hex digits: FNV-1a of everything before
 *
 * PATH is relative to the device's file system root, '/' between its
 * components. xKEY, xNAME and xDATA are "x" and the lowercase hex digits
 * of the bytes (a key as "HKLM\Software\X" and a name in UTF-16LE, the
 * data as stored); TYPE is the value's type in decimal. A journal is read
 * only whole: a torn or damaged one (a line missing or changed, a path
 * that is no plain device path) is set aside as NAME.journal.bad and
 * nothing is done with it.
 */
#ifndef SELENODIA_INSTALL_JOURNAL_H
#define SELENODIA_INSTALL_JOURNAL_H

#include <windows.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace selenodia::registry {
class Batch;
}

namespace selenodia::install {

/* ---- The record of installed applications ------------------------------ */

struct Record {
  bool installed = false;
  LONG opened = ERROR_SUCCESS;  // what opening the record's key answered
  std::u16string txn;  // the token of the run that wrote it
  std::u16string installDir;
  std::u16string setupDll;  // device path of the kept copy
  std::vector<std::u16string> files, folders, keys;
  std::vector<std::u16string> kept;  // files that were there, nobody's: kept aside, back at removal
};

/* HKLM\Software\Apps\`app`; `installed` false when there is none. */
Record ReadRecord(const std::u16string& app);

/* Adds to `batch` the steps that make `record` the record of `app`: the
 * earlier record goes whole, so none of its values stays. */
void WriteRecord(const std::u16string& app, const Record& record, registry::Batch* batch);

/* Adds to `batch` the removal of the record of `app`. */
void DeleteRecord(const std::u16string& app, registry::Batch* batch);

/* Where a file is staged (".new"), moved aside (".old") or, when nobody
 * owned it, kept aside while a package's file stands in its place
 * (".kept") beside its place. */
std::filesystem::path Beside(const std::filesystem::path& target, const char* suffix);

/* ---- The journal text --------------------------------------------------- */

struct JournalEntry {
  enum Kind { kFile, kFolder, kObsolete };
  Kind kind = kFile;
  bool hadEarlier = false;  // kFile: the run replaces (or removes) a file
  std::string path;         // relative to the device's root, '/' between components
  bool kept = false;        // kFile: that file is nobody's: kept aside as ".NAME.kept" (see Beside)
};

/* A registry step of the undo: a key deleted whole, a value put back as it
 * was or deleted. */
struct RegistryEntry {
  enum Kind { kKey, kValue };
  Kind kind = kValue;
  std::u16string key;  // with its root: "HKLM\Software\X"
  std::u16string name;
  bool present = false;  // kValue: the value existed
  unsigned long type = 0;
  std::string bytes;
};

struct JournalText {
  std::string token;
  bool install = true;  // else a removal
  std::vector<JournalEntry> entries;
  std::vector<RegistryEntry> registry{};
  int holder = 0;  // the process of the run; 0 when not named
  unsigned long long holderStart = 0;
};

/* The registry's values, (key, name) to (type, bytes), keys named as
 * RegistryEntry names them, compared ignoring case. */
struct RegistryState {
  struct Value {
    std::u16string key, name;
    unsigned long type = 0;
    std::string bytes;
  };
  std::map<std::string, Value> values;  // by the folded "key\0name"
};

/* Every value of the device's registry except the volatile device state
 * under HKLM\System\State (the clock's minute, which a wait lets pass). */
RegistryState ReadRegistryState();

/* Whether process `process` runs now and started at `start` (see
 * ProcessStart). */
bool ProcessRuns(int process, unsigned long long start);

/* The start time of a process (clock ticks since boot); 0 when it does not
 * run. */
unsigned long long ProcessStart(int process);

/* The text of a journal. */
std::string FormatJournal(const JournalText& journal);

/* Reads a whole journal; false for a torn or damaged one (see above). */
bool ParseJournal(const std::string& text, JournalText* journal);

/* ---- The journal of a run ----------------------------------------------- */

class Journal {
 public:
  /* The journal of a run of `kind` ("install" or "remove") for `app`, with
   * a fresh token. */
  Journal(const std::u16string& app, const char* kind);
  ~Journal();  // a written journal goes: the run failed and undid itself

  /* A file the run places (`hadEarlier`: it replaces one; `kept`: one
   * nobody owns, kept aside) or takes away (`kept`: and puts the kept
   * file back). */
  void File(const std::filesystem::path& host, bool hadEarlier, bool kept = false);
  /* A folder the run will make when missing; an installation that is
   * undone, or a removal that is completed, takes it away when empty. */
  void Folder(const std::filesystem::path& host);
  /* A file to delete once the run is committed. */
  void Obsolete(const std::filesystem::path& host);
  /* Keeps registry key `key` ("HKLM\Software\X") as it is now, whole, for
   * the undo. */
  void KeepKey(const std::u16string& key);
  /* Keeps, for the undo, each value that differs now from `before` as it
   * was then (a hook's changes). False when nothing changed. */
  bool KeepChanges(const RegistryState& before);

  /* Writes the journal, whole, before anything changes, and again (in
   * place of the earlier one) when more is known. False with a one-line
   * `error`. */
  bool Write(std::string* error);

  /* The run is done: the journal goes. */
  void Close();

  /* The run failed: the registry's values it kept are put back, and the
   * journal goes (the run's files are undone by their owners). The
   * destructor does this for a written journal that was not closed. */
  void Undo();

  /* The run's token: the record that the run commits holds it as its txn,
   * which marks the run as committed. */
  std::u16string Token() const;

  enum class Recovery { kNone, kCompleted, kUndone, kSetAside, kLive };

  /* Completes or undoes the run of `app` that an earlier process left;
   * kSetAside for a journal that could not be read whole (it is kept as
   * NAME.journal.bad and nothing else changes), kLive for one whose run is
   * still at work (nothing changes; `holder` is its process). */
  static Recovery Recover(const std::u16string& app, int* holder = nullptr);

  /* The host path of the journal of `app`; empty for a name that cannot
   * have one. */
  static std::filesystem::path PathOf(const std::u16string& app);

 private:
  std::filesystem::path path_;
  JournalText text_;
  std::vector<JournalEntry> madeFolders_;  // the journal's own folder and its parents, when made
  bool written_ = false;
  bool hooksRan_ = false;  // KeepChanges was called: a hook may have changed values
};

}  // namespace selenodia::install

#endif
