// Application state shared by the dialog, the script bridge and the route files.
// All of it lives on the GUI thread.
#pragma once

#include <windows.h>

struct RoutePoint {
    double latitude;   // degrees, north positive
    double longitude;  // degrees, east positive
    wchar_t name[128]; // place name, at most 127 characters, always terminated
};

class PqImage;

extern HINSTANCE g_hInstance;
extern HWND g_hMainDialog;
extern HWND g_hBrowserHost;    // null when the host window could not be created
extern PqImage* g_markerImage; // decoded marker image; nothing draws it
extern HCURSOR g_hArrowCursor;
extern HCURSOR g_hWaitCursor;
extern RoutePoint* g_routePoints; // malloc'ed, click order
extern int g_routePointCount;
extern double g_lastClickLat;
extern double g_lastClickLon;
extern double g_routeLengthKm;
extern wchar_t g_openFileName[1048576];
extern wchar_t g_saveFileName[1024];
