// The application object's operations on the open project. They live with the
// project model because the application core sits below it.
#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/Cp1252.h"
#include "app/core/MessageBox.h"
#include "app/core/PaletteFile.h"
#include "app/core/UiText.h"
#include "document/CMultiDocTemplate.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>

namespace {
constexpr const char* kRecoveryPalette = "palette_01";
constexpr unsigned kErrorOpening = 528;
constexpr unsigned kErrorSaving = 107;

constexpr unsigned kSaveUnnamedProject = 63430;

constexpr unsigned kGoOnWithoutProject = 63431;

// A project write that failed, said with the file and the reason, so the
// user can free the disk or choose another place.
std::string ProjectNotSavedText(CBaseApp& app, const std::string& path, const std::string& reason) {
    app.WriteLog("Project not saved: " + reason);
    std::string text = app.LoadResString(kErrorSaving) + path;
    if (!reason.empty())
        text += "\n" + UiWriteError(reason);
    return text;
}

void SayProjectNotSaved(CBaseApp& app, const std::string& path, const std::string& reason) {
    ShowMessageBox(ProjectNotSavedText(app, path, reason), MB_OK | MB_ICONERROR);
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}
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

bool CBaseApp::LoadProject(const std::string& path) {
    if (!m_project)
        m_project = std::make_shared<Project>();
    Project& prj = *m_project;
    // A file that cannot be read leaves the open project as it was, and the
    // user is told which file failed and why.
    auto refuse = [&](const std::string& error) {
        WriteLog("CBaseApp::LoadProject() " + error);
        ShowMessageBox(FormatUiText(LoadResString(kErrorOpening), {path}) + "\n" + error, MB_OK);
        return false;
    };
    // Read on the side first: the open project is saved only for a file that
    // will replace it.
    Project next;
    if (!next.Load(path))
        return refuse(next.GetLastError());
    // Opening the project's own file again reads it as it is on disk.
    if (!SameFile(prj.GetPath(), path) && !SaveProjectBeforeLeaving())
        return false;
    if (!prj.Load(path))
        return refuse(prj.GetLastError());
    // The last processing run belongs to the project that was open.
    m_bOrxResults = false;
    if (m_bOrxDB && DBmem) {
        // The audit window drops the tab it showed, unstored: its grid
        // belongs to the project that was open.
        Windows().ResetOrxProjectData();
        // A project without a row of its own starts empty, not with the
        // previous project's building and customer.
        m_Progetto = Progetto{};
        m_Progetto.id = prj.GetId();
        if (!DBmem->ReadProgetto(m_Progetto))
            DBmem->WriteProgetto(m_Progetto);
        DBmem->ReadPareti(m_Progetto.id, m_Pareti);
        DBmem->ReadFinestre(m_Progetto.id, m_Finestre);
    }
    const int removed = prj.RemoveMissingFiles();
    m_lastProject = path;
    RefreshProjectPane();
    if (!PrjPaletteIsOk())
        ShowMessageBox(LoadResString(109), MB_OK);
    if (removed == 1)
        ShowMessageBox(LoadResString(110), MB_OK);
    else if (removed > 1)
        ShowMessageBox(FormatUiText(LoadResString(111), {std::to_string(removed)}), MB_OK);
    return true;
}

bool CBaseApp::WriteProjectFile(const std::string& path) {
    if (!m_project)
        m_project = std::make_shared<Project>();
    if (!m_project->Save(path)) {
        // A path whose write failed would reopen a file that is not this
        // project: neither the recent list nor the next start-up get it.
        return false;
    }
    if (m_pDocTemplate)
        m_pDocTemplate->AddToRecentFileList(path);
    m_lastProject = path;
    return true;
}

bool CBaseApp::DoSaveProject(std::string path) {
    if (!m_project)
        m_project = std::make_shared<Project>();
    if (path.empty()) {
        path = m_prjFolder;
        if (!Windows().PromptProjectFileName(path, false))
            return false;
    }
    m_prjFolder = CFileName(path).GetRoot();
    // Saved under another name, the project gets rows of its own in the archive.
    if (path != m_project->GetPath()) {
        m_project->MakeId();
        m_Progetto.id = m_project->GetId();
    }
    if (WriteProjectFile(path)) {
        if (m_bOrxDB && DBmem) {
            DBmem->WriteProgetto(m_Progetto);
            DBmem->WriteTecnico(m_Tecnico);
            DBmem->WritePareti(m_Progetto.id, m_Pareti);
            DBmem->WriteFinestre(m_Progetto.id, m_Finestre);
        }
        return true;
    }
    // The user asked for this file: a write that failed is said, not only logged.
    SayProjectNotSaved(*this, path, m_project->GetLastError());
    return false;
}

bool CBaseApp::SaveProjectBeforeLeaving() {
    if (!m_project)
        m_project = std::make_shared<Project>();
    Project& prj = *m_project;
    if (prj.GetPath().empty()) {
        // An unnamed empty project is not worth a file.
        if (prj.GetFileCount() == 0)
            return true;
        const int answer =
            ShowMessageBox(FormatUiText(LoadResString(kSaveUnnamedProject), {prj.GetName()}),
                           MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDNO)
            return true;
        return answer == IDYES && DoSaveProject({});
    }
    if (prj.Save({}))
        return true;
    // Its file keeps the old contents or is gone. On a read-only share or a
    // CD the user may leave it so; Cancel, the default, keeps the project
    // open to be written here or under another name.
    return ShowMessageBox(ProjectNotSavedText(*this, prj.GetPath(), prj.GetLastError()) + "\n\n" +
                              LoadResString(kGoOnWithoutProject),
                          MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) == IDOK;
}

void CBaseApp::EmptyProject() {
    if (!m_project)
        m_project = std::make_shared<Project>();
    if (m_bOrxDB) {
        ShowOrxDBDlg(false);
        Windows().ResetOrxProjectData();
    }
    m_project->New();
    RefreshProjectPane();
}

bool CBaseApp::OnProjectClose() {
    if (!SaveProjectBeforeLeaving())
        return false;
    EmptyProject();
    return true;
}

void CBaseApp::OnProjectOpen() {
    std::string path = m_prjFolder;
    if (!Windows().PromptProjectFileName(path, true))
        return;
    m_prjFolder = CFileName(path).GetRoot();
    WriteLog("CBaseApp::OnProjectOpen()::Load " + path);
    if (!LoadProject(path))
        return;
    if (m_pDocTemplate)
        m_pDocTemplate->AddToRecentFileList(path);
    if (Windows().PaneShown(AppPane::ToolPane) && IsMosaicEditOn())
        RefreshMosaicPage();
}

bool CBaseApp::OnProjectSave() {
    return DoSaveProject({});
}

void CBaseApp::OnProjectInfo() {
    Windows().EditProjectInfo();
    RefreshProjectPane();
}

bool CBaseApp::SaveProject() {
    if (!m_project)
        m_project = std::make_shared<Project>();
    const std::string path = m_project->GetPath();
    if (path.empty())
        return true;
    if (WriteProjectFile(path))
        return true;
    SayProjectNotSaved(*this, path, m_project->GetLastError());
    return false;
}

void CBaseApp::SetThermalPalette(CxImage* image) {
    if (image == nullptr)
        return;
    // The picture is redrawn from the thermal palette at every range change:
    // it and the record must hold the same palette, or the file's own returns.
    if (image->TakeOwnPalette()) {
        WriteLog("SetThermalPalette() from ZYK File(" +
                 Cp1252ToUtf8(image->GetQUVAData()->GetPaletteName()) + ")");
        return;
    }
    if (m_project && m_project->GetPaletteCount() == 256) {
        WriteLog("SetThermalPalette() from Project File(" + m_project->GetPaletteName() + ")");
        const auto colours = m_project->GetPalette();
        image->SetPalette(colours.data(), 256);
        image->SetPaletteName(m_project->GetPaletteName());
        image->ThermPal_Recovery();
        return;
    }
    if (m_palNumColors == 256) {
        WriteLog("SetThermalPalette() from Configuration Palette");
        image->SetPalette(m_palColors.data(), 256);
        image->SetPaletteName(m_palName);
        image->ThermPal_Recovery();
        return;
    }
    std::array<RGBQUAD, 256> colours{};
    if (LoadPaletteFile(m_palFolder + kRecoveryPalette + ".pal", 256, colours)) {
        WriteLog("SetThermalPalette() from Recovery Palette (palette_01)");
        image->SetPalette(colours.data(), 256);
        image->SetPaletteName(kRecoveryPalette);
        image->ThermPal_Recovery();
        return;
    }
    WriteLog("SetThermalPalette() from Recovery Grey Palette");
    image->SetGrayPalette();
    image->ThermPal_Recovery();
}
