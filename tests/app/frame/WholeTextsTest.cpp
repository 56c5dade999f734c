#include "FrameTestSupport.h"
#include "ProgramHome.h"
#include "app/controls/FileDialogs.h"
#include "app/controls/FittedText.h"
#include "app/controls/TextRoom.h"
#include "app/core/BaseApp.h"
#include "app/core/PaletteFile.h"
#include "app/frame/CDlgTool.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/OrxApplication.h"
#include "app/frame/OrxDBWiring.h"
#include "app/frame/PaletteWiring.h"
#include "document/Project.h"
#include "energy/CDlgOrxDB.h"
#include "palette/DlgPalette.h"
#include "support/CameraFiles.h"
#include "support/PrivateHome.h"
#include "support/WaitFor.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// What a control shows of a text that does not fit: the part that fits room.
QString VisiblePart(const QFontMetrics& fm, const QString& text, int room) {
    QString part;
    for (const QChar c : text) {
        if (fm.horizontalAdvance(part + c) > room)
            break;
        part += c;
    }
    return part;
}

// The width of w left to see inside its parents up to root; a scroll area's
// content counts whole (it scrolls into view).
int UnclippedWidth(const QWidget* w, const QWidget& root) {
    QRect r = w->rect();
    for (const QWidget* c = w; c != &root && c->parentWidget(); c = c->parentWidget()) {
        const QWidget* parent = c->parentWidget();
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            area && area->viewport() == parent)
            break;
        // Across only: a window shorter than its content is a matter of its height.
        r.translate(c->pos());
        r.setLeft(std::max(r.left(), 0));
        r.setRight(std::min(r.right(), parent->width() - 1));
    }
    return std::max(0, r.width());
}

struct Cut {
    std::string where;
    QString shown; // what the control shows of it
};

