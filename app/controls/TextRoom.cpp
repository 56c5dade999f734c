#include "app/controls/TextRoom.h"

#include "app/controls/CResizeDlg.h"
#include "app/controls/FittedText.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr const char* kFitted = "orxTextsFitted";
// The size a container's fitted controls need, for its parent's fitting.
constexpr const char* kNeed = "orxTextsNeed";

QSize TextNeed(const QWidget* w);
QSize ScreenRoom(const QWidget* w);

// Room a title bar takes besides its text: the icon and the buttons.
constexpr int kTitleBarAllowance = 96;

// Qt's own dialogs lay out their own texts.
bool IsQtDialog(const QWidget* w) {
    const char* name = w->metaObject()->className();
    return qobject_cast<const QDialog*>(w) && name[0] == 'Q' && qstrcmp(name, "QDialog") != 0;
}

// Widgets whose children are their own parts, not controls of ours.
bool IsComposite(const QWidget* w) {
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QMenu*>(w) ||
           qobject_cast<const QMenuBar*>(w) || qobject_cast<const QToolBar*>(w) ||
           qobject_cast<const QStatusBar*>(w) || IsQtDialog(w);
}

int PushButtonTextWidth(const QPushButton* b) {
    const QString text = ShownText(b->text());
    if (text.isEmpty())
        return 0;
    const QStyle* style = b->style();
    int w = b->fontMetrics().horizontalAdvance(text) +
            2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                 style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
    if (!b->icon().isNull())
        w += b->iconSize().width() + 4;
    if (b->menu())
        w += style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, b);
    return w;
}

// Header sections as wide as their titles.
void FitHeader(QHeaderView* header) {
    if (!header || header->isHidden())
        return;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
            continue;
        const int need = header->sectionSizeHint(i);
        if (header->sectionSize(i) < need && header->sectionResizeMode(i) != QHeaderView::Stretch)
            header->resizeSection(i, need);
    }
}

// One axis: edges of the controls, their needs and the parent's extent.
// Returns the new place of each edge; the parent's extent is the last entry.
struct Span {
    int lo, hi, need;
};

std::vector<int> StretchAxis(const std::vector<Span>& spans, int extent, bool& changed) {
    std::vector<int> edges{0, extent};
    for (const Span& s : spans) {
        edges.push_back(s.lo);
        edges.push_back(s.hi);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<double> placed(edges.begin(), edges.end());
    auto at = [&](int edge) {
        return placed[std::size_t(std::lower_bound(edges.begin(), edges.end(), edge) -
                                  edges.begin())];
    };
    // Narrow controls first: the growth of a wide one is then shared by what it spans.
    std::vector<std::size_t> order(spans.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return spans[a].hi - spans[a].lo < spans[b].hi - spans[b].lo;
    });
    changed = false;
    for (std::size_t i : order) {
        const Span& s = spans[i];
        const double deficit = s.need - (at(s.hi) - at(s.lo));
        if (deficit <= 0.001 || s.hi <= s.lo)
            continue;
        changed = true;
        // Edges inside the control share the growth by where they lie; those
        // after it move by all of it. Every gap only widens.
        for (std::size_t k = 0; k < edges.size(); ++k) {
            if (edges[k] > s.hi)
                placed[k] += deficit;
            else if (edges[k] > s.lo)
                placed[k] += deficit * (edges[k] - s.lo) / double(s.hi - s.lo);
        }
    }
    std::vector<int> result;
    result.reserve(spans.size() * 2 + 1);
    for (const Span& s : spans) {
        result.push_back(int(std::ceil(at(s.lo) - 0.001)));
        result.push_back(int(std::ceil(at(s.hi) - 0.001)));
    }
    result.push_back(int(std::ceil(at(extent) - 0.001)));
    return result;
}

void HoldAnchors(QWidget* w, bool hold) {
    if (auto* dlg = qobject_cast<CResizeDlg*>(w->window()))
        dlg->HoldAnchors(hold);
}

// The room a window may take: its screen's area less the panels and, once
// shown, less its frame.
QSize ScreenRoom(const QWidget* w) {
    const QWidget* window = w->window();
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    QSize frame(0, 0);
    if (window->isVisible())
        frame = window->frameGeometry().size() - window->size();
    return screen->availableGeometry().size() - frame;
}

// The main window keeps the place and size it was given (stored, or
// centred), partly off the screen or not, whatever its title says.
bool IsMainWindow(const QWidget* w) {
    return qobject_cast<const QMainWindow*>(w) != nullptr;
}

