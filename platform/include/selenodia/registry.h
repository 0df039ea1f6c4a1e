/*
 * selenodia/registry.h: the device registry as programs and tests see it
 * beyond the Reg* calls: where it lives, batches of changes made all or
 * nothing, and the ".reg" text format.
 *
 * Export writes the format "Windows Registry Editor Version 5.00" as the
 * platform's registry editor does: UTF-16LE with a byte order mark, CRLF
 * line ends, one "[key]" section per key (parents before children, subkeys
 * in name order, values in creation order), "name"="text" for well-formed
 * REG_SZ values, dword:0000002a for 4-byte REG_DWORD values, hex: for
 * REG_BINARY and hex(n): for every other type or any value whose bytes the
 * plain forms cannot carry exactly (so export then import gives back the
 * same bytes); long hex lists are wrapped with ",\" as the editor wraps them.
 * A key or value name with a line break has no such line: export refuses it.
 *
 * Import reads that format from UTF-16LE (with its byte order mark) or
 * UTF-8 (with or without one), and the older one whose first line is
 * "REGEDIT4": the same syntax in the device's ANSI code page (GetACP), its
 * hex(1), hex(2) and hex(7) lists ANSI strings that are stored as UTF-16.
 * It also accepts "[-key]" (delete a key with its subtree) and "name"=-
 * (delete a value), HKLM/HKCU/HKCR for the roots, and ';' comment lines. A key or value name holding a NUL character, which
 * no Reg* call could name, is refused. It is all-or-nothing: the whole file
 * is checked first and then applied in one transaction, so a bad line
 * changes nothing. An import is one Batch.
 */
#ifndef SELENODIA_REGISTRY_PUBLIC_H
#define SELENODIA_REGISTRY_PUBLIC_H

#include <windef.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace selenodia::registry {

/* The database file of the device in use (selenodia::device::Folder()). */
std::filesystem::path DatabasePath();

/* A set of registry changes made all or nothing.
 *
 * Steps run in the order they were added, inside one transaction of the
 * device's database: every other process and thread sees the registry
 * either as it was or with every step done, and a process killed during
 * the commit leaves it as it was. Each step names its key by full path,
 * "HKEY_LOCAL_MACHINE\Software\X" (HKLM, HKCU and HKCR for short), and
 * sees what the steps before it did (a key deleted and made again, a value
 * written twice: the last write stays).
 *
 *   CreateKey    makes the key and its missing parents
 *   SetValue     writes a value (the typed forms encode it as the Reg*
 *                calls store it), making its key as CreateKey does
 *   DeleteValue  removes a value; a missing value or key is no error
 *   DeleteKey    removes a key with its subtree; a missing key is no error
 *
 * Commit answers ERROR_SUCCESS or the error of the first step that fails,
 * with nothing changed: ERROR_BAD_PATHNAME for a path that names no root
 * or has an empty component, ERROR_INVALID_PARAMETER for a name the Reg*
 * calls refuse (a key name over 255 units, a value name over 16383, a NUL
 * in either), ERROR_ACCESS_DENIED for deleting a root, the database's
 * error for a write that fails. Failures of no one step: ERROR_CANTOPEN
 * when the database cannot be opened, ERROR_REGISTRY_IO_FAILED when its
 * write lock cannot be had within the busy timeout, or the error of the
 * commit itself. `failedStep` (when given) is set to the failing step's
 * index, or to size() for a failure of no one step.
 * After the commit each RegistryNotifyWindow registration whose value the
 * batch changed is notified once, however many steps touched it (none
 * when the value ends as it began). A batch is not changed by committing
 * it. */
class Batch {
 public:
  void CreateKey(std::u16string_view key);
  void SetValue(std::u16string_view key, std::u16string_view name, DWORD type, std::string_view bytes);
  void SetString(std::u16string_view key, std::u16string_view name, std::u16string_view text);  // REG_SZ, terminated
  void SetDword(std::u16string_view key, std::u16string_view name, DWORD value);
  /* REG_MULTI_SZ: each part and its terminator, then one more terminator. */
  void SetMultiString(std::u16string_view key, std::u16string_view name, const std::vector<std::u16string>& parts);
  void DeleteValue(std::u16string_view key, std::u16string_view name);
  void DeleteKey(std::u16string_view key);

  size_t size() const { return steps_.size(); }
  LONG Commit(size_t* failedStep = nullptr) const;

 private:
  struct Step {
    enum Kind { kCreateKey, kSetValue, kDeleteValue, kDeleteKey } kind;
    std::u16string key, name;
    DWORD type = 0;
    std::string bytes;
  };
  std::vector<Step> steps_;
};

/* A one-line description of an error Batch::Commit answered, for messages. */
std::string DescribeError(LONG error);

/* Exports `keyPath` ("HKEY_LOCAL_MACHINE\Software\X", short root names
 * allowed) with its whole subtree, or every root when `keyPath` is empty,
 * into `out` as UTF-16LE bytes. False with a one-line `error` when the key
 * does not exist, a name in it holds a line break, or the registry cannot be
 * read. */
bool ExportRegFile(std::u16string_view keyPath, std::string* out, std::string* error);

/* Imports ".reg" bytes. False with a one-line `error` (naming the line)
 * when the text is not such a file or a line is malformed or cannot be
 * applied; nothing has changed then. */
bool ImportRegFile(std::string_view bytes, std::string* error);

}  // namespace selenodia::registry

#endif
