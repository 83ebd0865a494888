// The Database Calculator dialog: the column list, the insertions and their
// carets, backspace, the key filter, the checks, the computation over the
// selected lines, the restore of the database after a cancel or a failure,
// the looks and the command.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <QElapsedTimer>

#include <memory>
#include <vector>

#include "app/progress/ZrBusyGuard.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/calc/CDlgChannelMath.h"
#include "database/tools/calc/CDlgChannelMathTabRegular.h"
#include "database/tools/calc/CDlgChannelMathTabFunctions.h"
#include "database/tools/calc/CDlgChannelMathTabTrig.h"
#include "database/tools/calc/ZrCalculatorTools.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

// The number these tests expect wherever a point holds no value. It is a whole number that a
// double stores exactly, so comparing with == or EXPECT_EQ needs no tolerance.
constexpr double kMathNull = 4294967295.0;
// Columns of the column tests' database (ColumnTestSupport.h): 0 X, 1 Y,
// 2 Mag, 3 Note (text), 4..8 EM[1..5], 9..11 AB[1..3], 12 Tail. Lines 0 and
// 2 are selected, line 1 is not; six points each.
constexpr int kMathMag = 2;
// First of the five EM members. Member j sits at kMathEM1 + j, which the array test relies on to
// find the source values, so the last member is column 8.
constexpr int kMathEM1 = 4;
// Free for tests to change, since no formula here reads it: it is relabelled, protected, or given
// the user's earlier edit.
constexpr int kMathTail = 12;

using Outcome = CDlgChannelMath::Outcome;

// Fixture for tests that drive the dialog by calling its handlers directly instead of clicking
// through a modal loop. A test builds a dialog with Dialog() or Ready(), calls OnCompute(), then
// reads LastOutcome(), result() and the database contents.
class ChannelMathTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    // The dialog receives a plain pointer to the fixture's view, so it must go first. The returned
    // unique_ptr, held as a local of the test body, ensures that. Left out, `progress` has none of
    // its callbacks set.
    std::unique_ptr<CDlgChannelMath> Dialog(zr::ZrToolProgress progress = {})
    {
        auto d = std::make_unique<CDlgChannelMath>(&View());
        d->SetProgress(std::move(progress));
        return d;
    }
    // Returns the texts in display order, so comparing the result with a list also catches wrong
    // order and duplicates. The overload below does the same for a combo box.
    static QStringList Entries(const QListWidget& list)
    {
        QStringList out;
        for (int k = 0; k < list.count(); ++k)
            out << list.item(k)->text();
        return out;
    }
    static QStringList Entries(const QComboBox& combo)
    {
        QStringList out;
        for (int k = 0; k < combo.count(); ++k)
            out << combo.itemText(k);
        return out;
    }
    // Positions count QChars and not bytes, so "2*π" ends at 3 although π takes two bytes in
    // UTF-8.
    static int Caret(const CDlgChannelMath& d) { return d.FormulaBox()->textCursor().position(); }
    // With no `anchor` the caret goes to the end. With `caret` given as well, the text between the
    // two becomes selected: 6 and 9 in 'Mag'+'Y' select 'Y'. The anchor may lie behind the caret,
    // as with 7 and 0, which selects backwards.
    static void SetFormula(CDlgChannelMath& d, const QString& text, int anchor = -1, int caret = -1)
    {
        d.FormulaBox()->setPlainText(text);
        // textCursor() returns a copy, so moving it changes nothing on screen until
        // setTextCursor() hands it back below.
        QTextCursor c = d.FormulaBox()->textCursor();
        c.setPosition(anchor < 0 ? static_cast<int>(text.size()) : anchor);
        if (caret >= 0)
            c.setPosition(caret, QTextCursor::KeepAnchor);
        d.FormulaBox()->setTextCursor(c);
    }
    // Delivers the key synchronously and without needing focus, so it also works on a dialog that
    // was never shown. The return value tells whether somebody accepted the key, not whether the
    // formula changed.
    static bool Key(CDlgChannelMath& d, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(d.FormulaBox(), &e);
        return e.isAccepted();
    }
    // A dialog with `formula` and the output name `output`, ready to compute.
    std::unique_ptr<CDlgChannelMath> Ready(const QString& formula, const QString& output,
                                           zr::ZrToolProgress progress = {})
    {
        auto d = Dialog(std::move(progress));
        SetFormula(*d, formula);
        d->OutputCombo()->setEditText(output);
        return d;
    }
    // Returns a progress whose step callback says "go on" until call number `step`, which answers
    // false and so cancels. CancelAt(1) stops at the very first call; CancelAt(3) lets two
    // through.
    static zr::ZrToolProgress CancelAt(int step)
    {
        zr::ZrToolProgress p;
        // The counter is shared because copying the callback copies the lambda. With a plain int
        // each copy would count for itself.
        auto count = std::make_shared<int>(0);
        p.step = [count, step](long long, long long) { return ++*count < step; };
        return p;
    }
    std::vector<double> Column(int line, const QString& name) { return zrtooltest::Column(Db(), line, name); }
    // An unsaved edit the user made before the calculator.
    void EditBefore()
    {
        // The edit lies on the unselected line, which no run writes. If it is missing after a
        // restore, the restore went back too far, to a state before the user's change.
        Db().GetLine(1)->GetChannel(kMathTail)->SetValue(2, -42);
        // An ASSERT inside a helper leaves only the helper, so the calling test would still run on
        // after a failure here.
        ASSERT_TRUE(Db().IsModified());
    }
};

} // namespace

