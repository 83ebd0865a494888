// "Unit Conversion" and "Decimal Places Setting": the rounding table (plain
// numbers, times whose seconds carry, angles), array conversion into a new
// array, the refusals, and the return to the run's start after a cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cmath>
#include <memory>
#include <vector>

#include "database/pickers/CDlgDrawArraySelect.h"
#include "database/tools/columns/convert/CDlgSetDecimal.h"
#include "database/tools/columns/convert/CDlgUnitConvert.h"
#include "database/tools/columns/convert/ZrDecimalRounding.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataFormat.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"

namespace {

// Marks a missing point. It is a whole number that a double holds exactly, so the tests can
// compare it with ==.
constexpr double kConvNull = 4294967295.0;
// Column indexes in the fixture database: Mag is 2, the EM array takes 4 to 8, a second array 9 to
// 11, and Tail is 12.
constexpr int kConvMag = 2;
constexpr int kConvEm1 = 4;
constexpr int kConvTail = 12;

// Gives a clock time as decimal hours, the form in which a time column stores it: 10:20:30 becomes
// 10 + 0.33333 + 0.00833 = 10.34167.
double ConvHours(int h, int m, double s)
{
    return h + m / 60.0 + s / 3600.0;
}

// Fixture for both dialogs. The helpers fill a dialog through its widgets and hand it back unrun,
// so a test can look at it or change it before calling OnOK and then compare the database.
class ColumnConvertToolsTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    std::vector<double> Col(int line, const QString& name) { return zrtooltest::Column(Db(), line, name); }
    std::vector<double> Col(int line, int column) { return zrtooltest::Column(Db(), line, column); }
    void SetCol(int line, int column, const std::vector<double>& v)
    {
        Db().GetLine(line)->GetChannel(column)->SetChannelData(v.data(), int(v.size()));
    }
    // Builds a progress whose step callback answers false from call number `step` on: CancelAt(1)
    // stops at the first report, CancelAt(3) lets two pass. The counter sits behind a shared_ptr
    // so that copies of the callback go on counting together.
    static zr::ZrToolProgress CancelAt(int step)
    {
        zr::ZrToolProgress p;
        auto count = std::make_shared<int>(0);
        p.step = [count, step](long long, long long) { return ++*count < step; };
        return p;
    }
    // The input is a column index and is used directly as the combo index, which holds here
    // because this dialog lists one entry per column. The mode constants are likewise the indexes
    // of the mode combo.
    std::unique_ptr<CDlgSetDecimal> Decimal(int input, const QString& output, const QString& places, int mode,
                                            zr::ZrToolProgress p = {})
    {
        auto d = std::make_unique<CDlgSetDecimal>(&Db(), &View());
        d->SetProgress(std::move(p));
        d->InputCombo()->setCurrentIndex(input);
        d->OutputCombo()->setEditText(output);
        d->PlacesEdit()->setText(places);
        d->ModeCombo()->setCurrentIndex(mode);
        return d;
    }
    // The input is looked up by its text, because an array takes a single entry here and the
    // entries after it no longer match the column indexes. The search is case sensitive, so the
    // text must be spelled as listed.
    std::unique_ptr<CDlgUnitConvert> Convert(const QString& input, const QString& rate, const QString& output,
                                             bool absolute = false)
    {
        auto d = std::make_unique<CDlgUnitConvert>(&Db());
        d->InputCombo()->setCurrentIndex(d->InputCombo()->findText(input));
        d->RateEdit()->setText(rate);
        d->OutputCombo()->setEditText(output);
        d->AbsoluteCheck()->setChecked(absolute);
        return d;
    }
    zrtooltest::ScriptedUi m_ui;
};

} // namespace

