#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/AtomicFile.h"
#include "document/CQuvaDoc.h"
#include "document/ClosingDocument.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/zyk/ZykFile.h"
#include "support/DocumentFixture.h"
#include "support/MessageBoxes.h"
#include "support/SequenceFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A camera's radiometric JPEG beside the thermal file taken out of it, as the
// file browser leaves them: IR_0001.jpg and IR_0001.flr share IR_0001.zyk.
class AnalysisFile : public DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        FakeWindows().promptImageFileName = [this](std::string& path, unsigned, bool, int*) {
            if (m_saveAs.empty())
                return false;
            path = m_saveAs;
            return true;
        };
        m_previous = SetMessageBoxHandler([this](const std::string& text, unsigned flags) {
            m_boxes.push_back(text);
            m_flags.push_back(flags);
            return m_answer;
        });
        fs::copy_file(ORX_TESTDATA_DIR "/thermal/flir/test_image.jpg", Jpg());
        CxImage camera;
        ASSERT_TRUE(camera.Load(Jpg(), kFormatJpg)) << camera.GetLastError();
        ASSERT_TRUE(camera.IsWithFFF_DATA());
        const auto& fff = camera.GetFFFData()->bytes;
        std::ofstream(Flr(), std::ios::binary)
            .write(reinterpret_cast<const char*>(fff.data()), std::streamsize(fff.size()));
    }
    void TearDown() override {
        SetMessageBoxHandler(m_previous);
        DocumentFixture::TearDown();
    }

    std::string Jpg() const { return Dir("IR_0001.jpg"); }
    std::string Flr() const { return Dir("IR_0001.flr"); }
    std::string Zyk() const { return Dir("IR_0001.zyk"); }

    CQuvaDoc* Open(const std::string& path) {
        CQuvaDoc* doc = m_template.OpenDocumentFile(path);
        EXPECT_NE(doc, nullptr) << path << (m_boxes.empty() ? "" : ": " + m_boxes.back());
        // The test has no palettes: what opening said is not the test's.
        m_boxes.clear();
        m_flags.clear();
        return doc;
    }
    static void DrawArea(CQuvaDoc& doc, long left) {
        ASSERT_GE(doc.GetImage()->AddROI(RECT{left, 10, left + 30, 30}, false, -1.0), 0);
    }
    // The areas a newly opened window of path reads from the analysis file.
    long AreasOnDisk(const std::string& path) {
        CQuvaDoc* doc = Open(path);
        if (!doc)
            return -1;
        const long areas = doc->GetImage()->GetNumROI();
        m_template.RemoveDocument(doc);
        return areas;
    }
    // A blank w x h thermal file named thermal, and the mosaic m1.sit of it.
    void SaveThermalAndMosaic(long w, long h, const std::string& thermal) {
        CxImage picture;
        ASSERT_TRUE(picture.Create(w, h, 8, kFormatIr));
        ASSERT_TRUE(CxImage(picture).Save(Dir(thermal), kFormatIr));
        Mosaic tiles;
        tiles.AddFile(Dir(thermal), 0);
        CxImage mosaic(picture);
        mosaic.RestoreMOSAIC_DATA(&tiles);
        ASSERT_TRUE(mosaic.Save(Dir("m1.sit"), kFormatIr));
    }
    // Closing a document ends it.
    static void ExitWith(const std::vector<ClosingDocument*>& docs) {
        EXPECT_TRUE(CloseAllDocuments(docs));
    }

    MessageBoxHandler m_previous;
    std::vector<std::string> m_boxes;
    std::vector<unsigned> m_flags;
    int m_answer = IDYES;
    std::string m_saveAs;
};

TEST_F(AnalysisFile, SharedAnalysisKeepsTheAreasWhicheverWindowClosesLast) {
    const long before = AreasOnDisk(Flr());
    ASSERT_GE(before, 0);
    const std::string camera = ReadAll(Jpg());
    const struct {
        const char* name;
        bool thermalFirst;
        bool exit;
    } cases[] = {
        {"close the thermal file, then the JPEG", true, false},
        {"close the JPEG, then the thermal file", false, false},
        {"exit, thermal file first", true, true},
        {"exit, JPEG first", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Zyk());
        CQuvaDoc* flr = Open(Flr());
        ASSERT_NE(flr, nullptr);
        DrawArea(*flr, 10);
        CQuvaDoc* jpg = Open(Jpg());
        ASSERT_NE(jpg, nullptr);
        std::vector<ClosingDocument*> order{flr, jpg};
        if (!c.thermalFirst)
            std::swap(order[0], order[1]);
        if (c.exit) {
            ExitWith(order);
        } else {
            for (ClosingDocument* doc : order)
                doc->OnCloseDocument();
        }
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
        EXPECT_EQ(AreasOnDisk(Flr()), before + 1);
        EXPECT_EQ(AreasOnDisk(Jpg()), before + 1);
        EXPECT_EQ(ReadAll(Jpg()), camera);
    }
}

TEST_F(AnalysisFile, SharedAnalysisUntouchedWindowsWriteNothing) {
    // A camera JPEG merely opened and closed leaves no analysis file.
    for (int round = 0; round < 2; ++round) {
        CQuvaDoc* jpg = Open(Jpg());
        ASSERT_NE(jpg, nullptr);
        if (round == 0)
            jpg->OnCloseDocument();
        else
            ExitWith({jpg});
        EXPECT_FALSE(fs::exists(Zyk()));
    }

    // Nor is an existing one rewritten.
    CQuvaDoc* flr = Open(Flr());
    ASSERT_NE(flr, nullptr);
    DrawArea(*flr, 10);
    ExitWith({flr});
    const std::string stored = ReadAll(Zyk());
    ASSERT_FALSE(stored.empty());
    const auto longAgo = fs::last_write_time(Zyk()) - std::chrono::hours(24 * 365);
    fs::last_write_time(Zyk(), longAgo);
    for (const std::string& path : {Jpg(), Flr()}) {
        CQuvaDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        ExitWith({doc});
    }
    EXPECT_EQ(ReadAll(Zyk()), stored);
    EXPECT_EQ(fs::last_write_time(Zyk()), longAgo);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(AnalysisFile, SharedAnalysisChangedInBothWindowsAsksBeforeReplacing) {
    const long before = AreasOnDisk(Flr());
    ASSERT_EQ(AreasOnDisk(Jpg()), before);
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "replace" : "keep");
        fs::remove(Zyk());
        CQuvaDoc* flr = Open(Flr());
        CQuvaDoc* jpg = Open(Jpg());
        ASSERT_TRUE(flr && jpg);
        DrawArea(*flr, 10);
        DrawArea(*jpg, 40);
        DrawArea(*jpg, 80);
        ExitWith({flr});
        ASSERT_TRUE(m_boxes.empty());

        m_answer = answer;
        jpg->OnCloseDocument();
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_NE(m_boxes[0].find(Zyk()), std::string::npos) << m_boxes[0];
        EXPECT_NE(m_boxes[0].find("IR_0001.jpg"), std::string::npos) << m_boxes[0];
        EXPECT_EQ(m_flags[0] & (MB_YESNO | MB_DEFBUTTON2), MB_YESNO | MB_DEFBUTTON2);
        EXPECT_EQ(AreasOnDisk(Flr()), before + (answer == IDYES ? 2 : 1));
        m_boxes.clear();
    }

    // Saving asks the same; No saves nothing and tells the caller so.
    fs::remove(Zyk());
    CQuvaDoc* flr = Open(Flr());
    CQuvaDoc* jpg = Open(Jpg());
    ASSERT_TRUE(flr && jpg);
    DrawArea(*jpg, 10);
    ASSERT_TRUE(jpg->DoFileSave());
    ASSERT_TRUE(m_boxes.empty());
    DrawArea(*flr, 40);
    DrawArea(*flr, 80);
    m_answer = IDNO;
    EXPECT_FALSE(flr->OnSaveDocument(Flr()));
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(AreasOnDisk(Flr()), before + 1);
    // Once the window wrote the file, its later saves ask nothing.
    m_answer = IDYES;
    ASSERT_TRUE(flr->OnSaveDocument(Flr()));
    DrawArea(*flr, 120);
    m_boxes.clear();
    ASSERT_TRUE(flr->OnSaveDocument(Flr()));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(AreasOnDisk(Jpg()), before + 3);
}

