/*
 * device/device.h: what the other platform folders need from the device
 * besides its public headers (selenodia/screen.h and the others): the
 * screen surface that the GDI draws into, and the lock that drawing takes.
 */
#ifndef SELENODIA_DEVICE_DEVICE_H
#define SELENODIA_DEVICE_DEVICE_H

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace selenodia::screen {

/* The lock of the screen surface, held by every call of selenodia/screen.h
 * and by every GDI call (device contexts draw straight into the surface,
 * and GDI state is guarded with it). Recursive. */
std::recursive_mutex& DrawingLock();

/* Direct access to the live surface: valid until the next Reload or device
 * change. Callers hold DrawingLock while using it. */
struct Surface {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int depth = 0;
  size_t stride = 0;
};
Surface Live();

/* Called by the GDI after drawing on the surface: counts one change and
 * adds the rectangle drawn (surface coordinates, right and bottom
 * exclusive; clipped to the surface) to what TakeChanged answers. */
void Touch(int left, int top, int right, int bottom);

}  // namespace selenodia::screen

#endif
