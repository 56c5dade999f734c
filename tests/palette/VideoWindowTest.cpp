/*
 * Tests the video window and its parts: seven-segment digit, colon, clock and counter geometry,
 * VideoDlgModel's hold-step and slider arithmetic, and CDlgVideo driven by a generated .svx
 * sequence. The VideoWindow fixture writes the sequence into a temporary directory and points the
 * fake windows' active document at m_active. m_active is kept apart from m_doc, so a test can hide
 * the document without freeing it. The window reaches the view only through the two callbacks
 * given to SetViewOps, one taking a command id and one a frame number, which the tests record or
 * forward. The last test exports an AVI through a real view and decodes it with ffmpeg to compare
 * frames byte for byte.
 */
#include "app/controls/TextRoom.h"
#include "app/core/BaseApp.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "palette/CDlgVideo.h"
#include "palette/SevenSegment.h"
#include "palette/VideoDlgModel.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/export/ScaleDraw.h"
#include "support/RunProgram.h"
#include "support/SequenceFiles.h"
#include "support/Timers.h"
#include "view/CquvaView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>

#include "support/FakeAppWindows.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
QApplication& VideoApp() {
    return TestApp();
}

TEST(SevenSegment, DigitGeometryAndLitSegments) {
    CDigit d;
    d.SetRect(QRect(QPoint(10, 20), QPoint(40, 80)), 2);
    // Cell 10,20 - 40,80, w 2: r1 12,22 - 38,78; r2 14,24 - 36,76; m 50.
    EXPECT_EQ(d.Segment(0), QPolygon({QPoint(14, 22), QPoint(16, 20), QPoint(34, 20),
                                      QPoint(36, 22), QPoint(34, 24), QPoint(16, 24)}));
    EXPECT_EQ(d.Segment(2), QPolygon({QPoint(38, 52), QPoint(40, 54), QPoint(40, 74),
                                      QPoint(38, 76), QPoint(36, 74), QPoint(36, 54)}));
    EXPECT_EQ(d.Segment(6), QPolygon({QPoint(14, 50), QPoint(16, 48), QPoint(34, 48),
                                      QPoint(36, 50), QPoint(34, 52), QPoint(16, 52)}));
    // lit[v] lists the segments lit for digit v: 1 lights only segments 1 and 2, and 8 lights all
    // seven.
    const char* lit[10] = {"012345", "12",     "01346", "01236",   "1256",
                           "02356",  "023456", "012",   "0123456", "012356"};
    for (int v = 0; v < 10; ++v)
        for (int s = 0; s < 7; ++s)
            EXPECT_EQ(CDigit::IsLit(v, s),
                      std::string(lit[v]).find(char('0' + s)) != std::string::npos)
                << v << " segment " << s;

    CColon c;
    c.SetRect(QRect(QPoint(0, 0), QPoint(10, 40)), 2);
    // x 5, h 20: dots at y 10 and 30.
    EXPECT_EQ(c.Dot(0), QPolygon({QPoint(3, 8), QPoint(7, 8), QPoint(7, 12), QPoint(3, 12)}));
    EXPECT_EQ(c.Dot(1), QPolygon({QPoint(3, 28), QPoint(7, 28), QPoint(7, 32), QPoint(3, 32)}));
    EXPECT_EQ(FromColorRef(0x3232F0), QColor(0xF0, 0x32, 0x32)) << "0x00BBGGRR: red";
}

