// "Copy Column", "Reference Copy Column" and "Data Decimate": the point
// placements, growing lines, copies onto the source itself, the refusals
// that leave the database as it was, and the return to the run's start
// after a cancel (an earlier unsaved edit kept).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <vector>

#include "database/tools/columns/copy/CDlgCopyChannel.h"
#include "database/tools/columns/copy/CDlgCopyChannelMask.h"
#include "database/tools/columns/copy/CDlgDecimate.h"
#include "database/tools/columns/copy/ZrColumnCopyTools.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"

namespace {

// Marks a missing point in numeric columns; in text columns an empty string takes that role.
constexpr double kCopyNull = 4294967295.0;
// Column indexes in the fixture database. Note is a text column, which the tools copy as strings.
constexpr int kCopyMag = 2;
constexpr int kCopyNote = 3;
constexpr int kCopyTail = 12;

// Fixture for the three copy tools. As the helpers only fill in a dialog, each test decides when
// OnOK runs and what it compares around it.
class ColumnCopyToolsTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    std::vector<double> Col(int line, const QString& name) { return zrtooltest::Column(Db(), line, name); }
    std::vector<double> Col(int line, int column) { return zrtooltest::Column(Db(), line, column); }
    // The value the fixture put at line l, column c, point p. It does not follow later writes, so
    // it still gives the source after a column was overwritten.
    double V(int l, int c, int p) const { return coltest::Value(l, c, p); }
    // The progress refuses from report number `step` on, so CancelAt(2) passes one report and
    // stops at the second. The count is shared between copies of the callback.
    static zr::ZrToolProgress CancelAt(int step)
    {
        zr::ZrToolProgress p;
        auto count = std::make_shared<int>(0);
        p.step = [count, step](long long, long long) { return ++*count < step; };
        return p;
    }
    // The number fields take raw text so that tests can pass empty or bad input. Left empty, the
    // factor is 1, the start is 0 and the increment equals the factor.
    std::unique_ptr<CDlgCopyChannel> Copy(int column, const QString& target, const QString& factor,
                                          const QString& start, const QString& increment,
                                          zr::ZrToolProgress p = {})
    {
        auto d = std::make_unique<CDlgCopyChannel>(&Db(), &View());
        d->SetProgress(std::move(p));
        d->ColumnCombo()->setCurrentIndex(column);
        d->NewColumnCombo()->setEditText(target);
        d->FactorEdit()->setText(factor);
        d->StartEdit()->setText(start);
        d->IncrementEdit()->setText(increment);
        return d;
    }
    std::unique_ptr<CDlgDecimate> Decimate(int column, const QString& factor, const QString& target,
                                           zr::ZrToolProgress p = {})
    {
        auto d = std::make_unique<CDlgDecimate>(&Db(), &View());
        d->SetProgress(std::move(p));
        d->ColumnCombo()->setCurrentIndex(column);
        d->FactorEdit()->setText(factor);
        d->NewColumnCombo()->setEditText(target);
        return d;
    }
    zrtooltest::ScriptedUi m_ui;
};

} // namespace

