/*
 * Drives the Qt dialogs for axis calibration and text labels through their widgets, looked up by
 * id with Control, and checks what reaches the records after OK. OnInitDialog runs before any
 * control is looked up. The text-dialog fixture saves the global colour-dialog hook and puts it
 * back, so a hook that a test replaces never outlives that test.
 */
#include "app/core/BaseApp.h"
#include "view/DlgAxis.h"
#include "view/DlgROIText.h"
#include "view/DlgText.h"

#include "ViewTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <cstring>

namespace {

TEST(AxisDialogWindow, TypingRecomputesAndOkStoresTheUnit) {
    ViewTestApp();
    DlgAxis dlg;
    dlg.m_data.m_ptSegStart = {10, 10};
    dlg.m_data.m_ptSegEnd = {60, 10};
    dlg.m_data.m_dRefLength = 0.0;
    dlg.m_data.m_bMetric = 0; // the image had pixels: metres are offered anyway
    dlg.OnInitDialog();
    auto* ok = static_cast<QPushButton*>(dlg.Control(DlgAxis::IdOk));
    auto* edit = static_cast<QLineEdit*>(dlg.Control(DlgAxis::IdLength));
    auto* log = static_cast<QPlainTextEdit*>(dlg.Control(DlgAxis::IdLog));
    EXPECT_TRUE(static_cast<QRadioButton*>(dlg.Control(DlgAxis::IdMetres))->isChecked());
    EXPECT_EQ(edit->text(), "0.0");
    // A length of 0.0 cannot calibrate, so OK starts disabled. Typing a positive length enables
    // it.
    EXPECT_FALSE(ok->isEnabled());
    edit->setText("2.5");
    EXPECT_TRUE(ok->isEnabled());
    // The segment from (10, 10) to (60, 10) is 50 pixels long, so 2.5 gives 50 / 2.5 = 20 pixels
    // per unit, shown as 20.00.
    EXPECT_TRUE(log->toPlainText().contains("(20.00)")) << log->toPlainText().toStdString();
    static_cast<QRadioButton*>(dlg.Control(DlgAxis::IdPixels))->click();
    EXPECT_EQ(dlg.m_data.m_ptOrigin.x, 160);
    ok->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Choosing pixels before OK stores 0 in m_bMetric.
    EXPECT_EQ(dlg.m_data.m_bMetric, 0);
}

class TextDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ViewTestApp();
        m_colour = TextLabelDialog::ColourDialogHook();
    }
    // ColourDialogHook returns a reference to a global, so SetUp saves it and TearDown restores
    // it.
    void TearDown() override { TextLabelDialog::ColourDialogHook() = m_colour; }
    TextLabelDialog::ColourDialog m_colour;
};

TEST_F(TextDialogs, SlidersFollowDragsKeysAndClicks) {
    tagCxTextInfo info;
    info.b_opacity = 0.5f;
    info.b_round = 50;
    DlgText dlg;
    dlg.SetRecord(info);
    dlg.OnInitDialog();
    auto* opacity = static_cast<QSlider*>(dlg.Control(TextLabelDialog::IdOpacity));
    auto* opacityLabel = static_cast<QLabel*>(dlg.Control(TextLabelDialog::IdOpacityLabel));
    auto* rounding = static_cast<QSlider*>(dlg.Control(TextLabelDialog::IdRounding));
    auto* roundingLabel = static_cast<QLabel*>(dlg.Control(TextLabelDialog::IdRoundingLabel));
    EXPECT_EQ(opacity->value(), 50);
    EXPECT_EQ(opacityLabel->text(), "50%");
    EXPECT_EQ(rounding->value(), 50);
    EXPECT_EQ(roundingLabel->text(), "50%");
    EXPECT_EQ(opacity->tickPosition(), QSlider::TicksBothSides);
    EXPECT_EQ(opacity->tickInterval(), 5);

    opacity->setSliderPosition(73); // a drag
    EXPECT_EQ(opacityLabel->text(), "73%");
    EXPECT_FLOAT_EQ(dlg.Model().m_fields.opacity, 0.73f);
    // Left moves by the line size, 73 - 20 = 53, and PageDown by the page size, 53 - 10 = 43.
    // Rounding uses 10 and 5, giving 50 - 10 = 40 and then 35.
    QTest::keyClick(opacity, Qt::Key_Left); // line size 20
    EXPECT_EQ(opacityLabel->text(), "53%");
    QTest::keyClick(opacity, Qt::Key_PageDown); // page size 10
    EXPECT_EQ(opacityLabel->text(), "43%");
    EXPECT_FLOAT_EQ(dlg.Model().m_fields.opacity, 0.43f);
    QTest::keyClick(rounding, Qt::Key_Left); // line size 10
    EXPECT_EQ(roundingLabel->text(), "40%");
    QTest::keyClick(rounding, Qt::Key_PageDown); // page size 5
    EXPECT_EQ(dlg.Model().m_fields.round, 35);

    static_cast<QPushButton*>(dlg.Control(TextLabelDialog::IdOk))->click();
    // OK copies the model's fields into the record.
    EXPECT_FLOAT_EQ(dlg.Record().b_opacity, 0.43f);
    EXPECT_EQ(dlg.Record().b_round, 35);
}

