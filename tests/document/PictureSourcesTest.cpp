/*
 * Tests the app's picture sources: a generated test pattern, downloaded bytes that hold one frame,
 * several frames or no picture, the download command, and voice notes played for the active
 * document. Boxes swaps in a message box handler that records each text and gives a fixed answer.
 * The PictureSources fixture points theApp at its own document template and clears the fake window
 * hooks. Tests that loop over cases call TearDown and SetUp by hand between cases, so each case
 * starts with no documents and fresh hooks.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/imaging/CxMemFile.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/VoiceNotePlayer.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "support/FakeAppWindows.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

// Records the text of every message box shown while it lives and answers each with the answer
// given; the handler it replaced is put back when it is destroyed.
struct Boxes {
    explicit Boxes(int answer = IDOK) {
        // The handler captures this, so the object must stay where it was built for as long as the
        // handler is installed.
        previous = SetMessageBoxHandler([this, answer](const std::string& text, unsigned) {
            texts.push_back(text);
            return answer;
        });
    }
    ~Boxes() { SetMessageBoxHandler(previous); }
    std::vector<std::string> texts;
    MessageBoxHandler previous;
};

// Encodes count small 24-bit frames into one buffer of the given format; one frame goes through
// the image's own Encode, several through the multi-frame encoder.
std::vector<std::uint8_t> EncodeFrames(int count, int type) {
    std::vector<std::unique_ptr<CxImage>> owned;
    std::vector<CxImage*> frames;
    for (int i = 0; i < count; ++i) {
        owned.push_back(std::make_unique<CxImage>());
        EXPECT_TRUE(owned.back()->Create(8, 6, 24));
        // The first byte differs per frame (0, 40, 80 for three frames), so the frames are not all
        // the same.
        owned.back()->GetBits(0)[0] = static_cast<std::uint8_t>(40 * i);
        frames.push_back(owned.back().get());
    }
    CxMemFile file;
    file.Open();
    std::string error;
    if (count == 1)
        EXPECT_TRUE(frames[0]->Encode(&file, type)) << frames[0]->GetLastError();
    else
        EXPECT_TRUE(CxImage::EncodeFrames(&file, frames.data(), count, type, error)) << error;
    // Copies Size bytes from the start of the memory file's buffer.
    return {file.GetBuffer(), file.GetBuffer() + file.Size()};
}

class PictureSources : public ::testing::Test {
protected:
    void SetUp() override {
        // Documents the app opens are added to this fixture's template, where the tests count and
        // name them.
        theApp.m_pDocTemplate = &m_template;
        FakeWindows() = {};
    }
    void TearDown() override {
        // Reads the list again after every removal, since removing a document changes it; stops
        // once none are left.
        while (!m_template.GetDocuments().empty())
            m_template.RemoveDocument(m_template.GetDocuments().back());
        // The template is a fixture member and goes away with the fixture, so the app must not
        // keep pointing at it.
        theApp.m_pDocTemplate = nullptr;
        FakeWindows() = {};
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (CQuvaDoc* doc : m_template.GetDocuments())
            titles.push_back(doc->GetTitle());
        return titles;
    }
    CMultiDocTemplate m_template{85};
};

// The pattern is 256 rows of 256 pixels at 4 bytes each, stored row by row from y = 0.
TEST(TestPattern, CornersHoldTheirBytesWithTheWrapAtTheFirstColumn) {
    const std::vector<std::uint8_t> buffer = CBaseApp::MakeTestPattern();
    ASSERT_EQ(buffer.size(), 256u * 256u * 4u);
    auto pixel = [&](int x, int y) {
        // Byte offset of a pixel: for (255, 0) this is 255 * 4 = 1020.
        const std::size_t at = (std::size_t(y) * 256 + std::size_t(x)) * 4;
        return std::vector<int>(buffer.begin() + long(at), buffer.begin() + long(at) + 4);
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 127, 0, 128}));
    EXPECT_EQ(pixel(255, 255), (std::vector<int>{255, 128, 0, 127}));
    EXPECT_EQ(pixel(255, 0), (std::vector<int>{127, 255, 128, 0}));
}

TEST_F(PictureSources, GeneratedPicturesAreNumberedInTurnWithOtherNewPictures) {
    // Every new document takes the next counter value, whether it is generated or made another
    // way: four documents starting at 4 leave the counter at 8.
    theApp.m_nDocCounter = 4;
    theApp.OnCreateFromArray();
    theApp.OnCreateFromArray();
    m_template.CreateNewDocument(); // a paste in between takes the next number
    theApp.OnCreateFromArray();
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{"CreateFromArray Image 4", "CreateFromArray Image 5",
                                        "Img6", "CreateFromArray Image 7"}));
    EXPECT_EQ(theApp.m_nDocCounter, 8);
    // The front document is the first generated one, "CreateFromArray Image 4".
    const CxImage* image = m_template.GetDocuments().front()->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 256u);
    EXPECT_EQ(image->GetBpp(), 32u);
    // Not flipped: the buffer's first row is the image's stored first row.
    EXPECT_EQ(image->GetBits(0)[1], 127);
}

TEST_F(PictureSources, DownloadedFramesOpenAsDocumentsWhenTheUserAsks) {
    // A three-frame GIF, so opening it asks once whether to open all frames.
    const std::vector<std::uint8_t> gif = EncodeFrames(3, kFormatGif);
    const std::string url = "http://127.0.0.1/anim.gif";
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        Boxes boxes(answer);
        // With OK every frame becomes a document whose title is the URL, with " (2)" and " (3)"
        // added for the later frames; with Cancel only the first frame opens.
        ASSERT_TRUE(theApp.OpenDownloadedPicture(url, gif));
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"File with 3 images. Open all ?"});
        if (answer == IDOK)
            EXPECT_EQ(Titles(), (std::vector<std::string>{url, url + " (2)", url + " (3)"}));
        else
            EXPECT_EQ(Titles(), std::vector<std::string>{url});
        for (CQuvaDoc* doc : m_template.GetDocuments())
            ASSERT_TRUE(doc->GetImage() && doc->GetImage()->IsValid());
        // Closes this round's documents and resets the hooks, so the Cancel round counts only its
        // own titles.
        TearDown();
        SetUp();
    }
}

TEST_F(PictureSources, ADownloadThatIsNoPictureGivesAMessageAndNoDocument) {
    const std::vector<std::uint8_t> png = EncodeFrames(1, kFormatPng);
    const std::vector<std::uint8_t> html = {'<', 'h', 't', 'm', 'l', '>'};
    const struct {
        const char* url;
        const std::vector<std::uint8_t>* bytes;
        bool opens;
    } cases[] = {
        {"http://h/pic.png", &png, true},
        {"http://h/picture?id=3", &png, true}, // no extension: the bytes say PNG
        {"http://h/page.png", &html, false},
        {"http://h/page", &html, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Boxes boxes;
        // A download that opens makes exactly one document and shows no message; one that fails
        // shows exactly one message and leaves no document.
        EXPECT_EQ(theApp.OpenDownloadedPicture(c.url, *c.bytes), c.opens);
        EXPECT_EQ(m_template.GetDocuments().size(), c.opens ? 1u : 0u);
        EXPECT_EQ(boxes.texts.size(), c.opens ? 0u : 1u);
        TearDown();
        SetUp();
    }
    // Nothing downloaded: nothing said, nothing opened.
    Boxes boxes;
    // Empty bytes fail without any message.
    EXPECT_FALSE(theApp.OpenDownloadedPicture("http://h/x.png", {}));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(PictureSources, DownloadCommandRunsOnlyOnTheDialogsOk) {
    const std::vector<std::uint8_t> png = EncodeFrames(1, kFormatPng);
    bool ok = false;
    // The fake dialog always fills in the URL and the bytes; only its return value decides whether
    // they are opened.
    FakeWindows().downloadFromUrl = [&](std::string& url, std::vector<std::uint8_t>& b) {
        url = "https://h/a.png";
        b = png;
        return ok;
    };
    theApp.OnDownloadFromUrl();
    // The dialog returned false, so nothing opened even though bytes were supplied.
    EXPECT_TRUE(m_template.GetDocuments().empty());
    ok = true;
    theApp.OnDownloadFromUrl();
    EXPECT_EQ(Titles(), std::vector<std::string>{"https://h/a.png"});
}

// A generated picture has no thermal layer; neither it nor the absence of an active document may
// bring up a message box.
TEST_F(PictureSources, VoiceNoteOfAPictureThatIsNotThermalDoesNothing) {
    theApp.OnCreateFromArray();
    CQuvaDoc* doc = m_template.GetDocuments().front();
    FakeWindows().activeDocument = [doc] { return doc; };
    Boxes boxes;
    theApp.PlayVoiceNote();
    FakeWindows().activeDocument = [] { return static_cast<CQuvaDoc*>(nullptr); };
    theApp.PlayVoiceNote();
    EXPECT_TRUE(boxes.texts.empty());
}

// Cases: a .wav next to the image wins, even over recorded samples; with no .wav the recorded
// samples play; with neither, nothing plays.
TEST_F(PictureSources, VoiceNotePlaysTheWavBesideTheImageElseTheRecordedTrack) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/shot";
    struct Case {
        bool wav;
        int samples;
        std::string played; // "file", "track" or nothing
    };
    const Case cases[] = {
        {true, 40, "file"}, {false, 40, "track"}, {false, 0, ""}, {true, 0, "file"}};
    for (const Case& c : cases) {
        // Removes the .wav a previous case may have left behind.
        std::remove((base + ".wav").c_str());
        if (c.wav)
            std::ofstream(base + ".wav") << "RIFF";
        CQuvaDoc doc(&m_template);
        auto image = std::make_unique<CxImage>();
        ASSERT_TRUE(image->Create(4, 3, 8));
        ASSERT_TRUE(image->CreateThermalLayer());
        if (c.samples > 0) {
            TVOICE_DATA voice;
            voice.SetSamples(std::vector<std::int16_t>(std::size_t(c.samples), 7));
            image->SetVoiceData(voice);
        }
        doc.SetImage(std::move(image));
        // The document's path ends in .sit, and the sound looked for is the same path ending in
        // .wav.
        doc.SetPathName(base + ".sit", false);
        FakeWindows().activeDocument = [&doc] { return &doc; };
        std::string played;
        std::size_t count = 0;
        VoicePlayer().playFile = [&](const std::string& path) {
            played = "file";
            EXPECT_EQ(path, base + ".wav");
        };
        VoicePlayer().playSamples = [&](std::span<const std::int16_t> samples) {
            played = "track";
            count = samples.size();
        };
        theApp.PlayVoiceNote();
        EXPECT_EQ(played, c.played) << c.wav << " " << c.samples;
        if (c.played == "track") {
            EXPECT_EQ(count, std::size_t(c.samples));
        }
        // doc is destroyed at the end of this iteration, so the hook must not go on returning it.
        FakeWindows().activeDocument = {};
    }
    // The player hooks capture locals of this test, so they are cleared before the test returns.
    VoicePlayer() = {};
}

} // namespace
