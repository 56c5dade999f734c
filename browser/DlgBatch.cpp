/*
 * Collects a batch run's choices: palette, temperature range, tasks, picture type, enlargement and
 * the checked thermal files of the project. It then runs them on a BatchRunner while the dialog
 * stays painted. DoModal calls OnInitDialog, which fills the widgets and calls the change handlers
 * itself, and then runs either exec or a runner set with SetModalRunner. OnRun checks the choices
 * and copies them into BatchChoices. It loops taking finished files in file order and logs each
 * one with a counter. The progress bar is updated as results come in. While m_running is set the
 * choices, Cancel, Esc and the close box are refused.
 */
#include "browser/DlgBatch.h"
#include "browser/DialogText.h"
#include "browser/FileCheckGrid.h"

#include "app/controls/CGridCtrl.h"
#include "app/core/BaseApp.h"
#include "app/core/JpegExif.h"
#include "app/core/MessageBox.h"
#include "app/core/PaletteFile.h"
#include "app/core/Utilities.h"
#include "app/imaging/CxFileName.h"
#include "document/Project.h"
#include "palette/CPalWnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace {
using dialog_text::Dlu;
using dialog_text::Text;
constexpr std::uint32_t kGridBackground = 0xE0FFFF; // RGB(255, 255, 224)
constexpr std::uint32_t kCheckedRow = 0xFF8080;     // RGB(128, 128, 255)
constexpr std::uint32_t kWhite = 0xFFFFFF;
// The gain mode whose minimum and maximum edits are used. It is the fifth item of the range combo,
// string 584.
constexpr int kManualRange = 4;
// The same string is the message box text and the grid row shown when there are no files.
constexpr unsigned kNoFileToProcess = 63397;

DlgBatch::ModalRunner& Runner() {
    // Empty by default, so DoModal calls exec unless a runner has been set.
    static DlgBatch::ModalRunner runner;
    return runner;
}

// Example: Dlu turns x 6, y 3 into 9 and 4 pixels (6 * 3 / 2 and 3 * 13 / 8, rounded down).
template <class W> W* Place(W* widget, int x, int y, int w, int h) {
    widget->setGeometry(Dlu(x, y, w, h));
    return widget;
}

// Two decimals with the padding trimmed, e.g. 36.6 gives "36.60".
QString Fixed2(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%4.2f", v);
    return QString::fromLatin1(text).trimmed();
}
} // namespace

DlgBatch::ModalRunner DlgBatch::SetModalRunner(ModalRunner run) {
    // The previous runner is returned so that the caller can put it back.
    std::swap(run, Runner());
    return run;
}

