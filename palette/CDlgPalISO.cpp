/*
 * Builds the isotherm window's controls at fixed positions, registering each under its id so
 * Control can find it, and wires them to handlers that edit the palette held by m_model. Data
 * flows two ways. UpdateFromPalette and FillZones copy the palette into the mode radios, dew-point
 * edits and zone grid. ReadZones and the model's Change methods write user input back, and
 * ApplyPalette then has the application redraw and refresh the palette bar. The m_showing flag is
 * raised while the window writes its own edits, so their change handlers leave the model alone.
 * Zone i sits in grid row i; row 0 never holds a zone.
 */
#include "palette/CDlgPalISO.h"

#include "app/core/BaseApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSizeGrip>
#include <QStyle>
#include <QToolButton>

#include <cstdio>

namespace {
// Looks up a string resource through the application by its numeric id.
QString Text(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

// Background colours handed to the grid; kZoneColumns must match the six headers and six widths
// set up in InitGrid.
constexpr std::uint32_t kGridBackground = 0xE0FFFF;
constexpr std::uint32_t kCellBackground = 0xF0E7E0;
constexpr int kZoneColumns = 6;
} // namespace

CDlgPalISO::CDlgPalISO(QWidget* parent) : CResizeDlg(kTemplateId, parent) {
    resize(330, 245);

    // The three radios get consecutive ids from IdAuto, 20 pixels apart, so radio i maps to mode
    // button i in UpdateFromPalette.
    for (int i = 0; i < 3; ++i) {
        m_radio[i] = new QRadioButton(this);
        Place(m_radio[i], IdAuto + i, 10, 6 + 20 * i, 216, 20);
    }
    connect(m_radio[0], &QRadioButton::clicked, this, &CDlgPalISO::OnModeAutomatic);
    connect(m_radio[1], &QRadioButton::clicked, this, &CDlgPalISO::OnModeFine);
    connect(m_radio[2], &QRadioButton::clicked, this, &CDlgPalISO::OnModeCustom);
    // Creates a 30x26 icon button on the top row and registers it under the given id.
    auto iconButton = [&](int id, QStyle::StandardPixmap icon, int x) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        Place(b, id, x, 6, 30, 26);
        return b;
    };
    auto* dew = iconButton(IdDewZone, QStyle::SP_ArrowDown, 230);
    auto* add = iconButton(IdNewZone, QStyle::SP_FileDialogNewFolder, 262);
    auto* del = iconButton(IdDeleteZone, QStyle::SP_TrashIcon, 294);

    Place(new QGroupBox(this), IdDewGroup, 8, 68, 316, 52);
    auto label = [&](int id, const char* text, int x, int w) {
        Place(new QLabel(QString::fromLatin1(text), this), id, x, 88, w, 22);
    };
    // Typing takes digits only, as the window always has; the values shown may carry decimals.
    auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // Every dew-point edit shares the one digits-only validator.
    auto edit = [&](int id, int x, int w) {
        auto* e = new QLineEdit(this);
        e->setValidator(digits);
        Place(e, id, x, 88, w, 22);
        return e;
    };
    label(IdTaLabel, "Ta", 16, 20);
    m_ta = edit(IdTa, 36, 44);
    label(IdRhLabel, "UR%", 86, 28);
    m_rh = edit(IdRh, 114, 34);
    label(IdBandLabel, "r", 154, 10);
    m_band = edit(IdBand, 166, 30);
    m_dewText = new QLabel(this);
    Place(m_dewText, IdDewText, 202, 88, 78, 22);

    Place(new QGroupBox(this), IdGridGroup, 8, 124, 316, 112);
    m_grid = new CGridCtrl(this);
    Place(m_grid, IdGrid, 14, 136, 304, 94);
    auto* grip = new QSizeGrip(this);
    Place(grip, IdSizeBox, 314, 229, 16, 16);

    connect(dew, &QToolButton::clicked, this, &CDlgPalISO::OnAddDewZone);
    connect(add, &QToolButton::clicked, this, &CDlgPalISO::OnNewZone);
    connect(del, &QToolButton::clicked, this, &CDlgPalISO::OnDeleteZone);
    connect(m_ta, &QLineEdit::textChanged, this, &CDlgPalISO::OnChangeAirTemp);
    connect(m_rh, &QLineEdit::textChanged, this, &CDlgPalISO::OnChangeHumidity);
    connect(m_band, &QLineEdit::textChanged, this, &CDlgPalISO::OnChangeBand);
    connect(m_grid, &CGridCtrl::gridClicked, this, &CDlgPalISO::OnGridClick);
    connect(m_grid, &CGridCtrl::editEnded, this, &CDlgPalISO::OnGridEndEdit);
    connect(m_grid, &CGridCtrl::selectionRangeChanged, this, &CDlgPalISO::OnSelectionChanged);
    OnInitDialog();
}

