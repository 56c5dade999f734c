/*
 * Tests that installing Qt's translation catalogue for an interface language changes Qt's own
 * button and label texts and the file dialog's size and date columns. Shown builds a new message
 * box and a new non-native Save dialog on every call, so each read reflects the catalogue
 * installed at that moment. Italian is installed, installed again and then replaced by English,
 * and every switch is checked through fresh widgets.
 */
#include "app/controls/QtTranslations.h"
#include "app/controls/FileDialogs.h"
#include "resources/EmbeddedStrings.h"
#include "support/QtApp.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

struct QtTexts {
    QString yes, no, cancel, lookIn, save;
};

// Removes mnemonic ampersands, so a text such as "&Yes" compares as "Yes".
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
    // Only the non-native dialog builds Qt's own child widgets, which are found below by object
    // name.
    files.setOption(QFileDialog::DontUseNativeDialog, true);
    files.setAcceptMode(QFileDialog::AcceptSave);
    if (const auto* label = files.findChild<QLabel*>(QStringLiteral("lookInLabel")))
        t.lookIn = label->text();
    // Takes the first button when no Save button is found. A missing label or button box leaves
    // its field empty, which then fails the comparison.
    if (const auto* buttons = files.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
        t.save = Plain(buttons->button(QDialogButtonBox::Save)
                           ? buttons->button(QDialogButtonBox::Save)->text()
                           : buttons->buttons().value(0)->text());
    return t;
}

} // namespace

TEST(QtTranslations, QtsOwnTextsFollowTheInterfaceLanguage) {
    TestApp();
    // The failure message names the folder that was searched for the Italian catalogue.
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
    // After a second Italian install Sì still shows, and the English install then brings back Qt's
    // English texts.
    EXPECT_EQ(Shown().yes, QStringLiteral("Sì"));
    ASSERT_TRUE(InstallQtTranslations(kLangEnglish));
    const QtTexts english = Shown();
    EXPECT_EQ(english.yes, QStringLiteral("Yes"));
    EXPECT_EQ(english.cancel, QStringLiteral("Cancel"));
    EXPECT_EQ(english.lookIn, QStringLiteral("Look in:"));
    EXPECT_EQ(english.save, QStringLiteral("Save"));
}

// The file dialog's list shows sizes and dates as the interface language
// writes them (Qt's model alone takes the system's), and after a switch back
// as English does; its columns are as wide as their titles.
TEST(QtTranslations, TheFileDialogListFollowsTheInterfaceLanguage) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wall.sit"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 1055 bytes is 1055 / 1024 ≈ 1.03 KiB, written with a comma in Italian and a point in
        // English.
        file.write(QByteArray(1055, 'x'));
        ASSERT_TRUE(file.flush()); // the time set below is the last change
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(14, 53)),
                                     QFileDevice::FileModificationTime));
    }
    const struct {
        unsigned short language;
        QString size, date;
    } cases[] = {
        {kLangItalian, QStringLiteral("1,03 KiB"), QStringLiteral("15/12/26 14:53")},
        {kLangEnglish, QStringLiteral("1.03 KiB"), QStringLiteral("12/15/26 2:53")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(InstallQtTranslations(c.language));
        MyCFileDialog dialog(true);
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(dialog.proxyModel(), nullptr);
        // The view must show the proxy rather than the file model for the formatted texts to
        // appear.
        EXPECT_EQ(view->model(), dialog.proxyModel()) << "the list shows the formatted columns";
        auto* files = qobject_cast<QFileSystemModel*>(dialog.proxyModel()->sourceModel());
        ASSERT_NE(files, nullptr);
        QEventLoop loop;
        QObject::connect(files, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
        dialog.setDirectory(dir.path());
        auto shown = [&](int column) {
            return view->model()
                ->data(dialog.proxyModel()->mapFromSource(files->index(path, column)))
                .toString();
        };
        // The model reads the folder on a thread of its own.
        while (shown(1).isEmpty())
            loop.exec();
        EXPECT_EQ(shown(1), c.size);
        // Only the start is compared, so any text after the time still passes.
        EXPECT_TRUE(shown(3).startsWith(c.date)) << shown(3).toStdString();
        const QHeaderView* header = view->header();
        // Every header section, hidden ones included, must be at least as wide as its size hint,
        // so no title is cut.
        for (int i = 0; i < header->count(); ++i)
            EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i))
                << view->model()->headerData(i, Qt::Horizontal).toString().toStdString();
    }
}