// ---- the column list ----------------------------------------------------------------

TEST_F(ChannelMathTest, ColumnListShowsColumnsOrArraysOnce)
{
    // A plain column whose label differs from EM only in case joins EM.
    Db().SetChannelArrayLabel(kMathTail, QStringLiteral("em"));
    auto d = Dialog();
    EXPECT_TRUE(d->RegularRadio()->isChecked());
    const QStringList names = Names();
    EXPECT_EQ(Entries(*d->ColumnList()), names);
    EXPECT_EQ(Entries(*d->OutputCombo()), names);
    EXPECT_EQ(d->OutputCombo()->currentText(), QStringLiteral("Calculation Results"));

    // click() acts like the user's click and emits the button's signals, so the refill of both
    // lists is tested along with the radio button.
    d->ArrayRadio()->click();
    // Thirteen columns shrink to six entries: the five EM members and the relabelled Tail share
    // one, the three AB members another. The text column Note stays listed.
    EXPECT_EQ(Entries(*d->ColumnList()), (QStringList{"X", "Y", "Mag", "Note", "EM[array]", "AB[array]"}));
    // The output box offers the bare array name, without the [array] suffix that the formula
    // needs, and refilling it leaves the default output name in place.
    EXPECT_EQ(Entries(*d->OutputCombo()), (QStringList{"X", "Y", "Mag", "Note", "EM", "AB"}));
    EXPECT_EQ(d->OutputCombo()->currentText(), QStringLiteral("Calculation Results"));

    d->RegularRadio()->click();
    EXPECT_EQ(Entries(*d->ColumnList()), names);

    // No current line: nothing listed and no default name.
    Db().SetIndex(-1);
    d->FillColumnLists();
    EXPECT_EQ(d->ColumnList()->count(), 0);
    EXPECT_EQ(d->OutputCombo()->count(), 0);
    EXPECT_EQ(d->OutputCombo()->currentText(), QString());
}

// A click inserts the entry's text between single quotes at the caret. Repeated names are simply
// put next to each other; no operator is added between them.
TEST_F(ChannelMathTest, ListClicksInsertQuotedNames)
{
    auto d = Dialog();
    d->ColumnList()->setCurrentRow(kMathMag);
    d->OnColumnListSelChange();
    d->OnColumnListSelChange(); // a second click on the same entry
    EXPECT_EQ(d->FormulaText(), QStringLiteral("'Mag''Mag'"));
    d->OnClearAll();
    d->ArrayRadio()->click();
    // Row numbers depend on the mode. Row 4 is EM[array] here, while in the regular list row 4
    // would be the first EM member.
    d->ColumnList()->setCurrentRow(4);
    d->OnColumnListSelChange();
    EXPECT_EQ(d->FormulaText(), QStringLiteral("'EM[array]'"));
    // A refill leaves nothing selected: nothing to insert.
    d->FillColumnLists();
    d->OnColumnListSelChange();
    EXPECT_EQ(d->FormulaText(), QStringLiteral("'EM[array]'"));
}

// ---- insertions ---------------------------------------------------------------------

TEST_F(ChannelMathTest, ButtonsInsertTheirPiecesWithTheCaretInPlace)
{
    struct Case {
        int page; // 0 regular, 1 functions, 2 trigonometric, 3 keypad
        int id;
        bool degrees;
        const char* text;
        int caret;
    };
    // The caret normally lands where the first argument belongs: position 4 in min(,) is just
    // before the comma. Two entries differ: pow(,) puts it at 5, after the comma, so the exponent
    // comes first, and ()?():() leaves it at the end.
    const Case cases[] = {
        {0, 1570, false, "+", 1},         {0, 1571, false, "-", 1},          {0, 1572, false, "*", 1},
        {0, 1573, false, "/", 1},         {0, 1589, false, "%", 1},          {0, 1609, false, "&&", 2},
        {0, 1614, false, "||", 2},        {0, 1622, false, "==", 2},         {0, 1619, false, "!=", 2},
        {0, 1606, false, ">=", 2},        {0, 1604, false, "<=", 2},         {0, 1581, false, "π", 1},
        {0, 1593, false, "ê", 1},         {0, 1579, false, "sqrt()", 5},     {0, 1583, false, "ln()", 3},
        {0, 1585, false, "log()", 4},     {1, 1657, false, "min(,)", 4},     {1, 1658, false, "max(,)", 4},
        {1, 1672, false, "pow(,)", 5},    {1, 1664, false, "ceil()", 5},     {1, 1660, false, "sign()", 5},
        {1, 1674, false, "()?():()", 8},  {2, 1635, false, "sin()", 4},      {2, 1651, false, "tanh()", 5},
        {2, 1635, true, "sin_deg()", 8},  {2, 1646, true, "atan_deg()", 9},  {3, 1558, false, "0", 1},
        {3, 1567, false, "9", 1},         {3, 1568, false, ".", 1},          {3, 1569, false, "Null", 4},
    };
    // One dialog serves all cases, so each round clears the formula and sets the angle unit again.
    // Otherwise the degree cases would leave their _deg names to a later trigonometric case.
    auto d = Dialog();
    for (const Case& c : cases) {
        d->OnClearAll();
        // The same button id gives different text by unit: 1635 inserts sin() in radians and
        // sin_deg() in degrees.
        d->TrigPage()->OnAngleUnit(c.degrees ? CDlgChannelMathTabTrig::kDegree : CDlgChannelMathTabTrig::kRadian);
        switch (c.page) {
        case 0:
            EXPECT_TRUE(d->RegularPage()->OnButton(c.id));
            break;
        case 1:
            EXPECT_TRUE(d->SpecialPage()->OnButton(c.id));
            break;
        case 2:
            EXPECT_TRUE(d->TrigPage()->OnButton(c.id));
            break;
        default:
            d->OnKeypadButton(c.id);
        }
        // The expected texts are UTF-8 literals, so fromUtf8 is needed for π and ê to compare as
        // single characters.
        EXPECT_EQ(d->FormulaText(), QString::fromUtf8(c.text)) << c.id;
        EXPECT_EQ(Caret(*d), c.caret) << c.id;
    }
    // Ids of other pages insert nothing.
    d->OnClearAll();
    EXPECT_FALSE(d->RegularPage()->OnButton(1657));
    EXPECT_FALSE(d->SpecialPage()->OnButton(1570));
    EXPECT_FALSE(d->TrigPage()->OnButton(1570));
    EXPECT_EQ(d->FormulaText(), QString());
}

