// The registry database. See store.h.

#include "registry/store.h"

#include <sqlite3.h>
#include <unicode/uchar.h>

#include <cstdio>
#include <filesystem>

#include "selenodia/device.h"
#include "selenodia/registry.h"
#include "selenodia/text.h"

namespace selenodia::registry {

namespace {

// Keeps registry keys and values as rows of two SQLite tables and reports results as Windows error
// codes. Store::Current hands out one connection per process, which Open sets up for writing or,
// failing that, OpenForReading sets up read-only. Names are stored twice, as written through
// StoredName and in upper case through Fold, and lookups match the folded form. Prepared
// statements are cached and shared by the methods, while depth_ and failed_ let transactions nest
// and carry a failed step to the outermost Commit. The connection has no SQLite mutex and nothing
// here takes Lock(), so callers must keep two threads from using it at once.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kSchemaVersion = 1;

// Keys every device has from its first start.
const char16_t* const kDefaultKeys[] = {
    u"System\\State\\DateTime",
    u"nls\\overrides",
    u"Software\\Microsoft\\Today\\Items",
};

struct Current {
  Store* store = nullptr;
  unsigned generation = 0;
};

Current& current() {
  static Current c;
  return c;
}

// The length comes from sqlite3_column_bytes, asked after the conversion to text, so a name with
// an embedded NUL is read whole.
std::string Text(sqlite3_stmt* s, int column) {
  const unsigned char* p = sqlite3_column_text(s, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s, column)))
           : std::string();
}

std::string Blob(sqlite3_stmt* s, int column) {
  const void* p = sqlite3_column_blob(s, column);
  int n = sqlite3_column_bytes(s, column);
  // SQLite returns a null pointer for a zero-length blob, so that case becomes an empty string.
  return p && n > 0 ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

void BindText(sqlite3_stmt* s, int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes: callers pass temporaries such as Fold(name),
  // which are gone before the statement is stepped.
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BindBlob(sqlite3_stmt* s, int index, std::string_view bytes) {
  static const char empty = 0;
  // A null pointer would bind NULL; an empty value is a zero-length blob.
  sqlite3_bind_blob(s, index, bytes.empty() ? &empty : bytes.data(), static_cast<int>(bytes.size()),
                    SQLITE_TRANSIENT);
}

// Resets a statement when the caller is done with it.
struct Reset {
  sqlite3_stmt* s;
  // Statements live on in the cache, so one left in mid-row would keep its read open and refuse
  // the next bind. Clearing the bindings also frees SQLite's copies of names and data.
  ~Reset() {
    if (s) {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  }
};

// Names are stored as UTF-8, except that an unpaired surrogate is written
// as the three bytes of its own code point (as UTF-8 would write any other
// BMP character), so that every UTF-16 name, valid or not, is kept exactly
// and two different names never share a row.
std::string StoredName(std::u16string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) text::AppendUtf8(&out, text::NextCodePoint(name, &i));
  return out;
}

// The inverse of StoredName. Bytes it never writes (a database edited by
// hand) fall back to the platform's lenient UTF-8 reading.
std::u16string LoadedName(const std::string& bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    char32_t c;
    size_t n;
    // One undecodable byte sequence discards what was decoded so far and reads the whole name
    // leniently, so the two readings are never mixed.
    if (!text::DecodeUtf8(bytes, i, &c, &n)) return text::Utf16(bytes);
    text::AppendUtf16(&out, c);
    i += n;
  }
  return out;
}

}  // namespace

// Recursive, so that a thread already holding it can enter again.
std::recursive_mutex& Lock() {
  static std::recursive_mutex m;
  return m;
}

// Gives the form in which names are compared: "Software" and "SOFTWARE" both become "SOFTWARE".
// u_toupper maps one code point to one code point whatever the locale. The result is stored in the
// fold columns, so a change to the mapping would leave existing rows unfindable under their old
// folds.
std::string Fold(std::u16string_view name) {
  std::u16string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();)
    text::AppendUtf16(&out, static_cast<char32_t>(u_toupper(static_cast<UChar32>(text::NextCodePoint(name, &i)))));
  return StoredName(out);
}

