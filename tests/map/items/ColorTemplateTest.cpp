/*
 * Checks how colour lists are read from text templates and resized, and how level lists are made
 * for a number of colours. The reading tests write a scratch file and pass its path to
 * ReadColorTemplate, then look at the list and at the last feedback message, which outlives a call
 * and so is cleared first. The level tests mostly start from a list holding 42, which shows
 * whether a function replaced its output or left it alone.
 */
#include "map/items/ColorTemplate.h"
#include "map/items/ItemsFeedback.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

using namespace zr::items;

namespace {

// Writes the bytes to a new file and returns its path. The static counter gives each call its own
// name, so cases sharing a directory don't overwrite one another. The QFile closes when the
// function returns, so the bytes are on disk before the caller reads them. EXPECT is used because
// gtest's ASSERT macros need a function returning void.
QString writeFile(const zrtest::ScratchDir& dir, const QByteArray& bytes)
{
    static int n = 0;
    const QString path = dir.File(QStringLiteral("t%1.tbl").arg(++n));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// One template text with the list it must give; unsupported means that a feedback message is
// expected too.
struct TemplateCase {
    const char* name;
    QByteArray text;
    std::vector<ColorRef> colours;
    bool unsupported;
};

} // namespace

TEST(ColorTemplate, ReadsRowsOfBothKindsAndStopsAtDamage)
{
    // Numbers are taken in threes across line ends, so "1 2", "3 4 5 6" gives two colours, and an
    // incomplete last three is dropped. RGB values keep their low byte: 300 gives 300 - 256 = 44
    // and -1 gives 255. In the cmyk row red is 255 - 10 - 0 = 245, while green and blue come to
    // 255 - 10 - 255 = -10 and are expected as 10. The binary case passes its length because the
    // text holds a zero byte.
    const TemplateCase cases[] = {
        {"rgb", "{   red  green   blue  }\n    255      0      0\n      0      0    255\n",
         {MakeColorRef(255, 0, 0), MakeColorRef(0, 0, 255)}, false},
        {"crlf and free layout", "Red Green Blue\r\n1 2\r\n3 4 5 6\r\n", {MakeColorRef(1, 2, 3), MakeColorRef(4, 5, 6)},
         false},
        {"cmyk", "BLACK C M Y\n10 0 255 255\n", {MakeColorRef(245, 10, 10)}, false},
        {"blk", "blk cyan\n0 0 0 0\n", {MakeColorRef(255, 255, 255)}, false},
        {"low byte", "red\n300 0 0\n-1 256 511\n", {MakeColorRef(44, 0, 0), MakeColorRef(255, 0, 255)}, false},
        {"no rows", "{   red  green   blue  }\n", {}, false},
        {"no rows no newline", "red", {}, false},
        {"text row ends reading", "red\n1 2 3\n4 x 6\n7 8 9\n", {MakeColorRef(1, 2, 3)}, false},
        {"number glued to text", "red\n1 2 3\n4 5 6abc\n", {MakeColorRef(1, 2, 3)}, false},
        {"short last row", "red\n1 2 3\n4 5\n", {MakeColorRef(1, 2, 3)}, false},
        {"beyond int", "red\n99999999999 0 0\n", {}, false},
        {"binary junk", QByteArray("red\n\x01\xff\x00\x7f 1 2", 10), {}, false},
        {"unsupported", "value r g b\n1 2 3\n", {}, true},
        {"empty file", "", {}, true},
    };
    zrtest::ScratchDir dir;
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLastMessage();
        // The old colour must be gone in all cases, the unsupported ones included.
        std::vector<ColorRef> colours{MakeColorRef(9, 9, 9)};
        ReadColorTemplate(writeFile(dir, c.text), colours);
        EXPECT_EQ(colours, c.colours);
        EXPECT_EQ(!LastMessage().isEmpty(), c.unsupported) << LastMessage().toStdString();
    }
}

