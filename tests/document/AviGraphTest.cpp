/*
 * Tests CAviGraph, which opens a video for playback, and LoadVideoFrame, which grabs one frame.
 * Window stands in for the display with a fixed 400 x 400 client, counting change calls and
 * recording posted events. The suite makes its grey test videos once in a shared temporary
 * directory. FrameShown and the tests identify a frame by its grey level, read through
 * vidfix::FrameOfGrey. The tests cover grabbing, seeking and stepping, playback by an injected
 * clock or the play timer, saving a frame as BMP, and overlay drawing into a letterboxed picture.
 */
#include "document/CAviGraph.h"
#include "platform/thalix/CxImage.h"
#include "support/RunProgram.h"
#include "support/Timers.h"
#include "support/VideoFiles.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fstream>

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "orx_document_tests";
    static char* argv[] = {name, nullptr};
    // Reuses any existing Qt application, or makes one on first call; argc and argv are static
    // because Qt needs them for the application's life.
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QGuiApplication(argc, argv);
    return *app;
}

struct Window : CVideoWindow {
    QSize VideoClientSize() const override { return {400, 400}; }
    void VideoChanged() override { ++changes; }
    // Records only the event code, so tests can check which events were posted and how many times.
    void PostGraphEvent(long code, long, long) override { events.push_back(code); }
    int changes = 0;
    std::vector<long> events;
};

int FrameShown(const CAviGraph& g) {
    const QImage& p = g.CurrentPicture();
    // -2 marks a missing picture, so a comparison with a frame index fails.
    return p.isNull() ? -2 : vidfix::FrameOfGrey(qGray(p.pixel(p.width() / 2, p.height() / 2)));
}

class AviGraph : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(s_dir.isValid());
        // 125 and 75 frames give 5 and 3 seconds at 25 per second, while 12 frames last less than
        // one second.
        ASSERT_TRUE(vidfix::MakeGreyVideo(Path("five.avi"), 125));
        ASSERT_TRUE(vidfix::MakeGreyVideo(Path("three.avi"), 75));
        ASSERT_TRUE(vidfix::MakeGreyVideo(Path("half.avi"), 12));
        ASSERT_TRUE(vidfix::MakeGreyVideo(Path("wide.avi"), 3, 25, 640, 480));
    }
    void SetUp() override { App(); }
    static std::string Path(const char* name) { return (s_dir.path() + "/").toStdString() + name; }
    static QTemporaryDir s_dir;
};
// Shared by all tests in the suite and removed with its files when the program ends.
QTemporaryDir AviGraph::s_dir;

