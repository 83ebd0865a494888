// The MT EDI writer over scripted sites: the line's layout, widening of the
// arrays, null fill, files left out, and the way back on cancel and failure.
#include <gtest/gtest.h>

#include <QMap>

#include <cmath>
#include <limits>

#include "import/mt/write/ZrMtEdiWriter.h"
#include "TestSupport.h"
#include "tests/import/core/ImportCoreTestSupport.h"

using namespace zr::mt;
using zrimporttest::Dump;

namespace {

// Runs the writer against in-memory sites and then reads the resulting database back cell by cell.
// The fixture maps a path to a prepared site, hands that lookup to the writer as its reader, and
// records the progress and writing callbacks, so a test fills the map, calls Run and then checks
// the outcome, the columns and the counters. Cell values encode their own field and frequency, so
// a value that lands in the wrong column or element shows up as a mismatch. One test leaves the
// lookup out and reads a real file from disk. The last tests compare a full dump of the database
// before and after a run that must change nothing.
constexpr double kMtNull = ZR_NULL_VALUE;

// The value MakeSite gives name `j` at frequency k.
double V(int j, int k)
{
    // Field 3 at frequency 2 gives 3002. The values stay distinct as long as k is below 1000, so a
    // swapped array or a shifted element cannot pass by chance.
    return j * 1000.0 + k;
}

// A site with `n` frequencies 10, 20, ... and, for every name of the groups
// it has, values name*1000 + k.
MtEdiSite MakeSite(MtEdiDataType type, int n, std::initializer_list<int> components, const char* id = "S")
{
    MtEdiSite s;
    s.siteId = QString::fromLatin1(id);
    s.longitude = 100.5;
    s.latitude = -20.25;
    s.elevation = 1234.5;
    // Frequencies rise from 10, so n = 3 gives 10, 20, 30. The smallest is 10, which needs just
    // the two decimal places of the lower limit; tests about decimals replace this list.
    for (int k = 0; k < n; ++k)
        s.frequencies.push_back(10.0 * (k + 1));
    for (int c : components)
        s.has[size_t(c)] = true;
    // The type decides which groups are filled. A component that is flagged but belongs to no
    // group of this type gets no values, and the names of an unflagged group keep empty vectors,
    // which is how a site without that data looks to the writer.
    for (const MtEdiGroup& g : MtEdiGroups(type)) {
        if (!s.has[size_t(g.component)])
            continue;
        for (int j = g.first; j < g.first + g.count; ++j)
            for (int k = 0; k < n; ++k)
                s.values[size_t(j)].push_back(V(j, k));
    }
    return s;
}

// Google Test builds a new fixture for each test, so the database, the site map and the counters
// start fresh there. Within one test they carry over from one Run to the next, and a test that
// loops over cases has to clear them or compare against earlier counts.
class MtEdiWriterTest : public ::testing::Test {
protected:
    ZrDataBase db;
    QMap<QString, MtEdiSite> sites;  // a path without a site cannot be opened
    std::vector<long long> steps;
    // Steps are counted from 1, so -1 matches none of them and the run goes to its end.
    long long cancelAt = -1;          // the step that answers "cancelled"
    int begins = 0;
    int ends = 0;
    QStringList captions;

    // The writer tests start from a database that already holds one default line. A run replaces
    // it while it is empty and adds a line after it once it has rows, which is why the expected
    // line index is 0 in some tests and 1 in others.
    void SetUp() override { db.AddDefaultDB(); }

    MtEdiImportResult Run(const QStringList& files, MtEdiDataType type, const MtEdiColumns& columns = {},
                          ZrDataBase* target = nullptr)
    {
        // A test that passes its own target must inspect that database itself, because Array and
        // Element look at the fixture's db.
        ZrMtEdiWriter w(target ? *target : db);
        // Returning false stands for a file that cannot be opened. A path that was not put into
        // the map therefore becomes an unreadable file without any further setup.
        w.SetReader([this](const QString& path, MtEdiDataType, MtEdiSite& site) {
            const auto it = sites.constFind(path);
            if (it == sites.constEnd())
                return false;
            site = *it;
            return true;
        });
        zr::ZrToolProgress p;
        p.begin = [this](const QString& caption, int delay) {
            captions << caption;
            EXPECT_EQ(delay, 500);
        };
        // The return value is the answer to "go on?". It is false just at the step equal to
        // cancelAt, and the step is recorded before that, so the list also holds the step at which
        // the run was cancelled.
        p.step = [this](long long done, long long total) {
            steps.push_back(done);
            EXPECT_GE(total, done);
            return done != cancelAt;
        };
        p.end = [this] { ++ends; };
        w.SetProgress(p);
        w.SetOnWritingBegins([this] { ++begins; });
        return w.Write(files, columns, type);
    }