// Checks the rounding functions alone, without a database or a dialog.
TEST(DecimalRounding, PlainNumbersTimesAndAngles)
{
    using namespace zrdecimal;
    struct Case {
        double in;
        int places;
        int mode;
        double out;
    };
    // All three modes work on the magnitude and keep the sign: halves go away from zero (-2.5
    // gives -3), Round up goes away from zero (-1.121 gives -1.13) and Round down goes towards it.
    // The row with 9 places guards the last digit: scaled by 10^9, a product a hair under
    // 123456789 must not be cut to 123456788.
    const Case plain[] = {
        {1.125, 2, kRounding, 1.13},   {-1.125, 2, kRounding, -1.13},  {1.121, 2, kRoundUp, 1.13},
        {-1.121, 2, kRoundUp, -1.13},  {1.129, 2, kRoundDown, 1.12},   {-1.129, 2, kRoundDown, -1.12},
        {2.5, 0, kRounding, 3},        {-2.5, 0, kRounding, -3},       {2.4, 0, kRoundUp, 3},
        {0.123456789, 9, kRoundDown, 0.123456789}, {1234.5678, 0, kRoundDown, 1234},
    };
    for (const Case& c : plain)
        EXPECT_DOUBLE_EQ(RoundDecimalValue(c.in, c.places, c.mode, ZR_FMT_NORMAL), c.out)
            << c.in << " " << c.places << " " << c.mode;
    // A missing value has to come through unchanged, or it would turn into an ordinary number.
    EXPECT_EQ(RoundDecimalValue(kConvNull, 2, kRounding, ZR_FMT_NORMAL), kConvNull);
    // Values in the exponent format are handed back as they are, whatever the places and mode.
    EXPECT_EQ(RoundDecimalValue(3.14159, 2, kRounding, ZR_FMT_EXP), 3.14159);

    // Times: seconds rounded; 60 seconds carry into the minutes, 60 minutes into the hours.
    const Case times[] = {
        {ConvHours(10, 20, 30.126), 2, kRounding, ConvHours(10, 20, 30.13)},
        {ConvHours(10, 20, 59.996), 2, kRounding, ConvHours(10, 21, 0)},
        {ConvHours(1, 59, 59.6), 0, kRounding, ConvHours(2, 0, 0)},
        {ConvHours(1, 59, 59.2), 0, kRoundUp, ConvHours(2, 0, 0)},
        {ConvHours(1, 59, 59.9), 0, kRoundDown, ConvHours(1, 59, 59)},
    };
    // At 0 places, 1:59:59.2 rounded up gives 60 seconds, which makes 60 minutes and so 2:00:00,
    // while 59.9 rounded down stays at 59 and carries nothing. Decimal hours are sums of
    // fractions, hence the tolerance; 1e-9 hours is 3.6 microseconds.
    for (const Case& c : times)
        EXPECT_NEAR(RoundDecimalValue(c.in, c.places, c.mode, ZR_FMT_TIME), c.out, 1e-9) << c.out;
    // The text form carries too. Its parts are not padded with zeros, and the seconds show six
    // decimals whatever the number of places asked for.
    EXPECT_EQ(RoundedTimeText(ConvHours(10, 20, 59.996), 2, kRounding), QStringLiteral("10:21:0.000000"));
    EXPECT_EQ(RoundedTimeText(ConvHours(1, 59, 59.6), 0, kRounding), QStringLiteral("2:0:0.000000"));

    // Angles: seconds rounded, no carry; read back as "ddd.mm.ss".
    const double angle = 120 + 30 / 60.0 + 15.126 / 3600.0;
    // The separators are dots as well, so the third dot is the decimal point of the seconds:
    // 15.126 becomes 15.13 and prints as 15.130000.
    EXPECT_EQ(RoundedAngleText(angle, 2, kRounding), QStringLiteral("120.30.15.130000"));
    EXPECT_NEAR(RoundDecimalValue(angle, 2, kRounding, ZR_FMT_LONLAT), 120 + 30 / 60.0 + 15.13 / 3600.0, 1e-9);
    EXPECT_NEAR(RoundDecimalValue(angle, 0, kRoundDown, ZR_FMT_LONLAT), 120 + 30 / 60.0 + 15 / 3600.0, 1e-9);
}

