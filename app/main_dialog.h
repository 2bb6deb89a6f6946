// The program's run and its main dialog: the modes, the map clicks, the route point list
// and the total length.
#pragma once

#include <windows.h>

// Characters of the executable's folder buffer, terminator included.
constexpr int kExeFolderChars = 511;
// Characters of a buffer for the folder and "\map.html".
constexpr int kPagePathChars = 520;

// The whole run: OLE and the common controls, the marker image, the cursors, the modal
// main dialog, and the clean-up afterwards. Returns 1.
int RunApplication(HINSTANCE instance);

// Procedure of the main dialog.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A left button press on the dialog at lParam (client coordinates, x low and y high word).
// Over the map it asks the page for the position; in "Add Points" mode it adds a point.
void OnMapClick(LPARAM lParam);

// Appends a point to the route (name cut to 127 characters; null is no name). Returns 1,
// or 0 without changing anything when the grown array cannot be allocated.
int AppendRoutePoint(double latitude, double longitude, const wchar_t* name);

// Adds the list entry of the last point of the route (built from these coordinates and
// name), enables the list and selects the entry.
void AddRouteEntry(double latitude, double longitude, const wchar_t* name);

// Shows g_routeLengthKm in the length field ("%.1f").
void ShowRouteLength();

// Empties the route, its list and the map's overlays; the length shows "0.0".
void ClearRoute();

// Centres window over its parent's client area, or over the desktop without a parent.
void CenterDialog(HWND window);

// The executable's folder without a trailing backslash, into kExeFolderChars characters.
void GetExeFolder(wchar_t* buffer);

// The path of the generated map page, into kPagePathChars characters.
void GetMapPagePath(wchar_t* buffer);
