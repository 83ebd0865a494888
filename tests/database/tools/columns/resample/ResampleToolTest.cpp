// "Data Resampling": the grid rows on worked examples, the same result as
// inserting row by row, a long reference with a step that does not add up
// exactly, the row limit, the dialog's checks, the restore after a cancel
// and the command.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/columns/resample/CDlgResampleChannel.h"
#include "database/tools/columns/resample/ZrResampleGrid.h"
#include "database/tools/columns/resample/ZrResampleTools.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

using zrtooltest::N;

// A database of the columns "Ref", "Val", "Other" built from `lines` and
// opened; Val and Other start as given.
class ResampleToolTest : public ::testing::Test {
protected:
    // The message and title checks compare English texts, which language 1 selects, so the
    // language is set before a dialog is built.
    void SetUp() override
    {
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
    }
    // Takes back the scripted mode that SetUp turned on, so that it does not reach into tests of
    // other suites.
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }

    // Builds a new file, reads it back and replaces m_db. The reference returned by an earlier
    // call, and dialogs built on that database, must not be used after the next call.
    ZrDataBase& Make(const std::vector<zrtooltest::LineData>& lines)
    {
        // The counter is raised before it is used, so the first file is resample1.zdb, and a test
        // that calls Make in a loop does not write over the file of the round before.
        const QString path = m_dir.File(QStringLiteral("resample%1.zdb").arg(++m_made));
        zrtooltest::Build(path, {QStringLiteral("Ref"), QStringLiteral("Val"), QStringLiteral("Other")}, lines);
        m_db = std::make_unique<ZrDataBase>();
        EXPECT_TRUE(m_db->ReadFile(path));
        return *m_db;
    }
    // A dialog on Val (or "List Selection" with `entry` 0) against Ref.
    std::unique_ptr<CDlgResampleChannel> Dialog(const QString& increment, const QString& start = QStringLiteral("0"),
                                                const QString& maxGap = QString(), int method = 0,
                                                zr::ZrToolProgress progress = {})
    {
        auto d = std::make_unique<CDlgResampleChannel>(m_db.get());
        d->SetProgress(std::move(progress));
        // The resample list has "List Selection" as entry 0, which shifts the columns by one: Ref
        // is 1, Val is 2, Other is 3. The reference list has no such entry, so its 0 is Ref.
        d->ResampleCombo()->setCurrentIndex(2); // "Val"
        d->ReferenceCombo()->setCurrentIndex(0);
        d->StartEdit()->setText(start);
        d->IncrementEdit()->setText(increment);
        d->MaxGapEdit()->setText(maxGap);
        d->MethodCombo()->setCurrentIndex(method);
        return d;
    }
    std::vector<double> Column(int line, const char* name)
    {
        return zrtooltest::Column(*m_db, line, QString::fromLatin1(name));
    }
    // Reads back what the dialog wrote to the tool settings of the current database. Numbers and
    // list positions come back as text, so callers compare with strings such as "2".
    QString Stored(const char* parameter)
    {
        return zrtool::ZrToolSettings(m_db.get(), QStringLiteral("ColumnTools"), QStringLiteral("ResampleChannel"))
            .Read(QString::fromLatin1(parameter));
    }
    // Progress that answers "go on" for the first step - 1 calls and "stop" from then on. With
    // step 3 the answers are true, true, false, and a 1 stops at the very first call.
    static zr::ZrToolProgress CancelAt(int step)
    {
        zr::ZrToolProgress p;
        // The counter is shared by all copies of the callback. A plain captured int would be
        // counted separately in each copy of the std::function, and the stop would come at the
        // wrong call.
        auto count = std::make_shared<int>(0);
        p.step = [count, step](long long, long long) { return ++*count < step; };
        return p;
    }

    // Members are destroyed in reverse order, so the database in m_db goes before the directory
    // that holds its file. Keep m_dir declared first.
    zrtest::ScratchDir m_dir;
    std::unique_ptr<ZrDataBase> m_db;
    int m_made = 0;
};

