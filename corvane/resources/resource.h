/* Resource ids of Corvane.dll: included by the resource script and by the code. */
#ifndef CORVANE_RESOURCE_H
#define CORVANE_RESOURCE_H

/* Browse dialog (template, tree control, bitmaps). */
#define IDD_BROWSE              103
#define IDC_BROWSE_TREE         800
#define IDB_PAGE_CLOSED         900
#define IDB_PAGE_OPEN           901
#define IDB_DATABASE            902

/* Location message of the browse dialog. */
#define IDS_LOCATION_CAPTION    301
#define IDS_LOCATION_FAILED     302
#define IDS_LOCATION_FAILED_OS  303
#define IDS_TWO_LINES           504

/* Workspace reader. */
#define IDS_DESKTOP_SETTING     306
#define IDS_UNNAMED_PAGE        307

/* Client library binding. */
#define IDS_LIBRARY_FORMAT      309
#define IDS_ALTERNATIVE_LIBRARY 310
#define IDS_COMPONENTS_FRAGMENT 312

/* Error text and caption pair (id N text, N + 1 caption). */
#define IDS_OPEN_NOT_AVAILABLE  600
#define IDS_TAMBY_NOT_AVAILABLE 601

/* Locating the client installation. */
#define IDS_VALUE_PATH          701
#define IDS_VALUE_NAME          702
#define IDS_PROFILE_FILE        706
#define IDS_PROFILE_SECTION     707
#define IDS_COMPONENTS_KEY      717
#define IDS_VALUE_LOCAL_PATH    718
#define IDS_VALUE_NETWORK_PATH  719
#define IDS_JOIN_FORMAT         721
#define IDS_PRODUCT_KEY_FORMAT  723

#endif
