/* Fake map page objects for the script bridge's tests (see fake_page.h). */
#include "fake_page.h"

#include <windows.h>
#include <mshtml.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct Counted {
    LONG refs; /* 1 is the page's own reference */
    const char* what;
} Counted;

typedef struct FakeDoc {
    IHTMLDocument2 iface;
    Counted c;
    FakePage* page;
} FakeDoc;
typedef struct FakeWin {
    IHTMLWindow2 iface;
    Counted c;
    FakePage* page;
} FakeWin;
typedef struct FakeElem {
    IHTMLElement iface;
    Counted c;
    FakePage* page;
} FakeElem;
typedef struct FakeInput {
    IHTMLInputTextElement iface;
    Counted c;
    FakePage* page;
} FakeInput;
typedef struct FakeRange {
    IHTMLTxtRange iface;
    Counted c;
    FakePage* page;
} FakeRange;
typedef struct FakeResult {
    IUnknown iface;
    Counted c;
} FakeResult;

struct FakePage {
    FakeDoc doc;
    FakeWin win;
    FakeElem elem;
    FakeInput input;
    FakeRange range;
    FakeResult result;

    int hasDocument, hasWindow, hasOutput, outputIsText, canEmpty, hasTextRange, textIsNull;
    wchar_t output[FAKE_PAGE_TEXT_CHARS];
    int hasAnswer;
    wchar_t answer[FAKE_PAGE_TEXT_CHARS];

    int callCount;
    wchar_t callText[FAKE_PAGE_MAX_CALLS][FAKE_PAGE_TEXT_CHARS];
    wchar_t outputAtCall[FAKE_PAGE_MAX_CALLS][FAKE_PAGE_TEXT_CHARS];
    int hadLanguage[FAKE_PAGE_MAX_CALLS];
};

static void Fail(const char* message, const char* what) {
    fprintf(stderr, "fake page: %s (%s)\n", message, what);
    fflush(stderr);
    abort();
}

static void CopyText(wchar_t* dst, const wchar_t* src) {
    size_t n = src != NULL ? wcslen(src) : 0;
    if (n > FAKE_PAGE_TEXT_CHARS - 1)
        n = FAKE_PAGE_TEXT_CHARS - 1;
    if (n > 0)
        memcpy(dst, src, n * sizeof(wchar_t));
    dst[n] = L'\0';
}

static ULONG AddRefCounted(Counted* c) {
    return (ULONG)++c->refs;
}

static ULONG ReleaseCounted(Counted* c) {
    if (c->refs <= 1)
        Fail("released more often than referenced", c->what);
    return (ULONG)--c->refs;
}

static HRESULT Give(Counted* c, void* self, void** out) {
    AddRefCounted(c);
    *out = self;
    return S_OK;
}

static HRESULT Refuse(void** out) {
    *out = NULL;
    return E_NOINTERFACE;
}

/* Every method a test does not expect ends the test with a message. */
#define UNEXPECTED(name)                                                                           \
    static void Unexpected##name(void) {                                                           \
        Fail("unexpected method called", #name);                                                   \
    }
UNEXPECTED(IHTMLDocument2)
UNEXPECTED(IHTMLWindow2)
UNEXPECTED(IHTMLElement)
UNEXPECTED(IHTMLInputTextElement)
UNEXPECTED(IHTMLTxtRange)

static void FillTable(void* table, size_t size, void (*unexpected)(void)) {
    void (**slots)(void) = table;
    for (size_t i = 0; i < size / sizeof *slots; ++i)
        slots[i] = unexpected;
}

/* Reference counting of each object. */
#define COUNTING(Iface, Struct)                                                                    \
    static ULONG STDMETHODCALLTYPE Struct##_AddRef(Iface* This) {                                  \
        return AddRefCounted(&((Struct*)This)->c);                                                 \
    }                                                                                              \
    static ULONG STDMETHODCALLTYPE Struct##_Release(Iface* This) {                                 \
        return ReleaseCounted(&((Struct*)This)->c);                                                \
    }
COUNTING(IHTMLDocument2, FakeDoc)
COUNTING(IHTMLWindow2, FakeWin)
COUNTING(IHTMLElement, FakeElem)
COUNTING(IHTMLInputTextElement, FakeInput)
COUNTING(IHTMLTxtRange, FakeRange)
COUNTING(IUnknown, FakeResult)

/* Document: gives its window. */
static HRESULT STDMETHODCALLTYPE FakeDoc_QueryInterface(IHTMLDocument2* This, REFIID iid,
                                                        void** out) {
    FakeDoc* self = (FakeDoc*)This;
    if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
        IsEqualIID(iid, &IID_IHTMLDocument) || IsEqualIID(iid, &IID_IHTMLDocument2))
        return Give(&self->c, This, out);
    return Refuse(out);
}

static HRESULT STDMETHODCALLTYPE FakeDoc_get_parentWindow(IHTMLDocument2* This,
                                                          IHTMLWindow2** window) {
    FakePage* page = ((FakeDoc*)This)->page;
    if (!page->hasWindow) {
        *window = NULL;
        return E_FAIL;
    }
    AddRefCounted(&page->win.c);
    *window = &page->win.iface;
    return S_OK;
}

