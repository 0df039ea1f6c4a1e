/*
 * ce_setup.h: the interface between the device's CAB installer and a
 * package's setup library.
 *
 * A package may name one setup library. The installer loads it from the
 * package before it installs anything and keeps a copy for the removal;
 * it calls the four hooks below by name, Install_Init before the files
 * are copied and Install_Exit after the files and registry values are in
 * place, Uninstall_Init before anything is removed and Uninstall_Exit
 * afterwards. A hook answering *_CANCEL stops the installation or the
 * removal before it changes anything.
 */
#ifndef SELENODIA_CE_SETUP_H
#define SELENODIA_CE_SETUP_H

#include "windef.h"

#ifndef RC_INVOKED
typedef enum {
  codeINSTALL_INIT_CONTINUE = 0,  // go on with the installation
  codeINSTALL_INIT_CANCEL         // stop it at once
} codeINSTALL_INIT;

typedef enum {
  codeINSTALL_EXIT_DONE = 0,  // the installation is over
  codeINSTALL_EXIT_UNINSTALL  // remove the application again before leaving
} codeINSTALL_EXIT;

typedef enum {
  codeUNINSTALL_INIT_CONTINUE = 0,  // go on with the removal
  codeUNINSTALL_INIT_CANCEL         // stop it at once
} codeUNINSTALL_INIT;

typedef enum {
  codeUNINSTALL_EXIT_DONE = 0  // the removal is over
} codeUNINSTALL_EXIT;

/* hwndParent: the installer's window. fFirstCall: TRUE the first time the
 * installer calls it for this installation (it may call it again with
 * another folder). fPreviouslyInstalled: TRUE when the application is
 * already installed. pszInstallDir: the folder it is going to. */
typedef codeINSTALL_INIT (*pfnINSTALL_INIT)(HWND hwndParent, BOOL fFirstCall, BOOL fPreviouslyInstalled,
                                            LPCTSTR pszInstallDir);
/* pszInstallDir: the folder installed to; then the numbers of folders,
 * files, registry keys, registry values and shortcuts that could not be
 * made. */
typedef codeINSTALL_EXIT (*pfnINSTALL_EXIT)(HWND hwndParent, LPCTSTR pszInstallDir, WORD cFailedDirs,
                                            WORD cFailedFiles, WORD cFailedRegKeys, WORD cFailedRegVals,
                                            WORD cFailedShortcuts);
/* pszInstallDir: the folder the application was installed to. */
typedef codeUNINSTALL_INIT (*pfnUNINSTALL_INIT)(HWND hwndParent, LPCTSTR pszInstallDir);
typedef codeUNINSTALL_EXIT (*pfnUNINSTALL_EXIT)(HWND hwndParent);
#endif /* RC_INVOKED */

/* The names the installer looks the hooks up by. */
#define szINSTALL_INIT TEXT("Install_Init")
#define szINSTALL_EXIT TEXT("Install_Exit")
#define szUNINSTALL_INIT TEXT("Uninstall_Init")
#define szUNINSTALL_EXIT TEXT("Uninstall_Exit")

/* How a setup library declares its hooks. */
#define SETUP_API SELENODIA_EXTERN_C

#endif /* SELENODIA_CE_SETUP_H */
