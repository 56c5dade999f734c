/*
 * Runs the whole program's commands end to end under gtest. Each AppCommands test starts the
 * program in a private home that holds a 256-entry palette file and a profile. It replaces the
 * file dialog and the file browser with runners that take their answers from the answers and
 * browse queues, then runs commands by id and checks the project, the open documents, the recent
 * list and the message boxes. Every file dialog request is recorded, so tests can count the
 * requests and check their order. WhenModal and OneFileServer answer modal dialogs and downloads
 * through the Qt event loop. TearDown empties the project before it closes the frame and puts back
 * every runner and setting it changed.
 */
#include "FrameTestSupport.h"
#include "WholeProgram.h"
#include "app/controls/FileDialogs.h"
#include "app/core/BaseApp.h"
#include "app/core/PaletteFile.h"
#include "app/frame/CChildFrame.h"
#include "app/frame/CDlgTool.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CommandRegistry.h"
#include "app/frame/DlgURL.h"
#include "app/frame/OrxApplication.h"
#include "app/frame/PaletteWiring.h"
#include "app/frame/ToolWiring.h"
#include "app/imaging/CxMemFile.h"
#include "browser/DlgGetFile.h"
#include "browser/DlgPrjInfo.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "palette/DlgPalette.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "support/CameraFiles.h"
#include "support/MessageBoxes.h"
#include "support/PrivateHome.h"
#include "view/CquvaView.h"
#include "view/DlgEmiss.h"
#include "view/DlgText.h"
#include "view/PrintPage.h"
#include "view/RoiRowFormat.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

// Serves one fixed answer to every request on 127.0.0.1.
class OneFileServer {
public:
    // Port 0 lets the system pick a free loopback port, which Url reads back. EXPECT rather than
    // ASSERT is used because a constructor cannot return a fatal failure.
    explicit OneFileServer(QByteArray body, QByteArray status = "200 OK")
        : m_body(std::move(body)), m_status(std::move(status)) {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        // The loop takes every pending connection, so two connections that arrive together are
        // both served.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Only a chunk that holds the blank line ending the headers gets an answer.
                    // Any request body is never looked at.
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    // The Content-Length comes from the body, so "gone" is sent with
                    // Content-Length: 4. Connection: close plus the disconnect below ends each
                    // exchange after one answer.
                    s->write("HTTP/1.1 " + m_status +
                             "\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                             "\r\nConnection: close\r\n\r\n" + m_body);
                    s->disconnectFromHost();
                });
                // The socket is the context of both lambdas, so deleting it on disconnect also
                // drops them.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // The port is known only after listen succeeds. If listen fails, the URL carries whatever
    // serverPort returns.
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + path;
    }

private:
    QTcpServer m_server;
    QByteArray m_body, m_status;
};

// Encodes an 8x6, 24-bit image to PNG in memory, to be served as a picture that downloads
// correctly.
QByteArray PngBytes() {
    CxImage image;
    EXPECT_TRUE(image.Create(8, 6, 24));
    CxMemFile file;
    file.Open();
    EXPECT_TRUE(image.Encode(&file, kFormatPng));
    return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), file.Size());
}

// What the file browser is to answer: OK with the named files checked (and
// the add box ticked when asked), or cancel.
struct BrowseAnswer {
    // True makes the browser runner check names and press OK. False, or an empty queue, rejects
    // the dialog.
    bool ok = false;
    // Each name must be in the browser's file list, or the test fails with that name.
    std::vector<std::string> names;
    // When set, the runner clicks the add box before OK.
    bool tick = false;
};

// Acts on the next modal dialog of type D once the event loop runs it.
template <class D> void WhenModal(std::function<void(D&)> act) {
    // exec() blocks the caller, so a timer started beforehand finds the dialog from inside its
    // event loop. The timer deletes itself once it has acted or given up.
    auto* timer = new QTimer;
    // The count lives in shared storage because the lambda is copied by value. At 10 ms a try, 500
    // tries wait about five seconds.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [act, timer, tries] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        // Keeps polling while no modal widget of type D is up and tries remain.
        if (!d && ++*tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (d)
            act(*d);
        else
            ADD_FAILURE() << "no modal dialog came";
    });
    timer->start(10);
}

