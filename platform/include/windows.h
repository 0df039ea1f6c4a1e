/*
 * windows.h: the platform API subset that the device libraries and the
 * programs hosting them use. Each part lives in its own header, as on the
 * platform; including this one brings them all.
 *
 * Resource scripts include the headers too: the resource compiler defines
 * RC_INVOKED, and each header keeps its C declarations behind
 * #ifndef RC_INVOKED, so that the compiler sees only their constants.
 */
#ifndef SELENODIA_WINDOWS_H
#define SELENODIA_WINDOWS_H

#include "windef.h"
#include "winerror.h"
#include "winbase.h"
#include "winnls.h"
#include "winreg.h"
#include "wintime.h"
#include "wingdi.h"
#include "winuser.h"
#include "shellapi.h"
#include "winver.h"

#endif /* SELENODIA_WINDOWS_H */
