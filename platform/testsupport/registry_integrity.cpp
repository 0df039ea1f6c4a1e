// The registry integrity check through SQLite's C interface.
#include "registry_integrity.h"

#include <sqlite3.h>

namespace selenodia::test {

std::string IntegrityCheck(const std::filesystem::path& db) {
  sqlite3* handle = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK) {
      result.clear();
      while (sqlite3_step(s) == SQLITE_ROW)
        result += (result.empty() ? "" : "; ") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
      if (result.empty()) result = sqlite3_errmsg(handle);
    }
    sqlite3_finalize(s);
  }
  // sqlite3_open_v2 can hand out a handle even when it fails, so both paths close it.
  sqlite3_close(handle);
  return result;
}

}  // namespace selenodia::test
