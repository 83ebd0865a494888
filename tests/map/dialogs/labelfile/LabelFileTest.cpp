// Labels from a comma-separated text file: the header and its proposed
// columns, the comma split, the rows (remarks, short rows, non-numeric
// coordinates), the features on the page and its history, the dialog's
// checks and messages, and the command on a map window.
#include "map/dialogs/MapImportCommands.h"
#include "map/dialogs/labelfile/CDlgFileToAnnote.h"
#include "map/dialogs/labelfile/LabelFileRead.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zr::labelfile::LabelColumns;
using zr::labelfile::LabelFileStatus;
using zr::model::CBaseGroup;

namespace {

// Writes the bytes as given: without the text flag no line ending is translated, so a fixture's
// "\r\n" and "\n" reach the reader unchanged. The QFile closes and flushes when it goes out of
// scope, so the returned path can be read at once. EXPECT is used because ASSERT needs a function
// that returns void.
QString LabelFileWrite(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

// Remarks, blank lines and a one-field line before the header; a repeated
// header, an empty X and a short row among the data.
const char* const kLabelFileStations = "| stations of the ground survey\r\n"
                                       "\r\n"
                                       "title only\r\n"
                                       "Name,X,Y,Value\r\n"
                                       "S1,100.5,200,12.3456\r\n"
                                       "|S9,1,1,1\r\n"
                                       "A-12,101,201,A-12\r\n"
                                       "Name,X,Y,Value\r\n"
                                       "S3,,202,7\r\n"
                                       "S4,103\r\n"
                                       "   \r\n"
                                       "S5, 104 , 204 ,-3\r\n";

} // namespace

TEST(LabelFileRead, HeaderProposesTheColumns)
{
    // The expected triple is the X, Y and value column as zero-based indexes, with -1 for none.
    // For X1,X2,Y the first match takes X at 0 and Y is at 2; column 0 is taken, so the value
    // falls to the last free column, 1.
    struct Case {
        QStringList header;
        LabelColumns expected;
    } const cases[] = {
        {{"Name", "X", "Y", "Value"}, {1, 2, 0}},       // the first column, neither X nor Y, stays the value
        {{"X", "Y", "Depth", "Grade"}, {0, 1, 3}},      // else the last one that is neither
        {{"LONX", "LATY"}, {0, 1, -1}},                 // no value column
        {{"Easting", "Northing", "Mag"}, {-1, -1, 0}},  // only an upper-case X or Y counts
        {{"XY", "YX", "v"}, {0, 1, 2}},                 // X first; a second X-name is not taken for Y
        {{"X1", "X2", "Y"}, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        // The header goes into the failure text, since a failed comparison of the column triples
        // does not tell which case it came from.
        SCOPED_TRACE(c.header.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(zr::labelfile::PreselectLabelColumns(c.header), c.expected);
    }
}

TEST(LabelFileRead, CommaSplitKeepsFieldsByPosition)
{
    // Position is what ties a field to its column, so an empty field in the middle must survive:
    // were "a,,b" to give two fields, b would move into the column before its own.
    struct Case {
        const char* line;
        QStringList fields;
    } const cases[] = {
        {"1.0, 2.0,", {"1.0", "2.0"}},          // a trailing comma gives no empty last field
        {"a,,b", {"a", "", "b"}},               // two commas in a row give an empty field
        {"a ,  b", {"a ", "b"}},                // spaces before a comma stay, after it go
        {"only", {"only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CDlgFileToAnnote::SplitFields(QString::fromLatin1(c.line)), c.fields);
    }
}

TEST(LabelFileRead, NumbersAreWrittenWithTheDecimalsAndTextStays)
{
    // The whole field must parse as a number to be reformatted, so "12abc" stays as it is, while "
    // 7 " parses in spite of its spaces and loses them. The decimal count is capped: a billion
    // decimals asked for 0.5 gives 20 digits, not a giant string.
    struct Case {
        const char* field;
        int decimals;
        const char* label;
    } const cases[] = {
        {"12.3456", 2, "12.35"}, {"A-12", 2, "A-12"}, {"-3", 1, "-3.0"},      {" 7 ", 3, "7.000"},
        {"1e3", 2, "1000.00"},   {"12abc", 2, "12abc"}, {"0.5", 1000000000, "0.50000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(zr::labelfile::FormatLabelValue(QString::fromLatin1(c.field), c.decimals),
                  QString::fromLatin1(c.label));
    }
}

// Of the data lines in the fixture, S1, A-12 and S5 become rows. The repeated header and S3 fail
// on their coordinates and are counted; the remark S9, the short S4 and the blank line are dropped
// without being counted.
TEST(LabelFileRead, RowsSkipRemarksShortRowsAndCountNonNumericCoordinates)
{
    QTemporaryDir dir;
    const QString path = LabelFileWrite(dir, QStringLiteral("stations.txt"), kLabelFileStations);

    const zr::labelfile::LabelHeader header = zr::labelfile::ReadLabelHeader(path);
    ASSERT_EQ(header.status, LabelFileStatus::Ok);
    // The remark, the blank line and "title only" come first in the file, so this shows that the
    // header is the first line with more than one field, not simply the first line.
    EXPECT_EQ(header.fields, (QStringList{"Name", "X", "Y", "Value"}));

    // The braces give the X, Y and value columns, and the last argument is the number of decimals
    // for numeric labels.
    const zr::labelfile::LabelRows read = zr::labelfile::ReadLabelRows(path, {1, 2, 3}, 2);
    ASSERT_EQ(read.status, LabelFileStatus::Ok);
    EXPECT_EQ(read.notNumeric, 2) << "the repeated header and the empty X";
    // This has to be an ASSERT, because the lines below index into the rows and would run past the
    // end of a shorter list.
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_DOUBLE_EQ(read.rows[0].x, 100.5);
    EXPECT_DOUBLE_EQ(read.rows[0].y, 200.0);
    EXPECT_EQ(read.rows[0].text, QStringLiteral("12.35"));
    EXPECT_EQ(read.rows[1].text, QStringLiteral("A-12"));
    // The split leaves a space after "104" and "204", so the conversion to a number has to accept
    // trailing spaces.
    EXPECT_DOUBLE_EQ(read.rows[2].x, 104.0);
    EXPECT_DOUBLE_EQ(read.rows[2].y, 204.0);
    EXPECT_EQ(read.rows[2].text, QStringLiteral("-3.00"));

    // The value column by name: the first column.
    const zr::labelfile::LabelRows named = zr::labelfile::ReadLabelRows(path, {1, 2, 0}, 2);
    ASSERT_EQ(named.rows.size(), 3u);
    EXPECT_EQ(named.rows[1].text, QStringLiteral("A-12"));
    EXPECT_EQ(named.rows[2].text, QStringLiteral("S5"));

    EXPECT_EQ(zr::labelfile::ReadLabelHeader(dir.filePath(QStringLiteral("none.txt"))).status,
              LabelFileStatus::Missing);
    EXPECT_EQ(zr::labelfile::ReadLabelRows(dir.path(), {1, 2, 3}, 2).status, LabelFileStatus::Missing)
        << "a folder is no label file";
}

TEST(LabelFileRead, TextIsDecodedAndOverlongLinesDoNotStopTheFile)
{
    // The byte-order mark must be dropped before the header is split, or the first field would not
    // equal "X". In the GBK file the byte B2 cannot begin a UTF-8 character, so that label comes
    // out right only if the reader turns to the other encoding.
    QTemporaryDir dir;
    // UTF-8 with a byte-order mark, then a GBK file: the label "测点" both ways.
    QByteArray utf8 = "\xEF\xBB\xBFX,Y,Name\n1,2,\xE6\xB5\x8B\xE7\x82\xB9\n";
    QByteArray gbk = "X,Y,Name\n1,2,\xB2\xE2\xB5\xE3\n";
    // The second line is "1,1," plus the limit and ten more letters, so it passes the limit by 14
    // bytes. The line after it shows whether reading goes on properly behind the cut.
    QByteArray longLine = "X,Y,Name\n1,1," + QByteArray(zr::labelfile::kMaxLabelLineBytes + 10, 'a') + "\n3,4,end\n";
    for (const auto& [name, bytes] : {std::pair{"utf8.txt", utf8}, std::pair{"gbk.txt", gbk}}) {
        SCOPED_TRACE(name);
        const QString path = LabelFileWrite(dir, QString::fromLatin1(name), bytes);
        EXPECT_EQ(zr::labelfile::ReadLabelHeader(path).fields, (QStringList{"X", "Y", "Name"}));
        const auto read = zr::labelfile::ReadLabelRows(path, {0, 1, 2}, 2);
        ASSERT_EQ(read.rows.size(), 1u);
        EXPECT_EQ(read.rows[0].text, QString::fromUtf8("测点"));
    }
    const auto read = zr::labelfile::ReadLabelRows(LabelFileWrite(dir, QStringLiteral("long.txt"), longLine),
                                                   {0, 1, 2}, 2);
    // Exactly two rows: the cut-off tail of the long line must not turn up as a row of its own.
    ASSERT_EQ(read.rows.size(), 2u);
    // "1,1," uses four bytes of the limit, which leaves at most the limit less 4 for the text. The
    // lower bound allows one byte less.
    EXPECT_GE(read.rows[0].text.size(), zr::labelfile::kMaxLabelLineBytes - 5) << "cut at the limit";
    EXPECT_LE(read.rows[0].text.size(), zr::labelfile::kMaxLabelLineBytes - 4);
    EXPECT_EQ(read.rows[1].text, QStringLiteral("end"));
}

TEST(LabelFileRead, GroupIsNamedAfterTheFile)
{
    // Only the last extension goes, so "a.b.txt" gives "a.b", and a dot in a folder name does not
    // count. Backslashes separate folders too, whatever platform the test runs on, and the
    // extension may be in upper case.
    struct Case {
        const char* path;
        const char* name;
    } const cases[] = {{"/d/stations.txt", "stations"}, {"/d/a.b.txt", "a.b"}, {"/d.x/plain", "plain"},
                       {"C:\\survey\\Grades.TXT", "Grades"}};
    for (const Case& c : cases)
        EXPECT_EQ(zr::labelfile::LabelGroupName(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
}

TEST(LabelFileLayer, EachRowGivesARedCircleAndAMeasuredLabel)
{
    zr::model::ZrBasemap page;
    // The scale is set before the labels are added, because the text box checked below is in map
    // units and depends on it.
    page.SetScale(100.0, 100.0);
    const std::vector<zr::labelfile::LabelRow> rows = {{1000.0, 2000.0, "12.35"}, {1100.0, 2100.0, "A-12"}};
    CBaseGroup* g = zr::labelfile::AddLabelsToPage(nullptr, page, QStringLiteral("stations"), rows, 3.5);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(page.FindGroup(QStringLiteral("stations")), g);
    EXPECT_EQ(g->GetCoordKind(), zr::model::kCoordData);
    EXPECT_EQ(g->GetViewName(), QStringLiteral("Data"));
    ASSERT_EQ(g->GetPointCount(), 2);
    ASSERT_EQ(g->GetAnnoteCount(), 2);
    // The index is zero-based, so this is the point of the second row; the label checked further
    // down is that of the first row.
    const zr::model::D2PointFeature* p = g->GetPoint(1);
    EXPECT_DOUBLE_EQ(p->x, 1100.0);
    EXPECT_DOUBLE_EQ(p->y, 2100.0);
    EXPECT_EQ(p->symbolCode, -1);
    EXPECT_FLOAT_EQ(p->size, 2.0f);
    EXPECT_GT(p->halfSize, 0.0f) << "the drawing size comes from the size";
    // Red is the low byte of these colour values, so 0x0000FF is red and 0 is black.
    EXPECT_EQ(p->fillColor, 0x0000FF);
    EXPECT_EQ(p->lineColor, 0);
    zr::model::D2AnnoteFeature* a = g->GetAnnote(0);
    EXPECT_EQ(a->GetText(), QStringLiteral("12.35"));
    EXPECT_DOUBLE_EQ(a->x, 1000.0);
    EXPECT_DOUBLE_EQ(a->size, 3.5);
    // With this anchor the text is centred on the point's X and hangs below its Y, which the box
    // checks below confirm.
    EXPECT_EQ(a->anchor, 0);
    // The box is in map units around the middle of the text's top edge.
    const zr::model::D2DBox box = a->CachedBoundRect();
    EXPECT_FALSE(box.IsEmpty());
    // The tolerance of 1.0 is in map units, which is a tenth of a millimetre at this scale.
    EXPECT_NEAR((box.xmin + box.xmax) / 2, 1000.0, 1.0);
    EXPECT_NEAR(box.ymax, 2000.0, 1.0);
    // 50 map units are half a centimetre here. A box measured in paper units instead of map units
    // would be far too small to pass.
    EXPECT_GT(box.xmax - box.xmin, 50.0) << "a few millimetres of text at 100 map units a centimetre";
}

// The first run creates the group and records that; the second finds it by name and appends its
// two rows, which makes four. Undoing the single record therefore takes the whole group away,
// including the labels of the second run.
TEST(LabelFileLayer, ASecondRunDoublesTheLabelsAndOnlyTheNewGroupIsRecorded)
{
    zr::model::ZrBasemap page;
    zr::model::ZrHtyStack* history = page.GetHistory();
    ASSERT_NE(history, nullptr);
    const std::vector<zr::labelfile::LabelRow> rows = {{1, 2, "a"}, {3, 4, "b"}};
    CBaseGroup* first = zr::labelfile::AddLabelsToPage(nullptr, page, QStringLiteral("st"), rows, 2.0);
    EXPECT_EQ(history->GetCount(), 1);
    CBaseGroup* second = zr::labelfile::AddLabelsToPage(nullptr, page, QStringLiteral("st"), rows, 2.0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(page.GetGroupCount(), 1);
    EXPECT_EQ(second->GetPointCount(), 4);
    EXPECT_EQ(second->GetAnnoteCount(), 4);
    EXPECT_EQ(history->GetCount(), 1) << "adding to a group there records nothing";
    history->Undo();
    EXPECT_EQ(page.FindGroup(QStringLiteral("st")), nullptr);
}

namespace {

// Opens a map window and installs the label command on its frame, so the tests reach the dialog
// through the command, as a user would.
class LabelFileDialogTest : public mapdlgtest::MapCommandTest {
protected:
    void SetUp() override
    {
        MapCommandTest::SetUp();
        // The document and frame used below exist only once the window is open. A fatal failure
        // inside the helper ends SetUp here instead of going on to null pointers.
        ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
        // Clears the flag after opening, so that a later IsModified shows what the labels did and
        // not what opening the window did.
        doc->SetModifiedFlag(false);
        zr::mapimport::InstallLabelFileCommands(*frame);
    }
    zr::model::ZrBasemap& Page() { return *doc->GetBasemap(); }

    CDlgFileToAnnote* OpenLabelDialog()
    {
        // The cast gives null if the command opened nothing or another kind of dialog. The failure
        // noted here does not stop the test, so callers assert on the pointer themselves before
        // using it.
        auto* dlg = qobject_cast<CDlgFileToAnnote*>(OpenByCommand(zr::labelfile::kCmdLabelingValuesByFile));
        EXPECT_NE(dlg, nullptr);
        return dlg;
    }
};

} // namespace

TEST_F(LabelFileDialogTest, BrowseFillsTheListsAndASecondFileReplacesThem)
{
    const QString stations = LabelFileWrite(dir, QStringLiteral("stations.txt"), kLabelFileStations);
    const QString grades = LabelFileWrite(dir, QStringLiteral("grades.txt"), "X,Y,Depth,Grade\n1,2,3,4\n");
    // QPointer turns null when the dialog is destroyed, so the test cannot be left holding a
    // dangling pointer.
    QPointer<CDlgFileToAnnote> dlg = OpenLabelDialog();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->TextSizeEdit()->text(), QStringLiteral("3.5"));
    EXPECT_EQ(dlg->DecimalsEdit()->text(), QStringLiteral("2"));
    EXPECT_TRUE(dlg->FileEdit()->text().isEmpty());

    // The answer has to be queued before OnBrowse, which takes it in place of a real file dialog.
    // The edit then shows just the file name, while FullPath keeps the folder too.
    zr::ZrUiScript::PushFileAnswer(stations);
    dlg->OnBrowse();
    EXPECT_EQ(dlg->FileEdit()->text(), QStringLiteral("stations.txt"));
    EXPECT_EQ(dlg->FullPath(), stations);
    EXPECT_EQ(dlg->XList()->count(), 4);
    EXPECT_EQ(dlg->XList()->currentText(), QStringLiteral("X"));
    EXPECT_EQ(dlg->YList()->currentText(), QStringLiteral("Y"));
    EXPECT_EQ(dlg->ValueList()->currentText(), QStringLiteral("Name"));

    zr::ZrUiScript::PushFileAnswer(grades);
    dlg->OnBrowse();
    // Both files have four columns, so lists that were added to would hold eight entries.
    EXPECT_EQ(dlg->ValueList()->count(), 4) << "replaced, not added to";
    EXPECT_EQ(dlg->ValueList()->currentText(), QStringLiteral("Grade"));

    // A file that has gone since: the lists stay, the user is told.
    ASSERT_TRUE(QFile::remove(grades));
    // Earlier messages are cleared so that the comparison below sees only what this ReadHeader
    // call shows.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg->ReadHeader(grades));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("The file %1 not found").arg(grades)});
    EXPECT_EQ(dlg->ValueList()->currentText(), QStringLiteral("Grade"));
    // The failed read leaves the dialog open, so the test closes it itself.
    dlg->reject();
}

TEST_F(LabelFileDialogTest, OkLabelsTheMapOnceEverythingIsThere)
{
    // Qt's number conversion accepts "nan", so a successful conversion is not enough for a
    // coordinate; the second row has to be left out as not numeric.
    const QString path = LabelFileWrite(dir, QStringLiteral("pair.txt"), "LONX,LATY\n10,20\nnan,21\n");
    QPointer<CDlgFileToAnnote> dlg = OpenLabelDialog();
    ASSERT_TRUE(dlg);
    // Typing the name skips OnBrowse, so the folder that it is joined to must be given here.
    dlg->SetFolder(dir.path());
    dlg->FileEdit()->setText(QStringLiteral("pair.txt"));
    ASSERT_TRUE(dlg->ReadHeader(path));
    EXPECT_EQ(dlg->ValueList()->currentIndex(), -1) << "neither column is a value column";

    zr::ZrUiScript::ClearRecords();
    // -1 is neither Accepted (1) nor Rejected (0), so if it is unchanged after accept() the dialog
    // has not finished.
    lastResult = -1;
    dlg->accept();
    EXPECT_EQ(lastResult, -1) << "still open";
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1) << "the check names the empty list";
    EXPECT_EQ(Page().FindGroup(QStringLiteral("pair")), nullptr);

    // A decimal count that is not a positive integer is refused too.
    dlg->ValueList()->setCurrentIndex(0);
    dlg->DecimalsEdit()->setText(QStringLiteral("0"));
    // Calling AddLabels directly tests the refusal by its return value, without going through
    // accept().
    EXPECT_FALSE(dlg->AddLabels());
    dlg->DecimalsEdit()->setText(QStringLiteral("1"));

    // A file gone by OK keeps the dialog open and the map as it was.
    dlg->FileEdit()->setText(QStringLiteral("gone.txt"));
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg->AddLabels());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("The file %1 not found").arg(dir.filePath(QStringLiteral("gone.txt")))});
    EXPECT_FALSE(doc->IsModified());

    dlg->FileEdit()->setText(QStringLiteral("pair.txt"));
    zr::ZrUiScript::ClearRecords();
    lastResult = -1;
    dlg->accept();
    // A left-out row is reported but does not stop the run: the good row is added and the dialog
    // closes as accepted.
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("1 row was left out: its X or Y is not a number.")});
    CBaseGroup* g = Page().FindGroup(QStringLiteral("pair"));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->GetAnnoteCount(), 1);
    // The X value 10, written with the one decimal set above.
    EXPECT_EQ(g->GetAnnote(0)->GetText(), QStringLiteral("10.0"));
    EXPECT_TRUE(doc->IsModified());
    // Taken after the first run, as the base for showing that the second run records nothing more.
    const int recorded = Page().GetHistory()->GetCount();