// Texts of ours under root that their controls do not show whole: labels,
// check boxes, radio buttons, buttons, group titles, tab titles, grid
// headers and the window's title.
std::vector<Cut> CutTexts(const QWidget& root) {
    std::vector<Cut> cut;
    auto report = [&](const QWidget* w, const QString& text, const QString& shown) {
        cut.push_back({w->metaObject()->className() + std::string(" ") +
                           w->objectName().toStdString() + ": \"" + text.toStdString() + "\"",
                       shown});
    };
    auto inQtDialog = [&](const QWidget* w) {
        for (const QWidget* p = w; p && p != &root; p = p->parentWidget())
            if (qobject_cast<const QDialog*>(p) && p->metaObject()->className()[0] == 'Q' &&
                qstrcmp(p->metaObject()->className(), "QDialog") != 0)
                return true;
        return false;
    };
    if (root.isWindow() && !root.windowTitle().isEmpty()) {
        const QFontMetrics fm(QApplication::font());
        if (fm.horizontalAdvance(root.windowTitle()) + 48 > root.width())
            report(&root, root.windowTitle(), {});
    }
    for (const QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&root) || w->width() <= 0 || inQtDialog(w))
            continue;
        const QFontMetrics fm(w->font());
        const QStyle* style = w->style();
        // A control its window or group cuts off.
        const auto* anyButton = qobject_cast<const QAbstractButton*>(w);
        const auto* anyLabel = qobject_cast<const QLabel*>(w);
        const QString own = anyButton  ? ShownText(anyButton->text())
                            : anyLabel ? anyLabel->text()
                                       : QString();
        // Wider than its text, it may lose what it does not use.
        if (!own.isEmpty() &&
            UnclippedWidth(w, root) < std::min(w->width(), w->sizeHint().width())) {
            report(w, own, {});
            continue;
        }
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            // A wrapped text cut at its top and bottom.
            if (label->wordWrap() && !label->text().isEmpty() &&
                label->heightForWidth(label->width()) > label->height() + 2)
                report(w, label->text(), label->text());
            if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text())) {
                if (label->sizeHint().width() > label->width())
                    report(w, label->text(), label->text());
                continue;
            }
            const int room = LabelTextRoom(label);
            const QStringList lines = label->text().split(QLatin1Char('\n'));
            for (const QString& line : lines)
                if (fm.horizontalAdvance(line) > room)
                    report(w, line, VisiblePart(fm, line, room));
            if (int(lines.size()) * fm.lineSpacing() > label->contentsRect().height() + 2)
                report(w, label->text(), label->text());
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            const auto* button = static_cast<const QAbstractButton*>(w);
            if (button->text().isEmpty() && button->icon().isNull())
                report(w, QStringLiteral("(no text)"), {});
            const int over = button->sizeHint().width() - button->width();
            if (!button->text().isEmpty() && over > 0) {
                const QString text = ShownText(button->text());
                report(w, text, VisiblePart(fm, text, fm.horizontalAdvance(text) - over));
            }
        } else if (const auto* push = qobject_cast<const QPushButton*>(w)) {
            const QString text = ShownText(push->text());
            // A bare box: nothing tells what it is for.
            if (text.isEmpty() && push->icon().isNull() && push->toolTip().isEmpty())
                report(w, QStringLiteral("(no text)"), {});
            if (text.isEmpty())
                continue;
            int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin) +
                               style->pixelMetric(QStyle::PM_DefaultFrameWidth));
            if (!push->icon().isNull())
                margins += push->iconSize().width() + 4;
            if (fm.horizontalAdvance(text) + margins > push->width())
                report(w, text, VisiblePart(fm, text, push->width() - margins));
        } else if (const auto* tool = qobject_cast<const QToolButton*>(w)) {
            if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly ||
                (tool->toolButtonStyle() == Qt::ToolButtonFollowStyle && !tool->icon().isNull()))
                continue;
            const int over = tool->sizeHint().width() - tool->width();
            if (over > 0) {
                const QString text = ShownText(tool->text());
                report(w, text, VisiblePart(fm, text, fm.horizontalAdvance(text) - over));
            }
        } else if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
            if (!box->title().isEmpty() && box->minimumSizeHint().width() > box->width())
                report(w, box->title(), {});
        } else if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            // Every tab whole and in view, none behind the scroll buttons
            // unless the window already has its screen's whole width.
            const QWidget* window = bar->window();
            const bool screenWide =
                window->frameGeometry().width() >= window->screen()->availableGeometry().width();
            if (bar->count() > 0 && bar->sizeHint().width() > bar->width() && !screenWide)
                for (int i = 0; i < bar->count(); ++i)
                    report(w, bar->tabText(i), {});
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            if (combo->isEditable() || combo->currentText().isEmpty())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const int room = style
                                 ->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, combo)
                                 .width();
            if (fm.horizontalAdvance(combo->currentText()) > room)
                report(w, combo->currentText(), VisiblePart(fm, combo->currentText(), room));
        } else if (const auto* table = qobject_cast<const QTableView*>(w)) {
            // The cells' texts in their columns.
            const QAbstractItemModel* model = table->model();
            if (!model)
                continue;
            const int margin =
                2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
            for (int r = 0; r < model->rowCount(); ++r) {
                if (table->isRowHidden(r))
                    continue;
                for (int c = 0; c < model->columnCount(); ++c) {
                    if (table->isColumnHidden(c) || table->columnSpan(r, c) > 1)
                        continue;
                    const QString text = model->index(r, c).data().toString().split('\n')[0];
                    const int room = table->columnWidth(c) - margin;
                    if (!text.trimmed().isEmpty() && fm.horizontalAdvance(text) > room)
                        report(w, text, VisiblePart(fm, text, room));
                }
            }
        } else if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            const int margin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin);
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
                    continue;
                const QString text =
                    header->model()->headerData(i, Qt::Horizontal).toString().split('\n')[0];
                const int room = header->sectionSize(i) - margin;
                if (!text.isEmpty() && fm.horizontalAdvance(text) > room)
                    report(w, text, VisiblePart(fm, text, room));
            }
        }
    }
    return cut;
}

// Failures for the cut texts of one window, and for two controls showing the
// same cut text (a user cannot tell them apart).
void ExpectWhole(const QWidget& window, const std::string& name) {
    const std::vector<Cut> cut = CutTexts(window);
    std::map<QString, int> shown;
    for (const Cut& c : cut) {
        ADD_FAILURE() << name << ": " << c.where;
        if (!c.shown.isEmpty() && ++shown[c.shown] == 2)
            ADD_FAILURE() << name << ": two controls show \"" << c.shown.toStdString() << "\"";
    }
}

