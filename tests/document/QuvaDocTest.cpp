/*
 * Google Test suite that drives CQuvaDoc through the document template m_template from
 * DocumentFixture. It covers opening ordinary pictures, thermal files, sequences and videos,
 * saving under each type, and the rules that refuse a save or turn it into a copy. The QuvaDoc
 * fixture replaces the status-pane and file-name-prompt hooks of FakeWindows with lambdas. These
 * record pane texts and proposed names and pop scripted answers from m_answers, while a Boxes
 * guard swaps the global message-box handler for one that records each text and returns a fixed
 * answer. Inputs are built in the fixture's folder through Dir, using Picture, Fixture, Converted
 * and Touch. TearDown clears the JPEG tagger, and tests that change the UI language or the log
 * switch it back themselves.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/CxIOFile.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/ClosingDocument.h"
#include "document/ImageToQImage.h"
#include "document/MosaicRebuild.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "support/DocumentFixture.h"
#include "support/FakeAppWindows.h"
#include "support/FileSizeLimit.h"
#include "support/RunProgram.h"
#include "support/SequenceFiles.h"
#include "support/VideoFiles.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

// Answers every message box and keeps its text.
struct Boxes {
    // The lambda captures this, so a Boxes must stay where it was built; copying or moving one
    // would leave the installed handler pointing at the old object. Every box gets the same
    // answer, IDOK unless another is given.
    explicit Boxes(int answer = IDOK) {
        previous = SetMessageBoxHandler([this, answer](const std::string& text, unsigned) {
            texts.push_back(text);
            return answer;
        });
    }
    // Putting back the handler that was active on construction lets guards nest: in
    // SidecarNameOpensTheLastImageTwinAndTakesItsPath, `more` hands control back to `boxes` when
    // it goes out of scope.
    ~Boxes() { SetMessageBoxHandler(previous); }
    // Message texts in the order the boxes were shown; tests clear it to count only the boxes of
    // one step.
    std::vector<std::string> texts;
    MessageBoxHandler previous;
};

// Builds a 24-bit picture whose colour depends on position, so swapped rows or columns show up.
// For example, pixel (2,1) gets red 60, green 40 and blue 200; red and green wrap in uint8 past
// x=8 or y=6.
CxImage Picture(std::uint32_t w = 8, std::uint32_t h = 6) {
    CxImage image;
    image.Create(w, h, 24);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            image.SetPixelColor(long(x), long(y),
                                RGBQUAD{std::uint8_t(x * 30), std::uint8_t(y * 40), 200, 0});
    return image;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, because
// the stream iterator starts at its end.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Creates or truncates the file and writes the given bytes; the default single byte makes a file
// that exists and is not empty.
void Touch(const std::string& path, const std::string& bytes = "x") {
    std::ofstream(path, std::ios::binary) << bytes;
}

class QuvaDoc : public DocumentFixture {
protected:
    // Hooks are installed after the base SetUp so they replace whatever defaults DocumentFixture
    // gives FakeWindows.
    void SetUp() override {
        DocumentFixture::SetUp();
        // Keeps only the latest text per pane index; tests read panes 2 to 5 after an open or a
        // zoom change.
        FakeWindows().setPaneText = [this](int pane, const std::string& text) {
            m_panes[pane] = text;
        };
        // Models the save dialog: each call records the proposed name and type (-1 when no type
        // pointer is passed), then consumes one queued answer. An empty queue means the user
        // cancelled, so DoSave with no answers queued returns false.
        FakeWindows().promptImageFileName = [this](std::string& path, unsigned, bool, int* type) {
            m_proposed.push_back(path);
            m_proposedType = type ? *type : -1;
            if (m_answers.empty())
                return false;
            path = m_answers.front();
            m_answers.erase(m_answers.begin());
            return true;
        };
    }
    // Tests install taggers whose lambdas capture test locals, so the tagger must be cleared
    // before those locals are gone and before the next test saves a JPEG.
    void TearDown() override {
        CQuvaDoc::SetJpegTagger({});
        DocumentFixture::TearDown();
    }

    // Saves a copy because Save is called on a non-const image. The path is returned even when the
    // save fails, so a later open fails with the library's error already reported.
    std::string Fixture(const std::string& name, int type, const CxImage& image = Picture()) {
        CxImage copy(image);
        EXPECT_TRUE(copy.Save(Dir(name), type)) << name << ": " << copy.GetLastError();
        return Dir(name);
    }
    // Formats the library only reads are made by ImageMagick from a BMP.
    std::string Converted(const std::string& name, const std::string& coder) {
        // The intermediate BMP gets its own ".src.bmp" name so it never collides with the target,
        // and it is removed once converted.
        const std::string bmp = Fixture(name + ".src.bmp", 4);
        // The "coder:" prefix makes convert pick the output format from the coder, not from the
        // file's extension; for example, "a.jpc" is written with the J2K coder.
        const ProgramRun convert = RunProgram({"convert", bmp, coder + ":" + Dir(name)});
        EXPECT_TRUE(convert.Ok()) << "convert: " << convert.Failure();
        fs::remove(bmp);
        return Dir(name);
    }

    // Last text shown in each status pane, keyed by pane index.
    std::map<int, std::string> m_panes;
    // Every name the save dialog was opened with, in order; tests compare its length before and
    // after a save to learn whether the dialog appeared.
    std::vector<std::string> m_proposed;
    // Queue of dialog answers, consumed from the front, one per prompt.
    std::vector<std::string> m_answers;
    // Type passed to the latest prompt, or -1 if none was passed.
    int m_proposedType = -1;
};

// Each format must open with no box and set type, size, path, title, the front of the recent list
// and the status panes. The table pairs each file with its type code and the text expected in pane
// 3.
TEST_F(QuvaDoc, OpensEveryOrdinaryFormatWithStatusAndRecentEntry) {
    const struct {
        const char* name;
        int type;
        const char* pane3;
        const char* coder; // made by ImageMagick when set
    } cases[] = {
        {"a.bmp", 4, "BMP", nullptr},  {"a.gif", 5, "GIF", nullptr}, {"a.jpg", 6, "JPG", nullptr},
        {"a.tif", 7, "TIF", nullptr},  {"a.png", 8, "PNG", nullptr}, {"a.tga", 9, "TGA", nullptr},
        {"a.pcx", 10, "PCX", nullptr}, {"a.jp2", 12, "JP2", "JP2"},  {"a.jpc", 13, "JPC", "J2K"},
        {"a.pgx", 14, "PGX", "PGX"},   {"a.ppm", 15, "PNM", "PPM"},  {"a.ras", 16, "RAS", "SUN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases with a coder are formats the library only reads, so ImageMagick makes them; the
        // others are written by CxImage itself.
        const std::string path = c.coder ? Converted(c.name, c.coder) : Fixture(c.name, c.type);
        Boxes boxes;
        // Cleared so the panes checked come only from this case's open.
        m_panes.clear();
        CQuvaDoc* doc = m_template.OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr) << (boxes.texts.empty() ? "" : boxes.texts[0]);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(doc->m_imgType, c.type);
        EXPECT_EQ(doc->GetImageSize(), (SIZE{8, 6}));
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_EQ(doc->GetTitle(), c.name);
        EXPECT_EQ(m_template.RecentFiles().Entries().front(), path);
        EXPECT_EQ(m_panes[3], c.pane3);
        // Only the size prefix of pane 4 is checked; the text after the second "x" is left
        // unchecked.
        EXPECT_EQ(m_panes[4].substr(0, 5), "(8x6x");
        EXPECT_EQ(m_panes[5], "Zoom: 100 %");
        // rfind with position 0 is a prefix test; the timing value after the label varies between
        // runs.
        EXPECT_EQ(m_panes[2].rfind("Time (s): ", 0), 0u);
        EXPECT_EQ(ImageToQImage(*doc->GetImage()).size(), QSize(8, 6));
    }
    // Twelve distinct files were opened, yet the recent list keeps only five entries.
    EXPECT_EQ(m_template.RecentFiles().Entries().size(), 5u);
}

TEST_F(QuvaDoc, ExtensionThatLiesOpensByContent) {
    // PNG bytes are saved under a .jpg name, so the open must detect the format from the content
    // rather than from the extension.
    CxImage png = Picture(5, 4);
    ASSERT_TRUE(png.Save(Dir("photo.jpg"), 8));
    Boxes boxes;
    CQuvaDoc* doc = m_template.OpenDocumentFile(Dir("photo.jpg"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetImageSize(), (SIZE{5, 4}));
    // Rows stay in order through the bottom-up store: top-left pixel.
    const QImage shown = ImageToQImage(*doc->GetImage());
    // With height 4, row index 3 is the top row in CxImage's bottom-up coordinates, so it must
    // match row 0 of the QImage.
    const RGBQUAD topLeft = png.GetPixelColor(0, 3);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(topLeft.rgbRed, topLeft.rgbGreen, topLeft.rgbBlue));
}

TEST_F(QuvaDoc, RefusedAndUnreadableFiles) {
    // A .png name holding text: recognised by name, it fails in the decoder and must report.
    Touch(Dir("broken.png"), "not a picture at all");
    Touch(Dir("notes.xyz"));
    Touch(Dir("lonely.zyk"));
    Touch(Dir("clip.avi"));
    {
        Boxes boxes;
        EXPECT_EQ(m_template.OpenDocumentFile(Dir("broken.png")), nullptr);
        ASSERT_EQ(boxes.texts.size(), 1u);
        // The message starts with the bracketed path and a newline; the next check requires more
        // text after it, the decoder's reason.
        EXPECT_EQ(boxes.texts[0].rfind("Error opening file: [" + Dir("broken.png") + "]\n", 0), 0u);
        EXPECT_GT(boxes.texts[0].size(),
                  ("Error opening file: [" + Dir("broken.png") + "]\n").size());
    }
    // An unknown extension, a .zyk with no image twin, and a file that does not exist all fail
    // without a box.
    for (const char* silent : {"notes.xyz", "lonely.zyk", "missing.bmp.xyz"}) {
        Boxes boxes;
        EXPECT_EQ(m_template.OpenDocumentFile(Dir(silent)), nullptr) << silent;
        EXPECT_TRUE(boxes.texts.empty()) << silent;
    }
    {
        // A video no frame comes from still opens, silently: its player shows it.
        Boxes boxes;
        CQuvaDoc* video = m_template.OpenDocumentFile(Dir("clip.avi"), false);
        ASSERT_NE(video, nullptr);
        EXPECT_TRUE(video->IsAVI());
        EXPECT_TRUE(boxes.texts.empty());
        m_template.RemoveDocument(video);
    }
    // None of these opens leaves a document open or an entry on the recent list.
    EXPECT_TRUE(m_template.GetDocuments().empty());
    EXPECT_TRUE(m_template.RecentFiles().Entries().empty());
}

TEST_F(QuvaDoc, SidecarNameOpensTheLastImageTwinAndTakesItsPath) {
    // Both twins are unreadable here, so the message names the one chosen.
    Touch(Dir("a.sit"), "garbage");
    // Both twins exist but neither decodes, so the error names whichever twin the document picked,
    // here the .eir one.
    Touch(Dir("a.eir"), "garbage");
    Boxes boxes;
    // The sidecar extension is given in upper case and is still taken as a sidecar.
    EXPECT_EQ(m_template.OpenDocumentFile(Dir("a.ZYK")), nullptr);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("Error opening file: [" + Dir("a.eir") + "]", 0), 0u);

    // A readable twin: the document goes by the image's name, not the sidecar's.
    CxImage bmp = Picture();
    ASSERT_TRUE(bmp.Save(Dir("b.sit"), 4));
    // A document built on the stack, outside the template, calling OnOpenDocument directly; only
    // the path it settled on is checked, not the result.
    CQuvaDoc doc;
    // Nested guard, so boxes from this open do not land in the first guard's texts.
    Boxes more;
    doc.OnOpenDocument(Dir("b.zyk"));
    EXPECT_EQ(doc.GetOpenedPath(), Dir("b.sit"));
}

TEST_F(QuvaDoc, MultiFrameFileAsksAndOpensOneWindowPerFrame) {
    // Frames of different sizes let each window be matched to its own frame, for example the third
    // document to 6x6.
    CxImage a = Picture(4, 4), b = Picture(5, 5), c = Picture(6, 6);
    CxImage* frames[] = {&a, &b, &c};
    {
        // The block ends the writer's lifetime before the file is opened as a document.
        CxIOFile file;
        ASSERT_TRUE(file.Open(Dir("pages.tif").c_str(), "wb"));
        std::string error;
        // Type code 7 is the one the first test pairs with TIF.
        ASSERT_TRUE(CxImage::EncodeFrames(&file, frames, 3, 7, error)) << error;
    }
    // The frame-count question is answered with OK once and with Cancel once; Cancel still opens
    // the first frame, but no others.
    for (const int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        Boxes boxes(answer);
        CQuvaDoc* first = m_template.OpenDocumentFile(Dir("pages.tif"));
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "File con 3 immagini. Procedo?");
        const auto docs = m_template.GetDocuments();
        if (answer == IDOK) {
            ASSERT_EQ(docs.size(), 3u);
            EXPECT_EQ(docs[1]->GetTitle(), "pages.tif (2)");
            EXPECT_EQ(docs[2]->GetTitle(), "pages.tif (3)");
            EXPECT_EQ(docs[2]->GetImageSize(), (SIZE{6, 6}));
            // Extra frames have no path, which is why the recent list holds one entry for the
            // whole file.
            EXPECT_TRUE(docs[1]->GetPathName().empty());
        } else {
            EXPECT_EQ(docs.size(), 1u);
        }
        EXPECT_EQ(first->GetImageSize(), (SIZE{4, 4}));
        EXPECT_EQ(m_template.RecentFiles().Entries().size(), 1u);
        // Every window is closed so the second answer starts with an empty template.
        while (!m_template.GetDocuments().empty())
            m_template.RemoveDocument(m_template.GetDocuments().back());
    }
}

TEST_F(QuvaDoc, SavesBackUnderEveryWritableType) {
    // One source document is re-saved under every type in turn; each DoSave with an empty path
    // acts as Save As and takes the single queued answer.
    const std::string source = Fixture("src.png", 8);
    Boxes boxes;
    CQuvaDoc* doc = m_template.OpenDocumentFile(source);
    ASSERT_NE(doc, nullptr);
    const struct {
        const char* name;
        int type;
    } cases[] = {{"o.bmp", 4}, {"o.jpg", 6},  {"o.tif", 7}, {"o.png", 8},
                 {"o.tga", 9}, {"o.pcx", 10}, {"o.gif", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh one-answer queue per case, so a stray second prompt would get a cancel.
        m_answers = {Dir(c.name)};
        ASSERT_TRUE(doc->DoSave({}, true));
        EXPECT_EQ(doc->GetPathName(), Dir(c.name));
        CxImage back;
        ASSERT_TRUE(back.Load(Dir(c.name), c.type)) << back.GetLastError();
        EXPECT_EQ(back.GetWidth(), 8u);
        EXPECT_EQ(back.GetType(), c.type);
    }
    // Only the GIF of a 24-bit picture gives the true-colour notice.
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The GIF case comes last, so the only box in the loop comes from it, and only its start is
    // compared.
    EXPECT_EQ(boxes.texts[0].rfind("The image was saved as a true-colour GIF.", 0), 0u);
    // File > Save of a writable type goes without a dialog.
    const auto asked = m_proposed.size();
    EXPECT_TRUE(doc->DoSave(doc->GetPathName(), true));
    EXPECT_EQ(m_proposed.size(), asked);
}

TEST_F(QuvaDoc, SaveRuleTable) {
    const std::string source = Fixture("photo.jpg", 6);
    Boxes boxes;
    CQuvaDoc* doc = m_template.OpenDocumentFile(source);
    ASSERT_NE(doc, nullptr);
    boxes.texts.clear();
    // A sequence extension, a video extension and an unknown one are all refused before anything
    // is written, and without a box.
    for (const char* refused : {"x.xyz", "x.avi", "x.svt"}) {
        EXPECT_FALSE(doc->OnSaveDocument(Dir(refused))) << refused;
        EXPECT_FALSE(fs::exists(Dir(refused)));
    }
    EXPECT_TRUE(boxes.texts.empty());

    // A photo under a thermal name: the notice, nothing written, and the
    // document keeps its own name.
    m_answers = {Dir("photo.sit")};
    EXPECT_FALSE(doc->DoSave({}, true));
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The exact notice text, in Italian; the save stops at this rule, so photo.sit is never
    // created.
    EXPECT_EQ(boxes.texts[0], "Non è previsto il salvataggio di file SIT/SAT/FLR standard\n");
    EXPECT_FALSE(fs::exists(Dir("photo.sit")));
    EXPECT_EQ(doc->GetPathName(), source);
}

TEST_F(QuvaDoc, SaveAsProposesTitleOrNuovaImgAndCancelChangesNothing) {
    // A new document holding an image tagged with type 6 but no path, so Save As has only the
    // title to propose.
    CQuvaDoc* doc = m_template.CreateNewDocument();
    doc->SetImage(std::make_unique<CxImage>(Picture()));
    doc->m_image->SetType(6);
    doc->SetTitle("50% off");
    // The '%' in the title makes the prompt propose "NuovaImg"; no answer is queued, so both saves
    // are cancels.
    EXPECT_FALSE(doc->DoSave({}, true));
    doc->SetTitle("wall.bmp");
    EXPECT_FALSE(doc->DoSave({}, true));
    // "wall.bmp" is proposed as "wall": the title's extension is dropped.
    EXPECT_EQ(m_proposed, (std::vector<std::string>{"NuovaImg", "wall"}));
    // The proposed type follows the image's own type, not the extension in the title.
    EXPECT_EQ(m_proposedType, 6);
    EXPECT_TRUE(doc->GetPathName().empty());
}

TEST_F(QuvaDoc, FailedSaveLeavesTheOldFileAndReports) {
    const std::string source = Fixture("keep.bmp", 4);
    const std::string before = ReadAll(source);
    Boxes boxes;
    CQuvaDoc* doc = m_template.OpenDocumentFile(source);
    ASSERT_NE(doc, nullptr);
    // The folder does not exist, so the write fails before anything lands on disk.
    const std::string nowhere = Dir("no/such/folder/out.png");
    EXPECT_FALSE(doc->OnSaveDocument(nowhere));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("Error saving File: \n" + nowhere + "\n", 0), 0u)
        << boxes.texts[0];
    // A failed save keeps the document's old name, and the next check proves the old file's bytes
    // are untouched.
    EXPECT_EQ(doc->GetPathName(), source);
    EXPECT_EQ(ReadAll(source), before);
}

// Whatever stops a save, the user is told why as well as what.
TEST_F(QuvaDoc, EverySaveErrorGivesItsReason) {
    const std::string picture = Fixture("keep.bmp", 4);
    const std::string before = ReadAll(picture);
    // ORX_TESTDATA_DIR comes from the build; the thermal frame is copied so the test folder can
    // gain sidecars without touching the shared data.
    fs::copy_file(ORX_TESTDATA_DIR "/thermal/fff/frame_000000.fff", Dir("cam.fff"));
    Boxes boxes;
    CQuvaDoc* plain = m_template.OpenDocumentFile(picture);
    CQuvaDoc* thermal = m_template.OpenDocumentFile(Dir("cam.fff"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(thermal, nullptr);
    // A folder that refuses the write even to root: a file stands where the
    // folder should be, so no temporary file can be made in it.
    const std::string noFolder = picture + "/";
    const struct {
        const char* how;
        CQuvaDoc* doc;
        std::string path;
        bool tagged;
        bool full; // writes beyond a few bytes fail, as on a full disk
        int error;
    } cases[] = {
        {"picture", plain, noFolder + "out.png", false, false, ENOTDIR},
        {"tagged JPEG", plain, noFolder + "out.jpg", true, false, ENOTDIR},
        {"copy of a thermal image", thermal, noFolder + "cam.jpg", true, false, ENOTDIR},
        {"picture on a full disk", plain, Dir("full.png"), false, true, EFBIG},
        {"copy on a full disk", thermal, Dir("full.jpg"), true, true, EFBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Cleared per case so only this case's box is checked. A tagger that always succeeds
        // drives JPEG saves past tagging to the write that fails; the other cases run with no
        // tagger.
        boxes.texts.clear();
        if (c.tagged)
            CQuvaDoc::SetJpegTagger([](const std::string&, const CxImage&) { return true; });
        else
            CQuvaDoc::SetJpegTagger({});
        const std::size_t docs = m_template.GetDocuments().size();
        bool saved = true;
        if (c.full) {
            // The size limit lasts only for this scope, so only the save runs under it; writes
            // past it fail with EFBIG.
            const FileSizeLimit full(64);
            saved = c.doc->OnSaveDocument(c.path);
        } else {
            saved = c.doc->OnSaveDocument(c.path);
        }
        EXPECT_FALSE(saved);
        // No partial file may be left at the target, even when the disk filled mid-write.
        EXPECT_FALSE(fs::exists(c.path));
        ASSERT_EQ(boxes.texts.size(), 1u) << "what and why in one box";
        EXPECT_EQ(boxes.texts[0].rfind("Error saving File: \n" + c.path + "\n", 0), 0u)
            << boxes.texts[0];
        // The reason is matched by the C library's own text for the expected errno, so the check
        // holds in any C locale.
        EXPECT_NE(boxes.texts[0].find(std::strerror(c.error)), std::string::npos) << boxes.texts[0];
        // A copy that could not be written is left open to be saved elsewhere.
        while (m_template.GetDocuments().size() > docs)
            m_template.RemoveDocument(m_template.GetDocuments().back());
    }
    // After all five failures the source picture is still byte for byte what it was.
    EXPECT_EQ(ReadAll(picture), before);
}

// A true-colour GIF that could not be written: one box, in the interface's
// language, with what failed and why; the notice about the format is only
// for a GIF that was written.
TEST_F(QuvaDoc, AFailedGifSaveAsSaysWhyOnceInTheInterfacesLanguage) {
    const std::string picture = Fixture("keep.bmp", 4);
    Boxes boxes;
    CQuvaDoc* doc = m_template.OpenDocumentFile(picture);
    ASSERT_NE(doc, nullptr);
    // More than 8 bits per pixel is what sends a GIF save down the true-colour path.
    ASSERT_GT(doc->GetImage()->GetBpp(), 8u);
    // A file where the folder should be refuses the write even to root.
    const std::string target = picture + "/out.gif";
    const struct {
        unsigned short language;
        const char *saving, *cannotWrite;
    } cases[] = {{kLangEnglish, "Error saving File: ", "Cannot write "},
                 {kLangItalian, "Impossibile salvare il File: ", "Impossibile scrivere "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The interface language is switched per case; the expected strings are each language's
        // prefixes.
        SetThreadUiLanguage(c.language);
        boxes.texts.clear();
        m_answers = {target};
        EXPECT_FALSE(doc->DoSave({}, true));
        // Exactly one box with no format notice: the notice only follows a GIF that was written.
        EXPECT_EQ(boxes.texts,
                  std::vector<std::string>{std::string(c.saving) + "\n" + target + "\n" +
                                           c.cannotWrite + target + ": " + std::strerror(ENOTDIR)});
        EXPECT_EQ(doc->GetPathName(), picture);
    }
    // English is put back so later tests compare English texts.
    SetThreadUiLanguage(kLangEnglish);
}

TEST_F(QuvaDoc, JpegIsTaggedBeforeItTakesTheTargetName) {
    const std::string source = Fixture("in.png", 8);
    Boxes boxes;
    CQuvaDoc* doc = m_template.OpenDocumentFile(source);
    ASSERT_NE(doc, nullptr);
    std::string taggedPath;
    bool targetExisted = true;
    // The tagger records the path it was handed and whether the final name already exists at that
    // moment.
    CQuvaDoc::SetJpegTagger([&](const std::string& temp, const CxImage&) {
        taggedPath = temp;
        targetExisted = fs::exists(Dir("out.jpg"));
        return true;
    });
    EXPECT_TRUE(doc->OnSaveDocument(Dir("out.jpg")));
    // The target must not exist while tagging runs, so a JPEG appears under its final name only
    // after tagging succeeds.
    EXPECT_FALSE(targetExisted);
    EXPECT_EQ(fs::path(taggedPath).parent_path(), fs::path(Dir("out.jpg")).parent_path());
    // The tagged file sits in the target's folder and is gone once the save completes.
    EXPECT_FALSE(fs::exists(taggedPath));
    EXPECT_TRUE(fs::exists(Dir("out.jpg")));

    // A tagging failure leaves the earlier file as it was, and no temporary.
    const std::string before = ReadAll(Dir("out.jpg"));
    // A tagger that fails must abort the save without touching the earlier out.jpg.
    CQuvaDoc::SetJpegTagger([](const std::string&, const CxImage&) { return false; });
    EXPECT_FALSE(doc->OnSaveDocument(Dir("out.jpg")));
    EXPECT_EQ(ReadAll(Dir("out.jpg")), before);
    // Counting the folder's entries proves no temporary file was left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Dir()))
        ++files;
    EXPECT_EQ(files, 2); // in.png, out.jpg
}

TEST_F(QuvaDoc, CompanionFileNames) {
    CQuvaDoc doc;
    // With no path set, each companion getter returns an empty string.
    for (auto getter : {&CQuvaDoc::GetZykFile, &CQuvaDoc::GetVoiceNoteFile,
                        &CQuvaDoc::GetTextNoteFile, &CQuvaDoc::GetVisibleFile})
        EXPECT_EQ((doc.*getter)(), "");

    // Each case lists files made beside the image and the one expected as its visible companion.
    // For example, shot_IR.sit picks shot_VB.jpg over shot_IR.jpg, and pic.sit picks pic.jpg over
    // pic.bmp. The files pile up across cases, but their stems differ, so no case sees another's
    // files.
    const struct {
        const char* image;
        std::vector<const char*> beside;
        const char* visible;
    } cases[] = {
        {"shot_IR.sit", {"shot_VB.jpg", "shot_IR.jpg"}, "shot_VB.jpg"},
        {"pic.sit", {"pic.jpg", "pic.bmp"}, "pic.jpg"},
        {"pic2.sit", {"pic2.bmp"}, "pic2.bmp"},
        {"img0001I.eir", {"img0001I.jpg", "img0001V.jpg"}, "img0001V.jpg"},
        {"a.sit", {"a.VIS.jpeg"}, "a.VIS.jpeg"},
        {"lone.sit", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        for (const char* name : c.beside)
            Touch(Dir(name));
        doc.SetPathName(Dir(c.image), false);
        EXPECT_EQ(doc.GetVisibleFile(), *c.visible ? Dir(c.visible) : "");
        // The analysis file is the image path with its extension replaced by .zyk, whether or not
        // that file exists.
        EXPECT_EQ(doc.GetZykFile(), fs::path(Dir(c.image)).replace_extension(".zyk").string());
    }

    // The voice note is returned only once note.wav exists, while the text note path is returned
    // regardless.
    doc.SetPathName(Dir("note.sit"), false);
    EXPECT_EQ(doc.GetVoiceNoteFile(), "");
    Touch(Dir("note.wav"));
    EXPECT_EQ(doc.GetVoiceNoteFile(), Dir("note.wav"));
    EXPECT_EQ(doc.GetTextNoteFile(), Dir("note.txt"));
    doc.SetPathName(Dir("seq.svt"), false);
    EXPECT_EQ(doc.GetZykFile(), Dir("seq.zyk"));

    // For an ordinary picture, neighbouring .jpg and .wav files are ignored: no analysis, voice or
    // visible file, though a text note path is still given.
    Touch(Dir("photo.jpg"));
    Touch(Dir("photo.wav"));
    doc.SetPathName(Dir("photo.bmp"), false);
    EXPECT_EQ(doc.GetZykFile(), "");
    EXPECT_EQ(doc.GetVoiceNoteFile(), "");
    EXPECT_EQ(doc.GetVisibleFile(), "");
    EXPECT_EQ(doc.GetTextNoteFile(), Dir("photo.txt"));
    EXPECT_EQ(doc.GetFileName(), "photo.bmp");
    EXPECT_EQ(doc.GetFileTitle(), "photo");
}

TEST_F(QuvaDoc, ZoomTimerAndGeometry) {
    CQuvaDoc doc;
    doc.SetImage(std::make_unique<CxImage>(Picture(101, 75)));
    doc.SetZoom(1.5);
    // 101 x 1.5 = 151.5 and 75 x 1.5 = 112.5 come out as 151 and 112, so fractions are dropped.
    EXPECT_EQ(doc.GetZoomedSize(), (SIZE{151, 112}));
    m_panes.clear();
    // Both 16 and 0.05 are rejected: the zoom stays 1.5 and no pane is updated.
    doc.SetZoom(16.0);
    doc.SetZoom(0.05);
    EXPECT_EQ(doc.GetZoom(), 1.5);
    EXPECT_TRUE(m_panes.empty());
    // 0.1 is accepted, and pane 5 shows the percentage padded to three characters: "Zoom:  10 %".
    doc.SetZoom(0.1);
    EXPECT_EQ(doc.GetZoom(), 0.1);
    EXPECT_EQ(m_panes[5], "Zoom:  10 %");

    // A document without an image writes nothing to the status bar.
    CQuvaDoc empty;
    m_panes.clear();
    empty.UpdateStatusBar();
    EXPECT_TRUE(m_panes.empty());
    // StopWatch(0) starts timing and StopWatch(1) stops it, giving a non-negative elapsed time.
    empty.StopWatch(0);
    empty.StopWatch(1);
    EXPECT_GE(empty.m_elapsed, 0.0f);
    // With a zero frequency the elapsed time becomes -1 rather than a division by zero.
    empty.m_freq = 0;
    empty.StopWatch(1);
    EXPECT_EQ(empty.m_elapsed, -1.0f);

    // Each case maps a circle point to the square. (3,4) has radius 5 and largest coordinate 4, so
    // both scale by 5/4 to give (3.75,5). (-2,1) scales by sqrt(5)/2 to give (-2.2361,1.1180), and
    // the origin stays put.
    const struct {
        float x, y, ox, oy;
    } cases[] = {{3, 4, 3.75f, 5}, {0, 0, 0, 0}, {-2, 1, -2.2361f, 1.1180f}};
    for (const auto& c : cases) {
        // Outputs start at 9 so the checks prove the function writes them, the origin case
        // included.
        float ox = 9, oy = 9;
        EXPECT_EQ(CQuvaDoc::CircleToSquare(c.x, c.y, &ox, &oy), 1);
        EXPECT_NEAR(ox, c.ox, 1e-4);
        EXPECT_NEAR(oy, c.oy, 1e-4);
    }
}

TEST_F(QuvaDoc, NewDocumentsAreCountedAndKeptOffTheRecentList) {
    // The counter names the new document "Img7" and moves on to 8.
    theApp.m_nDocCounter = 7;
    CQuvaDoc* doc = m_template.CreateNewDocument();
    EXPECT_EQ(doc->GetTitle(), "Img7");
    EXPECT_EQ(theApp.m_nDocCounter, 8);
    EXPECT_EQ(doc->GetImage(), nullptr);
    EXPECT_TRUE(m_template.RecentFiles().Entries().empty());

    doc->SetPathName(Dir("later.png"), false);
    // The name check compares file names only, so a path in another folder counts as in use;
    // LATER.png does not, so case matters.
    EXPECT_TRUE(CQuvaDoc::IsNameInUse(Dir("later.png")));
    EXPECT_TRUE(CQuvaDoc::IsNameInUse(Dir("sub/later.png"))); // same file name
    EXPECT_FALSE(CQuvaDoc::IsNameInUse(Dir("LATER.png")));
}

TEST_F(QuvaDoc, RecentListKeepsFiveNewestWithoutDuplicates) {
    // Seven adds into a list of five. After /a to /f the list is f e d c b, /a having dropped off
    // as the oldest; re-adding /c moves it to the front rather than duplicating it.
    CRecentFileList list(5);
    for (const char* p : {"/a", "/b", "/c", "/d", "/e", "/f", "/c"})
        list.Add(p);
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/c", "/f", "/e", "/d", "/b"}));
    // Writing then reading into a fresh list must give the same order.
    list.WriteList();
    CRecentFileList again(5);
    again.ReadList();
    EXPECT_EQ(again.Entries(), list.Entries());
}

TEST_F(QuvaDoc, ActiveDocumentServices) {
    // With no active document every service returns null or an empty name.
    EXPECT_EQ(theApp.GetActiveDoc(), nullptr);
    EXPECT_EQ(theApp.GetActiveImage(), nullptr);
    EXPECT_EQ(theApp.GetActiveThermalImage(), nullptr);
    EXPECT_EQ(theApp.GetActiveView(), nullptr);
    EXPECT_EQ(theApp.GetActiveTextNoteFile(), "");
    EXPECT_EQ(theApp.GetActiveVoiceNoteFile(), "");

    const std::string path = Fixture("active.bmp", 4);
    Boxes boxes;
    CQuvaDoc* doc = m_template.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    // Makes the opened document the active one for the services below.
    FakeWindows().activeDocument = [doc] { return doc; };
    EXPECT_EQ(theApp.GetActiveImage(), doc->GetImage());
    EXPECT_EQ(theApp.GetActiveThermalImage(), nullptr);
    EXPECT_EQ(theApp.GetActiveTextNoteFile(), Dir("active.txt"));

    // Same file under another spelling of the path; case is significant.
    fs::create_directory(Dir("sub"));
    // "sub/../active.bmp" names the same file and is found once normalised, so sub must exist; the
    // upper-case spelling is not.
    EXPECT_EQ(theApp.FindOpenDocument(Dir("sub/../active.bmp")), doc);
    EXPECT_EQ(theApp.FindOpenDocument(Dir("ACTIVE.bmp")), nullptr);

    double scale = 50;
    FakeWindows().zoomScale = [&scale] { return scale; };
    // A scale of 50 gives a ratio of 1/50 = 0.02, and a scale of 0 gives 0 rather than a division
    // by zero.
    EXPECT_DOUBLE_EQ(theApp.GetScaleRatio(), 0.02);
    scale = 0;
    EXPECT_DOUBLE_EQ(theApp.GetScaleRatio(), 0.0);

    // Only codes 0, 8 and 9 have texts of their own; 3, 13 and -1 all fall back to "Generic
    // error".
    for (const auto& [code, text] : std::vector<std::pair<short, std::string>>{
             {0, "Not process"},
             {8, "Error: index overload"},
             {9, "Warning: temperature difference   inside-outside < 5 degree"},
             {3, "Generic error"},
             {13, "Generic error"},
             {-1, "Generic error"}})
        EXPECT_EQ(theApp.GetProcessStatusText(code), text) << code;

    std::vector<AppPane> redrawn;
    // Only panes reported as shown are invalidated, so the note dialog is the single redraw.
    FakeWindows().paneShown = [](AppPane p) { return p == AppPane::NoteDlg; };
    FakeWindows().invalidatePane = [&](AppPane p, bool) { redrawn.push_back(p); };
    theApp.RefreshAllPanes();
    EXPECT_EQ(redrawn, (std::vector<AppPane>{AppPane::NoteDlg}));

    // A preview set with an image is returned, and setting null clears it.
    theApp.SetPreviewImage(std::make_unique<CxImage>(Picture()), "prev");
    EXPECT_NE(theApp.GetPreviewImage(), nullptr);
    theApp.SetPreviewImage(nullptr, {});
    EXPECT_EQ(theApp.GetPreviewImage(), nullptr);
}

} // namespace

namespace {

// The log lives at AppDataPath + application name + ".log"; tests point both at the test folder
// and "doctest" before reading it.
std::string LogText() {
    std::ifstream in(theApp.AppDataPath + theApp.m_strAppName + ".log");
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(QuvaDoc, CutShortPicturesOpenWithTheDecodersWarningInTheLog) {
    struct Case {
        const char* whole;
        const char* cut;
        int type;
        std::size_t keep; // of the whole file's bytes
        const char* warning;
    };
    // 64x128 gives the JPEG enough scan data for a 70 % cut to land inside it.
    const std::string jpeg = Fixture("whole.jpg", 6, Picture(64, 128));
    const std::string png = Fixture("whole.png", 8, Picture(64, 128));
    const auto size = [](const std::string& path) {
        return static_cast<std::size_t>(std::filesystem::file_size(path));
    };
    // Most of a small JPEG is its scan data: 70 % cuts inside it. The PNG
    // loses only its end chunk (12 bytes), or part of it.
    const Case cases[] = {
        {"whole.jpg", "cut.jpg", 6, size(jpeg) * 7 / 10, "JPEG: Premature end of JPEG file"},
        {"whole.png", "cut.png", 8, size(png) - 12, "PNG: the file has no end chunk"},
        {"whole.png", "cut-in-end.png", 8, size(png) - 5, "PNG: the file has no end chunk"},
    };
    // The log is written into the test folder under its own name.
    theApp.AppDataPath = Dir();
    theApp.m_strAppName = "doctest";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        std::ifstream in(Dir(c.whole), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        Touch(Dir(c.cut), bytes.substr(0, c.keep));
        // Logging is on only around the open, so the log holds this open's lines.
        theApp.EnableLog(true);
        Boxes boxes;
        CQuvaDoc* doc = m_template.OpenDocumentFile(Dir(c.cut));
        theApp.EnableLog(false);
        const std::string log = LogText();
        theApp.CloseLog(); // the next open logs a run of its own
        ASSERT_NE(doc, nullptr) << (boxes.texts.empty() ? "" : boxes.texts[0]);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(doc->GetImageSize(), (SIZE{64, 128}));
        // The decoder's warning must survive on the image and appear in the log as "[path]
        // warning".
        EXPECT_NE(std::string(doc->GetImage()->GetLastError()).find(c.warning), std::string::npos);
        EXPECT_NE(log.find("[" + Dir(c.cut) + "] " + c.warning), std::string::npos) << log;
    }
}

TEST_F(QuvaDoc, ThermalFileOpensWithSetupAndSavesOnlyAsCopyOrItsOwnSidecar) {
    const std::string source = ORX_TESTDATA_DIR "/thermal/fff/frame_000000.fff";
    fs::copy_file(source, Dir("cam.fff"));
    theApp.AppDataPath = Dir();
    theApp.m_strAppName = "doctest";
    theApp.EnableLog(true);
    auto project = std::make_shared<Project>();
    // Gain mode 2 is the one the log check below expects to see written as "DISPLAY RANGE".
    project->GetQuvaData().SetGainMode(2);
    theApp.m_project = project;

    Boxes boxes;
    CQuvaDoc* doc = m_template.OpenDocumentFile(Dir("cam.fff"));
    ASSERT_NE(doc, nullptr) << (boxes.texts.empty() ? "" : boxes.texts[0]);
    // No activeDocument hook is set, so even an open thermal document is not the active one.
    ASSERT_TRUE(theApp.GetActiveThermalImage() == nullptr); // nothing active here
    ASSERT_TRUE(doc->GetImage()->IsThermalImage());
    EXPECT_EQ(doc->m_imgType, 3);
    EXPECT_EQ(m_panes[3], "FFF");
    EXPECT_NE(LogText().find("CQuvaDoc::OnOpenDocument() Gain = DISPLAY RANGE"), std::string::npos);

    // Another thermal name is refused and reported; nothing is written.
    EXPECT_FALSE(doc->OnSaveDocument(Dir("other.flr")));
    EXPECT_FALSE(fs::exists(Dir("other.flr")));
    EXPECT_FALSE(fs::exists(Dir("other.zyk")));
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_NE(boxes.texts.back().find("only under its own name"), std::string::npos);

    // A picture format: a copy in a new window; the thermal window keeps its path.
    m_answers = {Dir("cam.jpg")};
    EXPECT_TRUE(doc->DoSave({}, true));
    EXPECT_EQ(m_proposed.back(), "cam");
    EXPECT_EQ(m_proposedType, 6);
    EXPECT_EQ(doc->GetPathName(), Dir("cam.fff"));
    const auto docs = m_template.GetDocuments();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[1]->GetPathName(), Dir("cam.jpg"));
    EXPECT_EQ(docs[1]->m_imgType, 6);
    // The copy is a plain picture on disk: it must not take the analysis
    // file that cam.fff keeps under the same name.
    EXPECT_EQ(docs[1]->GetZykFile(), "");
    CxImage back;
    EXPECT_TRUE(back.Load(Dir("cam.jpg"), 6));

    // Closing a thermal window reports nothing while sidecars cannot be written.
    boxes.texts.clear();
    // Closing must stay silent even though no project sidecars can be written here.
    doc->OnCloseDocument();
    EXPECT_TRUE(boxes.texts.empty());
    theApp.m_project.reset();
    theApp.CloseLog();
    theApp.EnableLog(false);
}

TEST_F(QuvaDoc, CameraJpegKeepsItsAnalysisBesideItAcrossCloseAndOpen) {
    // Each camera JPEG is copied in, and its bytes are kept to prove the camera's file is never
    // rewritten.
    for (const char* camera : {"test_image.jpg", "FLIR_E40.jpg"}) {
        SCOPED_TRACE(camera);
        const std::string jpg = Dir(camera);
        fs::copy_file(std::string(ORX_TESTDATA_DIR "/thermal/flir/") + camera, jpg);
        const std::string bytes = ReadAll(jpg);
        const std::string zyk = fs::path(jpg).replace_extension(".zyk").string();

        // Yes answers both the open's question and the save-on-close prompt.
        Boxes boxes(IDYES);
        CQuvaDoc* doc = m_template.OpenDocumentFile(jpg);
        ASSERT_NE(doc, nullptr) << (boxes.texts.empty() ? "" : boxes.texts[0]);
        boxes.texts.clear(); // the test has no palettes
        CxImage& image = *doc->GetImage();
        ASSERT_TRUE(image.IsThermalImage());
        EXPECT_EQ(doc->GetZykFile(), zyk);
        const long rois = image.GetNumROI();
        // AddROI returns the new region's index, which is negative on failure.
        ASSERT_GE(image.AddROI(RECT{10, 10, 40, 30}, false, -1.0), 0);
        const double background = image.GetQUVAData()->GetAmbientTemp();
        // Recomputing temperatures with emissivity 0.80 gives values that differ from the
        // camera's, so the reopen must restore them from the .zyk.
        ASSERT_TRUE(image.MakeTempC(0.80, background));
        const float hot = image.GetThermalValue(80, 60);

        // A modified window offers saving on closing: Yes writes the analysis
        // file and leaves the camera's file as it was.
        doc->SetModifiedFlag(true);
        // Answering Yes writes the .zyk beside the JPEG, not into the JPEG.
        EXPECT_TRUE(AskToSaveDocument(*doc));
        EXPECT_TRUE(fs::exists(zyk));
        doc->OnCloseDocument();
        EXPECT_EQ(boxes.texts.size(), 1u); // the question only
        EXPECT_EQ(ReadAll(jpg), bytes);

        CQuvaDoc* again = m_template.OpenDocumentFile(jpg);
        ASSERT_NE(again, nullptr);
        const CxImage& back = *again->GetImage();
        // The reopen restores one more ROI, the emissivity, the background and the recomputed
        // temperature.
        EXPECT_EQ(back.GetNumROI(), rois + 1);
        EXPECT_DOUBLE_EQ(back.GetQUVAData()->GetEmissivity(), 0.80);
        EXPECT_DOUBLE_EQ(back.GetQUVAData()->GetAmbientTemp(), background);
        EXPECT_FLOAT_EQ(back.GetThermalValue(80, 60), hot);
        again->OnCloseDocument();
        EXPECT_EQ(ReadAll(jpg), bytes);
    }

    // An ordinary photograph has no analysis file, before or after closing.
    const std::string plain = Fixture("photo.jpg", 6);
    // An ordinary photograph gets no analysis file name, and closing it creates none.
    CQuvaDoc* photo = m_template.OpenDocumentFile(plain);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->GetZykFile(), "");
    photo->OnCloseDocument();
    EXPECT_FALSE(fs::exists(Dir("photo.zyk")));
}

TEST_F(QuvaDoc, ASavedDocumentAsksNothingMoreOnExit) {
    CxImage thermal;
    ASSERT_TRUE(thermal.Create(8, 6, 8, kFormatIr));
    thermal.SetThermalKind(CxImage::kThermalSIT);
    thermal.SetThermalRowsFromTop(std::vector<float>(8 * 6, 21.5f));
    ASSERT_TRUE(thermal.Save(Dir("wall.eir"), kFormatIr)) << thermal.GetLastError();
    Boxes boxes(IDYES);
    // Closes every open window the way the application does on exit and returns how many boxes
    // that asked.
    auto exitAsks = [&] {
        boxes.texts.clear();
        const auto open = m_template.GetDocuments();
        const std::vector<ClosingDocument*> docs(open.begin(), open.end());
        EXPECT_TRUE(CloseAllDocuments(docs));
        return boxes.texts.size();
    };

    // File > Save of a thermal image writes its own analysis file: saved.
    CQuvaDoc* doc = m_template.OpenDocumentFile(Dir("wall.eir"));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->GetImage()->IsFormatSIT());
    doc->SetModifiedFlag(true);
    // Saving under its own name writes the analysis file and clears the modified flag.
    ASSERT_TRUE(doc->DoSave(doc->GetPathName(), true));
    EXPECT_FALSE(doc->IsModified());
    // A picture made from it is a copy: the thermal image itself is unsaved.
    doc->SetModifiedFlag(true);
    m_answers = {Dir("copy.jpg")};
    // Save As to a JPEG makes a saved copy window but leaves the thermal document modified.
    ASSERT_TRUE(doc->DoSave({}, true));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(m_template.GetDocuments().size(), 2u);
    EXPECT_FALSE(m_template.GetDocuments()[1]->IsModified());
    // Exit then asks once, for the thermal document, and closes both windows.
    EXPECT_EQ(exitAsks(), 1u); // the thermal image, once
    ASSERT_TRUE(m_template.GetDocuments().empty());

    // A new thermal image closed with Yes to its prompt goes out as a
    // picture: the picture's window that opens is on disk, and the exit
    // asks nothing about it.
    doc = m_template.CreateNewDocument();
    doc->SetImage(std::make_unique<CxImage>(thermal));
    ASSERT_TRUE(doc->IsModified());
    m_answers = {Dir("closing.jpg")};
    ClosingDocument* closing[] = {doc};
    boxes.texts.clear();
    // Yes to the close prompt saves it as closing.jpg through the queued answer; the picture
    // window that opens is already on disk.
    ASSERT_TRUE(CloseAllDocuments(closing));
    EXPECT_EQ(boxes.texts.size(), 1u);
    ASSERT_EQ(m_template.GetDocuments().size(), 1u);
    EXPECT_EQ(m_template.GetDocuments()[0]->GetPathName(), Dir("closing.jpg"));
    EXPECT_TRUE(fs::exists(Dir("closing.jpg")));
    EXPECT_EQ(exitAsks(), 0u);
}

TEST_F(QuvaDoc, ThermalOpenAttachesLegacyVisibleAndChecksMosaicComponents) {
    CxImage thermal;
    ASSERT_TRUE(thermal.Create(8, 6, 8, kFormatIr));
    const std::string eir = Fixture("shot0001I.eir", 1, thermal);
    Fixture("shot0001V.jpg", 6, Picture(16, 12));
    Fixture("tile.sit", 1, thermal);

    Boxes boxes;
    // MixLoadON is set only for this open and reset at once, so later opens do not attach
    // visibles.
    theApp.MixLoadON = 1;
    CQuvaDoc* doc = m_template.OpenDocumentFile(eir);
    theApp.MixLoadON = 0;
    ASSERT_NE(doc, nullptr) << (boxes.texts.empty() ? "" : boxes.texts[0]);
    ASSERT_TRUE(doc->GetImage()->IsThermalImage());
    EXPECT_TRUE(doc->GetImage()->IsWithBackGround());
    EXPECT_EQ(doc->GetImage()->GetMixFilename(), Dir("shot0001V.jpg"));
    EXPECT_TRUE(doc->GetImage()->IsMixDisplayOn());
    EXPECT_FALSE(doc->GetImage()->IsMosaic());
    EXPECT_FALSE(doc->m_mosaic.IsValid());

    // The linked photograph serves both new-document commands.
    FakeWindows().activeDocument = [doc] { return doc; };
    // Both commands act on the active document and each open a new window from the linked 16x12
    // photograph.
    CQuvaDoc::OnExtractVisible();
    CQuvaDoc::NewMixBaseDoc();
    FakeWindows().activeDocument = {};
    const auto made = m_template.GetDocuments();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[1]->GetTitle(), "shot0001I_Visible.jpg");
    EXPECT_EQ(made[2]->GetTitle(), "shot0001I_Mix.jpg");
    for (CQuvaDoc* d : {made[1], made[2]}) {
        ASSERT_NE(d->GetImage(), nullptr);
        EXPECT_EQ(d->GetImage()->GetWidth(), 16u);
        EXPECT_EQ(d->GetImage()->GetHeight(), 12u);
    }

    // A mosaic whose components are all found opens valid; one that misses
    // a component opens marked not valid.
    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete);
        Mosaic m;
        m.AddFile(Dir("tile.sit"), 0);
        if (!complete)
            m.AddFile(Dir("gone.sit"), 0);
        CxImage mosaic(thermal);
        mosaic.RestoreMOSAIC_DATA(&m);
        const std::string path = Fixture(complete ? "m1.sit" : "m2.sit", 1, mosaic);
        CQuvaDoc* mdoc = m_template.OpenDocumentFile(path);
        ASSERT_NE(mdoc, nullptr);
        ASSERT_TRUE(mdoc->GetImage()->IsMosaic());
        // Both components are listed even when one is missing; only the validity flag differs.
        EXPECT_EQ(mdoc->m_mosaic.GetNumFile(), complete ? 1 : 2);
        EXPECT_EQ(mdoc->m_mosaic.IsValid(), complete);
        EXPECT_EQ(mdoc->GetImage()->GetMOSAICData()->IsValid(), complete);
    }
}

TEST_F(QuvaDoc, SavingAMosaicRebuildsItFirstWhileTheToolWindowIsShown) {
    struct Case {
        bool mosaic, toolShown;
        int rebuilds;
    };
    // A rebuild happens only for a mosaic while the tool pane is shown; the other two cases expect
    // none.
    const Case cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mosaic) + " " + std::to_string(c.toolShown));
        CQuvaDoc* doc = m_template.CreateNewDocument();
        doc->SetImage(std::make_unique<CxImage>());
        ASSERT_TRUE(doc->m_image->Create(8, 6, 8, kFormatIr));
        if (c.mosaic) {
            Mosaic m;
            m.AddFile(Dir("tile.sit"), 0, 8, 6);
            doc->m_image->RestoreMOSAIC_DATA(&m);
        }
        int rebuilds = 0;
        std::size_t dialogsBefore = 0;
        // The hook only counts calls and notes how many prompts came before it.
        SetMosaicRebuildBeforeSave([&] {
            ++rebuilds;
            dialogsBefore = m_proposed.size();
        });
        // Reports the tool pane as shown only when the case says so.
        FakeWindows().paneShown = [&c](AppPane p) { return p == AppPane::ToolPane && c.toolShown; };
        const std::size_t asked = m_proposed.size();
        // No answer is queued, so the dialog cancels and the save returns false after the rebuild.
        EXPECT_FALSE(doc->DoSave({}, true)); // cancelled
        EXPECT_EQ(rebuilds, c.rebuilds);
        if (rebuilds) {
            EXPECT_EQ(dialogsBefore, asked) << "the rebuild comes before the dialog";
        }
    }
    // Clears the hook so other tests save without it.
    SetMosaicRebuildBeforeSave({});
}

} // namespace

namespace {

TEST_F(QuvaDoc, SequenceOpensAndLoadsTheReadersCurrentFrame) {
    const std::string path = Dir("walk.svx");
    seqfix::WriteSvx(path, 320, 240, 10, 0, 4);
    Boxes boxes;
    CQuvaDoc* doc = m_template.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr) << (boxes.texts.empty() ? "" : boxes.texts[0]);
    EXPECT_TRUE(doc->IsSVT());
    ASSERT_TRUE(doc->m_svtReader.IsOpen());
    EXPECT_EQ(doc->m_svtReader.GetFrameCount(), 4);
    // Row 239 is the top row of a 240-row image in bottom-up coordinates.
    const long top = 239;
    EXPECT_FLOAT_EQ(doc->m_image->GetThermalValue(0, top), seqfix::Celsius(0, 0));

    // A ROI drawn on the first frame reads the values of the next one.
    doc->m_image->AddROI(RECT{0, 0, 319, 239}, false, -1.0);
    // Moving the reader two frames and loading must carry the ROI over and recompute its maximum
    // from the new frame.
    doc->m_svtReader.StepFrame(2);
    EXPECT_TRUE(doc->LoadSequenceFrame());
    EXPECT_FLOAT_EQ(doc->m_image->GetThermalValue(6, top), seqfix::Celsius(2, 6));
    ASSERT_EQ(doc->m_image->GetNumROI(), 1);
    EXPECT_NEAR(doc->m_image->GetROI(0)->m_max, seqfix::Celsius(2, 6), 1e-3);

    // A frame the file no longer holds leaves the image as it was.
    fs::resize_file(path, 80 + 3 * 156192);
    doc->m_svtReader.LastFrame();
    // The failed load leaves frame 2's values in the image.
    EXPECT_FALSE(doc->LoadSequenceFrame());
    EXPECT_FLOAT_EQ(doc->m_image->GetThermalValue(0, top), seqfix::Celsius(2, 0));
}

TEST_F(QuvaDoc, UnreadableSequenceReportsAndOpensNothing) {
    const std::string path = Dir("empty.svx");
    // A sequence written with no frames must fail the open with a box naming the file.
    seqfix::WriteSvx(path, 320, 240, 10, 0, 0);
    Boxes boxes;
    EXPECT_EQ(m_template.OpenDocumentFile(path), nullptr);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("empty.svx"), std::string::npos);
    EXPECT_NE(boxes.texts[0].find("without frames"), std::string::npos);
}

} // namespace

namespace {

TEST_F(QuvaDoc, VideoOpensWithItsGrabbedFrameOrWithoutOne) {
    const std::string clip = Dir("clip.avi");
    ASSERT_TRUE(vidfix::MakeGreyVideo(clip, 75));
    Boxes boxes;
    CQuvaDoc* doc = m_template.OpenDocumentFile(clip);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsAVI());
    ASSERT_TRUE(doc->m_image->IsValid());
    // The grabbed frame is the one FrameOfGrey reads from its green level as 25.
    EXPECT_EQ(vidfix::FrameOfGrey(doc->m_image->GetPixelColor(10, 10).rgbGreen), 25);

    // A video no frame comes from still opens; changing to it does not.
    Touch(Dir("broken.avi"), "RIFF....AVI nothing");
    // An unreadable video still opens with an invalid image and no box.
    CQuvaDoc* broken = m_template.OpenDocumentFile(Dir("broken.avi"));
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->IsAVI());
    EXPECT_FALSE(broken->m_image->IsValid());
    EXPECT_TRUE(boxes.texts.empty());
    // Switching an open video to the broken file fails with a box, and the document keeps its old
    // path.
    EXPECT_FALSE(doc->OnChangeDocument(Dir("broken.avi")));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("broken.avi"), std::string::npos);
    EXPECT_EQ(doc->GetPathName(), clip);

    // The video commands leave other documents alone.
    CQuvaDoc* picture = m_template.OpenDocumentFile(Fixture("p.bmp", 4));
    ASSERT_NE(picture, nullptr);
    // Video commands on a picture build no player graph.
    picture->PlayVideo();
    picture->VideoGoEnd();
    EXPECT_EQ(picture->m_aviGraph.GetState(), CAviGraph::kNoGraph);
}

TEST_F(QuvaDoc, GoEndPausesAStoppedVideoAndKeepsARunningOne) {
    // The player's clock is a timer, which needs the application object.
    static int argc = 1;
    static char name[] = "orx_document_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QGuiApplication(argc, argv);
    const std::string clip = Dir("end.avi");
    ASSERT_TRUE(vidfix::MakeGreyVideo(clip, 20));
    CQuvaDoc* doc = m_template.OpenDocumentFile(clip);
    ASSERT_NE(doc, nullptr);
    // RenderFile returns 0 on success, building the graph so positions can be read.
    ASSERT_EQ(doc->m_aviGraph.RenderFile(clip, nullptr), 0);
    // On a stopped video GoEnd lands at 19 and leaves it paused.
    doc->VideoGoEnd();
    EXPECT_EQ(doc->m_aviGraph.GetPosition(), 19);
    EXPECT_EQ(doc->m_aviGraph.GetState(), CAviGraph::kPaused);
    doc->VideoGoStart();
    EXPECT_EQ(doc->m_aviGraph.GetPosition(), 0);
    doc->PlayVideo();
    // On a running video GoEnd moves to 19 and keeps it running.
    doc->VideoGoEnd();
    EXPECT_EQ(doc->m_aviGraph.GetPosition(), 19);
    EXPECT_TRUE(doc->m_aviGraph.IsRunning());
    // Stepping forward at the end stays at 19.
    doc->VideoStepForward();
    EXPECT_EQ(doc->m_aviGraph.GetPosition(), 19);
    // From 3, a step back gives 2 without stopping playback.
    doc->SeekVideo(3);
    doc->VideoStepBack();
    EXPECT_EQ(doc->m_aviGraph.GetPosition(), 2);
    EXPECT_TRUE(doc->m_aviGraph.IsRunning());
    doc->PauseVideo();
    EXPECT_EQ(doc->m_aviGraph.GetState(), CAviGraph::kPaused);
}

} // namespace

TEST(QuvaDocTitle, MarksStackInTheirOrder) {
    // The three flags add "I ", "E " and "m" in reverse argument order. For example, (true, true,
    // false) gives "E m".
    EXPECT_EQ(CQuvaDoc::TitleMarks(false, false, false), "");
    EXPECT_EQ(CQuvaDoc::TitleMarks(true, false, false), "m");
    EXPECT_EQ(CQuvaDoc::TitleMarks(true, true, false), "E m");
    EXPECT_EQ(CQuvaDoc::TitleMarks(false, true, true), "I E ");
    EXPECT_EQ(CQuvaDoc::TitleMarks(false, false, true), "I ");
}
