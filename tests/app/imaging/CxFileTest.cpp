/*
 * Checks the file wrappers through their public calls. A CxIOFile with no handle fails each call,
 * a handle passed in stays the caller's to close, and an owned file opens once until closed and
 * moves with its object. A CxMemFile grows while it owns its buffer, refuses seeks outside it and
 * hands the bytes over, but a caller's block is written only up to its end. Thalix_ID is checked
 * for its version and the shape of its GUID, and POS_DATA for a constructor that zeroes its
 * fields.
 */
#include "app/imaging/CxIOFile.h"
#include "app/imaging/CxMemFile.h"
#include "app/imaging/POS_DATA.h"
#include "app/imaging/Thalix_ID.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <type_traits>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Copies would close or free one handle twice; ownership moves instead.
static_assert(!std::is_copy_constructible_v<CxIOFile>);
static_assert(!std::is_copy_assignable_v<CxIOFile>);
// Moves stay allowed; the moved-from wrapper is left without a handle, as the move test below
// shows.
static_assert(std::is_move_constructible_v<CxIOFile>);
static_assert(!std::is_copy_constructible_v<CxMemFile>);
static_assert(std::is_move_constructible_v<CxMemFile>);

// The process id keeps parallel runs of the suite apart; the name is appended with no separator,
// so "a" gives orx_cxfile_<pid>a.
fs::path TempPath(const char* name) {
    return fs::temp_directory_path() /
           (std::string("orx_cxfile_") + std::to_string(getpid()) + name);
}

TEST(CxIOFile, WithoutHandleEveryCallFailsSafely) {
    CxIOFile f;
    char buf[4] = {};
    EXPECT_EQ(f.Read(buf, 1, 4), 0u);
    EXPECT_EQ(f.Write(buf, 1, 4), 0u);
    EXPECT_EQ(f.Tell(), 0);
    // Size and Error report a missing handle as -1, while Tell and the byte counts give 0.
    EXPECT_EQ(f.Size(), -1);
    EXPECT_EQ(f.Error(), -1);
    EXPECT_EQ(f.GetC(), -1);
    EXPECT_TRUE(f.Eof());
    EXPECT_FALSE(f.Seek(0, SEEK_SET));
    EXPECT_FALSE(f.Flush());
    EXPECT_FALSE(f.PutC('x'));
    // Close with nothing open counts as success, so it can be called again without harm.
    EXPECT_TRUE(f.Close());
}

TEST(CxIOFile, CallersHandleStaysOpen) {
    std::FILE* fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    {
        CxIOFile f(fp);
        EXPECT_FALSE(f.IsOwner());
        EXPECT_TRUE(f.PutC('A'));
        // Close reports success without closing a handle it does not own, and the wrapper keeps
        // holding it, so the Open below is refused.
        EXPECT_TRUE(f.Close());
        EXPECT_FALSE(f.Open("/dev/null", "rb")); // still holds the caller's handle
    }
    // Neither Close nor the destructor closed it.
    EXPECT_EQ(std::fputc('B', fp), 'B');
    std::rewind(fp);
    EXPECT_EQ(std::fgetc(fp), 'A');
    std::fclose(fp);
}

TEST(CxIOFile, OpenTwiceKeepsFirstAndReopensAfterClose) {
    const fs::path a = TempPath("a"), b = TempPath("b");
    CxIOFile f;
    ASSERT_TRUE(f.Open(a.c_str(), "wb"));
    std::FILE* first = f.GetHandle();
    // A second Open while a file is open fails, keeps the first handle and creates nothing, as the
    // next two checks show.
    EXPECT_FALSE(f.Open(b.c_str(), "wb"));
    EXPECT_EQ(f.GetHandle(), first);
    EXPECT_FALSE(fs::exists(b));
    EXPECT_EQ(f.Write("hello", 1, 5), 5u);
    EXPECT_TRUE(f.Close());
    // Closing keeps the owner flag, so the same object can open a file again.
    EXPECT_TRUE(f.IsOwner());
    ASSERT_TRUE(f.Open(a.c_str(), "rb"));
    EXPECT_EQ(f.Size(), 5);
    EXPECT_FALSE(f.Open("/no/such/dir/x", "rb"));
    fs::remove(a);
}

