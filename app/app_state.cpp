#include "app_state.h"

HINSTANCE g_hInstance = nullptr;
HWND g_hMainDialog = nullptr;
HWND g_hBrowserHost = nullptr;
PqImage* g_markerImage = nullptr;
HCURSOR g_hArrowCursor = nullptr;
HCURSOR g_hWaitCursor = nullptr;
RoutePoint* g_routePoints = nullptr;
int g_routePointCount = 0;
double g_lastClickLat = 0.0;
double g_lastClickLon = 0.0;
double g_routeLengthKm = 0.0;
wchar_t g_openFileName[1048576] = {};
wchar_t g_saveFileName[1024] = {};