    std::vector<int> Array(const QString& name)
    {
        // The list starts empty and stays so for an array the database does not have. Tests use an
        // empty result as proof that a group was not created.
        std::vector<int> list;
        db.GetArChannelIndex(name, list);
        return list;
    }
    // Row values of element k of an array in line `line`.
    std::vector<double> Element(int line, const QString& name, int k)
    {
        // Elements are counted from 0 here but from 1 in the column names, so k = 3 reads the
        // column "Frequency[4]". A missing element gives an empty vector, which fails a comparison
        // with expected row values instead of reading past the list.
        const std::vector<int> list = Array(name);
        if (size_t(k) >= list.size())
            return {};
        return zrimporttest::Values(db, line, db.GetChannelName(list[size_t(k)]));
    }
    static QString N(int field) { return QString::fromLatin1(MtEdiNames()[size_t(field)].defaultName); }
};

} // namespace

TEST_F(MtEdiWriterTest, TwoSitesMakeOneLineWithTheLayoutOfTheirGroups)
{
    // The site with fewer frequencies comes first on purpose. Its row is written with three
    // elements per array, and the second site then forces every array to five, including the YX
    // arrays that only the first site has.
    sites[QStringLiteral("/d/site01.edi")] = MakeSite(MtEdiDataType::ResistivityPhase, 3, {kCompZXY, kCompZYX}, "A1");
    sites[QStringLiteral("/d/a.b.edi")] = MakeSite(MtEdiDataType::ResistivityPhase, 5, {kCompZXY}, "B2");
    const MtEdiImportResult r = Run({"/d/site01.edi", "/d/a.b.edi"}, MtEdiDataType::ResistivityPhase);
    ASSERT_EQ(r.outcome, MtEdiImportResult::Written) << r.message.toStdString();
    EXPECT_TRUE(r.unreadable.isEmpty());
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(captions, QStringList{QStringLiteral("Import EDI File...")});
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);

    // The placeholder line gave way: the new line is the only one and current.
    ASSERT_EQ(db.GetLineCount(), 1);
    EXPECT_EQ(r.line, 0);
    EXPECT_EQ(db.GetIndex(), 0);
    EXPECT_EQ(db.GetLine(0)->GetLineStyle(), QStringLiteral("Line"));
    EXPECT_EQ(db.GetLine(0)->GetLineNo(), QStringLiteral("1"));
    EXPECT_EQ(db.GetLine(0)->GetPointCount(), 2);

    // Column order: five scalars, then every array together, frequency first.
    QStringList expected = {"File Name", "Serial ID", "Longitude", "Latitude", "Elevation"};
    // With five scalars and 13 arrays of five elements the line has 70 columns. The elements added
    // for the second site must stand next to their own array, not at the end of the table, or this
    // order breaks.
    for (const QString& a : {QStringLiteral("Frequency"), N(kResXY), N(kResXYMax), N(kResXYMin), N(kPhaseXY),
                             N(kPhaseXYMax), N(kPhaseXYMin), N(kResYX), N(kResYXMax), N(kResYXMin), N(kPhaseYX),
                             N(kPhaseYXMax), N(kPhaseYXMin)})
        for (int k = 1; k <= 5; ++k)
            expected << QStringLiteral("%1[%2]").arg(a).arg(k);
    QStringList names;
    for (int c = 0; c < db.GetChannelCount(); ++c)
        names << db.GetChannelName(c);
    EXPECT_EQ(names, expected);

    ChannelHead head;
    const int styles[5] = {ZR_STYLE_TEXT, ZR_STYLE_TEXT, ZR_STYLE_NUMERIC, ZR_STYLE_NUMERIC, ZR_STYLE_NUMERIC};
    const int formats[5] = {0, 0, 11, 11, 0};
    for (int c = 0; c < 5; ++c) {
        ASSERT_TRUE(db.GetChannelHead(c, head));
        EXPECT_EQ(head.dataStyle, styles[c]) << c;
        EXPECT_EQ(head.format, formats[c]) << c;
        EXPECT_TRUE(head.unit.isEmpty());
    }

    EXPECT_EQ(zrimporttest::Texts(db, 0, "File Name"), (QStringList{"site01", "a.b"}));
    EXPECT_EQ(zrimporttest::Texts(db, 0, "Serial ID"), (QStringList{"A1", "B2"}));
    EXPECT_EQ(zrimporttest::Values(db, 0, "Longitude"), (std::vector<double>{100.5, 100.5}));
    EXPECT_EQ(zrimporttest::Values(db, 0, "Latitude"), (std::vector<double>{-20.25, -20.25}));
    EXPECT_EQ(zrimporttest::Values(db, 0, "Elevation"), (std::vector<double>{1234.5, 1234.5}));
    // The sites' places are the current pair of the database.
    EXPECT_EQ(db.GetXIndex(), 2);
    EXPECT_EQ(db.GetYIndex(), 3);

    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // The first row was written before the arrays grew: its elements
        // past its own three read as missing.
        EXPECT_EQ(Element(0, "Frequency", k), (std::vector<double>{k < 3 ? 10.0 * (k + 1) : kMtNull, 10.0 * (k + 1)}));
        // The loop relies on the XY fields being numbered without gaps from kResXY to kPhaseXYMin.
        // At k = 4 the expected pair is a null for the first site and j * 1000 + 4 for the second.
        for (int j = kResXY; j <= kPhaseXYMin; ++j)
            EXPECT_EQ(Element(0, N(j), k), (std::vector<double>{k < 3 ? V(j, k) : kMtNull, V(j, k)}));
        // The second site has no YX data: its row holds nothing there.
        for (int j = kResYX; j <= kPhaseYXMin; ++j)
            EXPECT_EQ(Element(0, N(j), k), (std::vector<double>{k < 3 ? V(j, k) : kMtNull, kMtNull}));
    }
}

