#include "FrameTestSupport.h"
#include "WholeProgram.h"
#include "app/controls/FileDialogs.h"
#include "app/core/BaseApp.h"
#include "app/core/PaletteFile.h"
#include "app/core/Utilities.h"
#include "app/frame/CChildFrame.h"
#include "app/frame/CDlgTool.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CStandInBar.h"
#include "app/frame/CommandRegistry.h"
#include "app/frame/DlgConfig.h"
#include "app/frame/FrameCommands.h"
#include "app/frame/OrxApplication.h"
#include "app/frame/PaletteWiring.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "palette/CDlgPalISO.h"
#include "palette/CDlgSliEdit.h"
#include "palette/CTemPalWnd.h"
#include "palette/DlgMixImg.h"
#include "palette/DlgPalette.h"
#include "platform/thalix/CxImage.h"
#include "reports/ReportDialog.h"
#include "support/ComposedBlend.h"
#include "support/DialogAnswerer.h"
#include "support/FakeDesktop.h"
#include "support/FileDialogUser.h"
#include "support/ImagePeer.h"
#include "support/MessageBoxes.h"
#include "support/PrivateHome.h"
#include "support/ReportPictures.h"
#include "support/ReportWindows.h"
#include "support/RunProgram.h"
#include "support/TwoColourPhoto.h"
#include "support/WaitFor.h"
#include "view/CDlgVisible.h"
#include "view/CGraphCtrl.h"
#include "view/CquvaView.h"
#include "view/GraphModel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

// Pixels of the view's picture that let the photograph through.
int SeeThrough(const CquvaView& view) {
    const QImage& picture = view.Picture();
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += qAlpha(picture.pixel(x, y)) == 0;
    return n;
}

// The program started on a private home, with the palette bar shown and a
// copy of a FLIR JPEG with its photograph open.
class ActiveView : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        QDir().mkpath(QString::fromStdString(m_home.Path("Documents/ORX/Palette")));
        std::array<RGBQUAD, 256> ramp{};
        for (int i = 0; i < 256; ++i)
            ramp[std::size_t(i)] =
                RGBQUAD{std::uint8_t(i), std::uint8_t(i), std::uint8_t(255 - i), 0};
        ASSERT_TRUE(
            SavePaletteRiff(m_home.Path("Documents/ORX/Palette/palette_01.pal"), 256, ramp));
        theApp.SetProfilePath(m_home.Path("ORX.conf"));
        theApp.AutoLoadPrj = 0;
        theApp.AutoPrjAdd = 0;
        theApp.SetThermalUnit(0);
        theApp.m_project.reset();
        m_orx = StartWholeProgram();
        ASSERT_NE(m_orx, nullptr);
        if (!Frame().PaletteBar()->isVisible())
            Frame().Commands().Execute(cmd::PaletteBar);
        ASSERT_TRUE(Frame().PaletteBar()->isVisible());
        bar = PaletteBarOf(Frame());
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override {
        theApp.m_project->New();
        m_orx->MainFrame()->close();
        m_orx.reset();
        theApp.CloseLog();
        theApp.EnableLog(false);
        theApp.SetProfilePath({});
    }
    CMainFrame& Frame() { return *m_orx->MainFrame(); }
    // Arranges the views' windows each way, with the zoom following them and
    // fixed, and checks each is drawn whole.
    void CheckArrangedWindows(const std::vector<CquvaView*>& views);
    // Opens a copy of a test file; the view and its image afterwards.
    void Open(const std::string& testFile, const std::string& name) {
        const std::string copy = m_home.Path(name);
        std::filesystem::copy_file(std::string(ORX_TESTDATA_DIR) + "/" + testFile, copy);
        m_orx->OpenDocumentFile(copy);
        QApplication::processEvents();
        view = theApp.GetActiveView();
        ASSERT_NE(view, nullptr);
        image = theApp.GetActiveThermalImage();
        ASSERT_NE(image, nullptr);
    }
    // Paints what is pending: no input reaches any window.
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Celsius (0) or Fahrenheit (1) chosen in File > Config, and OK.
    void ChooseUnit(int unit) {
        DlgConfig::SetModalRunner([unit](DlgConfig& dlg) {
            (unit == 1 ? dlg.m_fahrenheit : dlg.m_celsius)->setChecked(true);
            dlg.m_ok->click();
            return dlg.result();
        });
        Frame().Commands().Execute(cmd::Config);
        DlgConfig::SetModalRunner({});
        Settle();
        ASSERT_EQ(theApp.GetThermalUnit(), unit);
    }

    MessageBoxRecorder boxes;
    PrivateHome m_home;
    std::unique_ptr<OrxApplication> m_orx;
    DlgPalette* bar = nullptr;
    CquvaView* view = nullptr;
    CxImage* image = nullptr;
};

// Runs the blend dialog that the next click opens: the blend limits typed,
// "T", Save.
void SaveBlendRange(double low, double high) {
    QTimer::singleShot(0, [low, high] {
        auto* dialog = qobject_cast<DlgMixImg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->TminEdit()->setText(QString::number(low, 'f', 1));
        dialog->TmaxEdit()->setText(QString::number(high, 'f', 1));
        dialog->OnApplyRange();
        dialog->OnTimer();
        dialog->OnSave();
    });
}

// The same with the lower blend limit put a third up the image's range.
void SaveBlendFromAThirdUp(const CxImage& image) {
    const QUVA_DATA* q = image.GetQUVAData();
    SaveBlendRange(q->GetTempMin() + (q->GetTempMax() - q->GetTempMin()) / 3, q->GetTempMax() + 1);
}

} // namespace

TEST_F(ActiveView, ABlendSavedFromEitherOpenerShowsAtOnceAndSurvivesApplyPalette) {
    Open("thermal/flir/ax8.jpg", "ax8.jpg");
    Frame().ToggleWindow(CMainFrame::Wnd::Visible);
    auto* visible = qobject_cast<CDlgVisible*>(Frame().Window(CMainFrame::Wnd::Visible));
    ASSERT_NE(visible, nullptr);
    Settle();
    ASSERT_TRUE(visible->Button(2332)->isEnabled());

    struct Route {
        const char* name;
        QAbstractButton* opener;
    } routes[] = {
        {"visible window", visible->Button(2332)},
        {"palette bar", static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdEditBackground))}};
    for (const Route& r : routes) {
        // Start from no blend shown.
        if (image->IsMixDisplayOn())
            static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdBackground))->click();
        Settle();
        ASSERT_EQ(SeeThrough(*view), 0) << r.name;
        SaveBlendFromAThirdUp(*image);
        r.opener->click();
        Settle();
        double low = 0, high = 0;
        image->GetMixRange(low, high);
        const int shown = SeeThrough(*view);
        EXPECT_GT(shown, 0) << r.name << ": the blend shows without a click";
        // The bar took the saved blend: applying the palette keeps it.
        static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdApply))->click();
        Settle();
        double lowAfter = 0, highAfter = 0;
        image->GetMixRange(lowAfter, highAfter);
        EXPECT_DOUBLE_EQ(lowAfter, low) << r.name;
        EXPECT_DOUBLE_EQ(highAfter, high) << r.name;
        EXPECT_EQ(SeeThrough(*view), shown) << r.name;
    }
}

