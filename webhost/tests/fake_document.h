/* A fake page document for the browser control stand-in: an IHTMLDocument2 whose element
   collection finds elements by name, and whose window runs a call by recording its text and
   writing the page's answer into the input "output". Its elements are "output", a text input
   with a text range, and "map_canvas", an element that is no input. Written in C so that the
   objects can fill the interfaces' tables directly; a method that nobody is expected to call
   reports itself and aborts the test. */
#pragma once

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FakeDocument FakeDocument;

enum { FAKE_DOCUMENT_MAX_CALLS = 16, FAKE_DOCUMENT_TEXT_CHARS = 1024 };

FakeDocument* FakeDocument_Create(void);
/* Aborts when a reference handed out is still held. */
void FakeDocument_Destroy(FakeDocument* document);

/* The document as the control's get_Document hands it out: an IDispatch with a reference
   for the caller. */
void* FakeDocument_Dispatch(FakeDocument* document);
/* The document's IHTMLDocument2 and the IHTMLElement of a named element (null for a name
   it does not hold), without a reference: for comparing pointers. */
const void* FakeDocument_Document(const FakeDocument* document);
const void* FakeDocument_Element(const FakeDocument* document, const wchar_t* name);

/* References others hold on the document object itself, and on all of its objects. */
long FakeDocument_DocumentReferences(const FakeDocument* document);
long FakeDocument_OutstandingReferences(const FakeDocument* document);

/* The value of "output", and the answer that every following call writes into it. */
void FakeDocument_SetOutput(FakeDocument* document, const wchar_t* value);
const wchar_t* FakeDocument_Output(const FakeDocument* document);
void FakeDocument_SetAnswer(FakeDocument* document, const wchar_t* answer);

/* The call texts run in the window, and the names looked up in the element collection. */
int FakeDocument_CallCount(const FakeDocument* document);
const wchar_t* FakeDocument_CallText(const FakeDocument* document, int index);
int FakeDocument_LookupCount(const FakeDocument* document);

#ifdef __cplusplus
}
#endif
