// Damaged and cut-short grid files: refused with a message before anything
// the size of the claimed grid is allocated, leaving the caller's grid as it
// was.
#include "GridTestFiles.h"
#include "TestSupport.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/GridFile.h"
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the operators below are left out, because that tool brings its own new
// and delete; the tests still run, but without their allocation limits.
#define GRID_TEST_WATCHES_ALLOCATIONS 0
#else
#define GRID_TEST_WATCHES_ALLOCATIONS 1
// The largest single allocation made while watching is recorded, so a test
// can show that a damaged size never reached the allocator.
namespace {
// Set only around a call of the reader, so that what the test itself allocates does not count.
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};
} // namespace

// Replaces operator new for the whole test program, so it runs on whatever thread allocates. It
// must not allocate through new itself, which would recurse; atomics and malloc do not.
void* operator new(size_t size)
{
    if (g_watching.load(std::memory_order_relaxed)) {
        size_t seen = g_largest.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop ends once this size is stored or another
        // thread has stored one at least as large.
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
    // malloc(0) may return null, which would look like a failure, while new must return a pointer
    // even for size 0.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete must hand it to
// free.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
#endif

using gridtest::Bytes;
using namespace zr;

namespace {

struct DamageCase {
    const char* name;
    QByteArray file;
    GridReadStatus status;
};

// The GRID section's length of 72 is two 4-byte counts and eight doubles. No values follow, and
// the rows come before the columns, the reverse of the native lambda in DamageCases.
Bytes Surfer7Header(int32_t rows, int32_t cols)
{
    Bytes b;
    b.text("DSRB").i32(4).i32(1).text("GRID").i32(72).i32(rows).i32(cols);
    b.f64(0).f64(0).f64(1).f64(1).f64(0).f64(1).f64(0).f64(1.70141e38).text("DATA").i32(0);
    return b;
}

// Here the counts are stored as floats, so a file can claim sizes that no int holds, such as NaN
// or 1e30.
Bytes EncomHeader(float rows, float cols)
{
    Bytes b;
    QByteArray lead("ENCOM");
    lead.resize(176, ' ');
    b.raw(lead);
    for (float f : {-1.f, rows, cols, 0.f, 0.f, 1.f, 1.f, 0.f})
        b.text("LBL:").f32(f);
    return b;
}

std::vector<DamageCase> DamageCases()
{
    std::vector<DamageCase> c;
    const int32_t big = std::numeric_limits<int32_t>::max();
    // Writes as many doubles as values says, whatever size the header claims, so the two can
    // disagree.
    auto native = [](int32_t cols, int32_t rows, int values) {
        Bytes b = gridtest::NativeHeader(cols, rows, 0, 0, 1, 1, -1);
        for (int i = 0; i < values; ++i)
            b.f64(i);
        return b.data();
    };
    c.push_back({"native: sizes beyond the file", native(1000, 1000, 10), GridReadStatus::BadHeader});
    // 3 x 2 needs six values and the file holds five. The expected status is BadHeader, since the
    // claimed size is held against the file's length before values are read.
    c.push_back({"native: one value short", native(3, 2, 5), GridReadStatus::BadHeader});
    // In 32 bits this product wraps to 1, which the four values present would seem to satisfy.
    c.push_back({"native: product overflows", native(big, big, 4), GridReadStatus::BadHeader});
    c.push_back({"native: zero columns", native(0, 5, 4), GridReadStatus::BadHeader});
    c.push_back({"native: negative rows", native(3, -2, 6), GridReadStatus::BadHeader});
    // -3 times -2 is 6, just the number of values present, so each count has to be checked by
    // itself and not only their product.
    c.push_back({"native: both negative, product positive", native(-3, -2, 6), GridReadStatus::BadHeader});
    c.push_back({"native: header cut short", native(3, 2, 0).left(60), GridReadStatus::BadHeader});
    c.push_back({"native: old layout cut in the skipped bytes",
                 QByteArray("Zoral", 5) + QByteArray(25, '\0') + QByteArray(300, 'x'), GridReadStatus::BadHeader});
    // 2^60 nodes still fit in 64 bits, but at 8 bytes each they make 2^63, one more than a signed
    // 64-bit number can hold.
    c.push_back({"surfer 7: product overflows 64 bits in bytes", Surfer7Header(1 << 30, 1 << 30).data(),
                 GridReadStatus::BadHeader});
    // This value has no positive counterpart in 32 bits, so taking its absolute value would
    // overflow.
    c.push_back({"surfer 7: most negative rows", Surfer7Header(std::numeric_limits<int32_t>::min(), 2).data(),
                 GridReadStatus::BadHeader});
    c.push_back({"surfer 7: header cut short", Surfer7Header(2, 2).data().left(50), GridReadStatus::BadHeader});
    {
        Bytes b;
        b.text("DSBB").i16(-1).i16(4).f64(0).f64(1).f64(0).f64(1).f64(0).f64(1);
        c.push_back({"surfer 6: negative columns", b.data(), GridReadStatus::BadHeader});
        Bytes b2;
        b2.text("DSBB").i16(32767).i16(32767).f64(0).f64(1).f64(0).f64(1).f64(0).f64(1).f32(1);
        c.push_back({"surfer 6: sizes beyond the file", b2.data(), GridReadStatus::BadHeader});
    }
    // Every ordered comparison with NaN is false, so a test such as "less than 1" does not catch
    // it.
    c.push_back({"encom: rows not a number", EncomHeader(std::nanf(""), 2).data(), GridReadStatus::BadHeader});
    // Converting a float outside int's range is undefined in C++, so the range has to be checked
    // before the conversion.
    c.push_back({"encom: rows beyond int", EncomHeader(1e30f, 2).data(), GridReadStatus::BadHeader});
    // 1e9 fits an int, so here only the comparison with the file's length can refuse the size.
    c.push_back({"encom: sizes beyond the file", EncomHeader(1e9f, 1e9f).data(), GridReadStatus::BadHeader});
    c.push_back({"encom: negative size", EncomHeader(-4, 2).data(), GridReadStatus::BadHeader});
    c.push_back({"arc: sizes beyond the file",
                 "ncols 2000000000\nnrows 2000000000\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value -1\n1 2 3",
                 GridReadStatus::BadHeader});
    c.push_back({"arc: zero rows", "ncols 2\nnrows 0\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value -1\n1 2",
                 GridReadStatus::BadHeader});
    c.push_back({"surfer text: sizes beyond the file", "DSAA\n50000 50000\n0 1\n0 1\n0 1\n1 2 3 4",
                 GridReadStatus::BadHeader});
    // Three values where 2 x 2 needs four. The trailing blanks make the file long enough for four
    // short numbers, so the shortage shows only when the values are read, hence BadData.
    c.push_back({"surfer text: value cut short", "DSAA\n2 2\n0 1\n0 1\n0 1\n1 2 3 \n\n\n", GridReadStatus::BadData});
    c.push_back({"unknown start", "not a grid at all", GridReadStatus::Unsupported});
    return c;
}

TEST(DamagedGrid, RefusedWithAMessageBeforeAllocatingAndNothingChanges)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("damaged.grd"));
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(gridtest::WriteFile(path, c.file));
        GridRaster g;
        // A 1 x 1 grid holding 42 is the witness: a refused read must leave both its size and its
        // value alone.
        g.geometry.columns = 1;
        g.geometry.rows = 1;
        g.values = {42};
#if GRID_TEST_WATCHES_ALLOCATIONS
        g_largest = 0;
        g_watching = true;
#endif
        const GridReadResult r = ReadGridFile(path, g);
#if GRID_TEST_WATCHES_ALLOCATIONS
        g_watching = false;
        // The reader's own look-ahead is all that may be allocated.
        EXPECT_LT(g_largest.load(), size_t(1) << 20);
#endif
        EXPECT_EQ(r.status, c.status) << r.english.toStdString();
        EXPECT_FALSE(r.english.isEmpty());
        EXPECT_FALSE(r.chinese.isEmpty());
        EXPECT_EQ(g.values, std::vector<double>{42});
        EXPECT_EQ(g.geometry.columns, 1);

        GridFileHeader h;
        h.columns = 77;
        // The other statuses are left out because a file with bad values can still have a sound
        // header.
        if (c.status == GridReadStatus::BadHeader) {
            EXPECT_EQ(ReadGridFileHeader(path, h).status, GridReadStatus::BadHeader);
            EXPECT_EQ(h.columns, 77);
        }

        // The grid in memory keeps what it held and says why.
        CGrdData grid;
        // A refused file keeps the old values, unlike a cancelled load, which leaves the grid
        // empty.
        grid.SetCols(2);
        grid.SetRows(1);
        ASSERT_TRUE(grid.SetGrdData(std::vector<double>{5, 6}));
        EXPECT_FALSE(grid.ReadGrdData(path));
        EXPECT_FALSE(grid.GetLastError().isEmpty());
        EXPECT_EQ(grid.GetCols(), 2);
        EXPECT_EQ(grid.Values(), (std::vector<double>{5, 6}));
    }
}