// The open tells the view of the image once; showing and painting the window
// add no second build, for a plain thermogram and for one with its
// photograph. The palette bar, which applies its palette to a new active
// image, is hidden.
TEST_F(ActiveView, AnOpenBuildsThePictureOnce) {
    Frame().Commands().Execute(cmd::PaletteBar);
    ASSERT_FALSE(Frame().PaletteBar()->isVisible());
    for (const auto& [file, name] : {std::pair{"thermal/flir/ax8.jpg", "ax8.jpg"},
                                     std::pair{"thermal/flir/IR_2412.jpg", "IR_2412.jpg"}}) {
        SCOPED_TRACE(name);
        Open(file, name);
        Settle();
        EXPECT_EQ(view->PictureBuilds(), 1);
    }
}

// An image window fits its image, and is as wide as its title where the frame
// has room: a small image does not cut its file's name.
TEST_F(ActiveView, ASmallImageWindowShowsItsFileNameWhole) {
    Open("thermal/flir/ax8.jpg", "ax8_north_wall_first_floor.jpg");
    Settle();
    auto* child = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    ASSERT_NE(child, nullptr);
    const QString title = child->windowTitle();
    ASSERT_TRUE(title.contains("ax8_north_wall_first_floor.jpg")) << title.toStdString();
    const int text =
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title);
    EXPECT_GT(child->width(), text) << "an 80 x 60 image's window cuts its title";
    EXPECT_LE(child->geometry().right(), Frame().MdiArea()->viewport()->width());
}

TEST_F(ActiveView, TheBackgroundBoxRepaintsTheViewWithoutAnInputEvent) {
    Open("thermal/flir/ax8.jpg", "ax8.jpg");
    SaveBlendFromAThirdUp(*image);
    static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdEditBackground))->click();
    Settle();
    ASSERT_TRUE(image->IsMixDisplayOn());
    const int shown = SeeThrough(*view);
    ASSERT_GT(shown, 0);
    auto* box = static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdBackground));
    const int builds = view->PictureBuilds();
    box->click();
    Settle();
    EXPECT_FALSE(image->IsMixDisplayOn());
    EXPECT_GT(view->PictureBuilds(), builds) << "the view painted the change";
    EXPECT_EQ(SeeThrough(*view), 0);
    box->click();
    Settle();
    EXPECT_EQ(SeeThrough(*view), shown);
}

TEST_F(ActiveView, PlusAndMinusOfBothKeyboardsZoomTheActiveView) {
    Open("thermal/flir/ax8.jpg", "ax8.jpg");
    Frame().activateWindow();
    ASSERT_TRUE(WaitFor([&] { return Frame().isActiveWindow(); }));
    CQuvaDoc* doc = theApp.GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int direction;
    } keys[] = {{Qt::Key_Plus, Qt::NoModifier, 1},
                {Qt::Key_Minus, Qt::NoModifier, -1},
                {Qt::Key_Plus, Qt::KeypadModifier, 1},
                {Qt::Key_Minus, Qt::KeypadModifier, -1}};
    for (const auto& k : keys) {
        const double before = doc->GetZoom();
        QTest::keyClick(view->viewport(), k.key, k.modifiers);
        const double after = doc->GetZoom();
        EXPECT_EQ(after > before   ? 1
                  : after < before ? -1
                                   : 0,
                  k.direction)
            << k.key << " " << k.modifiers.toInt();
    }
}

TEST_F(ActiveView, ToggledOverlayWindowsUpdateTheViewsOfEveryDocument) {
    // A view of the first document, counting the updates that keep the picture.
    struct CountingView : CDocView {
        void OnUpdate(CDocView*, int hint) override { updates += hint == 0; }
        void ShowProgressMessage(const std::string&) override {}
        int updates = 0;
    } counting;
    Open("thermal/flir/ax8.jpg", "first.jpg");
    CQuvaDoc* first = theApp.GetActiveDoc();
    first->AddView(&counting);
    Open("thermal/flir/FLIR_E40.jpg", "second.jpg");
    ASSERT_NE(theApp.GetActiveDoc(), first);
    using Wnd = CMainFrame::Wnd;
    const struct {
        Wnd which;
        bool updates;
    } cases[] = {{Wnd::Tool, true},     {Wnd::Visible, true}, {Wnd::Preview, true},
                 {Wnd::Isotherm, true}, {Wnd::Note, false},   {Wnd::View3D, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.which));
        for (int shown : {1, 0}) {
            const int before = counting.updates;
            Frame().ToggleWindow(c.which);
            ASSERT_EQ(Frame().ShownFlag(c.which), shown);
            // The tool window, once shown, updates the views itself as well.
            const int updates = counting.updates - before;
            if (!c.updates)
                EXPECT_EQ(updates, 0);
            else if (shown)
                EXPECT_GE(updates, 1);
            else
                EXPECT_EQ(updates, 1);
        }
    }
    // The isotherm window edits the palette bar's own palette.
    auto* iso = qobject_cast<CDlgPalISO*>(Frame().Window(Wnd::Isotherm));
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->Palette(), &bar->Model().Palette());
    first->RemoveView(&counting);
}

