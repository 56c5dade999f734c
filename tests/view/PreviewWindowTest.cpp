/*
 * Exercises CDlgPreview on the application's preview image: title and button state, status panes,
 * saving the preview as a new .sit document, the replace prompt, and mapping a selection onto the
 * active document's ASF record. It then covers the grid hook and DlgGridDim's controls.
 * SaveSetting points theApp at a temporary image folder and a local document template, and on
 * destruction removes the documents, restores the folder and clears the preview. Saves run on a
 * document worker, so each save is followed by WaitFor on AllIdle before its results are checked.
 */
#include "ViewTestApp.h"
#include "app/core/BaseApp.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "support/FakeAppWindows.h"
#include "support/MessageBoxes.h"
#include "support/SelectionView.h"
#include "support/WaitFor.h"
#include "view/CDlgPreview.h"
#include "view/CImagePreview.h"
#include "view/DlgGridDim.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Each value in column x is t + x, so pixel (0,0) reads t. The save checks look for 20, then 40.
std::unique_ptr<CxImage> Corrected(float t) {
    auto image = std::make_unique<CxImage>();
    image->Create(20, 10, 8);
    image->CreateThermalLayer();
    for (long y = 0; y < 10; ++y)
        for (long x = 0; x < 20; ++x)
            image->SetThermalValue(x, y, t + double(x));
    image->MakeThermalGain(1, true);
    return image;
}

// The application's image folder and document template for one test.
struct SaveSetting {
    SaveSetting() : docs(85) {
        App();
        // The trailing slash is needed because SavePath joins the folder and the name directly, as
        // "/img/" + "shot_rad" shows.
        folder = dir.path().toStdString() + "/";
        savedFolder = theApp.m_imgFolder;
        theApp.m_imgFolder = folder;
        theApp.m_pDocTemplate = &docs;
    }
    // Documents are removed while the template is still attached, and the preview is cleared so
    // the next test starts without one.
    ~SaveSetting() {
        while (!docs.GetDocuments().empty())
            docs.RemoveDocument(docs.GetDocuments().back());
        theApp.m_pDocTemplate = nullptr;
        theApp.m_imgFolder = savedFolder;
        theApp.SetPreviewImage(nullptr, {});
    }
    // Members are destroyed in reverse order, so the temporary folder outlives the template and
    // its documents.
    QTemporaryDir dir;
    std::string folder, savedFolder;
    CMultiDocTemplate docs;
};

// Saving runs on the document's worker: wait until every document is idle.
bool AllIdle(const CMultiDocTemplate& docs) {
    for (CQuvaDoc* d : docs.GetDocuments())
        if (d->IsBusy())
            return false;
    return true;
}

bool Asked(const Boxes& boxes) {
    for (const std::string& t : boxes.texts)
        if (t.find("Replace it?") != std::string::npos)
            return true;
    return false;
}

TEST(PreviewWindow, ShowsThePreviewAndSavesItAsANewImage) {
    SaveSetting s;
    CDlgPreview window;
    // With no preview yet, the caption shows "-" and saving is disabled.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Preview (-)"));
    EXPECT_FALSE(window.Button(2330)->isEnabled());

    theApp.SetPreviewImage(Corrected(20), "shot");
    window.UpdatePreview();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Preview (shot_rad)"));
    EXPECT_TRUE(window.Button(2330)->isEnabled());
    window.resize(300, 200);
    window.show();
    QApplication::processEvents();
    window.repaint();
    // The pane shows the preview's width, height and bit depth, matching Create(20, 10, 8).
    EXPECT_EQ(window.PaneText(3), QStringLiteral("(20x10x8)"));
    EXPECT_EQ(window.PaneText(0), QStringLiteral("Perspective processing"));

    // Saved under the image folder, opened as a document.
    Boxes boxes;
    // Without the wait, the checks below would race the worker's write.
    window.OnSaveAsNewImage();
    ASSERT_TRUE(WaitFor([&] { return AllIdle(s.docs); }));
    const std::string path = s.folder + "shot_rad.sit";
    ASSERT_EQ(s.docs.GetDocuments().size(), 1u);
    CQuvaDoc* doc = s.docs.GetDocuments().front();
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetImage()->GetTypeFile(), 2);
    EXPECT_FALSE(Asked(boxes));
    EXPECT_FALSE(doc->IsModified());
    {
        CxImage back;
        ASSERT_TRUE(back.Load(path)) << back.GetLastError();
        EXPECT_TRUE(back.IsThermalImage());
        EXPECT_EQ(back.GetWidth(), 20u);
        EXPECT_FLOAT_EQ(back.GetThermalValue(0, 0), 20.0f);
    }

    // Again: the same open document gets the new image, no question asked.
    theApp.SetPreviewImage(Corrected(40), "shot");
    window.UpdatePreview();
    window.OnSaveAsNewImage();
    ASSERT_TRUE(WaitFor([&] { return AllIdle(s.docs); }));
    ASSERT_EQ(s.docs.GetDocuments().size(), 1u);
    EXPECT_FLOAT_EQ(doc->GetImage()->GetThermalValue(0, 0), 40.0f);
    EXPECT_FALSE(Asked(boxes));
    {
        CxImage back;
        ASSERT_TRUE(back.Load(path)) << back.GetLastError();
        EXPECT_FLOAT_EQ(back.GetThermalValue(0, 0), 40.0f);
    }

    // A file no open document holds is replaced only when the user agrees.
    s.docs.RemoveDocument(doc);
    std::ofstream(path) << "kept";
    // Both a No answer and Enter keep the file: no document opens and the content stays "kept".
    for (const int keep : {int(IDNO), Boxes::kEnter}) {
        Boxes kept({keep});
        window.OnSaveAsNewImage();
        EXPECT_TRUE(Asked(kept));
        EXPECT_TRUE(s.docs.GetDocuments().empty());
        std::ifstream in(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    }
    // Only a Yes answer replaces the file and opens it as a document.
    Boxes yes({IDYES});
    window.OnSaveAsNewImage();
    ASSERT_TRUE(WaitFor([&] { return AllIdle(s.docs); }));
    EXPECT_TRUE(Asked(yes));
    EXPECT_EQ(s.docs.GetDocuments().size(), 1u);
}

