/*
 * Exercises the tool window CDlgTool and the frame's other floating windows on a small in-memory
 * thermal document. ActiveDoc builds the document, points the fake windows' activeDocument hook at
 * it and fixes the display unit and decimals, restoring all three when it is destroyed.
 * FrameToolAnswers wires the fake windows' tool hooks to a real FrameWindows for tests that open
 * windows through a CMainFrame. Grid tests call CDlgTool's methods directly or, through ShownGrid,
 * click and type on the shown grid as a user does, while EditorWarnings catches Qt's warnings
 * about lost cell editors.
 */
#include "FrameTestSupport.h"
#include "app/controls/FittedText.h"
#include "app/core/BaseApp.h"
#include "app/frame/CDlgTool.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameWindows.h"
#include "app/frame/ToolWiring.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "palette/DlgMixImg.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"
#include "view/AnalysisPages.h"
#include "view/CDlgNote.h"
#include "view/CDlgPreview.h"
#include "view/CDlgVisible.h"
#include "view/CGraphCtrl.h"
#include "view/CquvaView.h"
#include "view/RoiRowFormat.h"
#include "view/SelectionController.h"

#include "support/DialogAnswerer.h"
#include "support/FakeAppWindows.h"
#include "support/FakeMainFrameApp.h"
#include "support/SelectionView.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using roigrid::kColColour;
using roigrid::kColEmiss;
using roigrid::kColMax;
using roigrid::kColMean;
using roigrid::kColNote;
using roigrid::kColNumber;

// An active document with a 32 x 24 thermal image whose ROI n (from 1) is a
// point at (n, n) reading 10 n degrees.
// The frame's answers for its tool window on the fake windows, whose active
// document stays the test's, and the application's handling of the window.
struct FrameToolAnswers {
    // Sends the fake windows' tool-button, mosaic and pane hooks to the frame's FrameWindows and
    // gives FakeMainFrameApp the ROI-tool and current-page answers; because the lambdas capture
    // this, the object can be neither copied nor assigned.
    explicit FrameToolAnswers(CMainFrame& frame) : windows(frame), app(frame) {
        app.enableRoiTools = EnableToolRoi;
        app.toolCurrentPage = ToolWindowPage;
        FakeAppWindows& fake = FakeWindows();
        fake.updateToolButtons = [this] { windows.UpdateToolButtons(); };
        fake.mosaicToolMode = [this] { return windows.MosaicToolMode(); };
        fake.paneAction = [this](AppPane pane, PaneAction action, const std::vector<double>& v) {
            windows.RunPaneAction(pane, action, v);
        };
    }
    // Clears the hooks in the destructor body, which runs before windows and app are destroyed, so
    // no hook is left pointing at a destroyed object.
    ~FrameToolAnswers() {
        FakeAppWindows& fake = FakeWindows();
        fake.updateToolButtons = {};
        fake.mosaicToolMode = {};
        fake.paneAction = {};
    }
    FrameToolAnswers(const FrameToolAnswers&) = delete;
    FrameToolAnswers& operator=(const FrameToolAnswers&) = delete;
    FrameWindows windows;
    FakeMainFrameApp app;
};

// Builds a 32 x 24, 8-bit image; a thermal one gets a thermal layer of 5.0 everywhere, so the ROI
// points placed later are the only spots that read differently. The view is made only after the
// image is set on the document.
struct ActiveDoc {
    explicit ActiveDoc(int rois = 0, bool thermal = true) {
        TestApp();
        doc = std::make_unique<CQuvaDoc>();
        auto image = std::make_unique<CxImage>();
        image->Create(32, 24, 8);
        if (thermal) {
            image->CreateThermalLayer();
            for (long y = 0; y < 24; ++y)
                for (long x = 0; x < 32; ++x)
                    image->SetThermalValue(x, y, 5.0);
        }
        doc->SetImage(std::move(image));
        view = std::make_unique<SelectionView>(*doc);
        for (int n = 1; n <= rois; ++n) {
            // The thermal layer counts rows from the bottom, so the value goes at GetYFlip(n)
            // while the ROI point (n, n) is given from the top; ROI 3 thus reads 30 at (3, 3).
            Image().SetThermalValue(n, long(Image().GetYFlip(std::uint32_t(n))), 10.0 * n);
            POINT p{n, n};
            Image().AddROI(1, &p);
        }
        // The hook is saved, not cleared, so the destructor gives back whatever was set before.
        saved = FakeWindows().activeDocument;
        FakeWindows().activeDocument = [this] { return doc.get(); };
        savedUnit = dllVar.unit;
        savedDecimals = dllVar.decimals;
        // Unit 0 and two decimals make a reading of 30 show as 30.00 in the grid checks.
        dllVar.unit = 0;
        dllVar.decimals = 2;
    }
    // After this body restores the hooks, members are destroyed in reverse order, so the view goes
    // before the document it was built on.
    ~ActiveDoc() {
        FakeWindows().activeDocument = saved;
        dllVar.unit = savedUnit;
        dllVar.decimals = savedDecimals;
    }
    CxImage& Image() { return *doc->GetImage(); }
    std::unique_ptr<CQuvaDoc> doc;
    std::unique_ptr<SelectionView> view;
    std::function<CQuvaDoc*()> saved;
    int savedUnit, savedDecimals;
};

// Gives an empty string for a cell with no item, so checks on cells never filled compare instead
// of dereferencing null.
QString Cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// One character per page button, its number when enabled and '-' otherwise: "--34-6" means buttons
// 3, 4 and 6 are enabled.
std::string Enabled(const CDlgTool& tool) {
    std::string s;
    for (int b = 1; b <= tool::kButtonCount; ++b)
        s += tool.PageButton(b)->isEnabled() ? char('0' + b) : '-';
    return s;
}

} // namespace

// With no active document the grid keeps one blank row with every column, button 1 stays disabled,
// and the ROI tools start on.
TEST(ToolWindow, WithoutImageTheGridShowsOneEmptyRow) {
    TestApp();
    CDlgTool tool;
    tool.RefreshPage();
    EXPECT_EQ(tool.RoiGrid()->rowCount(), 1);
    EXPECT_EQ(tool.RoiGrid()->columnCount(), roigrid::kColumnCount);
    EXPECT_EQ(Cell(tool.RoiGrid(), 0, kColNumber), QString());
    tool.UpdateButtons();
    EXPECT_FALSE(tool.PageButton(1)->isEnabled());
    EXPECT_EQ(tool.Tabs()->count(), 7);
    EXPECT_EQ(tool.Flags().roiToolOn, 1);
}

// Three ROIs give three rows; the number cell is padded to four characters, so ROI 3 shows as "
// 3", and its max shows 30.00 from ActiveDoc's point value.
TEST(ToolWindow, RowsShowEveryRoiAndButtonsFollowTheirState) {
    ActiveDoc active(3);
    CDlgTool tool;
    tool.FillRoiList();
    ASSERT_EQ(tool.RoiGrid()->rowCount(), 3);
    EXPECT_EQ(Cell(tool.RoiGrid(), 2, kColNumber), QStringLiteral("   3"));
    EXPECT_EQ(Cell(tool.RoiGrid(), 2, kColMax), QStringLiteral("30.00"));
    tool.UpdateButtons();
    EXPECT_EQ(Enabled(tool), "--34-6");

    // Selecting a row captures its ROI and enables Delete.
    tool.RoiGrid()->selectRow(1);
    // Grid rows and ROI indices both start at 0 while the shown numbers start at 1: row 1 is ROI
    // index 1, and only it is captured.
    EXPECT_EQ(active.Image().GetROICaptured(1), 1);
    EXPECT_EQ(active.Image().GetROICaptured(0), 0);
    EXPECT_EQ(Enabled(tool), "1-34-6");

    // A ROI picked in the view selects its row.
    active.Image().SetROICaptOff();
    // Captures are cleared first so only ROIs 0 and 2 are picked; the sync must select rows 0 and
    // 2 and leave row 1.
    active.Image().SetRoiCaptured(0, 1);
    active.Image().SetRoiCaptured(2, 1);
    tool.SyncRoiSelection();
    EXPECT_TRUE(tool.RoiGrid()->item(0, kColNumber)->isSelected());
    EXPECT_FALSE(tool.RoiGrid()->item(1, kColNumber)->isSelected());
    EXPECT_TRUE(tool.RoiGrid()->item(2, kColNumber)->isSelected());

    // The meter-scale tool leaves only the scale button.
    active.doc->SetSelTool(SEL_METER_SCALE);
    tool.UpdateButtons();
    EXPECT_EQ(Enabled(tool), "----5-");
}

