// Batches of registry changes. See selenodia/registry.h for the contract.
//
// Steps keep their key paths as text and are resolved as they are applied,
// inside the batch's one write transaction, so each step sees the effect
// of the ones before it; the first failure rolls the transaction back.

#include <windows.h>

#include "registry/internal.h"
#include "registry/store.h"
#include "selenodia/registry.h"

namespace selenodia::registry {

namespace {

bool HoldsNul(std::u16string_view name) { return name.find(u'\0') != std::u16string_view::npos; }

// The bytes of the first `units` UTF-16 units of `text`.
std::string_view Bytes(const char16_t* text, size_t units) {
  return std::string_view(reinterpret_cast<const char*>(text), units * sizeof(char16_t));
}

}  // namespace

void Batch::CreateKey(std::u16string_view key) { steps_.push_back({Step::kCreateKey, std::u16string(key), {}, 0, {}}); }

void Batch::SetValue(std::u16string_view key, std::u16string_view name, DWORD type, std::string_view bytes) {
  steps_.push_back({Step::kSetValue, std::u16string(key), std::u16string(name), type, std::string(bytes)});
}

void Batch::SetString(std::u16string_view key, std::u16string_view name, std::u16string_view text) {
  const std::u16string terminated(text);
  SetValue(key, name, REG_SZ, Bytes(terminated.c_str(), terminated.size() + 1));
}

void Batch::SetDword(std::u16string_view key, std::u16string_view name, DWORD value) {
  SetValue(key, name, REG_DWORD, std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
}

void Batch::SetMultiString(std::u16string_view key, std::u16string_view name,
                           const std::vector<std::u16string>& parts) {
  std::u16string data;
  for (const std::u16string& part : parts) data += part + u'\0';
  data += u'\0';
  SetValue(key, name, REG_MULTI_SZ, Bytes(data.data(), data.size()));
}

void Batch::DeleteValue(std::u16string_view key, std::u16string_view name) {
  steps_.push_back({Step::kDeleteValue, std::u16string(key), std::u16string(name), 0, {}});
}

void Batch::DeleteKey(std::u16string_view key) { steps_.push_back({Step::kDeleteKey, std::u16string(key), {}, 0, {}}); }

LONG Batch::Commit(size_t* failedStep) const {
  // The key the last write step made or found, for the steps after it that
  // name the same path (a .reg section's values); a deleted key forgets it.
  const std::u16string* madePath = nullptr;
  KeyId madeKey = 0;
  auto apply = [&](Store* store, const Step& step) -> LONG {
    if (step.kind == Step::kSetValue && madePath && *madePath == step.key) {
      if (step.name.size() > kMaxValueNameLength || HoldsNul(step.name)) return ERROR_INVALID_PARAMETER;
      return store->SetValue(madeKey, step.name, step.type, step.bytes);
    }
    KeyId key = 0;
    std::vector<std::u16string> parts;
    LONG rc = ParseFullPath(step.key, &key, &parts);
    if (rc != ERROR_SUCCESS) return rc;
    for (const std::u16string& part : parts)
      if (HoldsNul(part)) return ERROR_INVALID_PARAMETER;
    switch (step.kind) {
      case Step::kDeleteKey:
        if (parts.empty()) return ERROR_ACCESS_DENIED;
        madePath = nullptr;
        rc = store->WalkPath(key, parts, &key);
        if (rc == ERROR_SUCCESS) return store->DeleteKey(key);
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
      case Step::kDeleteValue:
        rc = store->WalkPath(key, parts, &key);
        if (rc == ERROR_SUCCESS) rc = store->DeleteValue(key, step.name);
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
      case Step::kCreateKey:
      case Step::kSetValue:
        if (step.kind == Step::kSetValue && (step.name.size() > kMaxValueNameLength || HoldsNul(step.name)))
          return ERROR_INVALID_PARAMETER;
        for (const std::u16string& part : parts) {
          bool created = false;
          rc = store->CreateChild(key, part, &key, &created);
          if (rc != ERROR_SUCCESS) return rc;
        }
        madePath = &step.key;
        madeKey = key;
        return step.kind == Step::kSetValue ? store->SetValue(key, step.name, step.type, step.bytes) : ERROR_SUCCESS;
    }
    return ERROR_INVALID_PARAMETER;
  };
  if (failedStep) *failedStep = steps_.size();
  return WriteTransaction(
      [](Store** store) {
        *store = Store::Current();
        return *store ? ERROR_SUCCESS : ERROR_CANTOPEN;
      },
      [&](Store* store) {
        madePath = nullptr;
        for (size_t i = 0; i < steps_.size(); ++i) {
          LONG rc = apply(store, steps_[i]);
          if (rc != ERROR_SUCCESS) {
            if (failedStep) *failedStep = i;
            return rc;
          }
        }
        return static_cast<LONG>(ERROR_SUCCESS);
      });
}

std::string DescribeError(LONG error) {
  switch (error) {
    case ERROR_REGISTRY_CORRUPT: return "the registry database is damaged";
    case ERROR_CANTOPEN: return "the registry database cannot be opened";
    case ERROR_REGISTRY_IO_FAILED: return "the registry is busy or cannot be written";
    case ERROR_BAD_PATHNAME: return "a key path names no root or has an empty component";
    case ERROR_INVALID_PARAMETER: return "a key or value name is too long or holds a NUL character";
    default: return "the registry cannot be written (error " + std::to_string(error) + ")";
  }
}

}  // namespace selenodia::registry