// Every prefix of a sound file of each kind, and every header byte set to a
// few telling values: the reader never fails to check, never allocates more
// than the file can fill, and whatever it accepts is whole.
// One test a file kind, so that a parallel run shares the sweep out.
class DamagedGridKind : public ::testing::TestWithParam<size_t> {};

TEST_P(DamagedGridKind, CutAndCorruptedFiles)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("sweep.grd"));
    // A failed ASSERT in here returns from the lambda only, so the sweep goes on with the next
    // variant.
    auto check = [&](const QByteArray& data, const std::string& what) {
        ASSERT_TRUE(gridtest::WriteFile(path, data));
        GridRaster g;
        g.values = {42};
#if GRID_TEST_WATCHES_ALLOCATIONS
        g_largest = 0;
        g_watching = true;
#endif
        const GridReadResult r = ReadGridFile(path, g);
#if GRID_TEST_WATCHES_ALLOCATIONS
        g_watching = false;
        // The limit grows with the file because text can be smaller than its values in memory: a
        // digit and a separator take 2 bytes, the double 8. A 100-byte file may cause a single
        // allocation of at most 1048576 + 800 bytes.
        EXPECT_LE(g_largest.load(), (size_t(1) << 20) + 8 * size_t(data.size())) << what;
#endif
        // Damage may go unnoticed, for instance in a coordinate, so success is allowed as long as
        // the size and the values agree.
        if (r.Ok()) {
            EXPECT_GT(g.geometry.columns, 0) << what;
            EXPECT_GT(g.geometry.rows, 0) << what;
            EXPECT_EQ(qsizetype(g.values.size()), g.geometry.NodeCount()) << what;
        } else {
            EXPECT_FALSE(r.english.isEmpty()) << what;
            EXPECT_EQ(g.values, std::vector<double>{42}) << what;
        }
    };
    const std::vector<gridtest::KindCase> cases = gridtest::KindCases();
    ASSERT_LT(GetParam(), cases.size());
    {
        const gridtest::KindCase& c = cases[GetParam()];
        SCOPED_TRACE(c.name);
        for (qsizetype n = 0; n < c.file.size(); ++n) {
            check(c.file.left(n), "cut to " + std::to_string(n));
            // Text kinds are exempt because a cut inside the last number can leave a shorter but
            // valid one, as 12 becomes 1.
            const bool binary = c.kind != GridFileArcAscii && c.kind != GridFileSurferText;
            // A binary kind cut anywhere is short of data: always refused.
            if (binary) {
                // The path still holds the cut file that check has just written.
                GridRaster g;
                EXPECT_FALSE(ReadGridFile(path, g).Ok()) << n;
            }
        }
        const qsizetype header = std::min<qsizetype>(c.file.size(), 600);
        // Starting at byte 4 keeps four-letter marks such as DSRB whole, so the damage gets past
        // the recognition of the file kind.
        for (qsizetype at = 4; at < header; ++at) {
            // 0xff or 0x80 in the top byte of a signed count makes it negative, zero can empty it,
            // and '9' is a digit to the text readers.
            for (char b : {'\xff', '\x80', '\0', '9'}) {
                QByteArray bad = c.file;
                bad[at] = b;
                check(bad, "byte " + std::to_string(at) + " set to " + std::to_string(int(b)));
            }
        }
    }
}

