/*
 * Drives the File > Config dialog against a temporary folder of palette files and a fixed set of
 * settings, then checks what the dialog shows when it opens and what it writes back into theApp
 * and dllVar on OK or Cancel. Each test passes a lambda to Run. Run installs that lambda as the
 * dialog's modal runner, so the lambda works on the open dialog and its return value becomes the
 * dialog's result. Browse requests are answered from the folders queue and each request's title is
 * logged in titles. Message boxes go to the recorder, and TearDown puts back the runners, the
 * language name, the unit and the decimal format.
 */
#include "FrameTestSupport.h"
#include "app/controls/FileDialogs.h"
#include "app/core/BaseApp.h"
#include "app/core/PaletteFile.h"
#include "app/frame/DlgConfig.h"
#include "palette/CPalWnd.h"
#include "platform/thalix/IrLib.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <fstream>

namespace {

// Every one of the 256 entries gets the same colour. RGBQUAD holds blue, green, red and a reserved
// byte in that order, so the arguments are reordered when each entry is filled. For example,
// Solid(200, 0, 0) gives rgbRed 200 in every entry, and the tests read that back at index 0 or 10.
std::array<RGBQUAD, 256> Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::array<RGBQUAD, 256> p{};
    for (RGBQUAD& c : p)
        c = RGBQUAD{b, g, r, 0};
    return p;
}

class ConfigDialog : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(m_dir.isValid());
        // pal2 holds an iron.pal in a different colour (green 150), so a test can tell which
        // folder a palette was read from.
        QDir().mkpath(m_dir.path() + "/pal");
        QDir().mkpath(m_dir.path() + "/pal2");
        ASSERT_TRUE(SavePaletteRiff(Path("pal/iron.pal"), 256, Solid(200, 0, 0)));
        ASSERT_TRUE(SavePaletteRiff(Path("pal/rain.pal"), 256, Solid(0, 0, 200)));
        // A short text file that the palette reader fails to load; the unreadable-palette test
        // uses it.
        std::ofstream(Path("pal/broken.pal")) << "JASC-PAL\n0100\n";
        ASSERT_TRUE(SavePaletteRiff(Path("pal2/iron.pal"), 256, Solid(0, 150, 0)));
        // Saved because several tests assign the language name, and TearDown restores it.
        m_saved = theApp.m_lngName;
        theApp.m_palFolder = Path("pal/");
        theApp.m_prjFolder = Path("prj/");
        theApp.m_expFolder = Path("exp/");
        // Upper case while the file is iron.pal, so the first test can check that the list matches
        // palette names in any case.
        theApp.m_palName = "IRON";
        theApp.m_lngName = "Italian";
        // These stored values are not combo indexes: after an unchanged OK the first test expects
        // them to come back as 1 and 0.
        theApp.m_AutoGainDef = 0;
        theApp.m_PrjGainDef = 7;
        theApp.AutoPrjAdd = 0;
        theApp.AutoLoadPrj = 1;
        theApp.MixLoadON = 0;
        theApp.SetThermalUnit(0);
        dllVar.decimals = 2;
        // Each browse request logs its title. If the folders queue is empty, the answer is a
        // default FileDialogAnswer, which the dialog treats as cancelled. Otherwise the front
        // folder is popped and returned as accepted. The earlier runner is kept so TearDown can
        // reinstall it.
        m_previousRunner = SetFileDialogRunner([this](const FileDialogRequest& r) {
            titles.push_back(r.title);
            if (folders.empty())
                return FileDialogAnswer{};
            FileDialogAnswer a{true, folders.front()};
            folders.pop_front();
            return a;
        });
    }
    void TearDown() override {
        // Cleared so that a later RunConfigDialog outside this fixture does not call a lambda
        // whose by-reference captures are gone.
        DlgConfig::SetModalRunner({});
        SetFileDialogRunner(m_previousRunner);
        theApp.m_lngName = m_saved;
        theApp.SetThermalUnit(0);
        dllVar.decimals = 2;
        dllVar.format = "%5.2f";
    }
    // Joins the temporary directory and the relative part with '/'. A trailing '/' in the relative
    // part is kept, as in Path("pal/"), which matches how folder settings are stored.
    std::string Path(const std::string& relative) const {
        return (m_dir.path() + "/").toStdString() + relative;
    }
    // Runs File > Config; act works on the open dialog and returns its result.
    void Run(const std::function<int(DlgConfig&)>& act) {
        // The runner must be set before RunConfigDialog, because the dialog calls it in place of
        // its own modal loop.
        DlgConfig::SetModalRunner(act);
        RunConfigDialog(nullptr);
    }

    // Installed when the fixture is built and removed when it is destroyed, so texts holds every
    // box raised during one test.
    MessageBoxRecorder boxes;
    QTemporaryDir m_dir;
    std::string m_saved;
    FileDialogRunner m_previousRunner;
    // Folders to answer browse requests, taken front first; an empty queue makes every further
    // browse a cancel.
    std::deque<std::string> folders;
    std::vector<std::string> titles;
};