// After a descending sort on Max, row order no longer matches ROI order: row 0 holds ROI index 2
// with its 30.00, and each edit must follow RoiOfRow rather than the row number.
TEST(ToolWindow, EditsAfterSortingReachTheRoiOfTheRow) {
    ActiveDoc active(3);
    CDlgTool tool;
    tool.FillRoiList();
    // A click on the Max header, descending: 30 comes first, also after a refill.
    QHeaderView* header = tool.RoiGrid()->horizontalHeader();
    header->setSortIndicator(kColMax, Qt::DescendingOrder);
    // The signal is emitted directly with the indicator already set, as after a user's click; the
    // refill that follows must keep that order.
    emit header->sectionClicked(kColMax);
    tool.FillRoiList();
    ASSERT_EQ(Cell(tool.RoiGrid(), 0, kColNumber), QStringLiteral("   3"));
    EXPECT_EQ(tool.RoiOfRow(0), 2);

    // The colour picker is replaced so the double click on the colour cell returns blue without a
    // dialog.
    tool.pickColour = [](const QColor&) { return std::optional<QColor>(QColor(0, 0, 255)); };
    tool.OnGridDblClick(0, kColColour);
    // COLORREF keeps red in the low byte and blue in the high one, so RGB(0, 0, 255) is 0xFF0000.
    // The picked colour also becomes theApp's ROI colour.
    EXPECT_EQ(active.Image().GetROI(2)->m_color, 0xFF0000u); // blue as COLORREF
    EXPECT_NE(active.Image().GetROI(0)->m_color, 0xFF0000u);
    EXPECT_EQ(theApp.ROIcolor, 0xFF0000u);

    tool.RoiGrid()->item(0, kColNote)->setText(QStringLiteral("chimney"));
    EXPECT_EQ(active.Image().GetROI(2)->GetName(), "chimney");
    EXPECT_NE(active.Image().GetROI(0)->GetName(), "chimney");

    // A note longer than its field is cut, and the cell shows what was kept.
    tool.RoiGrid()->item(0, kColNote)->setText(QString(300, QLatin1Char('n')));
    // A 300-character note keeps kTextSize - 1 characters.
    EXPECT_EQ(active.Image().GetROI(2)->GetName().size(), ROI_TEXT::kTextSize - 1);

    // A reading that changes moves its row to where it now sorts.
    active.Image().SetThermalValue(1, long(active.Image().GetYFlip(1)), 40.0);
    // ROI 1 (index 0) now reads 40 and is recalculated; the refill must move it to the top of the
    // descending Max sort.
    active.Image().ReCalcROI(active.Image().GetROI(0));
    tool.FillRoiList();
    EXPECT_EQ(Cell(tool.RoiGrid(), 0, kColNumber), QStringLiteral("   1"));
    EXPECT_EQ(Cell(tool.RoiGrid(), 0, kColMax), QStringLiteral("40.00"));
}

// An emissivity of 7 is rejected: the ROI keeps its negative value, which stands for the image's
// own, and the cell shows 1.00. A valid 0.5 is stored and shown with two decimals.
TEST(ToolWindow, EmissivityEditsAreCheckedAndRemeasure) {
    ActiveDoc active(2);
    CDlgTool tool;
    tool.FillRoiList();
    tool.RoiGrid()->item(1, kColEmiss)->setText(QStringLiteral("7"));
    EXPECT_LT(active.Image().GetROI(1)->m_emiss, 0.0);
    EXPECT_EQ(Cell(tool.RoiGrid(), 1, kColEmiss), QStringLiteral("1.00"));
    tool.RoiGrid()->item(1, kColEmiss)->setText(QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(active.Image().GetROI(1)->m_emiss, 0.5);
    EXPECT_EQ(Cell(tool.RoiGrid(), 1, kColEmiss), QStringLiteral("0.50"));
}

namespace {
// Collects Qt's complaints about cell editors the grid lost while they were
// open; other messages go on to the handler there was.
class EditorWarnings {
public:
    // Installs its handler and keeps the one it replaced. s_current lets the static handler reach
    // this instance, so only one may exist at a time; the destructor puts the previous handler
    // back.
    EditorWarnings() : m_previous(qInstallMessageHandler(Handler)) { s_current = this; }
    ~EditorWarnings() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    EditorWarnings(const EditorWarnings&) = delete;
    EditorWarnings& operator=(const EditorWarnings&) = delete;
    std::vector<std::string> seen;

private:
    // Messages about a failed edit or an editor of another view go into seen and no further; all
    // others go on to the previous handler, when there is one.
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.contains(QStringLiteral("editing failed")) ||
            text.contains(QStringLiteral("does not belong to this view"))) {
            s_current->seen.push_back(text.toStdString());
            return;
        }
        if (s_current->m_previous)
            s_current->m_previous(type, context, text);
    }
    static inline EditorWarnings* s_current = nullptr;
    QtMessageHandler m_previous;
};

// A shown tool window on the ROI page, worked through its grid's viewport
// as a user works it, with the window painted between the steps.
struct ShownGrid {
    // tool is declared before grid, so it is built first and grid can take its ROI grid in the
    // member initializer.
    CDlgTool tool;
    QTableWidget* grid = tool.RoiGrid();
    ShownGrid() {
        // Opening the ROI page before show lets the first paint fill the grid from the active
        // document.
        tool.OnTabClick(tool::kPageRoi);
        tool.show();
        Paint();
    }
    // A synchronous repaint followed by processEvents, so whatever the paint queued has run before
    // the next step.
    void Paint() {
        tool.repaint();
        QApplication::processEvents();
    }
    // Uses the cell's visual rectangle, so clicks land on the intended cell after a sort has moved
    // rows.
    QPoint Centre(int row, int column) const {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
    void Click(int row, int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, Centre(row, column));
        Paint();
    }
    // The first press and release, a paint, then the second press and its
    // release (QTest's double click alone leaves the button down).
    void DoubleClick(int row, int column) {
        Click(row, column);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, Centre(row, column));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, Centre(row, column));
    }
    // The open editor; one the grid let go of is hidden until it is deleted.
    QLineEdit* Editor() const {
        // Gives the first visible line edit among the viewport's children, or null when no editor
        // is open.
        for (QLineEdit* edit : grid->viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    }
};

// How a test opens a cell editor: a double click, F2 on the current cell, or typing the first
// character.
enum class Opening { DoubleClick, F2, Typing };
} // namespace

