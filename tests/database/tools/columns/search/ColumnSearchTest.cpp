// "Search" and "Search/Replace": the match rules, the cell texts from one
// bulk read, the order of lines, the stepping from match to match with its
// exhausted flags, the found cell in the spreadsheet, single and full
// replacement, and the restore after a cancelled "Replace All".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include <memory>
#include <vector>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "database/tools/columns/search/CDlgSearch.h"
#include "database/tools/columns/search/CDlgSearchReplace.h"
#include "database/tools/columns/search/ZrColumnSearch.h"
#include "database/tools/columns/search/ZrColumnSearchTools.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "platform/text/ZrText.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

// The number that stands for a missing value in a numeric column. Depending on the kind of text
// asked for, it reads as "*" or is printed in full.
constexpr double kSearchNull = 4294967295.0;
// Column positions in the fixture's database. Mag and Tail are numeric, Note holds text; the
// column lists of both dialogs use the same positions.
constexpr int kSearchMag = 2;
constexpr int kSearchNote = 3;
constexpr int kSearchTail = 12;

// Lines 0 and 2 selected, 1 not; Note texts "t<line>-<point>" (ColumnTestSupport.h).
class ColumnSearchTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    void SetUp() override { zr::ZrUiScript::ClearRecords(); }
    void TearDown() override { zr::ZrUiScript::ClearRecords(); }

    // Writes to the database behind the spreadsheet's back. Tests call RefreshLineView afterwards,
    // which also picks the line the search starts from.
    void SetNote(int line, int point, const QString& text)
    {
        Db().GetLine(line)->GetChannel(kSearchNote)->SetData(point, text);
    }
    // Every cell of every line as stored text (numbers in their exact form).
    std::vector<std::vector<QString>> Cells()
    {
        std::vector<std::vector<QString>> out;
        for (int l = 0; l < Db().GetLineCount(); ++l)
            for (int c = 0; c < Db().GetChannelCount(); ++c)
                out.push_back(Db().GetLine(l)->GetChannel(c)->GetChannelTexts());
        return out;
    }
    QString Note(int line, int point) { return Db().GetLine(line)->GetChannel(kSearchNote)->GetData(point, false); }
    // Reads and empties the record, so each check sees just the messages since the last call.
    QStringList TakeMessages()
    {
        const QStringList m = zr::ZrUiScript::ShownMessages();
        zr::ZrUiScript::ClearRecords();
        return m;
    }
    // The cell the spreadsheet marks: (line, row, column) when exactly one
    // cell is selected and it is the current one; (-1, -1, -1) otherwise.
    std::tuple<int, int, int> Marked()
    {
        // Row and column are those of the spreadsheet, which are not the point numbers on a line
        // with a master sample column. The line is the database's current line.
        ZoralGrid* grid = View().GetGrid();
        const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
        if (selected.size() != 1 || selected.front() != grid->currentIndex())
            return {-1, -1, -1};
        return {Db().GetIndex(), selected.front().row(), selected.front().column()};
    }
    // Scheme 0 finds the value anywhere in a cell and 1 wants the whole cell. Features 0 ignores
    // case and 1 respects it, which matters for scheme 1 alone.
    std::unique_ptr<CDlgSearch> Search(const QString& value, int column, int scheme = 0, int features = 0)
    {
        auto d = std::make_unique<CDlgSearch>(&View());
        d->ValueEdit()->setText(value);
        d->ColumnCombo()->setCurrentIndex(column);
        d->SchemeCombo()->setCurrentIndex(scheme);
        d->FeaturesCombo()->setCurrentIndex(features);
        return d;
    }
    // Range 0 is the current line, 1 the selected lines and 2 all lines. The defaults ignore case,
    // accept part of a cell and search downward.
    std::unique_ptr<CDlgSearchReplace> Replace(int range, int column, const QString& value, const QString& with,
                                               bool matchCase = false, bool whole = false, bool up = false)
    {
        auto d = std::make_unique<CDlgSearchReplace>(&View());
        d->RangeCombo()->setCurrentIndex(range);
        d->ColumnCombo()->setCurrentIndex(column);
        d->ValueEdit()->setText(value);
        d->ReplaceEdit()->setText(with);
        d->MatchCaseBox()->setChecked(matchCase);
        d->MatchWholeBox()->setChecked(whole);
        d->SearchUpBox()->setChecked(up);
        return d;
    }
};

} // namespace

