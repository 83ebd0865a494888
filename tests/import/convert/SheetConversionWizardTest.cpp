// Workbooks and Access databases chosen in the text import wizard: the
// wizard reads the converted text, writes it, and removes it at the end.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QFile>
#include <QGuiApplication>

#include "JetFixture.h"
#include "TestSupport.h"
#include "WorkbookFixtures.h"
#include "import/convert/ZrSheetConverters.h"
#include "import/wizard/CDlgImportAsciiOne.h"
#include "import/wizard/CDlgImportAsciiSheet.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/import/core/ImportCoreTestSupport.h"

using zrsheettest::N;
using zrsheettest::Row;
using zrsheettest::S;

namespace sheetwizardtest {

// Each test writes its source files into the scratch folder, opens the wizard on them, steps
// through it with Next and Finish, and then compares the database with what the source held. The
// scripted UI records the messages shown, so a test can also assert that there were none.
// Destroying the sheet deletes its converted texts, so tests copy TempFiles() before they reset
// it.
class SheetConversionWizard : public ::testing::Test {
protected:
    SheetConversionWizard()
    {
        // The database has a path and is saved before any wizard gets a pointer to it. The check
        // is an EXPECT because the fatal ASSERT macros cannot be used in a constructor.
        db.SetDbPath(dir.File(QStringLiteral("target.zdb")));
        EXPECT_TRUE(db.SaveFile());
    }
    // The sheet as the import command builds it.
    CDlgImportAsciiSheet& Make(const QStringList& files)
    {
        // A sheet left from an earlier call is destroyed by this assignment. The converters go in
        // before Start(), because Start() already reads the source: the tests find the converted
        // text and the row count right after Make returns.
        sheet = std::make_unique<CDlgImportAsciiSheet>(QStringLiteral("Ascii Format Import"), nullptr, nullptr, files);
        sheet->SetDataBase(&db);
        sheet->AddStandardPages();
        zr::convert::InstallSourceConverters(*sheet);
        sheet->Start();
        return *sheet;
    }

    // Members are destroyed in reverse order, so the sheet goes first, while the database it
    // points to, the scripted UI and the folder still exist. Keep the sheet last.
    zrtest::ScratchDir dir;
    zr::ZrScriptedUi ui;
    ZrDataBase db;
    std::unique_ptr<CDlgImportAsciiSheet> sheet;
};

} // namespace sheetwizardtest

using sheetwizardtest::SheetConversionWizard;