TEST_F(TextDialogs, AlignmentBackgroundAndText) {
    ROI_TEXT roi;
    roi.align = 2;
    roi.x = 4;
    DlgROIText dlg;
    dlg.SetRecord(roi);
    dlg.OnInitDialog();
    EXPECT_TRUE(static_cast<QRadioButton*>(dlg.Control(TextLabelDialog::IdRight))->isChecked());
    // The ROI text dialog has no opacity slider, so Control returns null.
    EXPECT_EQ(dlg.Control(TextLabelDialog::IdOpacity), nullptr);
    static_cast<QRadioButton*>(dlg.Control(TextLabelDialog::IdCentre))->click();
    static_cast<QCheckBox*>(dlg.Control(TextLabelDialog::IdBackground))->setChecked(true);
    static_cast<QPlainTextEdit*>(dlg.Control(TextLabelDialog::IdText))
        ->setPlainText(QString::fromStdString(std::string(254, 'x') + "\xC3\xA8"));
    static_cast<QPushButton*>(dlg.Control(TextLabelDialog::IdOk))->click();
    // Centre stores align 1 and the background check sets opaque. x passes through unchanged, and
    // the text is cut before the two-byte character, at 254 bytes.
    EXPECT_EQ(dlg.Record().align, 1);
    EXPECT_EQ(dlg.Record().opaque, 1);
    EXPECT_EQ(dlg.Record().x, 4);
    EXPECT_EQ(std::strlen(dlg.Record().text), 254u);

    // The background check of the text tool enables what belongs to it.
    DlgText text;
    text.OnInitDialog();
    auto* check = static_cast<QCheckBox*>(text.Control(TextLabelDialog::IdBackground));
    // Checking then unchecking shows that the disabling comes from the check's handler and not
    // from the starting state.
    check->setChecked(true);
    check->setChecked(false);
    for (int id :
         {TextLabelDialog::IdBackColour, TextLabelDialog::IdOpacity, TextLabelDialog::IdRounding,
          TextLabelDialog::IdOpacityLabel, TextLabelDialog::IdRoundingLabel})
        EXPECT_FALSE(text.Control(id)->isEnabled()) << id;
    check->setChecked(true);
    EXPECT_TRUE(text.Control(TextLabelDialog::IdBackColour)->isEnabled());
}

TEST_F(TextDialogs, CustomColoursBelongToEachDialog) {
    DlgText first, second;
    first.OnInitDialog();
    second.OnInitDialog();
    std::vector<QColor> seen;
    // Each hook records custom colour 0 as the colour dialog finds it. The first hook keeps a
    // custom colour and picks (1, 2, 3); the second cancels.
    TextLabelDialog::ColourDialogHook() = [&seen](QColor& c, QWidget*) {
        seen.push_back(QColorDialog::customColor(0));
        QColorDialog::setCustomColor(0, QColor(200, 10, 20)); // the user keeps a colour
        c = QColor(1, 2, 3);
        return true;
    };
    static_cast<QPushButton*>(first.Control(TextLabelDialog::IdTextColour))->click();
    TextLabelDialog::ColourDialogHook() = [&seen](QColor&, QWidget*) {
        seen.push_back(QColorDialog::customColor(0));
        return false;
    };
    static_cast<QPushButton*>(second.Control(TextLabelDialog::IdBackColour))->click();
    static_cast<QPushButton*>(first.Control(TextLabelDialog::IdBackColour))->click();
    // The second dialog still finds black, while the first finds the colour it kept, so each
    // dialog keeps its own custom colours and sets them before its colour dialog opens.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], QColor(Qt::black));
    EXPECT_EQ(seen[1], QColor(Qt::black));
    EXPECT_EQ(seen[2], QColor(200, 10, 20));
    // Colours are stored with red in the low byte: (1, 2, 3) becomes 0x030201, and (200, 10, 20)
    // becomes 0x140AC8.
    EXPECT_EQ(first.Model().m_fields.fcolor, 0x030201u);
    EXPECT_EQ(first.Model().m_customColours[0], 0x140AC8u);
}

TEST_F(TextDialogs, EditPaintsTheLabelColoursAndTheRestBlack) {
    tagCxTextInfo info;
    std::strcpy(info.text, "MMMM");
    info.fcolor = 0x0000FF; // red
    info.bcolor = 0x00FF00; // green
    info.lfont.lfHeight = -20;
    DlgText dlg;
    dlg.SetRecord(info);
    dlg.OnInitDialog();
    dlg.resize(400, 300);
    dlg.show();
    auto* edit = static_cast<QPlainTextEdit*>(dlg.Control(TextLabelDialog::IdText));
    // A cursor at the start of the document leaves no selection, so no highlight colour mixes into
    // the pixels counted.
    edit->setTextCursor(QTextCursor(edit->document())); // no selection colours
    QApplication::processEvents();
    const QImage shot = edit->viewport()->grab().toImage();
    int green = 0, red = 0;
    // Only the top half of the leftmost quarter is scanned, the corner where the text starts.
    // Green counts exact background pixels, while red uses thresholds so that smoothed letter
    // edges also count.
    for (int y = 0; y < shot.height() / 2; ++y)
        for (int x = 0; x < shot.width() / 4; ++x) {
            const QColor c = shot.pixelColor(x, y);
            green += c == QColor(0, 255, 0);
            red += c.red() > 200 && c.green() < 60;
        }
    EXPECT_GT(green, 20);
    EXPECT_GT(red, 5);
    // The corner away from the text must be black, the editor's colour outside the label.
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(Qt::black));
}

} // namespace