TEST(ColumnSearchRules, MatchRulesAndFirstOccurrenceReplacement)
{
    using zrsearch::SearchDialogMatches;
    struct Match {
        const char* cell;
        const char* value;
        int scheme, features;
        bool expected;
    };
    const Match matches[] = {
        {"Line 10", "ne 1", 0, 0, true},
        // "Local Match" stays case-sensitive whatever the features say.
        {"Line 10", "LINE", 0, 0, false},
        {"Line 10", "LINE", 0, 1, false},
        {"Line 10", "line 10", 1, 0, true},
        {"Line 10", "line 10", 1, 1, false},
        {"Line 10", "Line 1", 1, 0, false},
        {"", "", 0, 0, true},
        {"", "", 1, 1, true},
    };
    for (const Match& m : matches)
        EXPECT_EQ(SearchDialogMatches(QString::fromUtf8(m.cell), QString::fromUtf8(m.value), m.scheme, m.features),
                  m.expected)
            << m.cell << " / " << m.value << " " << m.scheme << m.features;

    struct Rep {
        const char* text;
        const char* value;
        const char* with;
        bool matchCase, whole, matches;
        const char* out;
    };
    // When case is ignored the leftmost hit may be spelled differently: "ABC" then replaces the
    // "abc" at the front, while with case it replaces the middle part. The last row needs case
    // folding beyond ASCII, with "äh" matching "Äh".
    const Rep reps[] = {
        {"abcABCabc", "ABC", "x", true, false, true, "abcxabc"},
        {"abcABCabc", "ABC", "x", false, false, true, "xABCabc"},  // first occurrence only
        {"abcABCabc", "abcabcabc", "x", false, true, true, "x"},
        {"abcABCabc", "abcabcabc", "x", true, true, false, ""},
        {"abcABCabc", "zz", "x", false, false, false, ""},
        {"Ähre", "äh", "Oh", false, false, true, "Ohre"},
    };
    for (const Rep& r : reps) {
        const QString text = QString::fromUtf8(r.text);
        const QString value = QString::fromUtf8(r.value);
        // ReplaceMatches expects a value already in lower case when case is ignored, whereas
        // ReplacedText below takes it as typed. Passing "ABC" unchanged would compare it with a
        // lowered cell and find nothing.
        const QString key = r.matchCase ? value : value.toLower();
        EXPECT_EQ(zrsearch::ReplaceMatches(text, key, r.matchCase, r.whole), r.matches) << r.text << "/" << r.value;
        // Cells that do not match have no replacement text; their `out` entry is only a filler.
        if (!r.matches)
            continue;
        QString out;
        ASSERT_TRUE(zrsearch::ReplacedText(text, value, QString::fromUtf8(r.with), r.matchCase, r.whole, out));
        EXPECT_EQ(out, QString::fromUtf8(r.out));
    }
}

TEST_F(ColumnSearchTest, CellTextsFromOneReadEqualTheDatabaseTexts)
{
    ZrChannel* mag = Db().GetLine(0)->GetChannel(kSearchMag);
    // Chosen for their texts: a missing value, a number exactly halfway between two results at two
    // decimals, and a large one with a fraction, where any detour through fewer digits would show.
    mag->SetValue(1, kSearchNull);
    mag->SetValue(2, -0.125);
    mag->SetValue(3, 1e14 + 0.5);
    for (int decimals : {0, 2, 5}) {
        Db().SetChannelDecimals(kSearchMag, decimals);
        // Both readers are built after the decimals are set, once per setting, because the texts
        // depend on them.
        const zrsearch::ZrColumnCells shown(mag, zrsearch::ZrCellTextKind::Shown);
        const zrsearch::ZrColumnCells fixed(mag, zrsearch::ZrCellTextKind::Fixed);
        ASSERT_EQ(shown.Count(), 6);
        for (int p = 0; p < 6; ++p) {
            const QString engine = mag->GetData(p, true);
            // The two kinds differ for missing values. The shown text of the database is empty
            // there and becomes "*", while the fixed form prints the marker as an ordinary number.
            EXPECT_EQ(shown.Text(p), engine.isEmpty() ? QStringLiteral("*") : engine) << p;
            EXPECT_EQ(fixed.Text(p), zr::Format("%.*f", decimals, mag->GetValue(p))) << p;
        }
        // Past the column: a missing value.
        EXPECT_EQ(shown.Text(6), QStringLiteral("*"));
        // An index before the column counts as missing too. At two decimals the fixed text is
        // "4294967295.00".
        EXPECT_EQ(fixed.Text(-1), zr::Format("%.*f", decimals, kSearchNull));
    }
    // For a text column the kind makes no difference to the content: the stored text comes back
    // without any number formatting.
    const zrsearch::ZrColumnCells notes(Db().GetLine(2)->GetChannel(kSearchNote), zrsearch::ZrCellTextKind::Fixed);
    EXPECT_EQ(notes.Text(4), QStringLiteral("t2-4"));
}

