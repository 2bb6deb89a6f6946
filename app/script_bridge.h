// The script bridge: runs the map page's script functions in the host window's document
// and reads their results from the page's text input "output".
#pragma once

#include <windows.h>
#include <mshtml.h>

#include <string>

// The page's document, from the host window (BHM_GETDOCUMENT); null without one.
// The caller releases it.
IHTMLDocument2* GetMapDocument(HWND host);

// The page's text input of the given name (BHM_GETELEMENT); null when it is absent or is
// no text input. The caller releases it.
IHTMLInputTextElement* GetMapInputElement(HWND host, const wchar_t* name);

// Runs one call text in the page of g_hBrowserHost. With a result pointer, the input
// "output" is emptied before the call and its text read after it. Returns true when the
// call was run; *result is then the text read (empty when nothing was read).
using ScriptRunner = bool (*)(const wchar_t* callText, std::wstring* result);

// Replaces the runner (tests record call texts and give canned answers); null restores
// the one that talks to the page. Returns the runner in place before.
ScriptRunner SetScriptRunner(ScriptRunner runner);

// The helpers. Each runs one call through the runner; an empty answer counts as nothing
// read, so the values a helper sets then keep their contents.
void ScriptMoveTo(); // centres the map on the point of the selected route list entry
void ScriptSetHybridMap();
void ScriptSetNormalMap();
void ScriptClearMarkers();
void ScriptAddMarker(double lat, double lon);
double ScriptGetDistance(double lat0, double lon0, double lat1, double lon1); // km, 0 if none
void ScriptAddLine(); // from the second-last to the last route point
void ScriptGetLocation(double lat, double lon, wchar_t* name); // name: 128 characters
void ScriptGetPoint(int x, int y); // sets g_lastClickLat and g_lastClickLon