// Missing values must be exactly N, the others may differ by 1e-9. A failed size check leaves this
// helper but not the calling test, which goes on with its next statement.
void ExpectValues(const std::vector<double>& got, const std::vector<double>& expected, const std::string& what)
{
    // The loop below indexes both lists by the same i, so unequal lengths have to end the
    // comparison here.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        if (expected[i] == N)
            EXPECT_EQ(got[i], N) << what << " at " << i;
        else
            EXPECT_NEAR(got[i], expected[i], 1e-9) << what << " at " << i;
    }
}

// Val = 10 * Ref + 1 where Ref is valid.
std::vector<double> ResampleLinearOf(const std::vector<double>& ref)
{
    // Linear interpolation reproduces a straight line, so the same formula gives the expected
    // output at inserted rows too: halfway between 0 and 3, at 1.5, it is 16 either way.
    std::vector<double> v;
    for (double r : ref)
        v.push_back(r == N ? N : 10 * r + 1);
    return v;
}

} // namespace

TEST_F(ResampleToolTest, GridRowsOfTheWorkedExamples)
{
    // The start field is a row index counted from 0, not a reference value. refAfter holds the
    // kept samples together with the inserted grid values, in row order.
    struct Case {
        const char* what;
        std::vector<double> ref;
        const char* increment;
        const char* start;
        const char* maxGap;
        std::vector<double> refAfter;
        std::vector<double> outAfter; // empty: 10 * refAfter + 1
    };
    // In the first case the step from 2 to 5 gains 3 and 4. The sample 1.5 lies off the grid and
    // stays, without moving the grid. With maximum spacing 1.5 the gap from 1 to 5 still gets its
    // rows, but their output is missing. With start row 3 the grid begins at the reference value
    // 3, so nothing is put between 0.7 and 3. A missing reference keeps its row and is passed
    // over.
    const Case cases[] = {
        {"gap of two", {0, 1, 2, 5, 6}, "1", "0", "", {0, 1, 2, 3, 4, 5, 6}, {}},
        {"sample between grid values", {0, 1.5, 3}, "1", "0", "", {0, 1, 1.5, 2, 3}, {}},
        {"negative increment", {10, 8, 7, 4}, "-1", "0", "", {10, 9, 8, 7, 6, 5, 4}, {}},
        {"maximum spacing", {0, 1, 5}, "1", "0", "1.5", {0, 1, 2, 3, 4, 5}, {1, 11, 21, N, N, 51}},
        {"start row 3", {0, 0.5, 0.7, 3, 5}, "1", "3", "", {0, 0.5, 0.7, 3, 4, 5}, {}},
        {"missing reference", {0, N, 1, 3}, "1", "0", "", {0, N, 1, 2, 3}, {1, N, 11, 21, 31}},
        {"spacing text that is no number", {0, 1, 5}, "1", "0", "x", {0, 1, 2, 3, 4, 5}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> val = ResampleLinearOf(c.ref);
        const std::vector<double> other(c.ref.size(), 7);
        Make({{c.ref, val, other}});
        // The dialog takes the database pointer when it is built, so it has to come after Make.
        auto d = Dialog(QString::fromLatin1(c.increment), QString::fromLatin1(c.start), QString::fromLatin1(c.maxGap));
        ASSERT_TRUE(d->OnOK()) << c.what;
        // OnOK also returns true for a cancelled run, so its result alone does not show that the
        // work was done.
        EXPECT_FALSE(d->WasCancelled());
        ExpectValues(Column(0, "Ref"), c.refAfter, c.what);
        const std::vector<double> out = c.outAfter.empty() ? ResampleLinearOf(c.refAfter) : c.outAfter;
        ExpectValues(Column(0, "Val_Resample"), out, std::string(c.what) + " output");
        // The other columns keep their values; the new rows are missing.
        std::vector<double> valAfter, otherAfter;
        // Walks the new rows with `old` at the next original row not yet met. A row equal to it is
        // that original; any other is an inserted one and leaves `old` alone. For {0, 1, 2, 5, 6}
        // the new 3 and 4 differ from the waiting 5 and are expected missing, then 5 takes the
        // value of original row 3.
        size_t old = 0;
        for (double r : c.refAfter) {
            const bool kept = old < c.ref.size() && (r == c.ref[old] || (r == N && c.ref[old] == N));
            valAfter.push_back(kept ? val[old] : N);
            otherAfter.push_back(kept ? 7 : N);
            old += kept ? 1 : 0;
        }
        ExpectValues(Column(0, "Val"), valAfter, std::string(c.what) + " source");
        ExpectValues(Column(0, "Other"), otherAfter, std::string(c.what) + " other");
    }
}

// The row-by-row way (one InsertRow per grid value, a running sum), on
// steps that add up exactly, gives the same line as the one-pass build:
// columns shorter than the line and text columns included.
TEST_F(ResampleToolTest, SameLineAsInsertingRowByRow)
{
    // The fixed seed gives the same rows on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 6; ++round) {
        // Both steps are exact in binary, so the running sum below has no rounding error and may
        // be compared with ==. A step such as 0.1 would make the twin itself drift.
        const double inc = round % 2 == 0 ? 0.5 : -0.25;
        std::vector<double> ref;
        double v = 3;
        for (int p = 0; p < 60; ++p) {
            ref.push_back(rng() % 9 == 0 ? N : v);
            // The reference moves by 0 to 3 steps, and at times by half a step more. That gives
            // repeated values, gaps to fill and samples between grid values; with 0.5 a move can
            // be 0, 0.25, 0.5 and so on up to 1.75.
            v += inc * double(rng() % 4) + (rng() % 3 == 0 ? inc / 2 : 0);
        }
        std::vector<double> val(ref.size()), other(ref.size());
        for (size_t p = 0; p < ref.size(); ++p) {
            val[p] = double(p);
            other[p] = double(100 + p);
        }
        ZrDataBase& db = Make({{ref, val, other}, {ref, val, other}});
        // Line 1 is the row-by-row twin; "Other" ends early on both, and a
        // text column rides along.
        const int text = db.AddChannel(QStringLiteral("Note"), 1);
        // Runs from 20 to 45 over the six rounds, while the text column has 40 entries. The short
        // columns therefore end at different places inside the 60 rows, before and after each
        // other.
        const int shortCount = 20 + round * 5;
        for (int l = 0; l < 2; ++l) {
            ZrLine* line = db.GetLine(l);
            // The count 1000 is larger than what is left of the 60 points, so it asks for
            // everything from shortCount on.
            line->GetChannel(2)->DeletePoint(shortCount, 1000);
            for (int p = 0; p < 40; ++p)
                line->GetChannel(text)->SetData(p, QStringLiteral("t%1").arg(p));
        }
        db.SelectLine(1, false);
        const int out = db.AddChannel(QStringLiteral("Out"), 0);
        DatabaseProcessor processor(&db);
        // The grid starts at row 2, and the spacing limit is far above any gap in this data, where
        // 60 moves of at most 1.75 cannot add up to more than 105.
        ASSERT_EQ(processor.ResampleChannels(0, 2, inc, 2147483647.0, 0, {1}, {out}), 1);

        ZrLine* line = db.GetLine(1);
        int n = line->GetPointCount();
        // Same start as in the call above: the first valid reference at or after row 2 is the
        // origin of the grid.
        int j = 2;
        while (j < n && line->GetChannel(0)->GetValue(j) == N)
            ++j;
        double e = line->GetChannel(0)->GetValue(j) + inc;
        for (++j; j < n; ++j) {
            const double r = line->GetChannel(0)->GetValue(j);
            if (r == N)
                continue;
            // Each insertion pushes the sample at j one row down, so j and n both grow and j stays
            // on that sample. With step 0.5, e = 3.5 and a sample 4.5, rows 3.5 and 4.0 go in and
            // e ends at 4.5.
            while (inc > 0 ? r > e : r < e) {
                line->InsertRow(j, 1);
                line->GetChannel(0)->SetValue(j, e);
                ++j;
                ++n;
                e += inc;
            }
            // A sample on the grid uses up that grid value. One between grid values, or a repeated
            // one, leaves e as it is: after 3.0, a sample 3.25 still waits for 3.5.
            if (r == e)
                e += inc;
        }
        // "Out" is left out of the comparison, because the manual build inserts rows but computes
        // no output.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(db.GetLine(0)->GetChannel(c)->GetChannelValues(), line->GetChannel(c)->GetChannelValues())
                << "round " << round << " column " << c;
        EXPECT_EQ(db.GetLine(0)->GetChannel(text)->GetChannelTexts(), line->GetChannel(text)->GetChannelTexts());
        // Guards against an empty comparison: without inserted rows the two lines would agree
        // trivially.
        EXPECT_GT(db.GetLine(0)->GetPointCount(), 60) << round;
    }
}