// Each case opens ROI 3's cell one way, types the whole value and presses Return, then checks that
// ROI and grid took it, that a paint in the middle kept the editor, that ROI 1 was untouched and
// that Qt reported no lost editor.
TEST(ToolWindow, GridCellsAreEditedAsAUserEditsThem) {
    struct Case {
        Opening how;
        int column;
        const char* typed;
    };
    const Case cases[] = {
        {Opening::DoubleClick, kColEmiss, "0.8"}, {Opening::F2, kColEmiss, "0.5"},
        {Opening::Typing, kColEmiss, "0.8"},      {Opening::DoubleClick, kColNote, "chimney"},
        {Opening::Typing, kColNote, "chimney"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "opening " << int(c.how) << " column " << c.column);
        // Document, warning collector and shown window are built anew for each case, so nothing
        // carries from one case to the next.
        ActiveDoc active(3);
        EditorWarnings warnings;
        ShownGrid shown;
        // ROI 3 reads 30 degrees, away from the 20 reflected: another
        // emissivity changes its reading.
        const int row = 2;
        ASSERT_EQ(shown.grid->rowCount(), 3);
        // The max before the edit, from both ROI and grid, lets an emissivity change be seen to
        // remeasure.
        const double maxBefore = active.Image().GetROI(row)->m_max;
        const QString maxText = Cell(shown.grid, row, kColMax);

        const QString typed = QString::fromLatin1(c.typed);
        if (c.how == Opening::DoubleClick) {
            shown.DoubleClick(row, c.column);
        } else {
            shown.Click(row, c.column);
            // A single click selects the whole row and makes the clicked cell current, which F2 or
            // a typed key needs to open that cell.
            EXPECT_TRUE(shown.grid->item(row, kColNumber)->isSelected());
            EXPECT_EQ(shown.grid->currentIndex(), shown.grid->model()->index(row, c.column));
            // F2, or the first key typed, which opens the editor and lands in it.
            if (c.how == Opening::F2)
                QTest::keyClick(shown.grid, Qt::Key_F2);
            else
                QTest::keyClick(shown.grid, c.typed[0]);
        }
        shown.Paint();
        QLineEdit* editor = shown.Editor();
        ASSERT_NE(editor, nullptr);
        // Typing sent the first character already, so only the rest is typed: "chimney" opened
        // with 'c' goes on with "himney".
        const int from = c.how == Opening::Typing ? 1 : 0;
        QTest::keyClicks(editor, typed.mid(from));
        shown.Paint();
        // The paint between typing and Return must leave the same editor open.
        ASSERT_EQ(shown.Editor(), editor) << "a paint took the editor away";
        EXPECT_EQ(editor->text(), typed);
        QTest::keyClick(editor, Qt::Key_Return);
        shown.Paint();

        const ROI_ELEM* roi = active.Image().GetROI(row);
        if (c.column == kColEmiss) {
            EXPECT_DOUBLE_EQ(roi->m_emiss, typed.toDouble());
            // The cell shows the value formatted as %4.2f, so 0.8 becomes "0.80".
            EXPECT_EQ(Cell(shown.grid, row, kColEmiss),
                      QString::asprintf("%4.2f", typed.toDouble()));
            EXPECT_NE(roi->m_max, maxBefore);
            EXPECT_NE(Cell(shown.grid, row, kColMax), maxText);
        } else {
            EXPECT_EQ(roi->GetName(), c.typed);
            EXPECT_EQ(Cell(shown.grid, row, kColNote), typed);
        }
        // ROI 1 keeps its negative emissivity: the edit touched only the opened row.
        EXPECT_LT(active.Image().GetROI(0)->m_emiss, 0.0);
        EXPECT_EQ(warnings.seen, std::vector<std::string>{});
    }
}

// While a cell is being edited, the delete button removes a captured ROI, either the edited one or
// another. The edit must reach only the ROI it was opened on, or go away with it, and the grid
// must accept a new edit afterwards.
TEST(ToolWindow, AnEditReachesOnlyTheRoiWhoseCellWasOpened) {
    // The delete button takes no focus: pressed while a cell is edited, it
    // leaves the editor open. Numbers count ROIs from 1.
    struct Case {
        int edited;
        int deleted;
        int column;
        const char* typed;
    };
    const Case cases[] = {
        {2, 2, kColNote, "door"},
        {2, 2, kColEmiss, "0.5"},
        {3, 1, kColNote, "door"},
        {3, 1, kColEmiss, "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ROI " << c.edited << " edited, " << c.deleted
                                          << " deleted, column " << c.column);
        ActiveDoc active(3);
        EditorWarnings warnings;
        // ROI index 2 gets a note, so the rows also differ in the note column.
        active.Image().SetROINote(2, "roof");
        struct Seen {
            std::string note;
            double emiss, max;
        };
        // Each ROI's note, emissivity and max before the edit, to show afterwards that the others
        // are unchanged.
        std::vector<Seen> before;
        for (long i = 0; i < 3; ++i) {
            const ROI_ELEM* roi = active.Image().GetROI(i);
            before.push_back({roi->GetName(), roi->m_emiss, roi->m_max});
        }
        ShownGrid shown;
        shown.DoubleClick(c.edited - 1, c.column);
        shown.Paint();
        QLineEdit* editor = shown.Editor();
        ASSERT_NE(editor, nullptr);
        // Selecting all first makes the typed text replace what the cell held.
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        // What the picture captures is what the button deletes.
        for (long i = 0; i < 3; ++i)
            active.Image().SetRoiCaptured(i, i == c.deleted - 1 ? 1 : 0);
        // Only the ROI to delete is captured just before the press; PageButton(1) is Delete and
        // must be enabled while something is captured.
        QToolButton* del = shown.tool.PageButton(1);
        ASSERT_TRUE(del->isEnabled());
        QTest::mouseClick(del, Qt::LeftButton);
        shown.Paint();
        ASSERT_EQ(active.Image().GetNumROI(), 2);
        // The editor goes with its ROI's row; the Enter reaches what is left.
        QLineEdit* open = shown.Editor();
        // The editor is still open only when another ROI was deleted; then Return commits into it,
        // otherwise Return goes to the grid.
        EXPECT_EQ(open != nullptr, c.edited != c.deleted);
        QTest::keyClick(open ? static_cast<QWidget*>(open) : shown.grid, Qt::Key_Return);
        shown.Paint();
        EXPECT_EQ(shown.grid->rowCount(), 2);

        // now walks the remaining ROIs in order: with ROI 1 deleted, old index 1 becomes index 0
        // and its row shows "   1".
        long now = 0;
        for (long i = 0; i < 3; ++i) {
            if (i == c.deleted - 1)
                continue;
            const ROI_ELEM* roi = active.Image().GetROI(now);
            const int row = int(now++);
            EXPECT_EQ(Cell(shown.grid, row, kColNumber), QString::asprintf("%4ld", now));
            if (i == c.edited - 1) {
                if (c.column == kColNote)
                    EXPECT_EQ(roi->GetName(), c.typed);
                else
                    EXPECT_DOUBLE_EQ(roi->m_emiss, 0.5);
                // Trimmed, so padding in the cell's text does not affect the comparison.
                EXPECT_EQ(Cell(shown.grid, row, c.column).trimmed(),
                          c.column == kColNote ? QString::fromLatin1(c.typed)
                                               : QStringLiteral("0.50"));
                continue;
            }
            EXPECT_EQ(roi->GetName(), before[std::size_t(i)].note);
            EXPECT_EQ(roi->m_emiss, before[std::size_t(i)].emiss);
            EXPECT_EQ(roi->m_max, before[std::size_t(i)].max);
            EXPECT_EQ(Cell(shown.grid, row, kColNote),
                      QString::fromStdString(before[std::size_t(i)].note));
        }

        // The grid takes the next edit.
        shown.DoubleClick(1, kColNote);
        // The second row opens for a new note after the delete, so the grid has let go of the old
        // editor.
        shown.Paint();
        editor = shown.Editor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("attic"));
        QTest::keyClick(editor, Qt::Key_Return);
        shown.Paint();
        EXPECT_EQ(active.Image().GetROI(1)->GetName(), "attic");
        EXPECT_EQ(warnings.seen, std::vector<std::string>{});
    }
}

// Selecting row 1 captures ROI 2 and outlines it on the picture; deleting it must drop that
// outline and leave no valid selection, not only remove the ROI.
TEST(ToolWindow, DeletingRoisSelectedInTheGridTakesTheirOutlineOffThePicture) {
    ActiveDoc active(3);
    ShownGrid shown;
    CxImage& image = active.Image();
    // ROI 2 is the point (2, 2); the selection counts rows from the bottom.
    const auto outlined = [&image] {
        return image.SelectionIsValid() && image.SelectionIsInside(2, long(image.GetYFlip(2)));
    };
    shown.Click(1, kColNumber);
    ASSERT_EQ(image.GetROICaptured(1), 1);
    ASSERT_TRUE(outlined());
    QTest::mouseClick(shown.tool.PageButton(1), Qt::LeftButton);
    shown.Paint();
    ASSERT_EQ(image.GetNumROI(), 2);
    EXPECT_FALSE(outlined());
    EXPECT_FALSE(image.SelectionIsValid());
}

