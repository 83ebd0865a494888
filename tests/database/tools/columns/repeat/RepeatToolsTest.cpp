// "Mask Repeated Values" and "Data Collate of Same Location": the rules on
// worked examples, the same-location merge against the plain window scan on
// random data, the dialogs over the selected lines, the protected-column
// refusal, and the restore after a cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "database/tools/columns/repeat/CDlgRepeatChannelNeaten.h"
#include "database/tools/columns/repeat/CDlgRepeatXYNeaten.h"
#include "database/tools/columns/repeat/ZrRepeatRules.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"

namespace {

// The null mark is a whole number that a double holds exactly, so comparing with == is reliable.
constexpr double kRepNull = 4294967295.0;
constexpr int kRepX = 0;
constexpr int kRepY = 1;
constexpr int kRepMag = 2;
constexpr int kRepNote = 3;
constexpr int kRepTail = 12;

// The same-location merge as a plain scan of each point's window.
void RepeatWindowScan(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& t, int method,
                long long range)
{
    const long long n = static_cast<long long>(t.size());
    for (long long j = 0; j < n; ++j) {
        // A point with a null in any of the three columns starts no merge. This also skips points
        // already merged into an earlier one, since their value was set to null.
        if (x[j] == kRepNull || y[j] == kRepNull || t[j] == kRepNull)
            continue;
        double acc = t[j], sum = t[j];
        long long count = 1;
        // The range counts the point itself: range 1 ends at j and compares nothing, range 4 from
        // point 0 reaches point 3. The end is cut at the last point.
        const long long last = std::min(j + range - 1, n - 1);
        for (long long k = j + 1; k <= last; ++k) {
            // Plain comparison sets the meaning of one place: -0.0 and 0.0 match, while a NaN
            // coordinate matches nothing, not even another NaN.
            if (t[k] == kRepNull || x[k] != x[j] || y[k] != y[j])
                continue;
            // Method 0 keeps the largest value and method 1 the smallest. The negated test also
            // takes the later value on a tie, which matters for the bits when -0.0 meets 0.0.
            if (method == 0 && !(acc > t[k]))
                acc = t[k];
            if (method == 1 && !(acc < t[k]))
                acc = t[k];
            sum += t[k];
            ++count;
            // Nulling the merged point keeps it from being counted again when a later j reaches
            // it.
            t[k] = kRepNull;
        }
        // Method 3 has no branch, so the first point keeps its own value and the others are still
        // nulled.
        if (method == 0 || method == 1)
            t[j] = acc;
        else if (method == 2)
            t[j] = sum / double(count);
    }
}

// Comparing bits is stricter than ==: it tells -0.0 from 0.0, and a NaN equals its own copy.
std::vector<unsigned long long> RepeatBits(const std::vector<double>& v)
{
    std::vector<unsigned long long> out(v.size());
    std::memcpy(out.data(), v.data(), v.size() * sizeof(double));
    return out;
}

} // namespace