// Several fills at once (side by side), fills that read an earlier fill's
// output (one after the other), and a line too long to hold in memory
// (through the channels) all give the same line.
TEST_F(ResampleToolTest, FillsInMemorySideBySideAndThroughTheChannelsAgree)
{
    std::mt19937 rng(11);
    for (double inc : {0.5, -0.5}) {
        std::vector<double> ref, a, b;
        double v = 1;
        for (int p = 0; p < 80; ++p) {
            ref.push_back(rng() % 11 == 0 ? N : v);
            a.push_back(rng() % 7 == 0 ? N : double(rng() % 100));
            b.push_back(double(p % 9));
            // At least one full step each time, so the reference runs strictly one way, up for 0.5
            // and down for -0.5.
            v += inc * double(1 + rng() % 3);
        }
        struct Setup {
            std::vector<int> sources;
            std::vector<int> outputs; // 3, 4: new columns
        };
        // In the first setup no fill touches another's columns. In the second, the second fill
        // reads column 3, which the first one writes. In the third, the second fill writes into
        // column 0, the reference itself, so its values must not disturb the grid or the other
        // fill.
        const Setup setups[] = {{{1, 2}, {3, 4}}, {{1, 3}, {3, 4}}, {{2, 1}, {4, 0}}};
        for (const Setup& s : setups) {
            // Every method on independent fills; linear on the others.
            for (int method = 0; method < (&s == &setups[0] ? 4 : 1); ++method) {
                std::vector<std::vector<std::vector<double>>> results;
                // The large budget lets the line be held in memory; a budget of 0 is too small for
                // any line and forces the way through the channels.
                for (int64_t budget : {int64_t(1) << 27, int64_t(0)}) {
                    ZrDataBase& db = Make({{ref, a, b}});
                    db.AddChannel(QStringLiteral("OutA"), 0);
                    db.AddChannel(QStringLiteral("OutB"), 0);
                    zrresample::HeldValuesBudget() = budget;
                    DatabaseProcessor processor(&db);
                    // Keeps what the run prints out of the test log. The capture has to be ended
                    // before the ASSERT below, which may leave the test.
                    testing::internal::CaptureStderr();
                    const int done = processor.ResampleChannels(0, 0, inc, 3, method, s.sources, s.outputs);
                    testing::internal::GetCapturedStderr();
                    // Put back before the result is checked: a failing ASSERT returns at once and
                    // would leave a budget of 0 to the tests that follow.
                    zrresample::HeldValuesBudget() = int64_t(1) << 27;
                    ASSERT_EQ(done, 1);
                    std::vector<std::vector<double>> columns;
                    // Ref, Val, Other and the two outputs. The sources and the reference are
                    // compared as well, since the inserted rows and the third setup change them.
                    for (int c = 0; c < 5; ++c)
                        columns.push_back(db.GetLine(0)->GetChannel(c)->GetChannelValues());
                    results.push_back(columns);
                }
                for (int c = 0; c < 5; ++c)
                    EXPECT_EQ(results[0][c], results[1][c]) << inc << " method " << method << " column " << c;
                EXPECT_GT(results[0][0].size(), ref.size());
            }
        }
    }
}