// With no start given, source point i * factor lands on point i * increment. The test also checks
// what the new column inherits and which settings are stored.
TEST_F(ColumnCopyToolsTest, CopyPlacesEveryFactorthPointAndTakesTheHead)
{
    const double N = kCopyNull;
    // Set before the first copy, so that unit and decimals can be seen to pass on to the new
    // column.
    Db().SetChannelUnit(kCopyMag, QStringLiteral("nT"));
    Db().SetChannelDecimals(kCopyMag, 4);
    // Factor 1, nothing else: an exact copy with fiducial start 0, increment 1.
    ASSERT_TRUE(Copy(kCopyMag, QStringLiteral("Same"), "", "", "")->OnOK());
    for (int l = 0; l < 3; ++l)
        EXPECT_EQ(Col(l, QStringLiteral("Same")), Col(l, kCopyMag)) << l;
    // Factor 3, empty increment: points 0 and 3 at 0 and 3, increment 3.
    auto three = Copy(kCopyMag, QStringLiteral("Third"), "3", "", "");
    ASSERT_TRUE(three->OnOK());
    EXPECT_EQ(three->result(), QDialog::Accepted);
    const int third = Db().GetChannelIndex(QStringLiteral("Third"));
    for (int l = 0; l < 3; ++l) {
        // Six points at factor 3 leave source points 0 and 3, and with increment 3 they stay on
        // rows 0 and 3. The rows between are missing, not closed up.
        EXPECT_EQ(Col(l, third), (std::vector<double>{V(l, kCopyMag, 0), N, N, V(l, kCopyMag, 3), N, N})) << l;
        EXPECT_EQ(Db().GetLine(l)->GetChannel(third)->GetChannelIncrement(), 3);
        EXPECT_EQ(Db().GetLine(l)->GetChannel(third)->GetChannelFidStart(), 0);
        // The last target row is 3, inside the six existing points, so the line does not grow.
        EXPECT_EQ(Db().GetLine(l)->GetPointCount(), 6);
    }
    EXPECT_EQ(Head(third).unit, QStringLiteral("nT"));
    EXPECT_EQ(Head(third).decimals, 4);
    // An increment of 1 with factor 3 becomes 3 as well.
    ASSERT_TRUE(Copy(kCopyMag, QStringLiteral("One"), "3", "", "1")->OnOK());
    // Increment 1 gave way to the factor, so the result equals the column copied with an empty
    // increment.
    EXPECT_EQ(Col(0, QStringLiteral("One")), Col(0, third));
    const zrtool::ZrToolSettings s(&Db(), QStringLiteral("ColumnTools"), QStringLiteral("CopyChannel"));
    // The settings hold the fields as typed: Incre is 1 although the copy used 3. The source
    // column is stored as its index.
    EXPECT_EQ(s.Read(QStringLiteral("Factor")), QStringLiteral("3"));
    EXPECT_EQ(s.Read(QStringLiteral("Incre")), QStringLiteral("1"));
    EXPECT_EQ(s.Read(QStringLiteral("CopyChannel")), QStringLiteral("2"));
}

// The point count must follow from the last point placed, not from the full length of the source.
TEST_F(ColumnCopyToolsTest, CopyWithStartAndIncrementGrowsTheLineToTheLastPointOnly)
{
    const double N = kCopyNull;
    // Factor 2, start 5, increment 4: source points 0, 2, 4 at 5, 9, 13.
    ASSERT_TRUE(Copy(kCopyMag, QStringLiteral("Spread"), "2", "5", "4")->OnOK());
    // The same placement for a text column; the line already has its 14 points by then.
    ASSERT_TRUE(Copy(kCopyNote, QStringLiteral("SpreadNote"), "2", "5", "4")->OnOK());
    const int spread = Db().GetChannelIndex(QStringLiteral("Spread"));
    const int note = Db().GetChannelIndex(QStringLiteral("SpreadNote"));
    for (int l = 0; l < 3; ++l) {
        ZrLine* line = Db().GetLine(l);
        // Kept point i lands on row 5 + 4i, so the third and last one is on row 13 and the line
        // needs 14 points. Spacing all six source points would have asked for 26.
        EXPECT_EQ(line->GetPointCount(), 14) << l;
        std::vector<double> want(14, N);
        want[5] = V(l, kCopyMag, 0);
        want[9] = V(l, kCopyMag, 2);
        want[13] = V(l, kCopyMag, 4);
        EXPECT_EQ(Col(l, spread), want) << l;
        std::vector<QString> texts = line->GetChannel(note)->GetChannelTexts();
        // Brings the list to 14 entries whatever length was returned, so that the loop can index
        // every row.
        texts.resize(14);
        for (int p = 0; p < 14; ++p) {
            // (p - 5) / 2 turns the target row back into its source point: 5 gives 0, 9 gives 2
            // and 13 gives 4.
            const QString expected = p == 5 || p == 9 || p == 13 ? QStringLiteral("t%1-%2").arg(l).arg((p - 5) / 2)
                                                                  : QString();
            EXPECT_EQ(texts[p], expected) << l << " " << p;
        }
        // Start and increment are kept with the column, so it still tells where its points lie.
        EXPECT_EQ(line->GetChannel(spread)->GetChannelFidStart(), 5);
        EXPECT_EQ(line->GetChannel(spread)->GetChannelIncrement(), 4);
        // The other columns keep their values.
        EXPECT_EQ(Col(l, kCopyTail)[5], V(l, kCopyTail, 5));
    }
}

