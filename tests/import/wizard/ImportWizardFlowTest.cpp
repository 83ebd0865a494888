// The text import wizard driven headless: pages, their copies of the shared
// state, the page flow with pages removed and added again, and Finish.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QWheelEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "TestSupport.h"
#include "import/wizard/CDlgImportAsciiBatchDialogs.h"
#include "import/wizard/CDlgImportAsciiOne.h"
#include "import/wizard/CDlgImportAsciiSheet.h"
#include "import/wizard/CDlgImportAsciiThree.h"
#include "import/wizard/CDlgImportAsciiTwo.h"
#include "import/wizard/CDlgImportAsciiTwoWidth.h"
#include "import/wizard/CSplitList.h"
#include "import/wizard/ZrImportPreviewModel.h"
#include "platform/ui/ZrUiSeams.h"

namespace wizardtest {

// The rows the text reader gives (non-blank lines as they stand), read
// without it so that the page flow is tested on its own.
bool WizardFixtureReader(const QString& path, QStringList& rows, QString& message)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        message = QStringLiteral("The file cannot be opened!");
        return false;
    }
    // The text ends in a line break, so the split yields an empty last piece, which the blank
    // check drops. Trimming serves that check alone: the row is stored with its blanks, which
    // fixed-width columns depend on. Since blank lines are left out, row numbers in the tests
    // count the rows kept and not the lines of the file.
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            rows.append(line);
    }
    return true;
}

// Each test writes its files with Write, builds a sheet with Make and then moves through it with
// Next, Back and Finish, reading the pages' widgets and the sheet's shared fields. Message boxes
// go to the scripted UI, where their texts can be read back. Members are destroyed in reverse
// order, so the sheet goes before the UI script and the folder it works with.
class ImportWizardFlow : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.File(name);
        // A name may carry a folder, as "one/a.xlsx" does, and QFile would not create it.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed when f leaves scope, so the full text is on disk before a
        // sheet reads it.
        f.write(text);
        return path;
    }
    // A second call replaces the sheet, so page and widget pointers taken from the former one must
    // not be used afterwards.
    CDlgImportAsciiSheet& Make(const QStringList& files)
    {
        sheet = std::make_unique<CDlgImportAsciiSheet>(QStringLiteral("Ascii Format Import"), nullptr, nullptr, files);
        // The reader has to be in place before Start, as the boxes of page one are already filled
        // from the file when Make returns.
        sheet->SetPreviewReader(&WizardFixtureReader);
        sheet->AddStandardPages();
        sheet->Start();
        return *sheet;
    }
    CDlgImportAsciiOne* One() const { return dynamic_cast<CDlgImportAsciiOne*>(sheet->GetPage(0)); }
    // Index 1 holds either the separator page or the fixed-width page, depending on the file type
    // taken from page one. The cast gives null when the other kind stands there, so Two and Width
    // are each valid for one file type.
    CDlgImportAsciiTwo* Two() const { return dynamic_cast<CDlgImportAsciiTwo*>(sheet->GetPage(1)); }
    CDlgImportAsciiTwoWidth* Width() const { return dynamic_cast<CDlgImportAsciiTwoWidth*>(sheet->GetPage(1)); }
    CDlgImportAsciiThree* Three() const { return dynamic_cast<CDlgImportAsciiThree*>(sheet->GetPage(2)); }
    QStringList Names(const ColumnParamList& cols) const
    {
        QStringList out;
        for (const ColumnParam& c : cols)
            out.append(c.m_strName);
        return out;
    }

    zrtest::ScratchDir dir;
    zr::ZrScriptedUi ui;
    std::unique_ptr<CDlgImportAsciiSheet> sheet;
};

} // namespace wizardtest

using wizardtest::ImportWizardFlow;

