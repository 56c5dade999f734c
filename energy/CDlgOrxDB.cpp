/*
 * Builds and runs the audit window: eight tab pages over controls that are created on the dialog
 * itself rather than on the pages, shown and hidden by id in SelectTab through the kVisible,
 * kButtons and kHiddenByHide tables. The project, technician, wall and window records live in
 * theApp; the grid edits copies of them, and a tab's edits are stored when the tab is left, when
 * the window closes or before a button acts on them, with a refused text keeping the user on that
 * tab. The image tab reads and writes per-image audit data. The test-area tab draws a tree of
 * links with paired previews. The processing tab runs the calculation into an AuditLog, which
 * SyncLogControl mirrors into a read-only text box.
 */
#include "energy/CDlgOrxDB.h"

#include "app/controls/CTransparentStatic.h"
#include "app/controls/FileDialogs.h"
#include "app/controls/FittedText.h"
#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/FormatText.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "energy/AuditLogFiles.h"
#include "energy/DlgOrxExcel.h"
#include "energy/DlgOrxWord.h"
#include "energy/TestAreaProcessing.h"
#include "energy/model/CDBmemory.h"
#include "platform/thalix/CxImage.h"
#include "view/CImagePreview.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSizeGrip>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

using namespace audit_tabs;

namespace {

// Colours are packed with red in the low byte, the order SyncLogControl unpacks; the grid uses
// pale blue for read-only cells, white for editable ones and black for the text.
constexpr std::uint32_t kPaleBlue = 0xF0E7E0; // RGB(224, 231, 240)
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// Text of a string-table entry by id, loaded through the application.
std::string S(unsigned id) {
    return theApp.LoadResString(id);
}
// Converts as UTF-8, so accented captions and database texts keep their characters.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Dialog units of the template's 8-point font to pixels.
int Px(int x) {
    // Rounded to the nearest pixel: 544 units across give (1632 + 1) / 2 = 816 pixels.
    return (x * 3 + 1) / 2;
}
int Py(int y) {
    // Rounded to the nearest eighth: 228 units down give (2964 + 4) / 8 = 371 pixels.
    return (y * 13 + 4) / 8;
}

// The program's icons come with the frame; without them a button has none.
QIcon Icon(const QString& name) {
    // Icons are SVG resources under :/icons, named by the same number strings that kButtons and
    // the tree items use.
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

std::string ProjectName() {
    // Empty when no project is open, and that empty name is what the building rows and their store
    // then receive.
    return theApp.m_project ? theApp.m_project->GetName() : std::string();
}

// The controls each tab shows out of those SelectTab switches.
const std::vector<int> kSwitched = {1120, 1320, 1206, 1167, 1008, 1608, 1637, 1391,
                                    1393, 1194, 1192, 1200, 1195, 1201, 1203, 1196};
// Indexed by the tab's position, 0 to 7, in the order InitTabs adds the tabs; every id in
// kSwitched that the current tab does not list is hidden. At position 7, for example, only the log
// box 1206 stays shown out of kSwitched. Position 5 shows the two picture previews together with
// the combos, edits and captions beside them.
const std::array<std::vector<int>, 8> kVisible = {{
    {1120, 1320},
    {1120, 1320},
    {1120, 1320},
    {1120, 1167, 1008},
    {1120, 1167, 1008},
    {1320, 1608, 1637, 1391, 1393, 1194, 1192, 1200, 1195, 1201, 1203, 1196},
    {1320},
    {1206},
}};

// How a rule's button starts out: Off shows it disabled, to be enabled later by OnEntryChange
// (button 0) or OnGridSelChanged (button 1); On enables it; Results enables it only while
// theApp.m_bOrxResults is set.
enum class Enable { Off, On, Results };
struct ButtonRule {
    int tab;
    int button; // 0 to 5: 2330 to 2335
    Enable enable;
    const char* icon; // null: unchanged
    unsigned tip;
};
// SelectTab applies these after hiding and disabling all six buttons, so any button not listed for
// the current tab stays hidden. A tip of 0 would leave the tooltip as it was, because SetButton
// skips it.
const std::vector<ButtonRule> kButtons = {
    {3, 0, Enable::Off, "3240", 638},     {3, 1, Enable::Off, "3241", 625},
    {4, 0, Enable::Off, "3240", 638},     {4, 1, Enable::Off, "3241", 625},
    {5, 2, Enable::On, "891", 644},       {5, 3, Enable::On, "3242", 645},
    {6, 2, Enable::On, "889", 643},       {7, 0, Enable::On, "889", 640},
    {7, 1, Enable::Results, "2244", 641}, {7, 2, Enable::Results, "2243", 642},
    {7, 3, Enable::On, "3237", 627},      {7, 4, Enable::On, nullptr, 628},
    {7, 5, Enable::On, nullptr, 639},
};

// Everything that any tab may show; HideTabControls hides all of these before SelectTab and
// ShowHelpText show the current tab's own set.
const std::vector<int> kHiddenByHide = {1215, 1050, 2330, 2331, 2332, 2333, 2334, 2335, 1206, 1091,
                                        1092, 1093, 1094, 1167, 1008, 1320, 1608, 1637, 1643, 1640,
                                        1391, 1393, 1194, 1192, 1200, 1195, 1201, 1203, 1196};

} // namespace

// Each control is created on the dialog and placed in dialog units, and the object name c<id>
// together with the m_controls entry let Control, Show and SetText find it by id. A second Make
// with the same id would replace the map entry, leaving the earlier widget on screen but out of
// reach by id. Qt's parent ownership deletes the widgets along with the dialog.
template <typename W> W* CDlgOrxDB::Make(int id, int x, int y, int w, int h) {
    auto* widget = new W(this);
    widget->setObjectName(QStringLiteral("c%1").arg(id));
    widget->setGeometry(Px(x), Py(y), Px(w), Py(h));
    m_controls[id] = widget;
    return widget;
}

// A caption with its literal UTF-8 text; ShowHelpText and SetupWallEntry later overwrite many of
// these texts with string-table text.
CTransparentStatic* CDlgOrxDB::Label(int id, const char* text, int x, int y, int w, int h) {
    auto* label = Make<CTransparentStatic>(id, x, y, w, h);
    label->setText(QString::fromUtf8(text));
    return label;
}

CDlgOrxDB::CDlgOrxDB(QWidget* parent) : CResizeDlg(kTemplateId, parent) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8("Calcolo Trasmittanza"));
    resize(Px(544), Py(228));

    // The tab widget's pages stay empty, so switching tabs changes nothing on its own: SelectTab
    // shows and hides the controls by id.
    m_Tab = Make<QTabWidget>(1343, 3, 0, 541, 219);
    for (int i = 0; i < 6; ++i) {
        // The six tool buttons stack down the right side, 30 units apart; kButtons gives their
        // icons and tips for each tab.
        m_btn[std::size_t(i)] = Make<QToolButton>(2330 + i, 512, 17 + 30 * i, 24, 24);
        m_btn[std::size_t(i)]->setIconSize(QSize(24, 24));
    }
    m_cbEntry1 = Make<QComboBox>(1061, 9, 48, 127, 13);
    m_cbEntry2 = Make<QComboBox>(1062, 147, 48, 186, 13);
    // Editable so that a value can be typed, while NoInsert keeps typed text out of the item list;
    // the wall-id combo below is set up the same way.
    m_cbEntry2->setEditable(true);
    m_cbEntry2->setInsertPolicy(QComboBox::NoInsert);
    m_cbEntry3 = Make<QComboBox>(1063, 343, 48, 52, 13);
    m_cbEntry4 = Make<QComboBox>(1064, 401, 48, 94, 13);
    Label(1091, "Descrizione", 11, 37, 102, 8);
    Label(1092, "Descrizione", 149, 38, 134, 8);
    Label(1093, "Descrizione", 344, 38, 50, 8);
    Label(1094, "Spessore", 402, 38, 93, 8);
    Label(1167, "Descrizione", 10, 23, 55, 8);
    m_edDescr = Make<QLineEdit>(1008, 69, 21, 264, 12);
    Label(1171, "Sup. m2", 410, 23, 37, 8);
    m_edSurface = Make<QLineEdit>(1042, 451, 20, 44, 12);
    Label(1168, "U (Wm2K)", 412, 48, 39, 8);
    m_edU = Make<QLineEdit>(1041, 451, 47, 44, 12);
    // The 1320 caption doubles as a boxed frame for the help text. Lowering it and then the tab
    // widget puts the tab at the very bottom and the frame just above it, behind every other
    // control.
    auto* frame = Label(1320, "Statico", 8, 17, 527, 47);
    frame->setFrameShape(QFrame::Box);
    frame->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    frame->lower();
    m_Tab->lower();
    m_Grid = Make<CGridCtrl>(1120, 7, 72, 530, 142);
    // Kept only in m_controls, and OpenTallEnough leaves it out when it looks for the lowest
    // control.
    auto* sizeBox = Make<QSizeGrip>(1386, 529, 220, 15, 8);
    (void)sizeBox;
    m_cbImage = Make<QComboBox>(1391, 16, 74, 159, 13);
    m_prevThermal = Make<CImagePreview>(1608, 15, 93, 160, 120);
    m_prevVisible = Make<CImagePreview>(1637, 188, 92, 160, 120);
    m_cbSide = Make<QComboBox>(1393, 357, 74, 132, 13);
    Label(1195, "Temperatura Ambiente (°C)", 357, 97, 86, 8);
    m_edAirTemp = Make<QLineEdit>(1192, 449, 95, 40, 14);
    Label(1200, "Altezza parete interna (m)", 358, 124, 80, 8);
    m_edHeight = Make<QLineEdit>(1194, 450, 121, 40, 14);
    Label(1201, "ID parete", 359, 148, 30, 8);
    m_cbWallId = Make<QComboBox>(1196, 394, 145, 94, 12);
    m_cbWallId->setEditable(true);
    m_cbWallId->setInsertPolicy(QComboBox::NoInsert);
    m_stUnitNote = Make<QLabel>(1203, 358, 167, 130, 45);
    m_stUnitNote->setFrameShape(QFrame::Box);
    m_stUnitNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Checkable; its checked state decides whether ProcessTestAreas asks for the detailed summary.
    m_btnDetail = Make<QToolButton>(1050, 425, 15, 77, 12);
    m_btnDetail->setCheckable(true);
    m_btnDetail->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_btnDetail->setText(QString::fromUtf8("Dettaglio risultati"));
    // The box is only a view of m_log and SyncLogControl writes its text, so the user cannot edit
    // it and no undo history is kept.
    m_Log = Make<QTextEdit>(1206, 7, 28, 495, 187);
    m_Log->setReadOnly(true);
    m_Log->setUndoRedoEnabled(false);
    m_Tree = Make<QTreeWidget>(1215, 7, 67, 164, 146);
    m_Tree->setHeaderHidden(true);
    Label(1220, "Statico", 175, 78, 160, 11);
    m_prevInside = Make<CImagePreview>(1643, 175, 93, 160, 120);
    Label(1222, "Statico", 338, 78, 160, 11);
    m_prevOutside = Make<CImagePreview>(1640, 338, 93, 160, 120);

    // Every tab change goes through SelectTab, which stores the tab being left before showing the
    // new one.
    connect(m_Tab, &QTabWidget::currentChanged, this, [this] { SelectTab(); });
    connect(m_Grid, &CGridCtrl::selectionRangeChanged, this, [this] { OnGridSelChanged(); });
    // The first two combos serve both entry tabs, so each handler dispatches on the tab that is
    // open when an item is activated.
    connect(m_cbEntry1, &QComboBox::activated, this, [this] {
        if (m_nCurTab == kWalls)
            OnWallTypeChosen();
        else if (m_nCurTab == kWindows)
            OnWindowEntryChosen();
    });
    connect(m_cbEntry2, &QComboBox::activated, this, [this] {
        if (m_nCurTab == kWalls)
            OnWallChosen();
        else if (m_nCurTab == kWindows)
            OnWindowEntryChosen();
    });
    connect(m_cbEntry3, &QComboBox::activated, this, [this] { OnThicknessChosen(); });
    // Any edit of the description, U or surface box checks again whether the add button may be
    // enabled.
    for (QLineEdit* edit : {m_edDescr, m_edU, m_edSurface})
        connect(edit, &QLineEdit::textChanged, this, [this] { OnEntryChange(); });
    // currentIndexChanged also fires when code changes the index, which is why UpdateImageTab
    // blocks this combo's signals while it fills the list.
    connect(m_cbImage, &QComboBox::currentIndexChanged, this, [this] { OnImageChosen(); });
    connect(m_cbSide, &QComboBox::activated, this, [this] { OnSideChosen(); });
    connect(m_cbWallId, &QComboBox::activated, this, [this] { OnWallIdChosen(); });
    connect(m_Tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { OnTreeClick(item); });
    connect(m_Tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnTreeDblClk(item); });
    connect(m_btn[0], &QToolButton::clicked, this, [this] { OnTabButton1(); });
    connect(m_btn[1], &QToolButton::clicked, this, [this] { OnTabButton2(); });
    connect(m_btn[2], &QToolButton::clicked, this, [this] { OnTabButton3(); });
    connect(m_btn[3], &QToolButton::clicked, this, [this] { OnTabButton4(); });
    connect(m_btn[4], &QToolButton::clicked, this, [this] { OnTabButton5(); });
    connect(m_btn[5], &QToolButton::clicked, this, [this] { OnTabButton6(); });
    // The log calls this back after every change so the text box mirrors it; the destructor drops
    // the hook.
    m_log.changed = [this] { SyncLogControl(); };

    // Double-clicking a file leaf does nothing until a caller replaces this handler; by default
    // the tool-pane button calls into the application.
    openDocument = [](const std::string&) {};
    showToolPane = [] { theApp.ShowToolPane(); };
    // Runs last, because its anchoring rules and its tab setup look up controls by id and need
    // every one of them to exist.
    OnInitDialog();
}

