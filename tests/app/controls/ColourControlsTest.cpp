/*
 * Tests the colour dialog and the colour button. For the dialog it checks the texts in each
 * interface language, the ranges of its six spins and how spin 0 edits the colour. For the button
 * it checks how a cancelled pick and an accepted one are handled. The thread's language is set
 * before each dialog is built and is back to English before the range checks.
 */
#include "app/controls/CColorButton.h"
#include "app/controls/CMyColorDialog.h"
#include "app/core/UiText.h"
#include "app/frame/FrameTestSupport.h"
#include "resources/EmbeddedStrings.h"

#include "support/DialogAnswerer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Gives an empty text for anything that is not a label, including a null pointer, so a missing
// control fails the comparison instead of crashing.
QString TextOf(QWidget* w) {
    auto* l = qobject_cast<QLabel*>(w);
    return l ? l->text() : QString();
}
} // namespace

TEST(ColourDialog, TextsInBothLanguagesAndSpinRanges) {
    TestApp();
    const struct {
        unsigned short lang;
        const char *title, *custom, *hue, *cancel;
    } cases[] = {{kLangEnglish, "Color", "Custom", "Hue", "Cancel"},
                 {kLangItalian, "Colori", "Personalizzati", "Tonalità", "Annulla"}};
    for (const auto& c : cases) {
        SetThreadUiLanguage(c.lang);
        CMyColorDialog dlg(0x336699, 16);
        dlg.SetTitle(QStringLiteral("Something else"));
        // With the dialog as its context, the zero-delay timer fires inside the event loop of exec
        // and rejects the dialog, so exec returns without a user.
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); });
        dlg.exec();
        // The title expected is the language's own, not the text passed to SetTitle before exec.
        EXPECT_EQ(dlg.windowTitle().toStdString(), c.title);
        EXPECT_EQ(dlg.Tabs()->tabText(0).toStdString(), "Standard");
        EXPECT_EQ(dlg.Tabs()->tabText(1).toStdString(), c.custom);
        EXPECT_EQ(TextOf(dlg.Control(CMyColorDialog::IdHueLabel)).toStdString(), c.hue);
        EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("ctl2"))->text().toStdString(),
                  c.cancel);
        EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("ctl1"))->text().toStdString(), "OK");
    }
    SetThreadUiLanguage(kLangEnglish);
    CMyColorDialog dlg(0x336699);
    const int maxima[6] = {255, 255, 255, 239, 240, 240};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(dlg.Spin(i)->minimum(), 0);
        EXPECT_EQ(dlg.Spin(i)->maximum(), maxima[i]);
        EXPECT_EQ(dlg.Spin(i)->findChild<QLineEdit*>()->maxLength(), 3);
    }
    // 0x336699 puts 0x99 in spin 0 and 0x33 in spin 2. Setting spin 0 to 255 then replaces only
    // the low byte, which gives 0x3366FF.
    EXPECT_EQ(dlg.Spin(0)->value(), 0x99);
    EXPECT_EQ(dlg.Spin(2)->value(), 0x33);
    dlg.Spin(0)->setValue(255);
    EXPECT_EQ(dlg.GetColor(), 0x3366FFu);
}

TEST(ColourButton, APickedColourIsKeptAndReportedWithTheButtonsId) {
    TestApp();
    CColorButton button(1110);
    button.SetColor(0x0000FF);
    std::vector<std::pair<std::uint32_t, int>> picked;
    QObject::connect(&button, &CColorButton::colourPicked,
                     [&](std::uint32_t c, int id) { picked.emplace_back(c, id); });
    // Each answer sets 0x00FF00 and then accepts or rejects, so only the accepted click may change
    // the button and emit colourPicked.
    auto answer = [](bool accept) {
        return [accept](CMyColorDialog& dlg) {
            EXPECT_EQ(dlg.Spin(0)->value(), 255); // opens on the button's colour
            dlg.SetColor(0x00FF00);
            accept ? dlg.accept() : dlg.reject();
        };
    };
    {
        DialogAnswerer<CMyColorDialog> cancel(answer(false));
        button.click();
    }
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(button.GetColor(), 0x0000FFu);
    {
        DialogAnswerer<CMyColorDialog> pick(answer(true));
        button.click();
    }
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], (std::pair<std::uint32_t, int>{0x00FF00, 1110}));
    EXPECT_EQ(button.GetColor(), 0x00FF00u);
}
