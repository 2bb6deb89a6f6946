// The generated map page: one line of byte text that loads the map script and the
// IP-to-location script, places the map block over the result input "output" and defines
// the script functions the script bridge calls.
#pragma once

#include <string>

// The addresses and the key the page carries. They are inserted as they stand, so they
// must not hold quotes or angle brackets (the build settings are checked for that).
struct MapPageSettings {
    const char* mapScriptBase;  // scheme and host of the map script service
    const char* mapApiKey;      // key of the map script service
    const char* ipLocationBase; // scheme and host of the IP-to-location script
    const char* markerIconUrl;  // full address of the 20 x 34 pixel marker image
};

// The settings this program was built with.
MapPageSettings BuildMapPageSettings();

// The page text for the given start zoom and map block size in pixels.
std::string BuildMapPageText(const MapPageSettings& settings, int zoom, int width, int height);

// Writes the page to path, truncating an existing file. Returns false when the file
// cannot be created or fully written.
bool WriteMapPageFile(const wchar_t* path, const MapPageSettings& settings, int zoom, int width,
                      int height);

// WriteMapPageFile with the build settings.
bool WriteMapPage(const wchar_t* path, int zoom, int width, int height);
