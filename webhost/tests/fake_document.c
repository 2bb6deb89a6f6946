/* Fake page document for the browser control stand-in (see fake_document.h). */
#include "fake_document.h"

#include <windows.h>
#include <mshtml.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct Counted {
    LONG refs; /* 1 is the document's own reference */
    const char* what;
    FakeDocument* owner;
} Counted;

typedef struct Doc {
    IHTMLDocument2 iface;
    Counted c;
} Doc;
typedef struct All {
    IHTMLElementCollection iface;
    Counted c;
} All;
typedef struct Win {
    IHTMLWindow2 iface;
    Counted c;
} Win;
typedef struct Elem {
    IHTMLElement iface;
    Counted c;
    const wchar_t* name;
    int isInput;
} Elem;
typedef struct Input {
    IHTMLInputTextElement iface;
    Counted c;
} Input;
typedef struct Range {
    IHTMLTxtRange iface;
    Counted c;
} Range;

struct FakeDocument {
    Doc doc;
    All all;
    Win win;
    Elem output;
    Elem canvas;
    Input input;
    Range range;

    wchar_t value[FAKE_DOCUMENT_TEXT_CHARS];
    wchar_t answer[FAKE_DOCUMENT_TEXT_CHARS];
    int callCount;
    wchar_t callText[FAKE_DOCUMENT_MAX_CALLS][FAKE_DOCUMENT_TEXT_CHARS];
    int lookups;
};

static void Fail(const char* message, const char* what) {
    fprintf(stderr, "fake document: %s (%s)\n", message, what);
    fflush(stderr);
    abort();
}

static void CopyText(wchar_t* dst, const wchar_t* src) {
    size_t n = src != NULL ? wcslen(src) : 0;
    if (n > FAKE_DOCUMENT_TEXT_CHARS - 1)
        n = FAKE_DOCUMENT_TEXT_CHARS - 1;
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

static int IsDispatchOr(REFIID iid, REFIID own) {
    return IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IDispatch) ||
           IsEqualIID(iid, own);
}

#define UNEXPECTED(name)                                                                           \
    static void Unexpected##name(void) {                                                           \
        Fail("unexpected method called", #name);                                                   \
    }
UNEXPECTED(IHTMLDocument2)
UNEXPECTED(IHTMLElementCollection)
UNEXPECTED(IHTMLWindow2)
UNEXPECTED(IHTMLElement)
UNEXPECTED(IHTMLInputTextElement)
UNEXPECTED(IHTMLTxtRange)

static void FillTable(void* table, size_t size, void (*unexpected)(void)) {
    void (**slots)(void) = table;
    for (size_t i = 0; i < size / sizeof *slots; ++i)
        slots[i] = unexpected;
}

#define COUNTING(Iface, Struct)                                                                    \
    static ULONG STDMETHODCALLTYPE Struct##_AddRef(Iface* This) {                                  \
        return AddRefCounted(&((Struct*)This)->c);                                                 \
    }                                                                                              \
    static ULONG STDMETHODCALLTYPE Struct##_Release(Iface* This) {                                 \
        return ReleaseCounted(&((Struct*)This)->c);                                                \
    }
COUNTING(IHTMLDocument2, Doc)
COUNTING(IHTMLElementCollection, All)
COUNTING(IHTMLWindow2, Win)
COUNTING(IHTMLElement, Elem)
COUNTING(IHTMLInputTextElement, Input)
COUNTING(IHTMLTxtRange, Range)

/* Document: its element collection and its window. */
static HRESULT STDMETHODCALLTYPE Doc_QueryInterface(IHTMLDocument2* This, REFIID iid, void** out) {
    Doc* self = (Doc*)This;
    if (IsDispatchOr(iid, &IID_IHTMLDocument) || IsEqualIID(iid, &IID_IHTMLDocument2))
        return Give(&self->c, This, out);
    return Refuse(out);
}

