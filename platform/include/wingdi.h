/* wingdi.h: filled in as the platform stand-in grows. */
#ifndef SELENODIA_WINGDI_H
#define SELENODIA_WINGDI_H

#include "windef.h"

#endif /* SELENODIA_WINGDI_H */
