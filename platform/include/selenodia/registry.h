/*
 * selenodia/registry.h: the device registry as programs and tests see it
 * beyond the Reg* calls: where it lives, and the ".reg" text format.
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
 * UTF-8 (with or without one), also accepts "[-key]" (delete a key with its
 * subtree) and "name"=- (delete a value), HKLM/HKCU/HKCR for the roots, and
 * ';' comment lines. A key or value name holding a NUL character, which
 * no Reg* call could name, is refused. It is all-or-nothing: the whole file
 * is checked first and then applied in one transaction, so a bad line
 * changes nothing.
 */
#ifndef SELENODIA_REGISTRY_PUBLIC_H
#define SELENODIA_REGISTRY_PUBLIC_H

#include <filesystem>
#include <string>
#include <string_view>

namespace selenodia::registry {

/* The database file of the device in use (selenodia::device::Folder()). */
std::filesystem::path DatabasePath();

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
