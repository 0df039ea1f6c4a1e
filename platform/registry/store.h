// store.h: the registry database of the device in use, for the registry's
// own files (the Reg* calls, batches, notifications, .reg files).
//
// One SQLite database per device (device Folder()/"registry.db") in WAL mode
// with a busy timeout, shared by every process that uses the device. Keys
// form a tree of rows (roots have fixed ids); values belong to a key. Names
// are stored as created and looked up through a case-folded copy.
//
// Everything here runs with Lock() held. Writes happen inside a Transaction
// (BEGIN IMMEDIATE ... COMMIT), so each Reg* write, and each whole batch
// (a .reg import, an installation), is atomic for every reader and survives
// a crash as either old or new.
#ifndef SELENODIA_PLATFORM_REGISTRY_STORE_H
#define SELENODIA_PLATFORM_REGISTRY_STORE_H

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace selenodia::registry {

using KeyId = int64_t;

inline constexpr KeyId kClassesRootId = 1;
inline constexpr KeyId kCurrentUserId = 2;
inline constexpr KeyId kLocalMachineId = 3;

// Longest key name component and value name, in UTF-16 units.
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;

std::recursive_mutex& Lock();

// The case-folded form under which a name is looked up.
std::string Fold(std::u16string_view name);

// Splits a relative key path at backslashes. One trailing backslash is
// allowed; an empty component or a leading backslash is ERROR_BAD_PATHNAME,
// an over-long one ERROR_INVALID_PARAMETER. An empty path has no parts.
LONG SplitPath(std::u16string_view path, std::vector<std::u16string>* parts);

struct ValueData {
  std::u16string name;
  DWORD type = REG_NONE;
  std::string bytes;
};

bool operator==(const ValueData& a, const ValueData& b);

class Store {
 public:
  // The store of the device in use, opened (and created with the default
  // device content) on first use and reopened when the device changes;
  // read-only when it can be read but not written. Null when the database
  // cannot be opened (the Reg* calls answer ERROR_REGISTRY_IO_FAILED).
  static Store* Current();
  // The device generation Current() last opened.
  static unsigned OpenedGeneration();

  ~Store();

  // Key lookups. ERROR_KEY_DELETED when `parent` no longer exists.
  LONG FindChild(KeyId parent, std::u16string_view name, KeyId* child);
  LONG CreateChild(KeyId parent, std::u16string_view name, KeyId* child, bool* created);
  bool KeyExists(KeyId key);
  // Looks a path of keys up below `from`, setting *key only on success:
  // else FindChild's error for the first part it could not find.
  LONG WalkPath(KeyId from, const std::vector<std::u16string>& parts, KeyId* key);
  // Looks a whole path up from a root; false when some key is missing.
  bool FindPath(KeyId root, const std::vector<std::u16string>& parts, KeyId* key);
  // The key's name and its parent (0 for roots).
  bool KeyInfo(KeyId key, std::u16string* name, KeyId* parent);

  LONG GetValue(KeyId key, std::u16string_view name, ValueData* value);
  LONG SetValue(KeyId key, std::u16string_view name, DWORD type, std::string_view bytes);
  LONG DeleteValue(KeyId key, std::u16string_view name);
  // Removes the key, its subtree and their values.
  LONG DeleteKey(KeyId key);

  // Subkeys in case-insensitive name order, values in creation order.
  LONG ListSubkeys(KeyId key, std::vector<std::u16string>* names, std::vector<KeyId>* ids = nullptr);
  LONG ListValues(KeyId key, std::vector<ValueData>* values);

  // Changes whenever another connection has committed a write.
  int64_t DataVersion();
  // Writes the WAL back into the database file and syncs it.
  LONG Checkpoint();

  sqlite3* db() { return db_; }

  // One transaction; nested scopes join the outermost one. A write scope
  // takes the database's write lock at once (waiting up to the busy
  // timeout). Commit() must be called for the work to stay; a scope left
  // without it rolls the outermost transaction back.
  class Transaction {
   public:
    Transaction(Store* store, bool write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool ok() const { return ok_; }
    LONG Commit();

   private:
    Store* store_;
    bool ok_ = false;
    bool done_ = false;
    bool outer_ = false;
  };

 private:
  explicit Store(sqlite3* db) : db_(db) {}
  static Store* Open(const std::string& path);
  // A database that cannot be opened for writing (a full disk, a read-only
  // folder) opened for reading alone; its writes fail.
  static Store* OpenForReading(const std::string& path);
  bool Initialise();
  sqlite3_stmt* Prepare(const char* sql);
  bool Exec(const char* sql);

  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> statements_;
  int depth_ = 0;
  bool failed_ = false;  // some statement of the open transaction failed
};

// Maps an SQLite result code to the registry's error codes.
LONG ErrorFromSqlite(int rc);

}  // namespace selenodia::registry

#endif
