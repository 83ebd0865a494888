// The line-job runner with kernels of the test's own: the run of the launch
// frame, failures and exceptions half-way, progress, arrays beside plain
// inputs.
#include <gtest/gtest.h>

#include <QMessageBox>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <stdexcept>

#include "database/tools/frame/CDlgProgressVastel.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/LineJobRunner.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace pftest;

// Supplies a small database and a job that adds two columns. The tests then swap the kernel, the
// lines or the outputs for the case at hand.
class LineJobRunner : public ProfileFilterFrame {
protected:
    CChildFrame* OpenThreeLines()
    {
        // The lines have 3, 4 and 1 cells, so a buffer sized for the wrong line would show. The N
        // in the second line's A is a cell the sum kernel passes over.
        return OpenBuilt({"A", "B"}, {{{1, 2, 3}, {10, 20, 30}}, {{4, 5, N, 7}, {40, 50, 60, 70}}, {{8}, {80}}});
    }
    // The flag beside each input is false for a plain column and true for an array, as in the
    // array test below.
    static LineJob SumJob(std::vector<int> lines)
    {
        LineJob job;
        job.caption = QStringLiteral("Sum");
        job.lines = std::move(lines);
        job.inputs = {{QStringLiteral("A"), false}, {QStringLiteral("B"), false}};
        job.outputs = {{QStringLiteral("Sum"), 0}};
        // A cell is left unwritten when either input is N. The tests expect N in such cells, so
        // the runner has to hand over output columns that are sized to the line and already filled
        // with N.
        job.kernel = [](const LineInputs& in, LineOutputs& out) {
            for (std::size_t i = 0; i < in.columns[0].size(); ++i)
                if (in.columns[0][i] != N && in.columns[1][i] != N)
                    out.columns[0][i] = in.columns[0][i] + in.columns[1][i];
            return true;
        };
        return job;
    }
};

TEST_F(LineJobRunner, RunsEveryLineOnceInOrderAndLeavesTheFramesRunToItsCaller)
{
    CChildFrame* w = OpenThreeLines();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    db.SetChannelUnit(0, QStringLiteral("nT"));
    LineJob job = SumJob({2, 0});
    std::vector<int> seen;
    // The sum kernel is copied before job.kernel is replaced. A new kernel that called job.kernel
    // would call itself without end.
    const LineKernel sum = job.kernel;
    // This kernel appends to seen without a lock, so it must not go into a job that runs its lines
    // in parallel.
    job.kernel = [&](const LineInputs& in, LineOutputs& out) {
        seen.push_back(in.line);
        return sum(in, out);
    };
    ProcCall call = CallOf(w, "MovingAverageDlg");
    zrtool::ZrToolRun run(db, zrtool::BusyKeyOf(w->GridView()));
    // The runner works inside a run that the caller has opened. On success it leaves that run
    // open, and committing it is up to the caller.
    call.run = &run;
    std::vector<int> outputs;
    ASSERT_EQ(RunLineJob(call, job, &outputs), LineJobResult::Done);
    EXPECT_TRUE(run.IsOpen());
    run.Commit();
    EXPECT_EQ(seen, (std::vector<int>{2, 0}));
    // Receives the channel index of the output column, one entry for each output of the job.
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(db.GetChannelName(outputs[0]), QStringLiteral("Sum"));
    ChannelHead head;
    ASSERT_TRUE(db.GetChannelHead(outputs[0], head));
    // The new column has taken the unit set on column A above.
    EXPECT_EQ(head.unit, QStringLiteral("nT"));
    EXPECT_EQ(Column(db, 0, "Sum"), (std::vector<double>{11, 22, 33}));
    // This line was not in the job, yet the new column spans it too, with N in all four cells.
    EXPECT_EQ(Column(db, 1, "Sum"), (std::vector<double>{N, N, N, N}));
    EXPECT_EQ(Column(db, 2, "Sum"), (std::vector<double>{88}));
}

