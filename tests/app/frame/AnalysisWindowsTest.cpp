#include "FrameTestSupport.h"
#include "WholeProgram.h"
#include "app/controls/FileDialogs.h"
#include "app/core/BaseApp.h"
#include "app/core/PaletteFile.h"
#include "app/frame/CChildFrame.h"
#include "app/frame/CDlgTool.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameCommands.h"
#include "app/frame/OrxApplication.h"
#include "app/frame/ToolWiring.h"
#include "app/imaging/CxFileName.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "support/DialogAnswerer.h"
#include "support/FileDialogUser.h"
#include "support/MessageBoxes.h"
#include "support/PrivateHome.h"
#include "support/SequenceFiles.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The whole program with its windows, on images of every kind in a folder of
// the test's own: a camera JPEG with the thermal file taken out of it (they
// share IR_0001.zyk), an .eir with areas in its analysis file and a sequence.
class AnalysisWindows : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        QDir().mkpath(QString::fromStdString(Path("Documents/ORX/Palette")));
        std::array<RGBQUAD, 256> grey{};
        ASSERT_TRUE(SavePaletteRiff(Path("Documents/ORX/Palette/palette_01.pal"), 256, grey));
        theApp.SetProfilePath(Path("ORX.conf"));
        theApp.AutoLoadPrj = 0;
        theApp.AutoPrjAdd = 0;
        theApp.m_project.reset();
        m_orx = StartWholeProgram();
        ASSERT_NE(m_orx, nullptr);

        fs::create_directories(Folder());
        fs::copy_file(ORX_TESTDATA_DIR "/thermal/flir/test_image.jpg", Jpg());
        CxImage camera;
        ASSERT_TRUE(camera.Load(Jpg(), kFormatJpg)) << camera.GetLastError();
        const auto& fff = camera.GetFFFData()->bytes;
        std::ofstream(Flr(), std::ios::binary)
            .write(reinterpret_cast<const char*>(fff.data()), std::streamsize(fff.size()));
        CxImage wall;
        ASSERT_TRUE(wall.Create(64, 48, 8, kFormatIr));
        for (long y = 0; y < 48; ++y)
            for (long x = 0; x < 64; ++x)
                ASSERT_TRUE(wall.SetThermalValue(x, y, 15.0f + float(x) / 8));
        ASSERT_TRUE(wall.MakeTDib(14, 24, false)) << wall.GetLastError();
        ASSERT_GE(wall.AddROI(RECT{4, 4, 20, 20}, false, -1.0), 0);
        ASSERT_TRUE(wall.Save(Eir(), kFormatIr)) << wall.GetLastError();
        ASSERT_TRUE(wall.SaveZYK(Eir())) << wall.GetLastError();
        seqfix::WriteSvx(Svx(), 320, 240, 10, 0, 4);
    }
    void TearDown() override {
        theApp.m_project->New(); // nothing left to save on the way out
        {
            Boxes quiet;
            m_orx->MainFrame()->close();
        }
        m_orx.reset();
        theApp.m_bOrxDB = false;
        theApp.CloseLog();
        theApp.EnableLog(false);
        theApp.SetProfilePath({});
    }

    std::string Path(const std::string& relative) const {
        return (m_home.path() / relative).string();
    }
    std::string Folder() const { return Path("shots"); }
    std::string Jpg() const { return Folder() + "/IR_0001.jpg"; }
    std::string Flr() const { return Folder() + "/IR_0001.flr"; }
    std::string Zyk() const { return Folder() + "/IR_0001.zyk"; }
    std::string Eir() const { return Folder() + "/wall.eir"; }
    std::string Svx() const { return Folder() + "/walk.svx"; }

    CMainFrame& Frame() const { return *m_orx->MainFrame(); }
    bool Run(int id) { return Frame().Commands().Execute(id); }
    CQuvaDoc* Open(const std::string& path) {
        const std::size_t before = Docs().size();
        m_orx->OpenDocumentFile(path);
        EXPECT_EQ(Docs().size(), before + 1) << path;
        return Docs().empty() ? nullptr : Docs().back();
    }
    std::vector<CQuvaDoc*> Docs() const { return m_orx->DocTemplate()->GetDocuments(); }
    void Activate(CQuvaDoc* doc) { Frame().MdiArea()->setActiveSubWindow(m_orx->FrameOf(doc)); }
    // Every window that shows the active image, each shown by its command.
    // Nothing is painted: the 3-D view and the video window need OpenGL,
    // which the offscreen platform lacks.
    void ShowEveryWindow() {
        theApp.m_bOrxDB = true;
        for (const int id : {cmd::PaletteBar, cmd::ToolWindow, cmd::VisibleWindow,
                             cmd::PreviewWindow, cmd::NoteWindow, cmd::View3D, cmd::VideoWindow}) {
            SCOPED_TRACE(id);
            ASSERT_TRUE(Run(id));
        }
        Frame().ToggleWindow(CMainFrame::Wnd::OrxDB); // the audit window
        for (const CMainFrame::Wnd w :
             {CMainFrame::Wnd::Tool, CMainFrame::Wnd::Visible, CMainFrame::Wnd::OrxDB})
            EXPECT_EQ(Frame().ShownFlag(w), 1) << int(w);
    }
    // The analysis files in the folder: content and modification time.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> AnalysisFiles() const {
        std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
        for (const auto& entry : fs::directory_iterator(Folder()))
            if (entry.path().extension() == ".zyk")
                files[entry.path().filename().string()] = {ReadAll(entry.path()),
                                                           fs::last_write_time(entry.path())};
        return files;
    }
    static void DrawArea(CQuvaDoc& doc, long left) {
        ASSERT_GE(doc.GetImage()->AddROI(RECT{left, 10, left + 30, 30}, false, -1.0), 0);
        doc.UpdateAllViews(nullptr, 0);
    }
    // A new mosaic, not saved yet, of wall.eir and a copy of it beside.
    CQuvaDoc* NewMosaic() {
        fs::copy_file(Eir(), Folder() + "/wall2.eir");
        EXPECT_TRUE(Run(cmd::ToolWindow));
        CDlgTool* tool = ToolWindowOf(Frame());
        if (!tool)
            return nullptr;
        Mosaic layout;
        layout.AddFile(Eir(), 0);
        layout.AddFile(Folder() + "/wall2.eir", 0);
        if (!tool->NewMosaicDocument(layout))
            return nullptr;
        CQuvaDoc* mosaic = Docs().back();
        return mosaic->GetImage()->IsMosaic() ? mosaic : nullptr;
    }
    // Each file of the folder by name, with its size and a hash of its bytes.
    std::map<std::string, std::pair<std::size_t, std::size_t>> FolderFiles() const {
        std::map<std::string, std::pair<std::size_t, std::size_t>> files;
        for (const auto& entry : fs::directory_iterator(Folder())) {
            const std::string bytes = ReadAll(entry.path());
            files[entry.path().filename().string()] = {bytes.size(),
                                                       std::hash<std::string>{}(bytes)};
        }
        return files;
    }
    long AreasOnDisk(const std::string& path) {
        CxImage image;
        EXPECT_TRUE(image.Load(path, CxFileName(path).GetTypeFromExt()));
        image.SetTypeFile(0);
        (void)image.LoadZYK(path, false, false);
        return image.GetNumROI();
    }

    PrivateHome m_home;
    std::unique_ptr<OrxApplication> m_orx;
};