// Source and target are the same column here. If the target were emptied before the source had
// been read, points 0, 2 and 4 would be lost along with the others.
TEST_F(ColumnCopyToolsTest, CopyOntoItselfReadsTheSourceFirst)
{
    const double N = kCopyNull;
    // "Yes" to the overwrite question (the scripted default).
    auto d = Copy(kCopyMag, QStringLiteral("Mag"), "2", "", "");
    ASSERT_TRUE(d->OnOK());
    // The single message shows that writing onto the source also goes through the overwrite
    // question.
    EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("The channel already exists, whether to overwrite it!")});
    for (int l = 0; l < 3; ++l)
        EXPECT_EQ(Col(l, kCopyMag),
                  (std::vector<double>{V(l, kCopyMag, 0), N, V(l, kCopyMag, 2), N, V(l, kCopyMag, 4), N}))
            << l;
    // "No" leaves the dialog open and nothing changed.
    const auto before = zrtooltest::Snapshot(Db());
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    // "mag" in lower case finds the existing Mag; otherwise no question would appear and a second
    // column would be made.
    auto no = Copy(kCopyTail, QStringLiteral("mag"), "", "", "");
    EXPECT_FALSE(no->OnOK());
    EXPECT_EQ(zrtooltest::Snapshot(Db()), before);
}

// Covers bad fields, oversized lines and a protected target. All of them must be caught before a
// line grows or a column is added.
TEST_F(ColumnCopyToolsTest, CopyRefusalsChangeNothing)
{
    Db().SetChannelProtect(kCopyTail, 1);
    // Taken after the protection is set, so that it differs from later snapshots only by what a
    // copy does.
    const auto before = zrtooltest::Snapshot(Db());
    const QStringList names = Names();
    struct Case {
        int column;
        const char* target;
        const char* factor;
        const char* start;
        const char* increment;
        const char* message;
    };
    // The size needed is start + 5 * increment + 1 for six points: 5 * 2147483647 + 1 =
    // 10737418236, and 99999999 + 10 + 1 = 100000010. The first lies beyond the int range, so the
    // sum has to be formed in a wider type for the message to show it. A factor of 0 is refused
    // like a negative one.
    const Case cases[] = {
        {-1, "New", "", "", "", "Please specify the copy column!"},
        {kCopyMag, "", "", "", "", "Please fill in the new channel!"},
        {kCopyMag, "New", "0", "", "", "The thinning factor cannot be less than 0!"},
        {kCopyMag, "New", "-2", "", "", "The thinning factor cannot be less than 0!"},
        {kCopyMag, "New", "", "-1", "", "The new start number cannot be negative!"},
        {kCopyMag, "New", "", "99999999999", "", "The number is too large!"},
        // start + (n - 1) * increment beyond the row limit (and the int range).
        {kCopyMag, "New", "", "", "2147483647", "Line L100 would hold 10737418236 points, more than 100000000: "
                                                "nothing was copied."},
        {kCopyMag, "New", "", "99999999", "2", "Line L100 would hold 100000010 points, more than 100000000: "
                                               "nothing was copied."},
        {kCopyMag, "Tail", "", "", "", "Data column is being protected!"},
    };
    for (const Case& c : cases) {
        zr::ZrUiScript::ClearRecords();
        auto d = Copy(c.column, QString::fromLatin1(c.target), QString::fromLatin1(c.factor),
                      QString::fromLatin1(c.start), QString::fromLatin1(c.increment));
        EXPECT_FALSE(d->OnOK()) << c.message;
        // Rejected is also the result of a dialog that was never closed, so this shows that the
        // refusal did not accept it.
        EXPECT_EQ(d->result(), QDialog::Rejected);
        ASSERT_FALSE(m_ui.Messages().isEmpty()) << c.message;
        EXPECT_EQ(m_ui.Messages().last(), QString::fromLatin1(c.message));
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before) << c.message;
        EXPECT_EQ(Names(), names) << c.message;
    }
}

