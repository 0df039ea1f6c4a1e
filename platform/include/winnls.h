/* winnls.h: filled in as the platform stand-in grows. */
#ifndef SELENODIA_WINNLS_H
#define SELENODIA_WINNLS_H

#include "windef.h"

#endif /* SELENODIA_WINNLS_H */
