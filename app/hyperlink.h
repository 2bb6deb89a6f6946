// A static text control turned into a link: blue, underlined text on the dialog's face
// colour, the hand cursor, and its target opened with the shell's "open" verb on a press.
#pragma once

#include <windows.h>

// Makes control id of dialog a link to url (also the text it shows), or re-points a
// control that already is one. The control and the dialog are each subclassed once.
void SetHyperlink(HWND dialog, int id, const wchar_t* url);

// Subclass procedure of a link control.
LRESULT CALLBACK HyperlinkControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Subclass procedure of a dialog that holds links: colours and underlines them. The links
// take the dialog's underlined font as their own; the dialog keeps owning it.
LRESULT CALLBACK HyperlinkParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Opens a link's target; owner is the control's parent (or the control without one).
using HyperlinkOpener = void (*)(HWND owner, const wchar_t* url);

// Replaces what a press on a link does (tests record it); null restores the shell's
// "open" verb. Returns the opener in place before.
HyperlinkOpener SetHyperlinkOpener(HyperlinkOpener opener);
