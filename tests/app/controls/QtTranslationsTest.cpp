#include "app/controls/QtTranslations.h"
#include "resources/EmbeddedStrings.h"
#include "support/QtApp.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct QtTexts {
    QString yes, no, cancel, lookIn, save;
};

QString Plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

// What a fresh message box and a fresh Save As dialog show.
QtTexts Shown() {
    QtTexts t;
    QMessageBox box(QMessageBox::Question, QStringLiteral("ORX"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    t.yes = Plain(box.button(QMessageBox::Yes)->text());
    t.no = Plain(box.button(QMessageBox::No)->text());
    t.cancel = Plain(box.button(QMessageBox::Cancel)->text());
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog, true);
    files.setAcceptMode(QFileDialog::AcceptSave);
    if (const auto* label = files.findChild<QLabel*>(QStringLiteral("lookInLabel")))
        t.lookIn = label->text();
    if (const auto* buttons = files.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
        t.save = Plain(buttons->button(QDialogButtonBox::Save)
                           ? buttons->button(QDialogButtonBox::Save)->text()
                           : buttons->buttons().value(0)->text());
    return t;
}

} // namespace

TEST(QtTranslations, QtsOwnTextsFollowTheInterfaceLanguage) {
    TestApp();
    ASSERT_TRUE(InstallQtTranslations(kLangItalian))
        << "no qt_it catalogue in " << QtTranslationsFolder().toStdString();
    const QtTexts italian = Shown();
    EXPECT_EQ(italian.yes, QStringLiteral("Sì"));
    EXPECT_EQ(italian.no, QStringLiteral("No"));
    EXPECT_EQ(italian.cancel, QStringLiteral("Annulla"));
    EXPECT_EQ(italian.lookIn, QStringLiteral("Cerca in:"));
    EXPECT_EQ(italian.save, QStringLiteral("Salva"));

    // Installing again replaces the catalogue rather than stacking a second one,
    // and English takes it away.
    ASSERT_TRUE(InstallQtTranslations(kLangItalian));
    EXPECT_EQ(Shown().yes, QStringLiteral("Sì"));
    ASSERT_TRUE(InstallQtTranslations(kLangEnglish));
    const QtTexts english = Shown();
    EXPECT_EQ(english.yes, QStringLiteral("Yes"));
    EXPECT_EQ(english.cancel, QStringLiteral("Cancel"));
    EXPECT_EQ(english.lookIn, QStringLiteral("Look in:"));
    EXPECT_EQ(english.save, QStringLiteral("Save"));
}