TEST_F(SheetConversionWizard, WorkbookIsImportedThroughItsTextWhichIsGoneAfterwards)
{
    // The same table is written in three formats: a header and two rows. 1.0000000000000002 is the
    // double right after 1, so losing its last digit would give plain 1. The comma and the quotes
    // in the notes would split or spoil a field that was not quoted in the text.
    const QString xlsx = dir.File(QStringLiteral("survey.xlsx"));
    ASSERT_TRUE(zrsheettest::WriteXlsx(
        xlsx, {{"Survey", Row(1, S("A1", "Station") + S("B1", "X") + S("C1", "Note")) +
                              Row(2, N("A2", "1") + N("B2", "1.0000000000000002") + S("C2", "hill, north")) +
                              Row(3, N("A3", "2") + N("B3", "-2.5E-7") + S("C3", "say &quot;hi&quot;"))}}));
    const QString ods = dir.File(QStringLiteral("survey.ods"));
    ASSERT_TRUE(zrsheettest::WriteOds(ods, {{"Survey",
                                             {{"Station", "X", "Note"},
                                              {"1", "1.0000000000000002", "hill, north"},
                                              {"2", "-2.5E-7", "say &quot;hi&quot;"}}}}));
    // A cell here is row, column, text, number, with a null text marking a numeric cell. The
    // quotes are plain, whereas the two formats above carry them as XML entities.
    const QString xls = dir.File(QStringLiteral("survey.xls"));
    ASSERT_TRUE(zrimporttest::WriteBytes(xls, zrsheettest::XlsWorkbook({{0, 0, "Station"},
                                                                        {0, 1, "X"},
                                                                        {0, 2, "Note"},
                                                                        {1, 0, nullptr, 1},
                                                                        {1, 1, nullptr, 1.0000000000000002},
                                                                        {1, 2, "hill, north"},
                                                                        {2, 0, nullptr, 2},
                                                                        {2, 1, nullptr, -2.5e-7},
                                                                        {2, 2, "say \"hi\""}})));
    for (const QString& source : {xlsx, ods, xls}) {
        SCOPED_TRACE(source.toStdString());
        // Each source gets its own database, so the single line expected below comes from this
        // source alone and not from an earlier pass.
        ZrDataBase target;
        target.SetDbPath(source + QStringLiteral(".zdb"));
        ASSERT_TRUE(target.SaveFile());
        // Without this, messages recorded for the previous source would count against this one.
        zr::ZrUiScript::ClearRecords();
        Make({source});
        // Make has attached the fixture's database; the sheet is pointed at this pass's own before
        // Finish writes anything.
        sheet->SetDataBase(&target);
        auto* one = dynamic_cast<CDlgImportAsciiOne*>(sheet->GetPage(0));
        ASSERT_TRUE(one);
        EXPECT_EQ(one->RowCountEdit()->text(), QStringLiteral("3")) << "the header row is one of the rows";
        ASSERT_EQ(sheet->TempFiles().size(), 1);
        const QString text = sheet->TempFiles().front();
        // The text keeps the full source name, extension included: survey.xlsx gives
        // survey.xlsx.csv and survey.ods gives survey.ods.csv, so sources that differ only in
        // extension get different text names.
        EXPECT_TRUE(text.endsWith(u'/' + QFileInfo(source).fileName() + QStringLiteral(".csv"))) << text.toStdString();
        EXPECT_FALSE(text.startsWith(QFileInfo(source).path())) << "the text goes to the temporary folder";
        EXPECT_TRUE(QFile::exists(text));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor went with the conversion";

        ASSERT_TRUE(sheet->Next());
        ASSERT_TRUE(sheet->Next());
        ASSERT_TRUE(sheet->Finish()) << zr::ZrUiScript::ShownMessages().join('\n').toStdString();
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty())
            << zr::ZrUiScript::ShownMessages().join('\n').toStdString();
        // Of the three rows read, the header supplies the channel names, which leaves two values
        // in each channel. The doubles are compared exactly, so a rounded digit fails.
        ASSERT_EQ(target.GetLineCount(), 1) << zrimporttest::Dump(target).toStdString();
        EXPECT_EQ(zrimporttest::Values(target, 0, QStringLiteral("Station")), (std::vector<double>{1, 2}));
        EXPECT_EQ(zrimporttest::Values(target, 0, QStringLiteral("X")),
                  (std::vector<double>{1.0000000000000002, -2.5e-7}));
        EXPECT_EQ(zrimporttest::Texts(target, 0, QStringLiteral("Note")), (QStringList{"hill, north", "say \"hi\""}));

        // Page 1 and the writer each converted the workbook; every text goes with the wizard.
        const QStringList texts = sheet->TempFiles();
        EXPECT_EQ(texts.size(), 2);
        // The list was copied above because the sheet that owns it ends here.
        sheet.reset();
        for (const QString& t : texts)
            EXPECT_FALSE(QFile::exists(t)) << t.toStdString();
    }
}