TEST_F(MtEdiWriterTest, ArraysNeverShrinkAndShortSitesAreFilledWithNulls)
{
    const auto type = MtEdiDataType::ImpedanceTipper;
    // The widest site comes first, so the later ones with 3 and 2 frequencies must be padded. At k
    // = 2 the frequencies read 30, 30, null, and at k = 3 they read 40, null, null.
    sites["a.edi"] = MakeSite(type, 5, {kCompZXY});
    sites["b.edi"] = MakeSite(type, 3, {kCompZXY});
    // A group first met in a short site still gets every element of the line.
    sites["c.edi"] = MakeSite(type, 2, {kCompZXY, kCompTY});
    const MtEdiImportResult r = Run({"a.edi", "b.edi", "c.edi"}, type);
    ASSERT_EQ(r.outcome, MtEdiImportResult::Written) << r.message.toStdString();
    EXPECT_EQ(captions, QStringList{QStringLiteral("Import EDI File_Impedance...")});
    for (const char* name : {"Frequency", "ZXY Real Part", "ZXY Imaginary Part", "ZXY Variance", "TY Real Part",
                             "TY Imaginary Part", "TY Variance"})
        EXPECT_EQ(Array(name).size(), 5u) << name;
    EXPECT_TRUE(Array("ZXX Real Part").empty()) << "a group no site has is not made";
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Element(0, "Frequency", k),
                  (std::vector<double>{10.0 * (k + 1), k < 3 ? 10.0 * (k + 1) : kMtNull, k < 2 ? 10.0 * (k + 1) : kMtNull}));
        EXPECT_EQ(Element(0, "ZXY Variance", k), (std::vector<double>{V(kZXYError, k),
                                                                      k < 3 ? V(kZXYError, k) : kMtNull,
                                                                      k < 2 ? V(kZXYError, k) : kMtNull}));
        // The TY arrays come into being with the third row. The two rows before it must read as
        // null in all five elements, and the third row holds values only at k = 0 and k = 1.
        EXPECT_EQ(Element(0, "TY Real Part", k),
                  (std::vector<double>{kMtNull, kMtNull, k < 2 ? V(kTYReal, k) : kMtNull}));
    }
}

