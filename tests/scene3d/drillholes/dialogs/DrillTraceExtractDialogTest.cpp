// "Extract 3D Coordinate of Drillhole Trace" driven without exec(): the
// guesses and column names, a complete run, the questions before an existing
// column is written, a protected column, a cancelled run, and the
// remembered inputs.
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLocusToXYZ.h"

#include "database/tools/frame/ZrToolFrame.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/model/MapProgress.h"
#include "scene3d/drillholes/dialogs/DrillHoleTableBoxes.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/scene3d/drillholes/dialogs/DrillHoleDialogTestSupport.h"

#include <QComboBox>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using zrtooltest::N;

// Runs the extraction on a table of collars and a table of samples, and checks that it either
// completes its X, Y and Z columns or leaves the sample table as it was. SetUp() makes both
// tables; a test then changes the samples or the settings file as it needs and calls Dialog(),
// which wires the dialog up and initialises it. After that the test scripts the message answers
// and calls OnOK() directly. Snapshots taken before the run show whether the table was touched,
// and the settings section DHLocus2XYZ shows what was remembered.
class DrillExtractDialogTest : public drawdlg_test::DrillTablesTest {
protected:
    void SetUp() override
    {
        DrillTablesTest::SetUp();
        collars = Collars();
        samples = Samples();
    }

    // OnInitDialog() comes last because the boxes are filled from the target, the open databases
    // and the settings file. A test that wants another starting state must therefore prepare it
    // before calling this.
    std::unique_ptr<CDlg3DDrillHoleLocusToXYZ> Dialog()
    {
        auto d = std::make_unique<CDlg3DDrillHoleLocusToXYZ>();
        d->SetTarget(samples);
        d->SetOpenDatabases(Open());
        d->SetSettingsFile(IniPath(), Folder());
        d->OnInitDialog();
        return d;
    }

    ZrDataBase* collars = nullptr;
    // Tests may point this at another table, as long as they do so before Dialog() hands it over
    // as the target.
    ZrDataBase* samples = nullptr;
};

// Cancels at the first step it is asked about.
class CancellingSink : public zr::model::ProgressSink {
public:
    void Begin(int) override { cancelled = false; }
    // The flag is set and false is returned together, so a run that looks at either the result or
    // Cancelled() learns of the cancel. As the flag starts false, a true value afterwards proves
    // that the run got as far as a step.
    bool Step(qint64, qint64) override
    {
        cancelled = true;
        return false;
    }
    bool Cancelled() const override { return cancelled; }
    void End() override {}
    bool cancelled = false;
};

TEST_F(DrillExtractDialogTest, StartGuessesTheSampleColumnsAndNamesTheOutputs)
{
    auto d = Dialog();
    EXPECT_EQ(d->m_sampleId->currentText(), QStringLiteral("HoleNumber"));
    EXPECT_EQ(d->m_sampleFrom->currentText(), QStringLiteral("From_m"));
    EXPECT_EQ(d->m_sampleTo->currentText(), QStringLiteral("To_m"));
    EXPECT_EQ(d->m_location->currentText(), QStringLiteral("Central Location"));
    EXPECT_EQ(d->m_tables->m_collarDatabase->currentText(), QStringLiteral("holes.zdb"));
    EXPECT_EQ(d->m_tables->m_collarId->currentText(), QStringLiteral("HoleNumber"));
    // The extraction takes no reduced level for the elevation.
    EXPECT_EQ(d->m_tables->m_elevation->currentText(), QString());
    struct Case {
        int location;
        const char* x;
        const char* z;
    };
    for (const Case& c : {Case{0, "X_Top", "Z_Top"}, Case{1, "X_Mid", "Z_Mid"}, Case{2, "X_Bottom", "Z_Bottom"}}) {
        // Typed text is put in first, so the check proves that a change of location replaces even
        // a name entered by hand. Index 0, for example, turns "typed" into X_Top.
        d->m_xColumn->setEditText(QStringLiteral("typed"));
        d->m_location->setCurrentIndex(c.location);
        d->OnLocationChanged();
        EXPECT_EQ(d->m_xColumn->currentText(), QString::fromLatin1(c.x));
        EXPECT_EQ(d->m_zColumn->currentText(), QString::fromLatin1(c.z));
    }
}

