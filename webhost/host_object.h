// The host object behind a "BrowserHostClass" window: the OLE container of the browser
// control. One outer object owns the state; six nested interface objects, fields of it,
// forward their reference counting to it and answer the control's calls.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <exdisp.h>
#include <mshtml.h>
#include <mshtmhst.h>

#include <memory>
#include <string>
#include <vector>

// State bits of TBrowserHost::flags.
enum : DWORD {
    BH_OWNNAVIGATION = 1, // the next BeforeNavigate2 is the host's own and passes
    BH_LOADING = 2,       // the host's own document has not completed
    BH_INGO = 4,          // Go is inside the control's Navigate
};

// Member ids of the control's events, and the download-control ambient property.
constexpr DISPID kDispidBeforeNavigate2 = 250;
constexpr DISPID kDispidDocumentComplete = 259;
constexpr DISPID kDispidAmbientDlControl = -5512;
// Images, videos, background sounds, silent mode.
constexpr LONG kHostDownloadControl = 0x40000070;

LRESULT CALLBACK BrowserHostWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

struct TBrowserHost final : IUnknown {
    // The client site: no storage, moniker or container.
    struct TOleClientSite final : IOleClientSite {
        TBrowserHost* host = nullptr;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
        STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
        STDMETHODIMP GetContainer(IOleContainer** container) override;
        STDMETHODIMP ShowObject() override { return S_OK; }
        STDMETHODIMP OnShowWindow(WINBOOL) override { return E_NOTIMPL; }
        STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    };

    // The in-place site: the control lives in the host window, over its client area.
    struct TOleInPlaceSite final : IOleInPlaceSite {
        TBrowserHost* host = nullptr;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP GetWindow(HWND* phwnd) override;
        STDMETHODIMP ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }
        STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
        STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
        STDMETHODIMP OnUIActivate() override { return S_OK; }
        STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                      LPRECT posRect, LPRECT clipRect,
                                      LPOLEINPLACEFRAMEINFO frameInfo) override;
        STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
        STDMETHODIMP OnUIDeactivate(WINBOOL) override { return S_OK; }
        STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
        STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
        STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
        STDMETHODIMP OnPosRectChange(LPCRECT posRect) override;
    };

    // The in-place frame: no menus, toolbars, status bar or border space.
    struct TOleInPlaceFrame final : IOleInPlaceFrame {
        TBrowserHost* host = nullptr;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP GetWindow(HWND* phwnd) override;
        STDMETHODIMP ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }
        STDMETHODIMP GetBorder(LPRECT) override { return E_NOTIMPL; }
        STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
        STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
        STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
        STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
        STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
        STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
        STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
        STDMETHODIMP EnableModeless(WINBOOL) override { return S_OK; }
        STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return E_NOTIMPL; }
    };

    // The sink of the control's DWebBrowserEvents2.
    struct TDispatch final : IDispatch {
        TBrowserHost* host = nullptr;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP GetTypeInfoCount(UINT* count) override;
        STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_FAIL; }
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
            return E_FAIL;
        }
        STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO*, UINT*) override;
    };

    // The document host: no context menu, no UI of the control's own, page border and
    // scroll bars as the host window asked for.
    struct TDocHostUIHandler final : IDocHostUIHandler {
        TBrowserHost* host = nullptr;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
        STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override;
        STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                            IOleInPlaceUIWindow*) override {
            return S_OK;
        }
        STDMETHODIMP HideUI() override { return S_OK; }
        STDMETHODIMP UpdateUI() override { return S_OK; }
        STDMETHODIMP EnableModeless(WINBOOL) override { return S_OK; }
        STDMETHODIMP OnDocWindowActivate(WINBOOL) override { return S_OK; }
        STDMETHODIMP OnFrameWindowActivate(WINBOOL) override { return S_OK; }
        STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override { return S_OK; }
        STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
        STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override { return S_FALSE; }
        STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return S_FALSE; }
        STDMETHODIMP GetExternal(IDispatch** external) override;
        STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* urlOut) override;
        STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** result) override;
    };

    // Not handed out by QueryInterface, so the control shows its own message boxes.
    struct TDocHostShowUI final : IDocHostShowUI {
        TBrowserHost* host = nullptr;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        STDMETHODIMP ShowMessage(HWND, LPOLESTR, LPOLESTR, DWORD, LPOLESTR, DWORD,
                                 LRESULT* result) override;
        STDMETHODIMP ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) override {
            return S_OK;
        }
    };

    // Makes the object (one reference, the caller's) and the control; browser stays null
    // when the control cannot be made.
    explicit TBrowserHost(HWND window);
    ~TBrowserHost();
    TBrowserHost(const TBrowserHost&) = delete;
    TBrowserHost& operator=(const TBrowserHost&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // The open temporary page file, opening a new one when none is open;
    // INVALID_HANDLE_VALUE when none can be made.
    HANDLE Ready();
    // Appends the text to the open temporary page file; the number of bytes written.
    DWORD Set(const wchar_t* text);
    // Shows the address, or the open temporary page file for null.
    void Go(const wchar_t* address);
    // The address of the last cancelled navigation, or null.
    const wchar_t* GetLastUrl() const;
    // The value of the first pair of that name from the last cancelled navigation, or null.
    const wchar_t* GetParam(const wchar_t* name) const;
    // The current document, or null; the caller owns the reference.
    IHTMLDocument2* GetDocument();
    // The document's element of that name, or null; the caller owns the reference.
    IHTMLElement* GetElement(const wchar_t* name);
    // The control's events, from the sink.
    void OnBeforeNavigate(const wchar_t* address, VARIANT_BOOL* cancel);
    void OnDocumentComplete();
    // Lets go of the control.
    void Close();
    // Deletes the queued temporary page files; those that cannot be deleted stay queued.
    void PurgeTempFiles();

    void PostNotification(WORD code) const;

    LONG refCount = 1;
    TOleClientSite clientSite;
    TOleInPlaceSite inPlaceSite;
    TOleInPlaceFrame inPlaceFrame;
    TDispatch eventSink;
    TDocHostUIHandler docHostUIHandler;
    TDocHostShowUI docHostShowUI;
    DWORD flags = 0;
    HWND hwnd = nullptr;
    IWebBrowser2* browser = nullptr;
    DWORD adviseCookie = 0;
    BYTE wantScrollBars = FALSE;
    std::unique_ptr<wchar_t[]> lastUrl;
    std::unique_ptr<wchar_t[]> queryParams;
    HANDLE tempFile = INVALID_HANDLE_VALUE;
    wchar_t tempPath[MAX_PATH] = {};
    std::vector<std::wstring> tempFilesToDelete;
};
