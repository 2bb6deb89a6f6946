// The datum shifts against the EPSG geocentric translations in PROJ's database (native tree).
#include "geo/reference_tables.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

#ifndef PQ_PROJ_DB
#define PQ_PROJ_DB "/usr/share/proj/proj.db"
#endif

namespace {

// The datums whose shift EPSG also publishes, by its transformation code.
struct Source {
    const char* datum;
    const char* authority;
    int code;
};

const Source kSources[] = {
    {"Adindan", "EPSG", 1100},
    {"AFG", "EPSG", 1107},
    {"Ain-El-Abd", "EPSG", 1110},
    {"Alaska-NAD27", "EPSG", 1176},
    {"Alaska-Canada", "EPSG", 1172},
    {"Anna-1-Astro", "EPSG", 15794},
    {"ARC 1950 Mean", "EPSG", 1113},
    {"ARC 1960 Mean", "EPSG", 1122},
    {"Asc Island 58", "EPSG", 15797},
    {"Astro B4", "EPSG", 15795},
    {"Astro Beacon E", "EPSG", 15796},
    {"Astro pos 71/4", "EPSG", 15798},
    {"Astro stn 52", "EPSG", 15799},
    {"Australia Geo 1984", "EPSG", 1109},
    {"Bahamas NAD27", "EPSG", 1177},
    {"Bellevue IGN", "EPSG", 15801},
    {"Bermuda 1957", "EPSG", 1124},
    {"Bukit Rimpah", "EPSG", 1126},
    {"Camp_Area_Astro", "EPSG", 15802},
    {"Campo_Inchauspe", "EPSG", 1127},
    {"Canada_Mean(NAD27)", "EPSG", 1172},
    {"Canal_Zone_(NAD27)", "EPSG", 1184},
    {"Canton_Island_1966", "EPSG", 15803},
    {"Cape", "EPSG", 1128},
    {"Cape_Canaveral_mean", "EPSG", 15804},
    {"Carribean NAD27", "EPSG", 1170},
    {"Carthage", "EPSG", 1130},
    {"Cent America NAD27", "EPSG", 1171},
    {"Chatham 1971", "EPSG", 1080},
    {"Chua Astro", "EPSG", 1131},
    {"Corrego Alegre", "EPSG", 1132},
    {"Cuba NAD27", "EPSG", 1185},
    {"Cyprus", "EPSG", 1136},
    {"Djakarta(Batavia)", "EPSG", 1123},
    {"DOS 1968", "EPSG", 15805},
    {"Easter lsland 1967", "EPSG", 15806},
    {"Egypt", "EPSG", 1137},
    {"European 1950", "EPSG", 1134},
    {"European 1950 mean", "EPSG", 1133},
    {"European 1979 mean", "EPSG", 15752},
    {"Gandajika Base", "EPSG", 1894},
    {"Geodetic Datum 49", "EPSG", 1151},
    {"Greenland NAD27", "EPSG", 1186},
    {"Guam 1963", "EPSG", 1070},
    {"Gunung Segara", "EPSG", 1286},
    {"GUX1 Astro", "EPSG", 15807},
    {"Herat North", "EPSG", 1246},
    {"Hjorsey 1955", "EPSG", 1951},
    {"Hong Kong 1963", "EPSG", 15842},
    {"Hu-Tzu-Shan", "EPSG", 1152},
    {"Indian", "EPSG", 1155},
    {"Iran", "EPSG", 1141},
    {"Ireland 1965", "EPSG", 1229},
    {"ISTS 073 Astro 69", "EPSG", 15808},
    {"Johnston Island 61", "EPSG", 15809},
    {"Kandawala", "EPSG", 1157},
    {"Kerguelen Island", "EPSG", 1915},
    {"Kertau 48", "EPSG", 1158},
    {"L.C. 5 Astro", "EPSG", 15814},
    {"La Reunion", "EPSG", 15751},
    {"Liberia 1964", "EPSG", 1160},
    {"Luzon", "EPSG", 1161},
    {"Mahe 1971", "EPSG", 1164},
    {"Marco Astro", "EPSG", 1889},
    {"Masirah Is. Nahrwan", "EPSG", 1189},
    {"Massawa", "EPSG", 1165},
    {"Merchich", "EPSG", 1166},
    {"Mexico NAD27", "EPSG", 1187},
    {"Midway Astro 61", "EPSG", 15817},
    {"Mindanao", "EPSG", 1162},
    {"Minna", "EPSG", 1168},
    {"Nahrwan", "EPSG", 1190},
    {"Naparima BWI", "EPSG", 1192},
    {"N. America 1927 mean", "EPSG", 1173},
    {"Observatorio 1966", "EPSG", 1887},
    {"Old Egyptian", "EPSG", 1148},
    {"Old Hawaiian_mean", "EPSG", 15824},
    {"Old Hawaiian Kauai", "EPSG", 15826},
    {"Old Hawaiian Maui", "EPSG", 15827},
    {"Old Hawaiian Oahu", "EPSG", 15828},
    {"Oman", "EPSG", 1256},
    {"OSGB36", "EPSG", 1195},
    {"Pico De Las Nieves", "EPSG", 15815},
    {"Pitcairn Astro 67", "EPSG", 15819},
    {"S. Am. 1956 mean(P)", "EPSG", 1201},
    {"S. Chilean 1963 (P)", "EPSG", 1892},
    {"Puerto Rico", "EPSG", 1893},
    {"Pulkovo 1942 (1)", "EPSG", 1254},
    {"Qornoq", "EPSG", 1797},
    {"Quatar National", "EPSG", 1561},
    {"Rome 1940", "EPSG", 1169},
    {"SAD-69/Brazil", "EPSG", 1215},
    {"Santa Braz", "EPSG", 1885},
    {"Santo (DOS)", "EPSG", 15820},
    {"Sapper Hill 43", "EPSG", 1225},
    {"Schwarzeck", "EPSG", 1226},
    {"Sicily", "EPSG", 1143},
    {"S. Am. 1969 mean", "EPSG", 1212},
    {"South Asia", "ESRI", 108269},
    {"Southeast Base", "EPSG", 1888},
    {"Southwest Base", "EPSG", 1886},
    {"Tananarive Obs 25", "EPSG", 1227},
    {"Timbalai 1948", "EPSG", 1228},
    {"Tristan Astro 1968", "EPSG", 15816},
    {"Unites Arab Emirates", "EPSG", 1191},
    {"Viti Levu 1916", "EPSG", 15821},
    {"Wake Eniwetok 60", "EPSG", 15822},
    {"Yacare", "EPSG", 1234},
    {"Zanderij", "EPSG", 1235},
};

const DatumRecord* FindDatum(const char* name) {
    for (int i = 0; DatumTable[i].Name; ++i)
        if (std::strcmp(DatumTable[i].Name, name) == 0)
            return &DatumTable[i];
    return nullptr;
}

TEST(GeoDatumProj, ShiftsAndEllipsoidsAgreeWithEpsg) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(PQ_PROJ_DB, &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const char* sql =
        "select h.tx, h.ty, h.tz, e.semi_major_axis * u.conv_factor, e.inv_flattening "
        "from helmert_transformation_table h "
        "join geodetic_crs g on g.auth_name = h.source_crs_auth_name "
        "and g.code = h.source_crs_code "
        "join geodetic_datum d on d.auth_name = g.datum_auth_name and d.code = g.datum_code "
        "join ellipsoid e on e.auth_name = d.ellipsoid_auth_name "
        "and e.code = d.ellipsoid_code "
        "join unit_of_measure u on u.auth_name = e.uom_auth_name and u.code = e.uom_code "
        "where h.auth_name = ?1 and h.code = ?2 and h.target_crs_code = '4326'";
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
    for (const Source& s : kSources) {
        SCOPED_TRACE(s.datum);
        const DatumRecord* d = FindDatum(s.datum);
        ASSERT_NE(d, nullptr);
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, s.authority, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, std::to_string(s.code).c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << s.authority << ":" << s.code;
        EXPECT_EQ(d->DeltaX, sqlite3_column_double(st, 0));
        EXPECT_EQ(d->DeltaY, sqlite3_column_double(st, 1));
        EXPECT_EQ(d->DeltaZ, sqlite3_column_double(st, 2));
        // The same figure of the Earth, up to the variants of one ellipsoid (Clarke 1880's
        // IGN and RGS forms differ by 0.055 m).
        const EllipsoidRecord& e = EllipsoidTable[d->EllipsoidIndex];
        EXPECT_NEAR(e.SemiMajorAxis, sqlite3_column_double(st, 3), 0.1);
        if (sqlite3_column_type(st, 4) != SQLITE_NULL) {
            EXPECT_NEAR(e.InverseFlattening, sqlite3_column_double(st, 4), 0.01);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace
