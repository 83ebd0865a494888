// Renumbering on a column of sample numbers and trimming to a reference
// column's fiducials: the worked example with a text column, the checks of
// every line before anything changes, the row limit, a cancel back to the
// checkpoint, and lines whose reference holds nothing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <vector>

#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrRowLimit.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/CDlgProgressVastel.h"
#include "database/tools/utilities/renumber/CDlgRefidDatabase.h"
#include "database/tools/utilities/renumber/CDlgSameFidIncrement.h"
#include "database/tools/utilities/resample/ZrResampleDatabaseTools.h"
#include "tests/database/ToolTestSupport.h"

namespace renumber_test {

using zrtooltest::N;

// Each test builds its lines with Make, then renumbers or trims them, either by calling
// DatabaseProcessor or by pressing OK in a dialog. The fixture owns the database and Make returns
// a reference to it, so that reference lasts only until the next Make. Refused and cancelled runs
// are checked by comparing a Snapshot taken after all edits with one taken after the run.
class RenumberTest : public ::testing::Test {
protected:
    // Columns Ref, Val and a text column Txt; `texts` per line.
    ZrDataBase& Make(const std::vector<zrtooltest::LineData>& lines, const std::vector<std::vector<QString>>& texts)
    {
        // The counter gives renumber1.zdb, renumber2.zdb and so on, so a test that calls Make in a
        // loop does not build over the file of its previous database.
        const QString path = m_dir.File(QStringLiteral("renumber%1.zdb").arg(++m_made));
        zrtooltest::Build(path, {QStringLiteral("Ref"), QStringLiteral("Val")}, lines);
        // This destroys the database of an earlier Make; a processor or dialog still pointing at
        // it must be gone by now.
        m_db = std::make_unique<ZrDataBase>();
        EXPECT_TRUE(m_db->ReadFile(path));
        // Txt is added in memory after the read and must land at index 2, since the loop below and
        // Texts() address it by that index.
        EXPECT_EQ(m_db->AddChannel(QStringLiteral("Txt"), ZR_STYLE_TEXT), 2);
        // With empty `texts` the loop does nothing, which suits the tests that look at numbers
        // only.
        for (size_t l = 0; l < texts.size(); ++l)
            m_db->GetLine(int(l))->GetChannel(2)->SetChannelTexts(texts[l]);
        return *m_db;
    }
    std::vector<QString> Texts(int line) { return m_db->GetLine(line)->GetChannel(2)->GetChannelTexts(); }