TEST_F(ImportWizardFlow, PageOneGuessesRowsAndNextStoresThemCountedFromZero)
{
    // The blank third line is not counted, which leaves four rows. The header guess is therefore
    // row 2, "/X,Y", and the data start row 3, "1,2", although that text is on the fourth line of
    // the file.
    Make({Write("a.csv", "/survey\n/X,Y\n\n1,2\n3,4\n")});
    CDlgImportAsciiOne* one = One();
    ASSERT_TRUE(one);
    EXPECT_EQ(sheet->WizardButtons(), CDlgImportAsciiSheet::kNext);
    EXPECT_EQ(one->HeaderEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(one->DataStartEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(one->PreviewEdit()->text(), QStringLiteral("4"));
    EXPECT_EQ(one->RowCountEdit()->text(), QStringLiteral("4"));
    EXPECT_TRUE(one->UnitEdit()->text().isEmpty());
    EXPECT_EQ(one->Model()->rowCount(), 4);
    EXPECT_TRUE(one->FileLabel()->text().endsWith(QStringLiteral("a.csv")));

    // The preview count: 0 is undone, a large value is cut to the rows held.
    one->PreviewEdit()->setText(QStringLiteral("0"));
    // Setting the text from code does not raise the editingFinished signal of a QLineEdit, so the
    // test calls the handler itself.
    one->OnPreviewRowsEdited();
    EXPECT_EQ(one->PreviewEdit()->text(), QStringLiteral("4"));
    one->PreviewEdit()->setText(QStringLiteral("99999"));
    one->OnPreviewRowsEdited();
    EXPECT_EQ(one->PreviewEdit()->text(), QStringLiteral("4"));
    one->PreviewEdit()->setText(QStringLiteral("2"));
    one->OnPreviewRowsEdited();
    EXPECT_EQ(one->Model()->rowCount(), 2);

    // Refused settings keep the page.
    one->HeaderEdit()->setText(QStringLiteral("3"));
    one->DataStartEdit()->setText(QStringLiteral("3"));
    EXPECT_FALSE(sheet->Next());
    one->HeaderEdit()->setText(QStringLiteral("2"));
    EXPECT_FALSE(sheet->Next()) << "data start 3 beyond a preview of 2";
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              (QStringList{"Column name parameter setting is incorrect!",
                           "The starting row number exceeds the preview boundary!"}));
    EXPECT_EQ(sheet->ActiveIndex(), 0);

    // No edit handler is called this time, so Next has to read the preview box itself for data
    // start 3 to be within bounds.
    one->PreviewEdit()->setText(QStringLiteral("4"));
    one->UnitEdit()->setText(QStringLiteral("0"));
    ASSERT_TRUE(sheet->Next());
    // Boxes count rows from one and the sheet from zero, so 2 and 3 are stored as 1 and 2. The
    // preview value is a number of rows and stays 4.
    EXPECT_EQ(sheet->m_nHeaderRow, 1);
    EXPECT_EQ(sheet->m_nUnitRow, -1) << "unit row 0 means none";
    EXPECT_EQ(sheet->m_nDataStartRow, 2);
    EXPECT_EQ(sheet->m_nPreviewRows, 4);
    EXPECT_EQ(sheet->m_nFileType, 0);
}

TEST_F(ImportWizardFlow, OneLineFileHasNoHeaderRow)
{
    // With a single row there is nothing to spare for names: the box shows 0, which is stored as
    // -1 for no header, and the data begins at row 1, stored as 0.
    Make({Write("one.txt", "1 2 3\n")});
    EXPECT_EQ(One()->HeaderEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(One()->DataStartEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(One()->PreviewEdit()->text(), QStringLiteral("1"));
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(sheet->m_nHeaderRow, -1);
    EXPECT_EQ(sheet->m_nDataStartRow, 0);
}

TEST_F(ImportWizardFlow, UnreadableFileLeavesThePageEmptyAndNextRefused)
{
    Make({dir.File("missing.txt")});
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{"The file cannot be opened!"});
    EXPECT_TRUE(One()->HeaderEdit()->text().isEmpty());
    // The empty header box is refused, whereas "0" in the same box is a valid choice of no header
    // row. The page thus cannot be left when no file was read.
    EXPECT_FALSE(sheet->Next());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QStringLiteral("Column name parameter setting is incorrect!"));
}

TEST_F(ImportWizardFlow, FileTypeChoosesPageTwoAndTheLastPageFollows)
{
    Make({Write("a.txt", "X Y\n1 2\n")});
    // The full list holds page one, the separator page, the fixed-width page and the last page. It
    // is kept to compare pages by address, since GetPage counts within the current flow, where one
    // of the two middle pages is taken out.
    const std::vector<ZrImportPage*> all = sheet->AllPages();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_TRUE(sheet->HelpPath().endsWith(QStringLiteral("ASCIIImportWizard1-3.htm")));
    ASSERT_TRUE(sheet->Next());
    EXPECT_TRUE(sheet->HelpPath().endsWith(QStringLiteral("ASCIIImportWizard2-3.htm"))) << "help follows the page";
    EXPECT_EQ(sheet->PageCount(), 3);
    EXPECT_EQ(sheet->GetPage(1), all[1]);
    EXPECT_EQ(sheet->GetPage(2), all[3]);
    EXPECT_EQ(sheet->WizardButtons(), CDlgImportAsciiSheet::kBack | CDlgImportAsciiSheet::kNext);

    ASSERT_TRUE(sheet->Back());
    // Changing the type after Back must swap the middle page and not add to it: the count stays at
    // 3 and the last page is the same object as before.
    One()->FixedWidthRadio()->setChecked(true);
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(sheet->PageCount(), 3);
    EXPECT_EQ(sheet->GetPage(1), all[2]);
    EXPECT_EQ(sheet->GetPage(2), all[3]);
    EXPECT_EQ(sheet->m_nFileType, 1);
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(sheet->ActivePage(), all[3]);
    EXPECT_EQ(sheet->WizardButtons(), CDlgImportAsciiSheet::kBack | CDlgImportAsciiSheet::kFinish);
    EXPECT_FALSE(sheet->Next()) << "no Next on the last page";
}

TEST_F(ImportWizardFlow, SeparatorPageGuessesAndPageThreeSettingsSurviveAnUnchangedSplit)
{
    // Row 1 gives the names, row 2 the units, and data begins at row 3, so the previews show two
    // rows. The text "abc" in the second column is what makes its guessed data type 1.
    Make({Write("a.csv", "X,Y,Z\nm,nT\n1,abc,3\n4,def,6\n")});
    One()->UnitEdit()->setText(QStringLiteral("2"));
    One()->DataStartEdit()->setText(QStringLiteral("3"));
    ASSERT_TRUE(sheet->Next());
    CDlgImportAsciiTwo* two = Two();
    EXPECT_TRUE(two->CommaBox()->isChecked());
    EXPECT_FALSE(two->SpaceBox()->isChecked());
    EXPECT_EQ(two->ColumnNames(), (QStringList{"X", "Y", "Z"}));
    EXPECT_EQ(two->Model()->rowCount(), 2);
    // The first data column is section 1 in this model, while on page three it is section 0.
    // Indexes cannot be carried from one preview to the other.
    EXPECT_EQ(two->Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("X"));

    ASSERT_TRUE(sheet->Next());
    CDlgImportAsciiThree* three = Three();
    ASSERT_EQ(three->Columns().size(), 3u);
    EXPECT_EQ(three->Columns()[0].m_strUnit, QStringLiteral("m"));
    EXPECT_EQ(three->Columns()[1].m_nDataType, 1);
    EXPECT_EQ(three->Model()->Field(1, 1), QStringLiteral("def"));

    // Page 3's edits: a new name, one column not imported.
    three->NameEdit()->setText(QStringLiteral("Easting"));
    three->OnNameEdited();
    three->SelectColumn(1);
    three->OnColumnType(NotInput);
    EXPECT_EQ(three->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Easting"));

    // Back and on with only the clear characters changed: the edits stay.
    ASSERT_TRUE(sheet->Back());
    // Clear characters change the contents of cells but not where rows are split, so the column
    // list still fits and is kept.
    two->ClearEdit()->setText(QStringLiteral("#"));
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(Names(Three()->Columns()), (QStringList{"Easting", "Y", "Z"}));
    EXPECT_EQ(Three()->Columns()[1].m_nColumnType, NotInput);

    // A separator change makes fresh guesses.
    ASSERT_TRUE(sheet->Back());
    // The file has no semicolon, so the rows split exactly as before. The list is rebuilt all the
    // same, because the changed option decides and not a different result; the name goes from
    // Easting back to X.
    two->SemicolonBox()->setChecked(true);
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(Names(Three()->Columns()), (QStringList{"X", "Y", "Z"}));
    EXPECT_EQ(Three()->Columns()[1].m_nColumnType, Data);
}

TEST_F(ImportWizardFlow, SeparatorChoicesAreKeptThroughPageOne)
{
    // The data row holds both a comma and a blank, so either split is possible and a renewed guess
    // would bring the comma back.
    Make({Write("a.txt", "X,Y\n1,2 3\n")});
    ASSERT_TRUE(sheet->Next());
    CDlgImportAsciiTwo* two = Two();
    ASSERT_TRUE(two->CommaBox()->isChecked());
    two->CommaBox()->setChecked(false);
    two->SpaceBox()->setChecked(true);
    EXPECT_TRUE(two->RepeatBox()->isChecked()) << "checking blanks checks repeats";
    ASSERT_TRUE(sheet->Back());
    ASSERT_TRUE(sheet->Next());
    // Page 2 was added again and started from the sheet: no new guess.
    EXPECT_FALSE(Two()->CommaBox()->isChecked());
    EXPECT_TRUE(Two()->SpaceBox()->isChecked());
    // With detection off, the page takes the stored separators when it is entered again. Were the
    // flag still set, the user's choice would be lost to a new guess.
    EXPECT_EQ(sheet->m_sepOptions.m_bDetect, 0);
}

TEST_F(ImportWizardFlow, FixedWidthMarksBuildColumnsWithoutTrimmingRows)
{
    Make({Write("w.txt", "X    Y\n  1  22  abc\n  4  55  def\n")});
    One()->FixedWidthRadio()->setChecked(true);
    ASSERT_TRUE(sheet->Next());
    CDlgImportAsciiTwoWidth* width = Width();
    ASSERT_TRUE(width);
    CSplitList* list = width->SplitList();
    EXPECT_EQ(list->Header(), QStringLiteral("X    Y"));
    // The header row is held apart from the data rows, so two lines remain of the three in the
    // file.
    ASSERT_EQ(list->Lines().size(), 2);
    const int cw = list->CharWidth();
    EXPECT_TRUE(list->ClickAt(8 * cw));
    // Click positions are pixels and marks are character boundaries. A third of a character past
    // boundary 3 is nearer to 3 than to 4, so the mark lands on 3.
    EXPECT_TRUE(list->ClickAt(3 * cw + cw / 3));  // rounds to boundary 3
    // Marks stay in the order of the clicks, so code that reads them must not assume that they
    // ascend.
    EXPECT_EQ(list->Marks(), (std::vector<int>{8, 3}));

    ASSERT_TRUE(sheet->Next());
    // The marks are sorted and turned into widths: 3 from the line's start to the first mark, then
    // 8 - 3 = 5. The last column takes the rest of the row and has no width of its own, so two
    // marks make three columns.
    EXPECT_EQ(sheet->m_arrWidths, (std::vector<int>{3, 5}));
    EXPECT_EQ(sheet->m_nSplitByWidth, 1);
    CDlgImportAsciiThree* three = Three();
    ASSERT_EQ(three->Columns().size(), 3u);
    // The header is cut at the same marks: "X" and "Y" fall into the first two columns, and the
    // text ends before boundary 8. The third column has no name and gets the first made-up one,
    // numbered 1 although it is the third column.
    EXPECT_EQ(Names(three->Columns()), (QStringList{"X", "Y", "Column 1"}));
    // The rows keep their leading blanks: columns do not shift.
    EXPECT_EQ(three->Model()->Field(0, 0), QStringLiteral("  1"));
    // Characters 3 to 7 of "  1  22  abc" are two blanks, 22 and one blank. Had the row been
    // trimmed first, everything would sit two places further left and the cut would go through the
    // wrong characters.
    EXPECT_EQ(three->Model()->Field(0, 1), QStringLiteral("  22 "));
    EXPECT_EQ(three->Model()->Field(1, 2), QStringLiteral(" def"));

    // Unchanged marks keep page 3's edits.
    three->SelectColumn(2);
    three->OnColumnType(NotInput);
    ASSERT_TRUE(sheet->Back());
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(Three()->Columns()[2].m_nColumnType, NotInput);

    // One mark fewer: rebuilt with one column less.
    ASSERT_TRUE(sheet->Back());
    // A click on an existing mark removes it. Only boundary 3 is left, so the column set as not
    // imported is gone and the new list starts with its default types.
    EXPECT_TRUE(list->ClickAt(8 * cw));
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(Three()->Columns().size(), 2u);
    EXPECT_EQ(Three()->Columns()[1].m_nColumnType, Data);

    // Back through page 1: the marks come back from the sheet's widths.
    ASSERT_TRUE(sheet->Back());
    ASSERT_TRUE(sheet->Back());
    ASSERT_TRUE(sheet->Next());
    // The marks are rebuilt by adding up the stored widths, here the single width 3. They can be
    // restored because the sheet, not the page, holds them.
    EXPECT_EQ(Width()->SplitList()->Marks(), (std::vector<int>{3}));

    // Typing a clear character removes every mark.
    Width()->ClearEdit()->setText(QStringLiteral("#"));
    EXPECT_TRUE(Width()->SplitList()->Marks().empty());
    // The columns built from the old marks no longer hold once the marks are gone, so the flag
    // must fall with them; otherwise page three could keep a list that does not match the split.
    EXPECT_EQ(sheet->m_bWidthColumnsBuilt, 0);
    // A mark is set again first, so that the empty list below is the work of the check box and not
    // left over from the clear character.
    Width()->SplitList()->ClickAt(3 * cw);
    Width()->RetainBox()->setChecked(false);
    EXPECT_TRUE(Width()->SplitList()->Marks().empty());
}

TEST_F(ImportWizardFlow, SwitchingFileTypeRebuildsTheColumnList)
{
    Make({Write("w.txt", "X,Y\n1,2\n")});
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(Three()->Columns().size(), 2u);
    ASSERT_TRUE(sheet->Back());
    ASSERT_TRUE(sheet->Back());
    One()->FixedWidthRadio()->setChecked(true);
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(Three()->Columns().size(), 1u) << "no marks: one column";
    ASSERT_TRUE(sheet->Back());
    ASSERT_TRUE(sheet->Back());
    // The separator options are the same as on the first pass, so comparing them alone would keep
    // the one-column list made for fixed width. The change of file type has to force the split by
    // itself.
    One()->SeparatorRadio()->setChecked(true);
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    EXPECT_EQ(Three()->Columns().size(), 2u) << "the separator split again, not the fixed-width list";
}

TEST_F(ImportWizardFlow, FinishHandsTheSplitToTheWriterAndActsOnItsOutcome)
{
    // Only the written outcome closes the wizard. StayOpen shows the writer's own text, Cancelled
    // comes without text and still gets the notice that the database is unchanged, and Failed must
    // show the writer's text and that notice in one message.
    struct Case {
        AsciiImportResult::Outcome outcome;
        QString message;
        bool finished;
        QString shownContains;
    } cases[] = {
        {AsciiImportResult::Written, {}, true, {}},
        {AsciiImportResult::StayOpen, "The name of column X is the same as the name of column 1!", false,
         "The name of column X"},
        {AsciiImportResult::Cancelled, {}, false, "left as it was before the import"},
        {AsciiImportResult::Failed, "The line cannot be added.", false, "left as it was before the import"},
    };
    for (const Case& c : cases) {
        zr::ZrUiScript::ClearRecords();
        Make({Write("a.csv", "X,Y\n1,2\n")});
        AsciiImportSource seen;
        ColumnParamList seenColumns;
        int seenMode = -1;
        int calls = 0;
        // The writer refers to local variables of this round. That holds because Finish calls it
        // before the round ends, and the next Make replaces the sheet that keeps it.
        sheet->SetSingleWriter([&](const AsciiImportSource& s, const ColumnParamList& cols, int mode) {
            ++calls;
            seen = s;
            seenColumns = cols;
            seenMode = mode;
            AsciiImportResult r;
            r.outcome = c.outcome;
            r.message = c.message;
            return r;
        });
        ASSERT_TRUE(sheet->Next());
        ASSERT_TRUE(sheet->Next());
        // No page handler is called after these two changes. Finish itself has to collect the mode
        // and the parameters still standing in the boxes before it calls the writer.
        Three()->ModeCombo()->setCurrentIndex(kModeMergeAppend);
        Three()->NullEdit()->setText(QStringLiteral("N/A"));
        EXPECT_EQ(sheet->Finish(), c.finished);
        EXPECT_EQ(sheet->IsFinished(), c.finished);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(seen.path.endsWith(QStringLiteral("a.csv")));
        // Row 2 of the file, counted from zero, after the single header row.
        EXPECT_EQ(seen.dataStartRow, 1);
        EXPECT_FALSE(seen.split.fixedWidth);
        EXPECT_EQ(seen.options.m_nComma, 1);
        EXPECT_EQ(seenMode, kModeMergeAppend);
        ASSERT_EQ(seenColumns.size(), 2u);
        EXPECT_EQ(seenColumns[0].m_strNull, QStringLiteral("N/A")) << "shown parameters are saved at Finish";
        if (c.shownContains.isEmpty()) {
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
        } else {
            ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].contains(c.shownContains))
                << zr::ZrUiScript::ShownMessages()[0].toStdString();
            if (!c.message.isEmpty()) {
                EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].contains(c.message));
            }
            EXPECT_EQ(sheet->ActivePage(), sheet->GetPage(2)) << "the wizard stays on its last page";
        }
    }
}

