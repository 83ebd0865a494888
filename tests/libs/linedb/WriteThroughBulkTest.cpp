// A write-through bulk change: columns written whole go into the journal's
// open transaction at once. What callers see is what a plain bulk gives;
// nothing of it counts before the end; a write that fails takes the database
// back to the tool's checkpoint.
#include <QString>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <sys/types.h>
#include <vector>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using zrdbtest::Dump;
using zrdbtest::MakeSample;

namespace writethrough_test {

std::vector<double> Ramp(int n, double base)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = base + 0.5 * i;
    return v;
}

// Which tool run the bulk belongs to.
enum class Run {
    NoCheckpoint,       // no tool run: a plain bulk
    OnSavedFile,        // a checkpoint on the saved file, nothing edited before
    AfterEarlierEdits   // a checkpoint after unsaved edits (the journal holds them)
};

class WriteThroughBulk : public ::testing::TestWithParam<Run> {
protected:
    zrtest::ScratchDir dir;
    QString path = dir.File(QStringLiteral("w.zdb"));
};

TEST_P(WriteThroughBulk, ReadsAsAPlainBulkAndAResumeUndoesIt)
{
    auto made = MakeSample(path, {4, 30});
    ASSERT_TRUE(made);
    made.reset();
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    if (GetParam() == Run::AfterEarlierEdits)
        db.GetLine(1)->GetChannel(0)->SetValue(2, 77.0);
    const QString beforeTool = Dump(db);
    if (GetParam() != Run::NoCheckpoint)
        db.SetCheckpoint();

    // The same changes through a write-through bulk and a plain one.
    const auto change = [](ZrDataBase& d) {
        const std::vector<double> a = Ramp(30, 5.0), b = Ramp(45, -3.0);
        EXPECT_TRUE(d.GetLine(0)->GetChannel(2)->SetChannelData(a.data(), 30));
        d.GetLine(2)->GetChannel(1)->SetValue(4, 9.5);
        EXPECT_TRUE(d.GetLine(3)->GetChannel(2)->SetChannelData(b.data(), 45)); // the line grows
        EXPECT_TRUE(d.GetLine(0)->GetChannel(2)->SetChannelData(b.data(), 12)); // written twice, shorter
        d.AddLine(5, QStringLiteral("Tie"), QStringLiteral("900"));
    };
    db.BeginWriteThroughBulk();
    change(db);
    EXPECT_EQ(db.GetLine(3)->GetChannel(2)->GetChannelValues(), Ramp(45, -3.0)) << "read back inside the bulk";
    EXPECT_TRUE(db.EndBulkChange());
    const QString after = Dump(db);

    ZrDataBase plain;
    ASSERT_TRUE(plain.ReadFile(path));
    if (GetParam() == Run::AfterEarlierEdits)
        plain.GetLine(1)->GetChannel(0)->SetValue(2, 77.0);
    {
        ZrBulkChange bulk(plain);
        change(plain);
    }
    EXPECT_EQ(after, Dump(plain));
    plain.ResumeDB();

    if (GetParam() == Run::NoCheckpoint) {
        ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    } else {
        db.ResumeDB();
        EXPECT_EQ(Dump(db), beforeTool);
        db.ClearCheckpoint();
        // Done again and kept: saved and read back whole.
        db.SetCheckpoint();
        ZrBulkChange bulk(db, true);
        change(db);
        ASSERT_TRUE(bulk.End());
        db.ClearCheckpoint();
        ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    }
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(Dump(back), after);
}

INSTANTIATE_TEST_SUITE_P(Runs, WriteThroughBulk,
                         ::testing::Values(Run::NoCheckpoint, Run::OnSavedFile, Run::AfterEarlierEdits));