TEST_F(ColumnConvertToolsTest, DecimalPlacesOverTheSelectedLines)
{
    const double N = kConvNull;
    for (int l = 0; l < 3; ++l)
        SetCol(l, kConvMag, {1.125, -1.125, N, 2.5, 1.121, -1.129});
    // The nines make it visible which output points the run writes: the missing input at point 2
    // must leave its 9 standing.
    SetCol(0, kConvTail, {9, 9, 9, 9, 9, 9});
    auto d = Decimal(kConvMag, QStringLiteral("Tail"), QStringLiteral("2"), zrdecimal::kRounding);
    ASSERT_TRUE(d->OnOK());
    EXPECT_FALSE(d->WasCancelled());
    // The overwrite question is the only message, and the scripted answer lets the run go on.
    EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Column already exists.Whether to overwrite it?")});
    // A missing input leaves the output point as it was.
    EXPECT_EQ(Col(0, kConvTail), (std::vector<double>{1.13, -1.13, 9, 2.5, 1.12, -1.13}));
    EXPECT_EQ(Col(1, kConvTail)[0], coltest::Value(1, kConvTail, 0));  // not selected
    // A new column, Round up, 0 places; its format is the input's.
    ASSERT_TRUE(Decimal(kConvMag, QStringLiteral("Up"), QStringLiteral("0"), zrdecimal::kRoundUp)->OnOK());
    // Away from zero at 0 places, 1.125 and 1.121 both give 2 and -1.129 gives -2. In a new column
    // there is no older value to keep, so the point with missing input is missing here too.
    EXPECT_EQ(Col(2, QStringLiteral("Up")), (std::vector<double>{2, -2, N, 3, 2, -2}));
    // Read after the second run, so the stored mode is that of Round up and not of the first run.
    const zrtool::ZrToolSettings s(&Db(), QStringLiteral("ColumnTools"), QStringLiteral("SetDecimal"));
    EXPECT_EQ(s.Read(QStringLiteral("DecimalType")), QStringLiteral("1"));
    // A newly built dialog starts from the stored settings, with the column and mode of the last
    // run.
    auto again = std::make_unique<CDlgSetDecimal>(&Db(), &View());
    EXPECT_EQ(again->InputCombo()->currentIndex(), kConvMag);
    EXPECT_EQ(again->ModeCombo()->currentIndex(), 1);

    // A time column rounds its seconds and carries.
    Db().SetChannelFormat(kConvTail, 2);
    SetCol(0, kConvTail, {ConvHours(10, 20, 59.996), ConvHours(1, 59, 59.999), N, 0, 0, 0});
    ASSERT_TRUE(Decimal(kConvTail, QStringLiteral("Rounded"), QStringLiteral("2"), zrdecimal::kRounding)->OnOK());
    const std::vector<double> rounded = Col(0, QStringLiteral("Rounded"));
    EXPECT_NEAR(rounded[0], ConvHours(10, 21, 0), 1e-9);
    EXPECT_NEAR(rounded[1], ConvHours(2, 0, 0), 1e-9);
    EXPECT_EQ(rounded[2], N);
    // The output takes over the input's format; without it the rounded hours would no longer be
    // marked as a time.
    EXPECT_EQ(Head(Db().GetChannelIndex(QStringLiteral("Rounded"))).format, 2);
}

// Each refusal must make OnOK return false, give its own message, and leave values and column
// names as they were.
TEST_F(ColumnConvertToolsTest, DecimalPlacesRefusals)
{
    Db().SetChannelProtect(kConvTail, 1);
    Db().SetChannelFormat(kConvEm1, 5);  // a date column
    // Taken after the protection and the date format are set, so that the comparisons below see
    // only what the dialogs do.
    const auto before = zrtooltest::Snapshot(Db());
    const QStringList names = Names();
    struct Case {
        int input;
        const char* output;
        const char* places;
        const char* message;
    };
    // The accepted places run from 0 to 9, and -1 and 10 lie just outside. The output "tail" in
    // lower case still finds the protected column Tail, because column names are matched without
    // regard to case.
    const Case cases[] = {
        {kConvMag, "Out", "-1", "The number of decimal places cannot be negative!"},
        {kConvMag, "Out", "10", "The number of decimal places cannot be greater than 9!"},
        {kConvEm1, "Out", "2", "The current selection is a date column, please reselect!"},
        {kConvMag, "tail", "2", "Data column is being protected!"},
    };
    for (const Case& c : cases) {
        // Messages pile up over the runs; clearing them ties last() to the current case.
        zr::ZrUiScript::ClearRecords();
        auto d = Decimal(c.input, QString::fromLatin1(c.output), QString::fromLatin1(c.places), 0);
        EXPECT_FALSE(d->OnOK()) << c.message;
        ASSERT_FALSE(m_ui.Messages().isEmpty());
        EXPECT_EQ(m_ui.Messages().last(), QString::fromLatin1(c.message));
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before);
        EXPECT_EQ(Names(), names);
    }
    // Cancel of the overwrite question.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    // Y exists, so the overwrite question comes up. Cancel there counts as a refusal and OnOK
    // returns false, unlike a cancel during the run, after which it returns true.
    EXPECT_FALSE(Decimal(kConvMag, QStringLiteral("Y"), QStringLiteral("2"), 0)->OnOK());
    EXPECT_EQ(zrtooltest::Snapshot(Db()), before);
}