TEST(RepeatRules, MaskRunsOfEqualValues)
{
    const double N = kRepNull;
    struct Case {
        std::vector<double> in;
        int method;
        std::vector<double> out;
    };
    // Method 0 keeps the first value of a run, 1 the last and 2 the middle one. The middle is at
    // (n - 1) / 2 within the run: position 1 of three, 0 of two, 1 of four.
    const Case cases[] = {
        {{5, 5, 5, 7, 7}, 0, {5, N, N, 7, N}},
        {{5, 5, 5, 7, 7}, 1, {N, N, 5, N, 7}},
        {{5, 5, 5, 7, 7}, 2, {N, 5, N, 7, N}},
        {{1, 1, 1, 1}, 2, {N, 1, N, N}},  // lower middle of an even run
        {{1, 2, 3}, 0, {1, 2, 3}},
        // Nulls never start or join a run; a null ends one.
        {{N, N, 4, N, 4, 4}, 0, {N, N, 4, N, 4, N}},
        {{-0.0, 0.0, 2}, 1, {N, 0.0, 2}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> v = c.in;
        // The return value must say whether anything changed, so it is expected to be false for
        // {1, 2, 3} and for the empty column.
        EXPECT_EQ(zrrepeat::MaskRepeatedNumbers(v, c.method), RepeatBits(c.in) != RepeatBits(c.out));
        EXPECT_EQ(RepeatBits(v), RepeatBits(c.out)) << c.method;
    }
    // Texts are compared without regard to case and masked with an empty text. Method 1 keeps the
    // last of each run, so "Ab" and "X" survive with their own spelling.
    std::vector<QString> texts = {"AB", "ab", "Ab", "", "", "x", "X", "y"};
    EXPECT_TRUE(zrrepeat::MaskRepeatedTexts(texts, 1));
    EXPECT_EQ(texts, (std::vector<QString>{"", "", "Ab", "", "", "", "X", "y"}));
}

TEST(RepeatRules, SameLocationEqualsTheWindowScan)
{
    const double N = kRepNull;
    // Worked example: three points at one place, average 3.
    {
        // Points 0, 1 and 3 share the place (1, 5): (1 + 2 + 6) / 3 = 3 goes to the first and the
        // other two become null. Point 2 lies at (2, 5) and keeps 9.
        std::vector<double> x = {1, 1, 2, 1}, y = {5, 5, 5, 5}, t = {1, 2, 9, 6};
        ASSERT_TRUE(zrrepeat::CollateSameLocationValues(x, y, t, 2, 200));
        EXPECT_EQ(t, (std::vector<double>{3, N, 9, N}));
    }
    // The fixed seed repeats the same generator sequence in each run, so a failing trial can be
    // reproduced.
    std::mt19937 rng(20261214);
    for (int trial = 0; trial < 6; ++trial) {
        // From 2000 to 4585 points over few places, so most windows of 200 and more hold repeats.
        const int n = 2000 + trial * 517;
        std::uniform_int_distribution<int> place(0, 40 + trial * 30);
        std::uniform_int_distribution<int> value(-50, 50);
        std::uniform_int_distribution<int> odds(0, 19);
        std::vector<double> x(n), y(n), t(n);
        for (int i = 0; i < n; ++i) {
            x[i] = place(rng) * 0.5;
            y[i] = (place(rng) % 7) * 0.25;
            // Signed zeros are one place; nulls in every column; a few NaN.
            if (x[i] == 0.0 && odds(rng) < 10)
                x[i] = -0.0;
            // Quarters from -12.5 to 12.5 are exact in binary, and so are their sums. The average
            // therefore does not depend on the order of adding, and comparing bits is fair.
            t[i] = value(rng) / 4.0;
            // One draw of 20 spoils at most one column of a point. NaN appears in y only, and only
            // in odd trials.
            const int o = odds(rng);
            if (o == 0)
                x[i] = N;
            else if (o == 1)
                y[i] = N;
            else if (o == 2)
                t[i] = N;
            else if (o == 3 && trial % 2 == 1)
                y[i] = std::nan("");
        }
        // Range 1 merges nothing, 2 reaches the next point, 200 is shorter than the data and
        // 1000000 longer than all of it.
        for (long long range : {1LL, 2LL, 200LL, 1000000LL}) {
            for (int method = 0; method < 4; ++method) {
                // Both functions work in place, so each gets a fresh copy of t.
                std::vector<double> want = t, got = t;
                RepeatWindowScan(x, y, want, method, range);
                const bool changed = zrrepeat::CollateSameLocationValues(x, y, got, method, range);
                EXPECT_EQ(RepeatBits(got), RepeatBits(want)) << "trial " << trial << " range " << range << " method " << method;
                EXPECT_EQ(changed, RepeatBits(t) != RepeatBits(want));
            }
        }
    }
    // A huge range does not overflow.
    std::vector<double> x = {1, 1}, y = {1, 1}, t = {1, 2};
    // Only the tool's function runs here: in the plain scan j + range would overflow from j = 1
    // on.
    EXPECT_TRUE(zrrepeat::CollateSameLocationValues(x, y, t, 0, std::numeric_limits<long long>::max()));
    EXPECT_EQ(t, (std::vector<double>{2, N}));
}

namespace {

class RepeatToolsTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    void SetColumn(int line, int column, const std::vector<double>& v)
    {
        Db().GetLine(line)->GetChannel(column)->SetChannelData(v.data(), int(v.size()));
    }
    std::vector<double> Column(int line, int column) { return zrtooltest::Column(Db(), line, column); }
    // Builds a progress whose step call number `step` is the first to answer false, which cancels
    // the run: CancelAt(1) stops at the first call. The counter sits behind a shared pointer so
    // that copies of the callback go on counting together.
    static zr::ZrToolProgress CancelAt(int step)
    {
        zr::ZrToolProgress p;
        auto count = std::make_shared<int>(0);
        p.step = [count, step](long long, long long) { return ++*count < step; };
        return p;
    }
    // The progress is set before OnOK() can run. The combo entry equals the column index, and -1
    // leaves no column chosen.
    std::unique_ptr<CDlgRepeatChannelNeaten> Mask(int column, int method, zr::ZrToolProgress p = {})
    {
        auto d = std::make_unique<CDlgRepeatChannelNeaten>(&Db(), &View());
        d->SetProgress(std::move(p));
        d->ColumnCombo()->setCurrentIndex(column);
        d->MethodCombo()->setCurrentIndex(method);
        return d;
    }
    // The range is passed as text so that tests can also type invalid ones. The X and Y combos
    // stay at the defaults of the dialog.
    std::unique_ptr<CDlgRepeatXYNeaten> Collate(int target, int method, const QString& range,
                                                zr::ZrToolProgress p = {})
    {
        auto d = std::make_unique<CDlgRepeatXYNeaten>(&Db(), &View());
        d->SetProgress(std::move(p));
        d->TargetCombo()->setCurrentIndex(target);
        d->MethodCombo()->setCurrentIndex(method);
        d->RangeEdit()->setText(range);
        return d;
    }
};

} // namespace