TEST_F(AnalysisWindows, LookingChangesNothing) {
    // Written long ago, so that a rewrite of the same bytes shows too.
    const auto longAgo = fs::last_write_time(Eir()) - std::chrono::hours(24 * 365);
    fs::last_write_time(Folder() + "/wall.zyk", longAgo);
    const auto before = AnalysisFiles();
    ASSERT_EQ(before.size(), 1u);
    // A photograph beside the thermal file, which the visible window links.
    QImage photo(32, 24, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(QString::fromStdString(Folder() + "/wall.jpg"), "JPG"));

    Boxes boxes;
    for (const std::string& path : {Jpg(), Flr(), Eir(), Svx()})
        ASSERT_NE(Open(path), nullptr) << path;
    ShowEveryWindow();
    for (int round = 0; round < 2; ++round)
        for (CQuvaDoc* doc : Docs())
            Activate(doc);
    // Hidden again and shown again, the palette bar floating.
    ASSERT_TRUE(Run(cmd::PaletteBar));
    ASSERT_TRUE(Run(cmd::PaletteBar));
    for (CQuvaDoc* doc : Docs()) {
        Activate(doc);
        EXPECT_FALSE(doc->IsAnalysisChanged()) << doc->GetTitle();
        if (doc->GetPathName() == Eir())
            EXPECT_TRUE(doc->GetImage()->IsWithMixBase()) << "the photograph beside is linked";
    }
    ASSERT_TRUE(Run(30791)); // Window > Close all
    EXPECT_TRUE(Docs().empty());
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(AnalysisFiles(), before);
}