static HRESULT STDMETHODCALLTYPE Doc_get_all(IHTMLDocument2* This, IHTMLElementCollection** all) {
    FakeDocument* d = ((Doc*)This)->c.owner;
    AddRefCounted(&d->all.c);
    *all = &d->all.iface;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Doc_get_parentWindow(IHTMLDocument2* This, IHTMLWindow2** window) {
    FakeDocument* d = ((Doc*)This)->c.owner;
    AddRefCounted(&d->win.c);
    *window = &d->win.iface;
    return S_OK;
}

/* Element collection: an element by its name; none gives a null item, as the system's does. */
static HRESULT STDMETHODCALLTYPE All_QueryInterface(IHTMLElementCollection* This, REFIID iid,
                                                    void** out) {
    if (IsDispatchOr(iid, &IID_IHTMLElementCollection))
        return Give(&((All*)This)->c, This, out);
    return Refuse(out);
}

static HRESULT STDMETHODCALLTYPE All_item(IHTMLElementCollection* This, VARIANT name, VARIANT index,
                                          IDispatch** item) {
    FakeDocument* d = ((All*)This)->c.owner;
    (void)index;
    ++d->lookups;
    *item = NULL;
    if (V_VT(&name) != VT_BSTR || V_BSTR(&name) == NULL)
        return S_OK;
    Elem* found = NULL;
    if (wcscmp(V_BSTR(&name), d->output.name) == 0)
        found = &d->output;
    else if (wcscmp(V_BSTR(&name), d->canvas.name) == 0)
        found = &d->canvas;
    if (found != NULL) {
        AddRefCounted(&found->c);
        *item = (IDispatch*)&found->iface;
    }
    return S_OK;
}

/* Window: runs a call by recording it and writing the answer into "output". */
static HRESULT STDMETHODCALLTYPE Win_QueryInterface(IHTMLWindow2* This, REFIID iid, void** out) {
    if (IsDispatchOr(iid, &IID_IHTMLWindow2) || IsEqualIID(iid, &IID_IHTMLFramesCollection2))
        return Give(&((Win*)This)->c, This, out);
    return Refuse(out);
}

static HRESULT STDMETHODCALLTYPE Win_execScript(IHTMLWindow2* This, BSTR code, BSTR language,
                                                VARIANT* result) {
    FakeDocument* d = ((Win*)This)->c.owner;
    (void)language;
    (void)result;
    if (d->callCount >= FAKE_DOCUMENT_MAX_CALLS)
        Fail("too many calls", "execScript");
    CopyText(d->callText[d->callCount++], code);
    CopyText(d->value, d->answer);
    return S_OK;
}

/* Elements: "output" is also a text input. */
static HRESULT STDMETHODCALLTYPE Elem_QueryInterface(IHTMLElement* This, REFIID iid, void** out) {
    Elem* self = (Elem*)This;
    if (IsDispatchOr(iid, &IID_IHTMLElement))
        return Give(&self->c, This, out);
    if (self->isInput && IsEqualIID(iid, &IID_IHTMLInputTextElement))
        return Give(&self->c.owner->input.c, &self->c.owner->input.iface, out);
    return Refuse(out);
}

static HRESULT STDMETHODCALLTYPE Input_QueryInterface(IHTMLInputTextElement* This, REFIID iid,
                                                      void** out) {
    Input* self = (Input*)This;
    if (IsDispatchOr(iid, &IID_IHTMLInputTextElement))
        return Give(&self->c, This, out);
    if (IsEqualIID(iid, &IID_IHTMLElement))
        return Give(&self->c.owner->output.c, &self->c.owner->output.iface, out);
    return Refuse(out);
}

static HRESULT STDMETHODCALLTYPE Input_put_value(IHTMLInputTextElement* This, BSTR value) {
    CopyText(((Input*)This)->c.owner->value, value);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Input_createTextRange(IHTMLInputTextElement* This,
                                                       IHTMLTxtRange** range) {
    FakeDocument* d = ((Input*)This)->c.owner;
    AddRefCounted(&d->range.c);
    *range = &d->range.iface;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE Range_QueryInterface(IHTMLTxtRange* This, REFIID iid, void** out) {
    if (IsDispatchOr(iid, &IID_IHTMLTxtRange))
        return Give(&((Range*)This)->c, This, out);
    return Refuse(out);
}

static HRESULT STDMETHODCALLTYPE Range_get_text(IHTMLTxtRange* This, BSTR* text) {
    *text = SysAllocString(((Range*)This)->c.owner->value);
    return S_OK;
}

static IHTMLDocument2Vtbl g_docTable;
static IHTMLElementCollectionVtbl g_allTable;
static IHTMLWindow2Vtbl g_winTable;
static IHTMLElementVtbl g_elemTable;
static IHTMLInputTextElementVtbl g_inputTable;
static IHTMLTxtRangeVtbl g_rangeTable;

static void FillTables(void) {
    static int filled = 0;
    if (filled)
        return;
    filled = 1;
    FillTable(&g_docTable, sizeof g_docTable, UnexpectedIHTMLDocument2);
    g_docTable.QueryInterface = Doc_QueryInterface;
    g_docTable.AddRef = Doc_AddRef;
    g_docTable.Release = Doc_Release;
    g_docTable.get_all = Doc_get_all;
    g_docTable.get_parentWindow = Doc_get_parentWindow;

    FillTable(&g_allTable, sizeof g_allTable, UnexpectedIHTMLElementCollection);
    g_allTable.QueryInterface = All_QueryInterface;
    g_allTable.AddRef = All_AddRef;
    g_allTable.Release = All_Release;
    g_allTable.item = All_item;

    FillTable(&g_winTable, sizeof g_winTable, UnexpectedIHTMLWindow2);
    g_winTable.QueryInterface = Win_QueryInterface;
    g_winTable.AddRef = Win_AddRef;
    g_winTable.Release = Win_Release;
    g_winTable.execScript = Win_execScript;

    FillTable(&g_elemTable, sizeof g_elemTable, UnexpectedIHTMLElement);
    g_elemTable.QueryInterface = Elem_QueryInterface;
    g_elemTable.AddRef = Elem_AddRef;
    g_elemTable.Release = Elem_Release;

    FillTable(&g_inputTable, sizeof g_inputTable, UnexpectedIHTMLInputTextElement);
    g_inputTable.QueryInterface = Input_QueryInterface;
    g_inputTable.AddRef = Input_AddRef;
    g_inputTable.Release = Input_Release;
    g_inputTable.put_value = Input_put_value;
    g_inputTable.createTextRange = Input_createTextRange;

    FillTable(&g_rangeTable, sizeof g_rangeTable, UnexpectedIHTMLTxtRange);
    g_rangeTable.QueryInterface = Range_QueryInterface;
    g_rangeTable.AddRef = Range_AddRef;
    g_rangeTable.Release = Range_Release;
    g_rangeTable.get_text = Range_get_text;
}

static void InitCounted(Counted* c, const char* what, FakeDocument* owner) {
    c->refs = 1;
    c->what = what;
    c->owner = owner;
}

FakeDocument* FakeDocument_Create(void) {
    FillTables();
    FakeDocument* d = calloc(1, sizeof *d);
    if (d == NULL)
        Fail("out of memory", "FakeDocument_Create");
    d->doc.iface.lpVtbl = &g_docTable;
    InitCounted(&d->doc.c, "document", d);
    d->all.iface.lpVtbl = &g_allTable;
    InitCounted(&d->all.c, "element collection", d);
    d->win.iface.lpVtbl = &g_winTable;
    InitCounted(&d->win.c, "window", d);
    d->output.iface.lpVtbl = &g_elemTable;
    InitCounted(&d->output.c, "element output", d);
    d->output.name = L"output";
    d->output.isInput = 1;
    d->canvas.iface.lpVtbl = &g_elemTable;
    InitCounted(&d->canvas.c, "element map_canvas", d);
    d->canvas.name = L"map_canvas";
    d->input.iface.lpVtbl = &g_inputTable;
    InitCounted(&d->input.c, "input output", d);
    d->range.iface.lpVtbl = &g_rangeTable;
    InitCounted(&d->range.c, "text range", d);
    return d;
}

void FakeDocument_Destroy(FakeDocument* document) {
    if (document == NULL)
        return;
    if (FakeDocument_OutstandingReferences(document) != 0)
        Fail("destroyed while references are held", "FakeDocument_Destroy");
    free(document);
}

void* FakeDocument_Dispatch(FakeDocument* document) {
    AddRefCounted(&document->doc.c);
    return (IDispatch*)&document->doc.iface;
}

const void* FakeDocument_Document(const FakeDocument* document) {
    return &document->doc.iface;
}

const void* FakeDocument_Element(const FakeDocument* document, const wchar_t* name) {
    if (name != NULL && wcscmp(name, document->output.name) == 0)
        return &document->output.iface;
    if (name != NULL && wcscmp(name, document->canvas.name) == 0)
        return &document->canvas.iface;
    return NULL;
}

long FakeDocument_DocumentReferences(const FakeDocument* document) {
    return (long)document->doc.c.refs - 1;
}

long FakeDocument_OutstandingReferences(const FakeDocument* document) {
    const Counted* all[] = {&document->doc.c,    &document->all.c,    &document->win.c,
                            &document->output.c, &document->canvas.c, &document->input.c,
                            &document->range.c};
    long n = 0;
    for (size_t i = 0; i < sizeof all / sizeof all[0]; ++i)
        n += (long)all[i]->refs - 1;
    return n;
}

void FakeDocument_SetOutput(FakeDocument* document, const wchar_t* value) {
    CopyText(document->value, value);
}

const wchar_t* FakeDocument_Output(const FakeDocument* document) {
    return document->value;
}

void FakeDocument_SetAnswer(FakeDocument* document, const wchar_t* answer) {
    CopyText(document->answer, answer);
}

int FakeDocument_CallCount(const FakeDocument* document) {
    return document->callCount;
}

const wchar_t* FakeDocument_CallText(const FakeDocument* document, int index) {
    return index >= 0 && index < document->callCount ? document->callText[index] : NULL;
}

int FakeDocument_LookupCount(const FakeDocument* document) {
    return document->lookups;
}
