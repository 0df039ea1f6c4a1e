/*
 * cab.h: Microsoft Cabinet files (libgcab), as packages travel.
 *
 * A package's Cabinet holds plain file names only: one folder of files,
 * compressed with MSZIP. Reading checks the whole file before anything is
 * used: its headers, every name (one component, no name twice ignoring
 * case, compared through a hash of the folded names) and every block's
 * data (its checksum and its length), extracting
 * into a folder of the caller's under names of its own, so that no name in
 * the file decides where anything is written.
 */
#ifndef SELENODIA_INSTALL_CAB_H
#define SELENODIA_INSTALL_CAB_H

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "package.h"

namespace selenodia::install {

/* Writes `files` (name in the Cabinet, host file) into the Cabinet `out`.
 * False with a one-line `error`. */
bool WriteCabinet(const std::filesystem::path& out,
                  const std::vector<std::pair<std::string, std::filesystem::path>>& files, std::string* error);

/* Reads the Cabinet `cab` and extracts every file into `folder` (which
 * exists and is empty); `contents` maps each name in the Cabinet to its
 * extracted file. False with a one-line `error` for a file that is no
 * Cabinet, is damaged or truncated, holds a name that is not a plain file
 * name, or goes over `limits` (its headers' file count and sizes, checked
 * before anything is extracted), and when the room to extract it runs out
 * ("no space left"); `folder` is then left empty. */
bool ReadCabinet(const std::filesystem::path& cab, const std::filesystem::path& folder,
                 std::map<std::string, std::filesystem::path>* contents, std::string* error,
                 const Limits& limits = Limits{});

}  // namespace selenodia::install

#endif