// The reference copy takes a source value only where the mask column has one at the same point.
TEST_F(ColumnCopyToolsTest, ReferenceCopyMasksWhereTheMaskIsMissing)
{
    const double N = kCopyNull;
    for (int l = 0; l < 3; ++l) {
        std::vector<double> tail = Col(l, kCopyTail);
        // Holes at points 1 and 4 of the mask; the source column itself has values there.
        tail[1] = N;
        tail[4] = N;
        Db().GetLine(l)->GetChannel(kCopyTail)->SetChannelData(tail.data(), int(tail.size()));
    }
    // The mask combo is left alone in this dialog, which means no mask and a full copy.
    auto none = std::make_unique<CDlgCopyChannelMask>(&Db(), &View());
    none->ColumnCombo()->setCurrentIndex(kCopyMag);
    none->NewColumnCombo()->setEditText(QStringLiteral("Plain"));
    ASSERT_TRUE(none->OnOK());
    auto masked = std::make_unique<CDlgCopyChannelMask>(&Db(), &View());
    masked->ColumnCombo()->setCurrentIndex(kCopyMag);
    masked->NewColumnCombo()->setEditText(QStringLiteral("Masked"));
    // The combo's first entry stands for no mask, so column c is entry 1 + c.
    masked->MaskCombo()->setCurrentIndex(1 + kCopyTail);
    ASSERT_TRUE(masked->OnOK());
    for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(Col(l, QStringLiteral("Plain")), Col(l, kCopyMag));
        // The expected result is the source with the mask's two holes cut into it.
        std::vector<double> want = Col(l, kCopyMag);
        want[1] = N;
        want[4] = N;
        EXPECT_EQ(Col(l, QStringLiteral("Masked")), want) << l;
    }
    // The mask may not be the new column.
    auto same = std::make_unique<CDlgCopyChannelMask>(&Db(), &View());
    same->NewColumnCombo()->setEditText(QStringLiteral("Tail"));
    same->MaskCombo()->setCurrentIndex(1 + kCopyTail);
    // Writing into the mask would change it while it decides what to copy, hence the refusal.
    EXPECT_FALSE(same->OnOK());
    EXPECT_EQ(m_ui.Messages().last(), QStringLiteral("The new Channel cannot be the same as the mask channel!"));
}

