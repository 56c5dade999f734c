/*
 * Tests the AVI writer CAVItool on its own, and through export from a CQuvaDoc sequence document.
 * Each test writes a file and then checks it with external ffprobe and ffmpeg runs or by searching
 * its raw bytes. Probe, Frames and ShowsPicture turn an output file into text or decoded BGR
 * frames and compare them with a CxImage, while Boxes records message box texts for as long as it
 * lives. The AviExport fixture points the app's profile, document template and a fresh project at
 * a temporary directory, and TearDown clears them again along with any compressor dialog hook and
 * open documents.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "document/CAVItool.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/export/ScaleDraw.h"
#include "support/FileSizeLimit.h"
#include "support/RunProgram.h"
#include "support/SequenceFiles.h"
#include "support/VideoFiles.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {
namespace fs = std::filesystem;

// What ffprobe says of the first video stream: frames, rate, codec, tag.
std::string Probe(const std::string& path) {
    // The tests compare the output as one CSV line whose fields come as codec name, tag, rate and
    // counted frames, for example "rawvideo,[0][0][0][0],25/1,3".
    const ProgramRun run = RunProgram(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=nb_read_frames,r_frame_rate,codec_name,codec_tag_string", "-of", "csv=p=0", path});
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function that returns a
    // value; a failed run still returns its output, and the caller's comparison reports the
    // mismatch.
    EXPECT_TRUE(run.Ok()) << "ffprobe " << path << ": " << run.Failure();
    // Trimming drops ffprobe's trailing newline, so callers can compare whole strings and cut at
    // the last comma.
    return QString::fromStdString(run.out).trimmed().toStdString();
}

// The decoded frames of width x height, blue-green-red rows from the top.
std::vector<std::string> Frames(const std::string& path, long width, long height) {
    // bgr24 raw video has no row padding and puts the top row first, so each frame is exactly
    // width times height times 3 bytes.
    const ProgramRun run = RunProgram(
        {"ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
    EXPECT_TRUE(run.Ok()) << "ffmpeg " << path << ": " << run.Failure();
    // For example, 13 x 6 gives 234 bytes a frame, so three frames make 702 bytes.
    const std::size_t size = std::size_t(width * height * 3);
    // A remainder means the given size does not fit the stream; the loop below drops the leftover
    // bytes.
    EXPECT_EQ(run.out.size() % size, 0u);
    std::vector<std::string> frames;
    for (std::size_t at = 0; at + size <= run.out.size(); at += size)
        frames.push_back(run.out.substr(at, size));
    return frames;
}

// Whether a decoded frame shows picture, whose rows count from the bottom.
testing::AssertionResult ShowsPicture(const std::string& frame, const CxImage& picture) {
    const long w = long(picture.GetWidth()), h = long(picture.GetHeight());
    // Checking the size first keeps the pixel loop from reading past the end of the frame string.
    if (frame.size() != std::size_t(w * h * 3))
        return testing::AssertionFailure() << "frame of " << frame.size() << " bytes";
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const RGBQUAD c = picture.GetPixelColor(x, y);
            // Picture row y is compared with frame row h - 1 - y; with h = 6, picture row 0 meets
            // the frame's last row, 5.
            const auto* p =
                reinterpret_cast<const std::uint8_t*>(frame.data()) + ((h - 1 - y) * w + x) * 3;
            // Bytes are compared in bgr24 order, and the first mismatch ends the check with its
            // coordinate.
            if (p[0] != c.rgbBlue || p[1] != c.rgbGreen || p[2] != c.rgbRed)
                return testing::AssertionFailure() << "differs at " << x << "," << y;
        }
    return testing::AssertionSuccess();
}

// Reads the whole file so chunk ids can be searched; a missing file gives an empty string, whose
// find returns npos.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A picture whose rows and columns all differ; 13 wide, so rows are padded.
CxImage Picture() {
    CxImage image;
    // A 24-bit row of 13 pixels holds 39 bytes, which a DIB pads to 40, so this width tests the
    // handling of padding.
    image.Create(13, 6, 24);
    for (long y = 0; y < 6; ++y)
        for (long x = 0; x < 13; ++x)
            image.SetPixelColor(x, y, RGBQUAD{std::uint8_t(x * 19), std::uint8_t(y * 40), 77, 0});
    return image;
}

std::vector<std::uint8_t> Dib(const CxImage& image) {
    std::vector<std::uint8_t> dib;
    EXPECT_TRUE(image.CopyToDIB(dib));
    return dib;
}

// While alive, Boxes answers every message box with IDOK and keeps its text, so no dialog blocks a
// test. The destructor puts back the previous handler, so a Boxes must be built before the call
// that shows the box.
struct Boxes {
    Boxes() {
        previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            texts.push_back(text);
            return IDOK;
        });
    }
    ~Boxes() { SetMessageBoxHandler(previous); }
    std::vector<std::string> texts;
    MessageBoxHandler previous;
};

class AviExport : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, since Qt needs argc and argv to stay valid for the application's whole life; the
        // application is made once and kept for the process.
        static int argc = 1;
        static char name[] = "orx_document_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QGuiApplication(argc, argv);
        ASSERT_TRUE(m_dir.isValid());
        // The profile lives in the temporary directory, so codec settings written by one test end
        // with that test's directory.
        theApp.SetProfilePath(Dir("ORX.conf"));
        theApp.m_pDocTemplate = &m_template;
        theApp.m_project = std::make_shared<Project>();
        theApp.m_project->New();
    }
    void TearDown() override {
        // Cleared first, so a dialog hook that captures a test's state cannot reach later tests.
        CAVItool::SetCompressorDialog({});
        // Documents are removed from the back until none remain, before the project and template
        // they refer to are cleared.
        while (!m_template.GetDocuments().empty())
            m_template.RemoveDocument(m_template.GetDocuments().back());
        theApp.m_project.reset();
        theApp.m_pDocTemplate = nullptr;
        theApp.SetProfilePath({});
    }
    std::string Dir(const std::string& name) const {
        return (m_dir.path() + "/").toStdString() + name;
    }
    // Writes a 320 x 240 sequence with the given rate, period and frame count, then opens it
    // through the template; callers assert that the result is not null.
    CQuvaDoc* Sequence(const std::string& name, int fps, int period = 0, int count = 4) {
        seqfix::WriteSvx(Dir(name), 320, 240, fps, period, count);
        return m_template.OpenDocumentFile(Dir(name));
    }
    QTemporaryDir m_dir;
    CMultiDocTemplate m_template{85};
};

// The tabled cases show that four characters are kept as written, case included, and that three
// get a space appended. Five, two or zero characters give 0.
TEST(AviTool, CodecTextsGiveTheirCode) {
    const struct {
        const char* codec;
        std::uint32_t code;
    } cases[] = {
        {"dib", media::FourCC('d', 'i', 'b', ' ')},
        {"DiB", media::FourCC('D', 'i', 'B', ' ')},
        {"MJPG", media::FourCC('M', 'J', 'P', 'G')},
        {"MJPGX", 0},
        {"", 0},
        {"di", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAVItool::FourCCOf(c.codec), c.code) << c.codec;
}

// The "dib" code writes the DIB's rows as they are, and ffmpeg decodes them upright.
TEST_F(AviExport, DibRowsGoOutRawAndUpright) {
    const CxImage picture = Picture();
    std::vector<std::uint8_t> dib = Dib(picture);
    // Image size 0 stands for the padded rows of the whole picture.
    std::fill(dib.begin() + 20, dib.begin() + 24, 0);
    CAVItool tool;
    ASSERT_TRUE(tool.Open(Dir("raw.avi"), "dib", 25));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(tool.AddFrame(dib.data(), dib.size())) << tool.GetLastError();
    EXPECT_EQ(tool.Close(), 3);
    // Compression 0 makes ffprobe see raw video with an all-zero tag.
    EXPECT_EQ(Probe(Dir("raw.avi")), "rawvideo,[0][0][0][0],25/1,3");

    // Stream header handler "dib ", stream format compression 0.
    const std::string bytes = Bytes(Dir("raw.avi"));
    const auto strh = bytes.find("strh");
    ASSERT_NE(strh, std::string::npos);
    // A chunk's 4-byte id and 4-byte size come first, then strh's type and handler fields, which
    // read "vids" and "dib ".
    EXPECT_EQ(bytes.substr(strh + 8, 8), std::string("vidsdib ", 8));
    const auto strf = bytes.find("strf");
    ASSERT_NE(strf, std::string::npos);
    // strf holds a BITMAPINFOHEADER after its 8-byte chunk header, and biCompression sits 16 bytes
    // into it.
    EXPECT_EQ(bytes.substr(strf + 8 + 16, 4), std::string(4, '\0'));

    const std::vector<std::string> frames = Frames(Dir("raw.avi"), 13, 6);
    ASSERT_EQ(frames.size(), 3u);
    // All three frames came from the same DIB, so checking the first is enough.
    EXPECT_TRUE(ShowsPicture(frames[0], picture));
}

TEST_F(AviExport, MjpegAndRefusedCodes) {
    CxImage picture;
    // The picture is blank: only the codec, rate and frame count are checked.
    picture.Create(64, 48, 24);
    const auto dib = Dib(picture);
    CAVItool tool;
    ASSERT_TRUE(tool.Open(Dir("m.avi"), "MJPG", 33));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(tool.AddFrame(dib.data(), dib.size())) << tool.GetLastError();
    EXPECT_EQ(tool.Close(), 5);
    EXPECT_EQ(Probe(Dir("m.avi")), "mjpeg,MJPG,33/1,5");
    const std::string bytes = Bytes(Dir("m.avi"));
    EXPECT_EQ(bytes.substr(bytes.find("strh") + 8, 8), "vidsMJPG");

    // The same tool is reused after Close; an unknown code makes Open fail without creating the
    // file.
    EXPECT_FALSE(tool.Open(Dir("z.avi"), "ZZZZ", 25));
    EXPECT_FALSE(fs::exists(Dir("z.avi")));
    // 8-bit frames and frames shorter than their header are refused.
    CxImage grey;
    grey.Create(8, 8, 8);
    const auto greyDib = Dib(grey);
    ASSERT_TRUE(tool.Open(Dir("g.avi"), "DIB", 25));
    EXPECT_FALSE(tool.AddFrame(greyDib.data(), greyDib.size()));
    EXPECT_FALSE(tool.AddFrame(dib.data(), dib.size() - 1));
    // Close reports 0 frames because both AddFrame calls were refused.
    EXPECT_EQ(tool.Close(), 0);
}

TEST_F(AviExport, DocumentExportsLoadedFramesWithRateAndNames) {
    const struct {
        int fps, period, rate;
    } rates[] = {{25, 0, 25}, {33, 0, 33}, {0, 2, 1}, {0, 0, 1}};
    for (const auto& r : rates) {
        // The trace values 2500, 3300, 2 and 0 tell the four cases apart.
        SCOPED_TRACE(r.fps * 100 + r.period);
        CQuvaDoc* doc = Sequence("rate.svx", r.fps, r.period);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->StartAviExport());
        EXPECT_EQ(doc->m_aviTool.GetFrameRate(), r.rate);
        EXPECT_EQ(doc->m_aviTool.GetCodec(), "DIB");
        // Starting writes the frame already shown, so the count is 1.
        EXPECT_EQ(doc->StopAviExport(), 1) << "the frame shown";
        // Removed so that the next case also gets the _Exp01 name.
        fs::remove(Dir("rate_Exp01.AVI"));
        m_template.RemoveDocument(doc);
    }

    CQuvaDoc* doc = Sequence("s.svx", 25);
    ASSERT_NE(doc, nullptr);
    // An existing _Exp01 pushes the numbering on to _Exp02.
    std::ofstream(Dir("s_Exp01.AVI")) << "taken";
    ASSERT_TRUE(doc->StartAviExport());
    EXPECT_EQ(doc->GetExportPath(), Dir("s_Exp02.AVI"));
    // A second start finishes the first file without adding it.
    ASSERT_TRUE(doc->StartAviExport());
    EXPECT_EQ(doc->GetExportPath(), Dir("s_Exp03.AVI"));
    EXPECT_TRUE(fs::exists(Dir("s_Exp02.AVI")));
    EXPECT_FALSE(theApp.m_project->HasFile(Dir("s_Exp02.AVI")));
    // Each frame loaded during the export adds one frame to the file.
    for (int f : {1, 2, 3}) {
        doc->m_svtReader.SetCurrentFrame(f);
        ASSERT_TRUE(doc->LoadSequenceFrame());
    }
    // The frame shown at the start, then the three loaded.
    EXPECT_EQ(doc->GetExportFrames(), 4);
    EXPECT_EQ(doc->StopAviExport(), 4);
    // With no export running, Stop returns -1.
    EXPECT_EQ(doc->StopAviExport(), -1);
    EXPECT_TRUE(theApp.m_project->HasFile(Dir("s_Exp03.AVI")));
    // nb_read_frames is the last field, so the text from the last comma onward is the frame count.
    const std::string probe = Probe(Dir("s_Exp03.AVI"));
    EXPECT_EQ(probe.substr(probe.rfind(',')), ",4") << probe;

    // Only sequences export; a refused codec fails the start.
    CQuvaDoc picture;
    EXPECT_FALSE(picture.StartAviExport());
    EXPECT_EQ(picture.StopAviExport(), -1);
    // The codec is read from the profile at each start; "DIB" is put back for the rest of the
    // test.
    theApp.WriteProfileString("AVI", "codec", "QQQQ");
    EXPECT_FALSE(doc->StartAviExport());
    EXPECT_FALSE(doc->m_aviExportOn);
    theApp.WriteProfileString("AVI", "codec", "DIB");

    // Closing the document mid-export keeps what was written.
    ASSERT_TRUE(doc->StartAviExport());
    // The document shows frame 3 when the export starts, so loading frame 0 gives a second,
    // different frame: 2 in all.
    doc->m_svtReader.SetCurrentFrame(0);
    ASSERT_TRUE(doc->LoadSequenceFrame());
    const std::string path = doc->GetExportPath();
    // doc must not be touched after this call.
    doc->OnCloseDocument(); // the document is gone afterwards
    const std::string probe2 = Probe(path);
    EXPECT_EQ(probe2.substr(probe2.rfind(',')), ",2") << probe2;
    EXPECT_TRUE(theApp.m_project->HasFile(path));
}

// The frame on screen when the export starts is the file's first; played on
// to the end, the file holds every frame once, in order, as shown.
TEST_F(AviExport, TheShownFrameOpensTheFileAndEveryFrameFollowsOnce) {
    const int count = 5;
    CQuvaDoc* doc = Sequence("walk.svx", 25, 0, count);
    ASSERT_NE(doc, nullptr);
    // Rebuilds what the screen shows: the image scaled 1:1 with the thermal scale bar drawn on,
    // which the test expects each exported frame to match.
    auto shown = [doc] {
        CxImage picture;
        EXPECT_TRUE(MakeScaledPictureWithScale(doc->GetImage(), &picture, 1.0));
        DrawThermalScale(doc->GetImage(), &picture, GetScaleBarWidth(doc->GetImage(), 1.0));
        return picture;
    };
    std::vector<CxImage> expected;
    // The expected pictures are taken before the export, one per frame.
    for (int f = 0; f < count; ++f) {
        doc->m_svtReader.SetCurrentFrame(f);
        ASSERT_TRUE(doc->LoadSequenceFrame());
        expected.push_back(shown());
    }
    // Back to frame 0, so the file should open with it.
    doc->m_svtReader.SetCurrentFrame(0);
    ASSERT_TRUE(doc->LoadSequenceFrame());

    ASSERT_TRUE(doc->StartAviExport());
    EXPECT_EQ(doc->GetExportFrames(), 1);
    // First pressed again, then played to the end and a step past it.
    ASSERT_TRUE(doc->LoadSequenceFrame());
    while (doc->m_svtReader.NextFrame())
        ASSERT_TRUE(doc->LoadSequenceFrame());
    ASSERT_TRUE(doc->LoadSequenceFrame());
    EXPECT_EQ(doc->StopAviExport(), count);

    // The size comes from the rendered picture, scale bar included, not from the 320 x 240
    // sequence.
    const long w = long(expected[0].GetWidth()), h = long(expected[0].GetHeight());
    const std::vector<std::string> frames = Frames(Dir("walk_Exp01.AVI"), w, h);
    ASSERT_EQ(frames.size(), std::size_t(count));
    for (int f = 0; f < count; ++f)
        EXPECT_TRUE(ShowsPicture(frames[std::size_t(f)], expected[std::size_t(f)]))
            << "frame " << f;
    // Without this, identical frames would pass the per-frame check trivially.
    EXPECT_FALSE(ShowsPicture(frames[0], expected[1])) << "the frames must tell themselves apart";
}

TEST_F(AviExport, CancelledCompressorLeavesAnEmptyFileInTheProject) {
    CQuvaDoc* doc = Sequence("c.svx", 25);
    ASSERT_NE(doc, nullptr);
    // An empty codec text gives code 0, which leaves the choice of compressor to the first frame.
    theApp.WriteProfileString("AVI", "codec", "");
    ASSERT_TRUE(doc->StartAviExport()) << "code 0 is chosen at the first frame";
    EXPECT_FALSE(doc->m_aviExportOn) << "the cancelled first frame ends the export";
    EXPECT_TRUE(theApp.m_project->HasFile(Dir("c_Exp01.AVI")));
    // ffprobe reads it: a video stream that counts no frames.
    const std::string empty = Probe(Dir("c_Exp01.AVI"));
    // rfind at position 0 returning 0 is a starts-with check.
    EXPECT_EQ(empty.rfind("rawvideo,", 0), 0u) << empty;
    // ffprobe may report no counted frames either as N/A or as 0.
    EXPECT_TRUE(empty.ends_with(",N/A") || empty.ends_with(",0")) << empty;

    // OK in the dialog: the options listing, then frames in the chosen code.
    Boxes boxes;
    // The hook picks MJPG and accepts; TearDown resets it.
    CAVItool::SetCompressorDialog([](std::uint32_t& code) {
        code = media::FourCC('M', 'J', 'P', 'G');
        return true;
    });
    ASSERT_TRUE(doc->StartAviExport());
    ASSERT_TRUE(doc->LoadSequenceFrame()); // the same frame again: not twice in the file
    EXPECT_EQ(doc->StopAviExport(), 1);
    // Exactly one box: the dump of the chosen options, naming MJPG as handler.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("Dump of AVICOMPRESSOPTIONS\n", 0), 0u);
    EXPECT_NE(boxes.texts[0].find("DWORD  fccHandler = MJPG\n"), std::string::npos);
    // _Exp02, since the cancelled export kept _Exp01.
    EXPECT_EQ(Probe(Dir("c_Exp02.AVI")).substr(0, 5), "mjpeg");
}

// An export whose file cannot be finished says so with the reason, and the
// project gets no file that is not there.
TEST_F(AviExport, AFileThatCannotBeFinishedIsReportedAndNotAddedToTheProject) {
    const struct {
        const char* how;
        // An empty refuse marks the disk-full case, which is handled in place below.
        std::function<void(const std::string& path)> refuse; // just before the stop
        int error;
    } cases[] = {
        // Another program made a folder of the name while the export ran.
        {"name taken by a folder", [](const std::string& path) { fs::create_directory(path); },
         EISDIR},
        // The disk fills: the file's index and counts cannot be written.
        {"disk full", {}, EFBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        CQuvaDoc* doc = Sequence("full.svx", 25);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->StartAviExport());
        for (int f : {1, 2}) {
            doc->m_svtReader.SetCurrentFrame(f);
            ASSERT_TRUE(doc->LoadSequenceFrame());
        }
        const std::string path = doc->GetExportPath();
        Boxes boxes;
        int stopped = 0;
        if (c.refuse) {
            c.refuse(path);
            stopped = doc->StopAviExport();
        } else {
            // The file as far as it is written: nothing more fits.
            std::uintmax_t written = 0;
            // Matched by prefix, so the file is found even under a name that extends the export
            // name.
            for (const auto& e : fs::directory_iterator(m_dir.path().toStdString()))
                if (e.path().filename().string().starts_with("full_Exp01.AVI"))
                    written = e.file_size();
            ASSERT_GT(written, 0u);
            // In the test's terms the disk is full at the bytes written so far; scoped to this
            // block, so the check and cleanup below are not limited.
            const FileSizeLimit full(written);
            stopped = doc->StopAviExport();
        }
        EXPECT_EQ(stopped, -1);
        EXPECT_FALSE(doc->IsAviExportOn());
        ASSERT_EQ(boxes.texts.size(), 1u);
        // The message starts with UI string 107, the path, each on its own line, and then gives
        // the system's text for the error.
        EXPECT_EQ(boxes.texts[0].rfind(LoadUiString(107) + "\n" + path + "\n", 0), 0u)
            << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].find(std::strerror(c.error)), std::string::npos) << boxes.texts[0];
        EXPECT_FALSE(theApp.m_project->HasFile(path));
        // Nothing half-written is left beside it.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir.path().toStdString()))
            if (e.path().filename().string().starts_with("full"))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        // In the folder case the folder made by the test remains; in the disk-full case the
        // partial file is gone too.
        EXPECT_EQ(names, c.refuse ? (std::vector<std::string>{"full.svx", "full_Exp01.AVI"})
                                  : (std::vector<std::string>{"full.svx"}));
        m_template.RemoveDocument(doc);
        // remove_all, because the path may be a folder.
        fs::remove_all(path);
    }
}

TEST_F(AviExport, SnapshotsNumberAcrossTheRun) {
    ASSERT_TRUE(vidfix::MakeGreyVideo(Dir("video.avi"), 30));
    CQuvaDoc* video = m_template.OpenDocumentFile(Dir("video.avi"));
    ASSERT_NE(video, nullptr);
    // Rendering without a window returns 0 on success; the seek gives the snapshot a frame to
    // take.
    ASSERT_EQ(video->m_aviGraph.RenderFile(Dir("video.avi"), nullptr), 0);
    video->m_aviGraph.Seek(10);
    video->OnSnapshot();
    video->OnSnapshot();
    CQuvaDoc* seq = Sequence("seq.svx", 25);
    ASSERT_NE(seq, nullptr);
    seq->OnSnapshot();
    // The counter runs for the whole program: these names hold for a run
    // in which no other test took a snapshot first.
    std::vector<std::string> made;
    // .zyk files are left out, as they are the analysis files written beside each snapshot.
    for (const auto& e : fs::directory_iterator(m_dir.path().toStdString()))
        if (e.path().filename().string().find("_Snap") != std::string::npos &&
            e.path().extension() != ".zyk")
            made.push_back(e.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made,
              (std::vector<std::string>{"seq_Snap03.eir", "video_Snap01.bmp", "video_Snap02.bmp"}));
    EXPECT_TRUE(theApp.m_project->HasFile(Dir("seq_Snap03.eir")));
    EXPECT_TRUE(theApp.m_project->HasFile(Dir("video_Snap02.bmp")));
    CxImage back;
    // A sequence snapshot is saved as .eir and reads back as a thermal image.
    ASSERT_TRUE(back.Load(Dir("seq_Snap03.eir"), kFormatIr));
    EXPECT_TRUE(back.IsThermalImage());

    // An analysis file that cannot be written (its name is taken by a
    // folder): string 107 and the snapshot's name, and the reason.
    fs::create_directories(Dir("ro"));
    seqfix::WriteSvx(Dir("ro/r.svx"), 320, 240, 25, 0, 2);
    CQuvaDoc* ro = m_template.OpenDocumentFile(Dir("ro/r.svx"));
    ASSERT_NE(ro, nullptr);
    // The folder takes the name of the fourth snapshot's analysis file, which follows the three
    // above, so writing it fails.
    fs::create_directories(Dir("ro/r_Snap04.zyk"));
    Boxes boxes;
    ro->OnSnapshot();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind(LoadUiString(107) + "\n" + Dir("ro/r_Snap04.eir") + "\n", 0), 0u)
        << boxes.texts[0];
    EXPECT_NE(boxes.texts[0].find("not a regular file"), std::string::npos) << boxes.texts[0];
}

} // namespace
