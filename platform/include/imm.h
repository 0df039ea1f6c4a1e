/*
 * imm.h: input method contexts.
 *
 * Each thread has an input method that is on unless switched off;
 * ImmGetContext hands out its context for a window of the thread.
 */
#ifndef SELENODIA_IMM_H
#define SELENODIA_IMM_H

#include "windef.h"

#ifndef RC_INVOKED
typedef struct HIMC__* HIMC;

SELENODIA_BEGIN_DECLS

/* The context of the window's input method; null for a bad window or
 * while the method is off for the calling thread. Give it back with
 * ImmReleaseContext. */
SELENODIA_API HIMC WINAPI ImmGetContext(HWND hWnd);
/* FALSE for a context not handed out (or given back already). */
SELENODIA_API BOOL WINAPI ImmReleaseContext(HWND hWnd, HIMC hIMC);
/* Switches the input method on (ImmEnableIME) or off (ImmDisableIME) for
 * the calling thread; idThread is 0 (the calling thread) or -1 (every
 * thread: the same here). */
SELENODIA_API BOOL WINAPI ImmEnableIME(DWORD idThread);
SELENODIA_API BOOL WINAPI ImmDisableIME(DWORD idThread);

SELENODIA_END_DECLS
#endif /* RC_INVOKED */

#endif /* SELENODIA_IMM_H */