// The pair of [the camera JPEG, its thermal file] with the palette bar shown:
// areas saved in one window stay when the untouched other one closes, in
// either order, by its close or by the exit.
TEST_F(AnalysisWindows, LookingChangesNothingInASharedPair) {
    Boxes boxes;
    ASSERT_TRUE(Run(cmd::PaletteBar));
    for (const bool thermalDraws : {true, false}) {
        SCOPED_TRACE(thermalDraws ? "areas on the thermal file" : "areas on the JPEG");
        fs::remove(Zyk());
        CQuvaDoc* flr = Open(Flr());
        CQuvaDoc* jpg = Open(Jpg());
        ASSERT_TRUE(flr && jpg);
        const long areas = flr->GetImage()->GetNumROI();
        CQuvaDoc* drawing = thermalDraws ? flr : jpg;
        CQuvaDoc* looking = thermalDraws ? jpg : flr;
        Activate(drawing);
        DrawArea(*drawing, 10);
        DrawArea(*drawing, 50);
        ASSERT_TRUE(drawing->OnSaveDocument(drawing->GetPathName()));
        Activate(looking);
        Activate(drawing);
        Activate(looking);
        m_orx->FrameOf(looking)->close();
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        EXPECT_EQ(AreasOnDisk(Flr()), areas + 2);
        Run(30791);
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        EXPECT_EQ(AreasOnDisk(Jpg()), areas + 2);
    }
}

