/*
 * Tests for CxImage covering creation limits, the bottom-up row layout, indexed and colour pixel
 * access, copying and transferring, buffers on both sides of the fresh-mapping size, records set
 * aside across a transfer, the clipboard DIB form, cancelling a decode, failed saves, codec
 * settings and resolution through files. Each test builds its own images, mostly with the
 * TestImages helpers (MakeIndexed, MakeColor, Rgb, MaxDiff, TempDir), so no state passes between
 * tests. The escape test is the only one where two threads share an image, through its escape flag
 * and progress value.
 */
#include "TestImages.h"

#include "app/imaging/CxMemFile.h"
#include "platform/thalix/CxImageJPG.h"

#include <atomic>
#include <thread>

using namespace testimg;

namespace {

TEST(CxImage, CreateChecksDepthAndSize) {
    CxImage img;
    EXPECT_FALSE(img.IsValid());
    // Each legal depth can be created over the same object, so Create replaces whatever the image
    // held before.
    for (std::uint32_t bpp : {1u, 4u, 8u, 24u, 32u}) {
        ASSERT_TRUE(img.Create(33, 5, bpp)) << bpp;
        EXPECT_EQ(img.GetEffWidth() % 4, 0u);
        // Rows are padded to whole 32-bit words: at 24 bpp, 33 pixels take 792 bits, (792 + 31) /
        // 32 = 25 words, so 100 bytes; at 1 bpp it is 2 words, so 8 bytes.
        EXPECT_EQ(img.GetEffWidth(), ((33 * bpp + 31) / 32) * 4);
        // Indexed depths get a full palette (2, 16 or 256 entries); true-colour depths have none.
        EXPECT_EQ(img.GetNumColors(), bpp <= 8 ? (1u << bpp) : 0u);
    }
    for (std::uint32_t bpp : {0u, 2u, 16u, 48u}) {
        EXPECT_FALSE(img.Create(4, 4, bpp));
        EXPECT_NE(std::string(img.GetLastError()).find("bits per pixel"), std::string::npos);
    }
    EXPECT_FALSE(img.Create(0, 4, 24));
    EXPECT_FALSE(img.Create(70000, 1, 24));
    // 60000 x 60000 is 3.6 billion pixels; the refusal names the limit with "exceeds".
    EXPECT_FALSE(img.Create(60000, 60000, 32)); // past the pixel limit
    EXPECT_NE(std::string(img.GetLastError()).find("exceeds"), std::string::npos);
}

TEST(CxImage, RowsCountFromTheBottom) {
    CxImage img;
    ASSERT_TRUE(img.Create(3, 4, 24));
    img.SetPixelColor(1, 0, Rgb(1, 2, 3)); // bottom row
    // Row 0 is the bottom row, and x = 1 at 3 bytes per pixel starts at byte 3, stored blue,
    // green, red, so byte 3 is 3 and byte 5 is 1.
    EXPECT_EQ(img.GetBits(0)[3], 3);       // blue first
    EXPECT_EQ(img.GetBits(0)[5], 1);
    // With 4 rows, GetYFlip turns a top-based row into a stored one as 4 - 1 - y, so the top row
    // is stored row 3.
    EXPECT_EQ(img.GetYFlip(0), 3u);
    EXPECT_EQ(img.GetBits(img.GetYFlip(3)), img.GetBits(0));
    // A row past the last gives a null pointer, and a column left of the image reads back as an
    // all-zero colour.
    EXPECT_EQ(img.GetBits(4), nullptr);
    EXPECT_EQ(img.GetPixelColor(-1, 0), RGBQUAD{});
    img.SetPixelColor(3, 0, Rgb(9, 9, 9)); // outside: ignored
}

TEST(CxImage, PixelIndexesAtEveryIndexedDepth) {
    for (std::uint32_t bpp : {1u, 4u, 8u}) {
        CxImage img;
        ASSERT_TRUE(img.Create(11, 3, bpp));
        // max is 1, 15 or 255, so at 1 bpp the row alternates 0 and 1, while at 4 and 8 bpp it
        // holds 0 to 10; 11 pixels also end part-way through a byte at 1 and 4 bpp.
        const std::uint8_t max = static_cast<std::uint8_t>((1u << bpp) - 1);
        for (long x = 0; x < 11; ++x) {
            img.SetPixelIndex(x, 1, static_cast<std::uint8_t>(x & max));
        }
        for (long x = 0; x < 11; ++x) {
            EXPECT_EQ(img.GetPixelIndex(x, 1), x & max) << bpp;
            EXPECT_EQ(img.GetPixelIndex(x, 0), 0);
        }
        // A fresh indexed image counts as grey scale, and one coloured entry is enough to end
        // that.
        EXPECT_TRUE(img.IsGrayScale());
        img.SetPaletteColor(1, Rgb(200, 0, 0));
        EXPECT_EQ(img.GetPixelColor(1, 1), Rgb(200, 0, 0));
        // Setting a colour on an indexed image stores the index of the closest palette entry:
        // (190, 10, 0) lands on entry 1, now (200, 0, 0).
        img.SetPixelColor(2, 2, Rgb(190, 10, 0)); // nearest entry
        EXPECT_EQ(img.GetPixelIndex(2, 2), 1);
        EXPECT_FALSE(img.IsGrayScale());
    }
}

TEST(CxImage, CopyFlagsTransferAndDestroy) {
    CxImage src = MakeIndexed(9, 7);
    src.SetJpegQuality(55);
    src.SetCodecOption(16, kFormatJpg);
    src.SetTransIndex(3);
    src.SetXDPI(300);

    // The copy constructor carries the pixels and also the JPEG quality, codec option, transparent
    // index and resolution.
    const CxImage full(src);
    EXPECT_EQ(MaxDiff(full, src), 0);
    EXPECT_EQ(full.GetJpegQuality(), 55);
    EXPECT_EQ(full.GetCodecOption(kFormatJpg), 16u);
    EXPECT_EQ(full.GetTransIndex(), 3);
    EXPECT_EQ(full.GetXDPI(), 300);

    CxImage header;
    // With all three flags false, Copy takes size and palette but leaves the pixels zero.
    ASSERT_TRUE(header.Copy(src, false, false, false));
    EXPECT_EQ(header.GetWidth(), 9u);
    EXPECT_EQ(header.GetPaletteColor(2), src.GetPaletteColor(2));
    EXPECT_EQ(header.GetPixelIndex(1, 0), 0); // pixels not copied
    EXPECT_NE(src.GetPixelIndex(1, 0), 0);

    CxImage taken;
    // Transfer moves the picture, leaving the source invalid instead of sharing a buffer.
    ASSERT_TRUE(taken.Transfer(header));
    EXPECT_FALSE(header.IsValid());
    EXPECT_EQ(taken.GetWidth(), 9u);

    ASSERT_TRUE(taken.Destroy());
    EXPECT_FALSE(taken.IsValid());
    EXPECT_EQ(taken.GetWidth(), 0u);
    EXPECT_EQ(taken.GetBits(), nullptr);
}

// Pictures the C library maps fresh are allocated on huge-page boundaries and
// freed as such; smaller ones come from the heap. Copies, transfers and new
// sizes across that line keep the pixels (and the sanitizer build checks
// that each buffer is freed the way it was allocated).
TEST(CxImage, PicturesOnEitherSideOfTheFreshMappingSizeKeepTheirPixels) {
    CxImage large;
    ASSERT_TRUE(large.Create(4000, 3000, 24)); // 36 MB
    // 4000 x 3000 at 3 bytes is 36,000,000 bytes, and the buffer must start on a 2 MiB boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.GetBits()) % (std::uintptr_t{2} << 20), 0u);
    large.SetPixelColor(0, 0, Rgb(1, 2, 3));
    large.SetPixelColor(3999, 2999, Rgb(4, 5, 6));

    CxImage copy(large);
    EXPECT_EQ(copy.GetPixelColor(3999, 2999), Rgb(4, 5, 6));
    CxImage small = MakeIndexed(9, 7);
    // Assignment puts a large picture into an object that held a small one, and the Create and
    // Transfer below cross the line the other way.
    small = copy;
    EXPECT_EQ(small.GetPixelColor(0, 0), Rgb(1, 2, 3));
    ASSERT_TRUE(copy.Create(9, 7, 8));
    ASSERT_TRUE(copy.Transfer(large));
    EXPECT_EQ(copy.GetPixelColor(3999, 2999), Rgb(4, 5, 6));
    ASSERT_TRUE(small.Create(9, 7, 24));
    small.SetPixelColor(8, 6, Rgb(7, 8, 9));
    EXPECT_EQ(small.GetPixelColor(8, 6), Rgb(7, 8, 9));
}

TEST(CxImage, RecordsSetAsideSurviveATransfer) {
    CxImage target = MakeIndexed(4, 3);
    QUVA_DATA own;
    own.SetEmissivity(0.75);
    target.SetQUVAData(own);
    target.GetMOSAICData()->AddFile("a.eir", 0);

    QUVA_DATA quva;
    Mosaic mosaic;
    // ZeroSave moves the analysis record and the mosaic into the caller's objects and leaves the
    // image without either.
    ASSERT_TRUE(target.ZeroSaveQUVA_DATA(&quva));
    target.ZeroSaveMOSAIC_DATA(&mosaic);
    EXPECT_EQ(target.GetQUVAData(), nullptr);
    EXPECT_FALSE(target.IsMosaic());

    CxImage incoming = MakeIndexed(5, 2);
    QUVA_DATA other;
    other.SetEmissivity(0.5);
    incoming.SetQUVAData(other);
    // The transfer brings the incoming image's own record along with its 5 x 2 picture.
    ASSERT_TRUE(target.Transfer(incoming));
    EXPECT_DOUBLE_EQ(target.GetQUVAData()->GetEmissivity(), 0.5);

    // Restoring puts back the set-aside record over the transferred one (emissivity 0.75, not 0.5)
    // while the picture stays the incoming one, and the mosaic object is emptied by the restore.
    target.ZeroRestoreQUVA_DATA(&quva);
    target.ZeroRestoreMOSAIC_DATA(&mosaic);
    EXPECT_EQ(target.GetWidth(), 5u);
    EXPECT_DOUBLE_EQ(target.GetQUVAData()->GetEmissivity(), 0.75);
    EXPECT_EQ(target.GetMOSAICData()->GetNumFile(), 1);
    EXPECT_EQ(mosaic.GetNumFile(), 0);

    // An image without an analysis record has none to set aside.
    CxImage plain = MakeIndexed(2, 2);
    EXPECT_FALSE(plain.ZeroSaveQUVA_DATA(&quva));
}

TEST(CxImage, ClipboardDibRoundTrip) {
    for (std::uint32_t bpp : {1u, 4u, 8u, 24u, 32u}) {
        CxImage src = bpp <= 8 ? MakeIndexed(13, 6, bpp) : MakeColor(13, 6, bpp);
        std::vector<std::uint8_t> dib;
        ASSERT_TRUE(src.CopyToDIB(dib));
        // Header size, then width and height as the clipboard form has them.
        EXPECT_EQ(dib[0], 40);
        EXPECT_EQ(dib[4], 13);
        EXPECT_EQ(dib[8], 6);
        CxImage back;
        ASSERT_TRUE(back.CreateFromDIB(dib.data(), dib.size())) << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), bpp);
        EXPECT_EQ(MaxDiff(src, back), 0);
        // 30 bytes are fewer than the header alone, so the decode is refused with a message.
        EXPECT_FALSE(back.CreateFromDIB(dib.data(), 30));
        EXPECT_STRNE(back.GetLastError(), "");
    }
    CxImage empty;
    std::vector<std::uint8_t> dib;
    EXPECT_FALSE(empty.CopyToDIB(dib));
}