// Narrows the EM array to three of its five elements through the picker, converts them into a new
// array, and then copies a plain column.
TEST_F(ColumnConvertToolsTest, UnitConversionOfChosenArrayElementsIntoANewArray)
{
    const double N = kConvNull;
    // Column 6 is one of the elements that stay. Its -1 shows the effect of the absolute option
    // (0.3048, not -0.3048), and its missing point must stay missing.
    SetCol(0, kConvEm1 + 2, {-1, N, 2, 3, 4, 5});
    auto d = Convert(QStringLiteral("EM"), QStringLiteral("0.3048"), QStringLiteral("EMft"), true);
    EXPECT_TRUE(d->ArrayButton()->isEnabled());
    // Until the picker is used, all elements of the array are the input.
    EXPECT_EQ(d->InputColumns(), (std::vector<int>{4, 5, 6, 7, 8}));
    // "Array Channel": the picker starts from every element; three stay.
    std::vector<int> preset;
    // The runner stands in for the user while the modal picker is open. It holds a reference to
    // the local preset, so it is taken out again as soon as the picker has been answered.
    zr::ZrModalDialog::SetRunner([&preset](QDialog& dialog) {
        auto* picker = dynamic_cast<CDlgDrawArraySelect*>(&dialog);
        if (!picker)
            return int(QDialog::Rejected);
        // Read before anything is removed, to record what the dialog handed to the picker.
        preset = picker->ColumnIndex();
        QListWidget* list = picker->SelectedList();
        list->clearSelection();
        for (int r = 0; r < list->count(); ++r) {
            // The item's user data is the column index. It differs from the row, which counts from
            // 0 within the list.
            const int column = list->item(r)->data(Qt::UserRole).toInt();
            list->item(r)->setSelected(column == 5 || column == 7);
        }
        // Remove acts on the selected items, so the selection has to be made first; OK then takes
        // what is left, columns 4, 6 and 8.
        picker->OnRemove();
        picker->OnOK();
        return picker->result();
    });
    ASSERT_TRUE(d->OnArrayChannel());
    zr::ZrModalDialog::SetRunner({});
    EXPECT_EQ(preset, (std::vector<int>{4, 5, 6, 7, 8}));
    EXPECT_EQ(d->InputColumns(), (std::vector<int>{4, 6, 8}));
    ASSERT_TRUE(d->OnOK());
    std::vector<int> elements;
    // The new array is found by its label, which yields the column index of each element in order.
    Db().GetArChannelIndex(QStringLiteral("EMft"), elements);
    ASSERT_EQ(elements.size(), 3u);
    for (int l = 0; l < 3; ++l)
        for (int k = 0; k < 3; ++k) {
            // Output element k comes from input column 4 + 2k, that is 4, 6 and 8.
            const std::vector<double> in = Col(l, 4 + 2 * k);
            const std::vector<double> out = Col(l, elements[k]);
            for (int p = 0; p < 6; ++p) {
                if (l == 1 || in[p] == N)
                    EXPECT_EQ(out[p], N) << l << k << p;
                else
                    EXPECT_EQ(out[p], std::fabs(in[p] * 0.3048)) << l << k << p;
            }
        }
    // A plain column with an empty rate copies; the button is off.
    auto plain = Convert(QStringLiteral("Mag"), QString(), QStringLiteral("MagCopy"));
    EXPECT_FALSE(plain->ArrayButton()->isEnabled());
    ASSERT_TRUE(plain->OnOK());
    // An empty rate works as 1, so the values must match exactly.
    EXPECT_EQ(Col(0, QStringLiteral("MagCopy")), Col(0, kConvMag));
    const zrtool::ZrToolSettings s(&Db(), QStringLiteral("ColumnTools"), QStringLiteral("UnitConvert"));
    EXPECT_EQ(s.Read(QStringLiteral("Output")), QStringLiteral("MagCopy"));
}

