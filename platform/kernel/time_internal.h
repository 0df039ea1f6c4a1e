// The device zone's offset, shared by the time and time zone code of the
// kernel (the calendar itself is kernel/calendar.h).
#ifndef SELENODIA_KERNEL_TIME_INTERNAL_H
#define SELENODIA_KERNEL_TIME_INTERNAL_H

namespace selenodia::nls {

// The device zone's total offset (local - UT, minutes) at an instant; false
// when the "tz" setting names no zone (the offset is then 0).
bool ZoneOffsetAt(long long utcTicks, int* offsetMinutes);

}  // namespace selenodia::nls

#endif
