/* winbase.h: filled in as the platform stand-in grows. */
#ifndef SELENODIA_WINBASE_H
#define SELENODIA_WINBASE_H

#include "windef.h"

#endif /* SELENODIA_WINBASE_H */