TEST_F(AnalysisFile, CameraJpegSaveAsWritesTheCameraFileWithItsAnalysis) {
    const std::string camera = ReadAll(Jpg());
    CQuvaDoc* doc = Open(Jpg());
    ASSERT_NE(doc, nullptr);
    const long before = doc->GetImage()->GetNumROI();
    DrawArea(*doc, 10);

    m_saveAs = Dir("copy.jpg");
    ASSERT_TRUE(doc->DoSave({}, true));
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    EXPECT_EQ(ReadAll(Dir("copy.jpg")), camera);
    EXPECT_EQ(ReadAll(Jpg()), camera);
    // The window now edits the copy, as its title says: a later change goes
    // to the copy's analysis and leaves the camera's own file's as it was.
    EXPECT_EQ(doc->GetPathName(), Dir("copy.jpg"));
    EXPECT_EQ(doc->GetTitle(), "copy.jpg");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(AreasOnDisk(Dir("copy.jpg")), before + 1);
    DrawArea(*doc, 50);
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    EXPECT_EQ(AreasOnDisk(Dir("copy.jpg")), before + 2);
    EXPECT_EQ(AreasOnDisk(Jpg()), before);
    CQuvaDoc* copy = Open(Dir("copy.jpg"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetImage()->IsThermalImage());
    EXPECT_TRUE(copy->GetImage()->IsWithFFF_DATA());
}

TEST_F(AnalysisFile, CameraJpegSaveAsWithoutTheCameraFileSaysWhyAndWritesNothing) {
    CQuvaDoc* doc = Open(Jpg());
    ASSERT_NE(doc, nullptr);
    // A window whose camera data came without the camera's file.
    CQuvaDoc* loose = m_template.CreateNewDocument();
    loose->SetImage(std::make_unique<CxImage>(*doc->GetImage()));
    ASSERT_TRUE(loose->GetImage()->IsWithFFF_DATA());
    ASSERT_TRUE(fs::remove(Jpg()));

    const struct {
        const char* name;
        CQuvaDoc* doc;
        const char* why;
    } cases[] = {
        {"camera file gone", doc, "cannot be read"},
        {"no camera file", loose, "has no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        m_saveAs = Dir("copy.jpg");
        EXPECT_FALSE(c.doc->DoSave({}, true));
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_NE(m_boxes[0].find(Dir("copy.jpg")), std::string::npos) << m_boxes[0];
        EXPECT_NE(m_boxes[0].find(c.why), std::string::npos) << m_boxes[0];
        EXPECT_NE(m_boxes[0].find("BMP, PNG or TIFF"), std::string::npos) << m_boxes[0];
        EXPECT_FALSE(fs::exists(Dir("copy.jpg")));
        EXPECT_FALSE(fs::exists(Dir("copy.zyk")));
    }
}

// Save As of the camera JPEG onto a name whose analysis file is another
// image's (x.zyk of x.flr): asked, No writes neither the copy nor its analysis.
TEST_F(AnalysisFile, OneKeeperSaveAsOntoAnotherImagesAnalysisAsks) {
    fs::copy_file(Flr(), Dir("IR_0002.flr"));
    CQuvaDoc* other = Open(Dir("IR_0002.flr"));
    ASSERT_NE(other, nullptr);
    DrawArea(*other, 10);
    ASSERT_TRUE(other->OnSaveDocument(Dir("IR_0002.flr")));
    const std::string theirs = ReadAll(Dir("IR_0002.zyk"));
    CQuvaDoc* doc = Open(Jpg());
    ASSERT_NE(doc, nullptr);
    DrawArea(*doc, 40);
    DrawArea(*doc, 80);

    m_saveAs = Dir("IR_0002.jpg");
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "replace" : "keep");
        m_boxes.clear();
        m_flags.clear();
        m_answer = answer;
        EXPECT_EQ(doc->DoSave({}, true), answer == IDYES);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_NE(m_boxes[0].find(Dir("IR_0002.zyk")), std::string::npos) << m_boxes[0];
        EXPECT_NE(m_boxes[0].find("IR_0002.jpg"), std::string::npos) << m_boxes[0];
        EXPECT_NE(m_flags[0] & MB_DEFBUTTON2, 0u);
        EXPECT_EQ(fs::exists(Dir("IR_0002.jpg")), answer == IDYES);
        EXPECT_EQ(ReadAll(Dir("IR_0002.zyk")) == theirs, answer == IDNO);
    }
}

// An analysis file under the new name that exists but cannot be read (here
// over the size limit) may hold anyone's areas: Save As asks, naming it and
// why, with No the default, and No writes nothing. A folder of that name
// cannot be replaced: the save says so and writes nothing. The window's own
// analysis file turned unreadable is asked about the same.
TEST_F(AnalysisFile, SaveAsOntoAnUnreadableAnalysisFileAsks) {
    const std::string zyk = Dir("IR_0002.zyk");
    constexpr std::uintmax_t kOverLimit = (256u << 20) + 1;
    const auto makeFolder = [&] { fs::create_directories(zyk + "/theirs"); };
    // Sparse: no disk space is taken.
    const auto makeLarge = [&] {
        std::ofstream(zyk, std::ios::binary) << "theirs";
        fs::resize_file(zyk, kOverLimit);
    };
    const auto unchanged = [&](bool folder) {
        if (folder)
            return fs::is_directory(zyk + "/theirs");
        std::string head(6, '\0');
        std::ifstream(zyk, std::ios::binary).read(head.data(), 6);
        return fs::is_regular_file(zyk) && fs::file_size(zyk) == kOverLimit && head == "theirs";
    };
    CQuvaDoc* doc = Open(Jpg());
    ASSERT_NE(doc, nullptr);
    const long before = doc->GetImage()->GetNumROI();
    DrawArea(*doc, 40);

    m_saveAs = Dir("IR_0002.jpg");
    const struct {
        const char* name;
        bool folder;
        int answer;
    } cases[] = {
        {"a folder", true, IDYES},
        {"over the size limit, No", false, IDNO},
        {"over the size limit, Yes", false, IDYES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(zyk);
        c.folder ? makeFolder() : makeLarge();
        m_boxes.clear();
        m_flags.clear();
        m_answer = c.answer;
        const bool replaced = c.answer == IDYES && !c.folder;
        EXPECT_EQ(doc->DoSave({}, true), replaced);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_NE(m_boxes[0].find(zyk), std::string::npos) << m_boxes[0];
        EXPECT_NE(m_boxes[0].find(c.folder ? "not a regular file" : "file too large"),
                  std::string::npos)
            << m_boxes[0];
        EXPECT_NE(m_boxes[0].find("IR_0002.jpg"), std::string::npos) << m_boxes[0];
        // The folder's box only tells; the other asks, No focused.
        EXPECT_EQ(m_flags[0] & (MB_YESNO | MB_DEFBUTTON2),
                  c.folder ? 0u : unsigned(MB_YESNO | MB_DEFBUTTON2));
        EXPECT_EQ(fs::exists(Dir("IR_0002.jpg")), replaced);
        EXPECT_EQ(unchanged(c.folder), !replaced);
    }
    ASSERT_EQ(doc->GetPathName(), Dir("IR_0002.jpg"));
    EXPECT_EQ(AreasOnDisk(Dir("IR_0002.jpg")), before + 1);

    // Its own file, unreadable since: No keeps it, the window its areas.
    makeLarge();
    DrawArea(*doc, 80);
    m_boxes.clear();
    m_answer = IDNO;
    EXPECT_FALSE(doc->DoFileSave());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find("file too large"), std::string::npos) << m_boxes[0];
    EXPECT_TRUE(unchanged(false));
    EXPECT_TRUE(doc->IsAnalysisChanged());
    EXPECT_EQ(doc->GetImage()->GetNumROI(), before + 2);
}

// An analysis file that was there but not read when the image opened is
// neither replaced silently nor left silently at the close: the user is asked,
// No focused, or told why it cannot be written.
TEST_F(AnalysisFile, AnAnalysisFileNotReadAtOpenIsAskedAboutAtTheClose) {
    const struct {
        const char* name;
        bool folder;
        const char* reason;
    } cases[] = {
        {"not an analysis", false, "does not hold an analysis"},
        {"a folder", true, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Zyk());
        if (c.folder)
            fs::create_directories(Zyk() + "/theirs");
        else
            std::ofstream(Zyk(), std::ios::binary) << "theirs, not an analysis";
        const auto untouched = [&] {
            return c.folder ? fs::is_directory(Zyk() + "/theirs")
                            : ReadAll(Zyk()) == "theirs, not an analysis";
        };
        CQuvaDoc* flr = Open(Flr());
        ASSERT_NE(flr, nullptr);
        const long before = flr->GetImage()->GetNumROI();
        DrawArea(*flr, 10);
        const std::vector<ClosingDocument*> closing{flr};

        // Enter: the file stays. A folder cannot be written, so the window
        // stays with its area; another's file is left and the window closes.
        m_boxes.clear();
        m_flags.clear();
        m_answer = IDNO;
        EXPECT_EQ(CloseAllDocuments(closing), !c.folder);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_NE(m_boxes[0].find(Zyk()), std::string::npos) << m_boxes[0];
        EXPECT_NE(m_boxes[0].find(c.reason), std::string::npos) << m_boxes[0];
        EXPECT_EQ(m_flags[0] & (MB_YESNO | MB_DEFBUTTON2), unsigned(MB_YESNO | MB_DEFBUTTON2));
        EXPECT_TRUE(untouched());
        if (c.folder) {
            EXPECT_EQ(flr->GetImage()->GetNumROI(), before + 1);
            // With the folder gone, the next close writes.
            fs::remove_all(Zyk());
            m_boxes.clear();
            ExitWith(closing);
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(AreasOnDisk(Flr()), before + 1);
            continue;
        }
        m_template.RemoveDocument(flr);

        // Yes replaces it with the window's analysis.
        flr = Open(Flr());
        ASSERT_NE(flr, nullptr);
        DrawArea(*flr, 10);
        m_boxes.clear();
        m_answer = IDYES;
        ExitWith({flr});
        EXPECT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(AreasOnDisk(Flr()), before + 1);
    }
}