TEST_F(ResampleToolTest, ALongReferenceWithATenthStepGetsNoTwinRows)
{
    // 0, 0.1, ... 10^4 as read from text, every 50th sample missing.
    // Adding 0.1 up 10^5 times drifts away from these values, which is
    // where twin rows came from.
    double sum = 0;
    for (int k = 0; k < 100000; ++k)
        sum += 0.1;
    // Confirms the premise of the test: the plain running sum really misses 10000 by more than the
    // tolerance, so a grid built that way would not meet the samples.
    ASSERT_GT(std::fabs(sum - 10000.0), 1e-9);
    std::vector<double> ref;
    // k / 10.0 is the double closest to the decimal number, as reading the text would give. Of the
    // 100001 values 2000 are left out (2.5, 7.5, 12.5 and so on), so 98001 rows go in.
    for (int k = 0; k <= 100000; ++k)
        if (k % 50 != 25)
            ref.push_back(k / 10.0);
    const std::vector<double> val = ResampleLinearOf(ref);
    Make({{ref, val, std::vector<double>(ref.size(), 1)}});
    auto d = Dialog(QStringLiteral("0.1"));
    ASSERT_TRUE(d->OnOK());
    const std::vector<double> after = Column(0, "Ref");
    // 98001 rows plus 2000 filled gaps. A grid value that just missed its sample would add a row
    // next to it and raise the count.
    ASSERT_EQ(after.size(), 100001u);
    for (int k = 0; k <= 100000; ++k)
        ASSERT_NEAR(after[size_t(k)], k / 10.0, 1e-6) << k;
    const std::vector<double> out = Column(0, "Val_Resample");
    // Visits the inserted rows only. The first is k = 25 with reference 2.5, where the line gives
    // 26.
    for (int k = 25; k <= 100000; k += 50)
        EXPECT_NEAR(out[size_t(k)], 10 * (k / 10.0) + 1, 1e-6) << k;
}

