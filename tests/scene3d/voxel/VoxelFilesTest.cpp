/*
 * Builds small voxel files in memory, writes them to a scratch folder and checks what VoxelModel
 * makes of them when it loads, saves, fails or is cancelled. RegularFile, LithologyFile and
 * TextModel produce one format each, and several tests alter or rebuild their bytes to get
 * variants and damaged files. Expected numbers are worked out from these builders, so changing a
 * builder's values breaks expectations in more than one test. Cell lists run x fastest, then y,
 * then z. A refused read returns false, and LastReadResult then gives the reason.
 */
#include "TestSupport.h"
#include "VoxelTestSupport.h"
#include "platform/archive/AtomicFile.h"
#include "scene3d/voxel/VoxelModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <vector>

namespace {

using namespace zr::scene3d::voxel;
using zr::scene3d::CVector3f;
using zr::scene3d::D3DBox;
using voxeltest::Bytes;
using voxeltest::ReadAll;
using voxeltest::WriteFile;

// 3 × 2 × 2 cells with a null, as a voxel interpolator would leave them.
std::vector<double> SmallValues()
{
    // The null sits at index 5, which is cell (2, 1, 0). Of the other values -3 is the smallest
    // and 12e6 the largest, and RegularFileFields expects these two as Min and Max.
    return {1.5, 2.25, -3, 4, 5, kVoxelNull, 7, 8, 9.125, 10, 11, 12e6};
}

// Tag, header and cell values come first, then only the surfaces the mode calls for, six doubles
// each because there are 3 × 2 columns. The header takes the mode, the three counts, the origin
// and the cell sizes in that order, so x ends at 500000 + 3 · 50 = 500150.
QByteArray RegularFile(int mode)
{
    Bytes b;
    b.Tag("ZRVOXEL_1.0", 20).Header(mode, 3, 2, 2, 500000, 3500000, -400, 50, 50, 25).Doubles(SmallValues());
    if (mode == kReliefSurface)
        b.Doubles({0.5, 1, 1.5, 2, 2.5, 3});
    // In the clip modes one presence byte stands for the top and one for the bottom. Doubles
    // follow only a byte of 1, so an absent surface takes a single byte.
    if (mode == kClipBetween) // top absent, bottom present
        b.Byte(0).Byte(1).Doubles({0, 0.5, 1, kVoxelNull, 1, 0.25});
    if (mode == kClipOutside) // both present
        b.Byte(1).Doubles({1, 1, 1, 1, 1, 1}).Byte(1).Doubles({0, 0, 0, 0, 0, 0});
    return b.Data();
}

// Lithology codes in 3 × 2 × 4 cells under a stored surface: nothing above
// it (ceil(s) + 1 and up) holds a code.
QByteArray LithologyFile(int mode)
{
    std::vector<double> codes;
    // Must stay equal to the list written at the end of the file, since the codes are nulled
    // according to it.
    const double surface[6] = {2, 1.5, kVoxelNull, 0, 3, 2};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 6; ++c) {
            // Surface 1.5 in column 1 gives ceil(1.5) + 1 = 3, so only layer 3 is null there;
            // surface 0 in column 3 nulls layers 1 to 3. The reader nulls the same cells, so a
            // code left above the surface would not survive a load and save, and the bytes would
            // differ.
            const bool above = mode != kNoSurface && surface[c] != kVoxelNull && k >= std::ceil(surface[c]) + 1;
            codes.push_back(above ? kVoxelNull : 1 + (c + k) % 3);
        }
    Bytes b;
    b.Tag("ZRLITHVOXEL_1.0", 20).Header(mode, 3, 2, 4, 0, 0, -100, 10, 10, 25).Doubles(codes);
    // A count of 3, then the codes 3, 1, 2. They are unsorted, so a reader that reordered them
    // would be noticed.
    b.Int(3).Int(3).Int(1).Int(2);
    // The surface carries its own sizes, 3 and 2, ahead of its values; a reader cannot assume that
    // they match the header.
    if (mode != kNoSurface)
        b.Int(3).Int(2).Doubles({2, 1.5, kVoxelNull, 0, 3, 2});
    return b.Data();
}