TEST(CxImage, EscapeStopsADecodeAndProgressIsReadable) {
    CxImage src = MakeColor(1200, 900);
    CxMemFile mem;
    mem.Open();
    ASSERT_TRUE(src.Encode(&mem, kFormatJpg));

    CxImage img;
    // An escape set before the decode makes it fail at once and leaves the image invalid.
    img.SetEscape(1);
    EXPECT_FALSE(img.Decode(mem.GetBuffer(), static_cast<std::size_t>(mem.Size()), kFormatJpg));
    EXPECT_STREQ(img.GetLastError(), "operation cancelled");
    EXPECT_FALSE(img.IsValid());

    // Another thread watches progress and then asks the running decode to stop.
    img.SetEscape(0);
    std::atomic<bool> done{false};
    std::atomic<long> seen{-1};
    std::thread watcher([&] {
        while (!done.load()) {
            const long p = img.GetProgress();
            // Only the watcher writes seen, so it keeps the highest progress read while a decode
            // ran.
            seen.store(std::max(seen.load(), p));
            if (p > 0) {
                img.SetEscape(1);
            }
            std::this_thread::yield();
        }
    });
    // Decodes until one is stopped, however the two threads are scheduled: a
    // finished decode leaves its progress at 100 and the stop stays asked, so
    // a later decode is stopped at the latest.
    bool ok = true;
    while (ok) {
        ok = img.Decode(mem.GetBuffer(), static_cast<std::size_t>(mem.Size()), kFormatJpg);
    }
    done = true;
    watcher.join();
    EXPECT_FALSE(ok);
    EXPECT_STREQ(img.GetLastError(), "operation cancelled");
    EXPECT_GT(seen.load(), 0) << "the stop followed a progress reading";

    img.SetEscape(0);
    // After clearing the flag, a full decode ends with progress 100 and an empty error text.
    ASSERT_TRUE(img.Decode(mem.GetBuffer(), static_cast<std::size_t>(mem.Size()), kFormatJpg));
    EXPECT_EQ(img.GetProgress(), 100);
    EXPECT_STREQ(img.GetLastError(), "");
}

