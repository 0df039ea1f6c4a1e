// SQLite's own check of a device's registry database, for the tests that
// kill a writer at random points and then look at what it left.
#ifndef SELENODIA_TESTSUPPORT_REGISTRY_INTEGRITY_H
#define SELENODIA_TESTSUPPORT_REGISTRY_INTEGRITY_H

#include <filesystem>
#include <string>

namespace selenodia::test {

// PRAGMA integrity_check on the database `db` (registry::DatabasePath()),
// opened read-only: "ok" when it is intact, else SQLite's findings joined
// by "; ", or "cannot open".
std::string IntegrityCheck(const std::filesystem::path& db);

}  // namespace selenodia::test

#endif
