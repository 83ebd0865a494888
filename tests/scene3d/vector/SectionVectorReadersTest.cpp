// The section polygon and polyline readers of the vector layers: records
// read in pieces, comments and tag case, cleaning, merging by body name
// across the files of a batch, messages naming the file, and the logical
// order of the sections.
#include "scene3d/vector/SectionVectorReaders.h"

#include "libs/linedb/ZoralTools.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/SectionOutlineFiles.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace zr::scene3d;

namespace {

// The messages are compared as English text, so the tests that check them create one of these
// first.
struct ReaderEnglish {
    ReaderEnglish() { zr::SetLanguage(1); }
};

// Gives an empty path when the file cannot be opened or is not written in full. The file is closed
// on return, so a reader finds the complete text.
QString ReaderWriteText(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

// "Name#colour: id[n] id[n] ..." per body, one line each.
std::string ReaderDescribeBodies(const std::vector<VectorBody>& bodies)
{
    std::string out;
    for (const VectorBody& b : bodies) {
        out += b.Name.toStdString() + "#" + std::to_string(b.Color) + ":";
        for (const VectorBodySection& s : b.Sections)
            out += " " + s.SectionId.toStdString() + "[" + std::to_string(s.Vertices.size()) + "]";
        out += "\n";
    }
    return out;
}

// Writes the text to a temporary file, as the readers take a path, and reads it with the reader of
// the chosen kind. The directory disappears on return; the bodies are in memory by then. An empty
// message means success.
std::vector<VectorBody> ReaderReadOne(const QByteArray& text, bool polygons, QString* message = nullptr)
{
    QTemporaryDir dir;
    const QString path = ReaderWriteText(dir, polygons ? QStringLiteral("t.sply") : QStringLiteral("t.sline"), text);
    std::vector<VectorBody> bodies;
    const QString m = polygons ? SectionPolygonReader(bodies, path) : SectionPolylineReader(bodies, path);
    if (message)
        *message = m;
    return bodies;
}

} // namespace

TEST(SectionVectorReaders, FileCasesOfBothKinds)
{
    const ReaderEnglish english;
    // Four corners without repeating the first, so cleaning has nothing to remove and each section
    // keeps 4 vertices.
    const QByteArray square = "0,0,0\n1,0,0\n1,1,0\n0,1,0\n";
    // Some results come from counting. A skipped five-field header uses up one of the 2 declared
    // polygons, so P2 is never reached. With A B A the closing point goes and two vertices are too
    // few for a polygon, so its body is not listed. In the 1.0 tag case the last three numbers are
    // the coordinates: taking the first three would repeat (9, 9, 1) and leave only two points.
    const struct {
        const char* what;
        bool polygons;
        QByteArray text;
        std::string bodies;
    } cases[] = {
        {"comment first, tag in lower case", true,
         "// exported\nsectionpolygon_2.0\n1\nP1,4,Ore,255,Map,Sec\n" + square, "Ore#255: P1[4]\n"},
        {"polyline tag in lower case", false, "/c\nsectionline_2.0\n1\nL1,2,F,9,Map,Sec\n0,0,0\n1,0,0\n",
         "F#9: L1[2]\n"},
        {"A A B C A becomes A B C", true,
         "SectionPolygon_2.0\n1\nP,5,G,1,M,S\n0,0,0\n0,0,0\n1,0,0\n1,1,0\n0,0,0\n", "G#1: P[3]\n"},
        {"A B A polygon dropped", true, "SectionPolygon_2.0\n1\nP,3,G,1,M,S\n0,0,0\n1,0,0\n0,0,0\n", ""},
        {"A B A polyline kept whole", false, "SectionLine_2.0\n1\nP,3,G,1,M,S\n0,0,0\n1,0,0\n0,0,0\n",
         "G#1: P[3]\n"},
        {"names differing in case form one body", true,
         "SectionPolygon_2.0\n2\nP1,4,Ore Body,11,M,S\n" + square + "P2,4,ORE BODY,22,M,S\n" + square,
         "Ore Body#11: P1[4] P2[4]\n"},
        {"five-field header skipped and counted", true,
         "SectionPolygon_2.0\n2\nP0,4,G,1,M\nP1,4,G,1,M,S\n" + square + "P2,4,H,1,M,S\n" + square, "G#1: P1[4]\n"},
        {"a count beyond the polygons", true, "SectionPolygon_2.0\n3\nP1,4,G,1,M,S\n" + square + "P2,4,G,1,M,S\n" + square,
         "G#1: P1[4] P2[4]\n"},
        {"tag of 1.0 with five numbers", true,
         "SectionPolygon_1.0\n1\nP1,3,G,1,M,S\n9,9,0,0,0\n9,9,1,0,0\n9,9,1,1,0\n", "G#1: P1[3]\n"},
        // A comment line of more than 2047 characters is read in pieces:
        // what follows the first 2047 characters is the tag.
        {"a long comment holds the tag", true,
         "/" + QByteArray(2046, 'c') + "SectionPolygon_2.0\n1\nP1,4,G,1,M,S\n" + square, "G#1: P1[4]\n"},
        {"a long header reads its rest as the next header", true,
         "SectionPolygon_2.0\n2\nP1,0,G,1,M,S," + QByteArray(2047 - 13, 'x') + "P2,4,H,5,M,S\n" + square,
         "H#5: P2[4]\n"},
    };
    // Every case must read without a message, even those that lose a section. In the long header,
    // the 13 characters up to the last comma and 2034 fillers make one full piece of 2047, so P2
    // starts the next piece and is read as a header of its own.
    for (const auto& c : cases) {
        QString message;
        const std::vector<VectorBody> bodies = ReaderReadOne(c.text, c.polygons, &message);
        EXPECT_TRUE(message.isEmpty()) << c.what << ": " << message.toStdString();
        EXPECT_EQ(ReaderDescribeBodies(bodies), c.bodies) << c.what;
    }
    // The section files' own reading keeps lines whole: there the long
    // comment swallows the tag.
    EXPECT_EQ(zr::section::ReadSectionOutlineBytes("/" + QByteArray(2046, 'c') + "SectionPolygon_2.0\n1\n",
                                                   zr::section::SectionOutlineKind::Polygon)
                  .Status,
              zr::section::SectionOutlineReadStatus::WrongTag);
}

// The header fields are identifier, vertex count, body name, colour, map and section. The name and
// colour go to the body, the rest to the section, and the count shows only in the number of
// vertices.
TEST(SectionVectorReaders, FieldsAndVerticesReachTheRecords)
{
    const std::vector<VectorBody> bodies =
        ReaderReadOne("SectionPolygon_2.0\n1\nP7,3,Body,65280,Map_1,Section_2\n1.5,2.5,-3.5\n4,5,6\n7,8,9\n", true);
    ASSERT_EQ(bodies.size(), 1u);
    ASSERT_EQ(bodies[0].Sections.size(), 1u);
    const VectorBodySection& s = bodies[0].Sections[0];
    EXPECT_EQ(s.SectionId, QStringLiteral("P7"));
    EXPECT_EQ(s.SectionMap, QStringLiteral("Map_1"));
    EXPECT_EQ(s.Source, QStringLiteral("Section_2"));
    EXPECT_EQ(bodies[0].Color, 65280);
    ASSERT_EQ(s.Vertices.size(), 3u);
    // Exact comparison is fine, as 1.5, 2.5 and -3.5 have exact binary forms.
    EXPECT_EQ(s.Vertices[0].x, 1.5);
    EXPECT_EQ(s.Vertices[0].y, 2.5);
    EXPECT_EQ(s.Vertices[0].z, -3.5);
}

// A failing file gives a message and adds nothing, while the others in the batch are still read.
// Messages come back in the order of the files.
TEST(SectionVectorReaders, BatchMergesFilesAndNamesTheFilesThatFail)
{
    const ReaderEnglish english;
    QTemporaryDir dir;
    const QByteArray tri = "0,0,0\n1,0,0\n1,1,0\n";
    const QString a = ReaderWriteText(dir, QStringLiteral("A.sply"),
                                "SectionPolygon_2.0\n2\nS2,3,Ore,1,M,S\n" + tri + "S10,3,Clay,2,M,S\n" + tri);
    const QString b = ReaderWriteText(dir, QStringLiteral("B.sply"), "SectionPolygon_2.0\n1\ns1,3,ore,3,M,S\n" + tri);
    const QString wrong = ReaderWriteText(dir, QStringLiteral("W.sply"), "SectionLine_2.0\n1\nL,2,G,1,M,S\n0,0,0\n1,0,0\n");
    const QString damaged =
        ReaderWriteText(dir, QStringLiteral("D.sply"), "SectionPolygon_2.0\n1\nX,3,Ore,1,M,S\n0,0,0\n1,x,0\n1,1,0\n");
    const QString missing = dir.filePath(QStringLiteral("none.sply"));

    // Starts with a leftover body, which must be gone after the batch.
    std::vector<VectorBody> bodies{VectorBody{QStringLiteral("old"), 0, {}}};
    // A is listed twice, but its sections must not be doubled. B writes the body as "ore" and
    // still joins "Ore", which keeps the name and colour 1 from A.
    const QStringList messages = ReadSectionFileBatch(bodies, {a, missing, b, wrong, a, damaged}, true);
    // One body from both files, its sections in logical order; the first
    // file's colour; the list cleared first; A read once.
    EXPECT_EQ(ReaderDescribeBodies(bodies), "Ore#1: s1[3] S2[3]\nClay#2: S10[3]\n");
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0], QStringLiteral("Failed to open polygon file %1!").arg(missing));
    EXPECT_EQ(messages[1], QStringLiteral("Polygon file %1 format error!").arg(wrong));
    EXPECT_TRUE(messages[2].startsWith(QStringLiteral("Polygon file %1 format error!").arg(damaged)));
    EXPECT_TRUE(messages[2].contains(QStringLiteral("line 5"))) << messages[2].toStdString();

    // A well-formed polygon file read as polylines: the tag decides, not the content of the
    // records or the extension.
    const QString polygonAsLine = ReaderWriteText(dir, QStringLiteral("P.sline"), "SectionPolygon_2.0\n1\nP,3,G,1,M,S\n" + tri);
    std::vector<VectorBody> lines;
    const QStringList lineMessages = ReadSectionFileBatch(lines, {polygonAsLine, missing}, false);
    ASSERT_EQ(lineMessages.size(), 2);
    EXPECT_EQ(lineMessages[0], QStringLiteral("Section polyline file %1 format error!").arg(polygonAsLine));
    EXPECT_EQ(lineMessages[1], QStringLiteral("Failed to open polygon file %1!").arg(missing));
    EXPECT_TRUE(lines.empty());
}