DlgBatch::DlgBatch(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Elaborazione batch"));
    setWindowIcon(QApplication::windowIcon());
    // 412x235 dialog units give a fixed 618x381 pixels.
    setFixedSize(Dlu(0, 0, 412, 235).size());
    // OnRun overwrites this with the number of checked files, which is also the progress total.
    m_fileCount = theApp.m_project ? theApp.m_project->GetFileCount() : 0;
    m_workers = BatchRunner::DefaultWorkers();

    auto* paletteGroup = Place(new QGroupBox(QStringLiteral("Palette"), this), 6, 3, 35, 225);
    // The numeric object names let OnInitDialog find these group boxes and retitle them from the
    // string table.
    paletteGroup->setObjectName(QStringLiteral("1095"));
    m_palStrip = Place(new CPalWnd(this), 13, 16, 20, 204);
    m_paletteCombo = Place(new QComboBox(this), 47, 7, 99, 12);
    auto* rangeGroup = Place(new QGroupBox(QStringLiteral("Range"), this), 45, 22, 101, 51);
    rangeGroup->setObjectName(QStringLiteral("1096"));
    m_minLabel = Place(new QLabel(QStringLiteral("T. Min"), this), 54, 30, 30, 8);
    m_minEdit = Place(new QLineEdit(this), 54, 39, 36, 12);
    m_maxLabel = Place(new QLabel(QStringLiteral("T. Max"), this), 104, 30, 30, 8);
    m_maxEdit = Place(new QLineEdit(this), 104, 39, 36, 12);
    m_rangeCombo = Place(new QComboBox(this), 53, 54, 87, 12);
    m_selectLabel = Place(new QLabel(QStringLiteral("Selezione"), this), 48, 77, 32, 8);
    m_allButton = Place(new QPushButton(QStringLiteral("Tutti"), this), 82, 75, 26, 11);
    m_clearButton = Place(new QPushButton(QStringLiteral("Clear"), this), 112, 75, 26, 11);
    m_grid = Place(new CGridCtrl(this), 48, 88, 357, 66);
    m_logLabel = Place(new QLabel(QStringLiteral("Informazioni di Log "), this), 48, 155, 97, 8);
    m_log = Place(new QPlainTextEdit(this), 47, 164, 358, 46);
    m_log->setReadOnly(true);
    m_progress = Place(new QProgressBar(this), 47, 213, 358, 15);
    auto* taskGroup = Place(new QGroupBox(QStringLiteral("Operazioni"), this), 149, 3, 132, 70);
    taskGroup->setObjectName(QStringLiteral("1097"));
    // An untitled frame around the two palette tasks and the picture type combo beside them.
    Place(new QGroupBox(this), 152, 21, 127, 33);
    m_tasks[0] =
        Place(new QCheckBox(QStringLiteral("Estrazione file visibile"), this), 155, 12, 115, 11);
    m_tasks[1] = Place(new QCheckBox(QStringLiteral("File con Palette"), this), 155, 28, 80, 11);
    m_tasks[2] = Place(new QCheckBox(QStringLiteral("File con Scala"), this), 155, 42, 79, 11);
    m_formatCombo = Place(new QComboBox(this), 237, 28, 39, 12);
    m_tasks[3] =
        Place(new QCheckBox(QStringLiteral("Conversione formato MatLab"), this), 155, 58, 124, 11);
    auto* scaleGroup = Place(new QGroupBox(QStringLiteral("Scala immagini"), this), 290, 3, 58, 70);
    scaleGroup->setObjectName(QStringLiteral("1098"));
    m_scale1 = Place(new QRadioButton(QStringLiteral("1:1"), this), 300, 17, 27, 10);
    m_scale15 = Place(new QRadioButton(QStringLiteral("1.5:1"), this), 300, 35, 33, 10);
    m_scale2 = Place(new QRadioButton(QStringLiteral("2:1"), this), 300, 53, 27, 10);
    m_start = Place(new QPushButton(QStringLiteral("Avvia "), this), 356, 7, 49, 16);
    m_start->setDefault(true);
    m_cancel = Place(new QPushButton(QStringLiteral("Annulla"), this), 355, 29, 50, 16);

    // Until a palette file is read the batch palette is the project's.
    if (theApp.m_project)
        m_colours = theApp.m_project->GetPalette();

    connect(m_start, &QPushButton::clicked, this, [this] { OnRun(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_allButton, &QPushButton::clicked, this, &DlgBatch::OnCheckAll);
    connect(m_clearButton, &QPushButton::clicked, this, &DlgBatch::OnUncheckAll);
    // activated fires only on a user's choice, not on setCurrentIndex, so OnInitDialog calls these
    // handlers itself.
    connect(m_paletteCombo, &QComboBox::activated, this, [this] { OnSelchangePalette(); });
    connect(m_rangeCombo, &QComboBox::activated, this, [this] { OnSelchangeRange(); });
    connect(m_formatCombo, &QComboBox::activated, this, [this] { OnSelchangeFormat(); });
    connect(m_grid, &CGridCtrl::gridClicked, this, &DlgBatch::OnGridClick);
    // A click on the check column's header checks every file, or clears them all when all are
    // already checked.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (col == 1)
            OnCheckHeaderClick();
    });
}

DlgBatch::~DlgBatch() = default;