TEST_F(ChannelMathTest, InsertionsReplaceTheSelectionAsOneUndoableEdit)
{
    auto d = Dialog();
    // Pow, its exponent, then the base before the comma.
    d->SpecialPage()->OnButton(1672);
    // Position 5 lies between the comma and the closing bracket, so the keypad's 2 gives pow(,2).
    // Setting the caret to 4 afterwards puts the column name in front of the comma.
    EXPECT_EQ(Caret(*d), 5);
    d->OnKeypadButton(1560);
    EXPECT_EQ(d->FormulaText(), QStringLiteral("pow(,2)"));
    SetFormula(*d, d->FormulaText(), 4);
    d->ColumnList()->setCurrentRow(kMathMag);
    d->OnColumnListSelChange();
    EXPECT_EQ(d->FormulaText(), QStringLiteral("pow('Mag',2)"));

    // Selects 'Y', positions 6 to 9. The three characters give way to the single π, which leaves
    // the caret at 7.
    SetFormula(*d, QStringLiteral("'Mag'+'Y'"), 6, 9);
    d->RegularPage()->OnButton(1581);
    EXPECT_EQ(d->FormulaText(), QStringLiteral("'Mag'+π"));
    EXPECT_EQ(Caret(*d), 7);
    // Focus is demanded only of a visible dialog, since a window that was never shown cannot hold
    // it.
    EXPECT_TRUE(d->FormulaBox()->hasFocus() || !d->isVisible());
    // One undo takes the insertion back, the replaced text returns.
    EXPECT_TRUE(Key(*d, Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(d->FormulaText(), QStringLiteral("'Mag'+'Y'"));
    // Redo must bring back the whole replacement too, so removal and insertion have to form a
    // single step on the undo stack in both directions.
    EXPECT_TRUE(Key(*d, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(d->FormulaText(), QStringLiteral("'Mag'+π"));
}

TEST_F(ChannelMathTest, BackspaceTakesTheSelectionAQuotedNameOrOneCharacter)
{
    struct Case {
        const char* before;
        int anchor;
        int caret; // -1: no selection
        const char* after;
        int caretAfter;
    };
    // Right after a closing quote the whole name goes back to its opening quote: in 2*'Mag'-1 with
    // the caret at 7, characters 2 to 6 vanish and the caret stops at 2. A selection is never
    // widened to the full name: 2 to 4 in 'Mag'+1 removes just "ag" and leaves 'M'+1.
    const Case cases[] = {
        {"'Mag'+'Y'", 9, -1, "'Mag'+", 6},
        {"'Mag'", 5, -1, "", 0},
        {"2*'Mag'-1", 7, -1, "2*-1", 2},
        {"'EM[array]'", 11, -1, "", 0},
        {"2'", 2, -1, "2", 1},     // a quote without partner goes alone
        {"'Mag'+12", 8, -1, "'Mag'+1", 7},
        {"sqrt()", 5, -1, "sqrt)", 4},
        {"2*π", 3, -1, "2*", 2},
        {"12", 0, -1, "12", 0},    // nothing before the caret
        {"", 0, -1, "", 0},
        {"'Mag'+1", 2, 4, "'M'+1", 2}, // a selection goes, and only it
        {"'Mag'+1", 7, 0, "", 0},
    };
    auto d = Dialog();
    for (const Case& c : cases) {
        SetFormula(*d, QString::fromUtf8(c.before), c.anchor, c.caret);
        d->OnBackspace();
        EXPECT_EQ(d->FormulaText(), QString::fromUtf8(c.after)) << c.before;
        EXPECT_EQ(Caret(*d), c.caretAfter) << c.before;
    }
}

TEST_F(ChannelMathTest, KeyFilterTakesDigitsPointOperatorsAndBackspaceOnly)
{
    auto d = Dialog();
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        // What FilterFormulaKey() returns: true when the filter handled the key itself, false when
        // the key is left to the box.
        bool used;
        const char* formula; // after the key, starting from "7"
    };
    // The modifier decides as much as the key. Plus, minus and comma count only with the keypad
    // modifier, and the keypad comma enters a decimal point, for keyboards whose pad has a comma
    // there. A digit held with Ctrl is not a digit to insert.
    const Case cases[] = {
        {Qt::Key_5, Qt::NoModifier, "5", true, "75"},
        {Qt::Key_0, pad, "0", true, "70"},
        {Qt::Key_Period, Qt::NoModifier, ".", true, "7."},
        {Qt::Key_Period, pad, ".", true, "7."},
        {Qt::Key_Comma, pad, ",", true, "7."},
        {Qt::Key_Asterisk, pad, "*", true, "7*"},
        {Qt::Key_Plus, pad, "+", true, "7+"},
        {Qt::Key_Minus, pad, "-", true, "7-"},
        {Qt::Key_Slash, pad, "/", true, "7/"},
        {Qt::Key_Backspace, Qt::NoModifier, "", true, ""},
        // Everything else goes on to the read-only box, which changes nothing.
        {Qt::Key_Delete, Qt::NoModifier, "", false, "7"},
        {Qt::Key_Plus, Qt::ShiftModifier, "+", false, "7"},
        {Qt::Key_Minus, Qt::NoModifier, "-", false, "7"},
        {Qt::Key_Comma, Qt::NoModifier, ",", false, "7"},
        {Qt::Key_A, Qt::NoModifier, "a", false, "7"},
        {Qt::Key_5, Qt::ControlModifier, "", false, "7"},
    };
    // The numeric pad's operators are the regular page's, whatever page shows.
    d->OnTabSelChange(2);
    EXPECT_EQ(d->Tabs()->currentWidget(), d->TrigPage());
    for (const Case& c : cases) {
        SetFormula(*d, QStringLiteral("7"));
        // The event goes straight to the filter first, so its return value can be checked apart
        // from what the box does. Keys it declines are then sent to the box, to prove that the
        // formula stays "7" there too.
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, QString::fromUtf8(c.text));
        EXPECT_EQ(d->FilterFormulaKey(&e), c.used) << c.key;
        if (!c.used)
            QCoreApplication::sendEvent(d->FormulaBox(), &e);
        EXPECT_EQ(d->FormulaText(), QString::fromUtf8(c.formula)) << c.key;
    }
    // Through the box itself.
    SetFormula(*d, QStringLiteral("'Mag'"));
    Key(*d, Qt::Key_Delete);
    Key(*d, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
    EXPECT_EQ(d->FormulaText(), QStringLiteral("'Mag'3"));
    // The first Backspace removes the 3. The caret then stands behind the closing quote, so the
    // second one takes all of 'Mag' and empties the formula.
    Key(*d, Qt::Key_Backspace);
    Key(*d, Qt::Key_Backspace);
    EXPECT_EQ(d->FormulaText(), QString());
}

// ---- computing ----------------------------------------------------------------------

TEST_F(ChannelMathTest, ComputesEverySelectedLineIntoANewColumn)
{
    // The lambdas in the table capture nothing, so they convert to plain function pointers and
    // each case can carry its own expected result per line and point.
    struct Case {
        const char* formula;
        // Expected value of point p on line l.
        double (*value)(int l, int p);
    };
    // The last two cases overflow or divide by zero: 10 to the 400th is beyond the largest double,
    // about 1.8e308, and 1/0 has no finite value. Both must be stored as null.
    const Case cases[] = {
        {"2*3", [](int, int) { return 6.0; }},
        {"'Mag'+'X'*2", [](int l, int p) { return coltest::Value(l, 2, p) + 2 * coltest::Value(l, 0, p); }},
        {"('Mag'>2005)?('Mag'):(0)",
         [](int l, int p) { return coltest::Value(l, 2, p) > 2005 ? coltest::Value(l, 2, p) : 0.0; }},
        {"π*2", [](int, int) { return 3.14159265358979324 * 2; }},
        {"ê", [](int, int) { return 2.71828182845904524; }},
        // No infinity reaches a column.
        {"pow(10,400)", [](int, int) { return kMathNull; }},
        {"1/0", [](int, int) { return kMathNull; }},
    };
    int run = 0;
    for (const Case& c : cases) {
        // A fresh name per case, Out0, Out1 and so on, makes every run create its column, so no
        // case can pass on values an earlier one left behind.
        const QString out = QStringLiteral("Out%1").arg(run++);
        // The name is typed with blanks around it, two before and one after, and the column is
        // then looked up without them, which shows that the dialog trims it.
        auto d = Ready(QString::fromUtf8(c.formula), QStringLiteral("  %1 ").arg(out));
        ASSERT_TRUE(d->OnCompute()) << c.formula;
        EXPECT_EQ(d->LastOutcome(), Outcome::Completed);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        for (int l : {0, 2}) {
            const std::vector<double> got = Column(l, out);
            ASSERT_EQ(got.size(), 6u) << c.formula;
            for (int p = 0; p < 6; ++p)
                EXPECT_NEAR(got[static_cast<size_t>(p)], c.value(l, p), 1e-9) << c.formula << " line " << l;
        }
        // The unselected line is not written.
        EXPECT_EQ(Column(1, out), std::vector<double>(6, kMathNull)) << c.formula;
        // A finished run must leave no checkpoint behind. The refusal, cancel and failure tests
        // demand the same of their paths.
        EXPECT_FALSE(Db().HasCheckpoint());
    }
}

TEST_F(ChannelMathTest, AConstantFillsAsManyPointsAsEachLineHas)
{
    const int added = Db().AddLine(3, QStringLiteral("Line"), QStringLiteral("130"));
    // Needed because a run covers only selected lines.
    Db().SelectLine(added, true);
    auto d = Ready(QStringLiteral("2*3"), QStringLiteral("Six"));
    ASSERT_TRUE(d->OnCompute());
    EXPECT_EQ(Column(0, QStringLiteral("Six")), std::vector<double>(6, 6.0));
    EXPECT_EQ(Column(added, QStringLiteral("Six")), std::vector<double>(3, 6.0));
}

TEST_F(ChannelMathTest, AnArrayResultMakesOneArrayColumn)
{
    const QStringList before = Names();
    auto d = Ready(QStringLiteral("'EM[array]'*2"), QStringLiteral("Twice"));
    ASSERT_TRUE(d->OnCompute());
    std::vector<int> members;
    Db().GetArChannelIndex(QStringLiteral("Twice"), members);
    // Fatal on purpose: the loop below indexes members 0 to 4.
    ASSERT_EQ(members.size(), 5u);
    // Five columns are added, one per EM member, which rules out an extra plain column named Twice
    // beside the array.
    EXPECT_EQ(Db().GetChannelCount(), before.size() + 5);
    for (int j = 0; j < 5; ++j) {
        for (int l : {0, 2}) {
            const std::vector<double> got = zrtooltest::Column(Db(), l, members[static_cast<size_t>(j)]);
            ASSERT_EQ(got.size(), 6u);
            for (int p = 0; p < 6; ++p)
                EXPECT_DOUBLE_EQ(got[static_cast<size_t>(p)], 2 * coltest::Value(l, kMathEM1 + j, p)) << j;
        }
        EXPECT_EQ(zrtooltest::Column(Db(), 1, members[static_cast<size_t>(j)]), std::vector<double>(6, kMathNull));
    }
}

TEST_F(ChannelMathTest, NoSelectedLineCreatesNothingAndCloses)
{
    // An empty selection counts as success, not as an error: the dialog is accepted, but the
    // output column is not created, so the column names stay as they were.
    Db().SelectedAll(false);
    const QStringList names = Names();
    auto d = Ready(QStringLiteral("'Mag'*2"), QStringLiteral("Out"));
    ASSERT_TRUE(d->OnCompute());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Names(), names);
}

TEST_F(ChannelMathTest, ProgressGoesLineByLineOnTheGlobalDisplay)
{
    std::vector<std::pair<long long, long long>> steps;
    QString caption;
    int delay = 0;
    bool ended = false;
    zr::ZrToolProgress p;
    // The callbacks write to locals by reference. Those locals are declared before the dialog and
    // so outlive it.
    p.begin = [&](const QString& text, int ms) {
        caption = text;
        delay = ms;
    };
    p.step = [&](long long i, long long n) {
        steps.emplace_back(i, n);
        return true;
    };
    p.end = [&] { ended = true; };
    auto d = Ready(QStringLiteral("'Mag'"), QStringLiteral("Copy"), p);
    ASSERT_TRUE(d->OnCompute());
    EXPECT_EQ(caption, QStringLiteral("Database Calculator"));
    EXPECT_EQ(delay, 200);
    EXPECT_EQ(steps, (std::vector<std::pair<long long, long long>>{{0, 100}, {0, 3}, {2, 3}}));
    EXPECT_TRUE(ended);
}

TEST_F(ChannelMathTest, RefusalsWriteNothingAndKeepTheDialogOpen)
{
    zrtooltest::ScriptedUi ui;
    EditBefore();
    // Protects the column that one case below names as its output. It must come before the
    // snapshot, so that `before` describes the state every refusal has to preserve.
    Db().SetChannelProtect(kMathTail, 1);
    const auto before = zrtooltest::Snapshot(Db());
    const QStringList names = Names();
    struct Case {
        const char* formula;
        const char* output;
        Outcome outcome;
        const char* message; // start of the message shown
        const char* caption;
    };
    // Two kinds of rejection are told apart. A blank formula or output name, including one of
    // spaces only, ends in CheckFailed. A formula that cannot be evaluated, or a protected output
    // column, ends in Refused.
    const Case cases[] = {
        {"'Nope'+1", "Out", Outcome::Refused, "Not an effective formula!", "Mathematical Formula"},
        {"'Mag'+'Nope'", "Out", Outcome::Refused, "Not an effective formula!", "Mathematical Formula"},
        {"max('Mag'", "Out", Outcome::Refused, "Not an effective formula!", "Mathematical Formula"},
        {"max('Mag')", "Out", Outcome::Refused, "Not an effective formula!", "Mathematical Formula"},
        {"('Mag'", "Out", Outcome::Refused, "Not an effective formula!", "Mathematical Formula"},
        {"'Mag'*", "Out", Outcome::Refused, "Not an effective formula!", "Mathematical Formula"},
        {"'Mag'?1", "Out", Outcome::Refused, "Not an effective formula!", "Mathematical Formula"},
        {"2 'Mag'", "Out", Outcome::Refused, "Not an effective formula!", "Mathematical Formula"},
        {"'Mag'*2", "Tail", Outcome::Refused, "Data column is being protected!", "Zoral"},
        {"", "Out", Outcome::CheckFailed, "\"Formula\" must not be empty.", "Database Calculator"},
        {"'Mag'", "", Outcome::CheckFailed, "\"Calculated Column\" must not be empty.", "Database Calculator"},
        {"'Mag'", "   ", Outcome::CheckFailed, "\"Calculated Column\" must not be empty.", "Database Calculator"},
    };
    for (const Case& c : cases) {
        // Drops the previous case's messages and captions, so that "exactly one message" holds for
        // each case by itself.
        zr::ZrUiScript::ClearRecords();
        auto d = Ready(QString::fromUtf8(c.formula), QString::fromUtf8(c.output));
        EXPECT_FALSE(d->OnCompute()) << c.formula;
        EXPECT_EQ(d->LastOutcome(), c.outcome) << c.formula;
        // Rejected is also the result of a dialog nobody has closed, so this shows that the
        // refusal did not accept it.
        EXPECT_EQ(d->result(), QDialog::Rejected) << c.formula;
        ASSERT_EQ(ui.Messages().size(), 1) << c.formula;
        EXPECT_TRUE(ui.Messages().front().startsWith(QString::fromUtf8(c.message)))
            << c.formula << ": " << ui.Messages().front().toStdString();
        EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QString::fromUtf8(c.caption)}) << c.formula;
        EXPECT_EQ(Names(), names) << c.formula;
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before) << c.formula;
        EXPECT_FALSE(Db().HasCheckpoint());
        // The formula stays for the user to mend.
        EXPECT_EQ(d->FormulaText(), QString::fromUtf8(c.formula));
    }
}