class AppCommands : public ::testing::Test {
protected:
    // The palette file and the profile path are set up before StartWholeProgram, so the program
    // finds them at start. Auto-loading and auto-adding are off, so no earlier project or setting
    // leaks in.
    void SetUp() override {
        TestApp();
        QDir().mkpath(Home() + "/Documents/ORX/Palette");
        std::array<RGBQUAD, 256> grey{};
        ASSERT_TRUE(SavePaletteRiff(Path("Documents/ORX/Palette/palette_01.pal"), 256, grey));
        theApp.SetProfilePath(Path("ORX.conf"));
        theApp.AutoLoadPrj = 0;
        theApp.AutoPrjAdd = 0;
        theApp.m_project.reset();
        // Records every request, then answers from the queue. When the queue is empty it returns a
        // default FileDialogAnswer, which the tests use as a cancel in a name dialog.
        m_previousRunner = SetFileDialogRunner([this](const FileDialogRequest& r) {
            requests.push_back(r);
            if (answers.empty())
                return FileDialogAnswer{};
            FileDialogAnswer a = answers.front();
            answers.pop_front();
            // The answer keeps the filter the request came with, whatever index the test queued.
            a.filterIndex = r.filterIndex; // the filter the dialog came up with
            return a;
        });
        // Stands in for the browser's exec. It ticks column 1 of each named file's row, then
        // clicks OK and returns the dialog's own result.
        m_previousBrowser = DlgGetFile::SetModalRunner([this](DlgGetFile& dlg) {
            if (browse.empty())
                return int(QDialog::Rejected);
            const BrowseAnswer a = browse.front();
            browse.pop_front();
            if (!a.ok)
                return int(QDialog::Rejected);
            dlg.SetTypeTab(0); // every known type
            for (const std::string& name : a.names) {
                const auto at = std::find(dlg.m_fileNames.begin(), dlg.m_fileNames.end(), name);
                EXPECT_NE(at, dlg.m_fileNames.end()) << name;
                if (at != dlg.m_fileNames.end())
                    dlg.m_grid->item(int(at - dlg.m_fileNames.begin()), 1)
                        ->setCheckState(Qt::Checked);
            }
            if (a.tick)
                dlg.m_addBox->click();
            dlg.m_ok->click();
            return dlg.result();
        });
        // Started after both runners are set, so the program's dialogs go through them.
        m_orx = StartWholeProgram();
        ASSERT_NE(m_orx, nullptr);
        // Drops any message texts from start-up, so tests see only their own boxes.
        boxes.texts.clear();
    }
    void TearDown() override {
        // The project is emptied before closing, so the close asks no save question. Only then are
        // the program and the runners torn down.
        theApp.m_project->New(); // nothing left to save on the way out
        m_orx->MainFrame()->close();
        m_orx.reset();
        SetFileDialogRunner(m_previousRunner);
        DlgGetFile::SetModalRunner(m_previousBrowser);
        theApp.CloseLog();
        theApp.EnableLog(false);
        theApp.SetProfilePath({});
        theApp.AutoPrjAdd = 0;
    }
    QString Home() const { return QString::fromStdString(m_home.path().string()); }
    // Joins with "/" under the private home, so "a.png" becomes "<home>/a.png".
    std::string Path(const std::string& relative) const {
        return (Home() + "/").toStdString() + relative;
    }
    // Writes an 8x6 PNG under the home, replacing any file of that name, and returns its full
    // path.
    std::string Image(const std::string& name) {
        CxImage image;
        EXPECT_TRUE(image.Create(8, 6, 24));
        EXPECT_TRUE(image.Save(Path(name), kFormatPng));
        return Path(name);
    }
    // Returns what the registry's Execute returns for the id.
    bool Run(int id) { return m_orx->MainFrame()->Commands().Execute(id); }
    // Every command that empties or replaces the open project, the recent
    // list's at the entry of other.prj; choosesFile: it asks which project
    // to open.
    struct LeavingCommand {
        // Label shown by SCOPED_TRACE.
        const char* what;
        // ASSERT inside these lambdas ends only the lambda, and the failure is still recorded.
        std::function<void()> run;
        // True when the command first asks for a file to open, so the caller must queue one answer
        // for it.
        bool choosesFile;
    };
    // The recent entry's id is passed in, because the caller works it out from the recent list's
    // current order.
    std::vector<LeavingCommand> CommandsLeavingTheProject(int recentEntry) {
        return {
            {"New Project", [this] { ASSERT_TRUE(Run(30960)); }, false},
            {"Close Project", [this] { ASSERT_TRUE(Run(30961)); }, false},
            {"Open Project", [this] { ASSERT_TRUE(Run(30935)); }, true},
            {"recent list", [this, recentEntry] { ASSERT_TRUE(Run(recentEntry)); }, false},
            {"a project opened as a document",
             [this] { m_orx->OpenDocumentFile(Path("other.prj")); }, false},
        };
    }
    // Titles of every open document, in the template's order.
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (CQuvaDoc* doc : m_orx->DocTemplate()->GetDocuments())
            titles.push_back(doc->GetTitle());
        return titles;
    }

    // Collects every message text for the whole test. Tests check that it is empty to show no box
    // came up that a scoped Boxes did not answer.
    MessageBoxRecorder boxes;
    PrivateHome m_home;
    std::unique_ptr<OrxApplication> m_orx;
    FileDialogRunner m_previousRunner;
    DlgGetFile::ModalRunner m_previousBrowser;
    // Queued file dialog answers, taken first in, first out.
    std::deque<FileDialogAnswer> answers;
    // Queued browser answers, taken first in, first out.
    std::deque<BrowseAnswer> browse;
    // Every file dialog request, both open and save, in the order made.
    std::vector<FileDialogRequest> requests;
};

// Covers a folder with and without a trailing separator, a Windows-style folder, and an empty
// folder that gives back the name alone.
TEST(JoinFolderAndName, AddsASeparatorOnlyWhenOneIsMissing) {
    const struct {
        const char *folder, *name, *joined;
    } cases[] = {
        {"/data/img/", "a.jpg", "/data/img/a.jpg"},
        {"/data/img", "a.jpg", "/data/img/a.jpg"},
        {"C:\\img\\", "a.jpg", "C:\\img\\a.jpg"},
        {"", "a.jpg", "a.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinFolderAndName(c.folder, c.name), c.joined) << c.folder;
}

TEST(DownloadAddress, OnlyHttpAndHttpsWithAHost) {
    for (const char* ok : {"http://h/a.png", "HTTPS://h.example:8080/x?y=1"})
        EXPECT_TRUE(IsDownloadableUrl(ok)) << ok;
    for (const char* bad :
         {"file:///etc/passwd", "ftp://h/a.png", "h/a.png", "http://", "", "javascript:alert(1)"})
        EXPECT_FALSE(IsDownloadableUrl(bad)) << bad;
}

TEST_F(AppCommands, ProjectCommandsSaveOpenEditAndClose) {
    ASSERT_TRUE(theApp.m_project->AddFile(Image("wall.png")));
    answers.push_back({true, Path("site.prj"), 1});
    // Save Project must ask for a name with a save dialog, because the project has none yet.
    ASSERT_TRUE(Run(30936)); // Save Project
    ASSERT_FALSE(requests.back().open);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("site.prj"))));
    EXPECT_EQ(theApp.m_lastProject, Path("site.prj"));

    // The runner fills the fields and confirms. The old runner is put back before the checks, so a
    // failed check cannot leave it in place.
    const auto previous = DlgPrjInfo::SetModalRunner([](DlgPrjInfo& dlg) {
        dlg.m_customerEdit->setText("Rossi");
        dlg.m_notesEdit->setPlainText("north wall");
        dlg.OnOK();
        return dlg.result();
    });
    ASSERT_TRUE(Run(31007)); // Information
    DlgPrjInfo::SetModalRunner(previous);
    EXPECT_EQ(theApp.m_project->GetCustomer(), "Rossi");

    // The project now has a name, so Close Project writes the Information edits to site.prj
    // without a dialog.
    ASSERT_TRUE(Run(30961)); // Close Project writes it back and empties it
    EXPECT_EQ(theApp.m_project->GetFileCount(), 0);

    // Opening site.prj again brings back the notes, which shows that the close wrote them.
    answers.push_back({true, Path("site.prj"), 1});
    ASSERT_TRUE(Run(30935)); // Open Project
    EXPECT_TRUE(requests.back().open);
    EXPECT_EQ(theApp.m_project->GetFileCount(), 1);
    EXPECT_EQ(theApp.m_project->GetNotes(), "north wall");
    EXPECT_EQ(m_orx->DocTemplate()->RecentFiles().Entries().front(), Path("site.prj"));
    EXPECT_TRUE(boxes.texts.empty());

    // After New Project the project has the name "nuovo".
    ASSERT_TRUE(Run(30960)); // New Project
    EXPECT_EQ(theApp.m_project->GetName(), "nuovo");
}

