#include "BrowserTestSupport.h"
#include "browser/ThumbnailThread.h"
#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"
#include "support/SequenceFiles.h"
#include "support/VideoFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

using namespace browsertest;

namespace {

QRgb Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return qRgb(r, g, b);
}

// A photograph-like 640x480 picture: shading, edges and some noise.
void Photo(const std::string& path) {
    CxImage image;
    ASSERT_TRUE(image.Create(640, 480, 24));
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> noise(-8, 8);
    for (std::uint32_t y = 0; y < 480; ++y) {
        std::uint8_t* row = image.GetBits(y);
        for (std::uint32_t x = 0; x < 640; ++x) {
            const bool block = ((x / 40) + (y / 40)) % 2 == 0;
            row[3 * x] =
                static_cast<std::uint8_t>(std::clamp(int(x * 200 / 640) + noise(rng), 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(block ? 200 : 40);
            row[3 * x + 2] =
                static_cast<std::uint8_t>(std::clamp(int(y * 255 / 480) + noise(rng), 0, 255));
        }
    }
    image.SetJpegQuality(90);
    ASSERT_TRUE(image.Save(path, kFormatJpg)) << image.GetLastError();
}

} // namespace

TEST(ThumbSmart, FitsThePictureCentredOnWhite) {
    CxImage wide;
    ASSERT_TRUE(wide.Create(200, 100, 24));
    for (std::uint32_t y = 0; y < 100; ++y)
        for (long x = 0; x < 200; ++x)
            wide.SetPixelColor(x, y, RGBQUAD{0, 0, 255, 0});
    ASSERT_TRUE(wide.ThumbSmart(100, 75, 1));
    const QImage thumb = ImageToQImage(wide);
    ASSERT_EQ(thumb.size(), QSize(100, 75));
    // 100 x 50 in the middle: rows 12 to 61.
    EXPECT_EQ(thumb.pixel(50, 11), Rgb(255, 255, 255));
    EXPECT_EQ(thumb.pixel(50, 12), Rgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(0, 61), Rgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(99, 62), Rgb(255, 255, 255));

    // Indexed pictures go through their palette; a tall one is centred across.
    CxImage tall;
    ASSERT_TRUE(tall.Create(30, 90, 8));
    std::vector<RGBQUAD> pal(256, RGBQUAD{0, 255, 0, 0});
    tall.SetPalette(pal.data(), 256);
    CxImage out;
    ASSERT_TRUE(tall.ThumbSmart(100, 75, 1, &out));
    EXPECT_EQ(tall.GetWidth(), 30u); // the source stays as it was
    const QImage t2 = ImageToQImage(out);
    EXPECT_EQ(t2.pixel(50, 37), Rgb(0, 255, 0));
    EXPECT_EQ(t2.pixel(5, 37), Rgb(255, 255, 255));

    // Stretched, the picture fills the whole box.
    ASSERT_TRUE(tall.ThumbSmart(100, 75, 0, &out));
    EXPECT_EQ(ImageToQImage(out).pixel(0, 0), Rgb(0, 255, 0));
}

TEST(ThumbSmart, NoPictureGivesABlankThumbnailAndFalse) {
    CxImage empty;
    EXPECT_FALSE(empty.ThumbSmart(100, 75, 1));
    ASSERT_EQ(empty.GetWidth(), 100u);
    EXPECT_EQ(ImageToQImage(empty).pixel(40, 40), Rgb(255, 255, 255));
    EXPECT_FALSE(empty.ThumbSmart(0, 75, 1));
}

TEST(Thumbnail, ReducedJpegMatchesTheFullDecodeWithinTolerance) {
    TempFolder dir;
    Photo(dir / "p.jpg");
    CxImage reduced;
    ASSERT_TRUE(reduced.LoadForThumb(dir / "p.jpg", kFormatJpg, 100, 75));
    EXPECT_EQ(reduced.GetWidth(), 160u); // 1/4: the smallest scale that still covers 100 x 75
    EXPECT_EQ(reduced.GetHeight(), 120u);

    CxImage full;
    ASSERT_TRUE(full.Load(dir / "p.jpg", kFormatJpg));
    ASSERT_TRUE(full.ThumbSmart(100, 75, 1));
    const QImage expected = ImageToQImage(full);
    const QImage got = MakeThumbnail(dir / "p.jpg", ThumbSettings{});
    ASSERT_EQ(got.size(), expected.size());
    double sum = 0;
    int worst = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QRgb a = got.pixel(x, y), b = expected.pixel(x, y);
            for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                sum += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    }
    EXPECT_LT(sum / (got.width() * got.height() * 3), 2.0);
    EXPECT_LE(worst, 24);

    // A picture too small to reduce is read whole.
    dir.Picture("small.jpg", kFormatJpg, 120, 90);
    ASSERT_TRUE(reduced.LoadForThumb(dir / "small.jpg", kFormatJpg, 100, 75));
    EXPECT_EQ(reduced.GetWidth(), 120u);
}

