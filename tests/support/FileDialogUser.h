#pragma once

#include "support/WaitFor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Answers a file dialog as a user does: the type whose text starts with
// typeText picked in "Files of type" with the keyboard (an empty typeText
// leaves the one shown), the name typed over the one proposed, and the
// dialog's Save or Open button pressed. The name box has the focus, as a
// user's typing gives it: only then does the list let go of a file the
// proposed name selected.
inline void FillFileDialog(QFileDialog& dialog, const QString& typeText, const QString& name) {
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(types && edit && buttons);
    dialog.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return dialog.isActiveWindow(); }));
    if (!typeText.isEmpty()) {
        const int wanted = types->findText(typeText, Qt::MatchStartsWith);
        ASSERT_GE(wanted, 0) << typeText.toStdString();
        QTest::keyClick(types, Qt::Key_Home);
        for (int i = 0; i < wanted; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(types->currentIndex(), wanted);
    }
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, name);
    ASSERT_EQ(edit->text(), name);
    QPushButton* accept =
        buttons->button(dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                       : QDialogButtonBox::Open);
    ASSERT_NE(accept, nullptr);
    accept->click();
}