TEST_F(RepeatToolsTest, MaskWorksOnTheSelectedLinesOnly)
{
    const double N = kRepNull;
    for (int l = 0; l < 3; ++l)
        SetColumn(l, kRepMag, {5, 5, 5, 7, 7, 8});
    for (int p = 0; p < 6; ++p)
        Db().GetLine(0)->GetChannel(kRepNote)->SetData(p, p < 3 ? QStringLiteral("AB").left(1 + p % 2) : QString());
    auto d = Mask(kRepMag, 2);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->WasCancelled());
    // The middle of 5, 5, 5 is point 1, the lower middle of 7, 7 is point 3, and the single 8 is
    // no run.
    EXPECT_EQ(Column(0, kRepMag), (std::vector<double>{N, 5, N, 7, N, 8}));
    EXPECT_EQ(Column(2, kRepMag), (std::vector<double>{N, 5, N, 7, N, 8}));
    EXPECT_EQ(Column(1, kRepMag), (std::vector<double>{5, 5, 5, 7, 7, 8}));
    // Remembered.
    const zrtool::ZrToolSettings s(&Db(), QStringLiteral("ChannelTools"), QStringLiteral("DummyRepeat"));
    EXPECT_EQ(s.Read(QStringLiteral("Channel")), QStringLiteral("2"));
    EXPECT_EQ(s.Read(QStringLiteral("Dummy")), QStringLiteral("2"));
    auto again = std::make_unique<CDlgRepeatChannelNeaten>(&Db(), &View());
    EXPECT_EQ(again->MethodCombo()->currentIndex(), 2);
    // A text column: "A", "AB", "A" are no run; equal texts ignoring case are.
    for (int p = 0; p < 6; ++p)
        Db().GetLine(2)->GetChannel(kRepNote)->SetData(p, p < 4 ? QStringLiteral("Ab").toLower() : QStringLiteral("AB"));
    auto text = Mask(kRepNote, 0);
    ASSERT_TRUE(text->OnOK());
    EXPECT_EQ(Db().GetLine(2)->GetChannel(kRepNote)->GetChannelTexts(),
              (std::vector<QString>{"ab", "", "", "", "", ""}));
    EXPECT_EQ(Db().GetLine(0)->GetChannel(kRepNote)->GetChannelTexts(),
              (std::vector<QString>{"A", "AB", "A", "", "", ""}));
}