TEST_F(AppCommands, FileOpenAddsToTheProjectOnlyWhenAsked) {
    Image("a.png");
    Image("b.png");
    Image("c.png");
    Image("d.png");
    theApp.m_imgFolder = Home().toStdString();
    // A cancelled browser opens nothing, and the image folder stays out of the profile ("none" is
    // the default read back).
    browse.push_back({false, {}, false});
    ASSERT_TRUE(Run(57601)); // cancelled: folder not stored
    EXPECT_TRUE(Titles().empty());
    EXPECT_EQ(theApp.GetProfileString("ConfigDir", "imgFolder", "none"), "none");

    browse.push_back({true, {"a.png"}, false});
    ASSERT_TRUE(Run(57601));
    EXPECT_EQ(Titles().size(), 1u);
    EXPECT_EQ(theApp.m_project->GetFileCount(), 0);
    // The stored folder ends in "/" even though m_imgFolder was set without one.
    EXPECT_EQ(theApp.GetProfileString("ConfigDir", "imgFolder", "none"),
              Home().toStdString() + "/");

    // With AutoPrjAdd each file joins the named project, which is saved at once.
    ASSERT_TRUE(theApp.WriteProjectFile(Path("p.prj")));
    theApp.AutoPrjAdd = 1;
    // With AutoPrjAdd, b.png joins the project and p.prj is written, with no add box ticked.
    browse.push_back({true, {"b.png"}, false});
    ASSERT_TRUE(Run(57601));
    EXPECT_EQ(Titles().size(), 2u);
    Project saved;
    ASSERT_TRUE(saved.Load(Path("p.prj")));
    EXPECT_EQ(saved.GetFileCount(), 1);

    // Without it, the ticked box adds every checked file.
    theApp.AutoPrjAdd = 0;
    // Ticking the box adds both checked files. With b.png already there, the saved count is 3.
    browse.push_back({true, {"c.png", "d.png"}, true});
    ASSERT_TRUE(Run(57601));
    EXPECT_EQ(Titles().size(), 4u);
    ASSERT_TRUE(saved.Load(Path("p.prj")));
    EXPECT_EQ(saved.GetFileCount(), 3);
}

// Every way another project comes in keeps the open one first, as closing does:
// an unnamed one with files is offered for saving, a named one is written; a
// file that is no project replaces nothing and saves nothing.
TEST_F(AppCommands, ReplacingAProjectSavesTheOpenOneFirst) {
    // other.prj holds one file, a.png. The open project is then made unnamed and given b.png and
    // c.png.
    ASSERT_TRUE(theApp.m_project->AddFile(Image("a.png")));
    ASSERT_TRUE(theApp.WriteProjectFile(Path("other.prj")));
    theApp.m_project->New();
    ASSERT_TRUE(theApp.m_project->AddFile(Image("b.png")));
    ASSERT_TRUE(theApp.m_project->AddFile(Image("c.png")));

    // A .prj file that does not load as a project.
    std::ofstream(Path("junk.prj")) << "no project";
    answers.push_back({true, Path("junk.prj"), 1});
    ASSERT_TRUE(Run(30935)); // Open Project
    // The only request is the open one: no save question and no name dialog come for a file that
    // cannot be opened as a project.
    EXPECT_EQ(requests.size(), 1u) << "no save asked for a file that cannot replace it";
    EXPECT_EQ(theApp.m_project->GetFileCount(), 2);
    boxes.texts.clear();

    // The first answer picks the project to open. The second names the unnamed one after Yes.
    answers.push_back({true, Path("other.prj"), 1});
    answers.push_back({true, Path("kept.prj"), 1}); // the name for the unnamed one
    {
        Boxes yes({IDYES});
        ASSERT_TRUE(Run(30935));
        EXPECT_EQ(yes.texts,
                  std::vector<std::string>{"The project \"nuovo\" has not been saved. Save it?"});
    }
    // Three requests in all: the junk open, the other.prj open, then the save dialog for the
    // unnamed project.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[1].open);
    EXPECT_FALSE(requests[2].open) << "the save comes after the choice of the file";
    Project kept;
    ASSERT_TRUE(kept.Load(Path("kept.prj")));
    EXPECT_EQ(kept.GetFileCount(), 2);
    EXPECT_EQ(theApp.m_project->GetPath(), Path("other.prj"));

    // A named project changed since its last save is written before the recent list's
    // entry replaces it.
    ASSERT_TRUE(theApp.m_project->AddFile(Image("d.png")));
    const auto& recent = m_orx->DocTemplate()->RecentFiles().Entries();
    const auto at = std::find(recent.begin(), recent.end(), Path("kept.prj"));
    ASSERT_NE(at, recent.end());
    // Recent-list command ids start at 57616 and follow the list's order. Index 0 maps to 57616.
    ASSERT_TRUE(Run(57616 + int(at - recent.begin())));
    EXPECT_EQ(theApp.m_project->GetPath(), Path("kept.prj"));
    Project other;
    ASSERT_TRUE(other.Load(Path("other.prj")));
    // other.prj now holds a.png and d.png, so it was written before kept.prj replaced it.
    EXPECT_EQ(other.GetFileCount(), 2);
    EXPECT_TRUE(boxes.texts.empty());
}