// The text model as a C program writes it in text mode: "%d", "%0.15f",
// CR LF line ends, values four on the first line and five on the others.
QByteArray TextModel(bool nodeRelief, int xNodes = 4)
{
    QByteArray t = "ZrGraMag3DModel_1.0\r\n";
    // A node list is its count on one line, then one node per line.
    const auto list = [&t](const std::vector<double>& v) {
        t += QByteArray::number(int(v.size())) + "\r\n";
        for (double x : v)
            t += QString::asprintf("%0.15f\r\n", x).toLatin1();
    };
    std::vector<double> xs = {1000, 1100, 1250, 1500};
    // A fifth node of 2000 still increases after 1500, so with xNodes = 5 the list is sound in
    // itself and only disagrees with the cell count 3.
    xs.resize(std::size_t(xNodes), 2000);
    list(xs);
    list({2000, 2050.5, 2100});
    list({-300, -100, 0});
    t += "3,2,2\r\n";
    // The break comes before values 4 and 9, giving lines of 4, 5 and 3 values. The node relief
    // below breaks before 0, 5 and 10 instead, giving 5, 5 and 2. A writer that used one rule for
    // both would fail the byte comparison.
    for (int n = 0; n < 12; ++n)
        t += (n % 5 == 4 ? "\r\n" : "  ") + QString::asprintf("%0.15f", n * 0.1 - 0.35).toLatin1();
    // The flag has no line end of its own, so a model without node relief ends right at the digit
    // 0. With 1, the node counts 4,3 follow, one more than the cells in x and y, and then 12
    // elevations.
    t += QString::asprintf("\r\n%d", nodeRelief ? 1 : 0).toLatin1();
    if (nodeRelief) {
        t += "\r\n4,3";
        for (int n = 0; n < 12; ++n)
            t += (n % 5 == 0 ? "\r\n" : "  ") + QString::asprintf("%0.15f", -50.0 + 2 * n).toLatin1();
    }
    return t;
}

// Each file is loaded through the tag-detecting LoadFile, saved under another name and compared as
// raw bytes. This also pins what a field check would miss, such as the tag's padding, the number
// format and the line ends.
TEST(VoxelFiles, ThreeFormatsRoundTripByteForByte)
{
    zrtest::ScratchDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        int gridType;
    };
    const Case cases[] = {
        {"plain.zrvox", RegularFile(kNoSurface), kRegularGrid},
        {"relief.zrvox", RegularFile(kReliefSurface), kRegularGrid},
        {"bottom-only.zrvox", RegularFile(kClipBetween), kRegularGrid},
        {"both.zrvox", RegularFile(kClipOutside), kRegularGrid},
        {"unknown-mode.zrvox", [] {
             // Mode 9 is not one the builders give surfaces to, so nothing follows the values. The
             // number itself must be kept on saving, or the header bytes would change.
             Bytes b;
             b.Tag("ZRVOXEL_1.0", 20).Header(9, 3, 2, 2, 0, 0, 0, 1, 1, 1).Doubles(SmallValues());
             return b.Data();
         }(), kRegularGrid},
        {"litho.zrGmod", LithologyFile(kClipOutside), kLithologyGrid},
        {"litho0.zrGmod", LithologyFile(kNoSurface), kLithologyGrid},
        {"model.zr3DMesh", TextModel(true), kRectilinearGrid},
        {"flat.zr3DMesh", TextModel(false), kRectilinearGrid},
    };
    for (const Case& c : cases) {
        const QString in = WriteFile(dir.File(c.name), c.bytes);
        VoxelModel m;
        ASSERT_TRUE(m.LoadFile(in)) << c.name;
        EXPECT_EQ(m.LastReadResult(), VoxelReadResult::Ok);
        EXPECT_EQ(m.GridType, c.gridType) << c.name;
        // The output gets a name of its own, so the comparison cannot pass by reading back the
        // untouched input.
        const QString out = dir.File(QStringLiteral("out-") + c.name);
        ASSERT_TRUE(m.SaveFile(out)) << c.name;
        EXPECT_EQ(ReadAll(out), c.bytes) << c.name;
    }
}

