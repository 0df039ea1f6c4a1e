// Closing an X window politely, and keys for characters; see x_close.cpp.
#ifndef SELENODIA_TODAY_TESTS_X_CLOSE_H
#define SELENODIA_TODAY_TESTS_X_CLOSE_H

#include <string>

/* Sends WM_DELETE_WINDOW to `window` on `display`; false when the display
 * cannot be opened or the event not sent. */
bool SendWindowClose(const char* display, unsigned long window);

/* Gives each character a key of its own in the server's keyboard map, so
 * that typing it (xdotool type) needs no key mapped for the moment, which
 * the window might read only after the mapping is gone again. */
bool MapCharacters(const char* display, const std::u32string& characters);

#endif