TEST(Thumbnail, ThermalImagesAreRenderedThroughThePalette) {
    TempFolder dir;
    dir.CopyFlir("FLIR_E40.jpg", "ir.jpg");
    CxImage image;
    ASSERT_TRUE(image.LoadForThumb(dir / "ir.jpg", kFormatJpg, 100, 75));
    EXPECT_TRUE(image.IsThermalImage()); // never the reduced photograph

    ThumbSettings magenta;
    magenta.hasPalette = true;
    magenta.palette.fill(RGBQUAD{255, 0, 255, 0});
    const QImage thumb = MakeThumbnail(dir / "ir.jpg", magenta);
    ASSERT_EQ(thumb.size(), QSize(100, 75));
    EXPECT_EQ(thumb.pixel(50, 37), Rgb(255, 0, 255));

    // Unreadable files, an empty sequence among them, get a blank thumbnail.
    dir.Touch("bad.jpg", "not a jpeg");
    dir.Touch("seq.svt");
    for (const char* name : {"bad.jpg", "seq.svt", "missing.bmp"}) {
        const QImage blank = MakeThumbnail(dir / name, ThumbSettings{});
        ASSERT_EQ(blank.size(), QSize(100, 75)) << name;
        EXPECT_EQ(blank.pixel(50, 37), Rgb(255, 255, 255)) << name;
    }
}

TEST(Thumbnail, SequencesShowTheirFirstFrameAndVideosTheGrabbedOne) {
    TempFolder dir;
    const std::string seq = dir / "walk.svx";
    seqfix::WriteSvx(seq, 320, 240, 25, 0, 3);
    ThumbSettings magenta;
    magenta.hasPalette = true;
    magenta.palette.fill(RGBQUAD{255, 0, 255, 0});
    const QImage thermal = MakeThumbnail(seq, magenta);
    ASSERT_EQ(thermal.size(), QSize(100, 75));
    EXPECT_EQ(thermal.pixel(50, 37), Rgb(255, 0, 255));

    const std::string clip = dir / "clip.avi";
    ASSERT_TRUE(vidfix::MakeGreyVideo(clip, 75));
    // Any thread: the service has its own readers.
    QImage video;
    std::thread([&] { video = MakeThumbnail(clip, ThumbSettings{}); }).join();
    ASSERT_EQ(video.size(), QSize(100, 75));
    EXPECT_EQ(vidfix::FrameOfGrey(qGray(video.pixel(50, 37))), 25);
}

TEST(Thumbnail, RedrawEveryThumbnailFirstThenAtTheFolderSizesStep) {
    const struct {
        int files, index;
        bool on;
    } cases[] = {
        {10, 9, true},    {30, 24, true},   {30, 25, false},   {30, 29, false},
        {30, 30, true},   {60, 25, true},   {60, 26, false},   {60, 50, true},
        {101, 51, false}, {500, 100, true}, {500, 149, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbRedrawOn(c.index, c.files), c.on) << c.files << " " << c.index;
}

namespace {

// Names of many small pictures, so a run takes a while.
std::vector<std::string> ManyPictures(const TempFolder& dir, int n) {
    dir.Picture("p.bmp", kFormatBmp, 320, 240);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        const std::string name = "p" + std::to_string(i) + ".bmp";
        fs::copy_file(dir.Path() / "p.bmp", dir.Path() / name);
        names.push_back(name);
    }
    return names;
}

struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> indexes;
    int finished = 0;
    bool completed = false;

    ThumbnailThread::Deliver Deliver() {
        return [this](int index, const QImage& thumb) {
            EXPECT_EQ(thumb.size(), QSize(100, 75));
            std::lock_guard lock(mutex);
            indexes.push_back(index);
            changed.notify_all();
        };
    }
    ThumbnailThread::Finished Finished() {
        return [this](bool done) {
            std::lock_guard lock(mutex);
            ++finished;
            completed = done;
            changed.notify_all();
        };
    }
    bool WaitFor(std::size_t delivered) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60),
                                [&] { return indexes.size() >= delivered; });
    }
};

} // namespace