// A camera JPEG opened beside an analysis file it did not read and saved as
// another camera JPEG edits the copy, whose analysis file it wrote itself: the
// areas drawn since go there at the close and with every open image's
// analysis, nothing asked, and the file it did not read stays as it was.
TEST_F(AnalysisFile, AfterSaveAsTheAreasReachTheCopysOwnAnalysisFile) {
    const std::string theirs = "theirs, not an analysis";
    const struct {
        const char* name;
        bool close;
    } cases[] = {
        {"closed with Enter", true},
        {"every open image's analysis written", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Dir("copy.jpg"));
        fs::remove(Dir("copy.zyk"));
        std::ofstream(Zyk(), std::ios::binary) << theirs;
        CQuvaDoc* doc = Open(Jpg());
        ASSERT_NE(doc, nullptr);
        ASSERT_FALSE(doc->CanWriteZyk());
        const long before = doc->GetImage()->GetNumROI();
        m_saveAs = Dir("copy.jpg");
        ASSERT_TRUE(doc->DoSave({}, true));
        ASSERT_EQ(doc->GetPathName(), Dir("copy.jpg"));
        DrawArea(*doc, 10);

        Boxes enter({Boxes::kEnter, Boxes::kEnter});
        if (c.close) {
            EXPECT_TRUE(CloseAllDocuments(std::vector<ClosingDocument*>{doc}));
        } else {
            theApp.SaveAllZyk(0, false);
            // Written, the analysis is not written again at the close.
            ExitWith({doc});
        }
        EXPECT_TRUE(enter.texts.empty()) << enter.texts.front();
        EXPECT_EQ(AreasOnDisk(Dir("copy.jpg")), before + 1);
        EXPECT_EQ(ReadAll(Zyk()), theirs);
    }
}

// Whichever way a window takes another name, whether its analysis file holds
// something it did not read is found again from the file under the new name.
TEST_F(AnalysisFile, AWindowUnderAnotherNameTakesItsMarksFromTheNewFile) {
    ASSERT_NO_FATAL_FAILURE(SaveThermalAndMosaic(8, 6, "tile.sit"));
    fs::copy_file(Flr(), Dir("IR_0002.flr"));
    fs::copy_file(Flr(), Dir("IR_0003.flr"));

    const auto saveAs = [this](const std::string& name) {
        return [this, name](CQuvaDoc& doc) {
            m_saveAs = Dir(name);
            EXPECT_TRUE(doc.DoSave({}, true));
        };
    };
    const auto change = [this](const std::string& name) {
        return [this, name](CQuvaDoc& doc) { EXPECT_TRUE(doc.OnChangeDocument(Dir(name))); };
    };
    const struct {
        const char* name;
        std::string opened;
        std::vector<std::string> notAnalyses;
        std::string folder;
        std::function<void(CQuvaDoc&)> rename;
        std::string renamed;
        bool markedBefore, markedAfter;
    } cases[] = {
        {"camera JPEG saved as another",
         Jpg(),
         {"IR_0001.zyk"},
         {},
         saveAs("copy.jpg"),
         "copy.jpg",
         true,
         false},
        {"mosaic saved where a folder has the analysis file's name",
         Dir("m1.sit"),
         {},
         "m2.zyk",
         saveAs("m2.eir"),
         "m2.eir",
         false,
         true},
        {"mosaic saved away from an analysis not read",
         Dir("m1.sit"),
         {"m1.zyk"},
         {},
         saveAs("m3.eir"),
         "m3.eir",
         true,
         false},
        {"another image into the window",
         Jpg(),
         {"IR_0001.zyk"},
         {},
         change("IR_0002.flr"),
         "IR_0002.flr",
         true,
         false},
        {"another image whose analysis is not read",
         Dir("IR_0003.flr"),
         {"IR_0002.zyk"},
         {},
         change("IR_0002.flr"),
         "IR_0002.flr",
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* zyk : {"IR_0001.zyk", "IR_0002.zyk", "IR_0003.zyk", "m1.zyk", "m2.zyk",
                                "m3.zyk", "copy.zyk", "copy.jpg", "m2.eir", "m3.eir"})
            fs::remove_all(Dir(zyk));
        for (const std::string& zyk : c.notAnalyses)
            std::ofstream(Dir(zyk), std::ios::binary) << "theirs, not an analysis";
        if (!c.folder.empty())
            fs::create_directories(Dir(c.folder) + "/theirs");
        CQuvaDoc* doc = Open(c.opened);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(!doc->CanWriteZyk(), c.markedBefore);

        Boxes told;
        c.rename(*doc);
        ASSERT_EQ(doc->GetPathName(), Dir(c.renamed));
        EXPECT_EQ(!doc->CanWriteZyk(), c.markedAfter);
        m_template.RemoveDocument(doc);
    }
}

// What the keeper recorded of the file a window showed before is not its own
// any more: saved back under the old name, the analysis file it did not read
// there is asked about, No focused, and Enter keeps it.
TEST_F(AnalysisFile, SavedBackUnderItsOldNameTheFileNotReadThereIsAskedAbout) {
    const std::string theirs = "theirs, not an analysis";
    std::ofstream(Zyk(), std::ios::binary) << theirs;
    CQuvaDoc* doc = Open(Jpg());
    ASSERT_NE(doc, nullptr);
    m_saveAs = Dir("copy.jpg");
    ASSERT_TRUE(doc->DoSave({}, true));
    DrawArea(*doc, 10);

    Boxes enter({Boxes::kEnter});
    m_saveAs = Jpg();
    EXPECT_FALSE(doc->DoSave({}, true));
    ASSERT_EQ(enter.texts.size(), 1u);
    EXPECT_NE(enter.texts[0].find(Zyk()), std::string::npos) << enter.texts[0];
    EXPECT_EQ(enter.flags[0] & (MB_YESNO | MB_DEFBUTTON2), unsigned(MB_YESNO | MB_DEFBUTTON2));
    EXPECT_EQ(ReadAll(Zyk()), theirs);
    EXPECT_EQ(doc->GetPathName(), Dir("copy.jpg"));
}