TEST(VoxelFiles, RegularFileFields)
{
    zrtest::ScratchDir dir;
    VoxelModel m;
    ASSERT_TRUE(m.ReadVoxelFile(WriteFile(dir.File("a.zrvox"), RegularFile(kClipBetween))));
    EXPECT_EQ(m.nx, 3);
    EXPECT_EQ(m.ny, 2);
    EXPECT_EQ(m.nz, 2);
    EXPECT_EQ(m.Values, SmallValues());
    EXPECT_EQ(m.Min, -3);
    EXPECT_EQ(m.Max, 12e6);
    // The box takes its limits as max before min for x, y and z. The header's origin is the lower
    // corner here, so z runs from -400 to -400 + 2 · 25 = -350.
    EXPECT_EQ(m.Extent, D3DBox(500150, 500000, 3500100, 3500000, -350, -400));
    // Top absent, bottom right after the two presence bytes.
    EXPECT_TRUE(m.TopClip.empty());
    EXPECT_EQ(m.BottomClip, (std::vector<double>{0, 0.5, 1, kVoxelNull, 1, 0.25}));
    // The relief is made whatever the mode.
    EXPECT_EQ(m.Relief, std::vector<double>(6, 0.0));
}

TEST(VoxelFiles, OlderFormAndLetterCase)
{
    zrtest::ScratchDir dir;
    Bytes old;
    // In this form the header's position is the centre of the first cell, and the reader moves it
    // back by half a cell: 0.5 - 1/2 = 0, 10.5 - 1/2 = 10 and -1 - 2/2 = -2.
    old.Raw("VOXEL").Header(0, 2, 1, 1, 0.5, 10.5, -1, 1, 1, 2).Doubles({3, 4});
    VoxelModel m;
    ASSERT_TRUE(m.LoadFile(WriteFile(dir.File("old.vox"), old.Data())));
    EXPECT_EQ(m.x0, 0);
    EXPECT_EQ(m.y0, 10);
    EXPECT_EQ(m.z0, -2);
    EXPECT_EQ(m.Extent.minX, 0);
    EXPECT_EQ(m.Extent.maxX, 2);
    EXPECT_EQ(m.Values, (std::vector<double>{3, 4}));

    QByteArray lower = RegularFile(kNoSurface);
    // Overwrites just the 11 tag characters and leaves the rest of the 20-byte field alone. x0
    // must stay 500000: the half-cell shift of the older form would give 499975.
    std::memcpy(lower.data(), "zrvoxel_1.0", 11);
    VoxelModel l;
    ASSERT_TRUE(l.LoadFile(WriteFile(dir.File("lower.zrvox"), lower)));
    EXPECT_EQ(l.Values, SmallValues());
    EXPECT_EQ(l.x0, 500000);
}

