#include "browser/DlgGetMatrix.h"
#include "BrowserTestSupport.h"
#include "app/controls/CGridCtrl.h"
#include "app/core/BaseApp.h"
#include "browser/CZoomImageArea.h"

#include "support/QtApp.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace browsertest;

namespace {

class NewMosaicDialog : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        m_savedColours = theApp.m_palNumColors;
        theApp.m_palNumColors = 256;
        for (int i = 0; i < 256; ++i)
            theApp.m_palColors[std::size_t(i)] = RGBQUAD{0, 0, 255, 0}; // red
    }
    void TearDown() override { theApp.m_palNumColors = m_savedColours; }

    // n thermal files a0.sit, a1.sit ... in the folder.
    std::vector<std::string> Thermals(int n) {
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i) {
            const std::string name = "a" + std::to_string(i) + ".sit";
            dir.Thermal(name, 10.0 + i);
            paths.push_back(dir / name);
        }
        return paths;
    }
    // A dialog on the files with a cols x lines layout in an order, opened
    // and with every thumbnail made.
    void Open(DlgGetMatrix& dlg, const std::vector<std::string>& files, int cols, int lines,
              int order = 0) {
        dlg.m_inputFiles = files;
        dlg.m_matrix.SetCol(cols);
        dlg.m_matrix.SetLine(lines);
        dlg.m_matrix.SetType(order);
        dlg.OnInitDialog();
        dlg.show();
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsThumbThreadRunning(); }));
        QApplication::processEvents();
    }
    void Select(DlgGetMatrix& dlg, std::initializer_list<int> items) {
        for (int i : items)
            dlg.m_list->item(i)->setSelected(true);
    }
    static std::vector<std::pair<int, int>> Cells(const MatrixFile& m) {
        std::vector<std::pair<int, int>> out;
        int col = 0, line = 0;
        std::string file;
        for (int i = 0; m.GetCell(i, col, line, file); ++i)
            out.emplace_back(col, line);
        return out;
    }

    TempFolder dir;
    int m_savedColours = 0;
};

QRgb Pixel(const CxImage& image, long x, long y) {
    const std::uint8_t* p = image.GetBits(static_cast<std::uint32_t>(y)) + 3 * x;
    return qRgb(p[2], p[1], p[0]);
}

} // namespace

TEST_F(NewMosaicDialog, KeepsTheThermalFilesAndShowsTheirThumbnailsInARow) {
    std::vector<std::string> inputs = Thermals(3);
    dir.Picture("photo.jpg", kFormatJpg);
    dir.Touch("notes.txt");
    inputs.insert(inputs.begin() + 1, dir / "photo.jpg");
    inputs.push_back(dir / "notes.txt");

    DlgGetMatrix dlg;
    Open(dlg, inputs, 3, 3);
    ASSERT_EQ(dlg.m_files.size(), 3u);
    EXPECT_EQ(dlg.m_grid->GetRowCount(), 4);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(dlg.m_grid->GetItemText(r, 0), QString::number(r));
        EXPECT_EQ(dlg.m_grid->GetItemText(r, 2), QStringLiteral("a%1.sit").arg(r - 1));
        EXPECT_FALSE(dlg.m_grid->GetCheck(r, 1));
    }
    ASSERT_EQ(dlg.m_list->count(), 3);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(dlg.m_list->visualItemRect(dlg.m_list->item(j)).x(), 6 + 106 * j) << j;
    EXPECT_EQ(dlg.m_status->text(), QStringLiteral("Immagini disponibili: 3"));
    // The first file is current and previewed with its size; it has no
    // visible companion, so the visible area shows the light-grey placeholder.
    EXPECT_EQ(dlg.m_current, 0);
    EXPECT_TRUE(dlg.m_caption->text().startsWith(QStringLiteral("a0.sit: ")));
    EXPECT_TRUE(dlg.m_caption->text().endsWith(QStringLiteral("(32x24) ")));
    const QImage& vis = dlg.m_visArea->Shown();
    EXPECT_EQ(vis.pixel(vis.width() / 2, vis.height() / 3), qRgb(0xDC, 0xDC, 0xDC));
    const QImage& ir = dlg.m_irArea->Shown();
    EXPECT_EQ(ir.pixel(ir.width() / 2, ir.height() / 2), qRgb(255, 0, 0)); // the palette

    DlgGetMatrix one;
    Open(one, {inputs[0], dir / "photo.jpg"}, 3, 3);
    EXPECT_EQ(one.m_status->text(), QStringLiteral("Una immagine disponibile"));

    DlgGetMatrix none;
    Open(none, {dir / "photo.jpg"}, 3, 3);
    EXPECT_EQ(none.m_list->count(), 0);
    EXPECT_EQ(none.m_status->text().toStdString(), theApp.LoadResString(125));
}

