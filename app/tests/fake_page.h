/* A fake map page for the script bridge's tests: a document, its window, the input "output"
   as an element and as a text input, and its text range, as small COM objects. Written in C
   so that the objects can fill the interfaces' tables directly; a method the bridge is not
   expected to use reports itself and aborts the test. */
#pragma once

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FakePage FakePage;

enum { FAKE_PAGE_MAX_CALLS = 16, FAKE_PAGE_TEXT_CHARS = 2048 };

FakePage* FakePage_Create(void);
void FakePage_Destroy(FakePage* page);

/* What the host window hands out for BHM_GETDOCUMENT and BHM_GETELEMENT: an IHTMLDocument2
   or an IHTMLElement with a reference for the caller, or NULL. */
void* FakePage_GetDocument(FakePage* page);
void* FakePage_GetElement(FakePage* page, const wchar_t* name);

/* Shape of the page; everything is there and works at first. */
void FakePage_SetHasDocument(FakePage* page, int on);
void FakePage_SetHasWindow(FakePage* page, int on);
void FakePage_SetHasOutput(FakePage* page, int on);    /* an element named "output" */
void FakePage_SetOutputIsText(FakePage* page, int on); /* it is a text input */
void FakePage_SetCanEmpty(FakePage* page, int on);     /* its value can be set */
void FakePage_SetHasTextRange(FakePage* page, int on); /* createTextRange gives a range */
void FakePage_SetTextIsNull(FakePage* page, int on);   /* the range's text is a null text */

/* The input's value, and the answer that every following call writes into it. A null
   answer makes the calls fail as a script error does: they write nothing. */
void FakePage_SetOutput(FakePage* page, const wchar_t* value);
const wchar_t* FakePage_Output(const FakePage* page);
void FakePage_SetAnswer(FakePage* page, const wchar_t* answer);

/* What was run: the call texts, whether a language was given, and the input's value
   when the call ran. */
int FakePage_CallCount(const FakePage* page);
const wchar_t* FakePage_CallText(const FakePage* page, int index);
int FakePage_CallHadLanguage(const FakePage* page, int index);
const wchar_t* FakePage_OutputAtCall(const FakePage* page, int index);
void FakePage_ClearCalls(FakePage* page);

/* References that others hold on the page's objects, the result values of execScript
   among them; 0 when every reference handed out was released. */
long FakePage_OutstandingReferences(const FakePage* page);

#ifdef __cplusplus
}
#endif
