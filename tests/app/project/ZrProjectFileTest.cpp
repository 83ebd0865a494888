/*
 * Checks how a project is turned into file text and read back, from in-memory content through
 * Compose to bytes, through Save to disk, and through Load or Parse to a list of typed entries.
 * Many tests stay in memory and hand Parse a Probe that answers "does this path exist", so made-up
 * paths such as /p/proj work; the others use a scratch folder and real files. Entries are
 * ZrFileParam triples of kind, value and state, and ParseDatabaseValue and ParseChartParam split
 * the values further. The message language is shared by all tests and is set to 1 around each one,
 * because many tests look for English text in the error.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include "TestSupport.h"
#include "ProjectTestSupport.h"
#include "app/project/ZrProjectFile.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"

using zr::ZrProjectFile;

using projecttest::Bytes;
using projecttest::ReadAll;
using projecttest::WriteAll;

namespace {

// The single byte only makes the file exist, which is enough where a test needs a path to be
// found. Missing parent folders are made by WriteAll.
bool Touch(const QString& path)
{
    return WriteAll(path, "x");
}

// Gives the drawing settings fixed values so that they can be recognised in the text: every group
// made here ends in 1,2,3,4,5,6,7,8,1,2.500000,9. The expected strings of the layout and
// round-trip tests hold that tail, so a change here must be made there too.
zr::ZrProjectChartGroup Group(int row, std::vector<int> channels, std::vector<std::int32_t> colors)
{
    zr::ZrProjectChartGroup g;
    g.row = row;
    g.channels = std::move(channels);
    g.colors = std::move(colors);
    g.breakAtNull = 1;
    g.decimate = 2;
    g.lineType = 3;
    g.lineWidth = 4;
    g.curveType = 5;
    g.dataId = 6;
    g.symbol = 7;
    g.symbolSize = 8;
    g.log = 1;
    g.logBase = 2.5;
    g.yAxisLink = 9;
    return g;
}

// A probe that answers from fixed sets instead of the disk.
zr::ZrProjectProbe Probe(QStringList existing, QStringList leftovers = {})
{
    // The lambdas hold their own copies of the lists, so the returned probe stays usable after the
    // temporaries given to this function are gone.
    zr::ZrProjectProbe p;
    p.fileExists = [existing](const QString& path) { return existing.contains(path); };
    p.hasLeftoverCopy = [leftovers](const QString& path) { return leftovers.contains(path); };
    return p;
}

// Language 1 gives the English messages the tests search for, and one test switches to 0 for
// Chinese. Resetting in TearDown as well keeps that switch from leaking, even when an ASSERT ends
// the test early.
class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override { zr::SetLanguage(1); }
    void TearDown() override { zr::SetLanguage(1); }
};

} // namespace

// Pins the exact file text. A ChartParam value is path, '|', row, channel count, channels, colour
// count, colours, then eleven settings: 1,2,0,2,2,255,-16777216 reads as row 1, two channels (0
// and 2) and two colours. Files already saved depend on this order, so a failure here means the
// format has changed.
TEST_F(ProjectFileTest, WritesTheLayoutByteForByte)
{
    zr::ZrProjectContent c;
    zr::ZrProjectDatabase db;
    db.path = QStringLiteral("/p/proj/data/a.zdb");
    // Zero and -1 are written as they stand; the writer neither replaces nor clamps heights.
    db.heights = {100, 200, 0, 150, 0, -1};
    // Row 3 comes first in the list: the writer puts panes in row order.
    db.groups.push_back(Group(3, {4}, {}));
    db.groups.push_back(Group(1, {0, 2}, {255, -16777216}));
    c.databases.push_back(db);
    zr::ZrProjectDatabase outside;
    // This path starts with the same letters as /p/proj but lies in another folder, so it must
    // stay absolute. Its heights are left at their default and come out as six zeros.
    outside.path = QStringLiteral("/p/project2/b.zdb");
    c.databases.push_back(outside);
    c.grids << QStringLiteral("/p/proj/g.GRD");
    c.maps << QStringLiteral("/q/m.map");
    c.sections << QStringLiteral("/p/proj/s.sec");
    c.composites << QStringLiteral("/p/proj/c.com");
    c.scenes3D << QStringLiteral("/p/proj/x.3d");
    c.geoModels << QStringLiteral("/p/proj/m.geo");
    // The selected document is written absolute even though it lies in the project folder, while
    // the same path under [GRD] is cut to g.GRD.
    c.selected = QStringLiteral("/p/proj/g.GRD");
    // The Chinese text must come out as UTF-8, six bytes for its two characters. The CR LF in the
    // notes becomes one space, since a line break inside a value would start a new line in the
    // file.
    c.params = {QStringLiteral("Acme 测绘"), QStringLiteral("2024-05-01"), QStringLiteral("Li"),
                QStringLiteral("two\r\nlines")};

    QByteArray bytes;
    QString error;
    ASSERT_TRUE(ZrProjectFile::Compose(c, QStringLiteral("/p/proj/"), bytes, error)) << error.toStdString();

    // One header covers both databases, and each ChartParam line follows the database it belongs
    // to. The 3D section comes after the composites, so the section order does not follow the kind
    // numbers that the reader gives out.
    const QByteArray expected =
        "[Database]\r\n"
        "DatabaseFilePath=data/a.zdb|100,200,0,150,0,-1\r\n"
        "ChartParam=data/a.zdb|1,2,0,2,2,255,-16777216,1,2,3,4,5,6,7,8,1,2.500000,9\r\n"
        "ChartParam=data/a.zdb|3,1,4,0,1,2,3,4,5,6,7,8,1,2.500000,9\r\n"
        "DatabaseFilePath=/p/project2/b.zdb|0,0,0,0,0,0\r\n"
        "[GRD]\r\nGRDFilePath=g.GRD\r\n"
        "[MAP]\r\nMAPFilePath=/q/m.map\r\n"
        "[Section]\r\nSECFilePath=s.sec\r\n"
        "[Composite]\r\nCOMFilePath=c.com\r\n"
        "[3D]\r\n3DFilePath=x.3d\r\n"
        "[GeoModel]\r\nGeoModelFilePath=m.geo\r\n"
        "[Select]\r\nSelected=/p/proj/g.GRD\r\n"
        "[ProjectParam]\r\n"
        "ProjectCompany=Acme \xe6\xb5\x8b\xe7\xbb\x98\r\n"
        "ProjectCreateData=2024-05-01\r\n"
        "ProjectHandler=Li\r\n"
        "ProjectNotes=two lines\r\n"
        "[END]\r\n";
    // Short text is filled up with spaces to exactly one block. The size is asserted first, so the
    // two comparisons below split a buffer of known length into text and padding.
    ASSERT_EQ(bytes.size(), ZrProjectFile::kBlockSize);
    EXPECT_EQ(bytes.left(expected.size()), expected);
    EXPECT_EQ(bytes.mid(expected.size()), QByteArray(ZrProjectFile::kBlockSize - expected.size(), ' '));
}

// Sections that list documents are left out when there is nothing to list, while [Select],
// [ProjectParam] and [END] are written even with empty values.
TEST_F(ProjectFileTest, EmptyProjectWritesOnlyTheFixedSections)
{
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(ZrProjectFile::Compose({}, QStringLiteral("/p/"), bytes, error));
    // The four spaces at the end of the literal show that the padding starts straight after the
    // [END] line.
    EXPECT_TRUE(bytes.startsWith("[Select]\r\nSelected=\r\n[ProjectParam]\r\nProjectCompany=\r\n"
                                 "ProjectCreateData=\r\nProjectHandler=\r\nProjectNotes=\r\n[END]\r\n    "));
    EXPECT_EQ(bytes.size(), ZrProjectFile::kBlockSize);
}

// The block is a minimum size, not a maximum. Each grid line takes at least 35 bytes, so 2000 of
// them need over 70,000; the text then ends at [END] with no padding and still reads back in full.
TEST_F(ProjectFileTest, LargeProjectIsNotCutToTheBlock)
{
    zr::ZrProjectContent c;
    for (int i = 0; i < 2000; ++i)
        c.grids << QStringLiteral("/elsewhere/grid_%1.grd").arg(i);
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(ZrProjectFile::Compose(c, QStringLiteral("/p/"), bytes, error));
    EXPECT_GT(bytes.size(), ZrProjectFile::kBlockSize);
    EXPECT_TRUE(bytes.endsWith("[END]\r\n"));
    zr::ZrProjectReadResult r;
    // The probe knows no files, yet all 2000 entries are expected: a document that cannot be found
    // is reported, not dropped.
    ASSERT_TRUE(ZrProjectFile::Parse(bytes, QStringLiteral("/p/"), Probe({}), r, error));
    ASSERT_EQ(r.entries.size(), 2000u);
    EXPECT_EQ(r.entries.back().value, QStringLiteral("/elsewhere/grid_1999.grd"));
}

// Unlike the notes, a path cannot have its line break replaced, because it would then name another
// file. Compose refuses the whole project and leaves the output empty.
TEST_F(ProjectFileTest, PathWithLineBreakIsRefused)
{
    zr::ZrProjectContent c;
    // Written as it is, this path would become two lines, and the second would be read as a
    // Selected key of its own.
    c.maps << QStringLiteral("/p/a\nSelected=/etc/x.map");
    QByteArray bytes;
    QString error;
    EXPECT_FALSE(ZrProjectFile::Compose(c, QStringLiteral("/p/"), bytes, error));
    EXPECT_TRUE(error.contains(QStringLiteral("line break")));
    EXPECT_TRUE(bytes.isEmpty());
}

// A path is shortened only when the folder matches whole names from its start. The folder may be
// given with or without its final slash, so /p/proj must still not match /p/project2. An empty
// folder leaves the path whole.
TEST_F(ProjectFileTest, StoredPathCutsOnlyAtAFolderBoundary)
{
    const struct {
        const char* path;
        const char* folder;
        const char* stored;
    } cases[] = {
        {"/p/proj/a.zdb", "/p/proj/", "a.zdb"},
        {"/p/proj/sub/b.grd", "/p/proj", "sub/b.grd"},
        {"/p/project2/x.grd", "/p/proj/", "/p/project2/x.grd"},
        {"/p/project2/x.grd", "/p/proj", "/p/project2/x.grd"},
        {"/other/p/proj/x.grd", "/p/proj/", "/other/p/proj/x.grd"},  // no cut "wherever it occurs"
        {"/P/Proj/a.zdb", "/p/proj/", "/P/Proj/a.zdb"},              // case-sensitive names
        {"C:\\data\\a.zdb", "/p/proj/", "C:\\data\\a.zdb"},
        {"/p/proj/a.zdb", "", "/p/proj/a.zdb"},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(ZrProjectFile::StoredPath(QString::fromUtf8(t.path), QString::fromUtf8(t.folder)),
                  QString::fromUtf8(t.stored))
            << t.path << " in " << t.folder;
    }
}

// The way back from StoredPath. A relative value has its backslashes turned and is joined to the
// folder, with ".." worked out: ..\shared\c.map in /p/proj/ gives /p/shared/c.map. Drive and share
// paths keep their spelling so that they can be written back unchanged, and an empty value stays
// empty instead of becoming the folder itself.
TEST_F(ProjectFileTest, ResolvePathReadsWindowsPaths)
{
    const struct {
        const char* stored;
        const char* resolved;
    } cases[] = {
        {"a.zdb", "/p/proj/a.zdb"},
        {"sub\\b.grd", "/p/proj/sub/b.grd"},          // backslash is a separator
        {"..\\shared\\c.map", "/p/shared/c.map"},
        {"/abs/d.map", "/abs/d.map"},
        {"C:\\Survey\\e.grd", "C:\\Survey\\e.grd"},   // kept as given: not on this system
        {"d:/Survey/e.grd", "d:/Survey/e.grd"},
        {"\\\\server\\share\\f.map", "\\\\server\\share\\f.map"},  // a share is not relative
        {"", ""},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(ZrProjectFile::ResolvePath(QString::fromUtf8(t.stored), QStringLiteral("/p/proj/")),
                  QString::fromUtf8(t.resolved))
            << t.stored;
    }
}

// Composes one document of each kind and parses the result, checking order, kinds and states.
// Kinds are 0 database, 1 chart group, 2 grid, 3 map, 4 3D scene, 5 section, 6 composite and 7 geo
// model.
TEST_F(ProjectFileTest, RoundTripGivesEntriesInWrittenOrder)
{
    zr::ZrProjectContent c;
    zr::ZrProjectDatabase db;
    // A value put together with chained QString::arg calls would have these marks filled in by
    // later arguments, which would spoil the path.
    db.path = QStringLiteral("/p/proj/a%1%2.zdb");  // '%' is plain text
    db.heights = {1, 2, 3, 4, 5, 6};
    db.groups = {Group(1, {0, 1}, {255, 65280}), Group(5, {3}, {})};
    c.databases.push_back(db);
    c.grids << QStringLiteral("/p/proj/g,1.grd");  // a comma in a path
    c.maps << QStringLiteral("/p/proj/m.map");
    c.scenes3D << QStringLiteral("/p/proj/s.3d");
    c.sections << QStringLiteral("/p/proj/sec.sec");
    c.composites << QStringLiteral("/p/proj/com.com");
    c.geoModels << QStringLiteral("/p/proj/geo.gm");
    c.selected = QStringLiteral("/p/proj/m.map");
    c.params = {QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("h"), QStringLiteral("n")};

    QByteArray bytes;
    QString error;
    ASSERT_TRUE(ZrProjectFile::Compose(c, QStringLiteral("/p/proj/"), bytes, error));
    zr::ZrProjectReadResult r;
    // The composite is left out of the existing files on purpose, and the database is also listed
    // as having a leftover copy, so one parse yields all three states.
    const auto probe = Probe({QStringLiteral("/p/proj/a%1%2.zdb"), QStringLiteral("/p/proj/g,1.grd"),
                              QStringLiteral("/p/proj/m.map"), QStringLiteral("/p/proj/s.3d"),
                              QStringLiteral("/p/proj/sec.sec"), QStringLiteral("/p/proj/geo.gm")},
                             {QStringLiteral("/p/proj/a%1%2.zdb")});
    ASSERT_TRUE(ZrProjectFile::Parse(bytes, QStringLiteral("/p/proj/"), probe, r, error)) << error.toStdString();

    // The last number is the state: 0 for found, 1 for found with a leftover copy, 2 for missing.
    // Chart groups carry 0 even when their database has another state. Kinds 5 and 6 stand before
    // 4 because entries keep the order of the lines in the file.
    const std::vector<ZrFileParam> expected = {
        {0, QStringLiteral("/p/proj/a%1%2.zdb|1,2,3,4,5,6"), 1},
        {1, QStringLiteral("/p/proj/a%1%2.zdb|1,2,0,1,2,255,65280,1,2,3,4,5,6,7,8,1,2.500000,9"), 0},
        {1, QStringLiteral("/p/proj/a%1%2.zdb|5,1,3,0,1,2,3,4,5,6,7,8,1,2.500000,9"), 0},
        {2, QStringLiteral("/p/proj/g,1.grd"), 0},
        {3, QStringLiteral("/p/proj/m.map"), 0},
        {5, QStringLiteral("/p/proj/sec.sec"), 0},
        {6, QStringLiteral("/p/proj/com.com"), 2},
        {4, QStringLiteral("/p/proj/s.3d"), 0},
        {7, QStringLiteral("/p/proj/geo.gm"), 0},
    };
    EXPECT_EQ(r.entries, expected);
    EXPECT_EQ(r.selected, c.selected);
    EXPECT_EQ(r.company, QStringLiteral("c"));
    EXPECT_EQ(r.createDate, QStringLiteral("d"));
    EXPECT_EQ(r.handler, QStringLiteral("h"));
    EXPECT_EQ(r.notes, QStringLiteral("n"));

    // The values split back into what was written.
    QString path;
    std::optional<std::array<int, 6>> heights;
    ASSERT_TRUE(ZrProjectFile::ParseDatabaseValue(r.entries[0].value, path, heights));
    EXPECT_EQ(path, db.path);
    // Reading an empty optional is undefined, so this must stop the test before the values are
    // compared.
    ASSERT_TRUE(heights);
    EXPECT_EQ(*heights, db.heights);
    zr::ZrProjectChartGroup g;
    ASSERT_TRUE(ZrProjectFile::ParseChartParam(r.entries[1].value, path, g));
    EXPECT_EQ(path, db.path);
    EXPECT_EQ(g, db.groups[0]);
    // The same g is filled again on purpose. It still holds two channels and two colours, while
    // this group has one channel and no colour, so a parser that added to the old lists would fail
    // the comparison.
    ASSERT_TRUE(ZrProjectFile::ParseChartParam(r.entries[2].value, path, g));
    EXPECT_EQ(g, db.groups[1]);
}

// Paths inside the project folder are stored relative, so renaming the folder must not break them.
// The map outside it is stored absolute and is found where it was.
TEST_F(ProjectFileTest, ProjectMovesWithItsFolder)
{
    zrtest::ScratchDir scratch;
    // The final slash matters, because the file paths below are made by plain joining.
    const QString proj = scratch.File(QStringLiteral("proj")) + QLatin1Char('/');
    const QString outside = scratch.File(QStringLiteral("shared/c.map"));
    ASSERT_TRUE(Touch(proj + QStringLiteral("a.zdb")));
    ASSERT_TRUE(Touch(proj + QStringLiteral("grids/g.grd")));
    ASSERT_TRUE(Touch(outside));

    zr::ZrProjectContent c;
    // The empty braces leave six zero heights and no chart groups, so this database gives one
    // entry and no ChartParam line.
    c.databases.push_back({proj + QStringLiteral("a.zdb"), {}, {}});
    c.grids << proj + QStringLiteral("grids/g.grd");
    c.maps << outside;
    c.selected = proj + QStringLiteral("grids/g.grd");
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(ZrProjectFile::Compose(c, proj, bytes, error));
    ASSERT_TRUE(ZrProjectFile::Save(proj + QStringLiteral("p.zr"), bytes, error)) << error.toStdString();

    const QString moved = scratch.File(QStringLiteral("moved/proj2")) + QLatin1Char('/');
    // A rename does not create the parent of its target, so "moved" has to exist first, while
    // proj2 must not exist yet.
    ASSERT_TRUE(QDir().mkpath(scratch.File(QStringLiteral("moved"))));
    ASSERT_TRUE(QDir().rename(proj, moved));

    zr::ZrProjectReadResult r;
    // With an empty probe Load looks at the real disk, which is why the touched files get state 0.
    ASSERT_TRUE(ZrProjectFile::Load(moved + QStringLiteral("p.zr"), moved, {}, r, error)) << error.toStdString();
    const std::vector<ZrFileParam> expected = {
        {0, moved + QStringLiteral("a.zdb|0,0,0,0,0,0"), 0},
        {2, moved + QStringLiteral("grids/g.grd"), 0},
        {3, outside, 0},  // stored absolute, found where it was
    };
    EXPECT_EQ(r.entries, expected);
    // The active document is stored absolute, so it names the old place.
    EXPECT_EQ(r.selected, proj + QStringLiteral("grids/g.grd"));
}

// Reads a file with backslash paths, drive and share paths, and notes in GBK instead of the UTF-8
// that Compose writes. Missing entries are then carried into new content to show that their paths
// survive the next save.
TEST_F(ProjectFileTest, ReadsAWindowsMadeFile)
{
    zrtest::ScratchDir scratch;
    const QString folder = scratch.Path() + QLatin1Char('/');
    ASSERT_TRUE(Touch(folder + QStringLiteral("data/a.zdb")));
    ASSERT_TRUE(Touch(folder + QStringLiteral("grids/g.grd")));
    const QByteArray gbkNotes = zr::UnicodeToGbk(QStringLiteral("重力测量"));
    QByteArray file = "[Database]\r\n"
                      "DatabaseFilePath=data\\a.zdb|120,300,100,100,100,100\r\n"
                      "ChartParam=data\\a.zdb|1,1,0,1,255,0,0,0,1,0,0,0,3,0,10.000000,0\r\n"
                      "[GRD]\r\n"
                      "GRDFilePath=grids\\g.grd\r\n"
                      "GRDFilePath=C:\\Survey\\other.grd\r\n"
                      "[MAP]\r\n"
                      "MAPFilePath=\\\\server\\share\\m.map\r\n"
                      "[Select]\r\n"
                      "Selected=C:\\Survey\\other.grd\r\n"
                      "[ProjectParam]\r\n"
                      "ProjectCompany=\r\n"
                      "ProjectNotes=" + gbkNotes + "\r\n"
                      "[END]\r\n";
    // Fills the text with spaces to one block, the same shape Compose gives a short project.
    file.append(ZrProjectFile::kBlockSize - file.size(), ' ');
    ASSERT_TRUE(WriteAll(folder + QStringLiteral("p.zr"), file));

    zr::ZrProjectReadResult r;
    QString error;
    ASSERT_TRUE(ZrProjectFile::Load(folder + QStringLiteral("p.zr"), folder, {}, r, error)) << error.toStdString();
    // Only the path in front of the '|' is resolved; the numbers behind it are passed on as text.
    // The drive and share paths are not found here and get state 2 with their backslashes kept.
    const std::vector<ZrFileParam> expected = {
        {0, folder + QStringLiteral("data/a.zdb|120,300,100,100,100,100"), 0},
        {1, folder + QStringLiteral("data/a.zdb|1,1,0,1,255,0,0,0,1,0,0,0,3,0,10.000000,0"), 0},
        {2, folder + QStringLiteral("grids/g.grd"), 0},
        {2, QStringLiteral("C:\\Survey\\other.grd"), 2},
        {3, QStringLiteral("\\\\server\\share\\m.map"), 2},
    };
    EXPECT_EQ(r.entries, expected);
    EXPECT_EQ(r.selected, QStringLiteral("C:\\Survey\\other.grd"));
    EXPECT_EQ(r.company, QString());
    EXPECT_EQ(r.notes, QStringLiteral("重力测量"));
    // ProjectCompany has a line with no value and gives an empty string, while ProjectHandler has
    // no line and stays unset. Callers can tell the two cases apart.
    EXPECT_FALSE(r.handler.has_value());

    // Written back, the Windows paths stay as they were.
    zr::ZrProjectContent c;
    // Only the two entries with state 2 are kept, so the new content has no database and the
    // composed text starts at [GRD].
    zr::ZrProjectFile::AppendMissing(zr::ZrProjectFile::MissingEntries(r.entries), c);
    QByteArray bytes;
    ASSERT_TRUE(ZrProjectFile::Compose(c, folder, bytes, error));
    EXPECT_TRUE(bytes.startsWith("[GRD]\r\nGRDFilePath=C:\\Survey\\other.grd\r\n"
                                 "[MAP]\r\nMAPFilePath=\\\\server\\share\\m.map\r\n"));
}

// Shows what the reader puts up with. A key counts wherever it stands, even before the first
// section header, and spaces around a line are dropped. Unknown or empty lines are skipped, and
// [END] in any case stops the reading.
TEST_F(ProjectFileTest, ReaderEdgeCases)
{
    const QString folder = QStringLiteral("/p/proj/");
    const QByteArray file = "  grdfilepath=g.grd  \r\n"            // keys in any case, anywhere
                            "[Whatever]\r\n"
                            "no equals sign here\r\n"
                            "Unknown=1\r\n"
                            "\r\n"
                            "\t\r\n"
                            "Selected=\r\n"                         // selects nothing
                            "MAPFilePath=\r\n"                      // names nothing
                            "mapFILEpath=m.map\n"                   // a bare LF ends a line too
                            "[end]\r\n"
                            "SECFilePath=after.sec\r\n"            // never read
                            "ProjectCompany=after\r\n";
    zr::ZrProjectReadResult r;
    QString error;
    // Only the grid is known to the probe, so the map comes back with state 2.
    ASSERT_TRUE(ZrProjectFile::Parse(file, folder, Probe({QStringLiteral("/p/proj/g.grd")}), r, error));
    const std::vector<ZrFileParam> expected = {
        {2, QStringLiteral("/p/proj/g.grd"), 0},
        {3, QStringLiteral("/p/proj/m.map"), 2},
    };
    EXPECT_EQ(r.entries, expected);
    EXPECT_TRUE(r.selected.isEmpty());
    // Its line stands behind [end], so the company must stay unset and not just empty.
    EXPECT_FALSE(r.company.has_value());
    EXPECT_FALSE(r.notes.has_value());
}

// Text without [END] normally counts as cut short. Blank content is the exception: a block of
// spaces or no bytes at all is a valid project with no entries.
TEST_F(ProjectFileTest, NewProjectOfSpacesOnlyIsEmpty)
{
    zr::ZrProjectReadResult r;
    QString error;
    ASSERT_TRUE(ZrProjectFile::Parse(QByteArray(ZrProjectFile::kBlockSize, ' '), QStringLiteral("/p/"), Probe({}), r,
                                     error));
    EXPECT_TRUE(r.entries.empty());
    ASSERT_TRUE(ZrProjectFile::Parse(QByteArray(), QStringLiteral("/p/"), Probe({}), r, error));
    EXPECT_TRUE(r.entries.empty());
}

// Each kind of damage must give its own message, with the file name in it, and leave no partial
// result behind.
TEST_F(ProjectFileTest, DamagedFilesAreRefusedWithAMessage)
{
    const QByteArray longLine = "GRDFilePath=" + QByteArray(ZrProjectFile::kMaxLineBytes + 10, 'a') + "\r\n[END]\r\n";
    const struct {
        const char* name;
        // The binary case needs Bytes, because building a QByteArray from a plain pointer stops at
        // the first NUL and would lose the rest of the text, [END] included.
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"cut short", "[GRD]\r\nGRDFilePath=a.grd\r\n[Select]\r\nSelec", "ends before"},
        {"binary", Bytes("GRDFilePath=a.grd\r\n\x7f" "ELF\x02\x01\x00\x00\x00garbage\r\n[END]\r\n"), "binary"},
        {"line too long", longLine, "too long"},
    };
    for (const auto& t : cases) {
        zr::ZrProjectReadResult r;
        // Old content is put in first, so the check below proves that a failed parse clears the
        // result and does not just leave it alone.
        r.selected = QStringLiteral("stale");
        QString error;
        EXPECT_FALSE(ZrProjectFile::Parse(t.bytes, QStringLiteral("/p/"), Probe({}), r, error, QStringLiteral("p.zr")))
            << t.name;
        EXPECT_TRUE(error.contains(QLatin1String(t.message))) << t.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("p.zr"))) << t.name;
        EXPECT_TRUE(r.entries.empty() && r.selected.isEmpty()) << t.name;
    }
    // The same damage must also be reported in Chinese. TearDown sets the language back.
    zr::SetLanguage(0);
    zr::ZrProjectReadResult r;
    QString error;
    EXPECT_FALSE(ZrProjectFile::Parse(cases[0].bytes, QStringLiteral("/p/"), Probe({}), r, error));
    EXPECT_TRUE(error.contains(QStringLiteral("已损坏")));
}

TEST_F(ProjectFileTest, LoadReadsLinesOfAnyLengthUpToTheLimit)
{
    zrtest::ScratchDir scratch;
    const QString path = scratch.File(QStringLiteral("long.zr"));
    const qint64 limit = ZrProjectFile::kMaxLineBytes;
    // Lines spanning many read blocks, one of exactly the limit, the last
    // without its line end; one byte more is refused.
    const QByteArray atLimit = "Unknown=" + QByteArray(limit - 8, 'y');
    // "Unknown=" takes 8 bytes, so the first pass has a line of exactly kMaxLineBytes and must
    // load; the line end is not counted. The second pass adds one byte and must be refused.
    for (const qint64 extra : {qint64(0), qint64(1)}) {
        SCOPED_TRACE(extra);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The key is unknown on purpose: the line has to be read to its end but adds no entry.
        f.write("[GRD]\r\nUnknown=" + QByteArray(10000, 'x') + "\r\n");
        f.write(atLimit + QByteArray(extra, 'z') + "\n");
        f.write("[END]");
        // Closing writes out what QFile still buffers, so Load sees the whole file.
        f.close();
        zr::ZrProjectReadResult r;
        QString error;
        EXPECT_EQ(ZrProjectFile::Load(path, scratch.Path(), {}, r, error), extra == 0) << error.toStdString();
        if (extra)
            EXPECT_TRUE(error.contains(QStringLiteral("too long"))) << error.toStdString();
    }
}

TEST_F(ProjectFileTest, LoadRefusesDamagedFilesOnDisk)
{
    zrtest::ScratchDir scratch;
    // A file of the 16 MiB limit's size plus one line: refused without reading
    // more than the limit.
    const QString huge = scratch.File(QStringLiteral("huge.zr"));
    {
        // The inner block closes the file before Load opens it. Each line has 1008 bytes before
        // its LF, far below the line limit, so the total size is the only reason to refuse.
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray line = "Unknown=" + QByteArray(1000, 'x') + "\n";
        // The loop ends only once the total is above the limit. At 16 MiB, or 16,777,216 bytes,
        // 16,628 lines of 1009 bytes are written, 436 bytes too many.
        for (qint64 written = 0; written <= ZrProjectFile::kMaxProjectBytes; written += line.size())
            ASSERT_EQ(f.write(line), line.size());
    }
    zr::ZrProjectReadResult r;
    QString error;
    EXPECT_FALSE(ZrProjectFile::Load(huge, scratch.Path(), {}, r, error));
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();

    EXPECT_FALSE(ZrProjectFile::Load(scratch.File(QStringLiteral("absent.zr")), scratch.Path(), {}, r, error));
    EXPECT_TRUE(error.contains(QStringLiteral("Failed to open"))) << error.toStdString();
    EXPECT_FALSE(ZrProjectFile::Load(scratch.Path(), scratch.Path(), {}, r, error));  // a folder
}

// A value needs row, channel count, colour count, at least one channel and eleven settings, so the
// shortest good one has 15 items. Rows run from 1 to 5. The counts come from the file, so they
// must be checked against the items really there before use; with 2147483647, even adding one
// would overflow an int.
TEST_F(ProjectFileTest, DamagedValuesAreDropped)
{
    const struct {
        const char* value;
        bool ok;
    } cases[] = {
        {"a.zdb|1,1,0,0,0,0,0,0,0,0,0,0,0,10.0,0", true},
        {"a.zdb|1,1,0,0,0,0,0,0,0,0,0,0,0,10.0", false},              // one item short
        {"a.zdb|1,2147483647,0,0,0,0,0,0,0,0,0,0,0,10.0,0", false},   // channel count beyond the line
        {"a.zdb|1,1,0,2147483647,0,0,0,0,0,0,0,0,0,10.0,0", false},   // colour count beyond the line
        {"a.zdb|1,1,0,-1,0,0,0,0,0,0,0,0,0,10.0,0", false},
        {"a.zdb|1,0,0,0,0,0,0,0,0,0,0,0,0,10.0,0", false},            // no channel
        {"a.zdb|1,-5,0,0,0,0,0,0,0,0,0,0,0,10.0,0", false},
        {"a.zdb|0,1,0,0,0,0,0,0,0,0,0,0,0,10.0,0", false},            // row 0 holds no pane
        {"a.zdb|6,1,0,0,0,0,0,0,0,0,0,0,0,10.0,0", false},
        {"1,1,0,0,0,0,0,0,0,0,0,0,0,10.0,0", false},                  // no path
        {"", false},
    };
    for (const auto& t : cases) {
        QString path;
        zr::ZrProjectChartGroup g;
        EXPECT_EQ(ZrProjectFile::ParseChartParam(QString::fromUtf8(t.value), path, g), t.ok) << t.value;
    }

    // Bad heights do not cost the document: the path is still returned and the call succeeds, but
    // heights stays unset unless six numbers are there.
    const struct {
        const char* value;
        bool hasHeights;
    } dbCases[] = {
        {"a.zdb|1,2,3,4,5,6", true},
        {"a.zdb|1,2,3,4,5", false},  // five heights are not applied
        {"a.zdb|", false},
        {"a.zdb", false},
    };
    for (const auto& t : dbCases) {
        QString path;
        std::optional<std::array<int, 6>> heights;
        EXPECT_TRUE(ZrProjectFile::ParseDatabaseValue(QString::fromUtf8(t.value), path, heights)) << t.value;
        EXPECT_EQ(path, QStringLiteral("a.zdb"));
        EXPECT_EQ(heights.has_value(), t.hasHeights) << t.value;
    }
}

// Documents that could not be opened must not vanish from the project at the next save.
// MissingEntries picks them from what was read, and AppendMissing adds them to the content of the
// open ones.
TEST_F(ProjectFileTest, MissingDocumentsAreWrittenAgain)
{
    const std::vector<ZrFileParam> read = {
        {0, QStringLiteral("/p/open.zdb|1,1,1,1,1,1"), 0},
        {1, QStringLiteral("/p/open.zdb|1,1,0,0,0,0,0,0,0,0,0,0,0,10.000000,0"), 0},
        {0, QStringLiteral("/p/gone.zdb|5,6,7,8,9,10"), 2},
        {1, QStringLiteral("/p/gone.zdb|2,1,3,0,0,0,0,0,0,0,0,0,0,10.000000,0"), 0},
        {2, QStringLiteral("/p/gone.grd"), 2},
        {2, QStringLiteral("/p/open.grd"), 0},
        {7, QStringLiteral("/p/gone.gm"), 2},
    };
    const auto kept = ZrProjectFile::MissingEntries(read);
    // The four are gone.zdb, its chart group, gone.grd and gone.gm. The chart group has state 0
    // itself and is kept because its database is missing; the one of open.zdb is left out, since
    // the open database supplies its own.
    ASSERT_EQ(kept.size(), 4u);

    zr::ZrProjectContent c;
    c.databases.push_back({QStringLiteral("/p/open.zdb"), {1, 1, 1, 1, 1, 1}, {}});
    c.grids << QStringLiteral("/p/open.grd");
    ZrProjectFile::AppendMissing(kept, c);
    ZrProjectFile::AppendMissing(kept, c);  // twice: nothing listed twice
    ASSERT_EQ(c.databases.size(), 2u);
    EXPECT_EQ(c.databases[1].path, QStringLiteral("/p/gone.zdb"));
    EXPECT_EQ(c.databases[1].heights, (std::array<int, 6>{5, 6, 7, 8, 9, 10}));
    // One group after two calls shows that chart groups are not repeated either. Its value 2,1,3,0
    // means row 2, one channel (3) and no colours.
    ASSERT_EQ(c.databases[1].groups.size(), 1u);
    EXPECT_EQ(c.databases[1].groups[0].channels, std::vector<int>{3});
    EXPECT_EQ(c.grids, (QStringList{QStringLiteral("/p/open.grd"), QStringLiteral("/p/gone.grd")}));
    EXPECT_EQ(c.geoModels, QStringList{QStringLiteral("/p/gone.gm")});
}

TEST_F(ProjectFileTest, SaveReplacesTheWholeFile)
{
    zrtest::ScratchDir scratch;
    const QString path = scratch.File(QStringLiteral("p.zr"));
    // An older, longer file: none of its tail survives.
    ASSERT_TRUE(WriteAll(path, QByteArray(30000, 'o')));
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(ZrProjectFile::Compose({}, scratch.Path(), bytes, error));
    ASSERT_TRUE(ZrProjectFile::Save(path, bytes, error)) << error.toStdString();
    EXPECT_EQ(ReadAll(path), bytes);
    // Hidden files are listed too, so a temporary file left behind by Save would show up here.
    EXPECT_EQ(QDir(scratch.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.zr")});
}

// Both cases fail because of what lies at the path, not because of permissions, and whatever was
// there before must be untouched.
TEST_F(ProjectFileTest, FailedSaveLeavesTheOldFile)
{
    zrtest::ScratchDir scratch;
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(ZrProjectFile::Compose({}, scratch.Path(), bytes, error));

    // A folder that is a file cannot hold the project (works as root too).
    const QString notFolder = scratch.File(QStringLiteral("file"));
    ASSERT_TRUE(WriteAll(notFolder, "old"));
    EXPECT_FALSE(ZrProjectFile::Save(notFolder + QStringLiteral("/p.zr"), bytes, error));
    EXPECT_TRUE(error.contains(QStringLiteral("Failed to save the project file"))) << error.toStdString();
    EXPECT_EQ(ReadAll(notFolder), QByteArray("old"));

    // A folder with the project's name.
    const QString dirPath = scratch.File(QStringLiteral("dir.zr"));
    ASSERT_TRUE(QDir().mkdir(dirPath));
    // A file cannot take the place of a folder, so the save must fail and the folder must remain.
    EXPECT_FALSE(ZrProjectFile::Save(dirPath, bytes, error));
    EXPECT_TRUE(QFileInfo(dirPath).isDir());
}

// p.zr itself stays writable here; only its folder refuses new files. The save is expected to fail
// instead of falling back to writing over the old file, where a break halfway would lose the
// project.
TEST_F(ProjectFileTest, FailedSaveInReadOnlyFolderLeavesTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    zrtest::ScratchDir scratch;
    const QString folder = scratch.File(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/p.zr");
    ASSERT_TRUE(WriteAll(path, "old project"));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(ZrProjectFile::Compose({}, folder, bytes, error));
    EXPECT_FALSE(ZrProjectFile::Save(path, bytes, error));
    // Write permission is given back before the checks, because p.zr cannot be removed from the
    // folder without it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), QByteArray("old project"));
}
