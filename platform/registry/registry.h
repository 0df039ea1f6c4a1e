// registry.h: what the rest of the platform needs from the registry besides
// the Reg* calls.
//
// Notifications registered with RegistryNotifyWindow are delivered as posted
// window messages. The window manager installs its PostMessageW here at
// start-up; until it does, due notifications are detected and dropped.
// Changes made by this process are detected as they are written; changes of
// other processes when PollForChanges runs: at once, from the file watch
// that the first registration starts (watch.cpp), and whenever a message
// loop finds nothing to do.
#ifndef SELENODIA_PLATFORM_REGISTRY_H
#define SELENODIA_PLATFORM_REGISTRY_H

#include <windef.h>

namespace selenodia::registry {

using Poster = void (*)(HWND, UINT, WPARAM, LPARAM);

// Installs the function that posts notification messages (null: drop them).
// Posts are made on the thread that wrote or polled, with no registry lock
// held, so the poster may call the registry itself.
void SetNotificationPoster(Poster poster);

// Notices writes of other processes since the last call and posts the
// notifications that they make due. Cheap when nothing changed (one query).
void PollForChanges();

// Starts the file watch on the device's database (once; later calls do
// nothing). A registration starts it.
void StartWatching();

// Silences every registration of `window`; the window manager calls it when
// the window is destroyed. The registrations' handles stay valid to close.
void ForgetWindow(HWND window);

}  // namespace selenodia::registry

#endif
