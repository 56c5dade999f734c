/*
 * Tests CBaseApp's start-up and configuration store. This covers the language chosen from the
 * stored name, the data and documents folders, the start-up log, the palette load, and the INI
 * profile that SaveConfig writes and start-up reads back. It also covers rounding, fallbacks for
 * hand-edited or out-of-range values, and the window state. Each test gets its own home folder
 * from PrivateHome, a message handler that records texts instead of showing boxes, and a reset
 * dllVar, the shared structure that holds the unit and decimal settings. Start runs the start-up
 * steps in order: profile path, InitAppIdentity, then InitEnvironment.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "platform/thalix/IrLib.h"
#include "support/HeapPeak.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Reads the file as raw bytes so the key lines are compared with their exact line ends.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test runs with a home, data, config and documents folder of its own.
class BaseAppConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile = (dir / "config" / "Brellin" / "ORX.conf").string();
        documents = (dir / "Documents" / "ORX").string() + "/";
        // dllVar is reset before and after each test because load and save write its unit,
        // decimals and format, which would otherwise carry into the next test.
        dllVar = tag_IRLIB{};
        // Every message is recorded and answered with IDOK, so no test waits on a box; the handler
        // this replaces comes back in TearDown.
        previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            messages.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHandler(previous);
        // Start-up applies the stored language to the calling thread, so English is restored for
        // whatever runs next.
        SetThreadUiLanguage(kLangEnglish);
        dllVar = tag_IRLIB{};
    }

    // The installer's step: the recovery palette in the default palette folder.
    void InstallPalette(const fs::path& folder) {
        fs::create_directories(folder);
        // Copies the palette from the source tree, the only palette file these tests provide.
        fs::copy_file(fs::path(ORX_SOURCE_DIR) / "resources/palettes/palette_01.pal",
                      folder / "palette_01.pal", fs::copy_options::overwrite_existing);
    }

    void WriteProfile(const std::string& text) {
        fs::create_directories(fs::path(profile).parent_path());
        // The temporary stream truncates the file, so each call replaces whatever an earlier one
        // wrote.
        std::ofstream(profile) << text;
    }

    // A start-up as far as the application object goes.
    void Start(CBaseApp& app) {
        app.SetProfilePath(profile);
        // An ASSERT here returns only from Start, not from the calling test, so the test's later
        // checks still run after a failed start.
        ASSERT_TRUE(app.InitAppIdentity());
        ASSERT_TRUE(app.InitEnvironment());
    }

    // home is declared before dir, and members initialise in declaration order, so dir reads the
    // path of a home already made.
    PrivateHome home;
    const fs::path dir = home.path();
    std::string profile;
    std::string documents;
    std::vector<std::string> messages;
    MessageBoxHandler previous;
};

// Values right after construction, before any profile is read. Fusion 1 and BatchImg 6 here differ
// from the 0 the first start loads, which shows start-up sets them.
TEST_F(BaseAppConfigTest, ConstructionValues) {
    CBaseApp app;
    EXPECT_FALSE(app.m_pLogFile);
    EXPECT_FALSE(app.m_bOrxResults);
    EXPECT_FALSE(app.m_bOrxDB);
    EXPECT_EQ(app.m_matrixFile.GetCol(), 0);
    EXPECT_EQ(app.m_matrixFile.GetLine(), 0);
    EXPECT_EQ(app.m_matrixFile.GetType(), 0);
    EXPECT_EQ(app.m_pDocTemplate, nullptr);
    EXPECT_EQ(app.m_strAppName, "");
    EXPECT_EQ(app.m_strRelease, "");
    EXPECT_EQ(app.m_nDocCounter, 1);
    EXPECT_EQ(app.m_nViewCount, 0);
    EXPECT_TRUE(app.bToolTipTemperature);
    EXPECT_EQ(app.Fusion, 1);
    EXPECT_EQ(app.m_nExportType, 6);
    EXPECT_EQ(app.BatchImg, 6);
    EXPECT_EQ(app.JpegQuality + app.AutoPrjAdd + app.AutoLoadPrj + app.MixLoadON + app.ROI_NOTE, 0);
    EXPECT_FALSE(app.m_bLogOn);
    EXPECT_EQ(app.m_palNumColors, 0);
    EXPECT_EQ(app.m_AutoGainDef, 0);
    EXPECT_EQ(app.ROIcolor, 0u);
    EXPECT_EQ(app.m_wLangId, 0);
    EXPECT_EQ(app.AppDataPath, "");
}

TEST_F(BaseAppConfigTest, FirstStartOnAnEmptyStoreTakesEveryDefault) {
    InstallPalette(documents + "Palette");
    CBaseApp app;
    Start(app);
    EXPECT_EQ(app.m_wLangId, kLangEnglish) << "nothing stored: English";
    EXPECT_EQ(app.LoadResString(103), "File not found: ");
    EXPECT_EQ(app.m_strAppName, "ORX");
    EXPECT_EQ(app.m_strRelease, "1.999T7");
    // The text after << is built only when the check fails, that is when messages has an entry, so
    // front() is never called on an empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front();

    // Folders: the data folder exists now, the documents folders do not.
    EXPECT_EQ(app.AppDataPath, (dir / "data" / "ORX").string() + "/");
    EXPECT_TRUE(fs::is_directory(app.AppDataPath));
    EXPECT_EQ(app.DocPath, documents);
    for (const char* sub : {"Prj", "Immagini", "Export", "SVT", "Trend"})
        EXPECT_FALSE(fs::exists(documents + sub)) << sub;
    EXPECT_FALSE(app.GlobAppPath.empty());
    EXPECT_EQ(app.GlobAppPath.back(), '/');

    EXPECT_EQ(app.m_imgFolder, documents + "Immagini/");
    EXPECT_EQ(app.m_svtFolder, documents + "SVT/");
    EXPECT_EQ(app.m_trdFolder, documents + "Trend/");
    EXPECT_EQ(app.m_palFolder, documents + "Palette/");
    EXPECT_EQ(app.m_prjFolder, documents + "Prj/");
    EXPECT_EQ(app.m_expFolder, documents + "Export/");
    EXPECT_EQ(app.m_lastProject, documents + "Prj/prova.prj");
    for (const std::string& t : app.m_dotFormat)
        EXPECT_EQ(t, "");
    for (const std::string& t : app.m_dotNFormat)
        EXPECT_EQ(t, "");
    EXPECT_EQ(app.m_lngName, "English") << "the language that runs";
    EXPECT_EQ(app.m_TmaxDef, 100.0);
    EXPECT_EQ(app.m_TminDef, 0.0);
    EXPECT_EQ(app.m_AutoGainDef, 1);
    EXPECT_EQ(app.m_PrjGainDef, 0);
    EXPECT_EQ(app.m_palName, "palette_01");
    EXPECT_EQ(app.m_palNumColors, 256);
    EXPECT_EQ(app.m_palColors[255].rgbRed, 255);

    EXPECT_STREQ(app.m_TextInfo.lfont.lfFaceName, "Arial");
    EXPECT_EQ(app.m_TextInfo.lfont.lfCharSet, 238);
    EXPECT_EQ(app.m_TextInfo.lfont.lfHeight, -10);
    EXPECT_EQ(app.m_TextInfo.lfont.lfOrientation, 0);
    EXPECT_EQ(app.m_TextInfo.lfont.lfWeight, 0);
    EXPECT_EQ(app.m_TextInfo.lfont.lfItalic, 0);
    EXPECT_EQ(app.m_TextInfo.lfont.lfUnderline, 0);
    EXPECT_EQ(app.m_TextInfo.fcolor, 0u);
    EXPECT_EQ(app.m_TextInfo.bcolor, 0xFFFFFFu);
    EXPECT_EQ(app.m_TextInfo.opaque, 1);
    EXPECT_EQ(app.m_TextInfo.b_opacity, 0.0f);
    EXPECT_EQ(app.m_TextInfo.b_round, 25);
    EXPECT_EQ(app.ROIcolor, 0xFFFFFFu);

    EXPECT_EQ(app.JpegQuality, 90);
    EXPECT_EQ(dllVar.unit, 0);
    EXPECT_STREQ(dllVar.unitText, "°C");
    EXPECT_EQ(dllVar.decimals, 2);
    EXPECT_EQ(dllVar.format, "%5.2f");
    EXPECT_EQ(app.AutoPrjAdd, 0);
    EXPECT_EQ(app.AutoLoadPrj, 0);
    EXPECT_EQ(app.MixLoadON, 1);
    EXPECT_EQ(app.Fusion, 0);
    EXPECT_EQ(app.BatchImg, 0);
    EXPECT_EQ(app.ROI_NOTE, 0);
    EXPECT_EQ(app.m_camera, "NEC Thermocamera");
    EXPECT_EQ(app.m_pix_h, 320);
    EXPECT_EQ(app.m_pix_v, 240);
    EXPECT_DOUBLE_EQ(app.m_fov_h, 21.7);
    EXPECT_DOUBLE_EQ(app.m_fov_v, 16.4);
    EXPECT_EQ(app.m_dim_h, 0.0);
    EXPECT_EQ(app.m_dim_v, 0.0);
    EXPECT_EQ(app.m_dista, 10.0);
    EXPECT_EQ(app.m_aviCodec, "DIB");
    EXPECT_EQ(app.m_nCmdShow, SW_SHOW);
    EXPECT_EQ(app.m_RTnum_imgSIT + app.m_RTnum_seqSVT + app.m_RTnum_seqROI, 0);
    EXPECT_EQ(app.m_matrixFile.GetCol(), 3);
    EXPECT_EQ(app.m_matrixFile.GetLine(), 3);
    EXPECT_EQ(app.m_matrixFile.GetType(), 0);
    EXPECT_EQ(app.m_crToolColor, 0xFFFFFFu);
    EXPECT_EQ(app.GetStoredWindowRect(), kDefaultWindowRect);

    // A normal close writes every key, numbers as numbers and texts as texts.
    ASSERT_TRUE(app.SaveConfig(FrameState{false, false, kDefaultWindowRect}));
    QSettings stored(QString::fromStdString(profile), QSettings::IniFormat);
    // Keys written per section: 25 + 13 + 12 + 8 + 1 + 5 + 3 + 3, 70 in all.
    const std::vector<std::pair<const char*, int>> sections = {
        {"ORX_Config", 25}, {"ROITool", 13}, {"Options", 12},  {"QUVA_FOV", 8},
        {"AVI", 1},         {"Screen", 5},   {"RT_Config", 3}, {"Matrix_Config", 3}};
    for (const auto& [section, keys] : sections) {
        stored.beginGroup(section);
        EXPECT_EQ(stored.childKeys().size(), keys) << section;
        stored.endGroup();
    }
    const std::string text = ReadAll(profile);
    // Written forms: temperature limits with two decimals, field of view and distance with one,
    // colours as decimal numbers (16777215 for white) and flags as 0 or 1.
    for (const char* line :
         {"m_TmaxDef=100.00\n", "m_TminDef=0.00\n", "m_fov_h=21.7\n", "m_dista=10.0\n",
          "lfHeight=-10\n", "bcolor=16777215\n", "m_palName=palette_01\n", "codec=DIB\n",
          "m_lngName=English\n", "Decimal=2\n", "maximized=0\n", "right=800\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    // The second start runs in the language of the first: nobody chose another.
    CBaseApp second;
    // A second application on the same profile reads back the language name the first one wrote.
    Start(second);
    EXPECT_EQ(second.m_wLangId, kLangEnglish);
    EXPECT_EQ(second.m_lngName, "English");
    EXPECT_EQ(second.LoadResString(103), "File not found: ");
}

TEST_F(BaseAppConfigTest, StartUpLogAndExit) {
    InstallPalette(documents + "Palette");
    {
        // The inner scope destroys app before its log is read.
        CBaseApp app;
        Start(app);
        app.ExitInstance();
    }
    const std::string log = ReadAll(dir / "data" / "ORX" / "ORX.log");
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(20));
    ASSERT_EQ(lines.size(), 7u) << log;
    EXPECT_EQ(lines[0], "CBaseApp::InitInstance() Startup ORX Rel: 1.999T7");
    EXPECT_EQ(lines[1], "CBaseApp::InitInstance()AppDataPath: " + (dir / "data/ORX/").string());
    // GlobAppPath depends on where the binary runs, so only the prefix is checked; rfind from
    // position 0 returns 0 exactly when the line starts with it.
    EXPECT_EQ(lines[2].rfind("CBaseApp::InitInstance()GlobAppPath: /", 0), 0u);
    EXPECT_EQ(lines[3], "CBaseApp::InitInstance()DocPath: " + documents);
    EXPECT_EQ(lines[4], "CBaseApp::LoadConfig()");
    EXPECT_EQ(lines[5], "CBaseApp::LoadRTConfig()");
    EXPECT_EQ(lines[6], "CBaseApp::ExitInstance() ");
}

TEST_F(BaseAppConfigTest, LanguageComesFromTheStoredName) {
    const struct {
        const char* stored; // nullptr: no key
        unsigned short language;
    } cases[] = {
        {"Italian", kLangItalian}, {"Italiano", kLangItalian}, {"English", kLangEnglish},
        {"**", kLangEnglish},      {"", kLangEnglish},         {"italian", kLangEnglish},
        {nullptr, kLangEnglish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        // A null entry writes an empty profile, so the key is absent. Only the exact names Italian
        // and Italiano select Italian; lower-case italian does not.
        WriteProfile(c.stored ? std::string("[ORX_Config]\nm_lngName=") + c.stored + "\n" : "");
        CBaseApp app;
        app.SetProfilePath(profile);
        // InitAppIdentity alone picks the language and applies it to the calling thread.
        app.InitAppIdentity();
        EXPECT_EQ(app.m_wLangId, c.language);
        EXPECT_EQ(GetThreadUiLanguage(), c.language) << "applied to the calling thread";
    }
}

TEST_F(BaseAppConfigTest, EveryKeySurvivesSaveAndReload) {
    // A palette folder with a space and a comma checks that a text which could read as a list
    // survives the round trip.
    const std::string palettes = (dir / "pal dir, with comma").string() + "/";
    InstallPalette(palettes);
    fs::copy_file(palettes + "palette_01.pal", palettes + "mine.pal");
    CBaseApp app;
    Start(app);
    app.m_imgFolder = "/img/";
    app.m_svtFolder = "/svt";
    app.m_trdFolder = "/trend";
    app.m_palFolder = palettes;
    app.m_prjFolder = "/prj/";
    app.m_expFolder = "/exp/";
    app.m_lastProject = "/prj/my project.prj";
    for (std::size_t i = 0; i < 6; ++i)
        app.m_dotFormat[i] = "report" + std::to_string(i) + ".dotx";
    for (std::size_t i = 0; i < 5; ++i)
        app.m_dotNFormat[i] = "audit " + std::to_string(i) + ".dotx";
    app.m_lngName = "English";
    app.m_TmaxDef = 123.456;
    app.m_TminDef = -20.5;
    app.m_AutoGainDef = 2;
    app.m_PrjGainDef = 1;
    app.m_palName = "mine";
    std::strcpy(app.m_TextInfo.lfont.lfFaceName, "DejaVu Sans, Bold");
    app.m_TextInfo.lfont.lfCharSet = 0;
    app.m_TextInfo.lfont.lfHeight = -13;
    app.m_TextInfo.lfont.lfOrientation = 900;
    app.m_TextInfo.lfont.lfWeight = 700;
    app.m_TextInfo.lfont.lfItalic = 1;
    app.m_TextInfo.lfont.lfUnderline = 1;
    app.m_TextInfo.fcolor = 0x0000FF;
    app.m_TextInfo.bcolor = 0x00FF00;
    app.m_TextInfo.opaque = 0;
    app.m_TextInfo.b_opacity = 0.29f;
    app.m_TextInfo.b_round = 40;
    app.ROIcolor = 0xFF0000;
    app.JpegQuality = 75;
    // Unit 1 is Fahrenheit; the decimals are set directly in dllVar.
    ASSERT_TRUE(app.SetThermalUnit(1));
    dllVar.decimals = 1;
    app.AutoPrjAdd = 1;
    app.AutoLoadPrj = 1;
    app.MixLoadON = 0;
    app.Fusion = 1;
    app.BatchImg = 7;
    app.ROI_NOTE = 1;
    app.m_camera = "123";
    app.m_pix_h = 640;
    app.m_pix_v = 480;
    app.m_fov_h = 24.0;
    app.m_fov_v = 18.04;
    app.m_dim_h = 1.25;
    app.m_dim_v = 0.75;
    app.m_dista = 3.3;
    app.m_aviCodec = "MJPG";
    app.m_RTnum_imgSIT = 4;
    app.m_RTnum_seqSVT = 5;
    app.m_RTnum_seqROI = 6;
    app.m_matrixFile.SetCol(4);
    app.m_matrixFile.SetLine(2);
    app.m_matrixFile.SetType(7);
    ASSERT_TRUE(app.SaveConfig(FrameState{false, false, {-50, 20, 1500, 900}}));
    // SaveConfig rebuilds the format from the decimals, so 1 gives %5.1f.
    EXPECT_EQ(dllVar.format, "%5.1f");

    // dllVar is cleared so the unit and decimals checked below can only come from the file.
    dllVar = tag_IRLIB{};
    messages.clear();
    CBaseApp back;
    Start(back);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(back.m_imgFolder, "/img/");
    EXPECT_EQ(back.m_svtFolder, "/svt") << "not normalised";
    EXPECT_EQ(back.m_trdFolder, "/trend");
    EXPECT_EQ(back.m_palFolder, palettes);
    EXPECT_EQ(back.m_prjFolder, "/prj/");
    EXPECT_EQ(back.m_expFolder, "/exp/");
    EXPECT_EQ(back.m_lastProject, "/prj/my project.prj");
    EXPECT_EQ(back.m_dotFormat, app.m_dotFormat);
    EXPECT_EQ(back.m_dotNFormat, app.m_dotNFormat);
    EXPECT_EQ(back.m_lngName, "English");
    EXPECT_EQ(back.m_wLangId, kLangEnglish);
    // Written with two decimals, 123.456 comes back as 123.46.
    EXPECT_DOUBLE_EQ(back.m_TmaxDef, 123.46) << "kept with two decimals";
    EXPECT_DOUBLE_EQ(back.m_TminDef, -20.5);
    EXPECT_EQ(back.m_AutoGainDef, 2);
    EXPECT_EQ(back.m_PrjGainDef, 1);
    EXPECT_EQ(back.m_palName, "mine");
    EXPECT_EQ(back.m_palNumColors, 256);
    EXPECT_STREQ(back.m_TextInfo.lfont.lfFaceName, "DejaVu Sans, Bold");
    EXPECT_EQ(back.m_TextInfo.lfont.lfCharSet, 0);
    EXPECT_EQ(back.m_TextInfo.lfont.lfHeight, -13);
    EXPECT_EQ(back.m_TextInfo.lfont.lfOrientation, 900);
    EXPECT_EQ(back.m_TextInfo.lfont.lfWeight, 700);
    EXPECT_EQ(back.m_TextInfo.lfont.lfItalic, 1);
    EXPECT_EQ(back.m_TextInfo.lfont.lfUnderline, 1);
    EXPECT_EQ(back.m_TextInfo.fcolor, 0x0000FFu);
    EXPECT_EQ(back.m_TextInfo.bcolor, 0x00FF00u);
    EXPECT_EQ(back.m_TextInfo.opaque, 0);
    EXPECT_FLOAT_EQ(back.m_TextInfo.b_opacity, 0.29f) << "29 percent stays 29 percent";
    EXPECT_EQ(back.m_TextInfo.b_round, 40);
    EXPECT_EQ(back.ROIcolor, 0xFF0000u);
    EXPECT_EQ(back.JpegQuality, 75);
    EXPECT_EQ(dllVar.unit, 1);
    EXPECT_STREQ(dllVar.unitText, "°F");
    EXPECT_EQ(dllVar.decimals, 1);
    EXPECT_EQ(dllVar.format, "%5.1f");
    EXPECT_EQ(back.AutoPrjAdd, 1);
    EXPECT_EQ(back.AutoLoadPrj, 1);
    EXPECT_EQ(back.MixLoadON, 0);
    EXPECT_EQ(back.Fusion, 1);
    EXPECT_EQ(back.BatchImg, 7);
    EXPECT_EQ(back.ROI_NOTE, 1);
    EXPECT_EQ(back.m_camera, "123");
    EXPECT_EQ(back.m_pix_h, 640);
    EXPECT_EQ(back.m_pix_v, 480);
    // One decimal: 18.04 is written as 18.0, 1.25 as 1.2 and 0.75 as 0.8.
    EXPECT_DOUBLE_EQ(back.m_fov_h, 24.0);
    EXPECT_DOUBLE_EQ(back.m_fov_v, 18.0) << "kept with one decimal";
    EXPECT_DOUBLE_EQ(back.m_dim_h, 1.2) << "an exact tie rounds to even, as printf does";
    EXPECT_DOUBLE_EQ(back.m_dim_v, 0.8);
    EXPECT_DOUBLE_EQ(back.m_dista, 3.3);
    EXPECT_EQ(back.m_aviCodec, "MJPG");
    EXPECT_EQ(back.m_RTnum_imgSIT, 4);
    EXPECT_EQ(back.m_RTnum_seqSVT, 5);
    EXPECT_EQ(back.m_RTnum_seqROI, 6);
    EXPECT_EQ(back.m_matrixFile.GetCol(), 4);
    EXPECT_EQ(back.m_matrixFile.GetLine(), 2);
    EXPECT_EQ(back.m_matrixFile.GetType(), 7);
    EXPECT_EQ(back.m_nCmdShow, SW_SHOW);
    // The stored rectangle comes back as written, negative left edge included.
    EXPECT_EQ(back.GetStoredWindowRect(), (WindowRect{-50, 20, 1500, 900}));
}

TEST_F(BaseAppConfigTest, HandEditedValuesGiveDefaultsOrTheirDocumentedMeaning) {
    InstallPalette(documents + "Palette");
    // Each hand-edited value either keeps what its leading number gives, or falls back to its
    // default when it is not a number, is empty, reads as a comma list or exceeds 32 bits.
    WriteProfile("[ORX_Config]\n"
                 "m_palName=\n"
                 "m_dotFormat4=template4.dotx\n"
                 "m_TmaxDef=@ByteArray(abc)\n"
                 "m_TminDef=-5.5 degrees\n"
                 "m_AutoGainDef=two\n"
                 "m_imgFolder=a, b\n"
                 "[Options]\n"
                 "JpegQuality=abc\n"
                 "Decimal=7\n"
                 "ThermalUnit=5\n"
                 "MixLoadON=99999999999\n"
                 "AutoPrjAdd=0x10\n"
                 "[ROITool]\n"
                 "opacity=50\n"
                 "lfFaceName=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\n"
                 "lfCharSet=300\n"
                 "bcolor=4294967295\n"
                 "lfHeight= -14 \n"
                 "[QUVA_FOV]\n"
                 "m_fov_h=garbage\n"
                 "m_pix_h=1,2\n"
                 "m_dista=12.5m\n"
                 "m_fov_v=inf\n"
                 "[Screen]\n"
                 "maximized=1\n"
                 "left=zz\n"
                 "[Matrix_Config]\n"
                 "m_Col=\n");
    CBaseApp app;
    Start(app);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(app.m_palName, "palette_01") << "an empty name falls back";
    EXPECT_EQ(app.m_palNumColors, 256);
    EXPECT_EQ(app.m_dotFormat[4], "") << "m_dotFormat50, missing, replaces it";
    EXPECT_EQ(app.m_TmaxDef, 100.0);
    EXPECT_EQ(app.m_TminDef, -5.5) << "read by its leading number";
    EXPECT_EQ(app.m_AutoGainDef, 1);
    EXPECT_EQ(app.m_imgFolder, documents + "Immagini/") << "a list is no folder";
    EXPECT_EQ(app.JpegQuality, 90);
    EXPECT_EQ(dllVar.decimals, 7) << "kept as stored";
    // Loading leaves the default format even with 7 decimals read; the format is rebuilt by
    // SaveConfig.
    EXPECT_EQ(dllVar.format, "%5.2f");
    EXPECT_EQ(dllVar.unit, 5) << "kept as a number";
    EXPECT_STREQ(dllVar.unitText, "°C") << "but the unit text is not changed";
    EXPECT_DOUBLE_EQ(app.CelsiusToUnit(100), 212) << "any unit but 0 converts";
    EXPECT_EQ(app.MixLoadON, 1) << "beyond 32 bits";
    EXPECT_EQ(app.AutoPrjAdd, 0);
    // Opacity is stored as a percent, so 50 loads as 0.5.
    EXPECT_FLOAT_EQ(app.m_TextInfo.b_opacity, 0.5f);
    // Only the first 31 characters of the face name are kept: the 26 letters and 01234.
    EXPECT_STREQ(app.m_TextInfo.lfont.lfFaceName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    EXPECT_EQ(app.m_TextInfo.lfont.lfCharSet, 44) << "kept in a byte";
    // The character set keeps 300 − 256 = 44, while 4294967295 fits the unsigned colour whole.
    EXPECT_EQ(app.m_TextInfo.bcolor, 0xFFFFFFFFu);
    EXPECT_EQ(app.m_TextInfo.lfont.lfHeight, -14);
    EXPECT_DOUBLE_EQ(app.m_fov_h, 21.7);
    EXPECT_EQ(app.m_pix_h, 320);
    EXPECT_EQ(app.m_dista, 12.5);
    EXPECT_DOUBLE_EQ(app.m_fov_v, 16.4);
    // maximized=1 gives SW_SHOWMAXIMIZED, and the unreadable left=zz leaves the default left edge
    // 100.
    EXPECT_EQ(app.m_nCmdShow, SW_SHOWMAXIMIZED);
    EXPECT_EQ(app.GetStoredWindowRect().left, 100);
    EXPECT_EQ(app.m_matrixFile.GetCol(), 3);

    // A maximized close keeps the last normal rectangle.
    ASSERT_TRUE(app.SaveConfig(FrameState{true, false, {0, 0, 10, 10}}));
    CBaseApp next;
    Start(next);
    EXPECT_EQ(next.m_nCmdShow, SW_SHOWMAXIMIZED);
    EXPECT_EQ(next.GetStoredWindowRect(), kDefaultWindowRect);
    EXPECT_EQ(dllVar.decimals, 7) << "7 is written back";
    EXPECT_FLOAT_EQ(next.m_TextInfo.b_opacity, 0.5f) << "50 is written back";
    EXPECT_EQ(next.m_palName, "palette_01");
    const std::string text = ReadAll(profile);
    // m_dotFormat4 and m_dotFormat50 are both written back empty, so the hand-written value under
    // m_dotFormat4 is lost.
    for (const char* line : {"Decimal=7\n", "opacity=50\n", "m_dotFormat4=\n", "m_dotFormat50=\n",
                             "m_palName=palette_01\n", "maximized=1\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    // A minimized close keeps it too, and is not maximized next time.
    ASSERT_TRUE(next.SaveConfig(FrameState{false, true, {0, 0, 10, 10}}));
    CBaseApp third;
    Start(third);
    EXPECT_EQ(third.m_nCmdShow, SW_SHOW);
    EXPECT_EQ(third.GetStoredWindowRect(), kDefaultWindowRect);
}

TEST_F(BaseAppConfigTest, FieldOfViewSettingsTheMathsCannotUseTakeTheirDefaults) {
    InstallPalette(documents + "Palette");
    struct Case {
        const char* stored;
        int pixH, pixV;
        double fovH, fovV, dimH, dimV, distance;
    };
    // Pixel counts 0 and −5 fall back, and so do fields of view 0, −3 and 180, while 179.5 stays.
    // A negative size falls back to 0, and an overflowing 1e999 falls back. A bad key does not
    // disturb a good one in the same section, as m_pix_h=640 shows.
    const Case cases[] = {
        {"m_pix_h=0\nm_pix_v=-5\n", 320, 240, 21.7, 16.4, 0, 0, 10},
        {"m_fov_h=0\nm_fov_v=180\n", 320, 240, 21.7, 16.4, 0, 0, 10},
        {"m_fov_h=-3\nm_fov_v=179.5\nm_pix_h=640\n", 640, 240, 21.7, 179.5, 0, 0, 10},
        {"m_dim_h=-1\nm_dim_v=4.5\n", 320, 240, 21.7, 16.4, 0, 4.5, 10},
        {"m_dim_h=1e999\nm_dista=1e999\n", 320, 240, 21.7, 16.4, 0, 0, 10},
        // A small distance is the tool window's to raise, not the loader's.
        {"m_dista=0.1\n", 320, 240, 21.7, 16.4, 0, 0, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The profile is rewritten per case, so only that case's keys exist.
        WriteProfile(std::string("[QUVA_FOV]\n") + c.stored);
        CBaseApp app;
        Start(app);
        EXPECT_EQ(app.m_pix_h, c.pixH);
        EXPECT_EQ(app.m_pix_v, c.pixV);
        EXPECT_DOUBLE_EQ(app.m_fov_h, c.fovH);
        EXPECT_DOUBLE_EQ(app.m_fov_v, c.fovV);
        EXPECT_DOUBLE_EQ(app.m_dim_h, c.dimH);
        EXPECT_DOUBLE_EQ(app.m_dim_v, c.dimV);
        EXPECT_DOUBLE_EQ(app.m_dista, c.distance);
    }
}

TEST_F(BaseAppConfigTest, PaletteFolderWithoutSeparatorFailsOnceThenIsNormalised) {
    const std::string palettes = (dir / "palettes").string();
    InstallPalette(palettes);
    // The stored folder has no trailing separator, so the palette path becomes palettes joined
    // directly to palette_01.pal, and the load fails with the two messages below.
    WriteProfile("[ORX_Config]\nm_palFolder=" + palettes + "\n");
    CBaseApp app;
    Start(app);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "File not found: \n" + palettes + "palette_01.pal");
    EXPECT_EQ(messages[1], "Error: reading default Palette file [palette_01]\n Check Palette "
                           "directory in Config Dialog");
    EXPECT_EQ(app.m_palName, "");
    EXPECT_EQ(app.m_palNumColors, 0);
    // The folder gets its '/' after the failed load and SaveConfig writes it that way, so the next
    // start finds the palette.
    EXPECT_EQ(app.m_palFolder, palettes + "/");
    ASSERT_TRUE(app.SaveConfig(FrameState{false, false, kDefaultWindowRect}));

    messages.clear();
    CBaseApp next;
    Start(next);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(next.m_palName, "palette_01");
    EXPECT_EQ(next.m_palNumColors, 256);
}

TEST_F(BaseAppConfigTest, MissingPaletteInItalianGivesTheItalianMessage) {
    // An unknown palette name under the Italian language produces the second message in Italian.
    WriteProfile("[ORX_Config]\nm_lngName=Italian\nm_palName=nessuna\n");
    CBaseApp app;
    Start(app);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Attenzione: La Palette di configurazione [nessuna]\n non è leggibile. "
                           "Verificare le directory in configurazione");
}

TEST_F(BaseAppConfigTest, DataFolderIsCreatedWithItsParentsOrReported) {
    {
        // XDG_DATA_HOME points at folders that do not exist yet, and InitFolders must create every
        // level down to ORX.
        setenv("XDG_DATA_HOME", (dir / "deep" / "er" / "data").c_str(), 1);
        CBaseApp app;
        app.SetProfilePath(profile);
        app.InitAppIdentity();
        app.InitFolders();
        EXPECT_TRUE(app.m_bDataFolderOk);
        EXPECT_TRUE(fs::is_directory(dir / "deep" / "er" / "data" / "ORX"));
        EXPECT_TRUE(messages.empty());
    }
    std::ofstream(dir / "plain-file") << "x";
    // XDG_DATA_HOME is now a regular file, so no folder can be made under it. Start-up reports
    // this, keeps logging off for the run, and WriteLog opens no file.
    setenv("XDG_DATA_HOME", (dir / "plain-file").c_str(), 1);
    CBaseApp app;
    Start(app);
    EXPECT_FALSE(app.m_bDataFolderOk);
    EXPECT_FALSE(app.m_bLogOn) << "no log for the whole run";
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0],
              "WARNING:\n Directory " + (dir / "plain-file" / "ORX").string() + "/\n not found");
    app.WriteLog("lost");
    EXPECT_EQ(app.m_pLogFile, nullptr);
}

TEST_F(BaseAppConfigTest, UnwritableProfileIsReported) {
    std::ofstream(dir / "blocker") << "x";
    CBaseApp app;
    // The profile's parent is a regular file, so writing fails and SaveConfig returns false.
    app.SetProfilePath((dir / "blocker" / "ORX.conf").string());
    app.InitAppIdentity();
    EXPECT_FALSE(app.SaveConfig(FrameState{}));
}

TEST_F(BaseAppConfigTest, UnitConversionsAndTheUnitSetter) {
    CBaseApp app;
    // Unit 0 converts nothing. Unit 1 uses F = C × 9/5 + 32, so 100 gives 212, and −40 is the same
    // in both.
    EXPECT_DOUBLE_EQ(app.CelsiusToUnit(100), 100);
    ASSERT_TRUE(app.SetThermalUnit(1));
    EXPECT_STREQ(dllVar.unitText, "°F");
    EXPECT_DOUBLE_EQ(app.CelsiusToUnit(100), 212);
    EXPECT_DOUBLE_EQ(app.CelsiusToUnit(-40), -40);
    EXPECT_DOUBLE_EQ(app.UnitToCelsius(212), 100);
    EXPECT_DOUBLE_EQ(app.UnitToCelsius(-40), -40);
    // Unit 2 is refused, and the unit and its text stay as they were.
    EXPECT_FALSE(app.SetThermalUnit(2));
    EXPECT_EQ(dllVar.unit, 1);
    EXPECT_STREQ(dllVar.unitText, "°F");
    ASSERT_TRUE(app.SetThermalUnit(0));
    EXPECT_STREQ(dllVar.unitText, "°C");
    EXPECT_DOUBLE_EQ(app.UnitToCelsius(37.5), 37.5);
}

TEST_F(BaseAppConfigTest, NormalizeFoldersTouchesOnlyItsFive) {
    CBaseApp app;
    app.GlobAppPath = "/opt/orx";
    app.m_palFolder = "/p";
    app.m_prjFolder = "/r/";
    app.m_expFolder = "/e";
    app.m_imgFolder = "/i";
    app.m_svtFolder = "/s";
    app.m_trdFolder = "/t";
    // Only GlobAppPath and the palette, project, export and image folders gain a trailing '/'. One
    // that already ends with '/' is left alone, and the SVT and trend folders are not touched.
    app.NormalizeFolders();
    EXPECT_EQ(app.GlobAppPath, "/opt/orx/");
    EXPECT_EQ(app.m_palFolder, "/p/");
    EXPECT_EQ(app.m_prjFolder, "/r/");
    EXPECT_EQ(app.m_expFolder, "/e/");
    EXPECT_EQ(app.m_imgFolder, "/i/");
    EXPECT_EQ(app.m_svtFolder, "/s");
    EXPECT_EQ(app.m_trdFolder, "/t");
}

TEST_F(BaseAppConfigTest, ProfileKindsStayApart) {
    CBaseApp app;
    app.SetProfilePath(profile);
    app.WriteProfileInt("S", "number", -7);
    // A leading @, a comma, quotes and a trailing space must all come back unchanged.
    app.WriteProfileString("S", "text", "@look, \"quoted\" ");
    app.WriteProfileBinary("S", "blob", {0, 1, 255});
    ASSERT_TRUE(app.FlushProfile());
    CBaseApp back;
    back.SetProfilePath(profile);
    EXPECT_EQ(back.GetProfileInt("S", "number", 0), -7);
    EXPECT_EQ(back.GetProfileString("S", "text", ""), "@look, \"quoted\" ");
    EXPECT_EQ(back.GetProfileBinary("S", "blob"), (std::vector<std::uint8_t>{0, 1, 255}));
    // Each getter reads only its own kind: another kind gives the passed default, or an empty
    // block for binary.
    EXPECT_EQ(back.GetProfileInt("S", "text", 3), 3) << "a text is no number";
    EXPECT_EQ(back.GetProfileString("S", "blob", "d"), "d") << "a binary block is no text";
    EXPECT_TRUE(back.GetProfileBinary("S", "text").empty());
    EXPECT_EQ(back.GetProfileInt("S", "missing", 42), 42);
}

TEST_F(BaseAppConfigTest, AStoredValueOfAnotherKindIsNeitherBuiltNorLost) {
    // Serialised lists of 2^28 values: 8 GB to build each, in a few bytes.
    const std::string list = "@Variant(\\0\\0\\0\\t\\x10\\0\\0\\0)";
    const std::string texts = "@Variant(\\0\\0\\0\\v\\x10\\0\\0\\0)";
    InstallPalette(documents + "Palette");
    // Two of the program's own keys hold these lists; the key in [Elsewhere] belongs to no
    // setting.
    WriteProfile("[ORX_Config]\nm_imgFolder=" + list + "\nm_palName=" + texts +
                 "\n[Elsewhere]\nkept=" + list + "\n");
    CBaseApp app;
    {
        // HeapPeak records the largest heap use during start-up. Where it can measure, the peak
        // must stay under 64 << 20 bytes, far below what building either list would take.
        HeapPeak heap;
        Start(app);
        if (HeapPeak::Measurable())
            EXPECT_LT(heap.Peak(), 64 << 20);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(app.m_imgFolder, documents + "Immagini/");
    EXPECT_EQ(app.m_palName, "palette_01");

    // The program's own keys are written over; the other stays as it was.
    ASSERT_TRUE(app.SaveConfig(FrameState{false, false, kDefaultWindowRect}));
    const std::string text = ReadAll(profile);
    // The unknown key is written back exactly as it was read.
    EXPECT_NE(text.find("kept=" + list + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("m_palName=palette_01\n"), std::string::npos) << text;
}
} // namespace
