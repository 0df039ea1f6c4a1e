// registry.h: what the rest of the platform needs from the registry besides
// the Reg* calls.
//
// Notifications registered with RegistryNotifyWindow are delivered as posted
// window messages. The window manager installs its PostMessageW here at
// start-up; until it does, due notifications are detected and dropped.
// Changes made by this process are detected as they are written; changes of
// other processes when PollForChanges runs, which the message loop calls at
// least every 250 ms while it waits.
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

// Silences every registration of `window`; the window manager calls it when
// the window is destroyed. The registrations' handles stay valid to close.
void ForgetWindow(HWND window);

}  // namespace selenodia::registry

#endif