TEST(ToolWindow, HeaderClicksSortNumericColumnsByTheirValues) {
    // Three point ROIs at x on row 1 reading t, emissivity e (negative: the
    // image's); the numbers of the rows as an ascending sort shows them.
    struct Roi {
        long x;
        double t, e;
    };
    struct Case {
        int column;
        std::array<Roi, 3> rois;
        const char* ascending;
    };
    // Values are chosen so a text sort would differ. For X, 10, 9 and 2 sort numerically as ROIs
    // 3, 2, 1, while as text "10" < "2" < "9" would give 1, 3, 2. For Min, -0.70 < -0.20 < 0.40
    // gives "213", where text order gives "123".
    const Case cases[] = {
        {kColMean, {{{1, 21.95, -1}, {2, 21.17, -1}, {3, 21.50, -1}}}, "231"},
        {roigrid::kColMin, {{{1, -0.20, -1}, {2, -0.70, -1}, {3, 0.40, -1}}}, "213"},
        {kColEmiss, {{{1, 30, 0.70}, {2, 30, 0.95}, {3, 30, 0.80}}}, "132"},
        {roigrid::kColX, {{{10, 30, -1}, {9, 30, -1}, {2, 30, -1}}}, "321"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "column " << c.column);
        // An ActiveDoc with no ROIs; each case adds its own three on row 1.
        ActiveDoc active;
        CxImage& image = active.Image();
        for (const Roi& r : c.rois) {
            // The reading goes on the flipped row, so it sits under the point (x, 1).
            image.SetThermalValue(r.x, long(image.GetYFlip(1)), r.t);
            POINT p{r.x, 1};
            const long i = image.AddROI(1, &p);
            // Only positive emissivities are set; -1 leaves the image's own.
            if (r.e > 0)
                image.SetROIEmiss(i, r.e);
        }
        ShownGrid shown;
        QHeaderView* header = shown.grid->horizontalHeader();
        // The middle of the column's header section, in the header viewport's coordinates.
        const QPoint at(header->sectionViewportPosition(c.column) +
                            header->sectionSize(c.column) / 2,
                        header->height() / 2);
        const std::string up = c.ascending;
        // down is up reversed: "231" descending reads "132".
        const std::string down(up.rbegin(), up.rend());
        // Two clicks toggle the sort order; the expected string is picked from the indicator's
        // order, so the test does not rely on which order the first click gives.
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            shown.Paint();
            ASSERT_EQ(header->sortIndicatorSection(), c.column);
            std::string order;
            for (int row = 0; row < 3; ++row)
                order += Cell(shown.grid, row, kColNumber).trimmed().toStdString();
            EXPECT_EQ(order, header->sortIndicatorOrder() == Qt::AscendingOrder ? up : down);
        }
    }
}

TEST(ToolWindow, PaintsFollowTheImageWithoutTakingTheUsersPlaceInTheGrid) {
    ActiveDoc active(3);
    EditorWarnings warnings;
    ShownGrid shown;
    QTableWidget* grid = shown.grid;

    // A click leaves its cell current and its row selected over paints.
    shown.Click(2, kColEmiss);
    shown.Paint();
    // After a further paint the clicked cell is still current and ROI 3 still captured.
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, kColEmiss));
    EXPECT_EQ(active.Image().GetROICaptured(2), 1);

    // Changes made elsewhere show at the next paint: a note, a capture, a unit.
    active.Image().SetROINote(0, "roof");
    active.Image().SetRoiCaptured(0, 1);
    // Unit 1 shows 30 as 86.00, which is 30 * 9 / 5 + 32.
    dllVar.unit = 1;
    shown.Paint();
    EXPECT_EQ(Cell(grid, 0, kColNote), QStringLiteral("roof"));
    EXPECT_TRUE(grid->item(0, kColNumber)->isSelected());
    EXPECT_TRUE(grid->item(2, kColNumber)->isSelected());
    EXPECT_EQ(Cell(grid, 2, kColMax), QStringLiteral("86.00"));
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, kColEmiss));

    // While a note is edited the other rows follow the image, the edited row
    // and the editor stay, and a new ROI waits for the end of the edit.
    shown.DoubleClick(1, kColNote);
    QLineEdit* editor = shown.Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("door"));
    active.Image().SetROINote(0, "attic");
    // Row 1's own note changes under the open editor; the edit's "door" must win when it ends.
    active.Image().SetROINote(1, "wall");
    shown.Paint();
    EXPECT_EQ(Cell(grid, 0, kColNote), QStringLiteral("attic"));
    POINT p{20, 20};
    active.Image().AddROI(1, &p);
    shown.Paint();
    ASSERT_EQ(shown.Editor(), editor);
    EXPECT_EQ(grid->rowCount(), 3);
    // The end of the edit brings the paint that makes the new row.
    QTest::keyClick(editor, Qt::Key_Return);
    // Return ends the edit, and the row for the new ROI comes with a later paint, so the test
    // polls with WaitFor instead of checking at once.
    ASSERT_TRUE(WaitFor([grid] { return grid->rowCount() == 4; }));
    EXPECT_EQ(active.Image().GetROI(1)->GetName(), "door");
    EXPECT_EQ(Cell(grid, 1, kColNote), QStringLiteral("door"));

    // A removed ROI takes its row with it.
    active.Image().DelROI(0);
    // With index 0 gone the edited ROI is first, its note "door".
    shown.Paint();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(Cell(grid, 0, kColNote), QStringLiteral("door"));
    EXPECT_EQ(warnings.seen, std::vector<std::string>{});
}

// With five ROIs reading 10 to 50, ROIs 2 and 4 (indices 1 and 3) are captured and button 1
// deletes both, leaving ROIs 1, 3 and 5: row 1 now shows 30.00, and row 2 is numbered "   3" as
// the grid renumbers.
TEST(ToolWindow, DeleteRemovesTheCapturedRoisAndMaxMinButtonsAddPoints) {
    ActiveDoc active(5);
    MessageBoxRecorder boxes;
    CDlgTool tool;
    tool.FillRoiList();
    active.Image().SetRoiCaptured(1, 1);
    active.Image().SetRoiCaptured(3, 1);
    tool.OnButton(1);
    ASSERT_EQ(tool.RoiGrid()->rowCount(), 3);
    EXPECT_EQ(Cell(tool.RoiGrid(), 1, kColMax), QStringLiteral("30.00"));
    EXPECT_EQ(Cell(tool.RoiGrid(), 2, kColNumber), QStringLiteral("   3"));

    // B4 with nothing captured: the image maximum, then a complaint.
    tool.OnButton(4);
    ASSERT_EQ(active.Image().GetNumROI(), 4);
    // The added point is named after its reading: the hottest pixel is ROI 5's 50, above the 5.0
    // background.
    EXPECT_EQ(active.Image().GetROI(3)->GetName(), "Max:50.00");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Nessuna Selezione attiva");
    // B6 with nothing captured: only the image minimum, silently.
    tool.OnButton(6);
    EXPECT_EQ(active.Image().GetNumROI(), 5);
    EXPECT_EQ(boxes.texts.size(), 1u);
    // Five rows after both additions: each button refills the grid.
    EXPECT_EQ(tool.RoiGrid()->rowCount(), 5);

    // The live refresh writes the display unit.
    dllVar.unit = 1;
    tool.RefreshLiveView();
    // 50 in unit 1 is 50 * 9 / 5 + 32 = 122, and the refresh rewrites the point's name as well as
    // the cell.
    EXPECT_EQ(active.Image().GetROI(3)->GetName(), "Max:122.00");
    EXPECT_EQ(Cell(tool.RoiGrid(), 3, kColMax), QStringLiteral("122.00"));
}

