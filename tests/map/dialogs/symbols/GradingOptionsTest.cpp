// "Grading Options": the rows made for the grade count, the defaults for
// missing grades, how numbers are shown and read back, the colour buttons,
// and the input, order and size checks of OK.
#include "map/dialogs/symbols/CDlgGradingOptions.h"

#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using zr::mapdlg::GradeLevel;

namespace {

// Each test builds a dialog through GradingDialog, works on its row widgets and calls OnOK
// directly, then reads the result from Grades() and the recorded messages.
class GradingOptionsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Language is a setting of the whole program. It is saved here and put back in TearDown,
        // because these tests expect English texts and one of them switches to Chinese.
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
        // In scripted mode messages are recorded and colour choices come from prepared answers, so
        // no test waits for a user.
        zr::ZrUiScript::SetScripted(true);
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        zr::SetLanguage(m_language);
    }
    static std::unique_ptr<CDlgGradingOptions> GradingDialog(int count, double minimum, double maximum,
                                                             const std::vector<GradeLevel>& grades = {},
                                                             bool sizesEditable = true)
    {
        auto dlg = std::make_unique<CDlgGradingOptions>();
        dlg->SetGradeCount(count);
        dlg->SetDataRange(minimum, maximum);
        dlg->SetSizesEditable(sizesEditable);
        dlg->SetGrades(grades);
        // Initialize comes after all the setters, since the rows with their defaults, texts and
        // enabled states are made from the values given before it.
        dlg->Initialize();
        return dlg;
    }
    int m_language = 1;
};

int GradingRowCount(const CDlgGradingOptions& dlg)
{
    int rows = 0;
    // MaximumEdit returns null for a row that does not exist, so the first null gives the number
    // of rows.
    while (dlg.MaximumEdit(rows))
        ++rows;
    return rows;
}

} // namespace

TEST_F(GradingOptionsDialog, MissingGradesGetEvenMaximaThePaletteAndCircles)
{
    // Default maxima run evenly from the data minimum to the data maximum: with four grades the
    // step is (30 - 0) / 3 = 10. The first grade therefore ends at the minimum itself, and the
    // last at the maximum.
    auto dlg = GradingDialog(4, 0.0, 30.0);
    ASSERT_EQ(GradingRowCount(*dlg), 4);
    const QStringList maxima = {"0", "10", "20", "30"};
    const std::uint32_t colors[] = {0xFF0000, 0xFF8000, 0xFFFF80, 0x80FF80};
    const QString firstSymbol = zr::PointSymbolNames().value(0);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(dlg->RowLabel(row)->text(), QStringLiteral("Level %1").arg(row + 1));
        EXPECT_EQ(dlg->MaximumEdit(row)->text(), maxima[row]);
        // The last row cannot be edited. It stands for the data maximum, so that the highest value
        // always finds a grade.
        EXPECT_EQ(dlg->MaximumEdit(row)->isEnabled(), row < 3);
        EXPECT_EQ(dlg->ColorButton(row)->ShownColor(), colors[row]);
        EXPECT_EQ(dlg->SymbolList(row)->count(), zr::PointSymbolNames().size());
        EXPECT_EQ(dlg->SymbolList(row)->currentText(), firstSymbol);
        EXPECT_EQ(dlg->SizeEdit(row)->text(), QStringLiteral("1.5"));
        EXPECT_TRUE(dlg->SizeEdit(row)->isEnabled());
    }
    EXPECT_EQ(dlg->DataRangeLabel()->text(), QStringLiteral("Data Range:0--30"));

    // Accepting without any edit has to give back the defaults just shown, so shown texts must be
    // readable as input.
    ASSERT_TRUE(dlg->OnOK());
    const std::vector<GradeLevel>& grades = dlg->Grades();
    ASSERT_EQ(grades.size(), 4u);
    for (int g = 0; g < 4; ++g) {
        EXPECT_DOUBLE_EQ(grades[g].maximum, 10.0 * g);
        EXPECT_EQ(grades[g].color, colors[g]);
        EXPECT_EQ(grades[g].symbol, 0);
        EXPECT_DOUBLE_EQ(grades[g].size, 1.5);
    }
}

