/*
 * winresrc.h: what a resource script needs of the platform's headers, the
 * styles, flags and ids of windows, dialogs, controls, menus and version
 * blocks. Compiled as C it is <windows.h>; the resource compiler reads the
 * same headers' constants (each keeps its declarations behind
 * #ifndef RC_INVOKED).
 */
#ifndef SELENODIA_WINRESRC_H
#define SELENODIA_WINRESRC_H

#include "windows.h"
#include "commctrl.h"

#endif /* SELENODIA_WINRESRC_H */