// Each page sets the frame flags and the document's selection tool: the rectification page turns
// perspective on and picks the corner tool, the ROI page turns ROI tools back on and ends the
// selection, profiles set profile mode 2 and the field-of-view page sets it to -1.
TEST(ToolWindow, PagesSwitchTheFrameFlagsAndTheCornerTool) {
    ActiveDoc active(1);
    CDlgTool tool;
    tool.OnTabClick(tool::kPageRad);
    EXPECT_EQ(tool.Page(), tool::kPageRad);
    EXPECT_EQ(tool.Flags().roiToolOn, 0);
    EXPECT_EQ(tool.Flags().perspectiveOn, 1);
    EXPECT_EQ(active.doc->SelTool(), SEL_CORNERS);
    EXPECT_TRUE(tool.RatioSlider()->isVisibleTo(&tool));

    tool.OnTabClick(tool::kPageRoi);
    EXPECT_EQ(tool.Flags().roiToolOn, 1);
    EXPECT_EQ(tool.Flags().perspectiveOn, 0);
    EXPECT_EQ(active.doc->SelTool(), SEL_DONE);
    EXPECT_TRUE(tool.RoiGrid()->isVisibleTo(&tool));

    tool.OnTabClick(tool::kPageProfiles);
    EXPECT_EQ(tool.Flags().profileMode, 2);
    EXPECT_TRUE(tool.ProfileGraph()->isVisibleTo(&tool));
    EXPECT_FALSE(tool.PageButton(5)->isVisibleTo(&tool));
    EXPECT_EQ(tool.PageButton(4)->toolTip(), QStringLiteral("Next profile"));

    tool.OnTabClick(tool::kPageFov);
    EXPECT_TRUE(tool.HistogramGraph()->isVisibleTo(&tool));
    EXPECT_EQ(tool.Flags().profileMode, -1);

    // Enter and Esc never close the window; closing switches the ROI tools off.
    tool.OnTabClick(tool::kPageRoi);
    tool.show();
    // Keys are sent straight to the window; neither Return nor Escape may close it, as they would
    // close a plain QDialog.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&tool, &press);
        EXPECT_TRUE(tool.isVisible());
    }
    // Closing the window is what turns roiToolOn off, as checked next.
    tool.close();
    EXPECT_FALSE(tool.isVisible());
    EXPECT_EQ(tool.Flags().roiToolOn, 0);
}

// Every button a page shows carries its drawn icon and its tip, no text.
TEST(ToolWindow, PageButtonsShowTheirIconsAndTips) {
    ActiveDoc active(1);
    CDlgTool tool;
    int shown = 0;
    // Pages are numbered in a row from kPageRoi to kPageRad, so the loop visits each, checking
    // only the buttons that page shows.
    for (int page = tool::kPageRoi; page <= tool::kPageRad; ++page) {
        tool.OnTabClick(page);
        for (int b = 1; b <= tool::kButtonCount; ++b) {
            const QToolButton* button = tool.PageButton(b);
            if (!button->isVisibleTo(&tool))
                continue;
            SCOPED_TRACE(std::to_string(page) + "/" + std::to_string(b));
            ++shown;
            // Each button's iconId property names its SVG in the Qt resources; that file must
            // exist and the icon must have loaded.
            const QString resource =
                QStringLiteral(":/icons/%1.svg").arg(button->property("iconId").toInt());
            EXPECT_TRUE(QFile::exists(resource)) << resource.toStdString();
            EXPECT_FALSE(button->icon().isNull());
            EXPECT_TRUE(button->text().isEmpty());
            EXPECT_FALSE(button->toolTip().isEmpty());
        }
    }
    // Counts shown buttons across all pages, so the loop cannot pass by checking none.
    EXPECT_GE(shown, 20);

    // The preview window's three buttons too.
    CDlgPreview preview;
    const auto buttons = preview.findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 3);
    for (const QToolButton* button : buttons) {
        SCOPED_TRACE(button->toolTip().toStdString());
        EXPECT_TRUE(QFile::exists(
            QStringLiteral(":/icons/%1.svg").arg(button->property("iconId").toInt())));
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_TRUE(button->text().isEmpty());
    }
}

// Through a real CMainFrame: toggling opens the tool window with ROI tools on, page changes switch
// the frame's flag, each paint of an image view refreshes the buttons while the window is shown,
// button 5 runs the axis dialog, and closing clears the frame's flags.
TEST(ToolWindow, FrameOpensTheToolWindowAndItsButtonsReachTheDocument) {
    ActiveDoc active(1);
    theApp.m_wLangId = kLangEnglish;
    auto frame = std::make_unique<CMainFrame>();
    ConnectToolWindow(*frame);
    const FrameToolAnswers answers(*frame);
    frame->ToggleWindow(CMainFrame::Wnd::Tool);
    CDlgTool* tool = ToolWindowOf(*frame);
    ASSERT_NE(tool, nullptr);
    // Opening the tool window on its ROI page turns the frame's ROI tools on; the information page
    // turns them off.
    EXPECT_EQ(frame->m_bRoiToolOn, 1);
    EXPECT_EQ(tool->windowTitle(), QStringLiteral("Tools"));
    tool->OnTabClick(tool::kPageInfo);
    EXPECT_EQ(frame->m_bRoiToolOn, 0);
    tool->OnTabClick(tool::kPageRoi);
    // Each paint of the image view brings the buttons up to date.
    CquvaView view(active.doc.get());
    view.resize(60, 40);
    // Paints the view into an off-screen image, which is enough to run the paint's button refresh.
    auto paint = [&view] {
        QImage out(view.viewport()->size(), QImage::Format_RGB32);
        QPainter p(&out);
        view.PaintTo(p, out.rect());
    };
    active.doc->SetSelTool(SEL_METER_SCALE);
    paint();
    EXPECT_EQ(Enabled(*tool), "----5-");
    active.doc->SetSelTool(SEL_NONE);
    paint();
    EXPECT_NE(Enabled(*tool), "----5-");
    // Image Scale edits the image's coordinate system.
    int asked = 0;
    // The axis dialog is replaced by a counter that declines, so button 5 shows whether it asked;
    // it is cleared straight after.
    CQuvaDoc::SetAxisDialog([&asked](CQuvaDoc::AxisDialogData&) {
        ++asked;
        return false;
    });
    tool->OnButton(5);
    CQuvaDoc::SetAxisDialog(nullptr);
    EXPECT_EQ(asked, 1);
    tool->close();
    EXPECT_EQ(frame->ShownFlag(CMainFrame::Wnd::Tool), 0);
    EXPECT_EQ(frame->m_bRoiToolOn, 0);
    // A hidden tool window is left alone.
    active.doc->SetSelTool(SEL_METER_SCALE);
    paint();
    // The buttons keep the state from the last paint while the window was shown, so they are not
    // "----5-".
    EXPECT_NE(Enabled(*tool), "----5-");
}

// The note and visible windows take the active document's base name; the note reads the .txt file
// beside it.
TEST(ToolWindow, FrameOpensTheNoteAndVisibleWindowsOnTheActiveImage) {
    ActiveDoc active(0);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    active.doc->SetPathName(folder + "shot.sit", false);
    // The note file uses CRLF; the window shows plain newlines and writes CRLF back when closed.
    std::ofstream(folder + "shot.txt", std::ios::binary) << "seen on site\r\n";
    theApp.m_wLangId = kLangEnglish;
    auto frame = std::make_unique<CMainFrame>();
    ConnectToolWindow(*frame);

    frame->ToggleWindow(CMainFrame::Wnd::Note);
    // qobject_cast gives null when the frame's window for this kind is of another type.
    auto* note = qobject_cast<CDlgNote*>(frame->Window(CMainFrame::Wnd::Note));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(frame->ShownFlag(CMainFrame::Wnd::Note), 1);
    EXPECT_EQ(note->Edit()->toPlainText(), QStringLiteral("seen on site\n"));
    EXPECT_EQ(note->windowTitle(), QStringLiteral("Note (shot) "));

    frame->ToggleWindow(CMainFrame::Wnd::Visible);
    auto* visible = qobject_cast<CDlgVisible*>(frame->Window(CMainFrame::Wnd::Visible));
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->windowTitle(), QStringLiteral("Visible img  (shot) "));

    // Closing the note writes it and clears the frame's flag.
    note->Edit()->setPlainText(QStringLiteral("seen on site\nagain\n"));
    note->close();
    // Closing clears the frame's flag and writes the text with CRLF line ends.
    EXPECT_EQ(frame->ShownFlag(CMainFrame::Wnd::Note), 0);
    std::ifstream in(folder + "shot.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "seen on site\r\nagain\r\n");
}

