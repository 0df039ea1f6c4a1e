/* Todaycmn.h: <todaycmn.h> under a spelling device sources use (their build machines
 * find a header whatever its case). */
#include "todaycmn.h"