void DlgBatch::OnInitDialog() {
    // Most texts set in the constructor are replaced here from the string table in the interface
    // language.
    setWindowTitle(Text(167));
    m_allButton->setText(Text(155));
    m_clearButton->setText(Text(156));
    m_maxLabel->setText(Text(157));
    m_minLabel->setText(Text(158));
    m_selectLabel->setText(Text(124));
    m_logLabel->setText(Text(159));
    findChild<QGroupBox*>(QStringLiteral("1095"))->setTitle(Text(160));
    findChild<QGroupBox*>(QStringLiteral("1096"))->setTitle(Text(161));
    findChild<QGroupBox*>(QStringLiteral("1097"))->setTitle(Text(162));
    findChild<QGroupBox*>(QStringLiteral("1098"))->setTitle(Text(163));
    m_start->setText(Text(202));
    m_cancel->setText(Text(201));
    m_tasks[0]->setText(Text(164));
    m_tasks[1]->setText(Text(165));
    m_tasks[2]->setText(Text(166));

    // Only the visible picture task starts checked.
    m_tasks[0]->setChecked(true);
    for (int i = 1; i < 4; ++i)
        m_tasks[static_cast<std::size_t>(i)]->setChecked(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    if (theApp.m_project)
        m_display = theApp.m_project->GetQuvaData();
    // Typed and shown in the display unit; kept in Celsius.
    m_minEdit->setText(Fixed2(theApp.CelsiusToUnit(m_display.GetRangeMin())));
    m_maxEdit->setText(Fixed2(theApp.CelsiusToUnit(m_display.GetRangeMax())));
    m_scale1->setChecked(true);

    m_paletteCombo->clear();
    std::vector<std::string> titles = ListPaletteFiles(theApp.m_palFolder);
    // The palettes are offered by title in sorted order, and the first one is loaded at once.
    std::sort(titles.begin(), titles.end());
    for (const std::string& title : titles)
        m_paletteCombo->addItem(QString::fromStdString(title));
    m_paletteCombo->setCurrentIndex(m_paletteCombo->count() > 0 ? 0 : -1);
    OnSelchangePalette();

    m_formatCombo->clear();
    m_formatCombo->addItems({QStringLiteral("JPG"), QStringLiteral("BMP"), QStringLiteral("TIF")});
    // BatchImg 4 selects BMP and 7 selects TIF. Any other value selects JPG, and OnSelchangeFormat
    // then writes it back as 6.
    m_formatCombo->setCurrentIndex(theApp.BatchImg == 4 ? 1 : theApp.BatchImg == 7 ? 2 : 0);
    OnSelchangeFormat();

    m_palStrip->ClearPalette();
    m_palStrip->SetPalette(m_colours.data());

    m_grid->SetDefaultBackground(kGridBackground);
    // The grid starts with two rows. FillFileRows rebuilds it once the project's files are known.
    FillGrid(2);
    LoadProjectFiles();
    FillFileRows();
    // Every listed file starts checked.
    SetAllChecks(true);

    m_rangeCombo->clear();
    // The five strings 580 to 584 are gain modes 0 to 4 in combo order. Index 4 is the manual
    // range.
    for (unsigned id = 580; id <= 584; ++id)
        m_rangeCombo->addItem(Text(id));
    m_rangeCombo->setCurrentIndex(1);
    OnSelchangeRange();
}

int DlgBatch::DoModal() {
    OnInitDialog();
    // A runner set with SetModalRunner replaces exec; OnInitDialog runs in either case.
    return Runner() ? Runner()(*this) : exec();
}

void DlgBatch::LoadProjectFiles() {
    m_paths.clear();
    m_names.clear();
    m_marks.clear();
    if (!theApp.m_project)
        return;
    std::string path, name;
    Project& prj = *theApp.m_project;
    // Only thermal files are listed. m_paths, m_names and m_marks stay parallel, one entry per
    // file.
    for (bool more = prj.GetFirstFile(path, name); more; more = prj.GetNextFile(path, name)) {
        if (!CxFileName(path).IsThermalFile())
            continue;
        m_paths.push_back(path);
        m_names.push_back(name);
        m_marks.push_back(0);
    }
}

void DlgBatch::FillGrid(int rows) {
    ResetFileCheckGrid(*m_grid, rows);
}

void DlgBatch::FillFileRows() {
    // Row 0 is the header and row i + 1 is file i. At least two rows are kept so that the message
    // has a row: 0 files give 2 rows and 3 files give 4.
    const int rows = std::max(static_cast<int>(m_paths.size()) + 1, 2);
    FillGrid(rows);
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        char number[16];
        // The number is right-aligned in four characters.
        std::snprintf(number, sizeof number, "%4d", r);
        m_grid->SetItemText(r, 0, QString::fromLatin1(number));
        m_grid->SetCheck(r, 1, false);
        m_grid->SetItemText(r, 2, QString::fromStdString(m_names[i]));
        ColourRow(r, false);
    }
    if (m_paths.empty()) {
        // Said in place of a row whose check box would belong to no file.
        m_grid->SetCellType(1, 1, CGridCtrl::CellType::Text);
        m_grid->SetItemText(1, 2, Text(kNoFileToProcess));
    }
}