// Save As under a new name: the information page names the new file at
// once, not when its tab is entered again.
TEST(ToolWindow, InformationPageNamesTheFileSavedAsAtOnce) {
    ActiveDoc active(0, false); // a picture: Save As renames its window
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    active.doc->SetPathName(folder + "shot.bmp", false);
    auto frame = std::make_unique<CMainFrame>();
    ConnectToolWindow(*frame);
    const FrameToolAnswers answers(*frame);
    // The frame's own answers for the panes, and the name the user gives.
    struct Answers {
        // Copies the fake windows before the hooks below are set and, when it goes, puts those
        // three hooks back; meanwhile pane questions go to a real FrameWindows.
        explicit Answers(CMainFrame& frame) : windows(frame), saved(FakeWindows()) {}
        ~Answers() {
            FakeWindows().paneShown = saved.paneShown;
            FakeWindows().invalidatePane = saved.invalidatePane;
            FakeWindows().promptImageFileName = saved.promptImageFileName;
        }
        FrameWindows windows;
        const FakeAppWindows saved;
    } panes(*frame);
    FakeAppWindows& fake = FakeWindows();
    fake.paneShown = [&](AppPane pane) { return panes.windows.PaneShown(pane); };
    fake.invalidatePane = [&](AppPane pane, bool erase) {
        panes.windows.InvalidatePane(pane, erase);
    };
    // The Save As prompt is answered with renamed.png in the same folder, with no dialog.
    fake.promptImageFileName = [&](std::string& path, unsigned, bool, int*) {
        path = folder + "renamed.png";
        return true;
    };
    frame->ToggleWindow(CMainFrame::Wnd::Tool);
    CDlgTool* tool = ToolWindowOf(*frame);
    ASSERT_NE(tool, nullptr);
    tool->OnTabClick(tool::kPageInfo);
    // processEvents lets pending updates reach the information page before its text is read.
    QApplication::processEvents();
    auto* info = tool->findChild<QPlainTextEdit*>();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(
        info->toPlainText().startsWith(QString::fromStdString("File[" + folder + "shot.bmp]")))
        << info->toPlainText().toStdString();

    // DoSave gets its name through the prompt hook above, and the document takes the new path, as
    // the assertion after it checks.
    EXPECT_TRUE(active.doc->DoSave({}, true));
    ASSERT_EQ(active.doc->GetPathName(), folder + "renamed.png");
    QApplication::processEvents();
    EXPECT_TRUE(
        info->toPlainText().startsWith(QString::fromStdString("File[" + folder + "renamed.png]")))
        << info->toPlainText().toStdString();
}

// A camera's photograph of 2592 x 1944: the visible window's panes show its
// format and size whole, the source as much as is left.
TEST(ToolWindow, VisibleWindowShowsTheSizeOfALargePhotographWhole) {
    // The photograph is written as shot.jpg beside shot.sit, the document's own path.
    ActiveDoc active(0);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    active.doc->SetPathName(folder + "shot.sit", false);
    CxImage photo;
    ASSERT_TRUE(photo.Create(2592, 1944, 24));
    ASSERT_TRUE(photo.Save(folder + "shot.jpg", kFormatJpg)) << photo.GetLastError();
    auto frame = std::make_unique<CMainFrame>();
    ConnectToolWindow(*frame);
    frame->ToggleWindow(CMainFrame::Wnd::Visible);
    auto* visible = qobject_cast<CDlgVisible*>(frame->Window(CMainFrame::Wnd::Visible));
    ASSERT_NE(visible, nullptr);
    QApplication::processEvents();
    // Pane 2 shows width, height and bit depth, here (2592x1944x24).
    EXPECT_EQ(visible->PaneText(2), QStringLiteral("(2592x1944x24)"));
    const QList<QLabel*> panes = visible->findChildren<QLabel*>();
    ASSERT_EQ(panes.size(), 3);
    // Each label's text, measured with the label's own font, must fit its room in pixels, so the
    // size pane is never cut.
    for (const QLabel* pane : panes) {
        EXPECT_LE(pane->fontMetrics().horizontalAdvance(pane->text()), LabelTextRoom(pane))
            << pane->text().toStdString();
        EXPECT_GT(pane->width(), 0);
    }
}

// The blend dialog is answered by DialogAnswerer: it moves the rotation slider, lets the timer
// apply it, then cancels; the image's mix rotation must be as before.
TEST(ToolWindow, VisibleWindowsEditButtonRunsTheBlendDialogOnTheActiveImage) {
    ActiveDoc active(0);
    auto frame = std::make_unique<CMainFrame>();
    ConnectToolWindow(*frame);
    frame->ToggleWindow(CMainFrame::Wnd::Visible);
    auto* visible = qobject_cast<CDlgVisible*>(frame->Window(CMainFrame::Wnd::Visible));
    ASSERT_NE(visible, nullptr);
    CxImage* image = active.doc->GetImage();
    const float rotation = image->GetMixRot();
    {
        DialogAnswerer<DlgMixImg> cancel([](DlgMixImg& dialog) {
            EXPECT_NE(dialog.Working(), nullptr);
            dialog.RotationSlider()->setValue(200);
            dialog.OnTimer();
            dialog.reject();
        });
        visible->OnEditBackground();
    }
    EXPECT_EQ(image->GetMixRot(), rotation) << "Cancel leaves the image as it was";
}

// Button 3 on the ROI page makes a new picture document saved beside the image as shot_R.jpg; on
// the information page it writes the temperature matrix under the name the prompt returns, leaving
// no dialog open.
TEST(ToolWindow, PictureAndMatLabButtonsRunTheExportsOfTheActiveImage) {
    ActiveDoc active(1);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    active.doc->SetPathName(folder + "shot.fff", false);
    // A local template given to theApp, so the new picture document is registered where the test
    // can count it; it is emptied and unset at the end.
    CMultiDocTemplate docs(85);
    theApp.m_pDocTemplate = &docs;
    const int savedType = theApp.m_nExportType;
    const std::string savedFolder = theApp.m_expFolder;
    theApp.m_nExportType = 6;
    theApp.m_expFolder = folder;
    auto frame = std::make_unique<CMainFrame>();
    ConnectToolWindow(*frame);
    const FrameToolAnswers answers(*frame);
    frame->ToggleWindow(CMainFrame::Wnd::Tool);
    CDlgTool* tool = ToolWindowOf(*frame);
    ASSERT_NE(tool, nullptr);
    std::vector<std::string> asked;
    FakeWindows().promptTxtFileName = [&](std::string& path, unsigned, bool) {
        asked.push_back(path);
        path = folder + "matrix.txt";
        return true;
    };
    // Dialogs already under the frame are counted, so the export can be shown to leave none
    // behind.
    const int dialogs = int(frame->findChildren<QDialog*>().size());

    // ROI page, B3: a new picture with the scale and the ROIs, saved beside the image.
    tool->OnTabClick(tool::kPageRoi);
    tool->OnButton(3);
    ASSERT_EQ(docs.GetDocuments().size(), 1u);
    EXPECT_EQ(docs.GetDocuments().front()->GetPathName(), folder + "shot_R.jpg");
    CxImage picture;
    ASSERT_TRUE(picture.Load(folder + "shot_R.jpg"));
    // Wider than the 32-pixel image, as the scale is added beside it; the height stays 24.
    EXPECT_GT(picture.GetWidth(), 32u);
    EXPECT_EQ(picture.GetHeight(), 24u);

    // Information page, B3: the temperature matrix under the name the user gives.
    tool->OnTabClick(tool::kPageInfo);
    tool->OnButton(3);
    // The prompt is offered the image's name with .txt before the answer replaces it.
    EXPECT_EQ(asked, std::vector<std::string>{folder + "shot.txt"});
    EXPECT_TRUE(std::filesystem::exists(folder + "matrix.txt"));
    EXPECT_EQ(frame->findChildren<QDialog*>().size(), dialogs);

    tool->close();
    // Documents are removed from the back until none are left, before the local template goes out
    // of scope.
    while (!docs.GetDocuments().empty())
        docs.RemoveDocument(docs.GetDocuments().back());
    theApp.m_pDocTemplate = nullptr;
    theApp.m_nExportType = savedType;
    theApp.m_expFolder = savedFolder;
    FakeWindows().promptTxtFileName = {};
}