TEST_F(ImportWizardFlow, FinishWithoutColumnsClosesWithoutWriting)
{
    Make({Write("b.csv", "1\n")});
    int calls = 0;
    sheet->SetSingleWriter([&](const AsciiImportSource&, const ColumnParamList&, int) {
        ++calls;
        return AsciiImportResult{};
    });
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    // Emptying the list leaves nothing to import. Finish treats that as done: it returns true and
    // closes the wizard without calling the writer.
    Three()->SetColumns({});
    EXPECT_TRUE(sheet->Finish());
    EXPECT_TRUE(sheet->IsFinished());
    EXPECT_EQ(calls, 0);
}

TEST_F(ImportWizardFlow, PageThreeColumnTypesArraysAndTheLineColumn)
{
    Make({Write("a.csv", "A,Freq[1],F2,F3,F4,Z\n1,2,3,4,5,6\n")});
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    CDlgImportAsciiThree* three = Three();
    EXPECT_EQ(three->StatusLabel()->text(), QStringLiteral("Read data import."));
    EXPECT_FALSE(three->AmountEdit()->isEnabled());

    three->SelectColumn(1);
    // The amount must be entered before the type is chosen, because OnColumnType reads it to
    // decide how many columns join. Starting at column 1 with 4, it takes columns 1 to 4 and
    // leaves Z alone.
    three->AmountEdit()->setText(QStringLiteral("4"));
    three->OnColumnType(Array);
    EXPECT_EQ(three->Model()->Titles(), (QStringList{"A", "Freq[1]", "Freq[2]", "Freq[3]", "Freq[4]", "Z"}));
    EXPECT_TRUE(three->AmountEdit()->isEnabled());
    EXPECT_EQ(three->AmountEdit()->text(), QStringLiteral("4"));
    // Column 2 is the second element, so the check shows that the whole array is coloured and not
    // just the column that was selected.
    EXPECT_EQ(three->Model()->data(three->Model()->index(0, 2), Qt::BackgroundRole).value<QColor>(),
              QColor(255, 213, 170));

    // Later elements are edited through the first column.
    three->SelectColumn(3);
    EXPECT_FALSE(three->TypeRadio(Data)->isEnabled());
    // The box shows the shared name without the index that the grid title adds. For the third
    // element that is "Freq", while the title reads "Freq[3]".
    EXPECT_EQ(three->NameEdit()->text(), QStringLiteral("Freq"));

    // Data on the first column dissolves the array.
    three->SelectColumn(1);
    three->OnColumnType(Data);
    // The names F2, F3 and F4 come back, so forming an array must not overwrite them. The first
    // column keeps the bare name, without the [1] it had in the file.
    EXPECT_EQ(three->Model()->Titles(), (QStringList{"A", "Freq", "F2", "F3", "F4", "Z"}));

    // One line column only.
    three->SelectColumn(0);
    three->OnColumnType(Lines);
    // Column A already holds the line numbers, so the second choice is refused with a message
    // naming A. Both the stored type and the radio button must go back to Data, or the page would
    // show a type the column does not have.
    three->SelectColumn(5);
    three->OnColumnType(Lines);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().last().startsWith(QStringLiteral("The column A is already")));
    EXPECT_EQ(three->Columns()[5].m_nColumnType, Data);
    EXPECT_TRUE(three->TypeRadio(Data)->isChecked());

    // Not imported: greyed, parameters off.
    three->OnColumnType(NotInput);
    EXPECT_FALSE(three->NameEdit()->isEnabled());
    EXPECT_EQ(three->Model()->data(three->Model()->index(0, 5), Qt::BackgroundRole).value<QColor>(),
              QColor(180, 180, 180));

    // Text columns have no number format.
    three->SelectColumn(4);
    three->DataTypeCombo()->setCurrentIndex(1);
    EXPECT_FALSE(three->DataFormatCombo()->isEnabled());
    // Choosing another column saves what the boxes hold for the one being left. A change made in
    // the boxes is thus not certain to be in Columns() until the selection moves or the page is
    // left.
    three->SelectColumn(3);
    EXPECT_EQ(three->Columns()[4].m_nDataType, 1) << "saved when another column is chosen";

    // Column clear characters change the preview.
    three->ClearEdit()->setText(QStringLiteral("4"));
    three->OnClearEdited();
    EXPECT_EQ(three->Model()->Field(0, 3), QString());
}

