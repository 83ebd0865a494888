// "Lithology Display Settings" driven without exec(): the codes a table
// holds, their order and matching, the style of a row, and the batch
// settings taken back.
#include "scene3d/drillholes/dialogs/CDlg3DDHLithyGeoParam.h"

#include "platform/ui/ZrColorButton.h"
#include "scene3d/drillholes/LithologyPatterns.h"
#include "scene3d/drillholes/dialogs/CDlg3DDHLithyBatchSet.h"
#include "tests/scene3d/drillholes/dialogs/DrillLithologyTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace {

namespace dh = zr::scene3d::drillholes;
using intervaldlg_test::IntervalRow;
using intervaldlg_test::IntervalTable;

// Hole, From, To, then the code and a name column with "geo" and "code".
const QStringList kColumns{"HoleID", "From", "To", "Lith", "GeoCodeName"};
// Both are positions in kColumns. The first text in a row's list belongs to column 3 and the
// second to column 4, so the constants and the column list have to change together.
constexpr int kCode = 3;
constexpr int kName = 4;

// The default colours 1 and 2 differ from each other and from the 0xAA and 0xBB handed to the
// merge below, so a kept entry can be told from a new one. The name and the draw flag stay at the
// struct's own defaults.
dh::DHLithyPattern Entry(const char* id, int pattern = 0, std::uint32_t stroke = 1, std::uint32_t back = 2)
{
    dh::DHLithyPattern e;
    e.VeinID = QString::fromLatin1(id);
    e.VeinVeinID = pattern;
    e.VeinVeinClr = stroke;
    e.VeinBackClr = back;
    return e;
}

QStringList Codes(const std::vector<dh::DHLithyPattern>& patterns)
{
    QStringList codes;
    for (const dh::DHLithyPattern& e : patterns)
        codes.push_back(e.VeinID);
    return codes;
}

// A cell without an item reads as an empty text, so the result has one entry per table row and can
// be compared with a full list.
QStringList Column(const QTableWidget& table, int column)
{
    QStringList texts;
    for (int r = 0; r < table.rowCount(); ++r)
        texts.push_back(table.item(r, column) ? table.item(r, column)->text() : QString());
    return texts;
}

class LithologyCodesTest : public intervaldlg_test::IntervalDialogTest {
protected:
    // Fills the fixture's block and runs the dialog's set-up without showing it. SetBlock has to
    // come before OnInitDialog, which reads the database, code column and patterns from the block.
    // Leaving out patterns empties block.Patterns, so a second Open in one test also changes the
    // block that the first dialog points to.
    std::unique_ptr<CDlg3DDHLithyGeoParam> Open(ZrDataBase* db, std::vector<dh::DHLithyPattern> patterns = {})
    {
        block.database = db;
        block.LithyGeoID = kCode;
        block.Patterns = std::move(patterns);
        auto d = std::make_unique<CDlg3DDHLithyGeoParam>();
        d->SetBlock(&block);
        d->OnInitDialog();
        return d;
    }
    // The dialog gets the address of this member, so tests can read here what OK wrote back. It
    // outlives the dialogs, which are locals of the test bodies.
    dh::DHGeoLithyParam block;
};

// The codes are compared character by character: "10" starts with '1' and so precedes "2",
// although 10 is the larger number. The names have to move with their codes, which is why Sand,
// read second, ends up first.
TEST_F(LithologyCodesTest, CodesAreOrderedAsTextsSoTenComesBeforeTwo)
{
    auto db = IntervalTable(dir.File("lith.zdb"), kColumns,
                            {{"H1", 0, 5, {"2", "Clay"}}, {"H1", 5, 9, {"10", "Sand"}}, {"H2", 0, 3, {"9", "Till"}}});
    auto d = Open(db.get());
    EXPECT_EQ(Codes(d->m_patterns), (QStringList{"10", "2", "9"}));
    EXPECT_EQ(Column(*d->m_table, 0), (QStringList{"10", "2", "9"}));
    EXPECT_EQ(Column(*d->m_table, 1), (QStringList{"Sand", "Clay", "Till"}));
    // The name column guessed by "geo" and "code" in its name.
    EXPECT_EQ(d->m_nameColumn->currentIndex(), kName);
    EXPECT_EQ(d->m_nameColumn->count(), kColumns.size());
}

