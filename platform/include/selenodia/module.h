/*
 * selenodia/module.h: what a device library presents to the platform's
 * loader.
 *
 * A device library is an ELF shared object whose only exported symbol is
 * `selenodia_module_info`. The build writes it from the library's .def
 * file (the export table: names and ordinals to addresses, and the
 * library's DllMain when it defines one) and .rc file (the resources, in
 * the platform's binary layouts). Everything else in the library is
 * hidden. Programs never use these records directly: LoadLibraryW,
 * GetProcAddressW and the resource calls read them.
 */
#ifndef SELENODIA_MODULE_H
#define SELENODIA_MODULE_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define SELENODIA_MODULE_ABI 1

/* One export: a name (null for NONAME), an ordinal (0 for none). */
typedef struct SelenodiaExport {
  const char* name;
  uint32_t ordinal;
  void* address;
} SelenodiaExport;

/* One resource. A type or name is an integer id when its string is null. */
typedef struct SelenodiaResource {
  uint32_t typeId;
  const char16_t* typeName;
  uint32_t nameId;
  const char16_t* nameName;
  uint32_t language;
  const void* data;
  uint32_t size;
} SelenodiaResource;

/* The same resources as one self-contained block, kept in the library
 * file's section SELENODIA_RESOURCE_SECTION so that the loader can read
 * them without loading the library (LoadLibraryExW with
 * LOAD_LIBRARY_AS_DATAFILE). Little-endian 32-bit fields:
 *   "SRSC" (0x43535253), version 1, count,
 *   count entries of { typeId, typeNameOffset, nameId, nameNameOffset,
 *                      language, dataOffset, size },
 * offsets counted from the start of the block; a name offset of 0 means
 * the id; names are terminated UTF-16; data offsets are multiples of 4. */
#define SELENODIA_RESOURCE_SECTION "selenodia_rsrc"
#define SELENODIA_RESOURCE_MAGIC 0x43535253u

typedef struct SelenodiaResourceTable {
  uint32_t count;
  const SelenodiaResource* entries;
} SelenodiaResourceTable;

/* The library's entry point: BOOL DllMain(HANDLE, DWORD, LPVOID). */
typedef int (*SelenodiaDllMain)(void* module, uint32_t reason, void* reserved);

typedef struct SelenodiaModuleInfo {
  uint32_t abi; /* SELENODIA_MODULE_ABI */
  const char* libraryName;
  uint32_t exportCount;
  const SelenodiaExport* exports;
  SelenodiaDllMain dllMain;                 /* null when the library has none */
  const SelenodiaResourceTable* resources; /* null when it has none */
} SelenodiaModuleInfo;

#ifdef __cplusplus
}
#endif

#endif /* SELENODIA_MODULE_H */