TEST_F(ChannelMathTest, ACancelRestoresTheDatabaseWithEarlierEdits)
{
    zrtooltest::ScriptedUi ui;
    EditBefore();
    const auto before = zrtooltest::Snapshot(Db());
    const QStringList names = Names();
    // Steps: 0 of 100, then one per selected line.
    for (int cancelAt : {1, 2, 3}) {
        // "Mag" exists and would be overwritten, so its values must return; "Fresh" would be
        // created, so the column must disappear again.
        for (const char* output : {"Mag", "Fresh"}) {
            // Covers the three result shapes: one column, an array and a constant.
            for (const char* formula : {"'Mag'*2", "'EM[array]'+1", "7"}) {
                auto d = Ready(QString::fromUtf8(formula), QString::fromUtf8(output), CancelAt(cancelAt));
                EXPECT_FALSE(d->OnCompute());
                EXPECT_EQ(d->LastOutcome(), Outcome::Cancelled) << cancelAt << output << formula;
                EXPECT_EQ(d->result(), QDialog::Rejected);
                EXPECT_EQ(Names(), names) << cancelAt << output << formula;
                EXPECT_EQ(zrtooltest::Snapshot(Db()), before) << cancelAt << output << formula;
                EXPECT_EQ(Db().GetLine(1)->GetChannel(kMathTail)->GetValue(2), -42);
                // The earlier edit is still unsaved, so undoing the run must not clear the
                // modified flag.
                EXPECT_TRUE(Db().IsModified());
                EXPECT_FALSE(Db().HasCheckpoint());
            }
        }
    }
    // The user asked for the cancel, so no message may appear.
    EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(ChannelMathTest, AFailureOnALaterLineRestoresTheDatabase)
{
    zrtooltest::ScriptedUi ui;
    EditBefore();
    const auto before = zrtooltest::Snapshot(Db());
    const QStringList names = Names();
    // After the first line the column the formula reads disappears, so the
    // second selected line no longer evaluates.
    zr::ZrToolProgress p;
    int steps = 0;
    p.step = [&](long long, long long) {
        if (++steps == 2)
            Db().DeleteChannel(kMathMag);
        return true;
    };
    auto d = Ready(QStringLiteral("'Mag'*2"), QStringLiteral("Out"), p);
    EXPECT_FALSE(d->OnCompute());
    // Failed, where the same message before any writing gives Refused: here the run was already
    // under way and had to be rolled back.
    EXPECT_EQ(d->LastOutcome(), Outcome::Failed);
    ASSERT_EQ(ui.Messages().size(), 1);
    EXPECT_TRUE(ui.Messages().front().startsWith(QStringLiteral("Not an effective formula!")));
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Mathematical Formula")});
    // The restore has to work both ways: the deleted Mag column comes back and the new Out column
    // is gone.
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(zrtooltest::Snapshot(Db()), before);
    EXPECT_EQ(Db().GetLine(1)->GetChannel(kMathTail)->GetValue(2), -42);
    EXPECT_TRUE(Db().IsModified());
    EXPECT_FALSE(Db().HasCheckpoint());
}

TEST_F(ChannelMathTest, TheDialogHidesForTheRunAndComesBackAfterAnUndoneRun)
{
    zrtooltest::ScriptedUi ui;
    int runs = 0;
    std::vector<bool> visibleDuringSteps;
    // Filled in once the dialog exists. The runner captures it by reference, so it sees the real
    // pointer by the time RunModal() calls it.
    CDlgChannelMath* dialog = nullptr;
    // The runner takes the place of the modal event loop. Round one shows the dialog and computes;
    // the step cancels, so RunModal() calls the runner again. Round two does nothing and returns
    // Rejected, which ends RunModal().
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        ++runs;
        EXPECT_EQ(&d, dialog);
        if (runs == 1) {
            d.show();
            dialog->OnCompute(); // cancelled: the loop shows the dialog again
        }
        return d.result();
    });
    auto d = Dialog();
    dialog = d.get();
    zr::ZrToolProgress p;
    p.step = [&](long long, long long) {
        visibleDuringSteps.push_back(dialog->isVisible());
        return false;
    };
    d->SetProgress(p);
    SetFormula(*d, QStringLiteral("'Mag'*2"));
    EXPECT_EQ(d->RunModal(), QDialog::Rejected);
    EXPECT_EQ(runs, 2);
    // Without this check the comparison below would also pass if no step had ever been called, as
    // two empty vectors are equal.
    EXPECT_FALSE(visibleDuringSteps.empty());
    EXPECT_EQ(visibleDuringSteps, std::vector<bool>(visibleDuringSteps.size(), false));
    EXPECT_EQ(d->LastOutcome(), Outcome::Cancelled);
    EXPECT_EQ(d->FormulaText(), QStringLiteral("'Mag'*2"));
}