void DlgBatch::ColourRow(int row, bool checked) {
    // All three columns of the row take the checked or plain colour.
    for (int c = 0; c < 3; ++c)
        m_grid->SetItemBackground(row, c, checked ? kCheckedRow : kWhite);
}

void DlgBatch::OnCheckAll() {
    SetAllChecks(true);
}

void DlgBatch::OnUncheckAll() {
    SetAllChecks(false);
}

void DlgBatch::SetAllChecks(bool check) {
    // Only a file's row has a check box.
    const int rows = static_cast<int>(m_paths.size());
    for (int r = 1; r <= rows; ++r) {
        m_grid->SetCheck(r, 1, check);
        ColourRow(r, check);
    }
    m_grid->viewport()->update();
}

void DlgBatch::OnGridClick(int row, int col) {
    // Only clicks on a file row's check column recolour it, using the check state the grid now
    // holds.
    if (col != 1 || row < 1 || row > static_cast<int>(m_paths.size()))
        return;
    ColourRow(row, m_grid->GetCheck(row, 1));
    m_grid->viewport()->update();
}

void DlgBatch::OnCheckHeaderClick() {
    // Example: with rows checked, unchecked and checked, anyUnchecked is true, so every row is
    // checked. If all rows are checked, all are cleared.
    bool anyUnchecked = false;
    for (int r = 1; r <= static_cast<int>(m_paths.size()); ++r)
        anyUnchecked = anyUnchecked || !m_grid->GetCheck(r, 1);
    SetAllChecks(anyUnchecked);
}

// Copies the grid's checks into m_marks and counts them. OnRun runs only the marked files.
int DlgBatch::ReadChecks() {
    int count = 0;
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        m_marks[i] = m_grid->GetCheck(static_cast<int>(i) + 1, 1) ? 1 : 0;
        count += m_marks[i];
    }
    return count;
}

void DlgBatch::OnSelchangePalette() {
    if (m_paletteCombo->currentIndex() < 0)
        return;
    m_paletteName = m_paletteCombo->currentText().toStdString();
    std::array<RGBQUAD, kPaletteMaxColors> colours{};
    // Only the first 256 of kPaletteMaxColors entries are used. If the file cannot be read, the
    // previous colours and strip stay as they were.
    if (!LoadPaletteFile(theApp.m_palFolder + m_paletteName + ".pal", 256, colours))
        return;
    std::copy_n(colours.begin(), 256, m_colours.begin());
    m_palStrip->SetPalette(m_colours.data());
}

void DlgBatch::OnSelchangeRange() {
    if (m_rangeCombo->currentIndex() < 0)
        return;
    // The combo's index is the gain mode itself.
    m_display.SetGainMode(m_rangeCombo->currentIndex());
    const bool manual = m_display.GetGainMode() == kManualRange;
    m_maxEdit->setEnabled(manual);
    m_minEdit->setEnabled(manual);
}

void DlgBatch::OnSelchangeFormat() {
    const int item = m_formatCombo->currentIndex();
    // Maps JPG, BMP and TIF to picture types 6, 4 and 7. The application keeps the choice for the
    // next time the dialog opens.
    theApp.BatchImg = item == 1 ? 4 : item == 2 ? 7 : 6;
}

void DlgBatch::Log(const std::string& text) {
    std::string crlf;
    // m_logText keeps CRLF line ends, so "a\nb" is stored as "a\r\nb". The text shown has no
    // carriage returns.
    for (const char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    m_logText += crlf;
    // Only the new text is laid out: setting the whole log again for every
    // line costs the interface thread more with each file of a long run.
    QTextCursor end(m_log->document());
    end.movePosition(QTextCursor::End);
    std::string shown = text;
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    end.insertText(QString::fromStdString(shown));
    // The last lines are the ones in view.
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

void DlgBatch::SetChoicesEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_paletteCombo, m_rangeCombo, m_formatCombo, m_allButton, m_clearButton, m_grid,
             m_tasks[0], m_tasks[1], m_tasks[2], m_tasks[3], m_scale1, m_scale15, m_scale2, m_start,
             m_cancel})
        w->setEnabled(on);
    // The range edits stay disabled after a run unless the gain mode is manual.
    const bool manual = on && m_display.GetGainMode() == kManualRange;
    m_maxEdit->setEnabled(manual);
    m_minEdit->setEnabled(manual);
}

