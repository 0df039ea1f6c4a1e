// The Reg* calls over the registry database. See winreg.h for the contracts.
//
// Each call checks its parameters and then its handle through one preamble,
// Read or Write, so that an error has the same source and precedence in
// every call; writes run in one transaction and notify what they changed.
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

// A parameter check of a Reg* call: ERROR_INVALID_PARAMETER when `bad`.
LONG Refuse(bool bad) { return bad ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS; }

// The preamble of every read, and of the look-up RegCreateKeyExW starts
// with. A call's parameter error (`refused`, from the caller's checks) comes
// before anything about the handle; then, with the lock held, the handle's
// (ResolveHandle's); then `work(store, key)` answers. A key deleted since
// its handle was opened is ERROR_KEY_DELETED from the store's look-ups.
template <class Work>
LONG Read(HKEY key, LONG refused, Work&& work) {
  if (refused != ERROR_SUCCESS) return refused;
  std::lock_guard lock(Lock());
  Store* store = nullptr;
  KeyId id = 0;
  LONG rc = ResolveHandle(key, &store, &id);
  if (rc != ERROR_SUCCESS) return rc;
  return work(store, id);
}

// The key `parts` leads to below `base`. ERROR_FILE_NOT_FOUND only when
// `base` exists and some part is missing; ERROR_KEY_DELETED for an empty
// path to a deleted key.
LONG FindKey(Store* store, KeyId base, const std::vector<std::u16string>& parts, KeyId* found) {
  if (parts.empty() && !store->KeyExists(base)) return ERROR_KEY_DELETED;
  return store->WalkPath(base, parts, found);
}

// The preamble of every write to a handle's key: the parameter error first,
// then the handle's, then `work(store, key)` in one write transaction that
// notifies what it changed (see WriteTransaction).
template <class Work>
LONG Write(HKEY key, LONG refused, Work&& work) {
  if (refused != ERROR_SUCCESS) return refused;
  KeyId id = 0;
  return WriteTransaction([&](Store** store) { return ResolveHandle(key, store, &id); },
                          [&](Store* store) { return work(store, id); });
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

LONG ParseFullPath(std::u16string_view path, KeyId* root, std::vector<std::u16string>* parts) {
  size_t slash = path.find(u'\\');
  *root = RootFromName(path.substr(0, slash));
  if (!*root) return ERROR_BAD_PATHNAME;
  parts->clear();
  return slash == std::u16string_view::npos ? ERROR_SUCCESS : SplitPath(path.substr(slash + 1), parts);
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

SELENODIA_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                                   PHKEY result, LPDWORD disposition) {
  std::vector<std::u16string> parts;
  LONG refused = result ? SplitPath(Name(subKey), &parts) : ERROR_INVALID_PARAMETER;
  return Read(key, refused, [&](Store* store, KeyId id) {
    // Most opens find the key: look first without taking the write lock.
    KeyId found = 0;
    LONG rc = FindKey(store, id, parts, &found);
    if (rc == ERROR_SUCCESS) {
      *result = NewHandle(found);
      if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
      return rc;
    }
    if (rc != ERROR_FILE_NOT_FOUND) return rc;
    Store::Transaction t(store, true);
    if (!t.ok()) return static_cast<LONG>(ERROR_REGISTRY_IO_FAILED);
    bool created = false;
    for (const auto& part : parts) {
      rc = store->CreateChild(id, part, &id, &created);
      if (rc != ERROR_SUCCESS) return rc;
    }
    rc = t.Commit();
    if (rc != ERROR_SUCCESS) return rc;
    *result = NewHandle(id);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return rc;
  });
}

SELENODIA_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  std::vector<std::u16string> parts;
  LONG refused = result ? SplitPath(Name(subKey), &parts) : ERROR_INVALID_PARAMETER;
  return Read(key, refused, [&](Store* store, KeyId id) {
    KeyId found = 0;
    LONG rc = FindKey(store, id, parts, &found);
    if (rc == ERROR_SUCCESS) *result = NewHandle(found);
    return rc;
  });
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
  return Read(key, Refuse(reserved || (data && !size)), [&](Store* store, KeyId id) {
    ValueData value;
    LONG rc = store->GetValue(id, Name(valueName), &value);
    return rc == ERROR_SUCCESS ? CopyData(value, type, data, size) : rc;
  });
}