TEST(ColorTemplate, LongTemplateIsReadWhole)
{
    // Many read blocks long; every row arrives in order.
    QByteArray text = "red green blue\r\n";
    std::vector<ColorRef> want;
    for (int i = 0; i < 9000; ++i) {
        // The first two numbers encode the row index, so a lost or swapped row shows: row 8999 is
        // 39 35 7, as 35 * 256 + 39 = 8999.
        text += QByteArray::number(i % 256) + " " + QByteArray::number((i / 256) % 256) + " 7\r\n";
        want.push_back(MakeColorRef(i % 256, (i / 256) % 256, 7));
    }
    ASSERT_GT(text.size(), 4 * 16384);
    zrtest::ScratchDir dir;
    std::vector<ColorRef> colours;
    ReadColorTemplate(writeFile(dir, text), colours);
    EXPECT_EQ(colours, want);
}

// Unlike an empty file, which clears the list and leaves a message, a file that can't be opened
// changes nothing and says nothing.
TEST(ColorTemplate, MissingFileLeavesTheListAsItWas)
{
    std::vector<ColorRef> colours{1, 2, 3};
    ClearLastMessage();
    ReadColorTemplate(QStringLiteral("/nonexistent/folder/x.tbl"), colours);
    EXPECT_EQ(colours, (std::vector<ColorRef>{1, 2, 3}));
    EXPECT_TRUE(LastMessage().isEmpty());
}

namespace {
// Colours A, B, C ... as distinct greys so averages are visible.
std::vector<ColorRef> letters(int n)
{
    std::vector<ColorRef> out;
    for (int i = 0; i < n; ++i)
        out.push_back(MakeColorRef(i * 20, i * 20, i * 20));
    return out;
}
// Gives the same grey as letters() at that position: C is 2 * 20 = 40.
ColorRef L(char c) { return MakeColorRef((c - 'A') * 20, (c - 'A') * 20, (c - 'A') * 20); }
ColorRef avg(ColorRef a, ColorRef b)
{
    return MakeColorRef((RedOf(a) + RedOf(b)) >> 1, (GreenOf(a) + GreenOf(b)) >> 1, (BlueOf(a) + BlueOf(b)) >> 1);
}
} // namespace

