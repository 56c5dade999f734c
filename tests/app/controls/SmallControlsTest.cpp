/*
 * Exercises the small widget helpers. These are printf-style setters for plain-text edits, a
 * colour edit, a label that paints no background, the message-box layer that maps Windows-style
 * MB_ flags to QMessageBox buttons and ID answers, and the mapping of trackbar style bits onto
 * QSlider tick positions. The real message boxes are answered by a 10 ms QTimer that scans the
 * top-level widgets while ShowMessageBox waits on the open box. Each message-box test clears the
 * handler at its end.
 */
#include "app/controls/CColorEdit.h"
#include "app/controls/CTransparentStatic.h"
#include "app/controls/EditText.h"
#include "app/controls/FrameMessageBox.h"
#include "app/controls/ModifyCtrlStyle.h"
#include "app/core/MessageBox.h"
#include "app/frame/FrameTestSupport.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

TEST(EditText, AppendAddsOneLineBreakPerCallAndScrollsToTheEnd) {
    TestApp();
    QPlainTextEdit edit;
    // Each call adds one line break, so text with one inner break ends with two. Forty more calls
    // bring the count to 2 + 40 = 42.
    AppendEditText(&edit, "first\nsecond");
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("first\nsecond\n"));
    for (int i = 0; i < 40; ++i)
        AppendEditText(&edit, "line %d", i);
    EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral("line 39\n")));
    EXPECT_EQ(edit.toPlainText().count(QLatin1Char('\n')), 42);
    // SetEditText replaces the whole text and adds no break; %.1f of 21.24 gives 21.2.
    SetEditText(&edit, "%s = %.1f", "T", 21.24);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("T = 21.2"));
    // A null edit must be ignored; the check passes only if this call returns.
    SetEditText(nullptr, "nothing");
}

TEST(SmallControls, ColourEditAndTransparentLabel) {
    TestApp();
    CColorEdit edit;
    edit.SetBkColor(QColor(10, 20, 30));
    edit.SetTextColor(Qt::red);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::red));
    QWidget parent;
    CTransparentStatic label(&parent);
    label.SetWindowText(QStringLiteral("21.5 °C"));
    EXPECT_EQ(label.text(), QStringLiteral("21.5 °C"));
    // The label must not fill its background, so whatever is behind it shows through.
    EXPECT_FALSE(label.autoFillBackground());
}

TEST(FrameMessageBox, FlagsMapToButtonsAndAnswers) {
    // The mapping functions need no application object; TestApp is started only before the real
    // box.
    EXPECT_EQ(MessageBoxButtons(MB_OK), QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(MessageBoxButtons(MB_YESNOCANCEL | MB_ICONQUESTION),
              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(MessageBoxIcon(MB_ICONERROR), QMessageBox::Critical);
    EXPECT_EQ(MessageBoxAnswer(QMessageBox::No), IDNO);
    EXPECT_EQ(MessageBoxAnswer(QMessageBox::Cancel), IDCANCEL);

    // The real box: captioned ORX, answered here without blocking.
    TestApp();
    InstallFrameMessageBox();
    // The answering callback only looks and clicks: it keeps looking until the
    // box is up, so nothing in it can leave the box open and the test waiting.
    QString caption, text;
    bool noIsDefault = false;
    QTimer answer;
    answer.setInterval(10);
    // Each tick scans all top-level widgets. The first visible box with a No button has its title,
    // text and default button recorded, then is answered with No, which lets the ShowMessageBox
    // call below return.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && box->button(QMessageBox::No)) {
                caption = box->windowTitle();
                text = box->text();
                noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
                box->button(QMessageBox::No)->click();
                return;
            }
        }
    });
    answer.start();
    EXPECT_EQ(ShowMessageBox("Save changes?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    answer.stop();
    EXPECT_EQ(caption, QStringLiteral("ORX"));
    EXPECT_EQ(text, QStringLiteral("Save changes?"));
    EXPECT_TRUE(noIsDefault);
    // With an empty handler no box is shown, and each call returns the default button's answer:
    // the second button under MB_DEFBUTTON2, otherwise the first.
    SetMessageBoxHandler({});
    // Without a window to ask in, the default button answers.
    EXPECT_EQ(ShowMessageBox("Replace it?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(ShowMessageBox("Go on?", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(ShowMessageBox("Save changes?", MB_YESNO), IDYES);
}

// Enter answers with the default button; the second one (No, or Cancel) is
// the default where the first would lose the user's work.
TEST(FrameMessageBox, EnterGivesTheDefaultAnswer) {
    TestApp();
    InstallFrameMessageBox();
    QTimer enter;
    enter.setInterval(10);
    // Return goes to whichever box is visible, so this one running timer answers every case in
    // turn.
    QObject::connect(&enter, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible()) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(box, &press);
                return;
            }
        }
    });
    enter.start();
    const struct {
        unsigned flags;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDNO},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONWARNING, IDYES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(ShowMessageBox("Go on?", c.flags), c.answer);
        // The pure DefaultMessageBoxAnswer must agree with what the real box returns for Enter.
        EXPECT_EQ(DefaultMessageBoxAnswer(c.flags), c.answer);
    }
    enter.stop();
    SetMessageBoxHandler({});
}