CDlgPalISO::~CDlgPalISO() = default;

// Every control goes through here, which records it in m_controls; a control created without Place
// cannot be found by Control.
void CDlgPalISO::Place(QWidget* w, int id, int x, int y, int wd, int ht) {
    w->setGeometry(x, y, wd, ht);
    w->setObjectName(QStringLiteral("ctl%1").arg(id));
    m_controls[id] = w;
}

QWidget* CDlgPalISO::Control(int id) const {
    const auto it = m_controls.find(id);
    // An id that was never placed gives nullptr, so callers that dereference the result rely on
    // the id having been registered.
    return it == m_controls.end() ? nullptr : it->second;
}

// Runs at the end of the constructor, after every control exists; texts, resize anchors, grid and
// dew point are set only here.
void CDlgPalISO::OnInitDialog() {
    CResizeDlg::OnInitDialog();
    for (int i = 0; i < 3; ++i)
        m_radio[i]->setText(Text(770 + i));
    static_cast<QGroupBox*>(Control(IdDewGroup))->setTitle(Text(773));
    AddControl(IdDewGroup, Control(IdDewGroup), 1, 1, 0, 0);
    AddControl(IdGridGroup, Control(IdGridGroup), 1, 1, 1, 1);
    AddControl(IdGrid, m_grid, 1, 1, 1, 1);
    for (int id : {IdDewZone, IdNewZone, IdDeleteZone})
        AddControl(id, Control(id), 2, 2, 0, 0);
    AddControl(IdSizeBox, Control(IdSizeBox), 2, 2, 2, 2);
    setWindowIcon(QApplication::windowIcon());
    // The template's own size box stands in the corner instead.
    HideSizeGrip();
    InitButtons();
    InitGrid();
    ShowDewPoint();
}

// Each zone button gets its tooltip from a resource string and is made visible.
void CDlgPalISO::InitButtons() {
    const struct {
        int id;
        unsigned tip;
    } buttons[] = {{IdDewZone, 767}, {IdNewZone, 768}, {IdDeleteZone, 769}};
    for (const auto& b : buttons) {
        Control(b.id)->setToolTip(Text(b.tip));
        Control(b.id)->setVisible(true);
    }
}

void CDlgPalISO::InitGrid() {
    m_grid->SetDefaultBackground(kGridBackground);
    m_grid->SetColumnCount(kZoneColumns);
    const QString headers[kZoneColumns] = {Text(143), QStringLiteral("A"), Text(766),
                                           Text(437), Text(436),           QStringLiteral("T")};
    const int widths[kZoneColumns] = {28, 28, 44, 50, 50, 30};
    for (int c = 0; c < kZoneColumns; ++c) {
        m_grid->SetHeaderText(c, headers[c]);
        m_grid->SetColumnWidth(c, widths[c]);
    }
    m_grid->setSortingEnabled(false);
    // Starts the grid with one empty zone row below row 0.
    SetZoneRows(2);
}

// Removes rows from the bottom down to count, but never row 0, then sets the count to at least 2.
// With six rows and count 4, rows 5 and 4 go. With count 0 or 1, every row from 1 goes and one
// fresh row is added. All rows from 1 get their check, colour and read-only cells again.
void CDlgPalISO::SetZoneRows(int count) {
    m_grid->setUpdatesEnabled(false);
    for (int r = m_grid->GetRowCount() - 1; r >= count && r >= 1; --r)
        m_grid->DeleteRow(r);
    m_grid->SetRowCount(std::max(count, 2));
    for (int r = 1; r < m_grid->GetRowCount(); ++r) {
        m_grid->SetCellType(r, 1, CGridCtrl::CellType::Check);
        m_grid->SetCellType(r, 2, CGridCtrl::CellType::Colour);
        m_grid->SetItemReadOnly(r, 2, true);
        m_grid->SetItemReadOnly(r, 5, true);
    }
    m_grid->setUpdatesEnabled(true);
}

