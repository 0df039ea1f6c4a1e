/*
 * afxres.h: the header the resource editor puts at the top of the scripts
 * it writes. It brings <winres.h> and the command ids of the class
 * library's standard menus (file, edit, application), so that a script
 * naming them compiles; a program built without that library simply never
 * receives them.
 */
#ifndef SELENODIA_AFXRES_H
#define SELENODIA_AFXRES_H

#include "winres.h"

#define AFX_IDS_APP_TITLE 0xE000

#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104

#define ID_EDIT_CLEAR 0xE120
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_SELECT_ALL 0xE12A
#define ID_EDIT_UNDO 0xE12B

#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_HELP 0xE146

#endif /* SELENODIA_AFXRES_H */
