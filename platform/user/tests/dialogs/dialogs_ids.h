// Ids of the test dialogs and their controls (dialogs.rc).
#ifndef SELENODIA_USER_TEST_DIALOGS_IDS_H
#define SELENODIA_USER_TEST_DIALOGS_IDS_H

#define IDD_CONTROLS 100
#define IDD_ROUNDING 101
#define IDD_CAPTIONED 102
#define IDD_PAGE_FIRST 201  /* 201 to 205: five pages */
#define IDD_KINDS 210       /* a page with every control kind */
#define IDD_KINDS_MORE 211
#define IDM_SOFT_KEYS 300  /* a menu bar's two soft keys */
#define IDM_DONE 40001
#define IDM_FIRST 40002
#define IDM_SECOND 40003

#define IDC_LABEL 1000
#define IDC_EDIT 1001
#define IDC_NARROW 1002
#define IDC_RESET 1003
#define IDC_CHECK 1004
#define IDC_COMBO 1005
#define IDC_LINK 1017
#define IDC_CENTERED 1018
#define IDC_RIGHT 1019
#define IDC_CHECK2 1021
#define IDC_RADIO1 1030
#define IDC_RADIO2 1031
#define IDC_GROUP 1032
#define IDC_SIPPREF 1040

#endif
