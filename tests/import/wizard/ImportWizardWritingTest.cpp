// The wizard's Finish on a real database through the real reader and
// writers, and the batch page's hand-over to the batch writer.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

#include "TestSupport.h"
#include "import/wizard/CDlgImportAsciiOne.h"
#include "import/wizard/CDlgImportAsciiSheet.h"
#include "import/wizard/CDlgImportAsciiThree.h"
#include "import/wizard/CDlgImportAsciiTwoWidth.h"
#include "import/wizard/CSplitList.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/import/core/ImportCoreTestSupport.h"

namespace wizardwritetest {

// Gives a test its own scratch folder, scripted user interface, empty database and wizard. The
// sheet is declared last, so it is destroyed before db, whose address Make hands to it.
class ImportWizardWriting : public ::testing::Test {
protected:
    // Creates the folders in the name before writing, so "one/a.csv" and "two/a.csv" can share a
    // file name. A failed write is recorded as a test failure, but the path is still returned.
    QString File(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.File(QString::fromLatin1(name));
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(zrimporttest::WriteBytes(path, bytes));
        return path;
    }
    // Builds the wizard in a fixed order: database first, then the pages, then Start. From here
    // two Next calls lead to page 2, where the tests call Finish. A second call in the same test
    // replaces the earlier sheet.
    CDlgImportAsciiSheet& Make(const QStringList& files)
    {
        sheet = std::make_unique<CDlgImportAsciiSheet>(QStringLiteral("Ascii Format Import"), nullptr, nullptr, files);
        sheet->SetDataBase(&db);
        sheet->AddStandardPages();
        sheet->Start();
        return *sheet;
    }
    // The cast yields null if another page type sits at this index. Callers use the result
    // directly, so they rely on the page order 0, 1, 2.
    CDlgImportAsciiOne* One() const { return dynamic_cast<CDlgImportAsciiOne*>(sheet->GetPage(0)); }
    CDlgImportAsciiThree* Three() const { return dynamic_cast<CDlgImportAsciiThree*>(sheet->GetPage(2)); }

    zrtest::ScratchDir dir;
    zr::ZrScriptedUi ui;
    ZrDataBase db;
    std::unique_ptr<CDlgImportAsciiSheet> sheet;
};

} // namespace wizardwritetest

using wizardwritetest::ImportWizardWriting;

// No page setting is touched, so the defaults must recognise the comma, the header line and the
// data after it. The rows "1,2,a" and "3,4,b" come back by column: X is 1 and 3, Name is a and b.
TEST_F(ImportWizardWriting, SeparatedFileIsWrittenAndTheWizardCloses)
{
    Make({File("a.csv", "X,Y,Name\r\n1,2,a\r\n3,4,b\r\n")});
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    // The shown messages are added to the failure text, so a refused import also says why.
    ASSERT_TRUE(sheet->Finish()) << zr::ZrUiScript::ShownMessages().join('\n').toStdString();
    ASSERT_EQ(db.GetLineCount(), 1);
    EXPECT_EQ(zrimporttest::Values(db, 0, QStringLiteral("X")), (std::vector<double>{1, 3}));
    EXPECT_EQ(zrimporttest::Values(db, 0, QStringLiteral("Y")), (std::vector<double>{2, 4}));
    EXPECT_EQ(zrimporttest::Texts(db, 0, QStringLiteral("Name")), (QStringList{"a", "b"}));
}

TEST_F(ImportWizardWriting, FixedWidthFileKeepsItsLeadingColumn)
{
    // Without the leading blanks the first column would swallow the second.
    Make({File("w.txt", "   1  10\n   2  20\n")});
    // Header 0 with data start 1 makes the first text line data. The file then supplies no names,
    // which is why the channels are read back as "Column 1" and "Column 2".
    One()->HeaderEdit()->setText(QStringLiteral("0"));
    One()->DataStartEdit()->setText(QStringLiteral("1"));
    One()->FixedWidthRadio()->setChecked(true);
    ASSERT_TRUE(sheet->Next());
    auto* width = dynamic_cast<CDlgImportAsciiTwoWidth*>(sheet->GetPage(1));
    ASSERT_TRUE(width);
    CSplitList* list = width->SplitList();
    // ClickAt takes a horizontal position, so four character widths is the border after the fourth
    // character: "   1|  10".
    ASSERT_TRUE(list->ClickAt(4 * list->CharWidth()));
    ASSERT_TRUE(sheet->Next());
    // One split makes two columns. Checking this before Finish tells a lost split apart from a
    // writing error.
    ASSERT_EQ(Three()->Columns().size(), 2u);
    ASSERT_TRUE(sheet->Finish()) << zr::ZrUiScript::ShownMessages().join('\n').toStdString();
    ASSERT_EQ(db.GetLineCount(), 1);
    EXPECT_EQ(zrimporttest::Values(db, 0, QStringLiteral("Column 1")), (std::vector<double>{1, 2}));
    EXPECT_EQ(zrimporttest::Values(db, 0, QStringLiteral("Column 2")), (std::vector<double>{10, 20}));
}

// Both columns are called X, which Finish refuses with a single message. Neither a line nor a
// channel may be left behind, and the wizard must not count as finished.
TEST_F(ImportWizardWriting, RefusedColumnsKeepTheWizardOpenAndTheDatabaseUntouched)
{
    Make({File("a.csv", "X,X\n1,2\n")});
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    EXPECT_FALSE(sheet->Finish());
    EXPECT_FALSE(sheet->IsFinished());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(db.GetLineCount(), 0);
    EXPECT_EQ(db.GetChannelCount(), 0);
}

