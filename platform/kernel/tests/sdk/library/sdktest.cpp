// A device library for the SDK test: one export by ordinal only, one by
// name. It includes the headers of an ordinary device project, under the
// spellings such projects use.
#include <Windows.h>
#include <TChar.h>
#include <dbgapi.h>
#include "DeviceResolutionAware.h"
#include "Regext.h"

extern "C" int Entry() { return 240; }
extern "C" int Named() {
  DEBUGMSG(1, (TEXT("Named\r\n")));
  return static_cast<int>(_tcslen(_T("x")));
}