TEST_F(RepeatToolsTest, CollateMergesRepeatedLocationsOfTheSelectedLines)
{
    const double N = kRepNull;
    for (int l = 0; l < 3; ++l) {
        SetColumn(l, kRepX, {1, 1, 2, 1, 1, N});
        SetColumn(l, kRepY, {3, 3, 3, 3, 3, 3});
        SetColumn(l, kRepMag, {1, 2, 9, 6, 4, 4});
    }
    {
        // From point 0 the window holds the values 1, 2 and 6 of the same place, which average to
        // 3.
        auto d = Collate(kRepMag, 2, QStringLiteral("4"));
        // Defaults: X and Y on the database's coordinate columns, target the first other.
        EXPECT_EQ(d->XCombo()->currentIndex(), kRepX);
        EXPECT_EQ(d->YCombo()->currentIndex(), kRepY);
        ASSERT_TRUE(d->OnOK());
    }
    // Window of 4 from point 0 reaches point 3; point 4 stays apart; a null X is no place.
    EXPECT_EQ(Column(0, kRepMag), (std::vector<double>{3, N, 9, N, 4, 4}));
    EXPECT_EQ(Column(2, kRepMag), (std::vector<double>{3, N, 9, N, 4, 4}));
    EXPECT_EQ(Column(1, kRepMag), (std::vector<double>{1, 2, 9, 6, 4, 4}));
    // Only the target column is written; the coordinates of merged points stay.
    EXPECT_EQ(Column(0, kRepX), (std::vector<double>{1, 1, 2, 1, 1, N}));
    const zrtool::ZrToolSettings s(&Db(), QStringLiteral("ColumnTools"), QStringLiteral("RepeatPointNeaten"));
    EXPECT_EQ(s.Read(QStringLiteral("SearchRange")), QStringLiteral("4"));
    EXPECT_EQ(s.Read(QStringLiteral("Method")), QStringLiteral("2"));

    // Range 1 compares nothing; range 2 merges neighbours only.
    SetColumn(0, kRepTail, {1, 2, 3, 4, 5, 6});
    // Taken after Tail is filled, so it can be compared with the state after the run with range 1.
    const auto withTail = zrtooltest::Snapshot(Db());
    auto one = Collate(kRepTail, 0, QStringLiteral("1"));
    ASSERT_TRUE(one->OnOK());
    EXPECT_EQ(zrtooltest::Snapshot(Db()), withTail);
    auto two = Collate(kRepTail, 0, QStringLiteral("2"));
    ASSERT_TRUE(two->OnOK());
    // Method 0 keeps the larger value: points 0 and 1 give 2, points 3 and 4 give 5. Point 2 lies
    // elsewhere and point 5 has no X, so both keep their values.
    EXPECT_EQ(Column(0, kRepTail), (std::vector<double>{2, N, 3, 5, N, 6}));
}

TEST_F(RepeatToolsTest, ChecksAndProtectedColumns)
{
    zrtooltest::ScriptedUi ui;
    const auto before = zrtooltest::Snapshot(Db());
    // The range must be a whole number of at least 1. Each of these texts gives exactly one
    // message and never reaches the work.
    for (const char* range : {"", "0", "-3", "2.5", "abc"}) {
        zr::ZrUiScript::ClearRecords();
        auto d = Collate(kRepMag, 0, QString::fromLatin1(range));
        EXPECT_FALSE(d->OnOK()) << range;
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_EQ(ui.Messages().size(), 1) << range;
    }
    // The snapshot was taken before this flag is set, so the comparison further down relies on
    // snapshots leaving the protection out.
    Db().SetChannelProtect(kRepMag, 1);
    zr::ZrUiScript::ClearRecords();
    auto mask = Mask(kRepMag, 0);
    EXPECT_FALSE(mask->OnOK());
    EXPECT_EQ(mask->result(), QDialog::Rejected);
    // The collation refuses from its work: the dialog still ends with OK.
    auto collate = Collate(kRepMag, 0, QStringLiteral("200"));
    EXPECT_TRUE(collate->OnOK());
    EXPECT_EQ(collate->result(), QDialog::Accepted);
    // One message from each dialog: the masking refuses in its check, the collation in its work.
    EXPECT_EQ(ui.Messages(), (QStringList{QStringLiteral("Data column is being protected!"),
                                          QStringLiteral("Data column is being protected!")}));
    EXPECT_EQ(zrtooltest::Snapshot(Db()), before);
    auto empty = Mask(-1, 0);
    EXPECT_FALSE(empty->OnOK());
}