void CDlgPalISO::UpdateFromPalette() {
    ThermPal* pal = m_model.Palette();
    // The radios are usable only while the palette has isotherms switched on; without a palette
    // the mode is -1, so no radio matches.
    const bool iso = pal && pal->IsIsoOn();
    for (QRadioButton* r : m_radio)
        r->setEnabled(iso);
    setWindowTitle(Text(iso ? 764 : 765));
    const int mode = pal ? pal->GetMode() : -1;
    m_radio[0]->setChecked(mode == ThermPal::kModeAutomatic);
    m_radio[1]->setChecked(mode == ThermPal::kModeFine);
    m_radio[2]->setChecked(mode == ThermPal::kModeCustom);
    // Any mode outside the three leaves all radios unchecked. Auto-exclusivity is lifted for each
    // one while it is cleared.
    if (mode != ThermPal::kModeAutomatic && mode != ThermPal::kModeFine &&
        mode != ThermPal::kModeCustom) {
        // No radio of a group can be unchecked on its own.
        for (QRadioButton* r : m_radio) {
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
    }
    // Enabling comes first so the zone controls follow the radio just checked; the dew inputs are
    // reloaded from the palette before being shown.
    EnableZoneControls();
    FillZones();
    m_model.LoadDewInputs();
    ShowDewInputs();
    ShowDewPoint();
}

void CDlgPalISO::EnableZoneControls() {
    ThermPal* pal = m_model.Palette();
    // Zone and dew controls work only in custom mode on an isotherm palette. Delete also needs a
    // valid stored selection spanning more than 3 columns.
    const bool on = m_radio[2]->isChecked() && pal && pal->IsIsoOn();
    m_grid->setVisible(on);
    for (int id : {IdTa, IdRh, IdBand, IdDewText, IdDewGroup, IdTaLabel, IdRhLabel, IdBandLabel,
                   IdDewZone, IdNewZone})
        Control(id)->setEnabled(on);
    Control(IdDeleteZone)->setEnabled(on && m_selection.IsValid() && m_selection.Columns() > 3);
}

void CDlgPalISO::FillZones() {
    ThermPal* pal = m_model.Palette();
    // The zone count is clamped to 0..kMaxZones, so the grid never gets more rows than ReadZones
    // will read back.
    const int n = pal ? std::clamp(pal->GetNumSeg(), 0, ThermPal::kMaxZones) : 0;
    if (n == 0) {
        SetZoneRows(1);
        return;
    }
    SetZoneRows(n + 1);
    const std::vector<ZoneRow> rows = PalIsoModel::ZonesToRows(*pal);
    for (int i = 1; i <= n; ++i) {
        const ZoneRow& z = rows[std::size_t(i - 1)];
        char num[16];
        // The zone number is right-aligned in four characters, e.g. zone 3 shows as "   3".
        std::snprintf(num, sizeof num, "%4d", i);
        m_grid->SetItemText(i, 0, QString::fromLatin1(num));
        m_grid->SetItemText(i, 1, QString());
        m_grid->SetCheck(i, 1, z.active);
        // The colour cell carries a single space as text; its colour comes from SetCellColour.
        m_grid->SetItemText(i, 2, QStringLiteral(" "));
        m_grid->SetCellColour(i, 2, z.colour);
        m_grid->SetItemText(i, 3, QString::fromStdString(z.lower));
        m_grid->SetItemText(i, 4, QString::fromStdString(z.upper));
        m_grid->SetItemText(i, 5, QString::fromStdString(z.mark));
        for (int c = 1; c < kZoneColumns; ++c) {
            m_grid->SetItemBackground(i, c, kCellBackground);
            if (QTableWidgetItem* it = m_grid->item(i - 1, c))
                it->setForeground(Qt::black);
        }
    }
}

void CDlgPalISO::ReadZones() {
    ThermPal* pal = m_model.Palette();
    if (!pal)
        return;
    // A grid holding only row 0 means no zones at all.
    if (m_grid->GetRowCount() <= 1) {
        pal->SetNumSeg(0);
        return;
    }
    std::vector<ZoneRow> rows;
    // Reads at most kMaxZones rows, one ZoneRow per row. The mark text is trimmed before the model
    // converts the rows back into the palette's segments.
    for (int r = 1; r < m_grid->GetRowCount() && r - 1 < ThermPal::kMaxZones; ++r)
        rows.push_back({m_grid->GetCheck(r, 1), m_grid->GetCellColour(r, 2),
                        m_grid->GetItemText(r, 3).toStdString(),
                        m_grid->GetItemText(r, 4).toStdString(),
                        m_grid->GetItemText(r, 5).trimmed().toStdString()});
    PalIsoModel::RowsToZones(rows, *pal);
}

void CDlgPalISO::ApplyZones() {
    // The grid is read into the palette before the bar redraws, so the bar shows the edited zones.
    ReadZones();
    ApplyPalette();
}

void CDlgPalISO::ApplyPalette() {
    theApp.RedrawPaletteBar();
    theApp.RefreshPaletteBar();
}

void CDlgPalISO::OnModeAutomatic() {
    SetMode(ThermPal::kModeAutomatic);
}

void CDlgPalISO::OnModeFine() {
    SetMode(ThermPal::kModeFine);
}

void CDlgPalISO::OnModeCustom() {
    SetMode(ThermPal::kModeCustom);
}

// The palette's mode changes first, so EnableZoneControls and ApplyZones see the new mode.
void CDlgPalISO::SetMode(int mode) {
    if (ThermPal* pal = m_model.Palette())
        pal->SetMode(mode);
    EnableZoneControls();
    ApplyZones();
}

// Only typing changes the palette: a reload sets the texts with m_showing
// raised. The inputs belong to the image's palette, so they are applied too.
void CDlgPalISO::OnChangeAirTemp() {
    if (m_showing)
        return;
    m_model.ChangeAirTemp(m_ta->text().toStdString());
    ShowDewPoint();
    ApplyPalette();
}

void CDlgPalISO::OnChangeHumidity() {
    if (m_showing)
        return;
    m_model.ChangeHumidity(m_rh->text().toStdString());
    ShowDewPoint();
    ApplyPalette();
}

void CDlgPalISO::OnChangeBand() {
    if (m_showing)
        return;
    // When ChangeBand returns true, the edit is rewritten to 1 with m_showing raised, so the
    // rewrite does not re-enter this handler.
    if (m_model.ChangeBand(m_band->text().toStdString())) {
        m_showing = true;
        m_band->setText(QStringLiteral("1"));
        m_showing = false;
    }
    ShowDewPoint();
    ApplyPalette();
}

void CDlgPalISO::OnNewZone() {
    // The palette adds the segment itself; FillZones then rebuilds the grid from it.
    if (ThermPal* pal = m_model.Palette())
        pal->NewSeg();
    FillZones();
    // A listed zone is the image's too, even before it is switched on.
    ApplyZones();
}

void CDlgPalISO::OnDeleteZone() {
    // Nothing is deleted unless the grid has a valid selection.
    const CGridCtrl::CellRange range = m_grid->GetSelectedCellRange();
    if (!range.IsValid())
        return;
    // Walks from the last row upward, so deleting a row never shifts a row still to be checked. A
    // row goes when its check cell in column 1 is selected.
    for (int r = m_grid->GetRowCount() - 1; r >= 1; --r)
        if (m_grid->IsCellSelected(r, 1))
            m_grid->DeleteRow(r);
    m_grid->viewport()->update();
    // The remaining rows are written to the palette first, then FillZones renumbers the grid from
    // the palette.
    ApplyZones();
    FillZones();
}

void CDlgPalISO::OnAddDewZone() {
    if (!m_model.AddDewZone())
        return;
    FillZones();
    // Read back as the grid shows it, so the image has what is listed.
    ApplyZones();
}

void CDlgPalISO::OnGridClick(int row, int col) {
    // The check and colour cells change on a click, so they are applied at once; text columns wait
    // for OnGridEndEdit.
    if (row >= 1 && (col == 1 || col == 2))
        ApplyZones();
}

void CDlgPalISO::OnGridEndEdit(int row, int col) {
    // After an edit of a text column the palette is applied and the grid refilled, so it shows the
    // values as the palette formats them.
    if (row >= 1 && col > 1) {
        ApplyZones();
        FillZones();
    }
}

void CDlgPalISO::OnSelectionChanged() {
    // The range is stored so that EnableZoneControls can judge the delete button later without
    // asking the grid.
    m_selection = m_grid->GetSelectedCellRange();
    EnableZoneControls();
}

void CDlgPalISO::ShowDewInputs() {
    // setText fires the edits' textChanged handlers; with m_showing raised they return without
    // touching the model.
    m_showing = true;
    m_ta->setText(QString::fromStdString(m_model.AirTempText()));
    m_rh->setText(QString::fromStdString(m_model.HumidityText()));
    m_band->setText(QString::fromStdString(m_model.BandText()));
    m_showing = false;
    ShowDewPoint();
}

void CDlgPalISO::ShowDewPoint() {
    m_dewText->setText(QString::fromStdString(m_model.DewPointText()));
}

void CDlgPalISO::closeEvent(QCloseEvent* e) {
    // The close is refused and the window only hides, so it keeps its state for the next showing;
    // onClose is optional.
    e->ignore();
    hide(); // the frame's flag follows the hide
    theApp.RedrawActiveFrame();
    if (onClose)
        onClose();
}

void CDlgPalISO::paintEvent(QPaintEvent* e) {
    // When minimized, only the window icon is painted, 32x32 and centred: in a 330x245 window it
    // sits at (149,106).
    if (isMinimized()) {
        QPainter p(this);
        windowIcon().paint(&p, QRect(width() / 2 - 16, height() / 2 - 16, 32, 32));
        return;
    }
    CResizeDlg::paintEvent(e);
}