TEST_F(ImportWizardWriting, BatchPageHandsEveryFileAndItsLineNamingToTheWriter)
{
    // Listing two files is what puts page 2 in batch mode. Their equal names in different folders
    // show that full paths are passed on.
    Make({File("one/a.csv", "L,X\nL1,1\n"), File("two/a.csv", "L,X\nL2,2\n")});
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    CDlgImportAsciiThree* batch = Three();
    ASSERT_TRUE(batch->IsBatch());
    std::vector<BatchImportFile> seenFiles;
    BatchImportSettings seenSettings;
    ColumnParamList seenColumns;
    int seenNaming = -1, seenMode = -1;
    BatchLineParams seenParams;
    BatchImportResult answer;
    answer.outcome = AsciiImportResult::Written;
    // A result can be Written and still carry a message. Finish must then succeed and show that
    // text.
    answer.message = QStringLiteral("The file b cannot be opened.");
    // Stands in for the real writer and copies its arguments for the checks below. It refers to
    // locals of this test, so it may run only while the body is active, as it does inside Finish.
    sheet->SetBatchWriter([&](const std::vector<BatchImportFile>& files, const BatchImportSettings& settings,
                              const ColumnParamList& columns, int naming, const BatchLineParams& params, int mode) {
        seenFiles = files;
        seenSettings = settings;
        seenColumns = columns;
        seenNaming = naming;
        seenParams = params;
        seenMode = mode;
        return answer;
    });
    // Choice 1 on the page must reach the writer as kNameDefined, together with the line type,
    // start and increment set below.
    batch->SetLineNaming(1);
    batch->m_strLineType = QStringLiteral("Base");
    batch->m_nStartLine = 10;
    batch->m_nLineIncrement = 5;
    ASSERT_TRUE(sheet->Finish());
    ASSERT_EQ(seenFiles.size(), 2u);
    EXPECT_EQ(seenFiles[0].listedPath, sheet->GetFileName(0));
    EXPECT_EQ(seenFiles[1].path, sheet->GetFileName(1));
    // Rows count from 0 here: the header "L,X" is row 0, so data starts at row 1.
    EXPECT_EQ(seenSettings.dataStartRow, 1);
    EXPECT_EQ(seenSettings.options.m_nComma, 1);
    EXPECT_EQ(seenColumns.size(), 2u);
    EXPECT_EQ(seenNaming, kNameDefined);
    EXPECT_EQ(seenParams.lineType, QStringLiteral("Base"));
    EXPECT_EQ(seenParams.startLine, 10);
    EXPECT_EQ(seenParams.increment, 5);
    EXPECT_EQ(seenMode, kModeAppend);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{answer.message}) << "files left out are named";
}

TEST_F(ImportWizardWriting, BatchImportWritesEveryFile)
{
    Make({File("one/a.csv", "X,Y\n1,2\n"), File("two/a.csv", "X,Y\n3,4\n5,6\n")});
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(Three()->IsBatch());
    ASSERT_TRUE(sheet->Finish()) << zr::ZrUiScript::ShownMessages().join('\n').toStdString();
    ASSERT_EQ(db.GetLineCount(), 2) << "one line per file";
    EXPECT_EQ(zrimporttest::Values(db, 0, QStringLiteral("X")), (std::vector<double>{1}));
    EXPECT_EQ(zrimporttest::Values(db, 1, QStringLiteral("Y")), (std::vector<double>{4, 6}));
}

TEST_F(ImportWizardWriting, BatchFileGoneBeforeFinishIsNamedAndTheOthersAreWritten)
{
    const QString gone = File("two/b.csv", "X,Y\n3,4\n");
    Make({File("one/a.csv", "X,Y\n1,2\n"), gone});
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    // The file is removed after the pages have been passed, so its absence first matters when
    // Finish comes to read it.
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(sheet->Finish());
    // A file that cannot be read does not fail the batch: Finish returns true, one message names
    // b.csv, and the remaining file becomes the only line.
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].contains(QStringLiteral("b.csv")))
        << zr::ZrUiScript::ShownMessages()[0].toStdString();
    ASSERT_EQ(db.GetLineCount(), 1);
    EXPECT_EQ(zrimporttest::Values(db, 0, QStringLiteral("X")), (std::vector<double>{1}));
}

TEST_F(ImportWizardWriting, CancelledImportSaysTheDatabaseIsUnchangedAndStays)
{
    for (const bool batch : {false, true}) {
        // Both rounds share one message record, so it is emptied here to let the count of one
        // below hold for the second round too.
        zr::ZrUiScript::ClearRecords();
        QStringList files{File("c/a.csv", "X,Y\n1,2\n3,4\n")};
        if (batch)
            files.append(File("c/b.csv", "X,Y\n5,6\n"));
        Make(files);
        // Takes the place of db for this round, so lines written by the earlier round cannot
        // disturb the zero counts.
        ZrDataBase target;
        sheet->SetDataBase(&target);
        // Returning false from the progress callback asks for the import to stop.
        sheet->SetProgress([](qint64, qint64) { return false; });
        ASSERT_TRUE(sheet->Next());
        ASSERT_TRUE(sheet->Next());
        EXPECT_FALSE(sheet->Finish());
        EXPECT_FALSE(sheet->IsFinished());
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1) << batch;
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].contains(QStringLiteral("left as it was")));
        EXPECT_EQ(target.GetLineCount(), 0) << batch;
        EXPECT_EQ(target.GetChannelCount(), 0) << batch;
        // Without the cancel the same pages write.
        sheet->SetProgress({});
        // Finish is called again without going back through the pages, so a cancelled attempt must
        // leave the columns and settings usable.
        EXPECT_TRUE(sheet->Finish()) << batch;
        EXPECT_GT(target.GetLineCount(), 0);
    }
}