// Codes that both read as numbers match by value, others by text without regard to case. The entry
// that was there first keeps its spelling, whether it came from the list or from an earlier row.
TEST_F(LithologyCodesTest, ScanMatchesNumbersByValueAndTextsIgnoringCase)
{
    struct Case {
        const char* name;
        std::vector<dh::DHLithyPattern> before;
        std::vector<IntervalRow> rows;
        QStringList codes;
        QStringList names;
    };
    // In the third case the list holds "1.0", "gr" and "OLD" while the table holds "1" and "GR".
    // The first two are found again and keep their own spelling but take the table's names; "OLD"
    // matches no row and is dropped.
    const Case cases[] = {
        {"1 and 1.0 are one code, named by its first row",
         {},
         {{"H1", 0, 1, {"1", "first"}}, {"H1", 1, 2, {"1.0", "second"}}, {"H2", 0, 1, {" 1 ", "third"}}},
         {"1"},
         {"first"}},
        {"a and A are one code",
         {},
         {{"H1", 0, 1, {"a", "lower"}}, {"H1", 1, 2, {"A", "upper"}}},
         {"a"},
         {"lower"}},
        {"a listed code keeps its text and style; a vanished code goes",
         {Entry("1.0", 3, 7, 8), Entry("gr", 4, 9, 10), Entry("OLD", 5)},
         {{"H1", 0, 1, {"1", "one"}}, {"H1", 1, 2, {"GR", "granite"}}},
         {"1.0", "gr"},
         {"one", "granite"}},
        {"3 never finds 3a; empty codes are skipped",
         {Entry("3a")},
         {{"H1", 0, 1, {"3", "x"}}, {"H1", 1, 2, {"  ", "blank"}}, {"H1", 2, 3, {"3a", "y"}}},
         {"3", "3a"},
         {"x", "y"}},
        {"1e0 finds 1 by its value",
         {Entry("1")},
         {{"H1", 0, 1, {"1e0", "n"}}},
         {"1"},
         {"n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is written anew under the same file name for each case, so the rows of one
        // case do not reach the next.
        auto db = IntervalTable(dir.File("lith.zdb"), kColumns, c.rows);
        std::vector<dh::DHLithyPattern> patterns = c.before;
        dh::MergeLithologyCodes(db.get(), kCode, kName, patterns, 0xAA, 0xBB);
        EXPECT_EQ(Codes(patterns), c.codes);
        QStringList names;
        for (const dh::DHLithyPattern& e : patterns)
            names.push_back(e.VeinstrCode);
        EXPECT_EQ(names, c.names);
    }

    // Kept entries keep their style; new ones start drawn as pattern 0 in
    // the colours given.
    auto db = IntervalTable(dir.File("lith.zdb"), kColumns, {{"H1", 0, 1, {"1", "one"}}, {"H1", 1, 2, {"5", "five"}}});
    // The listed "1.0" matches the table's "1" and is kept, while "5" has no match and is added.
    // One merge thus shows both kinds of entry side by side.
    std::vector<dh::DHLithyPattern> patterns{Entry("1.0", 3, 7, 8)};
    // New entries start with the draw flag at 1, so a 0 that survives the merge proves that the
    // old entry was kept and not rebuilt.
    patterns[0].VeinstrDraw = 0;
    dh::MergeLithologyCodes(db.get(), kCode, -1, patterns, 0xAA, 0xBB);
    ASSERT_EQ(patterns.size(), 2u);
    EXPECT_EQ(patterns[0].VeinstrDraw, 0);
    EXPECT_EQ(patterns[0].VeinVeinID, 3);
    EXPECT_EQ(patterns[0].VeinVeinClr, 7u);
    EXPECT_EQ(patterns[0].VeinBackClr, 8u);
    EXPECT_EQ(patterns[0].VeinstrCode, QString()); // no name column: empty names
    EXPECT_EQ(patterns[1].VeinID, QStringLiteral("5"));
    EXPECT_EQ(patterns[1].VeinstrDraw, 1);
    EXPECT_EQ(patterns[1].VeinVeinID, 0);
    EXPECT_EQ(patterns[1].VeinVeinClr, 0xAAu);
    EXPECT_EQ(patterns[1].VeinBackClr, 0xBBu);
}

// The list is carried from one merge to the next, so the later steps also show that entries
// already present are removed when the scan finds nothing.
TEST_F(LithologyCodesTest, OnlySelectedLinesAreScannedAndNoCodesLeaveAnEmptyList)
{
    auto db = IntervalTable(dir.File("lith.zdb"), kColumns,
                            {{"H1", 0, 1, {"SH", "shale"}}, {"H2", 0, 1, {"SS", "sand"}}, {"H3", 0, 1, {"LS", "lime"}}});
    db->GetLine(1)->SetLineSelect(false);
    std::vector<dh::DHLithyPattern> patterns;
    dh::MergeLithologyCodes(db.get(), kCode, kName, patterns, 0, 0);
    EXPECT_EQ(Codes(patterns), (QStringList{"LS", "SH"}));

    for (int l = 0; l < db->GetLineCount(); ++l)
        db->GetLine(l)->SetLineSelect(false);
    dh::MergeLithologyCodes(db.get(), kCode, kName, patterns, 0, 0);
    EXPECT_TRUE(patterns.empty());
    // A code channel that is no channel scans nothing either.
    patterns = {Entry("SH")};
    dh::MergeLithologyCodes(db.get(), 99, kName, patterns, 0, 0);
    EXPECT_TRUE(patterns.empty());
}

// Compares the merged order with a plain exchange sort run on the same entries, over 20 random
// tables with random starting lists.
TEST_F(LithologyCodesTest, TheOrderIsTheExchangeSortsOrder)
{
    // Codes as a logging program writes them: numbers with and without
    // decimals, letters in both cases, blanks inside.
    const char* pool[] = {"10", "9", "2", "2.5", "02", "GR", "gr2", "Sh", "sh ale", "A", "b", "-1", "1e2", "Z9", "z10"};
    // The fixed seed gives the same tables in every run, so a failing trial number can be
    // reproduced.
    std::mt19937 random(52);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<IntervalRow> rows;
        std::vector<dh::DHLithyPattern> before;
        // Twelve draws from a pool of fifteen usually repeat some codes. Roughly every third row
        // also puts a random pool code in the starting list, whether or not the table holds it.
        for (int i = 0; i < 12; ++i) {
            const char* code = pool[random() % std::size(pool)];
            rows.push_back({"H1", double(i), double(i + 1), {QString::fromLatin1(code), QString()}});
            if (random() % 3 == 0)
                before.push_back(Entry(pool[random() % std::size(pool)]));
        }
        auto db = IntervalTable(dir.File("lith.zdb"), kColumns, rows);
        std::vector<dh::DHLithyPattern> merged = before;
        dh::MergeLithologyCodes(db.get(), kCode, kName, merged, 0, 0);
        // No two entries share a code text, so the literal exchange sort
        // gives this order from any starting order.
        QStringList codes = Codes(merged);
        // Distinct texts have exactly one ascending order. With two equal texts, the order of
        // their entries would depend on the starting order and the comparison below would prove
        // less.
        codes.removeDuplicates();
        ASSERT_EQ(codes.size(), int(merged.size()));
        std::vector<dh::DHLithyPattern> exchanged = merged;
        // The merged list should already be sorted, so it is reversed first; otherwise the
        // reference sort would have nothing to do and would agree with whatever it was given.
        std::reverse(exchanged.begin(), exchanged.end());
        // After the inner loop has run for i, the smallest remaining text stands at i, because
        // every later entry that is smaller was swapped into that place.
        for (size_t i = 0; i < exchanged.size(); ++i)
            for (size_t j = i + 1; j < exchanged.size(); ++j)
                if (exchanged[j].VeinID < exchanged[i].VeinID)
                    std::swap(exchanged[i], exchanged[j]);
        EXPECT_EQ(Codes(merged), Codes(exchanged)) << trial;
    }
}

// "Rock" contains neither "geo" nor "code", so no name column is guessed: the index is -1 and the
// names stay empty until a column is chosen and the codes are scanned again.
TEST_F(LithologyCodesTest, ChoosingANameColumnRescansTheNames)
{
    const QStringList columns{"HoleID", "From", "To", "Lith", "Rock"};
    auto db = IntervalTable(dir.File("lith.zdb"), columns, {{"H1", 0, 1, {"SH", "shale"}}, {"H1", 1, 2, {"SS", "sand"}}});
    auto d = Open(db.get());
    EXPECT_EQ(d->m_nameColumn->currentIndex(), -1);
    EXPECT_EQ(Column(*d->m_table, 1), (QStringList{"", ""}));
    d->m_nameColumn->setCurrentIndex(4);
    d->ScanLithologyCodes();
    EXPECT_EQ(Column(*d->m_table, 1), (QStringList{"shale", "sand"}));
}

// "2.50" sorts before "GR", so row 0 is the Clay row. A code that reads as a number is shown
// without its trailing zeros, as 2.5, in both the table and the edit field.
TEST_F(LithologyCodesTest, ARowShowsItsStyleAndAnotherPatternTakesItsColours)
{
    auto db = IntervalTable(dir.File("lith.zdb"), kColumns, {{"H1", 0, 1, {"2.50", "Clay"}}, {"H1", 1, 2, {"GR", "x"}}});
    auto d = Open(db.get());
    d->ClickRow(0);
    EXPECT_EQ(d->m_current, 0);
    EXPECT_TRUE(d->m_drawLithology->isChecked());
    EXPECT_EQ(d->m_number->text(), QStringLiteral("2.5"));
    EXPECT_EQ(Column(*d->m_table, 0).first(), QStringLiteral("2.5"));
    EXPECT_EQ(d->m_name->text(), QStringLiteral("Clay"));
    EXPECT_EQ(d->m_patternStyle->currentText(), QStringLiteral("Granite"));
    EXPECT_EQ(d->ExampleImage(), dh::LithologyPatternImage(0, dh::LithologyPatternDefaultStroke(0),
                                                           dh::LithologyPatternDefaultBack(0)));

    // Granite to Shale: the Shale colours.
    d->m_patternStyle->setCurrentIndex(5);
    d->OnPatternStyleChanged();
    EXPECT_EQ(d->m_patterns[0].VeinVeinID, 5);
    EXPECT_EQ(d->m_patterns[0].VeinVeinClr, 0xA8A8A8u);
    EXPECT_EQ(d->m_patterns[0].VeinBackClr, 0xE66E78u);
    EXPECT_EQ(d->m_patternColorButton->ShownColor(), 0xA8A8A8u);
    EXPECT_EQ(d->m_table->item(0, 2)->text(), QStringLiteral("Shale"));
    EXPECT_EQ(d->ExampleImage(), dh::LithologyPatternImage(5, 0xA8A8A8, 0xE66E78));

    // A picked colour stays when the same pattern is chosen again.
    zr::ZrUiScript::PushColorAnswer(QColor(1, 2, 3));
    d->OnPatternColor();
    // Red sits in the lowest byte: 1, 2, 3 becomes 3 * 65536 + 2 * 256 + 1 = 0x030201. Reading the
    // value as RGB would swap red and blue.
    EXPECT_EQ(d->m_patterns[0].VeinVeinClr, 0x030201u);
    // The style index is still 5, so the handler sees no change of pattern and must not load the
    // default colours over the picked one.
    d->OnPatternStyleChanged();
    EXPECT_EQ(d->m_patterns[0].VeinVeinClr, 0x030201u);
    EXPECT_EQ(d->ExampleImage(), dh::LithologyPatternImage(5, 0x030201, 0xE66E78));
    zr::ZrUiScript::PushColorAnswer(QColor(4, 5, 6));
    d->OnBackgroundColor();
    EXPECT_EQ(d->m_patterns[0].VeinBackClr, 0x060504u);
    EXPECT_EQ(d->m_backColorButton->ShownColor(), 0x060504u);

    // Clearing the draw flag greys the row at once.
    d->m_drawLithology->setChecked(false);
    d->OnDrawLithologyCheck();
    EXPECT_EQ(d->m_patterns[0].VeinstrDraw, 0);
    // All three columns of row 0 turn grey, while row 1, whose draw flag is still set, stays
    // white.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(d->m_table->item(0, c)->background().color(), QColor(0xC0, 0xC0, 0xC0));
        EXPECT_EQ(d->m_table->item(1, c)->background().color(), QColor(Qt::white));
    }
}