// The range is built before main runs and excludes its end, so the indices are exactly those of
// KindCases.
INSTANTIATE_TEST_SUITE_P(EveryKind, DamagedGridKind, ::testing::Range<size_t>(0, gridtest::KindCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // GoogleTest accepts only letters, digits and underscores here. Names
                             // that become equal through the replacement stay distinct by the
                             // index at the end.
                             std::string name = gridtest::KindCases()[info.param].name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name + "_" + std::to_string(info.param);
                         });

TEST(DamagedGrid, MessagesNameTheProblem)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("m.grd"));
    // The header claims 1000 x 1000 values, 8000000 bytes, and none follow.
    Bytes b = gridtest::NativeHeader(1000, 1000, 0, 0, 1, 1, -1);
    ASSERT_TRUE(gridtest::WriteFile(path, b.data()));
    GridRaster g;
    GridReadResult r = ReadGridFile(path, g);
    EXPECT_TRUE(r.english.contains(QStringLiteral("m.grd"))) << r.english.toStdString();
    EXPECT_TRUE(r.english.contains(QStringLiteral("cut short"))) << r.english.toStdString();

    // A file that does not exist gets the general message, without its name.
    r = ReadGridFile(dir.File(QStringLiteral("missing.grd")), g);
    EXPECT_EQ(r.english, QStringLiteral("Unsupported Format!"));
}

} // namespace