TEST_F(AviGraph, GrabsTheFrameAtOneSecondOrTheFirstAndDescribesTheVideo) {
    const struct {
        const char* file;
        int frame;
        std::int64_t frames;
        int seconds;
    } cases[] = {{"five.avi", 25, 125, 5}, {"three.avi", 25, 75, 3}, {"half.avi", 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CxImage image;
        ASSERT_TRUE(LoadVideoFrame(Path(c.file), &image));
        EXPECT_EQ(image.GetWidth(), 320u);
        EXPECT_EQ(image.GetHeight(), 240u);
        EXPECT_EQ(image.GetBpp(), 24u);
        // At 25 frames per second, one second in is frame 25.
        EXPECT_EQ(vidfix::FrameOfGrey(image.GetPixelColor(160, 120).rgbGreen), c.frame);

        CAviGraph graph;
        Window w;
        ASSERT_EQ(graph.RenderFile(Path(c.file), &w), 0);
        int width = 0, height = 0, seconds = -1;
        std::int64_t frames = -1;
        graph.GetVideoInfo(&width, &height, &frames, &seconds);
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_EQ(graph.GetFrameInterval(), 100);
    }
    // No picture is no success: the image stays as it was.
    std::ofstream(Path("junk.avi")) << "RIFF not really";
    CxImage image;
    image.Create(2, 2, 8);
    // The failed grab leaves the image as it was, still 2 wide.
    EXPECT_FALSE(LoadVideoFrame(Path("junk.avi"), &image));
    EXPECT_EQ(image.GetWidth(), 2u);
    std::vector<std::uint8_t> dib{1, 2, 3};
    CAviGraph graph;
    // A failed grab also empties the buffer it was given.
    EXPECT_NE(graph.GrabFrame(Path("missing.avi"), dib), 0);
    EXPECT_TRUE(dib.empty());
    Window w;
    EXPECT_NE(graph.RenderFile(Path("junk.avi"), &w), 0);
    EXPECT_EQ(graph.GetState(), CAviGraph::kNoGraph);
    EXPECT_FALSE(graph.IsRunning());
}

TEST_F(AviGraph, SeekAndStepLandOnTheFrameAndKeepTheRunState) {
    Window w;
    CAviGraph graph;
    ASSERT_EQ(graph.RenderFile(Path("five.avi"), &w), 0);
    // The last index of 125 frames.
    EXPECT_EQ(graph.GetStopPosition(), 124);
    EXPECT_EQ(FrameShown(graph), 0);
    for (int state : {CAviGraph::kStopped, CAviGraph::kPaused, CAviGraph::kRunning}) {
        SCOPED_TRACE(state);
        state == CAviGraph::kRunning  ? graph.Run()
        : state == CAviGraph::kPaused ? graph.Pause()
                                      : graph.Stop();
        // Seeking lands on the exact frame in each of the three states and never changes the
        // state.
        for (std::int64_t target : {60, 7, 124, 0, 99}) {
            graph.Seek(target);
            EXPECT_EQ(graph.GetPosition(), target);
            EXPECT_EQ(FrameShown(graph), target);
            EXPECT_EQ(graph.GetState(), state);
        }
        graph.Seek(0);
        // Stepping is clamped at both ends: back from 0 stays at 0 and on from 124 stays at 124,
        // while 3 back from 124 gives 121.
        graph.Step(-1);
        EXPECT_EQ(graph.GetPosition(), 0);
        graph.Step(1);
        EXPECT_EQ(FrameShown(graph), 1);
        graph.Seek(124);
        graph.Step(1);
        EXPECT_EQ(graph.GetPosition(), 124);
        EXPECT_EQ(graph.GetState(), state);
        graph.Step(-3);
        EXPECT_EQ(FrameShown(graph), 121);
    }
}

TEST_F(AviGraph, PlaysByTheClockAndStaysRunningOnTheLastFrame) {
    Window w;
    CAviGraph graph;
    // The clock starts at an offset, so positions count from the time of Run, not from zero; the
    // same now also drives player below.
    std::int64_t now = 5000;
    graph.SetClock([&now] { return now; });
    ASSERT_EQ(graph.RenderFile(Path("half.avi"), &w), 0);
    graph.Run();
    // 12 frames at 25 per second: a frame every 40 ms of the clock.
    const struct {
        int ms;
        long frame;
    } steps[] = {{0, 0}, {39, 0}, {40, 1}, {200, 5}, {439, 10}, {440, 11}};
    for (const auto& step : steps) {
        now = 5000 + step.ms;
        graph.OnTick();
        EXPECT_EQ(graph.GetPosition(), step.frame) << step.ms << " ms";
        EXPECT_EQ(FrameShown(graph), step.frame) << step.ms << " ms";
        EXPECT_TRUE(w.events.empty()) << step.ms << " ms";
    }
    // The next frame is due after the last: the end, and the last frame stays up.
    now = 5480;
    graph.OnTick();
    ASSERT_EQ(w.events, std::vector<long>{CVideoWindow::kEventComplete});
    EXPECT_EQ(graph.GetPosition(), 11);
    EXPECT_EQ(FrameShown(graph), 11);
    EXPECT_TRUE(graph.IsRunning());
    // The end is told once.
    for (int i = 0; i < 5; ++i) {
        now += 1000;
        graph.OnTick();
    }
    EXPECT_EQ(w.events.size(), 1u);

    // A pause holds the position however long it lasts; a seek restarts the
    // clock from the new frame.
    graph.Seek(2);
    graph.Pause();
    now += 10000;
    graph.OnTick();
    EXPECT_EQ(graph.GetPosition(), 2);
    // Run restarts from frame 2, so 80 ms later it shows 2 + 2 = 4.
    graph.Run();
    now += 80;
    graph.OnTick();
    EXPECT_EQ(graph.GetPosition(), 4);

    // The play timer drives the same run: it runs only while playing, and
    // each of its ticks shows the frame due.
    Window timed;
    CAviGraph player;
    player.SetClock([&now] { return now; });
    ASSERT_EQ(player.RenderFile(Path("half.avi"), &timed), 0);
    ASSERT_NE(player.PlayTimer(), nullptr);
    EXPECT_FALSE(player.PlayTimer()->isActive());
    player.Run();
    now += 200;
    // 200 ms after Run gives frame 5; a further 300 ms, 500 in all, is past the end, so the last
    // frame stays up.
    ASSERT_TRUE(FireTimer(*player.PlayTimer()));
    EXPECT_EQ(FrameShown(player), 5);
    now += 300;
    ASSERT_TRUE(FireTimer(*player.PlayTimer()));
    EXPECT_EQ(timed.events, std::vector<long>{CVideoWindow::kEventComplete});
    EXPECT_EQ(FrameShown(player), 11);
    player.Pause();
    EXPECT_FALSE(player.PlayTimer()->isActive());
}

TEST_F(AviGraph, SavedFrameReadsBackInImageMagick) {
    Window w;
    CAviGraph graph;
    ASSERT_EQ(graph.RenderFile(Path("five.avi"), &w), 0);
    graph.Seek(40);
    const std::string out = Path("frame40.bmp");
    ASSERT_EQ(graph.SaveFrame(out), 0);
    const ProgramRun identify =
        RunProgram({"identify", "-format", "%m %w %h %[pixel:p{160,120}] %[pixel:p{0,0}]", out});
    ASSERT_TRUE(identify.Ok()) << "identify: " << identify.Failure();
    const QString text = QString::fromStdString(identify.out);
    EXPECT_TRUE(text.contains(" 320 240 ") && text.startsWith("BMP")) << text.toStdString();
    // Captures the first number in each pixel's parentheses; both must be frame 40's grey level.
    const QRegularExpression level("\\((\\d+)");
    auto it = level.globalMatch(text);
    int checked = 0;
    while (it.hasNext()) {
        EXPECT_EQ(vidfix::FrameOfGrey(it.next().captured(1).toInt()), 40) << text.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 2);
    CAviGraph empty;
    // Both a graph with no video and a path into a missing folder return 1.
    EXPECT_EQ(empty.SaveFrame(Path("none.bmp")), 1);
    EXPECT_EQ(graph.SaveFrame(Path("no/such/dir.bmp")), 1);
}

TEST_F(AviGraph, OverlaySitsBottomLeftAndShowsOnlyWithAlpha) {
    Window w;
    CAviGraph graph;
    ASSERT_EQ(graph.RenderFile(Path("wide.avi"), &w), 0);
    QImage bitmap(200, 100, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    // The 160 x 48 part of the bitmap on a 640-wide, 480-high video is 0.25 wide and 0.1 high in
    // normalised units, set 0.04 from the left and bottom.
    ASSERT_EQ(graph.SetOverlayBitmap(bitmap, QRect(0, 0, 160, 48)), 0);
    const QRectF d = graph.OverlayDestination();
    EXPECT_NEAR(d.left(), 0.04, 1e-6);
    EXPECT_NEAR(d.right(), 0.29, 1e-6);
    EXPECT_NEAR(d.top(), 0.86, 1e-6);
    EXPECT_NEAR(d.bottom(), 0.96, 1e-6);

    auto paintedAt = [&](QPointF normalised) {
        QImage canvas(400, 400, QImage::Format_RGB32);
        QPainter p(&canvas);
        graph.Repaint(&w, p);
        p.end();
        // 640 x 480 letterboxed into 400 x 400: 400 x 300 from y = 50.
        return qGray(canvas.pixel(int(normalised.x() * 400), 50 + int(normalised.y() * 300)));
    };
    const QPointF inside(0.1, 0.9);
    EXPECT_LT(paintedAt(inside), 10) << "invisible before its alpha";
    graph.SetOverlayAlpha(9);
    EXPECT_GT(paintedAt(inside), 200);
    graph.HideOverlay();
    EXPECT_LT(paintedAt(inside), 10);
    // Bars above and below the letterboxed picture stay black.
    QImage canvas(400, 400, QImage::Format_RGB32);
    // Filled red first, so black above the picture shows that Repaint painted the bar.
    canvas.fill(Qt::red);
    QPainter p(&canvas);
    graph.Repaint(&w, p);
    p.end();
    EXPECT_EQ(canvas.pixel(200, 10), qRgb(0, 0, 0));
}

} // namespace