TEST_F(ConfigDialog, OpensOnTheSettingsWithoutTakingThemForChoices) {
    Run([&](DlgConfig& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Config");
        EXPECT_EQ(dlg.m_language->currentText(), "Italiano") << "the language Italian gives";
        // The English interface runs: Italian comes at the next start.
        EXPECT_FALSE(dlg.m_languageWarning->text().isEmpty());
        EXPECT_EQ(dlg.m_iconRange->currentText(), "Auto Range");
        EXPECT_EQ(dlg.m_prjRange->currentText(), "Custom Range");
        // All three files are listed, including broken.pal, which cannot be read.
        EXPECT_EQ(dlg.m_palList->count(), 3);
        EXPECT_EQ(dlg.m_palList->currentText(), "iron") << "names match in any case";
        EXPECT_TRUE(dlg.m_strip->HasPalette());
        // Red 200 comes from pal/iron.pal, written with Solid(200, 0, 0).
        EXPECT_EQ(dlg.m_palColors[10].rgbRed, 200);
        EXPECT_TRUE(dlg.m_lastPrjBox->isChecked());
        EXPECT_TRUE(dlg.m_dec2->isChecked());
        EXPECT_TRUE(dlg.m_celsius->isChecked());
        dlg.m_ok->click();
        return dlg.result();
    });
    // An unchanged OK writes the combo defaults (1 and 0) and the list's lower-case palette name,
    // but leaves the language name as stored.
    EXPECT_EQ(theApp.m_lngName, "Italian") << "kept unless the user picks an entry";
    EXPECT_EQ(theApp.m_AutoGainDef, 1);
    EXPECT_EQ(theApp.m_PrjGainDef, 0);
    EXPECT_EQ(theApp.m_palName, "iron");
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ConfigDialog, LanguageChoicesWarnOnlyWhenTheyChangeSomething) {
    theApp.m_lngName = "English";
    Run([&](DlgConfig& dlg) {
        // Index 1 is Italiano. It differs from the English interface that is running, so the
        // warning appears; picking index 0 again clears it.
        dlg.m_language->setCurrentIndex(1);
        EXPECT_EQ(dlg.m_languageWarning->text(), "message language will change on next execution");
        dlg.m_language->setCurrentIndex(0);
        EXPECT_TRUE(dlg.m_languageWarning->text().isEmpty());
        dlg.m_language->setCurrentIndex(1);
        dlg.m_iconRange->setCurrentIndex(1);
        // Cancel must apply none of these changes, so the same picks are made again under OK
        // below.
        dlg.m_prjRange->setCurrentIndex(3);
        dlg.m_cancel->click();
        return dlg.result();
    });
    EXPECT_EQ(theApp.m_lngName, "English") << "Cancel applies nothing";
    EXPECT_EQ(theApp.m_AutoGainDef, 0);
    Run([&](DlgConfig& dlg) {
        dlg.m_language->setCurrentIndex(1);
        dlg.m_iconRange->setCurrentIndex(1);
        dlg.m_prjRange->setCurrentIndex(3);
        dlg.m_ok->click();
        return dlg.result();
    });
    // A pick stores the shown entry "Italiano", not the stored spelling "Italian".
    EXPECT_EQ(theApp.m_lngName, "Italiano");
    // Worked mapping: icon range index 1 stores 2, and project range index 3 stores 3.
    EXPECT_EQ(theApp.m_AutoGainDef, 2);
    EXPECT_EQ(theApp.m_PrjGainDef, 3);
}

