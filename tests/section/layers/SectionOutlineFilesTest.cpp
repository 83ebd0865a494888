// The section polyline and polygon files: the bytes written, the atomic
// replacement of the target, the items refused, and the reader's versions,
// line handling, cleaning, grouping and damaged files.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/ZrText.h"
#include "section/layers/SectionOutlineFiles.h"

using namespace zr::section;

namespace {

using Kind = SectionOutlineKind;
using Status = SectionOutlineReadStatus;

// Builds one export item, with the parent and view names defaulted to Map_1 and Section_1, so a
// test spells them out only where they matter. The vertices are taken by value and moved into the
// item, which lets callers pass a braced list or reuse one vector for several items.
SectionExportItem Item(const QString& name, const QString& group, int colour,
                       std::vector<SectionOutlineVertex> vertices, const QString& parent = QStringLiteral("Map_1"),
                       const QString& view = QStringLiteral("Section_1"))
{
    SectionExportItem item;
    item.ParentViewName = parent;
    item.ViewName = view;
    item.Name = name;
    item.GroupName = group;
    item.Colour = colour;
    item.Vertices = std::move(vertices);
    return item;
}

// A file that cannot be opened comes back as the text <missing>, so a comparison with the expected
// contents fails visibly and an absent file is never mistaken for an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// True when the file opened and write accepted every byte. The local QFile closes as the function
// returns, which flushes its buffer, so the caller can read the file straight afterwards.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Bodies as one comparable text: group, colour, then per section its names
// and vertices at full precision.
std::string Describe(const std::vector<SectionOutlineBody>& bodies)
{
    std::string s;
    // A %.17g number takes at most 24 characters, such as a negative value with a three-digit
    // exponent. Three of them with two blanks, the parentheses and the terminator need 77 bytes,
    // so 128 leaves room.
    char number[128];
    for (const SectionOutlineBody& b : bodies) {
        // One blank separates the group name from the colour, and names are not trimmed here. A
        // group read as "G " with colour 1 therefore shows as "[G  1]", with two blanks.
        s += "[" + b.GroupName.toStdString() + " " + std::to_string(b.Colour) + "]";
        for (const SectionOutlineSection& sec : b.Sections) {
            s += " " + sec.Name.toStdString() + "@" + sec.ParentViewName.toStdString() + "/" +
                 sec.ViewName.toStdString() + ":";
            for (const SectionOutlineVertex& v : sec.Vertices) {
                // Seventeen significant digits tell any two different finite doubles apart, so
                // comparing the text is as strict as comparing the coordinates. The value read
                // from 1e-15 appears as 1.0000000000000001e-15 for that reason.
                std::snprintf(number, sizeof number, "(%.17g %.17g %.17g)", v.X, v.Y, v.Value);
                s += number;
            }
        }
        s += "\n";
    }
    return s;
}

// Expects text with bare line feeds; text already in CR LF would end up with two carriage returns
// per line. The parameter is a copy, so the caller can go on using its LF version.
QByteArray Crlf(QByteArray text) { return text.replace("\n", "\r\n"); }

} // namespace

// ---- writing ----------------------------------------------------------------------

TEST(SectionOutlineWrite, PolylineAndPolygonFilesByteForByte)
{
    // Both items share a group but lie in different views. The writer does no gathering: each
    // record repeats its own group, colour and view names, and only the reader joins them into a
    // body.
    const std::vector<SectionExportItem> lines{
        Item(QStringLiteral("Section Polyline_1"), QStringLiteral("Fault A"), 255,
             {{500000.5, 3000000.25, -12.5}, {500010.125, 3000001, 0.0000004}}),
        Item(QStringLiteral("Section Polyline_2"), QStringLiteral("Fault A"), 65280, {{1, 2, 3}},
             QStringLiteral("Map_2"), QStringLiteral("Section_7")),
    };
    // The header's second field is the vertex count, 2 and then 1 here. Coordinates carry six
    // decimals, so 0.0000004 is written as 0.000000, and the last line ends in CR LF like the
    // others.
    EXPECT_EQ(SectionOutlineFileBytes(Kind::Polyline, lines),
              QByteArray("SectionLine_2.0\r\n"
                         "2\r\n"
                         "Section Polyline_1,2,Fault A,255,Map_1,Section_1\r\n"
                         "500000.500000,3000000.250000,-12.500000\r\n"
                         "500010.125000,3000001.000000,0.000000\r\n"
                         "Section Polyline_2,1,Fault A,65280,Map_2,Section_7\r\n"
                         "1.000000,2.000000,3.000000\r\n"));

    // The polygon goes out with the three vertices it was given. The writer adds no closing
    // vertex, and the reader drops one if it is there.
    const std::vector<SectionExportItem> polygons{
        Item(QStringLiteral("Polygon_1"), QStringLiteral("Ore"), 16711680, {{0, 0, -1}, {10, 0, -1}, {10, 5, -2}})};
    EXPECT_EQ(SectionOutlineFileBytes(Kind::Polygon, polygons),
              QByteArray("SectionPolygon_2.0\r\n"
                         "1\r\n"
                         "Polygon_1,3,Ore,16711680,Map_1,Section_1\r\n"
                         "0.000000,0.000000,-1.000000\r\n"
                         "10.000000,0.000000,-1.000000\r\n"
                         "10.000000,5.000000,-2.000000\r\n"));
}

