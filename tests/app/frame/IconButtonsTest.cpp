/*
 * Checks that the program's dialogs show drawn icons on their buttons. Each listed button must
 * exist and carry an iconId property matching a :/icons/<id>.svg resource. It must also render a
 * non-empty 24 by 24 pixmap and have a caption only where the table says so. Buttons are found by
 * object name unless a finder is passed; DlgText's buttons are found by control id. Further checks
 * cover icon states (hover, on and off), the project pane's tree icons and the tool window's
 * colour swatch, which writes back to theApp.m_crToolColor.
 */
#include "FrameTestSupport.h"
#include "app/controls/CColorButton.h"
#include "app/core/BaseApp.h"
#include "app/frame/CDlgTool.h"
#include "browser/DlgProject.h"
#include "palette/CDlg3D_IR.h"
#include "palette/CDlgVideo.h"
#include "palette/DlgMixImg.h"
#include "view/CDlgVisible.h"
#include "view/DlgText.h"

#include <QAbstractButton>
#include <QFile>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct IconButton {
    const char* name; // the button's object name
    int icon;
    // When false, the button's text must be empty; when true, it must not be.
    bool withText; // the icon stands beside a caption of its own
};

// findChild searches the whole widget tree. It returns null when no button has that name, and the
// caller asserts against null.
const QAbstractButton* ByName(const QWidget& window, const char* name) {
    return window.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// The button shows its drawn icon; a caption only where it has one beside the icon.
void ExpectIconButtons(const QWidget& window, const std::vector<IconButton>& buttons,
                       const QAbstractButton* (*find)(const QWidget&, const char*) = ByName) {
    for (const IconButton& b : buttons) {
        // Any failure below reports which button it came from.
        SCOPED_TRACE(b.name);
        const QAbstractButton* button = find(window, b.name);
        // ASSERT returns only from this helper, so the buttons after a missing one in the same
        // list go unchecked.
        ASSERT_NE(button, nullptr);
        const QString resource = QStringLiteral(":/icons/%1.svg").arg(b.icon);
        // The resource path is built from the number in the table, for example ":/icons/2231.svg".
        EXPECT_TRUE(QFile::exists(resource)) << resource.toStdString();
        EXPECT_EQ(button->property("iconId").toInt(), b.icon);
        // Checks that the icon actually renders, beyond the iconId property being set.
        EXPECT_FALSE(button->icon().pixmap(24, 24).isNull());
        EXPECT_EQ(button->text().isEmpty(), !b.withText) << button->text().toStdString();
    }
}

} // namespace

TEST(IconButtons, WindowsShowTheirIconsWhereTheyHaveNoCaption) {
    TestApp();
    theApp.SetUILanguage();
    {
        DlgMixImg blend;
        ExpectIconButtons(blend, {{"button1555", 2231, false},
                                  {"button1556", 3265, false},
                                  {"button1557", 3271, false},
                                  {"button1558", 3267, false},
                                  {"button1559", 3274, false},
                                  {"button1560", 3261, false},
                                  {"button1538", 3269, true},
                                  {"button1536", 889, false},
                                  {"button1", 891, true}});
        // The blend type lights up under the pointer.
        const QIcon type = blend.Button(1538)->icon();
        // The Active (hovered) image must differ from the Normal one.
        EXPECT_NE(type.pixmap(24, 24, QIcon::Active).toImage(),
                  type.pixmap(24, 24, QIcon::Normal).toImage());
    }
    {
        CDlg3D_IR view3d;
        ExpectIconButtons(view3d, {{"button1523", 2267, false}, {"button1505", 852, false}});
    }
    {
        CDlgVideo video;
        ExpectIconButtons(
            video,
            {{"button1542", 31360, false}, {"button1322", 891, true}, {"button1552", 870, true}});
        // Export is drawn apart from Play, and pressed while an export runs.
        QAbstractButton* exportButton = video.Button(CDlgVideo::kExport);
        const QIcon icon = exportButton->icon();
        // Export's checked image must differ from its unchecked one, and its default image must
        // differ from Play's.
        EXPECT_NE(icon.pixmap(24, 24, QIcon::Normal, QIcon::On).toImage(),
                  icon.pixmap(24, 24, QIcon::Normal, QIcon::Off).toImage());
        EXPECT_NE(icon.pixmap(24, 24).toImage(),
                  video.Button(CDlgVideo::kPlay)->icon().pixmap(24, 24).toImage());
    }
    {
        CDlgVisible visible;
        ExpectIconButtons(
            visible,
            {{"button2330", 852, false}, {"button2331", 3263, false}, {"button2332", 3266, false}});
    }
    {
        DlgText text;
        // Known by template id: OK, text colour, background colour.
        ExpectIconButtons(text, {{"1", 2150, true}, {"1388", 2154, true}, {"1390", 2154, true}},
                          [](const QWidget& w, const char* id) {
                              return qobject_cast<const QAbstractButton*>(
                                  static_cast<const DlgText&>(w).Control(std::stoi(id)));
                          });
    }
    {
        DlgProject pane({});
        ExpectIconButtons(pane, {{"1574", 2934, false},
                                 {"3148", 2265, false},
                                 {"2149", 2266, false},
                                 {"3147", 2264, false},
                                 {"2845", 2262, false},
                                 {"2846", 2263, false},
                                 {"2157", 3287, false},
                                 {"2158", 3286, false}});
        // Fills the tree so that its first item exists and can show an icon.
        pane.Refresh();
        const auto* tree = pane.findChild<QTreeWidget*>(QStringLiteral("1357"));
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(tree->topLevelItem(0), nullptr);
        EXPECT_FALSE(tree->topLevelItem(0)->icon(0).pixmap(16, 16).isNull());
    }
}

TEST(IconButtons, ThePerspectivePageColourButtonIsTheSwatchButton) {
    TestApp();
    theApp.SetUILanguage();
    // Saved because the swatch writes into this shared setting; restored at the end of the test.
    const std::uint32_t before = theApp.m_crToolColor;
    theApp.m_crToolColor = 0x0000FF;
    CDlgTool tool;
    // Switches to the page that holds the swatch, so the swatch can be visible to the tool window.
    tool.OnTabClick(tool::kPageRad);
    const auto* swatch = tool.findChild<CColorButton*>();
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->Id(), 1290);
    EXPECT_TRUE(swatch->isVisibleTo(&tool));
    EXPECT_FALSE(swatch->text().isEmpty());
    EXPECT_FALSE(swatch->toolTip().isEmpty());
    EXPECT_FALSE(swatch->icon().isNull());
    EXPECT_EQ(swatch->GetColor(), 0x0000FFu);
    // swatch is held through a pointer to const, so the cast is needed to emit. The signal carries
    // the colour and the button id, and the handler stores the colour in theApp.
    emit const_cast<CColorButton*>(swatch)->colourPicked(0x00FF00, 1290);
    EXPECT_EQ(theApp.m_crToolColor, 0x00FF00u);
    theApp.m_crToolColor = before;
}
