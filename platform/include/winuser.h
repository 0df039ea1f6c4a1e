/* winuser.h: filled in as the platform stand-in grows. */
#ifndef SELENODIA_WINUSER_H
#define SELENODIA_WINUSER_H

#include "windef.h"

#endif /* SELENODIA_WINUSER_H */