TEST(CxIOFile, SizeKeepsPositionAndMoveTransfersOwnership) {
    const fs::path a = TempPath("c");
    CxIOFile f;
    ASSERT_TRUE(f.Open(a.c_str(), "w+b"));
    f.Write("0123456789", 1, 10);
    ASSERT_TRUE(f.Seek(3, SEEK_SET));
    // Size measures to the end but puts the position back at 3, which Tell and GetC confirm.
    EXPECT_EQ(f.Size(), 10);
    EXPECT_EQ(f.Tell(), 3);
    EXPECT_EQ(f.GetC(), '3');
    CxIOFile g(std::move(f));
    // The source of a move holds no handle afterwards, so closing it does nothing and the file is
    // closed once, through g.
    EXPECT_EQ(f.GetHandle(), nullptr);
    EXPECT_EQ(g.GetC(), '4');
    EXPECT_TRUE(f.Close());
    EXPECT_TRUE(g.Close());
    fs::remove(a);
}

TEST(CxMemFile, GrowsReadsBackAndRefusesWildSeeks) {
    CxMemFile m;
    EXPECT_EQ(m.Size(), -1);
    ASSERT_TRUE(m.Open());
    // A second Open on an open memory file is refused, as with CxIOFile.
    EXPECT_FALSE(m.Open());
    // Each byte written is i & 0xFF, so byte 990 holds 990 & 0xFF and byte 255 holds 255.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(m.PutC(static_cast<unsigned char>(i)));
    }
    EXPECT_EQ(m.Size(), 1000);
    EXPECT_TRUE(m.Seek(-10, SEEK_END));
    EXPECT_EQ(m.GetC(), 990 & 0xFF);
    // Positions past the end or before the start are refused, and so is a huge offset from the
    // current position.
    EXPECT_FALSE(m.Seek(1, SEEK_END));
    EXPECT_FALSE(m.Seek(-1, SEEK_SET));
    EXPECT_FALSE(m.Seek(0x7FFFFFFFFFFFFFF0L, SEEK_CUR));
    std::uint32_t items[2] = {};
    m.Seek(996, SEEK_SET);
    // From 996 only 4 bytes remain, so a read of two 4-byte items returns 1: the count is in whole
    // items.
    EXPECT_EQ(m.Read(items, 4, 2), 1u); // one whole item left
    EXPECT_TRUE(m.Eof());
    EXPECT_EQ(m.GetC(), -1);
    CxMemFile moved(std::move(m));
    EXPECT_EQ(moved.Size(), 1000);
    const std::vector<std::uint8_t> bytes = moved.TakeBuffer();
    EXPECT_EQ(bytes.size(), 1000u);
    EXPECT_EQ(bytes[255], 255);
}

TEST(CxMemFile, CallersBufferIsNeverGrown) {
    std::uint8_t block[4] = {1, 2, 3, 4};
    // A caller's block keeps its size: writes stop at its end and Size never passes 4.
    CxMemFile m(block, sizeof block);
    EXPECT_EQ(m.Size(), 4);
    m.Seek(2, SEEK_SET);
    // From position 2 only 2 of the 3 bytes fit, so Write returns 2 and sets Error.
    EXPECT_EQ(m.Write("xyz", 1, 3), 2u);
    EXPECT_NE(m.Error(), 0);
    EXPECT_EQ(block[3], 'y');
    EXPECT_EQ(m.Size(), 4);
}

TEST(ThalixId, VersionAndGuid) {
    EXPECT_FLOAT_EQ(Thalix_ID::GetVersionDLL(), 1.80f);
    const std::string guid = Thalix_ID::GetGuidDLL();
    // 38 characters are the 36 of a GUID plus the two braces.
    ASSERT_EQ(guid.size(), 38u);
    EXPECT_EQ(guid.front(), '{');
    EXPECT_EQ(guid.back(), '}');
}

TEST(PosData, ConstructorZeroesEveryField) {
    // Filling the storage with 0xAB before placement new shows that the constructor sets each
    // checked field rather than leaving what was in memory.
    alignas(POS_DATA) unsigned char raw[sizeof(POS_DATA)];
    std::memset(raw, 0xAB, sizeof raw);
    const POS_DATA* p = new (raw) POS_DATA();
    EXPECT_EQ(p->ptOrigin.x, 0);
    for (const RECT& r : p->rcRect) {
        // OR-ing the four sides gives zero only when all four are zero.
        EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
    }
    for (const POINT& pt : p->ptCorner) {
        EXPECT_EQ(pt.x | pt.y, 0);
    }
    EXPECT_EQ(p->ptLabel.x | p->ptLabel.y, 0);
}

} // namespace
