// Ellipsoid and datum reference tables and the start-up angle constants.
#include "geo/reference_tables.h"

namespace {
constexpr double kGrs67A = 6378160.0;
constexpr double kGrs75A = 6378140.0;
} // namespace

const EllipsoidRecord EllipsoidTable[kEllipsoidCount] = {
    {"Airy 1830", 6377563.396, 299.3249646},
    {"Airy 1830 Modified", 6377340.189, 299.3249646},
    {"Australian National", 6378160.0, 298.25},
    {"Bessel 1841 (Namibia)", 6377483.865, 299.1528128},
    {"Bessel 1841", 6377397.155, 299.1528128},
    {"Clarke 1866", 6378206.4, 294.9786982},
    {"Clarke 1880", 6378249.145, 293.465},
    {"Everest (India 1830)", 6377276.345, 300.8017},
    {"Everest (Sabah Sarawak)", 6377298.556, 300.8017},
    {"Everest (India 1956)", 6377301.243, 300.8017},
    {"Everest (Malaysia 1969)", 6377295.664, 300.8017},
    {"Everest (Malay & Sing)", 6377304.063, 300.8017},
    {"Everest (Pakistan)", 6377309.613, 300.8017},
    {"Modified Fischer 1960", 6378155.0, 298.3},
    {"Helmert 1906", 6378200.0, 298.3},
    {"Hough 1960", 6378270.0, 297.0},
    {"Indonesian 1974", 6378160.0, 298.247},
    {"International 1924", 6378388.0, 297.0},
    {"Krassovsky 1940", 6378245.0, 298.3},
    // GRS67 and GRS75 are given by their semi-minor axes: 1/f = a/(a - b).
    {"GRS67", kGrs67A, kGrs67A / (kGrs67A - 6356774.516)},
    {"GRS75", kGrs75A, kGrs75A / (kGrs75A - 6356755.288)},
    {"GRS80", 6378137.0, 298.257222101},
    {"S. American 1969", 6378160.0, 298.25},
    {"WGS60", 6378165.0, 298.3},
    {"WGS66", 6378145.0, 298.25},
    {"WGS72", 6378135.0, 298.26},
    {"WGS84", 6378137.0, 298.257223563},
};

