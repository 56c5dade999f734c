/*
 * Checks which palette the application hands out when some sources are unusable, both for a
 * project (PrjPaletteIsOk) and for an opened thermal image (SetThermalPalette). Each case builds a
 * fresh CBaseApp logging to a temporary folder and fills the project, configuration and recovery
 * palettes with distinct red ramps, so the chosen source shows in a single colour. It then checks
 * that colour and the line written to the log. Message boxes go to a test handler and the previous
 * handler is restored at the end. NewProjectTakesTheConfiguration checks what Project::New copies
 * from theApp.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/PaletteFile.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "support/KeptAppConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

// Reads the whole file as text; a file that can't be opened yields an empty string, so the find
// checks then fail.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Which palette a project ends with, from its own to the built-in grey one.
TEST(ProjectPalette, ChainChoosesTheFirstUsablePalette) {
    const fs::path dir = fs::path(::testing::TempDir()) / "orx_prj_palette";
    fs::remove_all(dir);
    fs::create_directories(dir / "pal");
    // RGBQUAD is blue, green, red, reserved, so the recovery file has red = i and entry 5 has red
    // 5.
    std::array<RGBQUAD, 256> recovery{};
    for (int i = 0; i < 256; ++i)
        recovery[i] = RGBQUAD{7, 8, std::uint8_t(i), 0};
    ASSERT_TRUE(SavePaletteRiff((dir / "pal" / "palette_01.pal").string(), 256, recovery));
    std::vector<std::string> shown;
    // Every box is recorded and answered OK so no case waits; the old handler is kept for
    // restoring.
    const auto previous = SetMessageBoxHandler([&](const std::string& text, unsigned) {
        shown.push_back(text);
        return IDOK;
    });

    // red5 tells the source apart: project red = i + 45 gives 50, configuration i + 85 gives 90,
    // the recovery file i gives 5; the grey palette also gives 5 at entry 5, so the log line tells
    // those two apart.
    const struct {
        const char* what;
        int projectCount;
        const char* projectName;
        int configCount;
        bool recoveryFile;
        bool ok;
        const char* name;
        const char* log;
        std::uint8_t red5;
    } cases[] = {
        {"project palette", 256, "mine", 256, true, true, "mine",
         "CBaseApp::PrjPaletteIsOk() Project Palette OK", 50},
        {"unnamed project palette", 256, "", 256, true, false, "config",
         "CBaseApp::PrjPaletteIsOk() Set Config Palette (config)", 90},
        {"short project palette", 10, "mine", 256, true, false, "config",
         "CBaseApp::PrjPaletteIsOk() Set Config Palette (config)", 90},
        {"no configured palette", 10, "mine", 0, true, false, "palette_01",
         "CBaseApp::PrjPaletteIsOk() Set Recovery Palette (palette_01)", 5},
        {"no recovery file", 10, "mine", 0, false, false, "palette_grey",
         "CBaseApp::PrjPaletteIsOk() Set Internal Palette (palette_grey)", 5},
    };
    for (const auto& c : cases) {
        CBaseApp app;
        app.m_strAppName = "ORX";
        app.AppDataPath = dir.string() + "/";
        app.EnableLog(true);
        // The folder "nopal" is never created, so no recovery file can be read from it.
        app.m_palFolder = (dir / (c.recoveryFile ? "pal" : "nopal")).string() + "/";
        app.m_palName = "config";
        // A count of 0 makes the configuration palette unusable.
        app.m_palNumColors = c.configCount;
        for (int i = 0; i < 256; ++i)
            app.m_palColors[i] = RGBQUAD{0, 0, std::uint8_t(i + 85), 0};
        app.m_project = std::make_shared<Project>();
        ProjectDefaults d;
        d.paletteCount = c.projectCount;
        d.paletteName = c.projectName;
        for (int i = 0; i < 256; ++i)
            d.palette[i] = RGBQUAD{0, 0, std::uint8_t(i + 45), 0};
        // New(d) takes the palette from d, not from the app's configuration.
        app.m_project->New(d);

        shown.clear();
        // Only a named, full project palette counts as ok; every fallback returns false but still
        // leaves a 256-colour palette on the project.
        EXPECT_EQ(app.PrjPaletteIsOk(), c.ok) << c.what;
        EXPECT_EQ(app.m_project->GetPaletteName(), c.name) << c.what;
        EXPECT_EQ(app.m_project->GetPaletteCount(), 256) << c.what;
        EXPECT_EQ(app.m_project->GetPalette()[5].rgbRed, c.red5) << c.what;
        // The log is closed before its file is read.
        app.CloseLog();
        EXPECT_NE(ReadAll(dir / "ORX.log").find(c.log), std::string::npos) << c.what;
        // Only the grey case, with no readable recovery file, shows a message.
        EXPECT_EQ(shown.size(), c.recoveryFile ? 0u : 1u)
            << "an unreadable recovery file is reported";
    }
    SetMessageBoxHandler(previous);
    fs::remove_all(dir);
}

TEST(ProjectPalette, NewProjectTakesTheConfiguration) {
    KeptAppConfig kept;
    // Each value set here must be copied by New() without defaults into the project.
    theApp.m_palName = "iron";
    theApp.m_palNumColors = 256;
    theApp.m_palColors[3] = RGBQUAD{1, 2, 3, 0};
    theApp.m_TmaxDef = 55.5;
    theApp.m_TminDef = -5.5;
    Project prj;
    prj.New();
    EXPECT_EQ(prj.GetName(), "nuovo");
    EXPECT_EQ(prj.GetPaletteName(), "iron");
    EXPECT_EQ(prj.GetPalette()[3].rgbRed, 3);
    EXPECT_EQ(prj.GetQuvaData().GetRangeMax(), 55.5);
    EXPECT_EQ(prj.GetQuvaData().GetRangeMin(), -5.5);
    // Gain mode 0 is the user range, as the file layout test also notes.
    EXPECT_EQ(prj.GetQuvaData().GetGainMode(), 0);
}
} // namespace

namespace {
// Which palette a freshly opened thermal image is given, first rule first.
TEST(ThermalPalette, ChainGivesTheFirstUsablePalette) {
    const fs::path dir = fs::path(::testing::TempDir()) / "orx_thermal_palette";
    fs::remove_all(dir);
    fs::create_directories(dir / "pal");
    std::array<RGBQUAD, 256> recovery{};
    for (int i = 0; i < 256; ++i)
        recovery[i] = RGBQUAD{0, 0, std::uint8_t(255 - i), 0};
    ASSERT_TRUE(SavePaletteRiff((dir / "pal" / "palette_01.pal").string(), 256, recovery));
    const auto previous = SetMessageBoxHandler([](const std::string&, unsigned) { return IDOK; });

    // red255 is the last colour after a redraw; the ramps wrap in a byte: project 255 + 40 = 295
    // gives 39, configuration 255 + 85 = 340 gives 84.
    const struct {
        const char* what;
        int ownColours;
        int projectColours;
        int configColours;
        bool recoveryFile;
        const char* log;
        std::uint8_t red5;
        std::uint8_t red255; // the last colour, once the picture is redrawn
    } cases[] = {
        {"own analysis data", 16, 256, 256, true, "SetThermalPalette() from ZYK File(mine)", 105,
         115},
        {"project", 0, 256, 256, true, "SetThermalPalette() from Project File(prj)", 45, 39},
        {"configuration", 0, 10, 256, true, "SetThermalPalette() from Configuration Palette", 90,
         84},
        {"recovery file", 0, 10, 0, true, "SetThermalPalette() from Recovery Palette (palette_01)",
         250, 0},
        {"grey", 0, 10, 0, false, "SetThermalPalette() from Recovery Grey Palette", 5, 255},
    };
    for (const auto& c : cases) {
        CBaseApp app;
        app.m_strAppName = "ORX";
        app.AppDataPath = dir.string() + "/";
        app.EnableLog(true);
        app.m_palFolder = (dir / (c.recoveryFile ? "pal" : "nopal")).string() + "/";
        app.m_palNumColors = c.configColours;
        for (int i = 0; i < 256; ++i)
            app.m_palColors[i] = RGBQUAD{0, 0, std::uint8_t(i + 85), 0};
        ProjectDefaults d;
        d.paletteCount = c.projectColours;
        d.paletteName = "prj";
        for (int i = 0; i < 256; ++i)
            d.palette[i] = RGBQUAD{0, 0, std::uint8_t(i + 40), 0};
        app.m_project = std::make_shared<Project>();
        app.m_project->New(d);

        CxImage image;
        ASSERT_TRUE(image.Create(4, 4, 8, 1));
        // Thermal values x + y run from 0 to 6 across the 4 x 4 picture.
        for (long y = 0; y < 4; ++y)
            for (long x = 0; x < 4; ++x)
                ASSERT_TRUE(image.SetThermalValue(x, y, double(x + y)));
        // Sixteen colours with red 100 + i: entry 5 is 105, and after the redraw the last colour
        // is 115, the sixteenth.
        if (c.ownColours > 0) {
            std::array<RGBQUAD, 16> own{};
            for (int i = 0; i < 16; ++i)
                own[i] = RGBQUAD{0, 0, std::uint8_t(100 + i), 0};
            image.GetQUVAData()->SetPalette(own);
            image.GetQUVAData()->SetPaletteName("mine");
        }
        app.SetThermalPalette(&image);
        // A second call with a null image; the checks below still expect the palette from the
        // first call.
        app.SetThermalPalette(nullptr);
        EXPECT_EQ(image.GetPaletteColor(5).rgbRed, c.red5) << c.what;
        // A range change redraws the picture from the palette it was given,
        // not from the one the file brought (grey here).
        ASSERT_TRUE(image.MakeThermalGain(1, false)) << c.what;
        EXPECT_EQ(image.GetPaletteColor(255).rgbRed, c.red255) << c.what;
        app.CloseLog();
        // Each source writes its own line; the analysis-data line names the palette the image
        // brought.
        EXPECT_NE(ReadAll(dir / "ORX.log").find(c.log), std::string::npos) << c.what;
    }
    SetMessageBoxHandler(previous);
    fs::remove_all(dir);
}
} // namespace
