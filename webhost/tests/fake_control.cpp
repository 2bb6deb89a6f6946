#include "fake_control.h"

#include "host_guids.h"

#include <olectl.h>

namespace {

FakeControl* g_next = nullptr;

} // namespace

HRESULT FakeControlFactory(IOleObject** control) {
    *control = nullptr;
    if (!g_next)
        return REGDB_E_CLASSNOTREG;
    g_next->AddRef();
    *control = static_cast<IOleObject*>(g_next);
    return S_OK;
}

void FakeControl::UseForNextHost(FakeControl* control) {
    g_next = control;
}

FakeControl::FakeControl() {
    point_.owner = this;
    onNavigate = [](FakeControl& self, const std::wstring& url) {
        self.FireBeforeNavigate(url.c_str());
    };
}

FakeControl::~FakeControl() {
    DropAll();
    if (document)
        document->Release();
}

VARIANT_BOOL FakeControl::FireBeforeNavigate(const wchar_t* url) {
    if (!sink)
        return VARIANT_FALSE;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT urlValue, flagsValue, frameValue, postValue, headersValue;
    VariantInit(&urlValue);
    V_VT(&urlValue) = VT_BSTR;
    V_BSTR(&urlValue) = SysAllocString(url);
    VariantInit(&flagsValue);
    V_VT(&flagsValue) = VT_I4;
    V_I4(&flagsValue) = 0;
    VariantInit(&frameValue);
    V_VT(&frameValue) = VT_BSTR;
    V_BSTR(&frameValue) = nullptr;
    VariantInit(&postValue);
    VariantInit(&headersValue);

    VARIANT args[7];
    for (VARIANT& v : args)
        VariantInit(&v);
    V_VT(&args[6]) = VT_DISPATCH;
    V_DISPATCH(&args[6]) = static_cast<IWebBrowser2*>(this);
    V_VT(&args[5]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&args[5]) = &urlValue;
    V_VT(&args[4]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&args[4]) = &flagsValue;
    V_VT(&args[3]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&args[3]) = &frameValue;
    V_VT(&args[2]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&args[2]) = &postValue;
    V_VT(&args[1]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&args[1]) = &headersValue;
    V_VT(&args[0]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&args[0]) = &cancel;
    DISPPARAMS params = {args, nullptr, 7, 0};

    IDispatch* target = sink;
    target->AddRef();
    target->Invoke(250, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                   nullptr);
    target->Release();
    VariantClear(&urlValue);
    cancels.push_back(cancel);
    return cancel;
}

void FakeControl::FireDocumentComplete(const wchar_t* url) {
    if (!sink)
        return;
    VARIANT urlValue;
    VariantInit(&urlValue);
    V_VT(&urlValue) = VT_BSTR;
    V_BSTR(&urlValue) = SysAllocString(url);
    VARIANT args[2];
    VariantInit(&args[1]);
    V_VT(&args[1]) = VT_DISPATCH;
    V_DISPATCH(&args[1]) = static_cast<IWebBrowser2*>(this);
    VariantInit(&args[0]);
    V_VT(&args[0]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&args[0]) = &urlValue;
    DISPPARAMS params = {args, nullptr, 2, 0};
    IDispatch* target = sink;
    target->AddRef();
    target->Invoke(259, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                   nullptr);
    target->Release();
    VariantClear(&urlValue);
}

void FakeControl::DropSite() {
    if (site) {
        IOleClientSite* s = site;
        site = nullptr;
        s->Release();
    }
}

void FakeControl::DropAll() {
    DropSite();
    if (sink) {
        IDispatch* s = sink;
        sink = nullptr;
        s->Release();
    }
}

// IUnknown

HRESULT FakeControl::QueryInterface(REFIID riid, void** ppv) {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleObject))
        *ppv = static_cast<IOleObject*>(this);
    else if (hasWebBrowser2 &&
             (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IWebBrowser) ||
              IsEqualIID(riid, IID_IWebBrowserApp) || IsEqualIID(riid, IID_IWebBrowser2)))
        *ppv = static_cast<IWebBrowser2*>(this);
    else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceObject))
        *ppv = static_cast<IOleInPlaceObject*>(this);
    else if (IsEqualIID(riid, IID_IConnectionPointContainer))
        *ppv = static_cast<IConnectionPointContainer*>(&point_);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG FakeControl::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&refs));
}

ULONG FakeControl::Release() {
    const LONG n = InterlockedDecrement(&refs);
    if (n == 0)
        delete this;
    return static_cast<ULONG>(n);
}

// IOleObject

HRESULT FakeControl::SetClientSite(IOleClientSite* pClientSite) {
    log.push_back("SetClientSite");
    if (pClientSite)
        pClientSite->AddRef();
    DropSite();
    site = pClientSite;
    return S_OK;
}

