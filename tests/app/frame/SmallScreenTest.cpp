#include "FrameTestSupport.h"
#include "ProgramHome.h"
#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CStandInBar.h"
#include "app/frame/OrxDBWiring.h"
#include "app/frame/PaletteWiring.h"
#include "document/CMultiDocTemplate.h"
#include "document/Project.h"
#include "energy/CDlgOrxDB.h"
#include "palette/DlgPalette.h"
#include "platform/thalix/CxImage.h"
#include "support/CameraFiles.h"
#include "view/CImagePreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

// The offscreen platform's screen is 800 x 600: a small screen on which every
// window and dock is to stay whole, or scroll, with long file names open.

namespace {

class SmallScreen : public InstalledProgram {
protected:
    // A copy of a camera file under a name of the given length (extension included).
    std::string CameraCopy(std::size_t length) const {
        const std::string name = std::string(length - 4, 'n') + ".fff";
        const std::string path = Path(name);
        std::filesystem::copy_file(ThermalDir() / "fff/frame_000000_le.fff", path);
        return path;
    }

    // A thermal image of the program's own format, which the audit's image tab lists.
    std::string AuditImage(std::size_t length = 12) const {
        const std::string image = Path(std::string(length - 4, 'n') + ".sit");
        CxImage picture;
        EXPECT_TRUE(picture.Create(40, 30, 8, kFormatIr));
        picture.MakeThermalGain(0, false);
        EXPECT_TRUE(picture.Save(image, kFormatIr));
        return image;
    }

    static QRect Area(const QWidget& w) { return w.screen()->availableGeometry(); }
};

// Where w lies in root's coordinates.
QRect In(const QWidget* w, const QWidget* root) {
    return QRect(w->mapTo(root, QPoint(0, 0)), w->size());
}

// A control the user reaches: scrolled into view, it lies inside what its
// scroll area shows.
void ExpectReachable(QWidget* w, QScrollArea* area, const std::string& where) {
    // Scrolled as far as the whole control needs (an edit's own request
    // brings only its cursor into view).
    const QRect r = In(w, area->widget());
    for (auto [bar, lo, hi, seen] :
         {std::tuple{area->horizontalScrollBar(), r.left(), r.right(), area->viewport()->width()},
          std::tuple{area->verticalScrollBar(), r.top(), r.bottom(), area->viewport()->height()}}) {
        if (hi >= bar->value() + seen)
            bar->setValue(hi - seen + 1);
        if (lo < bar->value())
            bar->setValue(lo);
    }
    const QRect shown = In(w, area->viewport()).intersected(area->viewport()->rect());
    EXPECT_TRUE(shown.height() >= std::min(w->height(), area->viewport()->height()) &&
                shown.width() >= std::min(w->width(), area->viewport()->width()))
        << where << ": " << w->objectName().toStdString() << " at " << In(w, area->widget()).x()
        << ", " << In(w, area->widget()).y() << " " << w->width() << " x " << w->height()
        << " on a page of " << area->widget()->width() << " x " << area->widget()->height()
        << " seen " << area->viewport()->width() << " x " << area->viewport()->height() << " from "
        << area->horizontalScrollBar()->value() << "/" << area->horizontalScrollBar()->maximum()
        << ", " << area->verticalScrollBar()->value() << "/"
        << area->verticalScrollBar()->maximum();
}

// No control lies over another of the same parent.
void ExpectApart(const std::vector<QWidget*>& controls, const std::string& where) {
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << where << ": " << controls[i]->objectName().toStdString() << " over "
                << controls[j]->objectName().toStdString();
}

} // namespace

