// The application object's operations on the open project. They live with the
// project model because the application core sits below it.
#include "app/core/BaseApp.h"
#include "app/core/PaletteFile.h"
#include "document/Project.h"

namespace {
constexpr const char* kRecoveryPalette = "palette_01";
} // namespace

bool CBaseApp::PrjPaletteIsOk() {
    if (!m_project)
        m_project = std::make_shared<Project>();
    Project& prj = *m_project;
    if (prj.GetPaletteCount() == 256 && !prj.GetPaletteName().empty()) {
        WriteLog("CBaseApp::PrjPaletteIsOk() Project Palette OK");
        return true;
    }
    if (m_palNumColors == 256) {
        WriteLog("CBaseApp::PrjPaletteIsOk() Set Config Palette (" + m_palName + ")");
        prj.SetPalette(m_palColors.data(), 256);
        prj.SetPaletteName(m_palName);
        return false;
    }
    std::array<RGBQUAD, 256> colours{};
    if (LoadPaletteFile(m_palFolder + kRecoveryPalette + ".pal", 256, colours)) {
        WriteLog(std::string("CBaseApp::PrjPaletteIsOk() Set Recovery Palette (") +
                 kRecoveryPalette + ")");
        prj.SetPalette(colours.data(), 256);
        prj.SetPaletteName(kRecoveryPalette);
        return false;
    }
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        colours[i] = RGBQUAD{v, v, v, 0};
    }
    WriteLog("CBaseApp::PrjPaletteIsOk() Set Internal Palette (palette_grey)");
    prj.SetPalette(colours.data(), 256);
    prj.SetPaletteName("palette_grey");
    return false;
}
