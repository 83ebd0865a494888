// Writing EH4 stations into a database: the channel layout, the values per
// frequency element, array growth and the all-or-nothing run.
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <limits>

#include "import/eh4/ZrEh4ImportWriter.h"
#include "import/eh4/ZrEh4StationReader.h"
#include "tests/import/eh4/Eh4TestSupport.h"

namespace eh4writertest {

using eh4test::Pair;
using namespace zrimporttest;

const QStringList kResNames{"ResXY", "PhaseXY", "ResYX", "PhaseYX"};
const QStringList kImpNames{"ZxxR", "ZxxI", "ZxyR", "ZxyI", "ZyxR", "ZyxI", "ZyyR", "ZyyI"};

Eh4ImportNames Names(int dataType)
{
    Eh4ImportNames n;
    n.line = QStringLiteral("L1");
    n.id = QStringLiteral("Serial ID");
    n.x = QStringLiteral("X");
    n.y = QStringLiteral("Y");
    n.elevation = QStringLiteral("Elevation");
    n.frequency = QStringLiteral("Frequency");
    n.arrays = dataType == 0 ? kResNames : kImpNames;
    return n;
}

QString El(const QString& array, int k) { return QStringLiteral("%1[%2]").arg(array).arg(k + 1); }

// A survey of three stations: A has 1, 10 and 100 (10 twice, the second
// pair doubled), B lacks 10 and adds 1000, C has no impedance file.
struct ThreeStations {
    eh4test::Survey survey;
    Eh4StationReader set;
    ThreeStations()
    {
        survey.WriteIndex("Index of line 7\nA RX=100 RY=200 RZ=5\nB RX=110 RY=210 RZ=6\nC RX=120\n");
        survey.WriteStation(QStringLiteral("A"), Pair(100) + Pair(10) + Pair(1) + Pair(10, 2.0));
        survey.WriteStation(QStringLiteral("B"), Pair(1000) + Pair(1));
        EXPECT_TRUE(set.Read(survey.Index()));
    }
};

// Into an empty database: one line "L1" with a row per readable station,
// the columns in their order, and element k of every array at frequency k
// of the union (1, 10, 100, 1000). A station without a frequency leaves
// that element missing; a repeated frequency keeps its later pair.
TEST(Eh4ImportWriter, LayoutAndValuesForBothDataTypes)
{
    ThreeStations data;
    ASSERT_EQ(data.set.Frequencies(), (std::vector<double>{1, 10, 100, 1000}));
    const double N = ZR_NULL_VALUE;
    // Value of quantity position p at frequency f in station A (scale 2 for the repeated 10) and B.
    const auto a = [](double f, int p) { return f == 10 ? 2 * (f * 1000 + p) : f * 1000 + p; };
    const struct {
        int dataType;
        std::vector<int> positions;
    } cases[] = {{0, {3, 4, 6, 7}}, {1, {11, 12, 13, 14, 15, 16, 17, 18}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataType);
        ZrDataBase db;
        db.AddDefaultDB();
        ZrEh4ImportWriter w(db);
        const Eh4ImportNames names = Names(c.dataType);
        const Eh4ImportResult r = w.Write(data.set, c.dataType, names);
        ASSERT_EQ(r.outcome, Eh4ImportResult::Written) << r.message.toStdString();
        EXPECT_TRUE(r.message.isEmpty());
        EXPECT_EQ(LineNames(db), QStringList{"Line 1"});
        EXPECT_EQ(db.GetIndex(), 0);
        EXPECT_EQ(r.rows, 2);

        QStringList columns{"Serial ID", "X", "Y", "Elevation"};
        for (const QString& array : QStringList{names.frequency} + names.arrays)
            for (int k = 0; k < 4; ++k)
                columns << El(array, k);
        QStringList actual;
        for (int i = 0; i < db.GetChannelCount(); ++i)
            actual << db.GetChannelName(i);
        EXPECT_EQ(actual, columns);
        ChannelHead id;
        db.GetChannelHead(0, id);
        EXPECT_NE(id.dataStyle, ZR_STYLE_NUMERIC);

        EXPECT_EQ(Texts(db, 0, "Serial ID"), (QStringList{"ZA", "ZB"}));
        EXPECT_EQ(Values(db, 0, "X"), (std::vector<double>{100, 110}));
        EXPECT_EQ(Values(db, 0, "Y"), (std::vector<double>{200, 210}));
        EXPECT_EQ(Values(db, 0, "Elevation"), (std::vector<double>{5, 6}));
        // The stations' places are the current pair of the database.
        EXPECT_EQ(db.GetXIndex(), 1);
        EXPECT_EQ(db.GetYIndex(), 2);
        const double freqs[] = {1, 10, 100, 1000};
        for (int k = 0; k < 4; ++k) {
            const double f = freqs[k];
            const bool inA = f != 1000, inB = f == 1 || f == 1000;
            EXPECT_EQ(Values(db, 0, El("Frequency", k)), (std::vector<double>{inA ? f : N, inB ? f : N})) << k;
            for (size_t q = 0; q < c.positions.size(); ++q) {
                const int p = c.positions[q];
                EXPECT_EQ(Values(db, 0, El(names.arrays[int(q)], k)),
                          (std::vector<double>{inA ? a(f, p) : N, inB ? f * 1000 + p : N}))
                    << names.arrays[int(q)].toStdString() << " k=" << k;
            }
        }
    }
}

// Decimal places of the frequency elements follow the smallest frequency;
// a smallest frequency of zero or below, or a tiny one, must not hang.
TEST(Eh4ImportWriter, FrequencyDecimals)
{
    const struct {
        double f;
        int decimals;
    } cases[] = {{0.0101, 5}, {0.01, 5},   {0.005, 6}, {0.001, 6},  {0.0099, 6},  {0.02, 5},
                 {1, 3},      {1.5, 3},    {12.5, 2},  {1000, 2},   {0, 2},       {-0.5, 2},
                 {-1e-300, 2}, {std::numeric_limits<double>::quiet_NaN(), 2},
                 {-std::numeric_limits<double>::infinity(), 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ZrEh4ImportWriter::FrequencyDecimals(c.f), c.decimals) << c.f;
    const int tiny = ZrEh4ImportWriter::FrequencyDecimals(1e-300);
    EXPECT_GT(tiny, 6);
    EXPECT_LE(tiny, 12);

    // In the database: 0.005 gives 6 places to every frequency element and
    // to nothing else; 20 leaves the library's default.
    for (const double smallest : {0.005, 20.0}) {
        eh4test::Survey survey;
        survey.WriteIndex("h\nA RX=1\n");
        survey.WriteStation(QStringLiteral("A"), Pair(1000) + Pair(smallest));
        Eh4StationReader set;
        ASSERT_TRUE(set.Read(survey.Index()));
        ZrDataBase db;
        db.AddDefaultDB();
        ASSERT_EQ(ZrEh4ImportWriter(db).Write(set, 0, Names(0)).outcome, Eh4ImportResult::Written);
        ChannelHead fresh;
        for (int c = 0; c < db.GetChannelCount(); ++c) {
            ChannelHead h;
            db.GetChannelHead(c, h);
            const bool freq = h.name.startsWith(QStringLiteral("Frequency["));
            EXPECT_EQ(h.decimals, freq && smallest < 0.01 ? 6 : fresh.decimals) << h.name.toStdString();
        }
    }
}

TEST(Eh4ImportWriter, LineNames)
{
    const struct {
        const char* name;
        const char* type;
        const char* number;
    } cases[] = {{"L1", "Line", "1"},   {"T20", "Tie", "20"},       {"D5", "Defined", "5"},
                 {"d5", "Defined", "5"}, {"Site3", "Defined", "Site3"}, {"L", "Line", ""}};
    for (const auto& c : cases) {
        QString type, number;
        ZrEh4ImportWriter::SplitLineName(QString::fromLatin1(c.name), type, number);
        EXPECT_EQ(type, QString::fromLatin1(c.type)) << c.name;
        EXPECT_EQ(number, QString::fromLatin1(c.number)) << c.name;
    }
}

// Arrays already in the database are never declared smaller: an existing
// wider frequency array keeps every element and the values earlier lines
// hold there; a narrower one grows. Rows of other lines stay as they were.
TEST(Eh4ImportWriter, ExistingArraysKeepTheirElementsAndValues)
{
    ThreeStations data; // 4 frequencies
    for (const int existing : {2, 6}) {
        SCOPED_TRACE(existing);
        ZrDataBase db;
        std::vector<int> elements;
        ASSERT_TRUE(db.AddArrayChannel(QStringLiteral("Frequency"), existing, 0, elements));
        ASSERT_EQ(db.AddLine(3, QStringLiteral("Line"), QStringLiteral("9")), 0);
        for (int k = 0; k < existing; ++k)
            for (int row = 0; row < 3; ++row)
                db.GetLine(0)->GetChannel(elements[size_t(k)])->SetValue(row, 50 + k);
        const Eh4ImportResult r = ZrEh4ImportWriter(db).Write(data.set, 0, Names(0));
        ASSERT_EQ(r.outcome, Eh4ImportResult::Written) << r.message.toStdString();
        EXPECT_EQ(LineNames(db), (QStringList{"Line 9", "Line 1"}));
        std::vector<int> now;
        db.GetArChannelIndex(QStringLiteral("Frequency"), now);
        EXPECT_EQ(int(now.size()), std::max(existing, 4));
        for (int k = 0; k < existing; ++k)
            EXPECT_EQ(Values(db, 0, El("Frequency", k)), std::vector<double>(3, 50 + k)) << k;
        EXPECT_EQ(Values(db, 1, El("Frequency", 3)), (std::vector<double>{ZR_NULL_VALUE, 1000}));
        // Growing the array moved the columns added before it: every value
        // still lands in its own column.
        EXPECT_EQ(Texts(db, 1, "Serial ID"), (QStringList{"ZA", "ZB"}));
        EXPECT_EQ(Values(db, 1, "X"), (std::vector<double>{100, 110}));
        EXPECT_EQ(Values(db, 1, "Elevation"), (std::vector<double>{5, 6}));
        EXPECT_EQ(Values(db, 1, El("PhaseYX", 3)), (std::vector<double>{ZR_NULL_VALUE, 1000007}));
        if (existing > 4)
            EXPECT_EQ(Values(db, 1, El("Frequency", 5)), (std::vector<double>(2, ZR_NULL_VALUE)));
    }
}

// Cancel at any station, a column that cannot be made and a set without
// stations all leave the database exactly as before, earlier unsaved edits
// included, in a database bound to a file and in one that is not; the
// progress display is ended whenever it was begun.
TEST(Eh4ImportWriter, CancelAndFailureLeaveTheDatabaseAsBefore)
{
    ThreeStations data;
    eh4test::Survey empty;
    empty.WriteIndex("only a header\n");
    Eh4StationReader none;
    ASSERT_TRUE(none.Read(empty.Index()));
    zrtest::ScratchDir dir;
    const QString dbPath = dir.File(QStringLiteral("eh4.zdb"));

    struct Case {
        const char* what;
        int cancelAt; // the step that answers cancel; 0 never
        bool clash;   // a column of an array's element name belongs to another array
        bool noStations;
        bool emptyDb;
        Eh4ImportResult::Outcome outcome;
        const char* message;
    } cases[] = {
        {"cancel at the first station", 1, false, false, false, Eh4ImportResult::Cancelled, "cancelled"},
        {"cancel at the last station", 2, false, false, true, Eh4ImportResult::Cancelled, "cancelled"},
        {"array element of another array", 0, true, false, false, Eh4ImportResult::StayOpen, "cannot be added"},
        {"clash in an empty database", 0, true, false, true, Eh4ImportResult::StayOpen, "cannot be added"},
        {"no station", 0, false, true, false, Eh4ImportResult::StayOpen, "No station"},
    };
    for (const bool bound : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bound ? " bound" : " unbound"));
            ZrDataBase db;
            if (bound) {
                QFile::remove(dbPath);
                db.SetDbPath(dbPath);
            }
            if (c.emptyDb) {
                db.AddDefaultDB();
            } else {
                db.AddChannel(QStringLiteral("A"), 0);
                db.AddLine(3, QStringLiteral("Line"), QStringLiteral("1"));
                db.GetLine(0)->GetChannel(0)->SetValue(1, 42);
            }
            if (c.clash) {
                std::vector<int> other;
                ASSERT_TRUE(db.AddArrayChannel(QStringLiteral("Other"), 1, 0, other));
                ASSERT_TRUE(db.SetChannelName(other[0], QStringLiteral("PhaseXY[2]")));
            }
            if (bound) {
                ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
                if (!c.emptyDb)
                    db.GetLine(0)->GetChannel(0)->SetValue(2, 43); // an unsaved edit
            }
            db.SetIndex(c.emptyDb ? -1 : 0);
            const QString before = Dump(db);

            int begun = 0, ended = 0;
            ZrEh4ImportWriter w(db);
            ZrEh4ImportWriter::Progress progress;
            progress.begin = [&](const QString&, int) { ++begun; };
            progress.step = [&](long long done, long long total) {
                EXPECT_EQ(total, 2);
                return done != c.cancelAt;
            };
            progress.end = [&] { ++ended; };
            w.SetProgress(progress);
            const Eh4ImportResult r = w.Write(c.noStations ? none : data.set, 0, Names(0));
            EXPECT_EQ(r.outcome, c.outcome);
            EXPECT_TRUE(r.message.contains(QString::fromLatin1(c.message))) << r.message.toStdString();
            EXPECT_EQ(Dump(db), before);
            EXPECT_EQ(r.line, -1);
            EXPECT_EQ(begun, ended);
            EXPECT_FALSE(db.HasCheckpoint());
        }
    }
}

// A write that finishes ends its progress display once, after stepping
// every station with 64-bit counts.
TEST(Eh4ImportWriter, ProgressCoversEveryStation)
{
    ThreeStations data;
    ZrDataBase db;
    db.AddDefaultDB();
    std::vector<long long> steps;
    QString caption;
    int ended = 0;
    ZrEh4ImportWriter w(db);
    w.SetProgress({[&](const QString& text, int) { caption = text; },
                   [&](long long done, long long total) {
                       steps.push_back(done * 10 + total);
                       return true;
                   },
                   [&] { ++ended; }});
    ASSERT_EQ(w.Write(data.set, 1, Names(1)).outcome, Eh4ImportResult::Written);
    EXPECT_EQ(caption, QStringLiteral("Import EH4 File_Impedance..."));
    EXPECT_EQ(steps, (std::vector<long long>{12, 22}));
    EXPECT_EQ(ended, 1);
}

} // namespace eh4writertest