TEST_F(ConfigDialog, TheListShowsTheStoredLanguageAndPickingTheOtherTakesItOnOk) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"Italian", "Italiano"},
                 {"Italiano", "Italiano"},
                 {"English", "English"},
                 {"**", "English"}};
    for (const auto& c : cases) {
        theApp.m_lngName = c.stored;
        Run([&](DlgConfig& dlg) {
            EXPECT_EQ(dlg.m_language->currentText().toStdString(), c.shown) << c.stored;
            dlg.m_ok->click();
            return dlg.result();
        });
        // Each case reopens the dialog, so this runs four times, once with each stored name.
        EXPECT_EQ(theApp.m_lngName, c.stored) << "OK without a pick keeps the stored name";
    }

    // The Italian interface: English picked and OK is English at the next start.
    const unsigned short lang = theApp.m_wLangId;
    // Switches the running interface to Italian; the value saved above is restored at the end of
    // the test.
    theApp.m_wLangId = kLangItalian;
    theApp.m_lngName = "Italian";
    Run([&](DlgConfig& dlg) {
        EXPECT_EQ(dlg.m_language->currentText(), "Italiano");
        EXPECT_TRUE(dlg.m_languageWarning->text().isEmpty());
        dlg.m_language->setCurrentIndex(0);
        EXPECT_FALSE(dlg.m_languageWarning->text().isEmpty());
        dlg.m_language->setCurrentIndex(1);
        EXPECT_TRUE(dlg.m_languageWarning->text().isEmpty()) << "Italiano is what runs";
        dlg.m_language->setCurrentIndex(0);
        dlg.m_ok->click();
        return dlg.result();
    });
    EXPECT_EQ(theApp.m_lngName, "English");
    // Opened again in the same run: English is what comes next, and said so.
    Run([&](DlgConfig& dlg) {
        EXPECT_EQ(dlg.m_language->currentText(), "English");
        EXPECT_FALSE(dlg.m_languageWarning->text().isEmpty());
        dlg.m_cancel->click();
        return dlg.result();
    });
    theApp.m_wLangId = lang;
}

TEST_F(ConfigDialog, FoldersAreTakenOnOkWithTheirSeparator) {
    Run([&](DlgConfig& dlg) {
        // Typing a folder does not reload the list: the next pick still reads pal/rain.pal (blue
        // 200).
        dlg.m_palEdit->setText(QString::fromStdString(Path("pal2")));
        dlg.m_palList->setCurrentIndex(dlg.m_palList->findText("rain"));
        EXPECT_EQ(dlg.m_palColors[0].rgbBlue, 200) << "the list still reads the old folder";
        dlg.m_palList->setCurrentIndex(dlg.m_palList->findText("iron"));
        dlg.m_prjEdit->clear();
        folders.push_back(Path("chosen"));
        // Pops Path("chosen") from the queue, and the field gets a trailing separator.
        dlg.m_expBrowse->click();
        EXPECT_EQ(dlg.m_expEdit->text().toStdString(), Path("chosen/"));
        // The queue is now empty, so this browse returns a cancelled answer and the field keeps
        // "pal2".
        dlg.m_palBrowse->click(); // cancelled: nothing changes
        EXPECT_EQ(dlg.m_palEdit->text().toStdString(), Path("pal2"));
        dlg.m_ok->click();
        return dlg.result();
    });
    // Titles are logged in request order: export first, then palette.
    EXPECT_EQ(titles, (std::vector<std::string>{"Select Export file directory",
                                                "Select Palette file directory"}));
    EXPECT_EQ(theApp.m_palFolder, Path("pal2/"));
    EXPECT_EQ(theApp.m_prjFolder, "/") << "an empty folder is kept as the separator alone";
    EXPECT_EQ(theApp.m_expFolder, Path("chosen/"));
    // On OK the palette named iron is read from the new folder, pal2/iron.pal, which was written
    // with green 150.
    EXPECT_EQ(theApp.m_palColors[0].rgbGreen, 150) << "the palette is read from the new folder";
}

TEST_F(ConfigDialog, UnitsDecimalsAndAnUnreadablePalette) {
    Run([&](DlgConfig& dlg) {
        dlg.m_palList->setCurrentIndex(dlg.m_palList->findText("broken"));
        // The preview keeps iron's red 200 from the previous successful read.
        EXPECT_EQ(dlg.m_palColors[0].rgbRed, 200) << "a failed read keeps the preview";
        dlg.m_fahrenheit->setChecked(true);
        dlg.m_dec0->setChecked(true);
        dlg.m_addBox->setChecked(true);
        dlg.m_ok->click();
        return dlg.result();
    });
    // Only one box appears, raised when broken.pal was picked; OK does not report the failed read
    // again.
    EXPECT_EQ(boxes.texts.size(), 1u) << "only the palette reader's own message, once";
    EXPECT_EQ(theApp.GetThermalUnit(), 1);
    EXPECT_EQ(dllVar.decimals, 0);
    // The format string is rebuilt from the decimals count: 0 gives "%5.0f", while TearDown's
    // default of 2 goes with "%5.2f".
    EXPECT_EQ(dllVar.format, "%5.0f");
    EXPECT_EQ(theApp.AutoPrjAdd, 1);
    EXPECT_EQ(theApp.m_palName, "broken") << "the name is taken whatever the read gave";
}

} // namespace