// Writing back into the input array is allowed only with all of its elements chosen; otherwise one
// array would hold scaled and unscaled elements side by side.
TEST_F(ColumnConvertToolsTest, UnitConversionIntoTheInputArrayNeedsEveryElement)
{
    const auto before = zrtooltest::Snapshot(Db());
    auto some = Convert(QStringLiteral("EM"), QStringLiteral("2"), QStringLiteral("em"));
    // Three of the five elements, set directly without the picker. The output "em" is the input
    // array itself, since labels are matched without regard to case.
    some->SetInputColumns({4, 6, 8});
    EXPECT_FALSE(some->OnOK());
    EXPECT_EQ(m_ui.Messages().size(), 1);
    EXPECT_EQ(zrtooltest::Snapshot(Db()), before);
    // Every element: each one doubles in place.
    auto all = Convert(QStringLiteral("EM"), QStringLiteral("2"), QStringLiteral("em"));
    ASSERT_TRUE(all->OnOK());
    for (int c = 4; c <= 8; ++c)
        EXPECT_EQ(Col(0, c)[3], 2 * coltest::Value(0, c, 3)) << c;
    // A protected output is refused.
    Db().SetChannelProtect(kConvTail, 1);
    // A new snapshot is needed, as the doubling and the protection have both changed the database
    // since the first one.
    const auto protectedBefore = zrtooltest::Snapshot(Db());
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(Convert(QStringLiteral("Mag"), QStringLiteral("2"), QStringLiteral("Tail"))->OnOK());
    EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Data column is being protected!")});
    EXPECT_EQ(zrtooltest::Snapshot(Db()), protectedBefore);
}

// Cancels a run that adds a column and expects the state just before the run, not the state of the
// last save.
TEST_F(ColumnConvertToolsTest, DecimalPlacesCancelReturnsToTheStart)
{
    // Saving first makes the -42 the only difference from the file. A cancel that simply read the
    // file again would lose it, and the snapshot would show that.
    Db().SaveFile();
    Db().GetLine(1)->GetChannel(kConvTail)->SetValue(2, -42);  // an earlier unsaved edit
    const auto before = zrtooltest::Snapshot(Db());
    const QStringList names = Names();
    // Stopping at the first, second, third or fourth report catches the run at different depths.
    // Each pass starts from the restored database, so a leftover would also show in the next pass.
    for (int cancelAt : {1, 2, 3, 4}) {
        auto d = Decimal(kConvMag, QStringLiteral("Fresh"), QStringLiteral("1"), 0, CancelAt(cancelAt));
        // OnOK returns true even for a cancelled run; WasCancelled tells it apart from a completed
        // one.
        EXPECT_TRUE(d->OnOK());
        EXPECT_TRUE(d->WasCancelled()) << cancelAt;
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before) << cancelAt;
    }
    // The earlier edit is still not in the file, so undoing the run must not clear the modified
    // flag.
    EXPECT_TRUE(Db().IsModified());
}

// Two arrays whose labels differ only in case count as one array, both in the input list and in
// the conversion.
TEST_F(ColumnConvertToolsTest, ArraysWhoseLabelsDifferInCaseAreOneEntry)
{
    // Columns 9 to 11 belong to a second array; the new label joins them to EM.
    for (int c = 9; c <= 11; ++c)
        Db().SetChannelArrayLabel(c, QStringLiteral("em"));
    auto d = Convert(QStringLiteral("EM"), QStringLiteral("1"), QStringLiteral("Both"));
    QStringList entries;
    for (int i = 0; i < d->InputCombo()->count(); ++i)
        entries << d->InputCombo()->itemText(i);
    // The merged array shows once, under the spelling of its first element, and its eight columns
    // take a single entry.
    EXPECT_EQ(entries, (QStringList{"X", "Y", "Mag", "Note", "EM", "Tail"}));
    EXPECT_EQ(d->InputColumns(), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));
    ASSERT_TRUE(d->OnOK());
    std::vector<int> elements;
    Db().GetArChannelIndex(QStringLiteral("Both"), elements);
    // Five elements of EM and three relabelled ones. At rate 1 the values are unchanged, so the
    // last output element must equal column 11.
    ASSERT_EQ(elements.size(), 8u);
    EXPECT_EQ(Col(2, elements[7]), Col(2, 11));
}