// Digits within identifiers compare as numbers and case is ignored, so s1, S2, S10 is the order,
// where a plain comparison would put S10 before S2 and s1 last.
TEST(SectionVectorReaders, SortIsLogicalAndKeepsTheExchangeOrderOfTies)
{
    std::vector<VectorBody> bodies(1);
    for (const char* id : {"S10", "S2", "s1"})
        bodies[0].Sections.push_back(VectorBodySection{QString::fromLatin1(id), {}, {}, {}});
    SortSectionsByName(bodies);
    ASSERT_EQ(bodies[0].Sections.size(), 3u);
    EXPECT_EQ(bodies[0].Sections[0].SectionId, QStringLiteral("s1"));
    EXPECT_EQ(bodies[0].Sections[1].SectionId, QStringLiteral("S2"));
    EXPECT_EQ(bodies[0].Sections[2].SectionId, QStringLiteral("S10"));

    // Identifiers that compare equal ("s1", "S1") end where the exchange
    // procedure puts them; the source text tells equal identifiers apart.
    const char* ids[] = {"s1", "S1", "s2", "S10", "a", "A", "b01", "b1", "x9", "X09"};
    // A fixed seed gives the same 300 lists on every run, so a failing round can be repeated.
    std::mt19937 rng(62);
    for (int round = 0; round < 300; ++round) {
        std::vector<VectorBody> sorted(1);
        const int n = 1 + int(rng() % 12);
        // The running number goes into Source, the only field that differs between sections with
        // the same identifier, and the comparison below relies on it.
        for (int i = 0; i < n; ++i)
            sorted[0].Sections.push_back(
                VectorBodySection{QString::fromLatin1(ids[rng() % std::size(ids)]), {}, QString::number(i), {}});
        // Copied before the sort, so both procedures start from the same order.
        std::vector<VectorBodySection> literal = sorted[0].Sections;
        // The reference exchange sort is not stable, and its order of ties is what must be
        // matched. From s2(0), s2(1), s1(2) the first pass swaps the ends to s1(2), s2(1), s2(0),
        // and the equal pair stays reversed. A stable sort would give s2(0) before s2(1) and fail
        // here.
        for (std::size_t i = 0; i + 1 < literal.size(); ++i)
            for (std::size_t j = i + 1; j < literal.size(); ++j)
                if (ZoralTools::StrCmpLogical(literal[i].SectionId, literal[j].SectionId) > 0)
                    std::swap(literal[i], literal[j]);
        SortSectionsByName(sorted);
        ASSERT_EQ(sorted[0].Sections.size(), literal.size());
        for (std::size_t i = 0; i < literal.size(); ++i)
            ASSERT_EQ(sorted[0].Sections[i].Source, literal[i].Source) << "round " << round << " at " << i;
    }
}
