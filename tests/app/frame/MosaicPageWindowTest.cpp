/*
 * Drives the tool window's mosaic page against a fixture that installs a document template, points
 * the fake active-document hook at the template's last document, and fills a fresh project with
 * three thermal files. The tests cover creating a mosaic through the layout dialog, the timer that
 * delays rebuilds after typed offsets and slider moves, the limit on removing components, and the
 * page layout on a small screen with long file names. The destructor restores every application
 * hook and project that the constructor replaced, so no test leaks state into the next.
 */
#include "FrameTestSupport.h"
#include "app/controls/FittedText.h"
#include "app/controls/TextRoom.h"
#include "app/core/BaseApp.h"
#include "app/core/MatrixFile.h"
#include "app/frame/CDlgTool.h"
#include "browser/DlgGetMatrix.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"

#include "support/FakeAppWindows.h"
#include "support/TempDir.h"
#include "support/Timers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The tool window on its mosaic page, over a document template and a
// project of three thermal files.
class MosaicWindow : public ::testing::Test {
protected:
    // The old active-document hook and project are saved before being replaced. Each file is 40 by
    // 30 with one uniform value chosen by its first letter: for b.sit it is 10 + 10 * ('b' - 'a')
    // = 20.
    MosaicWindow() : docs(85) {
        TestApp();
        theApp.m_pDocTemplate = &docs;
        savedActive = FakeWindows().activeDocument;
        FakeWindows().activeDocument = [this] { return Active(); };
        savedProject = theApp.m_project;
        theApp.m_project = std::make_shared<Project>();
        for (const char* name : {"a.sit", "b.sit", "c.sit"}) {
            CxImage img;
            EXPECT_TRUE(img.Create(40, 30, 8, kFormatIr));
            for (long y = 0; y < 30; ++y)
                for (long x = 0; x < 40; ++x)
                    img.SetThermalValue(x, y, 10.0 + 10 * (name[0] - 'a'));
            img.MakeThermalGain(0, false);
            const std::string path = (dir / name).string();
            EXPECT_TRUE(img.Save(path, kFormatIr));
            EXPECT_TRUE(theApp.m_project->AddFile(path));
            files.push_back(path);
        }
        tool = std::make_unique<CDlgTool>();
        tool->show();
        tool->OnTabClick(tool::kPageMosaic);
    }
    // The window goes first, then the hook is restored and documents are removed from the last one
    // until the template is empty, before the template pointer and project are put back.
    ~MosaicWindow() override {
        tool.reset();
        FakeWindows().activeDocument = savedActive;
        while (!docs.GetDocuments().empty())
            docs.RemoveDocument(docs.GetDocuments().back());
        theApp.m_pDocTemplate = nullptr;
        theApp.m_project = savedProject;
        theApp.m_matrixFile.Clear();
    }
    // Stands in for the application's active document: the most recently added document, or null
    // when none is open.
    CQuvaDoc* Active() const {
        const auto all = docs.GetDocuments();
        return all.empty() ? nullptr : all.back();
    }
    // Selecting all first makes the typed characters replace the edit's text rather than append to
    // it; each character arrives as a key press, so the edit's change handling runs as it would
    // for a user.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        for (QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &key);
        }
    }

    TempDir dir;
    CMultiDocTemplate docs;
    std::function<CQuvaDoc*()> savedActive;
    std::shared_ptr<Project> savedProject;
    std::vector<std::string> files;
    std::unique_ptr<CDlgTool> tool;
};

} // namespace

TEST_F(MosaicWindow, ANewMosaicFromALayoutOpensInMoveMode) {
    ASSERT_EQ(tool->MosaicFileCombo()->count(), 3);
    // The runner replaces the layout dialog's modal run: it asks for a 2 by 2 grid, checks every
    // file and accepts, so the click below never blocks. The previous runner is restored right
    // after.
    auto previous = DlgGetMatrix::SetModalRunner([](DlgGetMatrix& dlg) {
        dlg.m_colsEdit->setText(QStringLiteral("2"));
        dlg.m_rowsEdit->setText(QStringLiteral("2"));
        dlg.SetAllChecks(true);
        dlg.OnAddFiles();
        dlg.accept();
        return int(QDialog::Accepted);
    });
    const int counter = theApp.m_nDocCounter;
    tool->PageButton(2)->click();
    DlgGetMatrix::SetModalRunner(previous);

    CQuvaDoc* doc = Active();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(theApp.m_nDocCounter, counter + 1);
    EXPECT_EQ(doc->GetTitle(), "NewMosaic");
    EXPECT_EQ(tool->GetMosaicToolMode(), 10);
    EXPECT_EQ(tool->MosaicFileCombo()->count(), 3);
    EXPECT_TRUE(tool->TileEdit(0)->isVisible());
    // Two columns of 40-pixel-wide images give the 80-pixel width.
    EXPECT_EQ(doc->GetImage()->GetWidth(), 80u);
    // The dialog's settings were kept for the next time.
    EXPECT_EQ(theApp.m_matrixFile.GetCol(), 2);
    EXPECT_EQ(theApp.m_matrixFile.GetCount(), 3);
}