TEST_F(ImportWizardFlow, ClickingTheGridSelectsAWholeColumnAndNeverEdits)
{
    Make({Write("a.csv", "A,B,C\n1,2,3\n4,5,6\n")});
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    // The sheet is shown so that the grid has a layout; the click position is worked out from the
    // cell's rectangle.
    sheet->show();
    QTableView* grid = Three()->Grid();
    const QRect cell = grid->visualRect(grid->model()->index(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Three()->CurrentColumn(), 2);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A double click is the usual way to open a cell editor, which would appear as a QLineEdit
    // inside the viewport. The search there backs up the check of the edit triggers.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(grid->viewport()->findChildren<QLineEdit*>().isEmpty()) << "no cell editor opened";
    const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
    EXPECT_EQ(selected.size(), 2) << "both rows of the column";
}

TEST_F(ImportWizardFlow, SpreadsheetSourcesAreConvertedIntoOwnTemporaryFiles)
{
    // Two sources share a file name in different folders. If temporary names came from the file
    // name alone, the second conversion would overwrite the first; the contents "x" and "y" tell
    // them apart.
    const QString a = Write("one/a.xlsx", "x");
    const QString b = Write("two/a.xlsx", "y");
    const QString c = Write("c.accdb", "z");
    // No pages are added and Start is not called, as GetFilePath needs just the file list and the
    // converters.
    sheet = std::make_unique<CDlgImportAsciiSheet>(QStringLiteral("Ascii Format Import"), nullptr, nullptr,
                                                   QStringList{a, b, c});
    int conversions = 0;
    sheet->SetSpreadsheetConverter([&](const QString& src, const QString& target) {
        ++conversions;
        QFile in(src), out(target);
        return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly) && out.write(in.readAll()) > 0;
    });
    int accessTries = 0;
    sheet->SetAccessConverter([&](const QString& src, const QString&) {
        ++accessTries;
        EXPECT_EQ(src, c) << "an .accdb file is an Access source";
        return false; // a failed conversion reads the file itself
    });
    const QString ta = sheet->GetFilePath(0);
    const QString tb = sheet->GetFilePath(1);
    EXPECT_NE(ta, tb);
    EXPECT_TRUE(ta.endsWith(QStringLiteral("a.xlsx.csv")));
    EXPECT_TRUE(tb.endsWith(QStringLiteral("a.xlsx.csv")));
    QFile fb(tb);
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(fb.readAll(), QByteArray("y"));
    // The file is closed before the sheet goes, because Windows does not delete a file that is
    // open in this way, and the check below would fail.
    fb.close();
    EXPECT_EQ(sheet->GetFilePath(2), c);
    EXPECT_EQ(accessTries, 1);
    EXPECT_NE(sheet->GetFilePath(0), ta) << "each call converts again";
    // Two conversions for the first calls and one for the repeated call. A caller that needs the
    // same path again has to keep it, since asking again makes another file. The .accdb source
    // goes through the other converter and is not counted.
    EXPECT_EQ(conversions, 3);
    // The list is copied while the sheet exists; its temporary files must be gone once it is
    // destroyed.
    const QStringList temps = sheet->TempFiles();
    sheet.reset();
    for (const QString& t : temps)
        EXPECT_FALSE(QFile::exists(t)) << t.toStdString();

    // A failed conversion reads the chosen file.
    sheet = std::make_unique<CDlgImportAsciiSheet>(QStringLiteral("Ascii Format Import"), nullptr, nullptr,
                                                   QStringList{a});
    sheet->SetSpreadsheetConverter([](const QString&, const QString&) { return false; });
    EXPECT_EQ(sheet->GetFilePath(0), a);
    // A failed conversion must not leave a target in the list, so nothing is recorded for the
    // chosen file itself, which the clean-up must not delete.
    EXPECT_TRUE(sheet->TempFiles().isEmpty());
}