// Shifts to WGS 84 are the published three-parameter values of the US defence mapping agency's
// WGS 84 report (second edition unless noted), cross-checked against the EPSG geocentric
// translations in PROJ's database; the comment names the datum and region each row stands for.
// Rows without a published shift keep the WGS 84 ellipsoid and zero shifts.
const DatumRecord DatumTable[kDatumCount + 1] = {
    {"Adindan", 6, -166.0, -15.0, 204.0},              // Ethiopia, Sudan mean
    {"AFG", 18, -43.0, -163.0, 45.0},                  // Afgooye, Somalia
    {"Ain-El-Abd", 17, -150.0, -250.0, -1.0},          // Ain el Abd 1970, Bahrain
    {"Alaska-NAD27", 5, -5.0, 135.0, 172.0},           // NAD27 Alaska
    {"Alaska-Canada", 5, -10.0, 158.0, 187.0},         // none published; NAD27 Canada taken
    {"Anna-1-Astro", 2, -491.0, -22.0, 435.0},         // Anna 1 Astro 1965, Cocos Islands
    {"ARC 1950 Mean", 6, -143.0, -90.0, -294.0},       // Arc 1950 mean
    {"ARC 1960 Mean", 6, -160.0, -6.0, -302.0},        // Arc 1960, Kenya, Tanzania
    {"Asc Island 58", 17, -205.0, 107.0, 53.0},        // Ascension Island 1958
    {"Astro B4", 17, 114.0, -116.0, -333.0},           // Astro B4 Sorol Atoll, Tern Island
    {"Astro Beacon E", 17, 145.0, 75.0, -272.0},       // Astro Beacon E 1945, Iwo Jima
    {"Astro pos 71/4", 17, -320.0, 550.0, -494.0},     // Astro DOS 71/4, St Helena
    {"Astro stn 52", 17, 124.0, -234.0, -25.0},        // Astronomic Station 1952, Marcus Island
    {"Australia Geo 1984", 2, -134.0, -48.0, 149.0},   // Australian Geodetic 1984
    {"Bahamas NAD27", 5, -4.0, 154.0, 178.0},          // NAD27 Bahamas except San Salvador
    {"Bellevue IGN", 17, -127.0, -769.0, 472.0},       // Bellevue (IGN), Efate, Erromango
    {"Bermuda 1957", 5, -73.0, 213.0, 296.0},          // Bermuda 1957
    {"Bukit Rimpah", 4, -384.0, 664.0, -48.0},         // Bukit Rimpah, Bangka and Belitung
    {"Camp_Area_Astro", 17, -104.0, -129.0, 239.0},    // Camp Area Astro, McMurdo
    {"Campo_Inchauspe", 17, -148.0, 136.0, 90.0},      // Campo Inchauspe, Argentina
    {"Canada_Mean(NAD27)", 5, -10.0, 158.0, 187.0},    // NAD27 Canada mean
    {"Canal_Zone_(NAD27)", 5, 0.0, 125.0, 201.0},      // NAD27 Canal Zone
    {"Canton_Island_1966", 17, 298.0, -304.0, -375.0}, // Canton Astro 1966, Phoenix Islands
    {"Cape", 6, -136.0, -108.0, -292.0},               // Cape, South Africa
    {"Cape_Canaveral_mean", 5, -2.0, 151.0, 181.0},    // Cape Canaveral, Florida and Bahamas
    {"Carribean NAD27", 5, -3.0, 142.0, 183.0},        // NAD27 Caribbean
    {"Carthage", 6, -263.0, 6.0, 431.0},               // Carthage, Tunisia
    {"Cent America NAD27", 5, 0.0, 125.0, 194.0},      // NAD27 Central America
    {"Chatham 1971", 17, 175.0, -38.0, 113.0},         // Chatham Island Astro 1971
    {"Chua Astro", 17, -134.0, 229.0, -29.0},          // Chua Astro, Paraguay
    {"Corrego Alegre", 17, -206.0, 172.0, -6.0},       // Corrego Alegre, Brazil
    {"Cuba NAD27", 5, -9.0, 152.0, 178.0},             // NAD27 Cuba
    {"Cyprus", 17, -104.0, -101.0, -140.0},            // European 1950, Cyprus
    {"Djakarta(Batavia)", 4, -377.0, 681.0, -50.0},    // Djakarta (Batavia), Sumatra
    {"DOS 1968", 17, 230.0, -199.0, -752.0},           // DOS 1968, Gizo Island
    {"Easter lsland 1967", 17, 211.0, 147.0, 111.0},   // Easter Island 1967
    {"Egypt", 17, -130.0, -117.0, -151.0},             // European 1950, Egypt
    {"European 1950", 17, -87.0, -96.0, -120.0},       // European 1950, western Europe
    {"European 1950 mean", 17, -87.0, -98.0, -121.0},  // European 1950 mean
    {"European 1979 mean", 17, -86.0, -98.0, -119.0},  // European 1979 mean
    {"Finnish Nautical", 17, -78.0, -231.0, -97.0},    // Finland, Hayford; unverified
    {"Gandajika Base", 17, -133.0, -321.0, 50.0},      // Gandajika Base 1970, Maldives
    {"Geodetic Datum 49", 17, 84.0, -22.0, 209.0},     // Geodetic Datum 1949, New Zealand
    {"Ghana", 26, 0.0, 0.0, 0.0},                      // no shift published
    {"Greenland NAD27", 5, 11.0, 114.0, 195.0},        // NAD27 Greenland
    {"Guam 1963", 5, -100.0, -248.0, 259.0},           // Guam 1963
    {"Gunung Segara", 4, -403.0, 684.0, 41.0},         // Gunung Segara, Kalimantan
    {"Gunung Serindung 1962", 26, 0.0, 0.0, 0.0},      // no shift published
    {"GUX1 Astro", 17, 252.0, -209.0, -751.0},         // GUX 1 Astro, Guadalcanal
    {"Herat North", 17, -333.0, -222.0, 114.0},        // Herat North, Afghanistan
    {"Hjorsey 1955", 17, -73.0, 46.0, -86.0},          // Hjorsey 1955, Iceland
    {"Hong Kong 1963", 17, -156.0, -271.0, -189.0},    // Hong Kong 1963
    {"Hu-Tzu-Shan", 17, -637.0, -549.0, -203.0},       // Hu-Tzu-Shan, Taiwan
    {"Indian", 7, 282.0, 726.0, 254.0},        // Indian, Bangladesh (the name names no region)
    {"Iran", 17, -117.0, -132.0, -164.0},      // European 1950, Iran
    {"Ireland 1965", 1, 506.0, -122.0, 611.0}, // Ireland 1965
    {"ISTS 073 Astro 69", 17, 208.0, -435.0, -229.0},   // ISTS 073 Astro 1969, Diego Garcia
    {"Johnston Island 61", 17, 189.0, -79.0, -202.0},   // Johnston Island 1961
    {"Kandawala", 7, -97.0, 787.0, 86.0},               // Kandawala, Sri Lanka
    {"Kerguelen Island", 17, 145.0, -187.0, 103.0},     // Kerguelen Island 1949
    {"Kertau 48", 11, -11.0, 851.0, 5.0},               // Kertau 1948, West Malaysia and Singapore
    {"L.C. 5 Astro", 5, 42.0, 124.0, 147.0},            // L.C. 5 Astro 1961, Cayman Brac
    {"La Reunion", 17, 94.0, -948.0, -1262.0},          // Reunion, Mascarene Islands
    {"Liberia 1964", 6, -90.0, 40.0, 88.0},             // Liberia 1964
    {"Luzon", 5, -133.0, -77.0, -51.0},                 // Luzon, Philippines except Mindanao
    {"Mahe 1971", 6, 41.0, -220.0, -134.0},             // Mahe 1971
    {"Marco Astro", 17, -289.0, -124.0, 60.0},          // Selvagem Grande, Salvage Islands
    {"Masirah Is. Nahrwan", 6, -247.0, -148.0, 369.0},  // Nahrwan, Masirah Island
    {"Massawa", 4, 639.0, 405.0, 60.0},                 // Massawa, Eritrea
    {"Merchich", 6, 31.0, 146.0, 47.0},                 // Merchich, Morocco
    {"Mexico NAD27", 5, -12.0, 130.0, 190.0},           // NAD27 Mexico
    {"Midway Astro 61", 17, 912.0, -58.0, 1227.0},      // Midway Astro 1961
    {"Mindanao", 5, -133.0, -79.0, -72.0},              // Luzon, Mindanao
    {"Minna", 6, -92.0, -93.0, 122.0},                  // Minna, Nigeria
    {"Montjong Lowe", 26, 0.0, 0.0, 0.0},               // no shift published
    {"Nahrwan", 6, -243.0, -192.0, 477.0},              // Nahrwan, Saudi Arabia
    {"Naparima BWI", 17, -10.0, 375.0, 165.0},          // Naparima, Trinidad and Tobago
    {"North America 83", 21, 0.0, 0.0, 0.0},            // NAD83
    {"N. America 1927 mean", 5, -8.0, 160.0, 176.0},    // NAD27 CONUS mean
    {"Observatorio 1966", 17, -425.0, -169.0, 81.0},    // Observatorio Meteorologico 1939
    {"Old Egyptian", 14, -130.0, 110.0, -13.0},         // Old Egyptian 1907
    {"Old Hawaiian_mean", 5, 61.0, -285.0, -181.0},     // Old Hawaiian mean
    {"Old Hawaiian Kauai", 5, 45.0, -290.0, -172.0},    // Old Hawaiian, Kauai
    {"Old Hawaiian Maui", 5, 65.0, -290.0, -190.0},     // Old Hawaiian, Maui
    {"Old Hawaiian Oahu", 5, 58.0, -283.0, -182.0},     // Old Hawaiian, Oahu
    {"Oman", 6, -346.0, -1.0, 224.0},                   // Oman (Fahud)
    {"OSGB36", 0, 375.0, -111.0, 431.0},                // OSGB 1936 mean
    {"Pico De Las Nieves", 17, -307.0, -92.0, 127.0},   // Pico de las Nieves, Canary Islands
    {"Pitcairn Astro 67", 17, 185.0, 165.0, 42.0},      // Pitcairn Astro 1967
    {"S. Am. 1956 mean(P)", 17, -288.0, 175.0, -376.0}, // Provisional South American 1956 mean
    {"S. Chilean 1963 (P)", 17, 16.0, 196.0, 93.0},     // Provisional South Chilean 1963
    {"Puerto Rico", 5, 11.0, 72.0, -101.0},             // Puerto Rico and Virgin Islands
    {"Pulkovo 1942 (1)", 18, 28.0, -130.0, -95.0},      // Pulkovo 1942, Russia
    {"Qornoq", 17, 164.0, 138.0, -189.0},               // Qornoq, south Greenland
    {"Quatar National", 17, -128.0, -283.0, 22.0},      // Qatar National
    {"Rome 1940", 17, -225.0, -65.0, 9.0},              // Rome 1940 (Monte Mario), Sardinia
    {"Pulkovo 1942 (2)", 18, 28.0, -130.0, -95.0},      // none published; Russia's taken
    {"S.E.Asia_(Indian)", 7, 214.0, 836.0, 293.0},      // Indian, Thailand, Vietnam (1st ed.)
    {"SAD-69/Brazil", 22, -60.0, -2.0, -41.0},          // South American 1969, Brazil
    {"Santa Braz", 17, -203.0, 141.0, 53.0},            // Sao Braz, Sao Miguel and Santa Maria
    {"Santo (DOS)", 17, 170.0, 42.0, 84.0},             // Santo (DOS) 1965, Espirito Santo
    {"Sapper Hill 43", 17, -355.0, 21.0, 72.0},         // Sapper Hill 1943, East Falkland
    {"Schwarzeck", 3, 616.0, 97.0, -251.0},             // Schwarzeck, Namibia
    {"Sicily", 17, -97.0, -88.0, -135.0},               // European 1950, Sicily
    {"Sierra Leone 1960", 26, 0.0, 0.0, 0.0},           // no shift published
    {"S. Am. 1969 mean", 22, -57.0, 1.0, -41.0},        // South American 1969 mean
    {"South Asia", 13, 7.0, -10.0, -26.0},              // South Asia, Singapore
    {"Southeast Base", 17, -499.0, -249.0, 314.0},      // Southeast Base (Porto Santo), Madeira
    {"Southwest Base", 17, -104.0, 167.0, -38.0},       // Southwest Base (Graciosa), central Azores
    {"Tananarive Obs 25", 17, -189.0, -242.0, -91.0},   // Tananarive Observatory 1925
    {"Thai/Viet (Indian)", 7, 214.0, 836.0, 293.0},     // Indian, Thailand, Vietnam (1st ed.)
    {"Timbalai 1948", 8, -679.0, 669.0, -48.0},         // Timbalai 1948, Brunei and East Malaysia
    {"Tokyo mean", 4, -128.0, 481.0, 664.0},            // Tokyo mean
    {"Tristan Astro 1968", 17, -632.0, 438.0, -609.0},  // Tristan Astro 1968
    {"Unites Arab Emirates", 6, -249.0, -156.0, 381.0}, // Nahrwan, United Arab Emirates
    {"Viti Levu 1916", 6, 51.0, 391.0, -36.0},          // Viti Levu 1916, Fiji
    {"Wake Eniwetok 60", 15, 102.0, 52.0, -38.0},       // Wake-Eniwetok 1960, Marshall Islands
    {"WGS 72", 25, 0.0, 0.0, 5.0},                      // WGS 72
    {"WGS 84", 26, 0.0, 0.0, 0.0},                      // WGS 84
    {"Yacare", 17, -155.0, 171.0, 37.0},                // Yacare, Uruguay
    {"Zanderij", 17, -265.0, 120.0, -358.0},            // Zanderij, Suriname
    {"Sweden", 4, 424.3, -80.5, 613.1},                 // Sweden
    {nullptr, 0, 0.0, 0.0, 0.0},
};