bool IsQtDialog(const QWidget* w) {
    const char* name = w->metaObject()->className();
    return name[0] == 'Q' && qstrcmp(name, "QDialog") != 0 && qstrcmp(name, "QWidget") != 0;
}

// Each window of ours that a command opens is looked at once its event loop
// runs, then closed: modal ones rejected, others hidden.
class WindowWatcher : public QObject {
public:
    explicit WindowWatcher(QWidget* frame) : m_frame(frame) { qApp->installEventFilter(this); }
    ~WindowWatcher() override { qApp->removeEventFilter(this); }

    std::string command;
    std::set<std::string> seen;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (e->type() != QEvent::Show || !w || !w->isWindow() || w == m_frame ||
            qobject_cast<QMenu*>(w) || w->windowType() == Qt::ToolTip ||
            w->windowType() == Qt::SplashScreen)
            return false;
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || !dialog->isModal())
            return false;
        // Qt's own dialogs lay out their own texts; ours are looked at.
        QPointer<QDialog> guard(dialog);
        const bool ours = !IsQtDialog(dialog);
        const std::string name = command + " " + dialog->metaObject()->className();
        QTimer::singleShot(0, dialog, [this, guard, ours, name] {
            if (!guard)
                return;
            if (ours && seen.insert(name).second) {
                ExpectWhole(*guard, name);
                // The configuration's warning appears once the other language is chosen.
                if (auto* language = guard->findChild<QComboBox*>(QStringLiteral("combo1332"))) {
                    language->setCurrentIndex(1 - language->currentIndex());
                    // The group's layout first, then the window's.
                    QApplication::processEvents();
                    QApplication::processEvents();
                    ExpectWhole(*guard, name + " after a change of language");
                }
            }
            guard->reject();
        });
        return false;
    }

private:
    QWidget* m_frame;
};

void Collect(QMenu* menu, std::vector<QAction*>& out) {
    for (QAction* a : menu->actions()) {
        if (a->menu())
            Collect(a->menu(), out);
        else if (!a->isSeparator() && a->data().toInt() != 0)
            out.push_back(a);
    }
}

class WholeTexts : public InstalledProgram {
protected:
    // The program with a camera file open, in its project too.
    CMainFrame& StartOnCameraFile() {
        const std::string image = (ThermalDir() / "fff/frame_000000_le.fff").string();
        CMainFrame& frame = Start(image);
        EXPECT_TRUE(theApp.m_project && theApp.m_project->AddFile(image));
        return frame;
    }
};

// The main window, the palette bar with its longest read-outs, the tool
// window's pages and the audit window's tabs show every text whole.
TEST_P(WholeTexts, MainWindowPaletteBarToolPagesAndAuditTabs) {
    MessageBoxRecorder boxes;
    CMainFrame& frame = StartOnCameraFile();
    ASSERT_TRUE(theApp.m_bOrxDB);
    ASSERT_TRUE(frame.Commands().Execute(30877)); // View > Palette
    ASSERT_TRUE(frame.Commands().Execute(30929)); // View > Tools
    DlgPalette* bar = PaletteBarOf(frame);
    ASSERT_NE(bar, nullptr);
    bar->findChild<QLineEdit*>(QStringLiteral("ctl1516"))->setText(QStringLiteral("25"));
    bar->findChild<QLineEdit*>(QStringLiteral("ctl1534"))->setText(QStringLiteral("18"));
    bar->repaint();
    QApplication::processEvents();
    ExpectWhole(frame, "main window");
    ExpectWhole(*bar, "palette bar");

    QWidget* tool = frame.Window(CMainFrame::Wnd::Tool);
    ASSERT_NE(tool, nullptr);
    auto* pages = tool->findChild<QTabBar*>();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 7);
    for (int page = 0; page < pages->count(); ++page) {
        // As a click on the tab does.
        pages->setCurrentIndex(page);
        emit pages->tabBarClicked(page);
        QApplication::processEvents();
        ExpectWhole(*tool, "tool window page " + std::to_string(page));
    }

    ASSERT_TRUE(frame.Commands().Execute(31071)); // View > Calc trasmittance
    CDlgOrxDB* audit = OrxDBWindowOf(frame);
    ASSERT_NE(audit, nullptr);
    auto* tabs = audit->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 8);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        ExpectWhole(*audit, "audit window tab " + std::to_string(tab));
    }
    // The image tab shows the side's own fields once a side is chosen.
    tabs->setCurrentIndex(5);
    auto* side = audit->findChild<QComboBox*>(QStringLiteral("c1393"));
    ASSERT_NE(side, nullptr);
    ASSERT_EQ(side->count(), 3);
    for (int choice = 1; choice < side->count(); ++choice) {
        side->setCurrentIndex(choice);
        emit side->activated(choice);
        QApplication::processEvents();
        ExpectWhole(*audit, "audit window side " + std::to_string(choice));
    }
}

