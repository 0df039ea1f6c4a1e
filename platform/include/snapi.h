/*
 * snapi.h: where the device keeps the state values an item reads (a root
 * key, a path below it, a value name, and for values that pack several
 * fields the bits of each). A change is noticed with RegistryNotifyWindow
 * (regext.h) on the same key and value.
 */
#ifndef SELENODIA_SNAPI_H
#define SELENODIA_SNAPI_H

#include "windef.h"
#include "winreg.h"

/* The current local time and date, written by the device once a minute
 * (REG_BINARY, a FILETIME). */
#define SN_TIME_ROOT HKEY_LOCAL_MACHINE
#define SN_TIME_PATH TEXT("System\\State\\DateTime")
#define SN_TIME_VALUE TEXT("Time")
#define SN_DATE_ROOT HKEY_LOCAL_MACHINE
#define SN_DATE_PATH TEXT("System\\State\\DateTime")
#define SN_DATE_VALUE TEXT("Date")

/* The main battery (REG_DWORD): its strength in the high word, its state
 * flags in the low word. */
#define SN_POWERBATTERYSTRENGTH_ROOT HKEY_LOCAL_MACHINE
#define SN_POWERBATTERYSTRENGTH_PATH TEXT("System\\State\\Battery")
#define SN_POWERBATTERYSTRENGTH_VALUE TEXT("Main")
#define SN_POWERBATTERYSTRENGTH_BITMASK 0xFFFF0000
#define SN_POWERBATTERYSTATE_ROOT HKEY_LOCAL_MACHINE
#define SN_POWERBATTERYSTATE_PATH TEXT("System\\State\\Battery")
#define SN_POWERBATTERYSTATE_VALUE TEXT("Main")
#define SN_POWERBATTERYSTATE_BITMASK 0x0000FFFF

#endif /* SELENODIA_SNAPI_H */
