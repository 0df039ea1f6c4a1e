// Registry change notifications: RegistryNotifyWindow and its delivery.
//
// A registration watches a value by its path (root, key path, value name),
// so it keeps working when the key is deleted and created again, and
// remembers the content it last saw. After every write of this process, and
// whenever PollForChanges finds that another process has committed since
// the last look (PRAGMA data_version; the file watch of watch.cpp runs it as
// soon as the database changes), the watched values are read again and
// each one whose content differs from what was seen is due: one message per
// change seen, none for a write of the same content.

#include <windows.h>

#include <regext.h>

#include <cstring>
#include <map>

#include "registry/internal.h"
#include "registry/registry.h"
#include "registry/store.h"

namespace selenodia::registry {

namespace {

struct Registration {
  HWND window;
  UINT msg;
  DWORD userData;
  KeyId root;
  std::vector<std::u16string> parts;
  std::u16string valueName;
  unsigned generation;
  bool silenced = false;
  bool present = false;
  ValueData seen;
};

struct Notifications {
  std::map<uintptr_t, Registration> registrations;
  uintptr_t next = 0x20000;
  Poster poster = nullptr;
  int64_t dataVersion = -1;
  unsigned pollGeneration = 0;
};

Notifications& notifications() {
  static Notifications n;
  return n;
}

// Reads the watched value; false when it (or its key) does not exist.
bool ReadWatched(Store* store, const Registration& r, ValueData* value) {
  KeyId key = 0;
  if (!store->FindPath(r.root, r.parts, &key)) return false;
  return store->GetValue(key, r.valueName, value) == ERROR_SUCCESS;
}

LPARAM ParamOf(bool present, const ValueData& value) {
  if (!present || value.type != REG_DWORD || value.bytes.size() != 4) return 0;
  DWORD dw;
  std::memcpy(&dw, value.bytes.data(), 4);
  return static_cast<LPARAM>(dw);
}

}  // namespace

std::vector<Due> CheckRegistrations(Store* store) {
  std::vector<Due> due;
  Notifications& n = notifications();
  unsigned generation = Store::OpenedGeneration();
  for (auto& [handle, r] : n.registrations) {
    if (r.silenced || r.generation != generation) continue;
    ValueData now;
    bool present = ReadWatched(store, r, &now);
    if (present == r.present && (!present || now == r.seen)) continue;
    r.present = present;
    r.seen = std::move(now);
    due.push_back(Due{r.window, r.msg, static_cast<WPARAM>(r.userData), ParamOf(r.present, r.seen)});
  }
  return due;
}

void Deliver(const std::vector<Due>& due) {
  if (due.empty()) return;
  Poster poster;
  {
    std::lock_guard lock(Lock());
    poster = notifications().poster;
  }
  if (!poster) return;
  for (const Due& d : due) poster(d.window, d.msg, d.wParam, d.lParam);
}

void SetNotificationPoster(Poster poster) {
  std::lock_guard lock(Lock());
  notifications().poster = poster;
}

void PollForChanges() {
  std::vector<Due> due;
  {
    std::lock_guard lock(Lock());
    Notifications& n = notifications();
    if (n.registrations.empty()) return;
    Store* store = Store::Current();
    if (!store) return;
    int64_t version = store->DataVersion();
    if (n.pollGeneration == Store::OpenedGeneration() && version == n.dataVersion && version != -1) return;
    n.pollGeneration = Store::OpenedGeneration();
    n.dataVersion = version;
    due = CheckRegistrations(store);
  }
  Deliver(due);
}

void ForgetWindow(HWND window) {
  std::lock_guard lock(Lock());
  for (auto& [handle, r] : notifications().registrations)
    if (r.window == window) r.silenced = true;
}

}  // namespace selenodia::registry

using namespace selenodia::registry;

SELENODIA_API HRESULT RegistryNotifyWindow(HKEY key, LPCWSTR subKey, LPCWSTR valueName, HWND window, UINT msg,
                                           DWORD userData, NOTIFICATIONCONDITION* condition, HREGNOTIFY* result) {
  if (!window || !result) return E_INVALIDARG;
  if (condition && condition->ctComparisonType != REG_CT_ANYCHANGE) return E_NOTIMPL;
  StartWatching();
  std::vector<std::u16string> sub;
  LONG rc = SplitPath(subKey ? std::u16string_view(subKey) : std::u16string_view(), &sub);
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  std::lock_guard lock(Lock());
  Store* store = nullptr;
  KeyId id = 0;
  rc = ResolveHandle(key, &store, &id);
  if (rc == ERROR_INVALID_HANDLE) return E_INVALIDARG;
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  Registration r{};
  r.window = window;
  r.msg = msg;
  r.userData = userData;
  r.generation = Store::OpenedGeneration();
  if (!KeyPath(store, id, &r.root, &r.parts)) return HRESULT_FROM_WIN32(ERROR_KEY_DELETED);
  r.parts.insert(r.parts.end(), sub.begin(), sub.end());
  r.valueName = valueName ? valueName : u"";
  r.present = ReadWatched(store, r, &r.seen);
  Notifications& n = notifications();
  uintptr_t handle = n.next;
  n.next += 4;
  n.registrations.emplace(handle, std::move(r));
  *result = reinterpret_cast<HREGNOTIFY>(handle);
  return S_OK;
}

SELENODIA_API HRESULT RegistryCloseNotification(HREGNOTIFY notification) {
  std::lock_guard lock(Lock());
  return notifications().registrations.erase(reinterpret_cast<uintptr_t>(notification)) ? S_OK : E_INVALIDARG;
}