// Moves a shown window back inside its screen's area after it grew.
void KeepOnScreen(QWidget* w) {
    if (IsMainWindow(w))
        return;
    const QScreen* screen = w->screen();
    if (!w->isVisible() || !screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = w->frameGeometry();
    QPoint shift(std::min(0, area.right() - frame.right()),
                 std::min(0, area.bottom() - frame.bottom()));
    shift.setX(std::max(shift.x(), area.left() - frame.left()));
    shift.setY(std::max(shift.y(), area.top() - frame.top()));
    if (!shift.isNull())
        w->move(w->pos() + shift);
}

// Window managers draw titles in a bold font, often a size larger than the
// program's: measured so, a title is never cut.
QFont TitleBarFont() {
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.2);
    else
        font.setPixelSize(font.pixelSize() * 6 / 5);
    return font;
}

int TitleNeed(const QWidget* w) {
    const QString title = w->windowTitle();
    if (title.isEmpty() || (w->windowFlags() & Qt::FramelessWindowHint))
        return 0;
    if (qobject_cast<const QMdiSubWindow*>(w)) {
        // The icon and three buttons share the bar with the title.
        const int bar = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
        return QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) +
               4 * bar + 16;
    }
    return QFontMetrics(TitleBarFont()).horizontalAdvance(title) + kTitleBarAllowance;
}

// The width a window's title may widen it to: its screen's, or for an
// image window the room its frame has on its right.
int TitleRoom(const QWidget* w) {
    if (const auto* child = qobject_cast<const QMdiSubWindow*>(w))
        return child->parentWidget() ? child->parentWidget()->width() - std::max(0, child->x())
                                     : child->width();
    return ScreenRoom(w).width();
}

// A window wide enough for its title as far as the screen allows. A title
// names files too: the window's minimum stays, and a shorter title gives the
// room back unless the user resized the window since.
constexpr const char* kTitleBase = "orxTitleBaseWidth";
constexpr const char* kTitleGrown = "orxTitleGrownWidth";

void FitTitle(QWidget* w) {
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QVariant grown = w->property(kTitleGrown);
    const int base = grown.isValid() && grown.toInt() == w->width()
                         ? w->property(kTitleBase).toInt()
                         : w->width();
    const int want = std::clamp(std::max(base, std::min(TitleNeed(w), TitleRoom(w))),
                                w->minimumWidth(), std::max(w->minimumWidth(), w->maximumWidth()));
    w->setProperty(kTitleBase, base);
    w->setProperty(kTitleGrown, want);
    if (want != w->width()) {
        // A title moves no control and sizes no picture: it adds room on the right.
        HoldAnchors(w, true);
        w->resize(want, w->height());
        HoldAnchors(w, false);
        if (w->isWindow())
            KeepOnScreen(w);
    }
}

// A window that places its controls itself keeps their sizes and places
// when its screen cannot hold it: they move onto a page that scrolls. The
// layout that then holds the page marks the window as done.
void ScrollWhole(QWidget* w) {
    if (w->layout())
        return;
    std::vector<QWidget*> controls;
    for (QObject* o : w->children())
        if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow())
            controls.push_back(c);
    auto* area = new QScrollArea(w);
    area->setObjectName(QStringLiteral("orxScrollPage"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("orxScrollPageBody"));
    page->setMinimumSize(w->size());
    page->resize(w->size());
    for (QWidget* c : controls) {
        const bool hidden = c->isHidden();
        const QRect r = c->geometry();
        c->setParent(page);
        c->setGeometry(r);
        c->setHidden(hidden);
    }
    area->setWidget(page);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    if (auto* dlg = qobject_cast<CResizeDlg*>(w))
        dlg->SetClient(page);
}

// A window that opens larger than its screen's area takes the area.
void FitIntoScreen(QWidget* w) {
    if (IsMainWindow(w))
        return;
    const QSize room = ScreenRoom(w);
    if (w->width() <= room.width() && w->height() <= room.height())
        return;
    ScrollWhole(w);
    w->setMinimumSize(w->minimumSize().boundedTo(room));
    w->resize(w->size().boundedTo(room));
    KeepOnScreen(w);
}

// Gives w a new size, never past its screen: a window or a free child is
// resized, a child in a layout gets it as its minimum.
void Grow(QWidget* w, QSize size) {
    const QSize old = w->size();
    // A window first takes all its controls need: larger than its screen
    // afterwards, it scrolls them (FitIntoScreen). A page that scrolls
    // already takes all too.
    const QWidget* parent = w->parentWidget();
    const bool scrolls = parent && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    if (!w->isWindow() && !scrolls)
        size = size.boundedTo(ScreenRoom(w));
    size = size.expandedTo(old);
    if (size == old)
        return;
    if (!w->isWindow() && parent && parent->layout()) {
        w->setMinimumSize(w->minimumSize().expandedTo(size));
        return;
    }
    // A control placed by its parent: the parent's fitting moves what follows it.
    if (!w->isWindow() && parent &&
        !qobject_cast<const QAbstractScrollArea*>(parent->parentWidget())) {
        w->setProperty(kNeed, size);
        return;
    }
    // A window that may not shrink below its opening size keeps that rule.
    QSize minimum = w->minimumSize(), maximum = w->maximumSize();
    if (minimum.width() >= old.width())
        minimum.setWidth(size.width());
    if (minimum.height() >= old.height())
        minimum.setHeight(size.height());
    maximum = maximum.expandedTo(size);
    w->setMaximumSize(maximum);
    w->setMinimumSize(minimum);
    w->resize(size);
    if (w->isWindow())
        KeepOnScreen(w);
}

