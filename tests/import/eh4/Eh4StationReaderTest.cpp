// Reading the station files of an EH4 survey: index lines, impedance pairs,
// damaged rows and the frequency union.
#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>

#include "import/eh4/ZrEh4StationReader.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/import/eh4/Eh4TestSupport.h"

namespace eh4readertest {

using eh4test::Pair;

std::vector<QString> StationNames(const Eh4StationReader& r)
{
    std::vector<QString> out;
    for (const Eh4Station& s : r.Stations())
        out.push_back(s.name);
    return out;
}

// Coordinates by key: case does not matter, a blank before "=" spoils the
// key, other keys are skipped, values read their leading number, and a
// missing key leaves the null value. A tab does not end the token; a line
// without a space has an empty token.
TEST(Eh4StationReader, IndexLinesGiveNamesAndCoordinates)
{
    eh4test::Survey survey;
    survey.WriteIndex("  header RX=1000 RY=2000\n"
                      "\n"
                      "A1 RX=1.5 RY=-2.25 RZ=30\n"
                      "   \t\n"
                      "b2 rx=10 Gain=4 ry=20m  rz=abc\n"
                      "C3 RX =5 RY= 6 RZ=7\n"
                      "D4 no parameters\n"
                      "E\t5 RX=1e2\n"
                      "RX=8\tRY=9\n");
    for (const char* token : {"A1", "b2", "C3", "D4", "E\t5", ""})
        survey.WriteStation(QString::fromLatin1(token), Pair(1.0));
    Eh4StationReader r;
    ASSERT_TRUE(r.Read(survey.Index()));
    const double N = kEh4NullValue;
    struct Expect {
        const char* name;
        double x, y, z;
    } expected[] = {
        {"ZA1", 1.5, -2.25, 30}, {"Zb2", 10, 20, 0},   {"ZC3", N, 6, 7},
        {"ZD4", N, N, N},        {"ZE\t5", 100, N, N}, {"Z", 8, N, N},
    };
    ASSERT_EQ(r.Stations().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Eh4Station& s = r.Stations()[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(s.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(s.x, expected[i].x);
        EXPECT_EQ(s.y, expected[i].y);
        EXPECT_EQ(s.elevation, expected[i].z);
    }
}

// Every position of a pair lands in its own list; all-zero pairs are
// dropped (frequency not counted), a lone first row at the end is ignored,
// blank lines inside a pair do not break it, a repeated frequency keeps both
// pairs.
TEST(Eh4StationReader, ImpedancePairsFillTheThirteenLists)
{
    eh4test::Survey survey;
    const QString path = survey.Path(QStringLiteral("ZS"));
    QByteArray text = Pair(8.0);
    text += "4 9 0 0 9 0 0\n0 0 0 0 0 0 0 0\n"; // all twelve zero: dropped
    text += "\n2 0 0 0 0 0 0\n\n\n0 0 0 0 0 0 0 5e-1\n"; // one non-zero: kept
    text += Pair(8.0, 2.0);
    text += "16 1 2 3 4 5 6\n"; // no second row
    survey.WriteStation(QStringLiteral("S"), text);
    Eh4Station s;
    ASSERT_TRUE(Eh4StationReader::ReadImpedanceFile(path, s));
    ASSERT_EQ(s.frequency, (std::vector<double>{8, 2, 8}));
    const std::vector<const std::vector<double>*> lists = {&s.resXY, &s.phaseXY, &s.resYX, &s.phaseYX,
                                                           &s.zxxRe, &s.zxxIm,   &s.zxyRe, &s.zxyIm,
                                                           &s.zyxRe, &s.zyxIm,   &s.zyyRe, &s.zyyIm};
    const int positions[] = {3, 4, 6, 7, 11, 12, 13, 14, 15, 16, 17, 18};
    for (size_t q = 0; q < lists.size(); ++q) {
        SCOPED_TRACE(q);
        ASSERT_EQ(lists[q]->size(), 3u);
        EXPECT_EQ((*lists[q])[0], 8000 + positions[q]);
        EXPECT_EQ((*lists[q])[1], q == 11 ? 0.5 : 0.0);
        EXPECT_EQ((*lists[q])[2], 2 * (8000 + positions[q]));
    }

    Eh4Station none;
    survey.WriteStation(QStringLiteral("0"), "1 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n\n\n");
    EXPECT_FALSE(Eh4StationReader::ReadImpedanceFile(survey.Path(QStringLiteral("Z0")), none));
    EXPECT_FALSE(Eh4StationReader::ReadImpedanceFile(survey.Path(QStringLiteral("Zmissing")), none));
    EXPECT_EQ(none.PairCount(), 0);
}

// Damaged rows: missing numbers and words become the null value (which
// counts as a measurement), extra numbers are ignored, a pair without a
// readable frequency is dropped, and an over-long line is cut without
// taking the next line with it.
TEST(Eh4StationReader, DamagedRowsAreReadWithoutGoingPastTheData)
{
    const double N = kEh4NullValue;
    struct Case {
        const char* what;
        QByteArray text;
        std::vector<double> frequency;
        std::vector<double> phaseYX;
        std::vector<double> zyyIm;
    } cases[] = {
        {"short rows", "5 0 1\n1 2\n", {5}, {N}, {N}},
        {"words", "5 x 0 0 x abc 0\n0 0 0 0 0 0 0 nan\n", {5}, {0}, {N}},
        {"extra numbers", "5 0 0 0 0 0 7 99 99\n0 0 0 0 0 0 0 1 99\n", {5}, {7}, {1}},
        {"unreadable frequency", "f 0 1 1 1 1 1\n1 1 1 1 1 1 1 1\n" + Pair(3), {3}, {3007}, {3018}},
        {"overflow", "5 0 1e999 0 0 0 0\n0 0 0 0 0 0 0 0\n", {5}, {0}, {0}},
        {"long first row",
         "5 0 0 0 0 0 3" + QByteArray(3000, ' ') + "1 2 3\n0 0 0 0 0 0 0 4\n", {5}, {3}, {4}},
        {"long line of one word", QByteArray(5000, '7') + "\n" + Pair(3), {N}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eh4test::Survey survey;
        survey.WriteStation(QStringLiteral("S"), c.text);
        Eh4Station s;
        Eh4StationReader::ReadImpedanceFile(survey.Path(QStringLiteral("ZS")), s);
        if (c.phaseYX.empty()) {
            // The first row is the long word cut short (no readable frequency),
            // "3 9 ..." its second row, and the last row has no partner.
            EXPECT_EQ(s.PairCount(), 0);
            continue;
        }
        EXPECT_EQ(s.frequency, c.frequency);
        EXPECT_EQ(s.phaseYX, c.phaseYX);
        EXPECT_EQ(s.zyyIm, c.zyyIm);
        EXPECT_EQ(s.resXY.size(), s.frequency.size());
        EXPECT_EQ(s.zxxRe.size(), s.frequency.size());
    }
}

// The union holds every frequency once, ascending, with exact equality;
// FindFrequency answers only exact values.
TEST(Eh4StationReader, FrequencyUnionIsAscendingAndExact)
{
    eh4test::Survey survey;
    survey.WriteIndex("head\nA RX=1\nB RX=2\nC RX=3\n");
    survey.WriteStation(QStringLiteral("A"), Pair(100) + Pair(0.5) + Pair(10) + Pair(0.5));
    survey.WriteStation(QStringLiteral("B"), "0.50 0 1 1 0 1 1\n1 1 1 1 1 1 1 1\n" + Pair(0.5000001) + Pair(1000));
    survey.WriteStation(QStringLiteral("C"), Pair(0.005) + Pair(100));
    Eh4StationReader r;
    ASSERT_TRUE(r.Read(survey.Index()));
    const std::vector<double> expected{0.005, 0.5, 0.5000001, 10, 100, 1000};
    EXPECT_EQ(r.Frequencies(), expected);
    EXPECT_EQ(r.GetFrequencyCount(), 6);
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(r.FindFrequency(expected[k]), int(k));
    for (double v : {0.0, 0.50000001, 1e9, -1.0, 4.0})
        EXPECT_EQ(r.FindFrequency(v), -1) << v;
    // Station A keeps its repeated 0.5.
    EXPECT_EQ(r.Stations()[0].frequency, (std::vector<double>{100, 0.5, 10, 0.5}));
}

// Stations without a usable impedance file are left out of the set but
// counted, and their paths are reported in one message; an index holding
// only a header gives nothing at all; an index that cannot be opened fails.
TEST(Eh4StationReader, MissingAndUnreadableFilesAreCountedAndReported)
{
    zr::ZrScriptedUi scripted;
    eh4test::Survey survey;
    survey.WriteIndex("head\nA RX=1\nM1 RX=2\nB RX=3\nDIR RX=4\nZERO RX=5\nM2 RX=6\n");
    survey.WriteStation(QStringLiteral("A"), Pair(1));
    survey.WriteStation(QStringLiteral("B"), Pair(2));
    survey.WriteStation(QStringLiteral("ZERO"), "1 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n");
    // A folder under the impedance file's name exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(survey.Path(QStringLiteral("ZDIR"))));

    Eh4StationReader r;
    ASSERT_TRUE(r.Read(survey.Index()));
    EXPECT_EQ(StationNames(r), (std::vector<QString>{QStringLiteral("ZA"), QStringLiteral("ZB")}));

    QStringList unreadable;
    EXPECT_EQ(Eh4StationReader::CountStations(survey.Index(), unreadable), 6);
    const QStringList expectedPaths{survey.Path(QStringLiteral("ZM1")), survey.Path(QStringLiteral("ZDIR")),
                                    survey.Path(QStringLiteral("ZM2"))};
    EXPECT_EQ(unreadable, expectedPaths);

    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(Eh4StationReader::CountStations(survey.Index()), 6);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages()[0],
              QStringLiteral("Not found EH4 impedance data file:\n") + expectedPaths.join(u'\n') + u'\n');
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions()[0], QStringLiteral("EH4 Import"));

    // Hundreds of missing files: the message stays readable and says how many are left out.
    QStringList many;
    for (int i = 0; i < 500; ++i)
        many << QStringLiteral("/s/Z%1").arg(i);
    const QString text = Eh4StationReader::UnreadableFilesMessage(many);
    EXPECT_LT(text.count(u'\n'), 40);
    EXPECT_TRUE(text.contains(QStringLiteral("470 more")));

    // Tokens that lead out of the folder and files that are no plain files
    // (a pipe would wait for a writer) are unreadable, never opened.
    eh4test::Survey odd;
    odd.WriteIndex("head\nsub/../A RX=1\nP RX=2\nA RX=3\n");
    odd.WriteStation(QStringLiteral("A"), Pair(1));
    ASSERT_TRUE(QDir().mkpath(odd.Path(QStringLiteral("Zsub"))));
    ASSERT_TRUE(zrimporttest::WriteBytes(odd.Path(QStringLiteral("A")), Pair(2)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(odd.Path(QStringLiteral("ZP"))).constData(), 0600), 0);
    EXPECT_EQ(Eh4StationReader::CountStations(odd.Index(), unreadable), 3);
    EXPECT_EQ(unreadable, (QStringList{odd.Path(QStringLiteral("Zsub/../A")), odd.Path(QStringLiteral("ZP"))}));
    ASSERT_TRUE(r.Read(odd.Index()));
    EXPECT_EQ(StationNames(r), std::vector<QString>{QStringLiteral("ZA")});

    eh4test::Survey headerOnly;
    headerOnly.WriteIndex("\n\nonly a header RX=1\n\n");
    zr::ZrUiScript::ClearRecords();
    EXPECT_TRUE(r.Read(headerOnly.Index()));
    EXPECT_TRUE(r.Stations().empty());
    EXPECT_EQ(r.GetFrequencyCount(), 0);
    EXPECT_EQ(Eh4StationReader::CountStations(headerOnly.Index()), 0);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());

    EXPECT_FALSE(r.Read(survey.Path(QStringLiteral("no-such-index"))));
    EXPECT_TRUE(r.Stations().empty());
    EXPECT_EQ(Eh4StationReader::CountStations(survey.Path(QStringLiteral("no-such-index"))), 0);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
}

} // namespace eh4readertest
