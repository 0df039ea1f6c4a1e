// Closing an X window politely; see x_close.cpp.
#ifndef SELENODIA_TODAY_TESTS_X_CLOSE_H
#define SELENODIA_TODAY_TESTS_X_CLOSE_H

/* Sends WM_DELETE_WINDOW to `window` on `display`; false when the display
 * cannot be opened or the event not sent. */
bool SendWindowClose(const char* display, unsigned long window);

#endif