TEST(SevenSegment, ClockAndCounterShowTheirValues) {
    VideoApp();
    CDigitalClock clock;
    clock.resize(140, 40);
    clock.Setup(3, 3, 5, 1);
    // Hours wrap at 60: 216000 s is 60 h and shows 0:00:00, 61 h 1 s shows 1:00:01, and 3725 s
    // shows 1:02:05.
    const struct {
        int seconds, h, m, s;
    } times[] = {{3725, 1, 2, 5}, {216000, 0, 0, 0}, {59, 0, 0, 59}, {3600 * 61 + 1, 1, 0, 1}};
    for (const auto& t : times) {
        clock.SetTime(t.seconds);
        EXPECT_EQ(clock.Hours(), t.h) << t.seconds;
        EXPECT_EQ(clock.Minutes(), t.m) << t.seconds;
        EXPECT_EQ(clock.Seconds(), t.s) << t.seconds;
    }

    CDigitalCounter counter;
    counter.resize(100, 40);
    counter.Setup(1, 1, 3, 2);
    int value = 123456;
    // The counter reads the int through the pointer each time, so changing value is enough to
    // change what it shows.
    counter.SetSource(&value);
    // Five digits show the last five of 123456.
    EXPECT_EQ(counter.Shown(), (std::array<int, 5>{2, 3, 4, 5, 6}));
    value = -1;
    // -1 marks the last digit as undrawn, shown as -1 with the rest 0.
    EXPECT_EQ(counter.Shown(), (std::array<int, 5>{0, 0, 0, 0, -1}));
    counter.SetOffset(1);
    // The offset is added before showing, so -1 becomes 0.
    EXPECT_EQ(counter.Shown(), (std::array<int, 5>{0, 0, 0, 0, 0}));

    // The undrawn digit leaves only the background; a drawn one lights up.
    value = -2;
    // 0x3232F0 in 0x00BBGGRR form has red F0 (240), so lit pixels have red above 200.
    counter.SetColors(0x3232F0, 0x280F07, 0);
    QImage out(counter.size(), QImage::Format_RGB32);
    counter.render(&out);
    auto litIn = [&](const CDigit& d) {
        int lit = 0;
        // Segment 1's bounding box is clipped to the image before counting.
        const QRect box = d.Segment(1).boundingRect().intersected(out.rect());
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                lit += QColor(out.pixel(x, y)).red() > 200;
        return lit;
    };
    EXPECT_EQ(litIn(counter.Digit(4)), 0) << "-1 shows no last digit";
    value = 0;
    counter.render(&out);
    EXPECT_GT(litIn(counter.Digit(4)), 0);
}

TEST(VideoWindowModel, HoldStepsSpeedUpWithTheHold) {
    const struct {
        double elapsed;
        int interval, step;
    } cases[] = {
        {0, 33, 3},     {1000, 33, 3}, {1001, 33, 6},  {1501, 33, 9}, {2001, 33, 12},
        {3001, 33, 15}, {500, 100, 1}, {500, 2000, 1}, {5000, 0, 1},  {3500, 40, 12},
    };
    // At a 33 ms interval the step climbs 3, 6, 9, 12, 15 once more than 1000, 1500, 2000 and 3000
    // ms have been held. At 100 ms, 2000 ms or 0 it stays 1, and at 40 ms after 3500 ms it is 12.
    for (const auto& c : cases)
        EXPECT_EQ(VideoDlgModel::HoldStep(c.elapsed, c.interval), c.step)
            << c.elapsed << " ms at " << c.interval;
    // Slider 50 of 100 over 11 frames is frame 5 (50 x 10 / 100); one frame gives frame 0.
    EXPECT_EQ(VideoDlgModel::FrameOfSlider(50, 11), 5);
    EXPECT_EQ(VideoDlgModel::FrameOfSlider(100, 1), 0);
}

class VideoWindow : public ::testing::Test {
protected:
    void SetUp() override {
        VideoApp();
        ASSERT_TRUE(m_dir.isValid());
        FakeWindows().activeDocument = [this] { return m_active; };
    }
    void TearDown() override { FakeWindows() = {}; }
    // Writes a 320 x 240 sequence of count frames at fps into walk.svx, opens it, and makes it the
    // active document; a later call replaces the earlier document.
    CQuvaDoc& Sequence(int count, int fps) {
        const std::string path = (m_dir.path() + "/walk.svx").toStdString();
        seqfix::WriteSvx(path, 320, 240, fps, 0, count);
        m_doc = std::make_unique<CQuvaDoc>();
        EXPECT_TRUE(m_doc->OnOpenDocument(path));
        m_doc->SetPathName(path, false);
        m_active = m_doc.get();
        return *m_doc;
    }
    QTemporaryDir m_dir;
    std::unique_ptr<CQuvaDoc> m_doc;
    CQuvaDoc* m_active = nullptr;
};