TEST(ThumbnailThread, RunsEveryFileInOrderAndReportsCompletion) {
    TempFolder dir;
    const auto names = ManyPictures(dir, 12);
    Recorder rec;
    ThumbnailThread thread;
    ASSERT_TRUE(thread.Start(dir.Folder(), names, {}, rec.Deliver(), rec.Finished()));
    ASSERT_TRUE(rec.WaitFor(names.size()));
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    std::vector<int> expected(names.size());
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(rec.indexes, expected);
    EXPECT_EQ(rec.finished, 1);
    EXPECT_TRUE(rec.completed);

    // A finished run is joined by the next start.
    ASSERT_TRUE(thread.Start(dir.Folder(), {names[0]}, {}, rec.Deliver(), rec.Finished()));
    ASSERT_TRUE(rec.WaitFor(names.size() + 1));
}

TEST(ThumbnailThread, SeveralDecodersStillHandOverInListingOrder) {
    // Large and tiny pictures in turn, each of its own colour: with several
    // decoders the tiny ones are ready first, yet each thumbnail must come at
    // its own index and show its own file.
    TempFolder dir;
    std::vector<std::string> names;
    std::vector<QRgb> colours;
    for (int i = 0; i < 12; ++i) {
        const auto r = static_cast<std::uint8_t>(20 * i),
                   g = static_cast<std::uint8_t>(250 - 20 * i);
        CxImage image;
        const std::uint32_t w = i % 2 == 0 ? 1600 : 32, h = i % 2 == 0 ? 1200 : 24;
        ASSERT_TRUE(image.Create(w, h, 24));
        for (std::uint32_t y = 0; y < h; ++y) {
            std::uint8_t* row = image.GetBits(y);
            for (std::uint32_t x = 0; x < w; ++x) {
                row[3 * x] = 128;
                row[3 * x + 1] = g;
                row[3 * x + 2] = r;
            }
        }
        names.push_back("c" + std::to_string(i) + ".bmp");
        ASSERT_TRUE(image.Save(dir / names.back(), kFormatBmp)) << image.GetLastError();
        colours.push_back(Rgb(r, g, 128));
    }
    if (ThumbDecoderCount() < 2)
        GTEST_SKIP() << "a machine with one core cannot show the ordering";

    std::mutex mutex;
    std::vector<int> indexes;
    std::vector<QRgb> centres;
    std::promise<bool> done;
    ThumbnailThread thread;
    ASSERT_TRUE(thread.Start(
        dir.Folder(), names, {},
        [&](int index, const QImage& thumb) {
            std::lock_guard lock(mutex);
            indexes.push_back(index);
            centres.push_back(thumb.pixel(50, 37));
        },
        [&](bool completed) { done.set_value(completed); }));
    auto finished = done.get_future();
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(finished.get());
    thread.Stop();
    std::vector<int> expected(names.size());
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(indexes, expected);
    EXPECT_EQ(centres, colours);
}

TEST(ThumbnailThread, AStopRightAfterTheStartIsHonouredAndWaitedFor) {
    TempFolder dir;
    const auto names = ManyPictures(dir, 40);
    for (int round = 0; round < 20; ++round) {
        Recorder rec;
        ThumbnailThread thread;
        // The worker cannot race past the point the test stops it at.
        thread.HoldUntilStopFrom(0);
        ASSERT_TRUE(thread.Start(dir.Folder(), names, {}, rec.Deliver(), rec.Finished()));
        thread.Stop();
        EXPECT_FALSE(thread.IsRunning());
        // At most the file the worker had already begun.
        EXPECT_LE(rec.indexes.size(), 1u);
        EXPECT_EQ(rec.finished, 1);
        EXPECT_FALSE(rec.completed);
    }
}