// Opens a copy of a real thermal file, drags a rectangle from (10, 10) to (40, 30) with the
// selection controller, turns it into a ROI with button 2 and checks the grid's statistics against
// the image's own over the same pixels.
TEST(ToolWindow, RectangleOnAThermalFileReadsItsStatistics) {
    TestApp();
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("cam.fff")).toStdString();
    std::filesystem::copy_file(ORX_TESTDATA_DIR "/thermal/fff/frame_000000.fff", path);
    MessageBoxRecorder boxes;
    CQuvaDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CxImage* image = doc.GetImage();
    ASSERT_TRUE(image && image->IsThermalImage());
    auto saved = FakeWindows().activeDocument;
    FakeWindows().activeDocument = [&doc] { return &doc; };

    // A rectangle dragged with the view's tool from (10, 10) to (40, 30).
    doc.SetSelTool(SEL_RECT);
    SelectionController view(&doc);
    // The window's view offers what its tools drew.
    SelectionView shown(doc, view.State());
    SelectionController::Event e;
    e.leftHeld = true;
    e.image = POINT{10, 10};
    view.LButtonDown(e);
    view.MouseMove(e);
    e.image = POINT{40, 30};
    view.MouseMove(e);
    e.leftHeld = false;
    view.LButtonUp(e);
    // The finished rectangle holds five points.
    ASSERT_EQ(view.State().m_nPoints, 5);

    CDlgTool tool;
    tool.UpdateButtons();
    ASSERT_TRUE(tool.PageButton(2)->isEnabled());
    tool.OnButton(2);
    ASSERT_EQ(image->GetNumROI(), 1);
    // Turning the selection into a ROI empties the drawn points.
    EXPECT_EQ(view.State().m_nPoints, 0);
    double max = 0, min = 0, mean = 0, dev = 0;
    std::vector<POINT> pixels;
    // The rectangle covers rows 10 to 30 and columns 10 to 40 inclusive, 21 * 31 = 651 pixels,
    // each row flipped as the thermal layer counts from the bottom.
    for (long y = 10; y <= 30; ++y)
        for (long x = 10; x <= 40; ++x)
            pixels.push_back({x, long(image->GetYFlip(std::uint32_t(y)))});
    ASSERT_TRUE(image->GetThermalStat(pixels, &max, &min, &mean, &dev));
    // The expected texts use the same current units and formatting as the grid.
    const roigrid::DisplayUnits units = roigrid::CurrentUnits();
    EXPECT_EQ(Cell(tool.RoiGrid(), 0, roigrid::kColType), QStringLiteral("RECT"));
    EXPECT_EQ(Cell(tool.RoiGrid(), 0, kColMax).toStdString(), roigrid::TemperatureText(max, units));
    EXPECT_EQ(Cell(tool.RoiGrid(), 0, roigrid::kColMin).toStdString(),
              roigrid::TemperatureText(min, units));
    EXPECT_EQ(Cell(tool.RoiGrid(), 0, roigrid::kColMean).toStdString(),
              roigrid::TemperatureText(mean, units));
    FakeWindows().activeDocument = saved;
}

namespace {
// Adds a horizontal line ROI across row y (from the top); its profile is
// measured on the image.
void AddLine(CxImage& image, long y) {
    // Both points are on row y counted from the top.
    POINT p[2] = {{2, y}, {20, y}};
    image.AddROI(2, p);
}

// Indices of the graph points that carry a marker, in order.
std::vector<int> Markers(const CGraphCtrl* g) {
    std::vector<int> m;
    for (int i = 0; i < g->Model().GetCount(); ++i)
        if (g->Model().At(i).marker)
            m.push_back(i);
    return m;
}
} // namespace

// Three horizontal lines give three profiles; the page shows the first, then button 4 steps
// forward twice to the third.
TEST(ToolWindow, ProfilePageStepsThroughTheLinesOfTheImage) {
    ActiveDoc active;
    for (long y : {3, 8, 13})
        AddLine(active.Image(), y);
    CDlgTool tool;
    tool.OnTabClick(tool::kPageProfiles);
    tool.RefreshPage();
    EXPECT_EQ(tool.PageText()->text(), QStringLiteral("Profile 1/3"));
    EXPECT_EQ(tool.ProfileGraph()->Model().GetCount(),
              int(active.Image().GetROI(0)->m_profile.GetNumSamples()));
    // With profiles present buttons 1, 2 and 4 are enabled; with none left only 1 and 2 stay.
    EXPECT_EQ(Enabled(tool), "12-4--");
    tool.OnButton(4);
    tool.OnButton(4);
    tool.RefreshPage();
    EXPECT_EQ(tool.PageText()->text(), QStringLiteral("Profile 3/3"));
    EXPECT_EQ(tool.Flags().profileIndex, 2);
    EXPECT_EQ(tool.Flags().profileMode, 2);
    // The shown line goes: the one before it is shown instead.
    active.Image().DelROI(2);
    tool.RefreshPage();
    EXPECT_EQ(tool.PageText()->text(), QStringLiteral("Profile 2/2"));
    // The index falls back to 1, the last line that remains.
    EXPECT_EQ(tool.ProfileIndex(), 1);
    // A two-segment line marks where the second segment starts.
    POINT bend[3] = {{2, 20}, {12, 20}, {12, 10}};
    active.Image().DelROI(1);
    active.Image().DelROI(0);
    active.Image().AddROI(3, bend);
    // The kind is set to line and the ROI recalculated, so its profile is measured in two
    // segments.
    active.Image().GetROI(0)->m_kind = ROI_LINE;
    active.Image().ReCalcROI(active.Image().GetROI(0));
    tool.RefreshPage();
    const ROI_PROFILE& profile = active.Image().GetROI(0)->m_profile;
    ASSERT_EQ(profile.GetNumSeg(), 2);
    // The one marker sits at the first segment's sample count, the index where the second segment
    // begins.
    EXPECT_EQ(Markers(tool.ProfileGraph()), std::vector<int>{int(profile.segments[0].size())});

    active.Image().DestroyROI();
    tool.RefreshPage();
    EXPECT_EQ(tool.PageText()->text(), QStringLiteral("No profile"));
    EXPECT_EQ(Enabled(tool), "12----");
}

TEST(ToolWindow, HistogramAndInformationFollowTheActiveImage) {
    ActiveDoc active;
    CDlgTool tool;
    tool.OnTabClick(tool::kPageHistogram);
    tool.LogCheck()->setChecked(false);
    tool.RefreshPage();
    const GraphModel& g = tool.HistogramGraph()->Model();
    EXPECT_EQ(g.GetMode(), GraphModel::kBars);
    // With log off the bars sum to every pixel of the image, 32 * 24 = 768.
    double pixels = 0;
    for (int i = 0; i < 256; ++i)
        pixels += g.At(i).value;
    EXPECT_EQ(pixels, 32.0 * 24.0);
    // With the log scale on, the highest bar must stay below 4, although without it the bars sum
    // to 768.
    tool.LogCheck()->click();
    tool.RefreshPage();
    double logged = 0;
    for (int i = 0; i < 256; ++i)
        logged = std::max(logged, g.At(i).value);
    EXPECT_LT(logged, 4.0);

    tool.OnTabClick(tool::kPageInfo);
    tool.RefreshPage();
    EXPECT_TRUE(tool.InfoEdit()->isVisibleTo(&tool));
    EXPECT_FALSE(tool.InfoEdit()->toPlainText().isEmpty());
    // With no active document the information page is emptied; ActiveDoc's destructor puts the
    // hook back.
    FakeWindows().activeDocument = [] { return nullptr; };
    tool.RefreshPage();
    EXPECT_TRUE(tool.InfoEdit()->toPlainText().isEmpty());
}