// The thumbnails are made on a worker: a stop right after a start, or in the
// middle of the run, waits for it, and nothing arrives afterwards.
TEST_F(NewMosaicDialog, ThumbnailRunsStopAndAreJoinedEveryTime) {
    DlgGetMatrix dlg;
    Open(dlg, Thermals(12), 3, 3);
    for (int round = 0; round < 100; ++round) {
        // The run cannot end before the stop, however fast or slow the machine.
        const int held = round % 5;
        dlg.HoldThumbsUntilStopFrom(held);
        dlg.StartThumbThread();
        if (round % 3 == 1) { // stopped with thumbnails in the list
            ASSERT_TRUE(WaitUntil([&] { return dlg.m_list->count() == held; })) << round;
        }
        if (round % 3 == 2)
            QApplication::processEvents();
        ASSERT_TRUE(dlg.IsThumbThreadRunning()) << round;
        dlg.StopThumbThread();
        ASSERT_FALSE(dlg.IsThumbThreadRunning()) << round;
        QApplication::processEvents();
        ASSERT_EQ(dlg.m_list->count(), 0) << round;
    }
    // A run left alone still completes.
    dlg.HoldThumbsUntilStopFrom(-1);
    dlg.StartThumbThread();
    ASSERT_TRUE(WaitUntil([&] { return dlg.m_list->count() == 12; }));
    ASSERT_TRUE(WaitUntil([&] { return !dlg.IsThumbThreadRunning(); }));
    QApplication::processEvents();
    EXPECT_EQ(dlg.m_status->text(), QStringLiteral("Immagini disponibili: 12"));
    // Stopping after the end leaves the list alone.
    dlg.StopThumbThread();
    EXPECT_EQ(dlg.m_list->count(), 12);

    // A stop part way releases the thumbnails made so far, telling so: the
    // run is held at the third file until the stop is under way.
    DlgGetMatrix slow;
    Open(slow, {}, 3, 3);
    slow.m_files = Thermals(6);
    slow.m_selected.assign(slow.m_files.size(), 0);
    std::vector<std::string> lines;
    QObject::connect(slow.m_status, &QLineEdit::textChanged,
                     [&](const QString& t) { lines.push_back(t.toStdString()); });
    slow.HoldThumbsUntilStopFrom(2);
    slow.StartThumbThread();
    ASSERT_TRUE(WaitUntil([&] { return slow.m_list->count() == 2; }));
    ASSERT_TRUE(slow.IsThumbThreadRunning());
    slow.StopThumbThread();
    EXPECT_EQ(slow.m_list->count(), 0);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], theApp.LoadResString(137));
    EXPECT_EQ(lines[lines.size() - 2], theApp.LoadResString(138));
    EXPECT_EQ(lines.back(), "Release image buffer 1/2, please wait...");
    QApplication::processEvents();
    EXPECT_EQ(slow.m_list->count(), 0);
}