    zrtooltest::ScriptedUi m_ui;
    zrtest::ScratchDir m_dir;
    int m_made = 0;
    std::unique_ptr<ZrDataBase> m_db;
};

TEST_F(RenumberTest, SamplesMoveToTheirNumbersWithTheirTexts)
{
    ZrDataBase& db = Make({{{2.9, 1.2, 4.0}, {10, 20, 40}}}, {{QStringLiteral("a"), QStringLiteral("b"),
                                                              QStringLiteral("c")}});
    DatabaseProcessor p(&db);
    // The first argument is the reference column, the second the number the output starts at; the
    // next test passes 2 there and gets a fiducial start of 2.
    ASSERT_EQ(p.RefidDatabase(0, 0, 1, 10, 0), 1);
    // The reference column is rewritten too: three samples become five rows, one per number from 0
    // to 4. 2.9 lands on 2, so the fraction is cut, not rounded.
    EXPECT_EQ(zrtooltest::Column(db, 0, "Ref"), (std::vector<double>{0, 1, 2, 3, 4}));
    // Numbers 1, 2, 4 hold the samples of 1.2, 2.9, 4.0; 3 is filled, 0 is no
    // edge to extrapolate.
    EXPECT_EQ(zrtooltest::Column(db, 0, "Val"), (std::vector<double>{N, 20, 10, 25, 40}));
    // Texts move with their samples but are not interpolated: row 3 stays empty although Val gets
    // 25 there, halfway between 10 and 40.
    EXPECT_EQ(Texts(0), (std::vector<QString>{QString(), QStringLiteral("b"), QStringLiteral("a"), QString(),
                                              QStringLiteral("c")}));
    ZrChannel* val = db.GetLine(0)->GetChannel(1);
    EXPECT_EQ(val->GetChannelFidStart(), 0);
    EXPECT_EQ(val->GetChannelIncrement(), 1);
}

TEST_F(RenumberTest, StartAboveNumbersDropsThemAndEqualNumbersTakeTheLaterSample)
{
    // 2.2 and 2.7 both give number 2: the larger value (sorted later) wins.
    ZrDataBase& db = Make({{{2.7, 2.2, 3.0}, {1, 2, 3}}, {{N, N}, {5, 6}}},
                          {{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")},
                           {QStringLiteral("p"), QStringLiteral("q")}});
    DatabaseProcessor p(&db);
    ASSERT_EQ(p.RefidDatabase(0, 2, 1, 10, 0), 1);
    // Row 0 now stands for number 2, so three samples give two rows: 2.7 and 2.2 share number 2,
    // and 3.0 takes number 3.
    EXPECT_EQ(zrtooltest::Column(db, 0, "Ref"), (std::vector<double>{2, 3}));
    // Val 1 belongs to 2.7, which comes before 2.2 in the line. The winner is therefore decided by
    // the reference value and not by row order, and its text "x" must come along with it.
    EXPECT_EQ(zrtooltest::Column(db, 0, "Val"), (std::vector<double>{1, 3}));
    EXPECT_EQ(Texts(0), (std::vector<QString>{QStringLiteral("x"), QStringLiteral("z")}));
    EXPECT_EQ(db.GetLine(0)->GetChannel(1)->GetChannelFidStart(), 2);
    // A reference of nulls only leaves its line as it was.
    EXPECT_EQ(zrtooltest::Column(db, 1, "Val"), (std::vector<double>{5, 6}));
    EXPECT_EQ(Texts(1), (std::vector<QString>{QStringLiteral("p"), QStringLiteral("q")}));
}

TEST_F(RenumberTest, ABadLineRefusesTheRunBeforeAnyLineChanges)
{
    struct Case {
        const char* name;
        double bad;
        bool rowLimit;
    };
    // The bad value goes into the second line while the first is valid, so a run that checked and
    // changed line by line would already have altered the first. Counted from start 0, number 3e8
    // asks for about 300 million rows.
    const Case cases[] = {{"negative number", -1.5, false}, {"number past the row limit", 3e8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZrDataBase& db = Make({{{1, 0}, {7, 8}}, {{2, c.bad}, {9, 10}}}, {});
        const auto before = zrtooltest::Snapshot(db);
        DatabaseProcessor p(&db);
        EXPECT_EQ(p.RefidDatabase(0, 0, 1, 10, 0), -1);
        EXPECT_EQ(zrtooltest::Snapshot(db), before);
        // The row limit message carries the name of the offending line, here the second one, L110;
        // the message for a negative number names no line.
        EXPECT_EQ(p.FailureText(), c.rowLimit ? zrtool::RowLimitText(QStringLiteral("L110"))
                                              : QStringLiteral("Reference channel must be positive!"));
    }
}

TEST_F(RenumberTest, CancelInTheDialogReturnsToTheCheckpoint)
{
    ZrDataBase& db = Make({{{2, 1, 0}, {7, 8, 9}}, {{1, 0}, {3, 4}}}, {});
    // The file still holds 7 here, so a cancel that went back to the file instead of the state in
    // memory would lose the 70.
    db.GetLine(0)->GetChannel(1)->SetValue(0, 70); // an unsaved edit kept
    const auto before = zrtooltest::Snapshot(db);
    CDlgRefidDatabase dlg(&db);
    int steps = 0;
    zr::ZrToolProgress progress;
    // Returning false asks the run to stop; the first two calls let it go on and the third ends
    // it.
    progress.step = [&steps](long long, long long) { return ++steps < 3; };
    dlg.SetProgress(progress);
    dlg.MaxGapEdit()->setText(QString());
    // OnOK returns true for a cancelled run as well, so WasCancelled is what tells it from a
    // completed one.
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_TRUE(dlg.WasCancelled());
    EXPECT_EQ(zrtooltest::Snapshot(db), before);
    EXPECT_EQ(zrtooltest::Column(db, 0, "Val")[0], 70);
}

TEST_F(RenumberTest, DialogRefusesANegativeNumberAndStaysOpen)
{
    ZrDataBase& db = Make({{{1, 0}, {7, 8}}, {{-3, 1}, {9, 10}}}, {});
    const auto before = zrtooltest::Snapshot(db);
    CDlgRefidDatabase dlg(&db);
    dlg.SetProgress({});
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(zrtooltest::Snapshot(db), before);
    // The message is read from the scripted interface's record, so no box waits for a click.
    EXPECT_TRUE(m_ui.Messages().contains(QStringLiteral("Reference channel must be positive!")));
}

TEST_F(RenumberTest, CommonFiducialsTrimToTheReferenceAndSkipAnEmptyReference)
{
    std::vector<double> ramp(22);
    for (int i = 0; i < 22; ++i)
        ramp[size_t(i)] = i;
    ZrDataBase& db = Make({{ramp, ramp}, {{N, N, N}, {1, 2, 3}}}, {});
    ZrChannel* ref = db.GetLine(0)->GetChannel(0);
    ref->SetChannelFidStart(10);
    ref->SetChannelIncrement(2);
    // In 22 rows, start 10 and increment 2 place samples at rows 10, 12, 14, 16, 18 and 20, which
    // makes six. The last one, 10 + 5 * 2 = 20, is where the trim ends.
    ASSERT_EQ(ref->GetChannelRealPointCnt(), 6);
    // The nulls are removed altogether, so this line has a reference without points, not one with
    // null points.
    db.GetLine(1)->GetChannel(0)->DeleteAllPoint();
    DatabaseProcessor p(&db);
    ASSERT_TRUE(p.SameFidIncrement(0));
    // The first 10 points go, and everything from index 21 on.
    const std::vector<double> val = db.GetLine(0)->GetChannel(1)->GetChannelValues();
    // Rows 10 to 20 stay, 11 values in all: the trim cuts the ends and does not thin the column to
    // the increment of 2.
    EXPECT_EQ(val, (std::vector<double>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(db.GetLine(0)->GetChannel(1)->GetChannelFidStart(), 10);
    EXPECT_EQ(db.GetLine(0)->GetChannel(1)->GetChannelIncrement(), 2);
    EXPECT_EQ(db.GetLine(1)->GetChannel(1)->GetChannelValues(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(db.GetProgress(), 1.0);
}

TEST_F(RenumberTest, CancelledCommonFiducialsKeepTheEarlierEditAndCompletedOnesAreRemembered)
{
    ZrDataBase& db = Make({{{1, 2, 3}, {7, 8, 9}}, {{1, 2}, {3, 4}}}, {});
    db.GetLine(0)->GetChannel(0)->SetChannelFidStart(1); // trims when it runs
    db.GetLine(1)->GetChannel(1)->SetValue(0, 30);       // an unsaved edit kept
    // Taken after both edits, so the restored state must include the moved fiducial start as well
    // as the 30.
    const auto before = zrtooltest::Snapshot(db);
    {
        CDlgSameFidIncrement dlg(&db);
        // The poll hook is handed the progress dialog and presses its Cancel button, in place of a
        // user.
        dlg.SetProgressPoll([](CDlgProgressVastel& p) { p.OnCancel(); });
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_TRUE(dlg.WasCancelled());
        EXPECT_EQ(zrtooltest::Snapshot(db), before);
    }
    CDlgSameFidIncrement dlg(&db);
    dlg.ReferenceCombo()->setCurrentIndex(1);
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_FALSE(dlg.WasCancelled());
    // The choice is read back through a new settings object on the same database; the combo index
    // is stored as text.
    EXPECT_EQ(zrtool::ZrToolSettings(&db, QStringLiteral("DBCommonTools"), QStringLiteral("SameFidIncrement"))
                  .Read(QStringLiteral("Reference")),
              QStringLiteral("1"));
    // Without a database there is no reference column to choose, so OnOK must refuse with a
    // message.
    CDlgSameFidIncrement empty(nullptr);
    EXPECT_FALSE(empty.OnOK());
    EXPECT_TRUE(m_ui.Messages().contains(QStringLiteral("Please input the reference column!")));
}

TEST(ResampleDatabaseCommands, TheInstallerEnablesTheThreeCommands)
{
    // An empty handler counts as no tool. Clearing the three first keeps a handler left by another
    // test from making the check below pass.
    for (int id : {33507, 32940, 32941})
        zr::SetDatabaseTool(id, {});
    zr::InstallResampleDatabaseTools();
    for (int id : {33507, 32940, 32941})
        EXPECT_TRUE(zr::HasDatabaseTool(id)) << id;
    // The registrations outlive this test, so they are taken out again.
    for (int id : {33507, 32940, 32941})
        zr::SetDatabaseTool(id, {});
}

} // namespace renumber_test