TEST_F(ActiveView, TheTypedRangeEditsShowTheRangeOfTheImageSwitchedTo) {
    Open("thermal/flir/ax8.jpg", "first.jpg");
    CQuvaDoc* first = theApp.GetActiveDoc();
    Open("thermal/flir/FLIR_E40.jpg", "second.jpg");
    Settle();
    auto* maxEdit = static_cast<QLineEdit*>(bar->Control(DlgPalette::IdMax));
    auto* minEdit = static_cast<QLineEdit*>(bar->Control(DlgPalette::IdMin));
    auto shown = [&] {
        return std::make_pair(maxEdit->text().toDouble(), minEdit->text().toDouble());
    };
    auto range = [&] { return std::make_pair(bar->Model().Tmax(), bar->Model().Tmin()); };
    EXPECT_NEAR(shown().first, range().first, 0.01);
    EXPECT_NEAR(shown().second, range().second, 0.01);
    // 60/30 typed and applied here; the first image has its own range.
    maxEdit->setText(QStringLiteral("60"));
    minEdit->setText(QStringLiteral("30"));
    static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdFilter))->click();
    Settle();
    ASSERT_NEAR(bar->Model().Tmax(), 60.0, 1e-9);
    Frame().MdiArea()->setActiveSubWindow(Frame().MdiArea()->subWindowList().first());
    Settle();
    ASSERT_EQ(theApp.GetActiveDoc(), first);
    EXPECT_NE(range().first, 60.0);
    EXPECT_NEAR(shown().first, range().first, 0.01);
    EXPECT_NEAR(shown().second, range().second, 0.01);
}

namespace {
// The number after label on its line of a bar's text ("Med: 28.01 °F").
double Figure(const QString& text, const QString& label) {
    for (const QString& line : text.split('\n'))
        if (line.startsWith(label))
            return line.mid(label.size()).trimmed().split(' ').first().toDouble();
    ADD_FAILURE() << label.toStdString() << " not in " << text.toStdString();
    return 0;
}
} // namespace

// Fahrenheit chosen in File > Config with an image open: every figure of the
// bar and of the scale-limits window follows, and Filter on the edits as they
// stand leaves the image's range, and the one it reopens with, as it was.
TEST_F(ActiveView, AChangeOfUnitShowsTheBarInTheNewUnitAndFilterKeepsTheRange) {
    Open("thermal/flir/FLIR_E40.jpg", "unit.jpg");
    Settle();
    static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdScaleMaxButton))->click();
    auto* limits = qobject_cast<CDlgSliEdit*>(Frame().Window(CMainFrame::Wnd::SliderLimits));
    ASSERT_NE(limits, nullptr);
    ASSERT_TRUE(limits->isVisible());
    const QUVA_DATA* q = image->GetQUVAData();
    const double lo = q->GetRangeMin(), hi = q->GetRangeMax();
    const double scaleMaxC = bar->Model().ScaleMax();
    auto* maxEdit = static_cast<QLineEdit*>(bar->Control(DlgPalette::IdMax));
    auto* minEdit = static_cast<QLineEdit*>(bar->Control(DlgPalette::IdMin));

    for (int unit : {1, 0}) {
        SCOPED_TRACE(unit);
        ASSERT_NO_FATAL_FAILURE(ChooseUnit(unit));
        const QString unitText = unit == 1 ? QStringLiteral("°F") : QStringLiteral("°C");
        auto u = [](double c) { return theApp.CelsiusToUnit(c); };
        const double d = unit == 1 ? 1.8 : 1.0;
        const QString range = bar->RangeText(), data = bar->ImageText();
        EXPECT_NEAR(Figure(range, "Tmax:"), u(hi), 0.006) << range.toStdString();
        EXPECT_NEAR(Figure(range, "Tmin:"), u(lo), 0.006);
        EXPECT_NEAR(Figure(range, "Range:"), (hi - lo) * d, 0.006);
        EXPECT_NEAR(maxEdit->text().toDouble(), u(hi), 0.006);
        EXPECT_NEAR(minEdit->text().toDouble(), u(lo), 0.006);
        EXPECT_NEAR(Figure(data, "Max:"), u(q->GetTempMax()), 0.006) << data.toStdString();
        EXPECT_NEAR(Figure(data, "min:"), u(q->GetTempMin()), 0.006);
        EXPECT_NEAR(Figure(data, "Med:"), u(q->GetTempMean()), 0.006);
        EXPECT_NEAR(Figure(data, "dev:"), q->GetTempDev() * d, 0.006);
        EXPECT_NEAR(Figure(data, "Tbg:"), u(q->GetAmbientTemp()), 0.5);
        EXPECT_EQ(data.count(unitText), 5) << data.toStdString();
        EXPECT_NEAR(bar->Model().ScaleMax(), u(scaleMaxC), 1e-9);
        EXPECT_NEAR(limits->Values().m_max, u(scaleMaxC), 1e-9);

        static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdFilter))->click();
        Settle();
        EXPECT_NEAR(q->GetRangeMin(), lo, 0.01);
        EXPECT_NEAR(q->GetRangeMax(), hi, 0.01);
    }

    // Closed in Celsius after a round trip through Fahrenheit.
    const std::string path = theApp.GetActiveDoc()->GetPathName();
    limits->close();
    m_orx->FrameOf(theApp.GetActiveDoc())->close();
    Settle();
    ASSERT_EQ(theApp.GetActiveDoc(), nullptr);
    m_orx->OpenDocumentFile(path);
    Settle();
    image = theApp.GetActiveThermalImage();
    ASSERT_NE(image, nullptr);
    EXPECT_NEAR(image->GetQUVAData()->GetRangeMin(), lo, 0.01);
    EXPECT_NEAR(image->GetQUVAData()->GetRangeMax(), hi, 0.01);
    EXPECT_NEAR(maxEdit->text().toDouble(), hi, 0.006);
}

// The tool window's pages follow a change of unit made in File > Config, to
// Fahrenheit and back, as soon as the dialog closes.
TEST_F(ActiveView, TheToolWindowFollowsAChangeOfUnitBothWays) {
    Open("thermal/flir/FLIR_E40.jpg", "unit.jpg");
    Frame().ToggleWindow(CMainFrame::Wnd::Tool);
    auto* tool = qobject_cast<CDlgTool*>(Frame().Window(CMainFrame::Wnd::Tool));
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->isVisible());
    const QUVA_DATA* q = image->GetQUVAData();
    const GraphModel& histogram = tool->HistogramGraph()->Model();
    for (int page : {tool::kPageHistogram, tool::kPageInfo}) {
        SCOPED_TRACE(page);
        tool->OnTabClick(page);
        Settle();
        for (int unit : {1, 0}) {
            SCOPED_TRACE(unit);
            ASSERT_NO_FATAL_FAILURE(ChooseUnit(unit));
            if (page == tool::kPageHistogram) {
                EXPECT_NEAR(histogram.RangeStart(), theApp.CelsiusToUnit(q->GetRangeMin()), 1e-9);
                // The bars' axis ends a step past the range.
                EXPECT_NEAR(histogram.RangeEnd() - 1, theApp.CelsiusToUnit(q->GetRangeMax()), 1e-9);
            } else {
                const QString info = tool->InfoEdit()->toPlainText();
                EXPECT_TRUE(info.contains(unit == 1 ? QStringLiteral("°F") : QStringLiteral("°C")))
                    << info.toStdString();
                EXPECT_FALSE(info.contains(unit == 1 ? QStringLiteral("°C") : QStringLiteral("°F")))
                    << info.toStdString();
            }
        }
    }
}

