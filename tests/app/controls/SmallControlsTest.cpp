#include "app/controls/CColorEdit.h"
#include "app/controls/CTransparentStatic.h"
#include "app/controls/EditText.h"
#include "app/controls/FrameMessageBox.h"
#include "app/core/MessageBox.h"
#include "app/frame/FrameTestSupport.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

TEST(EditText, AppendAddsOneLineBreakPerCallAndScrollsToTheEnd) {
    TestApp();
    QPlainTextEdit edit;
    AppendEditText(&edit, "first\nsecond");
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("first\nsecond\n"));
    for (int i = 0; i < 40; ++i)
        AppendEditText(&edit, "line %d", i);
    EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral("line 39\n")));
    EXPECT_EQ(edit.toPlainText().count(QLatin1Char('\n')), 42);
    SetEditText(&edit, "%s = %.1f", "T", 21.24);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("T = 21.2"));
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
    EXPECT_FALSE(label.autoFillBackground());
}

TEST(FrameMessageBox, FlagsMapToButtonsAndAnswers) {
    EXPECT_EQ(MessageBoxButtons(MB_OK), QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(MessageBoxButtons(MB_YESNOCANCEL | MB_ICONQUESTION),
              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(MessageBoxIcon(MB_ICONERROR), QMessageBox::Critical);
    EXPECT_EQ(MessageBoxAnswer(QMessageBox::No), IDNO);
    EXPECT_EQ(MessageBoxAnswer(QMessageBox::Cancel), IDCANCEL);

    // The real box: captioned ORX, answered here without blocking.
    TestApp();
    InstallFrameMessageBox();
    QString caption, text;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ShowMessageBox("Save changes?", MB_YESNO), IDNO);
    EXPECT_EQ(caption, QStringLiteral("ORX"));
    EXPECT_EQ(text, QStringLiteral("Save changes?"));
    SetMessageBoxHandler({});
}
