// The data stamp and what a reader keeps with it: every kind of change gives
// a new stamp and drops the kept data, reads change nothing, and no two
// databases share a stamp.
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

namespace {

// Tests the rule that ties a database's data stamp to the object kept under it. The first test
// reads a fresh sample file for each entry in a table of changes, keeps an object under the
// current stamp, applies the change and looks the object up again under both the old and the new
// stamp. The second reads values, tries to keep an object under a wrong stamp, and compares the
// stamps of separate databases. The stamp has to be taken before KeepDerived, because it is the
// key for keeping and for finding.
struct Kept : ZrDataBase::Derived {
    int value = 0;
};

struct Change {
    const char* name;
    std::function<void(ZrDataBase&)> apply;
};

TEST(DataStamp, EveryChangeGivesANewStampAndDropsWhatWasKept)
{
    // Each entry runs on its own newly read database, so an entry may delete a line or column
    // without upsetting the ones after it.
    const std::vector<Change> changes = {
        {"one value", [](ZrDataBase& db) { db.GetLine(0)->GetChannel(2)->SetValue(1, -7.5); }},
        {"a whole column", [](ZrDataBase& db) {
             const std::vector<double> v(20, 4.0);
             db.GetLine(1)->GetChannel(2)->SetChannelData(v.data(), int(v.size()));
         }},
        {"a text cell", [](ZrDataBase& db) { db.GetLine(0)->GetChannel(3)->SetData(0, QStringLiteral("x")); }},
        {"line selection", [](ZrDataBase& db) { db.SelectLine(0, !db.GetLineSelect(0)); }},
        {"a new line", [](ZrDataBase& db) { db.AddLine(5, QStringLiteral("Line"), QStringLiteral("900")); }},
        {"a deleted line", [](ZrDataBase& db) { db.DeleteLine(1, 0); }},
        {"a renamed column", [](ZrDataBase& db) { db.SetChannelName(2, QStringLiteral("Total")); }},
        {"a deleted column", [](ZrDataBase& db) { db.DeleteChannel(2); }},
        {"an inserted row", [](ZrDataBase& db) { db.GetLine(0)->InsertRow(2, 1); }},
        {"a fiducial", [](ZrDataBase& db) { db.GetLine(0)->GetChannel(2)->SetChannelFidStart(40); }},
        {"undo of a tool", [](ZrDataBase& db) {
             db.SetCheckpoint();
             db.GetLine(0)->GetChannel(2)->SetValue(0, 1.0);
             // The edited state gets a kept object of its own. If ResumeDB left this stamp in
             // force, the lookup by the final stamp would find that object and the test would
             // fail.
             const std::uint64_t edited = db.DataStamp();
             db.KeepDerived(edited, std::make_shared<Kept>());
             db.ResumeDB();
         }},
        {"reopening", [](ZrDataBase& db) { ASSERT_TRUE(db.ReadFile(db.GetDbPath())); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        zrtest::ScratchDir dir;
        const QString path = dir.File(QStringLiteral("s.zdb"));
        zrdbtest::MakeSample(path);
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        const std::uint64_t before = db.DataStamp();
        db.KeepDerived(before, std::make_shared<Kept>());
        ASSERT_NE(db.KeptDerived(before), nullptr);
        change.apply(db);
        const std::uint64_t after = db.DataStamp();
        EXPECT_NE(after, before);
        // Neither key may find anything: the old object is gone, and it has not been carried over
        // to the new stamp either.
        EXPECT_EQ(db.KeptDerived(before), nullptr);
        EXPECT_EQ(db.KeptDerived(after), nullptr);
    }
}

TEST(DataStamp, ReadsKeepTheStampAndStampsAreNeverShared)
{
    auto db = zrdbtest::MakeSample(QString());
    const std::uint64_t stamp = db->DataStamp();
    auto kept = std::make_shared<Kept>();
    kept->value = 42;
    db->KeepDerived(stamp, kept);
    std::vector<double> values(20);
    for (int l = 0; l < db->GetLineCount(); ++l)
        db->GetLine(l)->GetChannel(2)->GetChannelData(values.data(), int(values.size()));
    (void)db->GetLine(0)->GetChannel(3)->GetData(0);
    EXPECT_EQ(db->DataStamp(), stamp);
    const auto back = std::dynamic_pointer_cast<const Kept>(db->KeptDerived(stamp));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value, 42);

    // Kept for a stamp that is not the current one: refused.
    db->KeepDerived(stamp + 1, std::make_shared<Kept>());
    // Still 42, so the refused call did not replace the earlier object; the refused one holds 0.
    EXPECT_EQ(std::dynamic_pointer_cast<const Kept>(db->KeptDerived(stamp))->value, 42);

    ZrDataBase other;
    ZrDataBase third;
    // Both are empty, so their stamps cannot differ because of content.
    EXPECT_NE(other.DataStamp(), third.DataStamp());
    EXPECT_NE(other.DataStamp(), db->DataStamp());
    EXPECT_EQ(other.KeptDerived(other.DataStamp()), nullptr);
}

} // namespace