TEST_F(SheetConversionWizard, AccessTablesAreImportedWithTheirValuesWhole)
{
    // The wizard reads the text: every table's name in the "Line" column,
    // its values under the union of the columns, and values with separators
    // and quotes whole in their columns.
    using namespace zrjettest;
    // The two tables share one column under names that differ only in case, X and x, and each has
    // one column the other lacks.
    const QString mdb = dir.File(QStringLiteral("stations.mdb"));
    // Two tables make nine pages of 4096 bytes: five fixed ones, then definition and data at pages
    // 5 and 6 for North, and 7 and 8 for South.
    ASSERT_TRUE(zrimporttest::WriteBytes(
        mdb, JetDatabase({{"North",
                           {{"X", kJetDouble}, {"Site", kJetText}},
                           {{JetValue(1.5), JetValue(QStringLiteral("hill, north"))},
                            {JetValue(2.5), JetValue(QStringLiteral("say \"hi\""))}}},
                          {"South", {{"x", kJetDouble}, {"Depth", kJetLong}}, {{JetValue(3.0), JetValue(qint64(40))}}}})));
    Make({mdb});
    // Both tables go into one text, so there is one file and not one per table.
    ASSERT_EQ(sheet->TempFiles().size(), 1) << zr::ZrUiScript::ShownMessages().join('\n').toStdString();
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Finish()) << zr::ZrUiScript::ShownMessages().join('\n').toStdString();
    ASSERT_EQ(db.GetLineCount(), 1) << zrimporttest::Dump(db).toStdString();
    // Rows follow the order of the tables: two from North, then one from South.
    EXPECT_EQ(zrimporttest::Texts(db, 0, QStringLiteral("Line")), (QStringList{"North", "North", "South"}));
    EXPECT_EQ(zrimporttest::Values(db, 0, QStringLiteral("X")), (std::vector<double>{1.5, 2.5, 3}));
    // Compared as text so that a column missing from a table shows as an empty string: South has
    // no Site, and North has no Depth.
    EXPECT_EQ(zrimporttest::Texts(db, 0, QStringLiteral("Site")), (QStringList{"hill, north", "say \"hi\"", ""}));
    EXPECT_EQ(zrimporttest::Texts(db, 0, QStringLiteral("Depth")), (QStringList{"", "", "40"}));
    const QStringList texts = sheet->TempFiles();
    sheet.reset();
    for (const QString& t : texts)
        EXPECT_FALSE(QFile::exists(t)) << t.toStdString();
}

TEST_F(SheetConversionWizard, DamagedSourcesAreNamedOnceAndImportNothing)
{
    // A workbook cut short and a file that only bears an Access name.
    const QString half = dir.File(QStringLiteral("half.xlsx"));
    ASSERT_TRUE(zrsheettest::WriteXlsx(half, {{"S", Row(1, N("A1", "1"))}}));
    // The workbook is written whole and then cut in half, which loses the zip directory at the end
    // of the file while the start still looks like a workbook.
    const QByteArray bytes = zrsheettest::ReadAll(half);
    ASSERT_TRUE(zrimporttest::WriteBytes(half, bytes.left(bytes.size() / 2)));
    const QString mdb = dir.File(QStringLiteral("stations.mdb"));
    // The file is longer than one 4096-byte page, so it is not merely too short, but it lacks the
    // "Standard Jet DB" name that a header carries from byte 4.
    ASSERT_TRUE(zrimporttest::WriteBytes(mdb, QByteArray(5000, '\0')));
    for (const QString& source : {half, mdb}) {
        zr::ZrUiScript::ClearRecords();
        // Both sources run against the same fixture database, so its state is taken before each
        // run and must be unchanged after it.
        const QString before = zrimporttest::Dump(db);
        Make({source});
        // The wizard asks again for the file to read; the reason is given once.
        EXPECT_EQ(sheet->GetFilePath(0), source);
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.front().contains(source)) << shown.join('\n').toStdString();
        // Other messages may follow the first, but just one of them may contain the word
        // "damaged".
        EXPECT_EQ(shown.filter(QStringLiteral("damaged")).size(), 1) << shown.join('\n').toStdString();
        EXPECT_TRUE(sheet->TempFiles().isEmpty());
        EXPECT_FALSE(sheet->Next()) << "nothing was read";
        EXPECT_EQ(zrimporttest::Dump(db), before);
        sheet.reset();
    }
}

