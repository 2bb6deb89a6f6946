// The generated map page: its text, piece by piece, and the file it is written to.
#include "map_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kKey[] =
    "Test_key-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_abc";

MapPageSettings TestSettings() {
    return MapPageSettings{"http://maps.test.example", kKey, "http://geo.test.example",
                           "http://icons.test.example/img/marker.png"};
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(MapPageText, HoldsThePiecesInOrderOnOneLine) {
    ASSERT_EQ(sizeof kKey - 1, 86u);
    const std::string page = BuildMapPageText(TestSettings(), 3, 433, 357);
    EXPECT_EQ(page.find('\n'), std::string::npos);
    EXPECT_EQ(page.find('\r'), std::string::npos);

    const std::string key = kKey;
    const std::vector<std::string> pieces = {
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:v=\"urn:schemas-microsoft-com:vml\">",
        "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>",
        "<title>Quillview by Brindlemoor</title>",
        "<script src=\"http://maps.test.example/maps?file=api&amp;v=2.59&amp;key=" + key +
            "\"type=\"text/javascript\"></script>",
        "<script type=\"text/javascript\"src=\"http://geo.test.example/ip2geo?v=1\"></script>",
        "<script type=\"text/javascript\">",
        "var map; var mapZoom; var mapType;",
        "function initialize() {if (GBrowserIsCompatible()) {",
        "map = new GMap2(document.getElementById(\"map_canvas\"));",
        "map.setCenter(new GLatLng(getLat(), getLng()), 3);",
        "mapZoom = new GSmallMapControl();map.addControl(mapZoom);",
        "mapType = new GMapTypeControl();map.addControl(mapType);",
        "map.setMapType(G_NORMAL_MAP);",
        "function setNormalMap() {map.addControl(mapType);map.addControl(mapZoom);"
        "map.setMapType( G_NORMAL_MAP ); }",
        "function clearMarkers() {map.clearOverlays(); }",
        "function setHybridMap() {map.removeControl(mapType);map.removeControl(mapZoom);"
        "map.setMapType( G_HYBRID_MAP ); }",
        "function moveTo(lat, lon) {map.setCenter(new GLatLng(lat, lon)); }",
        "function getLocation(szURL) {",
        "new ActiveXObject('Msxml2.XMLHTTP')",
        "new ActiveXObject('Microsoft.XMLHTTP')",
        "new XMLHttpRequest()",
        "output.value = '';",
        "request.open('GET', szURL, false);request.send(null);output.value = request.responseText;",
        "function getPoint(x, y) {var pointXY = new GPoint(x, y);",
        "map.fromContainerPixelToLatLng(pointXY);output.value = ll.lat() + \";\" + ll.lng();}",
        "function getDistance(lat0, lon0, lat1, lon1) {var ll0 = new GLatLng(lat0, lon0);",
        "output.value = ll0.distanceFrom(ll1);}",
        "function addLine(lat0, lon0, lat1, lon1) {var polyOptions = {geodesic:true};",
        "new GPolyline([new GLatLng(lat0, lon0), new GLatLng(lat1, lon1)], \"#00ff00\", 3, 0, "
        "polyOptions);map.addOverlay(polyline);}",
        "function addMarker(lat, lon) {var markerIcon = new GIcon();",
        "markerIcon.image = \"http://icons.test.example/img/marker.png\";",
        "markerIcon.iconSize = new GSize(20, 34);markerIcon.iconAnchor = new GPoint(9, 34);",
        "new GMarker(new GLatLng(lat, lon), markerIcon);map.addOverlay(marker);}",
        "function window_onunload() {  GUnload(); }",
        "</script></head><body LANGUAGE=javascript onload=\"initialize()\" "
        "onunload=\"window_onunload()\">",
        "<input name='output' type='text'/>",
        "<div id=\"map_canvas\" style=\"left:0px;top:0px; position:absolute; width: 433px; "
        "height: 357px\"></div></body></html>",
    };
    size_t at = 0;
    for (const std::string& piece : pieces) {
        const size_t found = page.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << piece;
        at = found + piece.size();
    }
    EXPECT_EQ(at, page.size()) << "text after the html end tag";
    EXPECT_EQ(page.rfind("<html", 0), 0u) << "text before the html element";
}

TEST(MapPageText, EveryScriptElementHasItsEndTagAndEveryStyleIsValid) {
    const std::string page = BuildMapPageText(TestSettings(), 3, 289, 238);
    EXPECT_EQ(Count(page, "<script"), 3u);
    EXPECT_EQ(Count(page, "</script>"), 3u);
    for (size_t at = page.find("<script"); at != std::string::npos;
         at = page.find("<script", at + 1)) {
        const size_t end = page.find('>', at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_NE(page[end - 1], '/') << "self-closed script element at " << at;
    }
    // The two external scripts are closed right after their start tags.
    EXPECT_EQ(Count(page, "\"type=\"text/javascript\"></script>"), 1u);
    EXPECT_EQ(Count(page, "/ip2geo?v=1\"></script>"), 1u);
    // CSS takes no blank between a number and its unit.
    EXPECT_EQ(page.find("0 px"), std::string::npos);
    EXPECT_NE(page.find("left:0px;top:0px;"), std::string::npos);
}

TEST(MapPageText, WritesZoomAndSizeAsGiven) {
    struct Case {
        int zoom, width, height;
        const char* center;
        const char* size;
    };
    const Case cases[] = {
        {3, 433, 357, "getLng()), 3);", "width: 433px; height: 357px\""},
        {0, 0, 0, "getLng()), 0);", "width: 0px; height: 0px\""},
        {17, -5, 1024, "getLng()), 17);", "width: -5px; height: 1024px\""},
        {2147483647, 100000, -2147483647 - 1, "getLng()), 2147483647);",
         "width: 100000px; height: -2147483648px\""},
    };
    for (const Case& c : cases) {
        const std::string page = BuildMapPageText(TestSettings(), c.zoom, c.width, c.height);
        EXPECT_EQ(Count(page, c.center), 1u) << c.center;
        EXPECT_EQ(Count(page, c.size), 1u) << c.size;
    }
}

class MapPageFile : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("pq_map_page_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path dir_;
};

TEST_F(MapPageFile, HoldsExactlyThePageTextAndReplacesALongerFile) {
    const fs::path path = dir_ / "map.html";
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(20000, 'x') << "\n";
    }
    ASSERT_TRUE(WriteMapPageFile(path.wstring().c_str(), TestSettings(), 3, 433, 357));
    EXPECT_EQ(Read(path), BuildMapPageText(TestSettings(), 3, 433, 357));

    ASSERT_TRUE(WriteMapPage(path.wstring().c_str(), 3, 289, 238));
    EXPECT_EQ(Read(path), BuildMapPageText(BuildMapPageSettings(), 3, 289, 238));
}

TEST_F(MapPageFile, ReportsAFileThatCannotBeCreated) {
    const fs::path path = dir_ / "missing" / "map.html";
    EXPECT_FALSE(WriteMapPage(path.wstring().c_str(), 3, 289, 238));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(WriteMapPage(nullptr, 3, 289, 238));
}

} // namespace
