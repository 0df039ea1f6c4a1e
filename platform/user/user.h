/*
 * user/user.h: the window manager's interface for the other platform
 * folders and the programs beside the platform.
 *
 * The calls themselves are declared in winuser.h; this header adds the
 * layout the platform's own full-screen dialogs share, so that a program
 * that makes one (a settings screen) puts its caption buttons where the
 * property sheets and the file chooser put theirs.
 */
#ifndef SELENODIA_USER_USER_H
#define SELENODIA_USER_USER_H

#include <windows.h>

namespace selenodia::user {

/* The height of a top-level dialog's caption bar (WS_CAPTION): the system
 * font's line and a margin. */
int CaptionHeight();

/* Places OK and then Cancel from the right of a caption bar `captionHeight`
 * high across a window `width` wide, each in the system font and as wide
 * as its text and a margin. */
void PlaceCaptionButtons(HWND ok, HWND cancel, int width, int captionHeight);

}  // namespace selenodia::user

#endif
