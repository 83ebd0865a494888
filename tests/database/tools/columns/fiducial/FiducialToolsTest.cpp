// "Change Fid Column" and "New Fiducial Column": the numbers and fiducial
// heads they write, their refusals, the remembered inputs and the return to
// the start after a cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QThread>

#include <memory>
#include <vector>

#include "database/tools/columns/fiducial/CDlgChangeFiducialChannel.h"
#include "database/tools/columns/fiducial/CDlgCreateFiducialChannel.h"
#include "database/tools/frame/CDlgChannelSelection.h"
#include "database/tools/frame/CDlgProgressVastel.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

namespace {

// coltest columns: 0 X, 1 Y, 2 Mag, 3 Note, 4..8 EM, 9..11 AB, 12 Tail;
// lines 0 and 2 selected, 6 points each.
constexpr int kFidY = 1, kFidMag = 2, kFidNote = 3, kFidTail = 12;

// Gives the tests a database and a view through Db() and View(). The dialogs are never shown: a
// test fills their boxes and calls OnOK() directly, then reads back columns, heads and stored
// settings with the helpers below.
class FiducialToolsTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    // The message record is static and outlives a test, so it is emptied first; otherwise the
    // exact comparisons with ShownMessages() would see messages of an earlier test.
    void SetUp() override { zr::ZrUiScript::ClearRecords(); }
    // Reads the whole line index, changes one field and writes it back, so the other fields of the
    // line keep their values. A failed ASSERT only leaves this helper, not the calling test.
    void SetLineFidStart(int line, int start)
    {
        LineIndex r = Db().GetLineIndex(line);
        r.fidStart = start;
        ASSERT_TRUE(Db().SetLineIndex(line, r));
    }
    // Looks the column up by name at each call, because a run may have added it. A missing column
    // or channel gives an empty vector instead of a null dereference.
    std::vector<double> Values(int line, const QString& name)
    {
        const int c = Db().GetChannelIndex(name);
        ZrChannel* ch = c >= 0 ? Db().GetLine(line)->GetChannel(c) : nullptr;
        return ch ? ch->GetChannelValues() : std::vector<double>{};
    }
    // Opens the settings anew for each read, so the answer comes from what the tool stored for
    // this database and not from a dialog's boxes.
    QString Stored(const char* tool, const char* key)
    {
        return zrtool::ZrToolSettings(&Db(), QStringLiteral("ColumnTools"), QString::fromLatin1(tool))
            .Read(QString::fromLatin1(key));
    }
    // The base is a combo entry, which equals the column index in these tests. The output goes in
    // as edit text, since it may name a column that does not exist yet.
    std::unique_ptr<CDlgCreateFiducialChannel> Create(int base, const QString& output, int decimals)
    {
        auto d = std::make_unique<CDlgCreateFiducialChannel>(&View());
        d->BaseCombo()->setCurrentIndex(base);
        d->OutputCombo()->setEditText(output);
        d->DecimalsSpin()->setValue(decimals);
        return d;
    }
};