TEST(VoxelFiles, LithologyFile)
{
    zrtest::ScratchDir dir;
    // Surface mode 0: the file ends right after its code list.
    const QByteArray plain = LithologyFile(kNoSurface);
    // The header's 64 bytes are four 4-byte integers and six 8-byte doubles. With 24 cells, the
    // code count and three codes the file comes to 292 bytes.
    EXPECT_EQ(plain.size(), 20 + 64 + 24 * 8 + 4 + 3 * 4);
    VoxelModel m;
    ASSERT_TRUE(m.LoadFile(WriteFile(dir.File("a.zrGmod"), plain)));
    EXPECT_EQ(m.GridType, kLithologyGrid);
    EXPECT_EQ(m.ClassColors, (std::vector<std::uint32_t>{3, 1, 2}));
    EXPECT_TRUE(m.BottomClip.empty());
    EXPECT_EQ(m.Min, 1);
    EXPECT_EQ(m.Max, 3);

    // A stored surface nulls every cell above it, also in a file that kept them.
    Bytes b;
    b.Tag("ZRLITHVOXEL_1.0", 20).Header(kClipBetween, 1, 2, 4, 0, 0, 0, 1, 1, 1);
    // Two columns of four layers, both holding 1, 2, 3, 4. The surface 1.2 nulls from layer
    // ceil(1.2) + 1 = 3 in column 0, which is index 6. The null surface in column 1 removes
    // nothing, so its 4 remains and is still the Max.
    b.Doubles({1, 1, 2, 2, 3, 3, 4, 4}).Int(0).Int(1).Int(2).Doubles({1.2, kVoxelNull});
    VoxelModel s;
    ASSERT_TRUE(s.LoadFile(WriteFile(dir.File("s.zrGmod"), b.Data())));
    EXPECT_EQ(s.Values, (std::vector<double>{1, 1, 2, 2, 3, 3, kVoxelNull, 4}));
    EXPECT_EQ(s.BottomClip, (std::vector<double>{1.2, kVoxelNull}));
    EXPECT_EQ(s.Max, 4);

    // A stored surface of another size covers the columns it reaches.
    Bytes w;
    w.Tag("ZRLITHVOXEL_1.0", 20).Header(kClipOutside, 2, 1, 3, 0, 0, 0, 1, 1, 1);
    // The stored surface is 3 × 1 over a grid of 2 × 1, so the 9 has no column and is dropped.
    // Surface 0 nulls layers 1 and 2 of column 0 (indices 2 and 4), and 0.5 nulls layer 2 of
    // column 1 (index 5).
    w.Doubles({1, 1, 2, 2, 3, 3}).Int(0).Int(3).Int(1).Doubles({0, 0.5, 9});
    VoxelModel r;
    ASSERT_TRUE(r.LoadFile(WriteFile(dir.File("w.zrGmod"), w.Data())));
    EXPECT_EQ(r.BottomClip, (std::vector<double>{0, 0.5}));
    EXPECT_EQ(r.Values, (std::vector<double>{1, 1, kVoxelNull, 2, kVoxelNull, kVoxelNull}));
}

TEST(VoxelFiles, TextModel)
{
    zrtest::ScratchDir dir;
    VoxelModel m;
    ASSERT_TRUE(m.LoadFile(WriteFile(dir.File("m.zr3DMesh"), TextModel(true))));
    EXPECT_EQ(m.GridType, kRectilinearGrid);
    EXPECT_EQ(m.nx, 3);
    EXPECT_EQ(m.ny, 2);
    EXPECT_EQ(m.nz, 2);
    EXPECT_EQ(m.XNodes, (std::vector<double>{1000, 1100, 1250, 1500}));
    EXPECT_EQ(m.x0, 1000);
    // Origin and spacing are also filled for uneven nodes, with the mean cell size: (1500 - 1000)
    // / 3 in x and (0 + 300) / 2 = 150 in z.
    EXPECT_EQ(m.dx, 500.0 / 3);
    EXPECT_EQ(m.dz, 150);
    EXPECT_EQ(m.Extent, D3DBox(1500, 1000, 2100, 2000, 0, -300));
    EXPECT_DOUBLE_EQ(m.Values[11], 1.1 - 0.35);
    EXPECT_DOUBLE_EQ(m.Min, -0.35);
    EXPECT_TRUE(m.HasNodeRelief);
    EXPECT_EQ(m.SurfaceMode, kReliefSurface);
    ASSERT_EQ(m.Relief.size(), 6u);
    // Column (1, 1): corners 5, 6, 9, 10 of the 4 × 3 node elevations -50 + 2n.
    EXPECT_DOUBLE_EQ(m.Relief[4], m.ZToIndex(-50 + 2 * 7.5));
    // The corner mean is -50 + 2 · 7.5 = -35. It lies in the z cell from -100 to 0, 65 / 100 of
    // the way up, so the relief is stored as the layer index 1.65 and not as an elevation.
    EXPECT_DOUBLE_EQ(m.Relief[4], 1 + (-35.0 + 100) / 100);
    // Halfway between the nodes 1100 and 1250. The mean spacing would give 1250, so this shows
    // that the nodes are used.
    EXPECT_DOUBLE_EQ(m.IndexToX(1.5), 1175);

    // Blanks, tabs and LF-only line ends as other tools write them.
    QByteArray loose = TextModel(false);
    loose.replace("\r\n", "\n");
    loose.replace("  ", "\t ");
    loose.replace("3,2,2", " 3 , 2,2");
    VoxelModel l;
    // mid(19) drops the original tag, which is 19 characters long, and keeps its line end. The new
    // tag is in lower case with two blanks after it.
    ASSERT_TRUE(l.LoadFile(WriteFile(dir.File("l.zr3DMesh"), "zrgramag3dmodel_1.0  " + loose.mid(19))));
    EXPECT_EQ(l.SurfaceMode, kNoSurface);
    EXPECT_FALSE(l.HasNodeRelief);
    EXPECT_DOUBLE_EQ(l.Values[4], 0.05);
}

