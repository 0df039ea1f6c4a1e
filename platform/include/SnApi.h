/* SnApi.h: <snapi.h> under a spelling device sources use (their build machines
 * find a header whatever its case). */
#include "snapi.h"