// The new increment is the source increment times the factor, and a point is kept when its row is
// a multiple of it. Rows are not moved and lines do not grow.
TEST_F(ColumnCopyToolsTest, DecimateKeepsMultiplesOfTheNewIncrementOnSelectedLines)
{
    const double N = kCopyNull;
    // Source increment 1, factor 2: increment 2, points 0, 2, 4 kept.
    auto two = Decimate(kCopyMag, QStringLiteral("2"), QStringLiteral("Dec2"));
    ASSERT_TRUE(two->OnOK());
    EXPECT_FALSE(two->WasCancelled());
    const int dec2 = Db().GetChannelIndex(QStringLiteral("Dec2"));
    for (int l : {0, 2}) {
        EXPECT_EQ(Col(l, dec2), (std::vector<double>{V(l, 2, 0), N, V(l, 2, 2), N, V(l, 2, 4), N})) << l;
        EXPECT_EQ(Db().GetLine(l)->GetChannel(dec2)->GetChannelIncrement(), 2);
    }
    EXPECT_EQ(Col(1, dec2), std::vector<double>(6, N));  // line 110 is not selected
    // Source increment 2, factor 2: increment 4, points 0 and 4 kept.
    Db().SetChannelIncrement(kCopyTail, 2);
    ASSERT_TRUE(Decimate(kCopyTail, QStringLiteral("2"), QStringLiteral("Dec4"))->OnOK());
    const int dec4 = Db().GetChannelIndex(QStringLiteral("Dec4"));
    // Increment 2 times factor 2 is 4, which leaves rows 0 and 4. Going by the factor alone would
    // have kept row 2 as well.
    EXPECT_EQ(Col(0, dec4), (std::vector<double>{V(0, 12, 0), N, N, N, V(0, 12, 4), N}));
    EXPECT_EQ(Db().GetLine(0)->GetChannel(dec4)->GetChannelIncrement(), 4);
    // Texts keep theirs at the kept points and are empty elsewhere.
    ASSERT_TRUE(Decimate(kCopyNote, QStringLiteral("3"), QStringLiteral("NoteDec"))->OnOK());
    const int noteDec = Db().GetChannelIndex(QStringLiteral("NoteDec"));
    // Source increment 1 and factor 3 keep rows 0 and 3.
    EXPECT_EQ(Db().GetLine(2)->GetChannel(noteDec)->GetChannelTexts(),
              (std::vector<QString>{"t2-0", "", "", "t2-3", "", ""}));
}

// Bad factors, an empty target, a protected target and an overflowing increment must each give one
// message and change nothing.
TEST_F(ColumnCopyToolsTest, DecimateRefusals)
{
    Db().SetChannelProtect(kCopyTail, 1);
    // With increment 3, the factor 1000000000 would give 3000000000. The factor fits an int but
    // the product is past 2147483647, so the product has to be checked too.
    Db().SetChannelIncrement(kCopyMag, 3);
    const auto before = zrtooltest::Snapshot(Db());
    const QStringList names = Names();
    struct Case {
        const char* factor;
        const char* target;
    };
    // The factor must be a number above 1, which rules out 1, 0, -2 and "x". "tail" reaches the
    // protected column despite its case.
    for (const Case& c : {Case{"1", "D"}, Case{"0", "D"}, Case{"-2", "D"}, Case{"x", "D"}, Case{"2", ""},
                          Case{"2", "tail"}, Case{"1000000000", "D"}}) {
        zr::ZrUiScript::ClearRecords();
        auto d = Decimate(kCopyMag, QString::fromLatin1(c.factor), QString::fromLatin1(c.target));
        EXPECT_FALSE(d->OnOK()) << c.factor << c.target;
        EXPECT_EQ(m_ui.Messages().size(), 1) << c.factor << c.target;
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before);
        EXPECT_EQ(Names(), names);
    }
    auto one = Decimate(kCopyMag, QStringLiteral("1"), QStringLiteral("D"));
    // Cleared after the dialog is filled in, so that the list holds only what OnOK reports.
    zr::ZrUiScript::ClearRecords();
    one->OnOK();
    EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("The decimate factor must be greater than 1!")});
}