TEST_F(RepeatToolsTest, ACancelLeavesTheDatabaseAsAtTheStartOfTheRun)
{
    for (int l = 0; l < 3; ++l) {
        SetColumn(l, kRepX, {1, 1, 1, 1, 1, 1});
        SetColumn(l, kRepY, {1, 1, 1, 1, 1, 1});
        SetColumn(l, kRepMag, {5, 5, 5, 7, 7, 8});
    }
    // Saving first clears the modified state, so the edit that follows is the only reason for
    // IsModified() to be true.
    Db().SaveFile();
    // An earlier unsaved edit of the user.
    Db().GetLine(1)->GetChannel(kRepTail)->SetValue(2, -42);
    ASSERT_TRUE(Db().IsModified());
    const auto before = zrtooltest::Snapshot(Db());
    // Steps: 0 of 100, one per selected line, 100 of 100.
    for (int cancelAt : {1, 2, 3, 4}) {
        auto m = Mask(kRepMag, 0, CancelAt(cancelAt));
        // A cancelled run still returns true from OnOK(), so WasCancelled() is the only sign of
        // the cancel here.
        EXPECT_TRUE(m->OnOK());
        EXPECT_TRUE(m->WasCancelled()) << cancelAt;
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before) << cancelAt;
        // Runs straight after the cancelled masking on the same database, so it also depends on
        // that restore being complete.
        auto c = Collate(kRepMag, 2, QStringLiteral("200"), CancelAt(cancelAt));
        EXPECT_TRUE(c->OnOK());
        EXPECT_TRUE(c->WasCancelled()) << cancelAt;
        EXPECT_EQ(c->result(), QDialog::Accepted);
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before) << cancelAt;
        EXPECT_EQ(Db().GetLine(1)->GetChannel(kRepTail)->GetValue(2), -42);
        EXPECT_TRUE(Db().IsModified());
        // The checkpoint used for the restore must not outlive the run.
        EXPECT_FALSE(Db().HasCheckpoint());
    }
    // Without a cancel the run keeps its changes.
    auto m = Mask(kRepMag, 0, CancelAt(100));
    // A run makes four step calls here, so a cancel set for the hundredth never happens.
    ASSERT_TRUE(m->OnOK());
    EXPECT_FALSE(m->WasCancelled());
    EXPECT_NE(zrtooltest::Snapshot(Db()), before);
}

TEST_F(RepeatToolsTest, LabelsReadInEnglishAndChinese)
{
    for (int language : {1, 0}) {
        // The language is global and is set before the dialogs are built, so their labels are
        // created in it.
        zr::SetLanguage(language);
        std::vector<std::unique_ptr<QDialog>> dialogs;
        dialogs.push_back(std::make_unique<CDlgRepeatChannelNeaten>(&Db(), &View()));
        dialogs.push_back(std::make_unique<CDlgRepeatXYNeaten>(&Db(), &View()));
        for (auto& d : dialogs) {
            // The dialogs are never shown, so the layout has to be activated by hand: once before
            // asking for the size hint, and again after the resize to place the labels.
            d->layout()->activate();
            d->resize(d->sizeHint());
            d->layout()->activate();
            for (QLabel* label : d->findChildren<QLabel*>())
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
    }
    // Puts the language back to 1, since the loop ends with 0 and the setting would reach later
    // tests.
    zr::SetLanguage(1);
}