TEST_F(ColumnSearchTest, TheCellMatcherAnswersAsTheRulesOnTheCellTexts)
{
    ZrChannel* mag = Db().GetLine(0)->GetChannel(kSearchMag);
    const double values[] = {kSearchNull, -0.125, 1e14 + 0.5, 0.0, -0.0, 20.5, 1e300, std::nan(""), 3.0};
    for (int p = 0; p < 6; ++p)
        mag->SetValue(p, values[p]);
    ZrChannel* wide = Db().GetLine(2)->GetChannel(kSearchMag);
    for (int p = 0; p < 3; ++p)
        wide->SetValue(p, values[6 + p]);
    const char* probes[] = {"", "*", "2", "20.50", "-0", "0.", "4294967295", "4294967295.00", "E", "e+", "1e+300",
                            "nan", "NaN", "\u212A", "-0.125", "20.5"};
    // The settings -1 and 40 lie outside everyday use; the matcher has to agree with the cell text
    // there as well.
    for (int decimals : {-1, 0, 2, 40}) {
        Db().SetChannelDecimals(kSearchMag, decimals);
        for (int line : {0, 2})
            for (auto kind : {zrsearch::ZrCellTextKind::Fixed, zrsearch::ZrCellTextKind::Shown}) {
                const zrsearch::ZrColumnCells cells(Db().GetLine(line)->GetChannel(kSearchMag), kind);
                for (const char* probe : probes) {
                    const QString value = QString::fromUtf8(probe);
                    // Runs one point past the column at either end, where the cells read as
                    // missing.
                    for (int p = -1; p <= 6; ++p) {
                        const QString text = cells.Text(p);
                        // Packs scheme and features into one number: 0 gives (0, -1), 1 gives (1,
                        // 0) and 2 gives (1, 1). The -1 is harmless, as scheme 0 does not look at
                        // the features.
                        for (int rule = 0; rule < 3; ++rule)
                            EXPECT_EQ(zrsearch::ZrCellMatcher::ForSearchDialog(value, rule > 0, rule - 1).Matches(cells, p),
                                      zrsearch::SearchDialogMatches(text, value, rule > 0, rule - 1))
                                << probe << " " << text.toStdString() << " " << rule;
                        for (int rule = 0; rule < 4; ++rule) {
                            // Bit 0 is Match Case and bit 1 is whole cell, so 0 to 3 cover the
                            // four combinations.
                            const bool matchCase = rule & 1, whole = rule & 2;
                            // ForReplace takes the value as typed and deals with case itself; the
                            // plain rule needs the lowered value. Both must still give the same
                            // answer.
                            EXPECT_EQ(zrsearch::ZrCellMatcher::ForReplace(value, matchCase, whole).Matches(cells, p),
                                      zrsearch::ReplaceMatches(text, matchCase ? value : value.toLower(), matchCase, whole))
                                << probe << " " << text.toStdString() << " " << rule;
                        }
                    }
                }
            }
    }
}

TEST_F(ColumnSearchTest, LineOrderWrapsFromTheCurrentLine)
{
    Db().SetIndex(1);  // not selected
    EXPECT_EQ(zrsearch::SearchLineOrder(Db(), 0), std::vector<int>{1});
    EXPECT_EQ(zrsearch::SearchLineOrder(Db(), 1), (std::vector<int>{2, 0}));
    EXPECT_EQ(zrsearch::SearchLineOrder(Db(), 2), (std::vector<int>{1, 2, 0}));
    // Now the current line is itself selected and therefore leads both lists.
    Db().SetIndex(2);
    EXPECT_EQ(zrsearch::SearchLineOrder(Db(), 1), (std::vector<int>{2, 0}));
    EXPECT_EQ(zrsearch::SearchLineOrder(Db(), 2), (std::vector<int>{2, 0, 1}));
}

TEST_F(ColumnSearchTest, NextAndPreviousStepThroughTheLinesAndMarkTheCell)
{
    zrtooltest::ScriptedUi ui;
    SetNote(0, 4, QStringLiteral("hit"));
    SetNote(1, 0, QStringLiteral("a hit"));
    SetNote(2, 5, QStringLiteral("hit!"));
    View().RefreshLineView(0, true);
    // The blanks around the value do not take part: with them neither "hit" nor "hit!" could
    // match. The part-of-cell scheme is what lets "a hit" and "hit!" count.
    auto d = Search(QStringLiteral("  hit "), kSearchNote);
    using Cell = std::tuple<int, int, int>;
    ASSERT_TRUE(d->FindNext());
    EXPECT_EQ(Marked(), Cell(0, 4, kSearchNote));
    ASSERT_TRUE(d->FindNext());
    // Another line: it is shown first and becomes the current line.
    EXPECT_EQ(Marked(), Cell(1, 0, kSearchNote));
    EXPECT_EQ(View().GetGrid()->GridModel()->GetContext().line, 1);
    ASSERT_TRUE(d->FindNext());
    EXPECT_EQ(Marked(), Cell(2, 5, kSearchNote));
    EXPECT_FALSE(d->FindNext());
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("No Match!")});
    EXPECT_TRUE(d->ForwardExhausted());
    // A search that finds nothing also takes away the mark of the last found cell.
    EXPECT_EQ(Marked(), Cell(-1, -1, -1));
    // Exhausted: answered at once, even for another value, until "<Previous".
    d->ValueEdit()->setText(QStringLiteral("t0-1"));
    EXPECT_FALSE(d->FindNext());
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("No match was found!")});
    d->ValueEdit()->setText(QStringLiteral("hit"));
    // Going the other way clears the flag and starts at the end of the current line, so the last
    // hit is found a second time instead of being skipped.
    ASSERT_TRUE(d->FindPrevious());
    EXPECT_FALSE(d->ForwardExhausted());
    // The search went on from the current line (2) downward.
    EXPECT_EQ(Marked(), Cell(2, 5, kSearchNote));
    ASSERT_TRUE(d->FindPrevious());
    EXPECT_EQ(Marked(), Cell(1, 0, kSearchNote));
    ASSERT_TRUE(d->FindPrevious());
    EXPECT_EQ(Marked(), Cell(0, 4, kSearchNote));
    EXPECT_FALSE(d->FindPrevious());
    EXPECT_TRUE(d->BackwardExhausted());
    // Asked again at the upper end, the dialog repeats "No Match!", unlike the forward direction
    // with its different second message.
    EXPECT_FALSE(d->FindPrevious());
    EXPECT_EQ(TakeMessages(), (QStringList{QStringLiteral("No Match!"), QStringLiteral("No Match!")}));
    ASSERT_TRUE(d->FindNext());
    EXPECT_EQ(Marked(), Cell(0, 4, kSearchNote));
}