TEST(PreviewWindow, APreviewWithoutANameIsNotSaved) {
    SaveSetting s;
    CDlgPreview window;
    theApp.SetPreviewImage(Corrected(20), "");
    window.UpdatePreview();
    Boxes boxes;
    window.OnSaveAsNewImage();
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(s.docs.GetDocuments().empty());
    // An empty name gives an empty save path, so one box is shown and no file named only ".sit"
    // appears.
    EXPECT_FALSE(std::filesystem::exists(s.folder + ".sit"));
}

TEST(PreviewWindow, ASelectionPutsTheOutlineOnTheActiveImage) {
    SaveSetting s;
    CQuvaDoc doc;
    SelectionView view(doc);
    doc.SetImage(std::make_unique<CxImage>());
    doc.m_image->Create(40, 30, 24);
    ASF& a = view.state.m_Perspective;
    a.horizontal.count = a.vertical.count = 2;
    // The corners lie on the 40 x 30 image's own corners, so the record maps the corrected image
    // one to one.
    a.horizontal.start = {POINT{0, 29}, POINT{0, 0}};
    a.horizontal.end = {POINT{39, 29}, POINT{39, 0}};
    auto corrected = std::make_unique<CxImage>();
    ASSERT_TRUE(doc.m_image->AutoCalcRAD(&a, corrected.get(), 1.0, false));
    theApp.SetPreviewImage(std::move(corrected), "shot");
    const auto saved = FakeWindows().activeDocument;
    // The active document lookup returns this local document until the saved lookup is put back.
    FakeWindows().activeDocument = [&doc] { return &doc; };
    CDlgPreview window;
    window.UpdatePreview();
    PreviewNotify n;
    n.code = PreviewNotify::kZoom;
    n.rect = RECT{5, 6, 15, 12};
    // The rectangle 5, 6, 15, 12 shows as "R:(6,5)-(12,15)", row first as in SelectionText. Its
    // corners land unchanged in the record's outline.
    window.OnSelection(n);
    EXPECT_EQ(window.PaneText(0), QStringLiteral("R:(6,5)-(12,15)"));
    EXPECT_EQ(a.flags[7], '1');
    // The record maps the corrected image one to one: rows stay from the top.
    EXPECT_EQ(a.outline[0].x, 5);
    EXPECT_EQ(a.outline[0].y, 6);
    EXPECT_EQ(a.outline[2].x, 15);
    EXPECT_EQ(a.outline[2].y, 12);
    // A right click (an empty rectangle) stands for the whole image.
    n.rect = RECT{};
    window.OnSelection(n);
    EXPECT_EQ(window.Selection().right, 40);
    FakeWindows().activeDocument = saved;

    int asked = 0;
    // editGrid stands in for the dialog: it gets the size and shown flag by reference and returns
    // true to accept. OnGrid then applies both values to the preview.
    window.editGrid = [&](int& size, int& shown) {
        ++asked;
        size = 12;
        shown = 1;
        return true;
    };
    window.OnGrid();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window.Preview()->GetGridStep(), 12);
    EXPECT_EQ(window.Preview()->GetGridOn(), 1);
}

TEST(GridDimDialog, OpensOnTheSizeAndStoresTheChoice) {
    App();
    DlgGridDim dialog;
    dialog.m_gridSize = 24;
    dialog.m_gridShown = 1;
    dialog.OnInitDialog();
    // A size of 24 opens with radio 1381 checked. Choosing 1387 with the text "2" stores 4, the
    // same minimum GridSizeFromChoice applies, and reopening on 2 selects 1387 and shows 4.
    EXPECT_TRUE(dialog.Radio(1381)->isChecked());
    EXPECT_TRUE(dialog.ShownCheck()->isChecked());
    dialog.Radio(1387)->setChecked(true);
    dialog.SizeEdit()->setText(QStringLiteral("2"));
    dialog.ShownCheck()->setChecked(false);
    dialog.accept();
    EXPECT_EQ(dialog.m_gridSize, 4);
    EXPECT_EQ(dialog.m_gridShown, 0);
    dialog.m_gridSize = 2;
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.Radio(1387)->isChecked());
    EXPECT_EQ(dialog.SizeEdit()->text(), QStringLiteral("4"));
}

} // namespace