// Every window of ours that a menu command or a palette bar button opens.
TEST_P(WholeTexts, DialogsOfTheMenusAndThePaletteBar) {
    MessageBoxRecorder boxes;
    const FileDialogRunner previous =
        SetFileDialogRunner([](const FileDialogRequest&) { return FileDialogAnswer{}; });
    CMainFrame& frame = StartOnCameraFile();
    WindowWatcher watcher(&frame);
    // The palette bar first, while the camera image is the active one.
    ASSERT_TRUE(frame.Commands().Execute(30877)); // View > Palette
    DlgPalette* bar = PaletteBarOf(frame);
    ASSERT_NE(bar, nullptr);
    bar->repaint(); // the bar takes up the active image as it paints
    QApplication::processEvents();
    for (QToolButton* b : bar->findChildren<QToolButton*>()) {
        // The image with its scale becomes the active document: last.
        if (!b->isEnabled() || b->arrowType() != Qt::NoArrow ||
            b->objectName() == QStringLiteral("ctl%1").arg(DlgPalette::IdWithScale))
            continue;
        watcher.command = "palette bar " + b->objectName().toStdString();
        b->click();
        QApplication::processEvents();
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &frame && w->isVisible() && !IsQtDialog(w) && !qobject_cast<QMenu*>(w) &&
            w->windowType() != Qt::ToolTip)
            ExpectWhole(*w, std::string("window ") + w->metaObject()->className());
    // Commands that leave the program, print, reach devices or the network,
    // or close what the others need; the 3-D window needs OpenGL, which the
    // offscreen platform has not.
    const std::set<int> skipped = {57665, 57607, 57609, 57606, 30824, 30825, 31005,
                                   31099, 30961, 30791, 57616, 30960, 30935, 31369};
    std::vector<QAction*> actions;
    for (QAction* top : frame.menuBar()->actions())
        if (top->menu())
            Collect(top->menu(), actions);
    ASSERT_GT(actions.size(), 40u);
    std::set<int> done;
    for (QAction* a : actions) {
        const int id = a->data().toInt();
        if (skipped.count(id) || !done.insert(id).second)
            continue;
        watcher.command = std::to_string(id);
        frame.Commands().Execute(id);
        QApplication::processEvents();
    }
    // Windows that stay open: each top-level window of ours now shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &frame && w->isVisible() && !IsQtDialog(w) && !qobject_cast<QMenu*>(w) &&
            w->windowType() != Qt::ToolTip)
            ExpectWhole(*w, std::string("window ") + w->metaObject()->className());

    EXPECT_GE(watcher.seen.size(), 10u);
    SetFileDialogRunner(previous);
}