TEST_F(ColumnSearchTest, SearchMatchesAsTheSchemeSays)
{
    zrtooltest::ScriptedUi ui;
    SetNote(0, 2, QStringLiteral("Big"));
    Db().GetLine(0)->GetChannel(kSearchMag)->SetValue(3, kSearchNull);
    using Cell = std::tuple<int, int, int>;
    struct Case {
        const char* value;
        int column, scheme, features;
        Cell found;
    };
    // Numbers are compared as text with the column's two decimals: a whole-cell "25" misses
    // "25.00", while "2021" as part of a cell finds "2021.00". "big" and "Bi" against the cell
    // "Big" separate the two schemes and the case setting.
    const Case cases[] = {
        {"big", kSearchNote, 0, 0, Cell(-1, -1, -1)},  // local match is case-sensitive
        {"Bi", kSearchNote, 0, 0, Cell(0, 2, kSearchNote)},
        {"big", kSearchNote, 1, 0, Cell(0, 2, kSearchNote)},
        {"big", kSearchNote, 1, 1, Cell(-1, -1, -1)},
        {"Bi", kSearchNote, 1, 0, Cell(-1, -1, -1)},
        // "*" finds the missing number (shown "*" in the spreadsheet).
        {"*", kSearchMag, 1, 0, Cell(0, 3, kSearchMag)},
        // Numbers in the fixed form of the column's decimals.
        {"25.00", kSearchMag, 1, 0, Cell(0, 5, kSearchMag)},
        {"25", kSearchMag, 1, 0, Cell(-1, -1, -1)},
        {"2021", kSearchMag, 0, 0, Cell(2, 1, kSearchMag)},
    };
    for (const Case& c : cases) {
        View().RefreshLineView(0, true);
        auto d = Search(QString::fromLatin1(c.value), c.column, c.scheme, c.features);
        d->FindNext();
        EXPECT_EQ(Marked(), c.found) << c.value << " " << c.scheme << c.features;
        // Cases without a hit leave a message, which would otherwise show up in the exact checks
        // after the loop.
        TakeMessages();
    }
    // An empty value searches text columns only.
    auto d = Search(QString(), kSearchMag);
    // Refused for the numeric column without a search. No column at all is reported by its own
    // message.
    EXPECT_FALSE(d->FindNext());
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("No match was found!")});
    d->ColumnCombo()->setCurrentIndex(-1);
    EXPECT_FALSE(d->FindNext());
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Please specify a column!")});
}

TEST_F(ColumnSearchTest, AMasterSampleLineIsSearchedOnItsSamplesOnly)
{
    zrtooltest::ScriptedUi ui;
    // Line 1 shows Mag's samples 1, 3, 5 (start one after the line's, step 2).
    ZrLine* line = Db().GetLine(1);
    ZrChannel* mag = line->GetChannel(kSearchMag);
    // Starting one sample later and stepping by two puts Mag's samples on points 1, 3 and 5 of the
    // line. As master column they decide which rows the spreadsheet shows.
    mag->SetChannelFidStart(line->GetLineFidStart() + 1);
    mag->SetChannelIncrement(2);
    line->SetLineMasterSample(kSearchMag);
    // Point 0 holds a 7 as well but is not shown. A search over the raw column would report four
    // hits instead of three, or the wrong rows.
    const std::vector<double> values = {7, 7, 8, 7, 8, 7};
    mag->SetChannelData(values.data(), 6);
    // A match in another column, put there for the last check of this test, which must not find
    // it.
    SetNote(1, 0, QStringLiteral("7.00"));
    View().RefreshLineView(0, true);
    using Cell = std::tuple<int, int, int>;
    auto d = Search(QStringLiteral("7.00"), kSearchMag, 1, 0);
    std::vector<Cell> found;
    // Ends when FindNext reports that there is nothing more. The backward loop can follow at once,
    // since FindPrevious lifts the forward flag.
    while (d->FindNext())
        found.push_back(Marked());
    // Points 1, 3, 5 are rows 0, 1, 2.
    EXPECT_EQ(found, (std::vector<Cell>{Cell(1, 0, kSearchMag), Cell(1, 1, kSearchMag), Cell(1, 2, kSearchMag)}));
    found.clear();
    while (d->FindPrevious())
        found.push_back(Marked());
    EXPECT_EQ(found, (std::vector<Cell>{Cell(1, 2, kSearchMag), Cell(1, 1, kSearchMag), Cell(1, 0, kSearchMag)}));
    // Another column is not searched on that line.
    View().RefreshLineView(0, true);
    auto note = Search(QStringLiteral("7.00"), kSearchNote, 1, 0);
    EXPECT_FALSE(note->FindNext());
}

TEST_F(ColumnSearchTest, AFoundCellFarDownIsScrolledIntoView)
{
    // The line needs to be much longer than the window is high, so that row 4321 cannot be in view
    // without scrolling.
    const int line = Db().AddLine(5000, QStringLiteral("Line"), QStringLiteral("900"));
    std::vector<double> mag(5000, 1.0);
    mag[4321] = 7.5;
    Db().GetLine(line)->GetChannel(kSearchMag)->SetChannelData(mag.data(), 5000);
    // The view needs a size and has to be shown, because the check below relies on the real
    // geometry of the viewport.
    View().resize(900, 500);
    View().show();
    View().RefreshLineView(0, true);
    auto d = Search(QStringLiteral("7.50"), kSearchMag, 1, 0);
    ASSERT_TRUE(d->FindNext());
    ZoralGrid* grid = View().GetGrid();
    EXPECT_EQ(Db().GetIndex(), line);
    EXPECT_EQ(grid->currentIndex().row(), 4321);
    // Being the current cell is not enough: the middle of its rectangle must lie inside the
    // visible area.
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex()).center()));
    View().hide();
}