// Thinning keeps the first and last colours down to a count of 2; a count of 1 keeps the first.
// Growing puts averages between neighbours, and these can be averaged again: from 4 to 7, C = 40
// and D = 60 give 50, then 50 and 60 give 55. A single colour is repeated, an empty list stays
// empty, and a count of 0 or less empties the list.
TEST(ColorTemplate, ResizeThinsFromTheMiddleAndStretchesFromTheTop)
{
    struct Case {
        int from;
        int to;
        std::vector<ColorRef> want;
    };
    const ColorRef A = L('A'), B = L('B'), C = L('C'), D = L('D'), E = L('E'), G = L('G'), I = L('I'), J = L('J');
    const Case cases[] = {
        {10, 8, {A, B, C, D, E, G, I, J}},
        {10, 5, {A, C, E, I, J}},
        {10, 3, {A, C, J}},
        {10, 2, {A, J}},
        {10, 1, {A}},
        {4, 6, {A, avg(A, B), B, C, avg(C, D), D}},
        {4, 7, {A, avg(A, B), B, C, avg(C, D), avg(avg(C, D), D), D}},
        {4, 4, {A, B, C, D}},
        {1, 3, {A, A, A}},
        {0, 3, {}},
        {3, 0, {}},
        {3, -2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        std::vector<ColorRef> colours = letters(c.from);
        ResizeColorList(colours, c.to);
        EXPECT_EQ(colours, c.want);
    }
    // Far growth and far thinning end with the count asked for.
    std::vector<ColorRef> colours = letters(2);
    ResizeColorList(colours, 1000);
    EXPECT_EQ(colours.size(), 1000u);
    EXPECT_EQ(colours.front(), A);
    EXPECT_EQ(colours.back(), B);
    ResizeColorList(colours, 7);
    EXPECT_EQ(colours.size(), 7u);
}

// n colours need n + 1 levels: 0 to 10 with 4 colours steps by 10 / 4 = 2.5. Equal ends are first
// moved apart by 0.5 each way, and a count of 0 or less gives just the two ends.
TEST(ColorTemplate, LinearLevelsForAnyCountOfColours)
{
    struct Case {
        double a, b;
        int n;
        std::vector<double> want;
    };
    const Case cases[] = {
        {0, 10, 4, {0, 2.5, 5, 7.5, 10}},
        {3, 3, 2, {2.5, 3, 3.5}},
        {0, 10, 1, {0, 10}},
        {0, 10, 0, {0, 10}},
        {0, 10, -3, {0, 10}},
        {5, 5, 0, {4.5, 5.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.n);
        std::vector<double> levels{42};
        MakeLinearLevels(c.a, c.b, c.n, levels);
        EXPECT_EQ(levels, c.want);
    }
}

TEST(ColorTemplate, QuantileLevels)
{
    struct Case {
        int n;
        std::vector<double> want;
    };
    // With 5 values, 2 colours take the sorted values at 0 and 2 and then the maximum. For 5 or 10
    // colours all five values are used and the maximum is added again.
    const Case cases[] = {
        {2, {1, 3, 5}}, {10, {1, 2, 3, 4, 5, 5}}, {1, {1, 5}}, {0, {1, 5}}, {-1, {1, 5}}, {5, {1, 2, 3, 4, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<double> values{5, 1, 4, 2, 3};
        std::vector<double> levels{42};
        MakeQuantileLevels(values, c.n, levels);
        EXPECT_EQ(levels, c.want);
        // The caller's values are sorted in place.
        EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 5}));
    }
    std::vector<double> none;
    std::vector<double> levels{42};
    MakeQuantileLevels(none, 3, levels);
    EXPECT_EQ(levels, std::vector<double>{42});
    // NaN among the values must not upset the sort.
    std::vector<double> withNan{3, std::nan(""), 1, 2};
    // A plain less-than sort has no valid order with NaN in it. The expected 3 fits NaN placed
    // last but still counted: 4 / 2 = 2, and index 2 of 1, 2, 3, NaN is 3.
    MakeQuantileLevels(withNan, 2, levels);
    EXPECT_EQ(levels.front(), 1);
    EXPECT_EQ(levels[1], 3);
}

TEST(ColorTemplate, EqualizedLevels)
{
    // One value per bin: thresholds fall on every quarter, the maximum comes twice.
    std::vector<double> even(65536);
    for (size_t i = 0; i < even.size(); ++i)
        even[i] = double(i);
    std::vector<double> levels;
    // Each colour's share is 65536 / 4 = 16384 values, which is reached at value 16383 and then at
    // each further 16384.
    MakeEqualizedLevels(even, 4, levels);
    EXPECT_EQ(levels, (std::vector<double>{0, 16383, 32767, 49151, 65535, 65535}));

    // Only null values: the threshold is 0, so every bin gives a boundary.
    MakeEqualizedLevels(std::vector<double>(10, 4294967295.0), 3, levels);
    // One boundary for each of the 65536 bins plus the two ends, which lie 0.5 either side of the
    // single value.
    ASSERT_EQ(levels.size(), 65536u + 2u);
    EXPECT_EQ(levels.front(), 4294967295.0 - 0.5);
    EXPECT_EQ(levels.back(), 4294967295.0 + 0.5);

    // Zero and one colour: no division by zero, the two ends.
    MakeEqualizedLevels({1, 2, 3}, 0, levels);
    EXPECT_EQ(levels, (std::vector<double>{1, 3}));
    MakeEqualizedLevels({1, 2, 3}, 1, levels);
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels.front(), 1);
    EXPECT_EQ(levels.back(), 3);

    // No values: the output stays.
    levels = {42};
    MakeEqualizedLevels({}, 3, levels);
    EXPECT_EQ(levels, std::vector<double>{42});

    // Values no bin can take do not index outside the histogram.
    MakeEqualizedLevels({std::nan(""), 1, 2, HUGE_VAL, -HUGE_VAL}, 2, levels);
    EXPECT_GE(levels.size(), 3u);
}
