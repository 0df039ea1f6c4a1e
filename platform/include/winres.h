/*
 * winres.h: the header a resource script written without the class
 * library's ids includes: <winresrc.h> and IDC_STATIC, the id of controls
 * that need none.
 */
#ifndef SELENODIA_WINRES_H
#define SELENODIA_WINRES_H

#include "winresrc.h"

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#endif /* SELENODIA_WINRES_H */