TEST_F(VideoWindow, StatesDriveControlsColoursAndTexts) {
    CDlgVideo dlg;
    const int steps[] = {CDlgVideo::kFirst, CDlgVideo::kPrev, CDlgVideo::kNext, CDlgVideo::kLast};
    // No document: everything but the status line is off, the displays grey.
    dlg.UpdateControls();
    EXPECT_EQ(dlg.Model().state, VideoDlgModel::kNone);
    for (int id : steps)
        EXPECT_FALSE(dlg.Button(id)->isEnabled()) << id;
    for (int id : {int(CDlgVideo::kPlay), int(CDlgVideo::kExport), int(CDlgVideo::kSave)})
        EXPECT_FALSE(dlg.Button(id)->isEnabled()) << id;
    EXPECT_FALSE(dlg.Slider()->isEnabled());
    EXPECT_EQ(dlg.FrameNumber()->Shown(), (std::array<int, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(dlg.FrameCount()->Shown(), (std::array<int, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(dlg.Model().colour, 0x505050u);
    EXPECT_EQ(dlg.windowTitle(), "Video (-)");
    EXPECT_EQ(dlg.StatusText(), "");

    CQuvaDoc& doc = Sequence(40, 25);
    // Frame 30 of 40 shows as number 31, one-based, with a count of 40.
    doc.m_svtReader.SetCurrentFrame(30);
    dlg.UpdateControls();
    EXPECT_EQ(dlg.Model().state, VideoDlgModel::kPaused);
    for (int id : steps)
        EXPECT_TRUE(dlg.Button(id)->isEnabled()) << id;
    EXPECT_TRUE(dlg.Button(CDlgVideo::kExport)->isEnabled());
    EXPECT_EQ(dlg.Model().colour, 0x64C832u);
    EXPECT_EQ(dlg.StatusText(), "PAUSE");
    EXPECT_EQ(dlg.windowTitle(), "Video IR (walk.svx)");
    EXPECT_EQ(dlg.FrameNumber()->Shown(), (std::array<int, 5>{0, 0, 0, 3, 1}));
    EXPECT_EQ(dlg.FrameCount()->Shown(), (std::array<int, 5>{0, 0, 0, 4, 0}));
    EXPECT_EQ(dlg.Clock()->Seconds(), 1) << "40 ms x 30";
    EXPECT_EQ(dlg.Slider()->value(), 76) << "30 / 39, truncated";

    // Playing turns the stepping buttons off and leaves play on, now with the tooltip PAUSE.
    doc.m_svtReader.SetPlaying();
    dlg.UpdateControls();
    EXPECT_EQ(dlg.Model().state, VideoDlgModel::kPlaying);
    for (int id : steps)
        EXPECT_FALSE(dlg.Button(id)->isEnabled()) << id;
    EXPECT_TRUE(dlg.Button(CDlgVideo::kPlay)->isEnabled());
    EXPECT_EQ(dlg.Button(CDlgVideo::kPlay)->toolTip(), "PAUSE");
    EXPECT_EQ(dlg.Model().colour, 0x3232F0u);
    EXPECT_EQ(dlg.StatusText(), "PLAY");
}

// A sequence with a long name widens the window for its title only as far
// as the screen, and a short name gives the room back.
TEST_F(VideoWindow, ALongFileNameKeepsTheWindowOnTheScreen) {
    FitTextsOnShow();
    CDlgVideo dlg;
    dlg.UpdateControls();
    dlg.show();
    QApplication::processEvents();
    // opened and minimum are the sizes before any document, to compare after the long name comes
    // and goes.
    const QSize opened = dlg.size(), minimum = dlg.minimumSize();
    // The file name is 240 characters long.
    const std::string longPath =
        (m_dir.path() + "/").toStdString() + std::string(240, 'w') + ".svx";
    seqfix::WriteSvx(longPath, 32, 24, 25, 0, 3);
    m_doc = std::make_unique<CQuvaDoc>();
    ASSERT_TRUE(m_doc->OnOpenDocument(longPath));
    m_doc->SetPathName(longPath, false);
    m_active = m_doc.get();
    dlg.UpdateControls();
    QApplication::processEvents();
    EXPECT_TRUE(dlg.screen()->availableGeometry().contains(dlg.frameGeometry()));
    // Widening for the title does not raise the minimum size.
    EXPECT_EQ(dlg.minimumSize(), minimum);
    m_active = nullptr;
    dlg.UpdateControls();
    QApplication::processEvents();
    // With no active document the window returns to the size it opened at.
    EXPECT_EQ(dlg.size(), opened);
}

// On a small screen a sequence's name that the screen can hold is shown
// whole in the title: the window widens for it, measured in the bold font
// title bars use, and its controls stay where they were.
TEST_F(VideoWindow, SmallScreenTitleWidensTheWindowForTheWholeName) {
    FitTextsOnShow();
    CDlgVideo dlg;
    dlg.UpdateControls();
    dlg.show();
    QApplication::processEvents();
    const QRect play = dlg.Button(CDlgVideo::kPlay)->geometry();
    const int opened = dlg.width();
    // The file name is 40 characters long.
    const std::string path = (m_dir.path() + "/").toStdString() + std::string(40, 'v') + ".svx";
    seqfix::WriteSvx(path, 32, 24, 25, 0, 3);
    m_doc = std::make_unique<CQuvaDoc>();
    ASSERT_TRUE(m_doc->OnOpenDocument(path));
    m_doc->SetPathName(path, false);
    m_active = m_doc.get();
    dlg.UpdateControls();
    QApplication::processEvents();
    ASSERT_TRUE(dlg.windowTitle().contains(QString(40, QLatin1Char('v'))));
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(dlg.width(), opened);
    // The title's width in the bold font plus 48 px is the least width the window may take.
    EXPECT_GE(dlg.width(), QFontMetrics(bold).horizontalAdvance(dlg.windowTitle()) + 48);
    EXPECT_TRUE(dlg.screen()->availableGeometry().contains(dlg.frameGeometry()));
    // Widening moves no control: play keeps its geometry.
    EXPECT_EQ(dlg.Button(CDlgVideo::kPlay)->geometry(), play);
    m_active = nullptr;
}

TEST_F(VideoWindow, ButtonsHoldAndSliderReachTheView) {
    CQuvaDoc& doc = Sequence(60, 30);
    std::vector<int> commands, frames;
    CDlgVideo dlg;
    // The first callback receives command ids and the second frame numbers; the frame callback
    // also moves the reader, so the window sees the new frame.
    dlg.SetViewOps({[&](int id) {
                        commands.push_back(id);
                        return true;
                    },
                    [&](int frame) {
                        frames.push_back(frame);
                        doc.m_svtReader.SetCurrentFrame(frame);
                        return true;
                    }});
    dlg.UpdateControls();
    dlg.OnPlay();
    dlg.OnNext();
    dlg.OnLast();
    // Play, next and last send 31360, 31361 and 31362, in the order pressed.
    EXPECT_EQ(commands, (std::vector<int>{31360, 31361, 31362}));

    // Held for 1.2 s at 33 ms: six frames a tick, stopping at the end.
    dlg.StartHold(1);
    EXPECT_TRUE(dlg.IsHolding());
    dlg.HoldTick(1200);
    dlg.HoldTick(1200);
    EXPECT_EQ(frames, (std::vector<int>{6, 12}));
    // At frame 57 of 60, a step after 3500 ms held would pass the end, so the hold stops at the
    // last frame, 59, and ends.
    doc.m_svtReader.SetCurrentFrame(57);
    dlg.UpdateControls();
    dlg.HoldTick(3500);
    EXPECT_EQ(frames.back(), 59);
    EXPECT_FALSE(dlg.IsHolding());
    // Holding backwards from 59 at 0 ms steps 3 frames, to 56.
    dlg.StartHold(-1);
    dlg.HoldTick(0);
    EXPECT_EQ(frames.back(), 56);
    dlg.StopHold();
    EXPECT_FALSE(dlg.IsHolding());

    frames.clear();
    // Slider 50 of 100 over 60 frames: 50 x 59 / 100 = 29.5, truncated to 29.
    dlg.OnSliderMoved(50);
    EXPECT_EQ(frames, std::vector<int>{29});
    // One frame: the slider moves nothing.
    Sequence(1, 30);
    dlg.UpdateControls();
    frames.clear();
    dlg.OnSliderMoved(80);
    EXPECT_TRUE(frames.empty());
    // The slider stays at 0, and the number shows 1 for frame 0.
    EXPECT_EQ(dlg.Slider()->value(), 0);
    EXPECT_EQ(dlg.FrameNumber()->Shown(), (std::array<int, 5>{0, 0, 0, 0, 1}));
}

// The decoded frames of an AVI file, each as bytes of blue-green-red rows.
std::vector<std::string> DecodedFrames(const std::string& path, std::size_t frameBytes) {
    // ffmpeg decodes the file to raw bgr24 on standard output, which must hold a whole number of
    // frames of frameBytes each.
    const ProgramRun run = RunProgram(
        {"ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
    EXPECT_TRUE(run.Ok()) << "ffmpeg " << path << ": " << run.Failure();
    EXPECT_EQ(run.out.size() % frameBytes, 0u);
    std::vector<std::string> frames;
    // Any trailing partial frame is left out.
    for (std::size_t at = 0; at + frameBytes <= run.out.size(); at += frameBytes)
        frames.push_back(run.out.substr(at, frameBytes));
    return frames;
}

// The document's image as the export writes it, rows from the top as decoded.
std::string ShownFrame(const CQuvaDoc& doc, std::size_t& frameBytes) {
    CxImage picture;
    // The picture is built with its scale at factor 1 and then has the thermal scale drawn over
    // the bar width.
    EXPECT_TRUE(MakeScaledPictureWithScale(doc.GetImage(), &picture, 1.0));
    DrawThermalScale(doc.GetImage(), &picture, GetScaleBarWidth(doc.GetImage(), 1.0));
    const long w = long(picture.GetWidth()), h = long(picture.GetHeight());
    std::string bytes;
    // Rows are read from the last to the first, so the bytes come top row first, in blue, green,
    // red order like ffmpeg's bgr24.
    for (long y = h - 1; y >= 0; --y)
        for (long x = 0; x < w; ++x) {
            const RGBQUAD c = picture.GetPixelColor(x, y);
            bytes += {char(c.rgbBlue), char(c.rgbGreen), char(c.rgbRed)};
        }
    // frameBytes tells DecodedFrames where each frame ends.
    frameBytes = bytes.size();
    return bytes;
}

// Export started in the window on the frame shown, the sequence played to
// its end: the file holds every frame once, the shown one first, is closed
// into the project, and playing again adds nothing to it. First pressed
// after the start reloads the shown frame, which goes in only once.
TEST_F(VideoWindow, PlayingToTheEndFinishesTheExport) {
    // The profile goes into the temporary directory, and a new project receives the finished
    // export.
    theApp.SetProfilePath((m_dir.path() + "/ORX.conf").toStdString());
    theApp.m_project = std::make_shared<Project>();
    theApp.m_project->New();
    const int count = 5;
    CQuvaDoc& doc = Sequence(count, 50);
    CquvaView view(&doc);
    CDlgVideo dlg;
    // Reporting the video pane as shown and forwarding UpdateControls to dlg lets the view refresh
    // the window while it plays.
    FakeWindows().paneShown = [](AppPane pane) { return pane == AppPane::VideoDlg; };
    FakeWindows().paneAction = [&dlg](AppPane pane, PaneAction action, const std::vector<double>&) {
        if (pane == AppPane::VideoDlg && action == PaneAction::UpdateControls)
            dlg.UpdateControls();
    };
    // Command 31356 goes to the view's first-frame handler and 31360 to play; the frame callback
    // is left empty.
    dlg.SetViewOps({[&view](int id) {
                        if (id == 31356)
                            view.OnVideoFirst();
                        else if (id == 31360)
                            view.OnVideoPlay();
                        return true;
                    },
                    {}});
    // Plays to the end, one tick of the view's timer at a time.
    auto playToTheEnd = [&] {
        dlg.OnPlay();
        // The loop runs at most count + 1 ticks, stops once IsPlaying() returns 2, and stops early
        // when the timer does not fire.
        for (int tick = 0; tick <= count && doc.m_svtReader.IsPlaying() != 2; ++tick)
            if (!FireTimer(view.PlayTimer()))
                break;
        return doc.m_svtReader.IsPlaying() == 2;
    };
    for (bool firstAfterStart : {false, true}) {
        SCOPED_TRACE(firstAfterStart ? "First after the start" : "started on the opened sequence");
        std::size_t frameBytes = 0;
        // The frame shown before the export starts, frame 0, is what the AVI's first frame must
        // equal.
        const std::string shown = ShownFrame(doc, frameBytes);
        ASSERT_EQ(doc.m_svtReader.GetCurrentFrame(), 0);
        dlg.OnExport();
        ASSERT_TRUE(doc.m_aviExportOn);
        const std::string path = doc.GetExportPath();
        // Each export takes the next number: the first pass writes Exp01 and the second Exp02.
        const std::string name = firstAfterStart ? "walk_Exp02.AVI" : "walk_Exp01.AVI";
        EXPECT_EQ(dlg.StatusText().toStdString(), "EXP: " + name + " - DIB 50 fps");
        if (firstAfterStart)
            dlg.OnFirst();
        // The second round plays again after the export has finished, and the file must still hold
        // count frames.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(playToTheEnd());
            EXPECT_EQ(doc.m_svtReader.GetCurrentFrame(), count - 1);
            EXPECT_FALSE(doc.m_aviExportOn);
            EXPECT_FALSE(dlg.Button(CDlgVideo::kExport)->isChecked());
            EXPECT_EQ(dlg.StatusText(), "PAUSE");
            EXPECT_TRUE(theApp.m_project->HasFile(path));
            const std::vector<std::string> frames = DecodedFrames(path, frameBytes);
            ASSERT_EQ(frames.size(), std::size_t(count));
            EXPECT_TRUE(frames[0] == shown) << "the first frame is the one shown at the start";
            // Frame 1 must differ, so the comparison can tell frames apart.
            EXPECT_FALSE(frames[1] == shown);
            // Back to frame 0 for the next round or pass.
            dlg.OnFirst();
        }
    }
    // The project and profile are application-wide, so later tests see neither.
    theApp.m_project.reset();
    theApp.SetProfilePath({});
}

} // namespace
