/*
 * setting.cpp: the SkinFile value of the user settings key, read the way
 * every reader of the settings reads: open with create semantics, read into
 * a 261-character buffer with an empty default, close.
 */
#include "skin.h"

#include "settings.h"

WideString ReadSkinFileSetting() {
  WCHAR buffer[kPathBufferBytes / sizeof(WCHAR)] = {};
  HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
  ReadString(key, TEXT("SkinFile"), buffer, sizeof(buffer), TEXT(""));
  CloseKey(key);
  buffer[ARRAYSIZE(buffer) - 1] = 0;
  return WideString(buffer);
}