TEST_F(GradingOptionsDialog, PaletteRepeatsAfterTwelveGrades)
{
    const std::uint32_t expected[] = {0xFF0000, 0xFF8000, 0xFFFF80, 0x80FF80, 0x00FF00, 0x00FFFF,
                                      0x4080FF, 0x8080FF, 0x0000FF, 0x800080, 0xFF00FF, 0xFF80FF};
    // Two full rounds are checked, so grade 12 must have the colour of grade 0 again, and grade 23
    // that of grade 11.
    for (int v = 0; v < 24; ++v)
        EXPECT_EQ(CDlgGradingOptions::DefaultGradeColor(v), expected[v % 12]) << v;
}

TEST_F(GradingOptionsDialog, GradeCountIsKeptBetweenOneAndTwelve)
{
    struct Case {
        int asked;
        int rows;
    };
    // Counts outside 1 to 12 are moved to the nearer limit and not refused: -5 gives one row and
    // 100000 gives twelve.
    for (const Case c : {Case{-5, 1}, Case{0, 1}, Case{1, 1}, Case{12, 12}, Case{13, 12}, Case{100000, 12}}) {
        SCOPED_TRACE(c.asked);
        auto dlg = GradingDialog(c.asked, 0.0, 1.0);
        EXPECT_EQ(GradingRowCount(*dlg), c.rows);
        EXPECT_FALSE(dlg->MaximumEdit(c.rows - 1)->isEnabled());
        EXPECT_EQ(dlg->RowLabel(c.rows - 1)->text(), QStringLiteral("Level %1").arg(c.rows));
    }
}

TEST_F(GradingOptionsDialog, OneGradeShowsTheDataMaximumDisabled)
{
    // A single grade has no step to share out, since the even spacing divides by the number of
    // grades less one. It takes the data maximum, 7.25, and not the minimum as the first of
    // several grades would.
    auto dlg = GradingDialog(1, -2.0, 7.25);
    ASSERT_EQ(GradingRowCount(*dlg), 1);
    EXPECT_FALSE(dlg->MaximumEdit(0)->isEnabled());
    EXPECT_EQ(dlg->MaximumEdit(0)->text(), QStringLiteral("7.25"));
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_DOUBLE_EQ(dlg->Grades()[0].maximum, 7.25);
}

TEST_F(GradingOptionsDialog, StoredGradesShowAsTheyAreAndOnlyMissingOnesGetDefaults)
{
    // The maxima 12.5 and 3 are out of order on purpose: stored values are shown unchanged, and
    // order is checked only on OK. A null number is a stored value too and shows as an empty
    // field, not as a default.
    const std::vector<GradeLevel> stored = {
        {12.5, 0x123456, 3, 2.0},
        {3.0, 0x00AA00, 1, 0.25},
        {ZR_NULL_VALUE, 0x0000FF, 2, ZR_NULL_VALUE},
    };
    auto dlg = GradingDialog(5, 0.0, 100.0, stored);
    struct Row {
        const char* maximum;
        std::uint32_t color;
        int symbol;
        const char* size;
    };
    // Rows 4 and 5 have no stored grade. Their defaults follow from their place among all five
    // rows: maximum 100 * 3 / 4 = 75 for row 4, and the fourth and fifth palette colours.
    const Row rows[] = {
        {"12.5", 0x123456, 3, "2"},
        {"3", 0x00AA00, 1, "0.25"},
        {"", 0x0000FF, 2, ""},
        {"75", 0x80FF80, 0, "1.5"},
        {"100", 0x00FF00, 0, "1.5"},
    };
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(dlg->MaximumEdit(r)->text(), QString::fromUtf8(rows[r].maximum));
        EXPECT_EQ(dlg->ColorButton(r)->ShownColor(), rows[r].color);
        EXPECT_EQ(dlg->SymbolList(r)->currentIndex(), rows[r].symbol);
        EXPECT_EQ(dlg->SizeEdit(r)->text(), QString::fromUtf8(rows[r].size));
    }
}