CDlgOrxDB::~CDlgOrxDB() {
    // Detaches the callback set in the constructor before the members are destroyed.
    m_log.changed = nullptr;
}

QWidget* CDlgOrxDB::Control(int id) const {
    // Null for an id that was never made, in which case Show and SetText do nothing.
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CDlgOrxDB::resizeEvent(QResizeEvent* event) {
    CResizeDlg::resizeEvent(event);
    if (!m_prevInside || !m_prevOutside)
        return;
    // The pair's pictures share the growth by halves: an odd pixel would
    // draw the same size of image at two scales.
    const int w = std::min(m_prevInside->width(), m_prevOutside->width());
    const int h = std::min(m_prevInside->height(), m_prevOutside->height());
    for (CImagePreview* preview : {m_prevInside, m_prevOutside})
        if (preview->size() != QSize(w, h))
            preview->resize(w, h);
}

void CDlgOrxDB::showEvent(QShowEvent* event) {
    CResizeDlg::showEvent(event);
    // The first show comes after the controls were fitted to their texts,
    // which may have moved them down past the tab's frame.
    if (!m_bOpened) {
        // Only the first show runs this fitting; later shows skip it.
        m_bOpened = true;
        OpenTallEnough();
        // Again once the fitting the show started is over: on a small screen
        // it may move the controls onto a page that scrolls.
        QMetaObject::invokeMethod(
            this, [this] { OpenTallEnough(); }, Qt::QueuedConnection);
    } else if (m_nCurTab < 0) {
        // A project opened while the window was hidden: its tab shows what
        // the new project holds.
        SelectTab();
    }
}

void CDlgOrxDB::OpenTallEnough() {
    QWidget* page = m_Tab->parentWidget();
    // Finds the lowest bottom edge among the controls on the tab's own page, leaving out the tab
    // itself and the corner size grip.
    int bottom = 0;
    for (const auto& [id, control] : m_controls)
        if (control != m_Tab && control->parentWidget() == page &&
            !qobject_cast<QSizeGrip*>(control))
            bottom = std::max(bottom, control->geometry().bottom() + 1);
    // Below the lowest control the template's margin to the tab's frame.
    const int grow = std::max(0, bottom + Py(219) - Py(215) - (m_Tab->geometry().bottom() + 1));
    HoldAnchors(true);
    m_Tab->setGeometry(m_Tab->geometry().adjusted(0, 0, 0, grow));
    // Without a scroll area the window needs exactly the tab's growth added to its height.
    int need = height() + grow;
    // When the page is not the dialog itself, its grandparent is tested, since a scroll area is
    // the parent of the viewport that holds the page.
    if (auto* area = page != this ? qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget())
                                  : nullptr) {
        // The page scrolls: the window shows it whole as far as the screen
        // allows, with the scroll bar across it when it is wider.
        page->setMinimumHeight(page->minimumHeight() + grow);
        page->resize(page->width(), std::max(page->height(), page->minimumHeight()));
        need = page->minimumHeight();
        if (page->minimumWidth() > area->viewport()->width())
            need += area->horizontalScrollBar()->sizeHint().height();
    }
    // Empty when no screen is known, which leaves need uncapped.
    const QRect free = screen() ? screen()->availableGeometry() : QRect();
    if (!free.isEmpty())
        need = std::min(need, free.height() - (frameGeometry().height() - height()));
    // The window only ever grows here; a window that is already tall enough keeps its size.
    if (need > height()) {
        setMinimumHeight(std::max(minimumHeight(), need));
        resize(width(), need);
        if (!free.isEmpty() && frameGeometry().bottom() > free.bottom())
            move(x(), std::max(free.top(), y() - (frameGeometry().bottom() - free.bottom())));
    }
    HoldAnchors(false);
}

