// The two settings records the killed-save test alternates between. Every
// value of one differs from the other's (not only in letter case), and the
// strings differ in length too, so that a value cut short shows.
#ifndef SELENODIA_CONFIG_KILLED_RECORDS_H
#define SELENODIA_CONFIG_KILLED_RECORDS_H

#include <windows.h>

#include <string>

#include "config.h"

namespace killedsave {

/* Fills `record` with variant 0 or 1. */
inline void MakeRecord(int variant, ConfigSettings* record) {
  *record = ConfigSettings{};
  auto put = [](WCHAR* field, int chars, const std::u16string& text) {
    const size_t n = text.size() < static_cast<size_t>(chars - 1) ? text.size() : static_cast<size_t>(chars - 1);
    text.copy(field, n);
    field[n] = 0;
  };
  const bool one = variant != 0;
  // Long paths: a torn write of one of them would be plain.
  std::u16string deep = TEXT("\\Storage Card\\Skins");
  while (deep.size() < 240) deep += one ? TEXT("\\Night Sky Blue") : TEXT("\\d");
  put(record->skinFile, kPathChars, one ? deep + TEXT("\\Night.skn") : TEXT("\\My Documents\\Day.skn"));
  record->showRiseSetPage = one ? 0 : 1;
  record->tapSelectEnabled = one ? 1 : 0;
  for (int k = 0; k < kSlotCount; ++k) {
    ActionSlot& slot = record->actions[k];
    const std::u16string digit(1, static_cast<char16_t>(u'1' + k));
    put(slot.file, kPathChars, one ? deep + TEXT("\\Tool") + digit + TEXT(".exe") : TEXT("\\Windows\\t") + digit + TEXT(".exe"));
    put(slot.param, kPathChars, one ? TEXT("--mode=night --slot ") + digit + TEXT(" ") + deep : TEXT("-") + digit);
    put(slot.name, kNameChars, one ? TEXT("夜の道具その") + digit + TEXT("番目です") : TEXT("道具") + digit);
    slot.confirm = (k % 2 == 0) == one ? 1 : 0;
  }
  for (int a = 0; a < kAreaCount; ++a) record->areaActions[a] = one ? a + 2 : a % 3;
  record->latitude = one ? -33.8688 : 64.1466;
  record->longitude = one ? 151.2093 : -21.9426;
  record->moonOrientation = one ? 2 : 1;
}

}  // namespace killedsave

#endif