// Checks the same return after a cancel, but through a real exec() loop, so that the dialog's
// visible and modal state is Qt's own.
TEST_F(ChannelMathTest, AnUndoneRunShowsTheModalDialogAgain)
{
    zrtooltest::ScriptedUi ui;
    zrtest::ModalCloser closer;
    auto d = Dialog(CancelAt(1));
    CDlgChannelMath* dialog = d.get();
    SetFormula(*d, QStringLiteral("'Mag'*2"));
    int runs = 0;
    bool shownAgain = false;
    zr::ZrModalDialog::SetRunner([&](QDialog& dlg) {
        ++runs;
        // The zero timers are queued before exec() starts and fire once its loop is running, so
        // OnCompute() is called from inside the modal loop as a button click would be.
        if (runs == 1)
            QTimer::singleShot(0, dialog, [dialog] { dialog->OnCompute(); });
        else
            QTimer::singleShot(0, dialog, [&] {
                // The state is read before reject(), which hides the dialog and ends the second
                // exec().
                shownAgain = dialog->isVisible() && dialog->isModal();
                dialog->reject();
            });
        return dlg.exec();
    });
    EXPECT_EQ(d->RunModal(), QDialog::Rejected);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(shownAgain);
    EXPECT_EQ(d->LastOutcome(), Outcome::Cancelled);
}

