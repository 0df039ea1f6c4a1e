// The Reg* calls over the registry database. See winreg.h for the contracts.
//
// A handle names a key row. Rows are never reused, so a handle whose key was
// deleted (here or in another process) keeps failing with ERROR_KEY_DELETED
// even when a key of the same path is created again. Handles belong to the
// device they were opened on; after a device change they are invalid.

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "registry/internal.h"
#include "registry/store.h"

namespace selenodia::registry {

namespace {

// What a handle stands for: a key row and the store generation in which it was opened.
// ResolveHandle refuses the handle once the generation has changed.
struct OpenKey {
  KeyId id;
  unsigned generation;
};

// The handle table of this process. The calls in this file touch it with Lock() held.
struct Handles {
  std::unordered_map<uintptr_t, OpenKey> open;
  // Only ever moves up, by 4 for each handle, so a closed handle's value is not soon given to
  // another key.
  uintptr_t next = 0x10000;
};

Handles& handles() {
  static Handles h;
  return h;
}

// Returns 0 for anything but a predefined key. ResolveHandle and RegCloseKey read 0 as "look in
// the table", so no root may have the id 0.
KeyId RootOf(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return kClassesRootId;
  if (key == HKEY_CURRENT_USER) return kCurrentUserId;
  if (key == HKEY_LOCAL_MACHINE) return kLocalMachineId;
  return 0;
}

// Call with Lock() held. Whether the key exists is not checked here, so callers pass an id they
// have just found or created.
HKEY NewHandle(KeyId id) {
  Handles& h = handles();
  uintptr_t value = h.next;
  h.next += 4;
  h.open[value] = OpenKey{id, Store::OpenedGeneration()};
  return reinterpret_cast<HKEY>(value);
}

// A null name and an empty one are treated alike. The view points into the caller's string and
// must not outlive the call.
std::u16string_view Name(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

// Runs `work` on the key in one write transaction and posts what the write
// made due once the lock is released.
template <class Work>
LONG Write(HKEY key, Work&& work) {
  // Declared outside the inner block so that the list outlives the lock and can be delivered after
  // it.
  std::vector<Due> due;
  {
    std::lock_guard lock(Lock());
    Store* store = nullptr;
    KeyId id = 0;
    LONG rc = ResolveHandle(key, &store, &id);
    if (rc != ERROR_SUCCESS) return rc;
    Store::Transaction t(store, true);
    if (!t.ok()) return ERROR_REGISTRY_IO_FAILED;
    rc = work(store, id);
    // When the work fails, its error goes back to the caller without a Commit and nothing is
    // posted.
    if (rc != ERROR_SUCCESS) return rc;
    rc = t.Commit();
    if (rc != ERROR_SUCCESS) return rc;
    // Runs only after a successful commit, but still under the lock because it uses the store.
    due = CheckRegistrations(store);
  }
  Deliver(due);
  return ERROR_SUCCESS;
}

// Copies a name into a caller's buffer of `*length` characters.
LONG CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD length) {
  // On entry *length counts the terminator, on return it does not: "Run" needs 4 and reports 3.
  // When the buffer is too small, neither it nor *length is changed.
  if (name.size() + 1 > *length) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
  buffer[name.size()] = 0;
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Hands a value's type and bytes to a caller with the size rules of
// RegQueryValueExW.
LONG CopyData(const ValueData& value, LPDWORD type, LPBYTE data, LPDWORD size) {
  // The type is handed out even when the data turns out not to fit.
  if (type) *type = value.type;
  if (!size) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(value.bytes.size());
  // Without a buffer the call is a size query and succeeds. With one that is too small, *size
  // still reports the need: 10 bytes into a buffer of 4 sets *size to 10 and leaves the buffer
  // alone.
  if (data && needed > *size) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) std::memcpy(data, value.bytes.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

// Turns a handle into the current store and a key id. It does not check that the key still exists,
// so callers for which that matters must ask the store. The callers in this file hold Lock().
LONG ResolveHandle(HKEY key, Store** store, KeyId* id) {
  if (!key) return ERROR_INVALID_HANDLE;
  KeyId root = RootOf(key);
  Handles& h = handles();
  auto it = h.open.end();
  // For a predefined key the iterator stays at end(); that is fine because the root branch below
  // returns before it is used.
  if (!root) {
    it = h.open.find(reinterpret_cast<uintptr_t>(key));
    if (it == h.open.end()) return ERROR_INVALID_HANDLE;
  }
  *store = Store::Current();
  if (!*store) return ERROR_REGISTRY_IO_FAILED;
  if (root) {
    *id = root;
    return ERROR_SUCCESS;
  }
  // A stale handle stays in the table until RegCloseKey removes it; until then it is refused here.
  if (it->second.generation != Store::OpenedGeneration()) return ERROR_INVALID_HANDLE;
  *id = it->second.id;
  return ERROR_SUCCESS;
}

// Matches the whole name only, in its long or short form; a name with a path behind it gives 0.
KeyId RootFromName(std::u16string_view name) {
  std::string fold = Fold(name);
  if (fold == "HKEY_CLASSES_ROOT" || fold == "HKCR") return kClassesRootId;
  if (fold == "HKEY_CURRENT_USER" || fold == "HKCU") return kCurrentUserId;
  if (fold == "HKEY_LOCAL_MACHINE" || fold == "HKLM") return kLocalMachineId;
  return 0;
}

const char16_t* RootName(KeyId root) {
  switch (root) {
    case kClassesRootId: return u"HKEY_CLASSES_ROOT";
    case kCurrentUserId: return u"HKEY_CURRENT_USER";
    case kLocalMachineId: return u"HKEY_LOCAL_MACHINE";
    default: return nullptr;
  }
}

// Climbs from the key to its root, collecting names from the leaf up, and then reverses them. The
// root's own name is not among the parts. On failure *root is not set and the parts may be
// incomplete.
bool KeyPath(Store* store, KeyId key, KeyId* root, std::vector<std::u16string>* parts) {
  parts->clear();
  KeyId k = key;
  // The bound ends the walk even if the parent links form a loop.
  for (int depth = 0; depth < 10000; ++depth) {
    std::u16string name;
    KeyId parent = 0;
    if (!store->KeyInfo(k, &name, &parent)) return false;
    if (parent == 0) {
      *root = k;
      std::reverse(parts->begin(), parts->end());
      return true;
    }
    parts->push_back(std::move(name));
    k = parent;
  }
  return false;
}

}  // namespace selenodia::registry

using namespace selenodia::registry;

namespace {

// Looks up the existing key `subKey` names below `key`, with Lock() held:
// the store, the handle's own key (*base), the path's parts and the key
// they lead to (*found). ERROR_FILE_NOT_FOUND only when the handle and the
// path are sound and some part of it is missing; ERROR_KEY_DELETED for an
// empty path to a deleted key.
LONG FindKey(HKEY key, LPCWSTR subKey, Store** store, KeyId* base, std::vector<std::u16string>* parts,
             KeyId* found) {
  // The path is checked before the handle, so a malformed path is reported even when the handle is
  // bad too.
  LONG rc = SplitPath(Name(subKey), parts);
  if (rc != ERROR_SUCCESS) return rc;
  rc = ResolveHandle(key, store, base);
  if (rc != ERROR_SUCCESS) return rc;
  // An empty path means the handle's own key, which may have been deleted since it was opened;
  // ResolveHandle does not notice that.
  if (parts->empty() && !(*store)->KeyExists(*base)) return ERROR_KEY_DELETED;
  return (*store)->WalkPath(*base, *parts, found);
}

}  // namespace

SELENODIA_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                                   PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(Lock());
  Store* store = nullptr;
  KeyId id = 0, found = 0;
  std::vector<std::u16string> parts;
  // Most opens find the key: look first without taking the write lock.
  LONG rc = FindKey(key, subKey, &store, &id, &parts, &found);
  if (rc == ERROR_SUCCESS) {
    *result = NewHandle(found);
    if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  }
  // Only a missing part leads on to creation. A bad handle, a malformed path or a deleted key ends
  // the call here, before a write transaction is started.
  if (rc != ERROR_FILE_NOT_FOUND) return rc;
  Store::Transaction t(store, true);
  if (!t.ok()) return ERROR_REGISTRY_IO_FAILED;
  bool created = false;
  // Walks down again from the handle's own key, not from the point where the search failed. Each
  // result becomes the parent of the next part, so id ends as the last key of the path.
  for (const auto& part : parts) {
    rc = store->CreateChild(id, part, &id, &created);
    if (rc != ERROR_SUCCESS) return rc;
  }
  // The handle is made only after the commit succeeds, so none is given out for a key that was not
  // stored.
  rc = t.Commit();
  if (rc != ERROR_SUCCESS) return rc;
  *result = NewHandle(id);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// Never creates a key. Each success adds a new table entry, even for a key that is already open,
// so each handle needs its own RegCloseKey.
SELENODIA_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(Lock());
  Store* store = nullptr;
  KeyId id = 0, found = 0;
  std::vector<std::u16string> parts;
  LONG rc = FindKey(key, subKey, &store, &id, &parts, &found);
  if (rc != ERROR_SUCCESS) return rc;
  *result = NewHandle(found);
  return ERROR_SUCCESS;
}

SELENODIA_API LONG RegCloseKey(HKEY key) {
  // Predefined keys have no table entry; closing one does nothing and it stays usable.
  if (RootOf(key)) return ERROR_SUCCESS;
  std::lock_guard lock(Lock());
  // Does not ask for the store, so a handle from an earlier generation can still be closed. A
  // second close finds no entry and fails.
  return handles().open.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

SELENODIA_API LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                    LPDWORD size) {
  // A buffer without a size is refused because its capacity is unknown. A size without a buffer
  // asks for the length, and with neither the call tells only whether the value exists and its
  // type.
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(Lock());
  Store* store = nullptr;
  KeyId id = 0;
  LONG rc = ResolveHandle(key, &store, &id);
  if (rc != ERROR_SUCCESS) return rc;
  ValueData value;
  rc = store->GetValue(id, Name(valueName), &value);
  if (rc != ERROR_SUCCESS) return rc;
  return CopyData(value, type, data, size);
}

SELENODIA_API LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  std::u16string_view name = Name(valueName);
  if (name.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  // A null pointer with size 0 stores an empty value. The size is in bytes, and the data is not
  // checked against the type here.
  std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
  return Write(key, [&](Store* store, KeyId id) { return store->SetValue(id, name, type, bytes); });
}

SELENODIA_API LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  std::u16string_view name = Name(valueName);
  // Capturing by reference works because Write runs the lambda before it returns.
  return Write(key, [&](Store* store, KeyId id) { return store->DeleteValue(id, name); });
}

SELENODIA_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::vector<std::u16string> parts;
  // Splitting the path first means a malformed one never takes the lock or opens a transaction.
  LONG rc = SplitPath(subKey, &parts);
  if (rc != ERROR_SUCCESS) return rc;
  return Write(key, [&](Store* store, KeyId id) {
    KeyId target = id;
    LONG found = store->WalkPath(id, parts, &target);
    if (found != ERROR_SUCCESS) return found;
    KeyId parent = 0;
    // The casts give every return of the lambda the type LONG, which deducing its return type
    // requires.
    if (!store->KeyInfo(target, nullptr, &parent)) return static_cast<LONG>(ERROR_KEY_DELETED);
    // A key without a parent is a root, the same test KeyPath uses, and roots cannot be deleted.
    if (parent == 0) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    return store->DeleteKey(target);
  });
}

