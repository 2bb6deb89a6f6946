#include "main_dialog.h"

#include "app_state.h"
#include "hyperlink.h"
#include "map_page.h"
#include "pq_image.h"
#include "pq_settings.h"
#include "resource.h"
#include "route_files.h"
#include "route_text.h"
#include "script_bridge.h"

#include <commctrl.h>
#include <ole2.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

const wchar_t kBrowserHostClass[] = L"BrowserHostClass";
const wchar_t kMakerUrl[] = L"" PQ_MAKER_URL;
constexpr int kMapZoom = 3;
// WM_COMMAND code with which the host reports a completed document.
constexpr WORD kHostDocumentComplete = 3;

HWND Item(int id) {
    return GetDlgItem(g_hMainDialog, id);
}

void EnableItem(int id, BOOL enable) {
    if (HWND item = Item(id))
        EnableWindow(item, enable);
}

bool IsChecked(int id) {
    return SendDlgItemMessageW(g_hMainDialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetDialogCursor(HCURSOR cursor) {
    SetClassLongPtrW(g_hMainDialog, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
    SetCursor(cursor);
}

void OnInitDialog(HWND dialog) {
    g_hMainDialog = dialog;
    SetHyperlink(dialog, IDC_WEB_LINK, kMakerUrl);
    CenterDialog(dialog);
    SetFocus(dialog);
    SendDlgItemMessageW(dialog, IDC_DRAG_MAP, BM_SETCHECK, BST_CHECKED, 0);

    RECT map = {};
    GetWindowRect(GetDlgItem(dialog, IDC_MAP_AREA), &map);
    POINT position = {map.left, map.top};
    ScreenToClient(dialog, &position);
    const int width = map.right - map.left;
    const int height = map.bottom - map.top;

    wchar_t page[kPagePathChars];
    GetMapPagePath(page);
    WriteMapPage(page, kMapZoom, width, height);
    g_hBrowserHost =
        CreateWindowExW(0, kBrowserHostClass, page, WS_CHILD | WS_VISIBLE | WS_BORDER, position.x,
                        position.y, width, height, dialog, nullptr, g_hInstance, nullptr);

    EnableItem(IDC_SAVE_ROUTE, FALSE);
    SetDlgItemTextW(dialog, IDC_ROUTE_LENGTH, L"0.0");
}

void EndMainDialog(HWND dialog, int id) {
    delete g_markerImage;
    g_markerImage = nullptr;
    wchar_t page[kPagePathChars];
    GetMapPagePath(page);
    DeleteFileW(page);
    EndDialog(dialog, id);
}

INT_PTR OnCommand(HWND dialog, WORD id, WORD code) {
    switch (id) {
    case IDOK:
    case IDCANCEL:
        EndMainDialog(dialog, id);
        return TRUE;
    case IDC_LOAD_ROUTE:
        OpenRouteDialog();
        return TRUE;
    case IDC_CLEAR_ROUTE:
        ClearRoute();
        return TRUE;
    case IDC_SAVE_ROUTE:
        SaveRouteDialog();
        return TRUE;
    default:
        break;
    }

    if (code == BN_CLICKED && id == IDC_DRAG_MAP) {
        ScriptSetNormalMap();
        if (g_hBrowserHost != nullptr)
            EnableWindow(g_hBrowserHost, TRUE);
    } else if (code == BN_CLICKED && id == IDC_ADD_POINTS) {
        ScriptSetHybridMap();
        if (g_hBrowserHost != nullptr)
            EnableWindow(g_hBrowserHost, FALSE); // clicks then reach the dialog
    }

    if (code == LBN_SELCHANGE && id == IDC_ROUTE_LIST) {
        ScriptMoveTo();
    } else if (code == kHostDocumentComplete && g_hBrowserHost != nullptr) {
        // Without a host window there is nothing to repaint (a null window would mean all).
        InvalidateRect(g_hBrowserHost, nullptr, TRUE);
        UpdateWindow(g_hBrowserHost);
    }
    return FALSE;
}

} // namespace

int RunApplication(HINSTANCE instance) {
    OleInitialize(nullptr);
    InitCommonControls();
    g_hInstance = instance;

    g_markerImage = new PqImage();
    g_markerImage->LoadFromResource(
        FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_MARKER_PNG), RT_RCDATA), nullptr);

    g_hArrowCursor = LoadCursorW(nullptr, IDC_ARROW);
    g_hWaitCursor = LoadCursorW(nullptr, IDC_WAIT);

    DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, 0);

    // The dialog's end deletes the image; this covers a dialog that could not be shown.
    delete g_markerImage;
    g_markerImage = nullptr;
    std::free(g_routePoints);
    g_routePoints = nullptr;
    g_routePointCount = 0;
    OleUninitialize();
    return 1;
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_LBUTTONDOWN:
        OnMapClick(lParam);
        return FALSE;
    default:
        return FALSE;
    }
}

