/* AfxRes.h: <afxres.h> under a spelling device sources use (their build machines
 * find a header whatever its case). */
#include "afxres.h"