TEST(ThumbnailThread, AStopMidwayEndsTheRunAndNothingComesAfterIt) {
    TempFolder dir;
    const auto names = ManyPictures(dir, 20);
    Recorder rec;
    ThumbnailThread thread;
    thread.HoldUntilStopFrom(3);
    ASSERT_TRUE(thread.Start(dir.Folder(), names, {}, rec.Deliver(), rec.Finished()));
    EXPECT_FALSE(thread.Start(dir.Folder(), names, {}, rec.Deliver(), rec.Finished()));
    ASSERT_TRUE(rec.WaitFor(3));
    thread.Stop();
    std::size_t delivered = 0;
    {
        std::lock_guard lock(rec.mutex);
        delivered = rec.indexes.size();
    }
    EXPECT_LE(delivered, 4u);
    // The end was reported before the stop returned, and it comes last.
    std::lock_guard lock(rec.mutex);
    EXPECT_EQ(rec.finished, 1);
    EXPECT_FALSE(rec.completed);
    EXPECT_EQ(rec.indexes.size(), delivered);
}

TEST(ThumbnailThread, DestroyingARunningThreadWaitsForIt) {
    TempFolder dir;
    const auto names = ManyPictures(dir, 10);
    auto rec = std::make_unique<Recorder>();
    {
        ThumbnailThread thread;
        thread.HoldUntilStopFrom(1);
        ASSERT_TRUE(thread.Start(dir.Folder(), names, {}, rec->Deliver(), rec->Finished()));
        ASSERT_TRUE(rec->WaitFor(1));
    }
    // The recorder may go now: ASan reports any late call into it.
    EXPECT_EQ(rec->finished, 1);
    EXPECT_FALSE(rec->completed);
    rec.reset();
}

// A stop does not wait for a large file to be read to its end: the reading
// under way is told to give up, and its thumbnail is not handed over.
TEST(ThumbnailThread, AStopEndsTheReadingUnderWay) {
    TempFolder dir;
    const auto names = ManyPictures(dir, 1);
    Recorder rec;
    ThumbnailThread thread;
    std::promise<void> reading;
    // The reading holds until it is told to give up: without that, Stop
    // would wait for ever.
    thread.SetReadHook([&](const CxImage& image) {
        reading.set_value();
        while (image.GetEscape() == 0)
            std::this_thread::yield();
    });
    ASSERT_TRUE(thread.Start(dir.Folder(), names, {}, rec.Deliver(), rec.Finished()));
    reading.get_future().wait();
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    std::lock_guard lock(rec.mutex);
    EXPECT_TRUE(rec.indexes.empty());
    EXPECT_EQ(rec.finished, 1);
    EXPECT_FALSE(rec.completed);
}

// A reading that takes long, whatever it is told, is not waited for when its
// run is abandoned: nothing of that run comes afterwards, its end included.
// Runs started meanwhile read nothing until it has ended, so stopping again
// and again never piles up large reads.
TEST(ThumbnailThread, AnAbandonedRunIsNotWaitedForAndLaterRunsReadOnlyOnceItEnded) {
    TempFolder dir;
    const auto names = ManyPictures(dir, 3);
    ReadGate gate;
    Recorder abandoned, skipped, last;
    ThumbnailThread thread, other;
    thread.SetReadHook(gate.Hook());
    ASSERT_TRUE(thread.Start(dir.Folder(), names, {}, abandoned.Deliver(), abandoned.Finished()));
    gate.WaitEntered(1);
    thread.Abandon();
    EXPECT_FALSE(thread.IsRunning());

    std::atomic<int> readsBeforeTheGate{0}, skippedReads{0};
    other.SetReadHook([&](const CxImage&) {
        if (gate.Passed() == 0)
            ++readsBeforeTheGate;
    });
    ASSERT_TRUE(other.Start(dir.Folder(), names, {}, last.Deliver(), last.Finished()));
    thread.SetReadHook([&](const CxImage&) { ++skippedReads; });
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(thread.Start(dir.Folder(), names, {}, skipped.Deliver(), skipped.Finished()));
        thread.Abandon();
    }
    EXPECT_EQ(gate.Passed(), 0);

    gate.Open();
    ASSERT_TRUE(last.WaitFor(names.size()));
    other.Stop();
    left_workers::JoinAll();
    EXPECT_EQ(readsBeforeTheGate.load(), 0);
    EXPECT_EQ(skippedReads.load(), 0);
    EXPECT_EQ(last.indexes, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(last.completed);
    for (Recorder* rec : {&abandoned, &skipped}) {
        EXPECT_TRUE(rec->indexes.empty());
        EXPECT_EQ(rec->finished, 0);
    }
}