TEST_F(ImportWizardFlow, SeveralFilesGetTheBatchPageWithLineNaming)
{
    Make({Write("a.csv", "L,X\nL1,1\n"), Write("b.csv", "L,X\nL2,2\n")});
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    // The batch page is reached through the same class and index as the single-file page; IsBatch
    // tells them apart.
    CDlgImportAsciiThree* batch = Three();
    ASSERT_TRUE(batch->IsBatch());
    EXPECT_TRUE(batch->TypeRadio(Lines)->isHidden());
    EXPECT_EQ(batch->LineNaming(), 0);
    EXPECT_FALSE(batch->ParameterButton()->isEnabled());
    // Naming 2 takes the line from a column, which is why the parameter button is enabled here and
    // disabled for 0 and 3.
    batch->SetLineNaming(2);
    EXPECT_TRUE(batch->ParameterButton()->isEnabled());
    // Moving the line column has to reset the old one, so that there are not two line columns at
    // once. Here the type goes from column 0 to column 1.
    batch->SetBatchLineColumn(0);
    EXPECT_EQ(batch->Columns()[0].m_nColumnType, Lines);
    batch->SetBatchLineColumn(1);
    EXPECT_EQ(batch->Columns()[0].m_nColumnType, Data) << "the former line column becomes data";
    EXPECT_EQ(batch->Columns()[1].m_nColumnType, Lines);
    batch->SetLineNaming(3);
    EXPECT_EQ(batch->Columns()[1].m_nColumnType, Data) << "other namings have no line column";
    EXPECT_FALSE(batch->ParameterButton()->isEnabled());
}