TEST_F(DrillExtractDialogTest, AnIdThatAlsoReadsToIsTheHoleIdOnly)
{
    // "Stop_id" contains both "id" and "to". The hole ID must claim it, and the guess for the
    // lower depth must pass over it to the third column.
    samples = Table(QStringLiteral("other.zdb"), {{QStringLiteral("Stop_id"), true, {QStringLiteral("H1")}},
                                                  {QStringLiteral("Start"), false, {QStringLiteral("1")}},
                                                  {QStringLiteral("to"), false, {QStringLiteral("2")}}});
    auto d = Dialog();
    EXPECT_EQ(d->m_sampleId->currentIndex(), 0);
    EXPECT_EQ(d->m_sampleFrom->currentIndex(), 1);
    EXPECT_EQ(d->m_sampleTo->currentIndex(), 2);
}

TEST_F(DrillExtractDialogTest, MiddlesOfTheSamplesGoIntoThreeNewColumns)
{
    auto d = Dialog();
    // The elevation box starts empty, so the collar column has to be named here before the run.
    d->m_tables->m_elevation->setEditText(QStringLiteral("RL"));
    const int before = samples->GetChannelCount();
    ASSERT_TRUE(d->OnOK()) << Messages().join('\n').toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_EQ(samples->GetChannelCount(), before + 3);
    const auto x = zrtooltest::Column(*samples, 0, QStringLiteral("X_Mid"));
    const auto y = zrtooltest::Column(*samples, 0, QStringLiteral("Y_Mid"));
    const auto z = zrtooltest::Column(*samples, 0, QStringLiteral("Z_Mid"));
    ASSERT_EQ(z.size(), 4u);
    // H1 stands at (1000, 2000) with its collar at 500: 10-14 is at 488.
    EXPECT_DOUBLE_EQ(x[0], 1000.0);
    EXPECT_DOUBLE_EQ(y[0], 2000.0);
    // The middle of 10 and 14 is depth 12, and 500 - 12 = 488.
    EXPECT_DOUBLE_EQ(z[0], 488.0);
    EXPECT_DOUBLE_EQ(z[1], 455.0);
    // "h2" is H2 (any case); the sample of an unknown hole keeps its nulls.
    EXPECT_DOUBLE_EQ(x[2], 1100.0);
    EXPECT_DOUBLE_EQ(z[2], 477.5);
    EXPECT_EQ(z[3], N);
    // No survey table: one message names the holes drawn vertically.
    EXPECT_EQ(Messages().size(), 1);
    const zr::mapdlg::MapDialogSettings s(IniPath(), QStringLiteral("DHLocus2XYZ"), Folder());
    // The location is stored as its index, 1 for the central one, while the column boxes are
    // stored as text.
    EXPECT_EQ(s.Text(QStringLiteral("XYZLocal")), QStringLiteral("1"));
    EXPECT_EQ(s.Text(QStringLiteral("Z")), QStringLiteral("Z_Mid"));
    EXPECT_EQ(s.Text(QStringLiteral("DrillHoleZ")), QStringLiteral("RL"));
}

TEST_F(DrillExtractDialogTest, AnExistingColumnIsWrittenOnlyAfterYes)
{
    // Just one of the three output names exists beforehand, so a single overwrite question is
    // expected.
    const int z = samples->AddChannel(QStringLiteral("Z_Mid"), ZR_STYLE_NUMERIC);
    ASSERT_GE(z, 0);
    const auto snapshot = zrtooltest::Snapshot(*samples);
    const int columns = samples->GetChannelCount();
    auto d = Dialog();
    d->m_tables->m_elevation->setEditText(QStringLiteral("RL"));
    // Cleared after the dialog is set up, so that message 0 is the survey notice and message 1 the
    // question. The answers are queued in that same order.
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok); // the no-survey message
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Messages().value(1), QStringLiteral("Column Z_Mid exists. Overwrite its values?"));
    // An equal column count after No shows that X_Mid and Y_Mid were not added either: the
    // question comes before the first change to the table.
    EXPECT_EQ(samples->GetChannelCount(), columns);
    EXPECT_EQ(zrtooltest::Snapshot(*samples), snapshot);
    EXPECT_NE(d->result(), QDialog::Accepted);

    // The second OnOK() on the same dialog goes through both messages again and needs its own two
    // answers.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(d->OnOK());
    // X_Mid and Y_Mid are new, while Z_Mid is reused and keeps its index.
    EXPECT_EQ(samples->GetChannelCount(), columns + 2);
    EXPECT_EQ(samples->GetChannelIndex(QStringLiteral("Z_Mid")), z);
    EXPECT_DOUBLE_EQ(zrtooltest::Column(*samples, 0, z)[0], 488.0);
}