TEST(CxImage, FailedSaveLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const fs::path target = dir / "keep.gif";
    WriteFile(target, {'o', 'l', 'd'});
    // A photo has too many colours for GIF: refused, not quietly dithered.
    CxImage photo = MakeColor(64, 64, 24, true);
    // A 24-bit photo with many colours is refused for GIF and the error names the 256-colour
    // limit.
    EXPECT_FALSE(photo.Save(target.string(), kFormatGif));
    EXPECT_NE(std::string(photo.GetLastError()).find("256 colours"), std::string::npos);
    CxImage empty;
    EXPECT_FALSE(empty.Save(target.string(), kFormatPng));
    // Along with the empty image and the JP2 attempt, none of these failures may touch the
    // existing file's three bytes.
    EXPECT_FALSE(photo.Save(target.string(), kFormatJp2));
    EXPECT_EQ(ReadFile(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    // A folder that does not exist, and a folder in the way of the file.
    EXPECT_FALSE(photo.Save((dir / "no" / "x.png").string(), kFormatPng));
    fs::create_directory(dir / "sub.png");
    EXPECT_FALSE(photo.Save((dir / "sub.png").string(), kFormatPng));
    EXPECT_NE(std::string(photo.GetLastError()).find("cannot write"), std::string::npos);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) {
        ++entries;
    }
    // Exactly two entries are left, so no failed save leaves a temporary file behind.
    EXPECT_EQ(entries, 2u); // keep.gif and sub.png only

    ASSERT_TRUE(photo.Save(target.string(), kFormatPng));
    CxImage back;
    ASSERT_TRUE(back.Load(target.string()));
    // The file is still called keep.gif, yet it loads as PNG, so Load goes by the content and not
    // the extension.
    EXPECT_EQ(back.GetType(), kFormatPng);
}

TEST(CxImage, CodecOptionsAndSettings) {
    CxImage img;
    // Options are kept per format, and a format with none set reads 0.
    EXPECT_TRUE(img.SetCodecOption(32773, kFormatTif));
    EXPECT_TRUE(img.SetCodecOption(1, kFormatPng));
    EXPECT_EQ(img.GetCodecOption(kFormatTif), 32773u);
    EXPECT_EQ(img.GetCodecOption(kFormatPng), 1u);
    EXPECT_EQ(img.GetCodecOption(kFormatGif), 0u);
    // An unknown format is refused when setting, and a negative one reads 0.
    EXPECT_FALSE(img.SetCodecOption(1, 99));
    EXPECT_EQ(img.GetCodecOption(-1), 0u);
    img.SetJpegQuality(200);
    // The quality is stored as given, without clamping to 100.
    EXPECT_EQ(img.GetJpegQuality(), 200);
    CxImageJPG jpg;
    EXPECT_EQ(jpg.GetType(), kFormatJpg);
}

TEST(CxImage, DpiTravelsThroughFiles) {
    // BMP, JPEG, PNG and TIFF all carry the horizontal and vertical resolution separately, and
    // Decode without a format finds the type itself.
    for (int type : {kFormatBmp, kFormatJpg, kFormatPng, kFormatTif}) {
        CxImage img = MakeColor(8, 8);
        img.SetXDPI(300);
        img.SetYDPI(150);
        CxMemFile mem;
        mem.Open();
        ASSERT_TRUE(img.Encode(&mem, type));
        CxImage back;
        ASSERT_TRUE(back.Decode(mem.GetBuffer(), static_cast<std::size_t>(mem.Size())));
        EXPECT_EQ(back.GetXDPI(), 300) << type;
        EXPECT_EQ(back.GetYDPI(), 150) << type;
    }
    // An unknown resolution stays unknown instead of becoming a made-up one.
    for (int type : {kFormatJpg, kFormatPng, kFormatTif}) {
        CxImage img = MakeColor(8, 8);
        img.SetXDPI(0);
        img.SetYDPI(0);
        CxMemFile mem;
        mem.Open();
        ASSERT_TRUE(img.Encode(&mem, type));
        CxImage back;
        ASSERT_TRUE(back.Decode(mem.GetBuffer(), static_cast<std::size_t>(mem.Size())));
        EXPECT_EQ(back.GetXDPI(), 0) << type;
    }
}

} // namespace