TEST(ImportMultiChooser, MovesDataAndNotImportedColumnsOnly)
{
    ColumnParamList cols(5);
    // Columns 2 and 3, the line column and the array, appear in neither list. The dialog cannot
    // move them, and Result must return their types unchanged.
    const int types[] = {Data, NotInput, Lines, Array, Data};
    for (int i = 0; i < 5; ++i) {
        cols[i].m_strName = QStringLiteral("C%1").arg(i);
        cols[i].m_nColumnType = types[i];
    }
    cols[3].m_nArrayIndex = 3;
    CDlgImportAscii_SelNotMulti dlg(cols);
    EXPECT_EQ(dlg.DataColumns(), (std::vector<int>{0, 4}));
    EXPECT_EQ(dlg.NoImportColumns(), (std::vector<int>{1}));
    // Item 1 is the second entry of the data list, which is column 4 and not column 1. List
    // positions have to be translated to column indexes before anything moves.
    dlg.DataList()->item(1)->setSelected(true);
    dlg.MoveToNoImport(false);
    EXPECT_EQ(dlg.NoImportColumns(), (std::vector<int>{1, 4}));
    // The argument picks between all entries (true) and the selected ones (false). Moving all
    // makes column 1 a data column as well, although it began as not imported, and both lists stay
    // in column order.
    dlg.MoveToData(true);
    EXPECT_EQ(dlg.DataColumns(), (std::vector<int>{0, 1, 4}));
    dlg.MoveToNoImport(true);
    const ColumnParamList out = dlg.Result();
    const int expected[] = {NotInput, NotInput, Lines, Array, NotInput};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i].m_nColumnType, expected[i]) << i;
}

