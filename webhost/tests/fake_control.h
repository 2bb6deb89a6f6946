// A stand-in for the browser control, handed to the host through its control factory. It
// records what the host asks of it and fires the navigation events as a test scripts them.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <exdisp.h>

#include <functional>
#include <string>
#include <vector>

class FakeControl final : public IOleObject, public IWebBrowser2, public IOleInPlaceObject {
public:
    FakeControl();
    ~FakeControl();

    // The next host window created takes this control (one reference added), until reset.
    static void UseForNextHost(FakeControl* control);

    // Events as the control fires them; BeforeNavigate2 gives the Cancel flag it got back.
    VARIANT_BOOL FireBeforeNavigate(const wchar_t* url);
    void FireDocumentComplete(const wchar_t* url);
    // Lets go of the client site; DropAll also of the event sink, as a control does when
    // it is destroyed.
    void DropSite();
    void DropAll();

    // Script of Navigate; by default a BeforeNavigate2 of the address.
    std::function<void(FakeControl&, const std::wstring&)> onNavigate;
    // Step results at creation.
    HRESULT doVerbResult = S_OK;
    bool hasConnectionPoint = true;
    bool hasWebBrowser2 = true;
    // Object get_Document hands out (one reference added), or null.
    IDispatch* document = nullptr;

    std::vector<std::string> log;
    std::vector<std::wstring> navigations;
    std::vector<VARIANT_BOOL> cancels;
    IOleClientSite* site = nullptr;
    IDispatch* sink = nullptr;
    LONG width = -1;
    LONG height = -1;
    RECT objectRect = {};
    LONG refs = 1;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* pClientSite) override;
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite**) override;
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override;
    HRESULT STDMETHODCALLTYPE Close(DWORD dwSaveOption) override;
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override;
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override;
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, WINBOOL, DWORD) override;
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override;
    HRESULT STDMETHODCALLTYPE DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG,
                                     HWND hwndParent, LPCRECT lprcPosRect) override;
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override;
    HRESULT STDMETHODCALLTYPE Update() override;
    HRESULT STDMETHODCALLTYPE IsUpToDate() override;
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override;
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override;
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override;
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override;
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override;
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD*) override;
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override;

    // IWebBrowser
    HRESULT STDMETHODCALLTYPE GoBack() override;
    HRESULT STDMETHODCALLTYPE GoForward() override;
    HRESULT STDMETHODCALLTYPE GoHome() override;
    HRESULT STDMETHODCALLTYPE GoSearch() override;
    HRESULT STDMETHODCALLTYPE Navigate(BSTR URL, VARIANT* Flags, VARIANT*, VARIANT*,
                                       VARIANT*) override;
    HRESULT STDMETHODCALLTYPE Refresh() override;
    HRESULT STDMETHODCALLTYPE Refresh2(VARIANT*) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE get_Application(IDispatch**) override;
    HRESULT STDMETHODCALLTYPE get_Parent(IDispatch**) override;
    HRESULT STDMETHODCALLTYPE get_Container(IDispatch**) override;
    HRESULT STDMETHODCALLTYPE get_Document(IDispatch** ppDisp) override;
    HRESULT STDMETHODCALLTYPE get_TopLevelContainer(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE get_Type(BSTR*) override;
    HRESULT STDMETHODCALLTYPE get_Left(LONG*) override;
    HRESULT STDMETHODCALLTYPE put_Left(LONG) override;
    HRESULT STDMETHODCALLTYPE get_Top(LONG*) override;
    HRESULT STDMETHODCALLTYPE put_Top(LONG) override;
    HRESULT STDMETHODCALLTYPE get_Width(LONG*) override;
    HRESULT STDMETHODCALLTYPE put_Width(LONG Width) override;
    HRESULT STDMETHODCALLTYPE get_Height(LONG*) override;
    HRESULT STDMETHODCALLTYPE put_Height(LONG Height) override;
    HRESULT STDMETHODCALLTYPE get_LocationName(BSTR*) override;
    HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR*) override;
    HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL*) override;

    // IWebBrowserApp
    HRESULT STDMETHODCALLTYPE Quit() override;
    HRESULT STDMETHODCALLTYPE ClientToWindow(int*, int*) override;
    HRESULT STDMETHODCALLTYPE PutProperty(BSTR, VARIANT) override;
    HRESULT STDMETHODCALLTYPE GetProperty(BSTR, VARIANT*) override;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override;
    HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR*) override;
    HRESULT STDMETHODCALLTYPE get_FullName(BSTR*) override;
    HRESULT STDMETHODCALLTYPE get_Path(BSTR*) override;
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_StatusBar(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_StatusText(BSTR*) override;
    HRESULT STDMETHODCALLTYPE put_StatusText(BSTR) override;
    HRESULT STDMETHODCALLTYPE get_ToolBar(int*) override;
    HRESULT STDMETHODCALLTYPE put_ToolBar(int) override;
    HRESULT STDMETHODCALLTYPE get_MenuBar(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_FullScreen(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL) override;

    // IWebBrowser2
    HRESULT STDMETHODCALLTYPE Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override;
    HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID, OLECMDF*) override;
    HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) override;
    HRESULT STDMETHODCALLTYPE ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override;
    HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE*) override;
    HRESULT STDMETHODCALLTYPE get_Offline(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_Offline(VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_RegisterAsBrowser(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_RegisterAsBrowser(VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_TheaterMode(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_TheaterMode(VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_AddressBar(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_Resizable(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_Resizable(VARIANT_BOOL) override;

    // IOleWindow, IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND*) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override;
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE UIDeactivate() override;
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT lprcPosRect, LPCRECT) override;
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;

private:
    // The connection point of the events.
    struct Point final : IConnectionPointContainer, IConnectionPoint {
        FakeControl* owner = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override;
        HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override;
        HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID*) override;
        HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer**) override;
        HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
        HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
        HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override;
    };
    Point point_;
};

// The factory the host uses while a test runs; hands out the control set with
// FakeControl::UseForNextHost, or fails when none is set.
HRESULT FakeControlFactory(IOleObject** control);
