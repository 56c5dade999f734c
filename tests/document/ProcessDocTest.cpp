/*
 * Tests the image document's processing: the undo ring, operations run on a worker thread whose
 * progress and done notice come back through the Qt event loop, the command enabling table, the
 * mapping from dialog choices to operation parameters, closing while a worker runs, transparency
 * and format options, JPEG previews, and save prompts when everything closes. The ProcessDoc
 * fixture writes the profile to a temporary directory, installs its own template, records status
 * pane texts and message boxes, and opens one document with a view that records update hints. Each
 * test that starts an operation calls WaitIdle, which runs the event loop until the done notice
 * has cleared the busy state.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/ClosingDocument.h"
#include "document/ProcessChoices.h"
#include "platform/thalix/CxImage.h"
#include "support/FakeAppWindows.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// The event loop the done notices arrive through.
QCoreApplication& App() {
    // argc and argv are static because Qt keeps referring to them for as long as the application
    // object exists.
    static int argc = 1;
    static char name[] = "orx_document_tests";
    static char* argv[] = {name, nullptr};
    // Builds the application object once, and only when none exists yet; later calls reuse it.
    static QGuiApplication* app =
        QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

// Runs the event loop until the document is idle.
bool WaitIdle(CQuvaDoc& doc) {
    return WaitFor([&doc] { return !doc.IsBusy(); });
}

// Fills every pixel, using x and y as two of the colour bytes and 90 as the third.
std::unique_ptr<CxImage> Picture(std::uint32_t w, std::uint32_t h, std::uint32_t bpp = 24) {
    auto image = std::make_unique<CxImage>();
    image->Create(w, h, bpp);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            image->SetPixelColor(long(x), long(y),
                                 RGBQUAD{std::uint8_t(x), std::uint8_t(y), 90, 0});
    return image;
}

// Keeps every update hint in the order it arrives, so a test can check which one came last.
struct RecordingView : CDocView {
    void OnUpdate(CDocView*, int hint) override { hints.push_back(hint); }
    void ShowProgressMessage(const std::string&) override {}
    std::vector<int> hints;
};

class ProcessDoc : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(m_dir.isValid());
        // Settings that commands save, such as the JPEG quality, go into the temporary directory
        // rather than a real profile.
        theApp.SetProfilePath((m_dir.path() + "/ORX.conf").toStdString());
        theApp.m_pDocTemplate = &m_template;
        FakeWindows() = {};
        // Collects each status pane's texts by pane index; pane 2 receives the progress
        // percentages.
        FakeWindows().setPaneText = [this](int pane, const std::string& text) {
            m_panes[pane].push_back(text);
        };
        // Every message box is recorded and answered OK; the previous handler is restored in
        // TearDown.
        m_previousBox = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            m_boxes.push_back(text);
            return IDOK;
        });
        m_doc = m_template.CreateNewDocument();
        m_doc->AddView(&m_view);
    }
    void TearDown() override {
        // m_doc is null when a test has already removed the fixture's document itself.
        if (m_doc)
            m_doc->RemoveView(&m_view);
        while (!m_template.GetDocuments().empty())
            m_template.RemoveDocument(m_template.GetDocuments().back());
        SetMessageBoxHandler(m_previousBox);
        FakeWindows() = {};
        theApp.m_pDocTemplate = nullptr;
        theApp.SetProfilePath({});
    }
    // One operation that leaves the image width at w.
    void ResampleTo(long w) {
        // Parameters are width w and height 4; the test images start 4 high, so only the width
        // changes.
        ASSERT_TRUE(m_doc->StartProcess(CQuvaDoc::kCmdResample, {int(w), 4, 0, 0}));
        ASSERT_TRUE(WaitIdle(*m_doc));
        ASSERT_EQ(long(m_doc->GetImage()->GetWidth()), w);
    }
    long Width() const { return long(m_doc->GetImage()->GetWidth()); }

    QTemporaryDir m_dir;
    CMultiDocTemplate m_template{85};
    CQuvaDoc* m_doc = nullptr;
    RecordingView m_view;
    std::map<int, std::vector<std::string>> m_panes;
    std::vector<std::string> m_boxes;
    MessageBoxHandler m_previousBox;
};

// Every operation adds an undo step, up to 8 kept. Case one: widths 11, 12, 13; two undos give 11
// at position 1, and a redo gives 12 at position 2. Case two: nine steps keep the last 8, so eight
// undos stop at width 11, position 0, with undo disabled. Case three: one undo gives 12 at
// position 2; a new operation makes 20 at position 3 and drops the redo.
TEST_F(ProcessDoc, UndoRing) {
    struct Case {
        const char* name;
        int operations;
        int undos;
        int redos;
        int newOperations; // after the undos and redos
        long width;        // of the image at the end
        int pos;
        bool undo, redo;
    };
    // Operation k leaves the width at 10 + k; the start is 10 wide.
    const Case cases[] = {
        {"three, two undos, a redo", 3, 2, 1, 0, 12, 2, true, true},
        {"nine drop the oldest", 9, 8, 0, 0, 11, 0, false, true},
        {"an operation after undo clears redo", 3, 1, 0, 1, 20, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the ring and then replaces the image; the replacement adds no step, so the
        // position afterwards equals the number of operations, up to 8.
        m_doc->ClearUndo();
        m_doc->ReplaceImage(Picture(10, 4), kFormatBmp);
        for (int k = 1; k <= c.operations; ++k)
            ResampleTo(10 + k);
        EXPECT_EQ(m_doc->m_undoPos, std::min(c.operations, 8));
        for (int i = 0; i < c.undos; ++i) {
            ASSERT_TRUE(m_doc->IsCommandEnabled(CQuvaDoc::kCmdEditUndo)) << i;
            m_doc->OnEditUndo();
        }
        for (int i = 0; i < c.redos; ++i)
            m_doc->OnEditRedo();
        for (int i = 0; i < c.newOperations; ++i)
            ResampleTo(20 + i);
        EXPECT_EQ(Width(), c.width);
        EXPECT_EQ(m_doc->m_undoPos, c.pos);
        EXPECT_EQ(m_doc->IsCommandEnabled(CQuvaDoc::kCmdEditUndo), c.undo);
        EXPECT_EQ(m_doc->IsCommandEnabled(CQuvaDoc::kCmdEditRedo), c.redo);
        // The menu text shows the current position in the ring.
        EXPECT_EQ(m_doc->UndoMenuText(), "Annulla azione (" + std::to_string(c.pos) + ")\tCtrl+Z");
    }
    // A disabled undo does nothing.
    m_doc->ClearUndo();
    // With an empty ring, undo is disabled, and calling it anyway changes nothing and keeps the
    // image.
    m_doc->OnEditUndo();
    EXPECT_EQ(m_doc->m_undoPos, 0);
    EXPECT_NE(m_doc->GetImage(), nullptr);
}

TEST_F(ProcessDoc, WorkerReportsProgressAndReplacesTheImageOnThisThread) {
    m_doc->ReplaceImage(Picture(64, 48), kFormatBmp);
    const CxImage* before = m_doc->GetImage();
    m_view.hints.clear();
    // The angle is in thousandths of a degree, so 90000 turns 64x48 into 48x64.
    ASSERT_TRUE(m_doc->StartProcess(CQuvaDoc::kCmdRotate, {90000, 1, 0, 0}));
    // Busy until the done notice: the image drawn meanwhile is untouched.
    EXPECT_TRUE(m_doc->IsBusy());
    EXPECT_EQ(m_doc->GetImage(), before);
    EXPECT_EQ(m_doc->GetImage()->GetWidth(), 64u);
    // A second operation is refused while the first is still running.
    EXPECT_FALSE(m_doc->StartProcess(CQuvaDoc::kCmdMirror, {}));
    ASSERT_TRUE(WaitIdle(*m_doc));
    EXPECT_EQ(m_doc->GetImage()->GetWidth(), 48u);
    EXPECT_EQ(m_doc->GetImage()->GetHeight(), 64u);
    ASSERT_FALSE(m_panes[2].empty());
    EXPECT_NE(std::find(m_panes[2].begin(), m_panes[2].end(), "100 %"), m_panes[2].end());
    ASSERT_FALSE(m_view.hints.empty());
    // When the done notice is handled, the new image is swapped in on this thread, the views are
    // told it was replaced, and one undo step is taken.
    EXPECT_EQ(m_view.hints.back(), CDocView::kHintImageReplaced);
    EXPECT_EQ(m_doc->m_undoPos, 1);

    // A failing operation keeps the image and takes no undo step.
    ASSERT_TRUE(m_doc->StartProcess(CQuvaDoc::kCmdResample, {0, 0, 2, 0}));
    ASSERT_TRUE(WaitIdle(*m_doc));
    EXPECT_EQ(m_doc->GetImage()->GetWidth(), 48u);
    EXPECT_EQ(m_doc->m_undoPos, 1);
}

// RunOperation works on the image it is given, on the calling thread, with no document or undo
// involved.
TEST_F(ProcessDoc, EveryWorkerCommandRunsItsOperation) {
    struct Case {
        int cmd;
        std::array<int, 4> p;
        std::uint32_t w, h, bpp;
    };
    const Case cases[] = {
        {CQuvaDoc::kCmdMirror, {}, 20, 10, 24},
        {CQuvaDoc::kCmdFlip, {}, 20, 10, 24},
        {CQuvaDoc::kCmdNegative, {}, 20, 10, 24},
        {CQuvaDoc::kCmdGrayScale, {}, 20, 10, 8},
        {CQuvaDoc::kCmdRotate, {12345, 2, 0, 1}, 20, 10, 24},
        {CQuvaDoc::kCmdRotate, {-90000, 0, 3, 0}, 10, 20, 24},
        {CQuvaDoc::kCmdResample, {30, 15, 0, 0}, 30, 15, 24},
        {CQuvaDoc::kCmdResample, {30, 15, 1, 0}, 30, 15, 24},
        {CQuvaDoc::kCmdResample, {5, 7, 6, 0}, 5, 7, 24},
        {CQuvaDoc::kCmdDecreaseBpp, {4, 1, 0, 16}, 20, 10, 4},
        {CQuvaDoc::kCmdDecreaseBpp, {8, 1, 1, 256}, 20, 10, 8},
        {CQuvaDoc::kCmdDecreaseBpp, {1, 0, 1, 0}, 20, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cmd) + " " + std::to_string(c.p[0]));
        CxImage image(*Picture(20, 10));
        ASSERT_TRUE(CQuvaDoc::RunOperation(image, c.cmd, c.p)) << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), c.w);
        EXPECT_EQ(image.GetHeight(), c.h);
        EXPECT_EQ(image.GetBpp(), c.bpp);
    }
    CxImage four(*Picture(8, 8, 4));
    ASSERT_TRUE(CQuvaDoc::RunOperation(four, CQuvaDoc::kCmdIncreaseBpp, {24, 0, 0, 0}));
    EXPECT_EQ(four.GetBpp(), 24u);
}

// Rotation angles become thousandths of a degree, cut toward zero: 12.3456 gives 12345, and
// -0.0019 gives -1.9, which becomes -1, not -2.
TEST_F(ProcessDoc, ChoicesMapToParametersAndLibraryNumbers) {
    using namespace ProcessChoices;
    RotateChoice r;
    r.angle = 12.3456f;
    r.interpolation = 4;
    r.overflow = 6;
    r.keepSize = false;
    EXPECT_EQ(RotateParams(r, {}), (std::array<int, 4>{12345, 4, 6, 0}));
    r.angle = -0.0019f;
    EXPECT_EQ(RotateParams(r, {})[0], -1);

    // For a 320x240 picture the dialog opens in factor mode with width 100, height 75 and
    // interpolation 2.
    const ResampleChoice opened = ResampleDefaults(320, 240);
    EXPECT_EQ(opened.width, 100);
    EXPECT_EQ(opened.height, 75);
    EXPECT_TRUE(opened.sizeFactor);
    EXPECT_EQ(opened.interpolation, 2);
    ResampleChoice f = opened;
    // A factor of -1.5 scales both sides by 1.5 (320 becomes 480, 240 becomes 360); the fourth
    // parameter, 9, carries over from the previous parameters.
    f.factor = -1.5f;
    EXPECT_EQ(ResampleParams(f, 320, 240, {0, 0, 0, 9}), (std::array<int, 4>{480, 360, 2, 9}));
    ResampleChoice px = opened;
    px.sizeFactor = false;
    px.width = 33;
    px.height = 44;
    px.interpolation = 7;
    // In pixel mode the width, height and interpolation are used as given, and the fourth
    // parameter comes from the empty previous parameters, so it is 0.
    EXPECT_EQ(ResampleParams(px, 320, 240, {}), (std::array<int, 4>{33, 44, 7, 0}));

    struct Dec {
        int bits;
        bool limit;
        int max;
        int colours;
    };
    // With no limit the count is 2 to the power of bits (4 bits give 16, 8 bits give 256 even with
    // a maximum of 3). With a limit the maximum is capped at 2 to the power of bits (200 at 4 bits
    // gives 16) and raised to at least 2 (1 at 8 bits gives 2).
    for (const Dec d :
         {Dec{4, false, 256, 16}, Dec{1, false, 256, 2}, Dec{8, false, 3, 256},
          Dec{8, true, 40, 40}, Dec{4, true, 200, 16}, Dec{1, true, 2, 2}, Dec{8, true, 1, 2}}) {
        DecBppChoice c;
        c.bits = d.bits;
        c.limitColors = d.limit;
        c.maxColors = d.max;
        EXPECT_EQ(DecBppColours(c), d.colours) << d.bits << " " << d.max;
    }
    DecBppChoice dec;
    EXPECT_EQ(DecBppParams(dec, {}), (std::array<int, 4>{4, 1, 0, 16}));
    // Only the depth is replaced; the other three parameters are kept.
    EXPECT_EQ(IncBppParams(8, {24, 5, 6, 7}), (std::array<int, 4>{8, 5, 6, 7}));

    // Maps each dialog list position to the library's number for it; resampling's list starts at
    // position 2.
    const int rotInterp[] = {1, 2, 4, 5, 3, 6, 8};
    const int rotOver[] = {2, 2, 2, 4, 5, 6, 3};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(RotationInterpolation(i), rotInterp[i]);
        EXPECT_EQ(RotationOverflow(i), rotOver[i]);
    }
    const int resInterp[] = {2, 4, 5, 3, 6, 8};
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(ResampleInterpolation(i), resInterp[i - 2]);
}

// With no image only the bit-depth and format option commands are enabled; when idle everything
// except redo is; while busy only copy is.
TEST_F(ProcessDoc, EnablingTable) {
    const int ids[] = {CQuvaDoc::kCmdMirror,          CQuvaDoc::kCmdFlip,
                       CQuvaDoc::kCmdNegative,        CQuvaDoc::kCmdGrayScale,
                       CQuvaDoc::kCmdRotate,          CQuvaDoc::kCmdResample,
                       CQuvaDoc::kCmdJpegCompression, CQuvaDoc::kCmdDecreaseBpp,
                       CQuvaDoc::kCmdIncreaseBpp,     CQuvaDoc::kCmdFormatOption,
                       CQuvaDoc::kCmdSetTransparency, CQuvaDoc::kCmdRemoveTransparency,
                       CQuvaDoc::kCmdEditCopy,        CQuvaDoc::kCmdEditUndo,
                       CQuvaDoc::kCmdEditRedo};
    // Columns follow ids: no image; idle with a transparent colour and one
    // undo step; busy.
    const bool none[] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0};
    const bool idle[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    const bool busy[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    auto check = [&](const bool* expected, const char* state) {
        for (std::size_t i = 0; i < std::size(ids); ++i)
            EXPECT_EQ(m_doc->IsCommandEnabled(ids[i]), expected[i]) << state << " " << ids[i];
    };
    check(none, "no image");
    // Without an image every command does nothing.
    m_doc->OnMirror();
    m_doc->OnDecreaseBpp({});
    m_doc->OnRemoveTransparency();
    m_doc->ApplyFormatOptions({});
    EXPECT_FALSE(m_doc->IsBusy());
    EXPECT_EQ(m_doc->m_undoPos, 0);

    // A 600x600 8-bit picture with a transparent index and one saved undo step is the idle state
    // the table describes.
    m_doc->ReplaceImage(Picture(600, 600, 8), kFormatBmp);
    m_doc->GetImage()->SetTransIndex(3);
    m_doc->SaveUndo();
    check(idle, "idle");
    // Without a transparent index there is nothing to remove, so the remove command is disabled.
    m_doc->GetImage()->SetTransIndex(-1);
    EXPECT_FALSE(m_doc->IsCommandEnabled(CQuvaDoc::kCmdRemoveTransparency));
    m_doc->GetImage()->SetTransIndex(3);

    // The document stays busy until its done notice is handled by the event loop, so the check
    // right after starting sees the busy state.
    ASSERT_TRUE(m_doc->StartProcess(CQuvaDoc::kCmdResample, {1500, 1500, 7, 0}));
    check(busy, "busy");
    ASSERT_TRUE(WaitIdle(*m_doc));
    EXPECT_EQ(m_doc->GetImage()->GetWidth(), 1500u);
}

TEST_F(ProcessDoc, ClosingWhileTheWorkerRunsWaitsAndStopsIt) {
    // Round 1 lets the event loop run once before closing, so the close can meet notices that have
    // already been handled; the other rounds close at once.
    for (int round = 0; round < 3; ++round) {
        CQuvaDoc* doc = m_template.CreateNewDocument();
        doc->ReplaceImage(Picture(1200, 900), kFormatBmp);
        // A large enlargement keeps the worker running when the document is closed.
        ASSERT_TRUE(doc->StartProcess(CQuvaDoc::kCmdResample, {4000, 3000, 6, 0}));
        if (round == 1)
            QCoreApplication::processEvents();
        ASSERT_TRUE(doc->IsBusy());
        // The escape ends the operation at its next band; closing returns once
        // the worker has stopped, and the document is gone.
        const std::size_t before = m_template.GetDocuments().size();
        // Returns only after the worker has stopped, and the document has left the template's list
        // by then.
        m_template.RemoveDocument(doc);
        EXPECT_EQ(m_template.GetDocuments().size(), before - 1);
    }
    // Notices still queued for the closed documents go nowhere: their
    // workers are joined, so the queue holds every notice they sent.
    QCoreApplication::processEvents();
}

TEST_F(ProcessDoc, TransparencyFormatOptionsAndChangingFile) {
    m_doc->ReplaceImage(Picture(8, 8, 8), kFormatBmp);
    // Asks for a colour to be picked; no transparency changes yet.
    m_doc->OnSetTransparency();
    EXPECT_EQ(m_doc->m_pickTransparency, 1);
    m_doc->GetImage()->SetTransIndex(5);
    // Removing the transparency sets the index to -1 and takes one undo step.
    m_doc->OnRemoveTransparency();
    EXPECT_EQ(m_doc->GetImage()->GetTransIndex(), -1);
    EXPECT_EQ(m_doc->m_undoPos, 1);

    FormatOptions o{4, 2, 24, 1, 200, 300, 150};
    // The options are stored as given, and their quality value of 200 also becomes the app's JPEG
    // quality.
    m_doc->ApplyFormatOptions(o);
    EXPECT_EQ(m_doc->GetFormatOptions(), o);
    EXPECT_EQ(theApp.JpegQuality, 200);

    // Loading another file into the document drops the undo steps.
    const std::string path = (m_dir.path() + "/other.bmp").toStdString();
    ASSERT_TRUE(Picture(5, 5)->Save(path, kFormatBmp));
    ASSERT_TRUE(m_doc->OnChangeDocument(path));
    EXPECT_EQ(m_doc->m_undoPos, 0);
    EXPECT_FALSE(m_doc->IsCommandEnabled(CQuvaDoc::kCmdEditRedo));
}

TEST_F(ProcessDoc, JpegCompressionPreview) {
    theApp.m_nDocCounter = 1;
    // The fixture's document is closed, so the documents made here are the only ones open.
    m_template.RemoveDocument(m_doc);
    m_doc = nullptr;
    CQuvaDoc* grey = m_template.CreateNewDocument();
    auto image = Picture(16, 16, 8);
    image->SetGrayPalette();
    grey->ReplaceImage(std::move(image), kFormatBmp);
    // An 8-bit grey picture stays 8-bit in its preview; the preview is a new JPEG document, and
    // the source takes no undo step.
    CQuvaDoc* preview = grey->OnJpegCompression({50, false});
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetImage()->GetBpp(), 8u);
    EXPECT_EQ(preview->m_imgType, kFormatJpg);
    EXPECT_EQ(preview->GetTitle().rfind("Jpeg compr. 3, q = 50, size = ", 0), 0u)
        << preview->GetTitle();
    EXPECT_EQ(grey->m_undoPos, 0);

    CQuvaDoc* colour = m_template.CreateNewDocument();
    colour->ReplaceImage(Picture(16, 16, 4), kFormatBmp);
    // A 4-bit colour picture is previewed at 24 bits, while the source keeps its 4 bits.
    CQuvaDoc* raised = colour->OnJpegCompression({80, false});
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetImage()->GetBpp(), 24u);
    EXPECT_EQ(colour->GetImage()->GetBpp(), 4u);
    // No JPEG 2000 writer: the library's error, and no document.
    const std::size_t docs = m_template.GetDocuments().size();
    EXPECT_EQ(colour->OnJpegCompression({80, true}), nullptr);
    EXPECT_EQ(m_template.GetDocuments().size(), docs);
    // The failure brings up exactly one message box.
    EXPECT_EQ(m_boxes.size(), 1u);
}

// Closing everything (Window > Close all, and the program's close) asks once
// for each document whose picture is not on disk as shown: one changed by a
// processing command, and a new one made from another. A file as read is not
// asked for.
TEST_F(ProcessDoc, UnsavedWorkIsOfferedForSavingWhenEverythingCloses) {
    m_template.RemoveDocument(m_doc);
    m_doc = nullptr;
    const std::string a = (m_dir.path() + "/a.bmp").toStdString();
    const std::string b = (m_dir.path() + "/b.bmp").toStdString();
    ASSERT_TRUE(Picture(32, 24)->Save(a, kFormatBmp));
    ASSERT_TRUE(Picture(20, 10)->Save(b, kFormatBmp));
    // Opens two saved files as they are on disk, so neither one counts as modified at first.
    CQuvaDoc* edited = m_template.OpenDocumentFile(a);
    CQuvaDoc* untouched = m_template.OpenDocumentFile(b);
    ASSERT_NE(edited, nullptr);
    ASSERT_NE(untouched, nullptr);
    EXPECT_FALSE(edited->IsModified());
    ASSERT_TRUE(edited->StartProcess(CQuvaDoc::kCmdRotate, {90000, 1, 0, 0}));
    ASSERT_TRUE(WaitIdle(*edited));
    EXPECT_TRUE(edited->IsModified());
    // The compressed preview is a new document that exists on no disk, so it counts as modified;
    // the picture it was made from does not.
    CQuvaDoc* made = untouched->OnJpegCompression({50, false});
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsModified());
    EXPECT_FALSE(untouched->IsModified());
    const std::string madeTitle = made->GetTitle();

    std::vector<std::string> asked;
    // Keeps the fixture's handler so it can be restored before asked goes out of scope, since the
    // handlers below capture it by reference.
    const MessageBoxHandler recording =
        SetMessageBoxHandler([&](const std::string& text, unsigned) {
            asked.push_back(text);
            return IDCANCEL;
        });
    const std::vector<CQuvaDoc*> open = m_template.GetDocuments();
    const std::vector<ClosingDocument*> docs(open.begin(), open.end());
    // The first question cancelled: everything stays open.
    EXPECT_FALSE(CloseAllDocuments(docs));
    EXPECT_EQ(asked, std::vector<std::string>{"Save changes to a.bmp?"});
    asked.clear();
    SetMessageBoxHandler([&](const std::string& text, unsigned) {
        asked.push_back(text);
        return IDNO;
    });
    // Answering No closes each document without saving; b.bmp, unchanged since it was read, is not
    // asked about.
    EXPECT_TRUE(CloseAllDocuments(docs));
    SetMessageBoxHandler(recording);
    EXPECT_EQ(asked, (std::vector<std::string>{"Save changes to a.bmp?",
                                               "Save changes to " + madeTitle + "?"}));
    EXPECT_TRUE(m_template.GetDocuments().empty());
}

} // namespace