// ---- looks ----------------------------------------------------------------------------

TEST_F(ChannelMathTest, LabelsFitAndButtonsCarryTheirTips)
{
    for (int language : {1, 0}) {
        // Set before the dialog is built, so its labels are created in that language and their
        // widths are measured with the right texts.
        zr::SetLanguage(language);
        auto d = Dialog();
        d->show();
        for (QWidget* page : {static_cast<QWidget*>(d->RegularPage()), static_cast<QWidget*>(d->SpecialPage()),
                              static_cast<QWidget*>(d->TrigPage())}) {
            d->Tabs()->setCurrentWidget(page);
            // A tab page gets its final geometry only once it is current and pending layout events
            // have run; measuring earlier would compare stale widths.
            QCoreApplication::processEvents();
            for (QPushButton* b : page->findChildren<QPushButton*>()) {
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
                EXPECT_FALSE(b->toolTip().isEmpty()) << b->text().toStdString();
            }
            for (QLabel* l : page->findChildren<QLabel*>())
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        }
        EXPECT_GE(d->Tabs()->tabBar()->width(), d->Tabs()->tabBar()->sizeHint().width());
        // The search is recursive from the dialog, so it also reaches buttons that lie outside the
        // three pages.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        for (QRadioButton* b : d->findChildren<QRadioButton*>())
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
    // The loop above ends with language 0, but the texts expected below belong to language 1.
    zr::SetLanguage(1);
    auto d = Dialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Database Calculator"));
    EXPECT_EQ(d->Tabs()->tabText(1), QStringLiteral("Mathematical Function"));
    struct Tip {
        int id;
        const char* tip;
    };
    const Tip tips[] = {
        {1570, "Add"},
        {1581, "π"},
        {1593, "2.71828182846"},
        {1614, "Logical OR: (Condition A) || (Condition B), which means that one of A or B is established"},
        {1660, "Symbolic function：X>0,sign(X)=1;X=0,sign(X)=0;X<0,sign(X)=-1"},
        {1672, "Compute nth Power：pow(X,Y)-Compute X to the Yth Power"},
        {1651, "Hyperbolic Tangent"},
    };
    for (const Tip& t : tips) {
        // The ids come from all three pages, so this also checks that the dialog finds a control
        // by id even when its page is not the current one.
        QWidget* w = d->GetDlgItem(t.id);
        ASSERT_NE(w, nullptr) << t.id;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(t.tip)) << t.id;
    }
    // Qt reads an ampersand in a button text as a shortcut mark and draws a doubled one as a
    // single "&". Four are therefore needed for the button to show "&&".
    EXPECT_EQ(qobject_cast<QPushButton*>(d->GetDlgItem(1609))->text(), QStringLiteral("&&&&"));
    EXPECT_TRUE(d->TrigPage()->RadianButton()->isChecked());
    EXPECT_EQ(d->TrigPage()->Radian(), 1);
}

