#include "app/controls/TextRoom.h"
#include "app/controls/CResizeDlg.h"
#include "app/controls/FittedText.h"
#include "app/frame/FrameTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A template's rows, two columns: a label and an edit, a check box across
// both, then OK and Cancel on the right; sizes as a smaller font had them.
struct Form : CResizeDlg {
    explicit Form(const QString& longText) : CResizeDlg(2306) {
        resize(200, 120);
        label = Add(new QLabel(longText, this), {10, 10, 40, 13});
        edit = Add(new QLineEdit(this), {55, 8, 60, 19});
        shortLabel = Add(new QLabel(QStringLiteral("x"), this), {10, 35, 40, 13});
        shortEdit = Add(new QLineEdit(this), {55, 33, 60, 19});
        check = Add(new QCheckBox(longText, this), {10, 60, 105, 16});
        ok = Add(new QPushButton(QStringLiteral("OK"), this), {125, 8, 65, 23});
        cancel = Add(new QPushButton(QStringLiteral("&Cancel"), this), {125, 35, 65, 23});
        OnInitDialog();
        AddControl(1, ok, 2, 2, 0, 0);
        AddControl(2, cancel, 2, 2, 0, 0);
        AddControl(3, edit, 1, 1, 0, 0);
    }
    template <typename W> W* Add(W* w, QRect r) {
        w->setGeometry(r);
        return w;
    }
    QPoint CursorPos() const override {
        return mapToGlobal(QPoint(width(), height())) + QPoint(5, 5);
    }
    QLabel *label, *shortLabel;
    QLineEdit *edit, *shortEdit;
    QCheckBox* check;
    QPushButton *ok, *cancel;
};

} // namespace

TEST(TextRoom, ControlsTakeTheRoomTheirTextsNeedAndKeepTheirRowsAndColumns) {
    TestApp();
    const QString text = QStringLiteral("Altezza parete interna (m)");
    Form form(text);
    FitToTexts(&form);
    EXPECT_GE(form.label->width(), form.label->sizeHint().width());
    EXPECT_GE(form.check->width(), form.check->sizeHint().width());
    // Columns stay aligned and in order, nothing overlaps its neighbour.
    EXPECT_EQ(form.edit->x(), form.shortEdit->x());
    EXPECT_EQ(form.label->x(), form.shortLabel->x());
    EXPECT_GT(form.edit->x(), form.label->geometry().right());
    EXPECT_GT(form.ok->x(), form.edit->geometry().right());
    EXPECT_GT(form.ok->x(), form.check->geometry().right());
    EXPECT_EQ(form.ok->x(), form.cancel->x());
    EXPECT_EQ(form.ok->width(), 65); // its text had room
    EXPECT_EQ(form.edit->y(), 8);
    // The right margin is kept and the window may not shrink below the new size.
    EXPECT_EQ(form.width() - form.ok->geometry().right() - 1, 10);
    EXPECT_EQ(form.minimumWidth(), form.width());
    // The grip is still in the corner.
    EXPECT_EQ(form.SizeGrip()->geometry().right() + 1, form.width());

    // Resizing starts from the fitted places, not the template's.
    const QRect okBefore = form.ok->geometry(), editBefore = form.edit->geometry();
    form.show();
    form.resize(form.width() + 40, form.height());
    QApplication::processEvents();
    EXPECT_EQ(form.ok->geometry(), okBefore.translated(40, 0));
    EXPECT_EQ(form.edit->geometry(), editBefore.adjusted(0, 0, 40, 0));

    // Fitting again changes nothing.
    const QRect labelBefore = form.label->geometry();
    const QSize sizeBefore = form.size();
    FitToTexts(&form);
    EXPECT_EQ(form.label->geometry(), labelBefore);
    EXPECT_EQ(form.size(), sizeBefore);
}

TEST(TextRoom, TextsThatFitMoveNothing) {
    TestApp();
    Form form(QStringLiteral("a"));
    form.label->resize(form.label->sizeHint().width() + 2, 20);
    form.shortLabel->resize(40, 20);
    const QRect label = form.label->geometry(), ok = form.ok->geometry();
    const QSize size = form.size();
    FitToTexts(&form);
    EXPECT_EQ(form.label->geometry(), label);
    EXPECT_EQ(form.ok->geometry(), ok);
    EXPECT_EQ(form.size(), size);
}

TEST(TextRoom, NestedGroupsAndLaidOutPagesGrowWithTheirControls) {
    TestApp();
    QWidget window;
    window.resize(150, 100);
    auto* box = new QGroupBox(QStringLiteral("Opzioni di esportazione"), &window);
    box->setGeometry(5, 5, 60, 80);
    auto* inner = new QCheckBox(QStringLiteral("Includi la scala termica"), box);
    inner->setGeometry(5, 20, 40, 16);
    auto* right = new QPushButton(QStringLiteral("OK"), &window);
    right->setGeometry(80, 5, 60, 23);
    // A page in a layout with a fixed-width label.
    auto* page = new QWidget(&window);
    page->setGeometry(5, 90, 60, 20);
    auto* layout = new QVBoxLayout(page);
    auto* fixed = new QLabel(QStringLiteral("Temperatura ambiente"), page);
    fixed->setFixedWidth(20);
    layout->addWidget(fixed);
    FitToTexts(&window);
    EXPECT_GE(inner->width(), inner->sizeHint().width());
    EXPECT_GE(box->width(), inner->geometry().right() + 1);
    EXPECT_GE(box->width(), box->minimumSizeHint().width());
    EXPECT_GT(right->x(), box->geometry().right());
    EXPECT_GE(fixed->maximumWidth(), fixed->sizeHint().width());
    EXPECT_GE(window.width(), right->geometry().right() + 1);
}

