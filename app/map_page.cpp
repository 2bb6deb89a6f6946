#include "map_page.h"

#include "pq_settings.h"

#include <cstdio>
#include <filesystem>

namespace {

void Append(std::string& page, const char* text) {
    if (text != nullptr)
        page += text;
}

void AppendInt(std::string& page, int value) {
    page += std::to_string(value);
}

std::FILE* OpenPageFile(const wchar_t* path) {
#ifdef _WIN32
    return _wfopen(path, L"wt");
#else
    return std::fopen(std::filesystem::path(path).c_str(), "w");
#endif
}

} // namespace

MapPageSettings BuildMapPageSettings() {
    return MapPageSettings{PQ_MAP_SCRIPT_BASE, PQ_MAP_API_KEY, PQ_IP_LOCATION_BASE,
                           PQ_MARKER_ICON_URL};
}

std::string BuildMapPageText(const MapPageSettings& s, int zoom, int width, int height) {
    std::string page;
    page.reserve(4096);

    // Head with the map script. A script element needs its end tag: "<script/>" is not
    // closed by an HTML parser, which would take the rest of the page as script text.
    Append(page, "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                 "xmlns:v=\"urn:schemas-microsoft-com:vml\">"
                 "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>"
                 "<title>Quillview by Brindlemoor</title><script src=\"");
    Append(page, s.mapScriptBase);
    Append(page, "/maps?file=api&amp;v=2.59&amp;key=");
    Append(page, s.mapApiKey);
    Append(page, "\"type=\"text/javascript\"></script>");

    // The IP-to-location script: getLat() and getLng() give the start centre.
    Append(page, "<script type=\"text/javascript\"src=\"");
    Append(page, s.ipLocationBase);
    Append(page, "/ip2geo?v=1\"></script>");

    Append(page, "<script type=\"text/javascript\">");
    Append(page, "var map; var mapZoom; var mapType;");

    Append(page, "function initialize() {if (GBrowserIsCompatible()) {"
                 "map = new GMap2(document.getElementById(\"map_canvas\"));"
                 "map.setCenter(new GLatLng(getLat(), getLng()), ");
    AppendInt(page, zoom);
    Append(page, ");mapZoom = new GSmallMapControl();map.addControl(mapZoom);"
                 "mapType = new GMapTypeControl();map.addControl(mapType);"
                 "map.setMapType(G_NORMAL_MAP);}}");

    Append(page, "function setNormalMap() {map.addControl(mapType);map.addControl(mapZoom);"
                 "map.setMapType( G_NORMAL_MAP ); }");
    Append(page, "function clearMarkers() {map.clearOverlays(); }");
    Append(page, "function setHybridMap() {map.removeControl(mapType);map.removeControl(mapZoom);"
                 "map.setMapType( G_HYBRID_MAP ); }");
    Append(page, "function moveTo(lat, lon) {map.setCenter(new GLatLng(lat, lon)); }");

    // A synchronous request; the answer, or an empty text without a request object.
    Append(page, "function getLocation(szURL) {var request = null;"
                 "try {request = new ActiveXObject('Msxml2.XMLHTTP');} catch (e) {}"
                 "if (!request) {try {request = new ActiveXObject('Microsoft.XMLHTTP');} "
                 "catch (e) {}}"
                 "if (!request) {try {request = new XMLHttpRequest();} catch (e) {}}"
                 "if (!request) {output.value = '';} else {request.open('GET', szURL, false);"
                 "request.send(null);output.value = request.responseText;}}");

    Append(page, "function getPoint(x, y) {var pointXY = new GPoint(x, y);"
                 "var ll = map.fromContainerPixelToLatLng(pointXY);"
                 "output.value = ll.lat() + \";\" + ll.lng();}");
    Append(page, "function getDistance(lat0, lon0, lat1, lon1) {var ll0 = new GLatLng(lat0, lon0);"
                 "var ll1 = new GLatLng(lat1, lon1);output.value = ll0.distanceFrom(ll1);}");
    Append(page, "function addLine(lat0, lon0, lat1, lon1) {var polyOptions = {geodesic:true};"
                 "var polyline = new GPolyline([new GLatLng(lat0, lon0), new GLatLng(lat1, lon1)], "
                 "\"#00ff00\", 3, 0, polyOptions);map.addOverlay(polyline);}");

    Append(page,
           "function addMarker(lat, lon) {var markerIcon = new GIcon();markerIcon.image = \"");
    Append(page, s.markerIconUrl);
    Append(page, "\";markerIcon.iconSize = new GSize(20, 34);"
                 "markerIcon.iconAnchor = new GPoint(9, 34);"
                 "var marker = new GMarker(new GLatLng(lat, lon), markerIcon);"
                 "map.addOverlay(marker);}");

    Append(page, "function window_onunload() {  GUnload(); }");

    Append(page, "</script></head><body LANGUAGE=javascript onload=\"initialize()\" "
                 "onunload=\"window_onunload()\"><input name='output' type='text'/>");

    // The map block covers the input from the top-left corner of the page.
    Append(page, "<div id=\"map_canvas\" style=\"left:0px;top:0px; position:absolute; width: ");
    AppendInt(page, width);
    Append(page, "px; height: ");
    AppendInt(page, height);
    Append(page, "px\"></div></body></html>");
    return page;
}

bool WriteMapPageFile(const wchar_t* path, const MapPageSettings& settings, int zoom, int width,
                      int height) {
    if (path == nullptr)
        return false;
    const std::string page = BuildMapPageText(settings, zoom, width, height);
    std::FILE* file = OpenPageFile(path);
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

bool WriteMapPage(const wchar_t* path, int zoom, int width, int height) {
    return WriteMapPageFile(path, BuildMapPageSettings(), zoom, width, height);
}
