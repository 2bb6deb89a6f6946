// Replaceable pieces of the browser host, for tests. Each setter returns the piece in
// place before; null restores the system's own.
#pragma once

#include <windows.h>
#include <ole2.h>

// Makes the browser control; by default CoCreateInstance of the WebBrowser class.
using BrowserControlFactory = HRESULT (*)(IOleObject** control);
BrowserControlFactory SetBrowserControlFactory(BrowserControlFactory factory);

// The tick count that picks the first temporary page number; by default GetTickCount.
using TickSource = DWORD (*)();
TickSource SetTickSource(TickSource source);

// The temporary folder, with GetTempPathW's contract; by default GetTempPathW.
using TempPathSource = DWORD (*)(DWORD bufferLength, LPWSTR buffer);
TempPathSource SetTempPathSource(TempPathSource source);

// Number of host objects alive.
LONG BrowserHostObjectCount();
