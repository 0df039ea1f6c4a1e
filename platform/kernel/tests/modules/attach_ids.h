// Resource ids of the loader test library.
#define IDS_QUESTION 137
#define IDS_EMPTY 140
#define IDM_MENU 135
#define IDD_OPTIONS 500
#define ID_SWITCH (40000 + 1)