// A long file name neither widens the palette bar nor, with it, the main
// window; on a low screen the bar scrolls to its last button, and it may float.
TEST_P(SmallScreen, PaletteBarKeepsItsWidthAndScrollsToItsLastControl) {
    MessageBoxRecorder boxes;
    const std::string shortFile = CameraCopy(12), longFile = CameraCopy(100);
    CMainFrame& frame = Start(shortFile);
    ASSERT_TRUE(frame.Commands().Execute(30877)); // View > Palette
    DlgPalette* bar = PaletteBarOf(frame);
    ASSERT_NE(bar, nullptr);
    bar->repaint();
    QApplication::processEvents();
    const int shortWidth = bar->width(), frameWidth = frame.width();

    ASSERT_NE(theApp.m_pDocTemplate->OpenDocumentFile(longFile), nullptr);
    QApplication::processEvents();
    bar->repaint();
    QApplication::processEvents();
    const QString title = QString::fromStdString(std::filesystem::path(longFile).stem().string());
    auto* text = bar->findChild<QLabel*>(QStringLiteral("ctl%1").arg(DlgPalette::IdImageText));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(bar->ImageText().contains(title));
    EXPECT_FALSE(text->text().contains(title));
    EXPECT_EQ(text->toolTip(), title);
    EXPECT_EQ(bar->width(), shortWidth);
    EXPECT_EQ(frame.width(), frameWidth);
    EXPECT_LE(frame.frameGeometry().width(), Area(frame).width());
    EXPECT_LE(frame.frameGeometry().height(), Area(frame).height());

    // The bar's controls keep apart and each can be scrolled into view.
    auto* pane = qobject_cast<QScrollArea*>(frame.PaletteBar()->widget());
    ASSERT_NE(pane, nullptr);
    const int column = bar->Control(DlgPalette::IdApplyAll)->x();
    std::vector<QWidget*> controls;
    for (QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(bar) && w->x() >= column && !qobject_cast<QGroupBox*>(w))
            controls.push_back(w);
    ASSERT_GT(controls.size(), 15u);
    ExpectApart(controls, "palette bar");
    QWidget* last = bar->Control(DlgPalette::IdShot);
    if (pane->viewport()->height() < last->geometry().bottom())
        EXPECT_GT(pane->verticalScrollBar()->maximum(), 0);
    for (QWidget* w : controls)
        ExpectReachable(w, pane, "palette bar");
    EXPECT_TRUE(frame.PaletteBar()->features() & QDockWidget::DockWidgetFloatable);
}

// The audit window on a small screen: its controls keep their sizes and
// places on every tab, the window scrolls instead of overlapping them, and
// the image tab leaves the wall and window tabs as they were.
TEST_P(SmallScreen, AuditWindowScrollsAndKeepsEachTabsControlsApart) {
    MessageBoxRecorder boxes;
    const std::string image = AuditImage(100);
    CMainFrame& frame = Start(image);
    ASSERT_TRUE(theApp.m_project && theApp.m_project->AddFile(image));
    ASSERT_TRUE(frame.Commands().Execute(31071)); // View > Calc trasmittance
    CDlgOrxDB* audit = OrxDBWindowOf(frame);
    ASSERT_NE(audit, nullptr);
    QApplication::processEvents();
    auto* tabs = audit->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    auto* area = audit->findChild<QScrollArea*>();

    const auto visit = [&](int tab) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        const std::string where = "tab " + std::to_string(tab);
        EXPECT_TRUE(Area(*audit).contains(audit->frameGeometry())) << where;
        // The tab strip and the frame drawn round the fields lie behind the rest.
        std::map<std::string, QRect> places;
        std::vector<QWidget*> controls;
        for (QWidget* w :
             tabs->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisibleTo(audit) || w == tabs || qobject_cast<QSizeGrip*>(w) ||
                w == audit->Control(1320))
                continue;
            controls.push_back(w);
            places[w->objectName().toStdString()] = w->geometry();
        }
        EXPECT_FALSE(controls.empty()) << where;
        ExpectApart(controls, where);
        for (QWidget* w : controls) {
            if (area)
                ExpectReachable(w, area, where);
            else
                EXPECT_TRUE(audit->rect().contains(In(w, audit)))
                    << where << ": " << w->objectName().toStdString();
        }
        return places;
    };
    std::map<int, std::map<std::string, QRect>> first;
    for (int tab = 0; tab < tabs->count(); ++tab)
        first[tab] = visit(tab);
    // After the image tab, the wall and window tabs keep their controls'
    // sizes (the visits above found them apart and reachable again).
    visit(5);
    for (int tab : {3, 4}) {
        const auto again = visit(tab);
        EXPECT_EQ(again.size(), first[tab].size());
        for (const auto& [name, place] : first[tab]) {
            ASSERT_EQ(again.count(name), 1u) << name;
            EXPECT_GE(again.at(name).width(), place.width()) << name;
            EXPECT_EQ(again.at(name).height(), place.height()) << name;
        }
    }
    // The image list shortens the long name rather than widen the tab.
    auto* images = audit->findChild<QComboBox*>(QStringLiteral("c1391"));
    ASSERT_NE(images, nullptr);
    tabs->setCurrentIndex(5);
    QApplication::processEvents();
    ASSERT_GE(images->count(), 1);
    EXPECT_EQ(images->toolTip().toStdString(), std::filesystem::path(image).filename().string());
}