// A new mosaic saved as IR_0002.sit, where IR_0002.flr keeps its areas in
// IR_0002.zyk: the question comes before anything is written. No leaves the
// folder as it was and the window as it was; Yes writes the mosaic and its
// analysis, and the window takes the new name.
TEST_F(AnalysisWindows, MosaicSaveAsOntoAnotherImagesNameAsksBeforeWriting) {
    const std::string otherFlr = Folder() + "/IR_0002.flr";
    const std::string target = Folder() + "/IR_0002.sit";
    fs::copy_file(Flr(), otherFlr);
    CxImage other;
    ASSERT_TRUE(other.Load(otherFlr, CxFileName(otherFlr).GetTypeFromExt()));
    ASSERT_GE(other.AddROI(RECT{5, 5, 25, 25}, false, -1.0), 0);
    ASSERT_TRUE(other.SaveZYK(otherFlr)) << other.GetLastError();

    CQuvaDoc* mosaic = NewMosaic();
    ASSERT_NE(mosaic, nullptr);
    Activate(mosaic);
    DrawArea(*mosaic, 10);
    DrawArea(*mosaic, 60);
    const long ourAreas = mosaic->GetImage()->GetNumROI();
    const std::string name = mosaic->GetPathName(), title = mosaic->GetTitle();
    const bool modified = mosaic->IsModified();

    const auto before = FolderFiles();
    int dialogs = 0;
    const FileDialogRunner previous = SetFileDialogRunner([&](const FileDialogRequest&) {
        ++dialogs;
        return FileDialogAnswer{true, target, 1};
    });
    {
        Boxes no({IDNO});
        ASSERT_TRUE(Run(57604)); // File > Save As
        ASSERT_EQ(no.texts.size(), 1u);
        EXPECT_NE(no.texts[0].find(Folder() + "/IR_0002.zyk"), std::string::npos) << no.texts[0];
        EXPECT_NE(no.texts[0].find("IR_0002.sit"), std::string::npos) << no.texts[0];
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(FolderFiles(), before);
    EXPECT_EQ(mosaic->GetPathName(), name);
    EXPECT_EQ(mosaic->GetTitle(), title);
    EXPECT_EQ(mosaic->IsModified(), modified);
    EXPECT_TRUE(mosaic->IsAnalysisChanged());
    EXPECT_EQ(mosaic->GetImage()->GetNumROI(), ourAreas);

    {
        Boxes yes({IDYES});
        ASSERT_TRUE(Run(57604));
        EXPECT_EQ(yes.texts.size(), 1u);
    }
    SetFileDialogRunner(previous);
    EXPECT_EQ(mosaic->GetPathName(), target);
    EXPECT_FALSE(mosaic->IsModified());
    EXPECT_FALSE(mosaic->IsAnalysisChanged());
    EXPECT_EQ(AreasOnDisk(target), ourAreas);
    EXPECT_NE(FolderFiles().at("IR_0002.zyk"), before.at("IR_0002.zyk"));
}

// Every save dialog whose answer gets an extension, or another one, before it
// is written: the dialog asked about the name typed, so a file under the name
// written is asked about before anything is written. No leaves the folder and
// the window as they were; Yes replaces the file.
TEST_F(AnalysisWindows, SaveDialogsAskBeforeReplacingTheRenamedFile) {
    constexpr int kSaveAs = 57604, kExportText = 30937, kExportDxf = 31119, kSaveProject = 30936;
    CQuvaDoc* camera = Open(Jpg());
    CQuvaDoc* thermal = Open(Flr());
    CQuvaDoc* mosaic = NewMosaic();
    ASSERT_TRUE(camera && thermal && mosaic);
    DrawArea(*mosaic, 10);
    const struct {
        const char* what;
        CQuvaDoc* doc;
        int command;
        const char* typed;
        const char* written;
    } cases[] = {
        {"camera JPEG as JPG", camera, kSaveAs, "camera.flr", "camera.jpg"},
        {"thermal file as JPG", thermal, kSaveAs, "thermal", "thermal.jpg"},
        {"mosaic as IR file", mosaic, kSaveAs, "mosaic", "mosaic.sit"},
        {"text export", thermal, kExportText, "values", "values.txt"},
        {"DXF export", mosaic, kExportDxf, "plan", "plan.dxf"},
        {"project", thermal, kSaveProject, "site", "site.prj"},
    };
    const std::string kept = "the user's own file\n";
    std::string answer;
    // Put back however the test ends: the runner refers to answer.
    struct Restore {
        FileDialogRunner previous;
        ~Restore() { SetFileDialogRunner(previous); }
    } restore{SetFileDialogRunner([&](const FileDialogRequest& r) {
        return FileDialogAnswer{true, answer, r.filterIndex};
    })};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CQuvaDoc* doc = c.doc;
        Activate(doc);
        const std::string written = Folder() + "/" + c.written;
        std::ofstream(written, std::ios::binary) << kept;
        answer = Folder() + "/" + c.typed;
        const std::string name = doc->GetPathName(), title = doc->GetTitle();
        const bool modified = doc->IsModified();
        const std::string project = theApp.m_project->GetPath();
        const auto before = FolderFiles();
        const std::size_t windows = Docs().size();
        {
            Boxes no({IDNO});
            ASSERT_TRUE(Run(c.command));
            ASSERT_EQ(no.texts.size(), 1u);
            EXPECT_EQ(no.texts[0], written + " already exists. Replace it?");
            EXPECT_EQ(DefaultMessageBoxAnswer(no.flags[0]), IDNO);
        }
        EXPECT_EQ(FolderFiles(), before);
        EXPECT_EQ(Docs().size(), windows);
        EXPECT_EQ(doc->GetPathName(), name);
        EXPECT_EQ(doc->GetTitle(), title);
        EXPECT_EQ(doc->IsModified(), modified);
        EXPECT_EQ(theApp.m_project->GetPath(), project);

        Activate(doc);
        {
            Boxes yes({IDYES});
            ASSERT_TRUE(Run(c.command));
            ASSERT_EQ(yes.texts.size(), 1u);
            EXPECT_EQ(yes.texts[0], written + " already exists. Replace it?");
        }
        EXPECT_NE(ReadAll(written), kept);
        EXPECT_FALSE(fs::exists(answer)) << "only the name written is written";
    }
}

