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
 * The journal is text, one line an entry:
 *
 *   txn TOKEN                 24 lowercase hex digits
 *   kind install|remove
 *   file 0|1 PATH             a file placed (1: it replaces one) or taken away
 *   folder PATH               a folder the run makes when missing
 *   obsolete PATH             a file to delete once the run is committed
 *   end CHECKSUM              16 hex digits: FNV-1a of everything before
 *
 * PATH is relative to the device's file system root, '/' between its
 * components. A journal is read only whole: a torn or damaged one (a line
 * missing or changed, a path that is no plain device path) is set aside
 * as NAME.journal.bad and nothing is done with it.
 */
#ifndef SELENODIA_INSTALL_JOURNAL_H
#define SELENODIA_INSTALL_JOURNAL_H

#include <windows.h>

#include <filesystem>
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
};

/* HKLM\Software\Apps\`app`; `installed` false when there is none. */
Record ReadRecord(const std::u16string& app);

/* Adds to `batch` the steps that make `record` the record of `app`: the
 * earlier record goes whole, so none of its values stays. */
void WriteRecord(const std::u16string& app, const Record& record, registry::Batch* batch);

/* Adds to `batch` the removal of the record of `app`. */
void DeleteRecord(const std::u16string& app, registry::Batch* batch);

/* Where a file is staged (".new") or moved aside (".old") beside its place. */
std::filesystem::path Beside(const std::filesystem::path& target, const char* suffix);

/* ---- The journal text --------------------------------------------------- */

struct JournalEntry {
  enum Kind { kFile, kFolder, kObsolete };
  Kind kind = kFile;
  bool hadEarlier = false;  // kFile: the run replaces (or removes) a file
  std::string path;         // relative to the device's root, '/' between components
};

struct JournalText {
  std::string token;
  bool install = true;  // else a removal
  std::vector<JournalEntry> entries;
};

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

  /* A file the run places (`hadEarlier`: it replaces one) or takes away. */
  void File(const std::filesystem::path& host, bool hadEarlier);
  /* A folder the run will make when missing; an installation that is
   * undone, or a removal that is completed, takes it away when empty. */
  void Folder(const std::filesystem::path& host);
  /* A file to delete once the run is committed. */
  void Obsolete(const std::filesystem::path& host);

  /* Writes the journal, whole, before anything changes. False with a
   * one-line `error`. */
  bool Write(std::string* error);

  /* The run is done, or undone by itself: the journal goes. */
  void Close();

  /* The run's token: the record that the run commits holds it as its txn,
   * which marks the run as committed. */
  std::u16string Token() const;

  enum class Recovery { kNone, kCompleted, kUndone, kSetAside };

  /* Completes or undoes the run of `app` that an earlier process left;
   * kSetAside for a journal that could not be read whole (it is kept as
   * NAME.journal.bad and nothing else changes). */
  static Recovery Recover(const std::u16string& app);

  /* The host path of the journal of `app`; empty for a name that cannot
   * have one. */
  static std::filesystem::path PathOf(const std::u16string& app);

 private:
  std::filesystem::path path_;
  JournalText text_;
  bool written_ = false, madeFolder_ = false;
};

}  // namespace selenodia::install

#endif