TEST_F(NewMosaicDialog, PlacingFillsTheLayoutAndLocksItsSettings) {
    DlgGetMatrix dlg;
    Open(dlg, Thermals(4), 2, 2);
    EXPECT_FALSE(dlg.m_addButton->isEnabled());
    Select(dlg, {0, 2});
    EXPECT_TRUE(dlg.m_grid->GetCheck(1, 1));
    EXPECT_TRUE(dlg.m_grid->GetCheck(3, 1));
    ASSERT_TRUE(dlg.m_addButton->isEnabled());

    dlg.m_addButton->click();
    EXPECT_EQ(Cells(dlg.m_matrix), (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    for (QWidget* off :
         {static_cast<QWidget*>(dlg.m_rowsEdit), static_cast<QWidget*>(dlg.m_colsEdit),
          static_cast<QWidget*>(dlg.m_redrawButton), static_cast<QWidget*>(dlg.m_orderButton)})
        EXPECT_FALSE(off->isEnabled());
    EXPECT_TRUE(dlg.m_removeButton->isEnabled());
    EXPECT_TRUE(dlg.m_emptyButton->isEnabled());
    EXPECT_FALSE(dlg.m_addButton->isEnabled()); // both picked files are in
    EXPECT_EQ(dlg.m_placed, (std::vector<char>{1, 0, 1, 0}));

    // Double-clicking a file that is not current makes it current, picks it
    // and places it.
    dlg.OnListDblClick(3);
    EXPECT_EQ(dlg.m_current, 3);
    EXPECT_EQ(dlg.m_matrix.GetCount(), 3);
    EXPECT_EQ(dlg.m_placed, (std::vector<char>{1, 0, 1, 1}));

    // Remove last: every pick is cleared, the files still in keep their mark.
    dlg.m_removeButton->click();
    EXPECT_EQ(dlg.m_matrix.GetCount(), 2);
    EXPECT_EQ(dlg.m_placed, (std::vector<char>{1, 0, 1, 0}));
    for (int r = 1; r <= 4; ++r)
        EXPECT_FALSE(dlg.m_grid->GetCheck(r, 1)) << r;
    EXPECT_TRUE(dlg.m_list->selectedItems().isEmpty());

    dlg.m_emptyButton->click();
    EXPECT_EQ(dlg.m_matrix.GetCount(), 0);
    EXPECT_TRUE(dlg.m_rowsEdit->isEnabled());
    EXPECT_TRUE(dlg.m_orderButton->isEnabled());
    EXPECT_FALSE(dlg.m_removeButton->isEnabled());
}

TEST_F(NewMosaicDialog, GridRowsTakeTheColourOfTheirState) {
    DlgGetMatrix dlg;
    Open(dlg, Thermals(3), 2, 1);
    dlg.m_tabs->setCurrentIndex(1);
    EXPECT_EQ(dlg.m_caption->text().toStdString(), theApp.LoadResString(134));
    EXPECT_EQ(DlgGetMatrix::GetRowColor(false, false), 0xFFFFFFu);
    EXPECT_EQ(DlgGetMatrix::GetRowColor(true, false), 0xFF8080u);
    EXPECT_EQ(DlgGetMatrix::GetRowColor(true, true), 0x8080FFu);
    EXPECT_EQ(DlgGetMatrix::GetRowColor(false, true), 0x8080FFu);

    // The header of the check column checks every row when one is clear,
    // and clears them all when none is.
    dlg.m_grid->SetCheck(2, 1, true);
    dlg.OnGridClick(2, 1);
    EXPECT_EQ(dlg.m_caption->text().toStdString(), theApp.LoadResString(135));
    EXPECT_TRUE(dlg.m_list->item(1)->isSelected());
    emit dlg.m_grid->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(dlg.m_selected, (std::vector<char>{1, 1, 1}));
    EXPECT_EQ(dlg.m_caption->text(), QStringLiteral("Select 3 files"));
    EXPECT_EQ(dlg.m_list->selectedItems().size(), 3);
    emit dlg.m_grid->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(dlg.m_selected, (std::vector<char>{0, 0, 0}));

    // All and None also say whether there is anything to add.
    dlg.m_allButton->click();
    EXPECT_EQ(dlg.m_selected, (std::vector<char>{1, 1, 1}));
    EXPECT_TRUE(dlg.m_addButton->isEnabled());
    dlg.m_noneButton->click();
    EXPECT_EQ(dlg.m_selected, (std::vector<char>{0, 0, 0}));
    EXPECT_FALSE(dlg.m_addButton->isEnabled());

    // Three picked for a layout of two: the third stays out, unplaced.
    dlg.m_allButton->click();
    dlg.OnAddFiles();
    EXPECT_EQ(dlg.m_matrix.GetCount(), 2);
    EXPECT_EQ(dlg.m_placed, (std::vector<char>{1, 1, 0}));
    EXPECT_FALSE(dlg.m_addButton->isEnabled());
    dlg.OnAddFiles();
    EXPECT_EQ(dlg.m_matrix.GetCount(), 2);
    // Background of the rows: placed, placed, picked.
    const std::uint32_t expected[] = {0x8080FF, 0x8080FF, 0xFF8080};
    for (int r = 1; r <= 3; ++r) {
        const QColor bg = dlg.m_grid->item(r - 1, 2)->background().color();
        const std::uint32_t ref = expected[r - 1];
        EXPECT_EQ(bg, QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int(ref >> 16))) << r;
    }
}

TEST_F(NewMosaicDialog, RowsAndColumnsTakeWholeNumbersUpToFifty) {
    DlgGetMatrix dlg;
    Open(dlg, Thermals(1), 3, 3);
    struct Case {
        const char* text;
        int cols;          // the layout's columns afterwards
        const char* shown; // the edit afterwards
    } cases[] = {
        {"4", 4, "4"},   {"50", 50, "50"},  {"51", 50, "50"},        {"130", 50, "50"},
        {"7x", 7, "7x"}, {"abc", 0, "abc"}, {"99999999999", 0, "0"}, {"2", 2, "2"},
    };
    for (const Case& c : cases) {
        dlg.m_colsEdit->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(dlg.m_matrix.GetCol(), c.cols) << c.text;
        EXPECT_EQ(dlg.m_colsEdit->text(), QString::fromLatin1(c.shown)) << c.text;
    }
    dlg.m_rowsEdit->setText(QStringLiteral("0"));
    EXPECT_FALSE(dlg.m_matrix.IsValid());
    EXPECT_EQ(dlg.m_zoomArea->GetImage(), nullptr); // nothing to show
    dlg.m_rowsEdit->setText(QStringLiteral("1"));
    dlg.m_colsEdit->setText(QStringLiteral("4"));
    ASSERT_NE(dlg.MosaicPreview(), nullptr);
    EXPECT_EQ(dlg.MosaicPreview()->GetWidth(), 480u);
    EXPECT_EQ(dlg.m_zoomArea->GetImage(), dlg.MosaicPreview());

    // Each press of the order button goes one on, empties the layout and
    // shows that order's picture; eight presses come back.
    std::set<int> icons;
    for (int press = 1; press <= 8; ++press) {
        dlg.m_orderButton->click();
        EXPECT_EQ(dlg.m_matrix.GetType(), press % 8);
        EXPECT_EQ(dlg.m_orderButton->property("icon_id").toInt(),
                  DlgGetMatrix::FillOrderIcon(press % 8));
        icons.insert(dlg.m_orderButton->property("icon_id").toInt());
    }
    EXPECT_EQ(icons.size(), 8u);
}

TEST_F(NewMosaicDialog, MosaicPreviewHasItsGridAndTheCellPictures) {
    DlgGetMatrix dlg;
    const std::vector<std::string> files = Thermals(1);
    dir.Touch("broken.sit", "not a thermogram");
    Open(dlg, files, 3, 2);
    dlg.m_matrix.AddCell(files[0], 0, 1);           // top-left cell
    dlg.m_matrix.AddCell(dir / "broken.sit", 2, 0); // stays grey
    dlg.OnUpdateMatrix();
    const CxImage& p = *dlg.MosaicPreview();
    ASSERT_EQ(p.GetWidth(), 360u);
    ASSERT_EQ(p.GetHeight(), 240u);
    const QRgb black = qRgb(0, 0, 0), grey = qRgb(190, 190, 190);
    // Slides are laid over the lines: these rows are clear of the one slide.
    for (long y : {5L, 60L, 230L}) {
        for (long x : {118L, 119L, 238L, 239L, 0L, 359L})
            EXPECT_EQ(Pixel(p, x, y), black) << x << ',' << y;
    }
    for (long x : {5L, 60L, 300L}) {
        for (long y : {118L, 119L, 0L, 239L})
            EXPECT_EQ(Pixel(p, x, y), black) << x << ',' << y;
        EXPECT_NE(Pixel(p, x, 117), black);
    }
    EXPECT_EQ(Pixel(p, 117, 60), grey);
    EXPECT_EQ(Pixel(p, 120, 60), grey);
    EXPECT_EQ(Pixel(p, 300, 60), grey); // the unreadable file's cell
    // The thermal file, rendered through the red palette, in the top-left
    // cell (rows count from the bottom); a small picture is not enlarged.
    EXPECT_EQ(Pixel(p, 10, 130), qRgb(255, 0, 0));
    EXPECT_EQ(Pixel(p, 60, 130), grey);
    EXPECT_EQ(Pixel(p, 60, 60), grey);

    // Shown as visible pictures, a file without one keeps its own rendering
    // rather than the configured palette.
    dlg.m_irVisButton->click();
    EXPECT_NE(Pixel(*dlg.MosaicPreview(), 10, 130), qRgb(255, 0, 0));
}

// The preview is made when the layout or the way it is shown changes, not
// on every paint.
TEST_F(NewMosaicDialog, PreviewIsRebuiltOnlyOnChanges) {
    DlgGetMatrix dlg;
    Open(dlg, Thermals(2), 2, 2);
    const int built = dlg.PreviewBuilds();
    for (int i = 0; i < 5; ++i) {
        dlg.repaint();
        dlg.m_zoomArea->viewport()->repaint();
    }
    dlg.resize(dlg.size() + QSize(40, 30));
    QApplication::processEvents();
    EXPECT_EQ(dlg.PreviewBuilds(), built);

    dlg.m_rowsEdit->setText(QStringLiteral("3"));
    EXPECT_EQ(dlg.PreviewBuilds(), built + 1);
    dlg.m_redrawButton->click();
    EXPECT_EQ(dlg.PreviewBuilds(), built + 2);
    dlg.m_irVisButton->click();
    EXPECT_EQ(dlg.PreviewBuilds(), built + 3);
    Select(dlg, {0});
    dlg.m_addButton->click();
    EXPECT_EQ(dlg.PreviewBuilds(), built + 4);
    dlg.m_removeButton->click();
    EXPECT_EQ(dlg.PreviewBuilds(), built + 5);
}

TEST_F(NewMosaicDialog, EnterAndTheSaveButtonConfirmEscapeCancels) {
    const std::vector<std::string> files = Thermals(1);
    for (int way = 0; way < 3; ++way) {
        DlgGetMatrix dlg;
        Open(dlg, files, 2, 2);
        dlg.activateWindow();
        if (way == 0) {
            dlg.m_saveButton->click();
        } else {
            QKeyEvent key(QEvent::KeyPress, way == 1 ? Qt::Key_Return : Qt::Key_Escape,
                          Qt::NoModifier);
            QApplication::sendEvent(&dlg, &key);
        }
        EXPECT_EQ(dlg.result(), way == 2 ? QDialog::Rejected : QDialog::Accepted) << way;
    }
}
