/*
 * window_x11.h: what the device window needs of Xlib itself, apart from
 * window.cpp because Xlib's macros (None, Status, Bool) clash with the
 * platform's names.
 */
#ifndef SELENODIA_TODAY_WINDOW_X11_H
#define SELENODIA_TODAY_WINDOW_X11_H

namespace selenodia::today {

/* Lets a wake-up that SDL sent to the device window just before it was
 * closed fail quietly. SDL wakes its own wait by sending an event to the
 * window over a second connection to the X server; the server may take
 * the window's destruction, on the first connection, before that event,
 * and answer it with BadWindow, which Xlib's default handler reports by
 * ending the process (status 1) when SDL closes the second connection.
 * Every other error goes on to the handler that was there before. Call
 * before SDL starts its video (SDL puts the handler it found back when it
 * stops). */
void IgnoreWakeupsOfClosedWindows();

}  // namespace selenodia::today

#endif