// The dialog edits its own m_patterns, and block.Patterns is replaced on a successful OK. "OLD" is
// not in the table, so it is gone from the dialog's list at once but stays in the block until
// then.
TEST_F(LithologyCodesTest, OkReplacesTheBlocksPatternsAndAnEmptyListIsRefused)
{
    auto db = IntervalTable(dir.File("lith.zdb"), kColumns, {{"H1", 0, 1, {"SH", "shale"}}});
    auto d = Open(db.get(), {Entry("OLD")});
    EXPECT_EQ(Codes(block.Patterns), QStringList{"OLD"}); // nothing changes before OK
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(Codes(block.Patterns), QStringList{"SH"});

    // No current line: empty lists, OK refused with the block untouched.
    ZrDataBase empty;
    // Open points the shared block at the empty database and lists KEEP. The scan finds no codes
    // there, so OK has nothing to store and has to leave KEEP alone.
    auto e = Open(&empty, {Entry("KEEP")});
    EXPECT_EQ(e->m_table->rowCount(), 0);
    EXPECT_EQ(e->m_nameColumn->count(), 0);
    EXPECT_FALSE(e->OnOK());
    EXPECT_EQ(Messages(), QStringList{"The lithology pattern does not exist!"});
    EXPECT_EQ(Codes(block.Patterns), QStringList{"KEEP"});
}