SELENODIA_API LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD, LPDWORD subKeys,
                                    LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                                    LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                    LPDWORD securityDescriptorSize, PFILETIME lastWriteTime) {
  std::lock_guard lock(Lock());
  Store* store = nullptr;
  KeyId id = 0;
  LONG rc = ResolveHandle(key, &store, &id);
  if (rc != ERROR_SUCCESS) return rc;
  // One read transaction spans both lists, so the counts and maxima describe the same state of the
  // key.
  Store::Transaction t(store, false);
  if (!t.ok()) return ERROR_REGISTRY_IO_FAILED;
  std::vector<std::u16string> names;
  std::vector<ValueData> list;
  rc = store->ListSubkeys(id, &names);
  if (rc == ERROR_SUCCESS) rc = store->ListValues(id, &list);
  // Ends the read whether or not the lists succeeded; rc still holds the error to return.
  t.Commit();
  if (rc != ERROR_SUCCESS) return rc;
  // Key classes are not kept: the class is answered as empty, and the buffer is touched only if it
  // has room for the terminator.
  if (keyClass && classSize && *classSize) keyClass[0] = 0;
  if (classSize) *classSize = 0;
  if (subKeys) *subKeys = static_cast<DWORD>(names.size());
  if (maxSubKeyLength) {
    // Counted in characters without the terminator: a longest name of 8 needs a buffer of 9 in
    // RegEnumKeyExW.
    size_t longest = 0;
    for (const auto& n : names) longest = std::max(longest, n.size());
    *maxSubKeyLength = static_cast<DWORD>(longest);
  }
  if (maxClassLength) *maxClassLength = 0;
  if (values) *values = static_cast<DWORD>(list.size());
  size_t longestName = 0, largest = 0;
  for (const auto& v : list) {
    longestName = std::max(longestName, v.name.size());
    largest = std::max(largest, v.bytes.size());
  }
  if (maxValueNameLength) *maxValueNameLength = static_cast<DWORD>(longestName);
  // The largest data size is in bytes, unlike the name lengths.
  if (maxValueLength) *maxValueLength = static_cast<DWORD>(largest);
  if (securityDescriptorSize) *securityDescriptorSize = 0;
  if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

SELENODIA_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR keyClass,
                                 LPDWORD classLength, PFILETIME lastWriteTime) {
  if (!name || !nameLength) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(Lock());
  Store* store = nullptr;
  KeyId id = 0;
  LONG rc = ResolveHandle(key, &store, &id);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<std::u16string> names;
  // Each call lists the subkeys afresh, so an index holds only while the key is unchanged;
  // deleting a subkey during an enumeration can shift the ones after it.
  rc = store->ListSubkeys(id, &names);
  if (rc != ERROR_SUCCESS) return rc;
  if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
  rc = CopyName(names[index], name, nameLength);
  if (rc != ERROR_SUCCESS) return rc;
  if (keyClass && classLength && *classLength) keyClass[0] = 0;
  if (classLength) *classLength = 0;
  if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

SELENODIA_API LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                                 LPDWORD type, LPBYTE data, LPDWORD size) {
  if (!valueName || !valueNameLength || reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(Lock());
  Store* store = nullptr;
  KeyId id = 0;
  LONG rc = ResolveHandle(key, &store, &id);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<ValueData> list;
  rc = store->ListValues(id, &list);
  if (rc != ERROR_SUCCESS) return rc;
  if (index >= list.size()) return ERROR_NO_MORE_ITEMS;
  // The name is copied before the data. If the data then does not fit, *valueNameLength already
  // holds the length without the terminator, and a caller must reset it to the buffer's size
  // before trying again.
  rc = CopyName(list[index].name, valueName, valueNameLength);
  if (rc != ERROR_SUCCESS) return rc;
  return CopyData(list[index], type, data, size);
}

SELENODIA_API LONG RegFlushKey(HKEY key) {
  std::lock_guard lock(Lock());
  Store* store = nullptr;
  KeyId id = 0;
  LONG rc = ResolveHandle(key, &store, &id);
  if (rc != ERROR_SUCCESS) return rc;
  // A handle still resolves after its key is deleted, so existence is checked separately.
  if (!store->KeyExists(id)) return ERROR_KEY_DELETED;
  // The checkpoint takes no key: it covers the store, not just this key.
  return store->Checkpoint();
}