TEST_F(ResampleToolTest, ALineThatWouldPassTheRowLimitIsRefusedBeforeAnythingChanges)
{
    struct Case {
        std::vector<double> ref;
        const char* increment;
    };
    // The second case is the tight one: 99999990 grid values lie strictly between the two ends,
    // and the line's own 11 rows make 100000001. In the third, the quotient 1e600 is beyond the
    // range of a double, so the count must not be converted to an integer unchecked. In the last,
    // a single gap of 3e9 rows already exceeds an int.
    const Case cases[] = {
        {{0, 1e9}, "1"},                // 10^9 rows
        {{0, 99999991}, "1"},           // one past 10^8 with the line's own rows
        {{0, 1e300}, "1e-300"},         // past any count
        {{0, 3e9, 6e9}, "1"},           // past the int range
    };
    for (const Case& c : cases) {
        const std::vector<double> fine = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
        std::vector<double> ref = c.ref;
        // Pads the reference with missing values to the 11 rows of the other columns. These rows
        // count towards the limit too.
        ref.resize(fine.size(), N);
        // Line 0 has one reference value: it fits whatever the increment.
        std::vector<double> single(fine.size(), N);
        single[0] = 5;
        ZrDataBase& db = Make({{single, fine, fine}, {ref, fine, fine}});
        db.GetLine(0)->GetChannel(2)->SetValue(0, -5); // an unsaved edit
        const auto before = zrtooltest::Snapshot(db);
        const QStringList names = zrtooltest::Names(db);
        zrtooltest::ScriptedUi ui;
        auto d = Dialog(QString::fromLatin1(c.increment));
        EXPECT_FALSE(d->OnOK()) << c.increment;
        // Exactly one message per case, and the check must stop the test because the next line
        // reads entry 0.
        ASSERT_EQ(ui.Messages().size(), 1);
        EXPECT_TRUE(ui.Messages()[0].contains(QStringLiteral("L110"))) << ui.Messages()[0].toStdString();
        EXPECT_EQ(zrtooltest::Snapshot(db), before);
        EXPECT_EQ(zrtooltest::Names(db), names);
        EXPECT_FALSE(db.HasCheckpoint());
        EXPECT_EQ(db.GetLine(0)->GetChannel(2)->GetValue(0), -5);
    }
    // Exactly at the limit is counted without building anything.
    int64_t total = 0;
    // From 0 to 1e8 in steps of 1 the values strictly between are 1 to 99999999. The two ends are
    // samples already there and are not part of the total.
    zrresample::PlanGridRows({0, 1e8}, 0, 1, zrresample::kMaxResampledRows, total, nullptr);
    EXPECT_EQ(total, 99999999);
}