TEST_F(ActiveView, AnAmpersandInARecentFileNameIsShown) {
    Open("thermal/flir/ax8.jpg", "walls & roofs.jpg");
    const std::vector<QAction*> recent = Frame().Commands().Actions(57616);
    ASSERT_FALSE(recent.empty());
    ASSERT_NE(recent.front()->menu(), nullptr);
    const QList<QAction*> items = recent.front()->menu()->actions();
    ASSERT_FALSE(items.isEmpty());
    // "&1" is the item's key; the name's "&" is shown as it is.
    EXPECT_EQ(items.first()->iconText(),
              QStringLiteral("1 ") + QString::fromStdString(m_home.Path("walls & roofs.jpg")));
}

namespace {
// Picture pixels drawn in the dew-point zone's blue.
int DewBlue(const CquvaView& view) {
    const QImage& picture = view.Picture();
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += picture.pixel(x, y) == qRgb(0, 0, 255);
    return n;
}

// Pixels of the image whose temperature lies in lo..hi.
int PixelsWithin(const CxImage& image, double lo, double hi) {
    int n = 0;
    for (long y = 0; y < long(image.GetHeight()); ++y)
        for (long x = 0; x < long(image.GetWidth()); ++x) {
            const double t = image.GetThermalValue(x, y);
            n += t >= lo && t <= hi;
        }
    return n;
}

void Type(QWidget* edit, const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(edit);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}
} // namespace

TEST_F(ActiveView, TheIsothermWindowsDewZoneIsDrawnAtOnceAndKeptInTheAnalysisFile) {
    Open("thermal/flir/FLIR_E40.jpg", "wall.jpg");
    CQuvaDoc* doc = theApp.GetActiveDoc();
    const std::string path = doc->GetPathName();
    const std::string zyk = doc->GetZykFile();
    Settle();
    // A whole-degree air temperature and humidity whose dew point falls in
    // the middle of the displayed range, with a band of 2 below it.
    const double tmin = bar->Model().Tmin(), tmax = bar->Model().Tmax();
    ASSERT_GT(tmax - tmin, 6.0);
    const double target = (tmin + tmax) / 2 + 1;
    const int ta = int(std::ceil(target)) + 4;
    int rh = 1;
    for (int h = 1; h < 100; ++h)
        if (std::fabs(CalcDewPoint(ta, h) - target) < std::fabs(CalcDewPoint(ta, rh) - target))
            rh = h;
    const double td = CalcDewPoint(ta, rh);
    ASSERT_NEAR(td, target, 1.0);

    static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdIso))->click();
    static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdIsoWindow))->click();
    auto* iso = qobject_cast<CDlgPalISO*>(Frame().Window(CMainFrame::Wnd::Isotherm));
    ASSERT_NE(iso, nullptr);
    ASSERT_TRUE(iso->isVisible());
    static_cast<QAbstractButton*>(iso->Control(CDlgPalISO::IdCustom))->click();
    Type(iso->Control(CDlgPalISO::IdTa), QString::number(ta));
    Type(iso->Control(CDlgPalISO::IdRh), QString::number(rh));
    Type(iso->Control(CDlgPalISO::IdBand), QStringLiteral("2"));
    Settle();
    ASSERT_EQ(DewBlue(*view), 0);
    static_cast<QAbstractButton*>(iso->Control(CDlgPalISO::IdDewZone))->click();
    // The custom mode made the empty row a zone: the dew zone comes second.
    ASSERT_EQ(iso->Grid()->GetRowCount(), 3);
    ASSERT_EQ(iso->Grid()->GetItemText(2, 5).toStdString(), "Td");
    Settle();

    // What the grid shows, the image has, and its picture shows it.
    const auto checkImage = [&](const char* when) {
        SCOPED_TRACE(when);
        image = theApp.GetActiveThermalImage();
        ASSERT_NE(image, nullptr);
        const ThermPal& pal = image->GetThermPal();
        ASSERT_EQ(pal.GetNumSeg(), 2);
        EXPECT_FALSE(pal.GetZone(0).active);
        const ThermZone z = pal.GetZone(1);
        EXPECT_EQ(z.dew, 1);
        EXPECT_TRUE(z.active);
        EXPECT_EQ(z.colour, (RGBQUAD{255, 0, 0, 0}));
        EXPECT_NEAR(z.upper, td, 0.006);
        EXPECT_NEAR(z.lower, td - 2, 0.006);
        EXPECT_DOUBLE_EQ(pal.GetDewAirTemp(), ta);
        EXPECT_DOUBLE_EQ(pal.GetDewHumidity(), rh);
        EXPECT_EQ(pal.GetDewBand(), 2);
        const QUVA_DATA* q = image->GetQUVAData();
        const double step = (q->GetRangeMax() - q->GetRangeMin()) / 256;
        const int blue = DewBlue(*theApp.GetActiveView());
        EXPECT_GT(PixelsWithin(*image, z.lower + 2 * step, z.upper - 2 * step), 0);
        EXPECT_GE(blue, PixelsWithin(*image, z.lower + 2 * step, z.upper - 2 * step));
        EXPECT_LE(blue, PixelsWithin(*image, z.lower - 2 * step, z.upper + 2 * step));
    };
    checkImage("at once");
    // A humidity typed afterwards reaches the image as well; the zone stays.
    rh -= 5;
    Type(iso->Control(CDlgPalISO::IdRh), QString::number(rh));
    checkImage("after a new humidity");

    iso->close();
    m_orx->FrameOf(doc)->close();
    Settle();
    ASSERT_EQ(theApp.GetActiveDoc(), nullptr);
    ASSERT_TRUE(std::filesystem::exists(zyk));
    m_orx->OpenDocumentFile(path);
    Settle();
    checkImage("after a reopen");
    static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdIsoWindow))->click();
    ASSERT_TRUE(iso->isVisible());
    EXPECT_EQ(iso->Grid()->GetItemText(2, 5).toStdString(), "Td");
    EXPECT_EQ(qobject_cast<QLineEdit*>(iso->Control(CDlgPalISO::IdTa))->text(),
              QString::number(ta) + QStringLiteral(".0"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(iso->Control(CDlgPalISO::IdRh))->text(),
              QString::number(rh));
    EXPECT_EQ(qobject_cast<QLineEdit*>(iso->Control(CDlgPalISO::IdBand))->text(), "2");
}

