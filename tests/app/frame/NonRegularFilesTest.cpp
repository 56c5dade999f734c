/*
 * Runs every reader of a named file against three non-regular paths (a folder, a FIFO and a
 * symlink to /dev/zero) and expects each to refuse the path without throwing. EntryPoints builds a
 * table in which each row pairs a reader with an extension and a lambda that calls the reader and
 * checks how it refused. Each lambda returns the empty string on success; otherwise it returns the
 * concatenated complaints from Expect and StartsWith. The single test creates the three paths for
 * each row in a temporary folder and runs the lambda on each of them. It saves the application
 * palette first and restores it at the end, because one row writes it.
 */
#include "FrameTestSupport.h"
#include "app/core/BaseApp.h"
#include "app/core/CUpdater.h"
#include "app/core/PaletteFile.h"
#include "app/core/RealTimeList.h"
#include "app/frame/DlgConfig.h"
#include "app/imaging/CxFileName.h"
#include "app/imaging/IrExif.h"
#include "document/CSvtReader.h"
#include "document/Project.h"
#include "dremlo/main/Converter.h"
#include "energy/AuditLogFiles.h"
#include "platform/irapi/IrapiImage.h"
#include "platform/media/VideoReader.h"
#include "platform/office/PictureInfo.h"
#include "platform/office/WordDocument.h"
#include "platform/thalix/CxImage.h"
#include "platform/tsfile/TsFile.h"
#include "reports/ReportFiles.h"
#include "support/TempDir.h"
#include "view/NoteFile.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace {

// Each reader of a named file, given a folder, a pipe nobody writes to and a
// device that never ends: each must refuse it in its usual way, at once (a
// pipe opened for reading the ordinary way would wait here for ever) and
// without an exception. Each gives "" when it refused as it should.
struct EntryPoint {
    // Used both as the base of the file names and as the label in failure messages, so each row
    // needs a distinct name.
    const char* name;
    // Appended to every path, so a reader that dispatches on the extension reaches its real
    // loading code instead of rejecting the name.
    const char* extension;
    // Takes the path and returns "" when the refusal was as expected; otherwise it returns the
    // reasons, joined together.
    std::function<std::string(const std::string&)> refuses;
};

// Because every check returns a string, checks can be chained with +, and the sum is empty only
// when every check in the chain passed.
std::string Expect(bool ok, const std::string& what) {
    return ok ? std::string() : what;
}

// rfind with a start position of 0 can only match at index 0, so this is a prefix test; on failure
// it reports the whole text that was produced.
std::string StartsWith(const std::string& text, const std::string& start) {
    return Expect(text.rfind(start, 0) == 0, "said \"" + text + "\"");
}

// A palette filled with one recognisable colour, so the DlgConfig row can tell whether applying
// the dialog overwrote theApp.m_palColors.
const std::array<RGBQUAD, 256> kMarked = [] {
    std::array<RGBQUAD, 256> p{};
    p.fill(RGBQUAD{1, 2, 3, 0});
    return p;
}();

