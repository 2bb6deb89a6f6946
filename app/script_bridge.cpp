#include "script_bridge.h"

#include "app_state.h"
#include "browser_host.h"
#include "pq_settings.h"
#include "resource.h"
#include "script_text.h"
#include "widen.h"

namespace {

const wchar_t kOutputName[] = L"output";

// Empties the input so that a call whose script fails leaves no earlier answer behind.
bool EmptyInput(IHTMLInputTextElement* input) {
    BSTR empty = SysAllocString(L"");
    if (empty == nullptr)
        return false;
    const HRESULT hr = input->put_value(empty);
    SysFreeString(empty);
    return SUCCEEDED(hr);
}

void ReadInput(IHTMLInputTextElement* input, std::wstring* result) {
    IHTMLTxtRange* range = nullptr;
    input->createTextRange(&range);
    if (range == nullptr)
        return;
    BSTR value = nullptr;
    range->get_text(&value);
    if (value != nullptr) {
        result->assign(value, SysStringLen(value));
        SysFreeString(value);
    }
    range->Release();
}

bool RunInPage(const wchar_t* callText, std::wstring* result) {
    if (result != nullptr)
        result->clear();
    IHTMLDocument2* doc = GetMapDocument(g_hBrowserHost);
    if (doc == nullptr)
        return false;
    IHTMLWindow2* window = nullptr;
    doc->get_parentWindow(&window);
    if (window == nullptr) {
        doc->Release();
        return false;
    }
    BSTR code = SysAllocString(callText);
    if (code == nullptr) {
        window->Release();
        doc->Release();
        return false;
    }

    IHTMLInputTextElement* input = nullptr;
    if (result != nullptr) {
        input = GetMapInputElement(g_hBrowserHost, kOutputName);
        if (input != nullptr && !EmptyInput(input)) {
            // What the input holds now may be an earlier answer: read nothing.
            input->Release();
            input = nullptr;
        }
    }

    VARIANT ret;
    VariantInit(&ret);
    window->execScript(code, nullptr, &ret);

    if (input != nullptr) {
        ReadInput(input, result);
        input->Release();
    }
    VariantClear(&ret);
    SysFreeString(code);
    window->Release();
    doc->Release();
    return true;
}

ScriptRunner g_scriptRunner = RunInPage;

bool Run(const wchar_t* callText, std::wstring* result) {
    if (result != nullptr)
        result->clear();
    return g_scriptRunner(callText, result);
}

// Widens a byte call text into a call-text buffer and runs it.
bool RunText(const std::string& callText, std::wstring* result) {
    wchar_t wide[kScriptTextChars];
    WidenText(wide, kScriptTextChars, callText.c_str());
    return Run(wide, result);
}

} // namespace

IHTMLDocument2* GetMapDocument(HWND host) {
    if (host == nullptr)
        return nullptr;
    return reinterpret_cast<IHTMLDocument2*>(SendMessageW(host, BHM_GETDOCUMENT, 0, 0));
}

IHTMLInputTextElement* GetMapInputElement(HWND host, const wchar_t* name) {
    if (host == nullptr || name == nullptr)
        return nullptr;
    IHTMLElement* element = reinterpret_cast<IHTMLElement*>(
        SendMessageW(host, BHM_GETELEMENT, 0, reinterpret_cast<LPARAM>(name)));
    if (element == nullptr)
        return nullptr;
    IHTMLInputTextElement* input = nullptr;
    element->QueryInterface(IID_IHTMLInputTextElement, reinterpret_cast<void**>(&input));
    element->Release();
    return input;
}

ScriptRunner SetScriptRunner(ScriptRunner runner) {
    ScriptRunner previous = g_scriptRunner;
    g_scriptRunner = runner != nullptr ? runner : RunInPage;
    return previous;
}

void ScriptMoveTo() {
    HWND list = g_hMainDialog != nullptr ? GetDlgItem(g_hMainDialog, IDC_ROUTE_LIST) : nullptr;
    if (list == nullptr || g_routePoints == nullptr)
        return;
    const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR || index < 0 || index >= g_routePointCount)
        return;
    const RoutePoint& point = g_routePoints[index];
    RunText(MoveToCallText(point.latitude, point.longitude), nullptr);
}

void ScriptSetHybridMap() {
    RunText(kSetHybridMapCall, nullptr);
}

void ScriptSetNormalMap() {
    RunText(kSetNormalMapCall, nullptr);
}

void ScriptClearMarkers() {
    RunText(kClearMarkersCall, nullptr);
}

void ScriptAddMarker(double lat, double lon) {
    RunText(AddMarkerCallText(lat, lon), nullptr);
}

double ScriptGetDistance(double lat0, double lon0, double lat1, double lon1) {
    std::wstring answer;
    if (!RunText(GetDistanceCallText(lat0, lon0, lat1, lon1), &answer))
        return 0.0;
    return ParseDistanceKm(answer.c_str());
}

void ScriptAddLine() {
    if (g_routePoints == nullptr || g_routePointCount < 2)
        return;
    const RoutePoint& from = g_routePoints[g_routePointCount - 2];
    const RoutePoint& to = g_routePoints[g_routePointCount - 1];
    RunText(AddLineCallText(from.latitude, from.longitude, to.latitude, to.longitude), nullptr);
}

void ScriptGetLocation(double lat, double lon, wchar_t* name) {
    if (name == nullptr)
        return;
    std::wstring answer;
    if (!RunText(GetLocationCallText(PQ_PLACE_NAME_BASE, lat, lon), &answer))
        return;
    ParsePlaceName(answer.c_str(), name, kPlaceNameChars);
}

void ScriptGetPoint(int x, int y) {
    std::wstring answer;
    if (!Run(GetPointCallText(x, y).c_str(), &answer))
        return;
    ParsePointAnswer(answer.c_str(), &g_lastClickLat, &g_lastClickLon);
}
