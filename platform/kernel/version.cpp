/*
 * version.cpp: the version block of a device library (winver.h), read
 * from the library's file without loading it, and the lookup of its
 * values.
 *
 * Every node of the block is a WORD length (the node with its children),
 * a WORD value length, a WORD type (1 text, 0 binary), the key as a
 * terminated UTF-16 name, the value and the children, each part starting
 * on a DWORD boundary from the block's start. Every offset is checked
 * against the node's and the block's length before it is read.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel.h"

namespace {

const uint16_t kVersionInfo = 1;  // VS_VERSION_INFO

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

/* The bytes of the file's version block; false (with the error set) when
 * the file cannot be read or has none. */
bool ReadBlock(LPCWSTR path, std::vector<uint8_t>* out) {
  HMODULE data = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!data) return false;
  const void* bytes = nullptr;
  size_t size = 0;
  bool found = selenodia::kernel::FindResourceData(data, RT_VERSION, MAKEINTRESOURCEW(kVersionInfo), &bytes, &size);
  if (found) out->assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
  FreeLibrary(data);
  if (!found || size == 0) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  // VerQueryValueW knows the copy only by the root's length: a root that
  // claims more than the block holds would lead it past the copy.
  if (size < 6 || U16(out->data()) < 6 || U16(out->data()) > size) {
    out->clear();
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

size_t Align4(size_t at) { return (at + 3) & ~static_cast<size_t>(3); }

struct Node {
  size_t start = 0, end = 0;  // the node and its children
  std::u16string key;
  size_t value = 0;           // where the value starts
  size_t valueBytes = 0;
  uint16_t valueLength = 0;   // as stored: characters for text, bytes otherwise
  bool text = false;
  size_t children = 0;        // where the first child starts
};

/* Reads the node at `at` inside [at, limit); false when it does not fit. */
bool ReadNode(const uint8_t* block, size_t at, size_t limit, Node* n) {
  if (at + 6 > limit) return false;
  uint16_t length = U16(block + at);
  if (length < 6 || length > limit - at) return false;
  n->start = at;
  n->end = at + length;
  n->valueLength = U16(block + at + 2);
  const bool text = U16(block + at + 4) == 1;
  n->text = text;
  n->key.clear();
  size_t p = at + 6;
  for (;; p += 2) {
    if (p + 2 > n->end) return false;
    uint16_t c = U16(block + p);
    if (c == 0) break;
    n->key.push_back(static_cast<char16_t>(c));
  }
  n->value = Align4(p + 2);
  n->valueBytes = text ? static_cast<size_t>(n->valueLength) * 2 : n->valueLength;
  if (n->value > n->end || n->valueBytes > n->end - n->value) {
    // A text value may be stored without its last padding: keep what is there.
    if (n->value > n->end) return false;
    n->valueBytes = n->end - n->value;
  }
  n->children = Align4(n->value + n->valueBytes);
  return true;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle) {
  if (handle) *handle = 0;
  std::vector<uint8_t> block;
  if (!ReadBlock(path, &block)) return 0;
  return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoW(LPCWSTR path, DWORD, DWORD length, LPVOID data) {
  if (!data || length == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<uint8_t> block;
  if (!ReadBlock(path, &block)) return FALSE;
  std::memcpy(data, block.data(), std::min<size_t>(length, block.size()));
  return TRUE;
}

BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
  if (length) *length = 0;
  if (buffer) *buffer = nullptr;
  if (!pBlock || !subBlock || !buffer || !length) return FALSE;
  const auto* block = static_cast<const uint8_t*>(pBlock);
  uint16_t total = U16(block);
  Node node;
  if (!ReadNode(block, 0, total, &node)) return FALSE;
  std::u16string path(subBlock);
  size_t at = 0;
  while (at < path.size()) {
    while (at < path.size() && path[at] == u'\\') ++at;
    if (at >= path.size()) break;
    size_t next = path.find(u'\\', at);
    std::u16string name = path.substr(at, next == std::u16string::npos ? std::u16string::npos : next - at);
    at = next == std::u16string::npos ? path.size() : next;
    bool found = false;
    for (size_t child = node.children; child < node.end;) {
      Node n;
      if (!ReadNode(block, child, node.end, &n)) break;
      if (lstrcmpiW(n.key.c_str(), name.c_str()) == 0) {
        node = n;
        found = true;
        break;
      }
      child = Align4(n.end);
    }
    if (!found) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
    }
  }
  // The root's value is the VS_FIXEDFILEINFO, answered only when it is
  // one. The length answered covers only what the node holds; a text
  // value is handed out only when it is terminated within it.
  if (node.start == 0) {
    VS_FIXEDFILEINFO fixed;
    if (node.valueBytes < sizeof fixed) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
    }
    std::memcpy(&fixed, block + node.value, sizeof fixed);
    if (fixed.dwSignature != VS_FFI_SIGNATURE) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    *buffer = const_cast<uint8_t*>(block + node.value);
    *length = sizeof fixed;
    return TRUE;
  }
  size_t answered = node.text ? std::min<size_t>(node.valueLength, node.valueBytes / 2) : node.valueBytes;
  if (node.text && answered > 0) {
    bool terminated = false;
    for (size_t i = 0; i < answered && !terminated; ++i) terminated = U16(block + node.value + 2 * i) == 0;
    if (!terminated) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
  }
  *buffer = const_cast<uint8_t*>(block + node.value);
  *length = static_cast<UINT>(answered);
  return TRUE;
}