LONG SplitPath(std::u16string_view path, std::vector<std::u16string>* parts) {
  parts->clear();
  if (path.empty()) return ERROR_SUCCESS;
  if (path.front() == u'\\') return ERROR_BAD_PATHNAME;
  if (path.back() == u'\\') path.remove_suffix(1);
  size_t start = 0;
  while (true) {
    size_t end = path.find(u'\\', start);
    std::u16string_view part = path.substr(start, end == std::u16string_view::npos ? end : end - start);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    parts->emplace_back(part);
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

// The name takes no part: two values are equal when type and bytes agree.
bool operator==(const ValueData& a, const ValueData& b) { return a.type == b.type && a.bytes == b.bytes; }

LONG ErrorFromSqlite(int rc) {
  // The low byte of an extended result code is its primary code: SQLITE_READONLY_DBMOVED is 1032,
  // or 4 * 256 + 8, and 8 is SQLITE_READONLY, so it maps to ERROR_ACCESS_DENIED.
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return ERROR_SUCCESS;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ERROR_REGISTRY_CORRUPT;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

std::filesystem::path DatabasePath() { return device::Folder() / "registry.db"; }

// Returns the open store, or replaces it when the device generation has moved on. The old store is
// deleted then, so callers must not keep the pointer across such a change. Null means that the
// database could not be opened; the next call tries again.
Store* Store::Current() {
  auto& c = current();
  unsigned generation = device::Generation();
  if (c.store && c.generation == generation) return c.store;
  delete c.store;
  c.store = nullptr;
  c.generation = generation;
  c.store = Open(DatabasePath().string());
  return c.store;
}

// The generation for which Current last tried to open a store, whether or not that worked; 0
// before the first try. Opens nothing itself.
unsigned Store::OpenedGeneration() { return current().generation; }

Store* Store::Open(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    auto* store = new Store(db);
    if (store->Initialise()) return store;
    delete store;
  } else {
    // SQLite usually hands back a connection even when opening fails, and it has to be closed;
    // closing null does nothing.
    sqlite3_close(db);
  }
  return OpenForReading(path);
}

namespace {

// `path` as an SQLite URI file name, with `query` appended.
std::string Uri(const std::string& path, const char* query) {
  std::string out = "file:";
  for (unsigned char c : path) {
    // A raw ? or # would end the file name and a raw % would start an escape. With the query
    // mode=ro, a#1 becomes file:a%231?mode=ro. The loop variable is unsigned so that UTF-8 bytes
    // from 0x80 up don't count as below 0x20.
    if (c == '%' || c == '?' || c == '#' || c < 0x20) {
      char buf[4];
      snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "?" + query;
}

}  // namespace

Store* Store::OpenForReading(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  // Read-only, first with the WAL's shared index as it is; then reading
  // the WAL itself into memory, for an index that cannot be grown or
  // written; and, without a WAL, the file as it stands (it holds every
  // commit then), creating nothing beside it.
  const std::filesystem::path wal = path + "-wal";
  // file_size returns the largest possible number on failure, so a missing WAL passes the first
  // test and it is ec that rules it out.
  const bool walInUse = std::filesystem::file_size(wal, ec) > 0 && !ec;
  for (const char* query : {"mode=ro", "mode=ro&readonly_shm=1", "immutable=1"}) {
    // Only "immutable=1" begins with i. That mode ignores the WAL, so with commits still in one it
    // would show old data.
    if (walInUse && query[0] == 'i') break;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Uri(path, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      sqlite3_stmt* s = nullptr;
      int version = -1;
      // Opening alone reads nothing from the file; this query shows whether the mode really works.
      // If it fails, version stays -1 and the next mode is tried.
      if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        version = sqlite3_column_int(s, 0);
      sqlite3_finalize(s);
      if (version == kSchemaVersion) return new Store(db);
    }
    sqlite3_close(db);
  }
  return nullptr;
}

Store::~Store() {
  // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
  // ones.
  for (auto& [sql, s] : statements_) sqlite3_finalize(s);
  sqlite3_close(db_);
}

bool Store::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Brings a writable connection to WAL mode and the current schema. On false, Open deletes the
// store and tries read-only; an unfinished transaction is rolled back by its destructor on the way
// out.
bool Store::Initialise() {
  // WAL lets readers go on while one process writes; NORMAL syncing keeps
  // every committed write through a crash of the process (RegFlushKey
  // syncs to the disk).
  // Switching a new database to WAL needs it to itself for a moment; when
  // another process is doing the same, try again shortly.
  sqlite3_stmt* s = nullptr;
  bool wal = false;
  for (int attempt = 0; attempt < 100 && !wal; ++attempt) {
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &s, nullptr) != SQLITE_OK) return false;
    int rc = sqlite3_step(s);
    wal = rc == SQLITE_ROW && Text(s, 0) == "wal";
    sqlite3_finalize(s);
    s = nullptr;
    // Only a busy or locked database is worth another try. The pauses add up to at most 100 * 20
    // ms, or 2 seconds, besides SQLite's own waiting.
    if (!wal && (rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) return false;
    if (!wal) sqlite3_sleep(20);
  }
  if (!wal || !Exec("PRAGMA synchronous=NORMAL")) return false;

  // The write lock is taken before the version is read. Of two processes starting together, the
  // second waits and then finds version 1, instead of creating the tables again.
  Transaction t(this, true);
  if (!t.ok()) return false;
  s = Prepare("PRAGMA user_version");
  if (!s) return false;
  int version = 0;
  {
    // The inner block ends the read before the schema is changed or the transaction committed.
    Reset r{s};
    if (sqlite3_step(s) == SQLITE_ROW) version = sqlite3_column_int(s, 0);
  }
  if (version == kSchemaVersion) return t.Commit() == ERROR_SUCCESS;
  if (version != 0) return false;  // a database of another format: leave it alone

  // AUTOINCREMENT never gives an id out twice, so the id of a deleted key cannot come to mean a
  // newer key; KeyExists relies on that. The unique indexes allow one row per parent and folded
  // name, and SetValue's ON CONFLICT needs the one on vals. The root keys have parent 0, which is
  // no key's id.
  static const char* const kSchema =
      "CREATE TABLE keys("
      "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
      "  parent INTEGER NOT NULL,"
      "  name TEXT NOT NULL,"
      "  fold TEXT NOT NULL);"
      "CREATE UNIQUE INDEX keys_by_name ON keys(parent, fold);"
      "CREATE TABLE vals("
      "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
      "  key INTEGER NOT NULL,"
      "  name TEXT NOT NULL,"
      "  fold TEXT NOT NULL,"
      "  type INTEGER NOT NULL,"
      "  data BLOB NOT NULL);"
      "CREATE UNIQUE INDEX vals_by_name ON vals(key, fold);"
      "INSERT INTO keys(id, parent, name, fold) VALUES"
      "  (1, 0, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'),"
      "  (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),"
      "  (3, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE');"
      "PRAGMA user_version=1;";
  if (!Exec(kSchema)) return false;
  // Runs only when the schema is new, so a path added to kDefaultKeys does not reach existing
  // databases. The paths start below kLocalMachineId, and CreateChild reuses a parent that is
  // already there.
  for (const char16_t* path : kDefaultKeys) {
    std::vector<std::u16string> parts;
    SplitPath(path, &parts);
    KeyId key = kLocalMachineId;
    bool created = false;
    for (const auto& part : parts)
      if (CreateChild(key, part, &key, &created) != ERROR_SUCCESS) return false;
  }
  return t.Commit() == ERROR_SUCCESS;
}

// Returns the cached statement for this SQL, compiling it on first use. The store owns it; callers
// reset but never finalize it, and must finish with it before the same SQL is run again. A failure
// to compile sets failed_, which dooms the open transaction.
sqlite3_stmt* Store::Prepare(const char* sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    failed_ = true;
    return nullptr;
  }
  statements_[sql] = s;
  return s;
}

// Only the outermost transaction issues a BEGIN and clears failed_; an inner one just raises
// depth_, and its write flag has no effect. BEGIN IMMEDIATE takes the write lock at once, so work
// that reads first and writes later isn't refused halfway. If ok() is false, depth_ was not raised
// and neither Commit nor the destructor lowers it.
Store::Transaction::Transaction(Store* store, bool write) : store_(store) {
  if (store_->depth_ == 0) {
    outer_ = true;
    store_->failed_ = false;
    ok_ = store_->Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    if (!ok_) return;
  } else {
    ok_ = !store_->failed_;
    if (!ok_) return;
  }
  ++store_->depth_;
}

LONG Store::Transaction::Commit() {
  if (!ok_ || done_) return ERROR_REGISTRY_IO_FAILED;
  // Set before the outcome is known, so the destructor neither lowers depth_ again nor repeats the
  // rollback.
  done_ = true;
  --store_->depth_;
  // An inner commit writes nothing: its changes last only if the outermost transaction commits.
  if (!outer_) return store_->failed_ ? ERROR_REGISTRY_IO_FAILED : ERROR_SUCCESS;
  if (store_->failed_) {
    store_->Exec("ROLLBACK");
    return ERROR_REGISTRY_IO_FAILED;
  }
  int rc = sqlite3_exec(store_->db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // A COMMIT refused as busy leaves the transaction open, and the next BEGIN would then fail.
    store_->Exec("ROLLBACK");
    return ErrorFromSqlite(rc);
  }
  return ERROR_SUCCESS;
}

// Leaving a scope without Commit undoes the work, which is how early returns on errors are
// handled.
Store::Transaction::~Transaction() {
  if (!ok_ || done_) return;
  --store_->depth_;
  if (outer_) store_->Exec("ROLLBACK");
  else store_->failed_ = true;  // the outer transaction must not commit half the work
}

bool Store::KeyExists(KeyId key) {
  sqlite3_stmt* s = Prepare("SELECT 1 FROM keys WHERE id = ?1");
  if (!s) return false;
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  return sqlite3_step(s) == SQLITE_ROW;
}

bool Store::KeyInfo(KeyId key, std::u16string* name, KeyId* parent) {
  sqlite3_stmt* s = Prepare("SELECT name, parent FROM keys WHERE id = ?1");
  if (!s) return false;
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  if (sqlite3_step(s) != SQLITE_ROW) return false;
  if (name) *name = LoadedName(Text(s, 0));
  if (parent) *parent = sqlite3_column_int64(s, 1);
  return true;
}

// Looks for one name directly below parent. When there is no such row, the parent is checked too,
// to tell a missing child (ERROR_FILE_NOT_FOUND) from a parent that is itself gone
// (ERROR_KEY_DELETED). CreateChild depends on the difference.
LONG Store::FindChild(KeyId parent, std::u16string_view name, KeyId* child) {
  sqlite3_stmt* s = Prepare("SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
  if (!s) return ERROR_REGISTRY_IO_FAILED;
  {
    Reset r{s};
    sqlite3_bind_int64(s, 1, parent);
    BindText(s, 2, Fold(name));
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      *child = sqlite3_column_int64(s, 0);
      return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE) {
      // A failed search also stops the surrounding transaction from committing.
      failed_ = true;
      return ErrorFromSqlite(rc);
    }
  }
  return KeyExists(parent) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

LONG Store::WalkPath(KeyId from, const std::vector<std::u16string>& parts, KeyId* key) {
  // Works on a copy, so *key is unchanged when a part is missing. Without parts the result is the
  // starting key, and its existence is not checked.
  KeyId k = from;
  for (const auto& part : parts) {
    LONG rc = FindChild(k, part, &k);
    if (rc != ERROR_SUCCESS) return rc;
  }
  *key = k;
  return ERROR_SUCCESS;
}

bool Store::FindPath(KeyId root, const std::vector<std::u16string>& parts, KeyId* key) {
  return WalkPath(root, parts, key) == ERROR_SUCCESS;
}

LONG Store::CreateChild(KeyId parent, std::u16string_view name, KeyId* child, bool* created) {
  LONG found = FindChild(parent, name, child);
  if (found == ERROR_SUCCESS) {
    *created = false;
    return ERROR_SUCCESS;
  }
  // Only "not found" goes on to the insert. A deleted parent stops here, so no key is added below
  // one that no longer exists.
  if (found != ERROR_FILE_NOT_FOUND) return found;
  sqlite3_stmt* s = Prepare("INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
  if (!s) return ERROR_REGISTRY_IO_FAILED;
  Reset r{s};
  sqlite3_bind_int64(s, 1, parent);
  BindText(s, 2, StoredName(name));
  BindText(s, 3, Fold(name));
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) {
    failed_ = true;
    return ErrorFromSqlite(rc);
  }
  *child = sqlite3_last_insert_rowid(db_);
  *created = true;
  return ERROR_SUCCESS;
}

// Returns the value with its name as stored, not as asked for: a value written as Path and asked
// for as PATH comes back as Path.
LONG Store::GetValue(KeyId key, std::u16string_view name, ValueData* value) {
  sqlite3_stmt* s = Prepare("SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2");
  if (!s) return ERROR_REGISTRY_IO_FAILED;
  {
    Reset r{s};
    sqlite3_bind_int64(s, 1, key);
    BindText(s, 2, Fold(name));
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      value->name = LoadedName(Text(s, 0));
      value->type = static_cast<DWORD>(sqlite3_column_int64(s, 1));
      value->bytes = Blob(s, 2);
      return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
  }
  return KeyExists(key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

LONG Store::SetValue(KeyId key, std::u16string_view name, DWORD type, std::string_view bytes) {
  // The table has no foreign key, so without this check a value could be stored for a deleted key.
  if (!KeyExists(key)) return ERROR_KEY_DELETED;
  // An existing value keeps its name's case and its place in the order.
  sqlite3_stmt* s = Prepare(
      "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  if (!s) return ERROR_REGISTRY_IO_FAILED;
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  BindText(s, 2, StoredName(name));
  BindText(s, 3, Fold(name));
  // Bound as 64 bits so that a type from 0x80000000 up stays positive and reads back as the same
  // DWORD.
  sqlite3_bind_int64(s, 4, type);
  BindBlob(s, 5, bytes);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) {
    failed_ = true;
    return ErrorFromSqlite(rc);
  }
  return ERROR_SUCCESS;
}

LONG Store::DeleteValue(KeyId key, std::u16string_view name) {
  if (!KeyExists(key)) return ERROR_KEY_DELETED;
  sqlite3_stmt* s = Prepare("DELETE FROM vals WHERE key = ?1 AND fold = ?2");
  if (!s) return ERROR_REGISTRY_IO_FAILED;
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  BindText(s, 2, Fold(name));
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) {
    failed_ = true;
    return ErrorFromSqlite(rc);
  }
  // Counts the rows of the DELETE just run; none means that the key exists but has no such value.
  return sqlite3_changes(db_) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Deletes the key and everything below it, with their values. The two statements need a
// surrounding transaction to take effect together; failed_ then makes its Commit roll back.
LONG Store::DeleteKey(KeyId key) {
  if (!KeyExists(key)) return ERROR_KEY_DELETED;
  static const char* const kSubtree =
      "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id) ";
  static const std::string values = std::string(kSubtree) + "DELETE FROM vals WHERE key IN sub";
  static const std::string keys = std::string(kSubtree) + "DELETE FROM keys WHERE id IN sub";
  // Values go first: the subtree is found by following rows in keys, and once those are deleted
  // nothing would lead to the values below.
  for (const std::string* sql : {&values, &keys}) {
    sqlite3_stmt* s = Prepare(sql->c_str());
    if (!s) return ERROR_REGISTRY_IO_FAILED;
    Reset r{s};
    sqlite3_bind_int64(s, 1, key);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
      failed_ = true;
      return ErrorFromSqlite(rc);
    }
  }
  return ERROR_SUCCESS;
}

// Fills names in folded order and, if wanted, ids in step with them, so names[i] belongs to
// ids[i]. An error while reading can leave the lists partly filled.
LONG Store::ListSubkeys(KeyId key, std::vector<std::u16string>* names, std::vector<KeyId>* ids) {
  names->clear();
  if (ids) ids->clear();
  if (!KeyExists(key)) return ERROR_KEY_DELETED;
  sqlite3_stmt* s = Prepare("SELECT name, id FROM keys WHERE parent = ?1 ORDER BY fold");
  if (!s) return ERROR_REGISTRY_IO_FAILED;
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    names->push_back(LoadedName(Text(s, 0)));
    if (ids) ids->push_back(sqlite3_column_int64(s, 1));
  }
  return rc == SQLITE_DONE ? ERROR_SUCCESS : ErrorFromSqlite(rc);
}

LONG Store::ListValues(KeyId key, std::vector<ValueData>* values) {
  values->clear();
  if (!KeyExists(key)) return ERROR_KEY_DELETED;
  // Ids grow with each insert, so values come in order of creation. Writing to an existing value
  // keeps its place; deleting and setting it again moves it to the end.
  sqlite3_stmt* s = Prepare("SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id");
  if (!s) return ERROR_REGISTRY_IO_FAILED;
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    ValueData v;
    v.name = LoadedName(Text(s, 0));
    v.type = static_cast<DWORD>(sqlite3_column_int64(s, 1));
    v.bytes = Blob(s, 2);
    values->push_back(std::move(v));
  }
  return rc == SQLITE_DONE ? ERROR_SUCCESS : ErrorFromSqlite(rc);
}

// The number changes when another connection commits to the database, not through this
// connection's own writes. It has meaning only compared with an earlier result on the same
// connection; -1 means it could not be read.
int64_t Store::DataVersion() {
  sqlite3_stmt* s = Prepare("PRAGMA data_version");
  if (!s) return -1;
  Reset r{s};
  return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
}

// Copies commits from the WAL into the database file as far as possible without waiting for
// readers or writers. Busy counts as success, as what is not copied yet stays in the WAL for a
// later checkpoint.
LONG Store::Checkpoint() {
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return rc == SQLITE_OK || rc == SQLITE_BUSY ? ERROR_SUCCESS : ErrorFromSqlite(rc);
}

}  // namespace selenodia::registry
