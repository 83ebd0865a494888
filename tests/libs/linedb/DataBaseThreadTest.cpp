// A worker thread writes a database while the user-interface thread reads it,
// and the two share the progress, cancel and finished flags.
#include <QFileInfo>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using zrdbtest::Dump;
using zrdbtest::MakeSample;

namespace dbthread_test {

// Drives one ZrDataBase from two threads and checks both what is seen on the way and what is left
// at the end. In the first test a worker appends rows, replaces a column and adds lines while the
// main thread polls until the finished flag is set; after the join the values, the line count and
// a saved copy are compared. The second test ends a worker loop through the cancel flag. Both
// tests clear the flags before the thread starts, because the loops read them at once.
TEST(DataBaseThreads, WorkerWritesWhileReaderReads)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("t.zdb"));
    MakeSample(path, {4, 50});
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    constexpr int kRows = 3000;
    db.SetProgress(0);
    db.ProgressCancel(0);
    db.ProgressFinished(0);

    std::thread worker([&] {
        ZrLine* line = db.GetLine(1);
        for (int r = 0; r < kRows && !db.ProgressCancel(); ++r) {
            const int row = line->AddRow();
            line->GetChannel(0)->SetValue(row, r);
            line->GetChannel(3)->SetData(row, QString::number(r));
            // True for r = 0, 500 and so on up to 2500, so six lines are added, which gives the 4
            // + 3000 / 500 = 10 lines expected at the end.
            if (r % 500 == 0) {
                std::vector<double> v(200, r);
                db.GetLine(2)->GetChannel(1)->SetChannelData(v.data(), 200);
                db.AddLine(2, QStringLiteral("Line"), QStringLiteral("w%1").arg(r));
            }
            db.SetProgress(double(r + 1) / kRows);
        }
        db.ProgressFinished(1);
    });

    // Each call sees a consistent state: row 50 + r holds r once it is written.
    int reads = 0;
    while (!db.ProgressFinished()) {
        ZrLine* line = db.GetLine(1);
        const int points = line->GetPointCount();
        if (points > 50) {
            const double v = line->GetChannel(0)->GetValue(points - 1);
            // The reader may arrive between AddRow and SetValue, when the newest row still holds
            // the null value. Otherwise the row holds its own number: with 51 points the last
            // value is 0.
            ASSERT_TRUE(v == ZR_NULL_VALUE || v == points - 51) << v << " at " << points;
        }
        for (int l = 0; l < db.GetLineCount(); ++l)
            db.GetLineFullName(l);
        const double progress = db.GetProgress();
        ASSERT_GE(progress, 0.0);
        ASSERT_LE(progress, 1.0);
        ++reads;
    }
    worker.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(db.GetProgress(), 1.0);
    ZrLine* line = db.GetLine(1);
    ASSERT_EQ(line->GetPointCount(), 50 + kRows);
    for (int r = 0; r < kRows; ++r)
        ASSERT_EQ(line->GetChannel(0)->GetValue(50 + r), r);
    EXPECT_EQ(db.GetLineCount(), 4 + kRows / 500);

    const QString state = Dump(db);
    ASSERT_TRUE(db.SaveFile());
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(Dump(back), state);
}

TEST(DataBaseThreads, CancelFlagStopsWorker)
{
    auto db = MakeSample(QString(), {1, 2});
    db->ProgressCancel(0);
    db->ProgressFinished(0);
    std::atomic<int> rows{0};
    std::thread worker([&] {
        while (!db->ProgressCancel()) {
            db->GetLine(0)->AddRow();
            ++rows;
        }
        db->ProgressFinished(1);
    });
    // Waiting for 100 rows makes the cancel reach a loop that is already running.
    while (rows < 100)
        std::this_thread::yield();
    db->ProgressCancel(1);
    worker.join();
    EXPECT_EQ(db->ProgressFinished(), 1);
    // The counter is final after the join, and each pass adds one row to the two of the sample.
    EXPECT_EQ(db->GetLine(0)->GetPointCount(), 2 + rows.load());
}

} // namespace dbthread_test