// A window with a layout as tall as its layout needs at its width: a wrapped
// text that appears later takes more lines.
void GrowLaidOutWindow(QWidget* w) {
    QLayout* layout = w->layout();
    QSize size = w->size();
    if (layout && layout->hasHeightForWidth())
        size.setHeight(std::max(size.height(), layout->totalHeightForWidth(w->width())));
    Grow(w, size);
    FitIntoScreen(w);
}

// Fits the direct children of parent; returns true when anything moved.
bool FitLevel(QWidget* parent) {
    // A scroll area's viewport holds the area's own content (views, windows).
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    if (IsComposite(parent) || (area && area->viewport() == parent))
        return false;
    std::vector<QWidget*> children;
    for (QObject* o : parent->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow())
            continue;
        if (auto* table = qobject_cast<QTableView*>(c))
            FitHeader(table->horizontalHeader());
        children.push_back(c);
    }
    if (parent->layout()) {
        // The layout gives each control its size hint unless it is held narrower.
        for (QWidget* c : children) {
            const QSize need = TextNeed(c);
            if (c->maximumWidth() < need.width())
                c->setMaximumWidth(need.width());
            if (c->minimumWidth() > 0 && c->minimumWidth() < need.width() &&
                c->minimumWidth() == c->maximumWidth())
                c->setMinimumWidth(need.width());
        }
        if (parent->isWindow())
            GrowLaidOutWindow(parent);
        return false;
    }
    std::vector<Span> xs, ys;
    for (QWidget* c : children) {
        const QRect r = c->geometry();
        const QSize need = TextRoomNeeded(c);
        xs.push_back({r.left(), r.left() + r.width(), need.width()});
        ys.push_back({r.top(), r.top() + r.height(), need.height()});
    }
    bool wider = false, taller = false;
    const std::vector<int> nx = StretchAxis(xs, parent->width(), wider);
    const std::vector<int> ny = StretchAxis(ys, parent->height(), taller);
    if (!wider && !taller)
        return false;
    HoldAnchors(parent, true);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const QRect r(QPoint(nx[2 * i], ny[2 * i]), QPoint(nx[2 * i + 1] - 1, ny[2 * i + 1] - 1));
        if (r != children[i]->geometry())
            children[i]->setGeometry(r);
    }
    Grow(parent, QSize(nx.back(), ny.back()));
    HoldAnchors(parent, false);
    if (parent->isWindow())
        FitIntoScreen(parent);
    return true;
}

void FitTree(QWidget* w) {
    if (IsQtDialog(w))
        return;
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
        if (area->widget())
            FitTree(area->widget());
        return;
    }
    if (auto* table = qobject_cast<QTableView*>(w))
        FitHeader(table->horizontalHeader());
    if (IsComposite(w))
        return;
    for (QObject* o : w->children())
        if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow())
            FitTree(c);
    FitLevel(w);
}

// A control changed: its parent's level and every level above it again.
void FitUpwards(QWidget* parent) {
    for (QWidget* p = parent; p; p = p->parentWidget()) {
        FitLevel(p);
        if (p->isWindow())
            break;
    }
}

class TextFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type != QEvent::Show && type != QEvent::LayoutRequest &&
            type != QEvent::WindowTitleChange)
            return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return false;
        if (type == QEvent::Show) {
            if (qobject_cast<QMdiSubWindow*>(w)) {
                FitTitle(w);
            } else if (w->isWindow() || qobject_cast<QDockWidget*>(w)) {
                if (!w->property(kFitted).toBool()) {
                    w->setProperty(kFitted, true);
                    // Tool tips show on hover whichever window is active.
                    if (w->isWindow())
                        w->setAttribute(Qt::WA_AlwaysShowToolTips);
                    FitToTexts(w);
                    if (!w->isWindow() || IsQtDialog(w)) {
                        FitUpwards(w->parentWidget());
                    } else if (!IsMainWindow(w)) {
                        FitIntoScreen(w);
                        FitTitle(w);
                    }
                }
            } else if (Fitted(w) && w->parentWidget()) {
                FitTree(w);
                FitUpwards(w->parentWidget());
            }
        } else if (type == QEvent::WindowTitleChange) {
            if ((w->isWindow() && w->property(kFitted).toBool() && !IsQtDialog(w) &&
                 !IsMainWindow(w)) ||
                (qobject_cast<QMdiSubWindow*>(w) && w->isVisible()))
                FitTitle(w);
        } else if (!w->layout() && Fitted(w)) {
            // A text changed under a parent that places its children itself.
            FitUpwards(w);
        } else if (!w->isWindow() && Fitted(w) && w->layout()->hasHeightForWidth()) {
            // A wrapped text that appeared in a laid-out group: the group
            // keeps the lines' height, and its window grows with it.
            const int need = w->layout()->totalHeightForWidth(w->width());
            if (need > w->minimumHeight())
                w->setMinimumHeight(need);
        } else if (w->isWindow() && w->property(kFitted).toBool()) {
            GrowLaidOutWindow(w);
        }
        return false;
    }

private:
    static bool Fitted(const QWidget* w) {
        for (const QWidget* p = w; p; p = p->parentWidget()) {
            if (p->property(kFitted).toBool())
                return true;
            if (p->isWindow())
                break;
        }
        return false;
    }
};

} // namespace

QString ShownText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

namespace {
// The room w's text needs; nothing when it shows none of ours.
// On a small screen tabs scroll rather than push their window past it: a
// tab strip may take the screen's width less what the window has beside it.
int TabRoom(const QWidget* w) {
    const QWidget* window = w->window();
    if (window == w)
        return QWIDGETSIZE_MAX;
    return std::max(w->width(), ScreenRoom(w).width() - (window->width() - w->width()));
}

QSize TextNeed(const QWidget* w) {
    const QSize own = w->property(kNeed).toSize().expandedTo(QSize(0, 0));
    const QFontMetrics fm = w->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull() ||
            ShowsRunTimeText(label))
            return own;
        return own.expandedTo(label->sizeHint());
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        if (static_cast<const QAbstractButton*>(w)->text().isEmpty())
            return own;
        return own.expandedTo(QSize(w->sizeHint().width(), fm.height()));
    }
    if (const auto* push = qobject_cast<const QPushButton*>(w)) {
        const int width = PushButtonTextWidth(push);
        if (width == 0)
            return own;
        const int frame = push->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push);
        return own.expandedTo(QSize(width, fm.height() + 2 * frame));
    }
    if (const auto* tool = qobject_cast<const QToolButton*>(w)) {
        if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly ||
            (tool->toolButtonStyle() == Qt::ToolButtonFollowStyle && !tool->icon().isNull()))
            return own;
        return own.expandedTo(QSize(tool->sizeHint().width(), fm.height()));
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
        if (box->title().isEmpty())
            return own;
        return own.expandedTo(QSize(box->minimumSizeHint().width(), 0));
    }
    if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
        int width = tabs->tabBar()->sizeHint().width() + 4;
        for (auto corner : {Qt::TopLeftCorner, Qt::TopRightCorner})
            if (const QWidget* c = tabs->cornerWidget(corner); c && c->isVisibleTo(tabs))
                width += c->sizeHint().width();
        width = std::min(width, TabRoom(tabs));
        return own.expandedTo(QSize(width, 0)).expandedTo(tabs->minimumSizeHint());
    }
    if (const auto* bar = qobject_cast<const QTabBar*>(w))
        return own.expandedTo(QSize(std::min(bar->sizeHint().width(), TabRoom(bar)), 0));
    if (const auto* combo = qobject_cast<const QComboBox*>(w);
        combo && !combo->isEditable() && !ShowsRunTimeText(combo)) {
        // Closed, it shows one of its entries: the widest whole.
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(
                widest, fm.horizontalAdvance(combo->itemText(i)) +
                            (combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4));
        if (widest == 0)
            return own;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QSize size = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                            QSize(widest, fm.height()), combo);
        return own.expandedTo(QSize(size.width(), 0));
    }
    if (!IsComposite(w) && w->layout() && !w->isWindow())
        return own.expandedTo(w->minimumSizeHint());
    return own;
}
} // namespace

QSize TextRoomNeeded(const QWidget* w) {
    return w->size().expandedTo(TextNeed(w));
}

void FitToTexts(QWidget* root) {
    if (!root)
        return;
    FitTree(root);
}

void FitTitleWidth(QWidget* w) {
    if (w)
        FitTitle(w);
}

void FitTextsOnShow() {
    static QPointer<TextFitter> fitter;
    if (fitter || !qApp)
        return;
    fitter = new TextFitter(qApp);
    qApp->installEventFilter(fitter);
}