TEST_F(MtEdiWriterTest, MissingAndNonFiniteValuesBecomeNulls)
{
    MtEdiSite s = MakeSite(MtEdiDataType::ImpedanceTipper, 4, {kCompZXX});
    // The site has four frequencies, one for each kind of input: a plain number, the null value
    // itself, a NaN and an infinity. The last three must all end as the same null in the database.
    s.values[kZXXReal] = {1.5, kMtNull, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    // The writer has to go by the length of each value list, not by the number of frequencies.
    // Elements 0 and 1 keep their values, while elements 2 and 3 have no source value and become
    // null.
    s.values[kZXXImag].resize(2);  // fewer values than frequencies
    s.elevation = std::numeric_limits<double>::quiet_NaN();
    sites["s.edi"] = s;
    ASSERT_EQ(Run({"s.edi"}, MtEdiDataType::ImpedanceTipper).outcome, MtEdiImportResult::Written);
    const std::vector<double> real = {Element(0, "ZXX Real Part", 0)[0], Element(0, "ZXX Real Part", 1)[0],
                                      Element(0, "ZXX Real Part", 2)[0], Element(0, "ZXX Real Part", 3)[0]};
    EXPECT_EQ(real, (std::vector<double>{1.5, kMtNull, kMtNull, kMtNull}));
    EXPECT_EQ(Element(0, "ZXX Imaginary Part", 1)[0], V(kZXXImag, 1));
    EXPECT_EQ(Element(0, "ZXX Imaginary Part", 2)[0], kMtNull);
    EXPECT_EQ(zrimporttest::Values(db, 0, "Elevation"), std::vector<double>{kMtNull});
}

TEST_F(MtEdiWriterTest, FilesThatCannotBeReadGetNoRowAndAreListed)
{
    sites["/x/one.edi"] = MakeSite(MtEdiDataType::ResistivityPhase, 2, {kCompZXY}, "1");
    sites["/x/three.edi"] = MakeSite(MtEdiDataType::ResistivityPhase, 2, {kCompZXY}, "3");
    MtEdiSite huge;
    // The reader accepts this site, so it is the writer that has to turn it away for having one
    // frequency more than the limit. Its name must then appear in the same list as the file that
    // could not be opened.
    huge.frequencies.assign(size_t(kMaxEdiFrequencies) + 1, 1.0);
    sites["/x/huge.edi"] = huge;
    const MtEdiImportResult r =
        Run({"/x/one.edi", "/x/two.edi", "/x/huge.edi", "/x/three.edi"}, MtEdiDataType::ResistivityPhase);
    ASSERT_EQ(r.outcome, MtEdiImportResult::Written);
    EXPECT_EQ(zrimporttest::Texts(db, 0, "Serial ID"), (QStringList{"1", "3"}));
    ASSERT_EQ(r.unreadable.size(), 2);
    EXPECT_TRUE(r.unreadable[0].startsWith("two.edi")) << r.unreadable[0].toStdString();
    EXPECT_TRUE(r.unreadable[1].startsWith("huge.edi")) << r.unreadable[1].toStdString();
    // Files that are left out count as progress too, so the display reaches the total of four even
    // though only two rows are written.
    EXPECT_EQ(steps, (std::vector<long long>{1, 2, 3, 4}));
    // The refused site must not widen the arrays before it is turned away: two elements are what
    // the accepted sites need.
    EXPECT_EQ(Array("Frequency").size(), 2u);
}

TEST_F(MtEdiWriterTest, AFirstFileThatCannotBeReadLeavesTheArraysToTheNext)
{
    // Only "b.edi" has a site, so the first file fails before any array exists. The layout must
    // then come from the second file: YX arrays of two elements and no XY arrays at all.
    sites["b.edi"] = MakeSite(MtEdiDataType::ResistivityPhase, 2, {kCompZYX});
    const MtEdiImportResult r = Run({"a.edi", "b.edi"}, MtEdiDataType::ResistivityPhase);
    ASSERT_EQ(r.outcome, MtEdiImportResult::Written);
    EXPECT_EQ(r.unreadable.size(), 1);
    EXPECT_EQ(db.GetLine(0)->GetPointCount(), 1);
    EXPECT_EQ(Array("Frequency").size(), 2u);
    EXPECT_EQ(Array(N(kPhaseYXMin)).size(), 2u);
    EXPECT_TRUE(Array(N(kResXY)).empty());
}

TEST_F(MtEdiWriterTest, LineNamesFromTheTypedName)
{
    // A leading L, D or T selects the type and is cut off, in either case for D as "d9" shows. Any
    // other first letter gives "Defined" and keeps the whole text as the number, so "Site3" stays
    // "Site3". A lone "L" leaves the number empty.
    struct Case {
        const char* typed;
        const char* type;
        const char* number;
    } cases[] = {
        {"L12", "Line", "12"}, {"D7", "Defined", "7"}, {"Site3", "Defined", "Site3"},
        {"L", "Line", ""},     {"T5", "Tie", "5"},     {"d9", "Defined", "9"},
    };
    for (const Case& c : cases) {
        QString type, number;
        MtEdiLineName(QString::fromLatin1(c.typed), type, number);
        EXPECT_EQ(type, QString::fromLatin1(c.type)) << c.typed;
        EXPECT_EQ(number, QString::fromLatin1(c.number)) << c.typed;
    }
    // And on the line the writer makes, in a database that already has one.
    sites["s.edi"] = MakeSite(MtEdiDataType::ResistivityPhase, 1, {});
    // One row is enough to keep the default line from being replaced. The import then has to add
    // its own line at index 1 and make it the current one.
    db.GetLine(0)->AddRow();
    MtEdiColumns columns;
    columns.lineName = QStringLiteral("Site3");
    const MtEdiImportResult r = Run({"s.edi"}, MtEdiDataType::ResistivityPhase, columns);
    ASSERT_EQ(r.outcome, MtEdiImportResult::Written);
    ASSERT_EQ(db.GetLineCount(), 2);
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(db.GetIndex(), 1);
    EXPECT_EQ(db.GetLine(1)->GetLineStyle(), QStringLiteral("Defined"));
    EXPECT_EQ(db.GetLine(1)->GetLineNo(), QStringLiteral("Site3"));
}

TEST_F(MtEdiWriterTest, FileTitles)
{
    // The title is what lies between the last separator, slash or backslash, and the last dot
    // after it. "a.b.edi" gives "a.b", and a name without a dot gives an empty title, even when a
    // folder such as "dot.dir" has one.
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {
        {"/data/site07.edi", "site07"}, {"/data/a.b.edi", "a.b"},       {"/data/plain", ""},
        {"C:\\edi\\s1.EDI", "s1"},      {"/dot.dir/noext", ""},         {"site.edi", "site"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MtEdiFileTitle(QString::fromLatin1(c.path)), QString::fromLatin1(c.title)) << c.path;
}

TEST_F(MtEdiWriterTest, DecimalPlacesShowFourSignificantDigitsOfTheSmallestFrequency)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The smallest positive frequency decides. 0.0101 is shown as 0.01010, which takes 5 places,
    // and 1.5 as 1.500, which takes 3. Values such as 100 would need fewer, but 2 is the lower
    // limit and also the answer for a list with nothing usable. The upper limit is
    // kMaxFrequencyDecimals, reached by 1e-300.
    struct Case {
        std::vector<double> frequencies;
        int places;
    } cases[] = {
        {{0.0101, 1}, 5},  {{100, 0.02}, 5},   {{0.01, 5}, 5},   {{0.005}, 6}, {{0.001, 1}, 6},
        {{0.0001}, 7},     {{1.5, 320}, 3},    {{12.5}, 2},      {{100, 250}, 2}, {{}, 2},
        // Rounded to four digits 0.0099996 shows as 0.01000.
        {{0.0099996}, 5},
        // Zero, negative and non-number frequencies have no digits to show.
        {{0.0, 1.0}, 3},   {{-0.5}, 2},        {{nan}, 2},       {{1e-300}, kMaxFrequencyDecimals},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MtEdiFrequencyDecimals(c.frequencies), c.places) << ::testing::PrintToString(c.frequencies);

    // Every frequency element gets them, also those a later site adds; the
    // other arrays keep the library's default.
    MtEdiSite a = MakeSite(MtEdiDataType::ResistivityPhase, 2, {kCompZXY});
    // 0.005 is shown as 0.005000 and needs 6 places. The second site then adds elements 3 and 4,
    // whose own frequencies of 30 and 40 would need only 2, yet they must take over the 6 of the
    // array.
    a.frequencies = {0.005, 1};
    sites["a.edi"] = a;
    sites["b.edi"] = MakeSite(MtEdiDataType::ResistivityPhase, 4, {kCompZXY});
    ASSERT_EQ(Run({"a.edi", "b.edi"}, MtEdiDataType::ResistivityPhase).outcome, MtEdiImportResult::Written);
    ChannelHead head;
    for (int element : Array("Frequency")) {
        ASSERT_TRUE(db.GetChannelHead(element, head));
        EXPECT_EQ(head.decimals, 6) << head.name.toStdString();
    }
    ASSERT_TRUE(db.GetChannelHead(Array(N(kResXY)).back(), head));
    EXPECT_EQ(head.decimals, 2);
}

TEST_F(MtEdiWriterTest, LaterSiteWithSmallerFrequenciesWidensTheDecimals)
{
    // The first site's frequencies need 2 places, the second's 0.0101 Hz
    // needs 5: the smallest value of the column decides, whichever site
    // holds it.
    sites["a.edi"] = MakeSite(MtEdiDataType::ResistivityPhase, 2, {kCompZXY});
    MtEdiSite b = MakeSite(MtEdiDataType::ResistivityPhase, 3, {kCompZXY});
    // Here the need for more places arises after the first row is written, so elements 1 and 2,
    // which already exist with 2 places, have to be updated as well as the new element 3.
    b.frequencies = {0.0101, 1, 10};
    sites["b.edi"] = b;
    ASSERT_EQ(Run({"a.edi", "b.edi"}, MtEdiDataType::ResistivityPhase).outcome, MtEdiImportResult::Written);
    const std::vector<int> elements = Array("Frequency");
    ASSERT_EQ(elements.size(), 3u);
    ChannelHead head;
    for (int element : elements) {
        ASSERT_TRUE(db.GetChannelHead(element, head));
        EXPECT_EQ(head.decimals, 5) << head.name.toStdString();
    }
}

TEST_F(MtEdiWriterTest, FileReadHereNamesItsValuesThatAreNotNumbersByFileAndLine)
{
    // A tab-separated file with one value that is not a number, read by the
    // EDI reader itself.
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("tabbed.edi"));
    const QByteArray text = ">HEAD\n\tDATAID=\"T1\"\n\tEMPTY=1.0E32\n"                         // 1-3
                            ">=DEFINEMEAS\n"                                                      // 4
                            ">HMEAS\tID=1\tCHTYPE=HX\tX=0\tY=0\tAZM=0\n"                       // 5
                            ">HMEAS\tID=2\tCHTYPE=HY\tX=0\tY=0\tAZM=90\n"                      // 6
                            ">EMEAS\tID=3\tCHTYPE=EX\tX=-50\tY=0\tX2=50\tY2=0\n"              // 7
                            ">EMEAS\tID=4\tCHTYPE=EY\tX=0\tY=-50\tX2=0\tY2=50\n"              // 8
                            ">=MTSECT\n\tNFREQ=3\n"                                              // 9-10
                            ">FREQ\t//3\n\t0.0101\t0.1\t1\n"                                   // 11-12
                            ">ZXYR\t//3\n\t3\t3\t3\n"                                          // 13-14
                            ">ZXYI\t//3\n\t4\t4\t1.000000e+32\n"                               // 15-16
                            ">ZYXR\t//3\n\t-3\t***\t-3\n"                                      // 17-18
                            ">ZYXI\t//3\n\t-4\t-4\t-4\n"                                       // 19-20
                            ">END\n";
    ASSERT_TRUE(zrimporttest::WriteBytes(path, text));
    // No reader is set on this writer, so it opens the path itself. No progress callbacks are set
    // either, and the import has to work without them.
    ZrMtEdiWriter w(db);
    const MtEdiImportResult r = w.Write({path}, {}, MtEdiDataType::ImpedanceTipper);
    ASSERT_EQ(r.outcome, MtEdiImportResult::Written) << r.message.toStdString();
    ASSERT_EQ(r.notes.size(), 1) << r.notes.join(u'\n').toStdString();
    EXPECT_TRUE(r.notes[0].startsWith(QStringLiteral("tabbed.edi: Line 18: \"***\""))) << r.notes[0].toStdString();
    // The frequencies are read (and shown with four significant digits), the
    // empty marker written another way and the value that is not a number
    // are nulls.
    EXPECT_EQ(Element(0, QStringLiteral("Frequency"), 0), std::vector<double>{0.0101});
    ChannelHead head;
    ASSERT_TRUE(db.GetChannelHead(Array(QStringLiteral("Frequency")).front(), head));
    EXPECT_EQ(head.decimals, 5);
    EXPECT_EQ(Element(0, N(kZXYReal), 2), std::vector<double>{kMtNull});
    EXPECT_EQ(Element(0, N(kZXYReal), 0), std::vector<double>{3});
    EXPECT_EQ(Element(0, N(kZYXReal), 1), std::vector<double>{kMtNull});
    // The "***" stands at the second frequency of ZYXR, so the third value of ZYXI is unaffected
    // and is read as written.
    EXPECT_EQ(Element(0, N(kZYXImag), 2), std::vector<double>{-4});
}