// A kernel that fails or throws half-way: told, the frame's run cancelled,
// every column bit for bit as before and earlier edits kept.
TEST_F(LineJobRunner, FailureHalfWayRestoresEverythingAndIsTold)
{
    CChildFrame* w = OpenThreeLines();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    ASSERT_GE(db.AddChannel(QStringLiteral("Sum"), ZR_STYLE_NUMERIC), 0);
    const double earlier[] = {7, 7, 7};
    db.GetLine(0)->GetChannel(2)->SetChannelData(earlier, 3);
    // Taken after the two edits above, which makes them part of the state that must survive.
    const auto before = Snapshot(db);

    struct Case {
        const char* name;
        bool throws;
        const char* told;
    };
    // The two ways to fail differ in what is told: a kernel that returns false has its own
    // out.error shown, while for an exception the message only has to contain "failed".
    for (const Case& c : {Case{"fails", false, "line 2 is bad"}, Case{"throws", true, "failed"}}) {
        SCOPED_TRACE(c.name);
        zr::ZrUiScript::ClearRecords();
        LineJob job = SumJob({0, 1, 2});
        const LineKernel sum = job.kernel;
        const bool throws = c.throws;
        job.kernel = [sum, throws](const LineInputs& in, LineOutputs& out) {
            // The middle line fails, so one line has already succeeded and one is still to come.
            if (in.line == 1) {
                if (throws)
                    throw std::runtime_error("boom");
                out.error = QStringLiteral("line 2 is bad");
                return false;
            }
            return sum(in, out);
        };
        ProcCall call = CallOf(w, "MovingAverageDlg");
        // Each case needs a run of its own, because the failure ends the one it was given.
        zrtool::ZrToolRun run(db, zrtool::BusyKeyOf(w->GridView()));
        call.run = &run;
        EXPECT_EQ(RunLineJob(call, job), LineJobResult::Failed);
        // Unlike success, failure closes the caller's run, so there is nothing left to commit.
        EXPECT_FALSE(run.IsOpen());
        EXPECT_EQ(Snapshot(db), before);
        // Cancelling must not clear the modified mark, since the earlier edits are still unsaved.
        EXPECT_TRUE(db.IsModified());
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(c.told))
            << zr::ZrUiScript::ShownMessages().front().toStdString();
    }
}

TEST_F(LineJobRunner, ArraysGoElementByElementWithPlainInputsBeside)
{
    CChildFrame* w = OpenBuilt({"Base"}, {{{100, 200}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    std::vector<int> elements;
    ASSERT_TRUE(db.AddArrayChannel(QStringLiteral("Arr"), 3, 1, elements));
    // Element e holds {e, 10 * e}, so element 2 is {2, 20} and no two elements are alike.
    for (int e = 0; e < 3; ++e) {
        const double v[] = {double(e), double(10 * e)};
        db.GetLine(0)->GetChannel(elements[std::size_t(e)])->SetChannelData(v, 2);
    }
    LineJob job;
    job.lines = {0};
    job.inputs = {{QStringLiteral("Arr"), true}, {QStringLiteral("Base"), false}};
    job.outputs = {{QStringLiteral("Out"), 0}};
    std::vector<int> calls;
    // Called once per element of the array. columns[0] is then the current element, while
    // columns[1] is the plain Base column, the same on each call.
    job.kernel = [&](const LineInputs& in, LineOutputs& out) {
        calls.push_back(in.element);
        EXPECT_EQ(in.elements, 3);
        for (std::size_t i = 0; i < 2; ++i)
            out.columns[0][i] = in.columns[0][i] + in.columns[1][i];
        return true;
    };
    ProcCall call = CallOf(w, "ArMovingAverageDlg");
    ASSERT_EQ(RunLineJob(call, job), LineJobResult::Done);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
    std::vector<int> out;
    // With an array as input the output becomes an array of the same size, so it is looked up as
    // one.
    db.GetArChannelIndex(QStringLiteral("Out"), out);
    ASSERT_EQ(out.size(), 3u);
    // Element 2, for example, gives 100 + 2 = 102 and 200 + 20 = 220.
    for (int e = 0; e < 3; ++e)
        EXPECT_EQ(Column(db, 0, out[std::size_t(e)]), (std::vector<double>{100.0 + e, 200.0 + 10 * e})) << e;
}

TEST_F(LineJobRunner, ProgressReachesTheDialogAndNoLineIsRefusedBeforeAnything)
{
    CChildFrame* w = OpenThreeLines();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const QStringList names = Names(db);
    ProcCall call = CallOf(w, "MovingAverageDlg");
    // An empty list of lines is refused, which differs from a failure: one message is shown, and
    // no column has been added by then.
    EXPECT_EQ(RunLineJob(call, SumJob({})), LineJobResult::Refused);
    EXPECT_EQ(Names(db), names);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);

    // The work's last step reports the whole done.
    LineJob job = SumJob({0, 1, 2});
    int polls = 0;
    job.onPoll = [&](CDlgProgressVastel& progress) {
        ++polls;
        EXPECT_GE(progress.Position(), 0);
        EXPECT_LE(progress.Position(), 100);
    };
    EXPECT_EQ(RunLineJob(call, job), LineJobResult::Done);
    // How often the dialog is polled is left open; only one call is required.
    EXPECT_GE(polls, 1);
    EXPECT_EQ(db.GetProgress(), 1.0);
}

// Lines run side by side: the same columns as one at a time, and a failing
// line (the first in the job's order among several, early or late in the
// run) told and everything restored. Many short lines of uneven lengths so that the batches hold
// several and a few lines are empty.
TEST_F(LineJobRunner, ParallelLinesWriteWhatTheSerialRunWritesAndStopAtTheFirstFailure)
{
    constexpr int kLines = 150;
    std::vector<LineData> data;
    for (int l = 0; l < kLines; ++l) {
        const int n = l % 37 == 5 ? 0 : 1 + (l * 7) % 23;
        std::vector<double> a(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            a[std::size_t(i)] = (i + l) % 11 == 3 ? N : 0.5 * i + l;
            b[std::size_t(i)] = 100.0 * l - i;
        }
        data.push_back({a, b});
    }
    CChildFrame* w = OpenBuilt({"A", "B"}, data);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    std::vector<int> order(kLines);
    // 61 and 150 have no common factor, so each line comes up exactly once: 0, 61, 122, 33 and so
    // on.
    for (int l = 0; l < kLines; ++l)
        order[std::size_t(l)] = (l * 61) % kLines; // not in index order

    struct Case {
        const char* name;
        bool parallel;
        std::vector<int> failing; // lines whose kernel fails
        const char* told;         // the message's line; empty: runs through
        bool throws = false;      // the failing kernel throws instead
        bool slow = false;        // kernels slower than the reads: more threads join
    };
    // The plain serial case must stay first: its columns are the reference for the later ones.
    const std::vector<Case> cases = {
        {"serial", false, {}, ""},
        {"parallel", true, {}, ""},
        // Line 122 comes third in the job's order, line 33 fourth.
        {"parallel, two fail", true, {33, 122}, "line 122 is bad"},
        {"serial, two fail", false, {33, 122}, "line 122 is bad"},
        // Far down the order: batches ahead of it written, the next one read.
        {"parallel, a late line fails", true, {100, 149}, "line 149 is bad"}, // 59th and 100th
        {"parallel, a line throws", true, {100}, "failed", true},
        {"parallel, slow kernels", true, {}, "", false, true},
    };
    std::vector<std::vector<double>> serial;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zr::ZrUiScript::ClearRecords();
        // Taken anew for each case, because the successful ones leave their output columns behind.
        const auto before = Snapshot(db);
        LineJob job = SumJob(order);
        // Serial and parallel jobs write to columns of their own, Sum0 and Sum1. The failing cases
        // come after the first success of their kind, so they write over finished results that
        // must come back unchanged.
        job.outputs = {{QStringLiteral("Sum%1").arg(c.parallel ? 1 : 0), 0}};
        job.parallelLines = c.parallel;
        const LineKernel sum = job.kernel;
        const std::vector<int> failing = c.failing;
        const bool throws = c.throws;
        const bool slow = c.slow;
        // Everything is captured by value and only read, because several threads may be in this
        // kernel at once.
        job.kernel = [sum, failing, throws, slow](const LineInputs& in, LineOutputs& out) {
            if (slow)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            // When 33 and 122 both fail, the message must name 122 whichever thread gets there
            // first, because it stands earlier in the job's order.
            if (std::find(failing.begin(), failing.end(), in.line) != failing.end()) {
                if (throws)
                    throw std::runtime_error("boom");
                out.error = QStringLiteral("line %1 is bad").arg(in.line);
                return false;
            }
            return sum(in, out);
        };
        ProcCall call = CallOf(w, "MovingAverageDlg");
        // Tests the first character, so an empty text marks a case that is expected to succeed.
        if (*c.told) {
            EXPECT_EQ(RunLineJob(call, job), LineJobResult::Failed);
            EXPECT_EQ(Snapshot(db), before);
            ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QString::fromUtf8(c.told)))
                << zr::ZrUiScript::ShownMessages().front().toStdString();
            continue;
        }
        ASSERT_EQ(RunLineJob(call, job), LineJobResult::Done);
        std::vector<std::vector<double>> got;
        for (int l = 0; l < kLines; ++l)
            got.push_back(Column(db, l, job.outputs[0].name));
        // The first successful case fills the reference; each later one is compared with it.
        if (serial.empty())
            serial = got;
        else
            EXPECT_EQ(got, serial);
    }
    // Checked first, since the lines below index into serial.
    ASSERT_EQ(serial.size(), std::size_t(kLines));
    EXPECT_EQ(serial[1], (std::vector<double>{101, 100.5, N, 99.5, 99, 98.5, 98, 97.5}));
    EXPECT_TRUE(serial[5].empty());
}