TEST_F(GradingOptionsDialog, LastRowShowsTheDataMaximumInSixDigitsButKeepsItExactly)
{
    struct Case {
        double dataMaximum;
        const char* shown;
        const char* rangeText;
    };
    // Rounded up and rounded down: either way every value of the data stays
    // inside the last grade.
    for (const Case c : {Case{1234.5678, "1234.57", "Data Range:0--1234.57"},
                         Case{1234.5638, "1234.56", "Data Range:0--1234.56"}}) {
        SCOPED_TRACE(c.shown);
        auto dlg = GradingDialog(3, 0.0, c.dataMaximum);
        EXPECT_EQ(dlg->MaximumEdit(2)->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(dlg->DataRangeLabel()->text(), QString::fromUtf8(c.rangeText));
        ASSERT_TRUE(dlg->OnOK());
        // The exact data maximum must come back, not the number shown. Reading back "1234.56" for
        // 1234.5638 would leave the highest value above the last grade, where it gets no symbol.
        EXPECT_EQ(dlg->Grades()[2].maximum, c.dataMaximum);
    }
    auto dlg = GradingDialog(3, 0.0, 1234.5678);
    // Only the last row is cut to six digits. The middle row shows 1234.5678 / 2 with all seven,
    // because its text is what OK reads back.
    EXPECT_EQ(dlg->MaximumEdit(1)->text(), QStringLiteral("617.2839"));
}

TEST_F(GradingOptionsDialog, OkChecksTheEntriesAndKeepsTheGradesOnRefusal)
{
    struct GradingEdit {
        int row;
        const char* maximum; // nullptr: leave the shown text
        const char* size;    // nullptr: leave the shown text
    };
    struct Case {
        const char* name;
        std::vector<GradingEdit> edits;
        bool accepted;
        const char* message; // nullptr: only the input check's own message
    };
    // The edits apply to rows showing 0, 10, 20 and 30. Setting row 0 to 31 fails against the 10
    // of the next row, so the message names grade 2. Equal maxima pass, both size limits are
    // allowed themselves, and a maximum has no lower limit.
    const Case cases[] = {
        {"decreasing maxima", {{1, "5", nullptr}, {2, "4", nullptr}}, false,
         "Maximum of grade 3 must greater than maximum of grade 2!Please enter again!"},
        {"equal maxima pass", {{0, "5", nullptr}, {1, "5", nullptr}}, true, nullptr},
        {"first row above the data maximum", {{0, "31", nullptr}}, false,
         "Maximum of grade 2 must greater than maximum of grade 1!Please enter again!"},
        {"size zero", {{2, nullptr, "0"}}, false,
         "Grade 3 symbol size setting is incorrect, please enter a number between 0.0001 and 100.0!"},
        {"size above 100", {{0, nullptr, "100.0001"}}, false,
         "Grade 1 symbol size setting is incorrect, please enter a number between 0.0001 and 100.0!"},
        {"smallest size", {{0, nullptr, "0.0001"}}, true, nullptr},
        {"largest size", {{3, nullptr, "100"}}, true, nullptr},
        {"maximum not a number", {{0, "abc", nullptr}}, false, nullptr},
        {"empty size", {{1, nullptr, ""}}, false, nullptr},
        {"huge typed number", {{0, "-1e308", nullptr}}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages recorded by the previous case would otherwise be counted in this one.
        zr::ZrUiScript::ClearRecords();
        auto dlg = GradingDialog(4, 0.0, 30.0);
        // This is a copy taken after Initialize, so it already holds the defaults that a refusal
        // must leave in place.
        const std::vector<GradeLevel> before = dlg->Grades();
        for (const GradingEdit& edit : c.edits) {
            if (edit.maximum)
                dlg->MaximumEdit(edit.row)->setText(QString::fromUtf8(edit.maximum));
            if (edit.size)
                dlg->SizeEdit(edit.row)->setText(QString::fromUtf8(edit.size));
        }
        EXPECT_EQ(dlg->OnOK(), c.accepted);
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        if (c.accepted) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
            continue;
        }
        // Exactly one message is expected, so the check stops at the first problem and does not
        // report each in turn.
        ASSERT_EQ(shown.size(), 1);
        if (c.message)
            EXPECT_EQ(shown.front(), QString::fromUtf8(c.message));
        // A refusal leaves the grades as they were and the entries as typed.
        ASSERT_EQ(dlg->Grades().size(), before.size());
        for (std::size_t g = 0; g < before.size(); ++g) {
            EXPECT_EQ(dlg->Grades()[g].maximum, before[g].maximum);
            EXPECT_EQ(dlg->Grades()[g].size, before[g].size);
        }
        // The typed text stays in the fields, so the user can correct it and need not enter it
        // again.
        for (const GradingEdit& edit : c.edits) {
            if (edit.maximum)
                EXPECT_EQ(dlg->MaximumEdit(edit.row)->text(), QString::fromUtf8(edit.maximum));
        }
    }
}

TEST_F(GradingOptionsDialog, ScaleGradingDisablesSizesAndAcceptsAnySize)
{
    // The last argument makes the sizes read-only, as when the size of a symbol comes from the
    // scale column and the grade sizes play no part.
    auto dlg = GradingDialog(3, 0.0, 30.0, {}, false);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(dlg->SizeEdit(row)->isEnabled()) << row;
    // 500 is above the limit of 100 that applies to editable sizes. Here that check is skipped,
    // but the number is still read and stored.
    dlg->SizeEdit(1)->setText(QStringLiteral("500"));
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_DOUBLE_EQ(dlg->Grades()[1].size, 500.0);
}

TEST_F(GradingOptionsDialog, ColourButtonStoresTheChosenColourAndCancelKeepsIt)
{
    auto dlg = GradingDialog(3, 0.0, 30.0);
    zr::ZrUiScript::PushColorAnswer(QColor(10, 20, 30));
    dlg->ColorButton(1)->click();
    // Red goes into the low byte: 10, 20 and 30 are 0x0A, 0x14 and 0x1E, giving 0x1E140A. The
    // colour reaches the grades at once, before OK is pressed.
    EXPECT_EQ(dlg->Grades()[1].color, 0x1E140Au);
    EXPECT_EQ(dlg->ColorButton(1)->ShownColor(), 0x1E140Au);
    EXPECT_EQ(dlg->Grades()[0].color, 0xFF0000u);

    // An invalid QColor is what the colour choice returns on cancel, and it must not be stored as
    // a colour.
    zr::ZrUiScript::PushColorAnswer(QColor());
    dlg->OnColorButton(1);
    EXPECT_EQ(dlg->Grades()[1].color, 0x1E140Au);

    // Rows that do not exist are ignored.
    dlg->OnColorButton(-1);
    // With three rows, 3 is the first index past the end.
    dlg->OnColorButton(3);
    dlg->OnColorButton(200);
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(dlg->Grades()[1].color, 0x1E140Au);
}

TEST_F(GradingOptionsDialog, DamagedCallerValuesNeverCrashAndAreRefused)
{
    // A symbol past the list shows no choice and OK asks for one.
    auto badSymbol = GradingDialog(2, 0.0, 1.0, {{0.5, 0, 99, 1.0}, {1.0, 0, -3, 1.0}});
    EXPECT_EQ(badSymbol->SymbolList(0)->currentIndex(), -1);
    EXPECT_EQ(badSymbol->SymbolList(1)->currentIndex(), -1);
    EXPECT_FALSE(badSymbol->OnOK());

    // A data range that is not a number cannot be taken back as a maximum.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The maxima made from a range that is not a number are not numbers either, so the input check
    // on OK refuses them.
    auto badRange = GradingDialog(3, nan, nan);
    EXPECT_FALSE(badRange->OnOK());

    // More stored grades than rows: the extra ones are kept untouched.
    std::vector<GradeLevel> many(8, GradeLevel{1.0, 0x010203, 1, 2.0});
    auto extra = GradingDialog(2, 0.0, 1.0, many);
    ASSERT_TRUE(extra->OnOK());
    ASSERT_EQ(extra->Grades().size(), 8u);
    EXPECT_EQ(extra->Grades()[7].color, 0x010203u);
}

TEST_F(GradingOptionsDialog, ChineseTextsWhenTheLanguageIsNotEnglish)
{
    // The language is set before the dialog is made, because its texts are chosen while it is
    // being built. TearDown restores the earlier language.
    zr::SetLanguage(0);
    auto dlg = GradingDialog(2, 0.0, 5.0);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("颜色分级选项"));
    EXPECT_EQ(dlg->RowLabel(1)->text(), QStringLiteral("第2级"));
    EXPECT_EQ(dlg->DataRangeLabel()->text(), QStringLiteral("数据范围：0--5"));
}