void OnMapClick(LPARAM lParam) {
    HWND dialog = g_hMainDialog;
    HWND mapArea = Item(IDC_MAP_AREA);
    if (dialog == nullptr || mapArea == nullptr)
        return;
    const POINT click = {static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};

    POINT screen = click;
    ClientToScreen(dialog, &screen);
    RECT map = {};
    GetWindowRect(mapArea, &map);
    if (!PtInRect(&map, screen))
        return;

    // The host's border puts the page one pixel in from the placeholder's corner.
    POINT inMap = click;
    MapWindowPoints(dialog, mapArea, &inMap, 1);
    ScriptGetPoint(inMap.x - 1, inMap.y - 1);

    if (SendDlgItemMessageW(dialog, IDC_ADD_POINTS, BM_GETCHECK, 0, 0) == 0)
        return;

    wchar_t name[128] = L"";
    if (IsChecked(IDC_RETRIEVE_LOCATIONS)) {
        SetDialogCursor(g_hWaitCursor);
        ScriptGetLocation(g_lastClickLat, g_lastClickLon, name);
        SetDialogCursor(g_hArrowCursor);
    }

    if (AppendRoutePoint(g_lastClickLat, g_lastClickLon, name) == 0)
        return;

    ScriptAddMarker(g_lastClickLat, g_lastClickLon);
    if (g_routePointCount > 1)
        ScriptAddLine();

    if (g_routePointCount > 1) {
        const RoutePoint& added = g_routePoints[g_routePointCount - 1];
        const RoutePoint& previous = g_routePoints[g_routePointCount - 2];
        g_routeLengthKm += ScriptGetDistance(added.latitude, added.longitude, previous.latitude,
                                             previous.longitude);
        ShowRouteLength();
    }
    AddRouteEntry(g_lastClickLat, g_lastClickLon, name);
}

void AddRouteEntry(double latitude, double longitude, const wchar_t* name) {
    wchar_t entry[kRouteEntryMaxChars + 1];
    FormatRouteEntry(entry, kRouteEntryMaxChars + 1, g_routePointCount, latitude, longitude, name);
    EnableItem(IDC_ROUTE_LIST, TRUE);
    SendDlgItemMessageW(g_hMainDialog, IDC_ROUTE_LIST, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(entry));
    SendDlgItemMessageW(g_hMainDialog, IDC_ROUTE_LIST, LB_SETCURSEL,
                        static_cast<WPARAM>(g_routePointCount - 1), 0);
}

void ShowRouteLength() {
    wchar_t text[400];
    FormatRouteLength(text, sizeof text / sizeof text[0], g_routeLengthKm);
    SetDlgItemTextW(g_hMainDialog, IDC_ROUTE_LENGTH, text);
}

int AppendRoutePoint(double latitude, double longitude, const wchar_t* name) {
    if (g_routePointCount < 0 || g_routePointCount == INT_MAX)
        return 0;
    const size_t count = static_cast<size_t>(g_routePointCount);
    if (count + 1 > SIZE_MAX / sizeof(RoutePoint))
        return 0;
    auto* points = static_cast<RoutePoint*>(std::malloc((count + 1) * sizeof(RoutePoint)));
    if (points == nullptr)
        return 0;
    if (count > 0)
        std::memcpy(points, g_routePoints, count * sizeof(RoutePoint));

    RoutePoint& point = points[count];
    point.latitude = latitude;
    point.longitude = longitude;
    size_t n = 0;
    if (name != nullptr)
        for (; name[n] != L'\0' && n < sizeof point.name / sizeof point.name[0] - 1; ++n)
            point.name[n] = name[n];
    point.name[n] = L'\0';

    std::free(g_routePoints);
    g_routePoints = points;
    g_routePointCount += 1;

    if (g_routePointCount > 1) {
        EnableItem(IDC_SAVE_ROUTE, TRUE);
        EnableItem(IDC_CLEAR_ROUTE, TRUE);
    }
    return 1;
}

void ClearRoute() {
    SendDlgItemMessageW(g_hMainDialog, IDC_ROUTE_LIST, LB_RESETCONTENT, 0, 0);
    EnableItem(IDC_ROUTE_LIST, FALSE);
    ScriptClearMarkers();
    g_routePointCount = 0; // the block stays allocated
    g_routeLengthKm = 0.0;
    SetDlgItemTextW(g_hMainDialog, IDC_ROUTE_LENGTH, L"0.0");
    EnableItem(IDC_CLEAR_ROUTE, FALSE);
    EnableItem(IDC_SAVE_ROUTE, FALSE);
}

void CenterDialog(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;

    HWND parent = GetParent(window);
    HWND area = parent != nullptr ? parent : GetDesktopWindow();
    RECT areaRect = {};
    if (parent != nullptr)
        GetClientRect(parent, &areaRect);
    else
        GetWindowRect(area, &areaRect);
    POINT centre = {(areaRect.right - areaRect.left) / 2, (areaRect.bottom - areaRect.top) / 2};
    // A child is placed in its parent's client coordinates, any other window on the screen.
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0)
        ClientToScreen(area, &centre);
    MoveWindow(window, centre.x - width / 2, centre.y - height / 2, width, height, TRUE);
}

void GetExeFolder(wchar_t* buffer) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer, kExeFolderChars);
    buffer[n < static_cast<DWORD>(kExeFolderChars) ? n : kExeFolderChars - 1] = L'\0';
    for (size_t i = std::wcslen(buffer); i > 0; --i) {
        if (buffer[i - 1] == L'\\') {
            buffer[i - 1] = L'\0';
            break;
        }
    }
}

void GetMapPagePath(wchar_t* buffer) {
    GetExeFolder(buffer);
    std::wcscat(buffer, L"\\map.html"); // 510 + 9 characters fit the 520
}