TEST_F(ImportWizardFlow, NoSecondStepOrCancelWhileWriting)
{
    Make({Write("a.csv", "X,Y\n1,2\n")});
    ASSERT_TRUE(sheet->Next());
    ASSERT_TRUE(sheet->Next());
    int calls = 0;
    // Both start as true, so the false expected below can only come from the refused calls.
    bool innerFinish = true, innerBack = true;
    // The sheet must be visible beforehand, or the check after reject would say nothing about
    // whether Cancel closed it.
    sheet->show();
    sheet->SetSingleWriter([&](const AsciiImportSource&, const ColumnParamList&, int) {
        ++calls;
        // What a click during the progress window would do.
        EXPECT_TRUE(sheet->IsBusy());
        // A writer that handles events while it runs lets clicks reach the sheet again. The busy
        // state has to turn away this nested Finish before it reaches the writer, or the same file
        // would be written twice; the call count of 1 confirms it.
        innerFinish = sheet->Finish();
        innerBack = sheet->Back();
        sheet->reject();
        EXPECT_TRUE(sheet->isVisible()) << "Cancel waits for the writer";
        AsciiImportResult r;
        r.outcome = AsciiImportResult::Written;
        return r;
    });
    EXPECT_TRUE(sheet->Finish());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(innerFinish);
    EXPECT_FALSE(innerBack);
    EXPECT_FALSE(sheet->IsBusy());
}

