// What the device's settings and clock ask of the kernel's time zone and
// locale readers: whether a value names a zone or a locale, by the same
// parsers that read the settings (so what is accepted is what works), and
// the instant a local time names.
#ifndef SELENODIA_KERNEL_NLS_SETTINGS_H
#define SELENODIA_KERNEL_NLS_SETTINGS_H

#include <string>

namespace selenodia::nls {

// True when a "tz" value names a zone: an IANA name, a zone name of the
// platform, or a fixed offset ("UTC", "UTC+09:00", "+09:00").
bool IsZoneSetting(const std::string& value);

// True when a "locale" or "ui-language" value names a locale the device
// knows: an LCID (decimal or 0x hex) or a language tag ("ja-JP", "ja_JP").
bool IsLocaleSetting(const std::string& value);

// The UT instant of a local time (ticks) in `zone`, a "tz" value, or in
// the device's zone when `zone` is null. A zone that names nothing reads
// as UT.
long long LocalToUniversal(long long localTicks, const std::string* zone);

}  // namespace selenodia::nls

#endif
