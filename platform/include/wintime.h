/* wintime.h: filled in as the platform stand-in grows. */
#ifndef SELENODIA_WINTIME_H
#define SELENODIA_WINTIME_H

#include "windef.h"

#endif /* SELENODIA_WINTIME_H */