// The button click moves the page from mode 9 to 10, as the next assertion confirms.
TEST_F(MosaicWindow, TypedOffsetsRebuildOnceAfterASecond) {
    Mosaic m;
    m.AddFile(files[0], 0);
    m.AddFile(files[1], 0);
    ASSERT_TRUE(tool->MosaicLogic().NewMosaicDocument(m));
    tool->MosaicModeButton()->click(); // 9 -> 10
    tool->SetMosaicImage(Active(), Active()->GetImage());
    ASSERT_EQ(tool->GetMosaicToolMode(), 10);
    ASSERT_EQ(tool->MosaicFileCombo()->count(), 2);

    // Picking another component writes the edits: nothing is scheduled.
    tool->MosaicFileCombo()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is sent by hand as a user's pick
    // would send it.
    emit tool->MosaicFileCombo()->activated(1);
    // The second component sits one 40-pixel image width to the right of the first, so its x
    // offset reads 40.
    EXPECT_EQ(tool->TileEdit(0)->text(), QStringLiteral("40"));
    EXPECT_FALSE(tool->MosaicTimer()->isActive());

    const int built = tool->MosaicLogic().Rebuilds();
    // Typing changes the origin at once but only starts a one-second timer; the rebuild count
    // stays the same until the timer fires, then rises by one and the timer stops.
    Type(tool->TileEdit(0), QStringLiteral("15"));
    EXPECT_EQ(tool->MosaicLogic().GetMosaicData()->GetFilePOSData(1)->ptOrigin.x, 15);
    EXPECT_TRUE(tool->MosaicTimer()->isActive());
    EXPECT_EQ(tool->MosaicTimer()->interval(), 1000);
    EXPECT_EQ(tool->MosaicLogic().Rebuilds(), built);
    ASSERT_TRUE(FireTimer(*tool->MosaicTimer()));
    EXPECT_EQ(tool->MosaicLogic().Rebuilds(), built + 1);
    EXPECT_FALSE(tool->MosaicTimer()->isActive());

    // Transparency moves schedule a short rebuild; edge blending rebuilds at once.
    tool->TransparencySlider()->setValue(30);
    // The slider restarts the same timer with a shorter 300 ms interval and stores its value at
    // once.
    EXPECT_EQ(tool->MosaicTimer()->interval(), 300);
    EXPECT_EQ(tool->MosaicLogic().GetMosaicData()->GetTrasparent(), 30);
    const int before = tool->MosaicLogic().Rebuilds();
    tool->EdgeBlendCheck()->click();
    EXPECT_EQ(tool->MosaicLogic().Rebuilds(), before + 1);
    EXPECT_FALSE(tool->MosaicTimer()->isActive());

    // Removing down to one component: then the button is off, and the
    // command itself refuses with a message.
    MessageBoxRecorder boxes;
    ASSERT_TRUE(tool->PageButton(2)->isEnabled());
    tool->PageButton(2)->click();
    EXPECT_EQ(tool->MosaicLogic().GetMosaicData()->GetNumFile(), 1);
    EXPECT_FALSE(tool->PageButton(2)->isEnabled());
    EXPECT_FALSE(tool->TileEdit(0)->isEnabled());
    // A direct call gets past the disabled button and must still leave one component.
    tool->MosaicLogic().RemoveMosaicComponent();
    EXPECT_EQ(tool->MosaicLogic().GetMosaicData()->GetNumFile(), 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], theApp.LoadResString(432));
}

// Project files with long names are shortened in the page's list, whole in
// its tool tip: the page keeps its width, on a small screen as on a large one,
// and its controls keep apart.
TEST_F(MosaicWindow, SmallScreenLongFileNamesNeitherWidenThePageNorPushItsControlsTogether) {
    // A separate window is built here; its combo and window widths are measured before the
    // long-named file is added.
    FitTextsOnShow();
    CDlgTool window;
    window.show();
    window.OnTabClick(tool::kPageMosaic);
    QApplication::processEvents();
    QComboBox* combo = window.MosaicFileCombo();
    const int comboWidth = combo->width(), windowWidth = window.width();
    // 96 letters plus ".sit" makes a 100-character name.
    const QString longName = QString(96, QLatin1Char('n')) + QStringLiteral(".sit");
    {
        CxImage img;
        ASSERT_TRUE(img.Create(40, 30, 8, kFormatIr));
        img.MakeThermalGain(0, false);
        const std::string path = (dir / longName.toStdString()).string();
        ASSERT_TRUE(img.Save(path, kFormatIr));
        ASSERT_TRUE(theApp.m_project->AddFile(path));
    }
    // Rereading the project puts the new file at index 3 of the list.
    window.RefreshMosaicPage();
    QApplication::processEvents();
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(RunTimeItemText(combo, 3), longName);
    combo->setCurrentIndex(3);
    QApplication::processEvents();
    EXPECT_EQ(combo->width(), comboWidth);
    EXPECT_EQ(window.width(), windowWidth);
    EXPECT_EQ(combo->toolTip(), longName);
    // The combo shows a shortened name while its tool tip holds the whole one.
    EXPECT_LT(combo->currentText().size(), longName.size());
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    // The page's visible controls: none over another, each inside the window.
    std::vector<QWidget*> shown;
    // Collects the visible buttons, combos, edits and sliders, leaving out separate windows and
    // controls whose parent is a tab bar, since those are not the page's own controls.
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->isVisibleTo(&window) && !w->isWindow() &&
            (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
             qobject_cast<QLineEdit*>(w) || qobject_cast<QSlider*>(w)) &&
            !qobject_cast<QTabBar*>(w->parentWidget()))
            shown.push_back(w);
    // More than six controls keeps the checks below from passing on an almost empty page.
    ASSERT_GT(shown.size(), 6u);
    // Each rectangle is mapped into window coordinates; since j starts after i, each pair is
    // compared once.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QRect a(shown[i]->mapTo(&window, QPoint(0, 0)), shown[i]->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), window.size()).contains(a))
            << shown[i]->objectName().toStdString();
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const QRect b(shown[j]->mapTo(&window, QPoint(0, 0)), shown[j]->size());
            EXPECT_FALSE(a.intersects(b)) << shown[i]->objectName().toStdString() << " over "
                                          << shown[j]->objectName().toStdString();
        }
    }
}