// Window > Cascade and Tile resize every image window; each then shows its
// picture over the whole of its viewport, which follows the window, and lies
// within the MDI area. Cascade keeps the windows about as large as their
// pictures rather than at Qt's default scroll-area size. Pictures narrower
// than their window's title leave no grey beside them either.
TEST_F(ActiveView, WindowsArrangedByCascadeOrTileAreDrawnWhole) {
    Frame().Commands().Execute(cmd::PaletteBar);
    Frame().resize(1600, 1000);
    Settle();
    const struct {
        const char* what;
        std::vector<QSize> pictures;
    } sets[] = {{"large", {{1200, 900}, {1200, 900}}}, {"small", {{12, 9}, {40, 30}, {20, 700}}}};
    for (const auto& set : sets) {
        SCOPED_TRACE(set.what);
        m_orx->OnCloseAll();
        Settle();
        std::vector<CquvaView*> views;
        for (const QSize& size : set.pictures) {
            QImage picture(size, QImage::Format_RGB32);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, y, qRgb(x % 256, y % 256, 200));
            const std::string path =
                m_home.Path(std::string(set.what) + "-" + std::to_string(size.width()) + "x" +
                            std::to_string(size.height()) + ".bmp");
            ASSERT_TRUE(picture.save(QString::fromStdString(path)));
            m_orx->OpenDocumentFile(path);
            Settle();
            views.push_back(theApp.GetActiveView());
            ASSERT_NE(views.back(), nullptr);
        }
        CheckArrangedWindows(views);
    }
}

void ActiveView::CheckArrangedWindows(const std::vector<CquvaView*>& views) {
    const QSize area = Frame().MdiArea()->viewport()->size();
    ASSERT_GT(area.width(), 1000);
    const struct {
        const char* what;
        int command;
        bool cascade;
    } arrangements[] = {
        {"Cascade", cmd::WindowCascade, true},
        {"Tile", cmd::WindowTileHorz, false},
        {"Tile vert", cmd::WindowTileVert, false},
    };
    for (const bool dynamic : {true, false})
        for (const auto& a : arrangements) {
            SCOPED_TRACE(std::string(a.what) + (dynamic ? ", zoom follows" : ", fixed zoom"));
            for (CquvaView* v : views)
                v->GetDocument()->SetDynamicZoom(dynamic ? 1 : 0);
            Frame().Commands().Execute(a.command);
            Settle();
            for (CquvaView* v : views) {
                auto* child = qobject_cast<QMdiSubWindow*>(v->parentWidget());
                ASSERT_NE(child, nullptr);
                EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(child->geometry()))
                    << child->x() << "," << child->y() << " " << child->width() << "x"
                    << child->height() << " in " << area.width() << "x" << area.height();
                // The viewport takes the whole inside of the view but the
                // scroll bars: nothing of the view's grey shows.
                QSize inside = v->contentsRect().size();
                if (v->verticalScrollBar()->isVisible())
                    inside.rwidth() -= v->verticalScrollBar()->width();
                if (v->horizontalScrollBar()->isVisible())
                    inside.rheight() -= v->horizontalScrollBar()->height();
                const QRect viewport = v->viewport()->geometry();
                EXPECT_EQ(viewport, QRect(v->contentsRect().topLeft(), inside))
                    << "viewport " << viewport.width() << "x" << viewport.height() << " in "
                    << inside.width() << "x" << inside.height();
                const QSize shown = v->viewport()->size();
                if (dynamic) {
                    // The picture fits the viewport and reaches across it.
                    const QSize zoomed = v->ZoomedSize();
                    EXPECT_LE(zoomed.width(), shown.width());
                    EXPECT_LE(zoomed.height(), shown.height());
                    EXPECT_TRUE(shown.width() - zoomed.width() <= 4 ||
                                shown.height() - zoomed.height() <= 4)
                        << zoomed.width() << "x" << zoomed.height() << " in " << shown.width()
                        << "x" << shown.height();
                }
                if (a.cascade) {
                    // The whole picture, or as much as the area leaves room for.
                    const QSize zoomed = v->ZoomedSize();
                    const QRect g = child->geometry();
                    EXPECT_TRUE(shown.width() >= zoomed.width() || g.right() >= area.width() - 13)
                        << shown.width() << " of " << zoomed.width() << ", right " << g.right();
                    EXPECT_TRUE(shown.height() >= zoomed.height() ||
                                g.bottom() >= area.height() - 13)
                        << shown.height() << " of " << zoomed.height() << ", bottom " << g.bottom();
                }
            }
        }
}

