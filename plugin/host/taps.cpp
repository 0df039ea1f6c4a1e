/*
 * taps.cpp: the item's answers to the stylus, the action key and the
 * context menu request; for now none of them has an effect.
 */
#include "taps.h"

void ItemTapDown(int /*x*/, int /*y*/) {}

void ItemTapUp(int /*x*/, int /*y*/) {}

void ItemActionKey() {}

void ItemContextMenu(int /*x*/, int /*y*/) {}