// A line listed more than once in a job whose output is its own input: each
// run of it reads what the run before wrote, serial and parallel alike, and
// the lines between are written once.
TEST_F(LineJobRunner, ALineListedAgainReadsItsOwnEarlierOutput)
{
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        // Opened afresh for each mode, since the run changes its own input.
        CChildFrame* w = OpenThreeLines();
        ASSERT_NE(w, nullptr);
        ZrDataBase& db = *w->GetDataBase();
        LineJob job = SumJob({0, 1, 0, 2, 0, 0});
        job.outputs = {{QStringLiteral("A"), 0}};
        job.parallelLines = parallel;
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        ProcCall call = CallOf(w, "MovingAverageDlg");
        ASSERT_EQ(RunLineJob(call, job), LineJobResult::Done);
        // Four runs each add B to what the run before left: 1 + 4 * 10 = 41, 2 + 4 * 20 = 82. Had
        // all runs read the original A, the first cell would be 11.
        EXPECT_EQ(Column(db, 0, "A"), (std::vector<double>{41, 82, 123}));
        EXPECT_EQ(Column(db, 1, "A"), (std::vector<double>{44, 55, N, 77}));
        EXPECT_EQ(Column(db, 2, "A"), (std::vector<double>{88}));
    }
}

} // namespace