// Cancel at the save question, or in the name dialog after Yes, ends any
// command that would close or replace an unnamed project, and keeps it; No
// drops it.
TEST_F(AppCommands, CancellingTheSaveQuestionKeepsTheProjectForEveryCommand) {
    // other.prj is written from the project as SetUp left it. It is the only recent entry.
    ASSERT_TRUE(theApp.WriteProjectFile(Path("other.prj")));
    const auto& recent = m_orx->DocTemplate()->RecentFiles().Entries();
    ASSERT_EQ(recent.size(), 1u);
    for (const LeavingCommand& c : CommandsLeavingTheProject(57616)) {
        SCOPED_TRACE(c.what);
        // With false, the question is answered Cancel. With true, it is answered Yes and the name
        // dialog is cancelled, because the answers queue is empty there.
        for (const bool cancelInNameDialog : {false, true}) {
            theApp.m_project->New();
            ASSERT_TRUE(theApp.m_project->AddFile(Image("a.png")));
            requests.clear();
            if (c.choosesFile)
                answers.push_back({true, Path("other.prj"), 1});
            Boxes ask({cancelInNameDialog ? int(IDYES) : int(IDCANCEL)});
            c.run();
            EXPECT_EQ(ask.texts.size(), 1u);
            // One open request when the command picks a file, plus one for the name dialog after
            // Yes. For Open Project with Yes, that makes 2.
            EXPECT_EQ(requests.size(), std::size_t(c.choosesFile) + cancelInNameDialog);
            EXPECT_EQ(theApp.m_project->GetFileCount(), 1);
            EXPECT_TRUE(theApp.m_project->GetPath().empty());
        }
        requests.clear();
        // No drops the unnamed project. Every command then leaves a project with 0 files,
        // other.prj included.
        Boxes no({IDNO});
        if (c.choosesFile)
            answers.push_back({true, Path("other.prj"), 1});
        c.run();
        EXPECT_EQ(theApp.m_project->GetFileCount(), 0);
        EXPECT_EQ(requests.size(), std::size_t(c.choosesFile)) << "no name asked after No";
        // Reopening other.prj leaves the recent list with its single entry.
        EXPECT_EQ(recent, std::vector<std::string>{Path("other.prj")});
    }
    EXPECT_TRUE(boxes.texts.empty());
}