// Two sources are kept apart here. The numbers come from the line's own start (100 gives 101 to
// 106, an unset start gives 1 to 6), while the base column's start 10 and increment 2 only go to
// the head of the output.
TEST_F(FiducialToolsTest, NewFiducialColumnNumbersTheSelectedLinesFromTheirStart)
{
    SetLineFidStart(0, 100);
    Db().SetChannelFidStart(kFidY, 10);
    Db().SetChannelIncrement(kFidY, 2);
    auto d = Create(kFidY, QStringLiteral("  Fid  "), 10);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->WasCancelled());
    const int out = Db().GetChannelIndex(QStringLiteral("Fid"));
    // The columns 0 to 12 exist already, so a new one is appended as 13. Finding it under "Fid"
    // also shows that the blanks around the typed name were trimmed.
    ASSERT_EQ(out, 13);
    EXPECT_EQ(Values(0, QStringLiteral("Fid")), (std::vector<double>{101, 102, 103, 104, 105, 106}));
    EXPECT_EQ(Values(2, QStringLiteral("Fid")), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    // The unselected line keeps its (new, empty) output.
    for (double v : Values(1, QStringLiteral("Fid")))
        EXPECT_EQ(v, ZR_NULL_VALUE);
    // The head carries the base column's 10 and 2 although the values written above still count up
    // by one from the line's start.
    for (int l : {0, 2}) {
        ZrChannel* ch = Db().GetLine(l)->GetChannel(out);
        EXPECT_EQ(ch->GetChannelIncrement(), 2) << l;
        EXPECT_EQ(ch->GetChannelFidStart(), 10) << l;
    }
    EXPECT_EQ(Head(out).decimals, 10);
    // The base is remembered as its combo entry in text form, the output as the trimmed name.
    EXPECT_EQ(Stored("CreateFiducialChannel", "BaseChannel"), QStringLiteral("1"));
    EXPECT_EQ(Stored("CreateFiducialChannel", "OutputChannel"), QStringLiteral("Fid"));
    EXPECT_EQ(Stored("CreateFiducialChannel", "Decimal"), QStringLiteral("10"));

    // The next dialog starts from the remembered inputs.
    CDlgCreateFiducialChannel again(&View());
    EXPECT_EQ(again.BaseCombo()->currentIndex(), kFidY);
    EXPECT_EQ(again.OutputCombo()->currentText(), QStringLiteral("Fid"));
    EXPECT_EQ(again.DecimalsSpin()->value(), 10);
}

TEST_F(FiducialToolsTest, NewFiducialColumnReusesAColumnNamedAlikeButNeverAProtectedOne)
{
    // A name differing only in case writes into the existing column.
    auto d = Create(0, QStringLiteral("tail"), 0);
    ASSERT_TRUE(d->OnOK());
    // Still 13 columns: "tail" was matched to "Tail" without regard to case, and the old samples
    // of that column were overwritten.
    EXPECT_EQ(Db().GetChannelCount(), 13);
    EXPECT_EQ(Values(0, QStringLiteral("Tail")), (std::vector<double>{1, 2, 3, 4, 5, 6}));

    // A protected output is refused before anything changes.
    Db().SetChannelProtect(kFidMag, 1);
    // Taken after the protection is set, so the later comparison shows only what the refused
    // dialog did.
    const QString before = zrdbtest::Dump(Db());
    zr::ZrUiScript::ClearRecords();
    auto p = Create(0, QStringLiteral("MAG"), 0);
    EXPECT_FALSE(p->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{zrtool::ProtectedColumnText()});
    EXPECT_EQ(zrdbtest::Dump(Db()), before);
}

TEST_F(FiducialToolsTest, NewFiducialColumnRefusesMissingInputs)
{
    // The name of three blanks counts as no name once trimmed, and the refusal must leave the
    // database as dumped here.
    const QString before = zrdbtest::Dump(Db());
    auto d = Create(0, QStringLiteral("   "), 0);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{CDlgCreateFiducialChannel::NoOutputText()});
    // The spin box keeps the places within 0..10.
    d->DecimalsSpin()->setValue(11);
    EXPECT_EQ(d->DecimalsSpin()->value(), 10);
    d->DecimalsSpin()->setValue(-1);
    EXPECT_EQ(d->DecimalsSpin()->value(), 0);
    // No base column (a database without columns).
    d->BaseCombo()->clear();
    // A valid name is put back so that the missing base is the only reason left for a refusal.
    d->OutputCombo()->setEditText(QStringLiteral("Fid"));
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("Create Fiducial Column")});
    EXPECT_EQ(zrdbtest::Dump(Db()), before);
    // A refused run stores no inputs; they are remembered only after a completed one.
    EXPECT_EQ(Stored("CreateFiducialChannel", "OutputChannel"), QString());
}

// Holds the work until the progress dialog was cancelled, so the cancel
// always lands inside the run.
class HeldCreateFiducial : public CDlgCreateFiducialChannel {
public:
    using CDlgCreateFiducialChannel::CDlgCreateFiducialChannel;

protected:
    // Does the real work first, so the output is already written when the cancel arrives and there
    // is something to undo. Then it waits for the cancel flag, so the poll hook has to keep
    // running meanwhile, and a run that is not cancelled would never return.
    void Work(ZrDataBase& db, int base, int output, const QString& name, int decimals) override
    {
        CDlgCreateFiducialChannel::Work(db, base, output, name, decimals);
        while (db.ProgressCancel() == 0)
            QThread::msleep(1);
    }
};