namespace {

// File > Save As answered as a user does: the type picked, the name typed, Save.
void SaveAsThroughTheDialog(CMainFrame& frame, const char* type, const std::string& name) {
    DialogAnswerer<MyCFileDialog> user([&](MyCFileDialog& dialog) {
        FillFileDialog(dialog, QString::fromUtf8(type), QString::fromStdString(name));
    });
    ASSERT_TRUE(frame.Commands().Execute(57604));
}

// What the view shows of a thermogram whose blend shows: the photograph
// exactly where the temperature lies outside the blend range, the picture's
// colours elsewhere (the see-through entry's drawn with the next one). Rows
// of the picture from the top.
int WrongBlendPixels(const CquvaView& view, const CxImage& image, bool blend) {
    const QImage& shown = view.Picture();
    EXPECT_EQ(shown.size(), QSize(int(image.GetWidth()), int(image.GetHeight())));
    if (shown.size() != QSize(int(image.GetWidth()), int(image.GetHeight())))
        return -1;
    double low = 0, high = 0;
    image.GetMixRange(low, high);
    int wrong = 0;
    for (long y = 0; y < long(image.GetHeight()); ++y)
        for (long x = 0; x < long(image.GetWidth()); ++x) {
            const long row = long(image.GetHeight()) - 1 - y;
            const float t = image.GetThermalValue(x, row);
            const bool clear = blend && !(t >= float(low) && t <= float(high));
            std::uint8_t index = image.GetPixelIndex(x, row);
            if (blend)
                index = std::max<std::uint8_t>(index, 1);
            const RGBQUAD c = image.GetPaletteColor(index);
            wrong +=
                shown.pixel(int(x), int(y)) != (clear ? 0u : qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
    return wrong;
}

// Whether a pixel of WriteWarmWall's thermogram (rows from the bottom) is
// in its warm spot.
bool IsWarm(long x, long y) {
    return x >= 40 && x < 48 && y >= 10 && y < 18;
}

// A 64 x 48 thermogram whose temperatures run over 10 to 30 °C, with a warm
// spot of 44 to 51 °C, its hottest part, saved as folder/wall.eir; its name,
// or nothing when it could not be written.
std::string WriteWarmWall(const std::string& folder) {
    const std::string wall = folder + "/wall.eir";
    CxImage thermal;
    if (!thermal.Create(64, 48, 8, kFormatIr))
        return {};
    for (long y = 0; y < 48; ++y)
        for (long x = 0; x < 64; ++x)
            thermal.SetThermalValue(
                x, y, IsWarm(x, y) ? 44.0f + float(x - 40) : 10.0f + float((x + 2 * y) % 40) / 2);
    if (!thermal.MakeThermalGain(1, true) || !thermal.Save(wall, kFormatIr))
        return {};
    return wall;
}

// The blend dialog opened from the palette bar: the photograph the picker
// gives linked, the blend range typed and applied, Save.
void LinkWithBlendRange(DlgPalette& bar, double low, double high) {
    DialogAnswerer<DlgMixImg> user([low, high](DlgMixImg& d) {
        d.Button(1555)->click();
        d.TminEdit()->setText(QString::number(low, 'f', 1));
        d.TmaxEdit()->setText(QString::number(high, 'f', 1));
        d.Button(1536)->click();
        d.OnTimer();
        d.Button(1)->click();
    });
    static_cast<QAbstractButton*>(bar.Control(DlgPalette::IdEditBackground))->click();
}

// The clipboard's picture, the peer's way round.
imagepeer::Picture ClipboardPicture() {
    const QImage copied =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
    imagepeer::Picture p;
    p.width = copied.width();
    p.height = copied.height();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const QRgb c = copied.pixel(x, y);
            p.px.push_back({qRed(c), qGreen(c), qBlue(c), qAlpha(c)});
        }
    return p;
}

} // namespace

// A thermogram without a photograph of its own, a warm spot its hottest
// part: one is linked in the blend dialog with a blend range in the middle
// of its temperatures, shown, hidden and shown again, then its link deleted.
// The window draws the blend; the picture stays the thermogram whole, with
// no transparent colour. Save As in PNG, GIF, TIFF and BMP and Copy to
// clipboard give the colours the blend-off picture has at every pixel, the
// warm spot's too. After Delete link the palette bar's Background box is
// unticked and the scale's blend band gone.
TEST_F(ActiveView, TheBlendIsDrawnAndEveryCopyOfThePictureHoldsTheWholeThermogram) {
    WaitForTheSplash();
    const std::string folder = m_home.Path("shots");
    std::filesystem::create_directories(folder);
    theApp.m_imgFolder = folder + "/"; // where the file dialog opens
    const std::string wall = WriteWarmWall(folder), photo = folder + "/vis.bmp";
    ASSERT_FALSE(wall.empty());
    ASSERT_EQ(WriteTwoColourPhoto(photo, 64, 48), photo);
    m_orx->OpenDocumentFile(wall);
    Settle();
    CQuvaDoc* doc = theApp.GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetPathName(), wall);
    view = theApp.GetActiveView();
    image = doc->GetImage();
    ASSERT_TRUE(view && image && image->IsThermalImage());
    ASSERT_FALSE(image->IsWithBackGround());
    DlgMixImg::SetVisiblePicker([photo] { return photo; });