// A conversion shows its progress; cancelling it while the wizard opens
// closes the wizard, cancelling it at Finish keeps the wizard open with the
// database untouched. Either way no text of the cancelled run is left, and
// everything goes with the wizard.
TEST_F(SheetConversionWizard, ACancelledConversionLeavesNothingBehind)
{
    // One header row plus rows 2 to 40 gives the 40 rows that page 1 has to count further down.
    QByteArray rows = Row(1, S("A1", "X") + S("B1", "Y"));
    for (int r = 2; r <= 40; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += Row(r, N(("A" + n).constData(), n.constData()) + N(("B" + n).constData(), n.constData()));
    }
    const QString xlsx = dir.File(QStringLiteral("survey.xlsx"));
    ASSERT_TRUE(zrsheettest::WriteXlsx(xlsx, {{"Survey", rows}}));
    // Hidden files and subfolders are included so that a half-written leftover cannot go
    // unnoticed. An empty folder name gives an empty list and is not passed to the iterator.
    const auto filesUnder = [](const QString& folder) {
        QStringList files;
        if (folder.isEmpty())
            return files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    };

    // The number of conversions let through before cancelling: with 0 the one made at opening is
    // cancelled, with 1 that one completes and the one made by Finish is cancelled.
    for (int allowedConversions : {0, 1}) {
        SCOPED_TRACE(allowedConversions);
        QStringList captions;
        int ends = 0;
        int conversions = 0;
        zr::ZrToolProgress progress;
        progress.begin = [&](const QString& caption, int) {
            captions.append(caption);
            ++conversions;
        };
        // Returning false cancels. With one conversion allowed, the first gives 1 <= 1 and runs
        // on, while the second gives 2 <= 1 and stops at its first step.
        progress.step = [&](long long, long long) { return conversions <= allowedConversions; };
        progress.end = [&] { ++ends; };
        // Built by hand in the same order as Make, which has no way to pass a progress display to
        // the converters.
        sheet = std::make_unique<CDlgImportAsciiSheet>(QStringLiteral("Ascii Format Import"), nullptr, nullptr,
                                                       QStringList{xlsx});
        sheet->SetDataBase(&db);
        sheet->AddStandardPages();
        zr::convert::InstallSourceConverters(*sheet, progress);
        zr::ZrUiScript::ClearRecords();
        sheet->Start();
        auto* one = dynamic_cast<CDlgImportAsciiOne*>(sheet->GetPage(0));
        ASSERT_TRUE(one);
        if (allowedConversions == 0) {
            EXPECT_TRUE(sheet->ConversionCancelled());
            EXPECT_TRUE(one->PreviewRows().isEmpty());
            EXPECT_EQ(sheet->exec(), int(QDialog::Rejected));
            EXPECT_TRUE(sheet->TempFiles().isEmpty());
        } else {
            ASSERT_EQ(one->RowCountEdit()->text(), QStringLiteral("40"));
            ASSERT_TRUE(sheet->Next());
            ASSERT_TRUE(sheet->Next());
            EXPECT_FALSE(sheet->Finish());
            EXPECT_TRUE(sheet->ConversionCancelled());
            EXPECT_FALSE(sheet->IsFinished());
            EXPECT_EQ(db.GetChannelCount(), 0) << "nothing written";
            EXPECT_EQ(sheet->TempFiles().size(), 1) << "only the text page 1 read";
        }
        // A cancelled conversion has also announced itself, so the caption appears once when
        // opening is cancelled and twice when Finish is.
        EXPECT_EQ(captions, QStringList(qsizetype(allowedConversions + 1), QStringLiteral("Converting survey.xlsx to text...")));
        EXPECT_EQ(ends, allowedConversions + 1) << "each progress display was closed";
        // Cancelling is the user's own choice, so no message is shown for it.
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('\n').toStdString();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Compares the disk with the sheet's own list: a file left by the cancelled run would be
        // on disk but not in the list.
        EXPECT_EQ(filesUnder(sheet->TempFolder()), sheet->TempFiles());
        // Read before the reset, since the sheet is the one that knows the folder. The name may be
        // empty, in which case there is nothing to look for.
        const QString folder = sheet->TempFolder();
        sheet.reset();
        EXPECT_FALSE(!folder.isEmpty() && QFileInfo::exists(folder)) << folder.toStdString();
    }
}
