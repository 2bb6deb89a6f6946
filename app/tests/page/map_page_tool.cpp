// Helper of the map page test: writes the page with the test server's addresses, prints the
// call texts the script bridge sends, and parses answers the way the bridge does.
//
//   pq_map_page_tool page FILE MAP_BASE KEY IP_BASE ICON_URL ZOOM WIDTH HEIGHT
//   pq_map_page_tool calls PLACE_BASE LAT0 LON0 LAT1 LON1 X Y
//   pq_map_page_tool parse point|distance|location TEXT
//
// "calls" and "parse" print one JSON object.
#include "map_page.h"
#include "script_text.h"
#include "widen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: pq_map_page_tool page FILE MAP_BASE KEY IP_BASE ICON_URL ZOOM "
                         "WIDTH HEIGHT\n"
                         "       pq_map_page_tool calls PLACE_BASE LAT0 LON0 LAT1 LON1 X Y\n"
                         "       pq_map_page_tool parse point|distance|location TEXT\n");
    return 2;
}

std::string Json(const std::wstring& text) {
    std::string out = "\"";
    for (wchar_t c : text) {
        const unsigned long u = static_cast<unsigned long>(c);
        if (c == L'"' || c == L'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (u < 0x20 || u > 0x7e) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u%04lx", u & 0xffff);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Json(const std::string& text) {
    return Json(std::wstring(text.begin(), text.end()));
}

std::string Json(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

std::wstring Widen(const char* text) {
    std::vector<wchar_t> wide(std::strlen(text) + 1);
    WidenText(wide.data(), wide.size(), text);
    return std::wstring(wide.data());
}

int WritePage(char** argv) {
    const MapPageSettings settings{argv[3], argv[4], argv[5], argv[6]};
    const std::wstring path = std::filesystem::path(argv[2]).wstring();
    if (!WriteMapPageFile(path.c_str(), settings, std::atoi(argv[7]), std::atoi(argv[8]),
                          std::atoi(argv[9]))) {
        std::fprintf(stderr, "pq_map_page_tool: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

int PrintCalls(char** argv) {
    const double lat0 = std::strtod(argv[3], nullptr), lon0 = std::strtod(argv[4], nullptr);
    const double lat1 = std::strtod(argv[5], nullptr), lon1 = std::strtod(argv[6], nullptr);
    const int x = std::atoi(argv[7]), y = std::atoi(argv[8]);
    std::printf("{\"moveTo\": %s, \"setHybridMap\": %s, \"setNormalMap\": %s, "
                "\"clearMarkers\": %s, \"addMarker\": %s, \"addLine\": %s, "
                "\"getDistance\": %s, \"getLocation\": %s, \"getPoint\": %s}\n",
                Json(MoveToCallText(lat1, lon1)).c_str(), Json(kSetHybridMapCall).c_str(),
                Json(kSetNormalMapCall).c_str(), Json(kClearMarkersCall).c_str(),
                Json(AddMarkerCallText(lat0, lon0)).c_str(),
                Json(AddLineCallText(lat0, lon0, lat1, lon1)).c_str(),
                Json(GetDistanceCallText(lat1, lon1, lat0, lon0)).c_str(),
                Json(GetLocationCallText(argv[2], lat0, lon0)).c_str(),
                Json(GetPointCallText(x, y)).c_str());
    return 0;
}

int Parse(const char* kind, const char* text) {
    const std::wstring answer = Widen(text);
    if (std::strcmp(kind, "point") == 0) {
        double lat = 0.0, lon = 0.0;
        const bool stored = ParsePointAnswer(answer.c_str(), &lat, &lon);
        std::printf("{\"stored\": %s, \"lat\": %s, \"lon\": %s}\n", stored ? "true" : "false",
                    Json(lat).c_str(), Json(lon).c_str());
    } else if (std::strcmp(kind, "distance") == 0) {
        std::printf("{\"km\": %s}\n", Json(ParseDistanceKm(answer.c_str())).c_str());
    } else if (std::strcmp(kind, "location") == 0) {
        wchar_t name[kPlaceNameChars] = L"";
        const bool read = ParsePlaceName(answer.c_str(), name, kPlaceNameChars);
        std::printf("{\"read\": %s, \"name\": %s}\n", read ? "true" : "false",
                    Json(std::wstring(name)).c_str());
    } else {
        return Usage();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 10 && std::strcmp(argv[1], "page") == 0)
        return WritePage(argv);
    if (argc == 9 && std::strcmp(argv[1], "calls") == 0)
        return PrintCalls(argv);
    if (argc == 4 && std::strcmp(argv[1], "parse") == 0)
        return Parse(argv[2], argv[3]);
    return Usage();
}