    // The thermogram as it shows without a blend: the warm spot in the top
    // colours, far from the coldest.
    const imagepeer::Picture whole = imagepeer::Ours(*image);
    ASSERT_GE(image->GetPixelIndex(47, 17), 240); // rows from the bottom
    auto* box = static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdBackground));
    // The picture, and what Copy to clipboard takes of it.
    const auto checkPicture = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(imagepeer::SamePixels(whole, imagepeer::Ours(*image), 0));
        EXPECT_EQ(image->GetTransIndex(), -1);
        EXPECT_FALSE(Frame().Commands().Query(CQuvaDoc::kCmdRemoveTransparency).enabled);
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(Frame().Commands().Execute(CQuvaDoc::kCmdEditCopy));
        EXPECT_TRUE(imagepeer::SamePixels(whole, ClipboardPicture(), 0));
    };
    // File > Save As in a picture type: the blend-off colours at every
    // pixel, opaque, in a window of its own.
    const auto saveAs = [&](const char* type, const std::string& name) {
        SCOPED_TRACE(name);
        SaveAsThroughTheDialog(Frame(), type, name);
        Settle();
        const std::string written = folder + "/" + name;
        EXPECT_EQ(imagepeer::TransparentColoursWithPil(written), "none");
        EXPECT_TRUE(imagepeer::SamePixels(whole, imagepeer::ReadWithPil(written), 0));
        CQuvaDoc* copy = theApp.GetActiveDoc();
        ASSERT_NE(copy, doc);
        ASSERT_EQ(copy->GetPathName(), written);
        EXPECT_TRUE(m_orx->FrameOf(copy)->close());
        Settle();
        ASSERT_EQ(theApp.GetActiveDoc(), doc);
        view = theApp.GetActiveView();
    };
    checkPicture("opened");
    EXPECT_EQ(WrongBlendPixels(*view, *image, false), 0);

    // Linked and shown with its blend range in the middle, saved.
    LinkWithBlendRange(*bar, 16.5, 24.0);
    Settle();
    ASSERT_TRUE(image->IsWithMixBase());
    ASSERT_TRUE(image->IsMixDisplayOn());
    double low = 0, high = 0;
    image->GetMixRange(low, high);
    ASSERT_EQ(low, 16.5);
    ASSERT_EQ(high, 24.0);
    EXPECT_EQ(WrongBlendPixels(*view, *image, true), 0);
    EXPECT_EQ(qAlpha(view->Picture().pixel(44, 47 - 14)), 0)
        << "the warm spot lets the photograph through";
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(bar->Scale()->IsBlendShown());
    checkPicture("blend shown");
    for (const auto& [type, name] : {std::pair{"PNG", "shown.png"}, std::pair{"GIF", "shown.gif"},
                                     std::pair{"TIF", "shown.tif"}, std::pair{"BMP", "shown.bmp"}})
        saveAs(type, name);
    checkPicture("blend shown and saved");
    EXPECT_EQ(WrongBlendPixels(*view, *image, true), 0);

    // A derived copy (Flip X) takes the whole thermogram too.
    {
        const std::vector<CQuvaDoc*> before = m_orx->DocTemplate()->GetDocuments();
        ASSERT_TRUE(Frame().Commands().Execute(CQuvaDoc::kCmdFlipXCopy));
        Settle();
        CQuvaDoc* flipped = theApp.GetActiveDoc();
        ASSERT_NE(flipped, doc);
        ASSERT_TRUE(flipped->GetImage() && flipped->GetImage()->IsThermalImage());
        imagepeer::Picture mirrored = whole;
        for (int y = 0; y < whole.height; ++y)
            for (int x = 0; x < whole.width; ++x)
                mirrored.px[std::size_t(y * whole.width + x)] = whole.At(whole.width - 1 - x, y);
        EXPECT_TRUE(imagepeer::SamePixels(mirrored, imagepeer::Ours(*flipped->GetImage()), 0));
        for (CQuvaDoc* d : m_orx->DocTemplate()->GetDocuments())
            if (std::find(before.begin(), before.end(), d) == before.end())
                EXPECT_TRUE(m_orx->FrameOf(d)->close());
        Settle();
        ASSERT_EQ(theApp.GetActiveDoc(), doc);
        view = theApp.GetActiveView();
    }

    // The blend turned off in the palette bar and on again.
    box->click();
    ASSERT_FALSE(image->IsMixDisplayOn());
    Settle();
    EXPECT_EQ(WrongBlendPixels(*view, *image, false), 0);
    checkPicture("blend hidden");
    box->click();
    ASSERT_TRUE(image->IsMixDisplayOn());
    Settle();
    EXPECT_EQ(WrongBlendPixels(*view, *image, true), 0);

    // The link deleted (Yes), OK: the bar has nothing to blend.
    {
        Boxes yes({IDYES});
        DialogAnswerer<DlgMixImg> user([](DlgMixImg& d) {
            d.Button(1556)->click();
            d.Button(1)->click();
        });
        static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdEditBackground))->click();
        EXPECT_EQ(yes.texts.size(), 1u);
    }
    Settle();
    ASSERT_FALSE(image->IsWithBackGround());
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(bar->Scale()->IsBlendShown());
    EXPECT_EQ(WrongBlendPixels(*view, *image, false), 0);
    checkPicture("link deleted");
    saveAs("PNG", "removed.png");
    DlgMixImg::SetVisiblePicker({});
}

// A thermogram that carries its photograph, its blend range set in the
// middle of its temperatures: the window draws the blend, and the picture,
// Save As and Copy to clipboard hold the colours it has with the blend off.
TEST_F(ActiveView, AStoredPhotographsBlendLeavesThePictureWhole) {
    WaitForTheSplash();
    Open("thermal/flir/ax8.jpg", "ax8.jpg");
    theApp.m_imgFolder = m_home.Path("") + "/";
    auto* box = static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdBackground));
    if (image->IsMixDisplayOn())
        box->click();
    Settle();
    ASSERT_FALSE(image->IsMixDisplayOn());
    const imagepeer::Picture whole = imagepeer::Ours(*image);
    const QUVA_DATA* q = image->GetQUVAData();
    const double span = q->GetTempMax() - q->GetTempMin();
    SaveBlendRange(q->GetTempMin() + span / 3, q->GetTempMin() + 2 * span / 3);
    static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdEditBackground))->click();
    Settle();
    ASSERT_TRUE(image->IsMixDisplayOn());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(WrongBlendPixels(*view, *image, true), 0);
    int clear = 0;
    const QImage& shown = view->Picture();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            clear += qAlpha(shown.pixel(x, y)) == 0;
    EXPECT_GT(clear, 0);
    EXPECT_LT(clear, shown.width() * shown.height());

    EXPECT_TRUE(imagepeer::SamePixels(whole, imagepeer::Ours(*image), 0));
    ASSERT_TRUE(Frame().Commands().Execute(CQuvaDoc::kCmdEditCopy));
    EXPECT_TRUE(imagepeer::SamePixels(whole, ClipboardPicture(), 0));
    CQuvaDoc* doc = theApp.GetActiveDoc();
    for (const auto& [type, name] :
         {std::pair{"PNG", "stored.png"}, std::pair{"BMP", "stored.bmp"}}) {
        SCOPED_TRACE(name);
        SaveAsThroughTheDialog(Frame(), type, name);
        Settle();
        EXPECT_TRUE(imagepeer::SamePixels(whole, imagepeer::ReadWithPil(m_home.Path(name)), 0));
        CQuvaDoc* copy = theApp.GetActiveDoc();
        ASSERT_NE(copy, doc);
        EXPECT_TRUE(m_orx->FrameOf(copy)->close());
        Settle();
        ASSERT_EQ(theApp.GetActiveDoc(), doc);
        view = theApp.GetActiveView();
    }
    EXPECT_EQ(WrongBlendPixels(*view, *image, true), 0);
}

