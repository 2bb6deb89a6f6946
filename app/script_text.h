// Call texts of the map page's script functions and parsing of the answers the page writes
// into its input "output". Numbers are written and read with '.' whatever the locale.
#pragma once

#include <cstddef>
#include <string>

// Size of a call-text buffer, terminator included: a longer text is cut to
// kScriptTextChars - 1 characters.
constexpr size_t kScriptTextChars = 512;

// Size of a place-name buffer, terminator included (at most 127 characters).
constexpr size_t kPlaceNameChars = 128;

// Calls without arguments.
extern const char kSetHybridMapCall[]; // "setHybridMap();"
extern const char kSetNormalMapCall[]; // "setNormalMap();"
extern const char kClearMarkersCall[]; // "clearMarkers();"

// "moveTo(%f, %f);"
std::string MoveToCallText(double lat, double lon);

// "addMarker(%3.14f, %3.14f);"
std::string AddMarkerCallText(double lat, double lon);

// "addLine(%3.14f, %3.14f, %3.14f, %3.14f);"
std::string AddLineCallText(double lat0, double lon0, double lat1, double lon1);

// "getDistance(%3.14f, %3.14f, %3.14f, %3.14f);"
std::string GetDistanceCallText(double lat0, double lon0, double lat1, double lon1);

// getLocation("<base>/findNearbyPlaceName?lat=%3.6f&lng=%3.6f"); with placeNameBase the
// scheme and host of the place-name service.
std::string GetLocationCallText(const char* placeNameBase, double lat, double lon);

// "getPoint(%d, %d);", formatted wide.
std::wstring GetPointCallText(int x, int y);

// The decimal number at the start of text (after white space): [sign] digits [. digits]
// [exponent]. 0 when there is none, when it is out of range, and for a null text.
double ParseScriptNumber(const wchar_t* text);

// A getDistance answer (metres) in kilometres; 0 when nothing or no number was read.
double ParseDistanceKm(const wchar_t* text);

// A getPoint answer "lat;lon". When the text holds a ';', stores the numbers before and
// after the first ';' and returns true; otherwise changes nothing and returns false.
bool ParsePointAnswer(const wchar_t* text, double* lat, double* lon);

// A getLocation answer (the place-name service's XML). When a non-empty text was read,
// name becomes the characters between the first "<name>" and the first "</name>" (at
// most nameChars - 1 of them, empty when either tag is missing or the end tag comes first)
// and the result is true. A null or empty text leaves name as it is and gives false.
bool ParsePlaceName(const wchar_t* text, wchar_t* name, size_t nameChars);
