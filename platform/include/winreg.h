/* winreg.h: filled in as the platform stand-in grows. */
#ifndef SELENODIA_WINREG_H
#define SELENODIA_WINREG_H

#include "windef.h"

#endif /* SELENODIA_WINREG_H */