// The exit asks every question before anything closes: a cancel at any of
// them, at an image or at the project, keeps every image with its change, its
// window and the project; a No takes effect only when the exit goes ahead.
TEST_F(AppCommands, ExitCancelledAtAnyQuestionKeepsEveryImageAndTheProject) {
    // The bytes on disk are kept so the end of the test can show that nothing was written.
    const std::string files[] = {Image("a.png"), Image("b.png")};
    std::vector<QByteArray> onDisk;
    for (const std::string& file : files) {
        m_orx->OpenDocumentFile(file);
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        onDisk.push_back(f.readAll());
    }
    const std::vector<CQuvaDoc*> docs = m_orx->DocTemplate()->GetDocuments();
    ASSERT_EQ(docs.size(), 2u);
    // Negating and flagging each document makes the exit ask about each one.
    for (CQuvaDoc* doc : docs) {
        ASSERT_TRUE(doc->GetImage()->Negative());
        doc->SetModifiedFlag();
    }
    // Pixel (0,0) after the negation, to show that the change survives a cancelled exit.
    const RGBQUAD changed = docs[0]->GetImage()->GetPixelColor(0, 0);
    // The project is unnamed and has one file, so it is asked about after both images.
    ASSERT_TRUE(theApp.m_project->AddFile(files[0])); // unnamed: asked about last
    CMainFrame& frame = *m_orx->MainFrame();
    auto everythingKept = [&] {
        EXPECT_TRUE(frame.isVisible());
        ASSERT_EQ(m_orx->DocTemplate()->GetDocuments(), docs);
        for (CQuvaDoc* doc : docs) {
            EXPECT_TRUE(doc->IsModified()) << doc->GetTitle();
            ASSERT_NE(m_orx->FrameOf(doc), nullptr) << doc->GetTitle();
            EXPECT_TRUE(m_orx->FrameOf(doc)->isVisible()) << doc->GetTitle();
        }
        const RGBQUAD now = docs[0]->GetImage()->GetPixelColor(0, 0);
        EXPECT_EQ(std::memcmp(&now, &changed, sizeof now), 0);
        EXPECT_EQ(theApp.m_project->GetFileCount(), 1);
        EXPECT_TRUE(theApp.m_project->GetPath().empty());
    };
    // Each answers list gives the replies in the order the questions come: a.png, b.png, then the
    // project. The list's length is the number of questions asked before a cancel stops the rest.
    // Close all never reaches the project question.
    const struct {
        const char* what;
        std::vector<int> answers; // a.png, b.png, then the project
        std::function<void()> run;
    } cases[] = {
        {"No at the images, Cancel at the project",
         {IDNO, IDNO, IDCANCEL},
         [&] { EXPECT_FALSE(frame.close()); }},
        {"Cancel at the first image", {IDCANCEL}, [&] { EXPECT_FALSE(frame.close()); }},
        {"No at the first image, Cancel at the second",
         {IDNO, IDCANCEL},
         [&] { EXPECT_FALSE(frame.close()); }},
        {"Window > Close all: No, then Cancel", {IDNO, IDCANCEL}, [&] { ASSERT_TRUE(Run(30791)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Boxes ask(c.answers);
        c.run();
        // Lets any queued close or deletion run before the checks.
        QApplication::processEvents();
        EXPECT_EQ(ask.texts.size(), c.answers.size());
        everythingKept();
    }
    // No answer was Yes, so no name dialog ever came.
    ASSERT_EQ(requests.size(), 0u) << "no name asked for the project";

    // No everywhere: the program closes, the files keep what they held.
    {
        // Three No answers let the exit go ahead without writing the images or the project.
        Boxes no({IDNO, IDNO, IDNO});
        EXPECT_TRUE(frame.close());
        EXPECT_EQ(no.texts.size(), 3u);
    }
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(Titles().empty());
    for (std::size_t i = 0; i < 2; ++i) {
        QFile f(QString::fromStdString(files[i]));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), onDisk[i]) << files[i];
    }
}

// Help > Info's update ends the program: while a real-time acquisition runs,
// which refuses the exit, it asks nothing and keeps everything.
TEST_F(AppCommands, AnUpdateDuringRealTimeAcquisitionAsksNoExitQuestion) {
    m_orx->OpenDocumentFile(Image("a.png"));
    const std::vector<CQuvaDoc*> docs = m_orx->DocTemplate()->GetDocuments();
    ASSERT_EQ(docs.size(), 1u);
    docs[0]->SetModifiedFlag();
    CMainFrame& frame = *m_orx->MainFrame();
    // The flag stands for an acquisition that is running. The update is refused with a notice, and
    // no save question is asked.
    frame.m_bRealTimeOn = 1;
    {
        Boxes said({IDNO});
        EXPECT_FALSE(m_orx->AskBeforeUpdate());
        EXPECT_EQ(said.texts,
                  std::vector<std::string>{"Wait until the real-time window is closed."});
    }
    // Once the flag is clear, the update asks about the changed image, and Cancel still stops it.
    frame.m_bRealTimeOn = 0;
    EXPECT_TRUE(docs[0]->IsModified());
    EXPECT_EQ(m_orx->DocTemplate()->GetDocuments(), docs);
    Boxes said({IDCANCEL});
    EXPECT_FALSE(m_orx->AskBeforeUpdate());
    EXPECT_EQ(said.texts, std::vector<std::string>{"Save changes to a.png?"});
}

// A named project whose file cannot be written (its folder removed) is kept,
// on Cancel, by every command that would empty or replace it and by the
// exit, each saying which file and why; written again once it can be.
TEST_F(AppCommands, FailedProjectSaveKeepsTheProjectForEveryCommandAndTheExit) {
    ASSERT_TRUE(theApp.WriteProjectFile(Path("other.prj")));
    theApp.m_project->New();
    ASSERT_TRUE(theApp.m_project->AddFile(Image("a.png")));
    ASSERT_TRUE(theApp.m_project->AddFile(Image("b.png")));
    ASSERT_TRUE(QDir().mkpath(Home() + "/site"));
    const std::string path = Path("site/p.prj");
    // Gives the project a name in a folder that is removed below, so writing it fails.
    ASSERT_TRUE(theApp.WriteProjectFile(path));
    const std::string id = theApp.m_project->GetId();
    m_orx->OpenDocumentFile(Path("a.png"));
    ASSERT_TRUE(QDir(Home() + "/site").removeRecursively());
    const std::vector<std::string> recent = m_orx->DocTemplate()->RecentFiles().Entries();
    const auto other = std::find(recent.begin(), recent.end(), Path("other.prj"));
    ASSERT_NE(other, recent.end());
    // Recent-list ids are 57616 plus the entry's index.
    const int otherEntry = 57616 + int(other - recent.begin());

    std::vector<LeavingCommand> commands = CommandsLeavingTheProject(otherEntry);
    // The exit is checked the same way. A refused close returns false.
    commands.push_back({"Exit", [this] { EXPECT_FALSE(m_orx->MainFrame()->close()); }, false});
    for (const LeavingCommand& c : commands) {
        SCOPED_TRACE(c.what);
        if (c.choosesFile)
            answers.push_back({true, Path("other.prj"), 1});
        // Cancel at the error box keeps everything. The command then stops without choosing,
        // opening or emptying anything.
        Boxes said({IDCANCEL});
        c.run();
        ASSERT_EQ(said.texts.size(), 1u);
        const std::string& text = said.texts[0];
        // The message starts with the path and a newline, contains the system text for ENOENT, and
        // ends with the question.
        EXPECT_EQ(text.rfind("Error saving File: " + path + "\n", 0), 0u) << text;
        EXPECT_NE(text.find(std::strerror(ENOENT)), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with("Go on without saving the project?")) << text;
        const Project& kept = *theApp.m_project;
        EXPECT_EQ(kept.GetPath(), path);
        EXPECT_EQ(kept.GetId(), id);
        EXPECT_EQ(kept.GetFileCount(), 2);
        EXPECT_EQ(theApp.m_lastProject, path);
        EXPECT_EQ(m_orx->DocTemplate()->RecentFiles().Entries(), recent);
        EXPECT_TRUE(m_orx->MainFrame()->isVisible());
        EXPECT_EQ(Titles(), std::vector<std::string>{"a.png"});
    }
    // Open Project used up its queued answer, so the file was chosen before the save was tried.
    EXPECT_TRUE(answers.empty());

    // The folder back: Close Project writes the project and empties it.
    ASSERT_TRUE(QDir().mkpath(Home() + "/site"));
    ASSERT_TRUE(Run(30961));
    EXPECT_EQ(theApp.m_project->GetFileCount(), 0);
    Project saved;
    ASSERT_TRUE(saved.Load(path));
    EXPECT_EQ(saved.GetFileCount(), 2);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(AppCommands, AFileThatDoesNotOpenIsNotAddedToTheProject) {
    ASSERT_TRUE(theApp.WriteProjectFile(Path("p.prj")));
    Image("good.png");
    // Has a .png name but text inside, so opening it fails.
    std::ofstream(Path("bad.png")) << "not a picture";
    theApp.m_imgFolder = Home().toStdString();
    // Both files are checked and the add box is ticked. Only good.png should open and be saved
    // into p.prj.
    browse.push_back({true, {"bad.png", "good.png"}, true});
    ASSERT_TRUE(Run(57601));
    EXPECT_EQ(Titles(), std::vector<std::string>{"good.png"});
    EXPECT_EQ(boxes.texts.size(), 1u) << "the failed opening is said";
    Project saved;
    ASSERT_TRUE(saved.Load(Path("p.prj")));
    // The file that failed to open never joins the project.
    ASSERT_EQ(saved.GetFileCount(), 1);
    std::string path, name;
    ASSERT_TRUE(saved.GetFileAt(0, path, name));
    EXPECT_EQ(name, "good.png");
}

TEST_F(AppCommands, AddFileFromDirectoryAddsAndSavesWithoutOpening) {
    ASSERT_TRUE(theApp.WriteProjectFile(Path("p.prj")));
    Image("c.png");
    Image("d.png");
    theApp.m_imgFolder = Home().toStdString();
    browse.push_back({true, {"c.png", "d.png"}, false});
    // Adds the two checked files to the named project and writes it, without opening any window.
    ASSERT_TRUE(Run(30966));
    EXPECT_TRUE(Titles().empty());
    Project saved;
    ASSERT_TRUE(saved.Load(Path("p.prj")));
    EXPECT_EQ(saved.GetFileCount(), 2);
}

TEST_F(AppCommands, DerivedImageCommandsRunOnTheActiveDocument) {
    Image("a.png");
    theApp.m_imgFolder = Home().toStdString();
    browse.push_back({true, {"a.png"}, false});
    ASSERT_TRUE(Run(57601));
    ASSERT_EQ(Titles().size(), 1u);
    CommandRegistry& r = m_orx->MainFrame()->Commands();
    // Crop waits for the rectangle tool.
    EXPECT_FALSE(r.Query(31386).enabled);
    for (int id : {30956, 30957, 31381, 31382, 31377, 31378, 30776, 30942, 31019})
        EXPECT_TRUE(r.Query(id).enabled) << id;
    // This command writes a_FlipX.png next to the source.
    ASSERT_TRUE(Run(31381));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path("a_FlipX.png"))));
    const int number = theApp.m_nDocCounter;
    ASSERT_TRUE(Run(30776));
    // The copy's title carries the counter's value from before the command, then the counter goes
    // up by one.
    EXPECT_EQ(Titles().back(), "Copia " + std::to_string(number) + " di a_FlipX.png");
    EXPECT_EQ(theApp.m_nDocCounter, number + 1);
}

