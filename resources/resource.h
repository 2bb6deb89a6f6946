// Resource and control ids of the program (shared by the .rc file and the code).
#pragma once

#define IDI_PATHQUILL 107
#define IDI_PATHQUILL_SMALL 108
#define IDD_MAIN 103
#define IDR_MARKER_PNG 140

#define IDC_LOAD_ROUTE 1001
#define IDC_DRAG_MAP 1002
#define IDC_ADD_POINTS 1003
#define IDC_SAVE_ROUTE 1004
#define IDC_MAP_AREA 1009
#define IDC_ROUTE_LIST 1014
#define IDC_CLEAR_ROUTE 1015
#define IDC_WEB_LINK 1020
#define IDC_RETRIEVE_LOCATIONS 1022
#define IDC_ROUTE_LENGTH 1023