/* Window: runs a call by recording it and writing the page's answer into the input. */
static HRESULT STDMETHODCALLTYPE FakeWin_QueryInterface(IHTMLWindow2* This, REFIID iid,
                                                        void** out) {
    FakeWin* self = (FakeWin*)This;
    if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
        IsEqualIID(iid, &IID_IHTMLFramesCollection2) || IsEqualIID(iid, &IID_IHTMLWindow2))
        return Give(&self->c, This, out);
    return Refuse(out);
}

static HRESULT STDMETHODCALLTYPE FakeWin_execScript(IHTMLWindow2* This, BSTR code, BSTR language,
                                                    VARIANT* result) {
    FakePage* page = ((FakeWin*)This)->page;
    if (page->callCount >= FAKE_PAGE_MAX_CALLS)
        Fail("too many calls", "execScript");
    const int i = page->callCount++;
    CopyText(page->callText[i], code);
    CopyText(page->outputAtCall[i], page->output);
    page->hadLanguage[i] = language != NULL;
    if (result != NULL) {
        /* A value the caller has to clear. */
        AddRefCounted(&page->result.c);
        V_VT(result) = VT_UNKNOWN;
        V_UNKNOWN(result) = &page->result.iface;
    }
    if (!page->hasAnswer)
        return E_FAIL;
    CopyText(page->output, page->answer);
    return S_OK;
}

/* Element "output": may or may not be a text input. */
static HRESULT STDMETHODCALLTYPE FakeElem_QueryInterface(IHTMLElement* This, REFIID iid,
                                                         void** out) {
    FakeElem* self = (FakeElem*)This;
    if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
        IsEqualIID(iid, &IID_IHTMLElement))
        return Give(&self->c, This, out);
    if (IsEqualIID(iid, &IID_IHTMLInputTextElement) && self->page->outputIsText)
        return Give(&self->page->input.c, &self->page->input.iface, out);
    return Refuse(out);
}

/* Text input: its value can be set; its text is read through a text range. */
static HRESULT STDMETHODCALLTYPE FakeInput_QueryInterface(IHTMLInputTextElement* This, REFIID iid,
                                                          void** out) {
    FakeInput* self = (FakeInput*)This;
    if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
        IsEqualIID(iid, &IID_IHTMLInputTextElement))
        return Give(&self->c, This, out);
    return Refuse(out);
}

static HRESULT STDMETHODCALLTYPE FakeInput_put_value(IHTMLInputTextElement* This, BSTR value) {
    FakePage* page = ((FakeInput*)This)->page;
    if (!page->canEmpty)
        return E_ACCESSDENIED;
    CopyText(page->output, value);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE FakeInput_createTextRange(IHTMLInputTextElement* This,
                                                           IHTMLTxtRange** range) {
    FakePage* page = ((FakeInput*)This)->page;
    if (!page->hasTextRange) {
        *range = NULL;
        return E_FAIL;
    }
    AddRefCounted(&page->range.c);
    *range = &page->range.iface;
    return S_OK;
}

/* Text range over the input. */
static HRESULT STDMETHODCALLTYPE FakeRange_QueryInterface(IHTMLTxtRange* This, REFIID iid,
                                                          void** out) {
    FakeRange* self = (FakeRange*)This;
    if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
        IsEqualIID(iid, &IID_IHTMLTxtRange))
        return Give(&self->c, This, out);
    return Refuse(out);
}

static HRESULT STDMETHODCALLTYPE FakeRange_get_text(IHTMLTxtRange* This, BSTR* text) {
    FakePage* page = ((FakeRange*)This)->page;
    *text = page->textIsNull ? NULL : SysAllocString(page->output);
    return S_OK;
}

/* The value execScript hands back. */
static HRESULT STDMETHODCALLTYPE FakeResult_QueryInterface(IUnknown* This, REFIID iid, void** out) {
    if (IsEqualIID(iid, &IID_IUnknown))
        return Give(&((FakeResult*)This)->c, This, out);
    return Refuse(out);
}

static IHTMLDocument2Vtbl g_docTable;
static IHTMLWindow2Vtbl g_winTable;
static IHTMLElementVtbl g_elemTable;
static IHTMLInputTextElementVtbl g_inputTable;
static IHTMLTxtRangeVtbl g_rangeTable;
static IUnknownVtbl g_resultTable;

