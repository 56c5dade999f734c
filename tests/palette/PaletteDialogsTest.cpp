/*
 * Qt and gtest checks that drive the palette editor, the palette bar's editor button and the
 * isotherm window through their own controls, signals and mouse clicks, then read back both the
 * widgets and the models behind them. PaletteFolder gives each editor test a fresh palette folder
 * in the temp directory, English texts and thermal unit 0, and puts the folder and the modal hook
 * back afterwards. The isotherm tests build an IsoWindow instead, and some swap the FakeWindows
 * hooks to count palette applies. Message boxes are checked through the size of boxes.texts, file
 * pickers through the chooseFile hook, and colour dialogs through DialogAnswerer.
 */
#include "app/controls/CColorButton.h"
#include "app/controls/CMyColorDialog.h"
#include "app/core/BaseApp.h"
#include "app/core/PaletteFile.h"
#include "app/core/UiText.h"
#include "palette/CDlgPalISO.h"
#include "palette/CGradientCtrl.h"
#include "palette/DlgPalEditor.h"
#include "palette/DlgPalette.h"
#include "support/DialogAnswerer.h"
#include "support/MessageBoxes.h"

#include "support/FakeAppWindows.h"
#include "support/QtApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {
// Every widget needs a QApplication first, so each fixture and IsoWindow calls this before
// building one.
QApplication& App() {
    return TestApp();
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives the shown text for each widget kind these tests read; any other kind, or null, gives an
// empty QString, so the comparison fails instead of crashing.
QString TextOf(QWidget* w) {
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return {};
}

// A palette folder of the test's own, set as the application's.
class PaletteFolder : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // The folder is named after the running test, so tests never share files; remove_all first
        // clears anything left by an earlier run.
        root = fs::temp_directory_path() /
               ("orx_paldlg_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
        saved = theApp.m_palFolder;
        // The trailing slash matters: the Open test expects the start folder to be exactly this
        // string.
        theApp.m_palFolder = root.string() + "/";
        SetThreadUiLanguage(kLangEnglish);
        theApp.SetThermalUnit(0);
    }
    void TearDown() override {
        // Tests install lambdas here that capture their locals, so the hook must be cleared before
        // those locals are gone.
        DlgPalEditor::s_runModal = nullptr;
        theApp.m_palFolder = saved;
        SetThreadUiLanguage(kLangEnglish);
        fs::remove_all(root);
    }
    fs::path root;
    std::string saved;
};
} // namespace