// File > Save under the window's own name, of a camera JPEG, a thermal file
// or a mosaic written again whole: an analysis file that was there but not
// read at the open is asked about, No focused. Enter keeps the file and the
// window its area, asked about again at the close; Yes writes the area there.
// A folder of that name is refused with its reason.
TEST_F(AnalysisFile, SavedUnderItsOwnNameAnAnalysisFileNotReadIsAskedAbout) {
    // A mosaic is written again whole under its own name.
    ASSERT_NO_FATAL_FAILURE(SaveThermalAndMosaic(64, 48, "own.sit"));
    const std::string theirs = "theirs, not an analysis";
    const struct {
        const char* name;
        std::string image, zyk;
        bool folder;
        int answer;
    } cases[] = {
        {"camera JPEG, Enter", Jpg(), Zyk(), false, Boxes::kEnter},
        {"camera JPEG, Yes", Jpg(), Zyk(), false, IDYES},
        {"camera JPEG, a folder", Jpg(), Zyk(), true, IDYES},
        {"thermal file, Enter", Dir("own.sit"), Dir("own.zyk"), false, Boxes::kEnter},
        {"thermal file, Yes", Dir("own.sit"), Dir("own.zyk"), false, IDYES},
        {"thermal file, a folder", Dir("own.sit"), Dir("own.zyk"), true, IDYES},
        {"mosaic, Enter", Dir("m1.sit"), Dir("m1.zyk"), false, Boxes::kEnter},
        {"mosaic, Yes", Dir("m1.sit"), Dir("m1.zyk"), false, IDYES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(c.zyk);
        if (c.folder)
            fs::create_directories(c.zyk + "/theirs");
        else
            std::ofstream(c.zyk, std::ios::binary) << theirs;
        const auto untouched = [&] {
            return c.folder ? fs::is_directory(c.zyk + "/theirs") : ReadAll(c.zyk) == theirs;
        };
        CQuvaDoc* doc = Open(c.image);
        ASSERT_NE(doc, nullptr);
        const long before = doc->GetImage()->GetNumROI();
        DrawArea(*doc, 10);

        const bool replaced = c.answer == IDYES && !c.folder;
        {
            Boxes save({c.answer});
            EXPECT_EQ(doc->DoFileSave(), replaced);
            ASSERT_EQ(save.texts.size(), 1u);
            EXPECT_NE(save.texts[0].find(c.zyk), std::string::npos) << save.texts[0];
            EXPECT_NE(
                save.texts[0].find(c.folder ? "not a regular file" : "does not hold an analysis"),
                std::string::npos)
                << save.texts[0];
            // The folder's box only tells; the other asks, No focused.
            EXPECT_EQ(save.flags[0] & (MB_YESNO | MB_DEFBUTTON2),
                      c.folder ? 0u : unsigned(MB_YESNO | MB_DEFBUTTON2));
        }
        EXPECT_EQ(untouched(), !replaced);
        if (replaced) {
            // Written, the close has nothing to ask.
            Boxes none;
            ExitWith({doc});
            EXPECT_TRUE(none.texts.empty()) << none.texts.front();
            EXPECT_EQ(AreasOnDisk(c.image), before + 1);
            continue;
        }
        EXPECT_EQ(doc->GetImage()->GetNumROI(), before + 1);
        EXPECT_TRUE(doc->IsAnalysisChanged());
        if (c.folder) {
            m_template.RemoveDocument(doc);
            continue;
        }
        Boxes close({Boxes::kEnter});
        ExitWith({doc});
        ASSERT_EQ(close.texts.size(), 1u);
        EXPECT_NE(close.texts[0].find(c.zyk), std::string::npos) << close.texts[0];
        EXPECT_TRUE(untouched());
    }
}

// Saved as another image under the same analysis file's name (the camera
// JPEG as .jpeg or .JPG, the mosaic as .eir), an analysis file that was there
// but not read at the open is asked about as the save under the window's own
// name asks, No focused. Enter keeps the file's bytes, writes no image and
// leaves the window its name and areas; Yes writes the copy and its analysis.
TEST_F(AnalysisFile, SavedAsAnotherImageOfTheSameAnalysisFileTheFileNotReadIsAskedAbout) {
    ASSERT_NO_FATAL_FAILURE(SaveThermalAndMosaic(64, 48, "tile.sit"));
    const std::string theirs = "theirs, not an analysis";
    ZykData small;
    small.imageWidth = 8;
    small.imageHeight = 6;
    const std::vector<std::uint8_t> smallBytes = SerializeZyk(small);
    const std::string otherSize(smallBytes.begin(), smallBytes.end());
    std::string newer = otherSize;
    newer[8] = 2;
    const struct {
        const char* name;
        std::string image, target, zyk, content;
    } cases[] = {
        {"camera JPEG as .jpeg, another program's file", Jpg(), Dir("IR_0001.jpeg"), Zyk(), theirs},
        {"camera JPEG as .JPG, another image size", Jpg(), Dir("IR_0001.JPG"), Zyk(), otherSize},
        {"camera JPEG as .jpeg, a newer version's", Jpg(), Dir("IR_0001.jpeg"), Zyk(), newer},
        {"mosaic as .eir, another program's file", Dir("m1.sit"), Dir("m1.eir"), Dir("m1.zyk"),
         theirs},
        {"mosaic as .eir, another image size", Dir("m1.sit"), Dir("m1.eir"), Dir("m1.zyk"),
         otherSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(c.target);
        std::ofstream(c.zyk, std::ios::binary) << c.content;
        CQuvaDoc* doc = Open(c.image);
        ASSERT_NE(doc, nullptr);
        ASSERT_FALSE(doc->CanWriteZyk());
        const long before = doc->GetImage()->GetNumROI();
        DrawArea(*doc, 10);
        m_saveAs = c.target;
        const auto asked = [&](const Boxes& boxes) {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_NE(boxes.texts[0].find(c.zyk), std::string::npos) << boxes.texts[0];
            EXPECT_NE(boxes.texts[0].find("does not hold an analysis"), std::string::npos)
                << boxes.texts[0];
            EXPECT_EQ(boxes.flags[0] & (MB_YESNO | MB_DEFBUTTON2),
                      unsigned(MB_YESNO | MB_DEFBUTTON2));
        };
        {
            Boxes enter({Boxes::kEnter});
            EXPECT_FALSE(doc->DoSave({}, true));
            asked(enter);
        }
        EXPECT_EQ(ReadAll(c.zyk), c.content);
        EXPECT_FALSE(fs::exists(c.target));
        EXPECT_EQ(doc->GetPathName(), c.image);
        EXPECT_EQ(doc->GetImage()->GetNumROI(), before + 1);
        EXPECT_TRUE(doc->IsAnalysisChanged());
        {
            Boxes yes({IDYES});
            EXPECT_TRUE(doc->DoSave({}, true));
            asked(yes);
        }
        EXPECT_EQ(doc->GetPathName(), c.target);
        EXPECT_NE(ReadAll(c.zyk), c.content);
        Boxes none;
        ExitWith({doc});
        EXPECT_TRUE(none.texts.empty()) << none.texts.front();
        EXPECT_EQ(AreasOnDisk(c.target), before + 1);
    }
}

// A window that takes a name (here the dishomogeneity window of IR_0001.flr,
// IR_0001_DO.eir) judges the analysis file under it by the open's own rule:
// one with an emissivity or background the temperatures cannot follow is
// marked as not read, as when an image of that name is opened.
TEST_F(AnalysisFile, AWindowTakingANameJudgesItsAnalysisFileAsTheOpenDoes) {
    std::vector<std::uint8_t> analysis;
    {
        CQuvaDoc* flr = Open(Flr());
        ASSERT_NE(flr, nullptr);
        ASSERT_TRUE(flr->GetImage()->GetZYKBytes(analysis));
        m_template.RemoveDocument(flr);
    }
    const std::string zyk = Dir("IR_0001_DO.zyk");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double emissivity, background;
        bool marked;
    } cases[] = {
        {"usable, another emissivity", 0.5, 20.0, false},
        {"emissivity 0", 0.0, 20.0, true},
        {"emissivity above 1", 1.5, 20.0, true},
        {"emissivity not a number", nan, 20.0, true},
        {"background below absolute zero", 0.9, -300.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZykData data;
        std::string error;
        ASSERT_TRUE(ParseZyk(analysis, data, error)) << error;
        data.quva.SetEmissivity(c.emissivity);
        data.quva.SetAmbientTemp(c.background);
        const std::vector<std::uint8_t> bytes = SerializeZyk(data);
        std::ofstream(zyk, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

        // Opened: an image of the same size under that name.
        fs::copy_file(Flr(), Dir("IR_0001_DO.flr"), fs::copy_options::overwrite_existing);
        CQuvaDoc* opened = Open(Dir("IR_0001_DO.flr"));
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(!opened->CanWriteZyk(), c.marked);
        m_template.RemoveDocument(opened);
        fs::remove(Dir("IR_0001_DO.flr"));

        CQuvaDoc* source = Open(Flr());
        ASSERT_NE(source, nullptr);
        source->m_gridSize = 8;
        CQuvaDoc* named = source->OnDishomogeneous();
        ASSERT_NE(named, nullptr);
        ASSERT_EQ(named->GetZykFile(), zyk);
        EXPECT_EQ(!named->CanWriteZyk(), c.marked);
        m_template.RemoveDocument(named);
        m_template.RemoveDocument(source);
    }
}

// A sequence's snapshot is a new image: an analysis file already under its
// name is another's, kept unless the user says Yes, and then nothing is written.
TEST_F(AnalysisFile, OneKeeperSnapshotAsksBeforeReplacingAnotherImagesAnalysis) {
    const std::string path = Dir("walk.svx");
    seqfix::WriteSvx(path, 320, 240, 10, 0, 4);
    CQuvaDoc* seq = Open(path);
    ASSERT_NE(seq, nullptr);
    ASSERT_TRUE(seq->IsSVT());
    // Saved by the windows of walk_SnapNN.flr: whatever number the
    // snapshot takes, its analysis file is there.
    const std::string theirs = ReadAll(Dir("IR_0001.jpg")).substr(0, 64);
    for (int n = 1; n < 200; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "walk_Snap%02d.zyk", n);
        std::ofstream(Dir(name), std::ios::binary) << theirs;
    }
    auto snapshots = [this] {
        int eir = 0;
        for (const auto& entry : fs::directory_iterator(Dir()))
            eir += entry.path().extension() == ".eir";
        return eir;
    };
    auto untouched = [this, &theirs] {
        int same = 0;
        for (const auto& entry : fs::directory_iterator(Dir()))
            same += entry.path().extension() == ".zyk" && ReadAll(entry.path()) == theirs;
        return same;
    };
    m_answer = IDNO;
    seq->OnSnapshot();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find("walk_Snap"), std::string::npos) << m_boxes[0];
    EXPECT_EQ(snapshots(), 0);
    EXPECT_EQ(untouched(), 199);

    m_answer = IDYES;
    seq->OnSnapshot();
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(snapshots(), 1);
    EXPECT_EQ(untouched(), 198);
}

int FailRename(const char*, const char*) {
    errno = EIO;
    return -1;
}

// A failed analysis write is said in the interface's language: the program's
// own words from the string table, the system's reason as the system gives it.
TEST_F(AnalysisFile, AFailedAnalysisWriteIsSaidInTheInterfacesLanguage) {
    const long before = AreasOnDisk(Flr());
    CQuvaDoc* flr = Open(Flr());
    ASSERT_NE(flr, nullptr);
    DrawArea(*flr, 10);
    const std::string reason = std::strerror(EIO);
    const struct {
        unsigned short language;
        std::string said;
    } cases[] = {
        {kLangEnglish,
         "The analysis file " + Zyk() + " of IR_0001.flr cannot be written:\n" + reason + "\n"},
        {kLangItalian,
         "Il file di analisi " + Zyk() + " di IR_0001.flr non si può scrivere:\n" + reason + "\n"},
    };
    m_answer = IDNO;
    const std::vector<ClosingDocument*> closing{flr};
    const RenameCall previous = SetRenameCall(&FailRename);
    for (const auto& c : cases) {
        SetThreadUiLanguage(c.language);
        m_boxes.clear();
        EXPECT_FALSE(CloseAllDocuments(closing));
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_TRUE(m_boxes[0].starts_with(c.said)) << m_boxes[0];
    }
    SetRenameCall(previous);
    SetThreadUiLanguage(kLangEnglish);
    m_answer = IDYES;
    ExitWith(closing);
    EXPECT_EQ(AreasOnDisk(Flr()), before + 1);
}

// Adding the image to the project writes its analysis first; when that write
// fails the user is told once, of the analysis file and why, and the image
// is still added.
TEST_F(AnalysisFile, AddingAnImageWhoseAnalysisCannotBeWrittenSaysSoOnce) {
    CQuvaDoc* flr = Open(Flr());
    ASSERT_NE(flr, nullptr);
    DrawArea(*flr, 10);
    const std::string reason = std::strerror(EIO);
    const struct {
        unsigned short language;
        std::string said;
    } cases[] = {
        {kLangEnglish, "Error saving File: \n" + Zyk() + "\nCannot write " + Zyk() + ": " + reason},
        {kLangItalian, "Impossibile salvare il File: \n" + Zyk() + "\nImpossibile scrivere " +
                           Zyk() + ": " + reason},
    };
    const RenameCall previous = SetRenameCall(&FailRename);
    for (const auto& c : cases) {
        SetThreadUiLanguage(c.language);
        theApp.m_project = std::make_shared<Project>();
        m_boxes.clear();
        flr->OnProjectAddFile();
        EXPECT_EQ(m_boxes, std::vector<std::string>{c.said});
        EXPECT_EQ(theApp.m_project->GetFileCount(), 1);
    }
    SetRenameCall(previous);
    SetThreadUiLanguage(kLangEnglish);
    theApp.m_project.reset();
    EXPECT_FALSE(fs::exists(Zyk()));
    ExitWith({flr});
}

} // namespace