// A thermogram with a photograph linked and a blend range in the middle of
// its temperatures: Convert IR Img > Image (2:1) with thermal scale and the
// Word report's picture at 2:1 show the photograph where the blend lets it
// through, the warm spot included, and the thermogram's colours where it
// covers it.
TEST_F(ActiveView, ABlendComposedAtTwiceTheSizeShowsThePhotographWhereTheWindowDoes) {
    WaitForTheSplash();
    const std::string folder = m_home.Path("shots");
    std::filesystem::create_directories(folder);
    theApp.m_imgFolder = folder + "/";
    const std::string wall = WriteWarmWall(folder), photo = folder + "/vis.bmp";
    ASSERT_FALSE(wall.empty());
    {
        // Green and yellow halves: no colour of the palette.
        CxImage pic;
        ASSERT_TRUE(pic.Create(64, 48, 24));
        for (long y = 0; y < 48; ++y)
            for (long x = 0; x < 64; ++x)
                pic.SetPixelColor(x, y, x < 32 ? RGBQUAD{0, 200, 0, 0} : RGBQUAD{0, 200, 200, 0});
        ASSERT_TRUE(pic.Save(photo, kFormatBmp));
    }
    m_orx->OpenDocumentFile(wall);
    Settle();
    CQuvaDoc* doc = theApp.GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    image = doc->GetImage();
    ASSERT_TRUE(image && image->IsThermalImage());
    DlgMixImg::SetVisiblePicker([photo] { return photo; });
    LinkWithBlendRange(*bar, 16.3, 24.2);
    DlgMixImg::SetVisiblePicker({});
    Settle();
    ASSERT_TRUE(image->IsWithMixBase());
    ASSERT_TRUE(image->IsMixDisplayOn());
    view = theApp.GetActiveView();
    EXPECT_EQ(WrongBlendPixels(*view, *image, true), 0);
    const auto check = [&](const CxImage& picture) {
        EXPECT_GT(picture.GetWidth(), 128u) << "the thermal scale's strip";
        const ComposedBlend n = CheckComposedBlend(*image, picture, 2.0, IsWarm);
        EXPECT_EQ(n.wrongPhoto, 0) << "of " << n.photo;
        EXPECT_EQ(n.wrongThermogram, 0) << "of " << n.thermogram;
        EXPECT_GT(n.photo, 128 * 96 / 4);
        EXPECT_GT(n.thermogram, 128 * 96 / 8);
        EXPECT_GT(n.tallied, 100) << "the warm spot lets the photograph through";
    };

    {
        SCOPED_TRACE("Convert IR Img > Image (2:1) with thermal scale");
        ASSERT_TRUE(Frame().Commands().Execute(30990));
        Settle();
        CQuvaDoc* converted = theApp.GetActiveDoc();
        ASSERT_NE(converted, doc);
        ASSERT_TRUE(converted && converted->GetImage());
        check(*converted->GetImage());
        EXPECT_TRUE(m_orx->FrameOf(converted)->close());
        Settle();
        ASSERT_EQ(theApp.GetActiveDoc(), doc);
    }
    {
        SCOPED_TRACE("Export to Word at 2:1");
        ReportFolders folders(m_home.Path("report"));
        FakeDesktop desktop{""};
        ReportWindowRun seen;
        DialogAnswerer<ReportDialog> user([&](ReportDialog& d) {
            qobject_cast<QAbstractButton*>(d.Control(report::kScaleTwo))->click();
            PressExport(d, {}, seen);
        });
        ASSERT_TRUE(Frame().Commands().Execute(CQuvaDoc::kCmdExportWord));
        EXPECT_EQ(seen.status, "Export complete 1/1");
        bool fitting = false;
        const std::vector<CxImage> pictures =
            ReportPictures((folders.Data() / "quva.docx").string(), fitting);
        const auto scaled = std::find_if(pictures.begin(), pictures.end(), [](const CxImage& p) {
            return p.GetHeight() == 96 && p.GetWidth() > 128;
        });
        ASSERT_NE(scaled, pictures.end()) << pictures.size() << " pictures";
        check(*scaled);
    }
}

// A picture's own transparent colour, held by its PNG or GIF or picked in
// its window, is written by File > Save As to PNG and to GIF: PIL reads the
// same colour see-through over the same pixels.
TEST_F(ActiveView, APicturesOwnTransparentColourIsWrittenBySaveAsToPngAndGif) {
    WaitForTheSplash();
    const std::string folder = m_home.Path("pictures");
    std::filesystem::create_directories(folder);
    theApp.m_imgFolder = folder + "/";
    // Written by PIL: 40 x 30 indexed, 64 colours; entry 1 see-through in
    // the GIF, entry 12 in one PNG, none in the other.
    const std::string made = RunProgram({"/usr/bin/python3", "-c", R"(
import sys
from PIL import Image
d = sys.argv[1]
im = Image.new("P", (40, 30))
im.putpalette([v for i in range(64) for v in (i * 4, 255 - i * 3, (i * 37) % 256)])
im.putdata([(x * 3 + y * 5) % 64 for y in range(30) for x in range(40)])
im.save(d + "/clear.gif", transparency=1)
im.save(d + "/clear.png", transparency=12)
im.save(d + "/opaque.png")
)",
                                         folder})
                                 .Failure();
    ASSERT_EQ(made, "");
    const struct {
        const char* name;
        bool pick; // the transparent colour picked in the window
    } cases[] = {{"clear.gif", false}, {"clear.png", false}, {"opaque.png", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        Boxes ours;
        m_orx->OpenDocumentFile(path);
        Settle();
        CQuvaDoc* doc = theApp.GetActiveDoc();
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->GetPathName(), path);
        if (c.pick) {
            ASSERT_EQ(imagepeer::TransparentColoursWithPil(path), "none");
            ASSERT_TRUE(Frame().Commands().Execute(CQuvaDoc::kCmdSetTransparency));
            CquvaView* v = theApp.GetActiveView();
            ASSERT_NE(v, nullptr);
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
            Settle();
        }
        const CxImage& picture = *doc->GetImage();
        ASSERT_GE(picture.GetTransIndex(), 0);
        const std::string colour = imagepeer::EntryColourText(picture, picture.GetTransIndex());
        if (!c.pick)
            EXPECT_EQ(imagepeer::TransparentColoursWithPil(path), colour);
        const imagepeer::Picture want = imagepeer::Ours(picture);
        EXPECT_TRUE(Frame().Commands().Query(CQuvaDoc::kCmdRemoveTransparency).enabled);
        for (const auto& [type, extension] : {std::pair{"PNG", ".png"}, {"GIF", ".gif"}}) {
            const std::string name = std::string("saved-") + c.name + extension;
            SCOPED_TRACE(name);
            SaveAsThroughTheDialog(Frame(), type, name);
            Settle();
            const std::string written = folder + "/" + name;
            ASSERT_TRUE(std::filesystem::exists(written));
            EXPECT_EQ(imagepeer::TransparentColoursWithPil(written), colour);
            EXPECT_TRUE(imagepeer::SamePixels(want, imagepeer::ReadWithPil(written), 0));
            EXPECT_EQ(doc->GetPathName(), written); // the picture took the name
        }
        EXPECT_TRUE(ours.texts.empty()) << ours.texts.front();
        {
            Boxes no({IDNO});
            m_orx->FrameOf(doc)->close();
        }
        Settle();
    }
}