// Makes the file system layer's writes fail (no room left) while armed.
class FailingWrites {
public:
    FailingWrites()
    {
        m_vfs = sqlite3_vfs_find(nullptr);
        if (m_vfs && m_vfs->iVersion >= 3 && m_vfs->xGetSystemCall && m_vfs->xSetSystemCall) {
            for (const char* name : {"pwrite", "pwrite64"}) {
                sqlite3_syscall_ptr original = m_vfs->xGetSystemCall(m_vfs, name);
                if (!original)
                    continue;
                Original(name[6] == '6') = original;
                if (m_vfs->xSetSystemCall(m_vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(&Write)) == SQLITE_OK)
                    m_names.push_back(name);
            }
        }
    }
    ~FailingWrites()
    {
        Armed() = 0;
        for (const char* name : m_names)
            m_vfs->xSetSystemCall(m_vfs, name, Original(name[6] == '6'));
    }
    bool Installed() const { return !m_names.empty(); }
    // The next `count` writes fail.
    void Fail(int count) { Armed() = count; }
    static int Failed() { return FailedCount(); }

private:
    static std::atomic<int>& Armed()
    {
        static std::atomic<int> armed{0};
        return armed;
    }
    static std::atomic<int>& FailedCount()
    {
        static std::atomic<int> failed{0};
        return failed;
    }
    static sqlite3_syscall_ptr& Original(bool wide)
    {
        static sqlite3_syscall_ptr narrow = nullptr, wider = nullptr;
        return wide ? wider : narrow;
    }
    static ssize_t Write(int fd, const void* data, size_t size, off_t offset)
    {
        if (Armed().load() > 0) {
            --Armed();
            ++FailedCount();
            errno = ENOSPC;
            return -1;
        }
        // Both names are the same call on the 64-bit systems this runs on.
        auto* original = reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(
            Original(true) ? Original(true) : Original(false));
        return original(fd, data, size, offset);
    }

    sqlite3_vfs* m_vfs = nullptr;
    std::vector<const char*> m_names;
};

TEST(WriteThroughBulkFailure, AFailedWriteTakesTheDatabaseBackToTheCheckpoint)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("f.zdb"));
    ASSERT_TRUE(MakeSample(path, {3, 40}));
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    db.GetLine(2)->GetChannel(0)->SetValue(1, -4.0); // kept: it came before the tool
    const QString beforeTool = Dump(db);
    db.SetCheckpoint();

    FailingWrites writes;
    if (!writes.Installed())
        GTEST_SKIP() << "the file system layer's writes cannot be replaced here";
    const int failedBefore = FailingWrites::Failed();
    bool written = true;
    {
        ZrBulkChange bulk(db, true);
        const std::vector<double> small = Ramp(40, 1.0);
        ASSERT_TRUE(db.GetLine(0)->GetChannel(2)->SetChannelData(small.data(), 40));
        // A column far beyond the journal's page cache while writes fail:
        // its pages must reach the file before the end.
        writes.Fail(1);
        const std::vector<double> big = Ramp(600000, 2.0);
        written = db.GetLine(1)->GetChannel(2)->SetChannelData(big.data(), 600000);
        written = bulk.End() && written;
    }
    EXPECT_GT(FailingWrites::Failed(), failedBefore) << "no write was made to fail";
    EXPECT_FALSE(written);
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_EQ(Dump(db), beforeTool);

    // The database goes on: a later tool run writes through and is saved.
    db.ClearCheckpoint();
    db.SetCheckpoint();
    const std::vector<double> again = Ramp(40, 8.0);
    {
        ZrBulkChange bulk(db, true);
        ASSERT_TRUE(db.GetLine(1)->GetChannel(2)->SetChannelData(again.data(), 40));
        ASSERT_TRUE(bulk.End());
    }
    db.ClearCheckpoint();
    ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(back.GetLine(1)->GetChannel(2)->GetChannelValues(), again);
    EXPECT_EQ(back.GetLine(2)->GetChannel(0)->GetValue(1), -4.0);
}

} // namespace writethrough_test