TEST_F(LithologyCodesTest, BatchSettingsComeBackOnlyOnApply)
{
    auto db = IntervalTable(dir.File("lith.zdb"), kColumns,
                            {{"H1", 0, 1, {"A", "a"}}, {"H1", 1, 2, {"B", "b"}}, {"H1", 2, 3, {"C", "c"}}});
    auto d = Open(db.get());
    // The clicked row is handed to the batch dialog as its CurrentIndex, and it must still be the
    // current row after the batch has been applied.
    d->ClickRow(1);
    const auto before = d->m_patterns;
    {
        // Cancel after moving items and picking colours: nothing changes.
        intervaldlg_test::ModalScript script([](QDialog& dialog) {
            auto& batch = dynamic_cast<CDlg3DDHLithyBatchSet&>(dialog);
            batch.OnAddAll();
            batch.PatternColor = 0x123456;
            return int(QDialog::Rejected);
        });
        d->OnBatchSettings();
        EXPECT_EQ(script.titles, QStringList{"Batch Settings"});
    }
    EXPECT_EQ(d->m_patterns, before);
    {
        intervaldlg_test::ModalScript script([](QDialog& dialog) {
            auto& batch = dynamic_cast<CDlg3DDHLithyBatchSet&>(dialog);
            EXPECT_EQ(batch.CurrentIndex, 1);
            EXPECT_EQ(batch.m_unselected->count(), 3);
            // Items 0 and 2 are codes A and C. OnAdd moves just these, so B has to keep its draw
            // flag when the batch is applied.
            batch.m_unselected->item(0)->setSelected(true);
            batch.m_unselected->item(2)->setSelected(true);
            batch.OnAdd();
            batch.m_draw->setChecked(false);
            // With the three apply boxes off, pattern and colours are left out of the batch. The
            // draw flag has no such box and is still taken over, which the checks below rely on.
            batch.m_applyPattern->setChecked(false);
            batch.m_applyPatternColor->setChecked(false);
            batch.m_applyBackColor->setChecked(false);
            return batch.OnApply() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        d->OnBatchSettings();
    }
    EXPECT_EQ(d->m_patterns[0].VeinstrDraw, 0);
    EXPECT_EQ(d->m_patterns[1].VeinstrDraw, 1);
    EXPECT_EQ(d->m_patterns[2].VeinstrDraw, 0);
    EXPECT_EQ(d->m_table->item(0, 0)->background().color(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(d->m_current, 1);
}

} // namespace
