// The host with a document present: the real host window over a fake control that holds a
// fake page document, asked for the document and for its elements by name.
#include "browser_host.h"
#include "fake_control.h"
#include "fake_document.h"
#include "host_seams.h"
#include "support.h"

#include <gtest/gtest.h>

#include <mshtml.h>

namespace {

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldFactory_ = SetBrowserControlFactory(FakeControlFactory);
        document_ = FakeDocument_Create();
        fake_ = new FakeControl;
        fake_->document = static_cast<IDispatch*>(FakeDocument_Dispatch(document_));
        FakeControl::UseForNextHost(fake_);
        host_ = CreateHost(parent_.hwnd(), L"page.html");
        ASSERT_NE(host_, nullptr);
        // Only the control holds the document.
        ASSERT_EQ(FakeDocument_OutstandingReferences(document_), 1);
    }

    void TearDown() override {
        if (host_)
            DestroyWindow(host_);
        fake_->DropAll();
        EXPECT_EQ(BrowserHostObjectCount(), 0);
        // The host keeps nothing of the document once its window is gone.
        EXPECT_EQ(FakeDocument_OutstandingReferences(document_), 1);
        FakeControl::UseForNextHost(nullptr);
        fake_->Release(); // the control lets go of the document
        FakeDocument_Destroy(document_);
        SetBrowserControlFactory(oldFactory_);
    }

    IHTMLElement* Element(const wchar_t* name) const {
        return reinterpret_cast<IHTMLElement*>(
            SendMessageW(host_, BHM_GETELEMENT, 0, reinterpret_cast<LPARAM>(name)));
    }

    ParentWindow parent_;
    FakeDocument* document_ = nullptr;
    FakeControl* fake_ = nullptr;
    HWND host_ = nullptr;

private:
    BrowserControlFactory oldFactory_ = nullptr;
};

TEST_F(DocumentTest, DocumentIsHandedOutWithOneReference) {
    for (int round = 0; round < 2; ++round) {
        IHTMLDocument2* document =
            reinterpret_cast<IHTMLDocument2*>(SendMessageW(host_, BHM_GETDOCUMENT, 0, 0));
        ASSERT_EQ(static_cast<const void*>(document), FakeDocument_Document(document_));
        EXPECT_EQ(FakeDocument_DocumentReferences(document_), 2);
        EXPECT_EQ(FakeDocument_OutstandingReferences(document_), 2);
        document->Release();
        EXPECT_EQ(FakeDocument_OutstandingReferences(document_), 1);
    }
}

TEST_F(DocumentTest, ElementsAreFoundByTheirNameWithOneReference) {
    IHTMLElement* output = Element(L"output");
    ASSERT_EQ(static_cast<const void*>(output), FakeDocument_Element(document_, L"output"));
    EXPECT_EQ(FakeDocument_LookupCount(document_), 1);
    // The caller holds the element; the document and its collection are given back.
    EXPECT_EQ(FakeDocument_DocumentReferences(document_), 1);
    EXPECT_EQ(FakeDocument_OutstandingReferences(document_), 2);

    // It is the page's text input, which the application reads its answers from.
    IHTMLInputTextElement* input = nullptr;
    ASSERT_EQ(output->QueryInterface(IID_IHTMLInputTextElement, reinterpret_cast<void**>(&input)),
              S_OK);
    input->Release();
    output->Release();
    EXPECT_EQ(FakeDocument_OutstandingReferences(document_), 1);

    IHTMLElement* canvas = Element(L"map_canvas");
    ASSERT_EQ(static_cast<const void*>(canvas), FakeDocument_Element(document_, L"map_canvas"));
    canvas->Release();

    // A name the document does not hold, and no name at all.
    EXPECT_EQ(Element(L"input"), nullptr);
    EXPECT_EQ(Element(nullptr), nullptr);
    EXPECT_EQ(FakeDocument_LookupCount(document_), 3);
    EXPECT_EQ(FakeDocument_OutstandingReferences(document_), 1);
}

TEST_F(DocumentTest, WithoutADocumentNothingIsHandedOut) {
    // As while a page is still loading: the control has no document.
    IDispatch* held = fake_->document;
    fake_->document = nullptr;
    EXPECT_EQ(SendMessageW(host_, BHM_GETDOCUMENT, 0, 0), 0);
    EXPECT_EQ(Element(L"output"), nullptr);
    EXPECT_EQ(FakeDocument_LookupCount(document_), 0);
    fake_->document = held;
}

} // namespace