TEST(SectionOutlineWrite, NumbersAreThoseOfPrintf)
{
    // Rounding at the sixth decimal, values near halves, large and tiny
    // magnitudes, negative zero and non-finite values.
    const double values[] = {0.0,       -0.0,        0.0000005,  0.0000015,    -0.0000025,  0.1234565,
                             2.675e-7,  1e-300,      123456789.123456789, 9007199254740993.0, 1e20,
                             -1.5e300,  1.7976931348623157e308, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        const QByteArray bytes =
            SectionOutlineFileBytes(Kind::Polyline, {Item(QStringLiteral("a"), QStringLiteral("g"), 0, {{v, 1, v}})});
        // The largest double prints as 309 digits, a point and six decimals, 316 characters. Two
        // of those, 1.000000, the commas and the line end come to 644, so nothing is cut and n is
        // the true length passed to QByteArray below.
        std::vector<char> expected(1024);
        const int n = std::snprintf(expected.data(), expected.size(), "%lf,%lf,%lf\r\n", v, 1.0, v);
        // The single vertex line ends the file, so comparing the tail skips the tag, the count and
        // the header. Taking the expected text from snprintf also leaves the spelling of
        // infinities and NaN to the C library in use.
        EXPECT_TRUE(bytes.endsWith(QByteArray(expected.data(), n))) << v << ": " << bytes.constData();
    }
}

TEST(SectionOutlineWrite, ReplacesTheTargetWithTheFileBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Polyline.sline"));
    // The target must exist beforehand, otherwise the test would show only that a file can be
    // created, not that an old one is replaced.
    ASSERT_TRUE(WriteAll(path, "old contents"));
    // The Chinese names check the text encoding in both directions when the file is read back
    // below. Two different vertices are needed as well, because the reader drops a polyline that
    // has fewer.
    const std::vector<SectionExportItem> items{
        Item(QString::fromUtf8("断层_1"), QString::fromUtf8("断层"), 7, {{1, 2, 3}, {4, 5, 6}})};
    SectionOutlineWriteReport report;
    ASSERT_TRUE(WriteSectionOutlineFile(path, Kind::Polyline, items, report)) << report.Error.toStdString();
    EXPECT_TRUE(report.Written);
    EXPECT_EQ(report.ItemsWritten, 1);
    EXPECT_TRUE(report.Refused.isEmpty());
    EXPECT_EQ(ReadAll(path), SectionOutlineFileBytes(Kind::Polyline, items));
    // Hidden files are listed too, so a temporary file left by the replacement would raise the
    // count above one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const SectionOutlineReadResult read = ReadSectionOutlineFile(path, Kind::Polyline);
    ASSERT_EQ(read.Status, Status::Ok);
    ASSERT_EQ(read.Bodies.size(), 1u);
    EXPECT_EQ(read.Bodies[0].GroupName, QString::fromUtf8("断层"));
    EXPECT_EQ(read.Bodies[0].Sections[0].Name, QString::fromUtf8("断层_1"));
}

