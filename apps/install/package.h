/*
 * package.h: what a package installs, read from its provisioning document.
 *
 * A package is a Cabinet file (or, for development, a folder) holding the
 * files to install and "_setup.xml", a provisioning document as the
 * device's installer reads it:
 *
 *   <wap-provisioningdoc>
 *     <characteristic type="Install">        application name, install
 *       <parm name="AppName" value="..."/>   folder, setup library and the
 *       ...                                  counts of what follows
 *     <characteristic type="FileOperation">  folders to make and the files
 *       <characteristic type="%CE1%\X" translation="install">   to extract
 *         <characteristic type="MakeDir"/>                      into them
 *         <characteristic type="a.dll" translation="install">
 *           <characteristic type="Extract">
 *             <parm name="Source" value="a.dll"/>
 *     <characteristic type="Registry">       keys and their values
 *       <characteristic type="HKLM\Software\X">
 *         <parm name="V" value="1" datatype="integer"/>
 *
 * Device paths may start with the device's folder names %CE1% (\Program
 * Files), %CE2% (\Windows) and %CE5% (\My Documents); %InstallDir% stands
 * for the install folder. ReadPlan checks everything before anything is
 * done: every path must stay on the device, every file to extract must be
 * in the package, the counts must match what is listed, and nothing may
 * reach the installer's own state (the folder \Windows\AppMgr, the records
 * under HKLM\Software\Apps). A folder without
 * "_setup.xml" is the earlier form of the package (EarlierFormPlan).
 */
#ifndef SELENODIA_INSTALL_PACKAGE_H
#define SELENODIA_INSTALL_PACKAGE_H

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace selenodia::install {

struct FileToInstall {
  std::u16string target;  // device path
  std::string source;     // the package's name for it
};

struct RegistryValue {
  std::u16string key;  // with its root: "HKLM\Software\..."
  std::u16string name;
  DWORD type = REG_SZ;   // REG_SZ or REG_DWORD
  std::u16string text;   // REG_SZ
  DWORD number = 0;      // REG_DWORD
};

struct Plan {
  std::u16string appName;
  std::u16string installDir;  // device path
  std::string setupDll;       // the package's name for its setup library; empty for none
  std::vector<std::u16string> folders;  // device paths, parents first
  std::vector<FileToInstall> files;
  std::vector<std::u16string> keys;  // with their roots
  std::vector<RegistryValue> values;
};

/* What the installer takes in one package; a package over any of them is
 * refused before anything of it is extracted. */
struct Limits {
  unsigned long long expandedBytes = 256ull << 20;  // its files, expanded
  size_t files = 4096;                              // its files, _setup.xml included
  size_t registryBytes = 1u << 20;                  // its registry values' data, as stored
};

/* One line for --help and the refusals: "256 MiB expanded, 4096 files,
 * 1 MiB of registry data". */
std::string DescribeLimits(const Limits& limits);

/* The plan of a "_setup.xml" document for a package holding the files
 * named in `contents`. False with a one-line `error` for a document that
 * is not well formed, misses what it must hold, names a file the package
 * lacks, names a path that would leave the device, writes the installer's
 * own state, or goes over `limits` (files listed, registry data). Folders
 * spelt in several cases ("Evil", "EVIL") are one folder, as on the
 * device: every path of the plan takes the spelling it was first given. */
bool ReadPlan(const std::string& document, const std::set<std::string>& contents, Plan* plan, std::string* error,
              const Limits& limits = Limits{});

/* The earlier form of a package folder: every file (`contents`, which must
 * hold "Selenodia.dll") copied into \Program Files\Selenodia and the Today
 * item key written; no setup library. */
Plan EarlierFormPlan(const std::set<std::string>& contents);

/* The screen resolution the first bytes of a BMP file (its 14-byte file
 * header and info header) say its pixels are made for, from the horizontal
 * pixels per metre rounded to whole dpi (3780 is 96 dpi); 0 when the bytes
 * are no BMP or do not say. */
int BitmapDpi(const std::string& head);

/* A device path in its one form ("\A\b.dll"), with the folder names above
 * replaced; false for one that could leave the device or holds a name the
 * device's file system refuses. */
bool DevicePath(const std::u16string& text, const std::u16string& installDir, std::u16string* path);

/* Whether `paths` holds `path`; device paths compare ignoring case. */
bool HoldsPath(const std::vector<std::u16string>& paths, const std::u16string& path);

/* A device path folded as the device's file system compares names (each
 * unit with towupper), for sets and maps of paths. */
std::u16string FoldedPath(std::u16string_view path);

/* "HKLM", "HKCU" and "HKCR" keys (also spelt out), as "HKLM\A\B"; false for
 * another root, an empty name or a character a key name cannot hold. */
bool RegistryKeyPath(const std::u16string& text, std::u16string* path);

}  // namespace selenodia::install

#endif