TEST_F(DrillExtractDialogTest, AProtectedColumnIsRefused)
{
    // The lower-case name must still be recognised as the output column Y_Mid, so the match
    // ignores case.
    const int y = samples->AddChannel(QStringLiteral("y_mid"), ZR_STYLE_NUMERIC);
    samples->SetChannelProtect(y, 1);
    const auto snapshot = zrtooltest::Snapshot(*samples);
    auto d = Dialog();
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Messages().last(), zrtool::ProtectedColumnText());
    EXPECT_EQ(zrtooltest::Snapshot(*samples), snapshot);
    // X_Mid is free to be created, yet it must be absent: a protected column stops the run before
    // any output column is added.
    EXPECT_EQ(samples->GetChannelIndex(QStringLiteral("X_Mid")), -1);
}

TEST_F(DrillExtractDialogTest, ACancelledRunReturnsTheTargetToWhereItWas)
{
    // An edit the user has not saved: it outlives the cancelled run.
    samples->GetLine(0)->GetChannel(3)->SetValue(0, 9.25);
    // The snapshot is taken after the edit, so restoring the table from its saved state would not
    // pass.
    const auto snapshot = zrtooltest::Snapshot(*samples);
    const QStringList names = zrtooltest::Names(*samples);
    CancellingSink sink;
    zr::model::SetGlobalProgressSink(&sink);
    auto d = Dialog();
    const bool closed = d->OnOK();
    // The global pointer refers to a local object and is cleared before the checks, so no later
    // run can reach a sink that is gone.
    zr::model::SetGlobalProgressSink(nullptr);
    EXPECT_TRUE(sink.cancelled);
    // A cancelled run still closes the dialog as accepted; only the table and the settings tell it
    // from a completed one.
    EXPECT_TRUE(closed);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(zrtooltest::Names(*samples), names);
    EXPECT_EQ(zrtooltest::Snapshot(*samples), snapshot);
    EXPECT_DOUBLE_EQ(zrtooltest::Column(*samples, 0, 3)[0], 9.25);
    // Nothing is remembered of a run that did not complete.
    const zr::mapdlg::MapDialogSettings s(IniPath(), QStringLiteral("DHLocus2XYZ"), Folder());
    EXPECT_TRUE(s.Text(QStringLiteral("X")).isEmpty());
}

TEST_F(DrillExtractDialogTest, RememberedIndexesAndNamesComeBack)
{
    {
        zr::mapdlg::MapDialogSettings s(IniPath(), QStringLiteral("DHLocus2XYZ"), Folder());
        s.SetText(QStringLiteral("XYZID"), QStringLiteral("3"));
        s.SetText(QStringLiteral("XYZLocal"), QStringLiteral("2"));
        s.SetText(QStringLiteral("X"), QStringLiteral("East_3D"));
        s.SetText(QStringLiteral("DrillHoleZ"), QStringLiteral("120.5"));
        s.SetText(QStringLiteral("SurveyDB"), QStringLiteral("None"));
        // The settings must be in the file before Dialog() is called, because the dialog reads
        // them from there.
        ASSERT_TRUE(s.Write());
    }
    auto d = Dialog();
    EXPECT_EQ(d->m_sampleId->currentIndex(), 3);
    EXPECT_EQ(d->m_location->currentIndex(), 2);
    EXPECT_EQ(d->m_xColumn->currentText(), QStringLiteral("East_3D"));
    // No name was remembered for Y, so it shows the default Y_Mid even though the remembered
    // location is index 2.
    EXPECT_EQ(d->m_yColumn->currentText(), QStringLiteral("Y_Mid"));
    EXPECT_EQ(d->m_tables->m_elevation->currentText(), QStringLiteral("120.5"));
    EXPECT_FALSE(d->m_tables->m_surveyId->isEnabled());
    const auto channels = d->m_tables->Channels();
    // "120.5" is a number and not a column, so the column index is -1 and the value is passed on
    // its own.
    EXPECT_EQ(channels.DrillHoleZ, -1);
    EXPECT_DOUBLE_EQ(channels.DrillHoleZValue, 120.5);
}

TEST_F(DrillExtractDialogTest, ATargetWithoutLinesOffersNoColumn)
{
    samples = Table(QStringLiteral("empty.zdb"), {});
    auto d = Dialog();
    EXPECT_EQ(d->m_sampleId->count(), 0);
    EXPECT_EQ(d->m_location->count(), 0);
    EXPECT_GT(d->m_tables->m_collarDatabase->count(), 0);
    // With no columns to choose from, OnOK() has to refuse instead of starting a run.
    EXPECT_FALSE(d->OnOK());
}

} // namespace