TEST(ImportBatchDialogs, LineSettingsAreCheckedOnOk)
{
    zr::ZrScriptedUi ui;
    CDlgImportAsciiThreeBatch_UserLine line(QStringLiteral("base"), 10, 5);
    EXPECT_EQ(line.TypeCombo()->currentText(), QStringLiteral("Base")) << "the type is found ignoring case";
    struct Case {
        const char* increment;
        bool accepted;
    } cases[] = {{"0", false}, {"-3", false}, {"", false}, {"2", true}};
    for (const Case& c : cases) {
        // QDialog keeps its result between calls, so it is set back to 0, which is Rejected,
        // before each attempt.
        line.setResult(0);
        line.IncrementEdit()->setText(QString::fromLatin1(c.increment));
        line.accept();
        EXPECT_EQ(line.result() == QDialog::Accepted, c.accepted) << c.increment;
    }
    // The dialog was built with increment 5, and 2 is the value of the one accepted attempt. The
    // three refused texts, the empty one among them, each gave one message.
    EXPECT_EQ(line.Increment(), 2);
    EXPECT_EQ(line.StartLine(), 10);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().count(QStringLiteral("The increment of the line number cannot be less than 1")),
              3);
    CDlgImportAsciiThreeBatch_UserLine unknown(QStringLiteral("Nope"), 0, 1);
    EXPECT_EQ(unknown.TypeCombo()->currentText(), QStringLiteral("Line"));

    // With no columns and index -1 nothing can be selected, so OK is refused and the dialog stays
    // open.
    CDlgImportAsciiThreeBatch_Channel none(QStringList{}, -1);
    none.accept();
    EXPECT_NE(none.result(), QDialog::Accepted);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QStringLiteral("Please select the line column!"));
    CDlgImportAsciiThreeBatch_Channel some(QStringList{"L", "X", "Y"}, 2);
    EXPECT_EQ(some.Combo()->currentIndex(), 2);
    some.accept();
    EXPECT_EQ(some.Selected(), 2);
}

TEST(ImportSplitList, WheelScrollsTwentyPixelsAndLongLinesScrollByPages)
{
    CSplitList list;
    list.resize(300, 200);
    list.SetHeader(QStringLiteral("H"));
    // 200 lines of 400 characters exceed the 300 by 200 list in both directions, so both scroll
    // bars have a range to move in.
    list.SetLines(QStringList(200, QString(400, u'x')));
    list.show();
    list.UpdateLayout();
    QScrollBar* v = list.verticalScrollBar();
    // One notch of a wheel is 120 units and must move 20 pixels, downwards for a negative value.
    // So -120 gives 20, -240 adds 40 to make 60, and 120 goes back to 40; 1200 would lead to -160
    // and stops at 0.
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, delta), Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
        // The event goes to the viewport, because a Qt scroll area gets its wheel events through
        // that child widget.
        QApplication::sendEvent(list.viewport(), &e);
    };
    wheel(-120);
    EXPECT_EQ(v->value(), 20);
    wheel(-240);
    EXPECT_EQ(v->value(), 60);
    wheel(120);
    EXPECT_EQ(v->value(), 40);
    wheel(1200);
    EXPECT_EQ(v->value(), 0) << "not above the top";
    QScrollBar* h = list.horizontalScrollBar();
    // The single step is a whole viewport width, so one press of the bar's arrow moves a long line
    // on by a page.
    EXPECT_EQ(h->singleStep(), list.viewport()->width());
    EXPECT_GE(h->maximum(), 400 * list.CharWidth() - list.viewport()->width());
    // A click after scrolling counts from the line's start.
    h->setValue(10 * list.CharWidth());
    EXPECT_TRUE(list.ClickAt(2 * list.CharWidth()));
    EXPECT_EQ(list.Marks(), std::vector<int>{12});
}