TEST(SectionOutlineWrite, ItemsWhoseTextWouldNotReadBackAreRefusedByName)
{
    // Three vertices satisfy the polygon minimum. With fewer, an item would be left out for its
    // size without an entry in Refused, and the text check would go untested.
    const std::vector<SectionOutlineVertex> v{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    struct Case {
        const char* what;
        SectionExportItem item;
        const char* field;
    };
    // Each row spoils one header field. The reader splits headers at commas, ends them at a line
    // break, stops splitting at an empty field and takes a line whose first non-blank character is
    // a slash for a comment, so such text would shift the fields or lose the record.
    const Case cases[] = {
        {"comma in name", Item(QStringLiteral("Bad,Name"), QStringLiteral("G"), 0, v), "name"},
        {"comma in group", Item(QStringLiteral("Bad1"), QStringLiteral("G,2"), 0, v), "group name"},
        {"comma in view", Item(QStringLiteral("Bad2"), QStringLiteral("G"), 0, v, QStringLiteral("Map_1"),
                               QStringLiteral("Section,1")),
         "view name"},
        {"comma in parent", Item(QStringLiteral("Bad3"), QStringLiteral("G"), 0, v, QStringLiteral("Map,1")),
         "parent view name"},
        {"line break", Item(QStringLiteral("Bad4\nx"), QStringLiteral("G"), 0, v), "name"},
        {"empty group", Item(QStringLiteral("Bad5"), QStringLiteral("  "), 0, v), "group name"},
        {"comment-like name", Item(QStringLiteral(" /Bad6"), QStringLiteral("G"), 0, v), "name"},
    };
    // A good item stands before and after the bad ones, which shows that a refusal skips a single
    // item and does not stop the loop.
    std::vector<SectionExportItem> items{Item(QStringLiteral("Good_1"), QStringLiteral("G"), 0, v)};
    for (const Case& c : cases)
        items.push_back(c.item);
    items.push_back(Item(QStringLiteral("Good_2"), QStringLiteral("G"), 0, v));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.sply"));
    SectionOutlineWriteReport report;
    ASSERT_TRUE(WriteSectionOutlineFile(path, Kind::Polygon, items, report));
    EXPECT_EQ(report.ItemsWritten, 2);
    // Refused holds one entry per refused item in the order of the items; the loop below relies on
    // that when it pairs entry i with case i.
    ASSERT_EQ(report.Refused.size(), qsizetype(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(report.Refused[qsizetype(i)].contains(cases[i].item.Name)) << cases[i].what;
        EXPECT_TRUE(report.Refused[qsizetype(i)].contains(QLatin1String(cases[i].field))) << cases[i].what;
    }
    const SectionOutlineReadResult read = ReadSectionOutlineFile(path, Kind::Polygon);
    // Both remaining items belong to group G, so they come back as two sections of one body.
    ASSERT_EQ(read.Bodies.size(), 1u);
    ASSERT_EQ(read.Bodies[0].Sections.size(), 2u);
    EXPECT_EQ(read.Bodies[0].Sections[1].Name, QStringLiteral("Good_2"));
}

// An item with too few vertices is an ordinary omission, unlike one with unusable text: it lowers
// ItemsWritten but adds nothing to Refused.
TEST(SectionOutlineWrite, TooFewVerticesAreLeftOutSilently)
{
    const std::vector<SectionExportItem> items{
        Item(QStringLiteral("two"), QStringLiteral("G"), 0, {{0, 0, 0}, {1, 1, 1}}),
        Item(QStringLiteral("three"), QStringLiteral("G"), 0, {{0, 0, 0}, {1, 1, 1}, {2, 0, 0}}),
        Item(QStringLiteral("none"), QStringLiteral("G"), 0, {}),
    };
    SectionOutlineWriteReport report;
    const QByteArray polygons = SectionOutlineFileBytes(Kind::Polygon, items, &report);
    EXPECT_EQ(report.ItemsWritten, 1);
    EXPECT_TRUE(report.Refused.isEmpty());
    // The count line must give the items really written, 1, and not the three passed in. The
    // record "three" follows directly, although "two" came before it in the input.
    EXPECT_TRUE(polygons.startsWith("SectionPolygon_2.0\r\n1\r\nthree,3,"));
    // A polyline needs one vertex on the file (the reader wants two).
    EXPECT_TRUE(SectionOutlineFileBytes(Kind::Polyline, items, &report).startsWith("SectionLine_2.0\r\n2\r\ntwo,2,"));
}

TEST(SectionOutlineWrite, NothingWrittenWhenEveryItemIsLeftOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Polyline.sline"));
    const QString absent = dir.filePath(QStringLiteral("New.sline"));
    ASSERT_TRUE(WriteAll(path, "old contents"));
    // Two ways to end up with nothing to write: no items at all, or one item refused for its comma
    // and one without vertices.
    const std::vector<std::vector<SectionExportItem>> inputs{
        {},
        {Item(QStringLiteral("a,b"), QStringLiteral("G"), 0, {{1, 2, 3}}),
         Item(QStringLiteral("empty"), QStringLiteral("G"), 0, {})},
    };
    for (const auto& items : inputs) {
        // Each input runs against an existing file, which must keep its contents, and against a
        // path without a file, where none may appear. Both are checked after the loops.
        for (const QString& target : {path, absent}) {
            SectionOutlineWriteReport report;
            EXPECT_FALSE(WriteSectionOutlineFile(target, Kind::Polyline, items, report));
            EXPECT_FALSE(report.Written);
            // Nothing went wrong on the disk here, yet the call returns false with a message, so a
            // caller can tell the user why there is no new file.
            EXPECT_FALSE(report.Error.isEmpty());
        }
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    EXPECT_FALSE(QFile::exists(absent));
}

TEST(SectionOutlineWrite, InterruptedOrFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Polyline.sline"));
    ASSERT_TRUE(WriteAll(path, "old contents"));
    // Enough vertices that the first item alone fills a block on the disk.
    std::vector<SectionOutlineVertex> many(60000, SectionOutlineVertex{123456.789, 3456789.125, -10.5});
    const std::vector<SectionExportItem> items{Item(QStringLiteral("a"), QStringLiteral("G"), 0, many),
                                               Item(QStringLiteral("b"), QStringLiteral("G"), 0, many)};
    SectionOutlineWriteReport report;
    int asked = 0;
    // The callback gets the number of items finished and the total, and returning false cancels
    // the write. It is asked with 0 and agrees, then with 1 and declines, so the write stops
    // between the two items with much of the data already produced.
    EXPECT_FALSE(WriteSectionOutlineFile(path, Kind::Polyline, items, report, [&asked](int done, int total) {
        EXPECT_EQ(total, 2);
        EXPECT_EQ(done, asked++);
        return done < 1;
    }));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(report.Written);
    EXPECT_FALSE(report.Error.isEmpty());
    EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    // No temporary file stays beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A folder that does not exist: nothing written, a message with the path.
    const QString nowhere = dir.filePath(QStringLiteral("missing/Polyline.sline"));
    // The report of the cancelled call is used again, so finding this path in Error shows that the
    // message was set anew.
    EXPECT_FALSE(WriteSectionOutlineFile(nowhere, Kind::Polyline, items, report));
    EXPECT_TRUE(report.Error.contains(nowhere));
    EXPECT_FALSE(QFile::exists(nowhere));
}

// ---- reading ----------------------------------------------------------------------

TEST(SectionOutlineRead, VersionsLineBreaksAndCommentsGiveTheSameBodies)
{
    // Deliberately uneven input: the second header carries two fields too many, which are ignored,
    // and its vertex line "10, 11,\t12 13,14,15" holds two vertices. Vertices are thus read as a
    // run of numbers and not one per line.
    const QByteArray v20("SectionLine_2.0\n"
                         "3\n"
                         "L1,2,Fault,255,Map_1,Section_1\n"
                         "1.5,2.5,-3.5\n"
                         "4,5,6\n"
                         "L2,3,fault,99,Map_1,Section_2,extra,fields\n"
                         "7,8,9\n"
                         "10, 11,\t12 13,14,15\n"
                         "S1,2,Seam,7,Map_1,Section_1\n"
                         "0,0,0\n"
                         "1e3,+2,-0.25\n");
    // L2 names its group "fault" with colour 99 but joins "Fault", since groups match without
    // regard to case and the first item fixes the body's spelling and colour. The 99 therefore
    // appears nowhere.
    const std::string expected = "[Fault 255] L1@Map_1/Section_1:(1.5 2.5 -3.5)(4 5 6)"
                                 " L2@Map_1/Section_2:(7 8 9)(10 11 12)(13 14 15)\n"
                                 "[Seam 7] S1@Map_1/Section_1:(0 0 0)(1000 2 -0.25)\n";
    // Version 1.0 stores five numbers per vertex and the reader drops the first two:
    // 0,0,1.5,2.5,-3.5 becomes (1.5 2.5 -3.5). The tag in lower case shows that its case does not
    // matter.
    const QByteArray v10("sectionline_1.0\n"
                         "3\n"
                         "L1,2,Fault,255,Map_1,Section_1\n"
                         "0,0,1.5,2.5,-3.5\n"
                         "9,9,4,5,6\n"
                         "L2,3,fault,99,Map_1,Section_2\n"
                         "1,1,7,8,9\n"
                         "1,1,10,11,12\n"
                         "1,1,13,14,15\n"
                         "S1,2,Seam,7,Map_1,Section_1\n"
                         "2,2,0,0,0\n"
                         "2,2,1e3,2,-0.25\n");
    // Comments and blank lines before the tag, the count and each header;
    // blank lines between vertices.
    const QByteArray commented("\n  // exported outlines\n\nSectionLine_2.0\n/ count follows\n3\n\n"
                               "// first\nL1,2,Fault,255,Map_1,Section_1\n1.5,2.5,-3.5\n\n\n4,5,6\n"
                               "   \t\nL2,3,fault,99,Map_1,Section_2\n7,8,9\n10,11,12\n13,14,15\n"
                               "/S1 is a comment, not an item\n"
                               "S1,2,Seam,7,Map_1,Section_1\n0,0,0\n1e3,2,-0.25");
    // All six texts must give the same bodies. The commented one also ends without a line break,
    // so the last number has to be accepted at the very end of the data.
    const struct {
        const char* what;
        QByteArray text;
        // The version is reported as ten times the number in the tag: 20 for 2.0 and 10 for 1.0.
        int version;
    } cases[] = {{"2.0 LF", v20, 20},        {"2.0 CR LF", Crlf(v20), 20},          {"1.0 LF", v10, 10},
                 {"1.0 CR LF", Crlf(v10), 10}, {"comments", commented, 20}, {"comments CR LF", Crlf(commented), 20}};
    for (const auto& c : cases) {
        const SectionOutlineReadResult r = ReadSectionOutlineBytes(c.text, Kind::Polyline);
        EXPECT_EQ(r.Status, Status::Ok) << c.what << ": " << r.Message.toStdString();
        EXPECT_EQ(r.Version, c.version) << c.what;
        // This counts records and not bodies: three items, gathered into two groups.
        EXPECT_EQ(r.ItemsRead, 3) << c.what;
        EXPECT_EQ(Describe(r.Bodies), expected) << c.what;
    }
}

TEST(SectionOutlineRead, TagsCountsAndShortHeaders)
{
    // A file may stop after any complete part: no tag, or a tag without a count, is Ok with no
    // items. The tag must match in full apart from its case, so SectionLine_2 fails while text
    // after SECTIONLINE_2.0 is ignored. Only the leading number of the count line is used, so "1
    // items" reads one item, and zero or -4 reads none.
    const struct {
        const char* what;
        const char* text;
        Kind kind;
        Status status;
        int itemsRead;
        std::string bodies;
    } cases[] = {
        {"empty file", "", Kind::Polyline, Status::Ok, 0, ""},
        {"comments only", "// nothing\n\n", Kind::Polygon, Status::Ok, 0, ""},
        {"tag only", "SectionPolygon_2.0\n", Kind::Polygon, Status::Ok, 0, ""},
        {"polygon file read as polylines", "SectionPolygon_2.0\n1\nP,3,G,1,M,S\n0,0,0\n1,0,0\n1,1,0\n",
         Kind::Polyline, Status::WrongTag, 0, ""},
        {"polyline file read as polygons", "SectionLine_2.0\n1\nL,2,G,1,M,S\n0,0,0\n1,0,0\n", Kind::Polygon,
         Status::WrongTag, 0, ""},
        {"unknown version", "SectionLine_3.0\n1\nL,2,G,1,M,S\n0,0,0\n1,0,0\n", Kind::Polyline, Status::WrongTag, 0,
         ""},
        {"tag cut short", "SectionLine_2\n1\nL,2,G,1,M,S\n0,0,0\n1,0,0\n", Kind::Polyline, Status::WrongTag, 0, ""},
        {"tag with more after it", "SECTIONLINE_2.0xyz,whatever\n1\nL,2,G,1,M,S\n0,0,0\n1,0,0\n", Kind::Polyline,
         Status::Ok, 1, "[G 1] L@M/S:(0 0 0)(1 0 0)\n"},
        {"count zero", "SectionLine_2.0\n0\nL,2,G,1,M,S\n0,0,0\n1,0,0\n", Kind::Polyline, Status::Ok, 0, ""},
        {"count negative", "SectionLine_2.0\n-4\nL,2,G,1,M,S\n0,0,0\n1,0,0\n", Kind::Polyline, Status::Ok, 0, ""},
        {"count below the items", "SectionLine_2.0\n1 items\nA,2,G,1,M,S\n0,0,0\n1,0,0\nB,2,H,1,M,S\n0,0,0\n1,0,0\n",
         Kind::Polyline, Status::Ok, 1, "[G 1] A@M/S:(0 0 0)(1 0 0)\n"},
        {"count beyond the items", "SectionLine_2.0\n5\nA,2,G,1,M,S\n0,0,0\n1,0,0\n", Kind::Polyline, Status::Ok, 1,
         "[G 1] A@M/S:(0 0 0)(1 0 0)\n"},
        // The short header counts as the first of the two items and takes no
        // vertex lines: the next lines are read as the second header.
        {"short header", "SectionLine_2.0\n2\nA,2,G,1,M\nB,2,H,3,M,S\n0,0,0\n1,0,0\nC,2,K,1,M,S\n0,0,0\n1,0,0\n",
         Kind::Polyline, Status::Ok, 2, "[H 3] B@M/S:(0 0 0)(1 0 0)\n"},
        // An empty field ends the split: ",," leaves four fields.
        {"empty group", "SectionLine_2.0\n2\nA,2,,1,M,S\nB,2,H,3,M,S\n0,0,0\n1,0,0\n", Kind::Polyline, Status::Ok,
         2, "[H 3] B@M/S:(0 0 0)(1 0 0)\n"},
        {"blanks around fields", "SectionLine_2.0\n1\n  A ,  2, G ,1,M,  S  \n0,0,0\n1,0,0\n", Kind::Polyline,
         Status::Ok, 1, "[G  1] A @M/S:(0 0 0)(1 0 0)\n"},
    };
    for (const auto& c : cases) {
        const SectionOutlineReadResult r = ReadSectionOutlineBytes(QByteArray(c.text), c.kind);
        EXPECT_EQ(r.Status, c.status) << c.what;
        // The message is empty exactly when the status is Ok, so a wrong tag has to explain
        // itself.
        EXPECT_EQ(r.Status == Status::Ok, r.Message.isEmpty()) << c.what;
        EXPECT_EQ(r.ItemsRead, c.itemsRead) << c.what;
        // In the row with blanks around the fields, leading blanks go but a blank before a comma
        // stays: the name is "A " and the group "G ". The last field also loses its trailing
        // blanks, because the end of the line is trimmed.
        EXPECT_EQ(Describe(r.Bodies), c.bodies) << c.what;
    }
}

TEST(SectionOutlineRead, CleaningDropsRepeatsClosingVertexAndShortItems)
{
    // Only neighbouring repeats are removed, so 0,0,1,1,0 along x leaves 0,1,0. A polygon then
    // also loses an end equal to its start: of six vertices, two go as repeats and one as the
    // closing vertex, which leaves three. Items left with fewer than two vertices, or three for a
    // polygon, are dropped. The rows with 1e-16 and 1e-15 lie on either side of the tolerance.
    const struct {
        const char* what;
        Kind kind;
        const char* item;
        std::string vertices; // empty: the item is dropped
    } cases[] = {
        {"polyline repeats", Kind::Polyline, "A,5,G,1,M,S\n0,0,0\n0,0,0\n1,0,0\n1,0,0\n0,0,0\n",
         "(0 0 0)(1 0 0)(0 0 0)"},
        {"polyline keeps an equal end", Kind::Polyline, "A,3,G,1,M,S\n0,0,0\n1,0,0\n0,0,0\n", "(0 0 0)(1 0 0)(0 0 0)"},
        {"polyline of one vertex", Kind::Polyline, "A,1,G,1,M,S\n0,0,0\n", ""},
        {"polyline of one repeated vertex", Kind::Polyline, "A,3,G,1,M,S\n5,5,5\n5,5,5\n5,5,5\n", ""},
        {"differences beyond the tolerance stay", Kind::Polyline, "A,2,G,1,M,S\n0,0,0\n0,0,1e-15\n",
         "(0 0 0)(0 0 1.0000000000000001e-15)"},
        {"differences within the tolerance go", Kind::Polyline, "A,3,G,1,M,S\n0,0,0\n1e-16,0,0\n1,0,0\n",
         "(0 0 0)(1 0 0)"},
        {"polygon closing vertex", Kind::Polygon, "A,4,G,1,M,S\n0,0,0\n1,0,0\n1,1,0\n0,0,0\n",
         "(0 0 0)(1 0 0)(1 1 0)"},
        {"polygon repeats and closing", Kind::Polygon, "A,6,G,1,M,S\n0,0,0\n1,0,0\n1,0,0\n1,1,0\n0,0,0\n0,0,0\n",
         "(0 0 0)(1 0 0)(1 1 0)"},
        {"polygon left with two", Kind::Polygon, "A,3,G,1,M,S\n0,0,0\n1,0,0\n0,0,0\n", ""},
        {"vertex count zero", Kind::Polyline, "A,0,G,1,M,S\n", ""},
        {"vertex count negative", Kind::Polygon, "A,-3,G,1,M,S\n", ""},
    };
    for (const auto& c : cases) {
        // A sound item Z follows each case, so its arrival intact shows that the reader took the
        // right number of vertex lines from the item before it, including none for the counts 0
        // and -3.
        const QByteArray text = (c.kind == Kind::Polygon ? QByteArray("SectionPolygon_2.0\n2\n")
                                                         : QByteArray("SectionLine_2.0\n2\n")) +
                                c.item + "Z,3,K,1,M,S\n0,0,0\n1,0,0\n1,1,1\n";
        const SectionOutlineReadResult r = ReadSectionOutlineBytes(text, c.kind);
        ASSERT_EQ(r.Status, Status::Ok) << c.what;
        // An item dropped by the cleaning still counts as read, so the total stays 2 in every
        // case.
        EXPECT_EQ(r.ItemsRead, 2) << c.what;
        const std::string tail = "[K 1] Z@M/S:(0 0 0)(1 0 0)(1 1 1)\n";
        // A dropped item leaves no trace: group G must not appear even as an empty body.
        EXPECT_EQ(Describe(r.Bodies), c.vertices.empty() ? tail : "[G 1] A@M/S:" + c.vertices + "\n" + tail)
            << c.what;
    }
}

TEST(SectionOutlineRead, GroupsGatherCaseInsensitivelyInOrderOfFirstAppearance)
{
    // P3 and P5 come after Clay but belong to the first group, so gathering has to search all
    // earlier bodies and not just the latest one.
    const QByteArray text(
        "SectionPolygon_2.0\n6\n"
        "P1,3,Ore Body,11,Map_1,Section_1\n0,0,0\n1,0,0\n1,1,0\n"
        "P2,3,Clay,22,Map_1,Section_1\n0,0,0\n2,0,0\n2,2,0\n"
        "P3,3,ORE BODY,33,Map_1,Section_2\n0,0,1\n1,0,1\n1,1,1\n"
        "P4,2,ore body,44,Map_1,Section_3\n0,0,1\n1,0,1\n" // too short: no body of its own
        "P5,3,ore body,55,Map_2,Section_4\n0,0,2\n1,0,2\n1,1,2\n"
        "P6,3,\xe7\x9f\xbf\xe4\xbd\x93,66,Map_2,Section_4\n0,0,2\n1,0,2\n1,1,2\n");
    const SectionOutlineReadResult r = ReadSectionOutlineBytes(text, Kind::Polygon);
    ASSERT_EQ(r.Status, Status::Ok);
    ASSERT_EQ(r.Bodies.size(), 3u);
    EXPECT_EQ(r.Bodies[0].GroupName, QStringLiteral("Ore Body"));
    // The colour of P1, the first item of the group. The 33 of P3 and the 55 of P5 are ignored, as
    // is their different spelling of the name.
    EXPECT_EQ(r.Bodies[0].Colour, 11);
    ASSERT_EQ(r.Bodies[0].Sections.size(), 3u);
    EXPECT_EQ(r.Bodies[0].Sections[1].Name, QStringLiteral("P3"));
    EXPECT_EQ(r.Bodies[0].Sections[2].ParentViewName, QStringLiteral("Map_2"));
    EXPECT_EQ(r.Bodies[0].Sections[2].ViewName, QStringLiteral("Section_4"));
    EXPECT_EQ(r.Bodies[1].GroupName, QStringLiteral("Clay"));
    EXPECT_EQ(r.Bodies[2].GroupName, QString::fromUtf8("矿体"));
    EXPECT_EQ(r.Bodies[2].Colour, 66);

    // Names written by the older program in GBK read as the same text.
    const QByteArray gbk = QByteArray("SectionPolygon_2.0\n1\n") + zr::UnicodeToGbk(QString::fromUtf8("多边形_1")) +
                           ",3," + zr::UnicodeToGbk(QString::fromUtf8("矿体")) + ",1,M,S\n0,0,0\n1,0,0\n1,1,0\n";
    const SectionOutlineReadResult g = ReadSectionOutlineBytes(gbk, Kind::Polygon);
    ASSERT_EQ(g.Bodies.size(), 1u);
    EXPECT_EQ(g.Bodies[0].GroupName, QString::fromUtf8("矿体"));
    EXPECT_EQ(g.Bodies[0].Sections[0].Name, QString::fromUtf8("多边形_1"));
}

TEST(SectionOutlineRead, VerticesMissingOrMalformedMakeADamagedFile)
{
    // The faulty item is called B in every row, so one check on the message covers them all. A
    // blank after a comma is fine elsewhere, but one before a comma is damage here. In the 1.0
    // row, two vertices need ten numbers and the file has six. The huge count must end as a
    // damaged file too, not as a failed allocation.
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"count beyond the file", "SectionLine_2.0\n2\nA,2,G,1,M,S\n0,0,0\n1,0,0\nB,5,G,1,M,S\n0,0,0\n1,0,0\n"},
        {"huge count", "SectionLine_2.0\n1\nB,2147483647,G,1,M,S\n0,0,0\n1,0,0\n"},
        {"count beyond an int", "SectionLine_2.0\n1\nB,99999999999999999999,G,1,M,S\n0,0,0\n"},
        {"vertex cut short", "SectionLine_2.0\n1\nB,2,G,1,M,S\n0,0,0\n1,0\n"},
        {"blank before a comma", "SectionLine_2.0\n1\nB,2,G,1,M,S\n0 ,0,0\n1,0,0\n"},
        {"text instead of a number", "SectionLine_2.0\n1\nB,2,G,1,M,S\n0,0,0\nx,0,0\n"},
        {"comment between vertices", "SectionLine_2.0\n1\nB,2,G,1,M,S\n0,0,0\n// next\n1,0,0\n"},
        {"version 1.0 with three numbers", "SectionLine_1.0\n1\nB,2,G,1,M,S\n0,0,0\n1,0,0\n"},
    };
    for (const auto& c : cases) {
        const SectionOutlineReadResult r = ReadSectionOutlineBytes(QByteArray(c.text), Kind::Polyline);
        EXPECT_EQ(r.Status, Status::Damaged) << c.what;
        EXPECT_TRUE(r.Message.contains(QLatin1Char('B'))) << c.what << ": " << r.Message.toStdString();
        // No partial result: in the first row item A is complete and comes before the damage, yet
        // it is not returned either.
        EXPECT_TRUE(r.Bodies.empty()) << c.what;
    }

    // The same damage read from disk. The message must now name the file as well, which the reader
    // of plain bytes could not do.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.sline"));
    ASSERT_TRUE(WriteAll(path, cases[0].text));
    const SectionOutlineReadResult r = ReadSectionOutlineFile(path, Kind::Polyline);
    EXPECT_EQ(r.Status, Status::Damaged);
    EXPECT_TRUE(r.Message.contains(path));
    // A missing file has a status of its own, so callers can tell it from one that exists but is
    // damaged.
    EXPECT_EQ(ReadSectionOutlineFile(dir.filePath(QStringLiteral("none.sline")), Kind::Polyline).Status,
              Status::NoFile);
}

TEST(SectionOutlineRead, WrittenFilesReadBackWhateverTheNameLength)
{
    // Header lines are read whole: a name of thousands of characters does
    // not spill into the next record.
    const QString longName = QStringLiteral("Outline ") + QString(3000, QLatin1Char('x'));
    const std::vector<SectionExportItem> items{
        Item(longName, QStringLiteral("Group"), 5, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 2, 3}}),
        Item(QStringLiteral("Next"), QStringLiteral("group"), 6, {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}}),
    };
    for (Kind kind : {Kind::Polyline, Kind::Polygon}) {
        const SectionOutlineReadResult r = ReadSectionOutlineBytes(SectionOutlineFileBytes(kind, items), kind);
        ASSERT_EQ(r.Status, Status::Ok);
        // "Group" and "group" differ only in case, so both items land in one body.
        ASSERT_EQ(r.Bodies.size(), 1u);
        ASSERT_EQ(r.Bodies[0].Sections.size(), 2u);
        EXPECT_EQ(r.Bodies[0].Sections[0].Name, longName);
        // The polygon's closing vertex is dropped, the polyline keeps it.
        EXPECT_EQ(r.Bodies[0].Sections[0].Vertices.size(), kind == Kind::Polygon ? 3u : 4u);
        // 0.7 is written as 0.700000, which stands for the same decimal as the literal, so the
        // vertices can be compared directly. Values with more than six decimals would not survive
        // the trip like this.
        EXPECT_EQ(r.Bodies[0].Sections[1].Vertices[2], (SectionOutlineVertex{0.7, 0.8, 0.9}));
    }
}