// A box is at least as wide as its title needs in the window manager's bar,
// however short its text; a long text still widens it past that.
TEST(FrameMessageBox, ABoxKeepsItsWholeTitle) {
    TestApp();
    struct Case {
        const char* title;
        const char* text;
    };
    for (const Case& c :
         {Case{"ORX", "OK"}, Case{"Attenzione: la palette non verrà caricata all'avvio", "x"},
          Case{"ORX", "A longer line of text than any title bar would need here"}}) {
        SCOPED_TRACE(c.title);
        QMessageBox box(QMessageBox::Warning, QString::fromUtf8(c.title), QString::fromUtf8(c.text),
                        QMessageBox::Ok);
        // The box widened by KeepMessageBoxTitleWhole must be at least MessageBoxTitleWidth wide.
        // That width exceeds the bare text advance of the title, and the box must never be
        // narrower than the same box left untouched.
        KeepMessageBoxTitleWhole(box);
        box.show();
        QApplication::processEvents();
        EXPECT_GE(box.width(), MessageBoxTitleWidth(box));
        EXPECT_GT(MessageBoxTitleWidth(box),
                  box.fontMetrics().horizontalAdvance(box.windowTitle()));
        QMessageBox bare(QMessageBox::Warning, QString::fromUtf8(c.title),
                         QString::fromUtf8(c.text), QMessageBox::Ok);
        bare.show();
        QApplication::processEvents();
        EXPECT_GE(box.width(), bare.width());
        box.close();
        bare.close();
    }

    // Boxes shown through the program's entry are kept whole too.
    InstallFrameMessageBox();
    int width = 0, needed = 0;
    QTimer answer;
    answer.setInterval(10);
    // Same scan as above, answering the first visible box that has an OK button.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && box->button(QMessageBox::Ok)) {
                width = box->width();
                needed = MessageBoxTitleWidth(*box);
                box->button(QMessageBox::Ok)->click();
                return;
            }
        }
    });
    answer.start();
    EXPECT_EQ(ShowMessageBox("OK", MB_OK), IDOK);
    answer.stop();
    EXPECT_GT(needed, 0);
    // A box shown through ShowMessageBox gets the same title width as one widened by hand.
    EXPECT_GE(width, needed);
    SetMessageBoxHandler({});
}

TEST(SmallControls, StyleBitsGiveASliderItsTickMarks) {
    TestApp();
    QSlider slider(Qt::Horizontal);
    // Both bits give ticks on both sides. Clearing TBS_BOTH leaves ticks below, and clearing
    // TBS_AUTOTICKS removes them, so the last argument chooses between adding and removing the
    // bits.
    ModifyCtrlStyle(nullptr, &slider, TBS_AUTOTICKS | TBS_BOTH, true);
    EXPECT_EQ(slider.tickPosition(), QSlider::TicksBothSides);
    ModifyCtrlStyle(nullptr, &slider, TBS_BOTH, false);
    EXPECT_EQ(slider.tickPosition(), QSlider::TicksBelow);
    ModifyCtrlStyle(nullptr, &slider, TBS_AUTOTICKS, false);
    EXPECT_EQ(slider.tickPosition(), QSlider::NoTicks);
    ModifyCtrlStyle(nullptr, nullptr, TBS_AUTOTICKS, true); // no control, nothing to do
}
