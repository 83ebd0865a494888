/*
 * Builds palette files in memory and on disk and checks what zr::ReadPaletteBytes, zr::ReadPalette
 * and zr::GetPaletteColor make of them. One palette object runs through the later checks, so a
 * read has to replace or clear what the read before it left there. The byte layout comes from
 * PaletteFile, which the in-memory and the on-disk checks share.
 */
#include "map/items/ColorPalette.h"
#include "tests/common/TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using zr::items::MakeColorRef;

// A palette file: header, count, 144 unread bytes, then count - 1 entries
// of black, cyan, magenta, yellow and 28 unread bytes.
QByteArray PaletteFile(qint32 count, const std::vector<std::array<unsigned char, 4>>& entries)
{
    QByteArray b("PCOLOR 3");
    QByteArray n(4, '\0');
    // Stored little-endian whatever the host, at byte 8; the entries then start at 8 + 4 + 144 =
    // 156.
    qToLittleEndian(count, n.data());
    b += n;
    b += QByteArray(144, '\x7f');
    for (const auto& e : entries) {
        QByteArray rec(32, '\x55');
        for (int i = 0; i < 4; ++i)
            rec[i] = char(e[size_t(i)]);
        b += rec;
    }
    return b;
}

TEST(ColorPaletteFile, EntriesBecomeColoursAndCountsAreBoundedByTheFile)
{
    const std::vector<std::array<unsigned char, 4>> entries = {
        {0, 0, 0, 0},       // white
        {0, 255, 0, 0},     // cyan: red 0
        {100, 200, 10, 0},  // black plus cyan clips red at 0
        {255, 0, 0, 0},     // black
    };
    // A count of 5 announces 4 entries. 1 << 30 announces far more than the file holds and still
    // gives the 4 present.
    struct Case {
        qint32 count;
        size_t want;
    } cases[] = {{5, 4}, {3, 2}, {1, 0}, {0, 0}, {-7, 0}, {1 << 30, 4}, {0x7fffffff, 4}};
    for (const Case& c : cases) {
        // Starts with one colour, so the cases that want 0 also show that old content goes.
        zr::ColorPalette p{{1, 2, 3}};
        EXPECT_TRUE(zr::ReadPaletteBytes(PaletteFile(c.count, entries), p)) << c.count;
        ASSERT_EQ(p.size(), c.want) << c.count;
        if (c.want == 4) {
            EXPECT_EQ(zr::GetPaletteColor(p, 1), MakeColorRef(255, 255, 255));
            EXPECT_EQ(zr::GetPaletteColor(p, 2), MakeColorRef(0, 255, 255));
            // Red is 255 - 100 - 200 = -45, held at 0; green is 255 - 100 - 10 = 145, blue 255 -
            // 100 = 155.
            EXPECT_EQ(zr::GetPaletteColor(p, 3), MakeColorRef(0, 145, 155));
            EXPECT_EQ(zr::GetPaletteColor(p, 4), MakeColorRef(0, 0, 0));
        }
    }
    // Cut inside an entry: only whole entries count.
    zr::ColorPalette p;
    EXPECT_TRUE(zr::ReadPaletteBytes(PaletteFile(5, entries).left(156 + 32 * 2 + 5), p));
    EXPECT_EQ(p.size(), 2u);
    // The header matches but the count is cut short: still a success, with no entries.
    EXPECT_TRUE(zr::ReadPaletteBytes(QByteArray("PCOLOR 3\x05"), p));
    EXPECT_TRUE(p.empty());
    for (const QByteArray& bad : {QByteArray(), QByteArray("PCOLOR"), QByteArray("PCOLOR 2xxxxxxxxxxx")}) {
        p = {{1, 2, 3}};
        EXPECT_FALSE(zr::ReadPaletteBytes(bad, p));
        EXPECT_TRUE(p.empty());
    }

    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("ColorTbl_Zoral.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(PaletteFile(1 << 30, entries));
    f.close();
    EXPECT_TRUE(zr::ReadPalette(path, p));
    EXPECT_EQ(p.size(), 4u);
    EXPECT_FALSE(zr::ReadPalette(dir.File(QStringLiteral("missing.ini")), p));
    EXPECT_TRUE(p.empty());
    // Indexes start at 1; 0 and one past the end give white.
    EXPECT_EQ(zr::GetPaletteColor({{1, 2, 3}}, 0), MakeColorRef(255, 255, 255));
    EXPECT_EQ(zr::GetPaletteColor({{1, 2, 3}}, 2), MakeColorRef(255, 255, 255));
    EXPECT_EQ(zr::GetPaletteColor({{1, 2, 3}}, 1), MakeColorRef(1, 2, 3));
}

} // namespace