TEST_F(AppCommands, PictureSourcesOpenNewDocuments) {
    // Opens one new document, whose title starts with "CreateFromArray Image ".
    ASSERT_TRUE(Run(30910));
    ASSERT_EQ(Titles().size(), 1u);
    EXPECT_EQ(Titles()[0].rfind("CreateFromArray Image ", 0), 0u);

    OneFileServer server(PngBytes());
    std::string next = server.Url("/pic.png");
    // The prompt gives back whatever next holds. An empty value counts as a cancel.
    const UrlPrompt previous = SetUrlPrompt([&](std::string& url) {
        url = next;
        return !next.empty();
    });
    ASSERT_TRUE(Run(30862));
    // A downloaded picture takes the URL as its title.
    EXPECT_EQ(Titles().back(), server.Url("/pic.png"));
    EXPECT_TRUE(boxes.texts.empty());

    // Other schemes are never fetched.
    next = "file://" + Path("c.png");
    ASSERT_TRUE(Run(30862));
    EXPECT_EQ(Titles().size(), 2u);
    ASSERT_EQ(boxes.texts.size(), 1u);
    SetUrlPrompt(previous);
}

TEST_F(AppCommands, ADownloadThatFailsOrIsNoPictureOpensNothing) {
    // One server answers 404. The other serves HTML, which is no picture.
    OneFileServer missing("gone", "404 Not Found");
    OneFileServer page("<html></html>");
    std::string next;
    const UrlPrompt previous = SetUrlPrompt([&](std::string& url) {
        url = next;
        return true;
    });
    next = missing.Url("/pic.png");
    ASSERT_TRUE(Run(30862));
    next = page.Url("/pic.png");
    ASSERT_TRUE(Run(30862));
    SetUrlPrompt(previous);
    EXPECT_TRUE(Titles().empty());
    // Each failed download shows one box and opens nothing.
    EXPECT_EQ(boxes.texts.size(), 2u);
}

} // namespace

TEST_F(AppCommands, FilePrintClosesTheImageWindowAndDirectPrintLeavesItOpen) {
    m_orx->OpenDocumentFile(Image("wall.png"));
    ASSERT_EQ(Titles().size(), 1u);
    // The hooks are saved and put back at the end. The print hook counts how often the dialog is
    // asked for and always accepts.
    const PrintDialogs saved = PrintDialogHooks();
    int asked = 0;
    PrintDialogHooks().print = [&asked](QPrinter&, QWidget*) { return ++asked > 0; };
    QPrinter& printer = PrintSettings();
    // PDF output to a file under the home, so both print paths can be checked by the file they
    // write.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Home() + "/direct.pdf");
    // This print path asks nothing, writes direct.pdf and keeps the window open.
    EXPECT_TRUE(Run(57608));
    QApplication::processEvents();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(QFile::exists(Home() + "/direct.pdf"));
    EXPECT_EQ(Titles().size(), 1u);

    printer.setOutputFileName(Home() + "/print.pdf");
    // This path shows the dialog once, writes print.pdf and closes the image window. The close
    // runs from the event loop, so a few passes are given here.
    EXPECT_TRUE(Run(57607));
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(Home() + "/print.pdf"));
    EXPECT_TRUE(Titles().empty());
    EXPECT_TRUE(boxes.texts.empty());
    PrintDialogHooks() = saved;
    printer.setOutputFileName({});
    printer.setOutputFormat(QPrinter::NativeFormat);
}

TEST_F(AppCommands, TextCommandRunsTheLabelDialogAndCancelKeepsTheRecord) {
    m_orx->OpenDocumentFile(Image("wall.png"));
    CQuvaDoc* doc = theApp.GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    const auto colour = TextLabelDialog::ColourDialogHook();
    // The colour hook always picks (9,8,7) without showing a dialog.
    TextLabelDialog::ColourDialogHook() = [](QColor& c, QWidget*) {
        c = QColor(9, 8, 7);
        return true;
    };
    const tagCxTextInfo before = theApp.m_TextInfo;
    // Picks the colour, then cancels. Neither the text record nor the tool may change.
    WhenModal<DlgText>([](DlgText& d) {
        static_cast<QPushButton*>(d.Control(TextLabelDialog::IdTextColour))->click();
        static_cast<QPushButton*>(d.Control(TextLabelDialog::IdCancel))->click();
    });
    EXPECT_TRUE(Run(30886));
    // The bytes are compared, so any field the dialog touched before the cancel would show.
    EXPECT_EQ(std::memcmp(&before, &theApp.m_TextInfo, sizeof before), 0);
    EXPECT_NE(doc->SelTool(), SEL_TEXT);

    WhenModal<DlgText>([](DlgText& d) {
        static_cast<QPushButton*>(d.Control(TextLabelDialog::IdTextColour))->click();
        static_cast<QRadioButton*>(d.Control(TextLabelDialog::IdCentre))->click();
        static_cast<QPushButton*>(d.Control(TextLabelDialog::IdOk))->click();
    });
    EXPECT_TRUE(Run(30886));
    // QColor(9,8,7) is stored with red in the low byte: 9 | 8<<8 | 7<<16 = 0x070809.
    EXPECT_EQ(theApp.m_TextInfo.fcolor, 0x070809u);
    // The centre radio gives align 1, and confirming selects the text tool.
    EXPECT_EQ(theApp.m_TextInfo.align, 1);
    EXPECT_EQ(doc->SelTool(), SEL_TEXT);
    TextLabelDialog::ColourDialogHook() = colour;
    theApp.m_TextInfo = before;
}