// CTransparentStatic is tested before QLabel so that it gets its own SetWindowText. Combos,
// buttons and unknown ids are left unchanged.
void CDlgOrxDB::SetText(int id, const std::string& text) {
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<CTransparentStatic*>(w))
        label->SetWindowText(Q(text));
    else if (auto* plain = qobject_cast<QLabel*>(w))
        plain->setText(Q(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(Q(text));
}

void CDlgOrxDB::Show(int id, bool shown) {
    if (QWidget* w = Control(id))
        w->setVisible(shown);
}

std::string CDlgOrxDB::ComboText(QComboBox* box) const {
    return box->currentText().toStdString();
}

void CDlgOrxDB::OnInitDialog() {
    CResizeDlg::OnInitDialog();
    // The string-table title replaces the literal title set in the constructor.
    setWindowTitle(Q(S(695)));
    // Registers each listed control with the resize rules in one call; the four trailing numbers
    // default to −1 when a rule does not give them.
    auto rule = [this](std::initializer_list<int> ids, int l, int r, int t, int b, unsigned flag,
                       double h1 = -1, double h2 = -1, double v1 = -1, double v2 = -1) {
        for (int id : ids)
            AddControl(id, Control(id), l, r, t, b, flag, h1, h2, v1, v2);
    };
    rule({1206, 1120}, 1, 1, 1, 1, 1);
    rule({1343}, 1, 1, 1, 1, 0);
    rule({1386}, 2, 2, 2, 2, 1);
    rule({2330, 2330, 2331, 2332, 2333, 2334, 2335}, 2, 2, 0, 0, 1);
    rule({1203, 1200, 1195, 1201}, 2, 2, 0, 0, 0);
    rule({1194, 1192, 1196, 1393}, 2, 2, 0, 0, 1);
    rule({1608, 1643}, 5, 5, 5, 5, 0, 0, 0.5, 0, 1.0);
    rule({1637, 1640}, 5, 5, 5, 5, 0, 0.5, 0.5, 0, 1.0);
    // The captions keep their line above the pictures: they widen with them
    // but never grow down over them.
    rule({1220}, 5, 5, 0, 0, 0, 0, 0.5);
    rule({1222}, 5, 5, 0, 0, 0, 0.5, 0.5);
    rule({1215}, 5, 5, 5, 5, 1, 0, 0, 0, 1.0);

    // Flat buttons. SelectTab replaces the icons and tips set below for each tab through kButtons.
    for (QToolButton* b : m_btn)
        b->setAutoRaise(true);
    m_btn[1]->setIcon(Icon(QStringLiteral("3241")));
    m_btn[1]->setToolTip(Q(S(625)));
    m_btn[2]->setIcon(Icon(QStringLiteral("2243")));
    m_btn[2]->setToolTip(Q(S(626)));
    m_btn[3]->setIcon(Icon(QStringLiteral("3237")));
    m_btn[3]->setToolTip(Q(S(627)));
    m_btn[4]->setIcon(Icon(QStringLiteral("891")));
    m_btn[4]->setToolTip(Q(S(628)));
    m_btn[5]->setIcon(Icon(QStringLiteral("2231")));
    m_btn[5]->setToolTip(Q(S(629)));

    // The catalogues are read once, when the window opens: window glasses, wall types, the walls
    // of type 1, boundaries and the U values for id 1. The entry combos therefore have contents
    // before any type is chosen. Without a table database they stay empty.
    if (CDBmemory* tab = theApp.DBtab.get()) {
        tab->ReadFinestreTab(m_WindowCatalogue);
        tab->ReadTipiParete(m_WallTypes);
        tab->ReadParetiTab(m_WallsOfType, 1);
        tab->ReadConfini(m_Boundaries, 1);
        tab->ReadUParete(m_UByThickness, 1);
    }
    // Loads technician record "1" into theApp for the technician tab.
    if (CDBmemory* mem = theApp.DBmem.get())
        mem->ReadTecnico("1", theApp.m_Tecnico);

    // The grid has to be in its base layout before InitTabs, because the SelectTab call there
    // fills it.
    InitGrid();
    InitTabs();
    // The log gets a pale blue background, the same colour as the read-only grid cells.
    QPalette pal = m_Log->palette();
    pal.setColor(QPalette::Base, QColor(224, 231, 240));
    m_Log->setPalette(pal);
    HideSizeGrip();
    // Starts with empty previews and captions; the tree itself is built only when its tab is
    // shown.
    InitTestAreaTree();
}

void CDlgOrxDB::InitGrid() {
    m_Grid->SetDefaultBackground(0xE0FFFF); // RGB(255, 255, 224)
    m_Grid->setDragEnabled(false);
    // One whole row at a time, because OnGridSelChanged takes the selection's first row as the
    // record to delete.
    m_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Grid->setShowGrid(true);
    m_Grid->setSortingEnabled(false);
    m_Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_Grid->horizontalHeader()->setStretchLastSection(true);
    // Leaves a header row and one empty row, with blank titles, until a tab lays the grid out.
    LayoutFieldGrid(2, {}, {});
}

void CDlgOrxDB::InitTabs() {
    // Blocked so that adding pages does not call SelectTab once per page while the tabs are still
    // incomplete; the single call at the end shows the first tab.
    const QSignalBlocker block(m_Tab);
    for (int i = 0; i < 8; ++i) {
        auto* page = new QWidget(m_Tab);
        // Captions run "1 - …" to "8 - …" with string-table names 630 to 637; the grid headers of
        // the first three tabs reuse 630 to 632.
        m_Tab->addTab(page, Icon(QStringLiteral("2211-1")),
                      Q(FormatPrintf("%d - %s", i + 1, S(630 + unsigned(i)).c_str())));
    }
    m_Tab->setCurrentIndex(0);
    m_Tab->show();
    SelectTab();
}

void CDlgOrxDB::LayoutFieldGrid(int rows, const std::string& header0, const std::string& header1) {
    // The row count includes the header row, so callers pass the number of fields plus one.
    // Setting one row and zero columns first drops every cell of the old layout, so no text,
    // colour or read-only state carries over into the new tab.
    m_nGridCols = 2;
    m_Grid->clearSelection();
    m_Grid->SetRowCount(1);
    m_Grid->SetColumnCount(0);
    m_Grid->SetColumnCount(2);
    m_Grid->SetRowCount(rows);
    m_Grid->SetHeaderText(0, Q(header0));
    m_Grid->SetHeaderText(1, Q(header1));
    m_Grid->SetColumnWidth(0, 200);
    m_Grid->SetColumnWidth(1, 200);
}

void CDlgOrxDB::LayoutListGrid(int rows) {
    // Takes the columns from m_columns, which ShowWallTab or ShowWindowTab sets before this runs.
    m_nGridCols = int(m_columns.size());
    m_Grid->clearSelection();
    m_Grid->SetRowCount(1);
    m_Grid->SetColumnCount(0);
    m_Grid->SetColumnCount(m_nGridCols);
    m_Grid->SetRowCount(rows);
    for (int i = 0; i < m_nGridCols; ++i) {
        m_Grid->SetHeaderText(i, Q(m_columns[std::size_t(i)].title));
        m_Grid->SetColumnWidth(i, m_columns[std::size_t(i)].width);
    }
}

void CDlgOrxDB::SetButton(int index, bool shown, bool enabled, const QString& icon, unsigned tip) {
    // An empty icon name or a tip of 0 leaves that attribute as it was.
    QToolButton* b = m_btn[std::size_t(index)];
    if (!icon.isEmpty())
        b->setIcon(Icon(icon));
    if (tip)
        b->setToolTip(Q(S(tip)));
    b->setVisible(shown);
    b->setEnabled(enabled);
}

void CDlgOrxDB::SelectTab() {
    // Runs on every tab change, and also after saves, after processing and to redraw the current
    // tab; a call for the tab that is already open skips storing and just rebuilds it.
    const int selected = m_Tab->currentIndex();
    // Ends any cell edit first, so that a half-typed value is part of what gets stored.
    EndGridEdit();
    // m_nCurTab is −1 before the first tab and after ForgetOpenTab, and in that case nothing is
    // stored.
    if (selected != m_nCurTab && m_nCurTab >= 0) {
        // The open tab stays in front while it is stored, so that a refused
        // text is told, and stays to be mended, on its own tab.
        const QSignalBlocker block(m_Tab);
        m_Tab->setCurrentIndex(m_nCurTab);
        // Returning here leaves the tab widget on the old page, set while signals were blocked, so
        // SelectTab does not run again for it.
        if (!SaveCurrentTab())
            return;
        m_Tab->setCurrentIndex(selected);
    }
    m_nCurTab = selected;
    // Every tab control is hidden first; the help text and the case for the tab then show its own
    // fields, and kVisible decides the shared ones.
    HideTabControls();
    ShowHelpText();
    // With no current page (−1) everything stays hidden.
    if (m_nCurTab < 0 || m_nCurTab > 7)
        return;

    switch (m_nCurTab) {
    case kBuilding:
        ShowBuildingTab();
        // One grid row per field below the header row, with the tab's name as the title.
        LayoutFieldGrid(int(m_fields.size()) + 1, S(630), {});
        FillFieldGrid();
        break;
    case kCustomer:
        ShowCustomerTab();
        LayoutFieldGrid(int(m_fields.size()) + 1, S(631), {});
        FillFieldGrid();
        break;
    case kTechnician:
        ShowTechnicianTab();
        LayoutFieldGrid(int(m_fields.size()) + 1, S(632), {});
        FillFieldGrid();
        break;
    case kWalls:
    case kWindows:
        // The entry boxes are emptied so a new wall or window starts blank; each clear runs
        // OnEntryChange again.
        for (QLineEdit* e : {m_edDescr, m_edU, m_edSurface})
            e->clear();
        if (m_nCurTab == kWalls)
            ShowWallTab();
        else
            ShowWindowTab();
        // Two rows, the header and one more, before the fill grows the grid to one row per record.
        LayoutListGrid(2);
        if (m_nCurTab == kWalls)
            FillWallRows();
        else
            FillWindowRows();
        break;
    case kImages:
        UpdateImageTab();
        break;
    case kTestAreas:
        // The tree and its two previews are not in kSwitched, so this case shows them itself.
        Show(1215, true);
        Show(1643, true);
        Show(1640, true);
        ShowTestAreaTab();
        break;
    default:
        break;
    }
    const std::vector<int>& visible = kVisible[std::size_t(m_nCurTab)];
    for (int id : kSwitched)
        Show(id, std::find(visible.begin(), visible.end(), id) != visible.end());
    // All six buttons start hidden and disabled, and only the current tab's rules show them again.
    for (int i = 0; i < 6; ++i)
        SetButton(i, false, false, {}, 0);
    for (const ButtonRule& r : kButtons) {
        if (r.tab != m_nCurTab)
            continue;
        const bool enabled =
            r.enable == Enable::On || (r.enable == Enable::Results && theApp.m_bOrxResults);
        SetButton(r.button, true, enabled, r.icon ? QString::fromLatin1(r.icon) : QString(), r.tip);
    }
    if (m_nCurTab == kProcessing) {
        // The detail toggle shows one lamp when checked and another when unchecked; without the
        // resources it has no icon.
        QIcon lamp;
        if (QFile::exists(QStringLiteral(":/icons/872.svg"))) {
            lamp.addFile(QStringLiteral(":/icons/872.svg"), {}, QIcon::Normal, QIcon::On);
            lamp.addFile(QStringLiteral(":/icons/871.svg"), {}, QIcon::Normal, QIcon::Off);
        }
        m_btnDetail->setIcon(lamp);
        m_btnDetail->setText(Q(S(760)));
        m_btnDetail->setToolTip(Q(S(646)));
        m_btnDetail->show();
    }
    // The kSwitched loop above showed every side field listed for this tab, so ShowImageTab runs
    // again to let ShowSideFields hide the fields the chosen side does not use.
    if (m_nCurTab == kImages)
        ShowImageTab();
}

bool CDlgOrxDB::SaveCurrentTab() {
    // Each acts only on its own tab.
    return SaveBuildingTab() && SaveCustomerTab() && SaveTechnicianTab() && SaveWallTab() &&
           SaveWindowTab();
}

void CDlgOrxDB::TellRefused(const RefusedText& refused, unsigned message, QWidget* box) {
    // The message is filled with the refused field's name and its text; afterwards the focus goes
    // to the box to correct, if one is given.
    ShowMessageBox(FormatChecked(S(message), refused.field.c_str(), refused.text.c_str()),
                   MB_OK | MB_ICONWARNING);
    if (box)
        box->setFocus();
}

void CDlgOrxDB::TellRefusedCell(const RefusedText& refused, int row, int column) {
    // The grid's focus cell is set before the message box, so the bad cell is current once the box
    // closes.
    m_Grid->SetFocusCell(row, column);
    TellRefused(refused, 8313, m_Grid);
}

void CDlgOrxDB::HideTabControls() {
    for (int id : kHiddenByHide)
        Show(id, false);
    // Any open cell editor is committed before the grid is hidden.
    EndGridEdit();
    Show(1120, false);
}

void CDlgOrxDB::EndGridEdit() {
    // An edit in progress goes into its cell, as the grid losing focus does.
    if (QWidget* editor = m_Grid->indexWidget(m_Grid->currentIndex())) {
        // commitData and closeEditor are protected slots of the item view, so they are reached by
        // name through the meta-object. DirectConnection runs them at once, before the caller
        // reads the cells.
        QMetaObject::invokeMethod(m_Grid, "commitData", Qt::DirectConnection,
                                  Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(
            m_Grid, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

void CDlgOrxDB::ShowHelpText() {
    if (m_nCurTab == kImages) {
        // The wall-id list is refilled from the project's walls each time; each item's data holds
        // the wall id. The model sorts by text, so "10 …" comes before "2 …".
        m_cbWallId->clear();
        for (const ParetiRecord& w : theApp.m_Pareti)
            m_cbWallId->addItem(Q(FormatPrintf("%d %s", w.id_parete, w.descrizione.c_str())),
                                w.id_parete);
        m_cbWallId->model()->sort(0);
    }
    // The entry controls of the wall and window tabs, which every other tab hides.
    const std::vector<int> entry = {1061, 1062, 1063, 1064, 1168, 1171, 1041, 1042};
    auto showList = [this](const std::vector<int>& ids, bool shown) {
        for (int id : ids)
            Show(id, shown);
    };
    switch (m_nCurTab) {
    case kWalls:
        // Walls also show the thickness combo and its captions; SetupWallEntry then hides 1094 and
        // 1064 again.
        showList({1061, 1062, 1063, 1064, 1091, 1092, 1093, 1094, 1168, 1171, 1041, 1042}, true);
        showList({1220, 1222}, false);
        break;
    case kWindows:
        showList({1061, 1062, 1091, 1092, 1168, 1171, 1041, 1042}, true);
        showList({1063, 1064, 1220, 1222}, false);
        break;
    case kTestAreas:
        showList({1220, 1222}, true);
        showList(entry, false);
        break;
    default:
        showList(entry, false);
        showList({1220, 1222}, false);
        break;
    }
    // The help is a string of string-table paragraphs put in the 1320 frame. The entry tabs return
    // before this point and leave the frame's text as it was.
    std::string help;
    switch (m_nCurTab) {
    case kBuilding:
        help = S(649) + S(650);
        break;
    case kCustomer:
        help = S(651) + S(652);
        break;
    case kTechnician:
        help = S(653) + S(654) + S(655);
        break;
    case kImages:
        help = S(704) + S(705) + S(706) + S(707);
        break;
    case kTestAreas:
        help = S(708) + S(709) + S(710) + S(711);
        break;
    case kWalls:
        SetupWallEntry();
        return;
    case kWindows:
        SetupWindowEntry();
        return;
    default:
        return;
    }
    SetText(1320, help);
    // On this tab the 1220 caption carries the side text that ShowImageTab sets.
    if (m_nCurTab == kImages)
        Show(1220, true);
}

// Field tabs.

void CDlgOrxDB::ShowBuildingTab() {
    // The rows are rebuilt from theApp's project record each time the tab opens, so the grid shows
    // the values as last stored.
    m_fields = BuildingRows(theApp.m_Progetto, ProjectName());
}

void CDlgOrxDB::ShowCustomerTab() {
    m_fields = CustomerRows(theApp.m_Progetto);
}

void CDlgOrxDB::ShowTechnicianTab() {
    m_fields = TechnicianRows(theApp.m_Tecnico);
}

void CDlgOrxDB::FillFieldGrid() {
    // Row i+1 holds field i. Only the value column can be edited, and only for fields not marked
    // read-only; colours show which cells are editable.
    if (m_fields.empty())
        return;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const FieldRow& f = m_fields[i];
        const int row = int(i) + 1;
        for (int c = 0; c < m_nGridCols; ++c) {
            const QString text = c == 0 ? Q(f.label) : c == 1 ? Q(f.value) : QStringLiteral(" ");
            m_Grid->SetItemText(row, c, text);
            m_Grid->SetCellColour(row, c, kBlack);
            const bool readOnly = c != 1 || f.readOnly;
            m_Grid->SetItemBackground(row, c, readOnly ? kPaleBlue : kWhite);
            m_Grid->SetItemReadOnly(row, c, readOnly);
        }
    }
    // The field names whole.
    const QAbstractItemView& view = *m_Grid;
    m_Grid->SetColumnWidth(0, std::max(m_Grid->columnWidth(0), view.sizeHintForColumn(0)));
}

std::vector<std::string> CDlgOrxDB::GridRowTexts(int row) const {
    // Texts of every column of one row, or an empty list when the row lies past the end of the
    // grid.
    std::vector<std::string> cells;
    if (row >= m_Grid->GetRowCount())
        return cells;
    for (int c = 0; c < m_Grid->GetColumnCount(); ++c)
        cells.push_back(m_Grid->GetItemText(row, c).toStdString());
    return cells;
}

namespace {
std::vector<std::string> ValueColumn(const CGridCtrl& grid, std::size_t rows) {
    // The value column of rows 1 to rows. It stops early when the grid has fewer rows, so the
    // store then receives fewer values.
    std::vector<std::string> values;
    for (std::size_t i = 0; i < rows && int(i) + 1 < grid.GetRowCount(); ++i)
        values.push_back(grid.GetItemText(int(i) + 1, 1).toStdString());
    return values;
}
} // namespace

bool CDlgOrxDB::SaveBuildingTab() {
    if (m_nCurTab != kBuilding)
        return true;
    if (const std::optional<RefusedText> refused = StoreBuildingRows(
            theApp.m_Progetto, ValueColumn(*m_Grid, m_fields.size()), ProjectName())) {
        // refused->index is the field's position, so its cell is at row index + 1, column 1.
        TellRefusedCell(*refused, int(refused->index) + 1, 1);
        return false;
    }
    // Written to the memory database only after every value has been accepted.
    if (theApp.DBmem)
        theApp.DBmem->WriteProgetto(theApp.m_Progetto);
    return true;
}

bool CDlgOrxDB::SaveCustomerTab() {
    if (m_nCurTab != kCustomer)
        return true;
    // Customer and technician values have no check here, so these stores always succeed.
    StoreCustomerRows(theApp.m_Progetto, ValueColumn(*m_Grid, m_fields.size()));
    if (theApp.DBmem)
        theApp.DBmem->WriteProgetto(theApp.m_Progetto);
    return true;
}

bool CDlgOrxDB::SaveTechnicianTab() {
    if (m_nCurTab != kTechnician)
        return true;
    StoreTechnicianRows(theApp.m_Tecnico, ValueColumn(*m_Grid, m_fields.size()));
    if (theApp.DBmem)
        theApp.DBmem->WriteTecnico(theApp.m_Tecnico);
    return true;
}

// Wall and window tabs.

void CDlgOrxDB::ShowWallTab() {
    // Only the column layout is set here; FillWallRows adds the rows after LayoutListGrid.
    m_columns = WallColumns();
}

void CDlgOrxDB::ShowWindowTab() {
    m_columns = WindowColumns();
}

namespace {
void FillListRow(CGridCtrl& grid, int row, const std::vector<std::string>& cells,
                 const std::vector<Column>& columns) {
    // Fills at most as many cells as there are columns; read-only columns get pale blue and cannot
    // be edited.
    for (std::size_t c = 0; c < cells.size() && c < columns.size(); ++c) {
        grid.SetItemText(row, int(c), Q(cells[c]));
        grid.SetCellColour(row, int(c), kBlack);
        grid.SetItemBackground(row, int(c), columns[c].readOnly ? kPaleBlue : kWhite);
        grid.SetItemReadOnly(row, int(c), columns[c].readOnly);
    }
}
} // namespace

void CDlgOrxDB::FillWallRows() {
    if (m_nCurTab != kWalls)
        return;
    // The grid grows one row per record while the header stays in row 0, so three walls end with
    // four rows. With no walls it keeps the two rows LayoutListGrid left, the second one blank.
    for (std::size_t p = 0; p < theApp.m_Pareti.size(); ++p) {
        m_Grid->SetRowCount(int(p) + 2);
        FillListRow(*m_Grid, int(p) + 1, WallCells(theApp.m_Pareti[p]), m_columns);
    }
}

void CDlgOrxDB::FillWindowRows() {
    if (m_nCurTab != kWindows)
        return;
    for (std::size_t p = 0; p < theApp.m_Finestre.size(); ++p) {
        m_Grid->SetRowCount(int(p) + 2);
        FillListRow(*m_Grid, int(p) + 1, WindowCells(theApp.m_Finestre[p]), m_columns);
    }
}

void CDlgOrxDB::SetupWallEntry() {
    // Fills the entry captions and combos afresh. Every combo starts with no choice (index −1), so
    // a value is taken only when the user picks one.
    SetText(1091, S(686));
    SetText(1092, S(687));
    SetText(1093, S(691));
    SetText(1167, S(688));
    SetText(1171, S(694));
    SetText(1168, S(8315));
    Show(1094, false);
    Show(1064, false);
    m_edU->clear();
    m_edSurface->clear();
    m_cbEntry1->clear();
    for (const tipi_Parete& t : m_WallTypes)
        m_cbEntry1->addItem(Q(t.descrizione));
    m_cbEntry1->setCurrentIndex(-1);
    m_cbEntry2->clear();
    // Lists whichever type was read last: type 1 at the start, otherwise the last type chosen.
    for (const tipi_Parete& t : m_WallsOfType)
        m_cbEntry2->addItem(Q(t.descrizione));
    m_cbEntry2->setCurrentIndex(-1);
    m_cbEntry3->clear();
    for (const U_parete& u : m_UByThickness)
        m_cbEntry3->addItem(Q(ThicknessText(u)));
    m_cbEntry3->setCurrentIndex(-1);
}

void CDlgOrxDB::SetupWindowEntry() {
    SetText(1091, S(692));
    SetText(1092, S(693));
    SetText(1167, S(688));
    SetText(1171, S(694));
    SetText(1168, S(8315));
    m_cbEntry1->clear();
    // The first combo lists the frame kinds; its index goes to WindowUText together with the
    // chosen glass.
    for (const char* frame : kFrameKinds)
        m_cbEntry1->addItem(QString::fromUtf8(frame));
    m_cbEntry1->setCurrentIndex(-1);
    m_cbEntry2->clear();
    for (const FinestreTab& g : m_WindowCatalogue)
        m_cbEntry2->addItem(Q(g.descrizione));
    m_cbEntry2->setCurrentIndex(-1);
}

void CDlgOrxDB::OnWallTypeChosen() {
    // Combo index 0 reads type 1, so the types are taken as numbered from 1 in list order. The
    // thickness list is reloaded only once a wall is chosen.
    const int s = m_cbEntry1->currentIndex();
    if (s < 0)
        return;
    if (theApp.DBtab)
        theApp.DBtab->ReadParetiTab(m_WallsOfType, s + 1);
    m_cbEntry2->clear();
    for (const tipi_Parete& t : m_WallsOfType)
        m_cbEntry2->addItem(Q(t.descrizione));
    m_cbEntry2->setCurrentIndex(-1);
}

void CDlgOrxDB::OnWallChosen() {
    const int s = m_cbEntry2->currentIndex();
    if (s < 0 || std::size_t(s) >= m_WallsOfType.size())
        return;
    // The U values are read using the chosen wall's id.
    if (theApp.DBtab)
        theApp.DBtab->ReadUParete(m_UByThickness, m_WallsOfType[std::size_t(s)].id);
    m_cbEntry3->clear();
    for (const U_parete& u : m_UByThickness)
        m_cbEntry3->addItem(Q(ThicknessText(u)));
    m_cbEntry3->setCurrentIndex(-1);
}

void CDlgOrxDB::OnThicknessChosen() {
    const int t = m_cbEntry3->currentIndex();
    // U is filled only when type, wall and thickness are all chosen; otherwise the U box is
    // emptied, so an old value cannot be added.
    if (m_cbEntry1->currentIndex() >= 0 && m_cbEntry2->currentIndex() >= 0 && t >= 0 &&
        std::size_t(t) < m_UByThickness.size())
        m_edU->setText(Q(WallUText(m_UByThickness[std::size_t(t)])));
    else
        m_edU->clear();
}

void CDlgOrxDB::OnWindowEntryChosen() {
    const int f = m_cbEntry1->currentIndex();
    const int g = m_cbEntry2->currentIndex();
    // Nothing changes until both a frame and a glass are chosen.
    if (f < 0 || g < 0)
        return;
    if (std::size_t(g) < m_WindowCatalogue.size())
        m_edU->setText(Q(WindowUText(m_WindowCatalogue[std::size_t(g)], f)));
}

void CDlgOrxDB::OnEntryChange() {
    if (m_nCurTab != kWalls && m_nCurTab != kWindows)
        return;
    // On the entry tabs button 0 is the add button; AddEnabled decides from the tab and the three
    // texts.
    m_btn[0]->setEnabled(AddEnabled(m_nCurTab, m_edDescr->text().toStdString(),
                                    m_edU->text().toStdString(),
                                    m_edSurface->text().toStdString()));
}

void CDlgOrxDB::AddWall() {
    // Edits made in the grid since the tab opened are kept, not redrawn away.
    if (!GridToWalls())
        return;
    std::vector<int> imageIds;
    // The ids that the project's images refer to are passed to NextWallId along with the walls
    // themselves.
    if (theApp.m_project)
        imageIds = ImageWallIds(*theApp.m_project);
    ParetiRecord wall;
    if (const std::optional<RefusedText> refused =
            MakeWall(wall, NextWallId(theApp.m_Pareti, imageIds), ComboText(m_cbEntry1),
                     ComboText(m_cbEntry2), m_edDescr->text().toStdString(),
                     m_edU->text().toStdString(), m_edSurface->text().toStdString())) {
        // Refusal index 4 is the U value; any other index sends the focus to the surface box.
        TellRefused(*refused, 8314, refused->index == 4 ? m_edU : m_edSurface);
        return;
    }
    theApp.m_Pareti.push_back(std::move(wall));
    FillWallRows();
}

void CDlgOrxDB::AddWindow() {
    if (!GridToWindows())
        return;
    FinestreRecord window;
    // Window ids run from 1 in list order, so the new window gets the count plus one.
    if (const std::optional<RefusedText> refused =
            MakeWindow(window, int(theApp.m_Finestre.size()) + 1, ComboText(m_cbEntry1),
                       ComboText(m_cbEntry2), m_edDescr->text().toStdString(),
                       m_edU->text().toStdString(), m_edSurface->text().toStdString())) {
        // For windows the U value is refusal index 3.
        TellRefused(*refused, 8314, refused->index == 3 ? m_edU : m_edSurface);
        return;
    }
    theApp.m_Finestre.push_back(std::move(window));
    FillWindowRows();
}

void CDlgOrxDB::DeleteWall() {
    // Stores the grid first, so the delete works on the current texts and a refused cell stops it.
    if (!SaveWallTab())
        return;
    const int n = int(theApp.m_Pareti.size());
    // Grid row 1 is the first record, so selecting row 3 deletes the third wall (index 2); with no
    // selection, −1 fails the range check.
    const int s = m_nSelRow - 1;
    if (n < 1 || s < 0 || s >= n)
        return;
    // The change is made on a copy, so a failed rewrite leaves theApp's list as it was.
    std::vector<ParetiRecord> kept = theApp.m_Pareti;
    kept.erase(kept.begin() + s);
    // An unsaved project has no rows yet; otherwise the list is kept only
    // once the file holds it.
    const std::string& id = theApp.m_Progetto.id;
    if (id.empty() || (theApp.DBmem && RewriteWalls(*theApp.DBmem, id, kept) == 1))
        theApp.m_Pareti = std::move(kept);
    // The tab is the same, so nothing is stored again; the grid is redrawn from the list whether
    // or not the delete was kept.
    SelectTab();
}

void CDlgOrxDB::DeleteWindow() {
    if (!SaveWindowTab())
        return;
    const int n = int(theApp.m_Finestre.size());
    const int s = m_nSelRow - 1;
    if (n < 1 || s < 0 || s >= n)
        return;
    std::vector<FinestreRecord> kept = theApp.m_Finestre;
    kept.erase(kept.begin() + s);
    // Windows are numbered again from 1 after the erase, so deleting the second of three leaves
    // ids 1 and 2.
    for (std::size_t p = 0; p < kept.size(); ++p)
        kept[p].id_finestra = int(p) + 1;
    const std::string& id = theApp.m_Progetto.id;
    if (id.empty() || (theApp.DBmem && RewriteWindows(*theApp.DBmem, id, kept) == 1))
        theApp.m_Finestre = std::move(kept);
    SelectTab();
}

bool CDlgOrxDB::GridToWalls() {
    // The rows are read into a copy, and theApp's walls change only when every row is accepted, so
    // a refusal leaves both the list and the grid's text ready to be corrected. Records without a
    // grid row keep their values.
    std::vector<ParetiRecord> walls = theApp.m_Pareti;
    for (std::size_t p = 0; p < walls.size() && int(p) + 1 < m_Grid->GetRowCount(); ++p)
        if (const std::optional<RefusedText> refused =
                StoreWallCells(walls[p], GridRowTexts(int(p) + 1))) {
            TellRefusedCell(*refused, int(p) + 1, int(refused->index));
            return false;
        }
    theApp.m_Pareti = std::move(walls);
    return true;
}

bool CDlgOrxDB::GridToWindows() {
    std::vector<FinestreRecord> windows = theApp.m_Finestre;
    for (std::size_t p = 0; p < windows.size() && int(p) + 1 < m_Grid->GetRowCount(); ++p)
        if (const std::optional<RefusedText> refused =
                StoreWindowCells(windows[p], GridRowTexts(int(p) + 1), int(p) + 1)) {
            TellRefusedCell(*refused, int(p) + 1, int(refused->index));
            return false;
        }
    theApp.m_Finestre = std::move(windows);
    return true;
}

bool CDlgOrxDB::SaveWallTab() {
    if (m_nCurTab != kWalls)
        return true;
    if (!GridToWalls())
        return false;
    if (theApp.DBmem)
        theApp.DBmem->WritePareti(theApp.m_Progetto.id, theApp.m_Pareti);
    return true;
}

bool CDlgOrxDB::SaveWindowTab() {
    if (m_nCurTab != kWindows)
        return true;
    if (!GridToWindows())
        return false;
    if (theApp.DBmem)
        theApp.DBmem->WriteFinestre(theApp.m_Progetto.id, theApp.m_Finestre);
    return true;
}

void CDlgOrxDB::OnGridSelChanged() {
    // Only the selection's first row counts; with no valid selection the delete button is
    // disabled.
    m_SelRange = m_Grid->GetSelectedCellRange();
    if (m_SelRange.IsValid()) {
        m_nSelRow = m_SelRange.minRow;
        m_btn[1]->setEnabled(true);
    } else {
        m_nSelRow = -1;
        m_btn[1]->setEnabled(false);
    }
}

// IR-image and test-area tabs.

void CDlgOrxDB::UpdateImageTab() {
    if (m_nCurTab != kImages)
        return;
    // The image list is rebuilt from the project each time the tab opens.
    m_images.clear();
    if (theApp.m_project)
        m_images = ListProjectImages(*theApp.m_project);
    // Nothing is written while the tab is being shown.
    m_bSaveImage = false;
    {
        // Blocked so that filling the list and choosing an item below does not run OnImageChosen
        // at each step; it runs once at the end.
        const QSignalBlocker block(m_cbImage);
        QStringList names;
        for (const ImageEntry& e : m_images)
            names << Q(e.name);
        // Long file names are shortened in the box rather than widen the tab.
        SetRunTimeItems(m_cbImage, names);
        // The first file is chosen, unless the active document's file is in the list; that file is
        // matched by name, ignoring case.
        m_cbImage->setCurrentIndex(m_images.empty() ? -1 : 0);
        if (CQuvaDoc* doc = theApp.GetActiveDoc()) {
            const QString name = Q(CFileName(doc->GetPathName()).GetFileName());
            const int at = FindRunTimeItem(m_cbImage, name, Qt::CaseInsensitive);
            if (at >= 0)
                m_cbImage->setCurrentIndex(at);
        }
    }
    OnImageChosen();
}

void CDlgOrxDB::OnImageChosen() {
    const int s = m_cbImage->currentIndex();
    if (!m_images.empty() && s >= 0 && std::size_t(s) < m_images.size()) {
        // The thermal view and the visible-image view both load the same chosen file.
        m_prevThermal->SetThermalFile(m_images[std::size_t(s)].path, -1);
        m_prevVisible->SetImageFile(m_images[std::size_t(s)].path);
    } else {
        m_prevThermal->Clear();
        m_prevVisible->Clear();
    }
    m_bSaveImage = false;
    ShowImageTab();
}

namespace {
std::string SideText(int side) {
    // Sides 0 to 2 map to consecutive string-table texts; any other value gives an empty text.
    return side >= 0 && side <= 2 ? S(696 + unsigned(side)) : std::string();
}
} // namespace

void CDlgOrxDB::ShowImageTab() {
    const int s = m_cbImage->currentIndex();
    if (!m_images.empty() && s >= 0 && std::size_t(s) < m_images.size()) {
        // The audit data is reset and read again each time. An open document is preferred over the
        // file, so settings not yet saved are shown.
        m_image = ImageAudit{};
        m_strWallName.clear();
        // An open image tells what was set on it since it was saved (a metre
        // scale chosen from the menu); the file only what it held then.
        const std::string& path = m_images[std::size_t(s)].path;
        CQuvaDoc* open = theApp.FindOpenDocument(path);
        if (!(open && open->GetImage() && ReadImageAudit(*open->GetImage(), m_image)))
            ReadImageAudit(path, m_image);
    }
    SetText(1220, FormatPrintf("     [%s]", SideText(m_image.side).c_str()));
    m_cbSide->clear();
    for (int side = 0; side < 3; ++side)
        m_cbSide->addItem(Q(SideText(side)));
    // A side outside 0 to 2 leaves the side combo with no choice.
    m_cbSide->setCurrentIndex(m_image.side >= 0 && m_image.side <= 2 ? m_image.side : -1);
    // Numbers are shown with one decimal, so an air temperature of 21.46 shows as 21.5.
    m_edAirTemp->setText(Q(FormatPrintf("%.1f", m_image.airTemp)));
    m_edHeight->setText(Q(FormatPrintf("%.1f", m_image.wallHeight)));
    // The wall's name is found by id among the project's walls; an id with no matching wall shows
    // only its number.
    if (m_strWallName.empty() && m_image.wallId > 0)
        for (const ParetiRecord& w : theApp.m_Pareti)
            if (w.id_parete == m_image.wallId) {
                m_strWallName = w.descrizione;
                break;
            }
    // No list item is chosen; the edit text shows the "id name" form that the list items use.
    m_cbWallId->setCurrentIndex(-1);
    m_cbWallId->setEditText(Q(FormatPrintf("%d %s", m_image.wallId, m_strWallName.c_str())));
    // The note box says whether a metre scale is set, and adds lines of guidance when it is not.
    if (m_image.metreScale)
        SetText(1203, S(700) + "\n");
    else
        SetText(1203, S(699) + "\n" + S(701) + "\n" + S(702) + "\n" + S(703));
    ShowSideFields();
}

void CDlgOrxDB::ShowSideFields() {
    // Side 1 shows air temperature, wall height and wall id; side 2 shows only air temperature;
    // any other side shows none of them. The captions change text between the two sides.
    const int side = m_image.side;
    Show(1195, side == 1 || side == 2);
    Show(1192, side == 1 || side == 2);
    Show(1200, side == 1);
    Show(1194, side == 1);
    Show(1201, side == 1);
    Show(1196, side == 1);
    if (side == 1) {
        SetText(1195, S(712));
        SetText(1200, S(714));
    } else if (side == 2) {
        SetText(1195, S(713));
    }
}

void CDlgOrxDB::OnSideChosen() {
    const int s = m_cbSide->currentIndex();
    if (s < 0)
        return;
    // Only the view is updated here: SaveImageData returns at once unless m_bSaveImage is set, and
    // in this code that happens only inside OnTabButton3.
    m_image.side = s;
    ShowSideFields();
    SaveImageData();
}

void CDlgOrxDB::OnWallIdChosen() {
    const int s = m_cbWallId->currentIndex();
    if (s < 0)
        return;
    // An id that matches none of the project's walls leaves m_image unchanged.
    const int id = m_cbWallId->itemData(s).toInt();
    for (const ParetiRecord& w : theApp.m_Pareti)
        if (w.id_parete == id) {
            m_image.wallId = id;
            m_strWallName = w.descrizione;
            break;
        }
    SaveImageData();
}

bool CDlgOrxDB::SaveImageData() {
    // Nothing is saved outside an explicit save, or without a chosen image and side; those cases
    // count as success.
    if (!m_bSaveImage)
        return true;
    const int s = m_cbImage->currentIndex();
    if (m_images.empty() || s < 0 || std::size_t(s) >= m_images.size() ||
        m_cbSide->currentIndex() < 0)
        return true;
    // What the boxes say is what is saved: a typed wall id or number is
    // taken as if chosen, or refused before anything is written.
    const ImageAuditTexts texts{m_cbSide->currentIndex(), m_cbWallId->currentText().toStdString(),
                                m_edAirTemp->text().toStdString(),
                                m_edHeight->text().toStdString()};
    ImageAuditEntry entry;
    // Each fault names the offending text in a warning and returns false before anything is
    // written.
    switch (CheckImageTexts(texts, theApp.m_Pareti, entry)) {
    case EntryFault::UnknownWall:
        ShowMessageBox(FormatChecked(S(8310), texts.wallText.c_str()), MB_OK | MB_ICONWARNING);
        return false;
    case EntryFault::AirNotNumber:
        ShowMessageBox(FormatChecked(S(8311), texts.airText.c_str()), MB_OK | MB_ICONWARNING);
        return false;
    case EntryFault::HeightNotNumber:
        ShowMessageBox(FormatChecked(S(8312), texts.heightText.c_str()), MB_OK | MB_ICONWARNING);
        return false;
    case EntryFault::None:
        break;
    }
    m_image.side = entry.side;
    // Only side 1 takes its wall from the boxes; other sides keep the wall id the image already
    // has.
    if (entry.side != 1)
        entry.wallId = m_image.wallId;
    // WriteImageData reports a failed write, but this still returns true.
    WriteImageData(m_images[std::size_t(s)].path, entry);
    return true;
}

void CDlgOrxDB::WriteImageData(const std::string& path, const ImageAuditEntry& entry) {
    std::string error;
    // The open document, if any, is passed along with the path. An unreadable file and a failed
    // write give different messages, and UiWriteError makes the write error readable.
    switch (SaveImageAudit(path, theApp.FindOpenDocument(path), entry, m_image, error)) {
    case SaveImageResult::Unreadable:
        ShowMessageBox(FormatChecked(S(8301), error.c_str()), MB_OK | MB_ICONWARNING);
        break;
    case SaveImageResult::WriteFailed:
        ShowMessageBox(FormatChecked(S(8302), path.c_str(), UiWriteError(error).c_str()),
                       MB_OK | MB_ICONERROR);
        break;
    default:
        break;
    }
}

bool CDlgOrxDB::InitTestAreaTree() {
    // Tree items get 16-pixel icons; both previews and their captions start empty.
    m_Tree->setIconSize(QSize(16, 16));
    m_prevInside->Clear();
    m_prevOutside->Clear();
    SetText(1222, {});
    SetText(1220, {});
    return true;
}

QTreeWidgetItem* CDlgOrxDB::AddTreeLeaf(const std::string& text, int tag, int image) {
    // The new item goes under the tree's current item, or at top level when there is none, so
    // callers control the nesting by setting the current item. Its tag is stored in UserRole for
    // LinkOfItem and FileOfItem.
    QTreeWidgetItem* parent = m_Tree->currentItem();
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_Tree);
    item->setText(0, Q(text));
    item->setIcon(0, Icon(QStringLiteral("2209-%1").arg(image)));
    item->setData(0, Qt::UserRole, tag);
    return item;
}

QTreeWidgetItem* CDlgOrxDB::AddTreeNode(const std::string& text, int tag, int image) {
    // A node becomes the current item, so the leaves and nodes that follow nest under it.
    QTreeWidgetItem* item = AddTreeLeaf(text, tag, image);
    m_Tree->setCurrentItem(item);
    return item;
}

void CDlgOrxDB::ShowTestAreaTab() {
    // The application rebuilds its link list first, so the tree and m_TestAreaLinks match.
    theApp.BuildTestAreaList();
    m_Tree->clear();
    const TreeItem model = BuildTestAreaTree(theApp.m_TestAreaLinks);
    QTreeWidgetItem* root = AddTreeNode(model.text, model.data, model.image);
    for (const TreeItem& area : model.children) {
        // The root is made current again before each area, so the areas become the root's children
        // with their file leaves under them, three levels in all.
        m_Tree->setCurrentItem(root);
        AddTreeNode(area.text, area.data, area.image);
        for (const TreeItem& file : area.children)
            AddTreeLeaf(file.text, file.data, file.image);
    }
    m_Tree->expandAll();
    // The root is selected last, which shows empty previews unless LinkOfItem maps the root to a
    // link.
    m_Tree->setCurrentItem(root);
    ShowSelectedTestArea();
    m_Tree->viewport()->update();
}

void CDlgOrxDB::ShowSelectedTestArea() {
    QTreeWidgetItem* item = m_Tree->currentItem();
    if (!item)
        return;
    // Top-level items pass −1 as the parent's tag.
    const int parentData = item->parent() ? item->parent()->data(0, Qt::UserRole).toInt() : -1;
    m_nSelLink = LinkOfItem(item->data(0, Qt::UserRole).toInt(), parentData);
    // Any tag that yields no valid link clears both previews and their captions.
    if (m_nSelLink < 0 || std::size_t(m_nSelLink) >= theApp.m_TestAreaLinks.size()) {
        m_nSelLink = -1;
        m_prevInside->Clear();
        m_prevOutside->Clear();
        SetText(1222, {});
        SetText(1220, {});
        return;
    }
    const TestAreaLink& link = theApp.m_TestAreaLinks[std::size_t(m_nSelLink)];
    std::string path, name;
    // Each side's file is found by its index in the project, and its preview is given that side's
    // test-area index.
    if (theApp.m_project && theApp.m_project->GetFileAt(link.insideFileIndex, path, name)) {
        m_prevInside->SetThermalFile(path, link.insideAreaIndex);
        SetText(1220, S(715) + link.insideFile);
    } else {
        m_prevInside->Clear();
        SetText(1220, {});
    }
    if (theApp.m_project && theApp.m_project->GetFileAt(link.outsideFileIndex, path, name)) {
        m_prevOutside->SetThermalFile(path, link.outsideAreaIndex);
        SetText(1222, S(716) + link.outsideFile);
    } else {
        m_prevOutside->Clear();
        SetText(1222, {});
    }
}

void CDlgOrxDB::OnTreeClick(QTreeWidgetItem* item) {
    if (item)
        m_Tree->setCurrentItem(item);
    ShowSelectedTestArea();
}

void CDlgOrxDB::OnTreeDblClk(QTreeWidgetItem* item) {
    if (item)
        m_Tree->setCurrentItem(item);
    QTreeWidgetItem* current = m_Tree->currentItem();
    // Only file leaves open, whatever a long list makes of the data.
    if (!current || !current->parent() || !current->parent()->parent())
        return;
    // Only third-level items get here. FileOfItem maps the tag to the project's file index, and a
    // negative or unknown index opens nothing.
    const int file = FileOfItem(current->data(0, Qt::UserRole).toInt());
    std::string path, name;
    if (file >= 0 && theApp.m_project && theApp.m_project->GetFileAt(file, path, name) &&
        openDocument)
        openDocument(path);
}

// Processing tab and the log.

void CDlgOrxDB::ProcessTestAreas() {
    // The wait cursor covers both passes. The run writes to m_log, whose callback redraws the log
    // box as it goes, and the detail button's checked state selects the detailed summary.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TestAreaProcessing run(&m_log);
    run.ProcessTestAreas();
    run.ProcessSummary(m_btnDetail->isChecked());
    QApplication::restoreOverrideCursor();
}

void CDlgOrxDB::ExportCalcToExcel() {
    // Opened modally, with the project flag set.
    DlgOrxExcel dialog(nullptr);
    dialog.m_bProject = true;
    dialog.DoModal();
}

void CDlgOrxDB::ExportCalcToWord() {
    DlgOrxWord dialog(nullptr);
    dialog.m_bProject = 1;
    dialog.DoModal();
}

void CDlgOrxDB::ClearLog() {
    m_log.Clear();
}

void CDlgOrxDB::LogPrintf(const std::string& text) {
    m_log.Append(text, true, AuditLog::kBlue);
}

namespace {
// A filter text of the string table, up to its "||".
std::vector<FileDialogFilter> Filters(unsigned id) {
    std::string text = S(id);
    // Keeps the text up to and including "||", so "Text|*.txt||more" becomes "Text|*.txt||";
    // without "||" the whole text is split.
    const std::size_t end = text.find("||");
    if (end != std::string::npos)
        text.erase(end + 2);
    return SplitBarFilter(text);
}
} // namespace

void CDlgOrxDB::SaveLogFile() {
    FileDialogRequest request;
    request.open = false;
    request.folder = theApp.m_expFolder;
    // Suggests LogORX.txt in the export folder and asks before overwriting.
    request.fileName = "LogORX.txt";
    request.filters = Filters(647);
    request.defaultExt = "txt";
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    const FileDialogAnswer answer = RunFileDialog(request);
    if (!answer.ok)
        return;
    std::string error;
    // A failed write reports the path together with the readable error.
    if (!audit_log_files::SaveLogFile(answer.path, m_log, error))
        ShowMessageBox(FormatChecked(S(8304), answer.path.c_str(), UiWriteError(error).c_str()),
                       MB_OK | MB_ICONERROR);
}

void CDlgOrxDB::ReadLogFile() {
    FileDialogRequest request;
    request.open = true;
    request.folder = theApp.m_expFolder;
    request.filters = Filters(648);
    // Both plain-text and rich-text logs can be read back.
    request.defaultExt = "txt;rtf";
    request.flags = OFN_HIDEREADONLY;
    const FileDialogAnswer answer = RunFileDialog(request);
    if (!answer.ok)
        return;
    std::string error;
    if (!audit_log_files::ReadLogFile(answer.path, m_log, error))
        ShowMessageBox(FormatChecked(S(8303), answer.path.c_str(), error.c_str()),
                       MB_OK | MB_ICONERROR);
}

void CDlgOrxDB::SyncLogControl() {
    const std::vector<AuditLog::Run>& runs = m_log.Runs();
    // The first run that differs from what is shown; everything from there
    // is drawn again, so an append redraws only the end.
    std::size_t same = 0;
    // With four runs shown and a log of five whose first four match, same = 4: the cursor goes to
    // the end and only the fifth run is drawn. After Clear the log has no runs, so same is 0 and
    // all the shown text is removed.
    while (same < runs.size() && same < m_shownRuns.size() && runs[same] == m_shownRuns[same])
        ++same;
    QTextCursor cursor(m_Log->document());
    cursor.beginEditBlock();
    if (same < m_shownRuns.size()) {
        // m_shownStarts holds each shown run's character position, so everything from the first
        // differing run to the end is cut in one step, and the lists are trimmed to match.
        cursor.setPosition(m_shownStarts[same]);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        m_shownRuns.resize(same);
        m_shownStarts.resize(same);
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    for (std::size_t i = same; i < runs.size(); ++i) {
        const AuditLog::Run& r = runs[i];
        QTextCharFormat format;
        format.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
        // Red is in the low byte, green next and blue above it: 0xF0E7E0 gives red 224, green 231,
        // blue 240.
        format.setForeground(
            QColor(int(r.color & 0xFF), int(r.color >> 8 & 0xFF), int(r.color >> 16 & 0xFF)));
        m_shownStarts.push_back(cursor.position());
        cursor.insertText(Q(r.text), format);
        m_shownRuns.push_back(r);
    }
    cursor.endEditBlock();
    // The view scrolls to the end only when new text was drawn.
    if (same < runs.size())
        m_Log->moveCursor(QTextCursor::End);
}

// Buttons.

void CDlgOrxDB::OnTabButton1() {
    // Ends any cell edit so that a typed value is in the grid before it is read.
    EndGridEdit();
    switch (m_nCurTab) {
    case kWalls:
        AddWall();
        break;
    case kWindows:
        AddWindow();
        break;
    case kProcessing:
        ProcessTestAreas();
        // Redraws the tab so the result-dependent buttons follow theApp.m_bOrxResults after the
        // run.
        SelectTab();
        break;
    default:
        break;
    }
}

void CDlgOrxDB::OnTabButton2() {
    EndGridEdit();
    switch (m_nCurTab) {
    case kWalls:
        DeleteWall();
        break;
    case kWindows:
        DeleteWindow();
        break;
    case kProcessing:
        ExportCalcToExcel();
        break;
    default:
        break;
    }
}

void CDlgOrxDB::OnTabButton3() {
    bool saved = true;
    switch (m_nCurTab) {
    case kImages:
        // Saving is allowed for this one call only; the flag is cleared again so that later side
        // or wall choices do not write.
        m_bSaveImage = true;
        saved = SaveImageData();
        m_bSaveImage = false;
        // A refused text stays in its box to be mended.
        if (saved)
            ShowImageTab();
        break;
    case kTestAreas:
        // Rebuilds the tree from the current links; nothing is stored, since the tab does not
        // change.
        SelectTab();
        break;
    case kProcessing:
        ExportCalcToWord();
        break;
    default:
        break;
    }
}

void CDlgOrxDB::OnTabButton4() {
    if (m_nCurTab == kImages && showToolPane)
        showToolPane();
    else if (m_nCurTab == kProcessing)
        ClearLog();
}

void CDlgOrxDB::OnTabButton5() {
    if (m_nCurTab == kProcessing)
        SaveLogFile();
}

void CDlgOrxDB::OnTabButton6() {
    if (m_nCurTab == kProcessing)
        ReadLogFile();
}

// Closing and the project's reset.

void CDlgOrxDB::closeEvent(QCloseEvent* event) {
    EndGridEdit();
    // The close is always ignored: the window is only hidden, and the same window is used again
    // the next time it opens.
    event->ignore();
    // A refused text keeps the window open with the text in its box.
    if (!SaveCurrentTab())
        return;
    hide();
    // The frame is repainted where the window was.
    if (QWidget* frame = parentWidget())
        frame->update();
}

void CDlgOrxDB::ResetProjectRecords() {
    // Acts only while the audit database is in use; otherwise the records are left alone.
    if (!theApp.m_bOrxDB)
        return;
    theApp.m_Progetto = Progetto{};
    theApp.m_Pareti.clear();
    theApp.m_Finestre.clear();
    // The last run's results were of the project that is gone.
    theApp.m_bOrxResults = false;
}

void CDlgOrxDB::ResetProjectData() {
    ResetProjectRecords();
    if (!theApp.m_bOrxDB)
        return;
    // Forgotten at once, before the load finishes, so that the next SelectTab does not store the
    // old project's grid into the new records.
    ForgetOpenTab();
    // A window left open shows its tab anew once the new project's records
    // are read, after the load that called here.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible() && m_nCurTab < 0)
                SelectTab();
        },
        Qt::QueuedConnection);
}

void CDlgOrxDB::ForgetOpenTab() {
    // Nothing of the old project is stored when the tab changes next, and
    // its results can no longer be exported.
    m_nCurTab = -1;
    // Buttons 1 and 2 are the delete button and the first export on the entry and processing tabs,
    // and the Word export on processing.
    m_btn[1]->setEnabled(false);
    m_btn[2]->setEnabled(false);
}
