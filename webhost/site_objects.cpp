// The host object's IUnknown and the nested interface objects through which the browser
// control reaches it.
#include "host_guids.h"
#include "host_object.h"

// TBrowserHost

HRESULT TBrowserHost::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown))
        *ppv = static_cast<IUnknown*>(this);
    else if (IsEqualIID(riid, IID_IOleClientSite))
        *ppv = static_cast<IOleClientSite*>(&clientSite);
    else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite))
        *ppv = static_cast<IOleInPlaceSite*>(&inPlaceSite);
    else if (IsEqualIID(riid, IID_IOleInPlaceUIWindow) || IsEqualIID(riid, IID_IOleInPlaceFrame))
        *ppv = static_cast<IOleInPlaceFrame*>(&inPlaceFrame);
    else if (IsEqualIID(riid, IID_IDispatch))
        *ppv = static_cast<IDispatch*>(&eventSink);
    else if (IsEqualIID(riid, kIidDocHostUIHandler))
        *ppv = static_cast<IDocHostUIHandler*>(&docHostUIHandler);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG TBrowserHost::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&refCount));
}

ULONG TBrowserHost::Release() {
    const LONG count = InterlockedDecrement(&refCount);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

// The nested objects share the outer object's identity and count.
#define TBROWSERHOST_FORWARD_IUNKNOWN(Nested)                                                      \
    HRESULT TBrowserHost::Nested::QueryInterface(REFIID riid, void** ppv) {                        \
        return host->QueryInterface(riid, ppv);                                                    \
    }                                                                                              \
    ULONG TBrowserHost::Nested::AddRef() {                                                         \
        return host->AddRef();                                                                     \
    }                                                                                              \
    ULONG TBrowserHost::Nested::Release() {                                                        \
        return host->Release();                                                                    \
    }

TBROWSERHOST_FORWARD_IUNKNOWN(TOleClientSite)
TBROWSERHOST_FORWARD_IUNKNOWN(TOleInPlaceSite)
TBROWSERHOST_FORWARD_IUNKNOWN(TOleInPlaceFrame)
TBROWSERHOST_FORWARD_IUNKNOWN(TDispatch)
TBROWSERHOST_FORWARD_IUNKNOWN(TDocHostUIHandler)
TBROWSERHOST_FORWARD_IUNKNOWN(TDocHostShowUI)

#undef TBROWSERHOST_FORWARD_IUNKNOWN

// TOleClientSite

HRESULT TBrowserHost::TOleClientSite::GetContainer(IOleContainer** container) {
    if (container)
        *container = nullptr;
    return E_NOINTERFACE;
}

// TOleInPlaceSite

HRESULT TBrowserHost::TOleInPlaceSite::GetWindow(HWND* phwnd) {
    if (!phwnd)
        return E_POINTER;
    *phwnd = host->hwnd;
    return S_OK;
}

HRESULT TBrowserHost::TOleInPlaceSite::GetWindowContext(IOleInPlaceFrame** frame,
                                                        IOleInPlaceUIWindow** doc, LPRECT posRect,
                                                        LPRECT clipRect,
                                                        LPOLEINPLACEFRAMEINFO frameInfo) {
    if (frame) {
        *frame = &host->inPlaceFrame;
        host->AddRef();
    }
    if (doc)
        *doc = nullptr;
    if (frameInfo) {
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = host->hwnd;
        frameInfo->haccel = nullptr;
        frameInfo->cAccelEntries = 0;
    }
    if (posRect)
        GetClientRect(host->hwnd, posRect);
    if (clipRect)
        GetClientRect(host->hwnd, clipRect);
    return S_OK;
}

HRESULT TBrowserHost::TOleInPlaceSite::OnPosRectChange(LPCRECT posRect) {
    // Also called from inside DoVerb, before the host holds the control.
    if (!host->browser || !posRect)
        return S_OK;
    IOleInPlaceObject* inPlace = nullptr;
    if (SUCCEEDED(host->browser->QueryInterface(IID_IOleInPlaceObject,
                                                reinterpret_cast<void**>(&inPlace))) &&
        inPlace) {
        inPlace->SetObjectRects(posRect, posRect);
        inPlace->Release();
    }
    return S_OK;
}

// TOleInPlaceFrame

HRESULT TBrowserHost::TOleInPlaceFrame::GetWindow(HWND* phwnd) {
    if (!phwnd)
        return E_POINTER;
    *phwnd = host->hwnd;
    return S_OK;
}

// TDispatch: the control's events. Arguments come in reverse order.

HRESULT TBrowserHost::TDispatch::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT TBrowserHost::TDispatch::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                        VARIANT* result, EXCEPINFO*, UINT*) {
    switch (id) {
    case kDispidBeforeNavigate2: {
        // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
        if (!params || params->cArgs != 7 || !params->rgvarg)
            return DISP_E_BADPARAMCOUNT;
        const VARIANT& url = params->rgvarg[5];
        const VARIANT& cancel = params->rgvarg[0];
        if (V_VT(&url) != (VT_BYREF | VT_VARIANT) || !V_VARIANTREF(&url) ||
            V_VT(V_VARIANTREF(&url)) != VT_BSTR || V_VT(&cancel) != (VT_BYREF | VT_BOOL) ||
            !V_BOOLREF(&cancel))
            return DISP_E_TYPEMISMATCH;
        const BSTR address = V_BSTR(V_VARIANTREF(&url));
        host->OnBeforeNavigate(address ? address : L"", V_BOOLREF(&cancel));
        return S_OK;
    }
    case kDispidDocumentComplete:
        // (pDisp, URL); the address is not needed.
        if (!params || params->cArgs != 2)
            return DISP_E_BADPARAMCOUNT;
        host->OnDocumentComplete();
        return S_OK;
    case kDispidAmbientDlControl:
        // The answer below tells the control to keep its own settings all the same.
        if (result) {
            VariantInit(result);
            V_VT(result) = VT_I4;
            V_I4(result) = kHostDownloadControl;
        }
        return DISP_E_MEMBERNOTFOUND;
    default:
        // Other events and every other ambient property.
        return DISP_E_MEMBERNOTFOUND;
    }
}

// TDocHostUIHandler

HRESULT TBrowserHost::TDocHostUIHandler::GetHostInfo(DOCHOSTUIINFO* info) {
    if (!info)
        return E_POINTER;
    info->dwFlags = DOCHOSTUIFLAG_NO3DOUTERBORDER;
    if (!host->wantScrollBars)
        info->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
    return S_OK;
}

HRESULT TBrowserHost::TDocHostUIHandler::GetExternal(IDispatch** external) {
    if (external)
        *external = nullptr;
    return S_FALSE;
}

HRESULT TBrowserHost::TDocHostUIHandler::TranslateUrl(DWORD, LPWSTR, LPWSTR* urlOut) {
    if (urlOut)
        *urlOut = nullptr;
    return S_FALSE;
}

HRESULT TBrowserHost::TDocHostUIHandler::FilterDataObject(IDataObject*, IDataObject** result) {
    if (result)
        *result = nullptr;
    return S_FALSE;
}

// TDocHostShowUI: would swallow the page's message boxes and help.

HRESULT TBrowserHost::TDocHostShowUI::ShowMessage(HWND, LPOLESTR, LPOLESTR, DWORD, LPOLESTR, DWORD,
                                                  LRESULT* result) {
    if (result)
        *result = IDCANCEL;
    return S_OK;
}