TEST(VoxelFiles, UnreadableFilesGiveFalse)
{
    zrtest::ScratchDir dir;
    struct Case {
        const char* what;
        QString path;
        VoxelReadResult result;
    };
    // A file whose tag is not recognised gives NotVoxel, and so does one too short to hold a tag.
    // Once the tag is known, anything absent after it counts as Damaged, as with the file that is
    // only a tag.
    const Case cases[] = {
        {"missing", dir.File("none.zrvox"), VoxelReadResult::NotFound},
        {"grid file", WriteFile(dir.File("g.grd"), "DSAA\n2 2\n0 1\n0 1\n0 0\n1 2\n3 4\n"), VoxelReadResult::NotVoxel},
        {"empty", WriteFile(dir.File("e.zrvox"), QByteArray()), VoxelReadResult::NotVoxel},
        {"four bytes", WriteFile(dir.File("4.zrvox"), "VOXE"), VoxelReadResult::NotVoxel},
        {"tag only", WriteFile(dir.File("t.zrvox"), "ZRVOXEL_1.0"), VoxelReadResult::Damaged},
        {"other version", WriteFile(dir.File("v.zrvox"), Bytes().Tag("ZRVOXEL_2.0", 20).Data()),
         VoxelReadResult::NotVoxel},
    };
    for (const Case& c : cases) {
        VoxelModel m;
        EXPECT_FALSE(m.ReadFileByTag(c.path)) << c.what;
        EXPECT_EQ(m.LastReadResult(), c.result) << c.what;
    }
    // The readers check the tag themselves.
    VoxelModel m;
    EXPECT_FALSE(m.ReadLithologyVoxelFile(WriteFile(dir.File("r.zrvox"), RegularFile(0))));
    EXPECT_EQ(m.LastReadResult(), VoxelReadResult::NotVoxel);
    // Uses the regular file written two statements earlier, so the order of these checks matters.
    EXPECT_FALSE(m.ReadGravMagModelFile(dir.File("r.zrvox")));
    EXPECT_FALSE(m.ReadVoxelFile(WriteFile(dir.File("l.zrGmod"), LithologyFile(0))));
}