TEST_F(ChannelMathTest, ButtonTipsShowAfterAShortRest)
{
    auto d = Dialog();
    d->show();
    QPushButton* sqrt = d->RegularPage()->Button(1579);
    ASSERT_NE(sqrt, nullptr);
    // Marks the button as being under the mouse without moving the real pointer, so the test does
    // not depend on where that is.
    sqrt->setAttribute(Qt::WA_UnderMouse, true);
    // Only the page's own timer shows a tip on a bare Enter (the desktop's
    // tips wait for mouse moves).
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(sqrt, &enter);
    QElapsedTimer clock;
    clock.start();
    // Runs events until the tip appears, but at most about 600 ms, so a missing tip fails the test
    // instead of hanging it.
    while (!QToolTip::isVisible() && clock.elapsed() < 600)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(QToolTip::isVisible());
    // The tip must not come at once either. The 20 ms of slack allow for timer inaccuracy and for
    // the clock starting only after the Enter event was delivered.
    EXPECT_GE(clock.elapsed(), CDlgChannelMathTabRegular::kTipDelayMs - 20);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Square Root"));
    // The tooltip is global to the application and would otherwise still be visible to whatever
    // runs next.
    QToolTip::hideText();
}

// ---- the command ----------------------------------------------------------------------

namespace {

// Fixture that runs the calculator through the main frame's command, with the commands and the
// tool installed for each test and taken out again afterwards.
class ChannelMathCommandTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the installation below dereferences `frame`.
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallCalculatorTools();
    }
    void TearDown() override
    {
        // Empties the tool registration and the runner before the base class is torn down. The
        // runner holds references to locals of the finished test and must not be called again.
        zr::SetDatabaseTool(zr::kCmdDatabaseCalculator, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

} // namespace

TEST_F(ChannelMathCommandTest, CommandRunsTheCalculatorOnTheActiveDatabase)
{
    // With no database open the command has nothing to work on and must be disabled.
    EXPECT_FALSE(Enabled(zr::kCmdDatabaseCalculator));
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Enabled(zr::kCmdDatabaseCalculator));

    // Kept only as the key for asking ZrBusyGuard about this document; it is never dereferenced
    // here.
    const void* doc = window->GridView()->GetDocument();
    ZrDataBase* db = window->GridView()->GetDataBase();
    ASSERT_NE(db, nullptr);
    ASSERT_GT(db->GetChannelCount(), 0);
    const QString first = db->GetChannelName(0);
    std::vector<bool> busy;
    QStringList shown;
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        shown << d.windowTitle();
        // A different dialog is turned away with Rejected; its title would still be in `shown` and
        // fail the check after the command.
        auto* tool = dynamic_cast<CDlgChannelMath*>(&d);
        if (!tool)
            return int(QDialog::Rejected);
        zr::ZrToolProgress p;
        p.step = [&](long long, long long) {
            // Samples the busy state during the run. Afterwards all samples must be true, and the
            // state must be released once the command has returned.
            busy.push_back(ZrBusyGuard::IsBusy(doc));
            return true;
        };
        tool->SetProgress(p);
        // Builds the formula as a user would: the first column's quoted name, then the * button,
        // then 2 from the keypad. For a column named X that gives 'X'*2.
        tool->ColumnList()->setCurrentRow(0);
        tool->OnColumnListSelChange();
        tool->RegularPage()->OnButton(1572);
        tool->OnKeypadButton(1560);
        tool->OutputCombo()->setEditText(QStringLiteral("Doubled"));
        tool->OnCompute();
        return d.result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdDatabaseCalculator));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Database Calculator")});
    EXPECT_FALSE(busy.empty());
    EXPECT_EQ(busy, std::vector<bool>(busy.size(), true));
    EXPECT_FALSE(ZrBusyGuard::IsBusy(doc));
    const int out = db->GetChannelIndex(QStringLiteral("Doubled"));
    ASSERT_GE(out, 0);
    for (int l = 0; l < db->GetLineCount(); ++l) {
        if (!db->GetLineSelect(l))
            continue;
        const std::vector<double> in = zrtooltest::Column(*db, l, 0);
        const std::vector<double> got = zrtooltest::Column(*db, l, out);
        ASSERT_EQ(got.size(), in.size());
        // Null inputs are skipped because doubling the null number, which gives 8589934590, is no
        // meaningful expected value.
        for (size_t p = 0; p < in.size(); ++p)
            if (in[p] != kMathNull)
                EXPECT_DOUBLE_EQ(got[p], in[p] * 2) << first.toStdString();
    }
}