HRESULT FakeControl::GetClientSite(IOleClientSite**) {
    return E_NOTIMPL;
}

HRESULT FakeControl::SetHostNames(LPCOLESTR, LPCOLESTR) {
    log.push_back("SetHostNames");
    return S_OK;
}

HRESULT FakeControl::Close(DWORD dwSaveOption) {
    log.push_back(dwSaveOption == OLECLOSE_NOSAVE ? "Close NOSAVE" : "Close");
    return S_OK;
}

HRESULT FakeControl::SetMoniker(DWORD, IMoniker*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::GetMoniker(DWORD, DWORD, IMoniker**) {
    return E_NOTIMPL;
}
HRESULT FakeControl::InitFromData(IDataObject*, WINBOOL, DWORD) {
    return E_NOTIMPL;
}
HRESULT FakeControl::GetClipboardData(DWORD, IDataObject**) {
    return E_NOTIMPL;
}

HRESULT FakeControl::DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND hwndParent,
                            LPCRECT lprcPosRect) {
    log.push_back(iVerb == OLEIVERB_SHOW ? "DoVerb SHOW" : "DoVerb");
    if (lprcPosRect)
        objectRect = *lprcPosRect;
    // An in-place activation asks the site for its window context, as the control does.
    if (pActiveSite && hwndParent) {
        IOleInPlaceSite* inPlace = nullptr;
        if (SUCCEEDED(pActiveSite->QueryInterface(IID_IOleInPlaceSite,
                                                  reinterpret_cast<void**>(&inPlace)))) {
            inPlace->OnPosRectChange(lprcPosRect);
            inPlace->Release();
        }
    }
    return doVerbResult;
}

