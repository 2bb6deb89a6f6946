// The browser host window class: a child window that shows a web page in the system
// browser control. Its window text is the address of the page to show; setting the text
// (WM_SETTEXT) shows the new address. The class is registered before the program's entry
// point runs.
//
// Every navigation that the host did not start itself (a link, a form, a script, a frame)
// is cancelled; the host keeps its address and query pairs and tells the parent.
//
// When the browser control cannot be made, the window still exists, shows nothing and
// answers every private message with 0.
#pragma once

#include <windows.h>

#define BROWSER_HOST_CLASS L"BrowserHostClass"

// Private messages; wParam is not used by any of them.

// Opens a new temporary page file and returns its HANDLE (INVALID_HANDLE_VALUE when none
// can be made). When one is open already, returns that one. The handle stays the host's.
#define BHM_READY (WM_USER + 0)
// lParam: const wchar_t* text. Appends the text, UTF-16LE without terminator, to the open
// temporary page file; returns the number of bytes written (0 without an open file).
#define BHM_SET (WM_USER + 1)
// Returns const wchar_t*: the address of the last cancelled navigation, or null. The text
// belongs to the host and stays valid until the next cancelled navigation.
#define BHM_GETURL (WM_USER + 2)
// lParam: const wchar_t* name. Returns const wchar_t*: the value of the first query pair
// of that name in the last cancelled navigation, or null. Owned by the host as above.
#define BHM_GETPARAM (WM_USER + 3)
// Returns IHTMLDocument2* of the current document, or null; the caller releases it.
#define BHM_GETDOCUMENT (WM_USER + 4)
// Returns the control's IWebBrowser2*, with a reference the caller releases.
#define BHM_GETBROWSER (WM_USER + 5)
// lParam: const wchar_t* name. Returns IHTMLElement* of the document's element of that
// name, or null; the caller releases it.
#define BHM_GETELEMENT (WM_USER + 6)

// Notification codes, posted to the parent as WM_COMMAND with
// wParam = MAKEWPARAM(control id, code) and lParam = the host window.

// A navigation the host did not start was cancelled; BHM_GETURL and BHM_GETPARAM now give
// its address and pairs.
#define BHN_NAVIGATE 2
// A document has finished loading.
#define BHN_DOCUMENTCOMPLETE 3

// Showing a temporary page: BHM_READY, any number of BHM_SET, then WM_SETTEXT with a null
// text. Shown files are deleted at the next navigation and when the window is destroyed.
