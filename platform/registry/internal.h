// internal.h: what the registry's files share among themselves: key handles
// and the delivery of notifications after a write.
#ifndef SELENODIA_PLATFORM_REGISTRY_INTERNAL_H
#define SELENODIA_PLATFORM_REGISTRY_INTERNAL_H

#include <windows.h>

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

}  // namespace selenodia::registry

#endif
