/*
 * selenodia/desktop.h: the desktop window shared by the processes of a
 * device.
 *
 * On the device the Today screen and the programs (the installer, a
 * settings program) are different processes, and a message sent or posted
 * to the desktop window (GetDesktopWindow) by any of them reaches the Today
 * screen. The process running the Today screen makes itself the server of
 * the device's desktop with Serve(); from then on a message that another
 * process of the device sends or posts to its desktop window is handled by
 * the server's desktop window on the thread that called Serve(), while
 * that thread looks for messages (GetMessageW, PeekMessageW, modal loops).
 * SendMessageW and SendMessageTimeoutW return once it has been handled,
 * with its result; PostMessageW returns once it is queued there. Without a
 * server (none running, or it ended) the sending process's own desktop
 * window answers at once, as before.
 *
 * SendMessageTimeoutW measures its time-out on the device clock. With a
 * running or offset clock that is real time. A fixed clock does not move by
 * itself: the wait then ends when the sleeper of a test passes the time
 * (automation::SetSleeper) or, at the latest, after the time-out in real
 * time, so a fixed clock never makes a wait endless.
 *
 * A process may also ask the server to show a message box (AskServer):
 * the server's thread shows it as one of its own, on its screen, and the
 * answer comes back; so the installer's questions appear in the device
 * window, where a person answers them.
 *
 * Only values cross: wParam and lParam arrive as they were sent, except
 * that the text lParam of WM_WININICHANGE (a section name, or null) is
 * carried over. The channel is a socket in the device folder that only the
 * same user can reach.
 */
#ifndef SELENODIA_DESKTOP_H
#define SELENODIA_DESKTOP_H

#include <string>
#include <string_view>

namespace selenodia::desktop {

/* Makes this process the server of the device's desktop, handled on the
 * calling thread. False, with a one-line `error`, when another process of
 * the device serves it already or the channel cannot be made. Serving
 * again from the same process only moves it to the calling thread. */
bool Serve(std::string* error);

/* Stops serving (also done when the process changes device). */
void StopServing();

/* True while this process serves its device's desktop. */
bool Serving();

/* True when another process serves this device's desktop now. */
bool ServedElsewhere();

/* Shows a message box (MessageBoxW's caption, text and MB_* type; the two
 * texts carried up to 1024 UTF-16 units together) on the screen of the
 * process serving this device's desktop and waits, without a time-out,
 * until it is answered there: true with the button in *answer. False at
 * once when no other process serves the desktop, and when the server ends
 * before the box is answered. */
bool AskServer(std::u16string_view caption, std::u16string_view text, unsigned type, int* answer);

}  // namespace selenodia::desktop

#endif /* SELENODIA_DESKTOP_H */