// Every edit of a picture, from a command or from a click in its window,
// marks its document changed: closing the window asks to save it, and
// Project > Add current file writes the file as the window shows it.
TEST_F(AppCommands, EveryEditOfAPictureIsAskedAboutOnCloseAndWrittenByAddCurrentFile) {
    const auto colour = TextLabelDialog::ColourDialogHook();
    TextLabelDialog::ColourDialogHook() = [](QColor& c, QWidget*) {
        c = QColor(255, 255, 255);
        return true;
    };
    const tagCxTextInfo textBefore = theApp.m_TextInfo;
    // A left click at (4,4) in the active view's viewport, which lies inside the 40x30 picture.
    const auto click = [] {
        CquvaView* view = theApp.GetActiveView();
        ASSERT_NE(view, nullptr);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    };
    // Chooses the transparency tool, then clicks to pick the colour under the pointer.
    const auto pick = [&] {
        ASSERT_TRUE(Run(CQuvaDoc::kCmdSetTransparency));
        click();
    };
    const struct {
        const char* name;
        // When true, the file is saved with palette index 12 marked transparent.
        bool transparent; // the file holds a transparent colour
        std::function<void()> edit;
    } cases[] = {
        {"ellipse.png", false, [&] { ASSERT_TRUE(Run(CQuvaDoc::kCmdEllipseTransform)); }},
        {"opaque.png", true, [&] { ASSERT_TRUE(Run(CQuvaDoc::kCmdRemoveTransparency)); }},
        {"text.png", false,
         [&] {
             WhenModal<DlgText>([](DlgText& d) {
                 static_cast<QPlainTextEdit*>(d.Control(TextLabelDialog::IdText))
                     ->setPlainText("W");
                 static_cast<QPushButton*>(d.Control(TextLabelDialog::IdTextColour))->click();
                 static_cast<QPushButton*>(d.Control(TextLabelDialog::IdOk))->click();
             });
             ASSERT_TRUE(Run(CQuvaDoc::kCmdTextLabel));
             click();
         }},
        {"picked.png", false, pick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        {
            // Indexed colours, which a PNG keeps with a transparent index.
            CxImage indexed;
            // An 8-bit, 40x30 picture with a full 256-entry palette, rewritten on every pass.
            ASSERT_TRUE(indexed.Create(40, 30, 8));
            std::array<RGBQUAD, 256> colours{};
            for (int i = 0; i < 256; ++i)
                colours[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i),
                                           std::uint8_t(i / 2), 0};
            indexed.SetPalette(colours.data(), 256);
            for (long y = 0; y < 30; ++y)
                for (long x = 0; x < 40; ++x)
                    indexed.SetPixelIndex(x, y, std::uint8_t(x * 6 + y % 5));
            if (c.transparent)
                indexed.SetTransIndex(12);
            ASSERT_TRUE(indexed.Save(path, kFormatPng));
        }
        m_orx->OpenDocumentFile(path);
        QApplication::processEvents();
        CQuvaDoc* doc = theApp.GetActiveDoc();
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->GetPathName(), path);
        const auto before = ReadAll(path);
        // GetTransIndex returns -1 for a file saved without a transparent index.
        ASSERT_EQ(doc->GetImage()->GetTransIndex(), c.transparent ? 12 : -1);
        ASSERT_FALSE(doc->IsModified());
        c.edit();
        QApplication::processEvents();
        EXPECT_TRUE(doc->IsModified());
        {
            // Cancel at the close question keeps the window, so the file can be added below.
            Boxes cancel({IDCANCEL});
            EXPECT_FALSE(m_orx->FrameOf(doc)->close());
            EXPECT_EQ(cancel.texts,
                      std::vector<std::string>{"Save changes to " + std::string(c.name) + "?"});
        }
        // If the window closed anyway, nothing is left to add, so this case is skipped.
        if (theApp.GetActiveDoc() != doc) {
            ADD_FAILURE() << "the window closed without a question";
            continue;
        }
        // Add current file writes the picture and clears the changed flag.
        ASSERT_TRUE(Run(CQuvaDoc::kCmdProjectAddFile));
        EXPECT_TRUE(theApp.m_project->HasFile(path));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_NE(ReadAll(path), before) << "the edit is written";
        CxImage reread;
        ASSERT_TRUE(reread.Load(path, kFormatPng)) << reread.GetLastError();
        const CxImage& shown = *doc->GetImage();
        // The file read back must match the window in transparency and in every pixel's red, green
        // and blue.
        EXPECT_EQ(reread.GetTransIndex(), shown.GetTransIndex());
        long differ = 0;
        for (long y = 0; y < 30; ++y)
            for (long x = 0; x < 40; ++x) {
                const RGBQUAD a = reread.GetPixelColor(x, y), b = shown.GetPixelColor(x, y);
                differ +=
                    a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue;
            }
        EXPECT_EQ(differ, 0);
        // The document is saved now, so the close asks nothing.
        EXPECT_TRUE(m_orx->FrameOf(doc)->close());
        QApplication::processEvents();
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    TextLabelDialog::ColourDialogHook() = colour;
    theApp.m_TextInfo = textBefore;
}