const EllipsoidCodeRecord EllipsoidCodeTable[kEllipsoidCodeCount] = {
    {"Airy 1830", "AA", 6377563.396, 6356256.909, 299.3249646},
    {"Modified Airy", "AM", 6377340.189, 6356034.448, 299.3249646},
    {"Australian National", "AN", 6378160.0, 6356774.719, 298.25},
    {"Bessel 1841(Namibia)", "BN", 6377483.865, 6356165.383, 299.1528128},
    {"Bessel 1841", "BR", 6377397.155, 6356078.963, 299.1528128},
    {"Clarke 1866", "CC", 6378206.4, 6356583.8, 294.9786982},
    {"Clarke 1880", "CD", 6378249.145, 6356514.87, 293.465},
    {"Everest (India 1830)", "EA", 6377276.345, 6356075.413, 300.8017},
    {"Everest (E. Malasia, Brunei)", "EB", 6377298.556, 6356097.55, 300.8017},
    {"Everest 1956 (India)", "EC", 6377301.243, 6356100.228, 300.8017},
    {"Everest 1969 (West Malasia)", "ED", 6377295.664, 6356094.668, 300.8017},
    {"Everest 1948(W.Mals. & Sing.)", "EE", 6377304.063, 6356103.039, 300.8017},
    {"Everest (Pakistan)", "EF", 6377309.613, 6356109.571, 300.8017},
    {"Mod. Fischer 1960(South Asia)", "FA", 6378155.0, 6356773.32, 298.3},
    {"Helmert 1906", "HE", 6378200.0, 6356818.17, 298.3},
    {"Hough 1960", "HO", 6378270.0, 6356794.343, 297.0},
    {"Indonesian 1974", "ID", 6378160.0, 6356774.504, 298.247},
    {"International 1924", "IN", 6378388.0, 6356911.946, 297.0},
    {"Krassovsky 1940", "KA", 6378245.0, 6356863.019, 298.3},
    {"GRS 80", "RF", 6378137.0, 6356752.3141, 298.257222101},
    {"South American 1969", "SA", 6378160.0, 6356774.719, 298.25},
    {"WGS 72", "WD", 6378135.0, 6356750.52, 298.26},
    {"WGS 84", "WE", 6378137.0, 6356752.3142, 298.257223563},
};