TEST(ToolWindow, FovPageComputesFromTheDistanceAndTheDialog) {
    TestApp();
    const double distance = theApp.m_dista;
    theApp.m_camera = "Cam";
    theApp.m_fov_h = 21.7;
    theApp.m_fov_v = 16.4;
    theApp.m_pix_h = 320;
    theApp.m_pix_v = 240;
    theApp.m_dim_h = theApp.m_dim_v = 0;
    theApp.m_dista = 0.1;
    CDlgTool tool; // raises a stored distance below 0.3
    EXPECT_EQ(tool.DistanceEdit()->text(), QStringLiteral("0.3"));
    tool.OnTabClick(tool::kPageFov);
    tool.RefreshPage();
    EXPECT_EQ(tool.HistogramGraph()->Model().GetMode(), GraphModel::kDiagram);
    // A distance of 100 fills the field-of-view text at index 6 and labels the diagram with the
    // camera name.
    tool.DistanceEdit()->setText(QStringLiteral("100"));
    EXPECT_EQ(tool.FovTexts()[6], "118x119 mm");
    EXPECT_EQ(tool.HistogramGraph()->Model().Labels()[0], "Cam");
    // Setting 0.1 through the edit is stored as typed, unlike the raise to 0.3 on construction;
    // unreadable text such as "x" leaves the stored distance as it was.
    tool.DistanceEdit()->setText(QStringLiteral("0.1"));
    EXPECT_DOUBLE_EQ(theApp.m_dista, 0.1);
    tool.DistanceEdit()->setText(QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(theApp.m_dista, 0.1);
    tool.DistanceEdit()->setText(QStringLiteral("10"));
    int asked = 0;
    // The field-of-view dialog is replaced by a lambda that sets a 10 x 5 target and accepts.
    tool.editFov = [&](analysis::FovSettings& s) {
        ++asked;
        s.dimH = 10;
        s.dimV = 5;
        return true;
    };
    tool.OnButton(1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(theApp.m_dim_h, 10.0);
    EXPECT_EQ(tool.FovTexts()[7],
              "Target dimension: (H,V): 10.0x5.0 m   Image number > 3(H)x2(V) = 6");
    // Puts the target dimensions and the distance back for later tests.
    theApp.m_dim_h = theApp.m_dim_v = 0;
    theApp.m_dista = distance;
}

// The rectification page picks the corner tool and shows the ratio; button 2 builds a thermal
// preview named after the file from the document's corners, while corners in a line give a reason
// and no preview.
TEST(ToolWindow, RadPagePreviewsTheCorrectedImageOrSaysWhyNot) {
    ActiveDoc active;
    active.doc->SetPathName("/tmp/shot.sit", false);
    CDlgTool tool;
    tool.OnTabClick(tool::kPageRad);
    EXPECT_EQ(active.doc->SelTool(), SEL_CORNERS);
    EXPECT_EQ(tool.PageText()->text(), QStringLiteral("DH/DL 1.00 "));
    // The slider works in hundredths: 120 gives a ratio of 1.2, shown with two decimals.
    tool.RatioSlider()->setValue(120);
    EXPECT_DOUBLE_EQ(tool.Ratio(), 1.2);
    EXPECT_EQ(tool.PageText()->text(), QStringLiteral("DH/DL 1.20 "));
    // InitArc fills the perspective state from the image; flags[7] set to '1' must be reset to '0'
    // by the preview, and the rectangle ends at 31, the last column of a 32-wide image.
    active.Image().InitArc(active.view->state.m_Perspective);
    active.view->state.m_Perspective.flags[7] = '1';
    tool.OnButton(2);
    ASSERT_NE(theApp.GetPreviewImage(), nullptr);
    EXPECT_EQ(theApp.GetPreviewName(), "shot");
    EXPECT_TRUE(theApp.GetPreviewImage()->IsThermalImage());
    EXPECT_EQ(active.view->state.m_Perspective.flags[7], '0');
    EXPECT_EQ(active.view->state.m_Perspective.rect.right, 31);
    EXPECT_TRUE(tool.RadText()->toPlainText().startsWith(QStringLiteral("DATI OMOGRAFIA\n")));

    // Corners on a line: the reason shows and the preview is left alone.
    const CxImage* before = theApp.GetPreviewImage();
    ASF& a = active.view->state.m_Perspective;
    // The first horizontal line's end and the second one's start are put on the first start's row,
    // so the corners lie on one line.
    a.horizontal.end[0] = POINT{a.horizontal.start[0].x + 5, a.horizontal.start[0].y};
    a.horizontal.start[1] = POINT{a.horizontal.start[0].x + 10, a.horizontal.start[0].y};
    tool.OnButton(2);
    EXPECT_EQ(theApp.GetPreviewImage(), before);
    EXPECT_TRUE(tool.RadText()->toPlainText().contains(QStringLiteral("line")));
    tool.OnTabClick(tool::kPageRoi);
    EXPECT_EQ(active.doc->SelTool(), SEL_DONE);
    // The preview is cleared so later tests start without one.
    theApp.SetPreviewImage(nullptr, {});
}

TEST(ToolWindow, PressingEachPageButtonRunsItsCommand) {
    ActiveDoc active(3);
    MessageBoxRecorder boxes;
    CDlgTool tool;
    std::vector<tool::ButtonAction> ran;
    // runElsewhere records each command handed on instead of running it, so each case can check
    // what would run elsewhere.
    tool.runElsewhere = [&ran](tool::ButtonAction a) { ran.push_back(a); };
    int fovEdits = 0;
    // The field-of-view dialog is counted and declines; only the Fov page's button 1 asks it,
    // hence one edit in total.
    tool.editFov = [&fovEdits](analysis::FovSettings&) {
        ++fovEdits;
        return false;
    };
    using A = tool::ButtonAction;
    struct Case {
        int page, button;
        A elsewhere;  // the command handed to the windows of other layers
        int roiDelta; // what the window did itself to the image's ROIs
    };
    const Case cases[] = {
        {tool::kPageRoi, 3, A::ConvertScaleRoi, 0},
        {tool::kPageRoi, 4, A::None, +1}, // a point on the hottest pixel
        {tool::kPageRoi, 5, A::EditAxis, 0},
        {tool::kPageRoi, 6, A::None, +1}, // a point on the coldest pixel
        // The window snaps its own graphs, edits the field of view and
        // rectifies; without a frame or corners nothing else happens.
        {tool::kPageProfiles, 2, A::None, 0},
        {tool::kPageHistogram, 2, A::None, 0},
        {tool::kPageHistogram, 3, A::None, 0},
        {tool::kPageInfo, 3, A::ExportMatLab, 0},
        {tool::kPageInfo, 4, A::ExportExcel, 0},
        {tool::kPageInfo, 6, A::ExportWord, 0},
        // The mosaic page runs its own commands; with no mosaic nothing happens.
        {tool::kPageMosaic, 1, A::None, 0},
        {tool::kPageMosaic, 4, A::None, 0},
        {tool::kPageMosaic, 5, A::SetupGridAndBeginMosaic, 0},
        {tool::kPageMosaic, 6, A::None, 0},
        {tool::kPageFov, 1, A::None, 0},
        {tool::kPageFov, 2, A::None, 0},
        {tool::kPageFov, 3, A::None, 0},
        {tool::kPageRad, 1, A::None, 0},
        {tool::kPageRad, 2, A::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << c.page << " B" << c.button);
        tool.OnTabClick(c.page);
        ran.clear();
        // The ROI count before the press, compared after it with the case's roiDelta.
        const long before = active.Image().GetNumROI();
        // Enabling has its own test: here every button is pressed.
        tool.PageButton(c.button)->setEnabled(true);
        tool.PageButton(c.button)->click();
        // The vector holds exactly the expected command, or is empty when the window handled the
        // press itself.
        EXPECT_EQ(ran, c.elsewhere == A::None ? std::vector<A>{} : std::vector<A>{c.elsewhere});
        EXPECT_EQ(active.Image().GetNumROI() - before, c.roiDelta);
    }
    EXPECT_EQ(fovEdits, 1);
    tool.close();
}