TEST_F(AppCommands, ShotParametersRecalculateAndThePaletteBarShowsTheNewRange) {
    CQuvaDoc* doc = m_orx->DocTemplate()->CreateNewDocument();
    ASSERT_NE(doc, nullptr);
    auto image = std::make_unique<CxImage>();
    ASSERT_TRUE(image->Create(4, 4, 8, kFormatIr));
    // 4x4 readings from 20.0 to 35.0, one degree per pixel in row order. Pixel 15 holds 35.0.
    for (int i = 0; i < 16; ++i)
        image->SetThermalValue(i % 4, i / 4, 20.0 + i);
    ASSERT_TRUE(image->CalcThermalStat());
    image->GetQUVAData()->SetEmissivity(0.95);
    image->GetQUVAData()->SetAmbientTemp(20.0);
    image->SetComputedWith(0.95, 20.0);
    // What the camera recorded: the same parameters and a display range of its own.
    image->GetTSETUPData()->SetEmissivity(0.95);
    image->GetTSETUPData()->SetAmbientTemp(20);
    image->GetTSETUPData()->SetDisplayMin(21.0);
    image->GetTSETUPData()->SetDisplayMax(33.0);
    // Builds the display for 22..30, which is the range the bar should show before any change.
    ASSERT_TRUE(image->MakeTDib(22.0, 30.0, true));
    ASSERT_TRUE(doc->ReplaceImage(std::move(image), kFormatIr));
    ASSERT_EQ(theApp.GetActiveDoc(), doc);
    CxImage* img = doc->GetImage();
    DlgPalette* bar = PaletteBarOf(*m_orx->MainFrame());
    ASSERT_NE(bar, nullptr);
    bar->RefreshFromActiveDoc();
    ASSERT_NEAR(bar->Model().Tmin(), 22.0, 1e-9);
    // The expected bar range after emissivity 0.8 with ambient 20, worked out by the image's own
    // conversion from 22 and 30.
    const double tmin = img->Temp2NewTemp_ET(22.0, 0.8, 20.0);
    const double tmax = img->Temp2NewTemp_ET(30.0, 0.8, 20.0);
    // No pause in the dialog, so the WhenModal action can confirm it at once.
    DlgEmiss::SetPauseMs(0);
    WhenModal<DlgEmiss>([](DlgEmiss& d) {
        // OK stays disabled until a value changes.
        EXPECT_FALSE(d.Control(DlgEmiss::IdOk)->isEnabled()); // untouched
        static_cast<QLineEdit*>(d.Control(DlgEmiss::IdEmissivity))->setText("0.80");
        static_cast<QPushButton*>(d.Control(DlgEmiss::IdOk))->click();
    });
    static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdShot))->click();
    EXPECT_EQ(img->GetEmissivity(), 0.8);
    EXPECT_NEAR(bar->Model().Tmin(), tmin, 1e-6);
    EXPECT_NEAR(bar->Model().Tmax(), tmax, 1e-6);
    EXPECT_NEAR(img->GetQUVAData()->GetRangeMin(), tmin, 1e-6);
    // At 0.8 the readings rise, so the image maximum goes above the 35.0 measured at 0.95.
    ASSERT_GT(bar->Model().ImageMax(), 35.5);

    // Restore: the camera's values, and the bar follows the image to the
    // camera's display range rather than keep the range of 0.80.
    WhenModal<DlgEmiss>([](DlgEmiss& d) {
        static_cast<QAbstractButton*>(d.Control(DlgEmiss::IdRestore))->click();
        static_cast<QPushButton*>(d.Control(DlgEmiss::IdOk))->click();
    });
    static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdShot))->click();
    // Puts back the dialog pause that SetPauseMs(0) replaced.
    DlgEmiss::SetPauseMs(500);
    EXPECT_EQ(img->GetEmissivity(), 0.95);
    // Back at 0.95, the image maximum returns to 35.0, the top reading set above.
    EXPECT_NEAR(bar->Model().ImageMax(), 35.0, 1e-3);
    EXPECT_NEAR(img->GetQUVAData()->GetRangeMin(), 21.0, 1e-9);
    EXPECT_NEAR(img->GetQUVAData()->GetRangeMax(), 33.0, 1e-9);
    EXPECT_NEAR(bar->Model().Tmin(), 21.0, 1e-9);
    EXPECT_NEAR(bar->Model().Tmax(), 33.0, 1e-9);
}

TEST_F(AppCommands, ShotParametersRemeasureTheRoisAndTheGridShowsIt) {
    const std::string path = Path("test_image.jpg");
    // Works on a copy, so the test data is never changed.
    std::filesystem::copy_file(ORX_TESTDATA_DIR "/thermal/flir/test_image.jpg", path);
    m_orx->OpenDocumentFile(path);
    CQuvaDoc* doc = theApp.GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    CxImage* img = doc->GetImage();
    ASSERT_TRUE(img && img->IsThermalImage());
    const roigrid::DisplayUnits units = roigrid::CurrentUnits();
    const POINT p{80, 60};
    // A one-point ROI at (80,60), whose note is built from its measured maximum.
    const long point = img->AddROI(1, &p);
    img->SetROINote(point, roigrid::PointNoteText("", img->GetROI(point)->m_max, units).c_str());
    CMainFrame* frame = m_orx->MainFrame();
    frame->ToggleWindow(CMainFrame::Wnd::Tool);
    CDlgTool* tool = ToolWindowOf(*frame);
    ASSERT_NE(tool, nullptr);
    tool->RefreshPage();
    const QTableWidget* grid = tool->RoiGrid();
    // The grid shows the point's maximum before any change.
    ASSERT_EQ(grid->item(0, roigrid::kColMax)->text().toStdString(),
              roigrid::TemperatureText(32.488, units));

    DlgEmiss::SetPauseMs(0);
    WhenModal<DlgEmiss>([](DlgEmiss& d) {
        static_cast<QLineEdit*>(d.Control(DlgEmiss::IdEmissivity))->setText("0.80");
        static_cast<QPushButton*>(d.Control(DlgEmiss::IdOk))->click();
    });
    DlgPalette* bar = PaletteBarOf(*frame);
    bar->RefreshFromActiveDoc();
    static_cast<QAbstractButton*>(bar->Control(DlgPalette::IdShot))->click();
    DlgEmiss::SetPauseMs(500);
    ASSERT_EQ(img->GetEmissivity(), 0.8);
    // What the read-out shows at the pixel, in the grid and on the point's label.
    const double readOut = img->GetThermalValue(80, img->GetYFlip(60));
    // Emissivity 0.8 lifts this pixel above 36.
    ASSERT_GT(readOut, 36.0);
    const std::string expected = roigrid::TemperatureText(readOut, units);
    // The grid fills itself when it repaints.
    QApplication::processEvents();
    EXPECT_EQ(grid->item(0, roigrid::kColMax)->text().toStdString(), expected);
    EXPECT_EQ(img->GetROI(point)->GetName(), roigrid::PointNoteText("", readOut, units));
}