TEST_F(PaletteFolder, EditorStartsWithItsTextsAndAWhiteToBlackRamp) {
    Boxes boxes;
    DlgPalEditor dlg;
    dlg.OnInitDialog();
    const struct {
        int id;
        const char* text;
    } texts[] = {{DlgPalEditor::IdNameGroup, "palette name"},
                 {DlgPalEditor::IdAdd, "<< Add"},
                 {DlgPalEditor::IdDelete, "<< Del"},
                 {DlgPalEditor::IdSave, "Save"},
                 {DlgPalEditor::IdShadeGroup, "Shade color "},
                 {DlgPalEditor::IdCurrentGroup, "Section - ID [---]"},
                 {DlgPalEditor::IdNewPos, "0.5"},
                 {DlgPalEditor::IdElements, "8"}};
    // The test id is streamed into each failure so a wrong text points at its control; "Shade
    // color " keeps its trailing space on purpose.
    for (const auto& t : texts)
        EXPECT_EQ(TextOf(dlg.Control(t.id)).toStdString(), t.text) << t.id;
    EXPECT_EQ(dlg.Control(DlgPalEditor::IdOpen)->toolTip().toStdString(), "Open palette  file");
    EXPECT_FALSE(dlg.Control(DlgPalEditor::IdElements)->isEnabled());
    EXPECT_EQ(dlg.GradientCtrl()->geometry(), QRect(11, 11, 107, 330));
    // The new palette's last entry has red 255 and its first has red 0, which is how the ramp is
    // checked.
    EXPECT_EQ(dlg.Model().NewPalette()[255].rgbRed, 255);
    EXPECT_EQ(dlg.Model().NewPalette()[0].rgbRed, 0);
    EXPECT_EQ(static_cast<CColorButton*>(dlg.Control(DlgPalEditor::IdNewColour))->GetColor(),
              0x0000FFu);
    // Opening the editor must raise no message box.
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(PaletteFolder, SelectionDisplayFollowsThePickedSection) {
    DlgPalEditor dlg;
    dlg.OnInitDialog();
    dlg.Model().Gradient().AddPeg(0x00FF00, 0.25f);
    CGradientCtrl* g = dlg.GradientCtrl();
    const struct {
        int index;
        const char* title;
        bool pos, del;
    } cases[] = {{CGradient::kEndPeg, "Section - ID [End]", true, false},
                 {CGradient::kStartPeg, "Section - ID [Start]", true, false},
                 {0, "Section - ID [0]", true, true}};
    for (const auto& c : cases) {
        // End pegs sit at 1.0 and 0.0; the one added peg, index 0, sits at 0.25.
        const float pos = c.index == CGradient::kEndPeg ? 1.0f : c.index == 0 ? 0.25f : 0.0f;
        g->SetSelIndex(c.index);
        // The signal is emitted by hand with the peg's colour and position, so the dialog's
        // selection display runs as it would after a pick.
        emit g->selectionChanged(c.index, dlg.Model().Gradient().GetPeg(c.index).colour, pos);
        EXPECT_EQ(TextOf(dlg.Control(DlgPalEditor::IdCurrentGroup)).toStdString(), c.title);
        EXPECT_TRUE(dlg.Control(DlgPalEditor::IdCurrentColour)->isEnabled());
        EXPECT_EQ(dlg.Control(DlgPalEditor::IdCurrentPos)->isEnabled(), c.pos);
        EXPECT_EQ(dlg.Control(DlgPalEditor::IdDelete)->isEnabled(), c.del);
    }
    // A click on a marker picks its section.
    g->resize(107, 330);
    // The control is first sized to the geometry the editor gives it, so RowOf and HitTest agree;
    // 0.6 lies between markers and hits nothing.
    EXPECT_EQ(g->HitTest(g->RowOf(0.25f)), 0);
    EXPECT_EQ(g->HitTest(g->RowOf(1.0f)), CGradient::kEndPeg);
    EXPECT_EQ(g->HitTest(g->RowOf(0.6f)), CGradient::kNone);
}

TEST_F(PaletteFolder, APickedColourSetsTheSelectedSectionAtItsOwnPlace) {
    DlgPalEditor dlg;
    dlg.OnInitDialog();
    dlg.Model().Gradient().AddPeg(0x00FF00, 0.25f);
    auto* cur = static_cast<CColorButton*>(dlg.Control(DlgPalEditor::IdCurrentColour));
    auto* pos = static_cast<QLineEdit*>(dlg.Control(DlgPalEditor::IdCurrentPos));
    dlg.GradientCtrl()->SetSelIndex(0);
    cur->SetColor(0x123456);
    // Only the colour is applied by a pick, so this text leaves the peg at 0.25.
    pos->setText(QStringLiteral("0.9")); // never applied
    dlg.OnColourPicked(0x123456, DlgPalEditor::IdCurrentColour);
    EXPECT_EQ(dlg.Model().Gradient().GetPeg(0).colour, 0x123456u);
    EXPECT_FLOAT_EQ(dlg.Model().Gradient().GetPeg(0).position, 0.25f);
    // Nothing selected: nothing changes.
    dlg.GradientCtrl()->SetSelIndex(CGradient::kNone);
    cur->SetColor(0xABCDEF);
    // With no section selected, a pick even from the new-colour button must leave peg 0 as it was.
    dlg.OnColourPicked(0xABCDEF, DlgPalEditor::IdNewColour);
    EXPECT_EQ(dlg.Model().Gradient().GetPeg(0).colour, 0x123456u);
}

TEST_F(PaletteFolder, AddGoesOnWithTheOldPositionAndOkStaysOpenOnABadOne) {
    Boxes boxes;
    DlgPalEditor dlg;
    dlg.OnInitDialog();
    // 1.5 is outside the range the editor accepts.
    static_cast<QLineEdit*>(dlg.Control(DlgPalEditor::IdNewPos))->setText(QStringLiteral("1.5"));
    static_cast<QPushButton*>(dlg.Control(DlgPalEditor::IdAdd))->click();
    // Add still adds one peg, at the earlier 0.5 and with the new-colour button's colour, and
    // raises one message box.
    ASSERT_EQ(dlg.Model().Gradient().PegCount(), 1);
    EXPECT_FLOAT_EQ(dlg.Model().Gradient().GetPeg(0).position, 0.5f);
    EXPECT_EQ(dlg.Model().Gradient().GetPeg(0).colour, 0x0000FFu);
    EXPECT_EQ(boxes.texts.size(), 1u);
    dlg.show();
    // OK with the same bad position raises a second box, leaves the dialog shown and sets no
    // result.
    static_cast<QPushButton*>(dlg.Control(DlgPalEditor::IdOk))->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(boxes.texts.size(), 2u);
}

TEST_F(PaletteFolder, SaveWritesBothThenOkAsksNothingAndOpenRestoresTheGradient) {
    Boxes boxes;
    {
        DlgPalEditor dlg;
        dlg.OnInitDialog();
        dlg.Model().Gradient().AddPeg(0x00FFFF, 0.4f);
        dlg.OnMethod(CGradient::HslShortest);
        QString asked;
        // Replaces the file picker: it checks a save was asked for, records the start path and
        // answers sun.pal in the test folder.
        dlg.chooseFile = [&](const QString&, const QString& start, const QString&, bool save) {
            EXPECT_TRUE(save);
            asked = start;
            return QString::fromStdString((root / "sun.pal").string());
        };
        static_cast<QPushButton*>(dlg.Control(DlgPalEditor::IdSave))->click();
        // With no name yet, the suggested path is the palette folder plus an empty name and
        // ".pal".
        EXPECT_EQ(asked.toStdString(), (root / ".pal").string());
        EXPECT_EQ(TextOf(dlg.Control(DlgPalEditor::IdName)).toStdString(), "sun");
        // The .pal file must match the RIFF encoding of the new palette byte for byte, and a .qez
        // file appears beside it.
        EXPECT_EQ(Slurp(root / "sun.pal"), EncodePaletteRiff(dlg.Model().NewPalette()));
        EXPECT_TRUE(fs::exists(root / "sun.qez"));
        dlg.show();
        static_cast<QPushButton*>(dlg.Control(DlgPalEditor::IdOk))->click();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        // Saving into the palette folder gives no warning, and OK after a save asks nothing.
        EXPECT_TRUE(boxes.texts.empty()); // same folder: no warning; saved: nothing asked
    }
    DlgPalEditor dlg;
    dlg.OnInitDialog();
    QString title, start;
    dlg.chooseFile = [&](const QString& t, const QString& s, const QString&, bool) {
        title = t;
        start = s;
        return QString::fromStdString((root / "sun.pal").string());
    };
    static_cast<QToolButton*>(dlg.Control(DlgPalEditor::IdOpen))->click();
    EXPECT_EQ(title.toStdString(), "Apri file");
    // Open starts in the palette folder itself, trailing slash included.
    EXPECT_EQ(start.toStdString(), root.string() + "/");
    // Reopening sun.pal brings back the one peg and the HSL shortest method set before saving, and
    // leaves a sun_save.txt.
    EXPECT_EQ(dlg.Model().Gradient().PegCount(), 1);
    EXPECT_EQ(dlg.Model().Gradient().GetInterpolationMethod(), CGradient::HslShortest);
    EXPECT_TRUE(fs::exists(root / "sun_save.txt"));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(PaletteFolder, BarButtonHandsTheEditorThePaletteNameAndMenuNone) {
    DlgPalette bar;
    bar.Model().Palette().SetPaletteName("fire");
    std::vector<std::string> names;
    // Stands in for running the editor modally: records the name field it was handed and rejects,
    // so nothing is applied.
    DlgPalEditor::s_runModal = [&](DlgPalEditor& dlg) {
        names.push_back(TextOf(dlg.Control(DlgPalEditor::IdName)).toStdString());
        return int(QDialog::Rejected);
    };
    Boxes boxes;
    static_cast<QToolButton*>(bar.Control(DlgPalette::IdEditor))->click();
    EXPECT_EQ(names, std::vector<std::string>{"fire"});
}

namespace {
// An isotherm window on a palette of its own.
struct IsoWindow {
    // IsoWindow members initialise in declaration order, so app exists before dlg is built, and
    // pal, declared before dlg, is destroyed after the window that points at it.
    IsoWindow() {
        SetThreadUiLanguage(kLangEnglish);
        theApp.SetThermalUnit(0);
        dlg.SetPalette(&pal);
    }
    // Sets the palette directly, then asks the window to reread it so its controls match.
    void Mode(bool iso, int mode) {
        pal.SetIsoOn(iso);
        pal.SetMode(mode);
        dlg.UpdateFromPalette();
    }
    QApplication& app = App(); // before the window
    ThermPal pal;
    CDlgPalISO dlg;
};
} // namespace

TEST(IsothermWindow, TitleRadiosAndZoneControlsFollowTheFlagAndMode) {
    IsoWindow w;
    const struct {
        bool iso;
        int mode;
        const char* title;
        bool radios, zones;
    } cases[] = {{false, 16, "Isothermal [not set]", false, false},
                 {true, 0, "Isothermal", true, false},
                 {true, 1, "Isothermal", true, false},
                 {true, 16, "Isothermal", true, true}};
    // With the flag off the title gets "[not set]" and the radios are disabled; only mode 16 with
    // the flag on shows and enables the zone controls; delete stays off with nothing selected.
    for (const auto& c : cases) {
        w.Mode(c.iso, c.mode);
        EXPECT_EQ(w.dlg.windowTitle().toStdString(), c.title);
        EXPECT_EQ(w.dlg.Control(CDlgPalISO::IdAuto)->isEnabled(), c.radios);
        EXPECT_EQ(w.dlg.Grid()->isVisibleTo(&w.dlg), c.zones) << c.mode;
        EXPECT_EQ(w.dlg.Control(CDlgPalISO::IdNewZone)->isEnabled(), c.zones);
        EXPECT_EQ(w.dlg.Control(CDlgPalISO::IdTa)->isEnabled(), c.zones);
        EXPECT_FALSE(w.dlg.Control(CDlgPalISO::IdDeleteZone)->isEnabled());
    }
    // Each radio sets its mode; only custom shows the zones.
    const struct {
        int id, mode;
        bool zones;
    } radios[] = {{CDlgPalISO::IdCustom, ThermPal::kModeCustom, true},
                  {CDlgPalISO::IdFine, ThermPal::kModeFine, false},
                  {CDlgPalISO::IdAuto, ThermPal::kModeAutomatic, false}};
    for (const auto& r : radios) {
        // The start mode always differs from the target (fine before automatic, automatic before
        // the others), so each click really changes the mode.
        w.Mode(true,
               r.mode == ThermPal::kModeAutomatic ? ThermPal::kModeFine : ThermPal::kModeAutomatic);
        static_cast<QRadioButton*>(w.dlg.Control(r.id))->click();
        EXPECT_EQ(w.pal.GetMode(), r.mode) << r.id;
        EXPECT_EQ(w.dlg.Grid()->isVisibleTo(&w.dlg), r.zones) << r.id;
    }
}

TEST(IsothermWindow, DewInputsAndTheDewZoneInTheGrid) {
    IsoWindow w;
    w.pal.SetDewAirTemp(20);
    w.pal.SetDewHumidity(50);
    w.pal.SetDewBand(2);
    w.Mode(true, 16);
    // Air temperature shows one decimal, humidity none.
    EXPECT_EQ(TextOf(w.dlg.Control(CDlgPalISO::IdTa)).toStdString(), "20.0");
    EXPECT_EQ(TextOf(w.dlg.Control(CDlgPalISO::IdRh)).toStdString(), "50");
    EXPECT_EQ(TextOf(w.dlg.Control(CDlgPalISO::IdDewText)).toStdString(), "Td:9.3");
    static_cast<QToolButton*>(w.dlg.Control(CDlgPalISO::IdDewZone))->click();
    CGridCtrl* g = w.dlg.Grid();
    // Two rows: the header row plus the one dew zone.
    ASSERT_EQ(g->GetRowCount(), 2);
    EXPECT_EQ(g->GetItemText(1, 0).toStdString(), "   1");
    // Worked: dew point 9.3 with band 2 gives lower 9.3 − 2 = 7.30 and upper 9.30; the colour and
    // label cells are read-only, the limits are not.
    EXPECT_EQ(g->GetItemText(1, 3).toStdString(), "7.30");
    EXPECT_EQ(g->GetItemText(1, 4).toStdString(), "9.30");
    EXPECT_EQ(g->GetItemText(1, 5).toStdString(), "Td");
    EXPECT_EQ(g->GetCellColour(1, 2), 0xFF0000u);
    EXPECT_TRUE(g->IsItemReadOnly(1, 2));
    EXPECT_TRUE(g->IsItemReadOnly(1, 5));
    EXPECT_FALSE(g->IsItemReadOnly(1, 3));
    // Typing 0 as band width turns it into 1.
    auto* band = static_cast<QLineEdit*>(w.dlg.Control(CDlgPalISO::IdBand));
    band->setText(QStringLiteral("0"));
    // A band of 0 is raised to 1 in both the field and the palette.
    EXPECT_EQ(band->text().toStdString(), "1");
    EXPECT_EQ(w.pal.GetDewBand(), 1);
    static_cast<QLineEdit*>(w.dlg.Control(CDlgPalISO::IdRh))->setText(QStringLiteral("101"));
    // A humidity of 101 gives no dew point, shown as "Td: ---".
    EXPECT_EQ(TextOf(w.dlg.Control(CDlgPalISO::IdDewText)).toStdString(), "Td: ---");
    // A typed air temperature reaches the palette and the dew point.
    static_cast<QLineEdit*>(w.dlg.Control(CDlgPalISO::IdRh))->setText(QStringLiteral("50"));
    static_cast<QLineEdit*>(w.dlg.Control(CDlgPalISO::IdTa))->setText(QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(w.pal.GetDewAirTemp(), 30);
    EXPECT_EQ(TextOf(w.dlg.Control(CDlgPalISO::IdDewText)).toStdString(), "Td:18.4");
}

TEST(IsothermWindow, TypedDewInputsAndAddedZonesAreAppliedAsTheyChange) {
    IsoWindow w;
    w.Mode(true, 16);
    // The palette as the bar applies it, at each apply.
    std::vector<ThermPal> applied;
    FakeAppWindows& hooks = FakeWindows();
    // Put back however the test ends: the hooks point into this frame.
    struct Restore {
        FakeAppWindows& hooks;
        const FakeAppWindows saved;
        ~Restore() { hooks = saved; }
    } restore{hooks, hooks};
    hooks.paneShown = [](AppPane pane) { return pane == AppPane::PaletteBar; };
    hooks.paneAction = [&](AppPane pane, PaneAction action, const std::vector<double>&) {
        // Each apply stores a copy of the palette as it stood at that moment.
        if (pane == AppPane::PaletteBar && action == PaneAction::ApplyPalette)
            applied.push_back(w.pal);
    };
    const struct {
        int id;
        const char* typed;
        std::function<bool(const ThermPal&)> holds;
    } edits[] = {
        {CDlgPalISO::IdTa, "20", [](const ThermPal& p) { return p.GetDewAirTemp() == 20; }},
        {CDlgPalISO::IdRh, "50", [](const ThermPal& p) { return p.GetDewHumidity() == 50; }},
        {CDlgPalISO::IdBand, "2", [](const ThermPal& p) { return p.GetDewBand() == 2; }},
    };
    for (const auto& e : edits) {
        auto* edit = static_cast<QLineEdit*>(w.dlg.Control(e.id));
        // selectAll makes the typed keys replace the text; keyClicks edits key by key, and the
        // last apply must already hold the full value.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(e.typed));
        ASSERT_FALSE(applied.empty()) << e.id;
        EXPECT_TRUE(e.holds(applied.back())) << e.id;
    }
    applied.clear();
    static_cast<QToolButton*>(w.dlg.Control(CDlgPalISO::IdDewZone))->click();
    // The dew-zone button applies exactly once; with 20, 50 and band 2 its zone starts at 9.3 − 2
    // = 7.3.
    ASSERT_EQ(applied.size(), 1u);
    ASSERT_EQ(applied.back().GetNumSeg(), 1);
    EXPECT_EQ(applied.back().GetZone(0).dew, 1);
    EXPECT_FLOAT_EQ(applied.back().GetZone(0).lower, 7.3f);
    applied.clear();
    static_cast<QToolButton*>(w.dlg.Control(CDlgPalISO::IdNewZone))->click();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied.back().GetNumSeg(), 2);
}

TEST(IsothermWindow, ClicksAndEditsApplyTheGrid) {
    IsoWindow w;
    w.Mode(true, 16);
    CGridCtrl* g = w.dlg.Grid();
    // The one row after the header is empty until a zone is made.
    ASSERT_EQ(g->GetRowCount(), 2); // one empty row
    // A click on the empty row's check makes it a (now active) white zone at 0.
    g->ClickCell(1, 1, QPoint(-1, -1));
    ASSERT_EQ(w.pal.GetNumSeg(), 1);
    EXPECT_TRUE(w.pal.GetZone(0).active);
    EXPECT_EQ(w.pal.GetZone(0).colour, (RGBQUAD{255, 255, 255, 0}));
    EXPECT_FLOAT_EQ(w.pal.GetZone(0).upper, 0.0f);
    // A typed limit is read when the edit ends and shown again in its format.
    g->SetItemText(1, 4, QStringLiteral("-3.5"));
    // SetItemText alone reaches nothing; the limit is read only when editEnded fires, then redrawn
    // with two decimals.
    emit g->editEnded(1, 4);
    EXPECT_FLOAT_EQ(w.pal.GetZone(0).upper, -3.5f);
    EXPECT_EQ(g->GetItemText(1, 4).toStdString(), "-3.50");
}

TEST(IsothermWindow, AMouseClickOnTheACellTogglesTheZoneOnceAndAppliesItAtOnce) {
    IsoWindow w;
    w.Mode(true, 16);
    static_cast<QToolButton*>(w.dlg.Control(CDlgPalISO::IdNewZone))->click();
    ASSERT_EQ(w.pal.GetNumSeg(), 1);
    int applied = 0;
    FakeAppWindows& hooks = FakeWindows();
    const FakeAppWindows saved = hooks;
    hooks.paneShown = [](AppPane pane) { return pane == AppPane::PaletteBar; };
    hooks.paneAction = [&](AppPane pane, PaneAction action, const std::vector<double>&) {
        applied += pane == AppPane::PaletteBar && action == PaneAction::ApplyPalette;
    };
    w.dlg.show();
    QApplication::processEvents();
    CGridCtrl* g = w.dlg.Grid();
    // Table item row 0 is grid row 1, the first zone.
    const QRect cell = g->visualItemRect(g->item(0, 1));
    QStyleOptionViewItem box;
    box.rect = cell;
    box.features = QStyleOptionViewItem::HasCheckIndicator;
    // The check box rect is asked of the grid's own style, the same way the view places the
    // indicator.
    const QRect indicator =
        g->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, g);
    ASSERT_TRUE(cell.contains(indicator.center()));
    // On the box itself and beside it: each click one toggle, applied.
    for (const QPoint at :
         {indicator.center(), QPoint(cell.right() - 1, cell.center().y()), indicator.center()}) {
        const bool before = w.pal.GetZone(0).active;
        const int appliedBefore = applied;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        EXPECT_NE(w.pal.GetZone(0).active, before) << at.x();
        EXPECT_EQ(g->GetCheck(1, 1), w.pal.GetZone(0).active);
        EXPECT_GT(applied, appliedBefore);
    }
    hooks = saved;
}

TEST(IsothermWindow, DeleteNeedsWholeRowsAndRemovesTheSelectedOnes) {
    IsoWindow w;
    for (int i = 0; i < 4; ++i) {
        w.pal.NewSeg();
        ThermZone z = w.pal.GetZone(i);
        // Zones get lower limits 0, 1, 2 and 3, so the ones left after deleting can be told apart.
        z.lower = float(i);
        w.pal.SetZone(i, z);
    }
    w.Mode(true, 16);
    CGridCtrl* g = w.dlg.Grid();
    ASSERT_EQ(g->GetRowCount(), 5);
    // Rows 2–3 over columns 1–3 are not whole rows, so delete stays off.
    g->SetSelectedRange({2, 1, 3, 3}); // three columns: not enough
    EXPECT_FALSE(w.dlg.Control(CDlgPalISO::IdDeleteZone)->isEnabled());
    // Columns 0–5 make rows 2–3 whole; deleting them removes zones 1 and 2, leaving lowers 0 and 3
    // and three grid rows.
    g->SetSelectedRange({2, 0, 3, 5});
    EXPECT_TRUE(w.dlg.Control(CDlgPalISO::IdDeleteZone)->isEnabled());
    static_cast<QToolButton*>(w.dlg.Control(CDlgPalISO::IdDeleteZone))->click();
    ASSERT_EQ(w.pal.GetNumSeg(), 2);
    EXPECT_FLOAT_EQ(w.pal.GetZone(0).lower, 0.0f);
    EXPECT_FLOAT_EQ(w.pal.GetZone(1).lower, 3.0f);
    EXPECT_EQ(g->GetRowCount(), 3);
}

TEST(IsothermWindow, ColourCellOpensTheDialogOnlyInsideItsSwatch) {
    IsoWindow w;
    w.pal.NewSeg();
    w.Mode(true, 16);
    w.dlg.resize(400, 300);
    w.dlg.show();
    CGridCtrl* g = w.dlg.Grid();
    const QRect cell = g->visualItemRect(g->item(0, 2));
    const QRect swatch = g->SwatchRect(cell);
    EXPECT_GE(swatch.left(), cell.left());
    EXPECT_LE(swatch.right(), cell.right());
    int dialogs = 0;
    {
        // Answers the colour dialog when it opens: counts it, picks 0x00FF00 and accepts; its
        // scope ends before the second click.
        DialogAnswerer<CMyColorDialog> pick([&](CMyColorDialog& c) {
            ++dialogs;
            c.SetColor(0x00FF00);
            c.accept();
        });
        g->ClickCell(1, 2, swatch.center());
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(w.pal.GetZone(0).colour, (RGBQUAD{0, 255, 0, 0}));
    // The bottom-right corner of the cell is outside the swatch, so no second dialog opens.
    g->ClickCell(1, 2, QPoint(cell.right(), cell.bottom())); // outside the swatch
    EXPECT_EQ(dialogs, 1);
}

TEST(IsothermWindow, GridStretchesAndButtonsFollowTheRightEdge) {
    IsoWindow w;
    w.Mode(true, 16);
    w.dlg.show();
    // processEvents lets the layout place the widgets before their geometry is read, and again
    // after the resize.
    QApplication::processEvents();
    const QRect grid = w.dlg.Grid()->geometry();
    const QRect button = w.dlg.Control(CDlgPalISO::IdDeleteZone)->geometry();
    const QRect dew = w.dlg.Control(CDlgPalISO::IdDewGroup)->geometry();
    w.dlg.resize(w.dlg.width() + 100, w.dlg.height() + 50);
    QApplication::processEvents();
    // After growing the window by 100 × 50, the grid grows by both, the delete button moves right
    // by 100, and the dew group only widens by 100.
    EXPECT_EQ(w.dlg.Grid()->geometry(), grid.adjusted(0, 0, 100, 50));
    EXPECT_EQ(w.dlg.Control(CDlgPalISO::IdDeleteZone)->geometry(), button.translated(100, 0));
    EXPECT_EQ(w.dlg.Control(CDlgPalISO::IdDewGroup)->geometry(), dew.adjusted(0, 0, 100, 0));
}
