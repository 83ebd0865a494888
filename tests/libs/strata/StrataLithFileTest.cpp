// The lithology legend as the model window and other editors leave it:
// blanks, tabs, CR LF, a byte-order mark, the header's letter case, names
// with commas and numbers written as numbers; and the files it refuses
// without touching what it held.
#include "TestSupport.h"
#include "libs/strata/CStrataLithFile.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace {

using zr::strata::CStrataLithFile;

// Each call truncates and rewrites the same legend.lith, so a path returned earlier now leads to
// the new text. The QFile closes when the function returns, which puts the bytes on disk before
// the caller loads them. The open is checked with EXPECT because ASSERT needs a function that
// returns void.
QString Write(const zrtest::ScratchDir& dir, const QByteArray& text)
{
    const QString path = dir.File(QStringLiteral("legend.lith"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    return path;
}

// Red sits in the lowest byte: Rgb(128, 64, 0) is 128 + 64 * 256 = 16512.
constexpr std::uint32_t Rgb(int r, int g, int b) { return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16); }

TEST(StrataLithFile, ReadsLegendsAsEditorsLeaveThem)
{
    struct Case {
        const char* what;
        QByteArray text;
    };
    // One set of expectations serves the whole table, so a new case must also spell out Sand, Clay
    // and Granite with these codes and colours.
    const Case cases[] = {
        {"plain", "ZRLITH_1.0\n1,Sand,255,255,0\n2,Clay,128,64,0\n3,Granite,0,0,255\n"},
        {"CR LF and a final line without end", "ZRLITH_1.0\r\n1,Sand,255,255,0\r\n2,Clay,128,64,0\r\n3,Granite,0,0,255"},
        {"blanks, tabs and empty lines", "  zrlith_1.0 \n\n1 ,\tSand , 255, 255 ,0\n\t2,Clay,128,64,0\n\n3,Granite,0,0,255\n\n"},
        {"byte-order mark", "\xEF\xBB\xBFZRLITH_1.0\n1,Sand,255,255,0\n2,Clay,128,64,0\n3,Granite,0,0,255\n"},
        {"numbers written as numbers", "ZRLITH_1.0\n+1,Sand,255.0,255,0\n2.0,Clay,128,64,0\n3,Granite,0,0,2.55e2\n"},
    };
    zrtest::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStrataLithFile legend;
        ASSERT_TRUE(legend.LoadFile(Write(dir, c.text)));
        // The count stops the test on a mismatch, because the lines below index Entries()
        // directly.
        ASSERT_EQ(legend.GetCount(), 3);
        EXPECT_EQ(legend.Entries()[0].Code, 1);
        EXPECT_EQ(legend.Entries()[0].Name, QStringLiteral("Sand"));
        EXPECT_EQ(legend.Entries()[0].Color, Rgb(255, 255, 0));
        EXPECT_EQ(legend.Entries()[1].Code, 2);
        EXPECT_EQ(legend.Entries()[1].Color, Rgb(128, 64, 0));
        EXPECT_EQ(legend.Entries()[2].Name, QStringLiteral("Granite"));
        EXPECT_EQ(legend.Entries()[2].Color, Rgb(0, 0, 255));
    }
}

TEST(StrataLithFile, NamesKeepTheirCommasAndLetters)
{
    zrtest::ScratchDir dir;
    CStrataLithFile legend;
    // The first row splits into six pieces at its commas. The code is the first and the colour the
    // last three, so the two in between are rejoined as the name, inner comma and blank included.
    ASSERT_TRUE(legend.LoadFile(Write(dir, QStringLiteral("ZRLITH_1.0\n1,Sand, silty,1,2,3\n2,花岗岩,4,5,6\n").toUtf8())));
    ASSERT_EQ(legend.GetCount(), 2);
    EXPECT_EQ(legend.Entries()[0].Name, QStringLiteral("Sand, silty"));
    EXPECT_EQ(legend.Entries()[0].Color, Rgb(1, 2, 3));
    EXPECT_EQ(legend.Entries()[1].Name, QStringLiteral("花岗岩"));
}

TEST(StrataLithFile, RefusesDamagedLegendsAndKeepsWhatItHeld)
{
    struct Case {
        const char* what;
        QByteArray text;
        int line;
    };
    // The binary case gives its length explicitly, since a plain literal would end at the embedded
    // zero byte.
    const Case cases[] = {
        {"empty file", "", 1},
        {"no header", "1,Sand,255,255,0\n", 1},
        {"another header", "ZRLITH_2.0\n1,Sand,255,255,0\n", 1},
        {"header only further down", "\n\n1,Sand,1,2,3\nZRLITH_1.0\n", 3},
        {"too few fields", "ZRLITH_1.0\n1,Sand,255,255,0\n2,Clay,128,64\n", 3},
        {"colour above 255", "ZRLITH_1.0\n1,Sand,256,0,0\n", 2},
        {"negative colour", "ZRLITH_1.0\n1,Sand,0,-1,0\n", 2},
        {"code not whole", "ZRLITH_1.0\n1.5,Sand,0,0,0\n", 2},
        {"code beyond 32 bits", "ZRLITH_1.0\n3000000000,Sand,0,0,0\n", 2},
        {"colour not a number", "ZRLITH_1.0\n1,Sand,red,0,0\n", 2},
        {"binary", QByteArray("ZRLITH_1.0\n\x01\x02\xff\xfe,\x00,,\n", 18), 2},
    };
    zrtest::ScratchDir dir;
    CStrataLithFile legend;
    // Loaded once, outside the loop, so the same object goes through the refusals one after
    // another and entry 7 has to outlive them.
    ASSERT_TRUE(legend.LoadFile(Write(dir, "ZRLITH_1.0\n7,Kept,9,9,9\n")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(legend.LoadFile(Write(dir, c.text)));
        EXPECT_EQ(legend.FailedLine(), c.line);
        ASSERT_EQ(legend.GetCount(), 1);
        EXPECT_EQ(legend.Entries()[0].Code, 7);
    }
    EXPECT_FALSE(legend.LoadFile(dir.File(QStringLiteral("missing.lith"))));
    EXPECT_EQ(legend.FailedLine(), 0);
    EXPECT_EQ(legend.GetCount(), 1);
}

TEST(StrataLithFile, KeepsTheFileOrder)
{
    // The voxel colours code c + 1 with entry c: the reader never reorders.
    zrtest::ScratchDir dir;
    CStrataLithFile legend;
    // The codes descend on purpose: a reader that sorted by code would swap the two entries and
    // fail here.
    ASSERT_TRUE(legend.LoadFile(Write(dir, "ZRLITH_1.0\n2,B,0,0,2\n1,A,0,0,1\n")));
    ASSERT_EQ(legend.GetCount(), 2);
    EXPECT_EQ(legend.Entries()[0].Code, 2);
    EXPECT_EQ(legend.Entries()[1].Code, 1);
}

} // namespace