TEST_F(FiducialToolsTest, CancelledNewFiducialColumnReturnsToTheStartKeepingEarlierEdits)
{
    // An earlier unsaved edit.
    Db().GetLine(0)->GetChannel(kFidMag)->SetValue(1, -5.5);
    ASSERT_TRUE(Db().IsModified());
    // Dumped after the edit: a cancel must go back to the start of the run, not to the last saved
    // state.
    const QString before = zrdbtest::Dump(Db());
    // "Fid" would add a column and "Tail" overwrites an existing one, so both the removal of a new
    // column and the return of old samples are covered.
    for (const char* output : {"Fid", "Tail"}) {
        HeldCreateFiducial d(&View());
        d.BaseCombo()->setCurrentIndex(0);
        d.OutputCombo()->setEditText(QString::fromLatin1(output));
        int polls = 0;
        // The counter equals 2 just once, so the cancel is sent a single time, at the second poll.
        d.SetPollHook([&](CDlgProgressVastel& p) {
            if (++polls == 2)
                p.OnCancel();
        });
        // OnOK() returns true even for a cancelled run; the cancel shows in WasCancelled() and in
        // the Rejected result.
        ASSERT_TRUE(d.OnOK()) << output;
        EXPECT_TRUE(d.WasCancelled()) << output;
        EXPECT_EQ(d.result(), QDialog::Rejected) << output;
        EXPECT_EQ(zrdbtest::Dump(Db()), before) << output;
        // The restored state still holds the unsaved edit, so the database must go on reporting
        // itself as modified.
        EXPECT_TRUE(Db().IsModified());
        EXPECT_EQ(Db().GetLine(0)->GetChannel(kFidMag)->GetValue(1), -5.5);
        EXPECT_EQ(Stored("CreateFiducialChannel", "OutputChannel"), QString()) << output;
    }
}

TEST_F(FiducialToolsTest, ChangeFidColumnRenumbersTheChosenColumnOfTheScope)
{
    // A protected column before the chosen one is left out of the list, so
    // entries no longer match channel indices.
    Db().SetChannelProtect(kFidY, 1);
    CDlgChangeFiducialChannel d(&View());
    QComboBox* target = d.TargetCombo();
    // Entry 0 is the list choice and not a column, so the wanted column is found by its text and
    // not by its index.
    EXPECT_EQ(target->itemText(0), zrtool::ListSelectionText());
    EXPECT_EQ(target->findText(QStringLiteral("Y")), -1);
    target->setCurrentIndex(target->findText(QStringLiteral("Mag")));
    d.BaseEdit()->setText(QStringLiteral("5"));
    d.IncrementEdit()->setText(QStringLiteral("3"));
    d.ScopeCombo()->setCurrentIndex(zrtool::kSelectedLines);
    ASSERT_TRUE(d.OnOK());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    for (int l = 0; l < 3; ++l) {
        ZrLine* line = Db().GetLine(l);
        const bool chosen = l != 1;
        // The typed base is the number of the first point, and the head stores one less: base 5
        // becomes start 4. The increment is stored as typed.
        EXPECT_EQ(line->GetChannel(kFidMag)->GetChannelFidStart(), chosen ? 4 : 0) << l;
        EXPECT_EQ(line->GetChannel(kFidMag)->GetChannelIncrement(), chosen ? 3 : 1) << l;
        EXPECT_EQ(line->GetChannel(kFidNote)->GetChannelFidStart(), 0) << l;
        EXPECT_EQ(line->GetChannel(kFidY)->GetChannelFidStart(), 0) << l;
    }
    // The samples stay in their slots.
    EXPECT_EQ(Values(0, QStringLiteral("Mag"))[0], coltest::Value(0, kFidMag, 0));
    // What is remembered is the entry in the combo, not the channel index.
    EXPECT_EQ(Stored("ChangeFiducialChannel", "Channel"), QString::number(target->currentIndex()));
    EXPECT_EQ(Stored("ChangeFiducialChannel", "LineChange"), QStringLiteral("1"));
    EXPECT_EQ(Stored("ChangeFiducialChannel", "Start"), QStringLiteral("5"));
    EXPECT_EQ(Stored("ChangeFiducialChannel", "Increment"), QStringLiteral("3"));
}