// Cancels each of the tools at several points, all on the same database, so each one must restore
// it fully before the next one starts.
TEST_F(ColumnCopyToolsTest, CancelsReturnToTheStartOfTheRun)
{
    // After the save, the -42 is the only thing the file lacks. Going back to the file instead of
    // to the start of the run would drop it.
    Db().SaveFile();
    Db().GetLine(1)->GetChannel(kCopyTail)->SetValue(2, -42);  // an earlier unsaved edit
    ASSERT_TRUE(Db().IsModified());
    const auto before = zrtooltest::Snapshot(Db());
    const QStringList names = Names();
    for (int cancelAt : {1, 2, 3, 4}) {
        // These settings would grow each line from 6 to 14 points, so the return has to undo added
        // points as well as the new column.
        auto copy = Copy(kCopyMag, QStringLiteral("Copied"), "2", "5", "4", CancelAt(cancelAt));
        EXPECT_TRUE(copy->OnOK());
        EXPECT_TRUE(copy->WasCancelled()) << cancelAt;
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before) << cancelAt;
        // Here the run writes over its own source. A cancel has to bring back the old values, and
        // there is no new column to remove.
        auto onto = Copy(kCopyMag, QStringLiteral("Mag"), "2", "", "", CancelAt(cancelAt));
        EXPECT_TRUE(onto->OnOK());
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before) << cancelAt;
        auto masked = std::make_unique<CDlgCopyChannelMask>(&Db(), &View());
        // This dialog has no helper, so the cancelling progress is set here, before OnOK starts
        // the run.
        masked->SetProgress(CancelAt(cancelAt));
        masked->ColumnCombo()->setCurrentIndex(kCopyMag);
        masked->NewColumnCombo()->setEditText(QStringLiteral("Masked"));
        masked->MaskCombo()->setCurrentIndex(1 + kCopyTail);
        EXPECT_TRUE(masked->OnOK());
        EXPECT_TRUE(masked->WasCancelled()) << cancelAt;
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before) << cancelAt;
        auto dec = Decimate(kCopyMag, QStringLiteral("2"), QStringLiteral("Dec"), CancelAt(cancelAt));
        EXPECT_TRUE(dec->OnOK());
        EXPECT_TRUE(dec->WasCancelled()) << cancelAt;
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before) << cancelAt;
        // Names the edit that must survive, in addition to the snapshot.
        EXPECT_EQ(Db().GetLine(1)->GetChannel(kCopyTail)->GetValue(2), -42);
    }
    // The database still differs from its file by the earlier edit, so it has to stay marked as
    // modified.
    EXPECT_TRUE(Db().IsModified());
}

// Checks that one install call registers the tools under their command ids, and that a registered
// tool opens its dialog and carries out the copy.
TEST_F(ColumnCopyToolsTest, InstalledToolsAnswerTheMenuAndColumnHeaderCommands)
{
    using namespace zr::gridcmd;
    zr::InstallColumnCopyTools();
    EXPECT_TRUE(HasViewTool(kCopyColumn));
    EXPECT_TRUE(HasViewTool(kReferenceCopyColumn));
    // The copy commands are registered per view, these three for the database. The two conversion
    // tools come with the same install call.
    for (int id : {zr::kCmdDecimate, zr::kCmdDecimalPlacesSetting, zr::kCmdUnitConversion})
        EXPECT_TRUE(zr::HasDatabaseTool(id)) << id;
    // The tool creates its dialog itself, so the test cannot fill it in beforehand. The answer is
    // set up first and fills in the dialog when it is run.
    Answer<CDlgCopyChannel>([](CDlgCopyChannel& d) {
        d.ColumnCombo()->setCurrentIndex(kCopyMag);
        d.NewColumnCombo()->setEditText(QStringLiteral("FromMenu"));
        d.OnOK();
    });
    EXPECT_TRUE(RunViewTool(kCopyColumn, View()));
    // One dialog means that the prepared answer was used and that the tool opened nothing else.
    EXPECT_EQ(DialogsRun(), 1);
    EXPECT_EQ(Col(0, QStringLiteral("FromMenu")), Col(0, kCopyMag));
    // The tables of tools outlive the fixture. Empty entries take the tools out again, so that
    // later tests in the same process do not find them installed.
    for (int id : {kCopyColumn, kReferenceCopyColumn})
        SetViewTool(id, {});
    for (int id : {zr::kCmdDecimate, zr::kCmdDecimalPlacesSetting, zr::kCmdUnitConversion})
        zr::SetDatabaseTool(id, {});
}