// A text set after the window showed gets its room too.
TEST(TextRoom, ALaterTextGetsItsRoomOnceTheWindowShowed) {
    TestApp();
    FitTextsOnShow();
    QWidget window;
    window.resize(150, 60);
    auto* label = new QLabel(QStringLiteral("a"), &window);
    label->setGeometry(5, 5, 40, 20);
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(50, 5, 90, 20);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(label->width(), 40);
    label->setText(QStringLiteral("Distanza dalla parete (m)"));
    QApplication::processEvents();
    EXPECT_GE(label->width(), label->sizeHint().width());
    EXPECT_GT(edit->x(), label->geometry().right());
    EXPECT_GE(window.width(), edit->geometry().right() + 1);
}

namespace {
// The window's frame inside its screen's free area.
void ExpectOnScreen(const QWidget& w) {
    const QRect area = w.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(w.frameGeometry()))
        << w.frameGeometry().width() << " x " << w.frameGeometry().height() << " in "
        << area.width() << " x " << area.height();
}
} // namespace

// A status, a path or a file name set while the window runs neither widens it
// nor raises its minimum: it is shortened in the middle and whole in the tip.
TEST(TextRoom, RunTimeTextsAreShortenedAndTitlesStayOnTheScreen) {
    TestApp();
    FitTextsOnShow();
    Form form(QStringLiteral("Nome"));
    auto* status = new QLabel(&form);
    status->setGeometry(10, 90, 180, 20);
    form.show();
    QApplication::processEvents();
    const QSize opened = form.size(), minimum = form.minimumSize();
    const QString path = QStringLiteral("/home/user/Documents/ORX/Export/") +
                         QString(240, QLatin1Char('d')) + QStringLiteral("/end.xlsx");
    SetRunTimeText(status, path);
    QApplication::processEvents();
    EXPECT_EQ(form.size(), opened);
    EXPECT_EQ(form.minimumSize(), minimum);
    EXPECT_EQ(status->width(), 180);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("/home")));
    EXPECT_TRUE(status->text().endsWith(QStringLiteral("end.xlsx")));
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), LabelTextRoom(status));
    EXPECT_EQ(status->toolTip(), path);
    EXPECT_EQ(FittedFullText(status), path);
    // A wider window shows more of it; a short text shows whole, with no tip.
    const qsizetype shown = status->text().size();
    form.resize(form.width() + 100, form.height());
    status->resize(280, 20);
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), LabelTextRoom(status));
    EXPECT_GT(status->text().size(), shown);
    SetRunTimeText(status, QStringLiteral("Fatto"));
    EXPECT_EQ(status->text(), QStringLiteral("Fatto"));
    EXPECT_TRUE(status->toolTip().isEmpty());
    form.resize(opened);

    // A file name in the title widens the window as far as the screen and
    // gives the room back with a short title.
    form.setWindowTitle(QStringLiteral("Visibile (") + QString(60, QLatin1Char('n')) +
                        QStringLiteral(".jpg)"));
    QApplication::processEvents();
    EXPECT_GT(form.width(), opened.width());
    EXPECT_GE(form.width(),
              QFontMetrics(QApplication::font()).horizontalAdvance(form.windowTitle()));
    EXPECT_EQ(form.minimumSize(), minimum);
    ExpectOnScreen(form);
    form.setWindowTitle(QString(400, QLatin1Char('n')));
    QApplication::processEvents();
    ExpectOnScreen(form);
    form.setWindowTitle(QStringLiteral("Visibile"));
    QApplication::processEvents();
    EXPECT_EQ(form.size(), opened);
    // Every window shows its tool tips, active or not.
    EXPECT_TRUE(form.testAttribute(Qt::WA_AlwaysShowToolTips));
}

// A fixed text too long for the screen takes the window to the screen's edge
// and no further; a wrapped text that appears in a laid-out window gets the
// lines it needs.
TEST(TextRoom, NoFittingPassesTheScreenAndWrappedTextsGetTheirLines) {
    TestApp();
    FitTextsOnShow();
    QWidget wide;
    wide.resize(200, 60);
    auto* label = new QLabel(QString(60, QLatin1Char('W')), &wide);
    label->setGeometry(5, 5, 100, 20);
    auto* after = new QPushButton(QStringLiteral("OK"), &wide);
    after->setGeometry(110, 5, 80, 20);
    wide.show();
    QApplication::processEvents();
    ExpectOnScreen(wide);
    EXPECT_LE(wide.minimumWidth(), wide.screen()->availableGeometry().width());
    label->setText(QString(200, QLatin1Char('W')));
    QApplication::processEvents();
    ExpectOnScreen(wide);

    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* choice = new QCheckBox(QStringLiteral("Lingua"), &form);
    auto* warning = new QLabel(&form);
    warning->setWordWrap(true);
    layout->addWidget(choice);
    layout->addWidget(warning);
    form.show();
    QApplication::processEvents();
    warning->setText(QStringLiteral("La lingua scelta sarà usata al prossimo avvio del programma: "
                                    "chiudere e riaprire per vedere i testi nella nuova lingua."));
    QApplication::processEvents();
    EXPECT_GE(warning->height(), warning->heightForWidth(warning->width()));
}