// Headers are checked against the file before anything is allocated.
TEST(VoxelFiles, DamagedBinaryFilesAreRefused)
{
    zrtest::ScratchDir dir;
    // Counts and values are passed separately so that they can disagree. The result is still a
    // Bytes object, which lets a case append part of a surface or a presence byte.
    const auto regular = [](int mode, int nx, int ny, int nz, std::vector<double> values) {
        Bytes b;
        b.Tag("ZRVOXEL_1.0", 20).Header(mode, nx, ny, nz, 0, 0, 0, 1, 1, 1).Doubles(values);
        return b;
    };
    const auto litho = [](int nx, int ny, int nz) {
        Bytes b;
        b.Tag("ZRLITHVOXEL_1.0", 20).Header(kClipBetween, nx, ny, nz, 0, 0, 0, 1, 1, 1);
        return b.Doubles(std::vector<double>(std::size_t(nx * ny * nz), 1.0));
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // 65536 · 65536 is 2^32, which becomes 0 in 32 bits, so a size check on a wrapped product
    // would accept that header. The largest surface sizes need nearly 2^62 · 8 = 2^65 bytes, which
    // overflows 64 bits even though the product of the sizes fits.
    const Case cases[] = {
        {"negative count", regular(0, -2, 1, 1, {1, 2}).Data()},
        {"zero count", regular(0, 2, 0, 1, {}).Data()},
        {"a product past 2^31", regular(0, 65536, 65536, 1, {1, 2, 3}).Data()},
        {"a product past 2^63", regular(0, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, {1}).Data()},
        {"one value short", regular(0, 2, 2, 1, {1, 2, 3}).Data()},
        {"header cut short", Bytes().Tag("ZRVOXEL_1.0", 20).Int(0).Int(1).Data()},
        {"relief missing", regular(kReliefSurface, 2, 1, 1, {1, 2}).Double(0).Data()},
        {"presence byte missing", regular(kClipBetween, 2, 1, 1, {1, 2}).Data()},
        {"clip surface cut short", regular(kClipOutside, 2, 1, 1, {1, 2}).Byte(1).Double(1).Data()},
        {"code list missing", litho(1, 1, 1).Data()},
        {"negative code count", litho(1, 1, 1).Int(-1).Data()},
        {"code count past the file", litho(1, 1, 1).Int(1 << 30).Data()},
        {"surface sizes missing", litho(1, 1, 1).Int(0).Int(1).Data()},
        {"negative surface size", litho(1, 1, 1).Int(0).Int(-1).Int(-1).Data()},
        {"surface past the file", litho(1, 1, 1).Int(0).Int(50000).Int(50000).Double(1).Data()},
        {"surface bytes past 2^63", litho(1, 1, 1).Int(0).Int(0x7FFFFFFF).Int(0x7FFFFFFF).Double(1).Data()},
    };
    for (const Case& c : cases) {
        VoxelModel m;
        EXPECT_FALSE(m.LoadFile(WriteFile(dir.File("d.bin"), c.bytes))) << c.what;
        EXPECT_EQ(m.LastReadResult(), VoxelReadResult::Damaged) << c.what;
        // The largest grid here whose size is plausible has 2 · 2 · 1 = 4 cells, so a bigger
        // buffer would mean that a false count had been allocated.
        EXPECT_LE(m.Values.size(), 4u) << c.what;
        EXPECT_EQ(VoxelReadMessage(m.LastReadResult(), "d.bin"), "The voxel file d.bin is damaged.");
    }
}

TEST(VoxelFiles, DamagedTextModelsAreRefused)
{
    zrtest::ScratchDir dir;
    const QByteArray good = TextModel(true);
    // If the pattern is not found, the copy stays valid and loads, and the case then fails. The
    // patterns must therefore follow the number format of TextModel.
    const auto changed = [&good](const char* from, const char* to) {
        QByteArray b = good;
        b.replace(from, to);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Cutting 40 characters before the relief flag removes the last two values and two digits of
    // the one before, leaving 10 of 12. Cutting 30 from the end leaves 11 of 12 elevations, the
    // last one shortened.
    const Case cases[] = {
        {"X node count is not nx + 1", TextModel(true, 5)},
        {"node counts disagree with the cell counts", changed("3,2,2", "3,2,3")},
        {"nodes not increasing", changed("1250.000000000000000", "1050.000000000000000")},
        {"a count far beyond the file", changed("ZrGraMag3DModel_1.0\r\n4", "ZrGraMag3DModel_1.0\r\n400000000")},
        {"negative cell count", changed("3,2,2", "3,-2,2")},
        {"a word among the values", changed("  -0.250000000000000", "  abc")},
        {"values cut short", good.left(good.indexOf("\r\n1\r\n4,3") - 40)},
        {"node relief of the wrong size", changed("\r\n4,3", "\r\n4,2")},
        {"node relief cut short", good.left(good.size() - 30)},
        {"cell line without commas", changed("3,2,2", "3 2 2")},
    };
    for (const Case& c : cases) {
        VoxelModel m;
        EXPECT_FALSE(m.LoadFile(WriteFile(dir.File("d.zr3DMesh"), c.bytes))) << c.what;
        EXPECT_EQ(m.LastReadResult(), VoxelReadResult::Damaged) << c.what;
    }
}

TEST(VoxelFiles, WritersFailCleanly)
{
    zrtest::ScratchDir dir;
    VoxelModel m;
    ASSERT_TRUE(m.LoadFile(WriteFile(dir.File("a.zrvox"), RegularFile(kNoSurface))));

    VoxelModel odd = m;
    // No file format belongs to grid type 5, so saving must fail without creating the file.
    odd.GridType = 5;
    EXPECT_FALSE(odd.SaveFile(dir.File("odd.zrvox")));
    EXPECT_FALSE(QFile::exists(dir.File("odd.zrvox")));

    EXPECT_FALSE(m.SaveFile(dir.File("missing-folder/a.zrvox")));

    // A write that fails before the rename leaves the previous file whole.
    const QString target = WriteFile(dir.File("keep.zrvox"), "previous");
    zr::SetAtomicWriteBeforeRenameHook([](const QString&) { return false; });
    // Not an ASSERT: that would leave the test on failure before the hook is reset, and later
    // saves would fail too.
    EXPECT_FALSE(m.SaveFile(target));
    zr::SetAtomicWriteBeforeRenameHook({});
    EXPECT_EQ(ReadAll(target), QByteArray("previous"));
    // The two files are a.zrvox and keep.zrvox. Hidden entries are counted as well, so a temporary
    // file with a leading dot would show up.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left

    // A model whose buffer does not match its counts is not written.
    VoxelModel bad = m;
    // Leaves 11 values for 3 · 2 · 2 = 12 cells.
    bad.Values.pop_back();
    EXPECT_FALSE(bad.SaveFile(dir.File("bad.zrvox")));
    VoxelModel rect = m;
    // The regular model has no node lists, which the text format needs.
    rect.GridType = kRectilinearGrid;
    EXPECT_FALSE(rect.SaveFile(dir.File("nonodes.zr3DMesh")));
}

TEST(VoxelFiles, ReadersReportProgressAndCancel)
{
    zrtest::ScratchDir dir;
    const QString regular = WriteFile(dir.File("a.zrvox"), RegularFile(kNoSurface));
    const QString text = WriteFile(dir.File("m.zr3DMesh"), TextModel(false));
    for (const QString& path : {regular, text}) {
        {
            // The object is not passed to LoadFile. Its own block ends its life before the
            // cancelling one is built, so the two never overlap.
            voxeltest::ScriptedProgress progress(0);
            VoxelModel m;
            EXPECT_TRUE(m.LoadFile(path));
            EXPECT_EQ(progress.title, "Read Voxel File");
            EXPECT_EQ(progress.begins, 1);
            EXPECT_EQ(progress.ends, 1);
            // Both files have nz = 2, hence at least four steps.
            EXPECT_GE(progress.steps, 2 + 2); // start, one per layer, end
        }
        voxeltest::ScriptedProgress progress(2); // the first layer's step cancels
        VoxelModel m;
        EXPECT_FALSE(m.LoadFile(path));
        EXPECT_EQ(m.LastReadResult(), VoxelReadResult::Cancelled);
        // A cancelled read must still end the progress it began, exactly once.
        EXPECT_EQ(progress.ends, 1);
        EXPECT_TRUE(VoxelReadMessage(m.LastReadResult(), path).isEmpty());
    }
}

} // namespace