// Builds the table fresh on each call; the order of the rows is also the order in which their
// files are created in the one folder.
std::vector<EntryPoint> EntryPoints() {
    return {
        {"dremlo", ".bmt",
         [](const std::string& p) {
             std::ostringstream out;
             // The converter writes its messages to the stream passed in, which lets the test
             // search that text for the open failure.
             const int code = ConvertTestoImage(p, out);
             // The row passes only when the exit code is non-zero and the message naming this
             // exact path appears somewhere in the output.
             return Expect(code != 0, "exit code 0") +
                    Expect(out.str().find("ERRORE APERTURA FILE : cannot open " + p) !=
                               std::string::npos,
                           out.str());
         }},
        {"irapi::Image", ".bmt",
         [](const std::string& p) {
             try {
                 irapi::Image image(p);
             } catch (const irapi::Exception& e) {
                 return StartsWith(e.what(), "cannot open " + p);
             }
             return std::string("read");
         }},
        {"ReadFileBytes", ".png",
         [](const std::string& p) {
             std::string bytes, error;
             // On refusal the reader reports through its out-parameter `error`; the contents of
             // `bytes` are not checked.
             const bool refused = !ReadFileBytes(p, bytes, error);
             return Expect(refused, "read") + StartsWith(error, "cannot open " + p);
         }},
        {"CxImage::Load", ".jpg",
         [](const std::string& p) {
             CxImage image;
             const bool refused = !image.Load(p);
             return Expect(refused, "loaded") +
                    StartsWith(image.GetLastError(), "cannot open " + p);
         }},
        {"CxImage::LoadForThumb", ".jpg",
         [](const std::string& p) {
             CxImage image;
             // The same prefix is expected as for Load, so the thumbnail path must report an open
             // failure the same way.
             const bool refused = !image.LoadForThumb(p, 0, 100, 75);
             return Expect(refused, "loaded") +
                    StartsWith(image.GetLastError(), "cannot open " + p);
         }},
        {"CxImage::LoadZYK", ".zyk",
         [](const std::string& p) {
             CxImage image;
             const bool refused = !image.LoadZYK(p);
             return Expect(refused, "loaded") +
                    StartsWith(image.GetLastError(), "cannot open analysis file " + p);
         }},
        {"WordDocument::Open", ".dotx",
         [](const std::string& p) {
             WordDocument doc;
             std::string error;
             const bool refused = !doc.Open(p, error);
             return Expect(refused, "opened") + StartsWith(error, "cannot open " + p);
         }},
        {"DlgConfig", ".pal",
         [](const std::string& p) {
             DlgConfig dlg;
             // Splits p into a folder ending in a slash plus a stem without extension, the two
             // fields the dialog holds for a palette.
             const std::filesystem::path path(p);
             dlg.m_palFolder = QString::fromStdString(path.parent_path().string() + "/");
             dlg.m_palName = QString::fromStdString(path.stem().string());
             // Set just before applying, so any change ApplyConfigDialog makes to the palette
             // shows up as a difference from kMarked.
             theApp.m_palColors = kMarked;
             ApplyConfigDialog(dlg);
             // The palette counts as unchanged when red and blue of all 256 entries still equal
             // those in kMarked.
             return Expect(std::equal(kMarked.begin(), kMarked.end(), theApp.m_palColors.begin(),
                                      [](const RGBQUAD& a, const RGBQUAD& b) {
                                          return a.rgbRed == b.rgbRed && a.rgbBlue == b.rgbBlue;
                                      }),
                           "palette changed");
         }},
        {"LoadPaletteFile", ".pal",
         [](const std::string& p) {
             std::array<RGBQUAD, 256> palette{};
             PaletteDecodeResult detail;
             // The call must fail, and detail.code must also say it failed on reading, not on
             // decoding.
             const bool refused = !LoadPaletteFile(p, 256, palette, &detail);
             return Expect(refused, "loaded") +
                    Expect(detail.code == PaletteStatus::CannotRead, "not a read failure");
         }},
        {"Project::Load", ".prj",
         [](const std::string& p) {
             Project project;
             const bool refused = !project.Load(p);
             return Expect(refused, "loaded") +
                    StartsWith(project.GetLastError(), "cannot read " + p);
         }},
        {"TsGetFileInfo", ".svt",
         [](const std::string& p) {
             int period = 0, fps = 0, count = 0;
             // Only the status value is checked; the three out-values are initialised to 0 but not
             // inspected.
             return Expect(TsGetFileInfo(p.c_str(), &period, &fps, &count) == kTsCannotOpen,
                           "not refused as unopenable");
         }},
        {"CSvtReader", ".svx",
         [](const std::string& p) {
             CSvtReader reader;
             CxImage image;
             return Expect(!reader.Open(p, &image, 0), "opened");
         }},
        {"IsWithIR_Exif", ".jpg",
         [](const std::string& p) {
             // The IR EXIF probe must class a non-regular path as plain, not as one of the
             // radiometric kinds.
             return Expect(CxFileName(p).IsWithIR_Exif() == irexif::kPlain, "radiometric");
         }},
        {"ReadRealTimeList", ".lst",
         [](const std::string& p) {
             // This reader has no error flag, so refusal here means it returned no records.
             return Expect(ReadRealTimeList(p).records.empty(), "records read");
         }},
        {"notefile::Read", ".txt",
         [](const std::string& p) {
             std::string text, error;
             const bool refused = !notefile::Read(p, text, error);
             // Both note and log readers must fail and also give some non-empty reason; the
             // reason's wording is not checked.
             return Expect(refused, "read") + Expect(!error.empty(), "no reason");
         }},
        {"ReadLogFile", ".txt",
         [](const std::string& p) {
             AuditLog log;
             std::string error;
             const bool refused = !audit_log_files::ReadLogFile(p, log, error);
             return Expect(refused, "read") + Expect(!error.empty(), "no reason");
         }},
        {"IsBinaryWordFile", ".dot",
         [](const std::string& p) { return Expect(!report::IsBinaryWordFile(p), "binary"); }},
        {"VideoReader", ".avi",
         [](const std::string& p) {
             media::VideoReader reader;
             return Expect(!reader.Open(p), "opened");
         }},
        {"VerifyUpdateSignature", ".exe",
         [](const std::string& p) {
             const std::array<std::uint8_t, 64> signature{};
             const std::array<std::uint8_t, 32> key{};
             // The check must come back false for each of the three paths.
             return Expect(!VerifyUpdateSignature(p, signature, key), "verified");
         }},
    };
}

TEST(NonRegularFiles, EveryReaderRefusesFoldersPipesAndDevices) {
    // TestApp and the MessageBoxRecorder set up the application and catch any message boxes, so a
    // reader that shows a box does not block the run.
    TestApp();
    MessageBoxRecorder boxes;
    TempDir dir;
    const std::array<RGBQUAD, 256> saved = theApp.m_palColors;
    for (const EntryPoint& entry : EntryPoints()) {
        const std::string base = (dir / entry.name).string();
        // The extension goes last so that the folder, FIFO and link all end in the extension their
        // reader expects.
        const std::string folder = base + "_folder" + entry.extension;
        const std::string fifo = base + "_fifo" + entry.extension;
        const std::string device = base + "_zero" + entry.extension;
        std::filesystem::create_directory(folder);
        // If mkfifo fails (for example because the path exists), ASSERT_EQ ends the test right
        // away instead of running readers on a missing FIFO.
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // A symlink to /dev/zero gives a path that reads zeros without end but still carries the
        // row's extension.
        std::filesystem::create_symlink("/dev/zero", device);
        for (const std::string& path : {folder, fifo, device}) {
            std::string failure;
            // If refuses throws, the assignment never happens and failure stays "", so the throw
            // is reported by EXPECT_NO_THROW alone.
            EXPECT_NO_THROW(failure = entry.refuses(path)) << entry.name << " on " << path;
            EXPECT_EQ(failure, "") << entry.name << " on " << path;
        }
    }
    theApp.m_palColors = saved;
}

} // namespace