TEST_F(ColumnSearchTest, SearchNextFollowsRangeDirectionAndInputChanges)
{
    zrtooltest::ScriptedUi ui;
    for (int l = 0; l < 3; ++l)
        SetNote(l, 1, QStringLiteral("Key"));
    SetNote(0, 4, QStringLiteral("key"));
    View().RefreshLineView(1, true);  // not selected
    using Cell = std::tuple<int, int, int>;
    {
        // Selected lines from the line after the current one, then wrapped.
        auto d = Replace(1, kSearchNote, QStringLiteral("KEY"), QString());
        ASSERT_TRUE(d->SearchNext());
        EXPECT_EQ(Marked(), Cell(2, 1, kSearchNote));
        ASSERT_TRUE(d->SearchNext());
        // The order is taken afresh from the new current line (2): 2, 0.
        EXPECT_EQ(Marked(), Cell(0, 1, kSearchNote));
        ASSERT_TRUE(d->SearchNext());
        EXPECT_EQ(Marked(), Cell(0, 4, kSearchNote));
        // Match Case changed: the search starts again at the first line of the list.
        d->MatchCaseBox()->setChecked(true);
        d->ValueEdit()->setText(QStringLiteral("Key"));
        ASSERT_TRUE(d->SearchNext());
        EXPECT_EQ(Marked(), Cell(0, 1, kSearchNote));
        // Every search takes the range from the current line: it goes round.
        ASSERT_TRUE(d->SearchNext());
        EXPECT_EQ(Marked(), Cell(2, 1, kSearchNote));
        ASSERT_TRUE(d->SearchNext());
        EXPECT_EQ(Marked(), Cell(0, 1, kSearchNote));
        // Still with Match Case, and no cell is spelled "KEY", so this ends in a message instead
        // of going round.
        d->ValueEdit()->setText(QStringLiteral("KEY"));
        EXPECT_FALSE(d->SearchNext());
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("No Match!")});
    }
    {
        View().RefreshLineView(0, true);
        auto d = Replace(2, kSearchNote, QStringLiteral("key"), QString(), false, true, true);
        // Upward: the current line from its end, then the others from the last back.
        ASSERT_TRUE(d->SearchNext());
        EXPECT_EQ(Marked(), Cell(0, 4, kSearchNote));
        ASSERT_TRUE(d->SearchNext());
        EXPECT_EQ(Marked(), Cell(0, 1, kSearchNote));
        ASSERT_TRUE(d->SearchNext());
        EXPECT_EQ(Marked(), Cell(2, 1, kSearchNote));
        ASSERT_TRUE(d->SearchNext());
        EXPECT_EQ(Marked(), Cell(1, 1, kSearchNote));
    }
    {
        // A numeric column searches numbers or "*" only; "*" finds missing values.
        Db().GetLine(0)->GetChannel(kSearchMag)->SetValue(2, kSearchNull);
        View().RefreshLineView(0, true);
        auto d = Replace(0, kSearchMag, QStringLiteral("abc"), QString());
        // Text that is neither a number nor "*" is turned away for a numeric column with a message
        // of its own, before any cell is compared.
        EXPECT_FALSE(d->SearchNext());
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("No match was found!")});
        d->ValueEdit()->setText(QStringLiteral("*"));
        ASSERT_TRUE(d->SearchNext());
        EXPECT_EQ(Marked(), Cell(0, 2, kSearchMag));
        d->ColumnCombo()->setCurrentIndex(-1);
        EXPECT_FALSE(d->SearchNext());
        EXPECT_EQ(TakeMessages().size(), 1);
    }
}