void DlgBatch::reject() {
    // A run cannot be stopped halfway: Esc and Cancel wait for its end.
    if (m_running)
        return;
    QDialog::reject();
}

void DlgBatch::closeEvent(QCloseEvent* e) {
    // The close box is refused for the same reason as Esc and Cancel.
    if (m_running) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void DlgBatch::OnRun() {
    // The Start button is disabled during a run, and this check also covers a call that does not
    // come from the button.
    if (m_running)
        return;
    // The checks come in a fixed order, each with its own message: no thermal files, no task
    // chosen (string 144), then no file checked (string 145).
    if (m_paths.empty()) {
        ShowMessageBox(theApp.LoadResString(kNoFileToProcess), MB_OK);
        return;
    }
    BatchChoices choices;
    choices.visible = m_tasks[0]->isChecked();
    choices.palette = m_tasks[1]->isChecked();
    choices.paletteScale = m_tasks[2]->isChecked();
    choices.matLab = m_tasks[3]->isChecked();
    if (!choices.AnyTask()) {
        ShowMessageBox(theApp.LoadResString(144), MB_OK);
        return;
    }
    m_fileCount = ReadChecks();
    if (m_fileCount == 0) {
        ShowMessageBox(theApp.LoadResString(145), MB_OK);
        return;
    }
    // The edits hold the display unit and are converted to Celsius. ParseLeadingDouble reads the
    // number at the start of the text.
    m_display.SetRangeMax(
        theApp.UnitToCelsius(ParseLeadingDouble(m_maxEdit->text().toStdString())));
    m_display.SetRangeMin(
        theApp.UnitToCelsius(ParseLeadingDouble(m_minEdit->text().toStdString())));
    choices.f = m_scale15->isChecked() ? 1.5 : m_scale2->isChecked() ? 2.0 : 1.0;
    // Only 4 and 7 are kept as they are; any other value runs as JPG, type 6.
    choices.type = theApp.BatchImg == 4 || theApp.BatchImg == 7 ? theApp.BatchImg : 6;
    choices.colours = m_colours;
    choices.display = m_display;

    // Only the checked files go to the runner, in list order, so the log's counter runs over the
    // checked files alone.
    std::vector<std::string> paths, names;
    for (std::size_t i = 0; i < m_paths.size(); ++i)
        if (m_marks[i]) {
            paths.push_back(m_paths[i]);
            names.push_back(m_names[i]);
        }

    // This flag makes reject, closeEvent and a second OnRun refuse while the loop below runs.
    m_running = true;
    SetChoicesEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_progress->setValue(0);
    // Set up once here: the EXIF library is not safe to set up from the workers.
    PrepareExifForThreads();
    // The runner is local, so the run must end here before OnRun returns. Join waits for the
    // workers.
    BatchRunner runner;
    runner.Start(std::move(paths), std::move(names), std::move(choices), BatchTexts::Load(),
                 m_workers);
    int processed = 0;
    QEventLoop loop;
    do {
        // Paints and timers go on; input finds the choices disabled and Esc
        // or the close box refused.
        loop.processEvents(QEventLoop::AllEvents, 20);
        // Results arrive in file order. Example: the 3rd of 8 results logs "3/8 " before its text
        // and sets the progress bar to 3 * 100 / 8 = 37.
        for (auto& [index, text] : runner.TakeReady()) {
            ++processed;
            Log(std::to_string(processed) + "/" + std::to_string(m_fileCount) + " ");
            Log(text);
            m_progress->setValue(processed * 100 / m_fileCount);
        }
        // The end of the run is seen at once, not at the next look.
        if (!runner.Finished())
            runner.WaitForEnd(std::chrono::milliseconds(5));
    } while (!runner.Finished());
    runner.Join();
    QApplication::restoreOverrideCursor();
    // The choices are enabled again before m_running clears, so Cancel and Esc work again after
    // the run.
    SetChoicesEnabled(true);
    m_running = false;
}