TEST_F(ResampleToolTest, ACancelReturnsToTheStartWithEarlierEditsKept)
{
    // The gaps 1 to 4 and 5 to 9 make both lines grow, so every cancel after a build has rows to
    // take back.
    const std::vector<double> ref = {0, 1, 4, 5, 9};
    Make({{ref, ResampleLinearOf(ref), ref}, {ref, ref, ref}});
    m_db->GetLine(1)->GetChannel(2)->SetValue(3, -42); // an earlier unsaved edit
    ASSERT_TRUE(m_db->IsModified());
    const auto before = zrtooltest::Snapshot(*m_db);
    const QStringList names = zrtooltest::Names(*m_db);
    // Steps: 0 of 100, then per line the build and the fill, then 100 of 100.
    for (int cancelAt : {1, 2, 3, 4, 5, 6}) {
        auto d = Dialog(QStringLiteral("1"), QStringLiteral("0"), QString(), 1, CancelAt(cancelAt));
        EXPECT_TRUE(d->OnOK());
        EXPECT_TRUE(d->WasCancelled()) << cancelAt;
        // A cancelled run still closes the dialog as accepted; WasCancelled is what tells the two
        // outcomes apart.
        EXPECT_EQ(d->result(), QDialog::Accepted);
        // The output column added by the run has to be gone again, not merely emptied.
        EXPECT_EQ(zrtooltest::Names(*m_db), names) << cancelAt;
        EXPECT_EQ(zrtooltest::Snapshot(*m_db), before) << cancelAt;
        // The way back leads to the state at the start of the run and not to the saved file, which
        // does not have this edit.
        EXPECT_EQ(m_db->GetLine(1)->GetChannel(2)->GetValue(3), -42);
        EXPECT_TRUE(m_db->IsModified());
        EXPECT_FALSE(m_db->HasCheckpoint());
        // Remembered after every run that reached the work.
        EXPECT_EQ(Stored("Method"), QStringLiteral("1"));
    }
}

TEST_F(ResampleToolTest, ChecksAndRememberedInputs)
{
    Make({{{0, 1, 3}, {1, 2, 3}, {1, 1, 1}}});
    zrtooltest::ScriptedUi ui;
    {
        // Built directly and not through Dialog(), which would overwrite the first-use state that
        // is checked here.
        auto d = std::make_unique<CDlgResampleChannel>(m_db.get());
        EXPECT_EQ(d->ResampleCombo()->itemText(0), QStringLiteral("List Selection"));
        EXPECT_EQ(d->ResampleCombo()->count(), 4);
        EXPECT_EQ(d->ResampleCombo()->currentIndex(), -1);
        EXPECT_EQ(d->ReferenceCombo()->currentIndex(), -1);
        EXPECT_EQ(d->StartEdit()->text(), QStringLiteral("0"));
        EXPECT_EQ(d->MethodCombo()->currentText(), QStringLiteral("Linear"));
    }
    const auto before = zrtooltest::Snapshot(*m_db);
    auto zero = Dialog(QStringLiteral("0"));
    EXPECT_FALSE(zero->OnOK());
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("The increment of the reference column cannot be 0!")});
    EXPECT_EQ(zrtooltest::Snapshot(*m_db), before);

    // A protected column of the output's name is not written into.
    const int out = m_db->AddChannel(QStringLiteral("Val_Resample"), 0);
    m_db->SetChannelProtect(out, 1);
    // A new snapshot is needed, because the added column makes the earlier one differ.
    const auto withOut = zrtooltest::Snapshot(*m_db);
    // The next check compares the whole message list, so the message about the increment must be
    // gone first.
    zr::ZrUiScript::ClearRecords();
    auto prot = Dialog(QStringLiteral("1"));
    EXPECT_FALSE(prot->OnOK());
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Data column is being protected!")});
    EXPECT_EQ(zrtooltest::Snapshot(*m_db), withOut);
    m_db->SetChannelProtect(out, 0);

    auto d = Dialog(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("4"), 3);
    ASSERT_TRUE(d->OnOK());
    // The existing column of the output's name receives the values.
    EXPECT_EQ(m_db->GetChannelIndex(QStringLiteral("Val_Resample")), out);
    // Row 0 lies before the start row and still gets its own value. The inserted reference 2 is
    // equally far from 1 and 3, and the tie goes to the earlier sample, giving 2 and not 3.
    ExpectValues(Column(0, "Val_Resample"), {1, 2, 2, 3}, "nearest");
    EXPECT_EQ(Stored("Resample"), QStringLiteral("2"));
    EXPECT_EQ(Stored("Refer"), QStringLiteral("0"));
    EXPECT_EQ(Stored("Start"), QStringLiteral("1"));
    EXPECT_EQ(Stored("Increment"), QStringLiteral("1"));
    EXPECT_EQ(Stored("MaxGap"), QStringLiteral("4"));
    EXPECT_EQ(Stored("Method"), QStringLiteral("3"));
    // A second dialog on the same database has to open with the stored inputs instead of the
    // first-use defaults.
    auto again = std::make_unique<CDlgResampleChannel>(m_db.get());
    EXPECT_EQ(again->ResampleCombo()->currentIndex(), 2);
    EXPECT_EQ(again->ReferenceCombo()->currentIndex(), 0);
    EXPECT_EQ(again->StartEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(again->MaxGapEdit()->text(), QStringLiteral("4"));
    EXPECT_EQ(again->MethodCombo()->currentIndex(), 3);
}