    // The command again with the same file: the labels double in the group.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPointer<CDlgFileToAnnote> again = OpenLabelDialog();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->FileEdit()->text().isEmpty()) << "nothing is remembered between runs";
    again->SetFolder(dir.path());
    again->FileEdit()->setText(QStringLiteral("pair.txt"));
    ASSERT_TRUE(again->ReadHeader(path));
    again->ValueList()->setCurrentIndex(1);
    lastResult = -1;
    again->accept();
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    EXPECT_EQ(Page().FindGroup(QStringLiteral("pair")), g);
    ASSERT_EQ(g->GetAnnoteCount(), 2);
    EXPECT_EQ(g->GetPointCount(), 2);
    // LATY is 20, and the new dialog is back at its default of two decimals; had the 1 typed in
    // the first run been kept, this would be "20.0".
    EXPECT_EQ(g->GetAnnote(1)->GetText(), QStringLiteral("20.00"));
    EXPECT_EQ(Page().GetHistory()->GetCount(), recorded);
}

TEST_F(LabelFileDialogTest, EnabledWithAMapInFrontAndOkWithoutAMapSaysSo)
{
    EXPECT_TRUE(Enabled(zr::labelfile::kCmdLabelingValuesByFile));
    const QString path = LabelFileWrite(dir, QStringLiteral("st.txt"), "Name,X,Y\na,1,2\n");
    QPointer<CDlgFileToAnnote> dlg = OpenLabelDialog();
    ASSERT_TRUE(dlg);
    ASSERT_TRUE(dlg->ReadHeader(path));
    // The file, the columns and the other entries are all valid, so the missing map is what makes
    // AddLabels fail below.
    dlg->SetFolder(dir.path());
    dlg->FileEdit()->setText(QStringLiteral("st.txt"));
    // Replaces the lookup with one that returns an empty target, which imitates a missing map
    // while the real window stays open for the closing check further down.
    dlg->SetMapFinder([] { return CDlgFileToAnnote::MapTarget{}; });
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg->AddLabels());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("The map was not found!")});

    // Closing the map while the dialog is open rejects it.
    ExpectClosingTheMapRejects(dlg.data());
    // With the map window closed there is no map in front any more, so the command has to be
    // disabled again.
    EXPECT_FALSE(Enabled(zr::labelfile::kCmdLabelingValuesByFile));
}
