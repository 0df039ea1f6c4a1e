// internal.h: what the registry's files share among themselves: key handles,
// full key paths, and the frame of a write with the delivery of the
// notifications it makes due.
#ifndef SELENODIA_PLATFORM_REGISTRY_INTERNAL_H
#define SELENODIA_PLATFORM_REGISTRY_INTERNAL_H

#include <windows.h>

#include <mutex>
#include <vector>

#include "registry/store.h"

namespace selenodia::registry {

// The store and key that `key` (a root or an open handle) names. With the
// lock held. ERROR_INVALID_HANDLE for an unknown handle or one opened on
// another device; ERROR_REGISTRY_IO_FAILED when the database cannot open.
LONG ResolveHandle(HKEY key, Store** store, KeyId* id);

// The root a key belongs to and its path below it.
bool KeyPath(Store* store, KeyId key, KeyId* root, std::vector<std::u16string>* parts);

// The root id of a root name ("HKEY_LOCAL_MACHINE", "HKLM", ...), or 0.
KeyId RootFromName(std::u16string_view name);
const char16_t* RootName(KeyId root);

// Splits "HKEY_LOCAL_MACHINE\Some\Key" (or a short root name) into a root and
// the path below it: ERROR_BAD_PATHNAME for an unknown root, else
// SplitPath's answer for the rest.
LONG ParseFullPath(std::u16string_view path, KeyId* root, std::vector<std::u16string>* parts);

struct Due {
  HWND window;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Compares every live registration of the device with what is stored now
// and returns the notifications due, remembering the new contents. With the
// lock held, after a write of this process has been committed.
std::vector<Due> CheckRegistrations(Store* store);

// Posts notifications through the installed poster. Without the lock.
void Deliver(const std::vector<Due>& due);

// The frame of every write. With the lock held, `find(&store)` picks the
// store (and whatever the work needs) and its error ends the write; then
// `work(store)` runs in one write transaction, which commits only when it
// succeeds. Once the lock is released the notifications that the commit
// made due are posted.
template <class Find, class Work>
LONG WriteTransaction(Find&& find, Work&& work) {
  std::vector<Due> due;
  {
    std::lock_guard lock(Lock());
    Store* store = nullptr;
    LONG rc = find(&store);
    if (rc != ERROR_SUCCESS) return rc;
    Store::Transaction t(store, true);
    if (!t.ok()) return ERROR_REGISTRY_IO_FAILED;
    rc = work(store);
    if (rc == ERROR_SUCCESS) rc = t.Commit();
    if (rc != ERROR_SUCCESS) return rc;
    due = CheckRegistrations(store);
  }
  Deliver(due);
  return ERROR_SUCCESS;
}

}  // namespace selenodia::registry

#endif