TEST_F(ColumnSearchTest, ReplaceAsksFirstAndReplacesTheFirstOccurrenceOnly)
{
    zrtooltest::ScriptedUi ui;
    SetNote(0, 2, QStringLiteral("ab-AB-ab"));
    SetNote(0, 3, QStringLiteral("xaby"));
    View().RefreshLineView(0, true);
    // Read by position through `asked`, which keeps counting for the whole test. Each new list
    // therefore repeats the answers already used, and one question too many makes at() throw.
    std::vector<int> answers;  // 0 No, 1 Yes, 2 Yes with the box ticked
    int asked = 0;
    // Plays the user in the confirmation dialog. The captures are references, so the answers can
    // be changed between the steps.
    zr::ZrModalDialog::SetRunner([&](QDialog& dlg) {
        auto* tip = dynamic_cast<CDlgSearchReplace_PointOut*>(&dlg);
        if (!tip)
            return int(QDialog::Rejected);
        EXPECT_EQ(tip->windowTitle(), QStringLiteral("Tip"));
        EXPECT_TRUE(tip->DontTipBox()->isChecked());
        const int a = answers.at(size_t(asked++));
        if (a == 0)
            tip->OnNo();
        else {
            // The box starts out ticked, so a plain Yes has to untick it in order to be asked
            // again.
            tip->DontTipBox()->setChecked(a == 2);
            tip->OnYes();
        }
        return dlg.result();
    });
    using Cell = std::tuple<int, int, int>;
    auto d = Replace(0, kSearchNote, QStringLiteral("AB"), QStringLiteral("Z"));
    // A first "Replace" without a search only finds the first match.
    answers = {1};
    // The question is answered Yes and still nothing is replaced, because there was no found cell
    // to replace yet. The true result stands for the match that was found.
    ASSERT_TRUE(d->ReplaceOne());
    EXPECT_EQ(Marked(), Cell(0, 2, kSearchNote));
    EXPECT_EQ(Note(0, 2), QStringLiteral("ab-AB-ab"));
    // "No" replaces nothing and does not search on.
    answers = {1, 0};
    // "No" returns false and leaves the found cell in place, so the next call asks about the same
    // point 2 again.
    EXPECT_FALSE(d->ReplaceOne());
    EXPECT_EQ(Note(0, 2), QStringLiteral("ab-AB-ab"));
    EXPECT_EQ(d->LastFoundPoint(), 2);
    EXPECT_TRUE(d->AsksBeforeReplacing());
    // Yes with "Don't tip again": the first "ab" (ignoring case) goes, and no more asking.
    answers = {1, 0, 2};
    // The cell still contains "AB" and "ab" after the replacement, yet the search moves on to the
    // next cell. A replaced cell is not visited again, which also keeps a replacement that
    // contains the value from repeating forever.
    ASSERT_TRUE(d->ReplaceOne());
    EXPECT_EQ(Note(0, 2), QStringLiteral("Z-AB-ab"));
    EXPECT_FALSE(d->AsksBeforeReplacing());
    EXPECT_EQ(Marked(), Cell(0, 3, kSearchNote));
    // Point 3 is replaced without a question; the false result means that no further match was
    // found, not that the replacement failed.
    EXPECT_FALSE(d->ReplaceOne());
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(Note(0, 3), QStringLiteral("xZy"));
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("No Match!")});
    // Whole cell: the replacement is the new text.
    auto whole = Replace(0, kSearchNote, QStringLiteral("t0-5"), QStringLiteral("end"), false, true);
    // The fourth answer is for the new dialog, which does its own asking.
    answers = {1, 0, 2, 1};
    // Searching first gives ReplaceOne a found cell, so this time the first call replaces it. Its
    // result is not checked, as no second "t0-5" exists to go on to.
    ASSERT_TRUE(whole->SearchNext());
    whole->ReplaceOne();
    EXPECT_EQ(Note(0, 5), QStringLiteral("end"));
    EXPECT_TRUE(Db().IsModified());
}