// Hovering a button shows its tool tip whole, while another window of the
// program is the active one.
void ExpectTipOnHover(QAbstractButton* button, const std::string& where) {
    const QString tip = button->toolTip();
    // Only what a user can reach: a button its dock or window shows.
    QWidget* window = button->window();
    const QWidget* under = window->childAt(button->mapTo(window, button->rect().center()));
    if (under != button && !button->isAncestorOf(under)) {
        return;
    }
    // Moved through the button's own window: the offscreen screen keeps no
    // stacking, so a move by cursor position lands in whichever window it lists
    // first, e.g. the main window under a tool window that stays above it.
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    QTest::mouseMove(handle, QPoint(1, 1));
    QTest::mouseMove(handle, handle->mapFromGlobal(button->mapToGlobal(button->rect().center())));
    EXPECT_TRUE(WaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == tip; }, 3000))
        << where << " " << button->objectName().toStdString() << ": \"" << tip.toStdString()
        << "\"";
    QToolTip::hideText();
    EXPECT_TRUE(WaitFor([] { return !QToolTip::isVisible(); }, 3000));
}

TEST_P(WholeTexts, ToolTipsShowOnHoverInThePaletteBarToolAndAuditWindows) {
    MessageBoxRecorder boxes;
    CMainFrame& frame = StartOnCameraFile();
    ASSERT_TRUE(frame.Commands().Execute(30877)); // View > Palette
    ASSERT_TRUE(frame.Commands().Execute(30929)); // View > Tools
    ASSERT_TRUE(frame.Commands().Execute(31071)); // View > Calc trasmittance
    DlgPalette* bar = PaletteBarOf(frame);
    QWidget* tool = frame.Window(CMainFrame::Wnd::Tool);
    CDlgOrxDB* audit = OrxDBWindowOf(frame);
    ASSERT_TRUE(bar && tool && audit);
    QApplication::processEvents();
    // The palette bar's icon buttons: apply, editor, with scale, reverse, isotherms.
    const std::pair<int, unsigned> barTips[] = {{DlgPalette::IdApply, 307},
                                                {DlgPalette::IdEditor, 304},
                                                {DlgPalette::IdWithScale, 305},
                                                {DlgPalette::IdReverse, 306},
                                                {DlgPalette::IdIsoWindow, 332}};
    for (const auto& [id, text] : barTips) {
        auto* b = bar->findChild<QToolButton*>(QStringLiteral("ctl%1").arg(id));
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->toolTip().toStdString(), theApp.LoadResString(text));
    }
    // Each window hovered while another one is active.
    const auto hoverAll = [](QWidget* hovered, QWidget* active, const std::string& where) {
        active->activateWindow();
        ASSERT_TRUE(WaitFor([active] { return QApplication::activeWindow() == active; }, 3000));
        const QList<QAbstractButton*> buttons = hovered->findChildren<QAbstractButton*>();
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
            if (QAbstractButton* b = *it;
                b->isVisibleTo(hovered) && b->isEnabled() && !b->toolTip().isEmpty())
                ExpectTipOnHover(b, where);
    };
    hoverAll(bar, audit, "palette bar");
    // The audit window's buttons show on the tabs that use them.
    auto* auditTabs = audit->findChild<QTabWidget*>();
    ASSERT_NE(auditTabs, nullptr);
    for (int tab = 0; tab < auditTabs->count(); ++tab) {
        auditTabs->setCurrentIndex(tab);
        QApplication::processEvents();
        hoverAll(audit, tool, "audit window tab " + std::to_string(tab));
    }
    // The tool window on each of its pages, whose buttons change face and tip.
    auto* toolWindow = qobject_cast<CDlgTool*>(tool);
    ASSERT_NE(toolWindow, nullptr);
    auto* tabs = toolWindow->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    for (int page = 0; page < tabs->count(); ++page) {
        toolWindow->OnTabClick(page);
        QApplication::processEvents();
        if (page == 0) {
            // The lowest button, under the main window on the offscreen screen.
            auto* minPoint = toolWindow->findChild<QToolButton*>(QStringLiteral("button1515"));
            ASSERT_NE(minPoint, nullptr);
            EXPECT_TRUE(minPoint->isVisibleTo(toolWindow) && minPoint->isEnabled());
            EXPECT_EQ(minPoint->toolTip().toStdString(), theApp.LoadResString(380));
        }
        hoverAll(toolWindow, bar->window(), "tool window page " + std::to_string(page));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WholeTexts, ::testing::Values("English", "Italian"));

} // namespace