// ---------------------------------------------------------------- going back

namespace {

// A database with unsaved work of the user's: a line with values and a
// current line, so that "as before" is more than an empty file.
void UserWork(ZrDataBase& db)
{
    // The line gets the depths 0, 2.5 and 5. With rows in it the line is no empty placeholder, so
    // an import has to add a line beside it and, when it goes back, remove only that one.
    const int c = db.AddChannel(QStringLiteral("Depth"), ZR_STYLE_NUMERIC);
    ZrLine* line = db.GetLine(0);
    for (int i = 0; i < 3; ++i) {
        const int row = line->AddRow();
        line->GetChannel(c)->SetValue(row, i * 2.5);
    }
    db.SetIndex(0);
}

} // namespace

TEST_F(MtEdiWriterTest, CancelAndFailureLeaveTheDatabaseAsItWas)
{
    struct Case {
        const char* what;
        long long cancelAt;
        bool clash;      // an element the widening needs belongs to another array
        bool noneRead;   // no file can be read
        MtEdiImportResult::Outcome outcome;
    } cases[] = {
        {"cancel after the first file", 1, false, false, MtEdiImportResult::Cancelled},
        {"cancel after the last file", 3, false, false, MtEdiImportResult::Cancelled},
        {"widening fails", -1, true, false, MtEdiImportResult::Failed},
        {"nothing readable", -1, false, true, MtEdiImportResult::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZrDataBase work;
        work.AddDefaultDB();
        UserWork(work);
        sites.clear();
        steps.clear();
        if (!c.noneRead) {
            sites["a.edi"] = MakeSite(MtEdiDataType::ResistivityPhase, 3, {kCompZXY});
            sites["b.edi"] = MakeSite(MtEdiDataType::ResistivityPhase, 4, {kCompZXY, kCompZYX});
            sites["c.edi"] = MakeSite(MtEdiDataType::ResistivityPhase, 2, {kCompZXY});
        }
        // The first site needs elements 1 to 3 and is written without trouble. The second has four
        // frequencies and needs "[4]" of the XY phase, a name now held by the array "Other", so
        // the failure comes after a row and new columns already exist.
        if (c.clash) {
            std::vector<int> other;
            ASSERT_TRUE(work.AddArrayChannel(QStringLiteral("Other"), 1, 0, other, true));
            ASSERT_TRUE(work.SetChannelName(other[0], N(kPhaseXY) + QStringLiteral("[4]")));
        }
        // The dump is taken after the clash is set up, so the foreign array belongs to the state
        // that must come back.
        const QString before = Dump(work);
        const bool modifiedBefore = work.IsModified();
        cancelAt = c.cancelAt;
        const MtEdiImportResult r = Run({"a.edi", "b.edi", "c.edi"}, MtEdiDataType::ResistivityPhase, {}, &work);
        EXPECT_EQ(r.outcome, c.outcome) << r.message.toStdString();
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_EQ(r.line, -1);
        EXPECT_EQ(Dump(work), before);
        // Undoing the import must restore the modified flag as well as the data, and the
        // checkpoint used for going back must be gone afterwards.
        EXPECT_EQ(work.IsModified(), modifiedBefore);
        EXPECT_FALSE(work.HasCheckpoint());
        // Both counters add up over the cases because the fixture is shared, but the comparison
        // holds after each case as long as every run that begins also ends.
        EXPECT_EQ(ends, begins) << "the progress display ends whenever it began";
        if (c.noneRead)
            EXPECT_EQ(r.unreadable.size(), 3);
    }
}

TEST_F(MtEdiWriterTest, ARefusedColumnStopsBeforeWritingAndChangesNothing)
{
    sites["a.edi"] = MakeSite(MtEdiDataType::ResistivityPhase, 3, {kCompZXY});
    UserWork(db);
    const QString before = Dump(db);
    // The scalar number is a position in the list of boxes below, which also takes in the
    // frequency name as number 5. The array number is a field number. In both, -1 means that no
    // name of that kind is changed.
    struct Case {
        const char* what;
        int scalar;   // the scalar box left empty, or -1
        int array;    // the array name left empty, or -1
    } cases[] = {{"elevation column", 4, -1}, {"frequency array", 5, -1}, {"phase array", -1, kPhaseXYMax}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MtEdiColumns columns;
        QString* boxes[6] = {&columns.fileName, &columns.id,        &columns.longitude,
                             &columns.latitude, &columns.elevation, &columns.frequency};
        if (c.scalar >= 0)
            boxes[c.scalar]->clear();
        if (c.array >= 0)
            columns.arrays[size_t(c.array)] = QStringLiteral("  ");
        const int beginsBefore = begins;
        const MtEdiImportResult r = Run({"a.edi"}, MtEdiDataType::ResistivityPhase, columns);
        EXPECT_EQ(r.outcome, MtEdiImportResult::StayOpen);
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_EQ(begins, beginsBefore) << "the dialog does not go away";
        // All cases share one database and one dump, so a change left behind by one refused run
        // would also fail the cases after it.
        EXPECT_EQ(Dump(db), before);
    }
}

// A second import into the same database finds its columns by name: wider
// arrays of the first import stay as they are, the new line's elements past
// its own sites read as missing, and the first line keeps its values.
TEST_F(MtEdiWriterTest, ASecondImportReusesTheColumnsOfTheFirst)
{
    sites["a.edi"] = MakeSite(MtEdiDataType::ResistivityPhase, 5, {kCompZXY}, "A");
    ASSERT_EQ(Run({"a.edi"}, MtEdiDataType::ResistivityPhase).outcome, MtEdiImportResult::Written);
    // Five scalars and seven arrays of five elements make 40 columns. The second import must find
    // all of them by name and add none.
    const int columns = db.GetChannelCount();
    sites["b.edi"] = MakeSite(MtEdiDataType::ResistivityPhase, 3, {kCompZXY}, "B");
    MtEdiColumns second;
    second.lineName = QStringLiteral("L2");
    const MtEdiImportResult r = Run({"b.edi"}, MtEdiDataType::ResistivityPhase, second);
    ASSERT_EQ(r.outcome, MtEdiImportResult::Written);
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(db.GetChannelCount(), columns);
    EXPECT_EQ(Array("Frequency").size(), 5u);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Element(0, "Frequency", k), std::vector<double>{10.0 * (k + 1)});
        EXPECT_EQ(Element(1, "Frequency", k), std::vector<double>{k < 3 ? 10.0 * (k + 1) : kMtNull});
        EXPECT_EQ(Element(1, N(kPhaseXY), k), std::vector<double>{k < 3 ? V(kPhaseXY, k) : kMtNull});
    }
    EXPECT_EQ(zrimporttest::Texts(db, 0, "Serial ID"), QStringList{"A"});
    EXPECT_EQ(zrimporttest::Texts(db, 1, "Serial ID"), QStringList{"B"});
}