TEST_F(ColumnSearchTest, ReplaceAllCountsCellsAndRewritesTheRange)
{
    zrtooltest::ScriptedUi ui;
    SetNote(0, 0, QStringLiteral("AA-aa"));
    SetNote(2, 3, QStringLiteral("xaax"));
    SetNote(1, 3, QStringLiteral("aa"));  // not selected
    Db().GetLine(2)->GetChannel(kSearchMag)->SetValue(4, kSearchNull);
    struct Case {
        int range, column;
        const char* value;
        const char* with;
        bool matchCase, whole;
        long long count;
    };
    const Case cases[] = {
        {1, kSearchNote, "aa", "b", false, false, 2},
        {2, kSearchNote, "aa", "b", true, false, 3},
        {2, kSearchNote, "aa", "b", false, true, 1},
        {0, kSearchNote, "t", "T", true, false, 5},
        // Numbers in the spreadsheet's text; "*" is the missing value.
        {1, kSearchMag, "*", "7", false, true, 1},
        {1, kSearchMag, "2021.00", "-1.5", false, true, 1},
    };
    // Saves the prepared cells once. The cases do not save their results, so each Open() starts
    // from this same state.
    Db().SaveFile();
    for (const Case& c : cases) {
        // A fresh window over the saved file for each case.
        Open();
        View().RefreshLineView(0, true);
        const auto before = Cells();
        auto d = Replace(c.range, c.column, QString::fromLatin1(c.value), QString::fromLatin1(c.with), c.matchCase,
                         c.whole);
        // The answer has to be queued before ReplaceAll, which asks its question while it runs.
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        ASSERT_TRUE(d->ReplaceAll()) << c.value;
        EXPECT_EQ(d->LastReplacedCount(), c.count) << c.value;
        EXPECT_EQ(d->result(), QDialog::Accepted);
        const QStringList m = TakeMessages();
        // The question comes first and the count after the work; the size must be right before the
        // two are read by index.
        ASSERT_EQ(m.size(), 2);
        EXPECT_EQ(m[0], QStringLiteral("Cannot back after replacement, whether to replace?"));
        EXPECT_EQ(m[1], QStringLiteral("Find and replace %1 items of data!").arg(c.count));
        EXPECT_NE(Cells(), before);
    }
    Open();
    View().RefreshLineView(0, true);
    auto d = Replace(1, kSearchNote, QStringLiteral("aa"), QStringLiteral("b"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(d->ReplaceAll());
    // The first occurrence without regard to case is "AA", so "aa" behind it stays even in a full
    // replacement.
    EXPECT_EQ(Note(0, 0), QStringLiteral("b-aa"));
    EXPECT_EQ(Note(2, 3), QStringLiteral("xbx"));
    EXPECT_EQ(Note(1, 3), QStringLiteral("aa"));
    // Numbers: the new text is read as the column reads typed text.
    View().RefreshLineView(0, true);
    auto n = Replace(1, kSearchMag, QStringLiteral("*"), QStringLiteral("7"), false, true);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(n->ReplaceAll());
    // The typed "7" has become the number 7 in place of the missing value, and the neighbour
    // checked next shows that just this cell was written.
    EXPECT_EQ(Db().GetLine(2)->GetChannel(kSearchMag)->GetValue(4), 7.0);
    EXPECT_EQ(Db().GetLine(2)->GetChannel(kSearchMag)->GetValue(3), coltest::Value(2, kSearchMag, 3));
    TakeMessages();

    // No lines in the range: 0 items. "No" and bad numbers change nothing.
    for (int l = 0; l < 3; ++l)
        Db().SelectLine(l, false);
    auto none = Replace(1, kSearchNote, QStringLiteral("t"), QStringLiteral("x"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // An empty range is not an error: the run succeeds and reports 0 items.
    ASSERT_TRUE(none->ReplaceAll());
    EXPECT_EQ(TakeMessages().last(), QStringLiteral("Find and replace 0 items of data!"));
    const auto before = Cells();
    // Each refused call below adds to one message list, which is checked at the end. "No" leaves
    // the question alone in it.
    auto no = Replace(2, kSearchNote, QStringLiteral("t"), QStringLiteral("x"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(no->ReplaceAll());
    auto badValue = Replace(2, kSearchMag, QStringLiteral("x"), QStringLiteral("1"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(badValue->ReplaceAll());
    auto badWith = Replace(2, kSearchMag, QStringLiteral("1"), QStringLiteral("x"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(badWith->ReplaceAll());
    // Protected here, so that the last refusal is about the column and not about the two numbers,
    // which are valid.
    Db().SetChannelProtect(kSearchTail, 1);
    auto guarded = Replace(2, kSearchTail, QStringLiteral("1"), QStringLiteral("2"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(guarded->ReplaceAll());
    const QStringList m = TakeMessages();
    // One question for "No", then a question and a refusal for each of the other three: 1 + 3 * 2
    // = 7. The refusals are therefore at 2, 4 and 6.
    ASSERT_EQ(m.size(), 7);
    EXPECT_EQ(m[2], QStringLiteral("No match was found!"));
    EXPECT_EQ(m[4], QStringLiteral("Invalid replacement value!"));
    EXPECT_EQ(m[6], QStringLiteral("Data column is being protected!"));
    EXPECT_EQ(Cells(), before);
}

TEST_F(ColumnSearchTest, ACancelledReplaceAllLeavesTheDatabaseAsBefore)
{
    zrtooltest::ScriptedUi ui;
    // An earlier unsaved edit of the user.
    Db().GetLine(1)->GetChannel(kSearchTail)->SetValue(2, -42);
    SetNote(1, 1, QStringLiteral("mine"));
    ASSERT_TRUE(Db().IsModified());
    // Taken after the unsaved edits, so an equal result means that the restore brought these back
    // too, and not just the saved file.
    const auto before = Cells();
    for (int cancelAt : {1, 2, 3, 4, 5}) {
        View().RefreshLineView(0, true);
        auto d = Replace(2, kSearchNote, QStringLiteral("t"), QStringLiteral("x"));
        zr::ZrToolProgress p;
        auto count = std::make_shared<int>(0);
        // Says "go on" cancelAt - 1 times and then "stop". The count lives in a shared pointer, so
        // copies of the callback keep one common count.
        p.step = [count, cancelAt](long long, long long) { return ++*count < cancelAt; };
        d->SetProgress(p);
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        // Unlike a completed run, a cancelled one returns false, and WasCancelled tells it apart
        // from a refusal.
        EXPECT_FALSE(d->ReplaceAll()) << cancelAt;
        EXPECT_TRUE(d->WasCancelled());
        EXPECT_EQ(Cells(), before) << cancelAt;
        EXPECT_EQ(Note(1, 1), QStringLiteral("mine"));
        EXPECT_EQ(Note(0, 1), QStringLiteral("t0-1"));
        EXPECT_EQ(Db().GetLine(1)->GetChannel(kSearchTail)->GetValue(2), -42);
        // The earlier edits are still unsaved, so the database must stay marked as changed, while
        // the restore point of the run must be gone.
        EXPECT_TRUE(Db().IsModified());
        EXPECT_FALSE(Db().HasCheckpoint());
    }
}

TEST_F(ColumnSearchTest, RememberedInputsAndLabels)
{
    zrtooltest::ScriptedUi ui;
    {
        auto d = Search(QStringLiteral("t1"), kSearchNote, 1, 1);
        // Closing with OK writes the inputs; the next dialog on the same view reads them back.
        d->OnOK();
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    {
        auto d = std::make_unique<CDlgSearch>(&View());
        EXPECT_EQ(d->ValueEdit()->text(), QStringLiteral("t1"));
        EXPECT_EQ(d->ColumnCombo()->currentIndex(), kSearchNote);
        EXPECT_EQ(d->SchemeCombo()->currentIndex(), 1);
        EXPECT_EQ(d->FeaturesCombo()->currentIndex(), 1);
    }
    {
        // The two dialogs remember separately: the search inputs stored above do not appear here.
        auto d = std::make_unique<CDlgSearchReplace>(&View());
        // First use: "All Lines", no column.
        EXPECT_EQ(d->RangeCombo()->currentIndex(), 2);
        EXPECT_EQ(d->ColumnCombo()->currentIndex(), -1);
        d->RangeCombo()->setCurrentIndex(0);
        d->ColumnCombo()->setCurrentIndex(kSearchNote);
        d->ValueEdit()->setText(QStringLiteral("zzz"));
        d->MatchWholeBox()->setChecked(true);
        EXPECT_FALSE(d->SearchNext());  // "No Match!" writes the inputs
    }
    {
        auto d = std::make_unique<CDlgSearchReplace>(&View());
        EXPECT_EQ(d->RangeCombo()->currentIndex(), 0);
        EXPECT_EQ(d->ColumnCombo()->currentIndex(), kSearchNote);
        EXPECT_EQ(d->ValueEdit()->text(), QStringLiteral("zzz"));
        EXPECT_TRUE(d->MatchWholeBox()->isChecked());
        EXPECT_FALSE(d->MatchCaseBox()->isChecked());
    }
    for (int language : {1, 0}) {
        zr::SetLanguage(language);
        // Held as plain QDialog so that the three different dialogs can go through the same width
        // check.
        std::vector<std::unique_ptr<QDialog>> dialogs;
        dialogs.push_back(std::make_unique<CDlgSearch>(&View()));
        dialogs.push_back(std::make_unique<CDlgSearchReplace>(&View()));
        dialogs.push_back(std::make_unique<CDlgSearchReplace_PointOut>(&View()));
        for (auto& d : dialogs) {
            // Without being shown a dialog has no final geometry. The layout is run, the dialog
            // takes its preferred size, and a second run gives the children their widths.
            d->layout()->activate();
            d->resize(d->sizeHint());
            d->layout()->activate();
            for (QLabel* label : d->findChildren<QLabel*>())
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            // Covers push buttons and check boxes alike, as both derive from QAbstractButton.
            for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        }
    }
    zr::SetLanguage(1);
}

namespace {

class ColumnSearchCommandTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // Creates `frame`, which the command installation needs, so it cannot come later.
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallColumnSearchTools();
    }
    void TearDown() override
    {
        // Takes away the four tools again and then the runner, so that later suites do not meet
        // them. The base class tears down last.
        for (int id : {zr::kCmdColumnSearch, zr::kCmdColumnSearchReplace, zr::kCmdMaskRepeatedValues,
                       zr::kCmdCollateSameLocation})
            zr::SetDatabaseTool(id, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

} // namespace

TEST_F(ColumnSearchCommandTest, CommandsRunTheirDialogsOnTheActiveDatabase)
{
    const int ids[] = {zr::kCmdColumnSearch, zr::kCmdColumnSearchReplace, zr::kCmdMaskRepeatedValues,
                       zr::kCmdCollateSameLocation};
    // With no database open, all four commands have to be off.
    for (int id : ids)
        EXPECT_FALSE(Enabled(id));
    ASSERT_NE(Open(MakeDatabase(QStringLiteral("survey.zdb"))), nullptr);
    QStringList shown;
    // Notes which dialog was opened and rejects it at once, so no tool does any work here.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        shown << d.windowTitle();
        return int(QDialog::Rejected);
    });
    for (int id : ids) {
        EXPECT_TRUE(Enabled(id));
        EXPECT_TRUE(frame->OnCommand(id));
    }
    // One title per command, in the order of the ids, which shows that each command leads to its
    // own dialog.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Search for Column Data"), QStringLiteral("Search/Replace of Column Data"),
                                  QStringLiteral("Mask Repeated Values"),
                                  QStringLiteral("Data Collation of Same Location")}));
}

TEST_F(ColumnSearchCommandTest, SearchFromTheCommandMarksTheCellInTheWindow)
{
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    CDlgGridView* view = window->GridView();
    ZoralGrid* grid = view->GetGrid();
    // A selection left from before: the command clears it first.
    grid->selectionModel()->select(grid->GridModel()->index(0, 0), QItemSelectionModel::Select);
    // Stays false if the runner never meets the search dialog, so the check after the command
    // fails in that case too.
    bool clearedFirst = false;
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* search = dynamic_cast<CDlgSearch*>(&d);
        if (!search)
            return int(QDialog::Rejected);
        // Has to be read before FindNext, which marks a cell itself.
        clearedFirst = grid->selectionModel()->selectedIndexes().isEmpty();
        search->ColumnCombo()->setCurrentIndex(3);  // Note
        search->ValueEdit()->setText(QStringLiteral("n1-7"));
        search->SchemeCombo()->setCurrentIndex(1);
        EXPECT_TRUE(search->FindNext());
        search->OnOK();
        return d.result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdColumnSearch));
    EXPECT_TRUE(clearedFirst);
    EXPECT_EQ(view->GetDataBase()->GetIndex(), 1);
    EXPECT_EQ(grid->currentIndex(), grid->GridModel()->index(7, 3));
    EXPECT_EQ(grid->selectionModel()->selectedIndexes(), QModelIndexList{grid->currentIndex()});
}