SELENODIA_API LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::u16string_view name = Name(valueName);
  std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
  return Write(key, Refuse((!data && size) || name.size() > kMaxValueNameLength),
               [&](Store* store, KeyId id) { return store->SetValue(id, name, type, bytes); });
}

SELENODIA_API LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  std::u16string_view name = Name(valueName);
  return Write(key, ERROR_SUCCESS, [&](Store* store, KeyId id) { return store->DeleteValue(id, name); });
}

SELENODIA_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  std::vector<std::u16string> parts;
  LONG refused = subKey ? SplitPath(subKey, &parts) : ERROR_INVALID_PARAMETER;
  return Write(key, refused, [&](Store* store, KeyId id) {
    KeyId target = id;
    LONG found = store->WalkPath(id, parts, &target);
    if (found != ERROR_SUCCESS) return found;
    KeyId parent = 0;
    if (!store->KeyInfo(target, nullptr, &parent)) return static_cast<LONG>(ERROR_KEY_DELETED);
    if (parent == 0) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    return store->DeleteKey(target);
  });
}

SELENODIA_API LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD, LPDWORD subKeys,
                                    LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                                    LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                    LPDWORD securityDescriptorSize, PFILETIME lastWriteTime) {
  return Read(key, ERROR_SUCCESS, [&](Store* store, KeyId id) {
    // One snapshot for both lists.
    Store::Transaction t(store, false);
    if (!t.ok()) return static_cast<LONG>(ERROR_REGISTRY_IO_FAILED);
    std::vector<std::u16string> names;
    std::vector<ValueData> list;
    LONG rc = store->ListSubkeys(id, &names);
    if (rc == ERROR_SUCCESS) rc = store->ListValues(id, &list);
    t.Commit();
    if (rc != ERROR_SUCCESS) return rc;
    if (keyClass && classSize && *classSize) keyClass[0] = 0;
    if (classSize) *classSize = 0;
    if (subKeys) *subKeys = static_cast<DWORD>(names.size());
    if (maxSubKeyLength) {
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
    if (maxValueLength) *maxValueLength = static_cast<DWORD>(largest);
    if (securityDescriptorSize) *securityDescriptorSize = 0;
    if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
    return rc;
  });
}

SELENODIA_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR keyClass,
                                 LPDWORD classLength, PFILETIME lastWriteTime) {
  return Read(key, Refuse(!name || !nameLength), [&](Store* store, KeyId id) {
    std::vector<std::u16string> names;
    LONG rc = store->ListSubkeys(id, &names);
    if (rc != ERROR_SUCCESS) return rc;
    if (index >= names.size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    rc = CopyName(names[index], name, nameLength);
    if (rc != ERROR_SUCCESS) return rc;
    if (keyClass && classLength && *classLength) keyClass[0] = 0;
    if (classLength) *classLength = 0;
    if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
    return rc;
  });
}

SELENODIA_API LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                                 LPDWORD type, LPBYTE data, LPDWORD size) {
  return Read(key, Refuse(!valueName || !valueNameLength || reserved || (data && !size)),
              [&](Store* store, KeyId id) {
                std::vector<ValueData> list;
                LONG rc = store->ListValues(id, &list);
                if (rc != ERROR_SUCCESS) return rc;
                if (index >= list.size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
                rc = CopyName(list[index].name, valueName, valueNameLength);
                return rc == ERROR_SUCCESS ? CopyData(list[index], type, data, size) : rc;
              });
}

SELENODIA_API LONG RegFlushKey(HKEY key) {
  return Read(key, ERROR_SUCCESS, [](Store* store, KeyId id) {
    return store->KeyExists(id) ? store->Checkpoint() : static_cast<LONG>(ERROR_KEY_DELETED);
  });
}