TEST_F(ResampleToolTest, LabelsReadInEnglishAndChineseAndTheCommandIsInstalled)
{
    Make({{{0, 1}, {0, 1}, {0, 1}}});
    for (int language : {1, 0}) {
        zr::SetLanguage(language);
        auto d = std::make_unique<CDlgResampleChannel>(m_db.get());
        // The dialog is never shown, so the layout is run by hand: once to get a valid size hint,
        // and again after the resize so that the labels have their real widths.
        d->layout()->activate();
        d->resize(d->sizeHint());
        d->layout()->activate();
        const auto labels = d->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 6);
        for (QLabel* label : labels)
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_EQ(d->windowTitle(), language == 1 ? QStringLiteral("Data Resampling") : QStringLiteral("数据重采样"));
    }
    // Back to English, since the loop ends in Chinese and the language setting outlives this test.
    zr::SetLanguage(1);
    zr::InstallResampleTools();
    EXPECT_TRUE(zr::HasDatabaseTool(zr::kCmdResampleChannel));
}

namespace {

class ResampleCommandTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the installation below needs `frame`.
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallResampleTools();
    }
    void TearDown() override
    {
        zr::SetDatabaseTool(zr::kCmdResampleChannel, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

} // namespace

TEST_F(ResampleCommandTest, CommandRunsTheToolOnTheActiveDatabase)
{
    EXPECT_FALSE(Enabled(zr::kCmdResampleChannel));
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Enabled(zr::kCmdResampleChannel));
    ZrDataBase* db = window->GridView()->GetDataBase();
    const QString first = db->GetChannelName(0);
    // Called in place of the modal loop. It plays the user, and its return value is what the
    // command sees as the dialog's result; any other dialog is rejected.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* tool = dynamic_cast<CDlgResampleChannel*>(&d);
        if (!tool)
            return int(QDialog::Rejected);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Data Resampling"));
        tool->SetProgress({});
        // Entry 1 is the first column after "List Selection", so column 0 is resampled against
        // itself. With a step of 1e9 a gap gains rows only if it spans more than that.
        tool->ResampleCombo()->setCurrentIndex(1);
        tool->ReferenceCombo()->setCurrentIndex(0);
        tool->IncrementEdit()->setText(QStringLiteral("1e9"));
        testing::internal::CaptureStderr();
        tool->OnOK();
        testing::internal::GetCapturedStderr();
        return d.result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdResampleChannel));
    // The output is named after the source column, and an index below 0 would mean that no such
    // column was made.
    EXPECT_GE(db->GetChannelIndex(first + QStringLiteral("_Resample")), 0);
}