// File > Save As answered as a user does: the type picked in the list, a
// name typed, Save. A name without an extension is written in the type
// picked; one with an extension of a type the list offers is written under
// that name, in that type. Replacing a file, the dialog asks about the name
// written.
TEST_F(AnalysisWindows, SaveAsWritesTheTypePickedOrTheExtensionTyped) {
    WaitForTheSplash();
    CQuvaDoc* camera = Open(Jpg());
    CQuvaDoc* mosaic = NewMosaic();
    ASSERT_TRUE(camera && mosaic);
    DrawArea(*mosaic, 10);
    theApp.m_imgFolder = Folder() + "/"; // where the dialog opens
    std::ofstream(Folder() + "/old.png", std::ios::binary) << "the user's own file\n";
    const std::string png("\x89PNG", 4), jpeg("\xFF\xD8\xFF", 3);
    const struct {
        const char* what;
        CQuvaDoc* doc;
        const char* pick; // empty: the type shown
        const char* typed;
        const char* written;
        std::string magic; // empty: an IR file
        bool replaces;
    } cases[] = {
        {"camera JPEG, PNG picked", camera, "PNG", "x", "x.png", png, false},
        {"mosaic, JPG picked", mosaic, "JPG", "mos4", "mos4.jpg", jpeg, false},
        {"mosaic, .eir typed", mosaic, "", "m1.eir", "m1.eir", {}, false},
        {"mosaic, .six typed", mosaic, "", "mos2.six", "mos2.six", {}, false},
        {"camera JPEG, .jpeg typed", camera, "", "IR_0001.jpeg", "IR_0001.jpeg", jpeg, false},
        {"camera JPEG onto a PNG", camera, "PNG", "old", "old.png", png, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Activate(c.doc);
        const auto before = FolderFiles();
        const std::string camerasName = camera->GetPathName();
        Boxes ours;
        std::string asked;
        std::optional<DialogAnswerer<QMessageBox>> replace;
        if (c.replaces)
            replace.emplace([&](QMessageBox& box) {
                asked = box.text().toStdString();
                box.button(QMessageBox::Yes)->click();
            });
        {
            DialogAnswerer<MyCFileDialog> user([&](MyCFileDialog& dialog) {
                FillFileDialog(dialog, QString::fromUtf8(c.pick), QString::fromUtf8(c.typed));
            });
            ASSERT_TRUE(Run(57604)); // File > Save As
        }
        replace.reset();
        EXPECT_TRUE(ours.texts.empty()) << ours.texts.front();
        if (c.replaces)
            EXPECT_NE(asked.find(c.written), std::string::npos) << asked;

        const std::string written = Folder() + "/" + c.written;
        const std::string bytes = ReadAll(written);
        if (c.magic.empty()) {
            CxImage back;
            EXPECT_TRUE(back.Load(written, kFormatIr)) << back.GetLastError();
            EXPECT_TRUE(back.IsThermalImage());
            EXPECT_EQ(back.GetWidth(), c.doc->GetImage()->GetWidth());
        } else {
            EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic);
            CxImage back;
            EXPECT_TRUE(back.Load(written, CxFileName(written).GetTypeFromExt()))
                << back.GetLastError();
        }
        // Nothing under another name but the analysis beside a thermal copy.
        std::vector<std::string> changed;
        for (const auto& [name, content] : FolderFiles())
            if (!before.count(name) || before.at(name) != content)
                changed.push_back(name);
        const std::string zyk = CxFileName(c.written).GetFileTitle() + ".zyk";
        for (const std::string& name : changed)
            EXPECT_TRUE(name == c.written || name == zyk) << name;
        EXPECT_NE(std::find(changed.begin(), changed.end(), c.written), changed.end());
        // A picture made from the camera's file is a copy: its window keeps its name.
        if (c.doc == camera && c.magic == png)
            EXPECT_EQ(camera->GetPathName(), camerasName);
    }
}

