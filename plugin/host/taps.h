/*
 * taps.h: where the item window sends the stylus, the action key and the
 * context menu request. For now the item takes no action on any of them.
 */
#ifndef SELENODIA_TAPS_H
#define SELENODIA_TAPS_H

#include <windows.h>

/* The stylus went down or up at (x, y) in item coordinates. */
void ItemTapDown(int x, int y);
void ItemTapUp(int x, int y);
/* The Today screen's action key was pressed on the selected item. */
void ItemActionKey();
/* The context menu was asked for at (x, y). */
void ItemContextMenu(int x, int y);

#endif /* SELENODIA_TAPS_H */