TEST_F(FiducialToolsTest, ChangeFidColumnRefusesBadNumbersAndAcceptsOne)
{
    const QString before = zrdbtest::Dump(Db());
    // Base and increment must both be at least 1, and each has its own message. Every row breaks
    // one of the two rules only, so the expected text is unambiguous.
    const struct {
        const char* base;
        const char* increment;
        QString message;
    } refused[] = {
        {"0", "1", CDlgChangeFiducialChannel::StartText()},
        {"-3", "1", CDlgChangeFiducialChannel::StartText()},
        {"1", "0", CDlgChangeFiducialChannel::IncrementText()},
        {"1", "-2", CDlgChangeFiducialChannel::IncrementText()},
    };
    for (const auto& c : refused) {
        zr::ZrUiScript::ClearRecords();
        CDlgChangeFiducialChannel d(&View());
        d.TargetCombo()->setCurrentIndex(1); // X
        d.BaseEdit()->setText(QString::fromLatin1(c.base));
        d.IncrementEdit()->setText(QString::fromLatin1(c.increment));
        EXPECT_FALSE(d.OnOK()) << c.base << " " << c.increment;
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{c.message}) << c.base << " " << c.increment;
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
    }
    // Not a whole number: the input check names the box.
    CDlgChangeFiducialChannel text(&View());
    text.TargetCombo()->setCurrentIndex(1);
    // All digits, but beyond 2147483647, the largest 32-bit int, so it is refused like any text
    // that is not a number.
    text.BaseEdit()->setText(QStringLiteral("99999999999"));
    EXPECT_FALSE(text.OnOK());
    EXPECT_EQ(zrdbtest::Dump(Db()), before);

    // Base number 1 reaches the line as 0, on the current line only.
    Db().GetLine(0)->ChangeFiducial(0, 7, 4);
    CDlgChangeFiducialChannel one(&View());
    one.TargetCombo()->setCurrentIndex(1);
    ASSERT_TRUE(one.OnOK());
    EXPECT_EQ(Db().GetLine(0)->GetChannel(0)->GetChannelFidStart(), 0);
    EXPECT_EQ(Db().GetLine(0)->GetChannel(0)->GetChannelIncrement(), 1);
}

TEST_F(FiducialToolsTest, ChangeFidColumnTakesTheColumnsOfTheListWhateverTheirProtection)
{
    Db().SetChannelProtect(kFidY, 1);
    // A cancelled list keeps the dialog open and changes nothing.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    const QString before = zrdbtest::Dump(Db());
    CDlgChangeFiducialChannel d(&View());
    // The list entry is the one chosen when the dialog opens, so OnOK() asks for the columns in a
    // second dialog, which the runner set above answers.
    ASSERT_TRUE(zrtool::IsListSelection(d.TargetCombo()));
    d.BaseEdit()->setText(QStringLiteral("3"));
    d.ScopeCombo()->setCurrentIndex(zrtool::kAllLines);
    EXPECT_FALSE(d.OnOK());
    EXPECT_EQ(zrdbtest::Dump(Db()), before);

    // Plays the user in the column list: it accepts the picker with two columns and rejects any
    // other dialog.
    zr::ZrModalDialog::SetRunner([](QDialog& dlg) {
        auto* picker = dynamic_cast<CDlgChannelSelection*>(&dlg);
        if (!picker)
            return int(QDialog::Rejected);
        // The list is out of order and includes the protected Y, which the combo of the dialog
        // would not offer.
        picker->m_vecChannels = {kFidTail, kFidY};
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(d.OnOK());
    for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(Db().GetLine(l)->GetChannel(kFidY)->GetChannelFidStart(), 2) << l;
        EXPECT_EQ(Db().GetLine(l)->GetChannel(kFidTail)->GetChannelFidStart(), 2) << l;
        EXPECT_EQ(Db().GetLine(l)->GetChannel(kFidMag)->GetChannelFidStart(), 0) << l;
    }
}

} // namespace