// The analysis file cannot be written (its folder is gone): Exit, Close all
// and the window's close say which file and why, and No keeps every window
// with its areas; once the folder is back the exit writes them.
TEST_F(AnalysisWindows, FailedAnalysisWriteKeepsTheWindow) {
    CQuvaDoc* eir = Open(Eir());
    ASSERT_NE(eir, nullptr);
    const long areas = eir->GetImage()->GetNumROI();
    DrawArea(*eir, 30);
    const std::string stored = ReadAll(Folder() + "/wall.zyk");
    const std::string eirBytes = ReadAll(Eir());
    fs::remove_all(Folder());

    const struct {
        const char* what;
        std::function<void()> run;
    } ways[] = {
        {"Exit", [this] { EXPECT_FALSE(Frame().close()); }},
        {"Window > Close all", [this] { ASSERT_TRUE(Run(30791)); }},
        {"the window's close", [&] { m_orx->FrameOf(eir)->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        Boxes no({IDNO});
        way.run();
        ASSERT_EQ(no.texts.size(), 1u);
        // Enter keeps the window too.
        EXPECT_EQ(DefaultMessageBoxAnswer(no.flags[0]), IDNO);
        EXPECT_NE(no.texts[0].find(Folder() + "/wall.zyk"), std::string::npos) << no.texts[0];
        EXPECT_NE(no.texts[0].find("wall.eir"), std::string::npos) << no.texts[0];
        EXPECT_NE(no.texts[0].find(std::strerror(ENOENT)), std::string::npos) << no.texts[0];
        EXPECT_TRUE(Frame().isVisible());
        ASSERT_EQ(Docs(), std::vector<CQuvaDoc*>{eir});
        EXPECT_EQ(eir->GetImage()->GetNumROI(), areas + 1);
    }

    fs::create_directories(Folder());
    {
        Boxes none;
        EXPECT_TRUE(Frame().close());
        EXPECT_TRUE(none.texts.empty()) << none.texts.front();
    }
    std::ofstream(Eir(), std::ios::binary) << eirBytes;
    EXPECT_EQ(AreasOnDisk(Eir()), areas + 1);
    EXPECT_NE(ReadAll(Folder() + "/wall.zyk"), stored);
}

// Two images whose analyses cannot be written: a Yes for the first ("go on
// without it") belongs to the close it was given in. When that close is
// called off (No for the second, or Cancel for a project that cannot be
// written either), both windows stay with their areas, and once the folder
// is back the next close writes both analyses.
TEST_F(AnalysisWindows, AnAnswerHoldsOnlyForTheCloseItWasGivenIn) {
    const std::string roof = Folder() + "/roof.eir";
    fs::copy_file(Eir(), roof);
    const std::map<std::string, std::string> images{{Eir(), ReadAll(Eir())}, {roof, ReadAll(roof)}};
    const std::string wallZyk = ReadAll(Folder() + "/wall.zyk");
    const std::string prj = Folder() + "/site.prj";
    const auto exitProgram = [this] { return Frame().close(); };
    const auto closeAll = [this] {
        EXPECT_TRUE(Run(30791));
        return Docs().empty();
    };
    const struct {
        const char* what;
        std::function<bool()> close;
        std::vector<int> answers;
        bool project;
    } cases[] = {
        {"Window > Close all, Yes then No", closeAll, {IDYES, IDNO}, false},
        {"Exit, Yes then No", exitProgram, {IDYES, IDNO}, false},
        {"Exit, Yes for both, then Cancel for the project",
         exitProgram,
         {IDYES, IDYES, IDCANCEL},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(Folder());
        for (const auto& [path, bytes] : images)
            std::ofstream(path, std::ios::binary) << bytes;
        std::ofstream(Folder() + "/wall.zyk", std::ios::binary) << wallZyk;
        fs::copy_file(Folder() + "/wall.zyk", Folder() + "/roof.zyk",
                      fs::copy_options::overwrite_existing);
        theApp.m_project->New();
        if (c.project) {
            ASSERT_TRUE(theApp.m_project->AddFile(Eir()));
            ASSERT_TRUE(theApp.DoSaveProject(prj));
            theApp.m_project->SetNotes("changed");
        }
        Frame().show();
        CQuvaDoc* first = Open(Eir());
        CQuvaDoc* second = Open(roof);
        ASSERT_TRUE(first && second);
        const long areas = first->GetImage()->GetNumROI();
        DrawArea(*first, 30);
        DrawArea(*second, 30);
        fs::remove_all(Folder());

        {
            Boxes answers(c.answers);
            EXPECT_FALSE(c.close());
            EXPECT_EQ(answers.texts.size(), c.answers.size());
        }
        ASSERT_EQ(Docs(), (std::vector<CQuvaDoc*>{first, second}));
        EXPECT_EQ(first->GetImage()->GetNumROI(), areas + 1);
        EXPECT_EQ(second->GetImage()->GetNumROI(), areas + 1);

        fs::create_directories(Folder());
        {
            Boxes none;
            EXPECT_TRUE(c.close());
            EXPECT_TRUE(none.texts.empty()) << none.texts.front();
        }
        EXPECT_TRUE(Docs().empty());
        for (const auto& [path, bytes] : images) {
            std::ofstream(path, std::ios::binary) << bytes;
            EXPECT_EQ(AreasOnDisk(path), areas + 1) << path;
        }
        if (c.project) {
            Project back;
            ASSERT_TRUE(back.Load(prj));
            EXPECT_EQ(back.GetNotes(), "changed");
        }
    }
}

// Yes at the same question closes without the analysis, asking nothing more.
TEST_F(AnalysisWindows, FailedAnalysisWriteCanBeLeft) {
    CQuvaDoc* eir = Open(Eir());
    ASSERT_NE(eir, nullptr);
    DrawArea(*eir, 30);
    fs::remove_all(Folder());
    Boxes yes({IDYES});
    ASSERT_TRUE(Run(30791));
    EXPECT_EQ(yes.texts.size(), 1u);
    EXPECT_TRUE(Docs().empty());
    EXPECT_FALSE(fs::exists(Folder()));
}

} // namespace