INSTANTIATE_TEST_SUITE_P(Languages, SmallScreen, ::testing::Values("English", "Italian"));

// At its opening size the audit window lies in the screen's free area and is
// as tall as its pages need, as far as the area allows: it scrolls down only
// when the area is full. The IR-image tab's two pictures lie inside the tab,
// the thermal one drawn whole inside its place.
void ExpectAuditWindowOpensWhole(CMainFrame& frame, const std::string& image) {
    ASSERT_TRUE(theApp.m_project && theApp.m_project->AddFile(image));
    ASSERT_TRUE(frame.Commands().Execute(31071)); // View > Calc trasmittance
    CDlgOrxDB* audit = OrxDBWindowOf(frame);
    ASSERT_NE(audit, nullptr);
    QApplication::processEvents();
    const QRect area = audit->screen()->availableGeometry();
    const QRect opened = audit->frameGeometry();
    EXPECT_TRUE(area.contains(opened)) << opened.height() << " in " << area.height();
    auto* tabs = audit->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(5);
    QApplication::processEvents();
    EXPECT_EQ(audit->frameGeometry(), opened);
    if (auto* scroll = audit->findChild<QScrollArea*>())
        EXPECT_TRUE(scroll->verticalScrollBar()->maximum() == 0 || opened.height() == area.height())
            << "scrolls down by " << scroll->verticalScrollBar()->maximum() << " at "
            << opened.height() << " of " << area.height();
    QWidget* page = tabs->parentWidget();
    const QRect tab = tabs->geometry();
    for (int id : {1608, 1637}) {
        auto* preview = qobject_cast<CImagePreview*>(audit->Control(id));
        ASSERT_NE(preview, nullptr);
        ASSERT_EQ(preview->parentWidget(), page);
        EXPECT_TRUE(tab.contains(preview->geometry()))
            << id << " at " << preview->geometry().bottom() << " in a tab to " << tab.bottom();
        if (id == 1637)
            continue; // the image holds no photograph to draw
        preview->grab();
        const RECT r = preview->Model().m_imageRect;
        EXPECT_LT(r.left, r.right) << id;
        EXPECT_TRUE(preview->rect().contains(
            QRect(QPoint(int(r.left), int(r.top)), QPoint(int(r.right) - 1, int(r.bottom) - 1))))
            << id;
    }
}

TEST_P(SmallScreen, AuditWindowOpensAsTallAsItsPagesNeed) {
    MessageBoxRecorder boxes;
    const std::string image = AuditImage();
    ExpectAuditWindowOpensWhole(Start(image), image);
}

// The same on a screen of 1600 x 1200, which the offscreen platform makes
// when given its screen file (the test's run of its own in CTest).
class LargeScreen : public SmallScreen {};

TEST_P(LargeScreen, AuditWindowOpensAsTallAsItsPagesNeed) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    if (screen.width() < 1600 || screen.height() < 1200)
        GTEST_SKIP() << "a screen of " << screen.width() << " x " << screen.height();
    MessageBoxRecorder boxes;
    const std::string image = AuditImage();
    ExpectAuditWindowOpensWhole(Start(image), image);
}

INSTANTIATE_TEST_SUITE_P(Languages, LargeScreen, ::testing::Values("English", "Italian"));