static void FillTables(void) {
    static int filled = 0;
    if (filled)
        return;
    filled = 1;
    FillTable(&g_docTable, sizeof g_docTable, UnexpectedIHTMLDocument2);
    g_docTable.QueryInterface = FakeDoc_QueryInterface;
    g_docTable.AddRef = FakeDoc_AddRef;
    g_docTable.Release = FakeDoc_Release;
    g_docTable.get_parentWindow = FakeDoc_get_parentWindow;

    FillTable(&g_winTable, sizeof g_winTable, UnexpectedIHTMLWindow2);
    g_winTable.QueryInterface = FakeWin_QueryInterface;
    g_winTable.AddRef = FakeWin_AddRef;
    g_winTable.Release = FakeWin_Release;
    g_winTable.execScript = FakeWin_execScript;

    FillTable(&g_elemTable, sizeof g_elemTable, UnexpectedIHTMLElement);
    g_elemTable.QueryInterface = FakeElem_QueryInterface;
    g_elemTable.AddRef = FakeElem_AddRef;
    g_elemTable.Release = FakeElem_Release;

    FillTable(&g_inputTable, sizeof g_inputTable, UnexpectedIHTMLInputTextElement);
    g_inputTable.QueryInterface = FakeInput_QueryInterface;
    g_inputTable.AddRef = FakeInput_AddRef;
    g_inputTable.Release = FakeInput_Release;
    g_inputTable.put_value = FakeInput_put_value;
    g_inputTable.createTextRange = FakeInput_createTextRange;

    FillTable(&g_rangeTable, sizeof g_rangeTable, UnexpectedIHTMLTxtRange);
    g_rangeTable.QueryInterface = FakeRange_QueryInterface;
    g_rangeTable.AddRef = FakeRange_AddRef;
    g_rangeTable.Release = FakeRange_Release;
    g_rangeTable.get_text = FakeRange_get_text;

    g_resultTable.QueryInterface = FakeResult_QueryInterface;
    g_resultTable.AddRef = FakeResult_AddRef;
    g_resultTable.Release = FakeResult_Release;
}

FakePage* FakePage_Create(void) {
    FillTables();
    FakePage* page = calloc(1, sizeof *page);
    if (page == NULL)
        Fail("out of memory", "FakePage_Create");
    page->doc.iface.lpVtbl = &g_docTable;
    page->doc.c = (Counted){1, "document"};
    page->doc.page = page;
    page->win.iface.lpVtbl = &g_winTable;
    page->win.c = (Counted){1, "window"};
    page->win.page = page;
    page->elem.iface.lpVtbl = &g_elemTable;
    page->elem.c = (Counted){1, "element"};
    page->elem.page = page;
    page->input.iface.lpVtbl = &g_inputTable;
    page->input.c = (Counted){1, "input"};
    page->input.page = page;
    page->range.iface.lpVtbl = &g_rangeTable;
    page->range.c = (Counted){1, "text range"};
    page->range.page = page;
    page->result.iface.lpVtbl = &g_resultTable;
    page->result.c = (Counted){1, "script result"};
    page->hasDocument = page->hasWindow = page->hasOutput = page->outputIsText = 1;
    page->canEmpty = page->hasTextRange = 1;
    return page;
}

void FakePage_Destroy(FakePage* page) {
    free(page);
}

void* FakePage_GetDocument(FakePage* page) {
    if (!page->hasDocument)
        return NULL;
    AddRefCounted(&page->doc.c);
    return &page->doc.iface;
}

void* FakePage_GetElement(FakePage* page, const wchar_t* name) {
    if (!page->hasDocument || !page->hasOutput || name == NULL || wcscmp(name, L"output") != 0)
        return NULL;
    AddRefCounted(&page->elem.c);
    return &page->elem.iface;
}

void FakePage_SetHasDocument(FakePage* page, int on) {
    page->hasDocument = on;
}
void FakePage_SetHasWindow(FakePage* page, int on) {
    page->hasWindow = on;
}
void FakePage_SetHasOutput(FakePage* page, int on) {
    page->hasOutput = on;
}
void FakePage_SetOutputIsText(FakePage* page, int on) {
    page->outputIsText = on;
}
void FakePage_SetCanEmpty(FakePage* page, int on) {
    page->canEmpty = on;
}
void FakePage_SetHasTextRange(FakePage* page, int on) {
    page->hasTextRange = on;
}
void FakePage_SetTextIsNull(FakePage* page, int on) {
    page->textIsNull = on;
}

void FakePage_SetOutput(FakePage* page, const wchar_t* value) {
    CopyText(page->output, value);
}
const wchar_t* FakePage_Output(const FakePage* page) {
    return page->output;
}

void FakePage_SetAnswer(FakePage* page, const wchar_t* answer) {
    page->hasAnswer = answer != NULL;
    CopyText(page->answer, answer);
}

int FakePage_CallCount(const FakePage* page) {
    return page->callCount;
}

const wchar_t* FakePage_CallText(const FakePage* page, int index) {
    return index >= 0 && index < page->callCount ? page->callText[index] : NULL;
}

int FakePage_CallHadLanguage(const FakePage* page, int index) {
    return index >= 0 && index < page->callCount ? page->hadLanguage[index] : 0;
}

const wchar_t* FakePage_OutputAtCall(const FakePage* page, int index) {
    return index >= 0 && index < page->callCount ? page->outputAtCall[index] : NULL;
}

void FakePage_ClearCalls(FakePage* page) {
    page->callCount = 0;
}

long FakePage_OutstandingReferences(const FakePage* page) {
    return (long)(page->doc.c.refs - 1) + (page->win.c.refs - 1) + (page->elem.c.refs - 1) +
           (page->input.c.refs - 1) + (page->range.c.refs - 1) + (page->result.c.refs - 1);
}