HRESULT FakeControl::EnumVerbs(IEnumOLEVERB**) {
    return E_NOTIMPL;
}
HRESULT FakeControl::Update() {
    return E_NOTIMPL;
}
HRESULT FakeControl::IsUpToDate() {
    return E_NOTIMPL;
}
HRESULT FakeControl::GetUserClassID(CLSID*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::GetUserType(DWORD, LPOLESTR*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::SetExtent(DWORD, SIZEL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::GetExtent(DWORD, SIZEL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::Advise(IAdviseSink*, DWORD*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::Unadvise(DWORD) {
    return E_NOTIMPL;
}
HRESULT FakeControl::EnumAdvise(IEnumSTATDATA**) {
    return E_NOTIMPL;
}
HRESULT FakeControl::GetMiscStatus(DWORD, DWORD*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::SetColorScheme(LOGPALETTE*) {
    return E_NOTIMPL;
}

// IDispatch

HRESULT FakeControl::GetTypeInfoCount(UINT*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return E_NOTIMPL;
}
HRESULT FakeControl::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

// IWebBrowser

HRESULT FakeControl::GoBack() {
    return E_NOTIMPL;
}
HRESULT FakeControl::GoForward() {
    return E_NOTIMPL;
}
HRESULT FakeControl::GoHome() {
    return E_NOTIMPL;
}
HRESULT FakeControl::GoSearch() {
    return E_NOTIMPL;
}

HRESULT FakeControl::Navigate(BSTR URL, VARIANT* Flags, VARIANT*, VARIANT*, VARIANT*) {
    const std::wstring url = URL ? std::wstring(URL, SysStringLen(URL)) : std::wstring();
    log.push_back(Flags && V_VT(Flags) == VT_I4 && V_I4(Flags) == 0 ? "Navigate" : "Navigate ?");
    navigations.push_back(url);
    if (onNavigate)
        onNavigate(*this, url);
    return S_OK;
}

HRESULT FakeControl::Refresh() {
    return E_NOTIMPL;
}
HRESULT FakeControl::Refresh2(VARIANT*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::Stop() {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Application(IDispatch**) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Parent(IDispatch**) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Container(IDispatch**) {
    return E_NOTIMPL;
}

HRESULT FakeControl::get_Document(IDispatch** ppDisp) {
    *ppDisp = document;
    if (!document)
        return S_FALSE;
    document->AddRef();
    return S_OK;
}

HRESULT FakeControl::get_TopLevelContainer(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Type(BSTR*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Left(LONG*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_Left(LONG) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Top(LONG*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_Top(LONG) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Width(LONG*) {
    return E_NOTIMPL;
}

HRESULT FakeControl::put_Width(LONG Width) {
    width = Width;
    return S_OK;
}

HRESULT FakeControl::get_Height(LONG*) {
    return E_NOTIMPL;
}

HRESULT FakeControl::put_Height(LONG Height) {
    height = Height;
    return S_OK;
}

HRESULT FakeControl::get_LocationName(BSTR*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_LocationURL(BSTR*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Busy(VARIANT_BOOL*) {
    return E_NOTIMPL;
}

// IWebBrowserApp

HRESULT FakeControl::Quit() {
    return E_NOTIMPL;
}
HRESULT FakeControl::ClientToWindow(int*, int*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::PutProperty(BSTR, VARIANT) {
    return E_NOTIMPL;
}
HRESULT FakeControl::GetProperty(BSTR, VARIANT*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Name(BSTR*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_HWND(SHANDLE_PTR*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_FullName(BSTR*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Path(BSTR*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Visible(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_Visible(VARIANT_BOOL) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_StatusBar(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_StatusBar(VARIANT_BOOL) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_StatusText(BSTR*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_StatusText(BSTR) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_ToolBar(int*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_ToolBar(int) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_MenuBar(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_MenuBar(VARIANT_BOOL) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_FullScreen(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_FullScreen(VARIANT_BOOL) {
    return E_NOTIMPL;
}

// IWebBrowser2

HRESULT FakeControl::Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::QueryStatusWB(OLECMDID, OLECMDF*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_ReadyState(READYSTATE*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Offline(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_Offline(VARIANT_BOOL) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Silent(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_Silent(VARIANT_BOOL) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_RegisterAsBrowser(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_RegisterAsBrowser(VARIANT_BOOL) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_RegisterAsDropTarget(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_RegisterAsDropTarget(VARIANT_BOOL) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_TheaterMode(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_TheaterMode(VARIANT_BOOL) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_AddressBar(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_AddressBar(VARIANT_BOOL) {
    return E_NOTIMPL;
}
HRESULT FakeControl::get_Resizable(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::put_Resizable(VARIANT_BOOL) {
    return E_NOTIMPL;
}

// IOleWindow, IOleInPlaceObject

HRESULT FakeControl::GetWindow(HWND*) {
    return E_NOTIMPL;
}
HRESULT FakeControl::ContextSensitiveHelp(WINBOOL) {
    return E_NOTIMPL;
}
HRESULT FakeControl::InPlaceDeactivate() {
    return E_NOTIMPL;
}
HRESULT FakeControl::UIDeactivate() {
    return E_NOTIMPL;
}

HRESULT FakeControl::SetObjectRects(LPCRECT lprcPosRect, LPCRECT) {
    log.push_back("SetObjectRects");
    if (lprcPosRect)
        objectRect = *lprcPosRect;
    return S_OK;
}

HRESULT FakeControl::ReactivateAndUndo() {
    return E_NOTIMPL;
}

// The connection point: one sink at a time, cookie 1.

HRESULT FakeControl::Point::QueryInterface(REFIID riid, void** ppv) {
    if (IsEqualIID(riid, IID_IConnectionPointContainer)) {
        *ppv = static_cast<IConnectionPointContainer*>(this);
        AddRef();
        return S_OK;
    }
    if (IsEqualIID(riid, IID_IConnectionPoint)) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    return owner->QueryInterface(riid, ppv);
}

ULONG FakeControl::Point::AddRef() {
    return owner->AddRef();
}
ULONG FakeControl::Point::Release() {
    return owner->Release();
}

HRESULT FakeControl::Point::EnumConnectionPoints(IEnumConnectionPoints**) {
    return E_NOTIMPL;
}

HRESULT FakeControl::Point::FindConnectionPoint(REFIID riid, IConnectionPoint** pp) {
    *pp = nullptr;
    if (!owner->hasConnectionPoint || !IsEqualIID(riid, kDiidDWebBrowserEvents2))
        return CONNECT_E_NOCONNECTION;
    *pp = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT FakeControl::Point::GetConnectionInterface(IID*) {
    return E_NOTIMPL;
}

HRESULT FakeControl::Point::GetConnectionPointContainer(IConnectionPointContainer**) {
    return E_NOTIMPL;
}

HRESULT FakeControl::Point::Advise(IUnknown* sinkUnknown, DWORD* cookie) {
    owner->log.push_back("Advise");
    IDispatch* d = nullptr;
    if (FAILED(sinkUnknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
        return CONNECT_E_CANNOTCONNECT;
    if (owner->sink)
        owner->sink->Release();
    owner->sink = d;
    *cookie = 1;
    return S_OK;
}

HRESULT FakeControl::Point::Unadvise(DWORD cookie) {
    owner->log.push_back(cookie == 1 ? "Unadvise" : "Unadvise ?");
    if (cookie != 1 || !owner->sink)
        return CONNECT_E_NOCONNECTION;
    IDispatch* d = owner->sink;
    owner->sink = nullptr;
    d->Release();
    return S_OK;
}

HRESULT FakeControl::Point::EnumConnections(IEnumConnections**) {
    return E_NOTIMPL;
}
