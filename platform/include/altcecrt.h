/*
 * altcecrt.h: the C runtime additions device projects include after
 * ceconfig.h: _countof, and the wide runtime of the platform (winbase.h)
 * with its generic-text names (tchar.h).
 */
#ifndef SELENODIA_ALTCECRT_H
#define SELENODIA_ALTCECRT_H

#include "tchar.h"

#ifndef RC_INVOKED
#ifndef _countof
#define _countof(array) (sizeof(array) / sizeof((array)[0]))
#endif
#endif /* RC_INVOKED */

#endif /* SELENODIA_ALTCECRT_H */