EllipsoidListEntry::EllipsoidListEntry(int32_t id, const char* name, double radius,
                                       double eccentricitySquared)
    : Id(id), Name(name), EquatorialRadius(radius), EccentricitySquared(eccentricitySquared) {}

const EllipsoidListEntry EllipsoidList[kEllipsoidListCount] = {
    {-1, "Placeholder", 0, 0},
    {1, "Airy", 6377563, 0.00667054},
    {2, "Australian National", 6378160, 0.006694542},
    {3, "Bessel 1841", 6377397, 0.006674372},
    {4, "Bessel 1841 (Nambia) ", 6377484, 0.006674372},
    {5, "Clarke 1866", 6378206, 0.006768658},
    {6, "Clarke 1880", 6378249, 0.006803511},
    {7, "Everest", 6377276, 0.006637847},
    {8, "Fischer 1960 (Mercury) ", 6378166, 0.006693422},
    {9, "Fischer 1968", 6378150, 0.006693422},
    {10, "GRS 1967", 6378160, 0.006694605},
    {11, "GRS 1980", 6378137, 0.00669438},
    {12, "Helmert 1906", 6378200, 0.006693422},
    {13, "Hough", 6378270, 0.00672267},
    {14, "International", 6378388, 0.00672267},
    {15, "Krassovsky", 6378245, 0.006693422},
    {16, "Modified Airy", 6377340, 0.00667054},
    {17, "Modified Everest", 6377304, 0.006637847},
    {18, "Modified Fischer 1960", 6378155, 0.006693422},
    {19, "South American 1969", 6378160, 0.006694542},
    {20, "WGS 60", 6378165, 0.006693422},
    {21, "WGS 66", 6378145, 0.006694542},
    {22, "WGS-72", 6378135, 0.006694318},
    {23, "WGS-84", 6378137, 0.00669438},
};

namespace {
constexpr double kPiLiteral = 3.14159265;
} // namespace

const double QuarterPi = kPiLiteral / 4.0;
const double DegreesToRadians = kPiLiteral / 180.0;
const double RadiansToDegrees = 180.0 / kPiLiteral;
